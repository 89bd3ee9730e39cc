#include "platform/UnavailableInputPlatform.h"
#include "platform/VirtualKeys.h"
#include "platform/x11/PlatformFactory.h"
#include "platform/x11/X11InputPlatform.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

// Named before Xlib, whose None macro would otherwise take its place.
constexpr Unavailability NoUnavailability = Unavailability::None;

// Xlib last: its macros would otherwise reach Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

// Every X test needs a display; without one they are skipped, not failed.
#define REQUIRE_DISPLAY()                                                                                    \
    do {                                                                                                     \
        if (qEnvironmentVariableIsEmpty("DISPLAY"))                                                          \
            QSKIP("DISPLAY is unset: no X server to test against");                                          \
    } while (false)

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// Sets or unsets environment variables for one scope.
class EnvironmentGuard {
public:
    void set(const char* name, const QByteArray& value)
    {
        remember(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentGuard()
    {
        for (const auto& [name, value] : m_saved) {
            if (value.isNull())
                qunsetenv(name.constData());
            else
                qputenv(name.constData(), value);
        }
    }

private:
    void remember(const char* name)
    {
        for (const auto& saved : m_saved)
            if (saved.first == name)
                return;
        m_saved.push_back({QByteArray(name), qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
    }
    std::vector<std::pair<QByteArray, QByteArray>> m_saved;
};

// A display of the test's own that lacks XTEST, so nothing can be sent to its windows.
class DisplayWithoutXTest {
public:
    // Its name (":N") once it accepts connections; empty when Xvfb is missing or did not start.
    QByteArray start()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            return {};
        // Xvfb picks a free display number and tells it on standard output once it is ready. Without
        // -noreset it would restart as its last client leaves, refusing connections meanwhile.
        m_server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-nolisten", "tcp", "-noreset",
                                                "-extension", "XTEST", "-screen", "0", "320x240x24"});
        if (!m_server.waitForStarted(10000))
            return {};
        if (!waitUntil([this] { return m_server.canReadLine() || m_server.state() == QProcess::NotRunning; }))
            return {};
        const QByteArray number = m_server.readLine().trimmed();
        return number.isEmpty() ? QByteArray() : ":" + number;
    }
    ~DisplayWithoutXTest()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        // Asked to end, it removes its lock file and socket; killed, it would leave them behind.
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

private:
    QProcess m_server;
};

// Another X client: its own connection, its own windows, its own synthesised keys.
class OtherClient {
public:
    enum class Mapping {
        Mapped,   // shown, and managed by the window manager
        Unmapped, // never shown
        Unmanaged // shown, but override-redirect: the window manager never sees it
    };

    OtherClient() : m_display(XOpenDisplay(nullptr)) {}
    ~OtherClient()
    {
        if (m_display == nullptr)
            return;
        for (KeyCode code : m_held)
            XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        XSync(m_display, False);
        XCloseDisplay(m_display);
    }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    Display* display() const { return m_display; }
    bool ok() const { return m_display != nullptr; }
    Window root() const { return DefaultRootWindow(m_display); }

    // The key that carries the keysym now: on its first level if any key does, else on any level.
    KeyCode keycode(const char* keysymName) const
    {
        const KeySym wanted = XStringToKeysym(keysymName);
        int minCode = 0;
        int maxCode = 0;
        XDisplayKeycodes(m_display, &minCode, &maxCode);
        int perKeycode = 0;
        KeySym* syms =
            XGetKeyboardMapping(m_display, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perKeycode);
        KeyCode found = 0;
        for (int index = 0; index < perKeycode && found == 0; ++index)
            for (int code = minCode; code <= maxCode && found == 0; ++code)
                if (syms[(code - minCode) * perKeycode + index] == wanted)
                    found = static_cast<KeyCode>(code);
        XFree(syms);
        return found;
    }

    // Every key whose first level is the keysym.
    QList<int> keycodesWithFirstLevel(const char* keysymName) const
    {
        const KeySym wanted = XStringToKeysym(keysymName);
        int minCode = 0;
        int maxCode = 0;
        XDisplayKeycodes(m_display, &minCode, &maxCode);
        int perKeycode = 0;
        KeySym* syms =
            XGetKeyboardMapping(m_display, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perKeycode);
        QList<int> found;
        for (int code = minCode; code <= maxCode; ++code)
            if (syms[(code - minCode) * perKeycode] == wanted)
                found << code;
        XFree(syms);
        return found;
    }

    // A key without any symbol, the highest there is; 0 when every key has one.
    KeyCode spareKeycode() const
    {
        int minCode = 0;
        int maxCode = 0;
        XDisplayKeycodes(m_display, &minCode, &maxCode);
        int perKeycode = 0;
        KeySym* syms =
            XGetKeyboardMapping(m_display, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perKeycode);
        KeyCode spare = 0;
        for (int code = maxCode; code >= minCode && spare == 0; --code) {
            bool empty = true;
            for (int i = 0; i < perKeycode; ++i)
                empty = empty && syms[(code - minCode) * perKeycode + i] == NoSymbol;
            if (empty)
                spare = static_cast<KeyCode>(code);
        }
        XFree(syms);
        return spare;
    }

    // Gives the key a single symbol (NoSymbol: none), as a program like xmodmap would.
    void setKeysym(KeyCode code, KeySym sym)
    {
        XChangeKeyboardMapping(m_display, code, 1, &sym, 1);
        XSync(m_display, False);
    }

    void press(KeyCode code)
    {
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XSync(m_display, False);
        m_held.push_back(code);
    }
    void release(KeyCode code)
    {
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        XSync(m_display, False);
        m_held.erase(std::remove(m_held.begin(), m_held.end(), code), m_held.end());
    }
    void tap(KeyCode code)
    {
        press(code);
        release(code);
    }
    void clickButton(unsigned button)
    {
        XTestFakeButtonEvent(m_display, button, True, CurrentTime);
        XTestFakeButtonEvent(m_display, button, False, CurrentTime);
        XSync(m_display, False);
    }
    // Holds the keyboard, as a program with an open menu does.
    bool grabKeyboard(Window window)
    {
        const bool grabbed =
            XGrabKeyboard(m_display, window, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
        XSync(m_display, False);
        return grabbed;
    }
    void ungrabKeyboard()
    {
        XUngrabKeyboard(m_display, CurrentTime);
        XSync(m_display, False);
    }

    // A plain top-level window. pid 0: no _NET_WM_PID.
    Window createWindow(int x, int y, int width, int height, long eventMask = 0, unsigned long pid = 0,
                        Mapping mapping = Mapping::Mapped)
    {
        const Window window = XCreateSimpleWindow(m_display, root(), x, y, static_cast<unsigned>(width),
                                                  static_cast<unsigned>(height), 0, 0, 0xffffff);
        XStoreName(m_display, window, "OtherClient");
        XWMHints hints{};
        hints.flags = InputHint;
        hints.input = True;
        XSetWMHints(m_display, window, &hints);
        // Keep the asked-for position: without it the window manager places the window itself.
        XSizeHints size{};
        size.flags = USPosition | PPosition;
        size.x = x;
        size.y = y;
        XSetWMNormalHints(m_display, window, &size);
        if (pid != 0) {
            const long value = static_cast<long>(pid);
            XChangeProperty(m_display, window, XInternAtom(m_display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
        }
        if (eventMask != 0)
            XSelectInput(m_display, window, eventMask);
        if (mapping == Mapping::Unmanaged) {
            XSetWindowAttributes attributes{};
            attributes.override_redirect = True;
            XChangeWindowAttributes(m_display, window, CWOverrideRedirect, &attributes);
        }
        if (mapping != Mapping::Unmapped)
            XMapWindow(m_display, window);
        XSync(m_display, False);
        return window;
    }

    bool isViewable(Window window) const
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
    }

    // The client area of a window on the screen.
    QRect clientArea(Window window) const
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_display, window, &attributes);
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(m_display, window, root(), 0, 0, &x, &y, &child);
        return {x, y, attributes.width, attributes.height};
    }

