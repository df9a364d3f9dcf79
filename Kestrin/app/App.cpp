/*
 * Keeps the program-wide state and ties windows, the global shortcut and file changes to the Dock
 * icon and the menu. The list of open window names decides the icon each time a window comes or
 * goes. A change in Homebrew's bin folder reloads the PHP versions in the background and then
 * refreshes the menu, while a change in the linked PHP's configuration folder reloads the menu
 * through a manager that is replaced when that folder changes. Steps that may start on another
 * thread post their menu and watcher work to the GUI thread. The icon is drawn from shapes, and
 * quitting first ends the open dialogs.
 */
#include "app/App.h"

#include "KestrinBuild.h"
#include "app/Application.h"
#include "app/GlobalKeybindPreference.h"
#include "app/HotKey.h"
#include "app/MainMenu.h"
#include "domain-list/DomainListWindowController.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/Async.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Preferences.h"
#include "foundation/TestableFileSystem.h"
#include "php/ConfigWatchManager.h"
#include "php/FSNotifier.h"
#include "php/PhpEnvironments.h"
#include "php/WarningManager.h"
#include "managers/PhpConfigManagerWindowController.h"
#include "managers/PhpDoctorWindowController.h"
#include "managers/PhpExtensionManagerWindowController.h"
#include "managers/PhpVersionManagerWindowController.h"
#include "platform/Dock.h"
#include "platform/Platform.h"
#include "views/OnboardingWindowController.h"
#include "views/PreferencesWindowController.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTimer>

#include <memory>

App::App() : warnings(WarningManager::shared())
{
    // Windows cannot outlive the application object, which goes before this one at exit.
    qAddPostRoutine([] {
        // The object may be gone by now, and shared() would create a new one during exit;
        // existingShared gives null instead.
        if (auto *app = existingShared())
            app->releaseWindows();
    });
}

App::~App()
{
    // The windows go first: their controllers still speak to the registry when they close.
    releaseWindows();
}

void App::releaseWindows()
{
    // Resetting an empty pointer does nothing, so this may run twice: from the exit routine and
    // again from the destructor.
    m_preferencesWindowController.reset();
    m_onboardingWindowController.reset();
    domainListWindowController.reset();
    phpVersionManagerWindowController.reset();
    phpExtensionManagerWindowController.reset();
    phpConfigManagerWindowController.reset();
    phpDoctorWindowController.reset();
}

QString App::bundleIdentifier()
{
    return QString::fromLatin1(KestrinBuild::bundleIdentifier);
}

QString App::shortVersion()
{
    return QString::fromLatin1(KestrinBuild::version);
}

QString App::bundleVersion()
{
    return QString::fromLatin1(KestrinBuild::buildNumber);
}

QString App::version()
{
    return shortVersion() + QStringLiteral(" (") + bundleVersion() + QLatin1Char(')');
}

QString App::architecture()
{
    return Platform::machineName();
}

void App::registerWindow(const QString &name)
{
    // A window shown again while it is listed keeps its place and sends no signal.
    if (!m_openWindows.contains(name)) {
        m_openWindows.append(name);
        emit openWindowsChanged();
    }
    applyActivationPolicy();
}

void App::removeWindow(const QString &name)
{
    // removeAll returns how many entries went, so withdrawing a name that was not listed sends no
    // signal.
    if (m_openWindows.removeAll(name) > 0)
        emit openWindowsChanged();
    applyActivationPolicy();
}

// The Dock icon and the menu bar show exactly while a window is open.
void App::applyActivationPolicy()
{
    Dock::setIconVisible(!m_openWindows.isEmpty());
}

