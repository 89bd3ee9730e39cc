#include "delivery/AltGrEntry.h"

#include "delivery/Delivery.h"
#include "delivery/Placeholders.h"
#include "platform/VirtualKeys.h"
#include "settings/Settings.h"
#include "texts/Reporter.h"
#include "texts/TextTables.h"

#include <algorithm>

namespace {

bool isModifier(int virtualKey)
{
    return virtualKey == vk::Control || virtualKey == vk::Menu || virtualKey == vk::AltGr;
}

bool isDigitPress(const KeyEvent& event)
{
    return event.down && !event.autoRepeat && event.virtualKey >= vk::Digit0 &&
           event.virtualKey <= vk::Digit9;
}

// Follows Ctrl, Alt and AltGr through one key event; true when this event ends a tap: AltGr, or
// Ctrl and Alt together, pressed and released again with no other key pressed meanwhile. A
// modifier that types a character (AltGr+Q, Ctrl+Alt+T) is therefore never a tap.
bool endsModifierTap(ModifierGesture& gesture, const KeyEvent& event)
{
    if (!isModifier(event.virtualKey)) {
        // A held key's repeats type characters too, with the modifier applied.
        if (event.down && !gesture.held.empty())
            gesture.otherKey = true;
        return false;
    }
    if (event.autoRepeat)
        return false;
    if (event.down) {
        if (gesture.held.empty())
            gesture = ModifierGesture{};
        if (std::find(gesture.held.begin(), gesture.held.end(), event.key) == gesture.held.end())
            gesture.held.push_back(event.key);
        gesture.ctrl = gesture.ctrl || event.virtualKey == vk::Control;
        gesture.alt = gesture.alt || event.virtualKey == vk::Menu;
        gesture.altGr = gesture.altGr || event.virtualKey == vk::AltGr;
        return false;
    }
    // The release of a key held since before we looked belongs to no gesture.
    const auto it = std::find(gesture.held.begin(), gesture.held.end(), event.key);
    if (it == gesture.held.end())
        return false;
    gesture.held.erase(it);
    return gesture.held.empty() && !gesture.otherKey && (gesture.altGr || (gesture.ctrl && gesture.alt));
}

} // namespace

void AltGrEntry::startEntry(quint64 tick, const EntryWindow& own)
{
    m_entry.reset();
    m_entry.phase = EntryPhase::AwaitFirstDigit;
    m_entry.startTick = tick;
    m_entry.deadline = tick + quint64(m_settings.AltGrDelayTicks);

    const WindowId foreground = m_input.focusedWindow();
    m_editorWindow = foreground != 0 && !m_input.isOwnWindow(foreground) ? foreground : 0;

    m_previousActiveWindow = foreground;
    m_input.activate(own.window);
    // Already in front: the entry runs on, but there is no focus to take or give back.
    if (m_previousActiveWindow == own.window)
        return;

    m_reporter.AppendInfoLine(m_texts.message(Msg::AltGrRecognized) +
                              MakeTimestamp(QStringLiteral("datetime"), QStringLiteral(" "),
                                            QStringLiteral("-"), QStringLiteral("."), m_clock));
    m_focusTaken = true;
    // A click on our own information list brings the window to the front, so the digits the
    // user types next land here and not in the editor.
    m_input.clickAt(own.clickPoint);
}

// Takes one key event into the entry: the tap that starts it, the digits that fill it.
void AltGrEntry::takeKeyEvent(const KeyEvent& event, quint64 tick, const EntryWindow& own)
{
    NumberEntry& entry = m_entry;
    const bool tapped = endsModifierTap(m_gesture, event);
    switch (entry.phase) {
    case EntryPhase::None:
        if (tapped)
            startEntry(tick, own);
        break;
    case EntryPhase::AwaitFirstDigit:
        if (isDigitPress(event)) {
            entry.firstDigit = event.virtualKey - vk::Digit0;
            entry.phase = EntryPhase::AwaitSecondDigit;
            entry.deadline = tick + quint64(m_settings.AltGrDelayTicks);
        }
        break;
    case EntryPhase::AwaitSecondDigit:
        if (isDigitPress(event)) {
            entry.secondDigit = event.virtualKey - vk::Digit0;
            entry.phase = EntryPhase::TwoDigits;
            // Nothing can change a complete number any more: deliver it on this very tick, unless
            // the entry began on it too (tap and digits typed between two ticks). Our window was
            // asked to the front and clicked a moment ago; the window manager is still taking
            // those in, and asking it for the editor now would race them and leave us in front.
            entry.deadline = std::max(tick, entry.startTick + 1);
        }
        break;
    case EntryPhase::TwoDigits:
        break;
    }
}

