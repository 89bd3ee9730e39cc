#include "platform/windows/WindowsInputPlatform.h"

#include "platform/Trace.h"
#include "platform/UnavailableInputPlatform.h"
#include "platform/VirtualKeys.h"
#include "platform/windows/WindowsKeys.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <cwchar>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// How the keys right after a tap are kept from the editor, though the entry (on the GUI thread)
// learns of the tap only a moment later:
// 1. The hook recognises the tap itself (HookGate). If an entry may start (setTapMayStartEntry, the
//    "AltGr" option; until that is set, the history being read) and a window of another program
//    is in front, the tap's last release starts a
//    provisional hold in the same hook call: from the very next key on, keys are kept and queued
//    as held. There is no window in which a digit reaches the editor.
// 2. The entry takes the tap from the history and calls grabKeyboard at once, in the same call:
//    the hold is confirmed and its keys are the entry's (they are in the history, marked held).
// 3. If the entry does not confirm (no entry starts: our own window in front, an entry or its
//    hand-back still running, the option switched off meanwhile), the hold is given back: a zero
//    timer set when the tap left the history, or, if nobody takes it, a short timer set when the
//    listener was told, types the kept keys into the focused window in order (tagged), then keys go
//    through again. Keys typed during that replay are kept and replayed too, so the order holds.
// The hook never waits for the GUI: it takes one short mutex, queues and posts. Sending happens on
// the GUI thread without that mutex, as the hook sees the keys we send (and passes them at once).
namespace {

// dwExtraInfo of every key this program sends: the hook lets those through unseen.
constexpr ULONG_PTR OwnInputTag = 0x51B0C5A1;
constexpr size_t HistoryLimit = 1024;
// A provisional hold nobody took the tap of ends after this long.
constexpr int UnclaimedHoldMilliseconds = 250;
constexpr int ActivationPollMilliseconds = 10;
// Without setTapMayStartEntry: a history read this recently is watched for taps (three ticks).
constexpr DWORD ReadingMilliseconds = 1500;
// Keys typed while kept keys are being sent: looked for this often before the keyboard goes.
constexpr int HandBackRounds = 8;

constexpr unsigned WinShiftScan = 0x2A;
constexpr unsigned WinInsertScan = 0x52;
constexpr unsigned WinLeftScan = 0x4B;

HWND toHwnd(WindowId window)
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

WindowId toWindowId(HWND hwnd)
{
    return static_cast<WindowId>(reinterpret_cast<std::uintptr_t>(hwnd));
}

bool runsUnderWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Under Wine, AltGr of the X11 layout is a spare OEM virtual key that Wine names after its keysym.
bool isWineAltGr(const HookKey& key)
{
    if (key.virtualKey < 0xBA || key.virtualKey > 0xF5)
        return false;
    wchar_t name[32] = {};
    const LONG lParam = LONG(((key.scanCode & 0xFF) << 16) | (key.extended ? (1u << 24) : 0u));
    const int length = GetKeyNameTextW(lParam, name, 32);
    return (length == 16 && std::wcscmp(name, L"ISO_Level3_Shift") == 0) ||
           (length == 11 && std::wcscmp(name, L"Mode_switch") == 0);
}

bool ownedByThisProcess(HWND hwnd)
{
    DWORD pid = 0;
    return hwnd != nullptr && GetWindowThreadProcessId(hwnd, &pid) != 0 && pid == GetCurrentProcessId();
}

void sendKeys(const std::vector<SentKey>& keys)
{
    if (keys.empty())
        return;
    std::vector<INPUT> inputs(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        const SentKey& key = keys[i];
        INPUT& input = inputs[i];
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = static_cast<WORD>(key.virtualKey);
        input.ki.wScan = static_cast<WORD>(
            key.scanCode != 0 ? key.scanCode : MapVirtualKeyW(key.virtualKey, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = (key.up ? KEYEVENTF_KEYUP : 0) | (key.extended ? KEYEVENTF_EXTENDEDKEY : 0);
        input.ki.time = 0;
        input.ki.dwExtraInfo = OwnInputTag;
    }
    const UINT sent = SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
    if (sent != inputs.size())
        qCDebug(traceWindows, "SendInput sent %u of %zu keys (error %lu)", sent, inputs.size(),
                GetLastError());
}

void sendEvents(const std::vector<KeyEvent>& events)
{
    std::vector<SentKey> keys;
    for (const KeyEvent& event : events) {
        const std::vector<SentKey> one = sentKeys(event);
        keys.insert(keys.end(), one.begin(), one.end());
    }
    sendKeys(keys);
}

void sendShiftInsert()
{
    sendKeys({{VK_LSHIFT, WinShiftScan, false, false},
              {VK_INSERT, WinInsertScan, true, false},
              {VK_INSERT, WinInsertScan, true, true},
              {VK_LSHIFT, WinShiftScan, false, true}});
}

} // namespace

struct WindowsInputPlatform::State {
    // Hook thread and GUI thread: under `mutex`.
    std::mutex mutex;
    struct Queued {
        std::uint64_t serial;
        KeyEvent event;
    };
    std::deque<Queued> history;
    std::uint64_t nextSerial = 1;
    WindowsKeyTranslator translator{runsUnderWine() ? isWineAltGr : std::function<bool(const HookKey&)>{}};
    HookGate gate;
    std::vector<KeyEvent> provisionalKeys; // kept since a provisional hold started, for its giving back
    std::uint64_t holdTapSerial = 0;       // the tap that started the provisional hold
    bool holdTapTaken = false;             // and whether the history has handed it out

    // 1 or 0 as the program said; -1 until it says: then an entry may start while the history is
    // being read (the entry reads it on every tick while it watches for taps).
    std::atomic<int> tapMayStart{-1};
    std::atomic<DWORD> lastRead{0};
    std::atomic<bool> notifyPending{false};

    // GUI thread only.
    QObject receiver;
    std::function<void()> listener;

    std::thread thread;
    DWORD threadId = 0;

    bool onKeyboard(const KBDLLHOOKSTRUCT& raw);
    void onMouse(WPARAM message, const MSLLHOOKSTRUCT& raw);
    void queue(const KeyEvent& event); // under the mutex
    void notify();
    void dispatch();
    void endUnconfirmedHold(std::uint64_t tapSerial);
    // Sends the paste keys if asked, then `keys` as typed, then whatever the hook keeps meanwhile,
    // then lets keys through again.
    void giveBack(const std::vector<KeyEvent>& keys, bool paste);
    bool run();
    void stop();
};

namespace {

// The hooks are process-wide callbacks without a context pointer.
std::atomic<WindowsInputPlatform::State*> hookState{nullptr};

LRESULT CALLBACK keyboardHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION) {
        const auto* raw = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        const bool ours = (raw->flags & LLKHF_INJECTED) != 0 && raw->dwExtraInfo == OwnInputTag;
        WindowsInputPlatform::State* state = hookState.load();
        if (!ours && state != nullptr && state->onKeyboard(*raw))
            return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK mouseHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && wParam != WM_MOUSEMOVE) {
        const auto* raw = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
        WindowsInputPlatform::State* state = hookState.load();
        if (state != nullptr && raw->dwExtraInfo != OwnInputTag)
            state->onMouse(wParam, *raw);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

void WindowsInputPlatform::State::queue(const KeyEvent& event)
{
    history.push_back({nextSerial++, event});
    if (history.size() > HistoryLimit)
        history.pop_front();
}

bool WindowsInputPlatform::State::onKeyboard(const KBDLLHOOKSTRUCT& raw)
{
    HookKey key;
    key.virtualKey = raw.vkCode;
    key.scanCode = raw.scanCode;
    key.extended = (raw.flags & LLKHF_EXTENDED) != 0;
    key.up = (raw.flags & LLKHF_UP) != 0;
    key.time = raw.time;
    bool swallow = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        HookEvent event = translator.translate(key);
        const HookGate::Decision decision = gate.onKey(event, [this] {
            const int said = tapMayStart.load();
            const bool may = said >= 0 ? said == 1 : GetTickCount() - lastRead.load() < ReadingMilliseconds;
            return may && !ownedByThisProcess(GetForegroundWindow());
        });
        swallow = decision.swallow;
        event.event.held = decision.held;
        if (decision.startedHold) {
            holdTapSerial = nextSerial;
            holdTapTaken = false;
            provisionalKeys.clear();
        }
        if (event.reported) {
            queue(event.event);
            if (decision.held && gate.hold() == HookGate::Hold::Provisional)
                provisionalKeys.push_back(event.event);
        }
    }
    notify();
    return swallow;
}

void WindowsInputPlatform::State::onMouse(WPARAM message, const MSLLHOOKSTRUCT& raw)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        break;
    default:
        return;
    }
    KeyEvent event;
    event.virtualKey = vk::PointerButton;
    event.down = true;
    event.key = unsigned(message); // no release pairs with it
    event.time = raw.time;
    {
        std::lock_guard<std::mutex> lock(mutex);
        queue(event);
    }
    notify();
}

