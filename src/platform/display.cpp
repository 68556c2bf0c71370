/*
 * Decides, before any toolkit starts, whether a display can be reached, by making real connections
 * rather than trusting the environment. FindDisplay takes QT_QPA_PLATFORM as given. Otherwise it
 * tries the X display named by DISPLAY, through a socket path, the local socket, or TCP to port
 * 6000 plus the display number. Failing that, it tries the Wayland socket, but only when the
 * toolkit has a Wayland plugin. Each probe connects without blocking, waits two seconds at most
 * and closes its socket right after.
 */
#include "platform/display.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pemlyn {

namespace {

// Connects without ever blocking for long: a display server that hangs must not hang the start.
bool connects(int fd, const sockaddr* address, socklen_t length) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    // A nonblocking connect may succeed at once, fail at once or report EINPROGRESS; only the last
    // case waits.
    if (::connect(fd, address, length) == 0) {
        return true;
    }
    if (errno == EAGAIN) {
        return true;  // a local server that is there, with its queue full
    }
    if (errno != EINPROGRESS) {
        return false;
    }
    pollfd wait{fd, POLLOUT, 0};
    // Waits at most 2000 ms for the socket to become writable. A timeout or a poll error counts as
    // unreachable.
    if (::poll(&wait, 1, 2000) != 1) {
        return false;
    }
    int error = 0;
    socklen_t size = sizeof error;
    // A writable socket is not yet a connected one: SO_ERROR holds the result of the pending
    // connect.
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

bool connectUnix(const QByteArray& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name begins with a zero byte, which the zeroed address already holds, so the
    // path is copied one byte further in.
    const size_t offset = abstract ? 1 : 0;
    if (static_cast<size_t>(path.size()) + offset >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path + offset, path.constData(), static_cast<size_t>(path.size()));
    // For an abstract name the length covers the zero byte and the name with no terminator, since
    // every byte counts as part of the name. A file path adds one byte for its trailing zero,
    // which the size check above left room for.
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                                    static_cast<size_t>(path.size()) + (abstract ? 0 : 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool ok = connects(fd, reinterpret_cast<const sockaddr*>(&address), length);
    ::close(fd);
    return ok;
}

bool connectTcp(const QByteArray& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found) != 0) {
        return false;
    }
    bool ok = false;
    // Tries each address getaddrinfo found, in order, until one connects.
    for (addrinfo* a = found; a != nullptr && !ok; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0) {
            ok = connects(fd, a->ai_addr, a->ai_addrlen);
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    return ok;
}

// DISPLAY is [host]:number[.screen]; an empty host or "unix" means the local socket.
bool xDisplayReachable(const QString& display) {
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    if (colon < 0) {
        return false;
    }
    const QString host = display.left(colon);
    bool numeric = false;
    // Only the part before any dot is the display number. Example: "localhost:10.0" gives host
    // "localhost" and number 10, so TCP port 6010; ":1" gives the local socket /tmp/.X11-unix/X1.
    const int number = display.mid(colon + 1).section(QLatin1Char('.'), 0, 0).toInt(&numeric);
    if (!numeric || number < 0) {
        return false;
    }
    if (host.startsWith(QLatin1Char('/'))) {
        return connectUnix(QFile::encodeName(host), false);  // a socket path of its own
    }
    if (host.isEmpty() || host == QLatin1String("unix")) {
        const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
        // Tries the abstract socket of that name first, then the file of the same name.
        return connectUnix(path, true) || connectUnix(path, false);
    }
    return connectTcp(host.toUtf8(), 6000 + number);
}

bool waylandReachable(const QString& name) {
    QString path = name;
    // A relative WAYLAND_DISPLAY names a socket inside XDG_RUNTIME_DIR; without that folder the
    // socket cannot be found.
    if (!QDir::isAbsolutePath(path)) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty()) {
            return false;
        }
        path = runtime + QLatin1Char('/') + name;
    }
    return connectUnix(QFile::encodeName(path), false);
}

bool toolkitHasWayland() {
    // Looks for a file matching *qwayland* among the toolkit's platform plugins, so "wayland" is
    // only returned when the toolkit can start it.
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("*qwayland*")}, QDir::Files).isEmpty();
}

}  // namespace

std::optional<QString> FindDisplay() {
    // An empty string, not nullopt: a display is assumed, and there is nothing to set for the
    // toolkit.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        return QString();
    }
    const QString x = qEnvironmentVariable("DISPLAY");
    if (!x.isEmpty() && xDisplayReachable(x)) {
        return QStringLiteral("xcb");
    }
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    // Wayland is tried only after no X display could be reached.
    if (!wayland.isEmpty() && toolkitHasWayland() && waylandReachable(wayland)) {
        return QStringLiteral("wayland");
    }
    return std::nullopt;
}

}  // namespace pemlyn
