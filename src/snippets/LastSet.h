#pragma once

#include <QString>
#include <QStringList>

struct AppFolders;

// The set used last is kept in the settings file by its name in the snippet folder, the way the
// commands box names sets. The file is the user's to edit, so the name is checked before it is
// opened: it must name one of the sets found in that folder.

// The kept name when it is a plain file name (no folder part, no "." or "..", no drive, no line
// break) among `found` (the snippet folder's sets); an empty string for anything else, which the
// caller ignores.
QString CheckedLastSetName(const QString& kept, const QStringList& found);

// Whether the kept name is one to try at all: not empty and a plain file name. A name that passes
// here but is no set found now names a set that is missing.
bool PlainSetName(const QString& kept);

// The name to keep for the active set: its file name when it lies in the snippet folder and is
// not the default set; empty otherwise (the default set opens without being named).
QString LastSetNameFor(const QString& activeFilePath, const AppFolders& folders);
