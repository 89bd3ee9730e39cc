#include "platform/portal/PortalRequest.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QRandomGenerator>

namespace portal {

namespace {

const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// One request waiting for its Response. It listens on the path the portal will use before the
// call goes out, as the portal may answer before its reply to the call arrives.
class PendingRequest final : public QObject {
    Q_OBJECT

public:
    PendingRequest(QDBusConnection bus, QObject* context, Answered answered)
        : QObject(context), m_bus(std::move(bus)), m_answered(std::move(answered))
    {
    }

    void listenOn(const QString& path)
    {
        if (path == m_path)
            return;
        stopListening();
        m_path = path;
        m_bus.connect(Service, m_path, RequestInterface, QStringLiteral("Response"), this,
                      SLOT(response(uint, QVariantMap)));
    }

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
        finish({code == 0 ? Answer::Outcome::Granted : Answer::Outcome::Refused, results, {}});
    }

private:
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
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return DesktopPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

} // namespace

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
    QVariantMap options = arguments.isEmpty() ? QVariantMap() : arguments.takeLast().toMap();
    options.insert(QStringLiteral("handle_token"), token);
    arguments.append(options);
    request->listenOn(requestPath(bus, token));

    QDBusMessage message = QDBusMessage::createMethodCall(Service, DesktopPath, interface, method);
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), request);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, request, [request, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError())
            request->finish({Answer::Outcome::Failed, {}, reply.error().name()});
        else // older portals name the request differently
            request->listenOn(reply.value().path());
    });
}

void registerApplication(QDBusConnection bus, QObject* context, const QString& appId,
                         std::function<void()> then)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        Service, DesktopPath, QStringLiteral("org.freedesktop.host.portal.Registry"),
        QStringLiteral("Register"));
    message.setArguments({appId, QVariantMap()});
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, then = std::move(then)] {
        watcher->deleteLater();
        then();
    });
}

void closeSession(QDBusConnection bus, const QString& session)
{
    bus.send(QDBusMessage::createMethodCall(Service, session, SessionInterface, QStringLiteral("Close")));
}

QString sessionPathOf(const QVariantMap& results)
{
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    if (handle.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return handle.value<QDBusObjectPath>().path();
    return handle.toString();
}

} // namespace portal

#include "PortalRequest.moc"
