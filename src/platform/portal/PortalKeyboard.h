#pragma once

#include "platform/KeysymKeyboard.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <utility>

namespace portal {
struct Answer;
}

// The keyboard of the desktop's remote-desktop permission (the RemoteDesktop portal, offered by
// GNOME and KDE Plasma): its keys are keysyms, typed with the user's own layout, into whatever
// window has the focus. The desktop asks the user once; the permission is asked to persist, and
// the token it answers lets the next run have it without asking (a token is good for one run:
// each start hands out a new one).
class PortalKeyboard final : public QObject, public KeysymKeyboard {
    Q_OBJECT

public:
    enum class State {
        NotAsked,
        Asking,
        Ready,       // the keys can be sent
        Refused,     // the user or the desktop said no
        Unavailable, // no portal, or one without the permission
        Closed,      // the desktop ended the permission later
    };
    struct Outcome {
        State state = State::NotAsked;
        QString restoreToken; // for the next run; empty when the desktop keeps none
        // Granted sooner than anyone could answer a question: the desktop asked nobody.
        bool grantedAtOnce = false;
    };
    // Faster than a person reads and answers the desktop's question.
    static constexpr int AtOnceMilliseconds = 400;
    using Done = std::function<void(const Outcome&)>;

    explicit PortalKeyboard(QDBusConnection bus);
    ~PortalKeyboard() override;

    // Asks for the keyboard (`restoreToken`: the token an earlier run kept, or empty; `parentWindow`:
    // the window the desktop's question belongs to, as the portal names one, such as "x11:1a00007",
    // or empty). `done` runs once, from the event loop, when the desktop has answered.
    void start(const QString& restoreToken, const QString& parentWindow, Done done);
    State state() const { return m_state; }
    // Told when the desktop ends the permission later (the user stopped it in the desktop's
    // indicator, say): from then on the keyboard cannot type.
    void setClosedListener(std::function<void()> closed) { m_closed = std::move(closed); }

    PasteWay pasteWay() const override
    {
        return m_state == State::Ready ? PasteWay::RemoteDesktop : PasteWay::None;
    }
    // The keysyms go out in order, each as a press, then as releases in the opposite order.
    bool typeChord(const std::vector<unsigned>& keysyms) override;

private slots:
    void sessionClosed();

private:
    void createSession(const QString& restoreToken, const QString& parentWindow);
    void selectDevices(const QString& restoreToken, const QString& parentWindow);
    void startSession(const QString& parentWindow);
    bool endsHere(const portal::Answer& answer);
    void end(State state, const QString& restoreToken = {}, bool grantedAtOnce = false);
    void sendKey(unsigned keysym, bool down);
    void sendNextKey();

    QDBusConnection m_bus;
    State m_state = State::NotAsked;
    QString m_session;
    QElapsedTimer m_asking;                       // since the desktop was asked to start the session
    std::deque<std::pair<unsigned, bool>> m_keys; // keysym and press, still to be sent
    bool m_keyInFlight = false;                   // sent, not yet answered
    Done m_done;
    std::function<void()> m_closed;
};
