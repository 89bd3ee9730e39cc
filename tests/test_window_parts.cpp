// The window's smaller parts: the coloured label, key mapping and the desktop opener.
#include "app/CColoredLabel.h"
#include "app/EntryWindow.h"
#include "app/FlatGroupBox.h"
#include "app/LineBreakDelegate.h"
#include "platform/VirtualKeys.h"
#ifndef _WIN32
#include "platform/qt/QtDesktopService.h"
#endif
#include "support/StartedDialog.h"
#include "window/KeyMapping.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The label painted into an image, its sunken edge left out.
QImage paintedInside(CColoredLabel& label)
{
    // grab() paints the label without showing it. The rectangle is in widget units and the image
    // in pixels, which agree at a display scale of 1.
    const QImage image = label.grab().toImage();
    return image.copy(label.contentsRect());
}

// Compares exactly, without tolerance. An image of no size passes, so the label needs a size
// before it is painted.
bool allPixels(const QImage& image, QColor colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != colour)
                return false;
    return true;
}

} // namespace

// Tests of single widgets and functions, each building what it needs, as the class keeps no
// fields. The one thing they share is the application itself, above all its palette: a test that
// changes it has to put it back.
class TestWindowParts : public QObject {
    Q_OBJECT
private slots:
    void labelWithoutTextPaintsOnlyItsFill();
    void labelFollowsTheSystemColourUntilGivenOne();
    void labelAlignment_data();
    void labelAlignment();
    void keyMapping_data();
    void keyMapping();
#ifndef _WIN32 // the desktop's opener program; Windows opens with the shell's own handler
    void desktopOpenerAnswersShellCodes();
    void desktopOpenerReportsAFailedHandlerLater_data();
    void desktopOpenerReportsAFailedHandlerLater();
#endif
    void systemKeys_data();
    void systemKeys();
    void lineBreakSymbolsAreDrawnWhateverTheFonts();
    void groupBoxLooksAsTheStyleDrawsIt();
    void longLineShowsAsIfLaidOutWhole();
    void entryWindowSpeaksTheInterfaceLanguage();
};

void TestWindowParts::labelWithoutTextPaintsOnlyItsFill()
{
    CColoredLabel label;
    label.resize(20, 20);
    QVERIFY(label.usesSystemBackground());
    // Giving a colour is what ends the system background: usesSystemBackground() turns from true
    // to false, and one stray pixel that is not pure green would fail the fill.
    label.SetBackgroundColor(QColor(0, 255, 0));
    QVERIFY(!label.usesSystemBackground());
    QVERIFY(allPixels(paintedInside(label), QColor(0, 255, 0)));
}

// Changes the application's palette under a label that has no colour of its own, then gives it one
// and changes the palette again.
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
    // Serves twice: it puts the palette back for the tests that follow, and it is the change that
    // the label's own colour must outlast.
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

