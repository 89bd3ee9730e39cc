// Find across the sets: the folding of texts, the index of the snippet folder following its
// files, and the hits delivered, on the fake platform.
#include "common/UnicodeTextFile.h"
#include "program/fake/FakeProgram.h"
#include "snippets/SnippetFile.h"
#include "snippets/SnippetIndex.h"
#include "window/FindBox.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

// A set file of the given slot texts (the rest of its 51 slots "empty").
void writeSetFile(const QString& path, const QStringList& texts)
{
    QString text;
    for (int n = 1; n <= 51; ++n) {
        const QString slot = n <= texts.size() ? texts.at(n - 1) : QStringLiteral("empty");
        text += QStringLiteral("#%1: ").arg(n, 2, 10, QLatin1Char('0')) + slot + QLatin1Char('\n');
    }
    QVERIFY(writeUnicodeTextFile(path, text).ok);
}

QStringList hitLines(const std::vector<FindHit>& hits)
{
    QStringList lines;
    for (const FindHit& hit : hits)
        lines << FindHitLine(hit);
    return lines;
}

QStringList findAll(SnippetIndex& index, const QString& query)
{
    index.refresh();
    index.waitUntilIdle();
    return hitLines(index.find(query, nullptr, {}, 1000));
}

} // namespace

class TestFind : public QObject {
    Q_OBJECT
private slots:
    void foldingMatchesCaseAndAccentsAlike_data();
    void foldingMatchesCaseAndAccentsAlike();
    void indexFollowsChangedAddedAndRemovedFiles();
    void unreadableFilesAreLeftOut();
    void activeSetIsSearchedAsTheWindowHoldsIt();
    void hitOfAnotherSetIsDeliveredExpandedAndOffersTheSwitch();
    void hitThatBecameEmptyDeliversNothing();
    void hitsAreCappedAndAnEmptyQueryFindsNothing();
    void typingOnFindsWhatAFreshSearchFinds();
};

void TestFind::foldingMatchesCaseAndAccentsAlike_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("ascii case") << QStringLiteral("Hello WORLD") << QStringLiteral("hello world");
    QTest::newRow("umlaut") << QStringLiteral("Grüße") << QStringLiteral("grusse");
    QTest::newRow("capital umlaut") << QStringLiteral("ÜBER") << QStringLiteral("uber");
    QTest::newRow("decomposed umlaut") << QStringLiteral("u\u0308ber") << QStringLiteral("uber");
    QTest::newRow("sharp s") << QStringLiteral("Straße") << QStringLiteral("strasse");
    QTest::newRow("capital sharp s") << QStringLiteral("STRA\u1E9EE") << QStringLiteral("strasse");
    QTest::newRow("french") << QStringLiteral("Ça élève À") << QStringLiteral("ca eleve a");
    QTest::newRow("ligature") << QStringLiteral("\uFB01le") << QStringLiteral("file");
    QTest::newRow("greek") << QStringLiteral("ΣΟΦΊΑ") << QStringLiteral("σοφια");
    QTest::newRow("nul and tab") << QStringLiteral("a") + QChar(0) + QStringLiteral("b\tC")
                                 << QStringLiteral("a b\tc");
    QTest::newRow("line ends kept") << QStringLiteral("A\r\nB") << QStringLiteral("a\r\nb");
    QTest::newRow("cjk untouched") << QStringLiteral("東京") << QStringLiteral("東京");
}

void TestFind::foldingMatchesCaseAndAccentsAlike()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(QString::fromStdString(FoldForFind(text)), folded);
}

