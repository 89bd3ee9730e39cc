/*
 * Sorts a numeric shell code into an OpenResult with one stateless mapping, so callers can tell
 * failures apart without knowing the numbers.
 */
#include "platform/DesktopService.h"

OpenResult OpenResultOfShellCode(long long code)
{
    if (code > 32)
        return OpenResult::Opened;
    switch (code) {
    case 0:
        return OpenResult::OutOfResources;
    case 2:
        return OpenResult::FileNotFound;
    case 3:
        return OpenResult::PathNotFound;
    case 5:
        return OpenResult::AccessDenied;
    case 8:
        return OpenResult::OutOfMemory;
    case 11:
        return OpenResult::BadProgram;
    case 26:
        return OpenResult::SharingViolation;
    case 27:
        return OpenResult::HandlerIncomplete;
    case 28:
        return OpenResult::HandlerTimedOut;
    case 29:
        return OpenResult::HandlerFailed;
    case 30:
        return OpenResult::HandlerBusy;
    case 31:
        return OpenResult::NoHandler;
    case 32:
        return OpenResult::LibraryMissing;
    // Codes missing from the list, such as 1 or 4, and negative ones end here; 33 does not, having
    // already returned Opened.
    default:
        return OpenResult::Unknown;
    }
}
