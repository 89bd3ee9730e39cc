#ifndef _WIN32

#include "program/SingleInstance.h"

#include "program/SingleInstanceProtocol.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace single_instance;

namespace {

// The longest answer to a folder request: any path the system takes, encoded.
constexpr qsizetype LongestFolderAnswer = 3 * 4096 + 1;
// How long accepting pauses when no descriptor is left for a new start.
constexpr int AcceptPauseMs = 1000;

// Makes `path` a folder of this user's that nobody else may enter, or answers false: it must be a
// real folder (no link), owned by this user; one of ours that others may enter is closed to them.
bool makePrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
    if (ok && (st.st_mode & 077) != 0)
        ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

QString userName()
{
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString::number(::getuid());
}

QString runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable())
        return runtime;
    return SingleInstance::PrivateRuntimeFolder();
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

} // namespace

QByteArray single_instance::exchange(const QString& path, const QByteArray& request,
                                     const QDeadlineTimer& deadline, qsizetype longest)
{
    sockaddr_un address;
    const int fd = localSocket(path, address);
    if (fd < 0)
        return {};
    QByteArray answer;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
        ((errno == EINPROGRESS || errno == EAGAIN) && waitFor(fd, POLLOUT, deadline))) {
        if (::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
            char buffer[512];
            while (!answer.endsWith('\n') && answer.size() < longest && waitFor(fd, POLLIN, deadline)) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0 && !(n < 0 && (errno == EINTR || errno == EAGAIN)))
                    break;
                if (n > 0)
                    answer.append(buffer, qsizetype(n));
            }
        }
    }
    ::close(fd);
    return answer;
}

SingleInstance::~SingleInstance()
{
    while (!m_clients.empty())
        dropClient(m_clients.back().fd);
    if (m_listener >= 0) {
        delete m_listenerNotifier; // none may watch a closed socket
        ::close(m_listener);
        QFile::remove(m_listening);
    }
    if (m_lock)
        m_lock->unlock();
}

QString SingleInstance::PrivateRuntimeFolder()
{
    const QString inTemp = QDir::tempPath() + QStringLiteral("/runtime-") + userName();
    if (makePrivateFolder(inTemp))
        return inTemp;
    // The name in the shared temporary folder is taken by someone else: one in the home folder.
    const QString cache = QDir::homePath() + QStringLiteral("/.cache");
    QDir().mkpath(cache);
    const QString inHome = cache + QStringLiteral("/quillbox-runtime");
    return makePrivateFolder(inHome) ? inHome : QString();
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
    const QString folder = runtimeFolder();
    return folder.isEmpty() ? QString()
                            : folder + QLatin1Char('/') + baseName(appFolder) + QStringLiteral(".lock");
}

QString SingleInstance::socketPath(const QString& appFolder)
{
    const QString folder = runtimeFolder();
    return folder.isEmpty() ? QString()
                            : folder + QLatin1Char('/') + baseName(appFolder) + QStringLiteral(".socket");
}

QStringList SingleInstance::runningFolders(int waitMs)
{
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return {};
    const QDeadlineTimer deadline(waitMs);
    // Sockets of this user's copies only; one left by a crash refuses the connection.
    const QString pattern = QStringLiteral("quillbox-%1-*.socket").arg(uint(::getuid()));
    QStringList folders;
    for (const QString& name : QDir(folder).entryList({pattern}, QDir::System | QDir::Files | QDir::Hidden)) {
        const QByteArray answer =
            exchange(folder + QLatin1Char('/') + name, FolderRequest, deadline, LongestFolderAnswer);
        if (!answer.endsWith('\n') || answer.size() < 2)
            continue;
        const QString running = QFile::decodeName(QByteArray::fromPercentEncoding(answer.chopped(1)));
        // A socket whose name is not its folder's (made by hand, or by a copy that moved) is not
        // the way to that folder.
        if (QFileInfo(socketPath(running)).fileName() == name)
            folders << running;
    }
    return folders;
}

bool SingleInstance::listen(int clientTimeoutMs)
{
    if (!m_lock || !m_lock->isLocked() || m_listener >= 0)
        return false;
    m_clientTimeoutMs = clientTimeoutMs;
    const QString path = socketPath(m_folder);
    sockaddr_un address;
    const int fd = localSocket(path, address);
    if (fd < 0)
        return false;
    // A socket file left by a copy that crashed: we hold the lock, so nobody listens on it.
    ::unlink(address.sun_path);
    // The folder is this user's alone, so only this user's starts can reach the socket; the
    // socket itself is closed to others as well.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(address.sun_path, 0600) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    m_listener = fd;
    m_listening = path;
    m_listenerNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_listenerNotifier, &QSocketNotifier::activated, this, &SingleInstance::acceptStarts);
    m_acceptPause = new QTimer(this);
    m_acceptPause->setSingleShot(true);
    m_acceptPause->setInterval(AcceptPauseMs);
    connect(m_acceptPause, &QTimer::timeout, this, [this] { m_listenerNotifier->setEnabled(true); });
    return true;
}

void SingleInstance::acceptStarts()
{
    for (;;) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            // Out of descriptors: the waiting start stays queued, and asking again at once would
            // only spin. Look again in a while.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                m_listenerNotifier->setEnabled(false);
                m_acceptPause->start();
            }
            return; // otherwise every waiting start is taken
        }
        if (int(m_clients.size()) >= MaxClients) {
            ::close(client); // busy: turned away at once, and it hears so
            continue;
        }
        auto* notifier = new QSocketNotifier(client, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, client] { readClient(client); });
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, client] { dropClient(client); });
        timer->start(m_clientTimeoutMs);
        m_clients.push_back({client, notifier, timer, {}});
    }
}

void SingleInstance::readClient(int fd)
{
    const auto it =
        std::find_if(m_clients.begin(), m_clients.end(), [fd](const Client& c) { return c.fd == fd; });
    if (it == m_clients.end())
        return;
    char buffer[64];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n > 0) {
        it->received.append(buffer, qsizetype(n));
        if (!it->received.endsWith('\n') && it->received.size() < LongestRequest)
            return; // the rest of the line is still on its way
    }
    const QByteArray request = it->received;
    if (request == RaiseRequest) {
        emit raiseRequested();
        ::send(fd, RaiseAnswer.constData(), size_t(RaiseAnswer.size()), MSG_NOSIGNAL);
    } else if (request == EntryRequest) {
        ::send(fd, EntryAnswer.constData(), size_t(EntryAnswer.size()), MSG_NOSIGNAL);
        emit entryRequested();
    } else if (request == FolderRequest) {
        const QByteArray answer = QFile::encodeName(m_folder).toPercentEncoding("/") + '\n';
        // Small enough for the socket's buffer: sent whole, or the start asking hears nothing.
        ::send(fd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
    }
    dropClient(fd);
}

void SingleInstance::dropClient(int fd)
{
    const auto it =
        std::find_if(m_clients.begin(), m_clients.end(), [fd](const Client& c) { return c.fd == fd; });
    if (it == m_clients.end())
        return;
    // Nothing may watch the descriptor once it is closed (a new one may get its number). The
    // notifier may be the one whose signal runs now: it goes once that is over.
    it->notifier->setEnabled(false);
    it->notifier->deleteLater();
    it->timer->stop();
    it->timer->deleteLater();
    ::close(fd);
    m_clients.erase(it);
}

#endif
