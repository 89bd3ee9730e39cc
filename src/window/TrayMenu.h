#pragma once

#include <QList>
#include <QString>

class Delivery;
class SnippetFiles;
struct Settings;
struct SnippetModel;
struct TextTables;

// One entry of the tray icon's menu.
struct TrayMenuItem {
    enum class Kind { Set, Slot, Separator, KeepInTray, Quit };
    Kind kind = Kind::Separator;
    QString text;         // as the menu shows it
    int index = -1;       // Set: its place among the found sets; Slot: the slot's number
    bool checked = false; // Set: the active one; KeepInTray: the setting is on
    QString setName;      // Set: its file name in the snippet folder
};

// The tray icon's menu without its widgets: what it lists and what a choice does.
class TrayMenu {
public:
    // How long a snippet's first line may be in the menu.
    static constexpr int SlotTextLength = 48;

    TrayMenu(const SnippetModel& snippets, const TextTables& texts, Settings& settings, SnippetFiles& files,
             Delivery& delivery)
        : m_snippets(snippets), m_texts(texts), m_settings(settings), m_files(files), m_delivery(delivery)
    {
    }

    // The found sets in the commands box's order (the active one checked), a separator, then
    // "#NN  first line" for every slot of the active set that holds a snippet (1..51; empty
    // slots are left out), a separator, the "keep running in the tray" option and Quit.
    QList<TrayMenuItem> Items() const;

    // Runs a chosen entry: a set is loaded as the commands box loads it (asking first whether to
    // save a modified set); a slot is delivered as its arrow button delivers it; the option is
    // switched. Quit is the window's to run: answers true for it, false for everything else.
    bool Choose(const TrayMenuItem& item);

private:
    const SnippetModel& m_snippets;
    const TextTables& m_texts;
    Settings& m_settings;
    SnippetFiles& m_files;
    Delivery& m_delivery;
};

// A snippet's first line for a menu: up to the first line break, tabs as blanks, at most
// `length` characters ("…" when cut).
QString FirstLineOf(const QString& text, int length);
