// The window's smaller parts: the coloured label, key mapping and the desktop opener.
#include "app/CColoredLabel.h"
#include "delivery/KeyMapping.h"
#include "platform/VirtualKeys.h"
#include "platform/qt/QtDesktopService.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The label painted into an image, its sunken edge left out.
QImage paintedInside(CColoredLabel& label)
{
    const QImage image = label.grab().toImage();
    return image.copy(label.contentsRect());
}

bool allPixels(const QImage& image, QColor colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != colour)
                return false;
    return true;
}

} // namespace

class TestWindowParts : public QObject {
    Q_OBJECT
private slots:
    void labelWithoutTextPaintsOnlyItsFill();
    void labelFollowsTheSystemColourUntilGivenOne();
    void labelAlignment_data();
    void labelAlignment();
    void keyMapping_data();
    void keyMapping();
    void desktopOpenerAnswersShellCodes();
};

void TestWindowParts::labelWithoutTextPaintsOnlyItsFill()
{
    CColoredLabel label;
    label.resize(20, 20);
    QVERIFY(label.usesSystemBackground());
    label.SetBackgroundColor(QColor(0, 255, 0));
    QVERIFY(!label.usesSystemBackground());
    QVERIFY(allPixels(paintedInside(label), QColor(0, 255, 0)));
}

void TestWindowParts::labelFollowsTheSystemColourUntilGivenOne()
{
    CColoredLabel label;
    label.resize(20, 20);
    const QPalette saved = QApplication::palette();
    QPalette changed = saved;
    changed.setColor(QPalette::Button, QColor(10, 20, 30));
    QApplication::setPalette(changed);
    QVERIFY(allPixels(paintedInside(label), QColor(10, 20, 30)));
    label.SetBackgroundColor(QColor(229, 229, 229));
    QApplication::setPalette(saved);
    QVERIFY(allPixels(paintedInside(label), QColor(229, 229, 229)));
}

void TestWindowParts::labelAlignment_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("expected");
    QTest::newRow("9: left and top") << 9 << int(Qt::AlignLeft | Qt::AlignTop);
    QTest::newRow("18: centred on one line") << 18 << int(Qt::AlignHCenter | Qt::AlignVCenter);
    QTest::newRow("36: right and bottom") << 36 << int(Qt::AlignRight | Qt::AlignBottom);
}

void TestWindowParts::labelAlignment()
{
    QFETCH(int, flags);
    QFETCH(int, expected);
    CColoredLabel label;
    label.resize(120, 60);
    label.SetAlignment(flags);
    label.SetBackgroundColor(Qt::white);
    label.SetTextColor(Qt::black);
    label.SetText(QStringLiteral("Xy"));
    QCOMPARE(int(label.qtAlignment()), expected);
    // The ink lands in the corner or the middle the flags ask for.
    const QImage image = paintedInside(label);
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white))
                ink |= QRect(x, y, 1, 1);
    QVERIFY(!ink.isEmpty());
    const QPoint c = ink.center();
    const int w = image.width(), h = image.height();
    if (expected & Qt::AlignLeft)
        QVERIFY(c.x() < w / 3);
    if (expected & Qt::AlignRight)
        QVERIFY(c.x() > 2 * w / 3);
    if (expected & Qt::AlignHCenter)
        QVERIFY(qAbs(c.x() - w / 2) < w / 6);
    if (expected & Qt::AlignTop)
        QVERIFY(c.y() < h / 2);
    if (expected & Qt::AlignBottom)
        QVERIFY(c.y() > h / 2);
}

void TestWindowParts::keyMapping_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<uint>("keycode");
    QTest::addColumn<int>("virtualKey");
    QTest::newRow("Ctrl") << int(Qt::Key_Control) << false << 37u << vk::Control;
    QTest::newRow("AltGr counts as Ctrl") << int(Qt::Key_AltGr) << false << 108u << vk::Control;
    QTest::newRow("Insert") << int(Qt::Key_Insert) << false << 118u << vk::Insert;
    QTest::newRow("digit 7, no keycode") << int(Qt::Key_7) << false << 0u << vk::Digit0 + 7;
    QTest::newRow("digit row 1 on a layout with & there")
        << int(Qt::Key_Ampersand) << false << 10u << vk::Digit0 + 1;
    QTest::newRow("digit row 0") << int(Qt::Key_0) << false << 19u << vk::Digit0;
    QTest::newRow("shifted 9 still 9") << int(Qt::Key_ParenLeft) << false << 18u << vk::Digit0 + 9;
    QTest::newRow("keypad 4 is no digit") << int(Qt::Key_4) << true << 83u << vk::Numpad0 + 4;
    QTest::newRow("keypad Insert is no Insert") << int(Qt::Key_Insert) << true << 90u << 0xFF;
    QTest::newRow("letter C") << int(Qt::Key_C) << false << 54u << 0x43;
    QTest::newRow("Shift is another key") << int(Qt::Key_Shift) << false << 50u << 0xFF;
}

void TestWindowParts::keyMapping()
{
    QFETCH(int, qtKey);
    QFETCH(bool, keypad);
    QFETCH(uint, keycode);
    QFETCH(int, virtualKey);
    QCOMPARE(VirtualKeyForKeyPress(qtKey, keypad, keycode), virtualKey);
}

void TestWindowParts::desktopOpenerAnswersShellCodes()
{
    QTemporaryDir dir;
    QFile document(dir.path() + QStringLiteral("/Help.pdf"));
    QVERIFY(document.open(QIODevice::WriteOnly));
    document.close();

    QtDesktopService opener(QStringLiteral("true")); // a handler that starts and ends quietly
    QVERIFY(opener.openPath(document.fileName()) > 32);
    QVERIFY(opener.openPath(dir.path() + QLatin1Char('/')) > 32);
    QCOMPARE(opener.openPath(dir.path() + QStringLiteral("/Hilfe.pdf")), 2);
    QCOMPARE(opener.openPath(dir.path() + QStringLiteral("/gone/Hilfe.pdf")), 3);
    QCOMPARE(opener.openPath(dir.path() + QStringLiteral("/gone/")), 3);
    // A path that looks like an option or holds shell characters is only ever an argument.
    const QString odd = dir.path() + QStringLiteral("/-x; touch hacked");
    QVERIFY(QDir().mkpath(odd));
    QVERIFY(opener.openPath(odd) > 32);
    QVERIFY(!QFile::exists(QStringLiteral("hacked")));

    QtDesktopService missing(QStringLiteral("/nonexistent/opener"));
    QCOMPARE(missing.openPath(document.fileName()), 31);
}

QTEST_MAIN(TestWindowParts)
#include "test_window_parts.moc"
