/*
 * Paints a label's text cut to the available width, or leaves the painting to QLabel while it
 * wraps. The cut text is computed afresh from the full text, the font and the present width
 * whenever it is needed, so nothing has to be kept up to date on a resize. Painting and the check
 * for a whole text share that computation and therefore agree.
 */
#include "kit/elidinglabel.h"

#include <QPainter>
#include <QStyle>

namespace brelo {

namespace {

// What the label adds around its text: frame and margin, on both sides.
int insets(const QLabel& label)
{
    return 2 * (label.frameWidth() + label.margin());
}

} // namespace

QRect ElidingLabel::textArea() const
{
    const int inset = margin();
    return contentsRect().adjusted(inset, inset, -inset, -inset);
}

void ElidingLabel::setWrapping(bool on)
{
    setWordWrap(on);
    update();
}

QString ElidingLabel::shownText() const
{
    if (wrapping())
        return text();
    return fontMetrics().elidedText(text(), Qt::ElideRight, textArea().width());
}

int ElidingLabel::neededHeight(int width) const
{
    if (!wrapping())
        return fontMetrics().height() + insets(*this);
    // The nearly unlimited height lets the wrapped lines alone decide the result; qMax keeps the
    // width positive when the insets use up the label.
    const QRect lines = fontMetrics().boundingRect(QRect(0, 0, qMax(1, width - insets(*this)), QWIDGETSIZE_MAX),
                                                   int(alignment()) | Qt::TextWordWrap, text());
    return lines.height() + insets(*this);
}

bool ElidingLabel::showsWholeText() const
{
    return shownText() == text() && height() >= neededHeight(width());
}

QSize ElidingLabel::minimumSizeHint() const
{
    QSize size = QLabel::minimumSizeHint();
    // Only the width is replaced; the height stays the one QLabel asks for.
    size.setWidth(fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) + insets(*this));
    return size;
}

void ElidingLabel::paintEvent(QPaintEvent* event)
{
    if (wrapping()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    // visualAlignment mirrors left and right for right-to-left layouts, which QLabel would
    // otherwise take care of.
    style()->drawItemText(&painter, textArea(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shownText(), foregroundRole());
}

} // namespace brelo
