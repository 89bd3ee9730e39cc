#include "platform/x11/X11InputPlatform.h"

#include "platform/Trace.h"
#include "platform/VirtualKeys.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <unistd.h>
#include <vector>

// Xlib last: its macros (None, Bool, Status, KeyPress...) would otherwise leak into Qt's headers.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <xcb/xproto.h>
// The display's resource mask, which tells the program that made a window, is kept here.
#include <X11/Xlibint.h>

namespace {

// The keys the program asks about, one bit each: Shift, Ctrl, Alt, Insert, digits 0..9.
using KeyMask = std::uint16_t;
constexpr int ShiftBit = 0;
constexpr int ControlBit = 1;
constexpr int MenuBit = 2;
constexpr int InsertBit = 3;
constexpr int FirstDigitBit = 4;
constexpr int KeycodeCount = 256;
// A history nobody asks for (the AltGr option off) keeps only its most recent events.
constexpr size_t HistoryLimit = 512;
// Pointer buttons in the key history, above every keycode.
constexpr unsigned FirstButtonKey = 0x1000;
// How often a requested activation is looked for.
constexpr int ActivationPollMilliseconds = 20;
// After the paste keys, how long the keys typed meanwhile wait for the editor to fetch the snippet,
// and how long after its request they still wait for the answer to reach it.
constexpr int FetchWaitMilliseconds = 500;
constexpr int AfterFetchMilliseconds = 30;
// Keys typed while the keys kept are being sent: looked for this often before the keyboard goes.
constexpr int HandBackRounds = 8;

KeyMask maskOf(int bit)
{
    return static_cast<KeyMask>(1u << bit);
}

// What a keysym at `index` of a keycode's list makes that key count as. The core mapping lists
// group 1 levels 1 and 2, group 2 levels 1 and 2, then the AltGr levels: a digit counts only on
// the first four, so a digit that needs Shift (French) counts and one behind AltGr does not.
KeyMask keysFor(KeySym sym, int index)
{
    switch (sym) {
    case XK_Shift_L:
    case XK_Shift_R:
        return maskOf(ShiftBit);
    case XK_Control_L:
    case XK_Control_R:
        return maskOf(ControlBit);
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
        return maskOf(MenuBit);
    case XK_Insert:
        return maskOf(InsertBit);
    // AltGr is read as Ctrl plus Alt, wherever the layout puts it.
    case XK_ISO_Level3_Shift:
    case XK_Mode_switch:
        return static_cast<KeyMask>(maskOf(ControlBit) | maskOf(MenuBit));
    default:
        break;
    }
    if (sym >= XK_0 && sym <= XK_9 && index < 4)
        return maskOf(FirstDigitBit + static_cast<int>(sym - XK_0));
    return 0;
}

// The virtual key a key's history events carry: its first level names it (so a key whose first
// level is Alt_R is Alt, one whose first level is ISO_Level3_Shift is AltGr); digits as in the
// key state. Keys the program has no name for are vk::OtherKey.
int historyKeyFor(KeySym firstLevel, KeyMask counts)
{
    switch (firstLevel) {
    case XK_Shift_L:
    case XK_Shift_R:
        return vk::Shift;
    case XK_Control_L:
    case XK_Control_R:
        return vk::Control;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
        return vk::Alt;
    case XK_ISO_Level3_Shift:
    case XK_Mode_switch:
        return vk::AltGr;
    case XK_Insert:
        return vk::Insert;
    case XK_Return:
    case XK_KP_Enter:
        return vk::Return;
    case XK_Escape:
        return vk::Escape;
    default:
        break;
    }
    for (int digit = 0; digit <= 9; ++digit)
        if (counts & maskOf(FirstDigitBit + digit))
            return vk::Digit0 + digit;
    return vk::OtherKey;
}

// Xlib reports protocol errors through one process-wide handler whose default ends the process.
// Calls that may hit a vanished window run inside a trap that ignores errors, and each call's
// return value says whether it worked. The trap syncs before it ends, so no error of ours
// reaches whatever handler was installed before.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : m_display(display), m_previous(XSetErrorHandler(&ignoreError)) {}
    ~ErrorTrap()
    {
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

private:
    static int ignoreError(Display*, XErrorEvent*) { return 0; }

    Display* m_display;
    XErrorHandler m_previous;
};

// A 32-bit property of a window as unsigned values; empty when it is missing, has another type,
// or the window is gone.
std::vector<unsigned long> readProperty32(Display* display, Window window, Atom property, Atom type,
                                          long length = 16)
{
    std::vector<unsigned long> values;
    if (window == 0 || property == 0)
        return values;
    ErrorTrap trap(display);
    Atom actualType = 0;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long bytesAfter = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, length, False, type, &actualType,
                                          &actualFormat, &count, &bytesAfter, &data);
    if (status == Success && data != nullptr && actualType == type && actualFormat == 32) {
        // Format 32 arrives as an array of C longs, whatever their width.
        const long* longs = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < count; ++i)
            values.push_back(static_cast<unsigned long>(longs[i]));
    }
    if (data != nullptr)
        XFree(data);
    return values;
}

