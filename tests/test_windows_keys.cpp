#include "platform/windows/WindowsKeys.h"

#include "platform/VirtualKeys.h"

#include <QtTest>

namespace {

constexpr unsigned LControl = 0xA2;
constexpr unsigned RControl = 0xA3;
constexpr unsigned LMenu = 0xA4;
constexpr unsigned RMenu = 0xA5;
constexpr unsigned AltGrCtrlScan = 0x21D;

HookKey press(unsigned virtualKey, unsigned scanCode, bool extended = false)
{
    HookKey key;
    key.virtualKey = virtualKey;
    key.scanCode = scanCode;
    key.extended = extended;
    return key;
}

HookKey release(HookKey key)
{
    key.up = true;
    return key;
}

const HookKey AltGrCtrl = press(LControl, AltGrCtrlScan);
const HookKey RightAlt = press(RMenu, 0x38, true);
const HookKey LeftCtrl = press(LControl, 0x1D);
const HookKey LeftAlt = press(LMenu, 0x38);

// The hook's events for a script of keys: "+x" presses x, "-x" releases it. x is G for AltGr as
// Windows sends it (its Ctrl, then Right Alt; released the other way round), C left Ctrl, A left
// Alt, Q the letter, a digit its key.
std::vector<HookKey> scriptKeys(const QString& script)
{
    std::vector<HookKey> keys;
    for (const QString& step : script.split(' ', Qt::SkipEmptyParts)) {
        const bool down = step[0] == '+';
        const QChar name = step[1];
        std::vector<HookKey> some;
        if (name == 'G')
            some =
                down ? std::vector<HookKey>{AltGrCtrl, RightAlt} : std::vector<HookKey>{RightAlt, AltGrCtrl};
        else if (name == 'C')
            some = {LeftCtrl};
        else if (name == 'A')
            some = {LeftAlt};
        else if (name == 'Q')
            some = {press('Q', 0x10)};
        else
            some = {press(name.unicode(), 0x02 + unsigned(name.digitValue()))};
        for (HookKey key : some)
            keys.push_back(down ? key : release(key));
    }
    return keys;
}

} // namespace

class TestWindowsKeys : public QObject {
    Q_OBJECT

private slots:
    void namesKeys_data()
    {
        QTest::addColumn<unsigned>("windowsKey");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<bool>("underWine");
        QTest::addColumn<int>("expected");
        QTest::newRow("digit 0") << 0x30u << false << false << vk::Digit0;
        QTest::newRow("digit 9") << 0x39u << false << false << vk::Digit9;
        QTest::newRow("keypad 4") << 0x64u << false << false << vk::Numpad0 + 4;
        QTest::newRow("Enter") << 0x0Du << false << false << vk::Return;
        QTest::newRow("keypad Enter") << 0x0Du << true << false << vk::Return;
        QTest::newRow("Escape") << 0x1Bu << false << false << vk::Escape;
        QTest::newRow("Insert") << 0x2Du << true << false << vk::Insert;
        QTest::newRow("left Shift") << 0xA0u << false << false << vk::Shift;
        QTest::newRow("right Shift") << 0xA1u << false << false << vk::Shift;
        QTest::newRow("left Ctrl") << LControl << false << false << vk::Control;
        QTest::newRow("right Ctrl") << RControl << true << false << vk::Control;
        QTest::newRow("left Alt") << LMenu << false << false << vk::Alt;
        QTest::newRow("right Alt of a layout without AltGr") << RMenu << true << false << vk::Alt;
        QTest::newRow("letter") << unsigned('Q') << false << false << vk::OtherKey;
        QTest::newRow("F1") << 0x70u << false << false << vk::OtherKey;
        QTest::newRow("Wine's AltGr") << 0xE4u << false << true << vk::AltGr;
        QTest::newRow("0xE4 on Windows") << 0xE4u << false << false << vk::OtherKey;
    }
    void namesKeys()
    {
        QFETCH(unsigned, windowsKey);
        QFETCH(bool, extended);
        QFETCH(bool, underWine);
        QFETCH(int, expected);
        // As Wine names it: AltGr of the X11 layout on a spare virtual key.
        const auto wineAltGr = [](const HookKey& key) { return key.virtualKey == 0xE4; };
        WindowsKeyTranslator translator =
            underWine ? WindowsKeyTranslator(wineAltGr) : WindowsKeyTranslator();
        const HookEvent down = translator.translate(press(windowsKey, 0x11, extended));
        const HookEvent up = translator.translate(release(press(windowsKey, 0x11, extended)));
        QCOMPARE(down.event.virtualKey, expected);
        QVERIFY(down.reported);
        QVERIFY(down.event.down);
        QCOMPARE(up.event.virtualKey, expected);
        QVERIFY(!up.event.down);
        QCOMPARE(up.event.key, down.event.key);
    }

    // Windows' AltGr is one key for the entry; its Ctrl is not reported, and a repeat stays AltGr.
    void altGrIsOneKey()
    {
        WindowsKeyTranslator translator;
        QVERIFY(!translator.translate(AltGrCtrl).reported);
        const HookEvent down = translator.translate(RightAlt);
        QVERIFY(!translator.translate(AltGrCtrl).reported);
        const HookEvent repeat = translator.translate(RightAlt);
        const HookEvent up = translator.translate(release(RightAlt));
        QVERIFY(!translator.translate(release(AltGrCtrl)).reported);
        QCOMPARE(down.event.virtualKey, vk::AltGr);
        QVERIFY(!down.event.autoRepeat);
        QCOMPARE(repeat.event.virtualKey, vk::AltGr);
        QVERIFY(repeat.event.autoRepeat);
        QCOMPARE(up.event.virtualKey, vk::AltGr);
        QCOMPARE(up.event.key, down.event.key);
        // Right Alt alone afterwards is Alt again.
        QCOMPARE(translator.translate(RightAlt).event.virtualKey, vk::Alt);
    }

