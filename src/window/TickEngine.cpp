#include "window/TickEngine.h"

#include "delivery/AltGrEntry.h"
#include "delivery/WindowEntry.h"
#include "settings/Settings.h"
#include "texts/Reporter.h"
#include "texts/TextTables.h"
#include "window/DialogState.h"
#include "window/Hover.h"

namespace {

constexpr Rgb LampActive{0, 255, 0};
constexpr Rgb LampIdle{229, 229, 229};
constexpr Rgb LampEntry{255, 191, 0}; // an entry runs: the keys typed now are the number

} // namespace

TickEngine::TickEngine(DialogState& dialog, Reporter& reporter, const TextTables& texts,
                       const Settings& settings, WindowEntry& windowEntry, AltGrEntry& altGrEntry)
    : m_dialog(dialog), m_reporter(reporter), m_texts(texts), m_settings(settings),
      m_windowEntry(windowEntry), m_altGrEntry(altGrEntry)
{
    // The lamp shows a waiting entry at once, however the focus stands.
    m_altGrEntry.setRunningObserver([this](bool) { showEntry(); });
    m_windowEntry.setChangeObserver([this](const NumberEntry&) { showEntry(); });
}

bool TickEngine::entryWaits() const
{
    return m_altGrEntry.entryRunning() || m_windowEntry.waiting();
}

void TickEngine::showEntry()
{
    DialogView* view = m_dialog.view;
    if (!view)
        return;
    const NumberEntry& entry = m_windowEntry.entry();
    view->paintLamp(entryWaits() ? LampEntry : m_lamp == LampState::Active ? LampActive : LampIdle);
    view->showLampText(entry.phase == EntryPhase::AwaitSecondDigit ? QString::number(entry.firstDigit)
                                                                   : QString());
}

// The lamp changes colour only after the new situation has held on two consecutive ticks.
void TickEngine::updateLamp()
{
    DialogView* view = m_dialog.view;
    const bool inFront = view && view->isActiveWindow();
    // While an entry runs the lamp shows it; the state goes on being followed underneath.
    const bool paint = view && !entryWaits();
    switch (m_lamp) {
    case LampState::Idle:
        if (inFront)
            m_lamp = LampState::TurningActive;
        break;
    case LampState::TurningActive:
        if (inFront && paint)
            view->paintLamp(LampActive);
        m_lamp = inFront ? LampState::Active : LampState::Idle;
        break;
    case LampState::TurningIdle:
        if (!inFront && paint)
            view->paintLamp(LampIdle);
        m_lamp = inFront ? LampState::Active : LampState::Idle;
        break;
    case LampState::Active:
        if (!inFront)
            m_lamp = LampState::TurningIdle;
        break;
    }
}

void TickEngine::firstTick()
{
    const int code = m_dialog.startPositionCode;
    if (code == 1 || code == 2)
        m_reporter.showOk(m_texts.message(Msg::StartXCorrected));
    else if (code == 3 || code == 4)
        m_reporter.showOk(m_texts.message(Msg::StartYCorrected));
    // Ticks that ran while the box was open saw a count above 1 and installed nothing.
    if (m_dialog.view && !m_mouseHookInstalled) {
        m_dialog.view->installMouseHook();
        m_mouseHookInstalled = true;
    }
}

void TickEngine::RunTick()
{
    ++m_tickCount;
    // A box opened below runs further ticks before it returns; this tick keeps its own number.
    const quint64 tick = m_tickCount;
    updateLamp();
    if (tick == 1)
        firstTick();
    // Asking where the pointer is costs a round trip to the display: skip it once tracking
    // has stopped, which is where an idle program spends its ticks.
    if (m_dialog.view && m_dialog.pointerOverButton > -2)
        HoverCleanUp(m_dialog, m_dialog.view->cursorPos());
    if (m_settings.AltGrOption || m_altGrEntry.entryRunning())
        m_altGrEntry.RunAltGrSteps(tick, m_dialog.mainWindow);
    m_windowEntry.RunDeadline(m_tickCount);
}

bool TickEngine::WindowEntryKeyDown(int virtualKey)
{
    return m_windowEntry.WindowEntryKeyDown(virtualKey, m_tickCount);
}
