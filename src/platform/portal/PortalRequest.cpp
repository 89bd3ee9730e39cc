/*
 * Turns the portal's two-stage replies into one callback, and settles the application's identity
 * before other requests are made. For each request, call creates a PendingRequest that subscribes
 * to the expected Response path, then sends the method; the Response or a D-Bus error finishes it.
 * Identity goes in a fixed order: moveIntoOwnScope puts the process in a suitably named systemd
 * scope if needed, and only then does registerWithPortal contact the registry. Waiting objects are
 * children of the caller's context, so destroying the context cancels their callbacks.
 */
#include "platform/portal/PortalRequest.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

namespace portal {

namespace {

const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// One request waiting for its Response. It listens on the path the portal will use before the
// call goes out, as the portal may answer before its reply to the call arrives.
class PendingRequest final : public QObject {
    Q_OBJECT

public:
    // Being a child of the context ties the request to the caller's life: if the context goes
    // first, the request goes with it and the callback never runs. Otherwise finish schedules the
    // deletion.
    PendingRequest(QDBusConnection bus, QObject* context, Answered answered)
        : QObject(context), m_bus(std::move(bus)), m_answered(std::move(answered))
    {
    }

    // Called with the predicted path before sending and with the returned path after the reply.
    // Equal paths leave the subscription alone; a different one replaces it, so only one path is
    // listened on at a time.
    void listenOn(const QString& path)
    {
        if (path == m_path)
            return;
        stopListening();
        m_path = path;
        m_bus.connect(Service, m_path, RequestInterface, QStringLiteral("Response"), this,
                      SLOT(response(uint, QVariantMap)));
    }

    // The first result wins, as an empty m_answered turns later ones away. Deletion is deferred
    // because this runs inside one of the object's own signal handlers. The callback comes last,
    // from a local copy, so nothing here touches the object after the caller's code has run.
    void finish(const Answer& answer)
    {
        if (!m_answered)
            return;
        stopListening();
        const Answered answered = std::move(m_answered);
        m_answered = nullptr;
        deleteLater();
        answered(answer);
    }

public slots:
    void response(uint code, const QVariantMap& results)
    {
        // Code 0 is the only grant; any other code becomes Refused. Failed comes solely from an
        // error reply to the method call.
        finish({code == 0 ? Answer::Outcome::Granted : Answer::Outcome::Refused, results, {}});
    }

private:
    // Clearing the path makes a repeated call harmless and lets listenOn subscribe afresh.
    void stopListening()
    {
        if (!m_path.isEmpty())
            m_bus.disconnect(Service, m_path, RequestInterface, QStringLiteral("Response"), this,
                             SLOT(response(uint, QVariantMap)));
        m_path.clear();
    }

    QDBusConnection m_bus;
    Answered m_answered;
    QString m_path;
};

// The path of a request: the caller's unique name without its colon, dots as underscores.
QString requestPath(const QDBusConnection& bus, const QString& token)
{
    // A unique name of ":1.42" becomes "1_42", giving
    // "/org/freedesktop/portal/desktop/request/1_42/" followed by the token. It must match the
    // portal's own rule exactly, or an early Response is missed.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return DesktopPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

} // namespace

// The counter makes tokens differ within a run, and the random number makes a clash with another
// run unlikely. Letters, digits and underscores are all an object path element may hold, and the
// token becomes one.
QString newToken()
{
    static unsigned counter = 0;
    return QStringLiteral("quillbox_%1_%2").arg(++counter).arg(QRandomGenerator::global()->generate());
}

void call(QDBusConnection bus, QObject* context, const QString& interface, const QString& method,
          QVariantList arguments, Answered answered)
{
    auto* request = new PendingRequest(bus, context, std::move(answered));
    const QString token = newToken();
    // The caller's last argument is taken off, extended and put back, so its other options and the
    // argument order are kept. An empty list ends up with an options map holding the token alone.
    QVariantMap options = arguments.isEmpty() ? QVariantMap() : arguments.takeLast().toMap();
    options.insert(QStringLiteral("handle_token"), token);
    arguments.append(options);
    // Subscribing has to come before asyncCall below; the other way round, a quick Response could
    // pass unheard.
    request->listenOn(requestPath(bus, token));

    QDBusMessage message = QDBusMessage::createMethodCall(Service, DesktopPath, interface, method);
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), request);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, request, [request, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        // After an error no Response will follow, so the request ends here. A successful reply
        // merely names the request object, and the waiting goes on.
        if (reply.isError())
            request->finish({Answer::Outcome::Failed, {}, reply.error().name()});
        else // older portals name the request differently
            request->listenOn(reply.value().path());
    });
}