namespace {

// The elephant of the status bar's template image as shapes on its 24 x 18 grid, drawn ten times
// as large so that the joined outline keeps its curves: the template's 24 pixels would show as
// blocks in the large icons of a launcher.
QPainterPath elephantShape()
{
    QPainterPath body;
    body.addRoundedRect(QRectF(16, 39, 134, 84), 32, 32);
    // The legs begin at y 100, above the body's lower edge at 123 (39 + 84), so the shapes overlap
    // and unite into one piece.
    QPainterPath legs;
    legs.addRect(QRectF(30, 100, 30, 60));
    legs.addRect(QRectF(120, 100, 30, 60));
    QPainterPath head;
    head.addEllipse(QRectF(136, 20, 86, 86));
    QPainterPath trunk;
    trunk.moveTo(195, 85);
    trunk.cubicTo(222, 85, 224, 110, 223, 168);
    // The curve has no width of its own and filling it would fill the area it spans. The stroker
    // turns it into a band 15 wide that starts inside the head, so the two join.
    QPainterPathStroker trunkStroke;
    trunkStroke.setWidth(15);
    trunkStroke.setCapStyle(Qt::RoundCap);
    // The ear: a ring cut out of the head.
    QPainterPath ear;
    ear.addRoundedRect(QRectF(146, 41, 30, 44), 10, 10);
    QPainterPathStroker earStroke;
    earStroke.setWidth(9);
    // The ear is subtracted last because its ring also crosses the body, which reaches x 150 while
    // the ear starts at 146. A union after the cut would fill that part again.
    return body.united(legs)
        .united(head)
        .united(trunkStroke.createStroke(trunk))
        .subtracted(earStroke.createStroke(ear));
}

} // namespace
void App::setShortcutHotkey(std::unique_ptr<HotKey> hotKey)
{
    m_shortcutHotkey = std::move(hotKey);
}

std::function<void()> App::openMenuAction()
{
    // The returned function only posts the opening, so whoever calls it goes on before the menu
    // shows.
    return [] { Async::post([] { MainMenu::shared().statusItem().openMenu(); }); };
}

void App::loadGlobalHotkey()
{
    const auto value = Preferences::shared().cachedPreferences().value(PreferenceName::globalHotkey);
    // A missing value, or one that is not text, leaves the current shortcut as it is; text that
    // cannot be parsed clears it further down.
    if (!value || value->typeId() != QMetaType::QString) {
        Log::info(QStringLiteral("No global hotkey was saved in preferences. None set."));
        return;
    }
    const auto preference = GlobalKeybindPreference::fromJson(value->toString());
    if (!preference) {
        Log::error(QStringLiteral("No global hotkey loaded, could not be parsed!"));
        setShortcutHotkey(nullptr);
        return;
    }
    setShortcutHotkey(std::make_unique<HotKey>(preference->keyCombo(), openMenuAction()));
}

void App::setPreferencesWindowController(std::unique_ptr<PreferencesWindowController> controller)
{
    m_preferencesWindowController = std::move(controller);
}

void App::setOnboardingWindowController(std::unique_ptr<OnboardingWindowController> controller)
{
    m_onboardingWindowController = std::move(controller);
}

void App::quit()
{
    // Dialogs closed now may open others as they end, so the closer looks again until it finds
    // none; then the loop has nothing left to wait for.
    auto *closer = new QTimer(qApp);
    QObject::connect(closer, &QTimer::timeout, closer, [closer] {
        bool closedOne = false;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible()) {
                // Zero is QDialog::Rejected, so code waiting for the dialog's result sees it as
                // cancelled.
                dialog->done(0);
                closedOne = true;
            }
        QApplication::quit();
        // The turn that closes the last dialog is followed by one more, which finds none and
        // removes the timer.
        if (!closedOne)
            closer->deleteLater();
    });
    // A zero interval fires on each pass of the event loop, including the loops that modal dialogs
    // run, so dialogs opened from other dialogs are reached too.
    closer->start(0);
}

