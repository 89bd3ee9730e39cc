#pragma once

#include <QString>

#include <functional>

// How opening a document or folder went: its handler started (it is not waited for), or why not.
enum class OpenResult {
    Opened,
    OutOfResources,    // the system is out of memory or resources
    FileNotFound,      // the document is missing
    PathNotFound,      // the folder, or a folder on the way to the document, is missing
    AccessDenied,      // the system refused access to the path
    OutOfMemory,       // not enough memory to complete the operation
    BadProgram,        // the handler's program is not a valid program
    SharingViolation,  // another program holds the file
    HandlerIncomplete, // the handler for the type is set up wrongly, or failed to open the path
    HandlerTimedOut,   // the handler took the request but did not answer in time
    HandlerFailed,     // the handler took the request and reported a failure
    HandlerBusy,       // the handler is busy with other requests
    NoHandler,         // no program handles the type (or none could start)
    LibraryMissing,    // a library the handler needs is missing
    Unknown,           // a failure of no known kind
};

// The result for a numeric code of the kind the Windows shell reports (ShellExecute): above 32
// success, 0 and the documented codes up to 32 their failure, anything else Unknown.
OpenResult OpenResultOfShellCode(long long code);

// Opens a document or folder with the desktop's default handler, never through a shell.
class DesktopService {
public:
    // Called at most once, from the event loop, when the handler started but then reported
    // that it could not open the path.
    using LateFailure = std::function<void(OpenResult failure)>;

    virtual ~DesktopService() = default;
    // Opened once the handler started; a failure the handler reports later goes to failedLater.
    virtual OpenResult openPath(const QString& path, LateFailure failedLater = {}) = 0;
    // Opens a document in the desktop's web browser, whatever handler its type has (NoHandler: no
    // browser is installed).
    virtual OpenResult openInWebBrowser(const QString& path, LateFailure failedLater = {}) = 0;
};