    QPoint pointer() const
    {
        Window rootReturn = 0;
        Window child = 0;
        int rootX = 0;
        int rootY = 0;
        int windowX = 0;
        int windowY = 0;
        unsigned mask = 0;
        XQueryPointer(m_display, root(), &rootReturn, &child, &rootX, &rootY, &windowX, &windowY, &mask);
        return {rootX, rootY};
    }

    Window inputFocus() const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        return focus;
    }

    bool hasWindowManager() const
    {
        const Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty(m_display, root(), check, 0, 1, False, XA_WINDOW, &type,
                                              &format, &count, &after, &data) == Success &&
                           count == 1;
        if (data != nullptr)
            XFree(data);
        return found;
    }

    // Key and button events that reached the window, as lines: "down Shift_L", "click 1 at 12,34".
    // Keys are named by the mapping as the server has it now.
    QStringList takeEvents(Window window)
    {
        QStringList lines;
        XSync(m_display, False);
        XEvent event;
        while (XCheckWindowEvent(
            m_display, window, KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask, &event)) {
            if (event.type == KeyPress || event.type == KeyRelease) {
                lines << QStringLiteral("%1 %2").arg(
                    event.type == KeyPress ? "down" : "up",
                    firstKeysymName(static_cast<KeyCode>(event.xkey.keycode)));
            } else if (event.type == ButtonPress || event.type == ButtonRelease) {
                lines << QStringLiteral("%1 %2 at %3,%4")
                             .arg(event.type == ButtonPress ? "click" : "release")
                             .arg(event.xbutton.button)
                             .arg(event.xbutton.x_root)
                             .arg(event.xbutton.y_root);
            }
        }
        return lines;
    }

private:
    // Asked afresh: this connection's copy of the mapping may lag behind a change.
    QString firstKeysymName(KeyCode code) const
    {
        int perKeycode = 0;
        KeySym* syms = XGetKeyboardMapping(m_display, code, 1, &perKeycode);
        const char* name = syms != nullptr && perKeycode > 0 ? XKeysymToString(syms[0]) : nullptr;
        const QString result = QString::fromLatin1(name ? name : "NoSymbol");
        if (syms != nullptr)
            XFree(syms);
        return result;
    }

    Display* m_display;
    std::vector<KeyCode> m_held;
};

// The root window's _NET_ACTIVE_WINDOW as the test sets it, put back as it was when the test ends.
class ActiveWindowProperty {
public:
    explicit ActiveWindowProperty(Display* display)
        : m_display(display), m_atom(XInternAtom(display, "_NET_ACTIVE_WINDOW", False))
    {
        m_saved = read(XA_WINDOW, &m_wasSet);
    }
    ~ActiveWindowProperty()
    {
        if (m_wasSet)
            write(XA_WINDOW, m_saved);
        else
            remove();
    }
    ActiveWindowProperty(const ActiveWindowProperty&) = delete;
    ActiveWindowProperty& operator=(const ActiveWindowProperty&) = delete;

    void write(Atom type, unsigned long value)
    {
        const long data = static_cast<long>(value);
        XChangeProperty(m_display, DefaultRootWindow(m_display), m_atom, type, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&data), 1);
        XSync(m_display, False);
    }
    void remove()
    {
        XDeleteProperty(m_display, DefaultRootWindow(m_display), m_atom);
        XSync(m_display, False);
    }
    // The property's value and whether it exists with that type.
    unsigned long read(Atom type, bool* found) const
    {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        *found = XGetWindowProperty(m_display, DefaultRootWindow(m_display), m_atom, 0, 1, False, type,
                                    &actualType, &format, &count, &after, &data) == Success &&
                 actualType == type && format == 32 && count == 1;
        const unsigned long value = *found ? static_cast<unsigned long>(*reinterpret_cast<long*>(data)) : 0;
        if (data != nullptr)
            XFree(data);
        return value;
    }
    bool exists() const
    {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(m_display, DefaultRootWindow(m_display), m_atom, 0, 1, False, AnyPropertyType,
                           &actualType, &format, &count, &after, &data);
        if (data != nullptr)
            XFree(data);
        return actualType != 0;
    }

private:
    Display* m_display;
    Atom m_atom;
    unsigned long m_saved = 0;
    bool m_wasSet = false;
};

std::unique_ptr<X11InputPlatform>
openBackend(X11InputPlatform::KeySource source = X11InputPlatform::KeySource::RawEvents)
{
    return X11InputPlatform::open(source).platform;
}

// What an activation's `done` was told, and how often.
struct ActivationOutcome {
    int calls = 0;
    bool inFront = false;
    InputPlatform::ActivationDone callback()
    {
        return [this](bool front) {
            ++calls;
            inFront = front;
        };
    }
};

// The test editor in its own process.
class EditorProcess {
public:
    EditorProcess(const QString& title, int x, int y, int width = 320, int height = 200)
    {
        m_output = m_dir.filePath(QStringLiteral("editor.txt"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(PASTE_EDITOR_PATH),
                        {title, m_output, QString::number(x), QString::number(y), QString::number(width),
                         QString::number(height)});
    }
    ~EditorProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // The editor's X window once it is shown; 0 if it never shows.
    WindowId window()
    {
        waitUntil([this] { return m_window != 0; });
        return m_window;
    }
    // Waits until the editor's text is `expected`.
    bool waitForText(const QString& expected)
    {
        return waitUntil([this, &expected] { return m_text == expected; });
    }
    QString text()
    {
        readLines();
        return m_text;
    }
    // Ends the editor with SIGTERM and answers what it saved.
    QByteArray terminateAndReadFile()
    {
        m_process.terminate();
        m_process.waitForFinished(10000);
        QFile file(m_output);
        if (!file.open(QIODevice::ReadOnly))
            return "<no file>";
        return file.readAll();
    }

private:
    // Takes in what the editor has printed so far ("window <id>", "text <percent-encoded>").
    void readLines()
    {
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("window "))
                m_window = line.mid(7).toULongLong();
            else if (line.startsWith("text "))
                m_text = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(5)));
            else if (line == "text")
                m_text.clear();
        }
    }
    bool waitUntil(const std::function<bool()>& condition)
    {
        return ::waitUntil([&] {
            readLines();
            return condition();
        });
    }

    QTemporaryDir m_dir;
    QString m_output;
    QProcess m_process;
    WindowId m_window = 0;
    QString m_text;
};

// Saves the server's keyboard description and puts it back when the test ends.
class KeymapGuard {
public:
    bool save()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xkbcomp")).isEmpty())
            return false;
        m_file = m_dir.filePath(QStringLiteral("keymap.xkb"));
        m_saved = QProcess::execute(QStringLiteral("xkbcomp"),
                                    {QStringLiteral("-xkb"), qEnvironmentVariable("DISPLAY"), m_file}) == 0;
        return m_saved;
    }
    ~KeymapGuard()
    {
        if (m_saved)
            QProcess::execute(QStringLiteral("xkbcomp"),
                              {QStringLiteral("-w0"), m_file, qEnvironmentVariable("DISPLAY")});
    }

