#include "platform/qt/QtDesktopService.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int NoAssociation = 31;
constexpr int Opened = 42;
} // namespace

int QtDesktopService::openPath(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        // A missing document in an existing folder is "file not found"; a missing folder,
        // or a missing document in one, is "path not found".
        const bool wantsFolder = path.endsWith(QDir::separator()) || path.endsWith(QLatin1Char('/'));
        if (wantsFolder || !QFileInfo(info.absolutePath()).isDir())
            return PathNotFound;
        return FileNotFound;
    }
    // "--" is not passed: the opener takes exactly one argument, and absolute paths never
    // start with "-", so the path cannot be read as an option.
    const QString target = info.absoluteFilePath();
    if (!QProcess::startDetached(m_opener, {target}))
        return NoAssociation;
    return Opened;
}
