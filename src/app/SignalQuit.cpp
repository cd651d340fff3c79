/*
 * Turns SIGINT, SIGTERM and SIGHUP into a Qt signal through a pipe. The handler writes one byte
 * per signal to a non-blocking pipe. A notifier on the read end wakes the event loop, and readPipe
 * drains the pipe and emits received on a later turn of the loop. The first signal also starts a
 * detached thread that ends the process after endWithinSeconds. The destructor restores the
 * default handlers before it closes the pipe.
 */
#include "app/SignalQuit.h"

#include "data/Database.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace orv {

namespace {

int signalPipe[2] = {-1, -1};

constexpr int handledSignals[] = {SIGINT, SIGTERM, SIGHUP};

void onSignal(int signal)
{
    // The write can change errno under the code the signal interrupted, so errno is saved and put
    // back.
    const int saved = errno;
    const char number = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &number, 1);
    errno = saved;
}

} // namespace

SignalQuit::SignalQuit(QObject* parent) : QObject(parent)
{
    keepAttachmentsOnSignals();
    // Non-blocking, so a full pipe never blocks the handler and the drain loop stops once the pipe
    // is empty. O_CLOEXEC keeps child processes from inheriting the pipe.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("no pipe for SIGINT, SIGTERM and SIGHUP: they will end the program at once");
        return;
    }
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalQuit::readPipe);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls cut short by the signal resume instead of failing.
    action.sa_flags = SA_RESTART;
    for (const int signal : handledSignals)
        ::sigaction(signal, &action, nullptr);
}

SignalQuit::~SignalQuit()
{
    if (!m_notifier)
        return;
    // The defaults are restored before the pipe closes, so a late signal never writes to a closed
    // descriptor.
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    for (const int signal : handledSignals)
        ::sigaction(signal, &standard, nullptr);
    delete m_notifier;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void SignalQuit::readPipe()
{
    char number = 0;
    while (::read(signalPipe[0], &number, 1) == 1) {
        const int signal = int(number);
        // std::exchange sets the flag and returns its old value, so only the first signal starts
        // the deadline thread. The exit code, 128 plus the signal's number, follows the shell's
        // convention for a death by signal.
        if (!std::exchange(m_bounded, true)) {
            std::thread([signal] {
                std::this_thread::sleep_for(std::chrono::seconds(endWithinSeconds));
                std::_Exit(128 + signal);
            }).detach();
        }
        // Not from inside the notifier's activation: the embedded engine's last detach, run there, never
        // returned (it spun on its own files, holding the database).
        QTimer::singleShot(0, this, [this, signal] { emit received(signal); });
    }
}

} // namespace orv
