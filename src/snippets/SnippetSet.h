#pragma once

#include "common/UnicodeTextFile.h"

#include <QString>
#include <array>

constexpr int SlotCount = 51;

// What the last read found in the set's file.
enum class SetFileContent {
    Entries,   // at least one entry
    Empty,     // nothing but blanks and line ends
    NoEntries, // text, but not a single entry line: not a snippet file, never written back unasked
    Unread,    // the file could not be read
};

// The 51 snippet slots (index 0 is the fixed text "0") and the active file.
struct SnippetSet {
    SnippetSet();

    std::array<QString, SlotCount + 1> SnippetSlots;
    QString ActiveFilePath;
    QString ActiveFileName;
    bool SnippetsModified = false;
    int LastReadCount = 0;

    // The file as the program last read or wrote it: its slots (past the entries found,
    // "empty"), its stamp then and what the read found. Slot texts are shared with
    // SnippetSlots until one is changed, so this costs only what was changed in the window.
    std::array<QString, SlotCount + 1> DiskSlots;
    FileStamp DiskStamp;
    // How the file came in (encoding, mark, line ends): a save of the set writes it back that way.
    TextFileFormat DiskFormat;
    // The entries past slot 51, exactly as read from the "#" of entry 52 on (line ends as in the
    // file): the window has no room for them, and a save writes them back after slot 51.
    QString EntriesPastLastSlot;
    SetFileContent DiskContent = SetFileContent::Empty; // nothing read yet

    const QString& slot(int n) const { return SnippetSlots.at(size_t(n)); }
    void setSlot(int n, const QString& text) { SnippetSlots.at(size_t(n)) = text; }

    // A slot (0 to 51) is empty when its text begins with "empty" (case-sensitive); "Empty",
    // " empty" and the empty text are occupied.
    bool IsEmptySlot(int n) const;
    // Lowest empty slot; 51 when none is empty.
    int FirstEmptySlot() const;
    // Highest occupied slot; 51 when every slot is empty.
    int LastOccupiedSlot() const;
    // Whether a slot differs from the file as last read or written.
    bool ChangedInWindow() const;
    // Notes that the slots were just written to the file in this format, which now has this stamp.
    void RecordWritten(const FileStamp& stamp, const TextFileFormat& format);

    // Completes a load: when LastReadCount is below 51, slots LastReadCount + 1 to 51 become
    // "empty" and SnippetsModified is set (51 or more entries change neither), unless the file
    // could not be read or holds text without any entry: such a file is never counted as
    // changed, so nothing writes over it unasked. The slots become the file's DiskSlots. ActiveFileName
    // becomes the part of ActiveFilePath after its first "/_SnippetFiles/" (the platform's
    // separator), as the system shows the name (displayFileName); a path without it is taken
    // whole.
    void FinishLoading();
};

// The text with every line end (CR LF or LF) as CR LF, or as LF.
QString withLineEnds(QString text, bool crlf);

inline const QString EmptyMarker = QStringLiteral("empty");
