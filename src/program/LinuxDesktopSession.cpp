#include "program/DesktopSession.h"

#include "platform/InputPlatform.h"
#include "platform/UnavailableInputPlatform.h"
#include "platform/qt/QtDesktopService.h"
#include "texts/Reporter.h"
#ifdef QUILLBOX_HAVE_X11
#include "platform/x11/PlatformFactory.h"
#endif
#ifdef QUILLBOX_HAVE_WAYLAND
#include "platform/wayland/VirtualKeyboard.h"
#include "platform/wayland/WaylandInputPlatform.h"
#endif
#ifdef QUILLBOX_HAVE_PORTAL
#include "platform/portal/PortalKeyboard.h"
#include "program/DesktopPortal.h"
#include <QDBusConnection>
#include <QDBusMessage>
#endif

#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QWidget>

namespace {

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

bool canOpenDisplay(const QString& display)
{
#ifdef QUILLBOX_HAVE_X11
    return canOpenX11Display(display.toLocal8Bit());
#else
    (void)display;
    return false;
#endif
}

// The keys typed anywhere and the paste through the X server: X11 programs, XWayland's included.
std::unique_ptr<InputPlatform> x11Input()
{
#ifdef QUILLBOX_HAVE_X11
    return createInputPlatform();
#else
    return std::make_unique<UnavailableInputPlatform>(UnavailableReason{Unavailability::Unknown, {}});
#endif
}

class LinuxDesktopSession final : public DesktopSession {
public:
#ifdef QUILLBOX_HAVE_PORTAL
    // `portalKeyboard`: the desktop's remote-desktop keyboard the input platform types with, still
    // to be asked once the settings, with the token of an earlier run, are read (owned by the
    // input platform); null: none.
    LinuxDesktopSession(std::unique_ptr<InputPlatform> input, PortalKeyboard* portalKeyboard)
        : DesktopSession(std::move(input)), m_portalKeyboard(portalKeyboard)
    {
    }
#endif
    explicit LinuxDesktopSession(std::unique_ptr<InputPlatform> input) : DesktopSession(std::move(input)) {}

    void start(Parts parts) override
    {
        const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
#ifdef QUILLBOX_HAVE_PORTAL
        // Only a Wayland session asks the desktop's portal: an X11 session needs nothing of it,
        // and may have no session bus.
        const QDBusConnection bus =
            m_input->seesKeysOfEveryWindow() ? QDBusConnection(QString()) : QDBusConnection::sessionBus();
        m_portal = std::make_unique<DesktopPortal>(
            bus, parts.mainWindow,
            DesktopPortal::Parts{*m_input, m_portalKeyboard, parts.settings, parts.reporter,
                                 parts.startUpInfoLineSaid,
                                 x11 ? QStringLiteral("x11:%1").arg(parts.mainWindow->winId(), 0, 16) : QString(),
                                 std::move(parts.saveSettings), std::move(parts.startEntry)});
        m_portal->start();
#else
        (void)x11;
        if (const auto line = SessionNotice(parts.startUpInfoLineSaid, m_input->seesKeysOfEveryWindow(),
                                            m_input->pasteWay()))
            parts.reporter.AppendInfoLine(parts.reporter.notice(*line));
#endif
    }

private:
#ifdef QUILLBOX_HAVE_PORTAL
    PortalKeyboard* m_portalKeyboard = nullptr;
    std::unique_ptr<DesktopPortal> m_portal;
#endif
};

} // namespace

int DesktopSession::prepareDisplay(const SplitArguments& split, int argc, char** argv, QString& startUpInfoLine)
{
    SessionEnvironment session;
    session.display = split.displayArgument.isEmpty() ? qEnvironmentVariable("DISPLAY") : split.displayArgument;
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
            if (session.display.isEmpty() || !canOpenDisplay(session.display)) {
                SayOnStandardError(WaylandUnusableMessage(session.waylandDisplay, installed));
                return 1;
            }
            SayOnStandardError(WaylandFallbackMessage(session.waylandDisplay, installed, session.display));
            plan = SessionPlan{};
            plan.forcePlatform = QStringLiteral("xcb");
            useX11PlatformArgument(argc, argv);
        }
    }
    if (!plan.namedPlatform.isEmpty() && !platformSupportInstalled(plan.namedPlatform)) {
        SayOnStandardError(MissingPlatformMessage(plan.namedPlatform));
        return 1;
    }
    const bool reachable = !plan.noDisplay && (!plan.needsX11Display || canOpenDisplay(session.display));
    if (!reachable) {
        SayOnStandardError(NoDisplayMessage(session.display));
        return 1;
    }
    if (!plan.forcePlatform.isEmpty())
        qputenv("QT_QPA_PLATFORM", plan.forcePlatform.toLocal8Bit());
    if (!split.displayArgument.isEmpty()) // global keys and the paste go to the same display
        qputenv("DISPLAY", split.displayArgument.toLocal8Bit());
    startUpInfoLine = plan.startUpInfoLine;
    return -1;
}

void DesktopSession::tell(const QString& text)
{
    SayOnStandardError(text);
#ifdef QUILLBOX_HAVE_PORTAL
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    notify << QStringLiteral("Quillbox") << uint(0) << QStringLiteral("io.github.quillbox.Quillbox")
           << QStringLiteral("Quillbox") << text << QStringList() << QVariantMap() << int(-1);
    bus.call(notify, QDBus::Block, 2000); // no notification service: nothing more to do
#endif
}

// Global keys and synthesised input need the program's own window on X11 too: a window shown
// through another display system is not among the X server's windows.
std::unique_ptr<DesktopSession> DesktopSession::open()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return std::make_unique<LinuxDesktopSession>(std::make_unique<UnavailableInputPlatform>(
            UnavailableReason{Unavailability::NotX11, QGuiApplication::platformName()}));
    }
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return std::make_unique<LinuxDesktopSession>(x11Input());
#ifdef QUILLBOX_HAVE_WAYLAND
    // In a Wayland session the entry has a window of its own. The paste keys reach every program
    // through the compositor's virtual keyboard where it lends one (wlroots), else through the
    // desktop's permission for remote input (GNOME, KDE Plasma).
    VirtualKeyboard::OpenResult lent = VirtualKeyboard::open();
    if (lent.keyboard)
        return std::make_unique<LinuxDesktopSession>(
            std::make_unique<WaylandInputPlatform>(x11Input(), std::move(lent.keyboard)));
#ifdef QUILLBOX_HAVE_PORTAL
    auto portalKeyboard = std::make_unique<PortalKeyboard>(QDBusConnection::sessionBus());
    PortalKeyboard* asked = portalKeyboard.get();
    return std::make_unique<LinuxDesktopSession>(
        std::make_unique<WaylandInputPlatform>(x11Input(), std::move(portalKeyboard)), asked);
#endif
#endif
    return std::make_unique<LinuxDesktopSession>(x11Input());
}

std::unique_ptr<DesktopService> DesktopSession::documentOpener()
{
    return std::make_unique<QtDesktopService>();
}
