// The number entry's rules on their own, as every entry (the window's, the entry window, AltGr, a
// Windows hook's) uses them, and the clock that tests and the window's tick move by hand.
#include "delivery/NumberEntryEngine.h"

#include "platform/ManualClock.h"
#include "platform/VirtualKeys.h"

#include <QtTest>

#include <optional>

namespace {

// In milliseconds of the manual clock, which moves only when a test moves it.
constexpr int Delay = 1000;

// Key script names: E Enter, Q Escape, X a letter, K the keypad's 2, a digit its main-row key.
int scriptKey(const QString& name)
{
    if (name == QLatin1String("E"))
        return vk::Return;
    if (name == QLatin1String("Q"))
        return vk::Escape;
    // Kept apart from the main-row 2, because the engine takes the keypad's digits as other keys.
    if (name == QLatin1String("K"))
        return vk::Numpad0 + 2;
    // Relies on the digit codes following one another: "4" becomes Digit0 + 4.
    if (name.size() == 1 && name[0].isDigit())
        return vk::Digit0 + name[0].digitValue();
    return vk::OtherKey;
}

QString endName(std::optional<EntryEnd> end)
{
    // No value means that the key ended nothing: the entry goes on, or none was running.
    if (!end)
        return QStringLiteral("runs");
    switch (*end) {
    case EntryEnd::Deliver:
        return QStringLiteral("deliver");
    case EntryEnd::Cancel:
        return QStringLiteral("cancel");
    case EntryEnd::OtherKey:
        return QStringLiteral("other key");
    }
    return {};
}

// An engine on a clock moved by hand, recording how its delay ended the entry.
struct Entry {
    // Both lambdas hold this, so an Entry must stay where it was built. The delay is handed over
    // as a function, so a test that changes the field reaches the engine the next time it asks.
    Entry()
        : engine(
              clock, [this] { return delay; },
              [this](EntryEnd how) {
                  delayEnds << endName(how);
                  // The engine leaves ending to its caller here too: end() hands back the entry as
                  // it stood and clears it, so the digits must be taken from its result.
                  ended = engine.end();
              })
    {
    }
    // Types a script; answers how the last key left the entry.
    QString type(const QString& script)
    {
        // Each key overwrites the answer of the one before, so only the last counts; an empty
        // script answers "runs".
        std::optional<EntryEnd> end;
        for (const QString& name : script.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            end = engine.keyDown(scriptKey(name));
        return endName(end);
    }

    // Declared before the engine, which is built on it, and so also destroyed after it.
    ManualClock clock;
    int delay = Delay;
    NumberEntryEngine engine;
    QStringList delayEnds;
    NumberEntry ended;
};

} // namespace

// Lets EntryPhase travel through the QVariant-based test table, for addColumn and QFETCH.
Q_DECLARE_METATYPE(EntryPhase)

class TestNumberEntryEngine : public QObject {
    Q_OBJECT
private slots:
    void keys_data();
    void keys();
    void nothingWithoutAnEntry();
    void delayEndsTheEntry_data();
    void delayEndsTheEntry();
    void delayCountsAgainFromTheFirstDigit();
    void delayReadAtEachStart();
    void endedEntryIgnoresItsDelay();
    void clockRunsTimersInOrder();
    void clockRepeatsAndStops();
    void clockTimersMayMoveTheClock();
    void clockNeverRunsBack();
};

void TestNumberEntryEngine::keys_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("end"); // how the last key left the entry
    QTest::addColumn<EntryPhase>("phase");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("two digits") << "4 2"
                                << "deliver" << EntryPhase::TwoDigits << 4 << 2;
    // A zero is a digit like the others: "0 5" ends with two digits, where "5" alone would still
    // await its second.
    QTest::newRow("leading zero") << "0 5"
                                  << "deliver" << EntryPhase::TwoDigits << 0 << 5;
    QTest::newRow("one digit") << "7"
                               << "runs" << EntryPhase::AwaitSecondDigit << 7 << 0;
    // Enter delivers the single digit without changing the phase, so AwaitSecondDigit is what
    // tells 7 alone from 7 followed by 0.
    QTest::newRow("one digit and Enter") << "7 E"
                                         << "deliver" << EntryPhase::AwaitSecondDigit << 7 << 0;
    // With no digit there is nothing to deliver, so Enter counts as any other key.
    QTest::newRow("Enter first") << "E"
                                 << "other key" << EntryPhase::AwaitFirstDigit << 0 << 0;
    QTest::newRow("Escape") << "Q"
                            << "cancel" << EntryPhase::AwaitFirstDigit << 0 << 0;
    QTest::newRow("one digit and Escape") << "3 Q"
                                          << "cancel" << EntryPhase::AwaitSecondDigit << 3 << 0;
    QTest::newRow("a letter") << "X"
                              << "other key" << EntryPhase::AwaitFirstDigit << 0 << 0;
    QTest::newRow("one digit and a letter") << "3 X"
                                            << "other key" << EntryPhase::AwaitSecondDigit << 3 << 0;
    QTest::newRow("keypad digit") << "K"
                                  << "other key" << EntryPhase::AwaitFirstDigit << 0 << 0;
}

