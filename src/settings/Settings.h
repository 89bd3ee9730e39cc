#pragma once

#include <QPoint>
#include <QString>

class Program;

// The values the settings file carries between runs (the language lives in TextTables).
struct Settings {
    QPoint SavedStartPosition{0, 0};
    bool AltGrOption = false;
    bool TopmostOption = true;
};

// Reads the settings file: language, start position and both options. Keys count only at
// column 0; values are stripped of white space; the last line of a key wins. A file that
// cannot be opened is reported through LimitedMessageBox and changes nothing.
void ReadSettings(Program& program, const QString& path);

// The four lines as WriteSettings writes them; position from the save rectangle.
QString SettingsText(const Program& program, QPoint position);

// Writes the settings file safely; a failure is reported and leaves the old file.
bool WriteSettings(Program& program, QPoint position);

// Writes one text as a whole file: FF FE, UTF-16LE, every LF as CR LF, replaced safely.
// A failure is reported with FileOpenError and its error number.
bool WriteWholeTextFile(Program& program, const QString& path, const QString& text);
