#include "program/SessionEnd.h"

#ifdef _WIN32

// Windows sends no SIGTERM or SIGHUP at logoff: it reaches the program as Qt's
// QGuiApplication::commitDataRequest (WM_QUERYENDSESSION), which the application handles.
SessionEnd::SessionEnd(QObject* parent) : QObject(parent) {}
SessionEnd::~SessionEnd() = default;
void SessionEnd::readSignals() {}

#else

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
const int EndingSignals[] = {SIGTERM, SIGHUP};

void onSignal(int signal)
{
    const int savedErrno = errno;
    const char number = char(signal);
    // A full pipe already holds a signal the loop has yet to read: nothing is lost.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &number, 1);
    errno = savedErrno;
}

} // namespace

SessionEnd::SessionEnd(QObject* parent) : QObject(parent)
{
    if (signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SessionEnd::readSignals);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : EndingSignals)
        ::sigaction(signal, &action, nullptr);
    m_watching = true;
}

SessionEnd::~SessionEnd()
{
    if (!m_watching)
        return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : EndingSignals)
        ::sigaction(signal, &action, nullptr);
    delete m_notifier;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void SessionEnd::readSignals()
{
    char numbers[16];
    const ssize_t n = ::read(signalPipe[0], numbers, sizeof numbers);
    if (n > 0)
        emit ending(int(numbers[0]));
}

#endif