private:
    QTemporaryDir m_dir;
    QString m_file;
    bool m_saved = false;
};

// One history event as a line: "AltGr down", "4 up", "other down", "4 repeat".
QString describe(const KeyEvent& event)
{
    QString name;
    switch (event.virtualKey) {
    case vk::AltGr:
        name = QStringLiteral("AltGr");
        break;
    case vk::Control:
        name = QStringLiteral("Ctrl");
        break;
    case vk::Alt:
        name = QStringLiteral("Alt");
        break;
    case vk::Shift:
        name = QStringLiteral("Shift");
        break;
    case vk::Insert:
        name = QStringLiteral("Insert");
        break;
    case vk::Return:
        name = QStringLiteral("Enter");
        break;
    case vk::Escape:
        name = QStringLiteral("Escape");
        break;
    case vk::PointerButton:
        name = QStringLiteral("button");
        break;
    case vk::OtherKey:
        name = QStringLiteral("other");
        break;
    default:
        name = event.virtualKey >= vk::Digit0 && event.virtualKey <= vk::Digit9
                   ? QString::number(event.virtualKey - vk::Digit0)
                   : QStringLiteral("0x%1").arg(event.virtualKey, 0, 16);
    }
    return name + (event.autoRepeat ? QStringLiteral(" repeat")
                   : event.down     ? QStringLiteral(" down")
                                    : QStringLiteral(" up"));
}

// The history events of the next `count` keys the platform sees, waited for; fewer on a timeout.
template <typename Platform> std::vector<KeyEvent> collectKeyEvents(Platform& platform, size_t count)
{
    std::vector<KeyEvent> events;
    waitUntil([&] {
        const std::vector<KeyEvent> more = platform.takeKeyEvents();
        events.insert(events.end(), more.begin(), more.end());
        return events.size() >= count;
    });
    return events;
}

QStringList describeAll(const std::vector<KeyEvent>& events)
{
    QStringList lines;
    for (const KeyEvent& event : events)
        lines << describe(event);
    return lines;
}

// Takes every key event the platform has of the keys sent so far into `events`; false when they
// did not all come. Raw events arrive a moment after the keys: a marker key tapped after them
// shows when all have, since they arrive in order (its own events are left out). Polling reads
// the keyboard as it is at the look, so one look answers.
bool takeSentEvents(X11InputPlatform& platform, OtherClient& client, std::vector<KeyEvent>& events)
{
    events.clear();
    if (platform.keySource() == X11InputPlatform::KeySource::PollKeymap) {
        events = platform.takeKeyEvents();
        return true;
    }
    const KeyCode marker = client.keycode("Pause");
    if (marker == 0)
        return false;
    client.tap(marker);
    bool markerReleased = false;
    return waitUntil([&] {
        for (const KeyEvent& event : platform.takeKeyEvents()) {
            if (event.key == marker)
                markerReleased = markerReleased || !event.down;
            else
                events.push_back(event);
        }
        return markerReleased;
    });
}

} // namespace

Q_DECLARE_METATYPE(Unavailability)
Q_DECLARE_METATYPE(UnavailableReason)
Q_DECLARE_METATYPE(X11InputPlatform::KeySource)
Q_DECLARE_METATYPE(OtherClient::Mapping)

class TestX11Input : public QObject {
    Q_OBJECT
private slots:
    void unavailableWithoutDisplay_data();
    void unavailableWithoutDisplay();
    void unavailableReasonDefaults_data();
    void unavailableReasonDefaults();
    void backendOnDisplay();
    void keyEvents_data();
    void keyEvents();
    void quickTapsBetweenLooksAreSeen();
    void keyHistoryInOrder();
    void heldKeyRepeatsAreFlagged();
    void keyHeldAtStartIsNoNewPress_data();
    void keyHeldAtStartIsNoNewPress();
    void longUnaskedHistoryKeepsTheLatest();
    void pollingFallbackSeesHeldKeys();
    void altGrFollowsMappingChange_data();
    void altGrFollowsMappingChange();
    void digitNeedingShiftCounts();
    void xdotoolKeysInAnotherWindow();
    void focusedWindowIsTheActiveOne();
    void focusedWindowOnlyNamesALiveWindow_data();
    void focusedWindowOnlyNamesALiveWindow();
    void ownWindow_data();
    void ownWindow();
    void vanishedWindowIsAnAnswer_data();
    void vanishedWindowIsAnAnswer();
    void activateBringsWindowToFront();
    void activateWithoutWindowAsksNothing();
    void activationRunsOutOfTime_data();
    void activationRunsOutOfTime();
    void pasteKeysReachFocusedWindow_data();
    void pasteKeysReachFocusedWindow();
    void activateThenPasteKeysPasteClipboard();
    void grabKeepsKeysFromTheFocusedWindow();
    void keysHeldAtTheReleaseAreHandedOver();
    void grabRefusedWhileAnotherHoldsTheKeyboard();
    void pointerButtonsReachTheHistory();
};

void TestX11Input::unavailableWithoutDisplay_data()
{
    QTest::addColumn<QByteArray>("display"); // null: unset
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<bool>("withoutXTest"); // DISPLAY names a display of the test's own that lacks XTEST
    QTest::addColumn<Unavailability>("why");
    QTest::addColumn<QString>("detail");

    QTest::newRow("no DISPLAY") << QByteArray() << QByteArray() << false << Unavailability::NoX11Display
                                << QString();
    QTest::newRow("empty DISPLAY") << QByteArray("") << QByteArray() << false << Unavailability::NoX11Display
                                   << QString();
    QTest::newRow("Wayland without X")
        << QByteArray() << QByteArray("wayland-0") << false << Unavailability::WaylandWithoutX << QString();
    QTest::newRow("Wayland, empty DISPLAY")
        << QByteArray("") << QByteArray("wayland-0") << false << Unavailability::WaylandWithoutX << QString();
    QTest::newRow("display that is not there")
        << QByteArray(":4711") << QByteArray() << false << Unavailability::DisplayCannotBeOpened << ":4711";
    QTest::newRow("display without XTEST")
        << QByteArray() << QByteArray() << true << Unavailability::DisplayLacksXTest << QString();
}

void TestX11Input::unavailableWithoutDisplay()
{
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, wayland);
    QFETCH(bool, withoutXTest);
    QFETCH(Unavailability, why);
    QFETCH(QString, detail);
    DisplayWithoutXTest server;
    if (withoutXTest) {
        display = server.start();
        if (display.isEmpty())
            QSKIP("Xvfb is not installed or did not start");
    }
    EnvironmentGuard environment;
    environment.set("DISPLAY", display);
    environment.set("WAYLAND_DISPLAY", wayland);

    const X11InputPlatform::OpenResult opened = X11InputPlatform::open();
    QVERIFY(!opened.platform);
    QCOMPARE(opened.failure.why, why);
    QCOMPARE(opened.failure.detail, detail);

    const std::unique_ptr<InputPlatform> platform = createInputPlatform();
    QVERIFY(platform);
    QVERIFY(!platform->available());
    QCOMPARE(platform->unavailableReason().why, why);
    QCOMPARE(platform->unavailableReason().detail, detail);

    // Every call answers "nothing" and sends nothing.
    QVERIFY(platform->takeKeyEvents().empty());
    QCOMPARE(platform->focusedWindow(), WindowId(0));
    QVERIFY(!platform->isOwnWindow(1));
    QVERIFY(!platform->windowExists(1));
    platform->sendPasteKeys();
    QVERIFY(!platform->grabKeyboard());
    QVERIFY(platform->releaseKeyboard().empty());
    // An activation never comes about; whoever waits for it learns so once, from the event loop.
    ActivationOutcome activation;
    ActivationOutcome noWindow;
    platform->activate(1, 5000, activation.callback());
    platform->activate(0, 0, noWindow.callback());
    QCOMPARE(activation.calls, 0);
    QTRY_COMPARE(activation.calls, 1);
    QVERIFY(!activation.inFront);
    QTest::qWait(50);
    QCOMPARE(activation.calls, 1);
    QCOMPARE(noWindow.calls, 0);
}

