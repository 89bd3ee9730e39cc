/*
 * Finds text in many snippet sets without regard to case or accents, while a worker thread reads
 * the files. refresh() asks for a pass; run() wakes for it, and pass() reuses the sets whose file
 * stamp is unchanged, reads the others and publishes a snapshot. find() takes the current snapshot
 * under the mutex and searches it after letting go, so a pass can go on meanwhile. Texts and
 * queries must both go through FoldForFind, as they are compared byte by byte. The active set
 * comes in separately and stands in for its file's version.
 */
#include "snippets/SnippetIndex.h"

#include "common/DisplayText.h"
#include "common/FileNames.h"
#include "snippets/SnippetFile.h"
#include "snippets/SnippetFiles.h"

#include <QMetaObject>

#include <algorithm>
#include <array>
#include <string_view>
#include <functional>

namespace {

// How many sets the worker reads before the sets read so far can be searched.
constexpr int PublishEvery = 500;

void appendFolded(std::string& out, QStringView run)
{
    // Compatibility decomposition splits a letter from its accents and a ligature into its
    // letters, so the marks can be dropped one by one below.
    const QString decomposed = run.toString().normalized(QString::NormalizationForm_KD);
    QString kept;
    kept.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing)
            continue;
        kept += c;
    }
    kept = kept.toCaseFolded();
    // With this, "Straße" and "STRASSE" both end as "strasse".
    kept.replace(QChar(0x00DF), QLatin1String("ss"));
    out += kept.toUtf8().toStdString();
}

// The Latin-1 and Latin Extended letters (below U+0250), each folded alone: none of them combines
// with the character before it.
constexpr char16_t LatinTableEnd = 0x250;

const std::array<std::string, LatinTableEnd>& latinFolded()
{
    // Built on the first call; the language makes that safe when the worker and a search arrive
    // together. Entries below 0x80 stay empty, since FoldForFind handles ASCII before it looks
    // here.
    static const std::array<std::string, LatinTableEnd> table = [] {
        std::array<std::string, LatinTableEnd> t;
        for (char16_t c = 0x80; c < LatinTableEnd; ++c) {
            const QChar ch(c);
            appendFolded(t[c], QStringView(&ch, 1));
        }
        return t;
    }();
    return table;
}

} // namespace

// The result is UTF-8 and its length can differ from the text's, so offsets in it don't map back
// to characters. "é" as one character and "e" followed by U+0301 both give "e".
std::string FoldForFind(QStringView text)
{
    std::string out;
    out.reserve(size_t(text.size()));
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text.at(i).unicode();
        // A NUL becomes a space because IndexedSet ends each slot with a NUL; one inside a text or
        // query would let a match run across two slots.
        if (c < 0x80) {
            // The common case, one character at a time: plain ASCII needs no decomposition.
            out += c == 0 ? ' ' : (c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c));
            ++i;
            continue;
        }
        if (c < LatinTableEnd) {
            // Latin letters with accents, the next most common: folded once, looked up here.
            out += latinFolded()[c];
            ++i;
            continue;
        }
        // The whole run is folded at once so that surrogate pairs and characters that belong
        // together are not split.
        qsizetype end = i + 1;
        while (end < text.size() && text.at(end).unicode() >= LatinTableEnd)
            ++end;
        appendFolded(out, text.mid(i, end - i));
        i = end;
    }
    return out;
}

QString FindFirstLine(const QString& text)
{
    return FirstLine(text, FindLineCharacters);
}

// Slots lie end to end in two buffers. Adding slot 1 with "Hi" and slot 3 with "Yes" gives folded
// "hi", NUL, "yes", NUL with starts 0 and 3, and firstLines "HiYes" with lineStarts 0, 2 and 5.
// lineStarts thus has one entry more than numbers.
void IndexedSet::add(int number, const QString& text)
{
    starts.push_back(int(folded.size()));
    folded += FoldForFind(text);
    folded += '\0';
    numbers.push_back(number);
    if (lineStarts.empty())
        lineStarts.push_back(0);
    firstLines += FindFirstLine(text);
    lineStarts.push_back(int(firstLines.size()));
}

// Takes the position among the added slots, not the slot number; the extra last entry of
// lineStarts gives the final line its end.
QString IndexedSet::firstLine(int i) const
{
    return firstLines.mid(lineStarts.at(size_t(i)), lineStarts.at(size_t(i) + 1) - lineStarts.at(size_t(i)));
}