// Checks the alignment twice: as the Qt flags the number is turned into, and as the place where
// the painted text really lands.
void TestWindowParts::labelAlignment()
{
    QFETCH(int, flags);
    QFETCH(int, expected);
    CColoredLabel label;
    label.resize(120, 60);
    label.SetAlignment(flags);
    // Black on white makes every pixel that is not pure white count as ink, the grey edges of the
    // letters included.
    label.SetBackgroundColor(Qt::white);
    label.SetTextColor(Qt::black);
    label.SetText(QStringLiteral("Xy"));
    QCOMPARE(int(label.qtAlignment()), expected);
    // The ink lands in the corner or the middle the flags ask for.
    const QImage image = paintedInside(label);
    // Starts as a null rectangle, which a union ignores, so the first ink pixel sets it and later
    // ones widen it.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white))
                ink |= QRect(x, y, 1, 1);
    QVERIFY(!ink.isEmpty());
    const QPoint c = ink.center();
    const int w = image.width(), h = image.height();
    // About 120 pixels wide, the label wants the ink's centre left of 40, right of 80 or within 20
    // of the middle. Top and bottom are judged by halves, since one line of text fills much of the
    // height of 60.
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
    // The column is uint, so the rows need the u suffix: a plain 37 is an int and would be refused
    // when the table is filled.
    QTest::addColumn<uint>("keycode");
    QTest::addColumn<int>("virtualKey");
    QTest::newRow("Ctrl") << int(Qt::Key_Control) << false << 37u << vk::Control;
    QTest::newRow("AltGr counts as Ctrl") << int(Qt::Key_AltGr) << false << 108u << vk::Control;
    QTest::newRow("Insert") << int(Qt::Key_Insert) << false << 118u << vk::Insert;
    // Without a keycode the digit comes from the Qt key; the next rows show the keycode deciding
    // when there is one.
    QTest::newRow("digit 7, no keycode") << int(Qt::Key_7) << false << 0u << vk::Digit0 + 7;
    // The key's place counts, not the sign on it: keycode 10 is digit 1, 18 is 9 and 19 is 0, the
    // last key of the row.
    QTest::newRow("digit row 1 on a layout with & there")
        << int(Qt::Key_Ampersand) << false << 10u << vk::Digit0 + 1;
    QTest::newRow("digit row 0") << int(Qt::Key_0) << false << 19u << vk::Digit0;
    QTest::newRow("shifted 9 still 9") << int(Qt::Key_ParenLeft) << false << 18u << vk::Digit0 + 9;
    // The keypad flag keeps this 4 apart from the digit row: the answer is Numpad0 + 4, not Digit0
    // + 4.
    QTest::newRow("keypad 4 is no digit") << int(Qt::Key_4) << true << 83u << vk::Numpad0 + 4;
    QTest::newRow("keypad Insert (NumLock off) is Insert")
        << int(Qt::Key_Insert) << true << 90u << vk::Insert;
    QTest::newRow("Enter") << int(Qt::Key_Return) << false << 36u << vk::Return;
    QTest::newRow("keypad Enter is Enter too") << int(Qt::Key_Enter) << true << 104u << vk::Return;
    QTest::newRow("letter C") << int(Qt::Key_C) << false << 54u << 0x43;
    // 0xFF is the answer for a key without a code of its own here.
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

#ifndef _WIN32
void TestWindowParts::desktopOpenerAnswersShellCodes()
{
    QTemporaryDir dir;
    QFile document(dir.path() + QStringLiteral("/Help.pdf"));
    QVERIFY(document.open(QIODevice::WriteOnly));
    document.close();

    QtDesktopService opener(QStringLiteral("true")); // a handler that starts and ends quietly
    QVERIFY(opener.openPath(document.fileName()) == OpenResult::Opened);
    QVERIFY(opener.openPath(dir.path() + QLatin1Char('/')) == OpenResult::Opened);
    // Two different answers: the folder exists and the file does not, or the folder is missing
    // already. A missing path with a slash at its end counts as the second.
    QCOMPARE(opener.openPath(dir.path() + QStringLiteral("/Hilfe.pdf")), OpenResult::FileNotFound);
    QCOMPARE(opener.openPath(dir.path() + QStringLiteral("/gone/Hilfe.pdf")), OpenResult::PathNotFound);
    QCOMPARE(opener.openPath(dir.path() + QStringLiteral("/gone/")), OpenResult::PathNotFound);
    // A path that looks like an option or holds shell characters is only ever an argument.
    const QString odd = dir.path() + QStringLiteral("/-x; touch hacked");
    QVERIFY(QDir().mkpath(odd));
    QVERIFY(opener.openPath(odd) == OpenResult::Opened);
    // A shell that ran the folder's name as a command would leave "hacked" in the current folder,
    // where this relative name looks.
    QVERIFY(!QFile::exists(QStringLiteral("hacked")));

    // A handler that cannot be started is told at once by openPath() itself; one that starts and
    // then fails is told later, through the callback.
    QtDesktopService missing(QStringLiteral("/nonexistent/opener"));
    QCOMPARE(missing.openPath(document.fileName()), OpenResult::NoHandler);
}

void TestWindowParts::desktopOpenerReportsAFailedHandlerLater_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<OpenResult>("reported");
    // For exit code 0 the callback must stay silent; Opened is what openPath() itself returned.
    QTest::newRow("opened") << 0 << OpenResult::Opened;
    QTest::newRow("2: file missing") << 2 << OpenResult::FileNotFound;
    QTest::newRow("3: no handler found") << 3 << OpenResult::NoHandler;
    QTest::newRow("4: the handler failed") << 4 << OpenResult::HandlerIncomplete;
    QTest::newRow("5: no permission") << 5 << OpenResult::AccessDenied;
    QTest::newRow("1: anything else") << 1 << OpenResult::Unknown;
}

