#pragma once

#include <QString>

#include <functional>

// Opens a document or folder with the desktop's default handler, never through a shell.
class DesktopService {
public:
    // Called at most once, from the event loop, when the handler started but then reported
    // that it could not open the path; its argument is a result code as openPath gives.
    using LateFailure = std::function<void(int resultCode)>;

    virtual ~DesktopService() = default;
    // Result codes as the desktop shell reports them: above 32 on success (the handler was
    // started; it is not waited for), 2 when the file is missing, 3 when the folder is missing,
    // 31 when no handler could start. A failure the handler reports later goes to failedLater.
    virtual int openPath(const QString& path, LateFailure failedLater = {}) = 0;
    // Opens a document in the desktop's web browser, whatever handler its type has; the same
    // result codes (31: no browser is installed).
    virtual int openInWebBrowser(const QString& path, LateFailure failedLater = {}) = 0;
};
