#pragma once

#include "platform/FileWatchService.h"

#include <QFileSystemWatcher>
#include <QObject>

// Follows a file through the system's file notifications (inotify on Linux).
class QtFileWatchService final : public FileWatchService {
public:
    QtFileWatchService();
    void watch(const QString& file, std::function<void()> changed) override;
    void runLater(int milliseconds, std::function<void()> due) override;

private:
    void changeSeen();

    QFileSystemWatcher m_watcher;
    QString m_file;
    std::function<void()> m_changed;
    QObject m_timers; // context of the pending work: it ends with the service
};
