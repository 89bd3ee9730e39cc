/*
 * Gets keyboard permission through a chain of three portal calls, CreateSession, SelectDevices and
 * Start, each sent from the answer to the one before. A step that is not granted leaves the chain
 * through endsHere, and both success and failure finish in end, which sets the state and reports
 * the outcome. Once the state is Ready, typeChord queues presses and releases, and sendNextKey
 * drains them one D-Bus reply at a time. The session path links the two halves: later calls name
 * it, the Closed signal is matched on it, and while it is empty no key is sent.
 */
#include "platform/portal/PortalKeyboard.h"

#include "platform/Trace.h"
#include "platform/portal/PortalRequest.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>

#include <algorithm>

namespace {

const QString Interface = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
// Device types: the keyboard only.
constexpr uint KeyboardDevice = 1;
// Keep the permission until the user takes it back in the desktop's settings.
constexpr uint PersistUntilRevoked = 2;

} // namespace

using portal::Answer;

PortalKeyboard::PortalKeyboard(QDBusConnection bus) : m_bus(std::move(bus)) {}

PortalKeyboard::~PortalKeyboard()
{
    // The path is empty before a session exists and after the desktop has closed it, so Close goes
    // out only for a session still held.
    if (!m_session.isEmpty())
        portal::closeSession(m_bus, m_session);
}

void PortalKeyboard::start(const QString& restoreToken, const QString& parentWindow, Done done)
{
    // Stored before the connection check, because end reports through m_done even when nothing
    // could be asked.
    m_done = std::move(done);
    m_state = State::Asking;
    if (!m_bus.isConnected()) {
        end(State::Unavailable);
        return;
    }
    createSession(restoreToken, parentWindow);
}

void PortalKeyboard::createSession(const QString& restoreToken, const QString& parentWindow)
{
    const QVariantMap options{{QStringLiteral("session_handle_token"), portal::newToken()}};
    // The callback holds its own copies of both strings: the answer comes after this function has
    // returned, when the caller's references may be gone.
    portal::call(m_bus, this, Interface, QStringLiteral("CreateSession"), {options},
                 [this, restoreToken, parentWindow](const Answer& answer) {
                     if (endsHere(answer))
                         return;
                     // The path must be set before the next step, as selectDevices and
                     // startSession send it as their first argument.
                     m_session = portal::sessionPathOf(answer.results);
                     m_bus.connect(portal::Service, m_session, portal::SessionInterface,
                                   QStringLiteral("Closed"), this, SLOT(sessionClosed()));
                     selectDevices(restoreToken, parentWindow);
                 });
}

void PortalKeyboard::selectDevices(const QString& restoreToken, const QString& parentWindow)
{
    QVariantMap options{{QStringLiteral("types"), KeyboardDevice},
                        {QStringLiteral("persist_mode"), PersistUntilRevoked}};
    // The key is left out altogether on a first run, rather than sent with an empty value.
    if (!restoreToken.isEmpty())
        options.insert(QStringLiteral("restore_token"), restoreToken);
    portal::call(m_bus, this, Interface, QStringLiteral("SelectDevices"),
                 {QVariant::fromValue(QDBusObjectPath(m_session)), options},
                 [this, parentWindow](const Answer& answer) {
                     if (endsHere(answer))
                         return;
                     startSession(parentWindow);
                 });
}

void PortalKeyboard::startSession(const QString& parentWindow)
{
    // The clock covers the Start call alone, so time spent on the two earlier steps does not count
    // towards AtOnceMilliseconds. An answer after 120 ms counts as at once, one after 3000 ms does
    // not.
    m_asking.start();
    portal::call(
        m_bus, this, Interface, QStringLiteral("Start"),
        {QVariant::fromValue(QDBusObjectPath(m_session)), parentWindow, QVariantMap()},
        [this](const Answer& answer) {
            if (endsHere(answer))
                return;
            const uint devices = answer.results.value(QStringLiteral("devices")).toUInt();
            QString token = answer.results.value(QStringLiteral("restore_token")).toString();
            // Kept as a line of the settings file: a token that is no single line is none.
            if (std::any_of(token.cbegin(), token.cend(), [](QChar c) { return c.unicode() < 0x20; }))
                token.clear();
            // A granted Start may still lack the keyboard, so its bit decides: devices 3 gives 3 &
            // 1 = 1 and Ready, devices 2 gives 0 and Refused.
            end((devices & KeyboardDevice) != 0 ? State::Ready : State::Refused, token,
                !m_asking.hasExpired(AtOnceMilliseconds));
        });
}

