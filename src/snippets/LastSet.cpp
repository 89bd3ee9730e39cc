/*
 * Reduces the active set's path to a bare file name worth keeping, and vets a kept name before
 * use, with one shared test of what counts as plain.
 */
#include "snippets/LastSet.h"

#include "common/AppFolders.h"

#include <QDir>
#include <QFileInfo>

bool PlainSetName(const QString& kept)
{
    if (kept.isEmpty() || kept == QLatin1String(".") || kept == QLatin1String(".."))
        return false;
    // Either separator on either system: a name written on Windows is read on Linux too.
    for (const QChar c : kept) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

QString CheckedLastSetName(const QString& kept, const QStringList& found)
{
    // The match against the found sets is exact and case-sensitive.
    if (!PlainSetName(kept) || !found.contains(kept))
        return {};
    return kept;
}

QString LastSetNameFor(const QString& activeFilePath, const AppFolders& folders)
{
    // Cleaning both sides of each comparison keeps doubled separators or "./" parts from making
    // equal paths look different.
    const QString active = QDir::cleanPath(activeFilePath);
    if (active.isEmpty() || active == QDir::cleanPath(folders.defaultSnippetFile()))
        return {};
    const QFileInfo info(active);
    if (QDir::cleanPath(info.path()) != QDir::cleanPath(folders.snippetFolder()))
        return {};
    const QString name = info.fileName();
    return PlainSetName(name) ? name : QString();
}
