#include "app/PhpInfoPage.h"

#include "foundation/ActiveFileSystem.h"
#include "foundation/ActiveShell.h"
#include "foundation/Helpers.h"
#include "foundation/KestrinError.h"
#include "foundation/Paths.h"

#include <QDir>
#include <QMutex>
#include <QTemporaryDir>

namespace {

QMutex foldersMutex;
// The folders of the pages handed to the browser, kept until it has had its time to read them.
QStringList renderedFolders;

} // namespace

void PhpInfoPage::removePages()
{
    QStringList folders;
    {
        QMutexLocker lock(&foldersMutex);
        folders.swap(renderedFolders);
    }
    for (const auto &folder : folders)
        QDir(folder).removeRecursively();
}

QUrl PhpInfoPage::render()
{
    removePages();
    // A folder of its own, made afresh with only the user's access, so that no one else can
    // put a script or a page of theirs in place of ours.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kestrin-phpinfo-XXXXXX"));
    if (!folder.isValid())
        throw KestrinError(QStringLiteral("No folder for the phpinfo page could be made: ") + folder.errorString());
    const QString script = folder.filePath(QStringLiteral("kestrin_phpinfo.php"));
    const QString page = folder.filePath(QStringLiteral("kestrin_phpinfo.html"));

    auto &files = ActiveFileSystem::shared();
    try {
        files.writeAtomicallyToFile(script, QStringLiteral("<?php phpinfo();"));
    } catch (const KestrinError &error) {
        throw KestrinError(QStringLiteral("The phpinfo script could not be written: ") + error.message());
    }

    const QString line = Paths::binPath() + QStringLiteral("/php-cgi -q ") + shellQuote(script) + QStringLiteral(" > ")
        + shellQuote(page);
    const auto output = ActiveShell::shared().pipe(line);
    if (!output.succeeded())
        throw KestrinError(QStringLiteral("php-cgi could not render the phpinfo page (exit status %1): %2")
                               .arg(output.exitCode)
                               .arg(output.err.trimmed()));
    QString rendered;
    try {
        rendered = files.getStringFromFile(page);
    } catch (const KestrinError &error) {
        throw KestrinError(QStringLiteral("The phpinfo page could not be read: ") + error.message());
    }
    if (rendered.trimmed().isEmpty())
        throw KestrinError(QStringLiteral("php-cgi rendered an empty phpinfo page."));

    // The browser opens the page after this returns, so it stays until the next showing.
    folder.setAutoRemove(false);
    {
        QMutexLocker lock(&foldersMutex);
        renderedFolders.append(folder.path());
    }
    return QUrl::fromLocalFile(page);
}
