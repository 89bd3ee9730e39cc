/*
 * Builds the tray menu's entries from the found sets, the active set's slots and the settings, and
 * carries out the entry chosen. Items() reads the live state and keeps nothing, so its list is a
 * snapshot. Choose() takes one of those entries back and acts by its kind, with the set's name or
 * the slot's number telling which one is meant.
 */
#include "window/TrayMenu.h"

#include "common/DisplayText.h"
#include "common/FileNames.h"
#include "common/FormatZeroPadded.h"
#include "delivery/Delivery.h"
#include "settings/Settings.h"
#include "snippets/SnippetFiles.h"
#include "snippets/SnippetModel.h"
#include "texts/TextTables.h"

#include <QFileInfo>

QString FirstLineOf(const QString& text, int length)
{
    // One character more than shown, so that a longer line gets its "…".
    return CopiedPreview(FirstLine(text, length + 1), length);
}

QList<TrayMenuItem> TrayMenu::Items() const
{
    using Kind = TrayMenuItem::Kind;
    QList<TrayMenuItem> items;
    const QString activeName = QFileInfo(m_snippets.ActiveFilePath).fileName();
    for (int i = 0; i < m_snippets.SnippetFileNames.size(); ++i) {
        const QString& name = m_snippets.SnippetFileNames[i];
        // ActiveFilePath holds a path and the list bare file names, so the comparison is by name
        // without the folder. An empty path gives an empty name, which checks no named set.
        items.append({Kind::Set, displayFileName(name), i, name == activeName, name});
    }
    items.append({Kind::Separator, {}, -1, false, {}});
    for (int n = 1; n <= SlotCount; ++n) {
        if (m_snippets.IsEmptySlot(n) || m_snippets.slot(n).isEmpty())
            continue;
        items.append({Kind::Slot,
                      QLatin1Char('#') + FormatZeroPadded(n, 2) + QStringLiteral("  ") +
                          FirstLineOf(m_snippets.slot(n), SlotTextLength),
                      n, false, {}});
    }
    items.append({Kind::Separator, {}, -1, false, {}});
    items.append({Kind::KeepInTray, m_texts.label(Lbl::TrayKeepRunning), -1, m_settings.KeepInTray, {}});
    items.append({Kind::Quit, m_texts.label(Lbl::TrayQuit), -1, false, {}});
    return items;
}

bool TrayMenu::Choose(const TrayMenuItem& item)
{
    // Every named kind returns from its own case, so the return after the switch is reached just
    // by a value outside the enum.
    switch (item.kind) {
    case TrayMenuItem::Kind::Set:
        // By its name: the folder may have been read again since the menu was built.
        if (m_snippets.SnippetFileNames.contains(item.setName))
            m_files.LoadSnippetFile(item.setName);
        return false;
    case TrayMenuItem::Kind::Slot:
        m_delivery.DeliverSlot(item.index);
        return false;
    case TrayMenuItem::Kind::KeepInTray:
        // The entry passed in keeps its old check mark; the new value shows the next time Items()
        // is called.
        m_settings.KeepInTray = !m_settings.KeepInTray;
        return false;
    case TrayMenuItem::Kind::Quit:
        return true;
    case TrayMenuItem::Kind::Separator:
        return false;
    }
    return false;
}
