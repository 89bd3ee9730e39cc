// The sign of a copy (the information line, the title, the selected line) from every way of
// copying, and the tray icon's menu: what it lists, its copy, its set switch, its option.
#include "app/TrayIcon.h"
#include "delivery/Delivery.h"
#include "support/StartedDialog.h"
#include "window/TrayMenu.h"

#include <QMenu>

namespace {

// Slot n holds "text n"; slot 4 is empty; a second set "Work.txt" holds "work 1" and "work 2".
void fillSets(FakeProgram& f)
{
    // The list counts from 0 and the slots from 1, so texts[3] is slot 4 and texts[8] is slot 9.
    QStringList texts;
    for (int n = 1; n <= 51; ++n)
        texts << QStringLiteral("text %1").arg(n);
    // The word "empty" is how a set file marks an unoccupied slot; such a slot is not copied and
    // not listed in the tray menu.
    texts[3] = QStringLiteral("empty");
    // Slot 9 is the exception to "text n": it has an ampersand and a line break.
    texts[8] = QStringLiteral("Tom & Jerry\nsecond line");
    QDir(f.dir.path()).mkpath(QStringLiteral("_SnippetFiles"));
    writeSet(f.dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt"), texts);
    writeSet(f.dir.path() + QStringLiteral("/_SnippetFiles/Work.txt"),
             {QStringLiteral("work 1"), QStringLiteral("work 2")});
}

// Sends a plain click first and then the double-click at the same point, given in the widget's own
// coordinates.
void doubleClick(QWidget* widget, QPoint at)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

// Finds the first action whose text begins with the given start, so "#03" is enough without the
// snippet's text. Gives nullptr when there is none, which some tests use to show that a slot is
// not listed.
QAction* menuAction(QMenu* menu, const QString& start)
{
    for (QAction* action : menu->actions()) {
        if (action->text().startsWith(start))
            return action;
    }
    return nullptr;
}

QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
    return texts;
}

} // namespace

// Each test starts a whole dialog through Started, with a fake clipboard and fake message boxes
// beneath it, and drives it by buttons, keys, mouse or menu actions. The sign of a copy is then
// read from the info lines, the window title and the selected line, and the copied text from the
// fake clipboard.
class TestCopiedAndTray : public QObject {
    Q_OBJECT
private slots:
    void everyWayOfCopyingSaysSo_data();
    void everyWayOfCopyingSaysSo();
    void copiedLineShowsTheStartOfTheTextOnOneLine();
    void germanSaysKopiert();
    void emptySlotAndRefusedClipboardSayNoCopy();
    void trayMenuListsSetsOccupiedSlotsAndOptions();
    void trayMenuCopiesAsTheArrowDoes();
    void trayMenuSwitchesSetsAsTheCommandsBoxDoesAndFollows();
    void trayOptionAndCloseWithoutTray();
    void trayClickHidesAndShows();
};

void TestCopiedAndTray::everyWayOfCopyingSaysSo_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::newRow("arrow") << "arrow" << 7 << "text 7";
    QTest::newRow("Sel>> on a selected line") << "select" << 12 << "text 12";
    // With nothing selected the header line is copied, so the expected number is 0 and the text is
    // the file name with its colon.
    QTest::newRow("Sel>> with no line selected") << "select-none" << 0 << "+Default.txt:";
    QTest::newRow("double-click") << "double-click" << 20 << "text 20";
    QTest::newRow("Enter in the list") << "enter" << 21 << "text 21";
    QTest::newRow("Ctrl and a number") << "ctrl-number" << 7 << "text 7";
    QTest::newRow("gesture, two digits") << "gesture" << 42 << "text 42";
    QTest::newRow("gesture, 0 for the selected line") << "gesture-0" << 15 << "text 15";
    // 51 is the highest slot that fillSets fills, entered as the digits 5 and 1.
    QTest::newRow("gesture, slot 51 as written") << "gesture-51" << 51 << "text 51";
    QTest::newRow("tray menu") << "tray" << 3 << "text 3";
}