void TestFind::indexFollowsChangedAddedAndRemovedFiles()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    writeSetFile(folder + QStringLiteral("Letters.txt"),
                 {QStringLiteral("Dear Mr Müller,\nthank you"), QStringLiteral("Kind regards")});
    writeSetFile(folder + QStringLiteral("Code.txt"), {QStringLiteral("int main()"), QStringLiteral("MUELLER")});
    QFile::remove(folder + QStringLiteral("notes.md")); // not a set
    SnippetIndex index(folder);
    QCOMPARE(findAll(index, QStringLiteral("muller")), QStringList{QStringLiteral("Letters.txt \u00B7 #01: Dear Mr Müller,")});
    QCOMPARE(index.setCount(), 2);
    QCOMPARE(index.filesRead(), 2);
    QVERIFY(index.ready());

    // A changed file is read again, alone; the other keeps its entries.
    writeSetFile(folder + QStringLiteral("Letters.txt"),
                 {QStringLiteral("Dear Ms Smith"), QStringLiteral("Kind regards"), QStringLiteral("Müller & Co")});
    QCOMPARE(findAll(index, QStringLiteral("MÜLLER")), QStringList{QStringLiteral("Letters.txt \u00B7 #03: Müller & Co")});
    QCOMPARE(index.filesRead(), 3);
    QCOMPARE(findAll(index, QStringLiteral("mueller")), QStringList{QStringLiteral("Code.txt \u00B7 #02: MUELLER")});
    QCOMPARE(index.filesRead(), 3);

    // An added file comes in, a removed one goes.
    writeSetFile(folder + QStringLiteral("Added.txt"), {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("Kind words")});
    QFile::remove(folder + QStringLiteral("Code.txt"));
    QCOMPARE(findAll(index, QStringLiteral("kind")),
             QStringList({QStringLiteral("Added.txt \u00B7 #03: Kind words"),
                          QStringLiteral("Letters.txt \u00B7 #02: Kind regards")}));
    QCOMPARE(findAll(index, QStringLiteral("mueller")), QStringList());
    QCOMPARE(index.setCount(), 2);
    QCOMPARE(index.filesRead(), 4);
    // "empty" marks an empty slot: none of them is a hit.
    QCOMPARE(findAll(index, QStringLiteral("empty")), QStringList());
}

void TestFind::unreadableFilesAreLeftOut()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    writeSetFile(folder + QStringLiteral("Good.txt"), {QStringLiteral("needle here")});
    // A file far too large is refused whole, without a crash.
    {
        QFile big(folder + QStringLiteral("Huge.txt"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(MaxSnippetFileBytes + 1));
    }
#ifndef Q_OS_WIN
    QVERIFY(::mkfifo(QFile::encodeName(folder + QStringLiteral("Pipe.txt")).constData(), 0600) == 0);
#endif
    SnippetIndex index(folder);
    QCOMPARE(findAll(index, QStringLiteral("needle")), QStringList{QStringLiteral("Good.txt \u00B7 #01: needle here")});
    QCOMPARE(index.setCount(), 1);
}

void TestFind::activeSetIsSearchedAsTheWindowHoldsIt()
{
    FakeProgram f;
    QDir(f.dir.path()).mkpath(QStringLiteral("_SnippetFiles"));
    const QString folder = f.dir.path() + QStringLiteral("/_SnippetFiles/");
    writeSetFile(folder + QStringLiteral("+Default.txt"), {QStringLiteral("apple pie"), QStringLiteral("plum")});
    writeSetFile(folder + QStringLiteral("Other.txt"), {QStringLiteral("Apple juice")});
    f.parts.files.StartUpFiles(f.parts.settings, f.parts.texts);
    FindBox& find = f.parts.find;
    find.Prepare();
    find.index().waitUntilIdle();

    // Changed in the window, not saved: the window's text is what is found, the file's is not.
    f.parts.snippets.setSlot(1, QStringLiteral("cherry cake"));
    f.parts.snippets.setSlot(2, QStringLiteral("Green apple"));
    find.FindTextChanged(QStringLiteral("APPLE"));
    QCOMPARE(find.HitLines(), QStringList({QStringLiteral("+Default.txt \u00B7 #02: Green apple"),
                                           QStringLiteral("Other.txt \u00B7 #01: Apple juice")}));
    QVERIFY(find.hits().at(0).activeSet);
    QVERIFY(!find.hits().at(1).activeSet);
    find.FindTextChanged(QStringLiteral("cherry"));
    QCOMPARE(find.HitLines(), QStringList{QStringLiteral("+Default.txt \u00B7 #01: cherry cake")});
    // A slot emptied in the window is no hit.
    f.parts.snippets.setSlot(1, QStringLiteral("empty"));
    find.Refind();
    QCOMPARE(find.HitLines(), QStringList());

    // Delivering the window's hit: as its arrow button does.
    find.FindTextChanged(QStringLiteral("green"));
    QVERIFY(find.DeliverHit(0));
    QCOMPARE(f.clipboard.text, QStringLiteral("Green apple"));
    QVERIFY(f.boxes.boxes().isEmpty());
    find.Clear();
    QVERIFY(find.hits().empty());
}

