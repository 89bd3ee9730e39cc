// The dialog under the offscreen platform with the fake services.
#include "app/CColoredLabel.h"
#include "app/CQuillboxDlg.h"
#include "app/DialogTemplate.h"
#include "platform/qt/QtMessageBoxService.h"
#include "program/fake/FakeProgram.h"
#include "snippets/SnippetFile.h"
#include "snippets/SnippetFiles.h"
#include "support/StartedDialog.h"
#include "window/Hover.h"
#include "window/Placement.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <memory>

// A test opens a dialog through Started, whose optional callback prepares the folder and the fake
// services before the start. It then drives the window with clicks, keys, events or direct calls
// and looks at three places: the widgets, the program parts behind them and what the fakes
// recorded. A test that expects a question has to script its answer before the action that raises
// it.
class TestDialog : public QObject {
    Q_OBJECT
private slots:
    void buttonsAreAddressedById();
    void controlsStandAtTheirTemplatePlaces();
    void startPositionCheck_data();
    void startPositionCheck();
    void firstPaintPlacesAndColoursTheWindow();
    void clearInfoRepaintsOnlyTheFunctionButtons();
    void hoverHighlightFollowsThePointer();
    void hoverFollowsThePointerFromButtonToButton();
    void refillAndSelectionRules();
    void toolTipsShowSnippetsAsPlainText();
    void languageButtonSwitchesCaptionsTipsAndCommands();
    void germanQuestionsHaveGermanButtons();
    void commandsBoxSwitchesFilesAskingFirst();
    void closeWithoutChangesWritesSettingsOnly();
    void closeAsksAndSavesOnYes();
    void failedSaveOnYesKeepsTheWindowOpen();
    void escapeAndEnterTakeTheCloseRoad();
    void enterNeverClosesTheWindow_data();
    void enterNeverClosesTheWindow();
    void listOpensAtItsTopAndShowsTheChangedSlot();
    void labelsAndNamesFollowTheLanguage();
    void startedInGermanShowsGermanLabels();
    void firstStartListsTheSetJustMade();
    void longInformationLinesWrapAndShowWhole();
    void ctrlAndANumberDeliverWithoutWaiting();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void topOptionChangesOnlyTheStacking();
    void buttonFacesAreFlatInExactlyTheirColours();
    void toolTipShowsWhileAnotherWindowIsActive();
    void emptySlotShowsNoTip();
    void screenReadersGetPlainTextAndNames();
    void typedCommandTextRunsNothing_data();
    void typedCommandTextRunsNothing();
    void movingThroughCommandsRunsNothing();
    void theOpenedListRunsWhatIsChosen();
    void optionsFollowKeyboardAndAssistiveToggles_data();
    void optionsFollowKeyboardAndAssistiveToggles();
};

namespace {

// Every pixel of the rows just inside the button's edge, top and bottom, is the colour:
// no gradient, no default-button frame.
bool flatFace(QPushButton* b, QColor colour)
{
    // grab() renders the button into an image, so the check sees what the style really paints and
    // not the colour that was asked for.
    const QImage image = b->grab().toImage();
    // Two pixels at each edge are left out as border. In a button 20 pixels high the rows 2 and 17
    // are compared.
    for (int y : {2, image.height() - 3}) {
        for (int x = 2; x < image.width() - 2; ++x) {
            if (image.pixelColor(x, y) != colour) {
                // QVERIFY would only report a false result, so the button, the pixel and both
                // colours are written out first.
                qWarning("%s at %d,%d: %s instead of %s", qPrintable(b->text()), x, y,
                         qPrintable(image.pixelColor(x, y).name()), qPrintable(colour.name()));
                return false;
            }
        }
    }
    return true;
}

QPoint centreOf(QWidget* w)
{
    // In the widget's own coordinates, which is what QTest::mouseMove and QHelpEvent take for that
    // widget.
    return w->rect().center();
}

} // namespace

void TestDialog::buttonsAreAddressedById()
{
    Started s;
    // The ids do not follow the captions: 1002 is number 21, while 1003 is number 02. Code that
    // computes a number from an id must go through the button map.
    QCOMPARE(s.dialog->button(1002)->text(), QStringLiteral("21"));
    QCOMPARE(s.dialog->button(1003)->text(), QStringLiteral("02"));
    QCOMPARE(s.dialog->button(1044)->text(), QStringLiteral("<<"));
    QCOMPARE(s.dialog->button(1052)->text(), QStringLiteral(">>"));
    // The information list has an id between those of the arrows but is no button, so the lookup
    // gives null instead of a wrong cast.
    QVERIFY(!s.dialog->button(ctl::InfoList));
    QVERIFY(qobject_cast<QListWidget*>(s.dialog->control(1043)));
    // Counted over the whole dialog, so a button created outside the numbered ones would show
    // here.
    QCOMPARE(s.dialog->findChildren<QPushButton*>().size(), ButtonCount);
    // Every button index reaches a button; 50 + n is the arrow beside number n.
    for (int i = 1; i <= ButtonCount; ++i)
        QVERIFY2(s.dialog->button(ButtonControlId(i)), qPrintable(QString::number(i)));
    // Index 68 is arrow 18 and index 67 arrow 17. Their ids 1044 and 1042 are two apart because
    // the information list takes 1043.
    QCOMPARE(ButtonControlId(68), 1044);
    QCOMPARE(ButtonControlId(67), 1042);
    QCOMPARE(s.dialog->button(ButtonControlId(7))->accessibleName(), QStringLiteral("Snippet 07"));
    QCOMPARE(s.dialog->control(ctl::MoveField)->accessibleName(), QStringLiteral("Move number"));
    QCOMPARE(s.dialog->button(ArrowButtonId(26))->accessibleName(), QStringLiteral("Copy snippet 26"));
    QCOMPARE(s.dialog->windowTitle(), QStringLiteral("Quillbox v1.10 (a)"));
}

