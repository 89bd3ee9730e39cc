#include "program/StartUp.h"

#include "common/AppFolders.h"
#include "common/SystemFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#ifndef _WIN32
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

// QApplication's own options that take a value, and those that do not. Qt accepts them with one dash
// or two.
const QStringList QtValueOptions = {
    QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
    QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"),    QStringLiteral("session"),
    QStringLiteral("display"),         QStringLiteral("style"),
    QStringLiteral("stylesheet"),
};
// These stand alone, so SplitQtArguments drops just the one argument; a name moved to the list
// above would swallow the argument after it.
const QStringList QtFlagOptions = {
    QStringLiteral("reverse"), QStringLiteral("nograb"),      QStringLiteral("dograb"),
    QStringLiteral("sync"),    QStringLiteral("widgetcount"),
};

// Gives an empty name for an argument without a dash, which matches neither list, so such
// arguments stay with the program. The joined form is not split: "--style=fusion" gives
// "style=fusion", which also matches nothing.
QString optionName(const QString& argument)
{
    // Two dashes are tested first, because "--platform" also starts with one dash and would
    // otherwise come out as "-platform".
    if (argument.startsWith(QLatin1String("--")))
        return argument.mid(2);
    if (argument.startsWith(QLatin1Char('-')))
        return argument.mid(1);
    return {};
}

// The base matters only for a relative path; an absolute one is kept and merely cleaned. Base
// "/home/u" with "../x" gives "/home/x".
QString cleanAbsolute(const QString& base, const QString& path)
{
    return QDir::cleanPath(QDir(base).absoluteFilePath(path));
}

// The file system's root: "/", a drive's "C:/", or a network share's "//server/share".
bool isRootFolder(const QString& folder)
{
    if (QDir(folder).isRoot())
        return true;
#ifdef _WIN32
    // A share's root has at most three slashes: "//server/share" has 3 and is a root,
    // "//server/share/x" has 4 and is not.
    return folder.startsWith(QLatin1String("//")) && folder.count(QLatin1Char('/')) <= 3;
#else
    return false;
#endif
}

bool sameFolder(const QString& a, const QString& b)
{
#ifdef _WIN32
    // Windows' names are the same in any letter case, which its canonical paths keep as given.
    const Qt::CaseSensitivity names = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity names = Qt::CaseSensitive;
#endif
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca.compare(cb, names) == 0;
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), names) == 0;
}

} // namespace

// Takes Qt's options out of the list and remembers the display and platform values. For "quillbox
// -platform xcb --entry", `ours` becomes "quillbox --entry" and platformArgument "xcb". When an
// option is repeated, the last value wins.
SplitArguments SplitQtArguments(const QStringList& arguments)
{
    SplitArguments split;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--")) { // everything after it is the program's
            // The "--" itself is kept as well, so a later parser still sees where the options end.
            split.ours << arguments.mid(i);
            break;
        }
        if (i == 0) {
            split.ours << argument;
            continue;
        }
        const QString name = optionName(argument);
        if (QtFlagOptions.contains(name))
            continue;
        // The next argument is taken as the value even if it starts with a dash. A value option at
        // the very end has none and falls through to the program's arguments.
        if (QtValueOptions.contains(name) && i + 1 < arguments.size()) {
            const QString value = arguments[++i];
            if (name == QLatin1String("display"))
                split.displayArgument = value;
            else if (name == QLatin1String("platform"))
                split.platformArgument = value;
            continue;
        }
        split.ours << argument;
    }
    return split;
}

