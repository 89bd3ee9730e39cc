#include "program/SingleInstance.h"

#include "program/SingleInstanceProtocol.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

// What both systems do alike: the lock, the hand-over of a later start, and the entry request.
// Where the lock and the socket live, and how the socket is served, are each system's own.

using namespace single_instance;

namespace {

// This machine's name as QLockFile writes it into a lock: on Windows the computer's name, which
// may differ from the host name (in letter case, or entirely), elsewhere the host name.
QString lockHostName()
{
#ifdef _WIN32
    return qEnvironmentVariable("COMPUTERNAME");
#else
    return QSysInfo::machineHostName();
#endif
}

} // namespace

SingleInstance::SingleInstance(QString appFolder, QObject* parent)
    : QObject(parent), m_folder(std::move(appFolder))
{
}

// The lock names no live copy of the program. The lock file itself has already decided about a
// process of this host (gone, or running another program: stale). Left to decide: a file that
// cannot be read (empty or damaged; unless it is being written this very moment), and one written
// under another host name, which in this machine's own runtime folder can only be a leftover.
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
    return pid <= 0 || host != lockHostName();
}

SingleInstance::Claim SingleInstance::claim(int waitMs)
{
    const QString lockPath = lockFilePath(m_folder);
    if (lockPath.isEmpty())
        return Claim::First; // no folder of our own for a lock: better to run than to refuse
    m_lock = std::make_unique<QLockFile>(lockPath);
    // Only a lock whose process is gone is stale, however long the first copy has been running.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return Claim::First;
    if (m_lock->error() != QLockFile::LockFailedError) {
        // No lock can be made (a read-only runtime folder): better to run than to refuse.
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
