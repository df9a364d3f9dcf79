/*
 * Builds a row of three PHP limits with a gear button, or a warning with the same gear. The
 * constructor chooses once, by isWarning, and the chosen build method installs the layout, appends
 * its text labels to m_shown and ends with addGear. No method changes the texts afterwards, so new
 * values need a new widget. Focus changes on the gear arrive in the event filter, which asks for a
 * repaint so that paintEvent can draw or drop the ring.
 */
#include "views/StatsView.h"

#include "foundation/StringExtension.h"
#include "views/HeaderView.h"
#include "views/ImageSet.h"
#include "views/KeyboardRing.h"
#include "views/Palette.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returned without a parent; the row layout it is added to hands it to the widget.
QFrame *divider(bool hidden)
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedWidth(1);
    if (hidden) {
        // Keeps a divider's room without drawing it.
        line->setFrameShape(QFrame::NoFrame);
    } else {
        // A plain frame draws its line in the WindowText colour, so the Mid colour is put into
        // that role.
        auto palette = line->palette();
        palette.setColor(QPalette::WindowText, palette.color(QPalette::Mid));
        line->setPalette(palette);
    }
    return line;
}

// A child widget doesn't fill its own background unless asked to. A fully transparent colour
// switches the fill off, so the parent shows through.
void paint(QWidget *widget, const QColor &color)
{
    widget->setAutoFillBackground(color.alpha() > 0);
    auto palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}

} // namespace

QString StatsView::warningSign()
{
    return QStringLiteral("⚠️");
}

bool StatsView::isWarning(const QString &memoryLimit, const QString &maxPostSize, const QString &maxUploadSize)
{
    // Counts exact matches: two signs and "128M" give 2, so the normal row is built and shows the
    // signs among its values.
    return QStringList{memoryLimit, maxPostSize, maxUploadSize}.count(warningSign()) == 3;
}

StatsView::StatsView(const QString &memoryLimit, const QString &maxPostSize, const QString &maxUploadSize,
                     const std::function<void()> &openLimitsEditor, QWidget *parent)
    : QWidget(parent)
{
    m_warning = isWarning(memoryLimit, maxPostSize, maxUploadSize);
    if (m_warning)
        buildWarning(openLimitsEditor);
    else
        buildNormal({memoryLimit, maxPostSize, maxUploadSize}, openLimitsEditor);
}

void StatsView::buildNormal(const QStringList &values, const std::function<void()> &openLimitsEditor)
{
    paint(this, Palette::debugPaint());
    auto *row = new QHBoxLayout(this);
    row->setSpacing(10);
    row->setContentsMargins(5, 5, 5, 5);
    // Paired by index with `values`, so the order must stay that of the list the constructor
    // passes: memory limit, post size, upload size.
    const char *captions[] = {"mi_memory_limit", "mi_post_max_size", "mi_upload_max_filesize"};
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            row->addWidget(divider(false));
        auto *column = new QVBoxLayout;
        column->setSpacing(3);
        auto *caption = new SectionHeaderView(localized(QString::fromLatin1(captions[i])).toUpper());
        auto *value = new QLabel(values.at(i));
        value->setTextFormat(Qt::PlainText);
        value->setAlignment(Qt::AlignCenter);
        auto font = value->font();
        font.setPixelSize(16);
        font.setWeight(QFont::Medium);
        value->setFont(font);
        caption->setAlignment(Qt::AlignCenter);
        caption->setMinimumHeight(QFontMetrics(caption->font()).height() + 2);
        column->addWidget(caption);
        column->addWidget(value, 0, Qt::AlignHCenter);
        // Equal stretch shares the spare width among the three columns; the gear gets none.
        row->addLayout(column, 1);
        m_shown.append(value);
    }
    row->addWidget(divider(true));
    addGear(row, openLimitsEditor);
}

void StatsView::addGear(QHBoxLayout *row, const std::function<void()> &openLimitsEditor)
{
    m_gear = new QToolButton;
    m_gear->setIcon(ImageSet::icon(QStringLiteral("gearshape.fill"), palette().color(QPalette::ButtonText)));
    m_gear->setIconSize(QSize(16, 16));
    m_gear->setObjectName(QStringLiteral("phpConfigButton"));
    m_gear->setAccessibleName(localized(QStringLiteral("mi_edit_limits")));
    m_gear->setToolTip(localized(QStringLiteral("mi_edit_limits")));
    // The limits editor is reached from the keyboard too.
    m_gear->setFocusPolicy(Qt::StrongFocus);
    m_gear->setMinimumWidth(30);
    m_gear->setAutoRaise(false);
    // The menu hands the gear the focus: the ring shows it (see paintEvent).
    m_gear->installEventFilter(this);
    // The callback is copied into the lambda because the reference parameter may be gone by the
    // time of a click. Calling an empty std::function throws, hence the test.
    connect(m_gear, &QToolButton::clicked, this, [openLimitsEditor] {
        if (openLimitsEditor)
            openLimitsEditor();
    });
    row->addWidget(m_gear, 0, Qt::AlignVCenter);
}

void StatsView::buildWarning(const std::function<void()> &openLimitsEditor)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(40, 10, 40, 10);
    auto *sign = new QLabel(localized(warningSign()));
    sign->setTextFormat(Qt::PlainText);
    sign->setMaximumWidth(20);
    auto font = sign->font();
    font.setPixelSize(16);
    sign->setFont(font);
    row->addWidget(sign, 0, Qt::AlignVCenter);
    // Title and steps together, in the middle of the height the menu gives the widget.
    auto *texts = new QVBoxLayout;
    texts->addStretch(1);
    for (const char *key : {"warnings.limits_error.title", "warnings.limits_error.steps"}) {
        auto *label = new QLabel(localized(QString::fromLatin1(key)));
        label->setTextFormat(Qt::MarkdownText);
        // Wrapping makes the height depend on the width, which sizeHint has to allow for.
        label->setWordWrap(true);
        auto small = label->font();
        small.setPixelSize(11);
        label->setFont(small);
        label->setAlignment(Qt::AlignHCenter);
        texts->addWidget(label);
        m_shown.append(label);
    }
    texts->addStretch(1);
    row->addLayout(texts, 1);
    // The editor is where the broken values get fixed: it stays in reach.
    addGear(row, openLimitsEditor);
}

// Only watches: the event still goes on to the gear. This widget is updated, not the gear, because
// the ring is drawn in its paintEvent.
bool StatsView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_gear && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void StatsView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_gear && m_gear->hasFocus())
        KeyboardRing::paint(this, m_gear);
}

QSize StatsView::sizeHint() const
{
    // Tall enough for the wrapped warning at the width asked for; the menu is never narrower.
    QSize hint = QWidget::sizeHint();
    // With a hint of 300 by 60 and a layout that needs 84 at width 300, the height becomes 84; if
    // it needed 50, the 60 would stay.
    if (layout() && layout()->hasHeightForWidth())
        hint.setHeight(qMax(hint.height(), layout()->totalHeightForWidth(hint.width())));
    return hint;
}

QStringList StatsView::shownTexts() const
{
    QStringList texts;
    // text() gives back the string that was set, so in the warning state this is the Markdown
    // source, not the rendered text.
    for (const auto *label : m_shown)
        texts.append(label->text());
    return texts;
}