void TestNumberEntryEngine::keys()
{
    QFETCH(QString, script);
    QFETCH(QString, end);
    QFETCH(EntryPhase, phase);
    QFETCH(int, first);
    QFETCH(int, second);
    Entry e;
    e.engine.start();
    QCOMPARE(e.type(script), end);
    // The entry stands as the keys left it until the caller ends it, for the delivery.
    QCOMPARE(e.engine.entry().phase, phase);
    QCOMPARE(e.engine.entry().firstDigit, first);
    QCOMPARE(e.engine.entry().secondDigit, second);
    const NumberEntry finished = e.engine.end();
    QCOMPARE(finished.phase, phase);
    QVERIFY(!e.engine.running());
    QCOMPARE(e.engine.entry().phase, EntryPhase::None);
    // end() must also have stopped the delay, even in the row whose entry was still running after
    // its last key.
    e.clock.advanceBy(10 * Delay);
    QVERIFY(e.delayEnds.isEmpty());
}

void TestNumberEntryEngine::nothingWithoutAnEntry()
{
    Entry e;
    // The answer is that of the last key, X, which would give "other key" in a running entry.
    QCOMPARE(e.type("4 2 E Q X"), QStringLiteral("runs"));
    QVERIFY(!e.engine.running());
    QCOMPARE(e.engine.entry().phase, EntryPhase::None);
}

void TestNumberEntryEngine::delayEndsTheEntry_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("end");
    // When the delay runs out, a digit already typed is delivered as if by Enter; without one the
    // entry is cancelled.
    QTest::newRow("no digit") << ""
                              << "cancel";
    QTest::newRow("one digit") << "6"
                               << "deliver";
}

void TestNumberEntryEngine::delayEndsTheEntry()
{
    QFETCH(QString, script);
    QFETCH(QString, end);
    Entry e;
    e.engine.start();
    e.type(script);
    // One millisecond short of the delay nothing may happen; the next one ends the entry.
    e.clock.advanceBy(Delay - 1);
    QVERIFY(e.delayEnds.isEmpty());
    e.clock.advanceBy(1);
    QCOMPARE(e.delayEnds, QStringList{end});
    QCOMPARE(e.ended.firstDigit, script.isEmpty() ? 0 : script.toInt());
    e.clock.advanceBy(10 * Delay);
    QCOMPARE(e.delayEnds.size(), 1);
}

void TestNumberEntryEngine::delayCountsAgainFromTheFirstDigit()
{
    Entry e;
    e.engine.start();
    // The digit comes 900 ms after the start and moves the end from 1000 to 1900: at 1899 the
    // entry still runs, at 1900 it is delivered.
    e.clock.advanceBy(Delay - 100);
    e.type("5");
    e.clock.advanceBy(Delay - 1);
    QVERIFY(e.delayEnds.isEmpty());
    QVERIFY(e.engine.running());
    e.clock.advanceBy(1);
    QCOMPARE(e.delayEnds, QStringList{QStringLiteral("deliver")});
    QCOMPARE(e.ended.firstDigit, 5);

    // A start while one runs starts over, with its delay counted from then.
    e.engine.start();
    e.type("1");
    e.clock.advanceBy(Delay / 2);
    // The new start drops the digit 1 and its delay, which would have run out 500 ms from here.
    // The end now comes a full 1000 ms from here, as a cancel because no digit is left.
    e.engine.start();
    QCOMPARE(e.engine.entry().phase, EntryPhase::AwaitFirstDigit);
    e.clock.advanceBy(Delay - 1);
    QCOMPARE(e.delayEnds.size(), 1);
    e.clock.advanceBy(1);
    QCOMPARE(e.delayEnds.last(), QStringLiteral("cancel"));
}

void TestNumberEntryEngine::delayReadAtEachStart()
{
    Entry e;
    e.engine.start();
    // The start has already read 1000. The digit at 500 reads 3000, so the end moves to 3500:
    // nothing at 2500, delivered at 3500.
    e.delay = 3 * Delay; // a setting changed during the entry counts from its first digit on
    e.clock.advanceBy(Delay / 2);
    e.type("2");
    e.clock.advanceBy(2 * Delay);
    QVERIFY(e.delayEnds.isEmpty());
    e.clock.advanceBy(Delay);
    QCOMPARE(e.delayEnds, QStringList{QStringLiteral("deliver")});
}

