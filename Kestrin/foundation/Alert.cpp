#include "foundation/Alert.h"

#include "foundation/Async.h"

#include <QKeyEvent>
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
// that would run the confirmed action, so a sheet without a second button ignores both.
class ConfirmationSheet : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

    bool hasSecondButton = false;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!hasSecondButton && event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent *event) override
    {
        if (!hasSecondButton && clickedButton() == nullptr) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

} // namespace

void Alert::confirm(QWidget *onWindow, const QString &messageText, const QString &informativeText,
                    const QString &buttonTitle, bool buttonIsDestructive, const QString &secondButtonTitle,
                    Style style, std::function<void()> onFirstButtonPressed)
{
    if (!Async::isMainThread())
        qFatal("You should always present alerts on the main thread!");

    auto *sheet = new ConfirmationSheet(onWindow);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setIcon(iconOf(style));
    sheet->setText(messageText);
    sheet->setInformativeText(informativeText);

    QPushButton *first =
        sheet->addButton(buttonTitle, buttonIsDestructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    sheet->setDefaultButton(first);
    if (!secondButtonTitle.isEmpty()) {
        sheet->setEscapeButton(sheet->addButton(secondButtonTitle, QMessageBox::RejectRole));
        sheet->hasSecondButton = true;
    }

    QObject::connect(sheet, &QDialog::finished, sheet, [sheet, first, action = std::move(onFirstButtonPressed)] {
        if (sheet->clickedButton() == first && action)
            action();
    });
    sheet->open();
}
