// The tick runs every 500 ms on the user-interface thread and a delivery answers a click:
// both must stay far below what a user could notice. Each figure is read against the
// baselines of the same run (an empty call, a bare QString hand-over to the fake clipboard).

#include "window/ButtonMap.h"
#include "delivery/Delivery.h"
#include "window/TickEngine.h"
#include "program/fake/FakeProgram.h"

#include <benchmark/benchmark.h>

namespace {

[[gnu::noinline]] void emptyFunction(int& value)
{
    benchmark::DoNotOptimize(value);
}

const QString TypicalSnippet = QStringLiteral("Invoice of @@d.m.yyyy@@\r\nKind regards,\r\nA. Writer");

void BM_BaselineEmptyCall(benchmark::State& state)
{
    int value = 0;
    for (auto _ : state)
        emptyFunction(value);
}
BENCHMARK(BM_BaselineEmptyCall);

void BM_BaselineStringToFakeClipboard(benchmark::State& state)
{
    FakeProgram fp;
    const QString text = QStringLiteral("Invoice of 05.03.2024\r\nKind regards,\r\nA. Writer");
    for (auto _ : state)
        benchmark::DoNotOptimize(fp.clipboard.putText(text));
}
BENCHMARK(BM_BaselineStringToFakeClipboard);

// Nothing to do and the pointer over the bare dialog: the hover check walks all 108 buttons.
void BM_TickIdlePointerOnDialog(benchmark::State& state)
{
    FakeProgram fp;
    LayOutButtonGrid(fp.parts.dialog);
    fp.parts.dialog.pointerOverButton = 0;
    fp.parts.dialog.hoveredButton = 0;
    fp.dialog.cursor = QPoint(395, 495);
    fp.parts.tick.RunTick(); // the first tick's one-time work is not what runs every 500 ms
    for (auto _ : state)
        fp.parts.tick.RunTick();
}
BENCHMARK(BM_TickIdlePointerOnDialog);

// The same with the "AltGr" option on: Ctrl is polled on every tick.
void BM_TickIdleAltGrWatching(benchmark::State& state)
{
    FakeProgram fp;
    LayOutButtonGrid(fp.parts.dialog);
    fp.parts.dialog.pointerOverButton = 0;
    fp.parts.dialog.hoveredButton = 0;
    fp.dialog.cursor = QPoint(395, 495);
    fp.parts.settings.AltGrOption = true;
    fp.parts.tick.RunTick();
    for (auto _ : state)
        fp.parts.tick.RunTick();
}
BENCHMARK(BM_TickIdleAltGrWatching);

void BM_DeliverSlot(benchmark::State& state)
{
    FakeProgram fp;
    fp.parts.snippets.setSlot(7, TypicalSnippet);
    for (auto _ : state)
        fp.parts.delivery.DeliverSlot(7);
    if (fp.clipboard.text != QStringLiteral("Invoice of 05.03.2024\r\nKind regards,\r\nA. Writer"))
        state.SkipWithError("the delivered text is wrong");
}
BENCHMARK(BM_DeliverSlot);

} // namespace

BENCHMARK_MAIN();
