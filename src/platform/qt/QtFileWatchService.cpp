#include "platform/qt/QtFileWatchService.h"

#include <QFileInfo>
#include <QTimer>

QtFileWatchService::QtFileWatchService()
{
    QObject::connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_timers, [this] { changeSeen(); });
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_timers, [this] { changeSeen(); });
}

void QtFileWatchService::watch(const QString& file, std::function<void()> changed)
{
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
    m_file = file;
    m_changed = std::move(changed);
    if (m_file.isEmpty())
        return;
    const QString folder = QFileInfo(m_file).absolutePath();
    if (QFileInfo(folder).isDir())
        m_watcher.addPath(folder);
    if (QFileInfo::exists(m_file))
        m_watcher.addPath(m_file);
}

void QtFileWatchService::changeSeen()
{
    // A file renamed over the watched one, or deleted and made again, is a new file: the system
    // stopped reporting on the old one, so the new one is watched from here on.
    if (!m_file.isEmpty() && !m_watcher.files().contains(m_file) && QFileInfo::exists(m_file))
        m_watcher.addPath(m_file);
    if (m_changed)
        m_changed();
}

void QtFileWatchService::runLater(int milliseconds, std::function<void()> due)
{
    QTimer::singleShot(milliseconds, &m_timers, std::move(due));
}
