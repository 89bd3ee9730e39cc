#pragma once

#include "common/UnicodeTextFile.h"
#include "snippets/SnippetSet.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A text as find compares it, in UTF-8: compatibility decomposition, combining marks dropped,
// case folded, "ß" as "ss", a NUL as a blank. "Ü", "ü" and "u" fold alike.
std::string FoldForFind(QStringView text);

// The first line of a snippet as a hit shows it: up to the first line end, at most
// FindLineCharacters characters.
constexpr int FindLineCharacters = 60;
QString FindFirstLine(const QString& text);

// The occupied slots of one set, folded for find.
struct IndexedSet {
    QString fileName;  // as found in the folder
    QString shownName; // as the commands box shows it
    FileStamp stamp;   // the file as read
    std::string folded;          // each occupied slot's folded text, each followed by a NUL
    std::vector<int> starts;     // where each slot's text starts in `folded`
    std::vector<int> numbers;    // each slot's number
    QString firstLines;          // each slot's first line, one after the other
    std::vector<int> lineStarts; // where each first line starts in `firstLines` (one more at the end)

    // Adds a slot's text (the empty slots are left out by the caller).
    void add(int number, const QString& text);
    QString firstLine(int i) const;
};

// One slot that holds the query.
struct FindHit {
    QString fileName;
    QString shownName;
    int slot = 0;
    QString firstLine;
    bool activeSet = false;
};

// The window's own copy of the active set, folded, refolded only for a slot whose text changed.
class FoldedActiveSet {
public:
    // The set as the window holds it now (its unsaved changes included).
    const IndexedSet& follow(const SnippetSet& set);

private:
    std::array<QString, SlotCount + 1> m_texts;
    std::array<std::string, SlotCount + 1> m_folded;
    IndexedSet m_set;
};

// Every set of the snippet folder, folded for find: read once by a worker thread, then read
// again file by file as the files change (refresh: a file whose stamp changed is read again,
// a new one read, a removed one dropped). The sets read so far can be searched at any time,
// from the thread that made the index; `updated` runs on that thread (from its event loop)
// after each batch of sets the worker has added or changed. A file that cannot be read is
// left out, never a failure.
class SnippetIndex {
public:
    explicit SnippetIndex(QString folder);
    ~SnippetIndex();
    SnippetIndex(const SnippetIndex&) = delete;
    SnippetIndex& operator=(const SnippetIndex&) = delete;

    void setUpdated(std::function<void()> updated) { m_updated = std::move(updated); }

    // Starts the worker when it is not running, and has it compare the folder with the index
    // (again, when it is busy: once more after the pass it is making).
    void refresh();
    bool started() const { return m_thread.joinable(); }
    // Whether a pass has completed and none is wanted or running.
    bool ready() const;
    // Waits until the worker has nothing to do (for tests and the benchmark).
    void waitUntilIdle();

    // The slots whose folded text holds the folded query: those of `active` first (the window's
    // set, standing for the set shown as `activeFileName`), then every other set by file name, in slot
    // order; at most `limit`. An empty (or wholly folded away) query finds nothing.
    std::vector<FindHit> find(const QString& query, const IndexedSet* active, const QString& activeFileName,
                              int limit) const;

    // How many sets the index holds now, and how many files it has read since it was made.
    int setCount() const;
    int filesRead() const { return m_filesRead; }

private:
    using Snapshot = std::vector<std::shared_ptr<const IndexedSet>>;
    void run();
    void pass();
    void publish(bool last);

    const QString m_folder;
    std::function<void()> m_updated;
    QObject m_context; // where `updated` runs; pending calls end with it

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    bool m_wanted = false;
    bool m_busy = false;
    bool m_stop = false;
    bool m_passDone = false;
    std::atomic<int> m_filesRead{0};
    std::shared_ptr<const Snapshot> m_snapshot = std::make_shared<Snapshot>();

    // The last search that went through every set: its folded query, the index it searched and
    // the sets that held it. The searching thread's own.
    struct Narrowing {
        std::string query;
        std::shared_ptr<const Snapshot> snapshot;
        std::vector<const IndexedSet*> sets;
    };
    mutable Narrowing m_narrow;

    // The worker's own.
    std::map<QString, std::shared_ptr<const IndexedSet>> m_sets;

    std::thread m_thread; // last: ends before the rest goes
};