    // A key sent again is the key that was typed; AltGr gets its Ctrl back around it.
    void sendsKeysAsTyped()
    {
        WindowsKeyTranslator translator;
        const KeyEvent digit = translator.translate(press('4', 0x05)).event;
        QCOMPARE(sentKeys(digit), (std::vector<SentKey>{{'4', 0x05, false, false}}));
        const KeyEvent insert = translator.translate(press(0x2D, 0x52, true)).event;
        QCOMPARE(sentKeys(insert), (std::vector<SentKey>{{0x2D, 0x52, true, false}}));

        translator.translate(AltGrCtrl);
        KeyEvent altGr = translator.translate(RightAlt).event;
        QCOMPARE(sentKeys(altGr),
                 (std::vector<SentKey>{{LControl, AltGrCtrlScan, false, false}, {RMenu, 0x38, true, false}}));
        altGr.down = false;
        QCOMPARE(sentKeys(altGr),
                 (std::vector<SentKey>{{RMenu, 0x38, true, true}, {LControl, AltGrCtrlScan, false, true}}));

        KeyEvent button;
        button.virtualKey = vk::PointerButton;
        button.down = true;
        QVERIFY(sentKeys(button).empty());
    }

    // Per hook event, '.' reaches the window and 'x' is kept; 'h' after a '.' or 'x' marks a key
    // the history records as held. The hold starts only on a tap while an entry may start.
    void keepsKeysAfterTap_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("mayStart");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("tap"); // whether the hook asks if an entry may start
        QTest::newRow("AltGr tap, digits") << "+G -G +4 -4 +2 -2" << true << ". . . . xh xh xh xh" << true;
        QTest::newRow("Ctrl+Alt tap, digits") << "+C +A -A -C +4 -4" << true << ". . . . xh xh" << true;
        QTest::newRow("tap while no entry may start") << "+G -G +4 -4" << false << ". . . . . ." << true;
        QTest::newRow("AltGr+Q types") << "+G +Q -Q -G +4 -4" << true << ". . . . . . . ." << false;
        QTest::newRow("Ctrl+Alt+Q types") << "+C +A +Q -Q -A -C +4" << true << ". . . . . . ." << false;
        QTest::newRow("Alt alone is no tap") << "+A -A +4 -4" << true << ". . . ." << false;
        QTest::newRow("Ctrl alone is no tap") << "+C -C +4 -4" << true << ". . . ." << false;
        // The digit was pressed before the tap: the window saw the press, so it gets the release.
        QTest::newRow("key held across the tap")
            << "+4 +C +A -A -C -4 +2" << true << ". . . . . . xh" << true;
    }
    void keepsKeysAfterTap()
    {
        QFETCH(QString, script);
        QFETCH(bool, mayStart);
        QFETCH(QString, expected);
        QFETCH(bool, tap);
        WindowsKeyTranslator translator;
        HookGate gate;
        int asked = 0;
        QStringList seen;
        for (const HookKey& key : scriptKeys(script)) {
            const HookGate::Decision decision = gate.onKey(translator.translate(key), [&] {
                ++asked;
                return mayStart;
            });
            seen << QString(decision.swallow ? "x" : ".") + (decision.held ? "h" : "");
        }
        QCOMPARE(seen.join(' '), expected);
        QCOMPARE(asked, tap ? 1 : 0);
    }

    // The entry's confirmation keeps the hold; stopping it lets keys through again, and a tap while
    // held starts nothing new.
    void holdConfirmedAndStopped()
    {
        WindowsKeyTranslator translator;
        HookGate gate;
        const auto always = [] { return true; };
        bool started = false;
        for (const HookKey& key : scriptKeys("+C +A -A -C"))
            started = gate.onKey(translator.translate(key), always).startedHold || started;
        QVERIFY(started);
        QCOMPARE(gate.hold(), HookGate::Hold::Provisional);
        gate.confirm();
        for (const HookKey& key : scriptKeys("+G -G")) {
            const HookGate::Decision decision = gate.onKey(translator.translate(key), always);
            QVERIFY(decision.swallow);
            QVERIFY(!decision.startedHold);
        }
        QCOMPARE(gate.hold(), HookGate::Hold::Held);
        gate.stop();
        QVERIFY(!gate.onKey(translator.translate(press('4', 0x05)), always).swallow);
        QCOMPARE(gate.hold(), HookGate::Hold::Off);
    }

    // Mouse buttons end an entry; they are never kept from a window.
    void pointerButtonsPass()
    {
        HookGate gate;
        gate.confirm();
        HookEvent button;
        button.event.virtualKey = vk::PointerButton;
        button.event.down = true;
        QVERIFY(!gate.onKey(button, [] { return true; }).swallow);
    }
};

QTEST_GUILESS_MAIN(TestWindowsKeys)
#include "test_windows_keys.moc"