// The "0::" line wins wherever it stands, while a systemd line is taken only if no path has been
// found yet. The prefixes cut off are 3 and 14 characters long.
QString appIdOfControlGroups(const QByteArray& procCgroup)
{
    QString path;
    for (const QByteArray& line : procCgroup.split('\n')) {
        if (line.startsWith("0::"))
            path = QString::fromUtf8(line.mid(3));
        else if (path.isEmpty() && line.contains(":name=systemd:"))
            path = QString::fromUtf8(line.mid(line.indexOf(":name=systemd:") + 14));
    }
    // "app-gnome-org.example.Editor-4242.scope" yields "org.example.Editor": the launcher and the
    // instance fall outside the captured group. "app-editor-4242.scope" yields nothing, as its
    // name lacks the two dots an id needs.
    static const QRegularExpression unit(
        QStringLiteral("^app-(?:[[:alnum:]]+-)?(.+?\\..+?\\..+?)(?:[@-][[:alnum:]]*)?(?:-autostart)?(?:\\."
                       "scope|\\.service|\\.slice)$"));
    const QString last = path.section(QLatin1Char('/'), -1);
    const QRegularExpressionMatch match = unit.match(last);
    return match.hasMatch() ? match.captured(1) : QString();
}

namespace {

QByteArray ownControlGroups()
{
    QFile file(QStringLiteral("/proc/self/cgroup"));
    // An unreadable file gives empty bytes, which parse to an empty id and so count as not being
    // in the application's scope.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Goes over the bus as (sv). The value is a QDBusVariant so that it is sent as a D-Bus variant and
// not as its bare contents.
struct UnitProperty {
    QString name;
    QDBusVariant value;
};
// Goes over the bus as (sa(sv)). The list sent below is empty, but D-Bus still needs its element
// type to write the array's signature.
struct AuxiliaryUnit {
    QString name;
    QList<UnitProperty> properties;
};

// The order of the fields here is the order on the wire, and the reading operator must follow the
// same order.
QDBusArgument& operator<<(QDBusArgument& argument, const UnitProperty& property)
{
    argument.beginStructure();
    argument << property.name << property.value;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, UnitProperty& property)
{
    argument.beginStructure();
    argument >> property.name >> property.value;
    argument.endStructure();
    return argument;
}
QDBusArgument& operator<<(QDBusArgument& argument, const AuxiliaryUnit& unit)
{
    argument.beginStructure();
    argument << unit.name << unit.properties;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, AuxiliaryUnit& unit)
{
    argument.beginStructure();
    argument >> unit.name >> unit.properties;
    argument.endStructure();
    return argument;
}

} // namespace

} // namespace portal

// The macro specialises a Qt template and has to stand at global scope, before the types are first
// used as metatypes; hence the namespace is closed and reopened around it.
Q_DECLARE_METATYPE(portal::UnitProperty)
Q_DECLARE_METATYPE(portal::AuxiliaryUnit)

