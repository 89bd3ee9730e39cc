#pragma once

#include <QString>
#include <QStringList>

// The user guides the program carries: "Help.pdf" (English) and "Hilfe.pdf" (German).
QStringList HelpFileNames();

// Where the program binary carries its copies of the guides (a resource folder).
QString CarriedHelpFolder();

// Writes each guide of carriedFolder that is missing from helpFolder, safely (temp file beside
// it, flushed, renamed). A name that is already taken, by a file, a folder or a link (even a
// dangling one), is left alone: a user's own file is never replaced. Failures are not reported;
// opening a guide that could not be written reports its absence then. Returns the paths written.
QStringList WriteMissingHelpFiles(const QString& helpFolder, const QString& carriedFolder = CarriedHelpFolder());
