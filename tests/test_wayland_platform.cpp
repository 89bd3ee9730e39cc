#include "platform/wayland/WaylandInputPlatform.h"

#include "platform/fake/FakeInputPlatform.h"
#include "platform/wayland/VirtualKeyboard.h"

#include <QtTest>

Q_DECLARE_METATYPE(PasteWay)

// A Wayland session whose compositor lends no virtual keyboard (GNOME, KDE Plasma): the entry
// still opens a window of its own, and the paste keys are XWayland's, for X11 programs only.
class TestWaylandPlatform : public QObject {
    Q_OBJECT

private slots:
    void withoutVirtualKeyboard_data();
    void withoutVirtualKeyboard();
};

void TestWaylandPlatform::withoutVirtualKeyboard_data()
{
    QTest::addColumn<bool>("xwayland");
    QTest::addColumn<PasteWay>("way");
    QTest::newRow("XWayland") << true << PasteWay::X11Keys;
    QTest::newRow("no XWayland") << false << PasteWay::None;
}

void TestWaylandPlatform::withoutVirtualKeyboard()
{
    QFETCH(bool, xwayland);
    QFETCH(PasteWay, way);
    auto fake = std::make_unique<FakeInputPlatform>();
    fake->isAvailable = xwayland;
    fake->reason = {Unavailability::DisplayLacksXTest, {}};
    FakeInputPlatform& x11 = *fake;
    WaylandInputPlatform platform(std::move(fake), nullptr);

    QVERIFY(!platform.seesKeysOfEveryWindow());
    QCOMPARE(platform.pasteWay(), way);
    QCOMPARE(platform.available(), xwayland);
    QCOMPARE(platform.unavailableReason().why,
             xwayland ? Unavailability::None : Unavailability::DisplayLacksXTest);
    platform.sendPasteKeys();
    QCOMPARE(x11.calls, QStringList{QStringLiteral("paste keys")});
}

QTEST_MAIN(TestWaylandPlatform)
#include "test_wayland_platform.moc"
