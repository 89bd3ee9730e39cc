/*
 * Plays keys and window activations from memory. Key events gather in one history until
 * takeKeyEvents or releaseKeyboard empties it. An activation gets an id and waits in m_pending
 * until grant or end, reached from an event-loop timer or a test's call, takes it out and runs its
 * done. The timers hold ids rather than positions, so one that comes late finds no request and
 * does nothing.
 */
#include "platform/fake/FakeInputPlatform.h"

#include "platform/VirtualKeys.h"

#include <QTimer>

std::vector<KeyEvent> FakeInputPlatform::takeKeyEvents()
{
    std::vector<KeyEvent> events;
    events.swap(m_history);
    return events;
}

bool FakeInputPlatform::grabKeyboard()
{
    calls << QStringLiteral("grab keyboard");
    grabbed = !grabRefused;
    return grabbed;
}

std::vector<KeyEvent> FakeInputPlatform::releaseKeyboard()
{
    calls << QStringLiteral("release keyboard");
    grabbed = false;
    return takeKeyEvents(); // what a test typed meanwhile was typed while the keyboard was held
}

void FakeInputPlatform::replayKey(const KeyEvent& event)
{
    // Key 9 going down is recorded as "replay 0x09 down".
    calls << QStringLiteral("replay 0x%1 %2")
                 .arg(event.key, 2, 16, QLatin1Char('0'))
                 .arg(event.down ? "down" : "up");
}

void FakeInputPlatform::activate(WindowId window, int timeoutMs, ActivationDone done)
{
    calls << QStringLiteral("activate %1").arg(window);
    if (window == 0)
        return;
    const int id = m_nextId++;
    m_pending.push_back({id, window, std::move(done)});
    if (!holdActivations && !activationRefused)
        QTimer::singleShot(0, &m_context, [this, id] { grant(id); });
    // After activate(7, 500) the grant comes on the next turn, and the timer at 500 ms finds the
    // id gone. With a timeout of 0, a held or refused request waits until a test ends it or its
    // window closes.
    if (timeoutMs > 0)
        QTimer::singleShot(timeoutMs, &m_context, [this, id] { end(id, false); });
}

void FakeInputPlatform::grant(int id)
{
    for (const Pending& p : m_pending) {
        if (p.id == id) {
            if (windowExists(p.window))
                foreground = p.window;
            // The comparison is made before end erases the request p refers to; neither p nor the
            // loop may be used afterwards.
            end(id, foreground == p.window);
            return;
        }
    }
}

void FakeInputPlatform::end(int id, bool inFront)
{
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->id == id) {
            // Taken out before it runs: done may call activate, which changes m_pending and would
            // invalidate the iterator.
            const ActivationDone done = std::move(it->done);
            m_pending.erase(it);
            if (done)
                done(inFront);
            return;
        }
    }
}

std::vector<int> FakeInputPlatform::pendingIds() const
{
    std::vector<int> ids;
    for (const Pending& p : m_pending)
        ids.push_back(p.id);
    return ids;
}

void FakeInputPlatform::finishActivations()
{
    for (int id : pendingIds())
        grant(id);
}

void FakeInputPlatform::expireActivations()
{
    for (int id : pendingIds())
        end(id, false);
}

void FakeInputPlatform::closeWindow(WindowId window)
{
    windows.remove(window);
    if (foreground == window)
        foreground = 0;
    // As a window manager's answer, the news that the window is gone comes from the event loop.
    for (const Pending& p : m_pending) {
        if (p.window == window)
            QTimer::singleShot(0, &m_context, [this, id = p.id] { end(id, false); });
    }
}

void FakeInputPlatform::sendPasteKeys()
{
    calls << QStringLiteral("paste keys");
}

void FakeInputPlatform::sendCaretLeft(int presses)
{
    calls << QStringLiteral("caret left %1").arg(presses);
}

void FakeInputPlatform::press(int virtualKey)
{
    // The last value keeps the grab state at the moment of the press, whatever happens before the
    // event is taken.
    m_history.push_back({virtualKey, true, false, unsigned(virtualKey), 0, grabbed});
}

void FakeInputPlatform::release(int virtualKey)
{
    m_history.push_back({virtualKey, false, false, unsigned(virtualKey), 0, grabbed});
}

void FakeInputPlatform::tap(int virtualKey)
{
    press(virtualKey);
    release(virtualKey);
}

void FakeInputPlatform::repeat(int virtualKey)
{
    m_history.push_back({virtualKey, true, true, unsigned(virtualKey), 0, grabbed});
}

void FakeInputPlatform::click()
{
    m_history.push_back({vk::PointerButton, true, false, 0x1001, 0, grabbed});
}

void FakeInputPlatform::whenSelectionFetched(WindowId window, int timeoutMs, FetchDone done)
{
    calls << QStringLiteral("wait for fetch by %1").arg(window);
    (void)timeoutMs;
    m_fetchWaits.push_back(std::move(done));
}

void FakeInputPlatform::selectionFetched(bool fetched)
{
    std::vector<FetchDone> waits;
    // Swapped out first, so a wait that a done adds stays for the next call.
    waits.swap(m_fetchWaits);
    for (const FetchDone& done : waits)
        done(fetched);
}