// Tells when another program asks for the text of the CLIPBOARD or PRIMARY selection that the
// toolkit's connection owns: the editor fetching a pasted snippet.
class SelectionFetchFilter final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override
    {
        (void)result;
        if (!fetched || eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST)
            return false;
        const auto* request = static_cast<const xcb_selection_request_event_t*>(message);
        // The list of formats and the time of ownership come first; the text itself is the fetch.
        if ((request->selection == clipboard || request->selection == primary) &&
            request->target != targets && request->target != timestamp) {
            const std::function<void(unsigned long)> told = fetched;
            told(request->requestor);
        }
        return false;
    }

    std::function<void(unsigned long requestor)> fetched; // the window the text goes to
    unsigned long clipboard = 0;
    unsigned long primary = 0;
    unsigned long targets = 0;
    unsigned long timestamp = 0;
};

} // namespace

struct X11InputPlatform::State {
    Display* main = nullptr;   // queries, activation and XTEST
    Display* events = nullptr; // raw key events and keyboard mapping changes
    KeySource source = KeySource::PollKeymap;
    int xiOpcode = -1;
    int xkbEventBase = -1;
    Atom netActiveWindow = 0;
    Atom netWmPid = 0;
    Atom netClientList = 0;

    // The keyboard mapping as last read, and what each keycode counts as.
    int minKeycode = 8;
    int maxKeycode = 255;
    int symsPerKeycode = 0;
    std::vector<KeySym> keysyms;
    std::array<KeyMask, KeycodeCount> keysOf{};
    std::array<int, KeycodeCount> historyKeyOf{};
    bool mappingStale = false;

    std::array<bool, KeycodeCount> down{}; // per keycode
    std::vector<KeyEvent> history;         // since the last takeKeyEvents
    Window timeWindow = 0;                 // ours, to learn the server's time
    Atom timeProperty = 0;

    std::vector<WindowId> ownWindows;
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QObject> watchers = std::make_unique<QObject>(); // owns the activation polls
    std::function<void()> keyListener;
    bool grabbed = false;

    // The keyboard is held either whole (a core grab: every key, ours through XTEST too) or, when
    // the entry was started from a keyboard of its own, key board by key board (slave devices),
    // so that keys we send through XTEST reach the focused window meanwhile.
    int xtestKeyboard = -1; // the XTEST keyboard our own keys come from
    int lastKeySource = -1; // the keyboard of the last key pressed
    std::vector<int> heldKeyboards;
    // A hand-back that waits for the editor to fetch the pasted snippet.
    bool handingBack = false;
    int handBackCount = 0; // which hand-back a wait belongs to
    std::vector<KeyEvent> handBackKeys;
    int handBackCaretLeft = 0; // Left presses to send before handBackKeys
    std::unique_ptr<SelectionFetchFilter> fetchFilter;
    // Who waits for a program to fetch the selection: the program (the part of its windows' ids
    // that names it), whether it did, and the timer that ends the wait.
    struct FetchWait {
        unsigned long client = 0;
        bool fetched = false;
        QTimer* timer = nullptr;
    };
    std::vector<FetchWait> fetchWaits;

    ~State()
    {
        if (fetchFilter && QCoreApplication::instance() != nullptr)
            QCoreApplication::instance()->removeNativeEventFilter(fetchFilter.get());
        notifier.reset();
        watchers.reset();
        if (events != nullptr)
            for (const int device : heldKeyboards)
                XIUngrabDevice(events, device, CurrentTime);
        if (main != nullptr && grabbed && heldKeyboards.empty())
            XUngrabKeyboard(main, CurrentTime);
        if (main != nullptr && timeWindow != 0)
            XDestroyWindow(main, timeWindow);
        if (events != nullptr)
            XCloseDisplay(events);
        if (main != nullptr)
            XCloseDisplay(main);
    }

    void rebuildKeyTable()
    {
        mappingStale = false;
        ErrorTrap trap(events);
        int minCode = 0;
        int maxCode = 0;
        XDisplayKeycodes(events, &minCode, &maxCode);
        minCode = qBound(0, minCode, KeycodeCount - 1);
        maxCode = qBound(minCode, maxCode, KeycodeCount - 1);
        int perKeycode = 0;
        KeySym* syms =
            XGetKeyboardMapping(events, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perKeycode);
        if (syms == nullptr || perKeycode <= 0) {
            if (syms != nullptr)
                XFree(syms);
            return; // keep the table we have rather than forget every key
        }
        minKeycode = minCode;
        maxKeycode = maxCode;
        symsPerKeycode = perKeycode;
        keysyms.assign(syms, syms + static_cast<size_t>(maxCode - minCode + 1) * perKeycode);
        XFree(syms);

        keysOf.fill(0);
        historyKeyOf.fill(vk::OtherKey);
        for (int code = minKeycode; code <= maxKeycode; ++code) {
            const size_t row = static_cast<size_t>(code - minKeycode) * symsPerKeycode;
            for (int index = 0; index < symsPerKeycode; ++index)
                keysOf[code] |= keysFor(keysyms[row + index], index);
            historyKeyOf[code] = historyKeyFor(keysyms[row], keysOf[code]);
        }
    }

