#include "php/PhpConfigurationFile.h"

#include "QZAlert/QZAlert.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/Async.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/StringExtension.h"

#include <QLabel>

std::atomic<bool> configWriteInProgress{false};

static_assert(CreatedFromFile<PhpConfigurationFile>);

namespace {

bool isTrimmed(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t');
}

QString trimmed(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmed(text.at(start)))
        ++start;
    while (end > start && isTrimmed(text.at(end - 1)))
        --end;
    return text.sliced(start, end - start).toString();
}

// The line up to its comment: the first "#" or ";" that is not inside double quotes.
QStringView stripComments(QStringView line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('#') || c == QLatin1Char(';')))
            return line.first(i);
    }
    return line;
}

// Where a key = value line keeps its key and its value; parsing and replacing both use it.
struct Setting
{
    QString key;
    // The value is line[valueStart, valueEnd): after the "=", without blanks and comment.
    qsizetype valueStart;
    qsizetype valueEnd;
};

std::optional<Setting> settingIn(const QString &line)
{
    // The view reads into this text: it lives as long as the view is read.
    const QString withoutEnd = PhpConfigurationFile::withoutLineEnd(line);
    const QStringView code = stripComments(withoutEnd);
    qsizetype keyStart = 0;
    while (keyStart < code.size() && code.at(keyStart) == QLatin1Char('='))
        ++keyStart;
    const qsizetype equals = code.indexOf(QLatin1Char('='), keyStart);
    // No "=", or nothing at all after it: no setting. A blank after it is an empty value.
    if (equals < 0 || equals + 1 == code.size())
        return std::nullopt;
    qsizetype valueStart = equals + 1;
    qsizetype valueEnd = code.size();
    while (valueStart < valueEnd && isTrimmed(code.at(valueStart)))
        ++valueStart;
    while (valueEnd > valueStart && isTrimmed(code.at(valueEnd - 1)))
        --valueEnd;
    return Setting{trimmed(code.sliced(keyStart, equals - keyStart)), valueStart, valueEnd};
}

PhpConfigurationFile::Content parse(const QStringList &lines)
{
    PhpConfigurationFile::Content content;
    QString section = QStringLiteral("main");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = trimmed(lines.at(i));
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.sliced(1, line.size() - 2);
            continue;
        }
        if (const auto setting = settingIn(lines.at(i))) {
            const QString value = lines.at(i).sliced(setting->valueStart, setting->valueEnd - setting->valueStart);
            content[section].insert(setting->key, {i, value});
        }
    }
    return content;
}

QString describe(PhpConfigurationFile::ReplacementErrors::Kind kind)
{
    switch (kind) {
    case PhpConfigurationFile::ReplacementErrors::Kind::missingKey:
        return QStringLiteral("The key is not set in the file.");
    case PhpConfigurationFile::ReplacementErrors::Kind::missingFile:
        return QStringLiteral("There is no ini file to change.");
    }
    return {};
}

} // namespace

PhpConfigurationFile::ReplacementErrors::ReplacementErrors(Kind kind) : KestrinError(describe(kind)), m_kind(kind) {}

std::shared_ptr<PhpConfigurationFile> PhpConfigurationFile::from(const QString &filePath)
{
    const QString expanded = FileSystemProtocol::expandTilde(filePath, Paths::homePath());
    try {
        const QString text = ActiveFileSystem::shared().getStringFromFile(expanded);
        return std::shared_ptr<PhpConfigurationFile>(new PhpConfigurationFile(expanded, text));
    } catch (const KestrinError &) {
        Log::warning(QStringLiteral("Could not read the PHP configuration file at: `%1`").arg(filePath));
        return nullptr;
    }
}

std::shared_ptr<PhpConfigurationFile>
PhpConfigurationFile::fileThatSets(const QList<std::shared_ptr<PhpConfigurationFile>> &iniFiles, const QString &key)
{
    for (auto it = iniFiles.crbegin(); it != iniFiles.crend(); ++it) {
        if ((*it)->get(key))
            return *it;
    }
    return nullptr;
}

QString PhpConfigurationFile::withoutLineEnd(const QString &line)
{
    return line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line;
}

PhpConfigurationFile::PhpConfigurationFile(QString filePath, const QString &text) : m_filePath(std::move(filePath))
{
    load(text);
}

void PhpConfigurationFile::load(const QString &text)
{
    // Built whole and then published in one step: a reader on another thread sees the file as
    // it was or as it is, never a mix.
    auto state = std::make_shared<State>();
    state->lines = text.split(QLatin1Char('\n'));
    state->extensions = PhpExtension::from(state->lines, m_filePath);
    state->content = parse(state->lines);
    QMutexLocker lock(&m_stateMutex);
    m_state = std::move(state);
}

void PhpConfigurationFile::presentChangeFailure(const QStringList &problems)
{
    for (const auto &problem : problems)
        Log::error(problem);
    Async::post([problems] {
        QZAlert alert;
        alert
            .withInformation(localized(QStringLiteral("alert.php_config_not_changed.title")),
                             problems.join(QLatin1Char('\n')),
                             localized(QStringLiteral("alert.php_config_not_changed.desc")))
            .withPrimary(localized(QStringLiteral("generic.ok")),
                         [](QZAlertVC &vc) { vc.close(QZAlertVC::FirstButton); });
        // File names and the system's reasons are shown as they are, never rendered.
        alert.windowController().labelSubtitle->setTextFormat(Qt::PlainText);
        alert.show();
    });
}

std::optional<PhpConfigurationFile::ConfigValue> PhpConfigurationFile::get(const QString &key) const
{
    for (const auto &settings : content()) {
        const auto found = settings.constFind(key);
        if (found != settings.constEnd())
            return *found;
    }
    return std::nullopt;
}

void PhpConfigurationFile::replace(const QString &key, const QString &value)
{
    // The file as it is now, so that a toggle or another program's edit since the last read
    // is not written back over.
    reload();
    const auto current = get(key);
    if (!current)
        throw ReplacementErrors(ReplacementErrors::Kind::missingKey);

    QStringList lines = this->lines();
    QString &line = lines[current->lineIndex];
    const auto setting = settingIn(line);
    line = line.first(setting->valueStart) + value + line.sliced(setting->valueEnd);
    const QString text = lines.join(QLatin1Char('\n'));

    configWriteInProgress = true;
    try {
        ActiveFileSystem::shared().writeAtomicallyToFile(m_filePath, text);
    } catch (...) {
        configWriteInProgress = false;
        throw;
    }
    configWriteInProgress = false;
    load(text);
}

std::shared_ptr<const PhpConfigurationFile::State> PhpConfigurationFile::state() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_state;
}

void PhpConfigurationFile::reload()
{
    load(ActiveFileSystem::shared().getStringFromFile(m_filePath));
}