// Folds again just the slots that changed, then joins the kept folds anew. The returned reference
// is to m_set, which a later call may rebuild.
const IndexedSet& FoldedActiveSet::follow(const SnippetSet& set)
{
    // lineStarts is empty only before the first build, as even a set without texts gets the
    // leading 0.
    bool changed = m_set.shownName != set.ActiveFileName || m_set.lineStarts.empty();
    for (int n = 1; n <= SlotCount; ++n) {
        const QString& text = set.slot(n);
        // A slot changed in the window is a new string: a copy kept here still shares the old one.
        if (text.constData() == m_texts.at(size_t(n)).constData() && text.size() == m_texts.at(size_t(n)).size())
            continue;
        // Holding this copy also keeps the old buffer alive, so a new text cannot turn up at the
        // same address and pass for unchanged.
        m_texts.at(size_t(n)) = text;
        m_folded.at(size_t(n)) = FoldForFind(text);
        changed = true;
    }
    if (!changed)
        return m_set;
    m_set = IndexedSet();
    m_set.fileName = set.ActiveFileName;
    m_set.shownName = set.ActiveFileName; // already as the system shows it
    m_set.lineStarts.push_back(0);
    for (int n = 1; n <= SlotCount; ++n) {
        if (set.IsEmptySlot(n))
            continue;
        m_set.starts.push_back(int(m_set.folded.size()));
        m_set.folded += m_folded.at(size_t(n));
        m_set.folded += '\0';
        m_set.numbers.push_back(n);
        m_set.firstLines += FindFirstLine(set.slot(n));
        m_set.lineStarts.push_back(int(m_set.firstLines.size()));
    }
    return m_set;
}

SnippetIndex::SnippetIndex(QString folder) : m_folder(std::move(folder)) {}

SnippetIndex::~SnippetIndex()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex so that the worker cannot miss it between testing its condition and
        // going to sleep.
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void SnippetIndex::refresh()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Just a flag: several calls during one pass lead to a single further pass.
        m_wanted = true;
    }
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
    m_wake.notify_all();
}

bool SnippetIndex::ready() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_passDone && !m_wanted && !m_busy;
}

void SnippetIndex::waitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Without a started thread nobody would ever signal m_idle, so that case returns at once.
    m_idle.wait(lock, [this] { return m_stop || !m_thread.joinable() || (!m_wanted && !m_busy); });
}

int SnippetIndex::setCount() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_snapshot->size());
}

void SnippetIndex::run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The top of the loop is also the end of the previous pass, so waiters are told here.
            m_busy = false;
            m_idle.notify_all();
            m_wake.wait(lock, [this] { return m_stop || m_wanted; });
            if (m_stop)
                return;
            // Cleared before the pass, so a refresh() during it is not lost. m_busy is set under
            // the same lock, so no one sees an idle moment in between.
            m_wanted = false;
            m_busy = true;
        }
        pass();
    }
}

void SnippetIndex::pass()
{
    const QString folder = m_folder.endsWith(QLatin1Char('/')) ? m_folder : m_folder + QLatin1Char('/');
    QStringList names = FindSnippetFiles(folder);
    std::sort(names.begin(), names.end());
    // Collects what this pass confirms. m_sets keeps the older entries until the swap, so early
    // snapshots still offer sets not yet reached.
    std::map<QString, std::shared_ptr<const IndexedSet>> kept;
    int readSincePublish = 0;
    for (const QString& name : names) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
        }
        const QString path = folder + name;
        const FileStamp stamp = fileStampOf(path);
        const auto known = m_sets.find(name);
        if (known != m_sets.end() && known->second->stamp == stamp && stamp.exists) {
            kept.insert(*known);
            continue;
        }
        SnippetSet read;
        int found = 0;
        if (!ReadSnippetFileQuietly(read, path, found).ok)
            continue; // unreadable now: left out, tried again on the next pass
        ++m_filesRead;
        auto indexed = std::make_shared<IndexedSet>();
        indexed->fileName = name;
        indexed->shownName = displayFileName(name);
        // The stamp that came with the read is kept, not the one taken before it, as the file may
        // have changed in between.
        indexed->stamp = read.DiskStamp;
        indexed->lineStarts.push_back(0);
        const int filled = std::min(found, SlotCount);
        for (int n = 1; n <= filled; ++n) {
            if (!read.IsEmptySlot(n))
                indexed->add(n, read.slot(n));
        }
        kept[name] = indexed;
        m_sets[name] = indexed;
        // With 1200 new files, snapshots come after 500, after 1000 and at the end.
        if (++readSincePublish >= PublishEvery) {
            readSincePublish = 0;
            publish(false);
        }
    }
    // Drops the sets whose files are gone or could not be read.
    m_sets.swap(kept);
    publish(true);
}