// A step the desktop did not grant ends the asking.
bool PortalKeyboard::endsHere(const portal::Answer& answer)
{
    if (answer.outcome == Answer::Outcome::Granted)
        return false;
    end(answer.outcome == Answer::Outcome::Refused ? State::Refused : State::Unavailable);
    return true;
}

// Takes m_done out and clears it before the call, so an outcome is reported once and a callback
// that calls start again does not have its new m_done wiped afterwards. The at-once flag survives
// only with Ready: a quick answer without the keyboard bit is reported with false.
void PortalKeyboard::end(State state, const QString& restoreToken, bool grantedAtOnce)
{
    qCDebug(tracePortal, "remote input: state %d, %s token, %s", int(state), restoreToken.isEmpty() ? "no" : "a",
            grantedAtOnce ? "granted at once" : "not granted at once");
    m_state = state;
    if (m_done) {
        const Done done = std::move(m_done);
        m_done = nullptr;
        done({state, restoreToken, grantedAtOnce && state == State::Ready});
    }
}

void PortalKeyboard::sessionClosed()
{
    // The disconnect needs the same path the connect used, so it comes before m_session is
    // cleared.
    m_bus.disconnect(portal::Service, m_session, portal::SessionInterface, QStringLiteral("Closed"), this,
                     SLOT(sessionClosed()));
    m_session.clear();
    qCDebug(tracePortal, "remote input: the desktop closed the session, %zu keys unsent", m_keys.size());
    // Keys left over belong to the ended session and must not be typed into a later one. A reply
    // still under way then finds the queue and the path empty, and sendNextKey stops there.
    m_keys.clear();
    const bool wasReady = m_state == State::Ready;
    m_state = State::Closed;
    // The listener hears only of the loss of a working keyboard, not of a session that closed
    // before it was Ready.
    if (wasReady && m_closed)
        m_closed();
}

// Queues the whole chord and returns; true means accepted, not yet delivered. For {0xffe3, 0x76}
// (left Control and v) the queue order is Control down, v down, v up, Control up, so the modifier
// is held around the key. With nothing in flight the first goes out at once and the other three
// follow on replies.
bool PortalKeyboard::typeChord(const std::vector<unsigned>& keysyms)
{
    if (m_state != State::Ready)
        return false;
    for (const unsigned keysym : keysyms)
        sendKey(keysym, true);
    for (auto it = keysyms.rbegin(); it != keysyms.rend(); ++it)
        sendKey(*it, false);
    return true;
}

void PortalKeyboard::sendKey(unsigned keysym, bool down)
{
    qCDebug(tracePortal, "key 0x%x %s", keysym, down ? "down" : "up");
    m_keys.push_back({keysym, down});
    sendNextKey();
}

// One key at a time, the next once the portal has answered for the one before: the portal handles
// its calls on several threads, so keys sent at once may reach the desktop in another order (a
// release before its press leaves the key held, and the editor repeats it).
void PortalKeyboard::sendNextKey()
{
    if (m_keyInFlight || m_keys.empty() || m_session.isEmpty())
        return;
    const auto [keysym, down] = m_keys.front();
    m_keys.pop_front();
    QDBusMessage message = QDBusMessage::createMethodCall(portal::Service, portal::DesktopPath, Interface,
                                                          QStringLiteral("NotifyKeyboardKeysym"));
    message.setArguments(
        {QVariant::fromValue(QDBusObjectPath(m_session)), QVariantMap(), int(keysym), uint(down ? 1 : 0)});
    // Set before the call is sent and cleared in its reply, this flag keeps a second sendKey from
    // overtaking the first.
    m_keyInFlight = true;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        // An error reply clears the flag as well, so one failed key does not block those behind
        // it.
        m_keyInFlight = false;
        sendNextKey();
    });
}