// Only picks a path and creates nothing. The order is: the requested folder, the current folder if
// it qualifies, quillboxHome, then "Quillbox" in the home folder.
QString ChooseAppFolder(const FolderEnvironment& environment, const StartRequest& request)
{
    const QString current = environment.currentFolder;
    if (!request.folder.isEmpty())
        return cleanAbsolute(current.isEmpty() ? environment.homeFolder : current, request.folder);

    // A terminal's folder is any folder at all (Downloads, a project): only one that already holds
    // snippet sets is taken as the program's, never filled with folders unasked.
    const bool currentUsable = !current.isEmpty() && QFileInfo(current).isDir() &&
                               QFileInfo(current + AppFolders::snippetSub()).isDir() &&
                               !sameFolder(current, QDir::rootPath()) &&
                               !sameFolder(current, environment.homeFolder);
    if (!request.defaultFolder && currentUsable)
        return QDir::cleanPath(current);

    // A relative value is resolved against the home folder, not the current one, so it means the
    // same folder wherever the program is started.
    if (!environment.quillboxHome.isEmpty())
        return cleanAbsolute(environment.homeFolder, environment.quillboxHome);
    return cleanAbsolute(environment.homeFolder, QStringLiteral("Quillbox"));
}

// Returns an empty string and error 0 on success, otherwise the folder that failed with its errno
// value in `error`. Folders made before the failure stay.
QString MakeFolderPath(const QString& path, int& error)
{
    error = 0;
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    // The folders from the top down, below the root ("/", or "C:/" and "//server/share/" on
    // Windows), which is there or cannot be made anyway.
    QStringList chain;
    // Prepending puts parents first: "/home/u/Quillbox" gives "/home", "/home/u",
    // "/home/u/Quillbox". A root itself gives an empty chain, which counts as success.
    for (QString folder = clean; !folder.isEmpty() && !isRootFolder(folder);) {
        chain.prepend(folder);
        const QString parent = QFileInfo(folder).path();
        // A path that is its own parent would keep this loop running forever.
        if (parent == folder)
            break;
        folder = parent;
    }
    for (const QString& made : chain) {
        const int failure = makeFolder(made);
        // An existing entry is fine only if it is a folder; isDir() follows links, so a link to a
        // folder passes.
        if (failure == 0 || failure == EEXIST) {
            if (QFileInfo(made).isDir())
                continue;
            error = ENOTDIR; // a file (or a link to nothing) where a folder belongs
            return made;
        }
        error = failure;
        return made;
    }
    return {};
}

// A platform named by argument wins over the one from the environment, and either one ends the
// search before the session is looked at.
SessionPlan PlanDisplaySession(const SessionEnvironment& environment)
{
    SessionPlan plan;
    QString named =
        environment.platformArgument.isEmpty() ? environment.qpaPlatform : environment.platformArgument;
    // Only the first platform counts, without its options: "wayland;xcb" gives "wayland", and
    // "xcb:name=value" gives "xcb".
    named = named.section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 0, 0).trimmed();
    if (!named.isEmpty()) {
        // The user chose: an X11 choice needs its display, any other its Qt support, so that a
        // failure is told plainly rather than by Qt ending the process.
        if (named == QLatin1String("xcb")) {
            plan.needsX11Display = !environment.display.isEmpty();
            plan.noDisplay = environment.display.isEmpty();
        } else {
            plan.namedPlatform = named;
        }
        return plan;
    }

    const bool wayland = !environment.waylandDisplay.isEmpty() ||
                         environment.sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
    if (environment.display.isEmpty()) {
        // Native Wayland: the window opens, and AltGr entry says it cannot work here.
        plan.noDisplay = environment.waylandDisplay.isEmpty();
        // Only a set waylandDisplay leads here; a session type of "wayland" without one still ends
        // as noDisplay.
        plan.nativeWayland = !plan.noDisplay;
        return plan;
    }
    plan.needsX11Display = true;
    if (wayland) {
        // Left to itself, Qt could pick its Wayland support in such a session although an X
        // display is there.
        plan.forcePlatform = QStringLiteral("xcb");
        plan.startUpInfoLine = QStringLiteral(
            "Wayland session: Quillbox runs through XWayland, and AltGr taps are seen in X11 programs only. "
            "For native Wayland programs bind quillbox --entry to a key of the desktop; the information "
            "list says how this session pastes.");
    }
    return plan;
}