// Two files keep the test and the handler in step: the test creates "go" to release the script,
// and the script creates "ended" just before it exits with the row's code.
void TestWindowParts::desktopOpenerReportsAFailedHandlerLater()
{
    QFETCH(int, exitCode);
    QFETCH(OpenResult, reported);
    QTemporaryDir dir;
    const QString go = dir.path() + QStringLiteral("/go");
    const QString ended = dir.path() + QStringLiteral("/ended");
    // A handler that waits until the test lets it go (at most about five seconds), then fails.
    const QString handler = dir.path() + QStringLiteral("/opener");
    QFile script(handler);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(
        QStringLiteral(
            "#!/bin/sh\nn=0\nwhile [ ! -e '%1' ] && [ $n -lt 100 ]; do sleep 0.05; n=$((n+1)); done\n"
            "touch '%2'\nexit %3\n")
            .arg(go, ended)
            .arg(exitCode)
            .toUtf8());
    // Must come before the start: it writes the script out, and Linux refuses to run a file that
    // is still open for writing.
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QtDesktopService opener(handler);
    QList<OpenResult> failures;
    // The open returns while the handler still runs: it is not waited for.
    QVERIFY(opener.openPath(dir.path() + QLatin1Char('/'), [&](OpenResult failure) { failures << failure; }) == OpenResult::Opened);
    // The script cannot have ended yet, because "go" does not exist until the next line.
    QVERIFY(failures.isEmpty());
    QFile(go).open(QIODevice::WriteOnly);
    QTRY_VERIFY(QFile::exists(ended));
    if (reported == OpenResult::Opened) {
        // "ended" appears a moment before the process exits, so this leaves time for a wrong
        // report to arrive. The wait runs the event loop, without which none could.
        QTest::qWait(300);
        QVERIFY(failures.isEmpty());
    } else {
        QTRY_COMPARE(failures, QList<OpenResult>{reported});
    }
}

#endif

// Alt alone, Alt with another key and F10 are system keys. Ctrl held with Alt cancels that, and
// AltGr does not count as Alt.
void TestWindowParts::systemKeys_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<bool>("system");
    QTest::newRow("Alt") << int(Qt::Key_Alt) << false << false << true;
    // A press of Alt may come with or without Alt among its modifiers; both must give the same
    // answer.
    QTest::newRow("Alt, as reported with its modifier") << int(Qt::Key_Alt) << true << false << true;
    QTest::newRow("Alt+5") << int(Qt::Key_5) << true << false << true;
    QTest::newRow("F10") << int(Qt::Key_F10) << false << false << true;
    QTest::newRow("Alt with Ctrl held") << int(Qt::Key_Alt) << true << true << false;
    QTest::newRow("Ctrl+Alt+5") << int(Qt::Key_5) << true << true << false;
    QTest::newRow("AltGr") << int(Qt::Key_AltGr) << false << false << false;
    QTest::newRow("digit") << int(Qt::Key_5) << false << false << false;
}

void TestWindowParts::systemKeys()
{
    QFETCH(int, qtKey);
    QFETCH(bool, alt);
    QFETCH(bool, ctrl);
    QFETCH(bool, system);
    QCOMPARE(IsSystemKeyPress(qtKey, alt, ctrl), system);
}

