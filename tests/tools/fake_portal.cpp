// A stand-in for the desktop portal service, for tests that need a Wayland desktop's permission to
// type keys or its global shortcuts without one. It answers on the session bus as the real service
// does: the same bus name, object, interfaces, signatures, request and session handles, and
// Response signals.
//
//   fake_portal --log FILE [--refuse] [--no-global-shortcuts] [--token-prefix P] [--no-tokens]
//               [--ask-ms MS] [--bind-nothing]
//
// --refuse: RemoteDesktop.Start answers "cancelled by the user" (response 1).
// --no-global-shortcuts: the GlobalShortcuts interface is missing, as on a desktop without it.
// --no-tokens: no restore token, whatever the session asked (GNOME 43, KDE Plasma 5.27).
// --ask-ms: RemoteDesktop.Start answers after MS milliseconds, as when the user is asked.
// --bind-nothing: BindShortcuts answers success with no shortcut (KDE Plasma 5.27).
// --token-prefix: restore tokens are P1, P2, ... (default "token-"), a new one for each granted
// Start of a session that asked to persist, as the real service hands out.
//
// Every portal call is appended to FILE as one line, written out at once so that a test can read
// it while the fake runs:
//
//   RemoteDesktop.CreateSession
//   RemoteDesktop.SelectDevices types=1 persist_mode=2 restore_token=<given token, or nothing>
//   RemoteDesktop.Start granted token=<new token, or nothing>   |   RemoteDesktop.Start refused
//   key <keysym> <state>         (NotifyKeyboardKeysym; key-refused on a session not started)
//   keycode <keycode> <state>    (NotifyKeyboardKeycode; keycode-refused likewise)
//   GlobalShortcuts.CreateSession
//   GlobalShortcuts.BindShortcuts <id>=<description>[;<id>=<description>...]
//   GlobalShortcuts.ListShortcuts
//   GlobalShortcuts.Activated <id>
//   Session.Close <session path>
//   Session.Closed <session path>   (ended by the desktop)
//
// Tests steer it through io.github.quillbox.FakePortal on the same object: Activate(s id) emits
// GlobalShortcuts.Activated for every session that bound the id (an error when none has),
// EndRemoteDesktop() ends every remote-desktop session as the desktop's indicator does (Closed),
// and Quit() ends the program. Once the bus name is taken it prints "ready" on standard output; when
// it cannot be taken it says why on standard error and exits with status 1.

#include "platform/portal/PortalShortcutEntry.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <utility>

namespace {

using portal::ShortcutEntry;

const QString desktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");
const QString remoteDesktopInterface = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString controlInterface = QStringLiteral("io.github.quillbox.FakePortal");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString introspectableInterface = QStringLiteral("org.freedesktop.DBus.Introspectable");

struct Session {
    bool remoteDesktop = false; // else a GlobalShortcuts session
    uint persistMode = 0;
    bool started = false;
    QList<ShortcutEntry> shortcuts;
};

struct Options {
    QString logPath;
    bool refuse = false;
    bool noTokens = false;
    int askMilliseconds = 0;
    bool bindNothing = false;
    bool globalShortcuts = true;
    QString tokenPrefix;
};

// Enough for `gdbus call` and similar tools, which read a method's argument types from here.
const char* const introspection = R"xml(
  <interface name="org.freedesktop.portal.RemoteDesktop">
    <method name="CreateSession"><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <method name="SelectDevices"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <method name="Start"><arg type="o" direction="in"/><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <method name="NotifyKeyboardKeysym"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="in"/></method>
    <method name="NotifyKeyboardKeycode"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="in"/></method>
    <property name="AvailableDeviceTypes" type="u" access="read"/>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.GlobalShortcuts">
    <method name="CreateSession"><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <method name="BindShortcuts"><arg type="o" direction="in"/><arg type="a(sa{sv})" direction="in"/><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <method name="ListShortcuts"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <signal name="Activated"><arg type="o"/><arg type="s"/><arg type="t"/><arg type="a{sv}"/></signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="io.github.quillbox.FakePortal">
    <method name="Activate"><arg type="s" direction="in"/></method>
    <method name="EndRemoteDesktop"/>
    <method name="Quit"/>
  </interface>
)xml";