void TestCopiedAndTray::everyWayOfCopyingSaysSo()
{
    QFETCH(QString, way);
    QFETCH(int, line);
    QFETCH(QString, text);
    Started s(fillSets);
    s.dialog->OnTimer(); // the list's double-click hook comes with the first tick
    QListWidget* list = s.list();
    const auto select = [&](int row) { list->setCurrentRow(row); };
    Delivery& delivery = s.parts().delivery;

    if (way == QLatin1String("arrow")) {
        s.dialog->button(ArrowButtonId(line))->click();
    } else if (way == QLatin1String("select")) {
        select(line);
        s.dialog->button(ctl::Select)->click();
    } else if (way == QLatin1String("select-none")) {
        s.dialog->button(ctl::Select)->click();
    } else if (way == QLatin1String("double-click")) {
        // visualItemRect is relative to the viewport, so the line must be scrolled into view
        // before its middle can be clicked.
        list->scrollToItem(list->item(line));
        // The middle of the line's part in view: a line is wider than the list.
        doubleClick(list->viewport(),
                    list->visualItemRect(list->item(line)).intersected(list->viewport()->rect()).center());
    } else if (way == QLatin1String("enter")) {
        select(line);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
    } else if (way == QLatin1String("ctrl-number")) {
        QTest::keyClick(list, Qt::Key_Control);
        QTest::keyClick(list, Qt::Key_0 + line);
        // The ticks are sent by hand, so the number entry can finish without waiting for a real
        // timer.
        for (int i = 0; i < 50; ++i)
            s.dialog->OnTimer();
    } else if (way == QLatin1String("gesture")) {
        // Splits the line into its digits: 42 gives 4 and 2.
        delivery.DeliverEnteredNumber(EntryPhase::TwoDigits, line / 10, line % 10, true,
                                      ClipboardTarget::ClipboardAndSelection, true);
    } else if (way == QLatin1String("gesture-0")) {
        select(line);
        delivery.DeliverEnteredNumber(EntryPhase::AwaitSecondDigit, 0, 0, true,
                                      ClipboardTarget::ClipboardAndSelection, true);
    } else if (way == QLatin1String("gesture-51")) {
        delivery.DeliverEnteredNumber(EntryPhase::TwoDigits, 5, 1, true, ClipboardTarget::ClipboardAndSelection,
                                      true);
    } else if (way == QLatin1String("tray")) {
        // Pads the number to two digits as the menu does, so 3 is looked up as "#03".
        QAction* action = menuAction(s.dialog->trayIcon()->menu(), QStringLiteral("#%1").arg(line, 2, 10, QLatin1Char('0')));
        QVERIFY(action);
        action->trigger();
    }

    const QString copied = QStringLiteral("copied #%1: %2").arg(line, 2, 10, QLatin1Char('0')).arg(text);
    // Waits with the event loop running, so a copy made after trigger() has returned is still
    // seen.
    QTRY_COMPARE(s.fake.clipboard.text, text);
    const QStringList& info = s.parts().reporter.info.lines();
    // Exactly one sign per copy: a second line from another path through the code would fail here.
    QCOMPARE(info.filter(QStringLiteral("copied #")), QStringList{copied});
    QCOMPARE(info.last(), copied);
    QVERIFY(s.dialog->windowTitle().startsWith(CQuillboxDlg::WindowTitle));
    QVERIFY2(s.dialog->windowTitle().endsWith(copied), qPrintable(s.dialog->windowTitle()));
    // The copied slot's line is selected; the header line (nothing was selected) stays unselected.
    QCOMPARE(s.dialog->selectedLine(), line == 0 ? -1 : line);
    // Selecting copies nothing more.
    QCOMPARE(s.fake.clipboard.puts, 1);
}

