#pragma once

#include <cstdlib>
#include <string_view>

// How the program meets the desktop: the Qt platform it runs on and the
// names under which the desktop knows it. Used by main, the benchmark and
// the tests, so that they cannot drift apart.

namespace brelo {

// The Qt platform the program asks for, given the environment variables
// QT_QPA_PLATFORM, WAYLAND_DISPLAY, XDG_SESSION_TYPE and DISPLAY (null for
// an unset one). Null leaves the choice to Qt.
//
// On a Wayland session a client can neither place its windows nor keep them
// on top, so where XWayland is there (DISPLAY is set) the program runs on
// X11 through it, and natively on Wayland only where it is not. A platform
// the learner has named is always kept; elsewhere Qt chooses as usual.
inline const char* platformChoice(const char* named, const char* waylandDisplay, const char* sessionType,
                                  const char* x11Display)
{
    const auto given = [](const char* value) { return value && *value; };
    if (given(named))
        return nullptr;
    const bool wayland = given(waylandDisplay) || (sessionType && std::string_view(sessionType) == "wayland");
    if (!wayland)
        return nullptr;
    // Should the X server not answer, Qt goes on to the next one in the list.
    return given(x11Display) ? "xcb;wayland" : "wayland";
}

// Before the QApplication is made: puts the platform choice for this
// process's environment into QT_QPA_PLATFORM.
inline void choosePlatform()
{
    if (const char* platform = platformChoice(std::getenv("QT_QPA_PLATFORM"), std::getenv("WAYLAND_DISPLAY"),
                                              std::getenv("XDG_SESSION_TYPE"), std::getenv("DISPLAY")))
        setenv("QT_QPA_PLATFORM", platform, 1);
}

// After the QApplication is made: the application name and desktop file
// name "org.example.brelo", which make the X11 window class and the Wayland
// app id match the installed desktop entry. No display name is set, since Qt
// would append it to every window title.
void setDesktopIdentity();

// True where the program runs as a native Wayland client. The compositor
// then places the windows, decides what stays on top and which window is
// active; the program cannot ask for any of it.
bool isNativeWayland();

} // namespace brelo
