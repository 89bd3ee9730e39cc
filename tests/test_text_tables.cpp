/*
 * Checks the English and German interface texts and the switching between them. EnglishTables()
 * and GermanTables() give the two fixed sets, while a TextTables object holds the active set and
 * the InterfaceLanguage string that selects it. ApplyLanguage brings the active tables in line
 * with that string; ToggleLanguage changes string and tables in one call. The last test goes
 * through a FakeProgram to see that composed error texts follow the active language as well.
 */
#include "program/fake/FakeProgram.h"
#include "texts/TextTables.h"

#include <QtTest>

namespace {

// A text with all of a table's entries, for comparing whole tables at once.
QString joined(const QStringList& table)
{
    // The bar keeps the entry boundaries in the result: "up" and "down" give "up|down", so a word
    // that slips into the neighbouring entry still shows as a difference.
    return table.join(QLatin1Char('|'));
}

} // namespace

// The tests that change the language build their own TextTables or FakeProgram, so no switch leaks
// into the next test and the slots do not depend on their order.
class TestTextTables : public QObject {
    Q_OBJECT
private slots:
    void tableLengths();
    void englishTexts();
    void germanTexts();
    void captions();
    void separators();
    void activeTablesAreEnglishBeforeApplied();
    void applyLanguage_data();
    void applyLanguage();
    void toggleTwiceRestoresEnglish();
    void toggleFromAnythingElseGivesEnglish();
    void errorTextIsPlainConcatenation();
};

void TestTextTables::tableLengths()
{
    // Both languages must have equal table sizes, because the same enum value or position picks
    // the entry in either set.
    for (const TextTableSet* set : {&EnglishTables(), &GermanTables()}) {
        QCOMPARE(set->MessageTable.size(), MessageTableSize);
        QCOMPARE(set->CommandTable.size(), CommandTableSize);
        QCOMPARE(set->ToolTipTable.size(), ToolTipTableSize);
        QCOMPARE(set->CaptionTable.size(), CaptionTableSize);
        QCOMPARE(set->NoticeTable.size(), NoticeTableSize);
        QCOMPARE(set->LabelTable.size(), LabelTableSize);
    }
    // The loop above would still pass if a table and its constant grew together. These literal
    // numbers make such a change fail here, so it has to be made on purpose.
    QCOMPARE(MessageTableSize, 12);
    QCOMPARE(CommandTableSize, 11);
    QCOMPARE(ToolTipTableSize, 15);
    QCOMPARE(CaptionTableSize, 8);
}

void TestTextTables::englishTexts()
{
    const TextTableSet& en = EnglishTables();
    // The enum value is used directly as the table index, so the order of the enum and the order
    // of the rows must stay the same. The space at the end is part of the text, because the file
    // name is appended without a separator.
    QCOMPARE(en.MessageTable.at(int(Msg::FileOpenError)),
             QStringLiteral("Error in file opening. File name: "));
    QCOMPARE(en.MessageTable.at(int(Msg::WindowsErrorCode)), QStringLiteral(". Windows error code: "));
    // This is the second half of a sentence and starts with a space: it follows the upper limit,
    // as in "from 1 to 51 are allowed", and the number typed comes after it.
    QCOMPARE(en.MessageTable.at(int(Msg::WrongInputTail)),
             QStringLiteral(" are allowed. The input number was : "));
    QCOMPARE(en.MessageTable.at(int(Msg::SeparatorSelected)),
             QStringLiteral("You have selected a non-executable separator line. Plase select a command."));
    QCOMPARE(en.MessageTable.at(int(Msg::AltGrRecognized)),
             QStringLiteral("AltGr button pressing recognized: "));
    QCOMPARE(en.CommandTable.at(int(Cmd::OpenHelpPdf)), QStringLiteral("Open Help.pdf"));
    QCOMPARE(en.CommandTable.at(int(Cmd::OpenSnippetFilesFolder)),
             QStringLiteral("Open _SnippetFiles Sub-Directory in File Explorer"));
    QCOMPARE(en.CommandTable.at(int(Cmd::LoadSnippetFilePrefix)), QStringLiteral("Load Snippet File: "));
    // Tool tips are addressed by plain position, counted from 0, so index 0 speaks of snippet no.
    // 1. Index 14, checked below, is the last of the 15.
    QCOMPARE(en.ToolTipTable.at(0), QStringLiteral("Copies snippet no. 1 to the Windows clipboard"));
    QCOMPARE(en.ToolTipTable.at(6),
             QStringLiteral("Insertes the clipboard content into the first empty position "
                            "or position 51, if all positions are occupied"));
    QCOMPARE(en.ToolTipTable.at(14),
             QStringLiteral("Takes control when AltGr (Alt Control) button is pressed and checked"));
}

