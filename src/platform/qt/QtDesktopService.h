#pragma once

#include "platform/DesktopService.h"

#include <QObject>
#include <QString>

// Opens documents and folders with the desktop's default handler (xdg-open on Linux), started
// directly as a program with the path as its one argument: no shell ever sees the path. The
// handler runs in a session of its own and is never waited for; when it ends with a failure
// (xdg-open: 2 file missing, 3 no handler found, 4 the handler failed, 5 no permission) that is
// reported to the caller from the event loop. Handlers still running when the program ends are
// left running.
class QtDesktopService final : public DesktopService {
public:
    explicit QtDesktopService(QString opener = QStringLiteral("xdg-open")) : m_opener(std::move(opener)) {}
    OpenResult openPath(const QString& path, LateFailure failedLater = {}) override;
    // The system's chosen browser (x-www-browser on Debian and Ubuntu), else the first of the
    // common browsers found.
    OpenResult openInWebBrowser(const QString& path, LateFailure failedLater = {}) override;

    // What the opener's exit code means.
    static OpenResult resultForExitCode(int exitCode);

private:
    OpenResult start(const QString& program, const QString& path, LateFailure failedLater);

    QString m_opener;
    QObject m_watches; // parent of the watches of running handlers
};
