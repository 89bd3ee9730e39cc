#pragma once

#include "snippets/SnippetIndex.h"

#include <QString>
#include <QStringList>

#include <vector>

class CommandsBox;
class Delivery;
class FileWatchService;
class Reporter;
class SnippetFiles;
class SnippetList;
struct AppFolders;
struct TextTables;

// Where the hits show (the window's list over the snippet list).
class FindView {
public:
    virtual ~FindView() = default;
    // The hits as lines; an empty query shows the snippet list again.
    virtual void showHits(const QStringList& lines, bool queryEmpty) = 0;
};

// The find field: every slot of every set of the snippet folder that holds what the user typed,
// found case- and accent-insensitively as they type, the active set (as the window holds it,
// unsaved changes included) first; a hit delivered as its slot's arrow button delivers.
class FindBox {
public:
    // At most this many hits show: a query of a letter or two finds more than anyone reads.
    static constexpr int MaxHits = 500;

    FindBox(const AppFolders& folders, SnippetList& list, SnippetFiles& files, Delivery& delivery,
            CommandsBox& commands, Reporter& reporter, const TextTables& texts, FileWatchService& watch);

    void attach(FindView* view) { m_view = view; }
    SnippetIndex& index() { return m_index; }

    // Gets the index ready: the first time the sets are read, later only the changed ones.
    void Prepare();
    // The field's text changed: the hits for it (none, and the snippet list again, when empty).
    void FindTextChanged(const QString& text);
    // Finds the field's text again (after a set was read or changed).
    void Refind();
    // The hits shown now, as lines "set · #NN: first line".
    QStringList HitLines() const;
    const std::vector<FindHit>& hits() const { return m_hits; }
    // Delivers hit `row` as the arrow button delivers its slot; for a hit in another set then asks
    // whether to switch to that set, and switches as the commands box does. Answers whether the
    // clipboard took the text.
    bool DeliverHit(int row);
    // Escape: the field is empty again and the snippet list shows.
    void Clear();
    const QString& query() const { return m_query; }

private:
    void folderChanged();

    const AppFolders& m_folders;
    SnippetList& m_list;
    SnippetFiles& m_files;
    Delivery& m_delivery;
    CommandsBox& m_commands;
    Reporter& m_reporter;
    const TextTables& m_texts;
    FileWatchService& m_watch;
    FindView* m_view = nullptr;
    FoldedActiveSet m_active;
    QString m_query;
    std::vector<FindHit> m_hits;
    quint64 m_changesSeen = 0;
    SnippetIndex m_index; // last: its worker ends before the rest goes
};

// A hit's line: "set · #NN: first line".
QString FindHitLine(const FindHit& hit);
