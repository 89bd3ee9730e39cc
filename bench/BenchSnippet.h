#pragma once

#include <QString>

// A snippet of exactly `units` UTF-16 units for the benchmarks: lines of about 70 units with
// umlauts, TABs, a placeholder and now and then a lone CR. The last unit is never a line end,
// so the text reads back unchanged.
inline QString makeSnippet(int n, qsizetype units)
{
    static const QString lines[] = {
        QStringLiteral("Sehr geehrte Damen und Herren,\tbezüglich Ihrer Anfrage vom @@d.m.yyyy@@\n"),
        QStringLiteral(
            "teilen wir Ihnen mit, dass die Lieferung in Kürze erfolgt. Grüße\r aus Musterstadt\n"),
        QStringLiteral("Line with plain ASCII text only, a number 1234567890 and some more words.\n"),
    };
    QString text;
    text.reserve(units);
    text += QStringLiteral("Snippet %1: ").arg(n);
    for (int i = 0; text.size() < units; ++i)
        text += lines[i % 3];
    text.truncate(units);
    text[units - 1] = QLatin1Char('.');
    return text;
}