QString NoDisplayMessage(const QString& display)
{
    const QString why = display.isEmpty()
                            ? QStringLiteral("no display is set (DISPLAY is empty)")
                            : QStringLiteral("the X display \"%1\" cannot be opened").arg(display);
    return QStringLiteral("Quillbox needs an X11 display (or XWayland in a Wayland session), but %1.\n"
                          "Start it from a graphical session, or on a virtual display (for example "
                          "xvfb-run quillbox).")
        .arg(why);
}

QString MissingPlatformMessage(const QString& platform)
{
    return QStringLiteral(
               "Quillbox cannot start: Qt's support for the display system \"%1\" (named by "
               "QT_QPA_PLATFORM or -platform) is not installed.\n"
               "Install it (for Wayland: the package qt6-wayland), or start Quillbox without naming a "
               "display system.")
        .arg(platform);
}

// Connects and closes again without sending anything. An absolute name is used as it is, any other
// is looked up in the runtime folder.
bool CanReachWaylandDisplay(const QString& waylandDisplay, const QString& runtimeFolder)
{
#ifdef _WIN32
    // Windows has no Wayland display to reach.
    Q_UNUSED(waylandDisplay)
    Q_UNUSED(runtimeFolder)
    return false;
#else
    const QString name = waylandDisplay.isEmpty() ? QStringLiteral("wayland-0") : waylandDisplay;
    if (!name.startsWith(QLatin1Char('/')) && runtimeFolder.isEmpty())
        return false; // where Qt's Wayland support would look, there is nothing to find
    const QByteArray path =
        QFile::encodeName(name.startsWith(QLatin1Char('/')) ? name : runtimeFolder + QLatin1Char('/') + name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Using >= keeps one byte for the terminating zero, which the zeroed struct supplies.
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // A compositor accepts at once; a socket file left by one that is gone refuses.
    const bool reached = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return reached;
#endif
}

namespace {

// Missing support is reported first, since without it an answering compositor would not help.
QString waylandProblem(const QString& waylandDisplay, bool supportInstalled)
{
    if (!supportInstalled)
        return QStringLiteral("Qt's support for Wayland is not installed (the package qt6-wayland)");
    return QStringLiteral("no Wayland compositor answers at \"%1\"")
        .arg(waylandDisplay.isEmpty() ? QStringLiteral("wayland-0") : waylandDisplay);
}

} // namespace

QString WaylandFallbackMessage(const QString& waylandDisplay, bool supportInstalled,
                               const QString& x11Display)
{
    // Both values go into one arg() call, so a "%2" inside the first is not taken for a
    // placeholder.
    return QStringLiteral("Quillbox cannot use Wayland here: %1. It runs on the X display \"%2\" instead.")
        .arg(waylandProblem(waylandDisplay, supportInstalled), x11Display);
}

QString WaylandUnusableMessage(const QString& waylandDisplay, bool supportInstalled)
{
    return QStringLiteral("Quillbox cannot start: %1, and no X display can be opened either (DISPLAY).\n"
                          "Start it from a graphical session, or on a virtual display (for example "
                          "xvfb-run quillbox).")
        .arg(waylandProblem(waylandDisplay, supportInstalled));
}

// The way of pasting matters only when some windows' keys go unseen; otherwise only the XWayland
// notice is possible.
std::optional<Notice> SessionNotice(bool throughXWayland, bool seesKeysOfEveryWindow, PasteWay way,
                                    bool permissionRefused)
{
    if (!seesKeysOfEveryWindow) {
        switch (way) {
        case PasteWay::VirtualKeyboard:
            return Notice::WaylandPastesThroughVirtualKeyboard;
        case PasteWay::RemoteDesktop:
            return Notice::WaylandPastesThroughPortal;
        case PasteWay::X11Keys:
        case PasteWay::None:
            // A refusal outranks the X11-only notice. With PasteWay::None and no refusal, the
            // XWayland check below still decides.
            if (permissionRefused)
                return Notice::WaylandPastePermissionRefused;
            if (way == PasteWay::X11Keys)
                return Notice::WaylandPastesIntoX11Only;
            break;
        case PasteWay::SendInput: // Windows: every window's keys are seen
            break;
        }
    }
    if (throughXWayland)
        return Notice::XWaylandSession;
    return std::nullopt;
}
