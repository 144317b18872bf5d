// POSIX termination signals turned into a normal quit through a self-pipe.
#include "quit_on_terminate.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace shell {

namespace {
int pipe_fds[2] = {-1, -1};

void on_signal(int) {
    // Only async-signal-safe work here: wake the event loop.
    char byte = 1;
    [[maybe_unused]] ssize_t ignored = ::write(pipe_fds[1], &byte, 1);
}
} // namespace

void quit_on_terminate(QObject* parent, std::function<void()> quit) {
    if (::pipe(pipe_fds) != 0)
        return;
    ::fcntl(pipe_fds[1], F_SETFL, O_NONBLOCK);
    auto* notifier = new QSocketNotifier(pipe_fds[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, parent, [quit = std::move(quit)] {
        char byte;
        [[maybe_unused]] ssize_t ignored = ::read(pipe_fds[0], &byte, 1);
        quit();
    });
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

} // namespace shell