void WindowsInputPlatform::State::notify()
{
    // One queued call at a time: the listener takes everything that arrived meanwhile.
    if (notifyPending.exchange(true))
        return;
    QMetaObject::invokeMethod(
        &receiver, [this] { dispatch(); }, Qt::QueuedConnection);
}

void WindowsInputPlatform::State::dispatch()
{
    notifyPending = false;
    if (listener)
        listener();
    std::uint64_t unclaimed = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (gate.hold() == HookGate::Hold::Provisional && !holdTapTaken)
            unclaimed = holdTapSerial;
    }
    if (unclaimed != 0)
        QTimer::singleShot(UnclaimedHoldMilliseconds, &receiver,
                           [this, unclaimed] { endUnconfirmedHold(unclaimed); });
}

void WindowsInputPlatform::State::endUnconfirmedHold(std::uint64_t tapSerial)
{
    std::vector<KeyEvent> kept;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (gate.hold() != HookGate::Hold::Provisional || holdTapSerial != tapSerial)
            return;
        kept.swap(provisionalKeys);
        // They reach the window now: whoever reads the history later must not count them as kept.
        for (Queued& queued : history)
            queued.event.held = false;
    }
    qCDebug(traceWindows, "no entry confirmed the tap: %zu kept keys typed again", kept.size());
    giveBack(kept, false);
}

