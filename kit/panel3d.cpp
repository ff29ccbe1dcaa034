/*
 * Lets QFrame draw the raised frame and then paints the caption over it, centred in the area
 * inside the frame.
 */
#include "kit/panel3d.h"

#include <QPainter>

namespace brelo {

Panel3D::Panel3D(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);
}

void Panel3D::setCaption(const QString& caption)
{
    caption_ = caption;
    // The caption is painted, not held by a child label, so assistive tools learn it from the
    // accessible name.
    setAccessibleName(caption);
    update();
}

void Panel3D::setColors(const QColor& text, const QColor& background)
{
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, text);
    colours.setColor(QPalette::Window, background);
    setPalette(colours);
}

void Panel3D::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (caption_.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

} // namespace brelo
