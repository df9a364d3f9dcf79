#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class QKeyEvent;
class QWidget;

// The base of the controllers of Kestrin's own windows. Each window kind has a fixed name;
// showing the window registers the name with App and closing it withdraws the name, so the
// program shows its Dock icon exactly while one of its windows is open. The controller owns
// its window and keeps it (with its state) when the window is closed.
class KSWindowController : public QObject
{
    Q_OBJECT

public:
    explicit KSWindowController(QObject *parent = nullptr);
    ~KSWindowController() override;

    // The registry name; every subclass returns its own constant. The base has none.
    virtual QString windowName() const;

    QWidget *window() const { return m_window.get(); }

    // Whether Escape closes the window, as its Cancel or close button would. Ctrl+W closes
    // every window.
    enum class Escape { closes, ignored };
    // Takes ownership; the controller hears the window's close, resize and keys from then on.
    void setWindow(QWidget *window, Escape escape = Escape::ignored);
    // Whether `key` closes a window: Ctrl+W always, Escape where it `escape`s.
    static bool closesWindow(const QKeyEvent &key, Escape escape);

    // Shows the window (kept within its screen's available area; back from minimised), brings
    // it to the front and registers its name.
    virtual void showWindow();

    // Near the top-right corner of the primary screen; nothing without a screen or a window.
    void positionWindowInTopRightCorner(double offsetY = 0, double offsetX = 0);
    // Centred on the window's screen, `offsetY` points above the middle; nothing without a screen.
    static void positionInCenterOfScreen(QWidget *window, double offsetY);

    // Shrinks `window` until its frame (title bar and borders included) fits the available area
    // of its screen, never below its minimum size, and moves it inside that area. Every window
    // of the program goes through it when it is shown or placed.
    static void fitIntoScreen(QWidget *window);
    // The arithmetic of it: `frame` (in screen coordinates) made no larger than `available`,
    // though not smaller than `minimum`, and moved inside `available` where it fits.
    static QRect fittedFrame(const QRect &frame, const QSize &minimum, const QRect &available);

    // The arithmetic of the two placements, in screen coordinates with y growing downwards:
    // the window's top-left corner.
    static QPoint topRightCornerOrigin(const QRect &screen, const QSize &window, double offsetY = 0,
                                       double offsetX = 0);
    static QPointF centerOfScreenOrigin(const QRect &availableArea, const QSize &window, double offsetY);

    // "deinit: KSWindowController(0x...).deinit", the line a destroyed controller logs.
    static QString deinitLine(const QObject *object);

protected:
    // While a task of the window runs, Escape leaves it open; the base runs none.
    virtual bool taskRunning() const { return false; }
    // The window is about to close: its name leaves the registry.
    virtual void windowWillClose();
    // A hook for subclasses; the base does nothing.
    virtual void windowDidResize();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<QWidget> m_window;
    Escape m_escape = Escape::ignored;
};
