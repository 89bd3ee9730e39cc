/*
 * Asks the desktop for one global shortcut in two steps, CreateSession and then BindShortcuts, and
 * reports the result once through end. The session path from the first step is used to bind, to
 * recognise activations and to close the session on destruction. Activation is a separate path:
 * the Activated signal reaches onActivated, which filters it by session and id before running the
 * caller's callback. That signal is connected before the binding is requested, so a press right
 * after the binding is not lost.
 */
#include "platform/portal/PortalShortcut.h"

#include "platform/Trace.h"
#include "platform/portal/PortalRequest.h"
#include "platform/portal/PortalShortcutEntry.h"

#include <QDBusArgument>
#include <QDBusObjectPath>

namespace {

const QString Interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

} // namespace

using portal::Answer;
using portal::ShortcutEntry;

PortalShortcut::PortalShortcut(QDBusConnection bus, QString id, QString description)
    : m_bus(std::move(bus)), m_id(std::move(id)), m_description(std::move(description))
{
    // Done in the constructor because bind both sends a list of entries and reads one back, and
    // either needs the types known to Qt D-Bus.
    portal::registerShortcutEntry();
}

PortalShortcut::~PortalShortcut()
{
    if (!m_session.isEmpty())
        portal::closeSession(m_bus, m_session);
}

void PortalShortcut::start(const QString& parentWindow, std::function<void()> activated,
                           std::function<void(const Outcome&)> done)
{
    // Both callbacks are stored first, since end needs m_done even when the bus is not connected.
    m_activated = std::move(activated);
    m_done = std::move(done);
    if (!m_bus.isConnected()) {
        end(false);
        return;
    }
    const QVariantMap options{{QStringLiteral("session_handle_token"), portal::newToken()}};
    portal::call(m_bus, this, Interface, QStringLiteral("CreateSession"), {options},
                 [this, parentWindow](const Answer& answer) {
                     // At this step a refusal counts as no answer just like a failure, whereas
                     // bind tells the two apart.
                     if (answer.outcome != Answer::Outcome::Granted) {
                         end(false);
                         return;
                     }
                     m_session = portal::sessionPathOf(answer.results);
                     // The signal comes from the portal's common desktop object, not from the
                     // session's path, so the subscription alone does not single out this session;
                     // onActivated does that.
                     m_bus.connect(portal::Service, portal::DesktopPath, Interface,
                                   QStringLiteral("Activated"), this,
                                   SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
                     bind(parentWindow);
                 });
}

void PortalShortcut::bind(const QString& parentWindow)
{
    const QList<ShortcutEntry> shortcuts{{m_id, {{QStringLiteral("description"), m_description}}}};
    portal::call(m_bus, this, Interface, QStringLiteral("BindShortcuts"),
                 {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts),
                  parentWindow, QVariantMap()},
                 [this](const Answer& answer) {
                     // Refused gives answered true and bound false; Failed gives false for both. A
                     // caller can thus tell a user's no from a desktop without the feature.
                     if (answer.outcome != Answer::Outcome::Granted) {
                         // Refused by the user: answered, and nothing bound.
                         end(answer.outcome == Answer::Outcome::Refused);
                         return;
                     }
                     // A desktop may answer success and bind nothing (KDE Plasma 5.27 for a program
                     // it cannot name): only a shortcut in the answer is bound.
                     bool bound = false;
                     QString trigger;
                     const auto shortcuts =
                         qdbus_cast<QList<ShortcutEntry>>(answer.results.value(QStringLiteral("shortcuts")));
                     // Entries with other ids are passed over, and an empty or absent list leaves
                     // bound false. A matching entry without a trigger description is still bound,
                     // with an empty trigger.
                     for (const ShortcutEntry& entry : shortcuts) {
                         if (entry.id == m_id) {
                             bound = true;
                             trigger =
                                 entry.properties.value(QStringLiteral("trigger_description")).toString();
                         }
                     }
                     end(true, bound, trigger);
                 });
}

// Empties m_done before calling it, so a second end does nothing and the callback may call start
// again without losing the new one.
void PortalShortcut::end(bool answered, bool bound, const QString& trigger)
{
    if (!m_done)
        return;
    const auto done = std::move(m_done);
    m_done = nullptr;
    qCDebug(tracePortal, "shortcut: %s, %s, key \"%s\"", answered ? "answered" : "no answer",
            bound ? "bound" : "not bound", qUtf8Printable(trigger));
    done({answered, bound, trigger});
}

void PortalShortcut::onActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                                 const QVariantMap& options)
{
    (void)timestamp;
    (void)options;
    qCDebug(tracePortal, "shortcut %s activated", qUtf8Printable(id));
    // All three conditions are needed: the right session, the right id and a callback to run. An
    // activation that belongs to another session is traced and then ignored.
    if (session.path() == m_session && id == m_id && m_activated)
        m_activated();
}
