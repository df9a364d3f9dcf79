#include "foundation/Alert.h"

#include "foundation/Async.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon iconOf(Alert::Style style)
{
    switch (style) {
    case Alert::Style::Warning:
        return QMessageBox::Warning;
    case Alert::Style::Informational:
        return QMessageBox::Information;
    case Alert::Style::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::Warning;
}

// Qt lets Escape and the close button press a message box's only button. On a confirmation
// that would run the confirmed action, so a sheet whose only button acts ignores both; a notice
// (one button that runs nothing) closes with them, as its OK would.
class ConfirmationSheet : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

    bool closesOnEscape = false;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!closesOnEscape && event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent *event) override
    {
        if (!closesOnEscape && clickedButton() == nullptr) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

// Qt sizes a message box to its title line and wraps the rest into a narrow column: the
// informative text gets the width it needs on one line, up to that of a readable paragraph.
void fitWidthToText(QMessageBox &box, const QString &text)
{
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
    if (!label)
        return;
    int widest = 0;
    for (const auto &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, label->fontMetrics().horizontalAdvance(line));
    label->setMinimumWidth(qMin(widest, label->fontMetrics().averageCharWidth() * 60));
}

} // namespace

void Alert::confirm(QWidget *onWindow, const QString &messageText, const QString &informativeText,
                    const QString &buttonTitle, bool buttonIsDestructive, const QString &secondButtonTitle, Style style,
                    std::function<void()> onFirstButtonPressed)
{
    if (!Async::isMainThread())
        qFatal("You should always present alerts on the main thread!");

    auto *sheet = new ConfirmationSheet(onWindow);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // A dialog: a title and a close button, nothing to maximize.
    sheet->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    sheet->setIcon(iconOf(style));
    // The message is the sheet's first line; the title bar names the window it belongs to, so
    // the sheet does not say the same thing twice.
    const QString owner = onWindow ? onWindow->window()->windowTitle() : QString();
    sheet->setWindowTitle(owner.isEmpty() ? QGuiApplication::applicationDisplayName() : owner);
    sheet->setText(messageText);
    sheet->setInformativeText(informativeText);
    fitWidthToText(*sheet, informativeText);

    QPushButton *first =
        sheet->addButton(buttonTitle, buttonIsDestructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    sheet->setDefaultButton(first);
    if (!secondButtonTitle.isEmpty())
        sheet->setEscapeButton(sheet->addButton(secondButtonTitle, QMessageBox::RejectRole));
    sheet->closesOnEscape = !secondButtonTitle.isEmpty() || !onFirstButtonPressed;

    QObject::connect(sheet, &QDialog::finished, sheet, [sheet, first, action = std::move(onFirstButtonPressed)] {
        if (sheet->clickedButton() == first && action)
            action();
    });
    sheet->open();
}
