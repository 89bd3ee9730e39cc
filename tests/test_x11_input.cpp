#include "platform/UnavailableInputPlatform.h"
#include "platform/VirtualKeys.h"
#include "platform/x11/PlatformFactory.h"
#include "platform/x11/X11InputPlatform.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

// Xlib last: its macros would otherwise reach Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

char* toString(const ScreenRect& r)
{
    return QTest::toString(
        QStringLiteral("(%1,%2)-(%3,%4)").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom));
}

namespace {

const QList<int> trackedKeys = {vk::Shift, vk::Control, vk::Menu, vk::Insert, 0x30, 0x31, 0x32,
                                0x33,      0x34,        0x35,     0x36,       0x37, 0x38, 0x39};

// Every X test needs a display; without one they are skipped, not failed.
#define REQUIRE_DISPLAY()                                                                                    \
    do {                                                                                                     \
        if (qEnvironmentVariableIsEmpty("DISPLAY"))                                                          \
            QSKIP("DISPLAY is unset: no X server to test against");                                          \
    } while (false)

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

// Another X client: its own connection, its own windows, its own synthesised keys.
class OtherClient {
public:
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

    // A plain top-level window, mapped unless told otherwise. pid 0: no _NET_WM_PID.
    Window createWindow(int x, int y, int width, int height, long eventMask = 0, unsigned long pid = 0,
                        bool show = true)
    {
        const Window root = DefaultRootWindow(m_display);
        const Window window = XCreateSimpleWindow(m_display, root, x, y, static_cast<unsigned>(width),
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
        if (show)
            XMapWindow(m_display, window);
        XSync(m_display, False);
        return window;
    }

    bool isViewable(Window window) const
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
    }

    // The window manager's frame around a client: its ancestor right below the root.
    ScreenRect frameOf(Window client) const
    {
        Window window = client;
        for (;;) {
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(m_display, window, &root, &parent, &children, &count))
                return {};
            if (children != nullptr)
                XFree(children);
            if (parent == root || parent == 0)
                break;
            window = parent;
        }
        Window root = 0;
        int x = 0;
        int y = 0;
        unsigned width = 0;
        unsigned height = 0;
        unsigned border = 0;
        unsigned depth = 0;
        XGetGeometry(m_display, window, &root, &x, &y, &width, &height, &border, &depth);
        return {x, y, x + static_cast<int>(width + 2 * border), y + static_cast<int>(height + 2 * border)};
    }

    QSize clientSize(Window client) const
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_display, client, &attributes);
        return {attributes.width, attributes.height};
    }

    bool hasWindowManager() const
    {
        const Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty(m_display, DefaultRootWindow(m_display), check, 0, 1, False,
                                              XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                           count == 1;
        if (data != nullptr)
            XFree(data);
        return found;
    }

    // Key and button events that reached the window, as lines: "down Shift_L", "click 12,34".
    QStringList takeEvents(Window window)
    {
        QStringList lines;
        XSync(m_display, False);
        XEvent event;
        while (
            XCheckWindowEvent(m_display, window, KeyPressMask | KeyReleaseMask | ButtonPressMask, &event)) {
            if (event.type == KeyPress || event.type == KeyRelease) {
                const KeySym sym = XLookupKeysym(&event.xkey, 0);
                const char* name = XKeysymToString(sym);
                lines << QStringLiteral("%1 %2").arg(event.type == KeyPress ? "down" : "up",
                                                     QString::fromLatin1(name ? name : "?"));
            } else if (event.type == ButtonPress) {
                lines << QStringLiteral("click %1 at %2,%3")
                             .arg(event.xbutton.button)
                             .arg(event.xbutton.x_root)
                             .arg(event.xbutton.y_root);
            }
        }
        return lines;
    }

private:
    Display* m_display;
    std::vector<KeyCode> m_held;
};

// Polls until the key reads something other than 0 and answers that; 0 when nothing came.
// A query that answers 0 clears nothing, so polling loses no press.
unsigned firstAnswer(InputPlatform& platform, int virtualKey)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        const unsigned answer = platform.asyncKeyState(virtualKey);
        if (answer != 0)
            return answer;
        QTest::qWait(2);
    }
    return 0;
}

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

