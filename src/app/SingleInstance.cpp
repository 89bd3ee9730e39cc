#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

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

} // namespace

SingleInstance::SingleInstance(QString appFolder, QObject* parent) : QObject(parent), m_folder(std::move(appFolder))
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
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
        QLocalSocket socket;
        socket.connectToServer(socketPath(m_folder));
        if (socket.waitForConnected(500)) {
            socket.write(RaiseRequest);
            socket.flush();
            QByteArray answer;
            while (!answer.endsWith('\n') && socket.waitForReadyRead(int(qMax<qint64>(100, deadline.remainingTime()))))
                answer += socket.readAll();
            if (answer == RaiseAnswer)
                return Claim::HandedOver;
        }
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
    if (!m_lock || !m_lock->isLocked())
        return false;
    const QString path = socketPath(m_folder);
    // A socket file left by a copy that crashed: we hold the lock, so nobody listens on it.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() == RaiseRequest) {
                    emit raiseRequested();
                    socket->write(RaiseAnswer);
                    socket->flush();
                }
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}
