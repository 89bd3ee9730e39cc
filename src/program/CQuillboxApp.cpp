#include "program/CQuillboxApp.h"

#include "app/CQuillboxDlg.h"
#include "app/EntryWindow.h"
#include "common/Version.h"
#include "platform/Clock.h"
#include "platform/UnavailableInputPlatform.h"
#include "platform/portal/PortalKeyboard.h"
#include "platform/qt/QtClipboardService.h"
#include "platform/qt/QtDesktopService.h"
#include "platform/qt/QtFileWatchService.h"
#include "platform/qt/QtMessageBoxService.h"
#include "platform/qt/QtMonotonicClock.h"
#include "platform/wayland/VirtualKeyboard.h"
#include "platform/wayland/WaylandInputPlatform.h"
#include "platform/x11/PlatformFactory.h"
#include "program/DesktopPortal.h"
#include "program/ProgramParts.h"
#include "program/SessionEnd.h"
#include "program/SingleInstance.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QSessionManager>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

struct SessionInput {
    std::unique_ptr<InputPlatform> platform;
    // The desktop's remote-desktop keyboard, when the paste keys wait for its permission (owned
    // by the platform); asked once the settings, with the token of an earlier run, are read.
    PortalKeyboard* portalKeyboard = nullptr;
};

// Global keys and synthesised input need the program's own window on X11 too: a window shown
// through another display system is not among the X server's windows.
SessionInput inputForThisSession()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return {std::make_unique<UnavailableInputPlatform>(
            UnavailableReason{Unavailability::NotX11, QGuiApplication::platformName()})};
    }
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {createInputPlatform()};
    // In a Wayland session the entry has a window of its own. The paste keys reach every program
    // through the compositor's virtual keyboard where it lends one (wlroots), else through the
    // desktop's permission for remote input (GNOME, KDE Plasma).
    VirtualKeyboard::OpenResult lent = VirtualKeyboard::open();
    if (lent.keyboard)
        return {std::make_unique<WaylandInputPlatform>(createInputPlatform(), std::move(lent.keyboard))};
    auto portalKeyboard = std::make_unique<PortalKeyboard>(QDBusConnection::sessionBus());
    PortalKeyboard* asked = portalKeyboard.get();
    return {std::make_unique<WaylandInputPlatform>(createInputPlatform(), std::move(portalKeyboard)), asked};
}

void say(const QString& text)
{
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// Whether Qt's plug-in for a display system is installed where Qt looks for it ("wayland" also
// finds "wayland-egl"). Without it Qt ends the process, or falls back to X11 and finds no display.
bool platformSupportInstalled(const QString& platform)
{
    QStringList folders = qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath);
    for (const QString& folder : folders) {
        if (!QDir(folder + QStringLiteral("/platforms"))
                 .entryList({QStringLiteral("*q") + platform + QLatin1Char('*')}, QDir::Files)
                 .isEmpty())
            return true;
    }
    return false;
}

// The texts of the desktop's language, for what is said before the settings are read.
const TextTableSet& textsOfThisDesktop()
{
    return QLocale().language() == QLocale::German ? GermanTables() : EnglishTables();
}

// Said on standard error and, where the desktop shows notifications, as one: a start from a key
// or the desktop menu has nobody reading standard error.
void tell(const QString& text)
{
    say(text);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    notify << QStringLiteral("Quillbox") << uint(0) << QStringLiteral("io.github.quillbox.Quillbox")
           << QStringLiteral("Quillbox") << text << QStringList() << QVariantMap() << int(-1);
    bus.call(notify, QDBus::Block, 2000); // no notification service: nothing more to do
}

// Qt's own -platform argument names the display system over QT_QPA_PLATFORM: one that cannot
// be used is turned into X11's, for the application made later from the same arguments.
void useX11PlatformArgument(int argc, char** argv)
{
    static char xcb[] = "xcb";
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--")
            return;
        if (argument == "-platform" || argument == "--platform")
            argv[++i] = xcb;
    }
}

} // namespace

CQuillboxApp::CQuillboxApp(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}

CQuillboxApp::~CQuillboxApp() = default;

int CQuillboxApp::InitInstance()
{
    const int early = prepare();
    if (early >= 0)
        return early;
    return runDialog();
}