    // A pointer button or wheel step: it ends what the keys were doing.
    void recordButton(int button, unsigned long time)
    {
        if (history.size() >= HistoryLimit)
            history.erase(history.begin(), history.begin() + HistoryLimit / 2);
        KeyEvent event;
        event.virtualKey = vk::PointerButton;
        event.down = true;
        event.key = FirstButtonKey + static_cast<unsigned>(button);
        event.time = time;
        history.push_back(event);
    }

    void record(int code, bool isDown, bool repeat, unsigned long time = 0)
    {
        if (history.size() >= HistoryLimit)
            history.erase(history.begin(), history.begin() + HistoryLimit / 2);
        KeyEvent event;
        event.virtualKey = historyKeyOf[code];
        event.down = isDown;
        event.autoRepeat = repeat;
        event.key = static_cast<unsigned>(code);
        event.time = time;
        // Held whole, the keyboard sends every key to us alone.
        event.held = grabbed && heldKeyboards.empty();
        history.push_back(event);
    }

    void handleEvent(XEvent& event)
    {
        if (event.type == GenericEvent && event.xcookie.extension == xiOpcode) {
            if (!XGetEventData(events, &event.xcookie))
                return;
            const int type = event.xcookie.evtype;
            if (type == XI_KeyPress || type == XI_KeyRelease) {
                handleHeldKey(*static_cast<const XIDeviceEvent*>(event.xcookie.data));
                XFreeEventData(events, &event.xcookie);
                return;
            }
            const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
            const int code = raw->detail;
            // Each key comes once from its own keyboard and once more from the master keyboard it
            // is attached to: the first is enough, and it names the keyboard.
            const bool fromMaster = raw->deviceid != raw->sourceid;
            if (code >= 0 && code < KeycodeCount && !fromMaster) {
                if (event.xcookie.evtype == XI_RawKeyPress) {
                    lastKeySource = raw->sourceid;
                    // The key counts as what the mapping made it when it was pressed.
                    if (mappingStale)
                        rebuildKeyTable();
                    // A held key's repeats are not new presses. Not every server flags them on
                    // raw events; a press of a key that is already down is one all the same.
                    const bool repeat = (raw->flags & XIKeyRepeat) || down[code];
                    record(code, true, repeat, raw->time);
                    down[code] = true;
                } else if (event.xcookie.evtype == XI_RawKeyRelease) {
                    record(code, false, false, raw->time);
                    down[code] = false;
                } else if (event.xcookie.evtype == XI_RawButtonPress) {
                    recordButton(code, raw->time);
                }
            }
            XFreeEventData(events, &event.xcookie);
        } else if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
            if (event.xmapping.request == MappingKeyboard)
                mappingStale = true;
        } else if (xkbEventBase >= 0 && event.type == xkbEventBase) {
            // A new layout comes as several notifications in a row: read the mapping once after them.
            const int kind = reinterpret_cast<const XkbAnyEvent&>(event).xkb_type;
            if (kind == XkbMapNotify || kind == XkbNewKeyboardNotify)
                mappingStale = true;
        }
    }

    // A key of a keyboard held one by one: it reached no window.
    void handleHeldKey(const XIDeviceEvent& key)
    {
        const int code = key.detail;
        if (code < 0 || code >= KeycodeCount)
            return;
        if (mappingStale)
            rebuildKeyTable();
        const bool isDown = key.evtype == XI_KeyPress;
        const bool repeat = isDown && ((key.flags & XIKeyRepeat) || down[code]);
        record(code, isDown, repeat, key.time);
        history.back().held = true;
        down[code] = isDown;
    }

    // Takes in what has arrived, never waiting for more.
    void drainEvents()
    {
        while (XPending(events) > 0) {
            XEvent event;
            XNextEvent(events, &event);
            handleEvent(event);
        }
        if (mappingStale)
            rebuildKeyTable();
        // The main connection selects nothing, but core mapping changes may reach it.
        while (XPending(main) > 0) {
            XEvent event;
            XNextEvent(main, &event);
            if (event.type == MappingNotify)
                XRefreshKeyboardMapping(&event.xmapping);
        }
    }

    // Without raw events: a key counts as pressed when it is down now and was up at the last poll.
    void pollKeymap()
    {
        char keymap[32] = {};
        XQueryKeymap(main, keymap);
        for (int code = 0; code < KeycodeCount; ++code) {
            const bool isDown = (static_cast<unsigned char>(keymap[code / 8]) >> (code % 8)) & 1u;
            if (isDown != down[code])
                record(code, isDown, false);
            down[code] = isDown;
        }
    }

    void refreshKeys()
    {
        drainEvents();
        if (source == KeySource::PollKeymap)
            pollKeymap();
    }

    // The server's time now, as a pager stamps its requests: a zero-length change of a property on
    // a window of ours comes back with the time it happened. CurrentTime if that fails.
    Time serverTime()
    {
        if (timeWindow == 0) {
            ErrorTrap trap(main);
            XSetWindowAttributes attributes{};
            attributes.event_mask = PropertyChangeMask;
            timeWindow = XCreateWindow(main, DefaultRootWindow(main), -10, -10, 1, 1, 0, CopyFromParent,
                                       InputOnly, CopyFromParent, CWEventMask, &attributes);
            timeProperty = XInternAtom(main, "_QUILLBOX_TIME", False);
        }
        if (timeWindow == 0 || timeProperty == 0)
            return CurrentTime;
        {
            ErrorTrap trap(main); // syncs: the notification is in the queue when it ends
            XChangeProperty(main, timeWindow, timeProperty, XA_STRING, 8, PropModeAppend, nullptr, 0);
        }
        XEvent event;
        if (!XCheckWindowEvent(main, timeWindow, PropertyChangeMask, &event))
            return CurrentTime;
        return event.xproperty.time;
    }

    // The XTEST keyboard of the master keyboard our XTEST requests go through: the keys we send
    // come from it. -1 when there is none.
    int findXTestKeyboard()
    {
        ErrorTrap trap(events);
        int pointer = -1;
        if (!XIGetClientPointer(events, 0, &pointer))
            return -1;
        int count = 0;
        XIDeviceInfo* devices = XIQueryDevice(events, XIAllDevices, &count);
        if (devices == nullptr)
            return -1;
        int master = -1;
        for (int i = 0; i < count; ++i)
            if (devices[i].deviceid == pointer)
                master = devices[i].attachment;
        int found = -1;
        for (int i = 0; i < count; ++i)
            if (devices[i].use == XISlaveKeyboard && devices[i].attachment == master &&
                QByteArray(devices[i].name).contains("XTEST"))
                found = devices[i].deviceid;
        XIFreeDeviceInfo(devices);
        return found;
    }

    // Holds every keyboard but our own XTEST one, each on its own; false (and none held) when the
    // keyboard that typed the last key cannot be held.
    bool holdKeyboards()
    {
        int count = 0;
        XIDeviceInfo* devices = nullptr;
        {
            ErrorTrap trap(events);
            devices = XIQueryDevice(events, XIAllDevices, &count);
        }
        if (devices == nullptr)
            return false;
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_KeyPress);
        XISetMask(bits, XI_KeyRelease);
        XIEventMask mask;
        mask.mask_len = sizeof bits;
        mask.mask = bits;
        bool typistHeld = false;
        for (int i = 0; i < count; ++i) {
            const int device = devices[i].deviceid;
            if (devices[i].use != XISlaveKeyboard || device == xtestKeyboard)
                continue;
            mask.deviceid = device;
            ErrorTrap trap(events);
            if (XIGrabDevice(events, device, DefaultRootWindow(events), CurrentTime, 0, XIGrabModeAsync,
                             XIGrabModeAsync, False, &mask) == Success) {
                heldKeyboards.push_back(device);
                typistHeld = typistHeld || device == lastKeySource;
            }
        }
        XIFreeDeviceInfo(devices);
        if (!typistHeld)
            letKeyboardsGo();
        return typistHeld;
    }

    void letKeyboardsGo()
    {
        ErrorTrap trap(events);
        for (const int device : heldKeyboards)
            XIUngrabDevice(events, device, CurrentTime);
        heldKeyboards.clear();
    }

    // The keys of held keyboards that arrived and were not handed out yet, taken out of the
    // history. A round trip first brings in all the server had sent.
    std::vector<KeyEvent> takeHeldKeys()
    {
        XSync(events, False);
        drainEvents();
        std::vector<KeyEvent> held;
        std::vector<KeyEvent> rest;
        for (const KeyEvent& event : history)
            (event.held ? held : rest).push_back(event);
        history.swap(rest);
        return held;
    }

    void sendKeys(const std::vector<KeyEvent>& keys)
    {
        ErrorTrap trap(main);
        for (const KeyEvent& event : keys)
            if (event.key >= 8 && event.key < KeycodeCount)
                XTestFakeKeyEvent(main, event.key, event.down ? True : False, CurrentTime);
    }

    // Sends the kept keys and every key typed since, then lets the keyboards go. The keyboards are
    // held until the kept keys are out, so a key typed meanwhile comes to us and goes on after them.
    void finishHandBack()
    {
        if (!handingBack)
            return;
        sendCaretLeft(handBackCaretLeft);
        handBackCaretLeft = 0;
        TypedKeys typed;
        std::vector<KeyEvent> keys;
        keys.swap(handBackKeys);
        const std::vector<KeyEvent> since = takeHeldKeys();
        keys.insert(keys.end(), since.begin(), since.end());
        sendKeys(typed.take(keys));
        for (int round = 0; round < HandBackRounds; ++round) {
            const std::vector<KeyEvent> more = takeHeldKeys();
            if (more.empty())
                break;
            sendKeys(typed.take(more));
        }
        grabbed = false; // keys from now on reach the focused window
        letKeyboardsGo();
        // Typed between the last look and the moment the keyboards went: ours all the same.
        sendKeys(typed.take(takeHeldKeys()));
        sendKeys(typed.finish());
        XSync(main, False);
        handingBack = false;
    }

    // The part of a window's id that names the program that made it.
    unsigned long clientOf(unsigned long window) const { return window & ~main->resource_mask; }

    void selectionRequested(unsigned long requestor)
    {
        for (FetchWait& wait : fetchWaits)
            if (!wait.fetched && wait.client == clientOf(requestor)) {
                // The answer goes out as this request is handled: give it a moment to arrive.
                wait.fetched = true;
                wait.timer->start(AfterFetchMilliseconds);
            }
    }

    // Presses and releases of the Left arrow key, as if typed.
    void sendCaretLeft(int presses)
    {
        const KeyCode left = keycodeFor(XK_Left);
        if (presses <= 0 || left == 0)
            return;
        qCDebug(traceX11, "caret keys: %d Left presses", presses);
        ErrorTrap trap(main);
        for (int i = 0; i < presses; ++i) {
            XTestFakeKeyEvent(main, left, True, CurrentTime);
            XTestFakeKeyEvent(main, left, False, CurrentTime);
        }
        XFlush(main);
    }

    // The key that carries the keysym, on its first level if any key does; 0 when none does.
    KeyCode keycodeFor(KeySym wanted) const
    {
        if (wanted == NoSymbol || symsPerKeycode <= 0)
            return 0;
        for (int index = 0; index < symsPerKeycode && index < 4; ++index)
            for (int code = minKeycode; code <= maxKeycode; ++code)
                if (keysyms[static_cast<size_t>(code - minKeycode) * symsPerKeycode + index] == wanted)
                    return static_cast<KeyCode>(code);
        return 0;
    }
};

