// Find over 10,000 sets of 51 snippets: the time from a keystroke to the hits, for the first
// search (the index still being read from the files) and for later ones (the index ready),
// each beside a plain scan measured in the same run: every file read with the program's
// reader, parsed, and each snippet searched for the query (case-insensitive substring).
//   bench_find [SETS]   (10000 unless given)
#include "BenchSnippet.h"
#include "snippets/SnippetFile.h"
#include "snippets/SnippetFiles.h"
#include "snippets/SnippetIndex.h"
#include "snippets/SnippetSet.h"
#include "texts/Reporter.h"
#include "window/FindBox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double msSince(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// The baseline: read, parse and match every file, as a find without an index would.
int plainScan(const QString& folder, const QString& query)
{
    int hits = 0;
    for (const QString& name : FindSnippetFiles(folder)) {
        SnippetSet set;
        int found = 0;
        if (!ReadSnippetFileQuietly(set, folder + name, found).ok)
            continue;
        for (int n = 1; n <= std::min(found, SlotCount); ++n) {
            if (!set.IsEmptySlot(n) && set.slot(n).contains(query, Qt::CaseInsensitive))
                ++hits;
        }
    }
    return hits;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int sets = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');

    // Snippets of 40 to 240 UTF-16 units (German and English lines); one rare word in one slot.
    std::fprintf(stderr, "writing %d sets...\n", sets);
    qint64 bytes = 0;
    for (int s = 0; s < sets; ++s) {
        SnippetSet set;
        for (int n = 1; n <= SlotCount; ++n)
            set.setSlot(n, makeSnippet(s * 100 + n, 40 + (s * 7 + n * 13) % 200));
        if (s == sets / 2)
            set.setSlot(7, QStringLiteral("Bestellung Zebrafink-Futter, Lieferung frei Haus"));
        const QByteArray file = SnippetFileBytes(set);
        bytes += file.size();
        if (!replaceFileSafely(folder + QStringLiteral("Set %1.txt").arg(s, 5, 10, QLatin1Char('0')), file).ok) {
            std::fprintf(stderr, "cannot write the sets in %s\n", qPrintable(folder));
            return 1;
        }
    }
    std::printf("%d sets of %d snippets, %.1f MiB of files (read from the page cache by both)\n", sets,
                SlotCount, double(bytes) / 1048576.0);

    struct Query {
        const char* what;
        QString text;
    };
    const std::vector<Query> queries = {
        {"rare word, 1 hit", QStringLiteral("zebrafink")},
        {"no hit", QStringLiteral("quasimodo")},
        {"common word (hits capped)", QStringLiteral("grüße")},
    };

    // The first search: a keystroke into an index not read yet.
    {
        SnippetIndex index(folder);
        QElapsedTimer clock;
        clock.start();
        index.refresh();
        index.waitUntilIdle();
        const auto hits = index.find(queries.at(0).text, nullptr, {}, FindBox::MaxHits);
        const double first = msSince(clock);
        clock.restart();
        const int scanned = plainScan(folder, queries.at(0).text);
        const double baseline = msSince(clock);
        std::printf("\nfirst search (index read from the files), \"%s\": %zu hit(s)\n",
                    qPrintable(queries.at(0).text), hits.size());
        std::printf("  keystroke to results %9.1f ms   plain scan %9.1f ms (%d hit(s))   ratio %.2f\n", first,
                    baseline, scanned, first / baseline);
    }

    // Later searches: the index ready; every keystroke of typing the query searches anew.
    SnippetIndex index(folder);
    index.refresh();
    index.waitUntilIdle();
    std::printf("\nlater searches (index ready, %d sets), each keystroke of typing the query:\n", index.setCount());
    for (const Query& q : queries) {
        std::vector<double> times;
        size_t hits = 0;
        for (int round = 0; round < 5; ++round) {
            for (qsizetype typed = 1; typed <= q.text.size(); ++typed) {
                QElapsedTimer clock;
                clock.start();
                hits = index.find(q.text.left(typed), nullptr, {}, FindBox::MaxHits).size();
                times.push_back(msSince(clock));
            }
        }
        QElapsedTimer clock;
        clock.start();
        const int scanned = plainScan(folder, q.text);
        const double baseline = msSince(clock);
        const double slowest = *std::max_element(times.begin(), times.end());
        std::printf("  %-26s median %7.2f ms  slowest %7.2f ms  (%zu hits)   plain scan %8.1f ms (%d hits)"
                    "   ratio median %.4f  slowest %.4f\n",
                    q.what, median(times), slowest, hits, baseline, scanned, median(times) / baseline,
                    slowest / baseline);
    }
    return 0;
}
