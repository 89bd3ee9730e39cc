#include "delivery/OwnWindowEntry.h"

#include "delivery/Delivery.h"
#include "platform/VirtualKeys.h"
#include "settings/Settings.h"
#include "texts/Reporter.h"
#include "texts/TextTables.h"

OwnWindowEntry::OwnWindowEntry(InputPlatform& input, Delivery& delivery, Reporter& reporter,
                               const TextTables& texts, const Settings& settings)
    : m_input(input), m_delivery(delivery), m_reporter(reporter), m_texts(texts), m_settings(settings)
{
    m_delay.setSingleShot(true);
    QObject::connect(&m_delay, &QTimer::timeout,
                     [this] { finish(m_entry.phase == EntryPhase::AwaitSecondDigit); });
    m_focusWait.setInterval(FocusPollMilliseconds);
    QObject::connect(&m_focusWait, &QTimer::timeout, [this] { lookForEditor(); });
    m_closing.setSingleShot(true);
    m_closing.setInterval(SelectionHandOverMilliseconds);
    QObject::connect(&m_closing, &QTimer::timeout, [this] {
        changed();
        m_focusDeadline.setRemainingTime(FocusWaitMilliseconds);
        m_focusWait.start();
    });
}

void OwnWindowEntry::Start()
{
    // A paste still waiting belongs to the entry before: this one is the user's latest wish.
    m_focusWait.stop();
    m_closing.stop();
    m_entry.reset();
    m_entry.phase = EntryPhase::AwaitFirstDigit;
    m_delay.start(m_settings.AltGrDelayTicks * TickMilliseconds);
    changed();
}

void OwnWindowEntry::KeyDown(int virtualKey)
{
    if (!running())
        return;
    if (virtualKey == vk::Shift || virtualKey == vk::Control || virtualKey == vk::Menu ||
        virtualKey == vk::AltGr)
        return;
    if (virtualKey >= vk::Digit0 && virtualKey <= vk::Digit9) {
        const int digit = virtualKey - vk::Digit0;
        if (m_entry.phase == EntryPhase::AwaitFirstDigit) {
            m_entry.firstDigit = digit;
            m_entry.phase = EntryPhase::AwaitSecondDigit;
            m_delay.start(m_settings.AltGrDelayTicks * TickMilliseconds);
            changed();
            return;
        }
        m_entry.secondDigit = digit;
        m_entry.phase = EntryPhase::TwoDigits;
        finish(true);
        return;
    }
    // Enter after one digit delivers it; Enter before any, Escape and every other key cancel.
    finish(virtualKey == vk::Return && m_entry.phase == EntryPhase::AwaitSecondDigit);
}

void OwnWindowEntry::FocusLost()
{
    if (running())
        finish(false);
}

void OwnWindowEntry::finish(bool deliver)
{
    m_delay.stop();
    const NumberEntry finished = m_entry;
    m_entry.reset();
    // The snippet goes on the clipboard while the entry window still has the focus: XWayland
    // passes a selection on to native programs only from the window in front.
    const bool delivered = deliver && m_delivery.DeliverEnteredNumber(
                                          finished.phase, finished.firstDigit, finished.secondDigit,
                                          /*slot51Unexpanded*/ true, ClipboardTarget::ClipboardAndSelection,
                                          /*zeroNeedsSelection*/ true);
    if (!delivered) {
        changed(); // the window closes: the desktop gives the focus back to the editor
        return;
    }
    if (m_input.pasteWay() == PasteWay::None) {
        changed();
        m_reporter.AppendInfoLine(m_texts.notice(Notice::SnippetOnClipboardOnly));
        return;
    }
    // The window closes once the compositor has taken the selection over, then the paste waits
    // for the focus to be back in the editor.
    m_closing.start();
}

// The paste keys go to whatever has the focus: only once it is no window of ours, and not while
// the window manager hands the focus over to an X11 window (the keys would reach no window). X11
// paste keys reach only a window XWayland knows: a focus it cannot name is a native program's.
void OwnWindowEntry::lookForEditor()
{
    const WindowId focused = m_input.focusedWindow();
    const bool reachable = focused != 0
                               ? !m_input.isOwnWindow(focused)
                               : m_input.pasteWay() != PasteWay::X11Keys && !m_input.focusInTransit();
    if (reachable) {
        m_focusWait.stop();
        m_input.sendPasteKeys();
        return;
    }
    // Timed by the clock: a busy event loop looks less often than asked.
    if (m_focusDeadline.hasExpired()) {
        m_focusWait.stop();
        // The focus is back with a native program that X11 paste keys cannot reach, or it is not
        // back at all.
        const bool nativeProgram = focused == 0 && !m_input.focusInTransit();
        m_reporter.AppendInfoLine(m_texts.notice(nativeProgram ? Notice::SnippetOnClipboardOnly
                                                               : Notice::FocusNotBackSnippetOnClipboard));
    }
}

void OwnWindowEntry::changed()
{
    if (m_observer)
        m_observer(m_entry);
}
