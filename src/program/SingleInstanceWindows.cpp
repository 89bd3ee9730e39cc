#ifdef _WIN32

#include "program/SingleInstance.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <windows.h>

// The same requests and answers as the Unix socket of Linux (SingleInstance.cpp), over a named
// pipe: Qt's QLocalServer and QLocalSocket, the pipe open to this user only.

namespace {

const QByteArray RaiseRequest = "raise\n";
const QByteArray RaiseAnswer = "raised\n";
const QByteArray EntryRequest = "entry\n";
const QByteArray EntryAnswer = "entry started\n";
// Asks a copy for its folder; the answer is the folder's path, percent-encoded UTF-8, on one line.
const QByteArray FolderRequest = "folder\n";
// The longest answer to it: any path Windows takes (32767 characters), encoded.
constexpr qsizetype LongestFolderAnswer = 9 * 32767 + 1;
// No request is longer: a start that sends more without a line end is not one of ours.
constexpr qsizetype LongestRequest = 16;

// How long a lock file may stand unreadable: its copy writes it right after creating it.
constexpr qint64 LockBeingWrittenMs = 1000;

int remainingMs(const QDeadlineTimer& deadline)
{
    return int(qBound(qint64(0), deadline.remainingTime(), qint64(60000)));
}

// The user's name as the system has it, as part of the pipe's name: pipe names are shared by
// every user of the machine, and each user's copies must meet only each other.
QString userTag()
{
    wchar_t name[257] = {};
    DWORD size = DWORD(std::size(name));
    const QString user = ::GetUserNameW(name, &size) ? QString::fromWCharArray(name) : QString();
    return QString::fromLatin1(
        QCryptographicHash::hash(user.toLower().toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
}

// One request to the copy listening on the pipe `name`: its answer, a line of at most `longest`
// bytes (empty when none came).
QByteArray exchange(const QString& name, const QByteArray& request, const QDeadlineTimer& deadline,
                    qsizetype longest = 64)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(remainingMs(deadline)))
        return {};
    QByteArray answer;
    if (socket.write(request) != request.size() || !socket.waitForBytesWritten(remainingMs(deadline)))
        return {};
    while (!answer.endsWith('\n') && answer.size() < longest) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(remainingMs(deadline)))
            break;
        answer += socket.read(longest - answer.size());
    }
    socket.abort();
    return answer;
}

bool ask(const QString& name, const QByteArray& request, const QByteArray& expected,
         const QDeadlineTimer& deadline)
{
    return exchange(name, request, deadline) == expected;
}

} // namespace

SingleInstance::SingleInstance(QString appFolder, QObject* parent)
    : QObject(parent), m_folder(std::move(appFolder))
{
}

SingleInstance::~SingleInstance()
{
    while (!m_clients.empty())
        dropClient(m_clients.back().socket);
    delete m_server;
    if (m_lock)
        m_lock->unlock();
}

QString SingleInstance::PrivateRuntimeFolder()
{
    QString local = QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"));
    if (local.isEmpty() || QDir::isRelativePath(local))
        local = QDir::homePath() + QStringLiteral("/AppData/Local");
    const QString folder = local + QStringLiteral("/quillbox/runtime");
    return QDir().mkpath(folder) ? folder : QString();
}

QString SingleInstance::baseName(const QString& appFolder)
{
    QString canonical = QFileInfo(appFolder).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QDir::cleanPath(QDir(appFolder).absolutePath());
    // Windows' names differ by case only in how they are written: C:\Snippets is c:\snippets.
    const QByteArray hash =
        QCryptographicHash::hash(canonical.toLower().toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("quillbox-%1-%2").arg(userTag(), QString::fromLatin1(hash.left(16)));
}

QString SingleInstance::lockFilePath(const QString& appFolder)
{
    const QString folder = PrivateRuntimeFolder();
    return folder.isEmpty() ? QString()
                            : folder + QLatin1Char('/') + baseName(appFolder) + QStringLiteral(".lock");
}

QString SingleInstance::socketPath(const QString& appFolder)
{
    return baseName(appFolder);
}

bool SingleInstance::lockIsStale() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!m_lock->getLockInfo(&pid, &host, &application)) {
        const QFileInfo file(lockFilePath(m_folder));
        return file.exists() &&
               qAbs(file.lastModified().msecsTo(QDateTime::currentDateTime())) > LockBeingWrittenMs;
    }
    return pid <= 0 || host != QSysInfo::machineHostName();
}

