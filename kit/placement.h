#pragma once

#include <QPointF>
#include <QRect>
#include <QSize>
#include <QSizeF>

class QAction;
class QWidget;

namespace brelo {

// Top-left corner that puts a window of `window` size in the middle of a
// screen of `screen` size. Computed in floating point and not clamped: a
// window larger than the screen gets a negative left or top.
QPointF centeredPosition(QSizeF screen, QSizeF window);
// The same corner on the desktop, for a screen at `screen` (its geometry
// among all monitors, which need not start at 0, 0).
QPointF centeredPosition(const QRectF& screen, QSizeF window);

// Moves `window` to the middle of the primary screen without changing its size.
void centerOnScreen(QWidget* window);

// Where a window that would be `preferred` large opens on a screen whose
// available area (the screen without its panels) is `available`: at most
// `share` of that area wide and high, in its middle.
QRect fittedGeometry(const QRect& available, QSize preferred, double share = 0.9);
// Gives `window` that place on the primary screen: `preferred` as large as
// the screen's available area allows.
void fitOnScreen(QWidget* window, QSize preferred);

// Where a rectangle given relative to the primary screen's top left corner
// lies on the desktop.
QRect onPrimaryScreen(const QRect& relative);

// Switches the stay-on-top state of a top-level window without moving,
// resizing or hiding it.
void setStaysOnTop(QWidget* window, bool onTop);
bool staysOnTop(const QWidget* window);

// The "On&Top" menu item: a window whose item carries no check mark becomes
// topmost and the item is checked; otherwise the window stops being topmost
// and the mark is cleared.
void toggleOnTop(QWidget* window, QAction* item);

} // namespace brelo