void TestFind::hitOfAnotherSetIsDeliveredExpandedAndOffersTheSwitch()
{
    FakeProgram f;
    QDir(f.dir.path()).mkpath(QStringLiteral("_SnippetFiles"));
    const QString folder = f.dir.path() + QStringLiteral("/_SnippetFiles/");
    writeSetFile(folder + QStringLiteral("+Default.txt"), {QStringLiteral("hello")});
    writeSetFile(folder + QStringLiteral("Invoices.txt"),
                 {QStringLiteral("a"), QStringLiteral("Invoice of @@d.m.yyyy@@\nsecond line")});
    StartUp(f.parts);
    FindBox& find = f.parts.find;
    find.Prepare();
    find.index().waitUntilIdle();
    find.FindTextChanged(QStringLiteral("invoice"));
    QCOMPARE(find.HitLines(), QStringList{QStringLiteral("Invoices.txt \u00B7 #02: Invoice of @@d.m.yyyy@@")});

    // No: delivered with its placeholder expanded, the active set stays.
    f.boxes.scriptAnswers({BoxAnswer::No});
    QVERIFY(find.DeliverHit(0));
    QCOMPARE(f.clipboard.text, QStringLiteral("Invoice of 05.03.2024\nsecond line"));
    QCOMPARE(f.boxes.texts(), QStringList{f.parts.texts.notice(Notice::SwitchToSetQuestion).arg(QStringLiteral("Invoices.txt"))});
    QCOMPARE(f.parts.snippets.ActiveFileName, QStringLiteral("+Default.txt"));

    // Yes: the same switch as the commands box's, its save question first for a changed set.
    f.parts.snippets.setSlot(1, QStringLiteral("changed"));
    f.parts.snippets.SnippetsModified = true;
    f.boxes.clear();
    f.clipboard.text.clear();
    f.boxes.scriptAnswers({BoxAnswer::Yes, BoxAnswer::No});
    QVERIFY(find.DeliverHit(0));
    QCOMPARE(f.clipboard.text, QStringLiteral("Invoice of 05.03.2024\nsecond line"));
    QCOMPARE(f.boxes.boxes().size(), 2);
    QVERIFY(f.boxes.texts().at(1).contains(f.parts.texts.message(Msg::FileModifiedQuestion)));
    QCOMPARE(f.parts.snippets.ActiveFileName, QStringLiteral("Invoices.txt"));
    QCOMPARE(f.parts.snippets.slot(2), QStringLiteral("Invoice of @@d.m.yyyy@@\nsecond line"));
    // The hits are found again for the new active set: the same hit, now the window's own.
    QCOMPARE(find.hits().size(), size_t(1));
    QVERIFY(find.hits().at(0).activeSet);
}

void TestFind::hitThatBecameEmptyDeliversNothing()
{
    FakeProgram f;
    QDir(f.dir.path()).mkpath(QStringLiteral("_SnippetFiles"));
    const QString folder = f.dir.path() + QStringLiteral("/_SnippetFiles/");
    writeSetFile(folder + QStringLiteral("+Default.txt"), {QStringLiteral("hello")});
    writeSetFile(folder + QStringLiteral("B.txt"), {QStringLiteral("target text")});
    StartUp(f.parts);
    FindBox& find = f.parts.find;
    find.Prepare();
    find.index().waitUntilIdle();
    find.FindTextChanged(QStringLiteral("target"));
    QCOMPARE(find.hits().size(), size_t(1));
    // Emptied on disk since it was read: the empty-slot rule, and no switch question.
    writeSetFile(folder + QStringLiteral("B.txt"), {QStringLiteral("empty target")});
    f.clipboard.text = QStringLiteral("before");
    QVERIFY(!find.DeliverHit(0));
    QCOMPARE(f.clipboard.text, QStringLiteral("before"));
    QVERIFY(f.parts.reporter.info.lines().last().contains(QStringLiteral("01")));
    // Gone on disk: a read error, no delivery.
    QFile::remove(folder + QStringLiteral("B.txt"));
    QVERIFY(!find.DeliverHit(0));
    QCOMPARE(f.clipboard.text, QStringLiteral("before"));
    QVERIFY(!find.DeliverHit(7)); // no such hit
}

