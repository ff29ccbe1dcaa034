/*
 * Finds out whether a sound server can be reached by listing the places to look and trying to
 * connect to the local ones. serverPlaces() takes the first source that names a server, the
 * environment before the configuration files, and falls back to the default sockets only when
 * neither does. soundServerPresence() then probes the sockets in that order. Nothing is kept
 * between calls, so each one reads the environment and files anew.
 */
#include "speech/soundserver.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace brelo::speech {

namespace {

// Plain system calls throughout: this runs before the first window, where
// the first use of Qt's file classes costs more than all the rest.

const char socketName[] = "/native";
const char systemSocket[] = "/var/run/pulse/native";

std::string variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

bool exists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

// Blank text must return early, as substr() throws when its start is npos. For " ab\r" the first
// kept index is 1 and the last 2, giving two characters.
std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The whole of a small file; empty when it cannot be read.
std::string contents(const char* path)
{
    std::string text;
    const int file = ::open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return text;
    char buffer[4096];
    ssize_t n = 0;
    // Stops at the end of the file, on an error, or once about a million bytes are held, so an
    // endless file cannot fill the memory.
    while ((n = ::read(file, buffer, sizeof buffer)) > 0 && text.size() < 1'000'000)
        text.append(buffer, size_t(n));
    ::close(file);
    return text;
}

// "default-server" of one client.conf, or empty.
std::string defaultServerIn(const std::string& file)
{
    const std::string text = contents(file.c_str());
    std::string server;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        const std::size_t equals = line.find('=');
        // A later line overrides an earlier one, even with an empty value. Only the first '='
        // splits the line, so the value may contain more.
        if (equals != std::string::npos && trimmed(line.substr(0, equals)) == "default-server")
            server = trimmed(line.substr(equals + 1));
    }
    return server;
}

// The server that the client library's configuration names, or empty: one
// file (the first that exists) and the files of its ".d" folder after it.
std::string configuredServer()
{
    std::string file = variable("PULSE_CLIENTCONFIG");
    // A file named by PULSE_CLIENTCONFIG is used without looking for the others, even if it does
    // not exist.
    if (file.empty()) {
        const std::string home = variable("HOME");
        const std::string configHome = variable("XDG_CONFIG_HOME");
        const std::string config = configHome.empty() ? home + "/.config" : configHome;
        for (const std::string& candidate :
             {config + "/pulse/client.conf", home + "/.pulse/client.conf", std::string("/etc/pulse/client.conf")}) {
            if (exists(candidate)) {
                file = candidate;
                break;
            }
        }
    }
    if (file.empty())
        return {};
    std::string server = defaultServerIn(file);
    const std::string more = file + ".d";
    if (DIR* folder = ::opendir(more.c_str())) {
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".conf") == 0)
                names.push_back(name);
        }
        ::closedir(folder);
        // readdir() gives no fixed order, and the last file naming a server wins: sorted,
        // "20-b.conf" overrides "10-a.conf". The order is by bytes, so "9-a.conf" comes after
        // both.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::string named = defaultServerIn(more + '/' + name);
            if (!named.empty())
                server = named;
        }
    }
    return server;
}

// The runtime folder of the user's server.
std::string runtimeFolder()
{
    // This variable names the folder itself, while XDG_RUNTIME_DIR is its parent: /run/user/1000
    // there leads to the socket /run/user/1000/pulse/native.
    if (const std::string path = variable("PULSE_RUNTIME_PATH"); !path.empty())
        return path;
    if (const std::string path = variable("XDG_RUNTIME_DIR"); !path.empty())
        return path + "/pulse";
    for (const char* idFile : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        if (const std::string machine = trimmed(contents(idFile)); !machine.empty())
            return variable("HOME") + "/.config/pulse/" + machine + "-runtime";
    }
    return {};
}

} // namespace

ServerPlaces serverPlaces()
{
    ServerPlaces places;
    std::string named = variable("PULSE_SERVER");
    if (named.empty())
        named = configuredServer();
    if (named.empty()) {
        if (const std::string folder = runtimeFolder(); !folder.empty())
            places.sockets.append(QString::fromStdString(folder + socketName));
        places.sockets.append(QString::fromLatin1(systemSocket));
        return places;
    }
    // A list of addresses, each perhaps only for one machine ("{id}unix:…").
    for (QString address : QString::fromStdString(named).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The machine id is cut off without being compared, so "{id}unix:/a" becomes "unix:/a" and
        // then "/a". Without a closing brace the address is left out.
        if (address.startsWith(QLatin1Char('{'))) {
            const qsizetype close = address.indexOf(QLatin1Char('}'));
            address = close < 0 ? QString() : address.mid(close + 1);
        }
        // Whatever is neither "unix:" nor an absolute path counts as a network address, "tcp:host"
        // for example.
        if (address.startsWith(QLatin1String("unix:")))
            places.sockets.append(address.mid(5));
        else if (address.startsWith(QLatin1Char('/')))
            places.sockets.append(address);
        else if (!address.isEmpty())
            places.networkAddress = true;
    }
    return places;
}

bool listening(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    // A path that fills sun_path completely is refused too, since the zero byte that ends it must
    // still fit.
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    // Non-blocking, so that connect() returns at once instead of waiting when the server's queue
    // is full.
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    // errno must be examined before close(), which may change it. A missing socket file or a
    // refused connection counts as no server.
    const int result = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // A full queue of connections to accept still means a server is there.
    const bool there = result == 0 || errno == EAGAIN || errno == EINPROGRESS;
    ::close(probe);
    return there;
}

ServerPresence soundServerPresence()
{
    // A listening local socket settles the answer even when a network address is named as well;
    // the address matters only once all sockets have failed.
    const ServerPlaces places = serverPlaces();
    for (const QString& socket : places.sockets) {
        if (listening(socket))
            return ServerPresence::Listening;
    }
    return places.networkAddress ? ServerPresence::Unknown : ServerPresence::Absent;
}

} // namespace brelo::speech
