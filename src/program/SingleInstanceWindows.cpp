#ifdef _WIN32

#include "program/SingleInstance.h"

#include "program/SingleInstanceProtocol.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <windows.h>

// The same requests and answers as the Unix socket of Linux, over a named pipe: Qt's QLocalServer
// and QLocalSocket, the pipe open to this user only.

using namespace single_instance;

namespace {

// The longest answer to a folder request: any path Windows takes (32767 characters), encoded.
constexpr qsizetype LongestFolderAnswer = 9 * 32767 + 1;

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

} // namespace

QByteArray single_instance::exchange(const QString& name, const QByteArray& request,
                                     const QDeadlineTimer& deadline, qsizetype longest)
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
