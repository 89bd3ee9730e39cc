// Reading and writing a snippet set whose 51 snippets hold 1 Mi UTF-16 code units each
// (2 MiB of text in memory, about 104 MiB on disk), each beside its floor in the same run:
// reading against "one read(2) straight into a string's storage, then the same decoding"
// (none for UTF-16LE, QString::fromUtf8 for the same set saved as UTF-8 without a mark),
// writing against "the same bytes through the same safe replace". A freshly started child
// measures the peak memory of one read (and of one write) as the growth of its peak
// resident set.

#include "BenchSnippet.h"
#include "common/UnicodeTextFile.h"
#include "program/fake/FakeProgram.h"
#include "snippets/SnippetFile.h"
#include "snippets/SnippetSet.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr qsizetype SnippetUnits = qsizetype(1) << 20;

struct Peaks {
    double read = -1;
    double write = -1;
};
Peaks g_peaks; // filled by BM_PeakMemory, printed in words after the table

struct Fixture {
    Fixture()
    {
        for (int n = 1; n <= SlotCount; ++n)
            set.setSlot(n, makeSnippet(n, SnippetUnits));
        readPath = dir.filePath(QStringLiteral("read.txt"));
        const QByteArray bytes = SnippetFileBytes(set);
        fileSize = bytes.size();
        utf8Path = dir.filePath(QStringLiteral("utf8.txt"));
        // The same set as an editor on Linux saves it: UTF-8, no mark.
        const QByteArray utf8 = decodeUnicodeText(bytes).toUtf8();
        utf8Size = utf8.size();
        if (!replaceFileSafely(readPath, bytes).ok || !replaceFileSafely(utf8Path, utf8).ok) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(readPath));
            std::exit(1);
        }
    }
    QTemporaryDir dir;
    SnippetSet set;
    QString readPath;
    QString utf8Path;
    qsizetype fileSize = 0;
    qsizetype utf8Size = 0;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The peak resident set of this process image in KiB (VmHWM). Unlike ru_maxrss it starts
// afresh with exec, so the child does not inherit the parent's peak.
long peakResidentKiB()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1)
            break;
    }
    std::fclose(status);
    return kib;
}

// Child mode: the growth of the maximum resident set over one read or one write, in bytes.
int measurePeak(const char* mode, const char* path)
{
    if (std::strcmp(mode, "--read-peak") == 0) {
        const long before = peakResidentKiB();
        SnippetSet set;
        int found = 0;
        if (!ReadSnippetFileQuietly(set, QString::fromLocal8Bit(path), found).ok || found != SlotCount)
            return 1;
        std::printf("%ld\n", (peakResidentKiB() - before) * 1024);
        return 0;
    }
    // Write: the set is in memory first; only what writing adds is counted.
    SnippetSet set;
    for (int n = 1; n <= SlotCount; ++n)
        set.setSlot(n, makeSnippet(n, SnippetUnits));
    FakeProgram program;
    const long before = peakResidentKiB();
    if (!WriteSnippetFile(set, program.parts.reporter, QString::fromLocal8Bit(path)))
        return 1;
    std::printf("%ld\n", (peakResidentKiB() - before) * 1024);
    return 0;
}

// Runs this program in child mode and answers the bytes it reports; -1 on failure.
double childPeak(const char* mode, const QString& path)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    const QByteArray nativePath = QFile::encodeName(path);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execl("/proc/self/exe", "bench_snippet_file", mode, nativePath.constData(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    char buffer[64] = {};
    const ssize_t got = read(pipeFds[0], buffer, sizeof buffer - 1);
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::atof(buffer);
}

void setBytes(benchmark::State& state)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * fixture().fileSize);
}

// Reads the whole file with one read(2) (more only if the system hands out less) straight
// into the storage of a string of the file's size: the least any reader has to do.
template <typename Storage> bool readStraightInto(const QString& path, Storage& storage, qsizetype unitSize)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    const qsizetype size = ok ? qsizetype(st.st_size) : 0;
    storage = Storage(size / unitSize, Qt::Uninitialized);
    auto* at = reinterpret_cast<char*>(storage.data());
    for (qsizetype done = 0; ok && done < size;) {
        const ssize_t n = ::read(fd, at + done, size_t(size - done));
        ok = n > 0;
        done += n;
    }
    ::close(fd);
    return ok;
}

void BM_ReadFloor(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QString text; // UTF-16LE on this machine: the bytes are the code units, no decoding
        if (!readStraightInto(f.readPath, text, 2))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(text.data());
    }
    setBytes(state);
}