void TestDialog::controlsStandAtTheirTemplatePlaces()
{
    Started s;
    // Recover the dialog units from the client size, then check every control with an id.
    const double baseX = s.dialog->width() * 4.0 / DialogWidthDlu;
    // A dialog unit is a quarter of the base width across and an eighth of the base height down,
    // so the sizes are multiplied by 4 and 8 to get the base back. The window is whole pixels
    // wide, so the quotient is slightly off and is rounded.
    const double baseY = s.dialog->height() * 8.0 / DialogHeightDlu;
    DialogUnits units{std::round(baseX), std::round(baseY)};
    // Confirms that the rounded base units lead back to exactly the window's size. If they did
    // not, the comparisons below would measure against a wrong scale.
    QCOMPARE(s.dialog->size(), QSize(units.x(DialogWidthDlu), units.y(DialogHeightDlu)));
    for (const TemplateControl& entry : DialogTemplate()) {
        // A control with id 0 cannot be looked up by id, and the commands box is left out of the
        // comparison.
        if (entry.id == 0 || entry.id == ctl::CommandsBox)
            continue;
        const QRect placed = s.dialog->control(entry.id)->geometry();
        const QRect expected = units.rect(entry.dlu);
        if (entry.kind == ControlKind::CheckBox) {
            // The box keeps its place; a caption wider than the template grows to the left.
            QCOMPARE(placed.right(), expected.right());
            QCOMPARE(placed.top(), expected.top());
            QVERIFY(placed.left() <= expected.left());
            // The exact comparison below would fail for a check box whose caption made it wider.
            continue;
        }
        QCOMPARE(placed, expected);
    }
    QVERIFY(!(s.dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(s.dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    // Equal minimum and maximum sizes keep the user from resizing the window, which has a fixed
    // layout.
    QCOMPARE(s.dialog->minimumSize(), s.dialog->maximumSize());
}

void TestDialog::startPositionCheck_data()
{
    QTest::addColumn<QPoint>("saved");
    QTest::addColumn<int>("code");
    QTest::addColumn<QPoint>("placed");
    // Window 400 x 600 on a virtual screen of 1920 x 1080.
    QTest::newRow("origin") << QPoint(0, 0) << 0 << QPoint(0, 0);
    // Half the window may stand off the left side: 400 / 2 gives -200 as the smallest x.
    QTest::newRow("half off left accepted") << QPoint(-200, 10) << 0 << QPoint(-200, 10);
    QTest::newRow("one more is too small") << QPoint(-201, 10) << 1 << QPoint(0, 0);
    // On the right half the window may be off as well: 1920 - 200 gives 1720 as the largest x.
    QTest::newRow("right bound accepted") << QPoint(1720, 10) << 0 << QPoint(1720, 10);
    QTest::newRow("right bound plus one") << QPoint(1721, 10) << 2 << QPoint(0, 0);
    // Below, the bound is 1080 - 600 / 2 = 780.
    QTest::newRow("bottom bound accepted") << QPoint(10, 780) << 0 << QPoint(10, 780);
    QTest::newRow("too far down") << QPoint(10, 781) << 3 << QPoint(0, 0);
    // Upwards nothing is allowed off the screen, so -1 is already refused. The title bar would
    // otherwise be out of reach.
    QTest::newRow("y negative") << QPoint(500, -1) << 4 << QPoint(0, 0);
    // The codes are 1 for left, 2 for right, 3 for below and 4 for above. Where two bounds are
    // broken the higher code remains, and a refused position becomes 0,0 as a whole, even if one
    // coordinate was good.
    QTest::newRow("right and down: the later test wins") << QPoint(5000, 5000) << 3 << QPoint(0, 0);
    QTest::newRow("minimised position") << QPoint(-32000, -32000) << 4 << QPoint(0, 0);
}

void TestDialog::startPositionCheck()
{
    QFETCH(QPoint, saved);
    QFETCH(int, code);
    QFETCH(QPoint, placed);
    // The check corrects the position it is given, so it gets a copy.
    QPoint position = saved;
    QCOMPARE(StartPositionCheck(position, QSize(400, 600), QSize(1920, 1080)), code);
    QCOMPARE(position, placed);
}

void TestDialog::firstPaintPlacesAndColoursTheWindow()
{
    // The callback runs on the fake folder before the dialog starts, so the settings file is there
    // when it is read. The folder has to be made first because it does not exist yet.
    Started s([](FakeProgram& f) {
        QDir(f.dir.path()).mkpath(QStringLiteral("_Settings"));
        QVERIFY(
            writeUnicodeTextFile(f.dir.path() + QStringLiteral("/_Settings/Settings.txt"),
                                 QStringLiteral("StartPosition = 120,80\nAltGr = True\nTopmost = False\n"))
                .ok);
    });
    // The saved position is that of the outer frame, not of the client area, hence frameGeometry
    // and not geometry.
    QCOMPARE(s.dialog->frameGeometry().topLeft(), QPoint(120, 80));
    QCOMPARE(s.parts().dialog.startPositionCode, 0);
    QCOMPARE(s.parts().dialog.saveRect.left, 120);
    QVERIFY(s.parts().dialog.mainWindow != 0);
    // The boxes must show what the file says and not a default: Topmost was written as False,
    // AltGr as True.
    QVERIFY(!qobject_cast<QCheckBox*>(s.dialog->control(ctl::Top))->isChecked());
    QVERIFY(qobject_cast<QCheckBox*>(s.dialog->control(ctl::AltGr))->isChecked());
    // One button of each kind is looked at: number, arrow, move, edit, save and language.
    QCOMPARE(faceOf(s.dialog->button(1001)), QColor(255, 239, 213));
    QCOMPARE(faceOf(s.dialog->button(1026)), QColor(230, 230, 250));
    QCOMPARE(faceOf(s.dialog->button(ctl::Up)), QColor(202, 255, 112));
    QCOMPARE(faceOf(s.dialog->button(ctl::Replace)), QColor(171, 130, 255));
    QCOMPARE(faceOf(s.dialog->button(ctl::Save)), QColor(255, 255, 0));
    QCOMPARE(faceOf(s.dialog->button(ctl::Language)), QColor(255, 127, 36));
    QCOMPARE(s.dialog->button(ctl::Replace)->text(), QStringLiteral("repl"));
    QCOMPARE(s.dialog->button(ctl::Select)->text(), QStringLiteral("Sel>>"));
    QCOMPARE(s.dialog->button(ctl::Language)->text(), QStringLiteral("E/D"));
    // The kept rectangle of the snippet list is where the list is on the screen.
    const QPoint listTopLeft = s.list()->mapToGlobal(QPoint(0, 0));
    // The rectangle is kept in screen coordinates because the double-click test compares it with
    // the pointer's screen position.
    QCOMPARE(s.parts().dialog.snippetListRect.left, listTopLeft.x());
    // The kept bottom is top plus height, one more than QRect::bottom() would give.
    QCOMPARE(s.parts().dialog.snippetListRect.bottom, listTopLeft.y() + s.list()->height());
    // The lamp starts in the system face colour.
    QVERIFY(s.dialog->lamp()->usesSystemBackground());

    // A move keeps the rectangles current.
    s.dialog->move(300, 200);
    // The move is reported by an event that may come later, so the value is waited for. Once it is
    // there, the button rectangles are compared without waiting.
    QTRY_COMPARE(s.parts().dialog.saveRect.left, 300);
    QCOMPARE(s.parts().dialog.buttons[1].rect.left, s.dialog->button(1001)->mapToGlobal(QPoint(0, 0)).x());
}

void TestDialog::clearInfoRepaintsOnlyTheFunctionButtons()
{
    Started s;
    // A colour that no button has by itself, so that a repaint can be told from a button left
    // alone. Index 7 is a number button, index 101 the first function button.
    s.dialog->paintButton(7, {1, 2, 3});
    s.dialog->paintButton(101, {1, 2, 3});
    s.parts().reporter.info.AppendInfoLine(QStringLiteral("a line"));
    // A stopped information list takes no new lines but must still be emptied by the button.
    s.parts().reporter.info.InfoListStopped = true;
    s.dialog->button(ctl::ClearInfo)->click();
    QCOMPARE(qobject_cast<QListWidget*>(s.dialog->control(ctl::InfoList))->count(), 0);
    QCOMPARE(faceOf(s.dialog->button(ctl::Up)), QColor(202, 255, 112));
    // The number button keeps the odd colour, which proves that the repaint did not touch it.
    QCOMPARE(faceOf(s.dialog->button(ButtonControlId(7))), QColor(1, 2, 3));
}

void TestDialog::hoverHighlightFollowsThePointer()
{
    Started s;
    ProgramParts& p = s.parts();
    // The hover functions take screen points, so the test works with the kept screen rectangles
    // and calls them directly instead of moving a pointer.
    const ScreenRect b5 = p.dialog.buttons[5].rect;
    QPushButton* five = s.dialog->button(ButtonControlId(5));

    // Three pixels left of button 05: within the widened rectangle, so it lights up.
    HoverMouseLeave(p.dialog, QPoint(b5.left - 3, b5.top + 2));
    QCOMPARE(p.dialog.hoveredButton, 5);
    QCOMPARE(faceOf(five), QColor(255, 0, 0));

    // Between two buttons whose widened rectangles overlap, the lower index wins.
    const ScreenRect b6 = p.dialog.buttons[6].rect;
    // A button reacts four pixels beyond its edges. The two widened rectangles must meet here, or
    // the next step would not test the case where both match.
    QVERIFY(b6.top - 4 <= b5.bottom + 4);
    // The middle of the gap lies in both widened rectangles.
    HoverMouseLeave(p.dialog, QPoint(b5.left + 2, (b5.bottom + b6.top) / 2));
    QCOMPARE(p.dialog.hoveredButton, 5);

    // Back on the dialog's own surface: the highlight goes and tracking resumes.
    HoverMouseMove(p.dialog);
    QCOMPARE(p.dialog.hoveredButton, 0);
    QCOMPARE(p.dialog.pointerOverButton, 0);
    QCOMPARE(faceOf(five), QColor(255, 239, 213));

    // The tick outside the window restores every button and stops tracking.
    HoverMouseLeave(p.dialog, QPoint(b5.left + 1, b5.top + 1));
    // Fifty pixels beyond the right and bottom edges is clear of the window and of every widened
    // rectangle.
    HoverCleanUp(p.dialog, QPoint(p.dialog.mainRect.right + 50, p.dialog.mainRect.bottom + 50));
    // -2 means that tracking is off, as opposed to 0, which means that the pointer is on the
    // dialog's own surface.
    QCOMPARE(p.dialog.pointerOverButton, -2);
    QCOMPARE(faceOf(five), QColor(255, 239, 213));
}

void TestDialog::hoverFollowsThePointerFromButtonToButton()
{
    Started s;
    ProgramParts& p = s.parts();
    QWidget* dialog = s.dialog.get();
    // Arrow and number of the same slot stand side by side, so the pointer can pass from one to
    // the other.
    QPushButton* arrow = s.dialog->button(ArrowButtonId(3));
    QPushButton* number = s.dialog->button(NumberButtonId(3));
    QPushButton* below = s.dialog->button(NumberButtonId(4));
    const QColor red(255, 0, 0);

    // Over the surface beside the arrow, then onto it: it lights up.
    QTest::mouseMove(dialog, arrow->geometry().topRight() + QPoint(8, 2));
    QTest::mouseMove(arrow, centreOf(arrow));
    // Arrow buttons count from 51 in the hover index, so arrow 3 is 53. Mouse moves arrive as
    // events, hence the waiting comparison.
    QTRY_COMPARE(p.dialog.hoveredButton, 50 + 3);
    QCOMPARE(faceOf(arrow), red);

    // Straight onto the number beside it, no move over the surface between: the mark moves.
    QTest::mouseMove(number, centreOf(number));
    QTRY_COMPARE(p.dialog.hoveredButton, 3);
    QCOMPARE(faceOf(number), red);
    // The arrow must be back in its own colour. Without an event from the dialog's surface, the
    // move onto the next button alone has to clear the old mark.
    QCOMPARE(faceOf(arrow), QColor(230, 230, 250));
    // And on down the column.
    QTest::mouseMove(below, centreOf(below));
    QTRY_COMPARE(p.dialog.hoveredButton, 4);
    QCOMPARE(faceOf(number), QColor(255, 239, 213));

    // The frame between the columns is the dialog's surface: the mark goes there.
    QTest::mouseMove(dialog,
                     (number->geometry().topRight() + arrow->geometry().topLeft()) / 2 + QPoint(0, 3));
    // The point is half-way between the number's right corner and the arrow's left corner, three
    // pixels down. Both geometries are relative to the dialog, so it needs no mapping.
    QTRY_COMPARE(p.dialog.hoveredButton, 0);
    QCOMPARE(faceOf(below), QColor(255, 239, 213));
}

void TestDialog::refillAndSelectionRules()
{
    Started s;
    // A fresh folder: the default set with its sample in slot 1.
    QCOMPARE(s.list()->count(), 52);
    QCOMPARE(s.dialog->lineText(0), QStringLiteral("+Default.txt:"));
    QCOMPARE(s.dialog->lineText(1), QStringLiteral("#01: ") + SampleSnippet());
    // A line of the list must stay one row high, so line breaks of the snippet may not reach the
    // displayed text.
    QVERIFY(!s.dialog->snippetListDisplayText(1).contains(QLatin1Char('\n')));
    // Move starts at the filled slot 1, Paste at slot 2, the first empty one.
    QCOMPARE(s.field(ctl::MoveField)->text(), QStringLiteral("1"));
    QCOMPARE(s.field(ctl::PasteField)->text(), QStringLiteral("2"));
    QCOMPARE(s.dialog->selectedLine(), -1);

    s.list()->setCurrentRow(12); // an empty slot (setCurrentRow selects it too)
    // An empty slot is a place to paste to, so its number goes to the Paste field and Move keeps
    // its value.
    QCOMPARE(s.field(ctl::PasteField)->text(), QStringLiteral("12"));
    QCOMPARE(s.field(ctl::MoveField)->text(), QStringLiteral("1"));
    s.list()->setCurrentRow(1);
    QCOMPARE(s.field(ctl::MoveField)->text(), QStringLiteral("1"));
    s.list()->setCurrentRow(0);
    // The header shows 0 in the Move field, but the number kept behind it remains 1, as the next
    // check shows. The field and MoveNumber can therefore differ.
    QCOMPARE(s.field(ctl::MoveField)->text(), QStringLiteral("0"));
    QCOMPARE(s.parts().list.MoveNumber, 1);
}

void TestDialog::toolTipsShowSnippetsAsPlainText()
{
    Started s([](FakeProgram& f) {
        QDir(f.dir.path()).mkpath(QStringLiteral("_SnippetFiles"));
        writeSet(f.dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt"),
                 {QStringLiteral("one\r\ntwo"), QStringLiteral("<b>bold</b>")});
    });
    // Control characters are spelt out in the tip, so that a line break in the snippet can be
    // seen.
    QCOMPARE(s.dialog->toolTipText(1001), QStringLiteral("one<CarriageReturn><LineFeed>two"));
    QCOMPARE(s.dialog->toolTipText(1003), QStringLiteral("<b>bold</b>"));
    // The tip handed to Qt is rich text, so the snippet's own markup is escaped. Unescaped, it
    // would show as bold text instead of the characters in the snippet.
    QVERIFY(s.dialog->button(1003)->toolTip().contains(QStringLiteral("&lt;b&gt;bold&lt;/b&gt;")));
    // The set was given two texts, and a slot beyond them shows the word for an empty slot.
    QCOMPARE(s.dialog->toolTipText(1004), QStringLiteral("empty"));
    QCOMPARE(
        s.dialog->toolTipText(ctl::Top),
        QStringLiteral("Sets the application window to top-most layer of Windows Z-Order, i.e. it will not "
                       "be covered by other windows"));
    // The explanation is given on the first arrow, and the second arrow has none.
    QCOMPARE(s.dialog->toolTipText(1026), QStringLiteral("Copies snippet no. 1 to the Windows clipboard"));
    QVERIFY(s.dialog->toolTipText(1027).isEmpty());
}

void TestDialog::languageButtonSwitchesCaptionsTipsAndCommands()
{
    Started s;
    // Any entry but the first would do. It makes visible that the switch fills the box again and
    // goes back to entry 0.
    s.commands()->setCurrentIndex(4);
    s.dialog->button(ctl::Language)->click();
    // The captions stand in the order of the button indexes 101 to 108.
    const QStringList german = {"auf", "ab", "einfn", "ersn", "sprn", "Sel>>", "LschLB", "D/E"};
    for (int i = 0; i < german.size(); ++i)
        QCOMPARE(s.dialog->button(ButtonControlId(101 + i))->text(), german.at(i));
    QCOMPARE(s.commands()->itemText(0), QStringLiteral("Öffne Help.pdf"));
    QCOMPARE(s.commands()->currentIndex(), 0);
    QCOMPARE(s.dialog->toolTipText(ctl::ClearInfo),
             QStringLiteral("Löscht den Inhalt der List-box 2 (Information Output)"));
    QCOMPARE(s.dialog->toolTipText(1001), SampleSnippet()); // snippet tips keep their text
    // The second click leads back, so the button toggles between two languages and keeps no
    // further state.
    s.dialog->button(ctl::Language)->click();
    QCOMPARE(s.dialog->button(ctl::Language)->text(), QStringLiteral("E/D"));
    QCOMPARE(s.commands()->itemText(0), QStringLiteral("Open Help.pdf"));
}

void TestDialog::germanQuestionsHaveGermanButtons()
{
    Started s;
    // The real message box is used here instead of the fake one, because the captions of its
    // buttons are what is tested.
    QtMessageBoxService boxes;
    boxes.setParentWidget(s.dialog.get());
    // The buttons of the question the real message box shows, answered No.
    const auto questionButtons = [&boxes] {
        QStringList captions;
        // show() blocks in its own event loop until the box is answered. The timer is queued
        // before that call and fires inside the loop, where it reads the buttons and clicks No.
        // Started after show(), it would never run.
        QTimer::singleShot(0, [&captions] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            for (QAbstractButton* b : box->buttons())
                captions << b->text();
            box->button(QMessageBox::No)->click();
        });
        const BoxAnswer answer = boxes.show(QStringLiteral("Save?"), BoxIcon::Question, BoxButtons::YesNo);
        // Platforms place the buttons in different orders, so the captions are sorted before they
        // are compared.
        captions.sort();
        // Any other answer gives a list that matches none of the expected ones, so the comparison
        // fails with a readable text.
        return answer == BoxAnswer::No ? captions : QStringList{QStringLiteral("not answered No")};
    };
    QCOMPARE(questionButtons(), (QStringList{QStringLiteral("&No"), QStringLiteral("&Yes")}));

    s.dialog->button(ctl::Language)->click();
    QVERIFY(!s.parts().texts.isEnglish());
    // Qt's own German texts come with Qt on Linux and with the packed program on Windows; the
    // Windows test programs run without them.
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm")))
        QSKIP("Qt's German texts (qtbase_de.qm) are not installed where these tests run");
    QCOMPARE(questionButtons(), (QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein")}));
    // A text from another Qt class shows that Qt's own German texts are loaded for the whole
    // application and not for the message box alone.
    QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Rückgängig"));

    s.dialog->button(ctl::Language)->click();
    // Switching back has to remove the German texts again, otherwise the buttons would stay German
    // in an English program.
    QCOMPARE(questionButtons(), (QStringList{QStringLiteral("&No"), QStringLiteral("&Yes")}));
}

void TestDialog::commandsBoxSwitchesFilesAskingFirst()
{
    // Two sets are on disk before the start, since the commands box gets its file entries from the
    // folder.
    Started s([](FakeProgram& f) {
        QDir(f.dir.path()).mkpath(QStringLiteral("_SnippetFiles"));
        writeSet(f.dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt"),
                 {QStringLiteral("default one")});
        writeSet(f.dir.path() + QStringLiteral("/_SnippetFiles/other set.txt"),
                 {QStringLiteral("other one")});
    });
    ProgramParts& p = s.parts();
    const QString otherEntry = QStringLiteral("Load Snippet File: other set.txt");
    const int index = s.commands()->findText(otherEntry);
    // The file entries follow the fixed commands, which take the indexes below 10.
    QVERIFY(index >= 10);
    // The bytes are kept to prove later that answering No left the file as it was.
    const QByteArray defaultBefore = fileBytes(s.snippetPath(QStringLiteral("+Default.txt")));

    // Modified set, answer No: nothing written, the other set is loaded.
    p.snippets.SnippetsModified = true;
    // setSlot does not raise the modified flag, so the test sets both the text and the flag.
    p.snippets.setSlot(2, QStringLiteral("changed"));
    s.fake.boxes.scriptAnswers({BoxAnswer::No});
    s.commands()->setCurrentIndex(index);
    // Qt sends activated for a user's choice and not for setCurrentIndex, so the signal is sent by
    // hand.
    emit s.commands()->activated(index);
    QCOMPARE(s.fake.boxes.texts().last(),
             QStringLiteral("+Default.txt was modified. Would you like to save the changes?"));
    QCOMPARE(fileBytes(s.snippetPath(QStringLiteral("+Default.txt"))), defaultBefore);
    QCOMPARE(s.dialog->lineText(0), QStringLiteral("other set.txt:"));
    QCOMPARE(s.dialog->toolTipText(1001), QStringLiteral("other one"));
    // The path is reported with the separators of the platform, hence the conversion.
    QCOMPARE(p.reporter.info.lines().last(), QDir::toNativeSeparators(s.snippetPath(QStringLiteral("other set.txt"))));

    // Modified again, answer Yes: saved to the still active file before the switch.
    p.snippets.setSlot(3, QStringLiteral("kept"));
    p.snippets.SnippetsModified = true;
    s.fake.boxes.scriptAnswers({BoxAnswer::Yes});
    const int back = s.commands()->findText(QStringLiteral("Load Snippet File: +Default.txt"));
    // The handler goes by the index in the signal. The box itself is not moved here.
    emit s.commands()->activated(back);
    QCOMPARE(s.dialog->lineText(0), QStringLiteral("+Default.txt:"));
    // The file is read into a separate set, so the check covers what is on disk and not what the
    // program still holds in memory.
    SnippetSet reread;
    int found = 0;
    QVERIFY(ReadSnippetFileQuietly(reread, s.snippetPath(QStringLiteral("other set.txt")), found).ok);
    QCOMPARE(reread.slot(3), QStringLiteral("kept"));
}

void TestDialog::closeWithoutChangesWritesSettingsOnly()
{
    Started s;
    s.parts().snippets.SnippetsModified = false;
    s.dialog->move(40, 30);
    // The new position must have reached the kept rectangle before the close, since the settings
    // are expected to hold it.
    QTRY_COMPARE(s.parts().dialog.saveRect.left, 40);
    QVERIFY(s.dialog->close());
    // An unmodified set must be closed without any question.
    QVERIFY(s.fake.boxes.boxes().isEmpty());
    QVERIFY(!s.dialog->isVisible());
    const QByteArray settings = fileBytes(s.fake.dir.path() + QStringLiteral("/_Settings/Settings.txt"));
    // The file begins with the byte order mark of UTF-16 in little-endian order.
    QVERIFY(settings.startsWith("\xFF\xFE"));
    QVERIFY(decodeUnicodeText(settings).contains(QStringLiteral("StartPosition = 40,30\r\n")));
}

void TestDialog::closeAsksAndSavesOnYes()
{
    Started s;
    ProgramParts& p = s.parts();
    p.snippets.setSlot(5, QStringLiteral("five"));
    p.snippets.SnippetsModified = true;
    s.fake.boxes.scriptAnswers({BoxAnswer::Yes});
    QVERIFY(s.dialog->close());
    // One question and no second box, so the save itself went through without an error message.
    QCOMPARE(s.fake.boxes.boxes().size(), 1);
    QCOMPARE(s.fake.boxes.boxes().first().icon, BoxIcon::Question);
    SnippetSet reread;
    int found = 0;
    // Read back from disk, because the slot in memory would hold "five" even if the save had
    // written nothing.
    QVERIFY(ReadSnippetFileQuietly(reread, p.snippets.ActiveFilePath, found).ok);
    QCOMPARE(reread.slot(5), QStringLiteral("five"));
    QVERIFY(QFile::exists(s.fake.dir.path() + QStringLiteral("/_Settings/Settings.txt")));
}

void TestDialog::failedSaveOnYesKeepsTheWindowOpen()
{
    Started s;
    ProgramParts& p = s.parts();
    p.snippets.SnippetsModified = true;
    // The active file's place is now taken by a folder: the save must fail.
    QFile::remove(p.snippets.ActiveFilePath);
    // A folder with the file's name cannot be opened for writing, which makes the save fail on
    // every platform without touching access rights.
    QVERIFY(QDir().mkpath(p.snippets.ActiveFilePath));
    s.fake.boxes.scriptAnswers({BoxAnswer::Yes});
    // close() returns false when the dialog refuses the close event.
    QVERIFY(!s.dialog->close());
    QVERIFY(s.dialog->isVisible());
    QVERIFY(s.fake.boxes.texts().last().startsWith(QStringLiteral("Error in file opening. File name: ")));
    // The settings are written after the question about the snippets has been dealt with, so a
    // close that was stopped leaves no settings file.
    QVERIFY(!QFile::exists(s.fake.dir.path() + QStringLiteral("/_Settings/Settings.txt")));
    // No on the next close discards the changes and ends the dialog.
    s.fake.boxes.scriptAnswers({BoxAnswer::No});
    QVERIFY(s.dialog->close());
    QVERIFY(!s.dialog->isVisible());
}

void TestDialog::escapeAndEnterTakeTheCloseRoad()
{
    {
        // Each block has its own dialog. The first one is closed at its end and could not take the
        // second key.
        Started s;
        s.parts().snippets.SnippetsModified = true;
        s.fake.boxes.scriptAnswers({BoxAnswer::No});
        // The key goes to the list and not to the dialog, so it must get through from a child that
        // has the focus.
        QTest::keyClick(s.dialog->control(ctl::SnippetList), Qt::Key_Escape);
        QCOMPARE(s.fake.boxes.boxes().size(), 1);
        QVERIFY(!s.dialog->isVisible());
        // No discards the snippet changes but still ends the program normally, with its settings
        // written.
        QVERIFY(QFile::exists(s.fake.dir.path() + QStringLiteral("/_Settings/Settings.txt")));
    }
    {
        // Enter in a field asks nothing and closes nothing; Esc from there still closes.
        Started s;
        s.parts().snippets.SnippetsModified = true;
        // The answer stays unused while Enter is tested and serves the question that Esc raises
        // later.
        s.fake.boxes.scriptAnswers({BoxAnswer::No});
        QTest::keyClick(s.dialog->control(ctl::MoveField), Qt::Key_Return);
        QVERIFY(s.fake.boxes.boxes().isEmpty());
        QVERIFY(s.dialog->isVisible());
        QTest::keyClick(s.dialog->control(ctl::MoveField), Qt::Key_Escape);
        QCOMPARE(s.fake.boxes.boxes().size(), 1);
        QVERIFY(!s.dialog->isVisible());
    }
}

void TestDialog::enterNeverClosesTheWindow_data()
{
    QTest::addColumn<int>("focus"); // the control with the focus
    QTest::addColumn<int>("line");  // the snippet list's selected line, -1 for none
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("list, slot 2 selected, Return")
        << int(ctl::SnippetList) << 2 << int(Qt::Key_Return) << "second 18.12.2026";
    // The keypad's Enter is a key of its own in Qt and has to be handled next to Return.
    QTest::newRow("list, slot 2 selected, keypad Enter")
        << int(ctl::SnippetList) << 2 << int(Qt::Key_Enter) << "second 18.12.2026";
    // Enter delivers like a double-click, so slot 51 is expanded too, which the select button
    // would not do.
    QTest::newRow("list, slot 51 selected")
        << int(ctl::SnippetList) << 51 << int(Qt::Key_Return) << "overflow 18.12.2026";
    // With nothing selected Enter delivers nothing at all. It does not fall back to the header
    // line.
    QTest::newRow("list, nothing selected") << int(ctl::SnippetList) << -1 << int(Qt::Key_Return) << "";
    QTest::newRow("Move field") << int(ctl::MoveField) << 2 << int(Qt::Key_Return) << "";
    QTest::newRow("Paste field, keypad Enter") << int(ctl::PasteField) << 2 << int(Qt::Key_Enter) << "";
}

void TestDialog::enterNeverClosesTheWindow()
{
    QFETCH(int, focus);
    QFETCH(int, line);
    QFETCH(int, key);
    QFETCH(QString, clipboard);
    Started s([](FakeProgram& f) {
        // The fixed date is the one that the expected texts of the table contain.
        f.clock.set(QDateTime(QDate(2026, 12, 18), QTime(9, 30)));
        QStringList texts{QStringLiteral("first"), QStringLiteral("second @@d.m.yyyy@@")};
        // Slots 3 to 50 are filled up with "empty" so that the last text lands in slot 51.
        while (texts.size() < 50)
            texts << QStringLiteral("empty");
        texts << QStringLiteral("overflow @@d.m.yyyy@@");
        QDir(f.dir.path()).mkpath(QStringLiteral("_SnippetFiles"));
        writeSet(f.dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt"), texts);
    });
    ProgramParts& p = s.parts();
    p.snippets.SnippetsModified = true; // a close would ask
    // Keyboard focus needs an active window, and the offscreen platform has no user who would
    // activate it.
    QApplication::setActiveWindow(s.dialog.get());
    // The row -1 is left out so that the list keeps the state in which it opens, without a
    // selection.
    if (line >= 0)
        s.list()->setCurrentRow(line);
    // Written after the selection, because selecting a line fills these fields itself. The values
    // 5 and 7 belong to no row of the table, so a change would show.
    s.field(ctl::MoveField)->setText(QStringLiteral("5"));
    s.field(ctl::PasteField)->setText(QStringLiteral("7"));
    // A copy of all slots from before the key press. Slot n stands at index n - 1.
    const QStringList slotsBefore = [&p] {
        QStringList all;
        for (int n = 1; n <= SlotCount; ++n)
            all << p.snippets.slot(n);
        return all;
    }();
    QWidget* target = s.dialog->control(focus);
    target->setFocus();
    // A real keypad sends its Enter together with the keypad modifier, so the test does too.
    QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

    // Delivered as a double-click delivers, or nothing at all; never a question, never closed.
    QCOMPARE(s.fake.clipboard.text, clipboard);
    QVERIFY(s.fake.boxes.boxes().isEmpty());
    QVERIFY(s.dialog->isVisible());
    // The settings are written when the dialog closes, so a missing file shows that no close was
    // carried out.
    QVERIFY(!QFile::exists(s.fake.dir.path() + QStringLiteral("/_Settings/Settings.txt")));
    for (int n = 1; n <= SlotCount; ++n)
        QCOMPARE(p.snippets.slot(n), slotsBefore.at(n - 1));
    QCOMPARE(s.field(ctl::MoveField)->text(), QStringLiteral("5"));
    QCOMPARE(s.field(ctl::PasteField)->text(), QStringLiteral("7"));

    // A double-click on the same line delivers the same text.
    if (!clipboard.isEmpty()) {
        // Emptied so that the text found afterwards can only come from the double-click.
        s.fake.clipboard.text.clear();
        s.dialog->installMouseHook(); // as the first tick does
        QListWidget* list = s.list();
        list->scrollToItem(list->item(line));
        // As a real pointer does: the window gets the clicks and hands them to the list.
        const int y = list->visualItemRect(list->item(line)).center().y();
        // The point is found in the list's viewport but sent to the window, so it is converted to
        // the dialog's coordinates.
        const QPoint at = list->viewport()->mapTo(s.dialog.get(), QPoint(20, y));
        // A double-click is preceded by an ordinary click, which also selects the line.
        QTest::mouseClick(s.dialog->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(s.dialog->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(s.fake.clipboard.text, clipboard);
    }
}

namespace {

// The line shows whole in the list's viewport.
bool lineInView(QListWidget* list, int line)
{
    // An item without a layout gives an invalid rectangle and counts as out of view.
    const QRect r = list->visualItemRect(list->item(line));
    // Only the vertical extent matters. The test rectangle is one pixel wide because a long line
    // may be wider than the viewport and still be in view.
    return r.isValid() && list->viewport()->rect().contains(QRect(0, r.top(), 1, r.height()));
}

} // namespace

void TestDialog::listOpensAtItsTopAndShowsTheChangedSlot()
{
    Started s([](FakeProgram& f) {
        QStringList texts;
        // With slots 1 to 45 filled, slot 46 is the first empty one, far enough down to need
        // scrolling.
        for (int i = 1; i <= 45; ++i)
            texts << QStringLiteral("snippet %1").arg(i);
        QDir(f.dir.path()).mkpath(QStringLiteral("_SnippetFiles"));
        writeSet(f.dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt"), texts);
    });
    QListWidget* list = s.list();
    // A precondition: if every line fitted, the checks on scrolling would pass without proving
    // anything.
    QVERIFY2(!lineInView(list, 51), "the list is too tall for this test: every line shows");
    // Opened at the set's name and its first slots.
    QVERIFY(lineInView(list, 0));
    QVERIFY(lineInView(list, 1));
    // The item at the top left corner is the header, so the list is at its very top and not merely
    // near it.
    QCOMPARE(list->indexAt(QPoint(2, 2)).row(), 0);
    QCOMPARE(s.dialog->selectedLine(), -1);

    // Insert fills slot 46, far down: it is selected and in view.
    s.fake.clipboard.text = QStringLiteral("inserted");
    s.dialog->button(ctl::Insert)->click();
    QCOMPARE(s.parts().snippets.slot(46), QStringLiteral("inserted"));
    QCOMPARE(s.dialog->selectedLine(), 46);
    QVERIFY(lineInView(list, 46));
    // After the insert the Paste field goes on to the next empty slot.
    QCOMPARE(s.field(ctl::PasteField)->text(), QStringLiteral("47"));

    // Replace into slot 3 while the list shows its end: slot 3 comes into view, selected.
    list->scrollToBottom();
    // Slot 3 has to be out of sight first, or its being in view afterwards would prove nothing.
    QVERIFY(!lineInView(list, 3));
    // Typed into the field without selecting a line, so the list has no reason to scroll before
    // Replace is pressed.
    s.field(ctl::PasteField)->setText(QStringLiteral("3"));
    s.fake.clipboard.text = QStringLiteral("replaced");
    s.dialog->button(ctl::Replace)->click();
    QCOMPARE(s.parts().snippets.slot(3), QStringLiteral("replaced"));
    QCOMPARE(s.dialog->selectedLine(), 3);
    QVERIFY(lineInView(list, 3));

    // "up" keeps the moved snippet in view; nothing is selected then, as the fields say.
    list->scrollToBottom();
    s.field(ctl::MoveField)->setText(QStringLiteral("4"));
    s.dialog->button(ctl::Up)->click();
    // Moving slot 4 up puts its text into slot 3.
    QCOMPARE(s.parts().snippets.slot(3), QStringLiteral("snippet 4"));
    QCOMPARE(s.dialog->selectedLine(), -1);
    QVERIFY(lineInView(list, 3));
    // A redraw of the same set keeps the place the user scrolled to.
    list->scrollToTop();
    s.field(ctl::MoveField)->setText(QStringLiteral("2"));
    s.dialog->button(ctl::Down)->click();
    // Slot 2 moves down within the visible part, so the list must not jump and the header stays in
    // view.
    QVERIFY(lineInView(list, 0));
}

void TestDialog::labelsAndNamesFollowTheLanguage()
{
    Started s;
    // The labels are collected from the window and sorted, so the order in which they were created
    // does not matter.
    const auto labelTexts = [&s] {
        QStringList texts;
        for (QLabel* label : s.dialog->findChildren<QLabel*>())
            texts << label->text();
        texts.sort();
        return texts;
    };
    const QStringList english{"Commands:", "Information:", "Move:", "Paste:", "Snippets:"};
    QCOMPARE(labelTexts(), english);
    auto* stop = qobject_cast<QCheckBox*>(s.dialog->control(ctl::StopInfo));
    QCOMPARE(stop->text(), QStringLiteral("Stop LB2"));

    s.dialog->button(ctl::Language)->click();
    QCOMPARE(labelTexts(),
             (QStringList{"Befehle:", "Einfügen:", "Informationen:", "Texte:", "Verschieben:"}));
    QCOMPARE(stop->text(), QStringLiteral("Stopp LB2"));
    // Every label shows whole, inside the window.
    for (QLabel* label : s.dialog->findChildren<QLabel*>()) {
        // A label narrower than its size hint would cut off its text. German captions are longer,
        // so this is checked after the switch.
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        QVERIFY2(s.dialog->rect().contains(label->geometry()), qPrintable(label->text()));
    }
    // The check box may have grown to the left for its German caption and must still lie inside
    // the window.
    QVERIFY(s.dialog->rect().contains(stop->geometry()));
    QVERIFY(stop->width() >= stop->sizeHint().width());
    // The names a screen reader speaks; the abbreviated captions are spelt out.
    const auto name = [&s](int id) { return s.dialog->control(id)->accessibleName(); };
    QCOMPARE(s.dialog->button(NumberButtonId(7))->accessibleName(), QStringLiteral("Textausschnitt 07"));
    QCOMPARE(s.dialog->button(ArrowButtonId(26))->accessibleName(),
             QStringLiteral("Textausschnitt 26 kopieren"));
    QCOMPARE(name(ctl::SnippetList), QStringLiteral("Textausschnitte"));
    QCOMPARE(name(ctl::InfoList), QStringLiteral("Informationen"));
    QCOMPARE(name(ctl::MoveField), QStringLiteral("Nummer zum Verschieben"));
    QCOMPARE(name(ctl::PasteField), QStringLiteral("Nummer zum Einfügen"));
    QCOMPARE(name(ctl::Insert), QStringLiteral("Zwischenablage einfügen"));
    QCOMPARE(name(ctl::Replace), QStringLiteral("Durch die Zwischenablage ersetzen"));
    QCOMPARE(name(ctl::Save), QStringLiteral("Speichern"));
    QCOMPARE(name(ctl::ClearInfo), QStringLiteral("Informationen löschen"));
    QCOMPARE(name(ctl::StopInfo), QStringLiteral("Informationsausgabe stoppen"));
    QCOMPARE(name(ctl::Top), QStringLiteral("Immer im Vordergrund"));
    QCOMPARE(name(ctl::Lamp), QStringLiteral("Aktivitätslampe"));
    // In an editable box the text field inside takes the focus, so it needs the name as well as
    // the box.
    QCOMPARE(s.commands()->lineEdit()->accessibleName(), QStringLiteral("Befehle"));
    // The accessible interface is what a screen reader asks, so this checks the way through Qt and
    // not merely the property of the widget.
    QAccessibleInterface* save = QAccessible::queryAccessibleInterface(s.dialog->button(ctl::Save));
    QCOMPARE(save->text(QAccessible::Name), QStringLiteral("Speichern"));
    QCOMPARE(save->text(QAccessible::Description),
             QStringLiteral("Speichert die aktuellen Textausschnitt-Inhalt in der aktiven Datei"));
    QAccessibleInterface* clear = QAccessible::queryAccessibleInterface(s.dialog->button(ctl::ClearInfo));
    QCOMPARE(clear->text(QAccessible::Description),
             QStringLiteral("Löscht den Inhalt der List-box 2 (Information Output)"));
    // The lists and fields are still named by their labels.
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(s.commands());
    bool labelled = false;
    // The box can have several relations, so one label with the right text is enough.
    for (const auto& relation : box->relations(QAccessible::Label))
        labelled = labelled || relation.first->text(QAccessible::Name) == QStringLiteral("Befehle:");
    QVERIFY(labelled);

    s.dialog->button(ctl::Language)->click();
    // Back in English the same texts must return in full, so nothing of the German set may be left
    // over.
    QCOMPARE(labelTexts(), english);
    QCOMPARE(stop->text(), QStringLiteral("Stop LB2"));
    QCOMPARE(name(ctl::Insert), QStringLiteral("Insert clipboard"));
    QCOMPARE(s.commands()->lineEdit()->accessibleName(), QStringLiteral("Commands"));
}

void TestDialog::startedInGermanShowsGermanLabels()
{
    Started s([](FakeProgram& f) {
        QDir(f.dir.path()).mkpath(QStringLiteral("_Settings"));
        // The file holds the language alone. The other settings are absent and must not hinder the
        // start.
        QVERIFY(writeUnicodeTextFile(f.dir.path() + QStringLiteral("/_Settings/Settings.txt"),
                                     QStringLiteral("Language = German\n"))
                    .ok);
    });
    QStringList texts;
    for (QLabel* label : s.dialog->findChildren<QLabel*>())
        texts << label->text();
    // The labels must be German from the beginning, without the language button having been
    // pressed.
    QVERIFY2(texts.contains(QStringLiteral("Verschieben:")), qPrintable(texts.join(QLatin1Char('|'))));
    QCOMPARE(s.dialog->control(ctl::Up)->accessibleName(), QStringLiteral("Nach oben verschieben"));
    QCOMPARE(s.dialog->button(ctl::Up)->text(), QStringLiteral("auf"));
}

void TestDialog::firstStartListsTheSetJustMade()
{
    Started s;
    auto* info = qobject_cast<QListWidget*>(s.dialog->control(ctl::InfoList));
    QStringList shown;
    for (int i = 0; i < info->count(); ++i)
        shown << info->item(i)->text();
    // The list is compared as a whole: a heading and the one file. The set is made during the
    // start, so this shows that the search for files comes after it.
    QCOMPARE(shown, (QStringList{QStringLiteral("Found Snippet Files: "),
                                 QDir::toNativeSeparators(QStringLiteral("./_SnippetFiles/+Default.txt"))}));
    QVERIFY(s.commands()->findText(QStringLiteral("Load Snippet File: +Default.txt")) >= 10);
}

void TestDialog::longInformationLinesWrapAndShowWhole()
{
    Started s;
    auto* info = qobject_cast<QListWidget*>(s.dialog->control(ctl::InfoList));
    // Long enough for several rows, with blanks to break at and with markup that must not be
    // interpreted.
    const QString line = QStringLiteral(
        "Wayland session: quillbox --entry (bound to a key of the desktop) opens the entry window; the "
        "paste keys go through the compositor's virtual keyboard, into native Wayland and X11 programs "
        "alike. <b>Markup</b> shows as written.");
    // The start has already written two lines, so this one is row 2, the long one row 3 and the
    // one added later row 4.
    s.parts().reporter.info.AppendInfoLine(QStringLiteral("short"));
    s.parts().reporter.info.AppendInfoLine(line);
    s.dialog->scrollInfoListToNewest();
    QApplication::setActiveWindow(s.dialog.get());
    // Sends a tool tip request for a row and returns the text shown, or an empty string when no
    // tip appears. It first waits until an earlier tip is gone, which would otherwise be taken for
    // the answer.
    const auto tipAt = [info](int row) {
        (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); });
        const QPoint at = info->visualItemRect(info->item(row)).center();
        QHelpEvent help(QEvent::ToolTip, at, info->viewport()->mapToGlobal(at));
        QApplication::sendEvent(info->viewport(), &help);
        const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return tip;
    };
    // The rows are laid out after the text is added, so the rectangle is waited for before it is
    // measured.
    QTRY_VERIFY(info->visualItemRect(info->item(3)).isValid());
    // A long line wraps to the list's width: it stands whole in the list, several lines high,
    // and needs no tip; nor does a short one shown whole (the fonts decide whether it still is).
    const QRect wrapped = info->visualItemRect(info->item(3));
    QVERIFY2(info->viewport()->rect().contains(wrapped), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                       .arg(wrapped.x())
                                                                       .arg(wrapped.y())
                                                                       .arg(wrapped.width())
                                                                       .arg(wrapped.height())));
    // Three times the height of the short line means that the text really wraps into at least
    // three rows.
    QVERIFY(wrapped.height() >= 3 * info->visualItemRect(info->item(2)).height());
    QCOMPARE(info->horizontalScrollBar()->maximum(), 0);
    // Whether the short line is still in view depends on the height of the long one. A line partly
    // out of view gets a tip, one shown whole gets none.
    if (info->viewport()->rect().contains(info->visualItemRect(info->item(2))))
        QCOMPARE(tipAt(2), QString());
    else
        QCOMPARE(tipAt(2), InfoLineToolTip(QStringLiteral("short")));
    QCOMPARE(tipAt(3), QString());
    QCOMPARE(info->item(3)->text(), line);
    // A line longer than the list is high shows whole in its tip.
    const QString endless = QStringList(40, line).join(QLatin1Char(' '));
    s.parts().reporter.info.AppendInfoLine(endless);
    s.dialog->scrollInfoListToNewest();
    QTRY_VERIFY(info->visualItemRect(info->item(4)).isValid());
    const QString shownEndless = info->item(4)->text();
    // The shown text may end in one extra character that marks a cut, so the last character is
    // left out and the rest must be the start of the full text.
    QVERIFY(endless.startsWith(shownEndless.chopped(1)));
    QCOMPARE(tipAt(4), InfoLineToolTip(shownEndless));
    QVERIFY(InfoLineToolTip(line).contains(QStringLiteral("&lt;b&gt;Markup&lt;/b&gt;")));
    // The tip holds the whole text, broken between words into lines of at most 72 characters.
    QTextDocument document;
    // Turned back into plain text, so that tags and escaped characters do not count towards the
    // length of a line.
    document.setHtml(InfoLineToolTip(line));
    const QStringList tipLines = document.toPlainText().split(QLatin1Char('\n'));
    QVERIFY(tipLines.size() >= 3);
    for (const QString& tipLine : tipLines)
        QVERIFY2(tipLine.size() <= 72, qPrintable(tipLine));
    // The breaks stand where single blanks were. Joined with blanks, the lines must give the
    // original text again.
    QCOMPARE(tipLines.join(QLatin1Char(' ')), line);
    // A path longer than a line is broken where the line is full, nothing left out.
    const QString path =
        QStringLiteral("/home/user/") + QString(100, QLatin1Char('x')) + QStringLiteral(".txt");
    document.setHtml(InfoLineToolTip(path));
    QCOMPARE(document.toPlainText().remove(QLatin1Char('\n')), path);
    // The path has 11 + 100 + 4 = 115 characters and no blank, so the first line takes 72 and the
    // second the remaining 43.
    QCOMPARE(document.toPlainText().split(QLatin1Char('\n')).first().size(), 72);
    QTRY_VERIFY(!QToolTip::isVisible());
}

void TestDialog::ctrlAndANumberDeliverWithoutWaiting()
{
    Started s([](FakeProgram& f) {
        QStringList texts;
        for (int i = 1; i <= 50; ++i)
            texts << QStringLiteral("snippet %1").arg(i);
        QDir(f.dir.path()).mkpath(QStringLiteral("_SnippetFiles"));
        writeSet(f.dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt"), texts);
    });
    QApplication::setActiveWindow(s.dialog.get());
    QListWidget* list = s.list();
    list->setFocus();
    CColoredLabel* lamp = s.dialog->lamp();

    // Ctrl pressed and released alone opens the number entry. The digits that follow are taken by
    // it and not by the list.
    QTest::keyClick(list, Qt::Key_Control);
    QTest::keyClick(list, Qt::Key_4);
    QCOMPARE(lamp->text(), QStringLiteral("4"));
    // One digit is not enough to deliver, since 4 may be the beginning of 42. The lamp shows what
    // has been entered so far.
    QCOMPARE(s.fake.clipboard.text, QString());
    QTest::keyClick(list, Qt::Key_2);
    QCOMPARE(s.fake.clipboard.text, QStringLiteral("snippet 42"));
    // The entry is over after the second digit, and the lamp is emptied for the next one.
    QCOMPARE(lamp->text(), QString());

    // One digit and Enter: delivered at once, and the Enter does not close the window, whichever
    // control has the focus.
    for (QWidget* focus : {static_cast<QWidget*>(list), static_cast<QWidget*>(s.dialog->button(ctl::Save)),
                           static_cast<QWidget*>(s.commands())}) {
        focus->setFocus();
        // A new spy for each round, so the count starts at zero. With the focus on "save", an
        // Enter that gets past the number entry would press that button.
        QSignalSpy saveClicks(s.dialog->button(ctl::Save), &QPushButton::clicked);
        QTest::keyClick(focus, Qt::Key_Control);
        QTest::keyClick(focus, Qt::Key_7);
        QTest::keyClick(focus, Qt::Key_Return);
        QCOMPARE(s.fake.clipboard.text, QStringLiteral("snippet 7"));
        QVERIFY(s.dialog->isVisible());
        QVERIFY(s.fake.desktop.opened.isEmpty()); // the commands box ran nothing with it
        QCOMPARE(saveClicks.count(), 0);          // nor was "save" pressed
        // The three rounds deliver the same text, so it is removed to make each delivery visible.
        s.fake.clipboard.text.clear();
    }
}

void TestDialog::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("tabs"); // Tab presses from the snippet list
    // Two steps of the Tab key lead from the list to the first arrow. A change of the tab order
    // has to be followed here.
    QTest::newRow("Return, first \"<<\"") << int(Qt::Key_Return) << 2;
    QTest::newRow("keypad Enter, first \"<<\"") << int(Qt::Key_Enter) << 2;
}

void TestDialog::enterPressesTheFocusedButton()
{
    QFETCH(int, key);
    QFETCH(int, tabs);
    Started s([](FakeProgram& f) {
        QDir(f.dir.path()).mkpath(QStringLiteral("_SnippetFiles"));
        writeSet(f.dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt"),
                 {QStringLiteral("first snippet")});
    });
    QApplication::setActiveWindow(s.dialog.get());
    s.list()->setFocus();
    // Reached with the keyboard, as a keyboard user reaches it: Tab from the list.
    for (int i = 0; i < tabs; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Confirms that the Tab steps reached the expected button before Enter is tried on it.
    QCOMPARE(QApplication::focusWidget(), s.dialog->button(ArrowButtonId(1)));
    // The number of boxes so far is kept, so a question raised by Enter would show as an increase.
    const int boxesBefore = int(s.fake.boxes.boxes().size());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                    key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(s.fake.clipboard.text, QStringLiteral("first snippet"));
    QVERIFY(s.dialog->isVisible());
    QCOMPARE(int(s.fake.boxes.boxes().size()), boxesBefore);

    // A function button: D/E switches the language and the window stays.
    QPushButton* language = s.dialog->button(ctl::Language);
    language->setFocus();
    QTest::keyClick(language, Qt::Key_Return);
    QVERIFY(!s.parts().texts.isEnglish());
    QVERIFY(s.dialog->isVisible());

    // Enter anywhere else closes nothing.
    s.parts().snippets.SnippetsModified = false;
    // The modified flag was cleared so that no question could stop a close. If Enter did close the
    // window, it would vanish and the next check would fail.
    QTest::keyClick(s.list(), Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QVERIFY(s.dialog->isVisible());
}

void TestDialog::topOptionChangesOnlyTheStacking()
{
    Started s;
    auto* top = qobject_cast<QCheckBox*>(s.dialog->control(ctl::Top));
    QVERIFY(top->isChecked());
    // Qt hides a window when its flags are changed through the widget, and showing it again may
    // move it. Position and size are therefore compared after both switches.
    const QRect before = s.dialog->frameGeometry();
    top->click();
    QVERIFY(!s.parts().settings.TopmostOption);
    // Read from the native window handle, since the widget's own flags could differ from what the
    // window really has.
    QVERIFY(!(s.dialog->windowHandle()->flags() & Qt::WindowStaysOnTopHint));
    QVERIFY(s.dialog->isVisible());
    QCOMPARE(s.dialog->frameGeometry(), before);
    top->click();
    QVERIFY(s.dialog->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(s.dialog->frameGeometry(), before);
}

void TestDialog::buttonFacesAreFlatInExactlyTheirColours()
{
    Started s;
    QVERIFY(flatFace(s.dialog->button(1001), QColor(255, 239, 213))); // "01", first in tab order
    // 1077 follows directly after the last arrow and has the colour of the number buttons again.
    QVERIFY(flatFace(s.dialog->button(1077), QColor(255, 239, 213)));
    QVERIFY(flatFace(s.dialog->button(1026), QColor(230, 230, 250)));
    QVERIFY(flatFace(s.dialog->button(ctl::Insert), QColor(240, 255, 240)));
    QVERIFY(flatFace(s.dialog->button(ctl::Language), QColor(255, 127, 36)));
    QVERIFY(flatFace(s.dialog->button(ctl::Save), QColor(255, 255, 0)));
    // The hover colour is a plain red too.
    HoverMouseLeave(s.parts().dialog, s.dialog->button(ctl::Language)->mapToGlobal(QPoint(3, 3)));
    // The highlight must fill the face as evenly as the normal colour does, not lie over it as a
    // tint.
    QVERIFY(flatFace(s.dialog->button(ctl::Language), QColor(255, 0, 0)));
}

void TestDialog::toolTipShowsWhileAnotherWindowIsActive()
{
    Started s([](FakeProgram& f) {
        QDir(f.dir.path()).mkpath(QStringLiteral("_SnippetFiles"));
        writeSet(f.dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt"),
                 {QStringLiteral("first snippet")});
    });
    // Qt shows tool tips in active windows only, unless a window asks for them otherwise. This
    // program is used while an editor is in front, so its tips must appear all the same.
    QWidget editor; // another window in front, as the user's editor is
    editor.setGeometry(700, 100, 200, 100);
    editor.show();
    QApplication::setActiveWindow(&editor);
    QTRY_VERIFY(!s.dialog->isActiveWindow());

    QPushButton* one = s.dialog->button(1001);
    // The first move goes one pixel beside the centre, so that the second one is a real change of
    // position for Qt.
    QTest::mouseMove(s.dialog.get(), one->mapTo(s.dialog.get(), centreOf(one)) + QPoint(1, 0));
    QTest::mouseMove(one, centreOf(one));
    // Qt shows a tip after a delay, which is waited out here.
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), one->toolTip());
    QVERIFY(QToolTip::text().contains(QStringLiteral("first snippet")));
    // A tip belongs to the whole application and would otherwise still be standing when the next
    // test looks for one.
    QToolTip::hideText();
}

void TestDialog::emptySlotShowsNoTip()
{
    Started s([](FakeProgram& f) {
        QDir(f.dir.path()).mkpath(QStringLiteral("_SnippetFiles"));
        // The second text has no characters at all, which is a different case from a slot holding
        // the word "empty".
        writeSet(f.dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt"),
                 {QStringLiteral("one"), QString(), QStringLiteral("three")});
    });
    QCOMPARE(s.parts().snippets.slot(2), QString());
    QPushButton* two = s.dialog->button(NumberButtonId(2));
    QVERIFY2(two->toolTip().isEmpty(), qPrintable(two->toolTip()));
    QApplication::setActiveWindow(s.dialog.get());
    QTest::mouseMove(two, centreOf(two));
    // The request is sent directly, so the test need not wait out the delay to show that nothing
    // comes.
    QHelpEvent help(QEvent::ToolTip, centreOf(two), two->mapToGlobal(centreOf(two)));
    QApplication::sendEvent(two, &help);
    QVERIFY(!QToolTip::isVisible());
    // The neighbour has its tip, so the missing one belongs to the empty slot and not to a set
    // that failed to load.
    QVERIFY(!s.dialog->button(NumberButtonId(3))->toolTip().isEmpty());
}

void TestDialog::screenReadersGetPlainTextAndNames()
{
    Started s([](FakeProgram& f) {
        QDir(f.dir.path()).mkpath(QStringLiteral("_SnippetFiles"));
        writeSet(f.dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt"),
                 {QStringLiteral("<b>bold</b> & more")});
    });
    QAccessibleInterface* one = QAccessible::queryAccessibleInterface(s.dialog->button(NumberButtonId(1)));
    QVERIFY(one);
    const QString description = one->text(QAccessible::Description);
    // The description is the plain text of the tip. Without one of its own, Qt would offer the
    // tool tip, which is rich text here, and the tags would be read aloud.
    QCOMPARE(description, s.dialog->toolTipText(NumberButtonId(1)));
    QVERIFY2(description.contains(QStringLiteral("<b>bold</b> & more")), qPrintable(description));
    // A paragraph tag would come from the tip's wrapping, as the snippet itself contains none.
    QVERIFY2(!description.contains(QStringLiteral("<p")), qPrintable(description));
    QAccessibleInterface* save = QAccessible::queryAccessibleInterface(s.dialog->button(ctl::Save));
    // The text of this button has no angle bracket of its own, so any that appears is markup.
    QVERIFY(!save->text(QAccessible::Description).contains(QLatin1Char('<')));

    // The commands box is labelled "Commands", whatever entry it shows.
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(s.commands());
    bool labelled = false;
    for (const auto& relation : box->relations(QAccessible::Label))
        labelled = labelled || relation.first->text(QAccessible::Name) == QStringLiteral("Commands:");
    // The visible label must be tied to the box. Otherwise a screen reader would announce the
    // current entry without saying what the box is.
    QVERIFY(labelled);
    QCOMPARE(s.commands()->accessibleName(), QStringLiteral("Commands"));
    QCOMPARE(s.commands()->lineEdit()->accessibleName(), QStringLiteral("Commands"));
}

void TestDialog::typedCommandTextRunsNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("enterKey");
    // The value 0 stands for no key: the field is left by moving the focus instead.
    const int leaveTheField = 0;
    QTest::newRow("an entry's whole text, Return")
        << "Open _Settings Sub-Directory in File Explorer" << int(Qt::Key_Return);
    QTest::newRow("an entry's whole text, keypad Enter")
        << "Open _UserFiles Sub-Directory in File Explorer" << int(Qt::Key_Enter);
    QTest::newRow("an entry's whole text, then another control")
        << "Open _UserFiles Sub-Directory in File Explorer" << leaveTheField;
    // A different case and a mere beginning are tried because an editable box can complete typed
    // text to an entry, and such a match must not run it either.
    QTest::newRow("another case") << "open _settings sub-directory in file explorer" << int(Qt::Key_Return);
    QTest::newRow("the start of an entry") << "Open Appl" << int(Qt::Key_Return);
    QTest::newRow("a snippet file's entry") << "Load Snippet File: +Default.txt" << int(Qt::Key_Return);
}

void TestDialog::typedCommandTextRunsNothing()
{
    QFETCH(QString, typed);
    QFETCH(int, enterKey);
    Started s;
    s.parts().snippets.SnippetsModified = false;
    QComboBox* box = s.commands();
    QApplication::setActiveWindow(s.dialog.get());
    box->setFocus();
    const QStringList infoBefore = s.parts().reporter.info.lines();
    const QString listed = s.dialog->lineText(0);

    // The whole text is selected so that typing replaces the entry shown instead of adding to it.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, typed);
    // Completion may append the rest of an entry, so only the part that was typed is compared.
    QCOMPARE(box->lineEdit()->text().left(typed.size()), typed);
    if (enterKey != 0)
        QTest::keyClick(box, Qt::Key(enterKey));
    else
        s.field(ctl::MoveField)->setFocus();
    // A folder opened, a new information line or another set in the list would each be a sign that
    // a command ran, so all three are checked.
    QVERIFY2(s.fake.desktop.opened.isEmpty(), qPrintable(s.fake.desktop.opened.join(QLatin1Char(' '))));
    QCOMPARE(s.parts().reporter.info.lines(), infoBefore);
    QCOMPARE(s.dialog->lineText(0), listed);
}

void TestDialog::movingThroughCommandsRunsNothing()
{
    Started s;
    QComboBox* box = s.commands();
    QApplication::setActiveWindow(s.dialog.get());
    box->setFocus();
    const QString settingsFolder = s.fake.dir.path() + QStringLiteral("/_Settings/");
    const QStringList infoBefore = s.parts().reporter.info.lines();

    // Down from the first entry passes both guides, a separator and four folders.
    for (int i = 0; i < 9; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_End, Qt::Key_Home, Qt::Key_PageDown, Qt::Key_PageUp})
        QTest::keyClick(box, key);
    // A turn of -120 is one notch of the wheel downwards.
    QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &wheel);
    QVERIFY2(s.fake.desktop.opened.isEmpty(), qPrintable(s.fake.desktop.opened.join(QLatin1Char(' '))));
    QCOMPARE(s.parts().reporter.info.lines(), infoBefore);
    QVERIFY(s.dialog->isVisible());

    // Enter runs the entry shown, once, and the window stays.
    box->setCurrentIndex(4);
    QTest::keyClick(box, Qt::Key_Down);
    // Entry 5 opens the settings folder. The arrow key has moved to it, and the following check
    // shows that this alone opened nothing.
    QCOMPARE(box->currentIndex(), 5);
    QVERIFY(s.fake.desktop.opened.isEmpty());
    QTest::keyClick(box, Qt::Key_Return);
    // The whole list is compared, so running the entry twice would fail as well.
    QCOMPARE(s.fake.desktop.opened, QStringList{QDir::toNativeSeparators(settingsFolder)});
    QVERIFY(s.dialog->isVisible());
}

void TestDialog::theOpenedListRunsWhatIsChosen()
{
    Started s;
    QComboBox* box = s.commands();
    QApplication::setActiveWindow(s.dialog.get());
    box->setFocus();
    const QString appFolder = s.fake.dir.path();

    // Arrows in the opened list only move the mark; Enter there runs the marked entry.
    box->showPopup();
    QAbstractItemView* view = box->view();
    QTRY_VERIFY(view->isVisible());
    // The mark starts on a known row, so the two arrow steps lead to the application's own folder
    // whatever entry was current before.
    view->setCurrentIndex(box->model()->index(1, 0));
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    QVERIFY(s.fake.desktop.opened.isEmpty());
    QTest::keyClick(view, Qt::Key_Return);
    // The list closes after the choice, and the result is read once it is gone.
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(s.fake.desktop.opened, QStringList{QDir::toNativeSeparators(appFolder)});

    // A click on an entry of the opened list runs it.
    box->showPopup();
    QTRY_VERIFY(view->isVisible());
    const QRect item = view->visualRect(box->model()->index(5, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    QTRY_VERIFY(!view->isVisible());
    // The first folder is still recorded, so the click must add exactly one more.
    QCOMPARE(s.fake.desktop.opened,
             (QStringList{QDir::toNativeSeparators(appFolder), QDir::toNativeSeparators(s.fake.dir.path() + QStringLiteral("/_Settings/"))}));
}

void TestDialog::optionsFollowKeyboardAndAssistiveToggles_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("assistive");
    // Each option is tried by keyboard and by assistive toggle, because the two reach the check
    // box in different ways.
    QTest::newRow("Top, Space") << int(ctl::Top) << false;
    QTest::newRow("Top, assistive toggle") << int(ctl::Top) << true;
    QTest::newRow("AltGr, Space") << int(ctl::AltGr) << false;
    QTest::newRow("AltGr, assistive toggle") << int(ctl::AltGr) << true;
    QTest::newRow("Keep clipboard, Space") << int(ctl::RestoreClipboard) << false;
    QTest::newRow("Keep clipboard, assistive toggle") << int(ctl::RestoreClipboard) << true;
}

void TestDialog::optionsFollowKeyboardAndAssistiveToggles()
{
    QFETCH(int, id);
    QFETCH(bool, assistive);
    Started s;
    auto* box = qobject_cast<QCheckBox*>(s.dialog->control(id));
    // Reads the option from the settings at each call. A value stored once would not show the
    // later changes.
    const auto option = [&] {
        const Settings& settings = s.parts().settings;
        return id == ctl::Top ? settings.TopmostOption
                              : id == ctl::AltGr ? settings.AltGrOption : settings.RestoreClipboard;
    };
    const bool before = option();
    // The box and the option must agree before the first change, otherwise the comparisons below
    // would start from a wrong state.
    QCOMPARE(box->isChecked(), before);

    // The first round flips the option and the second brings it back, so both directions are
    // covered whatever the starting value is.
    for (int round = 1; round <= 2; ++round) {
        if (assistive) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
            QVERIFY(accessible && accessible->actionInterface());
            // An assistive toggle comes without any key or mouse event. An option tied to such
            // events would stay behind the box.
            accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        } else {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
        }
        const bool expected = round == 1 ? !before : before;
        QCOMPARE(box->isChecked(), expected);
        QCOMPARE(option(), expected);
        if (id == ctl::Top)
            QCOMPARE(bool(s.dialog->windowHandle()->flags() & Qt::WindowStaysOnTopHint), expected);
    }

    // What is saved is what the box shows.
    if (assistive)
        QAccessible::queryAccessibleInterface(box)->actionInterface()->doAction(
            QAccessibleActionInterface::toggleAction());
    else
        QTest::keyClick(box, Qt::Key_Space);
    // The third toggle has left the option opposite to its starting value, so the file cannot
    // match by holding the old setting. The flag is cleared to close without a question.
    s.parts().snippets.SnippetsModified = false;
    QVERIFY(s.dialog->close());
    const QString settings =
        decodeUnicodeText(fileBytes(s.fake.dir.path() + QStringLiteral("/_Settings/Settings.txt")));
    // This option has a rule of its own in the file and leaves the test here. The other two are
    // written both as True and as False.
    if (id == ctl::RestoreClipboard) {
        // Written when on only: a file without the line keeps today's clipboard.
        QCOMPARE(settings.contains(QStringLiteral("RestoreClipboard = True")), box->isChecked());
        QVERIFY2(box->isChecked() || !settings.contains(QStringLiteral("RestoreClipboard")), qPrintable(settings));
        return;
    }
    const QString line = (id == ctl::Top ? QStringLiteral("Topmost = ") : QStringLiteral("AltGr = ")) +
                         (box->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    QVERIFY2(settings.contains(line), qPrintable(settings));
}

// This main creates a QApplication, which the widgets need. The generated file included below
// holds the meta-object code for the class declared in this source file.
QTEST_MAIN(TestDialog)
#include "test_dialog.moc"
