#include "delivery/WindowEntry.h"

#include "delivery/Delivery.h"
#include "platform/VirtualKeys.h"
#include "settings/Settings.h"

namespace {

qint64 tickTime(quint64 tick)
{
    return qint64(tick) * TickMilliseconds;
}

} // namespace

WindowEntry::WindowEntry(Delivery& delivery, const Settings& settings)
    : m_delivery(delivery),
      m_engine(
          m_ticks, [&settings] { return settings.WindowEntryDelayTicks * TickMilliseconds; },
          [this](EntryEnd how) { end(how); })
{
}

void WindowEntry::notifyChange(const NumberEntry& before)
{
    const NumberEntry& now = m_engine.entry();
    const bool changed = before.phase != now.phase || before.firstDigit != now.firstDigit;
    if (changed && m_observer)
        m_observer(now);
}

// Resets before delivering: a clipboard box opened by the delivery runs further ticks and key
// presses, and an entry started meanwhile must survive the box.
void WindowEntry::end(EntryEnd how)
{
    const NumberEntry finished = m_engine.end();
    notifyChange(finished);
    if (how == EntryEnd::Deliver)
        m_delivery.DeliverEnteredNumber(finished.phase, finished.firstDigit, finished.secondDigit, false);
}

void WindowEntry::RunDeadline(quint64 tick)
{
    m_ticks.advanceTo(tickTime(tick));
}

bool WindowEntry::WindowEntryKeyDown(int virtualKey, quint64 tick)
{
    // The key counts on this tick, before the tick's own deadline runs.
    m_ticks.moveTo(tickTime(tick));
    const NumberEntry before = m_engine.entry();
    if (virtualKey == vk::Control) {
        // Also a held Ctrl's key repeat: each one restarts the entry and pushes its deadline.
        m_engine.start();
        notifyChange(before);
        return false;
    }
    if (virtualKey == vk::Insert)
        return false;
    const std::optional<EntryEnd> how = m_engine.keyDown(virtualKey);
    if (!how) {
        notifyChange(before);
        return false;
    }
    // A key that is no part of the number ends the entry and goes on to the control.
    end(*how == EntryEnd::Deliver ? EntryEnd::Deliver : EntryEnd::Cancel);
    return *how == EntryEnd::Deliver && virtualKey == vk::Return;
}
