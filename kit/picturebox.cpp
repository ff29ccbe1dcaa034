/*
 * Paints a pixmap with an optional one-pixel border and reports left clicks. The setters store a
 * value and ask for a repaint, and paintEvent reads them all.
 */
#include "kit/picturebox.h"

#include <QMouseEvent>
#include <QPainter>

namespace brelo {

PictureBox::PictureBox(QWidget* parent)
    : QWidget(parent)
{
}

void PictureBox::setPicture(const QPixmap& picture)
{
    picture_ = picture;
    update();
}

// Compares cache keys, not pixels. Two empty boxes do not count as the same.
bool PictureBox::showsSameAs(const PictureBox& other) const
{
    return !picture_.isNull() && picture_.cacheKey() == other.picture_.cacheKey();
}

void PictureBox::setStretch(bool stretch)
{
    stretch_ = stretch;
    update();
}

void PictureBox::setBorder(bool border)
{
    border_ = border;
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRect area = rect();
    if (border_) {
        painter.setPen(palette().color(QPalette::WindowText));
        // The pen draws one pixel beyond the given size: without the -1, a box 100 wide would lose
        // its right edge at x = 100.
        painter.drawRect(area.adjusted(0, 0, -1, -1));
        area.adjust(1, 1, -1, -1);
    }
    if (picture_.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (stretch_)
        painter.drawPixmap(area, picture_);
    else
        painter.drawPixmap(area.topLeft(), picture_);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

} // namespace brelo
