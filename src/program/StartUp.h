#pragma once

#include "platform/InputPlatform.h"
#include "texts/TextTables.h"

#include <QString>
#include <QStringList>

#include <optional>

// What happens before the window opens: the command line, the choice of the application folder and
// of the display system. Plain functions over the values the process was given, so each rule can be
// tried without starting the program.

// What the command line asked for, once --help and --version are answered.
struct StartRequest {
    QString folder;             // --folder DIR; empty when not given
    bool defaultFolder = false; // --default-folder (the desktop entry's start)
    QString displayArgument;    // Qt's own -display NAME, when given
    QString platformArgument;   // Qt's own -platform NAME, when given
};

// Qt's own command-line options (handled by QApplication itself) split from the program's: the
// program's parser sees only `ours`, so `-platform xcb` or `-style Fusion` are no unknown options.
struct SplitArguments {
    QStringList ours;         // the program name first, then the program's own arguments
    QString displayArgument;  // the value of -display, if any
    QString platformArgument; // the value of -platform, if any
};
SplitArguments SplitQtArguments(const QStringList& arguments);

// The values the application folder is chosen from.
struct FolderEnvironment {
    QString currentFolder; // the process's current directory; empty when it is gone
    QString homeFolder;    // the user's home folder
    QString quillboxHome;  // QUILLBOX_HOME; empty when not set
};

// The folder the program keeps its sub-folders in, absolute and clean:
// - `--folder DIR`: DIR (relative to the current folder);
// - a current folder that already holds `_SnippetFiles` (other than the file system's root or the
//   home folder itself), unless `--default-folder` is given: the current folder;
// - otherwise QUILLBOX_HOME (relative to the home folder), else ~/Quillbox, the folder of the
//   desktop entry's start.
// The caller creates the folder when it is missing.
QString ChooseAppFolder(const FolderEnvironment& environment, const StartRequest& request);

// Creates the folder and those above it that are missing. Empty when the folder is there now;
// otherwise the first folder that could not be made, with the system's error number in `error`
// (EACCES for a parent the user may not write to, ENOTDIR for a file in the way).
QString MakeFolderPath(const QString& path, int& error);

// The values the display system is chosen from.
struct SessionEnvironment {
    QString display;          // DISPLAY (or the -display argument)
    QString waylandDisplay;   // WAYLAND_DISPLAY
    QString sessionType;      // XDG_SESSION_TYPE
    QString qpaPlatform;      // QT_QPA_PLATFORM
    QString platformArgument; // -platform
};

// How the program meets the display.
struct SessionPlan {
    QString forcePlatform;        // set QT_QPA_PLATFORM to this before the application starts; empty: leave
    bool needsX11Display = false; // Qt will connect to the X display `display`: check it can be opened first
    bool noDisplay = false;       // there is no display at all: say so and end
    bool nativeWayland = false;   // no X display but a Wayland one: Qt's Wayland support must be installed
    QString namedPlatform; // a display system the user named other than X11: its Qt support must be installed
    QString startUpInfoLine; // a line for the information list at start-up; empty: none
};

// X11 is where global keys and the paste into other programs work, so a Wayland session that offers
// XWayland (DISPLAY set) runs the program through it and says once what that means. A platform the
// user named (QT_QPA_PLATFORM, -platform) is kept.
SessionPlan PlanDisplaySession(const SessionEnvironment& environment);

// Said on standard error when no X11 display can be reached; `display` is the name tried (may be empty).
QString NoDisplayMessage(const QString& display);

// Said on standard error when Qt's support for the display system the user named is not installed.
QString MissingPlatformMessage(const QString& platform);

// Whether a Wayland compositor answers at `waylandDisplay` (WAYLAND_DISPLAY: a name in the
// runtime folder `runtimeFolder`, or an absolute path; empty: "wayland-0"), as Qt's Wayland support
// would connect to it. Qt ends the process with an abort when it cannot, so this is asked first.
bool CanReachWaylandDisplay(const QString& waylandDisplay, const QString& runtimeFolder);

// Said on standard error when the Wayland display Qt was to use cannot be used (its support not
// installed, or no compositor there) and the program runs on the X display `x11Display` instead.
QString WaylandFallbackMessage(const QString& waylandDisplay, bool supportInstalled,
                               const QString& x11Display);

// Said on standard error when neither the Wayland display nor an X display can be used.
QString WaylandUnusableMessage(const QString& waylandDisplay, bool supportInstalled);

// The information list's start-up line of a session: how the entry is started and how the paste
// reaches other programs in a Wayland session whose entry opens a window of its own; through
// XWayland, that the tap and the paste reach X11 programs only; nothing in an X11 session.
// `permissionRefused`: the desktop was asked for the paste keys and said no.
std::optional<Notice> SessionNotice(bool throughXWayland, bool seesKeysOfEveryWindow, PasteWay way,
                                    bool permissionRefused = false);