namespace portal {

namespace {

// Asks the user's systemd (on the session bus, where there is one) to move this process into a
// scope named after the application, as desktops do for the programs they launch; `then` runs
// once the move is seen, or at once when there is no such systemd, or after a second at most.
void moveIntoOwnScope(QDBusConnection bus, QObject* context, const QString& appId, std::function<void()> then)
{
    if (appIdOfControlGroups(ownControlGroups()) == appId) {
        then();
        return;
    }
    // Registration has to precede the send: Qt cannot marshal these structures, or lists of them,
    // until their operators are known to it.
    qDBusRegisterMetaType<UnitProperty>();
    qDBusRegisterMetaType<QList<UnitProperty>>();
    qDBusRegisterMetaType<AuxiliaryUnit>();
    qDBusRegisterMetaType<QList<AuxiliaryUnit>>();
    const uint pid = uint(QCoreApplication::applicationPid());
    // "PIDs" must be an array of unsigned integers even for one process. The collect mode lets
    // systemd unload the scope once it has ended, even in a failed state.
    const QList<UnitProperty> properties{
        {QStringLiteral("PIDs"), QDBusVariant(QVariant::fromValue(QList<uint>{pid}))},
        {QStringLiteral("CollectMode"), QDBusVariant(QStringLiteral("inactive-or-failed"))}};
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.systemd1"), QStringLiteral("/org/freedesktop/systemd1"),
        QStringLiteral("org.freedesktop.systemd1.Manager"), QStringLiteral("StartTransientUnit"));
    // The pid keeps the scope names of two running copies apart. The name must also be readable by
    // appIdOfControlGroups, since the poll below compares its result with appId; an id with fewer
    // than two dots never matches and waits out the deadline.
    message.setArguments({QStringLiteral("app-%1-%2.scope").arg(appId).arg(pid), QStringLiteral("fail"),
                          QVariant::fromValue(properties), QVariant::fromValue(QList<AuxiliaryUnit>())});
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, 1000), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, context, appId, then] {
        watcher->deleteLater();
        if (watcher->isError()) { // no systemd of the user's: nothing moves
            then();
            return;
        }
        // The job runs on: the move shows in the process's control groups.
        auto* poll = new QTimer(context);
        auto deadline = std::make_shared<QDeadlineTimer>(1000);
        QObject::connect(poll, &QTimer::timeout, context, [poll, deadline, appId, then] {
            // Polling goes on while the id differs and time remains. When the time is up the chain
            // continues anyway, without the move.
            if (appIdOfControlGroups(ownControlGroups()) != appId && !deadline->hasExpired())
                return;
            poll->deleteLater();
            // Stopped before the continuation, because the deferred deletion alone would let
            // another tick run it again if it started a nested event loop.
            poll->stop();
            then();
        });
        poll->start(10);
    });
}

// The registry of newer portals (1.17 and later); one without it answers with an error.
void registerWithPortal(QDBusConnection bus, QObject* context, const QString& appId,
                        std::function<void()> then)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        Service, DesktopPath, QStringLiteral("org.freedesktop.host.portal.Registry"),
        QStringLiteral("Register"));
    message.setArguments({appId, QVariantMap()});
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), context);
    // The reply is not examined, as an error only means there is no usable registry. Waiting for
    // it still matters: it keeps later requests behind the registration.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, then = std::move(then)] {
        watcher->deleteLater();
        then();
    });
}

} // namespace

void registerApplication(QDBusConnection bus, QObject* context, const QString& appId,
                         std::function<void()> then)
{
    // The move comes first so that a portal which reads the control groups finds the right unit by
    // the time it is first contacted.
    moveIntoOwnScope(bus, context, appId, [bus, context, appId, then = std::move(then)] {
        registerWithPortal(bus, context, appId, then);
    });
}

void closeSession(QDBusConnection bus, const QString& session)
{
    bus.send(QDBusMessage::createMethodCall(Service, session, SessionInterface, QStringLiteral("Close")));
}

// With no handle in the results this returns an empty string, which the session owners treat as
// having no session to close.
QString sessionPathOf(const QVariantMap& results)
{
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    if (handle.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return handle.value<QDBusObjectPath>().path();
    return handle.toString();
}

} // namespace portal

#include "PortalRequest.moc"