SingleInstance::Claim SingleInstance::claim(int waitMs)
{
    const QString lockPath = lockFilePath(m_folder);
    if (lockPath.isEmpty())
        return Claim::First; // no folder of our own for a lock: better to run than to refuse
    m_lock = std::make_unique<QLockFile>(lockPath);
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return Claim::First;
    if (m_lock->error() != QLockFile::LockFailedError) {
        m_lock.reset();
        return Claim::First;
    }
    if (lockIsStale() && m_lock->removeStaleLockFile() && m_lock->tryLock(0))
        return Claim::First;

    // The first copy may be starting and not yet listening: try again for a while.
    const QDeadlineTimer deadline(waitMs);
    do {
        if (ask(socketPath(m_folder), RaiseRequest, RaiseAnswer, deadline))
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

bool SingleInstance::requestEntry(const QString& appFolder, int waitMs)
{
    return ask(socketPath(appFolder), EntryRequest, EntryAnswer, QDeadlineTimer(waitMs));
}

QStringList SingleInstance::runningFolders(int waitMs)
{
    const QString folder = PrivateRuntimeFolder();
    if (folder.isEmpty())
        return {};
    const QDeadlineTimer deadline(waitMs);
    // Every copy of this user's holds a lock here, named as its pipe; a crash's leftover lock
    // has no pipe that answers.
    const QString pattern = QStringLiteral("quillbox-%1-*.lock").arg(userTag());
    QStringList folders;
    for (const QString& name : QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden)) {
        const QString pipe = name.chopped(int(qstrlen(".lock")));
        const QByteArray answer = exchange(pipe, FolderRequest, deadline, LongestFolderAnswer);
        if (!answer.endsWith('\n') || answer.size() < 2)
            continue;
        const QString running = QString::fromUtf8(QByteArray::fromPercentEncoding(answer.chopped(1)));
        if (socketPath(running) == pipe)
            folders << running;
    }
    return folders;
}

bool SingleInstance::listen(int clientTimeoutMs)
{
    if (!m_lock || !m_lock->isLocked() || m_server)
        return false;
    m_clientTimeoutMs = clientTimeoutMs;
    auto* server = new QLocalServer(this);
    // Only this user may connect: another user's process is refused by the pipe itself.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    server->setMaxPendingConnections(MaxClients + 4);
    if (!server->listen(socketPath(m_folder))) {
        delete server;
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptStarts);
    return true;
}

void SingleInstance::acceptStarts()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (int(m_clients.size()) >= MaxClients) {
            // Busy: turned away at once, and it hears so.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, socket] { dropClient(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readClient(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { dropClient(socket); });
        timer->start(m_clientTimeoutMs);
        m_clients.push_back({socket, timer, {}});
        if (socket->bytesAvailable() > 0)
            readClient(socket);
    }
}

void SingleInstance::readClient(QLocalSocket* socket)
{
    const auto it = std::find_if(m_clients.begin(), m_clients.end(),
                                 [socket](const Client& c) { return c.socket == socket; });
    if (it == m_clients.end())
        return;
    it->received += socket->read(LongestRequest - it->received.size());
    if (!it->received.endsWith('\n') && it->received.size() < LongestRequest)
        return; // the rest of the line is still on its way
    const QByteArray request = it->received;
    if (request == RaiseRequest) {
        emit raiseRequested();
        socket->write(RaiseAnswer);
    } else if (request == EntryRequest) {
        socket->write(EntryAnswer);
        emit entryRequested();
    } else if (request == FolderRequest) {
        socket->write(m_folder.toUtf8().toPercentEncoding("/") + '\n');
    }
    dropClient(socket);
}

void SingleInstance::dropClient(QLocalSocket* socket)
{
    const auto it = std::find_if(m_clients.begin(), m_clients.end(),
                                 [socket](const Client& c) { return c.socket == socket; });
    if (it == m_clients.end())
        return;
    it->timer->stop();
    it->timer->deleteLater();
    m_clients.erase(it);
    // The answer is written before the pipe closes; the socket goes once it has.
    disconnect(socket, nullptr, this, nullptr);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromServer();
    if (socket->state() == QLocalSocket::UnconnectedState)
        socket->deleteLater();
}

#endif