void TestNumberEntryEngine::endedEntryIgnoresItsDelay()
{
    Entry e;
    e.engine.start();
    e.type("4");
    e.engine.end();
    e.clock.advanceBy(2 * Delay);
    QVERIFY(e.delayEnds.isEmpty());
}

void TestNumberEntryEngine::clockRunsTimersInOrder()
{
    ManualClock clock(100);
    QStringList ran;
    const auto record = [&](const QString& name) {
        // The name is copied because the timer's action outlives this call; the list and the clock
        // outlive the timers and are held by reference.
        return [&ran, &clock, name] { ran << QStringLiteral("%1@%2").arg(name).arg(clock.nowMilliseconds()); };
    };
    const auto late = clock.createTimer(record(QStringLiteral("late")));
    const auto first = clock.createTimer(record(QStringLiteral("first")));
    const auto second = clock.createTimer(record(QStringLiteral("second")));
    const auto stopped = clock.createTimer(record(QStringLiteral("stopped")));
    late->start(50);
    first->start(20);
    second->start(20);
    stopped->start(10);
    stopped->stop();
    QVERIFY(!stopped->isActive());
    // The clock stands at 119, one short of the two timers due at 120.
    clock.advanceBy(19);
    QVERIFY(ran.isEmpty());
    // A single move to 219 passes 120 and 150, yet each action reads its own due time from the
    // clock, not the target.
    clock.advanceBy(100);
    // Each at its own moment; the same moment in the order started.
    QCOMPARE(ran, QStringList({"first@120", "second@120", "late@150"}));
    QCOMPARE(clock.nowMilliseconds(), qint64(219));
    QVERIFY(!first->isActive());
}

void TestNumberEntryEngine::clockRepeatsAndStops()
{
    ManualClock clock;
    int polls = 0;
    // Declared before it is filled so that the action can reach its own timer and stop it.
    std::unique_ptr<Timer> poll;
    poll = clock.createTimer([&] {
        if (++polls == 4)
            poll->stop();
    });
    poll->startRepeating(5);
    // Due at 5 and 10, so twice by 12. The long move below adds 15 and 20, where the action stops
    // its own timer and the rest of the move runs nothing.
    clock.advanceBy(12);
    QCOMPARE(polls, 2);
    QVERIFY(poll->isActive());
    clock.advanceBy(100);
    QCOMPARE(polls, 4);
    QVERIFY(!poll->isActive());

    // Moving without running leaves what fell due for runDue().
    const auto once = clock.createTimer([&] { ++polls; });
    once->start(10);
    // moveTo only sets the time; runDue then runs what is due and answers how many ran, so a
    // second call finds none.
    clock.moveTo(clock.nowMilliseconds() + 10);
    QCOMPARE(polls, 4);
    QCOMPARE(clock.runDue(), 1);
    QCOMPARE(polls, 5);
    QCOMPARE(clock.runDue(), 0);
}

void TestNumberEntryEngine::clockTimersMayMoveTheClock()
{
    // As a box opened by a delivery runs further ticks: the action moves the clock itself.
    ManualClock clock;
    QStringList ran;
    const auto inner = clock.createTimer([&] { ran << QStringLiteral("inner@%1").arg(clock.nowMilliseconds()); });
    std::unique_ptr<Timer> restarted;
    const auto outer = clock.createTimer([&] {
        ran << QStringLiteral("outer@%1").arg(clock.nowMilliseconds());
        inner->start(5);
        // A move within a move: from 10 to 20, running inner at 15 before outer's action is over.
        clock.advanceBy(10);
        restarted.reset(); // a timer destroyed meanwhile is simply gone
    });
    restarted = clock.createTimer([&] { ran << QStringLiteral("destroyed"); });
    outer->start(10);
    restarted->start(30);
    // After outer's action the move goes on from 20 to 40, past 30, where the destroyed timer
    // would have run. The clock ends at 40, with the inner 10 not added on top.
    clock.advanceTo(40);
    QCOMPARE(ran, QStringList({"outer@10", "inner@15"}));
    QCOMPARE(clock.nowMilliseconds(), qint64(40));
}

void TestNumberEntryEngine::clockNeverRunsBack()
{
    ManualClock clock(500);
    int ran = 0;
    const auto timer = clock.createTimer([&] { ++ran; });
    timer->start(100);
    // A target before the present is ignored by both calls: the clock stays at 500 and the timer
    // remains due at 600.
    clock.advanceTo(200);
    clock.moveTo(300);
    QCOMPARE(clock.nowMilliseconds(), qint64(500));
    QCOMPARE(ran, 0);
    clock.advanceTo(600);
    QCOMPARE(ran, 1);
}

QTEST_GUILESS_MAIN(TestNumberEntryEngine)
#include "test_number_entry_engine.moc"