void SnippetIndex::publish(bool last)
{
    // Filled before the lock is taken, so searches wait only for the pointer to be exchanged.
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->reserve(m_sets.size());
    for (const auto& [name, set] : m_sets)
        snapshot->push_back(set);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_snapshot = std::move(snapshot);
        if (last)
            m_passDone = true;
    }
    if (m_updated)
        QMetaObject::invokeMethod(&m_context, [this] { if (m_updated) m_updated(); }, Qt::QueuedConnection);
}

namespace {

// The hits in one set, up to `room`.
void findIn(const IndexedSet& set, const std::boyer_moore_horspool_searcher<std::string::const_iterator>& searcher,
            std::string_view query, bool active, int room, std::vector<FindHit>& hits)
{
    const size_t queryLength = query.size();
    const std::string& text = set.folded;
    const std::string_view all(text);
    auto from = text.cbegin();
    while (room > 0 && size_t(text.cend() - from) >= queryLength) {
        // A short query skips little: the library's search for its first byte is quicker then.
        const size_t at = queryLength < 4 ? all.find(query, size_t(from - text.cbegin()))
                                          : size_t(std::search(from, text.cend(), searcher) - text.cbegin());
        // The two searches report failure differently: npos from the one, the end position from
        // the other.
        if (at == std::string_view::npos || at >= text.size())
            return;
        const int offset = int(at);
        // The slot the match starts in; a match across the NUL after a slot cannot be, as no
        // query holds a NUL.
        const auto slotAt = std::upper_bound(set.starts.cbegin(), set.starts.cend(), offset) - 1;
        const size_t i = size_t(slotAt - set.starts.cbegin());
        hits.push_back({set.fileName, set.shownName, set.numbers.at(i), set.firstLine(int(i)), active});
        --room;
        // Going on at the next slot gives at most one hit per slot, however often the query occurs
        // in it.
        from = i + 1 < set.starts.size() ? text.cbegin() + set.starts.at(i + 1) : text.cend();
    }
}

} // namespace

std::vector<FindHit> SnippetIndex::find(const QString& query, const IndexedSet* active,
                                        const QString& activeFileName, int limit) const
{
    std::vector<FindHit> hits;
    const std::string folded = FoldForFind(query);
    // A query can fold to nothing, for example a lone combining accent; it gets no hits.
    if (folded.empty() || limit <= 0)
        return hits;
    std::shared_ptr<const Snapshot> snapshot;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        snapshot = m_snapshot;
    }
    // The searcher keeps iterators into folded, which must stay unchanged while it is in use.
    const std::boyer_moore_horspool_searcher searcher(folded.cbegin(), folded.cend());
    if (active)
        findIn(*active, searcher, folded, true, limit, hits);
    // A query typed further holds the one before it: only the sets that held that one can hold
    // it, as long as that search went through every set of the same index.
    const bool narrow = m_narrow.snapshot == snapshot && !m_narrow.query.empty() &&
                        folded.find(m_narrow.query) != std::string::npos;
    std::vector<const IndexedSet*> candidates;
    if (narrow) {
        candidates = m_narrow.sets;
    } else {
        candidates.reserve(snapshot->size());
        for (const auto& set : *snapshot)
            candidates.push_back(set.get());
    }
    std::vector<const IndexedSet*> holding;
    bool complete = true;
    for (const IndexedSet* set : candidates) {
        const int room = limit - int(hits.size());
        if (room <= 0) {
            complete = false;
            break;
        }
        if (active && set->shownName == activeFileName) {
            holding.push_back(set); // searched as the window holds it; kept for when it is not active
            continue;
        }
        const size_t before = hits.size();
        findIn(*set, searcher, folded, false, room, hits);
        if (hits.size() > before)
            holding.push_back(set);
    }
    // After a full search for "pri", "prin" looks only through the sets noted for "pri". If that
    // search stops at the limit, the note for "pri" stays, as it still covers every longer query;
    // a cut-off search of all sets leaves no note.
    if (complete)
        m_narrow = {folded, snapshot, std::move(holding)};
    else if (!narrow)
        m_narrow = {};
    return hits;
}
