#pragma once

#include <QString>
#include <QStringList>

// Whether the desktop's sound server (PulseAudio, or PipeWire's PulseAudio
// service) can be there, found out at once and without its client library:
// the places where that library would look for the server are tried as it
// would try them, each with one connection attempt to its socket. A missing
// or refused socket answers at once, so without a server the program knows
// before its first window opens that nothing can be heard, every time alike.
namespace brelo::speech {

enum class ServerPresence {
    Absent,    // no place the client library would try has a server
    Listening, // a server's socket accepts connections (it may still not answer)
    Unknown,   // the server is named by a network address, which is not tried
};

// The places the client library tries, in its order: the server named by
// PULSE_SERVER, else by "default-server" of its client.conf (PULSE_CLIENTCONFIG,
// the user's file or /etc/pulse/client.conf with its client.conf.d), else
// the user's socket in PULSE_RUNTIME_PATH or XDG_RUNTIME_DIR/pulse (or the
// old runtime folder under ~/.config/pulse) and the system-wide socket. The
// X11 root window's PULSE_SERVER, which only a forwarded session sets, is
// not read.
struct ServerPlaces {
    QStringList sockets;        // paths of local sockets
    bool networkAddress = false; // a server is also named by a network address
};
ServerPlaces serverPlaces();

// True when a server listens on the local socket at `path`.
bool listening(const QString& path);

ServerPresence soundServerPresence();

} // namespace brelo::speech