QString AltGrEntry::notPastedLine(bool editorGone) const
{
    return m_texts.notice(editorGone ? Notice::NotPastedEditorGone : Notice::NotPastedEditorNotInFront);
}

// Hands the focus back by asking the window manager to activate the editor, as a pager does.
// Nothing is clicked: a point on another program's frame may be its close button. The paste
// then waits until the editor is in front.
void AltGrEntry::giveFocusBack(EntryPhase phase)
{
    m_focusTaken = false;
    const WindowId editor = m_editorWindow;
    const bool editorThere = editor != 0 && m_input.windowExists(editor);
    const bool pastes = phase == EntryPhase::AwaitSecondDigit || phase == EntryPhase::TwoDigits;
    if (editorThere && pastes) {
        m_pasteTarget = editor;
        m_input.activate(editor, ActivationWaitMilliseconds,
                         [this, editor](bool inFront) { editorActivated(editor, inFront); });
        return;
    }
    const WindowId back = editorThere ? editor : m_previousActiveWindow;
    if (back != 0)
        m_input.activate(back);
    // A rejected number still pastes: the editor then receives what the clipboard held. A paste
    // with no editor to go to would land in whatever happens to be in front.
    if (pastes)
        m_reporter.AppendInfoLine(notPastedLine(true));
}

// Sends the paste keys once the editor is in front; a wait that ended otherwise says why.
void AltGrEntry::editorActivated(WindowId editor, bool inFront)
{
    // Dropped meanwhile (the option switched off) or overtaken by a later entry's paste.
    if (m_pasteTarget != editor)
        return;
    m_pasteTarget = 0;
    if (inFront)
        m_input.sendPasteKeys();
    else
        m_reporter.AppendInfoLine(notPastedLine(!m_input.windowExists(editor)));
}

void AltGrEntry::deadlineStep(quint64 tick)
{
    if (tick != m_entry.deadline)
        return;
    // Reset before delivering: a clipboard box opened by the delivery runs further ticks, and an
    // entry started while it is open must survive the box rather than be taken for this one.
    const NumberEntry finished = m_entry;
    m_entry.reset();
    // The text goes to the PRIMARY selection too: some editors paste that on Shift+Insert.
    m_delivery.DeliverEnteredNumber(finished.phase, finished.firstDigit, finished.secondDigit,
                                    /*slot51Unexpanded*/ true, ClipboardTarget::ClipboardAndSelection);
    // An entry started while a box was open owns the focus now.
    if (m_focusTaken && m_entry.phase == EntryPhase::None)
        giveFocusBack(finished.phase);
}

QString AltGrEntry::unavailableLine() const
{
    const UnavailableReason reason = m_input.unavailableReason();
    switch (reason.why) {
    case Unavailability::NoX11Display:
        return m_texts.notice(Notice::NoX11Display);
    case Unavailability::WaylandWithoutX:
        return m_texts.notice(Notice::WaylandWithoutX);
    case Unavailability::DisplayCannotBeOpened:
        return m_texts.notice(Notice::DisplayCannotBeOpened).arg(reason.detail);
    case Unavailability::DisplayLacksXTest:
        return m_texts.notice(Notice::DisplayLacksXTest);
    case Unavailability::NotX11:
        return m_texts.notice(Notice::NotX11).arg(reason.detail);
    case Unavailability::None:
    case Unavailability::Unknown:
        break;
    }
    return m_texts.notice(Notice::AltGrUnavailable);
}

void AltGrEntry::RunAltGrSteps(quint64 tick, const EntryWindow& own)
{
    // Without global keys no entry can start, so there is nothing to deliver or paste.
    if (!m_input.available())
        return;
    // Every key event since the previous tick, in the order typed: a tap or a digit between two
    // ticks counts as much as one that is still down.
    for (const KeyEvent& event : m_input.takeKeyEvents())
        takeKeyEvent(event, tick, own);
    deadlineStep(tick);
}

void AltGrEntry::AltGrOptionChanged(bool on)
{
    if (on) {
        if (!m_input.available())
            m_reporter.AppendInfoLine(unavailableLine());
        // Keys typed while the option was off start nothing now.
        m_input.takeKeyEvents();
        m_gesture = ModifierGesture{};
        return;
    }

    // An entry left standing while the option is off could miss its deadline for good and
    // block AltGr from then on; end it now, drop a waiting paste and hand back a taken focus.
    m_entry.reset();
    m_pasteTarget = 0;
    if (m_focusTaken) {
        m_focusTaken = false;
        m_input.activate(m_editorWindow != 0 ? m_editorWindow : m_previousActiveWindow);
    }
}
