// Writes the data of the big-data start-up runs into an application folder, with the
// program's own writer:
//   make_bench_data FOLDER slots UNITS   51 snippets of UNITS UTF-16 units each, as +Default.txt
//   make_bench_data FOLDER sets COUNT    COUNT small sets beside +Default.txt (the sample)
//   make_bench_data FOLDER read          reads +Default.txt with the program's reader and prints
//                                        the seconds that took
#include "BenchSnippet.h"
#include "program/fake/FakeProgram.h"
#include "snippets/SnippetFile.h"
#include "snippets/SnippetFiles.h"
#include "snippets/SnippetSet.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[2], "read") == 0) {
        SnippetSet set;
        int found = 0;
        QElapsedTimer clock;
        clock.start();
        const FileResult read = ReadSnippetFileQuietly(
            set, QString::fromLocal8Bit(argv[1]) + QStringLiteral("/_SnippetFiles/+Default.txt"), found);
        std::printf("%.4f\n", double(clock.nsecsElapsed()) / 1e9);
        return read.ok ? 0 : 1;
    }
    if (argc != 4 || (std::strcmp(argv[2], "slots") != 0 && std::strcmp(argv[2], "sets") != 0)) {
        std::fprintf(stderr, "usage: %s FOLDER slots UNITS | FOLDER sets COUNT | FOLDER read\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/_SnippetFiles/");
    const long count = std::atol(argv[3]);
    if (!QDir().mkpath(folder) || count <= 0)
        return 1;
    FakeProgram f;
    SnippetSet& set = f.parts.snippets;
    if (std::strcmp(argv[2], "slots") == 0) {
        for (int n = 1; n <= SlotCount; ++n)
            set.setSlot(n, makeSnippet(n, count));
        return WriteSnippetFile(f.parts.snippets, f.parts.reporter, folder + QStringLiteral("+Default.txt")) ? 0 : 1;
    }
    for (int n = 1; n <= SlotCount; ++n)
        set.setSlot(n, EmptyMarker);
    set.setSlot(1, SampleSnippet());
    const QString first = folder + QStringLiteral("+Default.txt");
    if (!WriteSnippetFile(f.parts.snippets, f.parts.reporter, first))
        return 1;
    for (long i = 1; i < count; ++i) {
        if (!QFile::copy(first, folder + QStringLiteral("set %1.txt").arg(i, 5, 10, QLatin1Char('0'))))
            return 1;
    }
    return 0;
}