void TestTextTables::germanTexts()
{
    const TextTableSet& de = GermanTables();
    QCOMPARE(de.MessageTable.at(int(Msg::AltGrRecognized)),
             QStringLiteral("Drücken des AltGr Buttons erkannt: "));
    QCOMPARE(de.MessageTable.at(int(Msg::StartXCorrected)),
             QStringLiteral("Die gepeicherte x Startposition des Quillbox Fensters war nicht plausibel und "
                            "wurde korrigiert."));
    QCOMPARE(de.MessageTable.at(int(Msg::FileModifiedQuestion)),
             QStringLiteral(" wurde geändert. Möchten Sie die Änderungen speichern?"));
    QCOMPARE(de.MessageTable.at(int(Msg::FileOpenError)),
             QStringLiteral("Fehler beim Öffnen der Datei. Dateiname: "));
    QCOMPARE(de.MessageTable.at(int(Msg::WrongInputTail)),
             QStringLiteral(" erlaubt. Die eingegebene Zahl war: "));
    QCOMPARE(de.CommandTable.at(int(Cmd::OpenHilfePdf)), QStringLiteral("Öffne Hilfe.pdf"));
    QCOMPARE(de.CommandTable.at(int(Cmd::RereadSnippetFiles)),
             QStringLiteral("Lese die vorhandenen Textausschnitt Dateien erneut ein"));
    QCOMPARE(de.ToolTipTable.at(12), QStringLiteral("Löscht den Inhalt der List-box 2 (Information Output)"));
    QCOMPARE(de.ToolTipTable.at(14), QStringLiteral("Übernimmt die Kontrolle, wenn der AltGr Button (Alt "
                                                    "Steuerung) gedrückt wird und das Häkchen gesetzt ist"));
    // Non-ASCII letters are single characters, not UTF-8 bytes read as Latin-1.
    QCOMPARE(de.CommandTable.at(int(Cmd::OpenHelpPdf)).at(0), QChar(0x00D6));
    // "Öffne" has 5 letters, then come a blank and the 8 characters of "Help.pdf", together 14.
    // Read byte by byte, the Ö would count twice and give 15.
    QCOMPARE(de.CommandTable.at(int(Cmd::OpenHelpPdf)).size(), 14);
}

void TestTextTables::captions()
{
    // The whole row is compared in order, because callers ask for captions by position: caption(7)
    // is the "E/D" or "D/E" entry that later tests use to tell the active language.
    QCOMPARE(joined(EnglishTables().CaptionTable),
             QStringLiteral("up|down|insert|repl|save|Sel>>|ClearLB|E/D"));
    QCOMPARE(joined(GermanTables().CaptionTable), QStringLiteral("auf|ab|einfn|ersn|sprn|Sel>>|LschLB|D/E"));
}

void TestTextTables::separators()
{
    const QString hyphens(100, QLatin1Char('-'));
    for (const TextTableSet* set : {&EnglishTables(), &GermanTables()}) {
        QCOMPARE(set->CommandTable.at(int(Cmd::CommandSeparator)), hyphens);
        QCOMPARE(set->CommandTable.at(int(Cmd::CommandSeparator2)), hyphens);
        // The count proves that the two separators are the only such lines in the table. A third
        // one would have no enum value to recognise it by.
        QCOMPARE(set->CommandTable.count(hyphens), 2);
    }
    // The positions are fixed as numbers too, so a command inserted ahead of a separator is
    // noticed here.
    QCOMPARE(int(Cmd::CommandSeparator), 2);
    QCOMPARE(int(Cmd::CommandSeparator2), 8);
}

void TestTextTables::activeTablesAreEnglishBeforeApplied()
{
    // An error box can come before the language is applied (a file error at start-up).
    TextTables texts;
    QCOMPARE(texts.InterfaceLanguage, QStringLiteral("English"));
    QCOMPARE(texts.message(Msg::FileOpenError), QStringLiteral("Error in file opening. File name: "));
    QCOMPARE(joined(texts.active.MessageTable), joined(EnglishTables().MessageTable));
    QCOMPARE(joined(texts.active.CommandTable), joined(EnglishTables().CommandTable));
    QCOMPARE(joined(texts.active.ToolTipTable), joined(EnglishTables().ToolTipTable));
    QCOMPARE(joined(texts.active.CaptionTable), joined(EnglishTables().CaptionTable));
    // Applying the default language must leave the English texts in place.
    texts.ApplyLanguage();
    QCOMPARE(texts.message(Msg::FoundSnippetFiles), QStringLiteral("Found Snippet Files: "));
}