void WindowsInputPlatform::State::giveBack(const std::vector<KeyEvent>& keys, bool paste)
{
    TypedKeys typed;
    if (paste)
        sendShiftInsert();
    sendEvents(typed.take(keys));
    for (int round = 1;; ++round) {
        std::vector<KeyEvent> more;
        bool last = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (gate.hold() == HookGate::Hold::Provisional) {
                more.swap(provisionalKeys);
                for (Queued& queued : history)
                    queued.event.held = false;
            } else {
                for (auto it = history.begin(); it != history.end();) {
                    if (it->event.held) {
                        more.push_back(it->event);
                        it = history.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            if (more.empty() || round >= HandBackRounds) {
                gate.stop();
                provisionalKeys.clear();
                last = true;
            }
        }
        sendEvents(typed.take(more));
        if (last)
            break;
    }
    sendEvents(typed.finish());
}

bool WindowsInputPlatform::State::run()
{
    std::promise<bool> installed;
    std::future<bool> ready = installed.get_future();
    hookState = this;
    thread = std::thread([this, &installed] {
        // A thread that installs low-level hooks must pump messages: the hooks run inside it.
        MSG msg;
        PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
        HHOOK keyboard = SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHook, GetModuleHandleW(nullptr), 0);
        HHOOK mouse = SetWindowsHookExW(WH_MOUSE_LL, mouseHook, GetModuleHandleW(nullptr), 0);
        const bool ok = keyboard != nullptr && mouse != nullptr;
        threadId = GetCurrentThreadId();
        installed.set_value(ok);
        while (ok && GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (keyboard != nullptr)
            UnhookWindowsHookEx(keyboard);
        if (mouse != nullptr)
            UnhookWindowsHookEx(mouse);
    });
    const bool ok = ready.get();
    if (!ok) {
        thread.join();
        hookState = nullptr;
    }
    return ok;
}

void WindowsInputPlatform::State::stop()
{
    if (!thread.joinable())
        return;
    PostThreadMessageW(threadId, WM_QUIT, 0, 0);
    thread.join();
    hookState = nullptr;
}

std::unique_ptr<WindowsInputPlatform> WindowsInputPlatform::open()
{
    auto state = std::make_unique<State>();
    if (hookState.load() != nullptr || !state->run())
        return nullptr;
    return std::unique_ptr<WindowsInputPlatform>(new WindowsInputPlatform(std::move(state)));
}

WindowsInputPlatform::WindowsInputPlatform(std::unique_ptr<State> state) : m_state(std::move(state)) {}

WindowsInputPlatform::~WindowsInputPlatform()
{
    m_state->stop();
    // Keys kept at this moment would be lost: they go to the window.
    if (m_state->gate.hold() != HookGate::Hold::Off)
        m_state->giveBack({}, false);
}

std::vector<KeyEvent> WindowsInputPlatform::takeKeyEvents()
{
    std::vector<KeyEvent> events;
    std::uint64_t tookTap = 0;
    m_state->lastRead = GetTickCount();
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        events.reserve(m_state->history.size());
        for (const State::Queued& queued : m_state->history) {
            events.push_back(queued.event);
            if (queued.serial == m_state->holdTapSerial &&
                m_state->gate.hold() == HookGate::Hold::Provisional) {
                m_state->holdTapTaken = true;
                tookTap = queued.serial;
            }
        }
        m_state->history.clear();
    }
    // The caller acts on the tap in this very call (grabKeyboard) or not at all.
    if (tookTap != 0) {
        State* state = m_state.get();
        QTimer::singleShot(0, &state->receiver, [state, tookTap] { state->endUnconfirmedHold(tookTap); });
    }
    return events;
}

void WindowsInputPlatform::setKeyListener(std::function<void()> arrived)
{
    m_state->listener = std::move(arrived);
}

void WindowsInputPlatform::setTapMayStartEntry(bool may)
{
    m_state->tapMayStart = may ? 1 : 0;
}

bool WindowsInputPlatform::grabKeyboard()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const bool confirmed = m_state->gate.hold() == HookGate::Hold::Provisional;
    // The kept keys are in the history, marked held: the entry reads them from there.
    m_state->gate.confirm();
    m_state->provisionalKeys.clear();
    qCDebug(traceWindows, "grab keyboard (%s)", confirmed ? "held since the tap" : "from now on");
    return true;
}