void TestX11Input::unavailableReasonDefaults_data()
{
    QTest::addColumn<bool>("reasonGiven");
    QTest::addColumn<UnavailableReason>("given");
    QTest::addColumn<Unavailability>("why");
    QTest::addColumn<QString>("detail");

    QTest::newRow("none given: no X display")
        << false << UnavailableReason{} << Unavailability::NoX11Display << QString();
    QTest::newRow("None is no reason: unknown")
        << true << UnavailableReason{NoUnavailability, {}} << Unavailability::Unknown << QString();
    QTest::newRow("given reason kept")
        << true << UnavailableReason{Unavailability::NotX11, QStringLiteral("wayland")}
        << Unavailability::NotX11 << QStringLiteral("wayland");
}

void TestX11Input::unavailableReasonDefaults()
{
    QFETCH(bool, reasonGiven);
    QFETCH(UnavailableReason, given);
    QFETCH(Unavailability, why);
    QFETCH(QString, detail);
    const UnavailableInputPlatform platform =
        reasonGiven ? UnavailableInputPlatform(given) : UnavailableInputPlatform();
    QVERIFY(!platform.available());
    QCOMPARE(platform.unavailableReason().why, why);
    QCOMPARE(platform.unavailableReason().detail, detail);
}

void TestX11Input::backendOnDisplay()
{
    REQUIRE_DISPLAY();
    const std::unique_ptr<InputPlatform> platform = createInputPlatform();
    QVERIFY2(platform->available(), qPrintable(platform->unavailableReason().detail));
    QCOMPARE(platform->unavailableReason().why, NoUnavailability);
    QVERIFY(platform->unavailableReason().detail.isEmpty());
    QVERIFY(dynamic_cast<X11InputPlatform*>(platform.get()) != nullptr);
    QCOMPARE(static_cast<X11InputPlatform*>(platform.get())->keySource(),
             X11InputPlatform::KeySource::RawEvents);
}

void TestX11Input::keyEvents_data()
{
    QTest::addColumn<QByteArray>("keysym");
    QTest::addColumn<QString>("name"); // as describe() names the key

    QTest::newRow("Control_L") << QByteArray("Control_L") << "Ctrl";
    QTest::newRow("Control_R") << QByteArray("Control_R") << "Ctrl";
    QTest::newRow("Alt_L") << QByteArray("Alt_L") << "Alt";
    QTest::newRow("Alt_R") << QByteArray("Alt_R") << "Alt";
    QTest::newRow("Shift_L") << QByteArray("Shift_L") << "Shift";
    QTest::newRow("Shift_R") << QByteArray("Shift_R") << "Shift";
    QTest::newRow("Insert") << QByteArray("Insert") << "Insert";
    QTest::newRow("AltGr ISO_Level3_Shift") << QByteArray("ISO_Level3_Shift") << "AltGr";
    QTest::newRow("AltGr Mode_switch") << QByteArray("Mode_switch") << "AltGr";
    QTest::newRow("digit 0") << QByteArray("0") << "0";
    QTest::newRow("digit 4") << QByteArray("4") << "4";
    QTest::newRow("digit 9") << QByteArray("9") << "9";
    QTest::newRow("keypad 4") << QByteArray("KP_4") << "other";
    QTest::newRow("keypad 0 (keypad Insert)") << QByteArray("KP_0") << "other";
    QTest::newRow("letter a") << QByteArray("a") << "other";
    QTest::newRow("Return") << QByteArray("Return") << "Enter";
    QTest::newRow("keypad Enter") << QByteArray("KP_Enter") << "Enter";
    QTest::newRow("Escape") << QByteArray("Escape") << "Escape";
}

void TestX11Input::keyEvents()
{
    REQUIRE_DISPLAY();
    QFETCH(QByteArray, keysym);
    QFETCH(QString, name);
    OtherClient client;
    QVERIFY(client.ok());
    const KeyCode code = client.keycode(keysym.constData());
    QVERIFY2(code != 0, keysym.constData());
    const auto platform = openBackend();
    QVERIFY(platform);
    std::vector<KeyEvent> events;

    client.press(code);
    QVERIFY(takeSentEvents(*platform, client, events));
    QCOMPARE(describeAll(events), QStringList{name + " down"});
    QCOMPARE(events[0].key, unsigned(code));
    // Looked at again while still down: nothing new.
    QVERIFY(takeSentEvents(*platform, client, events));
    QCOMPARE(describeAll(events), QStringList{});

    client.release(code);
    QVERIFY(takeSentEvents(*platform, client, events));
    QCOMPARE(describeAll(events), QStringList{name + " up"});
    QCOMPARE(events[0].key, unsigned(code));
}

void TestX11Input::quickTapsBetweenLooksAreSeen()
{
    REQUIRE_DISPLAY();
    OtherClient client;
    QVERIFY(client.ok());
    const auto platform = openBackend();
    QVERIFY(platform);
    const KeyCode seven = client.keycode("7");

    int seen = 0;
    for (int i = 0; i < 20; ++i) {
        QVERIFY(platform->takeKeyEvents().empty());
        client.tap(seven); // down and up again before the next look
        if (describeAll(collectKeyEvents(*platform, 2)) == QStringList({"7 down", "7 up"}))
            ++seen;
    }
    QCOMPARE(seen, 20);
}

void TestX11Input::keyHistoryInOrder()
{
    REQUIRE_DISPLAY();
    OtherClient client;
    QVERIFY(client.ok());
    const auto platform = openBackend();
    QVERIFY(platform);
    platform->takeKeyEvents();
    const KeyCode altGr = client.keycode("ISO_Level3_Shift");
    const KeyCode four = client.keycode("4");
    const KeyCode two = client.keycode("2");
    const KeyCode three = client.keycode("3");
    const KeyCode ctrl = client.keycode("Control_L");

    // Quicker than any tick: a tap, two overlapping digits, one digit twice, the keypad's 4, a
    // letter, Ctrl+Alt.
    client.tap(altGr);
    client.press(four);
    client.press(two);
    client.release(four);
    client.release(two);
    client.tap(three);
    client.tap(three);
    client.tap(client.keycode("KP_4"));
    client.tap(client.keycode("a"));
    client.press(ctrl);
    client.tap(client.keycode("Alt_L"));
    client.release(ctrl);

    std::vector<KeyEvent> events;
    QVERIFY(takeSentEvents(*platform, client, events));
    QCOMPARE(describeAll(events),
             QStringList({"AltGr down", "AltGr up", "4 down", "2 down", "4 up", "2 up", "3 down", "3 up",
                          "3 down", "3 up", "other down", "other up", "other down", "other up", "Ctrl down",
                          "Alt down", "Alt up", "Ctrl up"}));
    // A release names the key its press came from.
    QCOMPARE(events[0].key, unsigned(altGr));
    QCOMPARE(events[2].key, events[4].key);
    QCOMPARE(events[3].key, events[5].key);
    QVERIFY(events[2].key != events[3].key);
    QCOMPARE(events[6].key, events[8].key);
    // Taken means forgotten.
    QVERIFY(takeSentEvents(*platform, client, events));
    QCOMPARE(describeAll(events), QStringList{});
}