void TestTextTables::applyLanguage_data()
{
    // QFETCH finds the columns by name and type, so both must match those in applyLanguage().
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("english");
    // Only the exact word "English" selects English. Another letter case, a blank at the end or an
    // empty string selects German.
    QTest::newRow("English") << "English" << true;
    QTest::newRow("German") << "German" << false;
    QTest::newRow("lower-case english") << "english" << false;
    QTest::newRow("English with blank") << "English " << false;
    QTest::newRow("empty") << "" << false;
}

void TestTextTables::applyLanguage()
{
    QFETCH(QString, language);
    QFETCH(bool, english);
    TextTables texts;
    // The string is set first, since ApplyLanguage reads it to choose the tables.
    texts.InterfaceLanguage = language;
    texts.ApplyLanguage();
    const TextTableSet& expected = english ? EnglishTables() : GermanTables();
    QCOMPARE(joined(texts.active.MessageTable), joined(expected.MessageTable));
    QCOMPARE(joined(texts.active.CommandTable), joined(expected.CommandTable));
    QCOMPARE(joined(texts.active.ToolTipTable), joined(expected.ToolTipTable));
    QCOMPARE(joined(texts.active.CaptionTable), joined(expected.CaptionTable));
    // The string is not normalised: "english" selects the German tables and still reads "english"
    // afterwards.
    QCOMPARE(texts.InterfaceLanguage, language);
}

void TestTextTables::toggleTwiceRestoresEnglish()
{
    TextTables texts;
    texts.ApplyLanguage();
    QCOMPARE(texts.caption(7), QStringLiteral("E/D"));

    // No ApplyLanguage is needed after a toggle; the tables have already changed when it returns.
    texts.ToggleLanguage();
    QCOMPARE(texts.InterfaceLanguage, QStringLiteral("German"));
    QCOMPARE(joined(texts.active.CaptionTable), QStringLiteral("auf|ab|einfn|ersn|sprn|Sel>>|LschLB|D/E"));
    QCOMPARE(texts.command(Cmd::OpenHelpPdf), QStringLiteral("Öffne Help.pdf"));
    QCOMPARE(texts.toolTip(10), GermanTables().ToolTipTable.at(10));
    QCOMPARE(
        texts.message(Msg::SeparatorSelected),
        QStringLiteral("Sie haben eine nicht ausführbare Separatorzeile ausgewählt. Bitte wählen Sie einen "
                       "Befehl."));

    texts.ToggleLanguage();
    QCOMPARE(texts.InterfaceLanguage, QStringLiteral("English"));
    QCOMPARE(joined(texts.active.CaptionTable), QStringLiteral("up|down|insert|repl|save|Sel>>|ClearLB|E/D"));
    QCOMPARE(joined(texts.active.MessageTable), joined(EnglishTables().MessageTable));
    QCOMPARE(joined(texts.active.ToolTipTable), joined(EnglishTables().ToolTipTable));
    QCOMPARE(joined(texts.active.CommandTable), joined(EnglishTables().CommandTable));
}

void TestTextTables::toggleFromAnythingElseGivesEnglish()
{
    TextTables texts;
    // "Deutsch" is not a name the toggle itself writes. It selects German like any unknown word,
    // and the toggle then goes to English, not to "German".
    texts.InterfaceLanguage = QStringLiteral("Deutsch");
    texts.ApplyLanguage();
    QCOMPARE(texts.caption(7), QStringLiteral("D/E"));
    texts.ToggleLanguage();
    QCOMPARE(texts.InterfaceLanguage, QStringLiteral("English"));
    QCOMPARE(texts.caption(7), QStringLiteral("E/D"));
}

void TestTextTables::errorTextIsPlainConcatenation()
{
    FakeProgram fake;
    // The parts are simply put in a row: the opening text, the path, ". Windows error code: " and
    // the number in decimal. Blanks and the full stop come from the table entries.
    QCOMPARE(fake.parts.reporter.FileOpenErrorText(QStringLiteral("/a/b.txt"), 13),
             QStringLiteral("Error in file opening. File name: /a/b.txt. Windows error code: 13"));
    // The reporter must look up its texts at the time of the call, so a switch made after it was
    // built shows in the next message.
    fake.parts.texts.ToggleLanguage();
    QCOMPARE(fake.parts.reporter.FileOpenErrorText(QStringLiteral("/a/b.txt"), 2),
             QStringLiteral("Fehler beim Öffnen der Datei. Dateiname: /a/b.txt. Windows Fehlercode: 2"));
}

QTEST_GUILESS_MAIN(TestTextTables)
#include "test_text_tables.moc"