void TestCopiedAndTray::copiedLineShowsTheStartOfTheTextOnOneLine()
{
    const QString longText = QStringLiteral("first line\nsecond line of a long snippet that goes on and on");
    Started s([&](FakeProgram& f) { fillSets(f); });
    // Changes the slot in memory after the start, so the copy must use the current text and not
    // the file's.
    s.parts().snippets.setSlot(5, longText);
    s.dialog->button(ArrowButtonId(5))->click();
    QCOMPARE(s.fake.clipboard.text, longText);
    // The info line holds the first CopiedPreviewLength characters and an ellipsis. The clipboard,
    // checked above, gets the whole text.
    const QString expected = QStringLiteral("copied #05: ") + longText.left(Delivery::CopiedPreviewLength) +
                             QChar(0x2026);
    QCOMPARE(s.parts().reporter.info.lines().last(), expected);
    // As the list shows line breaks: as symbols, on one line.
    auto* infoList = qobject_cast<QListWidget*>(s.dialog->control(ctl::InfoList));
    QVERIFY(infoList);
    const QString shown = infoList->item(infoList->count() - 1)->text();
    QVERIFY(!shown.contains(QLatin1Char('\n')));
    // The stored line keeps its real line break; the list widget shows U+240A, the symbol for a
    // line feed, in its place.
    QVERIFY(shown.contains(QChar(0x240A)));
    QVERIFY(!s.dialog->windowTitle().contains(QLatin1Char('\n')));

    // A pair of surrogates is never cut in half.
    const QString emoji = QString(Delivery::CopiedPreviewLength - 1, QLatin1Char('x')) + QStringLiteral("\U0001F600 tail");
    // The x characters fill all but one place, and the emoji needs two UTF-16 units. Half of it
    // would fit, so it is left out whole and the preview ends one character short, followed by the
    // ellipsis.
    QCOMPARE(CopiedPreview(emoji, Delivery::CopiedPreviewLength),
             QString(Delivery::CopiedPreviewLength - 1, QLatin1Char('x')) + QChar(0x2026));
    // Text within the limit comes back unchanged, without an ellipsis.
    QCOMPARE(CopiedPreview(QStringLiteral("short"), Delivery::CopiedPreviewLength), QStringLiteral("short"));
}

void TestCopiedAndTray::germanSaysKopiert()
{
    Started s(fillSets);
    // The language must change before the copy, because the sign is worded when the copy is made.
    s.dialog->ToggleLanguage();
    s.dialog->button(ArrowButtonId(2))->click();
    QCOMPARE(s.parts().reporter.info.lines().last(), QStringLiteral("kopiert #02: text 2"));
}

void TestCopiedAndTray::emptySlotAndRefusedClipboardSayNoCopy()
{
    Started s(fillSets);
    s.dialog->button(ArrowButtonId(4))->click();
    s.fake.clipboard.unavailable = true;
    // Slot 5 does have text, so here the refused clipboard alone prevents the sign.
    s.dialog->button(ArrowButtonId(5))->click();
    QCOMPARE(s.parts().reporter.info.lines().filter(QStringLiteral("copied")), QStringList());
    // The title stays the bare window title, with no sign appended.
    QCOMPARE(s.dialog->windowTitle(), CQuillboxDlg::WindowTitle);
    QCOMPARE(s.dialog->selectedLine(), -1);
}

