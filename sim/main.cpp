// tarnix-sim: a keyboard simulator that appears to programs as the keyboard's hidraw nodes and
// sysfs records under one folder. See README.md for the command line and the control commands.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/options.h"
#include "simulator.h"

namespace {

// Answers control lines from standard input until it ends, a stop signal arrives or the
// simulator fails. Returns the exit status.
int RunUntilStopped(tarnix_sim::Simulator& simulator, int signal_fd) {
    std::string pending;
    while (true) {
        pollfd fds[3] = {
            {STDIN_FILENO, POLLIN, 0}, {signal_fd, POLLIN, 0}, {simulator.failure_fd(), POLLIN, 0}};
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            std::perror("tarnix-sim: poll");
            return 1;
        }
        if (fds[1].revents != 0) return 0;
        if (fds[2].revents != 0) {
            std::fprintf(stderr,
                         "tarnix-sim: the keyboard's transport was taken away (unmounted, or "
                         "/dev/uhid closed)\n");
            return 1;
        }
        if (fds[0].revents == 0) continue;
        char buffer[4096];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return 0;  // end of standard input
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t newline;
        while ((newline = pending.find('\n')) != std::string::npos) {
            const std::string answer =
                simulator.Execute(std::string_view(pending).substr(0, newline));
            pending.erase(0, newline + 1);
            std::fprintf(stdout, "%s\n", answer.c_str());
            std::fflush(stdout);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    std::string error;
    const auto options = tarnix_sim::ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "tarnix-sim: %s\n%s", error.c_str(), tarnix_sim::Usage().c_str());
        return 2;
    }

    // The stop signals are taken through a signalfd by this thread alone; every thread started
    // later inherits the mask.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    const int signal_fd = signalfd(-1, &stop_signals, SFD_CLOEXEC);
    if (signal_fd < 0) {
        std::perror("tarnix-sim: signalfd");
        return 1;
    }

    int status = 0;
    try {
        tarnix_sim::Simulator simulator(*options);
        std::vector<std::string> warnings;
        const bool started = simulator.Start(error, warnings);
        for (const std::string& warning : warnings) {
            std::fprintf(stderr, "tarnix-sim: warning: %s\n", warning.c_str());
        }
        if (!started) {
            std::fprintf(stderr, "tarnix-sim: %s\n", error.c_str());
            simulator.Stop();
            return 1;
        }
        std::fprintf(stdout, "ready\n");
        std::fflush(stdout);
        status = RunUntilStopped(simulator, signal_fd);
        simulator.Stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarnix-sim: %s\n", e.what());
        status = 1;
    }
    close(signal_fd);
    return status;
}