// Taps the sentinel and waits until the backend has seen it: every key event sent before it has
// then been taken in, since they arrive in order.
bool syncWithSentinel(InputPlatform& platform, OtherClient& client, int sentinel)
{
    client.tap(client.keycode(sentinel == vk::Shift ? "Shift_L" : "Insert"));
    return firstAnswer(platform, sentinel) == vk::PressedSinceLastQuery;
}

std::unique_ptr<X11InputPlatform>
openBackend(X11InputPlatform::KeySource source = X11InputPlatform::KeySource::RawEvents)
{
    return X11InputPlatform::open(source).platform;
}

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

} // namespace

class TestX11Input : public QObject {
    Q_OBJECT
private slots:
    void unavailableWithoutDisplay_data();
    void unavailableWithoutDisplay();
    void unavailableDefaultReason();
    void backendOnDisplay();
    void keyState_data();
    void keyState();
    void quickTapsBetweenQueriesAreSeen();
    void twoTapsBeforeOneQueryCountOnce();
    void keyHistoryInOrder();
    void heldKeyRepeatsAreFlagged();
    void pollingFallbackSeesHeldKeys();
    void altGrFollowsMappingChange_data();
    void altGrFollowsMappingChange();
    void digitNeedingShiftCounts();
    void xdotoolKeysInAnotherWindow();
    void foregroundWindowAndFrame();
    void ownWindow_data();
    void ownWindow();
    void vanishedWindowIsAnAnswer_data();
    void vanishedWindowIsAnAnswer();
    void setActiveWindowAnswersPrevious();
    void clickReachesWindow_data();
    void clickReachesWindow();
    void keysReachFocusedWindow_data();
    void keysReachFocusedWindow();
    void clickThenShiftInsertPastesClipboard();
};

void TestX11Input::unavailableWithoutDisplay_data()
{
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QString>("reasonPart");

    QTest::newRow("no DISPLAY") << QByteArray() << QByteArray() << "(no X display)";
    QTest::newRow("empty DISPLAY") << QByteArray("") << QByteArray() << "(no X display)";
    QTest::newRow("Wayland without X") << QByteArray() << QByteArray("wayland-0") << "Wayland session";
    QTest::newRow("display that is not there") << QByteArray(":4711") << QByteArray() << ":4711";
}

void TestX11Input::unavailableWithoutDisplay()
{
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, wayland);
    QFETCH(QString, reasonPart);
    EnvironmentGuard environment;
    environment.set("DISPLAY", display);
    environment.set("WAYLAND_DISPLAY", wayland);

    const std::unique_ptr<InputPlatform> platform = createInputPlatform();
    QVERIFY(platform);
    QVERIFY(!platform->available());
    const QString reason = platform->unavailableReason();
    QVERIFY2(reason.contains(reasonPart), qPrintable(reason));
    QVERIFY2(reason.endsWith(QLatin1String("AltGr entry is not available.")), qPrintable(reason));
    QVERIFY(!reason.contains(QLatin1Char('\n')));

    // Every call answers "nothing" and sends nothing.
    for (int key : trackedKeys)
        QCOMPARE(platform->asyncKeyState(key), 0u);
    QCOMPARE(platform->foregroundWindow(), WindowId(0));
    QVERIFY(!platform->isOwnWindow(1));
    QVERIFY(!platform->attachInput(1, true));
    QCOMPARE(platform->setActiveWindow(1), WindowId(0));
    QVERIFY(!platform->windowRect(1).has_value());
    platform->setFocus(1);
    platform->setCursorPos(QPoint(5, 5));
    platform->sendLeftButton(true);
    platform->sendKey(vk::Shift, true);
    QCOMPARE(platform->cursorPos(), QPoint(0, 0));
}

void TestX11Input::unavailableDefaultReason()
{
    const QString expected = QStringLiteral(
        "Global keys cannot be read in this session (no X display): AltGr entry is not available.");
    QCOMPARE(UnavailableInputPlatform().unavailableReason(), expected);
    QCOMPARE(UnavailableInputPlatform(QString()).unavailableReason(), expected);
    QCOMPARE(UnavailableInputPlatform(QStringLiteral("Other.")).unavailableReason(),
             QStringLiteral("Other."));
}

