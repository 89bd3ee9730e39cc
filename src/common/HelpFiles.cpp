/*
 * Copies the help guides that are missing from the help folder out of the carried folder, and
 * returns the paths written.
 */
#include "common/HelpFiles.h"

#include "common/UnicodeTextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QStringList HelpFileNames()
{
    return {QStringLiteral("Help.pdf"), QStringLiteral("Hilfe.pdf")};
}

QString CarriedHelpFolder()
{
    return QStringLiteral(":/help");
}

QStringList WriteMissingHelpFiles(const QString& helpFolder, const QString& carriedFolder)
{
    QStringList written;
    for (const QString& name : HelpFileNames()) {
        const QString target = QDir(helpFolder).filePath(name);
        const QFileInfo existing(target);
        // exists() follows links, so a link whose target is gone needs isSymLink() to count as
        // present and be left alone.
        if (existing.exists() || existing.isSymLink())
            continue;
        QFile carried(QDir(carriedFolder).filePath(name));
        if (!carried.open(QIODevice::ReadOnly))
            continue; // a build without the guides: nothing to hand out
        const QByteArray bytes = carried.readAll();
        if (replaceFileSafely(target, bytes).ok)
            written << target;
    }
    return written;
}