void TestWindowParts::lineBreakSymbolsAreDrawnWhateverTheFonts()
{
    // The dialog's lists as they are set up: the list font, lines kept on one line.
    Started s;
    auto* info = qobject_cast<QListWidget*>(s.dialog->control(ctl::InfoList));
    // Removes the lines written during the start, so that the four added next are rows 0 to 3.
    s.parts().reporter.info.Clear();
    for (const QString& line : {QStringLiteral("ab\rcd"), QStringLiteral("ab\ncd"), QStringLiteral("abcd"),
                                QStringLiteral("ab\r\ncd")})
        s.dialog->addLine(line);
    info->scrollToTop();
    // Lets the list finish its pending layout, on which the row rectangles below depend.
    QTest::qWait(20);
    const auto lineImage = [&](int row) {
        const QRect r = info->visualItemRect(info->item(row));
        // A fixed width of 160 gives the strips the same width, whatever the length of their text.
        return info->viewport()->grab(QRect(r.left(), r.top(), 160, r.height())).toImage();
    };
    const QImage cr = lineImage(0);
    const QImage lf = lineImage(1);
    const QImage none = lineImage(2);
    const QImage both = lineImage(3);
    QVERIFY2(cr != lf, "CR and LF look the same");
    QVERIFY(cr != none);
    QVERIFY(lf != none);
    QVERIFY(both != cr && both != lf);
    // The line keeps its text for delivery.
    QCOMPARE(info->item(0)->data(Qt::DisplayRole).toString(), QStringLiteral("ab\u240Dcd"));
}

// The group boxes paint their own frame, cheaply, but must look as the style's own: the title in
// the same place, the frame's lines and fill within a few shades (only the rounded corners differ).
void TestWindowParts::groupBoxLooksAsTheStyleDrawsIt()
{
    // setStyle() does not take ownership, so the style is declared outside the loop and outlives
    // the widgets that use it.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const QSize size : {QSize(72, 665), QSize(120, 60)}) {
        QWidget window;
        window.setStyle(fusion.get());
        // The window's own size, in the font of the Linux desktop here, whose title line (13 pixels)
        // puts the style's frame where the flat one lies. (Wine's stand-in for the Windows dialog
        // font is 15 pixels high: the flat frame then lies a pixel lower than the style's.)
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(8);
        window.setFont(font);
        // Room for two boxes side by side, 5 pixels at the edges and 10 between: for a width of 72
        // the window is 164 wide and the second box starts at 87.
        window.resize(2 * size.width() + 20, size.height() + 20);
        QGroupBox styled(QStringLiteral("01-25"), &window);
        FlatGroupBox flat(QStringLiteral("01-25"), &window);
        for (QGroupBox* box : {static_cast<QGroupBox*>(&styled), static_cast<QGroupBox*>(&flat)}) {
            // A style set on the window does not pass to its children, so each box gets it as
            // well.
            box->setStyle(fusion.get());
            box->setAlignment(Qt::AlignHCenter);
        }
        styled.setGeometry(QRect(QPoint(5, 5), size));
        flat.setGeometry(QRect(QPoint(size.width() + 15, 5), size));
        QImage picture(window.size(), QImage::Format_RGB32);
        window.render(&picture);

        int differing = 0;
        int largest = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                // Compares the same spot in both boxes by brightness: for the width of 72, column
                // 5 + x with column 87 + x.
                const int difference = std::abs(qGray(picture.pixel(5 + x, 5 + y)) -
                                                qGray(picture.pixel(size.width() + 15 + x, 5 + y)));
                // The comparison adds 1 or 0, so shades up to 2 apart are not counted; the next
                // line still records them.
                differing += difference > 2;
                largest = std::max(largest, difference);
            }
        }
        // Only the rounded corners' shaded pixels may differ, slightly: six or seven in each, by
        // how the window's colour blends there. A line a pixel off differs along its length.
        QVERIFY2(largest <= 12 && differing <= 4 * 7,
                 qPrintable(QStringLiteral("%1 pixels differ, by up to %2").arg(differing).arg(largest)));
    }
}