void TestX11Input::backendOnDisplay()
{
    REQUIRE_DISPLAY();
    const std::unique_ptr<InputPlatform> platform = createInputPlatform();
    QVERIFY2(platform->available(), qPrintable(platform->unavailableReason()));
    QVERIFY(platform->unavailableReason().isEmpty());
    QVERIFY(dynamic_cast<X11InputPlatform*>(platform.get()) != nullptr);
    QCOMPARE(static_cast<X11InputPlatform*>(platform.get())->keySource(),
             X11InputPlatform::KeySource::RawEvents);
}

void TestX11Input::keyState_data()
{
    QTest::addColumn<QByteArray>("keysym");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("Control_L") << QByteArray("Control_L") << QList<int>{vk::Control};
    QTest::newRow("Control_R") << QByteArray("Control_R") << QList<int>{vk::Control};
    QTest::newRow("Alt_L") << QByteArray("Alt_L") << QList<int>{vk::Menu};
    QTest::newRow("Alt_R") << QByteArray("Alt_R") << QList<int>{vk::Menu};
    QTest::newRow("Shift_L") << QByteArray("Shift_L") << QList<int>{vk::Shift};
    QTest::newRow("Shift_R") << QByteArray("Shift_R") << QList<int>{vk::Shift};
    QTest::newRow("Insert") << QByteArray("Insert") << QList<int>{vk::Insert};
    QTest::newRow("AltGr ISO_Level3_Shift")
        << QByteArray("ISO_Level3_Shift") << QList<int>{vk::Control, vk::Menu};
    QTest::newRow("AltGr Mode_switch") << QByteArray("Mode_switch") << QList<int>{vk::Control, vk::Menu};
    QTest::newRow("digit 0") << QByteArray("0") << QList<int>{0x30};
    QTest::newRow("digit 4") << QByteArray("4") << QList<int>{0x34};
    QTest::newRow("digit 9") << QByteArray("9") << QList<int>{0x39};
    QTest::newRow("keypad 4") << QByteArray("KP_4") << QList<int>{};
    QTest::newRow("keypad 0 (keypad Insert)") << QByteArray("KP_0") << QList<int>{};
    QTest::newRow("letter a") << QByteArray("a") << QList<int>{};
}

void TestX11Input::keyState()
{
    REQUIRE_DISPLAY();
    QFETCH(QByteArray, keysym);
    QFETCH(QList<int>, expected);
    OtherClient client;
    QVERIFY(client.ok());
    const KeyCode code = client.keycode(keysym.constData());
    QVERIFY2(code != 0, keysym.constData());
    const auto platform = openBackend();
    QVERIFY(platform);
    const int sentinel = expected.contains(vk::Shift) ? vk::Insert : vk::Shift;

    client.press(code);
    QVERIFY(syncWithSentinel(*platform, client, sentinel));
    for (int key : trackedKeys) {
        if (key == sentinel)
            continue;
        const unsigned want = expected.contains(key) ? vk::DownNow | vk::PressedSinceLastQuery : 0u;
        QVERIFY2(platform->asyncKeyState(key) == want, qPrintable(QString::number(key, 16)));
    }
    // Asked again while still down: no longer newly pressed.
    for (int key : expected)
        QCOMPARE(platform->asyncKeyState(key), vk::DownNow);

    client.release(code);
    QVERIFY(syncWithSentinel(*platform, client, sentinel));
    for (int key : trackedKeys)
        if (key != sentinel)
            QCOMPARE(platform->asyncKeyState(key), 0u);
}

void TestX11Input::quickTapsBetweenQueriesAreSeen()
{
    REQUIRE_DISPLAY();
    OtherClient client;
    QVERIFY(client.ok());
    const auto platform = openBackend();
    QVERIFY(platform);
    const KeyCode seven = client.keycode("7");

    int seen = 0;
    for (int i = 0; i < 20; ++i) {
        QCOMPARE(platform->asyncKeyState(0x37), 0u);
        client.tap(seven); // down and up again before the next query
        if (firstAnswer(*platform, 0x37) == vk::PressedSinceLastQuery)
            ++seen;
    }
    QCOMPARE(seen, 20);
    QCOMPARE(platform->asyncKeyState(0x37), 0u);
}

