#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace brelo {

// Layout is designed in twips; one logical pixel is 15 twips.
inline constexpr int twipsPerPixel = 15;

constexpr int tw(int twips)
{
    return (twips + twipsPerPixel / 2) / twipsPerPixel;
}

constexpr QRect twRect(int left, int top, int width, int height)
{
    return QRect(tw(left), tw(top), tw(width), tw(height));
}

constexpr QSize twSize(int width, int height)
{
    return QSize(tw(width), tw(height));
}

// Places a control inside its parent at a position and size given in twips.
void placeTw(QWidget* control, int left, int top, int width, int height);

} // namespace brelo
