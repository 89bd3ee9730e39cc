#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

class Reporter;
struct TextTables;

// The length of one tick of the program's timer, in milliseconds.
constexpr int TickMilliseconds = 500;
// How long a number entry waits, in ticks, from its start and again from its first digit.
constexpr int DefaultAltGrDelayTicks = 99;
constexpr int DefaultWindowEntryDelayTicks = 50;

// The values the settings file carries between runs (the language lives in TextTables).
struct Settings {
    QPoint SavedStartPosition{0, 0};
    bool AltGrOption = false;
    bool TopmostOption = true;
    int AltGrDelayTicks = DefaultAltGrDelayTicks;
    int WindowEntryDelayTicks = DefaultWindowEntryDelayTicks;
    // The desktop's token for the permission to send the paste keys in a Wayland session (its
    // remote-desktop portal), so the user is asked once; empty: none kept.
    QString PastePermissionToken;
    // After a paste into another program, the clipboard and the PRIMARY selection get back what
    // they held before, once the editor has fetched the snippet.
    bool RestoreClipboard = false;
    // The next start opens the set that was active at the close (LastSet), rather than the
    // default set.
    bool ReopenLastSet = true;
    // The set active at the last close, as the commands box names it (a file name in the snippet
    // folder); empty for the default set. Read from a file, so checked before it is opened.
    QString LastSet;
    // Closing the window leaves the program running in the tray (where the desktop has one).
    bool KeepInTray = false;
    // Lines of the file the program does not know (a newer version's, a user's notes), in
    // their order: written back after the program's own, so nothing of the file is lost.
    QStringList OtherLines;
};

// Reads the settings file into InterfaceLanguage and the settings. The encoding is told as for
// snippet files (a byte-order mark; without one UTF-16LE when NUL bytes show, else UTF-8, else
// Windows-1252); CR LF and a lone LF end a line.
// Keys ("Language = ", "StartPosition = ", "AltGr = ", "Topmost = ") count only at column 0 and
// case-sensitively; values are stripped of blank, tab, CR, LF, VT and FF at both ends; the last
// line of a key wins and any other line that is not blank goes to OtherLines. Language: "English" exactly,
// else "German". StartPosition: split at the first comma (none: line ignored), each side read as an optional
// sign and digits (no digit gives 0), clamped to 32 bits. An option is off only for "False".
// Two optional keys, "AltGrDelay = " and "WindowEntryDelay = ", give the entry delays in seconds
// (a decimal number with "." as its point, such as 2 or 1.5): rounded up to whole ticks, at
// least one tick, at most a day; a value that is no such number, or is negative, is ignored.
// "PastePermission = " keeps the desktop's token for the paste keys' permission, as it was given.
// "RestoreClipboard = " is on for "True" only (it is off by default).
// "ReopenLastSet = " is off for "False" only; "LastSet = " keeps a set's name as written;
// "KeepInTray = " is on for "True" only.
// A file that cannot be opened is reported through LimitedMessageBox (FileOpenError with the
// error number) and changes nothing.
void ReadSettings(Settings& settings, TextTables& texts, Reporter& reporter, const QString& path);

// The four lines as WriteSettings writes them, each ended by LF; position from the save rectangle.
// A delay that differs from its default follows as a fifth or sixth line, in seconds, then the
// paste permission's token when there is one, "RestoreClipboard = True" when on,
// "ReopenLastSet = False" when off, "LastSet = <name>" when a set other than the default one was
// active, "KeepInTray = True" when on; then the other lines read from the file. A file of
// default values therefore holds exactly the four lines.
QString SettingsText(const Settings& settings, const TextTables& texts, QPoint position);

// Writes the settings file safely; false when it failed, which is reported and leaves the old
// file as it was.
bool WriteSettings(const Settings& settings, const TextTables& texts, Reporter& reporter, const QString& path,
                   QPoint position);

// Writes one text as a whole file: FF FE, UTF-16LE, every LF as CR LF, replaced safely.
// A failure is reported with FileOpenError and its error number and leaves the old file.
bool WriteWholeTextFile(Reporter& reporter, const QString& path, const QString& text);