std::vector<KeyEvent> WindowsInputPlatform::releaseKeyboard()
{
    std::vector<KeyEvent> held;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->gate.stop();
    m_state->provisionalKeys.clear();
    auto& history = m_state->history;
    for (auto it = history.begin(); it != history.end();) {
        if (it->event.held) {
            held.push_back(it->event);
            it = history.erase(it);
        } else {
            ++it;
        }
    }
    qCDebug(traceWindows, "release keyboard, %zu kept keys", held.size());
    return held;
}

void WindowsInputPlatform::handBackKeyboard(std::vector<KeyEvent> keys, bool paste)
{
    qCDebug(traceWindows, "hand back: %s%zu keys to 0x%llx", paste ? "paste keys, " : "", keys.size(),
            focusedWindow());
    m_state->giveBack(keys, paste);
}

void WindowsInputPlatform::replayKey(const KeyEvent& event)
{
    sendEvents({event});
}

WindowId WindowsInputPlatform::focusedWindow()
{
    return toWindowId(GetForegroundWindow());
}

bool WindowsInputPlatform::isOwnWindow(WindowId window)
{
    return window != 0 && IsWindow(toHwnd(window)) && ownedByThisProcess(toHwnd(window));
}

bool WindowsInputPlatform::windowExists(WindowId window)
{
    return window != 0 && IsWindow(toHwnd(window));
}

void WindowsInputPlatform::activate(WindowId window, int timeoutMs, ActivationDone done)
{
    const HWND hwnd = toHwnd(window);
    if (window != 0 && IsWindow(hwnd)) {
        if (IsIconic(hwnd))
            ShowWindow(hwnd, SW_RESTORE);
        if (!SetForegroundWindow(hwnd)) {
            // Windows lets a program take the foreground only while its thread shares the input
            // state of the one in front.
            const DWORD front = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
            const DWORD self = GetCurrentThreadId();
            if (front != 0 && front != self && AttachThreadInput(self, front, TRUE)) {
                SetForegroundWindow(hwnd);
                AttachThreadInput(self, front, FALSE);
            }
        }
    }
    qCDebug(traceWindows, "activate 0x%llx, waiting %d ms", window, done ? timeoutMs : 0);
    if (!done)
        return;
    const QDeadlineTimer deadline(timeoutMs);
    auto* poll = new QTimer(&m_state->receiver);
    poll->setInterval(ActivationPollMilliseconds);
    const auto check = [poll, hwnd, window, deadline, done = std::move(done)] {
        const bool inFront = window != 0 && GetForegroundWindow() == hwnd;
        if (!inFront && window != 0 && IsWindow(hwnd) && !deadline.hasExpired())
            return;
        poll->stop();
        poll->deleteLater();
        qCDebug(traceWindows, "activate 0x%llx: %s", window, inFront ? "in front" : "not in front");
        done(inFront);
    };
    QObject::connect(poll, &QTimer::timeout, poll, check);
    poll->start();
}

void WindowsInputPlatform::sendPasteKeys()
{
    qCDebug(traceWindows, "paste keys Shift+Insert to 0x%llx", focusedWindow());
    sendShiftInsert();
}

void WindowsInputPlatform::sendCaretLeft(int presses)
{
    if (presses <= 0)
        return;
    qCDebug(traceWindows, "caret keys: %d Left presses to 0x%llx", presses, focusedWindow());
    std::vector<SentKey> keys;
    keys.reserve(size_t(presses) * 2);
    for (int i = 0; i < presses; ++i) {
        keys.push_back({VK_LEFT, WinLeftScan, true, false});
        keys.push_back({VK_LEFT, WinLeftScan, true, true});
    }
    sendKeys(keys);
}

std::unique_ptr<InputPlatform> createWindowsInputPlatform()
{
    if (std::unique_ptr<WindowsInputPlatform> platform = WindowsInputPlatform::open())
        return platform;
    return std::make_unique<UnavailableInputPlatform>(UnavailableReason{Unavailability::Unknown, {}});
}