void TestX11Input::heldKeyRepeatsAreFlagged()
{
    REQUIRE_DISPLAY();
    OtherClient client;
    QVERIFY(client.ok());
    const auto platform = openBackend();
    QVERIFY(platform);
    platform->takeKeyEvents();

    // A keyboard driver that repeats a held key sends its press again and again; the server's
    // own repeat never shows among raw events at all.
    const KeyCode five = client.keycode("5");
    client.press(five);
    client.press(five);
    client.press(five);
    client.release(five);
    client.tap(five);
    QCOMPARE(describeAll(collectKeyEvents(*platform, 6)),
             QStringList({"5 down", "5 repeat", "5 repeat", "5 up", "5 down", "5 up"}));
}

void TestX11Input::keyHeldAtStartIsNoNewPress_data()
{
    QTest::addColumn<X11InputPlatform::KeySource>("source");
    QTest::addColumn<QStringList>("pressedAgain"); // what another press of the held key gives

    QTest::newRow("raw events") << X11InputPlatform::KeySource::RawEvents << QStringList{"6 repeat"};
    QTest::newRow("polling the keymap") << X11InputPlatform::KeySource::PollKeymap << QStringList{};
}

void TestX11Input::keyHeldAtStartIsNoNewPress()
{
    REQUIRE_DISPLAY();
    QFETCH(X11InputPlatform::KeySource, source);
    QFETCH(QStringList, pressedAgain);
    OtherClient client;
    QVERIFY(client.ok());
    const KeyCode six = client.keycode("6");
    client.press(six);
    const auto platform = openBackend(source);
    QVERIFY(platform);
    QCOMPARE(platform->keySource(), source);
    std::vector<KeyEvent> events;

    QVERIFY(takeSentEvents(*platform, client, events));
    QCOMPARE(describeAll(events), QStringList{});
    client.press(six);
    QVERIFY(takeSentEvents(*platform, client, events));
    QCOMPARE(describeAll(events), pressedAgain);
    client.release(six);
    QVERIFY(takeSentEvents(*platform, client, events));
    QCOMPARE(describeAll(events), QStringList{"6 up"});
}

void TestX11Input::longUnaskedHistoryKeepsTheLatest()
{
    REQUIRE_DISPLAY();
    OtherClient client;
    QVERIFY(client.ok());
    const auto platform = openBackend();
    QVERIFY(platform);
    platform->takeKeyEvents();
    const KeyCode marker = client.keycode("Pause");
    QList<KeyCode> digits;
    for (const char* digit : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"})
        digits << client.keycode(digit);

    // Far more taps than anyone keeps: digits in turn, so each event's place can be told.
    QStringList sent;
    for (int i = 0; i < 400; ++i) {
        client.tap(digits[i % 10]);
        sent << QStringLiteral("%1 down").arg(i % 10) << QStringLiteral("%1 up").arg(i % 10);
    }
    client.tap(marker);
    sent << QStringLiteral("other down") << QStringLiteral("other up");
    QTest::qWait(500); // all of it reaches the backend, which reads it as it comes

    const std::vector<KeyEvent> events = platform->takeKeyEvents();
    QVERIFY(!events.empty());
    QCOMPARE(events.back().key, unsigned(marker)); // the look came after every key
    const QStringList kept = describeAll(events);
    QVERIFY2(kept.size() >= 100 && kept.size() < sent.size(), qPrintable(QString::number(kept.size())));
    QCOMPARE(kept, sent.mid(sent.size() - kept.size()));
}

void TestX11Input::pollingFallbackSeesHeldKeys()
{
    REQUIRE_DISPLAY();
    OtherClient client;
    QVERIFY(client.ok());
    const auto platform = openBackend(X11InputPlatform::KeySource::PollKeymap);
    QVERIFY(platform);
    QCOMPARE(platform->keySource(), X11InputPlatform::KeySource::PollKeymap);
    const KeyCode altGr = client.keycode("ISO_Level3_Shift");
    const KeyCode four = client.keycode("4");

    QVERIFY(platform->takeKeyEvents().empty());
    client.press(altGr);
    client.press(four);
    std::vector<KeyEvent> events = platform->takeKeyEvents();
    // Polling cannot tell which came first: the keys in keycode order.
    QCOMPARE(describeAll(events), QStringList({"4 down", "AltGr down"}));
    QCOMPARE(events[0].key, unsigned(four));
    QCOMPARE(events[1].key, unsigned(altGr));
    // Still held at the next look: nothing new.
    QVERIFY(platform->takeKeyEvents().empty());
    // A tap that starts and ends between two looks is what polling misses.
    client.tap(client.keycode("7"));
    QVERIFY(platform->takeKeyEvents().empty());

    client.release(four);
    client.release(altGr);
    events = platform->takeKeyEvents();
    QCOMPARE(describeAll(events), QStringList({"4 up", "AltGr up"}));
    QCOMPARE(events[1].key, unsigned(altGr));
}

void TestX11Input::altGrFollowsMappingChange_data()
{
    QTest::addColumn<QString>("layout");    // set with setxkbmap, or empty
    QTest::addColumn<QByteArray>("keysym"); // put on a spare key, or empty

    QTest::newRow("setxkbmap de") << QStringLiteral("de") << QByteArray();
    QTest::newRow("ISO_Level3_Shift on a spare key") << QString() << QByteArray("ISO_Level3_Shift");
    QTest::newRow("Mode_switch on a spare key") << QString() << QByteArray("Mode_switch");
}

void TestX11Input::altGrFollowsMappingChange()
{
    REQUIRE_DISPLAY();
    QFETCH(QString, layout);
    QFETCH(QByteArray, keysym);
    OtherClient client;
    QVERIFY(client.ok());
    KeymapGuard keymap;
    if (!keymap.save())
        QSKIP("xkbcomp cannot save the keyboard description, so it could not be put back");
    const auto platform = openBackend(); // before the change: it must follow it
    QVERIFY(platform);

    QList<int> altGrKeys;
    KeyCode spare = 0;
    if (!layout.isEmpty()) {
        if (QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty())
            QSKIP("setxkbmap is not installed");
        QCOMPARE(QProcess::execute(QStringLiteral("setxkbmap"), {layout}), 0);
        altGrKeys = client.keycodesWithFirstLevel("ISO_Level3_Shift");
        QVERIFY(!altGrKeys.isEmpty());
    } else {
        // A key without any symbol becomes AltGr.
        spare = client.spareKeycode();
        QVERIFY(spare != 0);
        client.setKeysym(spare, XStringToKeysym(keysym.constData()));
        altGrKeys << spare;
    }

    std::vector<KeyEvent> events;
    for (int code : altGrKeys) {
        client.tap(static_cast<KeyCode>(code));
        QVERIFY(takeSentEvents(*platform, client, events));
        QVERIFY2(describeAll(events) == QStringList({"AltGr down", "AltGr up"}),
                 qPrintable(QString::number(code) + ": " + describeAll(events).join(", ")));
    }

    if (spare != 0) {
        // And when the key loses the symbol again, it is nothing again.
        client.setKeysym(spare, NoSymbol);
        client.tap(spare);
        QVERIFY(takeSentEvents(*platform, client, events));
        QCOMPARE(describeAll(events), QStringList({"other down", "other up"}));
    }
}

void TestX11Input::digitNeedingShiftCounts()
{
    REQUIRE_DISPLAY();
    if (QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty())
        QSKIP("setxkbmap is not installed");
    OtherClient client;
    QVERIFY(client.ok());
    KeymapGuard keymap;
    if (!keymap.save())
        QSKIP("xkbcomp cannot save the keyboard description, so it could not be put back");
    const auto platform = openBackend();
    QVERIFY(platform);

    // French: the digit row gives & é " ' ( without Shift, the digits with it.
    QCOMPARE(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("fr")}), 0);
    const KeyCode four = client.keycode("4");
    QCOMPARE(client.keycode("apostrophe"), four);
    client.tap(four);
    // The keypad's 4 is still no digit-row key.
    client.tap(client.keycode("KP_4"));
    std::vector<KeyEvent> events;
    QVERIFY(takeSentEvents(*platform, client, events));
    QCOMPARE(describeAll(events), QStringList({"4 down", "4 up", "other down", "other up"}));
}