void TestX11Input::twoTapsBeforeOneQueryCountOnce()
{
    REQUIRE_DISPLAY();
    OtherClient client;
    QVERIFY(client.ok());
    const auto platform = openBackend();
    QVERIFY(platform);

    client.tap(client.keycode("3"));
    client.tap(client.keycode("3"));
    QVERIFY(syncWithSentinel(*platform, client, vk::Shift));
    QCOMPARE(platform->asyncKeyState(0x33), vk::PressedSinceLastQuery);
    QCOMPARE(platform->asyncKeyState(0x33), 0u);
}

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
    case vk::Menu:
        name = QStringLiteral("Alt");
        break;
    case vk::Shift:
        name = QStringLiteral("Shift");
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
    const KeyCode ctrl = client.keycode("Control_L");

    // Quicker than any tick: a tap, two overlapping digits, the keypad's 4, a letter, Ctrl+Alt.
    client.tap(altGr);
    client.press(four);
    client.press(two);
    client.release(four);
    client.release(two);
    client.tap(client.keycode("KP_4"));
    client.tap(client.keycode("a"));
    client.press(ctrl);
    client.tap(client.keycode("Alt_L"));
    client.release(ctrl);

    const std::vector<KeyEvent> events = collectKeyEvents(*platform, 14);
    QCOMPARE(describeAll(events), QStringList({"AltGr down", "AltGr up", "4 down", "2 down", "4 up", "2 up",
                                               "other down", "other up", "other down", "other up",
                                               "Ctrl down", "Alt down", "Alt up", "Ctrl up"}));
    // A release names the key its press came from.
    QCOMPARE(events[0].key, unsigned(altGr));
    QCOMPARE(events[2].key, events[4].key);
    QCOMPARE(events[3].key, events[5].key);
    QVERIFY(events[2].key != events[3].key);
    // Taken means forgotten.
    QTest::qWait(50);
    QVERIFY(platform->takeKeyEvents().empty());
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

