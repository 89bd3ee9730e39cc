#pragma once

#include "common/UnicodeTextFile.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

class Reporter;
struct SnippetSet;

// The snippet file's bytes, as WriteSnippetFile writes them, in one buffer. In the standard format
// (TextFileFormat{}): FF FE, then for slots 1 to 51 "#NN: " + slot text + line end, in UTF-16LE
// with every LF (inside the text and at the entry's end) as CR LF; a CR stays. Another format
// changes the encoding, the mark and the line end (LF alone). The entries past slot 51 follow,
// as read, with their line ends made the format's when they differ.
QByteArray SnippetFileBytes(const SnippetSet& set, const TextFileFormat& format = TextFileFormat{});

// The format a save of the set writes: the one its file came in, unless that cannot hold the
// texts as they are now (a character Windows-1252 lacks, a lone surrogate or a NUL in UTF-8
// without a mark: then the standard format; a CR before a line end in a file with LF line ends:
// then CR LF line ends).
TextFileFormat SnippetFileFormatFor(const SnippetSet& set);

// Splits decoded file text into entries and stores entry k in slot k for k up to 51: CR LF
// folded to LF, a line starting with "#" opens an entry (its first five characters dropped),
// text before the first entry dropped, trailing LFs of each entry removed. Slots past the
// count found keep their text. Answers the number of entry lines, also those past 51.
int ParseSnippetEntries(QStringView text, SnippetSet& set);

// Writes slots 1 to 51 (and the entries past them) to the file in the format, replacing it
// safely; the bytes are made and written a buffer at a time, so even a huge set needs no full
// copy in memory. A failure (at the open or later) is reported with FileOpenError and its error
// number, leaves the old file and answers false. Changes no slot, neither SnippetsModified nor
// LastReadCount. A new set's file is written in the standard format.
bool WriteSnippetFile(const SnippetSet& set, Reporter& reporter, const QString& path,
                      const TextFileFormat& format = TextFileFormat{});

// The largest snippet file read: far beyond any real set, and still a size the memory of a
// desktop holds. A larger file is refused whole (EFBIG).
constexpr qint64 MaxSnippetFileBytes = qint64(512) << 20;

// Reads the file into slots 1..found (at most 51) and answers the number of entry lines
// found; 0 when it cannot be read (reported, LastReadCount kept, DiskContent Unread).
// Encoding: a byte-order mark decides (FF FE UTF-16LE, FE FF UTF-16BE, EF BB BF UTF-8);
// without one the file is UTF-16LE when its first 4 KiB hold a NUL byte, else UTF-8 when all
// of it is valid UTF-8, else Windows-1252. The file is read a buffer at a time straight into
// the slots: no whole copy of it is held.
int ReadSnippetFile(SnippetSet& set, Reporter& reporter, const QString& path);

// The read half without reporting, for callers that decide themselves what a failure means:
// on success fills the slots and sets LastReadCount, found, DiskContent and DiskStamp (the
// file as opened); on failure changes nothing. A file above MaxSnippetFileBytes fails with EFBIG.
FileResult ReadSnippetFileQuietly(SnippetSet& set, const QString& path, int& found);

// Reports a failed read: a file too large with its size, any other failure with its error number.
void ReportSnippetReadError(Reporter& reporter, const QString& path, int error);
