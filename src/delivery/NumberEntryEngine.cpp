/*
 * Turns key presses and one delay timer into the end of a number entry; m_entry holds its state,
 * and its phase decides what a digit, Enter or the expired delay means. Neither keyDown() nor the
 * timer closes the entry: both report how it ends, and the owner then calls end() to collect the
 * digits.
 */
#include "delivery/NumberEntryEngine.h"

#include "platform/MonotonicClock.h"
#include "platform/VirtualKeys.h"

NumberEntryEngine::NumberEntryEngine(MonotonicClock& clock, std::function<int()> delayMilliseconds,
                                     std::function<void(EntryEnd)> delayOver)
    : m_delayMilliseconds(std::move(delayMilliseconds)), m_delayOver(std::move(delayOver))
{
    m_delay = clock.createTimer([this] {
        if (running())
            m_delayOver(m_entry.phase == EntryPhase::AwaitSecondDigit ? EntryEnd::Deliver : EntryEnd::Cancel);
    });
}

// Defaulted here because the header only declares Timer, and unique_ptr needs the complete type to
// delete it.
NumberEntryEngine::~NumberEntryEngine() = default;

void NumberEntryEngine::start()
{
    m_entry.reset();
    m_entry.phase = EntryPhase::AwaitFirstDigit;
    m_delay->start(m_delayMilliseconds());
}

std::optional<EntryEnd> NumberEntryEngine::keyDown(int virtualKey)
{
    if (!running())
        return std::nullopt;
    if (virtualKey >= vk::Digit0 && virtualKey <= vk::Digit9) {
        const int digit = virtualKey - vk::Digit0;
        if (m_entry.phase == EntryPhase::AwaitFirstDigit) {
            m_entry.firstDigit = digit;
            m_entry.phase = EntryPhase::AwaitSecondDigit;
            m_delay->start(m_delayMilliseconds());
            return std::nullopt;
        }
        m_entry.secondDigit = digit;
        m_entry.phase = EntryPhase::TwoDigits;
        return EntryEnd::Deliver;
    }
    if (virtualKey == vk::Return && m_entry.phase == EntryPhase::AwaitSecondDigit)
        return EntryEnd::Deliver;
    if (virtualKey == vk::Escape)
        return EntryEnd::Cancel;
    return EntryEnd::OtherKey;
}

NumberEntry NumberEntryEngine::end()
{
    m_delay->stop();
    // Copied first: the reset clears the phase and digits the caller needs.
    const NumberEntry finished = m_entry;
    m_entry.reset();
    return finished;
}