void TestFind::hitsAreCappedAndAnEmptyQueryFindsNothing()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    QStringList texts;
    for (int n = 1; n <= 51; ++n)
        texts << QStringLiteral("common %1").arg(n);
    for (int i = 0; i < 12; ++i)
        writeSetFile(folder + QStringLiteral("Set%1.txt").arg(i, 2, 10, QLatin1Char('0')), texts);
    SnippetIndex index(folder);
    index.refresh();
    index.waitUntilIdle();
    QCOMPARE(int(index.find(QStringLiteral("common"), nullptr, {}, FindBox::MaxHits).size()), FindBox::MaxHits);
    QCOMPARE(int(index.find(QStringLiteral("common 51"), nullptr, {}, FindBox::MaxHits).size()), 12);
    QVERIFY(index.find(QString(), nullptr, {}, FindBox::MaxHits).empty());
    QVERIFY(index.find(QStringLiteral("\u0308"), nullptr, {}, FindBox::MaxHits).empty());
}

// Typing on searches only the sets that held the shorter query: the hits must stay those of a
// search from scratch, whatever was typed, taken back, or made active meanwhile.
void TestFind::typingOnFindsWhatAFreshSearchFinds()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    writeSetFile(folder + QStringLiteral("A.txt"), {QStringLiteral("Kind regards, Anna")});
    writeSetFile(folder + QStringLiteral("B.txt"), {QStringLiteral("kind words"), QStringLiteral("Regards")});
    writeSetFile(folder + QStringLiteral("C.txt"), {QStringLiteral("unkind"), QStringLiteral("Kind regards, Carl")});
    SnippetIndex typing(folder);
    typing.refresh();
    typing.waitUntilIdle();
    const auto searchFromScratch = [&](const QString& query, const IndexedSet* active, const QString& activeName) {
        SnippetIndex fresh(folder);
        fresh.refresh();
        fresh.waitUntilIdle();
        return hitLines(fresh.find(query, active, activeName, 100));
    };
    IndexedSet windowsA; // set A as the window holds it, changed there
    windowsA.add(1, QStringLiteral("Best wishes"));
    const QStringList queries{"k", "ki", "kin", "kind", "kind ", "kind r", "kind re", "kind", "regards", "regards,",
                              "regards, c", "regards, a", "nd", "kind regards"};
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < queries.size(); ++i) {
            // Set A is the window's now and then, while typing goes on.
            const bool aActive = (i + round) % 3 == 0;
            const IndexedSet* active = aActive ? &windowsA : nullptr;
            const QString activeName = aActive ? QStringLiteral("A.txt") : QString();
            QCOMPARE(hitLines(typing.find(queries.at(i), active, activeName, 100)),
                     searchFromScratch(queries.at(i), active, activeName));
        }
    }
    // The index read again after a change: the shorter query's sets are not taken for it.
    writeSetFile(folder + QStringLiteral("B.txt"), {QStringLiteral("Kind regards, Ben")});
    typing.refresh();
    typing.waitUntilIdle();
    QCOMPARE(hitLines(typing.find(QStringLiteral("kind regards, b"), nullptr, {}, 100)),
             QStringList{QStringLiteral("B.txt \u00B7 #01: Kind regards, Ben")});
}

QTEST_GUILESS_MAIN(TestFind)
#include "test_find.moc"
