#pragma once

#include "managers/ByteLimitView.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// The limits editor's content: the three limits of the linked PHP, read on a worker, and one
// row state per limit. The values are read again when the window shows after the linked
// version changed; until they are there the editor is loading.
class ConfigManagerView : public QObject
{
    Q_OBJECT

public:
    explicit ConfigManagerView(QObject *parent = nullptr);

    // "memory_limit", "post_max_size", "upload_max_filesize".
    static QStringList keys();

    bool loading() const { return m_loading; }
    const QList<ByteLimitView *> &rows() const { return m_rows; }
    // The major.minor of the version whose values are shown; none before the first read or
    // when no PHP was linked.
    std::optional<QString> shownVersion() const { return m_shownVersion; }

    // Reads the values when none are shown yet or the linked version is another one; pending
    // writes of the old rows run first, to the version they were made for.
    void refreshIfNeeded();
    void reload();

signals:
    // The rows were replaced or the loading state changed.
    void rowsChanged();

private:
    bool m_loading = false;
    bool m_loaded = false;
    QList<ByteLimitView *> m_rows;
    std::optional<QString> m_shownVersion;
};