QIcon App::icon()
{
    // The outline is built once, as only the painter's transform differs between the sizes.
    const QPainterPath elephant = elephantShape();
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath square;
        const qreal radius = size * 0.22;
        square.addRoundedRect(QRectF(0, 0, size, size), radius, radius);
        QLinearGradient violet(0, 0, 0, size);
        violet.setColorAt(0, QColor(0x8a, 0x8f, 0xc9));
        violet.setColorAt(1, QColor(0x4f, 0x5b, 0x93));
        painter.fillPath(square, violet);

        // The elephant in white, filling most of the square.
        const qreal scale = size * 0.72 / 240.0;
        // At size 64 the scale is 64 * 0.72 / 240 = 0.192, the drawing is 46.08 by 34.56 and the
        // offsets are 8.96 and 14.72, which centre it. The translation comes before the scaling so
        // that the offsets count in pixels of the image.
        painter.translate((size - 240 * scale) / 2.0, (size - 180 * scale) / 2.0);
        painter.scale(scale, scale);
        painter.fillPath(elephant, Qt::white);
        // The painter lives until the end of the loop body, so painting is ended by hand before
        // the image is converted.
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

namespace {

void homebrewBinariesDidChange()
{
    Async::detach([] {
        Log::info(QStringLiteral("Something changed in the Homebrew binary directory..."));
        PhpEnvironments::shared().reloadPhpVersions();
        // Posted from the end of the background work, so the menu is refreshed after the versions
        // have been reloaded.
        Async::post([] { MainMenu::shared().refreshActiveInstallation(); });
    });
}

bool isAtOrBelow(const QString &path, const QString &folder)
{
    // The added "/" keeps folders with a common beginning apart: for php/8.1, the path
    // php/8.1/php.ini matches and php/8.10/php.ini does not.
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

void App::watchHomebrewBinaries()
{
    // Inserting under an existing key replaces its value, so a second call does not leave two
    // notifiers in the map.
    watchers.insert(QStringLiteral("homebrewBinaries"),
                    std::make_shared<FSNotifier>(Paths::binPath(), homebrewBinariesDidChange));
}

void App::announceChange(const QString &path)
{
    if (isAtOrBelow(path, Paths::binPath())) {
        homebrewBinariesDidChange();
        return;
    }
    // The configuration watcher watches the linked PHP's folder only.
    const auto install = PhpEnvironments::shared().currentInstall();
    if (!install || !install->version())
        return;
    if (isAtOrBelow(path, Paths::etcPath() + QStringLiteral("/php/") + install->version()->shortText())) {
        Async::post([] {
            Log::performance(QStringLiteral("Refreshing menu..."));
            MainMenu::shared().reloadKestrinMenuInBackground();
        });
    }
}

void App::handlePhpConfigWatcher(bool forceReload)
{
    // The testable file system has no real folder to watch; changes there are reported through
    // announceChange instead.
    if (ActiveFileSystem::sharedAs<TestableFileSystem>()) {
        Log::warning(QStringLiteral("Config watch manager is disabled when using testable filesystem."));
        return;
    }
    const auto install = PhpEnvironments::shared().currentInstall();
    if (!install || !install->version()) {
        Log::info(QStringLiteral("It appears as if no PHP installation is currently active."));
        Log::info(QStringLiteral("The config watch manager be disabled until a PHP install is active."));
        return;
    }
    const QString folder = Paths::etcPath() + QStringLiteral("/php/") + install->version()->shortText();
    // The folder is worked out on the calling thread and captured by value, because the lambda
    // runs later, when this function may have returned.
    Async::post([folder, forceReload] { App::shared().watchConfigFolder(folder, forceReload); });
}

void App::watchConfigFolder(const QString &folder, bool forceReload)
{
    // This also gives the comparison below a manager to ask. One just started already has this
    // folder, so an unforced call ends there.
    if (!watchManager)
        startConfigWatchManager(folder);
    if (watchManager->url() == folder && !forceReload)
        return;
    Log::performance(QStringLiteral("Turning off all individual existing watchers..."));
    // The manager is held by a shared pointer, so another holder could keep it alive past the
    // reset. Stopping each watcher first ends the monitoring either way.
    for (const auto &watcher : watchManager->watchers())
        watcher->stopMonitoring();
    watchManager.reset();
    Log::performance(QStringLiteral("Watcher has stopped watching files. Starting new one..."));
    startConfigWatchManager(folder);
}

// Makes the manager and connects its two callbacks. The reload is forced because the folder is
// still the same and an unforced call would return early. It also goes through
// handlePhpConfigWatcher, which posts the replacement, so the manager is not destroyed inside its
// own callback.
void App::startConfigWatchManager(const QString &url)
{
    Log::performance(QStringLiteral("Starting config watch manager..."));
    watchManager = std::make_shared<ConfigWatchManager>(url);
    watchManager->didChange = [this](const QString &path) { configFileDidChange(path); };
    // Another program added, removed or renamed an ini file.
    watchManager->reloadWatchers = [] { handlePhpConfigWatcher(true); };
}

void App::configFileDidChange(const QString &)
{
    // A change reported while no manager is set is dropped.
    if (!watchManager)
        return;
    Log::performance(QStringLiteral("Refreshing menu..."));
    MainMenu::shared().reloadKestrinMenuInBackground();
}