void TestCopiedAndTray::trayMenuListsSetsOccupiedSlotsAndOptions()
{
    Started s([](FakeProgram& f) {
        QDir(f.dir.path()).mkpath(QStringLiteral("_SnippetFiles"));
        writeSet(f.dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt"),
                 {QStringLiteral("Dear Sir\tor Madam,\nthank you"), QStringLiteral("empty"), QStringLiteral("Tom & Jerry"),
                  QString(60, QLatin1Char('y'))});
        writeSet(f.dir.path() + QStringLiteral("/_SnippetFiles/Work.txt"), {QStringLiteral("work 1")});
    });
    // Takes the names in the program's own order, so the menu must list the sets in that same
    // order.
    QStringList sets = s.parts().snippets.SnippetFileNames;
    QStringList expected = sets;
    // The first line alone is shown, and its tab becomes a space. The ampersand is doubled because
    // Qt menus read a single one as the mark of a shortcut key. Slot 2 holds "empty" and is
    // skipped, so the numbers go from 01 to 03.
    expected << QStringLiteral("--") << QStringLiteral("#01  Dear Sir or Madam,") << QStringLiteral("#03  Tom && Jerry")
             << QStringLiteral("#04  ") + QString(TrayMenu::SlotTextLength, QLatin1Char('y')) + QChar(0x2026)
             << QStringLiteral("--") << QStringLiteral("Keep running in the tray when closed") << QStringLiteral("Quit");
    // The pointer is kept across the language switch below, so the menu must be refilled in place
    // and not replaced by a new one.
    QMenu* menu = s.dialog->trayIcon()->menu();
    QCOMPARE(menuTexts(menu), expected);
    QVERIFY(menuAction(menu, QStringLiteral("+Default.txt"))->isChecked());
    QVERIFY(!menuAction(menu, QStringLiteral("Work.txt"))->isChecked());
    QVERIFY(!menuAction(menu, QStringLiteral("Keep running"))->isChecked());

    // German, as the window speaks.
    s.dialog->ToggleLanguage();
    QVERIFY(menuAction(menu, QStringLiteral("Beim Schließen im Infobereich weiterlaufen")));
    QVERIFY(menuAction(menu, QStringLiteral("Beenden")));
}

void TestCopiedAndTray::trayMenuCopiesAsTheArrowDoes()
{
    Started s([](FakeProgram& f) {
        QDir(f.dir.path()).mkpath(QStringLiteral("_SnippetFiles"));
        writeSet(f.dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt"),
                 {QStringLiteral("Invoice of @@d.m.yyyy@@\nline two")});
    });
    // The menu must run the same delivery as the arrow button, with the date pattern filled in,
    // and not copy the stored text as it is.
    menuAction(s.dialog->trayIcon()->menu(), QStringLiteral("#01"))->trigger();
    // The expected date is a constant, so the test relies on the started program using a fixed day
    // and not the real one.
    QTRY_COMPARE(s.fake.clipboard.text, QStringLiteral("Invoice of 05.03.2024\nline two"));
    // The whole text is 30 characters long and fits in the preview, so no ellipsis follows and the
    // line break stays in the stored line.
    QCOMPARE(s.parts().reporter.info.lines().last(), QStringLiteral("copied #01: Invoice of 05.03.2024\nline two"));
    QCOMPARE(s.dialog->selectedLine(), 1);
}

void TestCopiedAndTray::trayMenuSwitchesSetsAsTheCommandsBoxDoesAndFollows()
{
    Started s(fillSets);
    QMenu* menu = s.dialog->trayIcon()->menu();
    // A modified set: the switch asks first; No drops the changes and switches.
    s.parts().snippets.setSlot(2, QStringLiteral("changed"));
    s.parts().snippets.SnippetsModified = true;
    // Rebuilding the list also brings the tray menu up to date, which the next check shows with
    // the new text of slot 2.
    s.parts().list.RebuildSnippetList();
    QVERIFY(menuAction(menu, QStringLiteral("#02  changed")));
    // The answer has to be ready before the switch is triggered, because the question is asked
    // while the switch runs.
    s.fake.boxes.scriptAnswers({BoxAnswer::No});
    menuAction(menu, QStringLiteral("Work.txt"))->trigger();
    QTRY_VERIFY(s.parts().snippets.ActiveFilePath.endsWith(QStringLiteral("Work.txt")));
    QCOMPARE(s.fake.boxes.boxes().size(), 1);
    // The question names the set being left, not the one being loaded.
    QVERIFY(s.fake.boxes.boxes().first().text.contains(QStringLiteral("+Default.txt")));
    // The menu follows: the new set's snippets, the new set checked.
    QVERIFY(menuAction(menu, QStringLiteral("#01  work 1")));
    // Work.txt has two snippets, so a remaining "#03" would be a leftover of the old set.
    QVERIFY(!menuAction(menu, QStringLiteral("#03")));
    QVERIFY(menuAction(menu, QStringLiteral("Work.txt"))->isChecked());
    QVERIFY(!menuAction(menu, QStringLiteral("+Default.txt"))->isChecked());
    // The window's list shows the same set.
    QCOMPARE(s.list()->item(1)->text(), QStringLiteral("#01: work 1"));
}

