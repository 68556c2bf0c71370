/*
 * Lets a print run hand its request to the instance that holds the lock. The server binds a Unix
 * stream socket whose path is the lock path with .sock in place of .lock, and accepts connections
 * from the event loop. For each one it checks that the peer is the same user, reads exactly the
 * request, calls `next` and sends back one line. That line starts with "done " or "busy " and
 * carries text. AskRunningInstance connects, sends the request and reads up to a newline within
 * the deadline. It turns every failure into an answer that is not done, with the reason as its
 * text.
 */
#include "platform/handoff.h"

#include "platform/instanceguard.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pemlyn {

namespace {

// The whole request, newline included; the server compares it byte for byte.
const QByteArray kRequest("next\n");
// Longer than a request or an answer ever is: anything longer is not ours.
constexpr qsizetype kMaxMessage = 8192;

bool socketAddress(const QByteArray& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // Refuses an empty path, or one with no room left for a closing zero. The rest of sun_path
    // stays zero from the memset.
    if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    return true;
}

void setTimeouts(int fd, int ms) {
    // Example: 200 ms gives 0 seconds and 200000 microseconds.
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

}  // namespace

QString HandOffSocketPath(const QString& programDir) {
    QString path = LockFileInstanceGuard::lockPath(programDir);
    // Example: …/pemlyn-<hash>.lock becomes …/pemlyn-<hash>.sock. The socket and the lock
    // therefore share a folder and the hash of the program folder.
    path.chop(QStringLiteral(".lock").size());
    return path + QStringLiteral(".sock");
}

HandOffServer::HandOffServer(const QString& programDir, std::function<HandOffAnswer()> next)
    : path_(QFile::encodeName(HandOffSocketPath(programDir))), next_(std::move(next)) {
    sockaddr_un address{};
    if (!socketAddress(path_, address)) {
        return;  // a path too long for a socket: print runs say that nobody answered
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return;
    }
    // This instance holds the lock: a socket left here is from one that is gone.
    ::unlink(path_.constData());
    // Only the user may connect; the folder is the user's own as well.
    const mode_t old = ::umask(077);
    // The umask is process-wide, so 077 is held only across bind, which creates the socket file
    // for its owner alone. The old mask comes back straight after.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(old);
    // Up to 4 connections may wait to be accepted.
    if (!bound || ::listen(fd, 4) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    // The notifier is a child of this object and fires when a connection is waiting to be
    // accepted.
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { serve(); });
}

HandOffServer::~HandOffServer() {
    if (fd_ >= 0) {
        delete notifier_;
        ::close(fd_);
        ::unlink(path_.constData());
    }
}

void HandOffServer::serve() {
    // The listening socket is nonblocking, so a connection that is already gone gives an error
    // here instead of stalling the event loop.
    const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
        return;
    }
    // Closes the client socket on every return path.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{client};
    ucred peer{};
    socklen_t length = sizeof peer;
    // SO_PEERCRED gives the user of the connecting process; a request from another user is dropped
    // without an answer.
    if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::geteuid()) {
        return;
    }
    // The request comes with the connection; a client that sends nothing does not hold the window.
    setTimeouts(client, 200);
    // Each recv asks only for the bytes the request still lacks, so nothing past the five-byte
    // request is read into the buffer. recv returns 0 when the client has closed; a timeout after
    // 200 ms fails with an error other than EINTR. Either way serve ends.
    char request[16];
    qsizetype got = 0;
    while (got < kRequest.size()) {
        const ssize_t n = ::recv(client, request + got, static_cast<size_t>(kRequest.size() - got), 0);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return;
        }
        got += n;
    }
    if (QByteArray(request, got) != kRequest) {
        return;
    }
    const HandOffAnswer answer = next_();
    // Newlines in the text become blanks so that the single final newline ends the reply, and the
    // text is cut so the reply stays under kMaxMessage. Example: {true, "a\nb"} is sent as "done a
    // b\n".
    QByteArray reply = (answer.done ? QByteArray("done ") : QByteArray("busy ")) +
                       answer.text.toUtf8().replace('\n', ' ').left(kMaxMessage - 8) + '\n';
    ::send(client, reply.constData(), static_cast<size_t>(reply.size()), MSG_NOSIGNAL);
}

HandOffAnswer AskRunningInstance(const QString& programDir, int timeoutMs) {
    const HandOffAnswer noAnswer{
        false, QStringLiteral("the running Pemlyn takes no requests now (it runs without its window, or is "
                              "starting or closing)")};
    sockaddr_un address{};
    if (!socketAddress(QFile::encodeName(HandOffSocketPath(programDir)), address)) {
        return noAnswer;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return noAnswer;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // The clock starts before the connect, so connecting and waiting share the one timeoutMs.
    QElapsedTimer clock;
    clock.start();
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return noAnswer;  // no one listens (ENOENT, ECONNREFUSED), or too many ask at once (EAGAIN)
    }
    if (::send(fd, kRequest.constData(), static_cast<size_t>(kRequest.size()), MSG_NOSIGNAL) !=
        kRequest.size()) {
        return noAnswer;
    }
    QByteArray reply;
    while (!reply.endsWith('\n')) {
        // The time left is worked out again on every turn, so retries after EINTR or an empty poll
        // never run past the deadline.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) {
            return {false, QStringLiteral("the running Pemlyn did not answer within a second (a box or "
                                          "dialog of its own may be waiting for you)")};
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            continue;  // the deadline decides
        }
        char buffer[512];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        // recv returns 0 when the server has closed before the newline. A reply grown past
        // kMaxMessage is also refused.
        if (n <= 0 || reply.size() + n > kMaxMessage) {
            return {false, QStringLiteral("the running Pemlyn did not take the request")};
        }
        reply.append(buffer, n);
    }
    // Drops the newline; mid(5) skips the five-byte "done " or "busy " prefix. Example: "done
    // sig.txt\n" gives {true, "sig.txt"}.
    reply.chop(1);
    const QString text = QString::fromUtf8(reply.mid(5));
    if (reply.startsWith("done ")) {
        return {true, text};
    }
    if (reply.startsWith("busy ")) {
        return {false, text};
    }
    // A reply without a known prefix counts as a request that was not taken.
    return {false, QStringLiteral("the running Pemlyn did not take the request")};
}

}  // namespace pemlyn