class FakePortal : public QDBusVirtualObject {
public:
    FakePortal(Options options, QFile& log) : m_options(std::move(options)), m_log(log) {}

    QString introspect(const QString& path) const override
    {
        return path == desktopPath ? QString::fromLatin1(introspection) : QString();
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        // Qt answers introspection itself, from introspect() above.
        if (message.interface() == introspectableInterface)
            return false;
        m_connection = connection;
        const QString interface = message.interface();
        const QString path = message.path();
        if (path == desktopPath) {
            if (interface == propertiesInterface)
                properties(message);
            else if (interface == remoteDesktopInterface)
                remoteDesktop(message);
            else if (interface == shortcutsInterface && m_options.globalShortcuts)
                globalShortcuts(message);
            else if (interface == controlInterface)
                control(message);
            else
                unknown(message);
        } else if (interface == sessionInterface && message.member() == QLatin1String("Close") &&
                   m_sessions.contains(path)) {
            m_sessions.remove(path);
            writeLog(QStringLiteral("Session.Close ") + path);
            send(message.createReply());
        } else if (interface == requestInterface && message.member() == QLatin1String("Close") &&
                   path.startsWith(desktopPath + QLatin1String("/request/"))) {
            // Every request is answered at once, so there is nothing left to cancel.
            send(message.createReply());
        } else {
            unknown(message);
        }
        return true;
    }

private:
    void remoteDesktop(const QDBusMessage& message)
    {
        const QString member = message.member();
        const QVariantList arguments = message.arguments();
        if (member == QLatin1String("CreateSession")) {
            if (!expect(message, "a{sv}"))
                return;
            writeLog(QStringLiteral("RemoteDesktop.CreateSession"));
            createSession(message, true);
        } else if (member == QLatin1String("SelectDevices")) {
            if (!expect(message, "oa{sv}"))
                return;
            Session* session = findSession(message, true);
            if (!session)
                return;
            const QVariantMap options = map(arguments.at(1));
            session->persistMode = options.value(QStringLiteral("persist_mode")).toUInt();
            writeLog(QStringLiteral("RemoteDesktop.SelectDevices types=%1 persist_mode=%2 restore_token=%3")
                         .arg(options.value(QStringLiteral("types")).toUInt())
                         .arg(session->persistMode)
                         .arg(options.value(QStringLiteral("restore_token")).toString()));
            answerRequest(message, options, 0, {});
        } else if (member == QLatin1String("Start")) {
            if (!expect(message, "osa{sv}"))
                return;
            Session* session = findSession(message, true);
            if (!session)
                return;
            const QVariantMap options = map(arguments.at(2));
            if (m_options.refuse) {
                writeLog(QStringLiteral("RemoteDesktop.Start refused"));
                answerRequest(message, options, 1, {});
                return;
            }
            session->started = true;
            QVariantMap results{{QStringLiteral("devices"), 1u}};
            // As with the real service, only a session that asked to persist gets a token back.
            QString token;
            if (session->persistMode != 0 && !m_options.noTokens) {
                token = m_options.tokenPrefix + QString::number(++m_tokens);
                results.insert(QStringLiteral("restore_token"), token);
            }
            writeLog(QStringLiteral("RemoteDesktop.Start granted token=") + token);
            answerRequest(message, options, 0, results, m_options.askMilliseconds);
        } else if (member == QLatin1String("NotifyKeyboardKeysym") ||
                   member == QLatin1String("NotifyKeyboardKeycode")) {
            if (!expect(message, "oa{sv}iu"))
                return;
            const QString word = member == QLatin1String("NotifyKeyboardKeysym") ? QStringLiteral("key")
                                                                                 : QStringLiteral("keycode");
            const QString values =
                QStringLiteral(" %1 %2").arg(arguments.at(2).toInt()).arg(arguments.at(3).toUInt());
            const auto session = m_sessions.constFind(sessionPath(message));
            if (session == m_sessions.cend() || !session->remoteDesktop || !session->started) {
                writeLog(word + QStringLiteral("-refused") + values);
                send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                              QStringLiteral("Session is not started")));
                return;
            }
            writeLog(word + values);
            send(message.createReply());
        } else {
            unknown(message);
        }
    }

    void globalShortcuts(const QDBusMessage& message)
    {
        const QString member = message.member();
        const QVariantList arguments = message.arguments();
        if (member == QLatin1String("CreateSession")) {
            if (!expect(message, "a{sv}"))
                return;
            writeLog(QStringLiteral("GlobalShortcuts.CreateSession"));
            createSession(message, false);
        } else if (member == QLatin1String("BindShortcuts")) {
            if (!expect(message, "oa(sa{sv})sa{sv}"))
                return;
            Session* session = findSession(message, false);
            if (!session)
                return;
            const auto shortcuts = qdbus_cast<QList<ShortcutEntry>>(arguments.at(1).value<QDBusArgument>());
            QStringList logged;
            session->shortcuts.clear();
            for (const ShortcutEntry& shortcut : shortcuts) {
                const QString description =
                    shortcut.properties.value(QStringLiteral("description")).toString();
                logged << shortcut.id + QLatin1Char('=') + description;
                // What the service answers: the shortcut as the user (here: nobody) has set it up.
                session->shortcuts << ShortcutEntry{
                    shortcut.id,
                    {{QStringLiteral("description"), description},
                     {QStringLiteral("trigger_description"), QStringLiteral("Ctrl+Alt+E")}}};
            }
            writeLog(QStringLiteral("GlobalShortcuts.BindShortcuts ") + logged.join(QLatin1Char(';')));
            if (m_options.bindNothing)
                session->shortcuts.clear();
            answerRequest(message, map(arguments.at(3)), 0,
                          {{QStringLiteral("shortcuts"), QVariant::fromValue(session->shortcuts)}});
        } else if (member == QLatin1String("ListShortcuts")) {
            if (!expect(message, "oa{sv}"))
                return;
            Session* session = findSession(message, false);
            if (!session)
                return;
            writeLog(QStringLiteral("GlobalShortcuts.ListShortcuts"));
            answerRequest(message, map(arguments.at(1)), 0,
                          {{QStringLiteral("shortcuts"), QVariant::fromValue(session->shortcuts)}});
        } else {
            unknown(message);
        }
    }

    void control(const QDBusMessage& message)
    {
        if (message.member() == QLatin1String("Activate")) {
            if (!expect(message, "s"))
                return;
            const QString id = message.arguments().at(0).toString();
            int emitted = 0;
            for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it) {
                const auto& shortcuts = it.value().shortcuts;
                if (std::none_of(shortcuts.cbegin(), shortcuts.cend(),
                                 [&](const ShortcutEntry& s) { return s.id == id; }))
                    continue;
                QDBusMessage activated =
                    QDBusMessage::createSignal(desktopPath, shortcutsInterface, QStringLiteral("Activated"));
                activated << QVariant::fromValue(QDBusObjectPath(it.key())) << id
                          << QVariant::fromValue(quint64(QDateTime::currentMSecsSinceEpoch()))
                          << QVariantMap();
                send(activated);
                writeLog(QStringLiteral("GlobalShortcuts.Activated ") + id);
                ++emitted;
            }
            // An error tells a test that it asked before the program had bound the shortcut.
            if (emitted == 0)
                send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                              QStringLiteral("No session has bound the shortcut ") + id));
            else
                send(message.createReply());
        } else if (message.member() == QLatin1String("EndRemoteDesktop")) {
            // The user stops the remote input from the desktop's own indicator.
            for (auto it = m_sessions.begin(); it != m_sessions.end();) {
                if (!it.value().remoteDesktop) {
                    ++it;
                    continue;
                }
                QDBusMessage closed =
                    QDBusMessage::createSignal(it.key(), sessionInterface, QStringLiteral("Closed"));
                closed << QVariantMap();
                send(closed);
                writeLog(QStringLiteral("Session.Closed ") + it.key());
                it = m_sessions.erase(it);
            }
            send(message.createReply());
        } else if (message.member() == QLatin1String("Quit")) {
            send(message.createReply());
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        } else {
            unknown(message);
        }
    }

    void properties(const QDBusMessage& message)
    {
        const QVariantList arguments = message.arguments();
        const QString member = message.member();
        QVariantMap values;
        const QString interface = arguments.value(0).toString();
        if (interface == remoteDesktopInterface)
            values = {{QStringLiteral("AvailableDeviceTypes"), 7u}, {QStringLiteral("version"), 2u}};
        else if (interface == shortcutsInterface && m_options.globalShortcuts)
            values = {{QStringLiteral("version"), 1u}};
        if (member == QLatin1String("Get") && message.signature() == QLatin1String("ss")) {
            const QString name = arguments.at(1).toString();
            if (values.contains(name))
                send(message.createReply(QVariant::fromValue(QDBusVariant(values.value(name)))));
            else
                send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                              QStringLiteral("No such property ") + interface + '.' + name));
        } else if (member == QLatin1String("GetAll") && message.signature() == QLatin1String("s")) {
            if (values.isEmpty())
                send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                              QStringLiteral("No such interface ") + interface));
            else
                send(message.createReply(values));
        } else if (member == QLatin1String("Set")) {
            send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly"),
                                          QStringLiteral("The portal's properties are read-only")));
        } else {
            unknown(message);
        }
    }

    // Creates a session of the caller's, answers with the request handle, and tells the session
    // handle in the Response that follows.
    void createSession(const QDBusMessage& message, bool remoteDesktop)
    {
        const QVariantMap options = map(message.arguments().at(0));
        QString token = options.value(QStringLiteral("session_handle_token")).toString();
        if (token.isEmpty())
            token = QStringLiteral("fake%1").arg(++m_generatedTokens);
        const QString path = desktopPath + QLatin1String("/session/") + senderElement(message) + '/' + token;
        Session session;
        session.remoteDesktop = remoteDesktop;
        m_sessions.insert(path, session);
        answerRequest(message, options, 0, {{QStringLiteral("session_handle"), path}});
    }

    // Replies with the request's handle, then emits its Response. The signal follows the reply,
    // as from the real service, so a caller that subscribed before calling never misses it.
    void answerRequest(const QDBusMessage& message, const QVariantMap& options, uint response,
                       const QVariantMap& results, int delayMilliseconds = 0)
    {
        QString token = options.value(QStringLiteral("handle_token")).toString();
        if (token.isEmpty())
            token = QStringLiteral("fake%1").arg(++m_generatedTokens);
        const QString path = desktopPath + QLatin1String("/request/") + senderElement(message) + '/' + token;
        send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
        QDBusConnection connection = m_connection;
        QTimer::singleShot(delayMilliseconds, this, [connection, path, response, results] {
            QDBusMessage signal =
                QDBusMessage::createSignal(path, requestInterface, QStringLiteral("Response"));
            signal << response << results;
            connection.send(signal);
        });
    }

    // The session named by the call's first argument, when there is one of that kind; else the
    // call is answered with an error and the result is null. Unlike the real service, any caller
    // may use a session, so that a test can drive one from a separate command for each call.
    Session* findSession(const QDBusMessage& message, bool remoteDesktop)
    {
        const auto it = m_sessions.find(sessionPath(message));
        if (it == m_sessions.end() || it->remoteDesktop != remoteDesktop) {
            send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                          QStringLiteral("Invalid session")));
            return nullptr;
        }
        return &it.value();
    }

    static QString sessionPath(const QDBusMessage& message)
    {
        return message.arguments().value(0).value<QDBusObjectPath>().path();
    }

    // The caller's unique name as one element of an object path: ":1.42" becomes "1_42".
    static QString senderElement(const QDBusMessage& message)
    {
        return message.service().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    }

    static QVariantMap map(const QVariant& argument)
    {
        return qdbus_cast<QVariantMap>(argument.value<QDBusArgument>());
    }

    // A call with other argument types is refused as the real service would, with a message
    // that tells the test's author what was expected.
    bool expect(const QDBusMessage& message, const char* signature)
    {
        if (message.signature() == QLatin1String(signature))
            return true;
        send(message.createErrorReply(
            QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
            QStringLiteral("%1.%2 takes (%3), not (%4)")
                .arg(message.interface(), message.member(), QLatin1String(signature), message.signature())));
        return false;
    }

    void unknown(const QDBusMessage& message)
    {
        send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                      QStringLiteral("No method %1.%2 at %3")
                                          .arg(message.interface(), message.member(), message.path())));
    }

    void send(const QDBusMessage& message) { m_connection.send(message); }

    void writeLog(const QString& line)
    {
        m_log.write((line + QLatin1Char('\n')).toUtf8());
        m_log.flush();
    }

    Options m_options;
    QFile& m_log;
    QDBusConnection m_connection = QDBusConnection::sessionBus();
    QHash<QString, Session> m_sessions;
    int m_tokens = 0;
    int m_generatedTokens = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    // A test that dies takes its portal with it, so a later test finds the name free.
    prctl(PR_SET_PDEATHSIG, SIGTERM);

    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A stand-in for the desktop portal service, for tests"));
    parser.addHelpOption();
    const QCommandLineOption logOption(
        QStringLiteral("log"), QStringLiteral("Append a line per call to FILE."), QStringLiteral("FILE"));
    const QCommandLineOption refuseOption(QStringLiteral("refuse"),
                                          QStringLiteral("Refuse RemoteDesktop.Start."));
    const QCommandLineOption noShortcutsOption(QStringLiteral("no-global-shortcuts"),
                                               QStringLiteral("Leave out the GlobalShortcuts interface."));
    const QCommandLineOption prefixOption(QStringLiteral("token-prefix"),
                                          QStringLiteral("Restore tokens are P1, P2, ... (default token-)."),
                                          QStringLiteral("P"), QStringLiteral("token-"));
    const QCommandLineOption noTokensOption(QStringLiteral("no-tokens"),
                                            QStringLiteral("Hand out no restore token."));
    const QCommandLineOption askOption(QStringLiteral("ask-ms"),
                                       QStringLiteral("Answer RemoteDesktop.Start after MS milliseconds."),
                                       QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption bindNothingOption(QStringLiteral("bind-nothing"),
                                               QStringLiteral("BindShortcuts binds no shortcut."));
    parser.addOptions({logOption, refuseOption, noShortcutsOption, prefixOption, noTokensOption, askOption,
                       bindNothingOption});
    parser.process(app);
    if (!parser.isSet(logOption) || !parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr,
                     "usage: fake_portal --log FILE [--refuse] [--no-global-shortcuts] [--token-prefix P]\n");
        return 2;
    }

    Options options;
    options.logPath = parser.value(logOption);
    options.refuse = parser.isSet(refuseOption);
    options.globalShortcuts = !parser.isSet(noShortcutsOption);
    options.tokenPrefix = parser.value(prefixOption);
    options.noTokens = parser.isSet(noTokensOption);
    options.askMilliseconds = parser.value(askOption).toInt();
    options.bindNothing = parser.isSet(bindNothingOption);

    QFile log(options.logPath);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) {
        std::fprintf(stderr, "fake_portal: cannot open %s: %s\n", qPrintable(options.logPath),
                     qPrintable(log.errorString()));
        return 1;
    }

    portal::registerShortcutEntry();

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "fake_portal: no session bus: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    FakePortal portal(options, log);
    // Session and request handles lie below the object's path, and their Close calls come here too.
    if (!bus.registerVirtualObject(desktopPath, &portal, QDBusConnection::SubPath)) {
        std::fprintf(stderr, "fake_portal: cannot serve %s: %s\n", qPrintable(desktopPath),
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    // Not queued behind another owner: a test must not talk to a real portal by mistake.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        QStringLiteral("org.freedesktop.portal.Desktop"), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        std::fprintf(stderr, "fake_portal: cannot take the name org.freedesktop.portal.Desktop: %s\n",
                     reply.isValid() ? "another program owns it" : qPrintable(reply.error().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