void TestCopiedAndTray::trayOptionAndCloseWithoutTray()
{
    Started s(fillSets);
    QMenu* menu = s.dialog->trayIcon()->menu();
    menuAction(menu, QStringLiteral("Keep running"))->trigger();
    // Waits for the setting, which may change after trigger() has returned.
    QTRY_VERIFY(s.parts().settings.KeepInTray);
    QVERIFY(menuAction(menu, QStringLiteral("Keep running"))->isChecked());
    // With a tray (Windows always has one) the close hides the window into it; without one (the
    // offscreen platform) the close closes, so the program is never out of reach.
    const bool tray = s.dialog->trayIcon()->inTray();
    s.dialog->close();
    QVERIFY(!s.dialog->isVisible());
    // The window is hidden in both cases, so keptInTray is what tells a hidden program from a
    // closed one.
    QCOMPARE(s.dialog->keptInTray(), tray);
    if (tray)
        s.dialog->QuitFromTray(); // the settings are written as the program ends
    // The settings file is searched for the name in UTF-16 with the low byte first: ten letters,
    // each followed by a zero byte, make 20 bytes. The length is given because the text would
    // otherwise end at the first zero.
    QVERIFY(fileBytes(s.parts().folders.settingsFile()).contains(QByteArray("K\0e\0e\0p\0I\0n\0T\0r\0a\0y\0", 20)));
}

void TestCopiedAndTray::trayClickHidesAndShows()
{
    Started s(fillSets);
    // Must be connected before the first toggle, so that its count covers every leftTray signal of
    // the test.
    QSignalSpy left(s.dialog.get(), &CQuillboxDlg::leftTray);
    // Unlike close(), this hides the window into the tray even on a platform without one, as the
    // keptInTray check shows.
    s.dialog->ToggleFromTray();
    QVERIFY(!s.dialog->isVisible());
    QVERIFY(s.dialog->keptInTray());
    s.dialog->ToggleFromTray();
    // The signal comes when the window leaves the tray, not when it goes in, so two toggles give
    // one.
    QCOMPARE(left.size(), 1);
    QVERIFY(!s.dialog->keptInTray());
    // Being brought back is not the same as ending: closedFromTray stays false until the program
    // quits from the tray.
    QVERIFY(!s.dialog->closedFromTray());
    s.dialog->show(); // as the program does once the window left the tray

    // Quit while in the tray runs the close question, then ends the program.
    s.dialog->ToggleFromTray();
    // A modified set is what makes quitting ask its question; No lets it go on without saving.
    s.parts().snippets.SnippetsModified = true;
    s.fake.boxes.scriptAnswers({BoxAnswer::No});
    s.dialog->QuitFromTray();
    QCOMPARE(s.fake.boxes.boxes().size(), 1);
    // Quitting also leaves the tray and sends the signal a second time. Whoever receives it needs
    // closedFromTray to tell the end of the program from a return of the window.
    QCOMPARE(left.size(), 2);
    QVERIFY(s.dialog->closedFromTray());
}

// Starts a full application, not the guiless one, because the tests use real widgets.
QTEST_MAIN(TestCopiedAndTray)
#include "test_copied_and_tray.moc"