void TestX11Input::xdotoolKeysInAnotherWindow()
{
    REQUIRE_DISPLAY();
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed");
    OtherClient client;
    QVERIFY(client.ok());
    if (!client.hasWindowManager())
        QSKIP("needs a window manager that activates windows");
    const auto platform = openBackend();
    QVERIFY(platform);
    EditorProcess editor(QStringLiteral("PasteEditor"), 400, 300);
    const WindowId window = editor.window();
    QVERIFY(window != 0);
    ActivationOutcome activation;
    platform->activate(window, 5000, activation.callback());
    QTRY_COMPARE_WITH_TIMEOUT(activation.calls, 1, 10000);
    QVERIFY(activation.inFront);
    // Keys go to the input focus, which the window manager moves there as it activates the window.
    QVERIFY(waitUntil([&] { return client.inputFocus() == window; }));
    platform->takeKeyEvents();

    // AltGr held in the other window.
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {"keydown", "ISO_Level3_Shift"}), 0);
    QCOMPARE(describeAll(collectKeyEvents(*platform, 1)), QStringList{"AltGr down"});
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {"keyup", "ISO_Level3_Shift"}), 0);
    // xdotool may release a modifier twice over; a release is all that comes.
    QStringList released = describeAll(collectKeyEvents(*platform, 1));
    QTest::qWait(100);
    released << describeAll(platform->takeKeyEvents());
    released.removeDuplicates();
    QCOMPARE(released, QStringList{"AltGr up"});

    // Digits typed there: both seen, though each was down only for a moment.
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {"key", "4", "2"}), 0);
    QCOMPARE(describeAll(collectKeyEvents(*platform, 4)), QStringList({"4 down", "4 up", "2 down", "2 up"}));
    QVERIFY(editor.waitForText(QStringLiteral("42")));
    QCOMPARE(editor.terminateAndReadFile(), QByteArray("42"));
}

void TestX11Input::focusedWindowIsTheActiveOne()
{
    REQUIRE_DISPLAY();
    OtherClient client;
    QVERIFY(client.ok());
    if (!client.hasWindowManager())
        QSKIP("needs a window manager that activates new windows");
    const auto platform = openBackend();
    QVERIFY(platform);
    EditorProcess editor(QStringLiteral("PasteEditor"), 300, 200, 320, 200);
    const WindowId window = editor.window();
    QVERIFY(window != 0);
    // The window manager activates the new window by itself.
    QVERIFY(waitUntil([&] { return platform->focusedWindow() == window; }));
    QVERIFY(platform->windowExists(window));
    QVERIFY(!platform->isOwnWindow(window));

    // Once it is gone, it is no longer named.
    editor.terminateAndReadFile();
    QVERIFY(waitUntil([&] { return !platform->windowExists(window); }));
    QVERIFY(platform->focusedWindow() != window);
}

void TestX11Input::focusedWindowOnlyNamesALiveWindow_data()
{
    QTest::addColumn<QString>("property"); // what the root's _NET_ACTIVE_WINDOW says
    QTest::addColumn<bool>("answered");    // whether focusedWindow() names the window it was set to

    QTest::newRow("a live window") << "live" << true;
    QTest::newRow("a destroyed window") << "destroyed" << false;
    QTest::newRow("no window") << "none" << false;
    QTest::newRow("a live window, but not as a WINDOW") << "cardinal" << false;
    QTest::newRow("missing (no EWMH window manager)") << "missing" << false;
}

void TestX11Input::focusedWindowOnlyNamesALiveWindow()
{
    REQUIRE_DISPLAY();
    QFETCH(QString, property);
    QFETCH(bool, answered);
    OtherClient client;
    QVERIFY(client.ok());
    const auto platform = openBackend();
    QVERIFY(platform);
    // Unmapped, so the window manager has no reason to touch the property meanwhile.
    const Window window = client.createWindow(70, 70, 100, 80, 0, 0, OtherClient::Mapping::Unmapped);
    if (property == QLatin1String("destroyed")) {
        XDestroyWindow(client.display(), window);
        XSync(client.display(), False);
    }
    ActiveWindowProperty active(client.display());

    // The window manager may still be busy with windows of earlier tests: set the property until
    // it stays as set across the look.
    WindowId answer = 1;
    QVERIFY(waitUntil([&] {
        const Atom type = property == QLatin1String("cardinal") ? XA_CARDINAL : XA_WINDOW;
        const unsigned long value = property == QLatin1String("none") ? 0 : window;
        if (property == QLatin1String("missing"))
            active.remove();
        else
            active.write(type, value);
        answer = platform->focusedWindow();
        if (property == QLatin1String("missing"))
            return !active.exists();
        bool found = false;
        return active.read(type, &found) == value && found;
    }));
    QCOMPARE(answer, answered ? WindowId(window) : WindowId(0));
}

void TestX11Input::ownWindow_data()
{
    QTest::addColumn<int>("pid"); // 0: no _NET_WM_PID; -1: this process
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("expected");

    QTest::newRow("this process's pid") << -1 << false << true;
    QTest::newRow("another pid") << 1 << false << false;
    QTest::newRow("no pid") << 0 << false << false;
    QTest::newRow("no pid but registered") << 0 << true << true;
}

void TestX11Input::ownWindow()
{
    REQUIRE_DISPLAY();
    QFETCH(int, pid);
    QFETCH(bool, registered);
    QFETCH(bool, expected);
    OtherClient client;
    QVERIFY(client.ok());
    const auto platform = openBackend();
    QVERIFY(platform);
    const unsigned long windowPid =
        pid < 0 ? static_cast<unsigned long>(getpid()) : static_cast<unsigned long>(pid);
    const Window window = client.createWindow(50, 50, 100, 80, 0, windowPid);
    if (registered)
        platform->addOwnWindow(window);
    platform->addOwnWindow(0);
    QCOMPARE(platform->isOwnWindow(window), expected);
    QVERIFY(!platform->isOwnWindow(0));
    QVERIFY(platform->windowExists(window));
}

void TestX11Input::vanishedWindowIsAnAnswer_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("id that was never a window") << 0;
    QTest::newRow("destroyed before it was shown") << 1;
    QTest::newRow("destroyed while in front") << 2;
}

