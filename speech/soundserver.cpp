#include "speech/soundserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace brelo::speech {

namespace {

const QString socketName = QStringLiteral("native");
const QString systemSocket = QStringLiteral("/var/run/pulse/native");

// "default-server" of one client.conf, or empty.
QString defaultServerIn(const QString& file)
{
    QFile conf(file);
    if (!conf.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString server;
    while (!conf.atEnd()) {
        const QString line = QString::fromLocal8Bit(conf.readLine()).trimmed();
        if (line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && line.left(equals).trimmed() == QLatin1String("default-server"))
            server = line.mid(equals + 1).trimmed();
    }
    return server;
}

// The server that the client library's configuration names, or empty: one
// file (the first that exists) and the files of its ".d" folder after it.
QString configuredServer()
{
    QString file = qEnvironmentVariable("PULSE_CLIENTCONFIG");
    if (file.isEmpty()) {
        const QString home = QDir::homePath();
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
        for (const QString& candidate : {config + QStringLiteral("/pulse/client.conf"),
                                         home + QStringLiteral("/.pulse/client.conf"),
                                         QStringLiteral("/etc/pulse/client.conf")}) {
            if (QFileInfo::exists(candidate)) {
                file = candidate;
                break;
            }
        }
    }
    if (file.isEmpty())
        return {};
    QString server = defaultServerIn(file);
    const QDir more(file + QStringLiteral(".d"));
    for (const QString& name : more.entryList({QStringLiteral("*.conf")}, QDir::Files, QDir::Name)) {
        const QString named = defaultServerIn(more.filePath(name));
        if (!named.isEmpty())
            server = named;
    }
    return server;
}

// The runtime folder of the user's server.
QString runtimeFolder()
{
    if (const QString path = qEnvironmentVariable("PULSE_RUNTIME_PATH"); !path.isEmpty())
        return path;
    if (const QString path = qEnvironmentVariable("XDG_RUNTIME_DIR"); !path.isEmpty())
        return path + QStringLiteral("/pulse");
    for (const char* idFile : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile id(QString::fromLatin1(idFile));
        if (id.open(QIODevice::ReadOnly)) {
            const QString machine = QString::fromLatin1(id.readAll()).trimmed();
            if (!machine.isEmpty())
                return QDir::homePath() + QStringLiteral("/.config/pulse/") + machine + QStringLiteral("-runtime");
        }
    }
    return {};
}

} // namespace

ServerPlaces serverPlaces()
{
    ServerPlaces places;
    QString named = qEnvironmentVariable("PULSE_SERVER");
    if (named.isEmpty())
        named = configuredServer();
    if (named.isEmpty()) {
        if (const QString folder = runtimeFolder(); !folder.isEmpty())
            places.sockets.append(folder + QLatin1Char('/') + socketName);
        places.sockets.append(systemSocket);
        return places;
    }
    // A list of addresses, each perhaps only for one machine ("{id}unix:…").
    for (QString address : named.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (address.startsWith(QLatin1Char('{'))) {
            const qsizetype close = address.indexOf(QLatin1Char('}'));
            address = close < 0 ? QString() : address.mid(close + 1);
        }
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
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    const int result = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // A full queue of connections to accept still means a server is there.
    const bool there = result == 0 || errno == EAGAIN || errno == EINPROGRESS;
    ::close(probe);
    return there;
}

ServerPresence soundServerPresence()
{
    const ServerPlaces places = serverPlaces();
    for (const QString& socket : places.sockets) {
        if (listening(socket))
            return ServerPresence::Listening;
    }
    return places.networkAddress ? ServerPresence::Unknown : ServerPresence::Absent;
}

} // namespace brelo::speech
