// The find field of the window: Ctrl+F, the hits over the snippet list as the user types, Enter
// and Escape, under the offscreen platform with the fakes.
#include "support/StartedDialog.h"

namespace {

void twoSets(FakeProgram& f)
{
    QDir(f.dir.path()).mkpath(QStringLiteral("_SnippetFiles"));
    const QString folder = f.dir.path() + QStringLiteral("/_SnippetFiles/");
    writeSet(folder + QStringLiteral("+Default.txt"), {QStringLiteral("Café au lait"), QStringLiteral("tea")});
    writeSet(folder + QStringLiteral("Drinks.txt"), {QStringLiteral("water"), QStringLiteral("CAFE NOIR\nstrong")});
}

} // namespace

class TestWindowFind : public QObject {
    Q_OBJECT
private slots:
    void typingShowsHitsEnterDeliversEscapeClears();
};

void TestWindowFind::typingShowsHitsEnterDeliversEscapeClears()
{
    Started s(twoSets);
    QLineEdit* field = s.field(ctl::FindField);
    auto* hits = qobject_cast<QListWidget*>(s.dialog->control(ctl::FindHits));
    QVERIFY(field && hits);
    QVERIFY(!hits->isVisible());
    // The field sits above the snippet list, inside the window.
    QVERIFY(field->geometry().bottom() < s.list()->geometry().top());
    QCOMPARE(field->placeholderText(), s.parts().texts.label(Lbl::FindFieldPlaceholder));

    // The shortcut works in the active window: made so first, as a click on it would.
    QApplication::setActiveWindow(s.dialog.get());
    QTRY_VERIFY(s.dialog->isActiveWindow());
    QTest::keyClick(s.dialog.get(), Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("cafe"));
    s.parts().find.index().waitUntilIdle();
    QTRY_COMPARE(hits->count(), 2);
    QVERIFY(hits->isVisible());
    QVERIFY(!s.list()->isVisible());
    QCOMPARE(hits->item(0)->text(), QStringLiteral("+Default.txt \u00B7 #01: Café au lait"));
    QCOMPARE(hits->item(1)->text(), QStringLiteral("Drinks.txt \u00B7 #02: CAFE NOIR"));
    QCOMPARE(hits->currentRow(), 0);

    // Down then Up choose the hit; Enter delivers the chosen one.
    QTest::keyClick(field, Qt::Key_Down);
    QCOMPARE(hits->currentRow(), 1);
    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(s.fake.clipboard.text, QStringLiteral("Café au lait"));
    QVERIFY(s.fake.boxes.boxes().isEmpty());
    QVERIFY(s.dialog->isVisible());

    // The other set's hit: delivered, then the switch question (No keeps the set).
    s.fake.boxes.scriptAnswers({BoxAnswer::No});
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(s.fake.clipboard.text, QStringLiteral("CAFE NOIR\nstrong"));
    QCOMPARE(s.fake.boxes.boxes().size(), 1);
    QCOMPARE(s.parts().snippets.ActiveFileName, QStringLiteral("+Default.txt"));
    // The narrow list shows each whole line as the item's tip.
    QCOMPARE(hits->item(1)->toolTip(), QStringLiteral("Drinks.txt \u00B7 #02: CAFE NOIR"));
    // A hit delivered by a double-click leaves the keys in the field, where Escape works.
    hits->setFocus();
    QTRY_VERIFY(hits->hasFocus());
    emit hits->itemDoubleClicked(hits->item(0));
    QCOMPARE(s.fake.clipboard.text, QStringLiteral("Café au lait"));
    QTRY_VERIFY(field->hasFocus());

    // Escape empties the field and brings the snippet list back; the window stays open.
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(field->text().isEmpty());
    QVERIFY(!hits->isVisible());
    QVERIFY(s.list()->isVisible());
    QVERIFY(s.dialog->isVisible());
    QCOMPARE(s.fake.boxes.boxes().size(), 1);

    // German: the field's placeholder follows the language.
    s.dialog->ToggleLanguage();
    QCOMPARE(field->placeholderText(), QStringLiteral("Suchen (Strg+F)"));
}

QTEST_MAIN(TestWindowFind)
#include "test_window_find.moc"