X11InputPlatform::OpenResult X11InputPlatform::open(KeySource preferred)
{
    OpenResult result;
    const QByteArray displayName = qgetenv("DISPLAY");
    if (displayName.isEmpty()) {
        result.failure.why = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? Unavailability::NoX11Display
                                                                            : Unavailability::WaylandWithoutX;
        return result;
    }

    auto state = std::make_unique<State>();
    state->main = XOpenDisplay(nullptr);
    if (state->main == nullptr) {
        result.failure = {Unavailability::DisplayCannotBeOpened, QString::fromLocal8Bit(displayName)};
        return result;
    }
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(state->main, &eventBase, &errorBase, &major, &minor)) {
        result.failure = {Unavailability::DisplayLacksXTest, {}};
        return result;
    }
    state->events = XOpenDisplay(nullptr);
    if (state->events == nullptr) {
        result.failure = {Unavailability::DisplayCannotBeOpened, QString::fromLocal8Bit(displayName)};
        return result;
    }

    State& s = *state;
    {
        ErrorTrap trap(s.main);
        s.netActiveWindow = XInternAtom(s.main, "_NET_ACTIVE_WINDOW", False);
        s.netWmPid = XInternAtom(s.main, "_NET_WM_PID", False);
        s.netClientList = XInternAtom(s.main, "_NET_CLIENT_LIST", False);
    }

    int xkbOpcode = 0;
    int xkbEventBase = 0;
    int xkbErrorBase = 0;
    int xkbMajor = XkbMajorVersion;
    int xkbMinor = XkbMinorVersion;
    if (XkbQueryExtension(s.events, &xkbOpcode, &xkbEventBase, &xkbErrorBase, &xkbMajor, &xkbMinor)) {
        // A client that speaks XKB hears of mapping changes only when it asks for them.
        const unsigned long changes = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
        if (XkbSelectEvents(s.events, XkbUseCoreKbd, changes, changes))
            s.xkbEventBase = xkbEventBase;
    }

    s.rebuildKeyTable();

    if (preferred == KeySource::RawEvents) {
        int opcode = 0;
        if (XQueryExtension(s.events, "XInputExtension", &opcode, &eventBase, &errorBase)) {
            // 2.1 and later deliver raw events to the root window even while another client grabs.
            int xiMajor = 2;
            int xiMinor = 2;
            ErrorTrap trap(s.events);
            if (XIQueryVersion(s.events, &xiMajor, &xiMinor) == Success && xiMajor >= 2) {
                unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
                XISetMask(bits, XI_RawKeyPress);
                XISetMask(bits, XI_RawKeyRelease);
                XISetMask(bits, XI_RawButtonPress);
                XIEventMask mask;
                // Every device: keyboards held one by one send their keys as their own only.
                mask.deviceid = XIAllDevices;
                mask.mask_len = sizeof bits;
                mask.mask = bits;
                if (XISelectEvents(s.events, DefaultRootWindow(s.events), &mask, 1) == Success) {
                    s.xiOpcode = opcode;
                    s.source = KeySource::RawEvents;
                }
            }
        }
    }

    // Keys already held when we start are down, but not newly pressed.
    {
        ErrorTrap trap(s.main);
        char keymap[32] = {};
        XQueryKeymap(s.main, keymap);
        for (int code = 0; code < KeycodeCount; ++code)
            s.down[code] = (static_cast<unsigned char>(keymap[code / 8]) >> (code % 8)) & 1u;
    }

    if (s.source == KeySource::RawEvents)
        s.xtestKeyboard = s.findXTestKeyboard();

    // Read events as they come while the program waits, so an hour without queries does not pile
    // them up in the server; the answers are the same as draining on the next query.
    if (QCoreApplication::instance() != nullptr) {
        s.notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(s.events), QSocketNotifier::Read);
        State* raw = &s;
        QObject::connect(s.notifier.get(), &QSocketNotifier::activated, s.notifier.get(), [raw] {
            const size_t before = raw->history.size();
            raw->drainEvents();
            if (raw->keyListener && raw->history.size() != before)
                raw->keyListener();
        });
    }

    if (QCoreApplication::instance() != nullptr) {
        auto filter = std::make_unique<SelectionFetchFilter>();
        ErrorTrap trap(s.main);
        filter->clipboard = XInternAtom(s.main, "CLIPBOARD", False);
        filter->primary = XA_PRIMARY;
        filter->targets = XInternAtom(s.main, "TARGETS", False);
        filter->timestamp = XInternAtom(s.main, "TIMESTAMP", False);
        State* raw = &s;
        filter->fetched = [raw](unsigned long requestor) { raw->selectionRequested(requestor); };
        QCoreApplication::instance()->installNativeEventFilter(filter.get());
        s.fetchFilter = std::move(filter);
    }

    result.platform.reset(new X11InputPlatform(std::move(state)));
    return result;
}