// The lists lay out only as much of a long line as they can show; what shows, at the start and
// scrolled sideways, is what the whole line laid out would show.
void TestWindowParts::longLineShowsAsIfLaidOutWhole()
{
    // Accents, an emoji of two UTF-16 units, and letter pairs that a font may join or draw closer:
    // places where a badly cut line would look different.
    const QString line = QStringLiteral("#07: ") +
                         QStringLiteral("Grüße, naïve café \U0001F600 — fi ffl AV To. ").repeated(20);
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    // Row 0 is the list with Qt's own delegate, the model that row 1 is measured against.
    QImage shown[2][2]; // [cut or whole][scrolled or not]
    for (int cut = 0; cut < 2; ++cut) {
        QListWidget list;
        list.setStyle(fusion.get());
        list.setFont(font);
        // With eliding on, the line would end in dots instead of running past the edge.
        list.setTextElideMode(Qt::ElideNone);
        list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The list is passed as the delegate's parent because setItemDelegate() does not take
        // ownership.
        if (cut)
            list.setItemDelegate(new LineBreakDelegate(10000, &list));
        list.addItem(line);
        list.addItem(QStringLiteral("short"));
        list.resize(180, 80);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The layout comes after the window is shown. Until the range reaches 1500, setValue(1500)
        // would be cut down to the maximum; the delegate must therefore report a long line's width
        // too, not just that of the part it draws.
        QTRY_VERIFY(list.horizontalScrollBar()->maximum() >= 1500);
        for (int scrolled = 0; scrolled < 2; ++scrolled) {
            list.horizontalScrollBar()->setValue(scrolled * 1500);
            QCOMPARE(list.horizontalScrollBar()->value(), scrolled * 1500);
            shown[cut][scrolled] = list.viewport()->grab().toImage();
        }
    }
    QVERIFY(shown[0][0] != shown[0][1]); // the view did scroll to other text
    QCOMPARE(shown[1][0], shown[0][0]);
    QCOMPARE(shown[1][1], shown[0][1]);
}

void TestWindowParts::entryWindowSpeaksTheInterfaceLanguage()
{
    // Declared before the window, which is given its address, and so destroyed after it.
    TextTables texts;
    EntryWindow window([](int) {}, [] {});
    window.setTexts(&texts);
    // Collects the labels that have text, leaving out those with an underscore. As the whole list
    // is compared, an unexpected extra label would fail as well.
    const auto prompt = [&window] {
        QStringList shown;
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            if (!label->text().isEmpty() && !label->text().contains(QLatin1Char('_')))
                shown << label->text();
        }
        return shown;
    };
    const auto digitsName = [&window] {
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            if (!label->accessibleName().isEmpty())
                return label->accessibleName();
        }
        return QString();
    };
    NumberEntry entry;
    entry.phase = EntryPhase::AwaitFirstDigit;
    window.showEntry(entry);
    QCOMPARE(prompt(), QStringList{QStringLiteral("Snippet number:")});
    QCOMPARE(digitsName(), QStringLiteral("Snippet number"));
    // A reset entry closes the window, so the next showEntry() is a fresh opening.
    entry.reset();
    window.showEntry(entry);

    // The language changed while the window was closed: it opens in the new one.
    texts.ToggleLanguage();
    entry.phase = EntryPhase::AwaitFirstDigit;
    // setTexts() is not called again: the window has to read the current language when it opens.
    window.showEntry(entry);
    QCOMPARE(prompt(), QStringList{QStringLiteral("Nummer des Textausschnitts:")});
    QCOMPARE(digitsName(), QStringLiteral("Nummer des Textausschnitts"));
    // The German prompt is longer than the English one, so the window must have grown to hold it
    // rather than keep its first width.
    QVERIFY(window.width() >= window.findChildren<QLabel*>().first()->sizeHint().width());
    entry.reset();
    window.showEntry(entry);
}

// Widgets need a full QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestWindowParts)
#include "test_window_parts.moc"
