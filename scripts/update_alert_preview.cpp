// Shows Kestrin's newer-version alert as a check finds it, on a made-up cask file, for a look.
#include "app/App.h"
#include "app/AppUpdater.h"
#include "foundation/ActiveShell.h"
#include "foundation/Async.h"
#include "foundation/Constants.h"
#include "foundation/Helpers.h"
#include "foundation/TestableShell.h"

#include "PreviewTheme.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    usePreviewTheme();
    // The program's own icon, as Kestrin sets it.
    QApplication::setWindowIcon(App::icon());

    const QString fetch = QStringLiteral("curl -s -f --proto =https --max-time 10 -- ")
        + shellQuote(Constants::caskFileUrl(App::bundleIdentifier()).toString(QUrl::FullyEncoded));
    const QString cask =
        QStringLiteral("cask 'kestrin' do\n  version '7.2,1840'\n  sha256 '%1'\n"
                       "  url 'https://github.com/maelstrand/kestrin/releases/download/v7.2_1840/Kestrin.zip'\n"
                       "  name 'Kestrin'\nend\n")
            .arg(QString(64, QLatin1Char('e')));
    ActiveShell::set(std::make_shared<TestableShell>(QMap<QString, BatchFakeShellOutput>{
        {fetch, BatchFakeShellOutput{{FakeShellOutput{0, cask, ShellStream::stdOut}}}}}));

    Async::detach([] { AppUpdater::create()->checkForUpdates(true); });
    return QApplication::exec();
}
