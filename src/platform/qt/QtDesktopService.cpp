#include "platform/qt/QtDesktopService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int PollMilliseconds = 500;

// Waits for one started handler without blocking: a process file descriptor tells when it
// ends, or, where the kernel has none, a slow poll does.
class HandlerWatch : public QObject {
public:
    HandlerWatch(pid_t pid, DesktopService::LateFailure failedLater, QObject* parent)
        : QObject(parent), m_pid(pid), m_failedLater(std::move(failedLater))
    {
#ifdef SYS_pidfd_open
        m_fd = int(::syscall(SYS_pidfd_open, pid, 0));
#endif
        if (m_fd >= 0) {
            auto* notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
            connect(notifier, &QSocketNotifier::activated, this, &HandlerWatch::check);
        } else {
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, &HandlerWatch::check);
            timer->start(PollMilliseconds);
        }
    }
    ~HandlerWatch() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    void check()
    {
        if (m_done)
            return;
        int status = 0;
        const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
        if (ended == 0)
            return;
        m_done = true;
        OpenResult result = OpenResult::Opened;
        if (ended < 0)
            result = OpenResult::Opened; // already reaped elsewhere: nothing to tell
        else if (WIFEXITED(status))
            result = QtDesktopService::resultForExitCode(WEXITSTATUS(status));
        else
            result = OpenResult::Unknown;
        if (result != OpenResult::Opened && m_failedLater)
            m_failedLater(result);
        deleteLater();
    }

    pid_t m_pid;
    DesktopService::LateFailure m_failedLater;
    int m_fd = -1;
    bool m_done = false;
};

// Starts the program with one argument in a session of its own; 0 when it could not start.
pid_t startHandler(const QString& program, const QString& argument)
{
    QByteArray file = QFile::encodeName(program);
    QByteArray arg = QFile::encodeName(argument);
    char* argv[] = {file.data(), arg.data(), nullptr};
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return 0;
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, file.constData(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    return rc == 0 ? pid : 0;
}

} // namespace

OpenResult QtDesktopService::resultForExitCode(int exitCode)
{
    switch (exitCode) {
    case 0:
        return OpenResult::Opened;
    case 2:
        return OpenResult::FileNotFound;
    case 3:
        return OpenResult::NoHandler;
    case 4:
        return OpenResult::HandlerIncomplete;
    case 5:
        return OpenResult::AccessDenied;
    default:
        return OpenResult::Unknown;
    }
}

OpenResult QtDesktopService::openPath(const QString& path, LateFailure failedLater)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        // A missing document in an existing folder is "file not found"; a missing folder,
        // or a missing document in one, is "path not found".
        const bool wantsFolder = path.endsWith(QDir::separator()) || path.endsWith(QLatin1Char('/'));
        if (wantsFolder || !QFileInfo(info.absolutePath()).isDir())
            return OpenResult::PathNotFound;
        return OpenResult::FileNotFound;
    }
    return start(QStandardPaths::findExecutable(m_opener), info.absoluteFilePath(), std::move(failedLater));
}

OpenResult QtDesktopService::start(const QString& program, const QString& path, LateFailure failedLater)
{
    if (program.isEmpty())
        return OpenResult::NoHandler;
    // "--" is not passed: the handler takes exactly one argument, and absolute paths never
    // start with "-", so the path cannot be read as an option.
    const pid_t pid = startHandler(program, path);
    if (pid <= 0)
        return OpenResult::NoHandler;
    new HandlerWatch(pid, std::move(failedLater), &m_watches);
    return OpenResult::Opened;
}

OpenResult QtDesktopService::openInWebBrowser(const QString& path, LateFailure failedLater)
{
    const QFileInfo info(path);
    if (!info.exists())
        return OpenResult::FileNotFound;
    for (const char* browser : {"x-www-browser", "firefox-esr", "firefox", "chromium", "google-chrome",
                                "epiphany-browser", "falkon", "konqueror"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(browser));
        if (!program.isEmpty())
            return start(program, info.absoluteFilePath(), std::move(failedLater));
    }
    return OpenResult::NoHandler;
}
