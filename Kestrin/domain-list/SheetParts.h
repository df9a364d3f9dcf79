#pragma once

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/StringExtension.h"
#include "views/Palette.h"

// The pieces the domain list's sheets share, so that they look alike.
namespace SheetParts {

// A sheet is a dialog: a title and a close button, nothing to maximize.
inline void makeDialog(QWidget *sheet)
{
    sheet->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

// The bold title at the top of a sheet.
inline QLabel *title(QWidget *sheet)
{
    auto *label = new QLabel(sheet);
    auto font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    label->setFont(font);
    return label;
}

// The hidden line that tells what is wrong with the input, in red.
inline QLabel *errorLine(QWidget *sheet)
{
    auto *label = new QLabel(sheet);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    auto palette = label->palette();
    palette.setColor(QPalette::WindowText, Palette::color(QStringLiteral("StatusColorRed")));
    label->setPalette(palette);
    label->hide();
    return label;
}

// The error line shows the text of `key`, or hides for an empty key; true when it hides.
inline bool showError(QLabel *line, const QString &key)
{
    if (key.isEmpty()) {
        line->hide();
        return true;
    }
    line->setText(localized(key));
    line->show();
    return false;
}

// Blanks typed into a name field become hyphens; the cursor stays where it was.
inline void hyphenateBlanks(QLineEdit *field)
{
    const int cursor = field->cursorPosition();
    field->setText(field->text().replace(QLatin1Char(' '), QLatin1Char('-')));
    field->setCursorPosition(cursor);
}

// Cancel on the left, the sheet's other buttons on the right, the last of them the default.
inline QHBoxLayout *buttonRow(QPushButton *cancel, std::initializer_list<QPushButton *> actions)
{
    auto *row = new QHBoxLayout;
    row->addWidget(cancel);
    row->addStretch(1);
    for (auto *button : actions) {
        row->addWidget(button);
        button->setDefault(button == *(actions.end() - 1));
    }
    return row;
}

} // namespace SheetParts