// The program's reader over a whole set, again and again.
void readWithTheReader(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        SnippetSet set;
        int found = 0;
        if (!ReadSnippetFileQuietly(set, path, found).ok || found != SlotCount)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(set.SnippetSlots[51].data());
    }
}

void BM_ReadSnippetFile(benchmark::State& state)
{
    readWithTheReader(state, fixture().readPath);
    setBytes(state);
}

void BM_ReadUtf8Floor(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QByteArray bytes;
        if (!readStraightInto(f.utf8Path, bytes, 1))
            state.SkipWithError("read failed");
        QString text = QString::fromUtf8(bytes);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.utf8Size);
}

void BM_ReadUtf8SnippetFile(benchmark::State& state)
{
    Fixture& f = fixture();
    readWithTheReader(state, f.utf8Path);
    state.SetBytesProcessed(int64_t(state.iterations()) * f.utf8Size);
}

void BM_WriteFloor(benchmark::State& state)
{
    Fixture& f = fixture();
    const QByteArray bytes = SnippetFileBytes(f.set);
    const QString path = f.dir.filePath(QStringLiteral("floor.txt"));
    for (auto _ : state) {
        if (!replaceFileSafely(path, bytes).ok)
            state.SkipWithError("write failed");
    }
    setBytes(state);
}

void BM_WriteSnippetFile(benchmark::State& state)
{
    Fixture& f = fixture();
    FakeProgram program;
    const QString path = f.dir.filePath(QStringLiteral("write.txt"));
    for (auto _ : state) {
        if (!WriteSnippetFile(f.set, program.parts.reporter, path))
            state.SkipWithError("write failed");
    }
    setBytes(state);
}

void BM_PeakMemory(benchmark::State& state)
{
    Fixture& f = fixture();
    double readPeak = 0;
    double writePeak = 0;
    for (auto _ : state) {
        readPeak = childPeak("--read-peak", f.readPath);
        writePeak = childPeak("--write-peak", f.dir.filePath(QStringLiteral("peak.txt")));
    }
    if (readPeak < 0 || writePeak < 0)
        state.SkipWithError("measuring child failed");
    g_peaks = {readPeak, writePeak};
}

BENCHMARK(BM_ReadFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ReadSnippetFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ReadUtf8Floor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ReadUtf8SnippetFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WriteFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WriteSnippetFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// Prints each run as usual and keeps the times, so the ratios can follow the table. Both the
// wall-clock and the CPU-time ratio are printed: on a machine shared with other work the
// wall clock also counts the time spent waiting for a core.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatio(const char* label, const std::string& subject, const std::string& floor) const
    {
        const auto s = m_times.find(subject);
        const auto f = m_times.find(floor);
        if (s == m_times.end() || f == m_times.end() || f->second.real <= 0 || f->second.cpu <= 0)
            return;
        std::printf("%s: %.2fx its floor (%.1f ms against %.1f ms); CPU time %.2fx (%.1f ms against "
                    "%.1f ms)\n",
                    label, s->second.real / f->second.real, s->second.real, f->second.real,
                    s->second.cpu / f->second.cpu, s->second.cpu, f->second.cpu);
    }

private:
    struct Times {
        double real = 0;
        double cpu = 0;
    };
    std::map<std::string, Times> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && (std::strcmp(argv[1], "--read-peak") == 0 || std::strcmp(argv[1], "--write-peak") == 0))
        return measurePeak(argv[1], argv[2]);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("reader", "BM_ReadSnippetFile", "BM_ReadFloor");
    reporter.printRatio("reader, UTF-8 set", "BM_ReadUtf8SnippetFile", "BM_ReadUtf8Floor");
    reporter.printRatio("writer", "BM_WriteSnippetFile", "BM_WriteFloor");
    const double fileMiB = double(fixture().fileSize) / (1 << 20);
    if (g_peaks.read >= 0)
        std::printf("reader peak memory: %.1f MiB for a %.1f MiB file (%.2fx the file; the snippets "
                    "alone are %.1f MiB)\n",
                    g_peaks.read / (1 << 20), fileMiB, g_peaks.read / double(fixture().fileSize),
                    double(SlotCount) * double(SnippetUnits) * 2 / (1 << 20));
    if (g_peaks.write >= 0)
        std::printf("writer peak memory: %.1f MiB for a %.1f MiB file (%.2fx the file)\n",
                    g_peaks.write / (1 << 20), fileMiB, g_peaks.write / double(fixture().fileSize));
    benchmark::Shutdown();
    return 0;
}
