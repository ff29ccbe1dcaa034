/*
 * Works out where windows go on the primary screen, moves them there, and switches their
 * stay-on-top flag. The geometry functions are plain arithmetic on the values given;
 * centerOnScreen and fitOnScreen feed them the screen's data.
 */
#include "kit/placement.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace brelo {

QPointF centeredPosition(QSizeF screen, QSizeF window)
{
    return QPointF((screen.width() - window.width()) / 2.0, (screen.height() - window.height()) / 2.0);
}

QPointF centeredPosition(const QRectF& screen, QSizeF window)
{
    return screen.topLeft() + centeredPosition(screen.size(), window);
}

void centerOnScreen(QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QPointF corner = centeredPosition(QRectF(screen->geometry()), window->size());
    // Unlike a cast, floor also rounds negative corners down: -0.5 becomes -1, not 0.
    window->move(int(std::floor(corner.x())), int(std::floor(corner.y())));
}

// With 1000 x 800 available at 0, 0 and a share of 0.9, the room is 900 x 720; a preferred 1200 x
// 600 becomes 900 x 600 and opens at 50, 100.
QRect fittedGeometry(const QRect& available, QSize preferred, double share)
{
    const QSize room(int(std::floor(available.width() * share)), int(std::floor(available.height() * share)));
    const QSize size = preferred.boundedTo(room);
    const QPointF corner = centeredPosition(QRectF(available), QSizeF(size));
    return QRect(QPoint(int(std::floor(corner.x())), int(std::floor(corner.y()))), size);
}

void fitOnScreen(QWidget* window, QSize preferred)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        window->resize(preferred);
        return;
    }
    const QRect place = fittedGeometry(screen->availableGeometry(), preferred);
    window->resize(place.size());
    window->move(place.topLeft());
}

QRect onPrimaryScreen(const QRect& relative)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? relative.translated(screen->geometry().topLeft()) : relative;
}

bool staysOnTop(const QWidget* window)
{
    return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void setStaysOnTop(QWidget* window, bool onTop)
{
    if (staysOnTop(window) == onTop)
        return;
    QWindow* handle = window->windowHandle();
    if (!window->isVisible() || !handle) {
        // Not shown yet: the flag takes effect when the window appears.
        window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        return;
    }
    // QWidget::setWindowFlag would hide the window; change the native
    // window in place and keep the widget's record of the flags in step.
    handle->setFlag(Qt::WindowStaysOnTopHint, onTop);
    // This only records the flags. Without it staysOnTop() would report the old state, and the
    // next switch back would return early.
    window->overrideWindowFlags(handle->flags());
}

void toggleOnTop(QWidget* window, QAction* item)
{
    // The item's mark decides, not the window's flag, so the two are in step afterwards even if
    // they differed before.
    const bool onTop = !item->isChecked();
    setStaysOnTop(window, onTop);
    item->setChecked(onTop);
}

} // namespace brelo
