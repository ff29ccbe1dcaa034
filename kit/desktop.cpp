/*
 * Sets the program's desktop names and recognises Wayland by prefix, so that platform names such
 * as "wayland-egl" count too.
 */
#include "kit/desktop.h"

#include <QGuiApplication>

namespace brelo {

void setDesktopIdentity()
{
    QGuiApplication::setApplicationName(QStringLiteral("org.example.brelo"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.brelo"));
}

bool isNativeWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace brelo