int CQuillboxApp::prepare()
{
    // A core application only: --help and --version answer, and a start without a display is told
    // plainly, before anything connects to a display.
    QCoreApplication core(m_argc, m_argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillbox"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLBOX_VERSION));

    const SplitArguments split = SplitQtArguments(QCoreApplication::arguments());
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Numbered text snippets for the clipboard and any editor.\n\n"
                       "Started in a folder that holds _SnippetFiles, Quillbox keeps its snippet sets\n"
                       "and settings there. Started anywhere else, or from the desktop menu, it uses\n"
                       "$QUILLBOX_HOME, else ~/Quillbox."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption folderOption(
        {QStringLiteral("f"), QStringLiteral("folder")},
        QStringLiteral("Keep the snippet sets and settings in <folder> (created when missing)."),
        QStringLiteral("folder"));
    const QCommandLineOption defaultFolderOption(
        QStringLiteral("default-folder"),
        QStringLiteral("Use $QUILLBOX_HOME, else ~/Quillbox, whatever the current folder is."));
    const QCommandLineOption entryOption(
        QStringLiteral("entry"),
        QStringLiteral(
            "Start a snippet entry in the running Quillbox, as a tap of AltGr does (with --folder:\n"
            "in the one that runs there): bind this to a key in your desktop's shortcut settings."));
    parser.addOption(folderOption);
    parser.addOption(defaultFolderOption);
    parser.addOption(entryOption);
    // A wrong option is told in one line, with the way to the right ones, as command-line programs do.
    const QString seeHelp = QStringLiteral("Try 'quillbox --help' for the options.");
    if (!parser.parse(split.ours)) {
        say(QStringLiteral("quillbox: %1\n%2").arg(parser.errorText(), seeHelp));
        return 1;
    }
    parser.process(split.ours); // answers --help, --help-all and --version itself, and ends
    if (!parser.positionalArguments().isEmpty()) {
        say(QStringLiteral("quillbox: unexpected argument '%1' (a folder is given with --folder).\n%2")
                .arg(parser.positionalArguments().constFirst(), seeHelp));
        return 1;
    }
    m_request.folder = parser.value(folderOption);
    m_request.defaultFolder = parser.isSet(defaultFolderOption);
    m_request.displayArgument = split.displayArgument;
    m_request.platformArgument = split.platformArgument;

    SessionEnvironment session;
    session.display =
        split.displayArgument.isEmpty() ? qEnvironmentVariable("DISPLAY") : split.displayArgument;
    session.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    session.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE");
    session.qpaPlatform = qEnvironmentVariable("QT_QPA_PLATFORM");
    session.platformArgument = split.platformArgument;
    SessionPlan plan = PlanDisplaySession(session);
    // Qt ends the process with an abort when its Wayland support cannot connect (no compositor, a
    // stale WAYLAND_DISPLAY): asked first, with X11 to fall back on where a display is there.
    const bool waylandNamed = plan.namedPlatform.startsWith(QLatin1String("wayland"));
    if (waylandNamed || plan.nativeWayland) {
        const bool installed = platformSupportInstalled(QStringLiteral("wayland"));
        const bool usable = installed && (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET") ||
                                          CanReachWaylandDisplay(session.waylandDisplay,
                                                                 qEnvironmentVariable("XDG_RUNTIME_DIR")));
        if (!usable) {
            if (session.display.isEmpty() || !canOpenX11Display(session.display.toLocal8Bit())) {
                say(WaylandUnusableMessage(session.waylandDisplay, installed));
                return 1;
            }
            say(WaylandFallbackMessage(session.waylandDisplay, installed, session.display));
            plan = SessionPlan{};
            plan.forcePlatform = QStringLiteral("xcb");
            useX11PlatformArgument(m_argc, m_argv);
        }
    }
    if (!plan.namedPlatform.isEmpty() && !platformSupportInstalled(plan.namedPlatform)) {
        say(MissingPlatformMessage(plan.namedPlatform));
        return 1;
    }
    const bool reachable =
        !plan.noDisplay && (!plan.needsX11Display || canOpenX11Display(session.display.toLocal8Bit()));
    if (!reachable) {
        say(NoDisplayMessage(session.display));
        return 1;
    }
    if (!plan.forcePlatform.isEmpty())
        qputenv("QT_QPA_PLATFORM", plan.forcePlatform.toLocal8Bit());
    if (!split.displayArgument.isEmpty()) // global keys and the paste go to the same display
        qputenv("DISPLAY", split.displayArgument.toLocal8Bit());
    m_startUpInfoLine = plan.startUpInfoLine;

    FolderEnvironment folders;
    folders.currentFolder = QDir::currentPath();
    folders.homeFolder = QDir::homePath();
    folders.quillboxHome = qEnvironmentVariable("QUILLBOX_HOME");
    const QString chosen = ChooseAppFolder(folders, m_request);
    if (parser.isSet(entryOption))
        return requestEntry(chosen, !m_request.folder.isEmpty() || m_request.defaultFolder);
    int folderError = 0;
    const QString notMade = MakeFolderPath(chosen, folderError);
    if (!notMade.isEmpty() || !QDir::setCurrent(chosen)) {
        // Started from the desktop menu, standard error is read by nobody: the desktop says it too.
        if (notMade.isEmpty())
            tell(QStringLiteral("Quillbox cannot use the folder %1 for its snippet sets and settings: it "
                                "cannot be entered.")
                     .arg(QDir::toNativeSeparators(chosen)));
        else
            tell(textsOfThisDesktop()
                     .NoticeTable.at(int(Notice::FolderCannotBeMade))
                     .arg(QDir::toNativeSeparators(notMade), qt_error_string(folderError))
                     .arg(folderError));
        return 1;
    }
    m_appFolder = QDir::currentPath();
    if (!m_startUpInfoLine.isEmpty())
        say(m_startUpInfoLine);
    // From a terminal, where the files went is the first thing to know.
    say(QStringLiteral("Quillbox: ") + EnglishTables()
                                           .NoticeTable.at(int(Notice::AppFolderInUse))
                                           .arg(QDir::toNativeSeparators(m_appFolder)));

    m_instance = std::make_unique<SingleInstance>(m_appFolder);
    switch (m_instance->claim()) {
    case SingleInstance::Claim::First:
        return -1;
    case SingleInstance::Claim::HandedOver:
        say(QStringLiteral("Quillbox already runs in %1: its window was brought to the front.")
                .arg(QDir::toNativeSeparators(m_appFolder)));
        m_instance.reset();
        return 0;
    case SingleInstance::Claim::Refused:
        say(m_instance->message());
        m_instance.reset();
        return 1;
    }
    return 1;
}

int CQuillboxApp::requestEntry(const QString& chosen, bool folderNamed)
{
    // Only a running copy can take the keyboard for an entry: nothing starts here. The copy is
    // the user's one copy wherever it runs, unless the folder was named.
    const TextTableSet& texts = textsOfThisDesktop();
    const auto notice = [&texts](Notice key) { return texts.NoticeTable.at(int(key)); };
    if (folderNamed) {
        if (SingleInstance::requestEntry(chosen))
            return 0;
        tell(notice(Notice::EntryNotRunningIn).arg(QDir::toNativeSeparators(chosen)));
        return 1;
    }
    const QStringList running = SingleInstance::runningFolders();
    if (running.size() == 1 && SingleInstance::requestEntry(running.constFirst()))
        return 0;
    if (running.size() <= 1) {
        tell(notice(Notice::EntryNoCopyRunning));
        return 1;
    }
    QStringList shown;
    for (const QString& folder : running)
        shown << QDir::toNativeSeparators(folder);
    tell(notice(Notice::EntrySeveralRunning).arg(shown.join(QStringLiteral(", ")), shown.constFirst()));
    return 1;
}

int CQuillboxApp::runDialog()
{
    QApplication app(m_argc, m_argv);
    QApplication::setApplicationName(QStringLiteral("Quillbox"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLBOX_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("io.github.quillbox.Quillbox"));
    QApplication::setStyle(QStringLiteral("Fusion"));

    SystemClock clock;
    QtMessageBoxService boxes;
    QtClipboardService clipboard;
    QtDesktopService desktop;
    SessionInput session = inputForThisSession();
    const std::unique_ptr<InputPlatform>& input = session.platform;
    QtFileWatchService fileWatch;
    QtMonotonicClock monotonicClock;
    ProgramParts parts(Services{clock, boxes, clipboard, desktop, *input, fileWatch, monotonicClock}, m_appFolder);

    CQuillboxDlg dialog(parts.dialogParts());
    boxes.setParentWidget(&dialog);
    // A later start in the same folder brings this window to the front instead of running twice.
    QObject::connect(m_instance.get(), &SingleInstance::raiseRequested, &dialog, [&dialog, &input] {
        dialog.setWindowState(dialog.windowState() & ~Qt::WindowMinimized);
        dialog.show();
        dialog.raise();
        dialog.activateWindow();
        // As a pager asks: the window manager grants it even though the user's last input went
        // to another program.
        if (input->available())
            input->activate(WindowId(dialog.winId()));
    });
    // Where the keys typed into other programs cannot be seen, the entry opens a window of its own.
    EntryWindow entryWindow([&parts](int virtualKey) { parts.ownWindowEntry.KeyDown(virtualKey); },
                            [&parts] { parts.ownWindowEntry.FocusLost(); });
    entryWindow.setTexts(&parts.texts);
    parts.ownWindowEntry.setChangeObserver(
        [&entryWindow](const NumberEntry& entry) { entryWindow.showEntry(entry); });
    const auto startEntry = [&parts, &input] {
        if (input->seesKeysOfEveryWindow())
            parts.altGrEntry.StartEntryNow();
        else
            parts.ownWindowEntry.Start();
    };
    QObject::connect(m_instance.get(), &SingleInstance::entryRequested, &dialog, startEntry);
    m_instance->listen();

    dialog.OnInitDialog();
    // In the interface language, known now that the settings were read. Only a Wayland session
    // asks the desktop's portal: an X11 session needs nothing of it, and may have no session bus.
    const QDBusConnection bus =
        input->seesKeysOfEveryWindow() ? QDBusConnection(QString()) : QDBusConnection::sessionBus();
    DesktopPortal desktopPortal(bus, &dialog,
                                {*input, session.portalKeyboard, parts.settings, parts.reporter,
                                 !m_startUpInfoLine.isEmpty(),
                                 QGuiApplication::platformName() == QLatin1String("xcb")
                                     ? QStringLiteral("x11:%1").arg(dialog.winId(), 0, 16)
                                     : QString(),
                                 [&dialog] { dialog.SaveSettings(); }, startEntry});
    desktopPortal.start();
    parts.reporter.AppendInfoLine(
        parts.reporter.notice(Notice::AppFolderInUse).arg(QDir::toNativeSeparators(m_appFolder)));

    // Unsaved changes outlive a session that ends without the close question: a copy of them is
    // kept beside the settings from shortly after each change, and offered back at the next start.
    QObject::connect(dialog.tickTimer(), &QTimer::timeout, &dialog, [&parts] { parts.recovery.Update(); });
    QTimer::singleShot(0, &dialog, [&parts] { parts.recovery.OfferAtStart(); });
    // The session ends (a logout, a shutdown, kill): no question can be answered now. What the user
    // would lose is kept (the settings, the copy of the changes); the set itself is not written.
    const auto keepForNextStart = [&dialog, &parts] {
        dialog.SaveSettings();
        parts.recovery.Update();
    };
#ifndef QT_NO_SESSIONMANAGER
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &dialog,
                     [keepForNextStart](QSessionManager&) { keepForNextStart(); });
#endif
    bool endedBySession = false;
    SessionEnd sessionEnd;
    QObject::connect(&sessionEnd, &SessionEnd::ending, &dialog, [&endedBySession, keepForNextStart] {
        endedBySession = true;
        // First every event loop is told to end, so a box that must report a failed write
        // cannot hold the ending session up.
        QCoreApplication::exit(0);
        keepForNextStart();
    });
    // Modal to its parent, which it has none of: it blocks no other window of the program. Modal
    // to the whole program, it would keep the keys from the entry window, which must then be
    // modal itself, and window managers hand the focus to the program's main window when a modal
    // window without a parent closes, never back to the user's editor.
    dialog.setWindowModality(Qt::WindowModal);
    dialog.exec();
    // Closed by the user: the close question was answered (or there was none), nothing to keep.
    if (!endedBySession)
        parts.recovery.Discard();
    m_instance.reset();
    return 0;
}
