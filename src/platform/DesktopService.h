#pragma once

#include <QString>

// Opens a document or folder with the desktop's default handler, never through a shell.
class DesktopService {
public:
    virtual ~DesktopService() = default;
    // Result codes as the desktop shell reports them: above 32 on success,
    // 2 when the file is missing, 3 when the folder is missing, 31 when no handler could start.
    virtual int openPath(const QString& path) = 0;
};
