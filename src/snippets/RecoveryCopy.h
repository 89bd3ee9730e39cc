#pragma once

#include "snippets/SnippetSet.h"

#include <QDateTime>
#include <QString>

class Clock;
class Reporter;
class SnippetFiles;
class SnippetList;
struct AppFolders;
struct TextTables;

// A copy of the window's unsaved changes beside the settings, so that a session that ends without
// the close question (a logout, SIGTERM, a crash) loses nothing. It is written shortly after each
// change, removed once the window holds no unsaved change (the set was saved, or another set was
// loaded) or the user answered the close question, and offered back at the next start. The set's
// own file is never written here.
//
// The copy is a snippet file ("_Settings/Unsaved changes.txt") whose first lines, before the
// entries, name the set and the time of the change:
//   Set = <the set's path, percent-encoded>
//   Changed = <local time, yyyy-MM-ddTHH:mm:ss>
class RecoveryCopy {
public:
    RecoveryCopy(const AppFolders& folders, SnippetList& list, SnippetFiles& files, Reporter& reporter,
                 const TextTables& texts, const Clock& clock)
        : m_folders(folders), m_list(list), m_files(files), m_reporter(reporter), m_texts(texts),
          m_clock(clock)
    {
    }

    // "_Settings/Unsaved changes.txt" below the application folder.
    QString path() const;

    // Brings the copy up to date with the window: written (safely) when the window's slots differ
    // from the set's file and from what the copy holds, removed when they equal the file. Cheap
    // when nothing changed, so the program's tick calls it. Answers false when a write failed.
    bool Update();

    // The close question was answered (or there was none): whatever the window held is either
    // saved or given up by the user, so the copy goes.
    void Discard();

    // At start-up, once the active set is shown: a copy left by an earlier run is offered back
    // ("Changes to <name> from <time> were not saved: restore them?"). Yes shows the copy's slots
    // in the window as unsaved changes of its set (loading that set first when another one is
    // active); No removes the copy. A copy that cannot be read is left as it is.
    void OfferAtStart();

private:
    SnippetSet& model();
    QByteArray copyBytes(const QDateTime& changed) const;
    void remove();

    const AppFolders& m_folders;
    SnippetList& m_list;
    SnippetFiles& m_files;
    Reporter& m_reporter;
    const TextTables& m_texts;
    const Clock& m_clock;
    // What the copy on disk holds (none when m_held is false); m_tried: this version was tried.
    bool m_held = false;
    bool m_tried = false;
    QString m_heldPath;
    std::array<QString, SlotCount + 1> m_heldSlots;
};