X11InputPlatform::X11InputPlatform(std::unique_ptr<State> state) : m_state(std::move(state)) {}

X11InputPlatform::~X11InputPlatform() = default;

X11InputPlatform::KeySource X11InputPlatform::keySource() const
{
    return m_state->source;
}

std::vector<KeyEvent> X11InputPlatform::takeKeyEvents()
{
    State& s = *m_state;
    s.refreshKeys();
    std::vector<KeyEvent> events;
    events.swap(s.history);
    if (s.handingBack) {
        // Keys typed while a hand-back waits for the editor belong to that hand-back.
        const auto firstOther = std::stable_partition(events.begin(), events.end(),
                                                      [](const KeyEvent& event) { return event.held; });
        s.history.assign(events.begin(), firstOther);
        events.erase(events.begin(), firstOther);
    }
    return events;
}

WindowId X11InputPlatform::focusedWindow()
{
    State& s = *m_state;
    const auto values = readProperty32(s.main, DefaultRootWindow(s.main), s.netActiveWindow, XA_WINDOW);
    if (values.empty() || values.front() == 0)
        return 0;
    // A window manager may go on naming an active window that has been destroyed: that is none.
    ErrorTrap trap(s.main);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(s.main, values.front(), &attributes))
        return 0;
    return values.front();
}

