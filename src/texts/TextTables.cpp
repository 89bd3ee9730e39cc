/*
 * Holds the interface texts in English and German and switches between the two. Each language has
 * a maker for its messages, commands, tips, captions and notices and a separate list of labels;
 * withLabels joins them, and EnglishTables and GermanTables build the result once and keep it.
 * ApplyLanguage then assigns one of the two sets to `active`. The entries carry no key, so their
 * position alone ties a text to its counterpart in the other language. An entry added, removed or
 * moved in one maker needs the same change at the same place in the other.
 */
#include "texts/TextTables.h"

#include <utility>

namespace {

// The clipboard's refusals are fixed English in both languages, as they always were.
QStringList clipboardRefusals()
{
    // Both makers append these three right after their first eight notices, so they take positions
    // 8 to 10 (counted from 0) in either language. Their order follows the steps of a clipboard
    // write: open, empty, insert. A fourth entry here would move every later notice in both tables
    // by one.
    return {QStringLiteral("Cannot open the clipboard"), QStringLiteral("Cannot empty the clipboard"),
            QStringLiteral("Unable to insert clipboard data")};
}

// Builds every English table except LabelTable, which withLabels adds afterwards. Long texts are
// split into adjacent literals that the compiler joins with nothing in between, so the blank
// between two words has to stand inside one of the pieces, as in "insertion is " followed by
// "prevented.".
TextTableSet makeEnglish()
{
    // The separator lines of the commands box are the same in both languages.
    const QString separator(100, QLatin1Char('-'));
    TextTableSet t;
    // Twelve texts, several of them fragments that are joined with values, which is why some begin
    // or end with a blank. Reporter::FileOpenErrorText shows the pattern: for a file shown as
    // a.txt and error 5 it gives "Error in file opening. File name: a.txt. Windows error code: 5".
    // The full stop after the name belongs to the second fragment, so trimming either one would
    // run the words together.
    t.MessageTable = {
        QStringLiteral("AltGr button pressing recognized: "),
        QStringLiteral("Attention, the Quillbox window covers the editor window. Thus, snippet insertion is "
                       "prevented. Please move one of the two windows accordingly."),
        QStringLiteral("Found Snippet Files: "),
        QStringLiteral("Wrong keyboard input. Only numbers from 1 to "),
        QStringLiteral(" are allowed. The input number was : "),
        QStringLiteral(" was modified. Would you like to save the changes?"),
        QStringLiteral("Error in file opening. File name: "),
        QStringLiteral(". Windows error code: "),
        QStringLiteral("Error in ShellExecute: "),
        QStringLiteral(
            "The saved x start position of the Quillbox window was not plausible and was corrected."),
        QStringLiteral(
            "The saved y start position of the Quillbox window was not plausible and was corrected."),
        QStringLiteral("You have selected a non-executable separator line. Plase select a command."),
    };
    // Eleven entries, and the separators count among them, at positions 2 and 8. Leaving a
    // separator out in one language would move the commands after it to other positions there. The
    // last entry ends in a colon and a blank, so that a name can follow it directly.
    t.CommandTable = {
        QStringLiteral("Open Help.pdf"),
        QStringLiteral("Open Hilfe.pdf"),
        separator,
        QStringLiteral("Open Application Directory in File Explorer"),
        QStringLiteral("Open _Help Sub-Directory in File Explorer"),
        QStringLiteral("Open _Settings Sub-Directory in File Explorer"),
        QStringLiteral("Open _SnippetFiles Sub-Directory in File Explorer"),
        QStringLiteral("Open _UserFiles Sub-Directory in File Explorer"),
        separator,
        QStringLiteral("Read the available Snippet Files again"),
        QStringLiteral("Load Snippet File: "),
    };
    // Fifteen tips. The slot numbers are written out in the text and do not follow SlotCount: the
    // tip that names position 51 matches SnippetSet::FirstEmptySlot, which answers SlotCount when
    // no slot is empty. If the number of slots changes, this text has to be changed by hand in
    // both languages.
    t.ToolTipTable = {
        QStringLiteral("Copies snippet no. 1 to the Windows clipboard"),
        QStringLiteral("Copies snippet no. 25 to the Windows clipboard"),
        QStringLiteral("Copies snippet no. 26 to the Windows clipboard"),
        QStringLiteral("Copies snippet no. 50 to the Windows clipboard"),
        QStringLiteral("Moves the referenced snippet one up"),
        QStringLiteral("Moves the referenced snippet one down"),
        QStringLiteral("Insertes the clipboard content into the first empty position or position 51, if all "
                       "positions are occupied"),
        QStringLiteral("Overwrites the referenced snippet number with the clipboard content"),
        QStringLiteral("Saves the current snippet contents into the active file"),
        QStringLiteral("Stops entries into list-box 2 (information output)"),
        QStringLiteral("Sets the application window to top-most layer of Windows Z-Order, i.e. it will not "
                       "be covered by other windows"),
        QStringLiteral(
            "Copies the selected line within list-box 1 (snippet window) to the Windows clipboard"),
        QStringLiteral("Clears the content of list-box 2 (information output)"),
        QStringLiteral("Toggles the tool-tip language between English and German"),
        QStringLiteral("Takes control when AltGr (Alt Control) button is pressed and checked"),
    };
    // Eight captions in the order up, down, insert, replace, save, copy selection, clear,
    // language. They are kept to a few characters; the longer names of the same actions are among
    // the labels.
    t.CaptionTable = {
        QStringLiteral("up"),   QStringLiteral("down"),  QStringLiteral("insert"),  QStringLiteral("repl"),
        QStringLiteral("save"), QStringLiteral("Sel>>"), QStringLiteral("ClearLB"), QStringLiteral("E/D"),
    };
    // The first eight notices. Values enter through the numbered markers of QString::arg, which
    // replaces the lowest number present, so a translation may place them anywhere in the sentence
    // but must keep the same numbers. If a marker is missing, arg leaves its value out and prints
    // a warning. A percent sign followed by a digit would be taken for a marker, so plain text
    // must not contain one.
    t.NoticeTable = {
        QStringLiteral("The snippet was not pasted: the editor window is gone."),
        QStringLiteral("The snippet was not pasted: the editor window did not come to the front."),
        QStringLiteral("AltGr entry is not available in this session: global keys cannot be read."),
        QStringLiteral(
            "Global keys cannot be read in this session (no X display): AltGr entry is not available."),
        QStringLiteral(
            "Global keys cannot be read in this Wayland session without X access: AltGr entry is not "
            "available."),
        QStringLiteral(
            "Global keys cannot be read in this session (the X display %1 cannot be opened): AltGr "
            "entry is not available."),
        QStringLiteral(
            "Keys cannot be sent to other programs in this session (the X display lacks XTEST): AltGr "
            "entry is not available."),
        QStringLiteral("AltGr entry is not available in this session: global keys cannot be read outside X11 "
                       "(display system: %1)."),
    };
    // This has to follow the assignment above, which replaces the whole list. From here on the
    // notices are appended one by one, so the order of these statements is the order of the table.
    t.NoticeTable += clipboardRefusals();
    // Position 11. Reporter::reportWrite uses such a text for a save that succeeded but whose
    // folderSyncError is not 0: %1 is the file name and %2 the error number. The wording therefore
    // says first that the file was saved, and only then what a power loss could undo.
    t.NoticeTable << QStringLiteral(
        "%1 was saved, but its folder could not be flushed to disk (error %2): should "
        "the computer lose power soon, the previous version may come back.");
    t.NoticeTable << QStringLiteral("The snippet was not pasted: another window has the focus now.");
    // The unit stands in the text, so %2 and %3 are bare numbers that must already be counted in
    // MiB: the size found first, then the largest size allowed.
    t.NoticeTable << QStringLiteral(
        "%1 is %2 MiB, more than a snippet file may be (%3 MiB): it was not read, and nothing was changed.");
    // Reporter::reportWrite adds a line like this for a successful save with savedInPlace set. It
    // is a remark and not an error, so it does not count towards the limit on error boxes.
    t.NoticeTable << QStringLiteral("%1 was saved in place, as its folder takes no new file.");
    // Matches SetFileContent::NoEntries. For such a file SnippetSet::FinishLoading fills the slots
    // with "empty" but leaves SnippetsModified as it was, so the load alone does not mark the set
    // as changed. That is what the promise in this text rests on.
    t.NoticeTable << QStringLiteral("%1 holds no snippet entry (no line begins with \"#\"): it is written "
                                    "only when you save.");
    // This text and the next three cover a file that changes behind the window's back: read again,
    // kept because the window has changes of its own, gone from the disk, and unreadable. In the
    // last three the window keeps its snippets, and the wording has to say so.
    t.NoticeTable << QStringLiteral("%1 was changed on disk and has been read again.");
    t.NoticeTable << QStringLiteral("%1 was changed on disk, and this window has changes of its own: they "
                                    "are kept, and saving asks which version to keep.");
    t.NoticeTable << QStringLiteral(
        "%1 is no longer on disk; this window keeps its snippets, and saving writes them again.");
    t.NoticeTable << QStringLiteral(
        "%1 was changed on disk but cannot be read (error %2); this window keeps its snippets.");
    // A question whose text defines what each button does, as Yes and No alone would not tell
    // which version stays. Reporter::askYesNo answers true on Yes, which here means the window's
    // version. Turning the sentence round without turning the handling of the answer would keep
    // the wrong version.
    t.NoticeTable << QStringLiteral(
        "%1 was changed on disk by another program since this window read or saved it.\n\n"
        "Yes: keep this window's version.\nNo: keep the version on disk.\n\n"
        "The version not kept is saved beside it as a copy, so nothing is lost.");
    // This and the next text are a pair, one for each answer to the question above: after Yes the
    // version on disk is the one put aside, after No the window's. %1 is the name of the copy, not
    // of the set.
    t.NoticeTable << QStringLiteral("The version on disk was kept as a copy: %1");
    t.NoticeTable << QStringLiteral("This window's version was kept as a copy: %1");
    t.NoticeTable << QStringLiteral("%1 cannot be shown: no program for PDF files is installed, and no web "
                                    "browser either.\n\nInstall a PDF viewer (for example the package evince "
                                    "or okular), then choose the guide again.");
    t.NoticeTable << QStringLiteral("The snippet is on the clipboard: press Ctrl+V.");
    // The first of five texts about Wayland sessions, each naming a different way for the paste
    // keys to travel. They do not stand together: a notice about saving comes between the third
    // and the fourth. The table is ordered by position and not by topic, so gathering them would
    // shift the entries between.
    t.NoticeTable << QStringLiteral(
        "Wayland session: Quillbox runs through XWayland. AltGr taps are seen in X11 programs only, and "
        "the paste reaches X11 programs only; native Wayland windows cannot receive the paste.");
    t.NoticeTable << QStringLiteral(
        "Wayland session: quillbox --entry (bound to a key of the desktop) opens the entry window; the "
        "paste keys go through the compositor's virtual keyboard, into native Wayland and X11 programs "
        "alike.");
    t.NoticeTable << QStringLiteral(
        "Wayland session: quillbox --entry (bound to a key of the desktop) opens the entry window; this "
        "desktop lends programs no virtual keyboard, so the paste keys reach X11 programs only: for "
        "native Wayland programs the snippet is on the clipboard: press Ctrl+V.");
    // Reporter::reportWrite adds this kind of line after the error box when a failed write left an
    // inPlaceCopy. %1 is the damaged file and %2 the copy that holds its previous version;
    // swapped, they would send the user to the incomplete file.
    t.NoticeTable << QStringLiteral(
        "%1 could not be saved in place and may be incomplete now; its previous version is kept in %2");
    t.NoticeTable << QStringLiteral(
        "Wayland session: quillbox --entry (bound to a key of the desktop) opens the entry window; the "
        "paste keys go through the desktop's permission for remote input, into native Wayland and X11 "
        "programs alike.");
    // Unlike the case before it, the paste keys are refused here, so the text names both the way
    // out at once (Ctrl+V) and the way to be asked again.
    t.NoticeTable << QStringLiteral(
        "Wayland session: quillbox --entry (bound to a key of the desktop) opens the entry window; the "
        "desktop did not allow Quillbox to send the paste keys, so the snippet is on the clipboard: press "
        "Ctrl+V. To allow it, start Quillbox again and agree to the desktop's question.");
    // The bare name of the shortcut, without a full stop. The next two texts quote it word for
    // word so that the user can find it in the desktop's settings; a new name has to be entered in
    // all three places.
    t.NoticeTable << QStringLiteral("Start snippet entry");
    t.NoticeTable << QStringLiteral(
        "The desktop's shortcut \"Start snippet entry\" (%1) opens the entry window.");
    t.NoticeTable << QStringLiteral(
        "The desktop offers the shortcut \"Start snippet entry\": choose its key in "
        "the desktop's settings for shortcuts, and it opens the entry window.");
    t.NoticeTable << QStringLiteral(
        "The desktop ended Quillbox's permission to send the paste keys: native Wayland programs get the "
        "snippet on the clipboard only (press Ctrl+V). Start Quillbox again to be asked anew.");
    t.NoticeTable << QStringLiteral("No entry started: another program holds the keyboard (an open menu, "
                                    "say). Close it, then tap again.");
    // %2 follows "from" here and "vom" in German, so it has to be a date or time that reads well
    // after both words.
    t.NoticeTable << QStringLiteral("Changes to %1 from %2 were not saved: restore them?");
    t.NoticeTable << QStringLiteral("Restored: %1 (not saved yet)");
    t.NoticeTable << QStringLiteral("Folder: %1");
    // This and the next two answer the command quillbox --entry, so they begin with the command
    // itself: a reader in a terminal sees at once which program speaks. They cover no running
    // copy, none in the folder asked for, and more than one to choose from.
    t.NoticeTable << QStringLiteral(
        "quillbox --entry: Quillbox is not running, so no snippet entry was started. Start Quillbox "
        "first (its \"AltGr\" option need not be on).");
    t.NoticeTable << QStringLiteral(
        "quillbox --entry: Quillbox does not run in %1, so no snippet entry was started. Start it there "
        "first, or leave out --folder to reach the one copy that runs.");
    // %1 lists the folders, while %2 is a single folder put into a command that the user can copy.
    // The quotation marks round %2 belong to the example: they keep a path with blanks together as
    // one argument.
    t.NoticeTable << QStringLiteral(
        "quillbox --entry: Quillbox runs in several folders (%1), so no snippet entry was started. Name "
        "the one with --folder, for example: quillbox --entry --folder \"%2\"");
    // Three values: the folder, the reason in words and the error number, in this order.
    t.NoticeTable << QStringLiteral(
        "The folder %1 cannot be created: %2 (error %3). Snippet sets and settings cannot be saved "
        "there.");
    // For a file of 60 entries the values are the name, 60 and 51: the window has SlotCount slots,
    // and the other 9 entries wait in SnippetSet::EntriesPastLastSlot until a save writes them
    // back. The text tells the user that they are neither shown nor lost.
    t.NoticeTable << QStringLiteral("%1 holds %2 entries, more than the window shows: it shows the first %3, "
                                    "and a save keeps the others in the file as they are.");
    // Empty has the meaning of SnippetSet::IsEmptySlot: the text begins with "empty". A slot whose
    // text has no characters at all counts as occupied there.
    t.NoticeTable << QStringLiteral("Snippet %1 is empty: nothing was handed over.");
    // Another question for Yes or No. %2 stands without a preposition, so it must be a time that
    // can follow "saved" directly.
    t.NoticeTable << QStringLiteral(
        "The last save of %1 did not complete: the file may be incomplete now. Its "
        "previous version, saved %2, was kept. Put the previous version back?");
    t.NoticeTable << QStringLiteral("%1 was put back to its previous version.");
    // The format of a file can thus change with a save. SnippetSet::RecordWritten stores the
    // format it is given in DiskFormat, which is the one later saves go by.
    t.NoticeTable << QStringLiteral(
        "%1 was saved in UTF-16, as its own encoding cannot hold every snippet it "
        "holds now.");
    t.NoticeTable << QStringLiteral(
        "The focus did not go back to your editor, so nothing was pasted. The snippet "
        "is on the clipboard: press Ctrl+V in the editor.");
    t.NoticeTable << QStringLiteral("This desktop keeps no permission for the paste keys: it asks at every "
                                    "start of Quillbox.");
    t.NoticeTable << QStringLiteral("This desktop allowed the paste keys without asking.");
    t.NoticeTable << QStringLiteral(
        "The desktop bound no shortcut to the snippet entry: bind the command quillbox --entry to a key in "
        "the desktop's shortcut settings.");
    t.NoticeTable << QStringLiteral("The snippet comes from the set %1. Switch to that set now?");
    // The "#" is plain text and only %1 is replaced: slot 7 with the text "Regards" gives "copied
    // #7: Regards".
    t.NoticeTable << QStringLiteral("copied #%1: %2");
    // %1 is the set that was wanted and %2 the one opened in its place; exchanged, the sentence
    // would state the opposite.
    t.NoticeTable << QStringLiteral("The set %1 used last cannot be opened: %2 was opened instead.");
    // The quoted word has to match EmptyMarker, and the test is case-sensitive: "empty box" in
    // slot 12 counts as empty, "Empty box" does not. A slot stored like this is also one that
    // SnippetSet::FirstEmptySlot can return, so a later insert could overwrite it; hence the
    // question before storing. This is the last of 56 notices, at position 55.
    t.NoticeTable << QStringLiteral(
        "The text begins with \"empty\", so snippet %1 will count as empty: it is "
        "not handed over, and insert may fill it. Store it all the same?");
    return t;
}

// The German counterpart of makeEnglish, with the same number of entries in the same order in each
// table. Nothing here checks that: an entry left out still compiles, and the texts after it would
// then answer for the wrong case. The umlauts are converted at compile time, so the compiler must
// read the source in the encoding it is saved in.
TextTableSet makeGerman()
{
    // The separator lines of the commands box are the same in both languages.
    const QString separator(100, QLatin1Char('-'));
    TextTableSet t;
    // The fragments are cut at the same points as in English, since the same code puts the values
    // between them. With 51 and 77 the fourth and fifth give "Es sind nur Zahlen von 1 bis 51
    // erlaubt. Die eingegebene Zahl war: 77".
    t.MessageTable = {
        QStringLiteral("Drücken des AltGr Buttons erkannt: "),
        QStringLiteral(
            "Achtung, das Quillbox Fenster überdeckt das Editor Fenster. Dadurch wird das Einfügen von "
            "Textausschnitten verhindert. Bitte eines der beiden Fenster entsprechend verschieben."),
        QStringLiteral("Gefundene Textausschnitt Dateien: "),
        QStringLiteral("Falsche Tastatureingabe. Es sind nur Zahlen von 1 bis "),
        QStringLiteral(" erlaubt. Die eingegebene Zahl war: "),
        QStringLiteral(" wurde geändert. Möchten Sie die Änderungen speichern?"),
        QStringLiteral("Fehler beim Öffnen der Datei. Dateiname: "),
        QStringLiteral(". Windows Fehlercode: "),
        QStringLiteral("Fehler in ShellExecute: "),
        QStringLiteral("Die gepeicherte x Startposition des Quillbox Fensters war nicht plausibel und wurde "
                       "korrigiert."),
        QStringLiteral("Die gepeicherte y Startposition des Quillbox Fensters war nicht plausibel und wurde "
                       "korrigiert."),
        QStringLiteral(
            "Sie haben eine nicht ausführbare Separatorzeile ausgewählt. Bitte wählen Sie einen Befehl."),
    };
    // The folder names and the names of the two PDF files stay as they are on disk; only the words
    // around them are translated.
    t.CommandTable = {
        QStringLiteral("Öffne Help.pdf"),
        QStringLiteral("Öffne Hilfe.pdf"),
        separator,
        QStringLiteral("Öffne das Anwendungs-Verzeichnis im Datei-Explorer"),
        QStringLiteral("Öffne das _Help Unterverzeichnis im Datei-Explorer"),
        QStringLiteral("Öffne das _Settings Unterverzeichnis im Datei-Explorer"),
        QStringLiteral("Öffne das _SnippetFiles Unterverzeichnis im Datei-Explorer"),
        QStringLiteral("Öffne das _UserFiles Unterverzeichnis im Datei-Explorer"),
        separator,
        QStringLiteral("Lese die vorhandenen Textausschnitt Dateien erneut ein"),
        QStringLiteral("Lade die Textausschnitt Datei: "),
    };
    // The same fifteen tips as in English, with the slot numbers 1, 25, 26, 50 and 51 written out
    // here as well.
    t.ToolTipTable = {
        QStringLiteral("Kopiert den Textausschnitt 1 in die Windows Zwischenablage"),
        QStringLiteral("Kopiert den Textausschnitt 25 in die Windows Zwischenablage"),
        QStringLiteral("Kopiert den Textausschnitt 26 in die Windows Zwischenablage"),
        QStringLiteral("Kopiert den Textausschnitt 50 in die Windows Zwischenablage"),
        QStringLiteral("Verschiebt den referenzierten Textausschnitt um eins nach oben"),
        QStringLiteral("Verschiebt den referenzierten Textausschnitt um eins nach unten"),
        QStringLiteral("Fügt den Inhalt der Windows Zwischenablage in der ersten, leeren Position oder der "
                       "Position 51 eine, falls alle anderen Positionen besetzt sind"),
        QStringLiteral(
            "Ersetzt den referenzierten Textausschnitt durch den Inhalt der Windows Zwischenablage"),
        QStringLiteral("Speichert die aktuellen Textausschnitt-Inhalt in der aktiven Datei"),
        QStringLiteral("Stoppt weitere Einträge in die List-box 2 (information output)"),
        QStringLiteral("Setzt das Anwendungsfenster als den Top-most Layer in der Windows Z-Anordnung, d.h. "
                       "es wird nicht mehr von anderen Fenstern verdeckt"),
        QStringLiteral(
            "Kopiert die markierte Zeile in der List-box 1 (Snippet Window) in die Windows Zwischenablage"),
        QStringLiteral("Löscht den Inhalt der List-box 2 (Information Output)"),
        QStringLiteral("Schaltet die Tooltipp Sprache abwechselnd zwischen Englisch und Deutsch um"),
        QStringLiteral("Übernimmt die Kontrolle, wenn der AltGr Button (Alt Steuerung) gedrückt wird und das "
                       "Häkchen gesetzt ist"),
    };
    // "Sel>>" is the same in both languages, and the language button reads "D/E" instead of "E/D".
    // Abbreviations such as "einfn" keep the captions about as short as the English ones.
    t.CaptionTable = {
        QStringLiteral("auf"),  QStringLiteral("ab"),    QStringLiteral("einfn"),  QStringLiteral("ersn"),
        QStringLiteral("sprn"), QStringLiteral("Sel>>"), QStringLiteral("LschLB"), QStringLiteral("D/E"),
    };
    t.NoticeTable = {
        QStringLiteral("Der Textausschnitt wurde nicht eingefügt: das Editor Fenster ist nicht mehr da."),
        QStringLiteral("Der Textausschnitt wurde nicht eingefügt: das Editor Fenster kam nicht nach vorne."),
        QStringLiteral("Die AltGr Eingabe ist in dieser Sitzung nicht verfügbar: globale Tasten können nicht "
                       "gelesen werden."),
        QStringLiteral(
            "Globale Tasten können in dieser Sitzung nicht gelesen werden (kein X Display): die AltGr "
            "Eingabe ist nicht verfügbar."),
        QStringLiteral(
            "Globale Tasten können in dieser Wayland Sitzung ohne X Zugang nicht gelesen werden: die "
            "AltGr Eingabe ist nicht verfügbar."),
        QStringLiteral(
            "Globale Tasten können in dieser Sitzung nicht gelesen werden (das X Display %1 lässt sich "
            "nicht öffnen): die AltGr Eingabe ist nicht verfügbar."),
        QStringLiteral(
            "Tasten können in dieser Sitzung nicht an andere Programme gesendet werden (dem X Display "
            "fehlt XTEST): die AltGr Eingabe ist nicht verfügbar."),
        QStringLiteral(
            "Die AltGr Eingabe ist in dieser Sitzung nicht verfügbar: außerhalb von X11 können globale "
            "Tasten nicht gelesen werden (Anzeigesystem: %1)."),
    };
    // Appended at the same point as in makeEnglish, after eight notices, so that the texts that
    // follow start at position 11 here too.
    t.NoticeTable += clipboardRefusals();
    t.NoticeTable << QStringLiteral(
        "%1 wurde gespeichert, aber sein Ordner ließ sich nicht auf die Platte "
        "schreiben (Fehler %2): fällt bald der Strom aus, kann die vorige Fassung "
        "zurückkehren.");
    t.NoticeTable << QStringLiteral(
        "Der Textausschnitt wurde nicht eingefügt: ein anderes Fenster hat jetzt den Fokus.");
    t.NoticeTable << QStringLiteral("%1 ist %2 MiB groß, mehr als eine Textausschnitt Datei sein darf "
                                    "(%3 MiB): sie wurde nicht gelesen, und nichts wurde geändert.");
    t.NoticeTable << QStringLiteral("%1 wurde an Ort und Stelle gespeichert, da sein Ordner keine neue Datei "
                                    "annimmt.");
    t.NoticeTable << QStringLiteral("%1 enthält keinen Textausschnitt (keine Zeile beginnt mit \"#\"): die "
                                    "Datei wird nur geschrieben, wenn Sie speichern.");
    t.NoticeTable << QStringLiteral("%1 wurde auf der Platte geändert und neu eingelesen.");
    t.NoticeTable << QStringLiteral("%1 wurde auf der Platte geändert, und dieses Fenster hat eigene "
                                    "Änderungen: sie bleiben, und beim Speichern werden Sie gefragt, welche "
                                    "Fassung bleiben soll.");
    t.NoticeTable << QStringLiteral("%1 ist nicht mehr auf der Platte; dieses Fenster behält seine "
                                    "Textausschnitte, und Speichern schreibt sie wieder.");
    t.NoticeTable << QStringLiteral("%1 wurde auf der Platte geändert, lässt sich aber nicht lesen (Fehler "
                                    "%2); dieses Fenster behält seine Textausschnitte.");
    // Ja has to stay with the window's version and Nein with the version on disk, as in English,
    // because the answer is handled without regard to the language.
    t.NoticeTable << QStringLiteral(
        "%1 wurde von einem anderen Programm auf der Platte geändert, seit dieses Fenster die Datei "
        "gelesen oder gespeichert hat.\n\nJa: die Fassung dieses Fensters behalten.\nNein: die Fassung "
        "auf der Platte behalten.\n\nDie andere Fassung wird als Kopie daneben gespeichert, damit nichts "
        "verloren geht.");
    t.NoticeTable << QStringLiteral("Die Fassung auf der Platte wurde als Kopie behalten: %1");
    t.NoticeTable << QStringLiteral("Die Fassung dieses Fensters wurde als Kopie behalten: %1");
    t.NoticeTable << QStringLiteral("%1 kann nicht angezeigt werden: Es ist kein Programm für PDF-Dateien "
                                    "installiert und auch kein Webbrowser.\n\nInstallieren Sie einen "
                                    "PDF-Betrachter (etwa das Paket evince oder okular) und wählen Sie die "
                                    "Anleitung dann erneut.");
    t.NoticeTable << QStringLiteral("Der Textausschnitt liegt in der Zwischenablage: drücken Sie Strg+V.");
    t.NoticeTable << QStringLiteral(
        "Wayland Sitzung: Quillbox läuft über XWayland. Ein Tippen auf AltGr wird nur in X11 Programmen "
        "erkannt, und eingefügt wird nur in X11 Programme; in native Wayland Fenster kann nicht eingefügt "
        "werden.");
    // The command quillbox --entry stays untranslated here and below, as the user has to type it
    // exactly so. Key names are translated instead: Ctrl becomes Strg.
    t.NoticeTable << QStringLiteral(
        "Wayland Sitzung: quillbox --entry (an eine Taste des Desktops gebunden) öffnet das "
        "Eingabefenster; die Einfüge-Tasten gehen über die virtuelle Tastatur des Compositors, in native "
        "Wayland und X11 Programme gleichermaßen.");
    t.NoticeTable << QStringLiteral(
        "Wayland Sitzung: quillbox --entry (an eine Taste des Desktops gebunden) öffnet das "
        "Eingabefenster; dieser Desktop leiht Programmen keine virtuelle Tastatur, daher erreichen die "
        "Einfüge-Tasten nur X11 Programme: für native Wayland Programme liegt der Textausschnitt in der "
        "Zwischenablage: drücken Sie Strg+V.");
    // This notice interrupts the Wayland texts at position 28, just as in the English table.
    t.NoticeTable << QStringLiteral("%1 ließ sich nicht an Ort und Stelle speichern und ist jetzt womöglich "
                                    "unvollständig; die vorige Fassung liegt in %2");
    t.NoticeTable << QStringLiteral(
        "Wayland Sitzung: quillbox --entry (an eine Taste des Desktops gebunden) öffnet das "
        "Eingabefenster; die Einfüge-Tasten gehen über die Erlaubnis des Desktops für entfernte Eingaben, "
        "in native Wayland und X11 Programme gleichermaßen.");
    t.NoticeTable << QStringLiteral(
        "Wayland Sitzung: quillbox --entry (an eine Taste des Desktops gebunden) öffnet das "
        "Eingabefenster; der Desktop hat Quillbox das Senden der Einfüge-Tasten nicht erlaubt, daher liegt "
        "der Textausschnitt in der Zwischenablage: drücken Sie Strg+V. Um es zu erlauben, starten Sie "
        "Quillbox neu und stimmen Sie der Frage des Desktops zu.");
    // The German name of the shortcut, quoted word for word in the next two texts; the three
    // change together.
    t.NoticeTable << QStringLiteral("Textausschnitt-Eingabe starten");
    t.NoticeTable << QStringLiteral(
        "Das Tastenkürzel \"Textausschnitt-Eingabe starten\" des Desktops (%1) öffnet das Eingabefenster.");
    t.NoticeTable << QStringLiteral(
        "Der Desktop bietet das Tastenkürzel \"Textausschnitt-Eingabe starten\" an: wählen Sie seine Taste "
        "in den Einstellungen des Desktops für Tastenkürzel, dann öffnet es das Eingabefenster.");
    t.NoticeTable << QStringLiteral(
        "Der Desktop hat Quillbox die Erlaubnis zum Senden der Einfüge-Tasten entzogen: native Wayland "
        "Programme erhalten den Textausschnitt nur noch in der Zwischenablage (drücken Sie Strg+V). Starten "
        "Sie Quillbox neu, um erneut gefragt zu werden.");
    t.NoticeTable << QStringLiteral("Keine Eingabe gestartet: ein anderes Programm hält die Tastatur (etwa "
                                    "ein offenes Menü). Schließen Sie es und tippen Sie erneut.");
    t.NoticeTable << QStringLiteral("Änderungen an %1 vom %2 wurden nicht gespeichert: wiederherstellen?");
    t.NoticeTable << QStringLiteral("Wiederhergestellt: %1 (noch nicht gespeichert)");
    t.NoticeTable << QStringLiteral("Ordner: %1");
    t.NoticeTable << QStringLiteral(
        "quillbox --entry: Quillbox läuft nicht, daher wurde keine Textausschnitt-Eingabe gestartet. "
        "Starten Sie zuerst Quillbox (seine Option \"AltGr\" muss nicht eingeschaltet sein).");
    t.NoticeTable << QStringLiteral(
        "quillbox --entry: Quillbox läuft nicht in %1, daher wurde keine Textausschnitt-Eingabe "
        "gestartet. Starten Sie es zuerst dort, oder lassen Sie --folder weg, um die eine laufende "
        "Kopie zu erreichen.");
    t.NoticeTable << QStringLiteral(
        "quillbox --entry: Quillbox läuft in mehreren Ordnern (%1), daher wurde keine "
        "Textausschnitt-Eingabe gestartet. Nennen Sie den gemeinten mit --folder, zum Beispiel: "
        "quillbox --entry --folder \"%2\"");
    t.NoticeTable << QStringLiteral(
        "Der Ordner %1 kann nicht angelegt werden: %2 (Fehler %3). Textausschnitt Dateien und "
        "Einstellungen können dort nicht gespeichert werden.");
    t.NoticeTable << QStringLiteral("%1 enthält %2 Einträge, mehr als das Fenster zeigt: es zeigt die ersten "
                                    "%3, und beim Speichern bleiben die anderen unverändert in der Datei.");
    t.NoticeTable << QStringLiteral("Textausschnitt %1 ist leer: es wurde nichts übergeben.");
    t.NoticeTable << QStringLiteral(
        "Das letzte Speichern von %1 wurde nicht abgeschlossen: die Datei ist jetzt "
        "womöglich unvollständig. Ihre vorige Fassung, gespeichert %2, wurde "
        "aufbewahrt. Die vorige Fassung zurückholen?");
    t.NoticeTable << QStringLiteral("%1 wurde auf seine vorige Fassung zurückgesetzt.");
    t.NoticeTable << QStringLiteral("%1 wurde in UTF-16 gespeichert, da seine eigene Kodierung nicht jeden "
                                    "Textausschnitt fassen kann, den es jetzt enthält.");
    t.NoticeTable << QStringLiteral("Der Fokus ist nicht zu Ihrem Editor zurückgekehrt, daher wurde nichts "
                                    "eingefügt. Der Textausschnitt liegt in der Zwischenablage: drücken Sie "
                                    "Strg+V im Editor.");
    t.NoticeTable << QStringLiteral(
        "Dieser Desktop merkt sich die Erlaubnis für die Einfüge-Tasten nicht: er "
        "fragt bei jedem Start von Quillbox.");
    t.NoticeTable << QStringLiteral("Dieser Desktop hat die Einfüge-Tasten ohne Nachfrage erlaubt.");
    t.NoticeTable << QStringLiteral(
        "Der Desktop hat der Textausschnitt-Eingabe kein Tastenkürzel zugewiesen: weisen Sie den Befehl "
        "quillbox --entry in den Tastenkürzel-Einstellungen des Desktops einer Taste zu.");
    t.NoticeTable << QStringLiteral(
        "Der Textausschnitt stammt aus der Sammlung %1. Jetzt zu dieser Sammlung wechseln?");
    t.NoticeTable << QStringLiteral("kopiert #%1: %2");
    t.NoticeTable << QStringLiteral("Die zuletzt benutzte Sammlung %1 lässt sich nicht öffnen: stattdessen wurde %2 "
                                    "geöffnet.");
    // "empty" is not translated: EmptyMarker is the same in both languages, so a German text
    // beginning with "leer" is an ordinary, occupied slot.
    t.NoticeTable << QStringLiteral(
        "Der Text beginnt mit \"empty\", daher gilt Textausschnitt %1 als leer: er "
        "wird nicht übergeben, und Einfügen darf ihn füllen. Trotzdem speichern?");
    return t;
}

// The labels keep the window's classic English; in German they are short enough for the
// template's places, and the names a screen reader speaks are spelt out in full.
QStringList englishLabels()
{
    // 42 labels, again told apart by position alone. Some words appear twice, once with a colon
    // and once without, such as "Snippets:" at position 0 and "Snippets" at 6; they are separate
    // entries and neither can stand in for the other. Three entries take values: "Snippet %1",
    // "Copy snippet %1" and "Snippet %1 of %2".
    return {
        QStringLiteral("Snippets:"),
        QStringLiteral("Commands:"),
        QStringLiteral("Information:"),
        QStringLiteral("Move:"),
        QStringLiteral("Paste:"),
        QStringLiteral("Stop LB2"),
        QStringLiteral("Snippets"),
        QStringLiteral("Information"),
        QStringLiteral("Commands"),
        QStringLiteral("Move number"),
        QStringLiteral("Paste number"),
        QStringLiteral("Move up"),
        QStringLiteral("Move down"),
        QStringLiteral("Insert clipboard"),
        QStringLiteral("Replace with clipboard"),
        QStringLiteral("Save"),
        QStringLiteral("Stop information output"),
        QStringLiteral("Copy selected line"),
        QStringLiteral("Clear information"),
        QStringLiteral("Stay on top"),
        QStringLiteral("Language"),
        QStringLiteral("Activity lamp"),
        QStringLiteral("AltGr entry"),
        QStringLiteral("Snippet %1"),
        QStringLiteral("Copy snippet %1"),
        QStringLiteral("Snippet number"),
        QStringLiteral("Snippet number:"),
        QStringLiteral("Keep clipboard"),
        QStringLiteral("Keep my clipboard after a paste"),
        QStringLiteral("After a snippet is pasted into another program, the clipboard gets back what it "
                       "held before, once that program has taken the snippet"),
        QStringLiteral("Find (Ctrl+F)"),
        QStringLiteral("Find in every set"),
        QStringLiteral("Snippets found"),
        QStringLiteral("Keep running in the tray when closed"),
        QStringLiteral("Quit"),
        QStringLiteral("Edit…"),
        QStringLiteral("Clear slot"),
        QStringLiteral("Undo"),
        QStringLiteral("Redo"),
        QStringLiteral("Snippet %1 of %2"),
        QStringLiteral("Snippet text"),
        QStringLiteral("Ctrl+Enter stores the text in the snippet, Esc leaves the snippet as it was."),
    };
}

QStringList germanLabels()
{
    // The same 42 positions as in englishLabels, with the same markers in the same three entries.
    // Strg and Eingabe stand for Ctrl and Enter, while Esc keeps its name.
    return {
        QStringLiteral("Texte:"),
        QStringLiteral("Befehle:"),
        QStringLiteral("Informationen:"),
        QStringLiteral("Verschieben:"),
        QStringLiteral("Einfügen:"),
        QStringLiteral("Stopp LB2"),
        QStringLiteral("Textausschnitte"),
        QStringLiteral("Informationen"),
        QStringLiteral("Befehle"),
        QStringLiteral("Nummer zum Verschieben"),
        QStringLiteral("Nummer zum Einfügen"),
        QStringLiteral("Nach oben verschieben"),
        QStringLiteral("Nach unten verschieben"),
        QStringLiteral("Zwischenablage einfügen"),
        QStringLiteral("Durch die Zwischenablage ersetzen"),
        QStringLiteral("Speichern"),
        QStringLiteral("Informationsausgabe stoppen"),
        QStringLiteral("Markierte Zeile kopieren"),
        QStringLiteral("Informationen löschen"),
        QStringLiteral("Immer im Vordergrund"),
        QStringLiteral("Sprache"),
        QStringLiteral("Aktivitätslampe"),
        QStringLiteral("AltGr Eingabe"),
        QStringLiteral("Textausschnitt %1"),
        QStringLiteral("Textausschnitt %1 kopieren"),
        QStringLiteral("Nummer des Textausschnitts"),
        QStringLiteral("Nummer des Textausschnitts:"),
        QStringLiteral("Ablage behalten"),
        QStringLiteral("Meine Zwischenablage nach dem Einfügen behalten"),
        QStringLiteral("Nachdem ein Textausschnitt in ein anderes Programm eingefügt wurde, erhält die "
                       "Zwischenablage zurück, was sie vorher enthielt, sobald das Programm den "
                       "Textausschnitt übernommen hat"),
        QStringLiteral("Suchen (Strg+F)"),
        QStringLiteral("In allen Sammlungen suchen"),
        QStringLiteral("Gefundene Textausschnitte"),
        QStringLiteral("Beim Schließen im Infobereich weiterlaufen"),
        QStringLiteral("Beenden"),
        QStringLiteral("Bearbeiten…"),
        QStringLiteral("Slot leeren"),
        QStringLiteral("Rückgängig"),
        QStringLiteral("Wiederholen"),
        QStringLiteral("Textausschnitt %1 aus %2"),
        QStringLiteral("Text des Textausschnitts"),
        QStringLiteral("Strg+Eingabe speichert den Text im Textausschnitt, Esc lässt den Textausschnitt, "
                       "wie er war."),
    };
}

// Both arguments are taken by value: the finished tables and the list are moved through rather
// than copied, and the tables that were passed in as temporaries come back complete with their
// labels.
TextTableSet withLabels(TextTableSet tables, QStringList labels)
{
    tables.LabelTable = std::move(labels);
    return tables;
}

} // namespace

const TextTableSet& EnglishTables()
{
    // Built on the first call and kept until the program ends, so the reference stays valid for
    // the callers. C++ guarantees that the initialisation runs once, even if several threads make
    // the first call together.
    static const TextTableSet tables = withLabels(makeEnglish(), englishLabels());
    return tables;
}

const TextTableSet& GermanTables()
{
    // The German set is likewise built only when it is first asked for, so a run that stays in
    // English never makes it.
    static const TextTableSet tables = withLabels(makeGerman(), germanLabels());
    return tables;
}

void TextTables::ApplyLanguage()
{
    // Whatever isEnglish() does not accept gets the German tables; there is no third case. The
    // assignment leaves the two static sets unchanged, so switching back and forth does not
    // rebuild them. Texts already handed out or shown are not touched, so the caller has to fetch
    // them again.
    active = isEnglish() ? EnglishTables() : GermanTables();
}

void TextTables::ToggleLanguage()
{
    // The new name is stored before ApplyLanguage runs, since that asks isEnglish() again to
    // choose the tables. A language that is not recognised as English toggles to English.
    InterfaceLanguage = isEnglish() ? QStringLiteral("German") : QStringLiteral("English");
    ApplyLanguage();
}
