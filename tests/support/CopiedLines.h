#pragma once

#include <QRegularExpression>
#include <QStringList>

// The information lines other than the "copied #NN" line each delivery adds, for tests of what
// else a delivery says (the copied line itself is tried in test_copied_and_tray).
inline QStringList otherThanCopied(const QStringList& lines)
{
    static const QRegularExpression copied(QStringLiteral("^(copied|kopiert) #\\d\\d: "));
    QStringList others;
    for (const QString& line : lines) {
        if (!copied.match(line).hasMatch())
            others << line;
    }
    return others;
}

// How many "copied #NN" lines there are.
inline qsizetype copiedLines(const QStringList& lines)
{
    return lines.size() - otherThanCopied(lines).size();
}