// A window manager that gives the focus to an X11 window sets the X focus on it first and names
// it active only once the window took it; meanwhile the keyboard's focus belongs to no window
// of the compositor. The X focus on a window the window manager does not manage (its own
// placeholder while a native Wayland window has the focus, say) is no hand-over.
bool X11InputPlatform::focusInTransit()
{
    State& s = *m_state;
    if (focusedWindow() != 0)
        return false;
    Window focus = 0;
    int revertTo = 0;
    {
        ErrorTrap trap(s.main);
        if (!XGetInputFocus(s.main, &focus, &revertTo))
            return false;
    }
    const Window root = DefaultRootWindow(s.main);
    if (focus == None || focus == PointerRoot || focus == root)
        return false;
    const auto clients = readProperty32(s.main, root, s.netClientList, XA_WINDOW, 4096);
    // The focus may be on a child of the client's window; a frame of the window manager holds the
    // client below the root.
    ErrorTrap trap(s.main);
    for (int depth = 0; depth < 16 && focus != 0 && focus != root; ++depth) {
        if (std::find(clients.begin(), clients.end(), focus) != clients.end())
            return true;
        Window parent = 0;
        Window treeRoot = 0;
        Window* children = nullptr;
        unsigned childCount = 0;
        if (!XQueryTree(s.main, focus, &treeRoot, &parent, &children, &childCount))
            return false;
        if (children != nullptr)
            XFree(children);
        focus = parent;
    }
    return false;
}

