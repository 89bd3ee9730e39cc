// Placeholder expansion must stay linear in the snippet's length however many copies of the
// placeholder it holds: compare the time per MiB at 1, 2, 5 and 10 MiB within one run.
#include "delivery/Placeholders.h"
#include "platform/fake/FakeClock.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <malloc.h>

namespace {

constexpr qsizetype MiB = 1024 * 1024; // characters; each is two bytes in memory

// A text of exactly `size` characters made of `unit` repeated, cut at the end.
QString repeated(const QString& unit, qsizetype size)
{
    QString text;
    text.reserve(size);
    while (text.size() + unit.size() <= size)
        text += unit;
    text += unit.left(size - text.size());
    return text;
}

void runExpansion(benchmark::State& state, const QString& text)
{
    const FakeClock clock;
    for (auto _ : state) {
        QString result = ExpandPlaceholders(text, clock);
        benchmark::DoNotOptimize(result.constData());
    }
    const double mib = double(text.size()) / double(MiB);
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
    // Seconds per MiB of text: flat across the sizes when the expansion is linear.
    state.counters["s_per_MiB"] =
        benchmark::Counter(mib, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Baseline: one plain copy of a text of the same size (what any expansion must at least do).
void BM_CopyBaseline(benchmark::State& state)
{
    const QString text = repeated(QStringLiteral("plain words, no marks @ here\r\n"), state.range(0) * MiB);
    for (auto _ : state) {
        QString copy(text.constData(), text.size());
        benchmark::DoNotOptimize(copy.constData());
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
    state.counters["s_per_MiB"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A placeholder every 32 characters, replaced by a shorter date ("@@d.m.yyyy@@" -> 05.03.2024).
void BM_ManyShrinking(benchmark::State& state)
{
    runExpansion(state, repeated(QStringLiteral("Due @@d.m.yyyy@@, see item.\r\n\t"), state.range(0) * MiB));
}

// A placeholder every 24 characters, replaced by a longer date ("@@dmonat@@" -> 5. März 2024).
void BM_ManyGrowing(benchmark::State& state)
{
    runExpansion(state, repeated(QStringLiteral("On @@dmonat@@ we met.\r\n"), state.range(0) * MiB));
}

// One placeholder at the start, then plain text: the whole rest is searched for copies.
void BM_OnceAtStart(benchmark::State& state)
{
    const qsizetype size = state.range(0) * MiB;
    const QString head = QStringLiteral("@@month d, yyyy@@ ");
    runExpansion(state,
                 head + repeated(QStringLiteral("plain words, no marks @ here\r\n"), size - head.size()));
}

} // namespace

BENCHMARK(BM_CopyBaseline)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyShrinking)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyGrowing)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnceAtStart)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

// Fresh pages can cost far more than the work done in them (a virtual machine that hands
// freed memory back to its host), and glibc returns blocks of many MiB to the system on
// every free. Keep freed memory in the process so that the figures measure the expansion;
// --fresh_memory measures with the allocator's defaults instead.
int main(int argc, char** argv)
{
    bool freshMemory = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fresh_memory") == 0)
            freshMemory = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (!freshMemory) {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024); // the largest glibc accepts
        mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::AddCustomContext("memory", freshMemory ? "fresh pages per run" : "kept in the process");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
