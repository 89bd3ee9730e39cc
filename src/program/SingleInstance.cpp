#include "program/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray RaiseRequest = "raise\n";
const QByteArray RaiseAnswer = "raised\n";

QString runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable())
        return runtime;
    return QDir::tempPath();
}

// A non-blocking local stream socket and the address of `path` for it; -1 when the path is too
// long for an address or no socket can be made.
int localSocket(const QString& path, sockaddr_un& address)
{
    const QByteArray bytes = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (bytes.isEmpty() || size_t(bytes.size()) >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

// Waits until the descriptor is ready for `events` or the deadline passes.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        const int result = ::poll(&entry, 1, int(qBound(qint64(0), deadline.remainingTime(), qint64(60000))));
        if (result > 0)
            return true;
        if (result == 0 || errno != EINTR)
            return false;
    }
}

// One request to the copy listening at `path`: true when it answered that it came to the front.
bool askToRaise(const QString& path, const QDeadlineTimer& deadline)
{
    sockaddr_un address;
    const int fd = localSocket(path, address);
    if (fd < 0)
        return false;
    bool raised = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
        ((errno == EINPROGRESS || errno == EAGAIN) && waitFor(fd, POLLOUT, deadline))) {
        if (::send(fd, RaiseRequest.constData(), size_t(RaiseRequest.size()), MSG_NOSIGNAL) ==
            RaiseRequest.size()) {
            QByteArray answer;
            char buffer[64];
            while (!answer.endsWith('\n') && answer.size() < 64 && waitFor(fd, POLLIN, deadline)) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0 && !(n < 0 && (errno == EINTR || errno == EAGAIN)))
                    break;
                if (n > 0)
                    answer.append(buffer, qsizetype(n));
            }
            raised = answer == RaiseAnswer;
        }
    }
    ::close(fd);
    return raised;
}

} // namespace

SingleInstance::SingleInstance(QString appFolder, QObject* parent)
    : QObject(parent), m_folder(std::move(appFolder))
{
}

SingleInstance::~SingleInstance()
{
    if (m_listener >= 0) {
        qDeleteAll(findChildren<QSocketNotifier*>()); // none may watch a closed socket
        ::close(m_listener);
        QFile::remove(m_listening);
    }
    if (m_lock)
        m_lock->unlock();
}

QString SingleInstance::baseName(const QString& appFolder)
{
    QString canonical = QFileInfo(appFolder).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QDir::cleanPath(QDir(appFolder).absolutePath());
    const QByteArray hash = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex();
    // The user id keeps two users' copies apart when both fall back to the shared temporary folder.
    return QStringLiteral("quillbox-%1-%2").arg(uint(::getuid())).arg(QString::fromLatin1(hash.left(16)));
}

QString SingleInstance::lockFilePath(const QString& appFolder)
{
    return runtimeFolder() + QLatin1Char('/') + baseName(appFolder) + QStringLiteral(".lock");
}

QString SingleInstance::socketPath(const QString& appFolder)
{
    return runtimeFolder() + QLatin1Char('/') + baseName(appFolder) + QStringLiteral(".socket");
}

SingleInstance::Claim SingleInstance::claim(int waitMs)
{
    m_lock = std::make_unique<QLockFile>(lockFilePath(m_folder));
    // Only a lock whose process is gone is stale, however long the first copy has been running.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return Claim::First;
    if (m_lock->error() != QLockFile::LockFailedError) {
        // No lock can be made (a read-only runtime folder): better to run than to refuse.
        m_lock.reset();
        return Claim::First;
    }

    // The first copy may be starting and not yet listening: try again for a while.
    const QDeadlineTimer deadline(waitMs);
    do {
        if (askToRaise(socketPath(m_folder), deadline))
            return Claim::HandedOver;
        QThread::msleep(100);
    } while (!deadline.hasExpired());

    qint64 pid = 0;
    QString host;
    QString application;
    m_lock->getLockInfo(&pid, &host, &application);
    m_message = QStringLiteral("Quillbox already runs in %1 (process %2) but does not answer; "
                               "this copy ends so the two cannot save over each other's changes.")
                    .arg(QDir::toNativeSeparators(m_folder))
                    .arg(pid);
    m_lock.reset();
    return Claim::Refused;
}

bool SingleInstance::listen()
{
    if (!m_lock || !m_lock->isLocked() || m_listener >= 0)
        return false;
    const QString path = socketPath(m_folder);
    sockaddr_un address;
    const int fd = localSocket(path, address);
    if (fd < 0)
        return false;
    // A socket file left by a copy that crashed: we hold the lock, so nobody listens on it.
    ::unlink(address.sun_path);
    // Made with no access for other users, so only this user's starts can reach it.
    const mode_t oldMask = ::umask(0077);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(oldMask);
    if (!bound || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    m_listener = fd;
    m_listening = path;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SingleInstance::acceptStarts);
    return true;
}

void SingleInstance::acceptStarts()
{
    for (;;) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0)
            return; // every waiting start taken
        auto* notifier = new QSocketNotifier(client, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this,
                [this, notifier, client, received = QByteArray()]() mutable {
                    char buffer[64];
                    const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                    if (n < 0 && (errno == EAGAIN || errno == EINTR))
                        return;
                    if (n > 0) {
                        received.append(buffer, qsizetype(n));
                        if (!received.endsWith('\n') && received.size() < RaiseRequest.size())
                            return; // the rest of the line is still on its way
                    }
                    if (received == RaiseRequest) {
                        emit raiseRequested();
                        ::send(client, RaiseAnswer.constData(), size_t(RaiseAnswer.size()), MSG_NOSIGNAL);
                    }
                    notifier->setEnabled(false);
                    notifier->deleteLater();
                    ::close(client);
                });
    }
}