bool X11InputPlatform::isOwnWindow(WindowId window)
{
    if (window == 0)
        return false;
    State& s = *m_state;
    for (const WindowId own : s.ownWindows)
        if (own == window)
            return true;
    const auto pid = readProperty32(s.main, window, s.netWmPid, XA_CARDINAL);
    return !pid.empty() && pid.front() == static_cast<unsigned long>(getpid());
}

bool X11InputPlatform::windowExists(WindowId window)
{
    if (window == 0)
        return false;
    State& s = *m_state;
    ErrorTrap trap(s.main);
    XWindowAttributes attributes{};
    return XGetWindowAttributes(s.main, window, &attributes) != 0;
}

void X11InputPlatform::activate(WindowId window, int timeoutMs, ActivationDone done)
{
    if (window == 0)
        return;
    State& s = *m_state;
    // A request stamped with the time it is made is honoured as the user's own; one without a
    // time may be taken for a stale one and refused.
    const WindowId previous = focusedWindow();
    const Time now = s.serverTime();
    {
        ErrorTrap trap(s.main);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.serial = 0;
        event.xclient.send_event = True;
        event.xclient.display = s.main;
        event.xclient.window = window;
        event.xclient.message_type = s.netActiveWindow;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // source indication: a pager, whose requests are honoured
        event.xclient.data.l[1] = static_cast<long>(now);
        event.xclient.data.l[2] = static_cast<long>(previous);
        XSendEvent(s.main, DefaultRootWindow(s.main), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(s.main);
    }
    qCDebug(traceX11, "activate 0x%llx (active: 0x%llx), waiting %d ms", window, previous, done ? timeoutMs : 0);
    if (!done)
        return;
    // The window manager grants the request within milliseconds, by naming the window in
    // _NET_ACTIVE_WINDOW: look that often, so whoever waits for it goes on at once.
    auto* poll = new QTimer(s.watchers.get());
    poll->setInterval(ActivationPollMilliseconds);
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, window, deadline, done] {
        const bool inFront = focusedWindow() == window;
        if (!inFront && !deadline.hasExpired() && windowExists(window))
            return;
        poll->stop();
        poll->deleteLater();
        qCDebug(traceX11, "activate 0x%llx: %s", window, inFront ? "in front" : "not in front");
        done(inFront);
    });
    poll->start();
}

void X11InputPlatform::sendPasteKeys()
{
    State& s = *m_state;
    s.drainEvents(); // a layout switched a moment ago moves the keys
    const KeyCode shift = s.keycodeFor(XK_Shift_L);
    const KeyCode insert = s.keycodeFor(XK_Insert);
    if (shift == 0 || insert == 0) {
        qCDebug(traceX11, "paste keys: the keyboard map has no Shift or no Insert");
        return;
    }
    qCDebug(traceX11, "paste keys Shift+Insert to 0x%llx", focusedWindow());
    ErrorTrap trap(s.main);
    XTestFakeKeyEvent(s.main, shift, True, CurrentTime);
    XTestFakeKeyEvent(s.main, insert, True, CurrentTime);
    XTestFakeKeyEvent(s.main, insert, False, CurrentTime);
    XTestFakeKeyEvent(s.main, shift, False, CurrentTime);
    XFlush(s.main);
}

void X11InputPlatform::sendCaretLeft(int presses)
{
    State& s = *m_state;
    if (presses <= 0)
        return;
    // A hand-back waiting for the editor's fetch sends them first when it ends.
    if (s.handingBack) {
        s.handBackCaretLeft = presses;
        return;
    }
    // Editors fetch the pasted text after the paste keys: moved before it arrives, the caret would
    // take the text along. Not fetched in time: sent all the same.
    State* state = &s;
    const int count = s.handBackCount;
    whenSelectionFetched(focusedWindow(), FetchWaitMilliseconds, [state, count, presses](bool) {
        if (state->handBackCount == count && !state->handingBack)
            state->sendCaretLeft(presses);
    });
}

void X11InputPlatform::setKeyListener(std::function<void()> arrived)
{
    m_state->keyListener = std::move(arrived);
}