void TestX11Input::pollingFallbackSeesHeldKeys()
{
    REQUIRE_DISPLAY();
    OtherClient client;
    QVERIFY(client.ok());
    const auto platform = openBackend(X11InputPlatform::KeySource::PollKeymap);
    QVERIFY(platform);
    QCOMPARE(platform->keySource(), X11InputPlatform::KeySource::PollKeymap);
    const KeyCode altGr = client.keycode("ISO_Level3_Shift");

    QCOMPARE(platform->asyncKeyState(vk::Control), 0u);
    client.press(altGr);
    QCOMPARE(firstAnswer(*platform, vk::Control), vk::DownNow | vk::PressedSinceLastQuery);
    QCOMPARE(platform->asyncKeyState(vk::Menu), vk::DownNow | vk::PressedSinceLastQuery);
    QCOMPARE(platform->asyncKeyState(vk::Control), vk::DownNow);
    client.release(altGr);
    QVERIFY(waitUntil([&] { return platform->asyncKeyState(vk::Control) == 0; }));
    QCOMPARE(platform->asyncKeyState(vk::Menu), 0u);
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
    int spare = 0;
    if (!layout.isEmpty()) {
        if (QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty())
            QSKIP("setxkbmap is not installed");
        QCOMPARE(QProcess::execute(QStringLiteral("setxkbmap"), {layout}), 0);
        altGrKeys = client.keycodesWithFirstLevel("ISO_Level3_Shift");
        QVERIFY(!altGrKeys.isEmpty());
    } else {
        // A key without any symbol becomes AltGr.
        int minCode = 0;
        int maxCode = 0;
        XDisplayKeycodes(client.display(), &minCode, &maxCode);
        int perKeycode = 0;
        KeySym* syms = XGetKeyboardMapping(client.display(), static_cast<KeyCode>(minCode),
                                           maxCode - minCode + 1, &perKeycode);
        for (int code = maxCode; code >= minCode && spare == 0; --code) {
            bool empty = true;
            for (int i = 0; i < perKeycode; ++i)
                empty = empty && syms[(code - minCode) * perKeycode + i] == NoSymbol;
            if (empty)
                spare = code;
        }
        XFree(syms);
        QVERIFY(spare != 0);
        KeySym sym = XStringToKeysym(keysym.constData());
        XChangeKeyboardMapping(client.display(), spare, 1, &sym, 1);
        XSync(client.display(), False);
        altGrKeys << spare;
    }

    for (int code : altGrKeys) {
        client.press(static_cast<KeyCode>(code));
        QVERIFY(syncWithSentinel(*platform, client, vk::Shift));
        QVERIFY2(platform->asyncKeyState(vk::Control) == (vk::DownNow | vk::PressedSinceLastQuery),
                 qPrintable(QString::number(code)));
        QVERIFY2(platform->asyncKeyState(vk::Menu) == (vk::DownNow | vk::PressedSinceLastQuery),
                 qPrintable(QString::number(code)));
        client.release(static_cast<KeyCode>(code));
    }

    if (spare != 0) {
        // And when the key loses the symbol again, it is nothing again.
        KeySym nothing = NoSymbol;
        XChangeKeyboardMapping(client.display(), spare, 1, &nothing, 1);
        XSync(client.display(), False);
        client.press(static_cast<KeyCode>(spare));
        QVERIFY(syncWithSentinel(*platform, client, vk::Shift));
        QCOMPARE(platform->asyncKeyState(vk::Control), 0u);
        QCOMPARE(platform->asyncKeyState(vk::Menu), 0u);
        client.release(static_cast<KeyCode>(spare));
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
    QCOMPARE(firstAnswer(*platform, 0x34), vk::PressedSinceLastQuery);
    // The keypad's 4 is still no digit-row key.
    client.tap(client.keycode("KP_4"));
    QVERIFY(syncWithSentinel(*platform, client, vk::Shift));
    QCOMPARE(platform->asyncKeyState(0x34), 0u);
}

void TestX11Input::xdotoolKeysInAnotherWindow()
{
    REQUIRE_DISPLAY();
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed");
    OtherClient client;
    QVERIFY(client.ok());
    if (!client.hasWindowManager())
        QSKIP("needs a window manager that activates new windows");
    const auto platform = openBackend();
    QVERIFY(platform);
    EditorProcess editor(QStringLiteral("PasteEditor"), 400, 300);
    const WindowId window = editor.window();
    QVERIFY(window != 0);
    QVERIFY(waitUntil([&] { return platform->foregroundWindow() == window; }));
    // Being named the active window is not yet having the keyboard: after the keyboard mapping
    // has changed a few times on this display the window manager has been seen to name the editor
    // active while the input focus stayed on its own window, and the typed digits went there.
    // Keys go to the input focus, so put it on the editor and wait until it is there.
    platform->setActiveWindow(window);
    platform->setFocus(window);
    QVERIFY(waitUntil([&] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(client.display(), &focus, &revert);
        return focus == window;
    }));

    // AltGr held in the other window reads as Ctrl and Alt, both down and newly pressed.
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {"keydown", "ISO_Level3_Shift"}), 0);
    QCOMPARE(firstAnswer(*platform, vk::Control), vk::DownNow | vk::PressedSinceLastQuery);
    QCOMPARE(platform->asyncKeyState(vk::Menu), vk::DownNow | vk::PressedSinceLastQuery);
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {"keyup", "ISO_Level3_Shift"}), 0);
    QVERIFY(waitUntil([&] { return platform->asyncKeyState(vk::Control) == 0; }));

    // Digits typed there: both seen, though each was down only for a moment.
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {"key", "4", "2"}), 0);
    QCOMPARE(firstAnswer(*platform, 0x34), vk::PressedSinceLastQuery);
    QCOMPARE(firstAnswer(*platform, 0x32), vk::PressedSinceLastQuery);
    QVERIFY(editor.waitForText(QStringLiteral("42")));
    QCOMPARE(editor.terminateAndReadFile(), QByteArray("42"));
}

