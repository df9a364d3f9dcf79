#pragma once

#include "foundation/KestrinError.h"
#include "php/CreatedFromFile.h"
#include "php/PhpExtension.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

// Raised while the program writes a php.ini value, so that the configuration watcher can tell
// the program's own edits from those of others.
extern std::atomic<bool> configWriteInProgress;

// One php.ini file, held as its lines, the extension lines among them, and every key = value
// setting by section.
class PhpConfigurationFile
{
public:
    struct ConfigValue
    {
        // The index in lines() of the line that sets the value.
        qsizetype lineIndex;
        // As written after the "=", trimmed, quotes kept.
        QString value;

        bool operator==(const ConfigValue &) const = default;
    };

    // Section name to key to value; settings before the first section header are in "main".
    using Content = QMap<QString, QMap<QString, ConfigValue>>;

    class ReplacementErrors : public KestrinError
    {
    public:
        enum class Kind { missingKey, missingFile };

        explicit ReplacementErrors(Kind kind);
        Kind kind() const { return m_kind; }
        bool operator==(const ReplacementErrors &other) const { return m_kind == other.m_kind; }

    private:
        Kind m_kind;
    };

    // The file at `filePath` ("~" allowed), or null with a warning when it cannot be read.
    static std::shared_ptr<PhpConfigurationFile> from(const QString &filePath);

    // Of `iniFiles`, the last one in which some section sets `key` (a conf.d file wins over
    // php.ini), or null.
    static std::shared_ptr<PhpConfigurationFile>
    fileThatSets(const QList<std::shared_ptr<PhpConfigurationFile>> &iniFiles, const QString &key);

    // Tells the user, on the GUI thread, that a change to the PHP configuration was not made,
    // one line per problem; the caller restarts nothing. Any thread.
    static void presentChangeFailure(const QStringList &problems);

    // `line` without the "\r" that a CRLF file leaves at its end.
    static QString withoutLineEnd(const QString &line);

    const QString &filePath() const { return m_filePath; }
    // Copies of the file's description as last read, safe to use from any thread.
    QList<std::shared_ptr<PhpExtension>> extensions() const { return state()->extensions; }
    Content content() const { return state()->content; }
    // The text split at each "\n"; a final line end gives a final empty line.
    QStringList lines() const { return state()->lines; }

    // The value of `key` in some section; which one, when several set it, is not defined.
    std::optional<ConfigValue> get(const QString &key) const;

    // Changes the value of `key` in the file as it is on disk now, leaving every other byte as
    // it is, and then describes the file. Throws ReplacementErrors (missingKey) when the file
    // does not set the key, or the file system's error when it cannot be read or written; after
    // any failure the object describes the file as it is.
    void replace(const QString &key, const QString &value);

    // Reads the file again; throws the file system's error, leaving the object as it was, when
    // it cannot be read.
    void reload();

private:
    PhpConfigurationFile(QString filePath, const QString &text);
    void load(const QString &text);

    struct State
    {
        QList<std::shared_ptr<PhpExtension>> extensions;
        Content content;
        QStringList lines;
    };
    std::shared_ptr<const State> state() const;

    const QString m_filePath;
    mutable QMutex m_stateMutex;
    std::shared_ptr<const State> m_state;
};