bool X11InputPlatform::grabKeyboard()
{
    State& s = *m_state;
    if (s.grabbed)
        return true;
    if (s.handingBack)
        s.finishHandBack();
    {
        ErrorTrap trap(s.main);
        s.grabbed = XGrabKeyboard(s.main, DefaultRootWindow(s.main), False, GrabModeAsync, GrabModeAsync,
                                  CurrentTime) == GrabSuccess;
    }
    // Refused: another program holds the keyboard (an open menu). Granted to a key typed through
    // XTEST by another program: only the whole keyboard can hold such keys. Else the keyboards are
    // held one by one, and the whole-keyboard grab only told that nobody else holds it.
    if (!s.grabbed || s.source != KeySource::RawEvents || s.lastKeySource < 0 || s.xtestKeyboard < 0 ||
        s.lastKeySource == s.xtestKeyboard) {
        qCDebug(traceX11, "grab the whole keyboard: %s", s.grabbed ? "held" : "refused (another program holds it)");
        return s.grabbed;
    }
    {
        ErrorTrap trap(s.main);
        XUngrabKeyboard(s.main, CurrentTime);
    }
    s.grabbed = s.holdKeyboards();
    if (!s.grabbed) {
        // The keyboard that typed cannot be held on its own: hold the whole keyboard after all.
        ErrorTrap trap(s.main);
        s.grabbed = XGrabKeyboard(s.main, DefaultRootWindow(s.main), False, GrabModeAsync, GrabModeAsync,
                                  CurrentTime) == GrabSuccess;
        qCDebug(traceX11, "grab: a keyboard cannot be held on its own, the whole keyboard %s",
                s.grabbed ? "held" : "refused");
        return s.grabbed;
    }
    qCDebug(traceX11, "grab: %zu keyboards held one by one", s.heldKeyboards.size());
    return s.grabbed;
}

void X11InputPlatform::handBackKeyboard(std::vector<KeyEvent> keys, bool paste)
{
    State& s = *m_state;
    if (!s.grabbed || s.heldKeyboards.empty() || s.handingBack) {
        InputPlatform::handBackKeyboard(std::move(keys), paste);
        return;
    }
    qCDebug(traceX11, "hand back %zu keys%s", keys.size(), paste ? ", after the paste keys" : "");
    s.handingBack = true;
    s.handBackKeys = std::move(keys);
    if (!paste) {
        s.finishHandBack();
        return;
    }
    // The paste keys reach the editor while the keyboards stay held. Editors that fetch the
    // selection after the paste keys would take keys typed meanwhile first: those wait for the fetch.
    State* state = &s;
    const int count = ++s.handBackCount;
    whenSelectionFetched(focusedWindow(), FetchWaitMilliseconds, [state, count](bool fetched) {
        qCDebug(traceX11, "hand back: the editor %s", fetched ? "fetched the snippet" : "fetched nothing in time");
        if (state->handBackCount == count)
            state->finishHandBack();
    });
    sendPasteKeys();
}

void X11InputPlatform::whenSelectionFetched(WindowId window, int timeoutMs, FetchDone done)
{
    State& s = *m_state;
    if (window == 0 || !s.fetchFilter) {
        done(false);
        return;
    }
    auto* timer = new QTimer(s.watchers.get());
    timer->setSingleShot(true);
    s.fetchWaits.push_back({s.clientOf(window), false, timer});
    State* state = &s;
    QObject::connect(timer, &QTimer::timeout, timer, [state, timer, done] {
        const auto it = std::find_if(state->fetchWaits.begin(), state->fetchWaits.end(),
                                     [timer](const State::FetchWait& wait) { return wait.timer == timer; });
        const bool fetched = it != state->fetchWaits.end() && it->fetched;
        if (it != state->fetchWaits.end())
            state->fetchWaits.erase(it);
        timer->deleteLater();
        done(fetched);
    });
    timer->start(timeoutMs);
}

std::vector<KeyEvent> X11InputPlatform::releaseKeyboard()
{
    State& s = *m_state;
    std::vector<KeyEvent> held;
    if (s.handingBack)
        s.finishHandBack();
    if (!s.grabbed)
        return held;
    qCDebug(traceX11, "release the keyboard");
    if (!s.heldKeyboards.empty()) {
        s.grabbed = false;
        s.letKeyboardsGo();
        return s.takeHeldKeys();
    }
    s.grabbed = false;
    // Everything up to this moment of the server's was still held: the grab ends after it.
    const Time before = s.serverTime();
    {
        ErrorTrap trap(s.main);
        XUngrabKeyboard(s.main, CurrentTime);
        XSync(s.main, False);
    }
    // The raw events of keys the server took before the release were sent before it answered:
    // a round trip on the events connection brings them all in.
    XSync(s.events, False);
    s.drainEvents();
    auto firstLater =
        std::stable_partition(s.history.begin(), s.history.end(), [before](const KeyEvent& event) {
            return before == CurrentTime || event.time == 0 || event.time <= before;
        });
    held.assign(s.history.begin(), firstLater);
    s.history.erase(s.history.begin(), firstLater);
    for (KeyEvent& event : held)
        event.held = true;
    return held;
}

void X11InputPlatform::replayKey(const KeyEvent& event)
{
    State& s = *m_state;
    if (event.key < 8 || event.key >= KeycodeCount || event.autoRepeat)
        return;
    ErrorTrap trap(s.main);
    XTestFakeKeyEvent(s.main, event.key, event.down ? True : False, CurrentTime);
    XFlush(s.main);
}

void X11InputPlatform::addOwnWindow(WindowId window)
{
    if (window != 0)
        m_state->ownWindows.push_back(window);
}
