/*
 * Turns SIGTERM, SIGHUP and SIGINT into a single call of `end` from the event loop. The signal
 * handler writes one byte into one end of a socket pair. A QSocketNotifier on the other end wakes
 * the event loop, which reads the byte and runs `end`.
 */
#include "platform/endsignals.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>
#include <csignal>

namespace pemlyn {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
// The handler may only write: the byte wakes the event loop, which does the work.
int wakeFd = -1;

// The result of write is ignored because a signal handler has no useful way to react to a failure.
void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFd, &byte, 1);
}

}  // namespace

struct EndOnSignals::Impl {
    int fds[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier;
    std::function<void()> end;
    bool ended = false;
};

EndOnSignals::EndOnSignals(std::function<void()> end) : impl_(std::make_unique<Impl>()) {
    impl_->end = std::move(end);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, impl_->fds) != 0) {
        return;  // the signals keep ending the process, as without this object
    }
    wakeFd = impl_->fds[0];
    impl_->notifier = std::make_unique<QSocketNotifier>(impl_->fds[1], QSocketNotifier::Read);
    Impl* impl = impl_.get();
    QObject::connect(impl_->notifier.get(), &QSocketNotifier::activated, [impl] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(impl->fds[1], &byte, 1);
        // ended keeps `end` to one call when several signals arrive; each wake-up still drains one
        // byte.
        if (!impl->ended) {
            impl->ended = true;
            impl->end();
        }
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, system calls cut short by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

// When the socket pair failed no handler was installed, so there is nothing to undo.
EndOnSignals::~EndOnSignals() {
    if (impl_->fds[0] < 0) {
        return;
    }
    for (int signal : kSignals) {
        // The default actions come back before the sockets are closed, so a late signal is not
        // written to a closed descriptor.
        std::signal(signal, SIG_DFL);
    }
    impl_->notifier.reset();
    wakeFd = -1;
    ::close(impl_->fds[0]);
    ::close(impl_->fds[1]);
}

}  // namespace pemlyn