void TestX11Input::vanishedWindowIsAnAnswer()
{
    REQUIRE_DISPLAY();
    QFETCH(int, kind);
    OtherClient client;
    QVERIFY(client.ok());
    const auto platform = openBackend();
    QVERIFY(platform);
    QVERIFY(!platform->windowExists(0));

    Window window = 0;
    if (kind == 0) {
        window = XAllocID(client.display()); // an id of that client that names nothing
    } else {
        const auto mapping = kind == 2 ? OtherClient::Mapping::Mapped : OtherClient::Mapping::Unmapped;
        window = client.createWindow(60, 60, 120, 90, 0, static_cast<unsigned long>(getpid()), mapping);
        if (kind == 2) {
            if (!client.hasWindowManager())
                QSKIP("needs a window manager that activates new windows");
            QVERIFY(waitUntil([&] { return platform->focusedWindow() == window; }));
        }
        QVERIFY(platform->windowExists(window));
        QVERIFY(platform->isOwnWindow(window));
        XDestroyWindow(client.display(), window);
        XSync(client.display(), False);
        // No longer in front, whether or not the window manager has noticed yet.
        QVERIFY(platform->focusedWindow() != window);
    }

    QVERIFY(!platform->windowExists(window));
    QVERIFY(!platform->isOwnWindow(window));
    // Activating it fails at once, long before the time given runs out.
    ActivationOutcome activation;
    QElapsedTimer timer;
    timer.start();
    platform->activate(window, 60000, activation.callback());
    QTRY_COMPARE_WITH_TIMEOUT(activation.calls, 1, 5000);
    QVERIFY(!activation.inFront);
    QVERIFY(timer.elapsed() < 5000);
}

void TestX11Input::activateBringsWindowToFront()
{
    REQUIRE_DISPLAY();
    OtherClient client;
    QVERIFY(client.ok());
    if (!client.hasWindowManager())
        QSKIP("needs a window manager that activates windows");
    const auto platform = openBackend();
    QVERIFY(platform);
    const Window first = client.createWindow(100, 100, 200, 150);
    const Window second = client.createWindow(400, 100, 200, 150);
    QVERIFY(waitUntil([&] { return client.isViewable(first) && client.isViewable(second); }));
    // The window manager activates a new window by itself, a moment after mapping it: wait for
    // that, so it does not overtake the requests below.
    QVERIFY(waitUntil([&] { return platform->focusedWindow() == second; }));

    // Back and forth, then the window that is already in front.
    for (const Window target : {first, second, second}) {
        ActivationOutcome activation;
        platform->activate(target, 5000, activation.callback());
        QCOMPARE(activation.calls, 0); // from the event loop, never within the call
        QTRY_COMPARE_WITH_TIMEOUT(activation.calls, 1, 10000);
        QVERIFY(activation.inFront);
        QCOMPARE(platform->focusedWindow(), WindowId(target));
        QTest::qWait(60);
        QCOMPARE(activation.calls, 1);
    }

    // Nobody waiting: the window comes to the front all the same.
    platform->activate(first);
    QVERIFY(waitUntil([&] { return platform->focusedWindow() == first; }));
}

void TestX11Input::activateWithoutWindowAsksNothing()
{
    REQUIRE_DISPLAY();
    OtherClient client;
    QVERIFY(client.ok());
    OtherClient watcher;
    QVERIFY(watcher.ok());
    const auto platform = openBackend();
    QVERIFY(platform);
    const Window window = client.createWindow(100, 100, 200, 150);
    // Requests to the window manager go to the root window, where anyone may listen.
    XSelectInput(watcher.display(), watcher.root(), SubstructureNotifyMask);
    XSync(watcher.display(), False);
    const Atom netActiveWindow = XInternAtom(watcher.display(), "_NET_ACTIVE_WINDOW", False);

    ActivationOutcome noWindow;
    platform->activate(0, 100, noWindow.callback());
    platform->activate(window); // asks; and since requests arrive in order, comes after any for 0
    QList<WindowId> asked;
    QVERIFY(waitUntil([&] {
        XSync(watcher.display(), False);
        XEvent event;
        while (XCheckTypedEvent(watcher.display(), ClientMessage, &event))
            if (event.xclient.message_type == netActiveWindow)
                asked << event.xclient.window;
        return !asked.isEmpty();
    }));
    QCOMPARE(asked, QList<WindowId>{window});
    QTest::qWait(300);
    QCOMPARE(noWindow.calls, 0);
}

void TestX11Input::activationRunsOutOfTime_data()
{
    QTest::addColumn<OtherClient::Mapping>("mapping");
    QTest::newRow("never shown") << OtherClient::Mapping::Unmapped;
    QTest::newRow("override-redirect: never managed") << OtherClient::Mapping::Unmanaged;
}

void TestX11Input::activationRunsOutOfTime()
{
    REQUIRE_DISPLAY();
    QFETCH(OtherClient::Mapping, mapping);
    OtherClient client;
    QVERIFY(client.ok());
    if (!client.hasWindowManager())
        QSKIP("needs a window manager that activates windows");
    const auto platform = openBackend();
    QVERIFY(platform);
    // A window in front first: the active window may otherwise still name a destroyed window of an
    // earlier test, whose id the server can give to the new one.
    const Window front = client.createWindow(450, 200, 150, 100);
    QVERIFY(waitUntil([&] { return platform->focusedWindow() == front; }));
    // The window manager does not activate a window it does not manage.
    const Window window = client.createWindow(200, 200, 150, 100, 0, 0, mapping);

    constexpr int timeoutMs = 300;
    ActivationOutcome activation;
    QElapsedTimer timer;
    timer.start();
    platform->activate(window, timeoutMs, activation.callback());
    QTRY_COMPARE_WITH_TIMEOUT(activation.calls, 1, 5000);
    const qint64 waited = timer.elapsed();
    QVERIFY(!activation.inFront);
    QVERIFY2(waited >= timeoutMs, qPrintable(QString::number(waited)));
    QVERIFY(platform->windowExists(window));
    QCOMPARE(platform->focusedWindow(), WindowId(front));
    QTest::qWait(60);
    QCOMPARE(activation.calls, 1);
}

void TestX11Input::pasteKeysReachFocusedWindow_data()
{
    QTest::addColumn<bool>("moveInsert"); // Insert moved to another key just before

    QTest::newRow("usual keys") << false;
    QTest::newRow("Insert moved to another key a moment ago") << true;
}

void TestX11Input::pasteKeysReachFocusedWindow()
{
    REQUIRE_DISPLAY();
    QFETCH(bool, moveInsert);
    OtherClient client;
    QVERIFY(client.ok());
    if (!client.hasWindowManager())
        QSKIP("needs a window manager that activates windows");
    KeymapGuard keymap;
    if (moveInsert && !keymap.save())
        QSKIP("xkbcomp cannot save the keyboard description, so it could not be put back");
    const auto platform = openBackend();
    QVERIFY(platform);
    const Window window = client.createWindow(300, 300, 200, 150, KeyPressMask | KeyReleaseMask);
    QVERIFY(waitUntil([&] { return client.isViewable(window); }));
    ActivationOutcome activation;
    platform->activate(window, 5000, activation.callback());
    QTRY_COMPARE_WITH_TIMEOUT(activation.calls, 1, 10000);
    QVERIFY(activation.inFront);
    QVERIFY(waitUntil([&] { return client.inputFocus() == window; }));
    client.takeEvents(window);

    if (moveInsert) {
        const KeyCode insert = client.keycode("Insert");
        const KeyCode spare = client.spareKeycode();
        QVERIFY(insert != 0 && spare != 0);
        client.setKeysym(insert, NoSymbol);
        client.setKeysym(spare, XK_Insert);
    }
    platform->sendPasteKeys();
    // A closing Shift tap marks the end of what was sent.
    client.tap(client.keycode("Shift_R"));
    QStringList events;
    QVERIFY(waitUntil([&] {
        events << client.takeEvents(window);
        return events.contains(QStringLiteral("up Shift_R"));
    }));
    events.removeAll(QStringLiteral("down Shift_R"));
    events.removeAll(QStringLiteral("up Shift_R"));
    QCOMPARE(events, QStringList({"down Shift_L", "down Insert", "up Insert", "up Shift_L"}));
}