void TestX11Input::foregroundWindowAndFrame()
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
    QVERIFY(waitUntil([&] { return platform->foregroundWindow() == window; }));
    QVERIFY(!platform->isOwnWindow(window));

    std::optional<ScreenRect> rect;
    // The frame settles once the window manager has decorated and placed it.
    QVERIFY(waitUntil([&] {
        rect = platform->windowRect(window);
        return rect && *rect == client.frameOf(window) && rect->left == 300;
    }));
    QCOMPARE(*rect, client.frameOf(window));
    QCOMPARE(rect->left, 300);
    QCOMPARE(rect->top, 200);
    // Decorations included: the frame is larger than the client area, by a title bar at least.
    const QSize clientArea = client.clientSize(window);
    QCOMPARE(clientArea, QSize(320, 200));
    QVERIFY(rect->height() > clientArea.height());
    QVERIFY(rect->width() >= clientArea.width());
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
    QCOMPARE(platform->isOwnWindow(window), expected);
    QVERIFY(!platform->isOwnWindow(0));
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

    Window window = 0;
    if (kind == 0) {
        window = XAllocID(client.display()); // an id of that client that names nothing
    } else {
        window = client.createWindow(60, 60, 120, 90, 0, static_cast<unsigned long>(getpid()), kind == 2);
        if (kind == 2) {
            if (!client.hasWindowManager())
                QSKIP("needs a window manager that activates new windows");
            QVERIFY(waitUntil([&] { return platform->foregroundWindow() == window; }));
        }
        QVERIFY(platform->windowRect(window).has_value());
        QVERIFY(platform->isOwnWindow(window));
        XDestroyWindow(client.display(), window);
        XSync(client.display(), False);
        // No longer in front, whether or not the window manager has noticed yet.
        QVERIFY(platform->foregroundWindow() != window);
    }

    QVERIFY(!platform->windowRect(window).has_value());
    QVERIFY(!platform->isOwnWindow(window));
    platform->setFocus(window);
    const WindowId before = platform->foregroundWindow();
    const WindowId previous = platform->setActiveWindow(window);
    // The window manager may move the activation away from a vanished front window at any moment.
    if (kind != 2)
        QCOMPARE(previous, before);
    // Still working afterwards.
    QVERIFY(platform->attachInput(window, true));
    const QPoint point(33, 44);
    platform->setCursorPos(point);
    QVERIFY(waitUntil([&] { return platform->cursorPos() == point; }));
}

void TestX11Input::setActiveWindowAnswersPrevious()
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
    QVERIFY(waitUntil([&] { return platform->foregroundWindow() == second; }));

    platform->setActiveWindow(first);
    QVERIFY(waitUntil([&] { return platform->foregroundWindow() == first; }));
    QCOMPARE(platform->setActiveWindow(second), WindowId(first));
    QVERIFY(waitUntil([&] { return platform->foregroundWindow() == second; }));
    QCOMPARE(platform->setActiveWindow(first), WindowId(second));
    QVERIFY(waitUntil([&] { return platform->foregroundWindow() == first; }));
    // Asking for no window changes nothing and still answers the active one.
    QCOMPARE(platform->setActiveWindow(0), WindowId(first));
}

void TestX11Input::clickReachesWindow_data()
{
    QTest::addColumn<QPoint>("offset"); // inside the client area
    QTest::newRow("near the top-left corner") << QPoint(1, 1);
    QTest::newRow("inside") << QPoint(120, 70);
}

void TestX11Input::clickReachesWindow()
{
    REQUIRE_DISPLAY();
    QFETCH(QPoint, offset);
    OtherClient client;
    QVERIFY(client.ok());
    const auto platform = openBackend();
    QVERIFY(platform);
    const Window window = client.createWindow(500, 300, 200, 150, ButtonPressMask);
    QVERIFY(waitUntil([&] { return client.isViewable(window); }));
    std::optional<ScreenRect> frame;
    QVERIFY(waitUntil([&] {
        frame = platform->windowRect(window);
        return frame && *frame == client.frameOf(window);
    }));
    // The client area ends where the frame does at the bottom-right (no decorations there in
    // every theme, so measure from the client's own size).
    const QSize size = client.clientSize(window);
    int clientLeft = 0;
    int clientTop = 0;
    Window child = 0;
    XTranslateCoordinates(client.display(), window, DefaultRootWindow(client.display()), 0, 0, &clientLeft,
                          &clientTop, &child);
    QVERIFY(offset.x() < size.width() && offset.y() < size.height());
    const QPoint point(clientLeft + offset.x(), clientTop + offset.y());
    QVERIFY(frame->containsInclusive(point.x(), point.y()));
    client.takeEvents(window);

    platform->setCursorPos(point);
    QVERIFY(waitUntil([&] { return platform->cursorPos() == point; }));
    platform->sendLeftButton(true);
    platform->sendLeftButton(false);
    QStringList events;
    QVERIFY(waitUntil([&] {
        events << client.takeEvents(window);
        return !events.isEmpty();
    }));
    QCOMPARE(events, QStringList{QStringLiteral("click 1 at %1,%2").arg(point.x()).arg(point.y())});
}

