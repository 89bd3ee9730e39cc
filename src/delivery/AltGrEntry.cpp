#include "delivery/AltGrEntry.h"

#include "delivery/Delivery.h"
#include "delivery/Placeholders.h"
#include "platform/VirtualKeys.h"
#include "settings/Settings.h"
#include "texts/Reporter.h"
#include "texts/TextTables.h"

#include <algorithm>
#include <optional>

namespace {

bool isModifier(int virtualKey)
{
    return virtualKey == vk::Control || virtualKey == vk::Menu || virtualKey == vk::AltGr;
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

bool isEntryModifier(int virtualKey)
{
    return isModifier(virtualKey) || virtualKey == vk::Shift;
}

} // namespace

AltGrEntry::AltGrEntry(InputPlatform& input, Delivery& delivery, Reporter& reporter, const TextTables& texts,
                       const Settings& settings, const Clock& clock)
    : m_input(input), m_delivery(delivery), m_reporter(reporter), m_texts(texts), m_settings(settings),
      m_clock(clock)
{
    m_input.setKeyListener([this] { KeysArrived(); });
}

AltGrEntry::~AltGrEntry()
{
    m_input.setKeyListener({});
}

void AltGrEntry::setRunning(bool running)
{
    if (m_runningObserver)
        m_runningObserver(running);
}

void AltGrEntry::StartEntryNow()
{
    // Still holding the keyboard for keys of the last entry: those go on first.
    if (m_input.available() && !entryRunning() && !m_draining)
        startEntry();
}

void AltGrEntry::startEntry()
{
    m_entry.reset();
    m_entry.phase = EntryPhase::AwaitFirstDigit;
    m_entry.startTick = m_tick;
    m_entry.deadline = m_tick + quint64(m_settings.AltGrDelayTicks);
    m_passOn.clear();
    m_heldModifiers.clear();

    const WindowId focused = m_input.focusedWindow();
    // Our own window in front: the digits are typed into it, there is nothing to take or give back.
    if (focused != 0 && focused == m_ownWindow) {
        m_editor = 0;
        m_hold = Hold::None;
        setRunning(true);
        return;
    }
    m_editor = focused != 0 && !m_input.isOwnWindow(focused) ? focused : 0;
    m_reporter.AppendInfoLine(m_texts.message(Msg::AltGrRecognized) +
                              MakeTimestamp(QStringLiteral("datetime"), QStringLiteral(" "),
                                            QStringLiteral("-"), QStringLiteral("."), m_clock));
    if (m_input.grabKeyboard()) {
        m_hold = Hold::Grab;
    } else {
        // Somebody else holds the keyboard (an open menu): take the focus the way a pager does.
        m_hold = Hold::Focus;
        m_previousActive = focused;
        m_input.activate(m_ownWindow);
    }
    setRunning(true);
}

// One key of a running entry; answers how it ends the entry, if it does.
std::optional<AltGrEntry::End> AltGrEntry::takeEntryKey(const KeyEvent& event)
{
    if (event.virtualKey == vk::PointerButton)
        return End::Cancel;
    if (isEntryModifier(event.virtualKey) && !event.autoRepeat) {
        // Held modifiers go on with a key passed on: Shift and a letter are a capital.
        const auto it = std::find_if(m_heldModifiers.begin(), m_heldModifiers.end(),
                                     [&event](const KeyEvent& held) { return held.key == event.key; });
        if (event.down && it == m_heldModifiers.end())
            m_heldModifiers.push_back(event);
        else if (!event.down && it != m_heldModifiers.end())
            m_heldModifiers.erase(it);
        return std::nullopt;
    }
    if (!event.down || event.autoRepeat)
        return std::nullopt;
    NumberEntry& entry = m_entry;
    if (event.virtualKey == vk::Escape)
        return End::Cancel;
    if (event.virtualKey == vk::Return) {
        if (entry.phase == EntryPhase::AwaitSecondDigit)
            return End::Deliver;
        if (entry.phase == EntryPhase::TwoDigits)
            return std::nullopt;
        passOnFrom(event); // no number yet: Enter was meant for the editor
        return End::PassOn;
    }
    if (event.virtualKey >= vk::Digit0 && event.virtualKey <= vk::Digit9) {
        const int digit = event.virtualKey - vk::Digit0;
        switch (entry.phase) {
        case EntryPhase::AwaitFirstDigit:
            entry.firstDigit = digit;
            entry.phase = EntryPhase::AwaitSecondDigit;
            entry.deadline = m_tick + quint64(m_settings.AltGrDelayTicks);
            return std::nullopt;
        case EntryPhase::AwaitSecondDigit:
            entry.secondDigit = digit;
            entry.phase = EntryPhase::TwoDigits;
            // With the focus taken on this very tick, the window manager is still bringing our
            // window forward: asking it for the editor now would race that. Done on the next tick.
            if (m_hold == Hold::Focus && m_tick < entry.startTick + 1) {
                entry.deadline = entry.startTick + 1;
                return std::nullopt;
            }
            return End::Deliver;
        case EntryPhase::None:
        case EntryPhase::TwoDigits:
            return std::nullopt;
        }
    }
    passOnFrom(event);
    return End::PassOn;
}

void AltGrEntry::passOnFrom(const KeyEvent& event)
{
    m_passOn = m_heldModifiers;
    m_passOn.push_back(event);
}

void AltGrEntry::takeEvents(std::vector<KeyEvent> events)
{
    for (size_t i = 0; i < events.size(); ++i) {
        const KeyEvent& event = events[i];
        if (m_draining) {
            // Still held for the keys passed on: whatever comes is theirs.
            m_passOn.push_back(event);
            if (!passedOnKeyDown())
                finishDraining();
            continue;
        }
        if (!entryRunning()) {
            if (endsModifierTap(m_gesture, event) && m_settings.AltGrOption)
                startEntry();
            continue;
        }
        const std::optional<End> end = takeEntryKey(event);
        if (!end)
            continue;
        // What follows in this batch was typed while the keyboard was held: it goes on too.
        m_passOn.insert(m_passOn.end(), events.begin() + qsizetype(i) + 1, events.end());
        endEntry(*end);
        return;
    }
}

void AltGrEntry::endEntry(End how)
{
    // Reset first: a clipboard box opened by the delivery runs further ticks and keys, and an
    // entry started while it is open must survive the box rather than be taken for this one.
    const NumberEntry finished = m_entry;
    m_entry.reset();
    const Hold hold = m_hold;
    m_hold = Hold::None;
    setRunning(false);

    // The text goes to the PRIMARY selection too: some editors paste that on Shift+Insert.
    const bool delivered =
        how == End::Deliver &&
        m_delivery.DeliverEnteredNumber(finished.phase, finished.firstDigit, finished.secondDigit,
                                        /*slot51Unexpanded*/ true, ClipboardTarget::ClipboardAndSelection,
                                        /*zeroNeedsSelection*/ true);
    // An entry started while a box was open owns the keyboard now.
    if (entryRunning())
        return;
    switch (hold) {
    case Hold::Grab:
        // A key still down when it is sent again would count as held, not as typed: the
        // keyboard stays taken until every key passed on is up, then they all go on, in order.
        m_draining = true;
        m_drainPaste = delivered;
        m_drainUntil = m_tick + DrainTicks;
        if (!passedOnKeyDown())
            finishDraining();
        break;
    case Hold::Focus:
        giveFocusBack(delivered);
        break;
    case Hold::None:
        m_passOn.clear(); // our own window had the keys
        break;
    }
}

void AltGrEntry::pasteIntoEditor()
{
    const WindowId editor = m_editor;
    if (editor != 0 && m_input.focusedWindow() == editor) {
        m_input.sendPasteKeys();
        return;
    }
    // Pasted into whatever has the focus now, the snippet would land where nobody asked for it.
    if (editor == 0 || !m_input.windowExists(editor))
        m_reporter.AppendInfoLine(m_texts.notice(Notice::NotPastedEditorGone));
    else
        m_reporter.AppendInfoLine(m_texts.notice(Notice::NotPastedFocusMoved));
}

bool AltGrEntry::passedOnKeyDown() const
{
    std::vector<unsigned> down;
    for (const KeyEvent& event : m_passOn) {
        if (event.virtualKey == vk::PointerButton || event.autoRepeat)
            continue;
        const auto it = std::find(down.begin(), down.end(), event.key);
        if (event.down && it == down.end())
            down.push_back(event.key);
        else if (!event.down && it != down.end())
            down.erase(it);
    }
    return !down.empty();
}

void AltGrEntry::finishDraining()
{
    m_draining = false;
    const std::vector<KeyEvent> held = m_input.releaseKeyboard();
    m_passOn.insert(m_passOn.end(), held.begin(), held.end());
    if (m_drainPaste)
        pasteIntoEditor();
    replayPassedOnKeys();
}

void AltGrEntry::replayPassedOnKeys()
{
    // A release goes on only with its press: the entry's own keys (the digits, Escape) end their
    // press in the entry, and the editor never saw them go down.
    std::vector<unsigned> down;
    for (const KeyEvent& event : m_passOn) {
        if (event.virtualKey == vk::PointerButton || event.autoRepeat)
            continue;
        const auto it = std::find(down.begin(), down.end(), event.key);
        if (event.down) {
            if (it == down.end())
                down.push_back(event.key);
        } else {
            if (it == down.end())
                continue;
            down.erase(it);
        }
        m_input.replayKey(event);
    }
    m_passOn.clear();
}

// Hands the focus back by asking the window manager to activate the editor, as a pager does.
// The paste and the keys passed on wait until the editor is in front.
void AltGrEntry::giveFocusBack(bool paste)
{
    const WindowId editor = m_editor;
    const bool editorThere = editor != 0 && m_input.windowExists(editor);
    if (editorThere && (paste || !m_passOn.empty())) {
        m_pasteTarget = editor;
        m_pasteWanted = paste;
        m_input.activate(editor, ActivationWaitMilliseconds,
                         [this, editor](bool inFront) { editorActivated(editor, inFront); });
        return;
    }
    const WindowId back = editorThere ? editor : m_previousActive;
    if (back != 0)
        m_input.activate(back);
    m_passOn.clear();
    if (paste)
        m_reporter.AppendInfoLine(m_texts.notice(Notice::NotPastedEditorGone));
}

void AltGrEntry::editorActivated(WindowId editor, bool inFront)
{
    // Dropped meanwhile (the option switched off) or overtaken by a later entry.
    if (m_pasteTarget != editor)
        return;
    m_pasteTarget = 0;
    if (!inFront) {
        m_passOn.clear();
        if (m_pasteWanted)
            m_reporter.AppendInfoLine(m_texts.notice(m_input.windowExists(editor)
                                                         ? Notice::NotPastedEditorNotInFront
                                                         : Notice::NotPastedEditorGone));
        return;
    }
    if (m_pasteWanted)
        m_input.sendPasteKeys();
    replayPassedOnKeys();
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

void AltGrEntry::KeysArrived()
{
    if ((m_settings.AltGrOption || entryRunning() || m_draining) && m_input.available())
        takeEvents(m_input.takeKeyEvents());
}

void AltGrEntry::RunAltGrSteps(quint64 tick, WindowId ownWindow)
{
    m_tick = tick;
    m_ownWindow = ownWindow;
    // Without global keys no entry can start, so there is nothing to deliver or paste.
    if (!m_input.available())
        return;
    // Keys the platform did not tell about (a backend that only polls) count as much.
    takeEvents(m_input.takeKeyEvents());
    // A key held down for long (its repeats are not passed on) lets the keyboard go after a while.
    if (m_draining && tick >= m_drainUntil)
        finishDraining();
    if (!entryRunning())
        return;
    if (tick >= m_entry.deadline)
        endEntry(m_entry.phase == EntryPhase::AwaitFirstDigit ? End::Cancel : End::Deliver);
    else if (m_hold == Hold::Grab && m_editor != 0 && m_input.focusedWindow() != m_editor)
        endEntry(End::Cancel); // the user went elsewhere: the number is not for that window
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
    // An entry left standing while the option is off would hold the keyboard or the focus: end
    // it now, give both back and drop a waiting paste.
    m_pasteTarget = 0;
    if (m_draining) {
        m_drainPaste = false;
        finishDraining();
    }
    if (!entryRunning())
        return;
    m_entry.reset();
    const Hold hold = m_hold;
    m_hold = Hold::None;
    m_passOn.clear();
    setRunning(false);
    if (hold == Hold::Grab)
        m_input.releaseKeyboard();
    else if (hold == Hold::Focus)
        m_input.activate(m_editor != 0 ? m_editor : m_previousActive);
}