void TestX11Input::activateThenPasteKeysPasteClipboard()
{
    REQUIRE_DISPLAY();
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        QSKIP("xclip is not installed");
    OtherClient client;
    QVERIFY(client.ok());
    if (!client.hasWindowManager())
        QSKIP("needs a window manager that activates windows");
    const auto platform = openBackend();
    QVERIFY(platform);

    const QString snippet = QStringLiteral("Snippet 42: äöü € ✓\nsecond line");
    QProcess clipboard;
    clipboard.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-quiet"});
    QVERIFY(clipboard.waitForStarted());
    clipboard.write(snippet.toUtf8());
    clipboard.closeWriteChannel();
    const Atom clipboardAtom = XInternAtom(client.display(), "CLIPBOARD", False);
    QVERIFY(waitUntil([&] { return XGetSelectionOwner(client.display(), clipboardAtom) != 0; }));

    EditorProcess editor(QStringLiteral("PasteEditor"), 600, 200, 320, 200);
    const WindowId window = editor.window();
    QVERIFY(window != 0);
    QVERIFY(waitUntil([&] { return platform->focusedWindow() == window; }));

    // Another window takes the front; the editor is asked back.
    const Window other = client.createWindow(100, 100, 200, 150);
    QVERIFY(waitUntil([&] { return platform->focusedWindow() == other; }));

    platform->activate(window);
    QVERIFY(waitUntil([&] { return platform->focusedWindow() == window; }));
    platform->sendPasteKeys();
    QVERIFY2(editor.waitForText(snippet), qPrintable(editor.text()));
    QCOMPARE(editor.terminateAndReadFile(), snippet.toUtf8());

    clipboard.kill();
    clipboard.waitForFinished(5000);
}

void TestX11Input::grabKeepsKeysFromTheFocusedWindow()
{
    REQUIRE_DISPLAY();
    OtherClient client;
    QVERIFY(client.ok());
    if (!client.hasWindowManager())
        QSKIP("needs a window manager that activates windows");
    const auto platform = openBackend();
    QVERIFY(platform);
    const Window window = client.createWindow(100, 100, 300, 200, KeyPressMask | KeyReleaseMask);
    QVERIFY(waitUntil([&] {
        platform->activate(window); // once the window manager has taken the window in
        return platform->focusedWindow() == window && client.inputFocus() == window;
    }));
    const QPoint pointer = client.pointer();
    const KeyCode a = client.keycode("a");
    const KeyCode four = client.keycode("4");
    client.takeEvents(window);
    platform->takeKeyEvents();

    QVERIFY(platform->grabKeyboard());
    client.tap(four);
    client.tap(a);
    std::vector<KeyEvent> events;
    QVERIFY(takeSentEvents(*platform, client, events));
    QCOMPARE(describeAll(events), QStringList({"4 down", "4 up", "other down", "other up"}));
    // The window got none of them, kept the focus, and the pointer stayed where it was.
    QVERIFY(client.takeEvents(window).isEmpty());
    QCOMPARE(platform->focusedWindow(), WindowId(window));
    QCOMPARE(client.pointer(), pointer);

    QVERIFY(platform->releaseKeyboard().empty());
    QStringList reached;
    const auto reaches = [&](const QStringList& expected) {
        const bool got = waitUntil([&] {
            reached << client.takeEvents(window);
            return reached.size() >= expected.size();
        });
        const QStringList all = reached;
        reached.clear();
        if (!got || all != expected)
            qWarning() << "reached" << all << "focus" << client.inputFocus() << window;
        return got && all == expected;
    };
    client.tap(a);
    QVERIFY(reaches({"down a", "up a"}));
    // Sent again, a key of the history reaches the window as typed.
    for (const KeyEvent& event : events)
        platform->replayKey(event);
    QVERIFY(reaches({"down 4", "up 4", "down a", "up a"}));
}

void TestX11Input::keysHeldAtTheReleaseAreHandedOver()
{
    REQUIRE_DISPLAY();
    OtherClient client;
    QVERIFY(client.ok());
    if (!client.hasWindowManager())
        QSKIP("needs a window manager that activates windows");
    const auto platform = openBackend();
    QVERIFY(platform);
    const Window window = client.createWindow(100, 100, 300, 200, KeyPressMask | KeyReleaseMask);
    QVERIFY(waitUntil([&] {
        platform->activate(window); // once the window manager has taken the window in
        return platform->focusedWindow() == window && client.inputFocus() == window;
    }));
    const KeyCode b = client.keycode("b");
    client.takeEvents(window);
    platform->takeKeyEvents();

    QVERIFY(platform->grabKeyboard());
    // Typed while the keyboard is held, not yet looked at: the release hands them over, every one.
    for (int i = 0; i < 5; ++i)
        client.tap(b);
    const std::vector<KeyEvent> held = platform->releaseKeyboard();
    QCOMPARE(describeAll(held), QStringList({"other down", "other up", "other down", "other up", "other down",
                                             "other up", "other down", "other up", "other down", "other up"}));
    QVERIFY(platform->takeKeyEvents().empty());
    QVERIFY(client.takeEvents(window).isEmpty());
    // Typed after the release: the window has them, and the history keeps them.
    client.tap(b);
    QStringList reached;
    QVERIFY(waitUntil([&] {
        reached << client.takeEvents(window);
        return reached.size() >= 2;
    }));
    QCOMPARE(reached, QStringList({"down b", "up b"}));
    std::vector<KeyEvent> after;
    QVERIFY(takeSentEvents(*platform, client, after));
    QCOMPARE(describeAll(after), QStringList({"other down", "other up"}));
}

void TestX11Input::grabRefusedWhileAnotherHoldsTheKeyboard()
{
    REQUIRE_DISPLAY();
    OtherClient client;
    QVERIFY(client.ok());
    const auto platform = openBackend();
    QVERIFY(platform);
    const Window window = client.createWindow(100, 100, 300, 200);
    QVERIFY(waitUntil([&] { return client.isViewable(window); }));
    QVERIFY(client.grabKeyboard(window));
    QVERIFY(!platform->grabKeyboard());
    QVERIFY(platform->releaseKeyboard().empty());
    client.ungrabKeyboard();
    QVERIFY(platform->grabKeyboard());
    platform->releaseKeyboard();
}

void TestX11Input::pointerButtonsReachTheHistory()
{
    REQUIRE_DISPLAY();
    OtherClient client;
    QVERIFY(client.ok());
    const auto platform = openBackend();
    QVERIFY(platform);
    bool told = false;
    platform->setKeyListener([&told] { told = true; });
    platform->takeKeyEvents();
    client.clickButton(1);
    client.clickButton(4); // a wheel step
    // The listener hears of them from the event loop, and each press is one event (no release).
    QVERIFY(waitUntil([&] { return told; }));
    std::vector<KeyEvent> events;
    QVERIFY(takeSentEvents(*platform, client, events));
    QCOMPARE(describeAll(events), QStringList({"button down", "button down"}));
    QVERIFY(events[0].key != events[1].key);
}

QTEST_GUILESS_MAIN(TestX11Input)
#include "test_x11_input.moc"
