/*
 * Places a control by converting its twips to pixels with twRect.
 */
#include "kit/twips.h"

#include <QWidget>

namespace brelo {

void placeTw(QWidget* control, int left, int top, int width, int height)
{
    control->setGeometry(twRect(left, top, width, height));
}

} // namespace brelo