void TestX11Input::keysReachFocusedWindow_data()
{
    QTest::addColumn<QList<int>>("keys"); // each key down, in order; then up in reverse
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("Shift+Insert") << QList<int>{vk::Shift, vk::Insert}
                                  << QStringList{"down Shift_L", "down Insert", "up Insert", "up Shift_L"};
    QTest::newRow("Ctrl+Alt") << QList<int>{vk::Control, vk::Menu}
                              << QStringList{"down Control_L", "down Alt_L", "up Alt_L", "up Control_L"};
    QTest::newRow("digit 7") << QList<int>{0x37} << QStringList{"down 7", "up 7"};
    QTest::newRow("keypad digit: not sent") << QList<int>{vk::Numpad0 + 7} << QStringList{};
}

void TestX11Input::keysReachFocusedWindow()
{
    REQUIRE_DISPLAY();
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, expected);
    OtherClient client;
    QVERIFY(client.ok());
    if (!client.hasWindowManager())
        QSKIP("needs a window manager that activates windows");
    const auto platform = openBackend();
    QVERIFY(platform);
    const Window window = client.createWindow(300, 300, 200, 150, KeyPressMask | KeyReleaseMask);
    QVERIFY(waitUntil([&] { return client.isViewable(window); }));
    platform->setActiveWindow(window);
    QVERIFY(waitUntil([&] { return platform->foregroundWindow() == window; }));
    platform->setFocus(window);
    QVERIFY(waitUntil([&] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(client.display(), &focus, &revert);
        return focus == window;
    }));
    client.takeEvents(window);

    for (int key : keys)
        platform->sendKey(key, true);
    for (auto it = keys.crbegin(); it != keys.crend(); ++it)
        platform->sendKey(*it, false);
    // A closing Shift tap marks the end of what was sent.
    client.tap(client.keycode("Shift_R"));
    QStringList events;
    QVERIFY(waitUntil([&] {
        events << client.takeEvents(window);
        return events.contains(QStringLiteral("up Shift_R"));
    }));
    events.removeAll(QStringLiteral("down Shift_R"));
    events.removeAll(QStringLiteral("up Shift_R"));
    QCOMPARE(events, expected);
}

void TestX11Input::clickThenShiftInsertPastesClipboard()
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
    QVERIFY(waitUntil([&] { return platform->foregroundWindow() == window; }));
    std::optional<ScreenRect> frame;
    QVERIFY(waitUntil([&] {
        frame = platform->windowRect(window);
        return frame && *frame == client.frameOf(window);
    }));

    // Another window takes the front; only the click brings the editor back.
    const Window other = client.createWindow(100, 100, 200, 150);
    QVERIFY(waitUntil([&] { return platform->foregroundWindow() == other; }));

    const QPoint inside((frame->left + frame->right) / 2, frame->bottom - 20);
    platform->setCursorPos(inside);
    platform->sendLeftButton(true);
    platform->sendLeftButton(false);
    QVERIFY(waitUntil([&] { return platform->foregroundWindow() == window; }));

    platform->sendKey(0x34, true);
    platform->sendKey(0x34, false);
    platform->sendKey(vk::Shift, true);
    platform->sendKey(vk::Insert, true);
    platform->sendKey(vk::Insert, false);
    platform->sendKey(vk::Shift, false);
    QVERIFY2(editor.waitForText(QStringLiteral("4") + snippet), qPrintable(editor.text()));
    QCOMPARE(editor.terminateAndReadFile(), (QStringLiteral("4") + snippet).toUtf8());

    clipboard.kill();
    clipboard.waitForFinished(5000);
}

QTEST_GUILESS_MAIN(TestX11Input)
#include "test_x11_input.moc"
