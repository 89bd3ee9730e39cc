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
// - `--default-folder`, or a current folder that is no place for the files (the file system's root,
//   the home folder itself, a folder that is gone): QUILLBOX_HOME (relative to the home folder),
//   else ~/Quillbox;
// - otherwise the current folder, as the program always did when started from a terminal.
// The caller creates the folder when it is missing.
QString ChooseAppFolder(const FolderEnvironment& environment, const StartRequest& request);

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

// The information list's start-up line of a session: how the entry is started and how the paste
// reaches other programs in a Wayland session whose entry opens a window of its own; through
// XWayland, that the tap and the paste reach X11 programs only; nothing in an X11 session.
// `permissionRefused`: the desktop was asked for the paste keys and said no.
std::optional<Notice> SessionNotice(bool throughXWayland, bool seesKeysOfEveryWindow, PasteWay way,
                                    bool permissionRefused = false);
