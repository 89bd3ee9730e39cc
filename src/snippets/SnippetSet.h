#pragma once

#include <QString>
#include <array>

constexpr int SlotCount = 51;

// The 51 snippet slots (index 0 is the fixed text "0") and the active file.
struct SnippetSet {
    SnippetSet();

    std::array<QString, SlotCount + 1> SnippetSlots;
    QString ActiveFilePath;
    QString ActiveFileName;
    bool SnippetsModified = false;
    int LastReadCount = 0;

    const QString& slot(int n) const { return SnippetSlots.at(size_t(n)); }
    void setSlot(int n, const QString& text) { SnippetSlots.at(size_t(n)) = text; }

    // A slot is empty when its text begins with "empty" (case-sensitive).
    bool IsEmptySlot(int n) const;
    // Lowest empty slot; 51 when none is empty.
    int FirstEmptySlot() const;
    // Highest occupied slot; 51 when every slot is empty.
    int LastOccupiedSlot() const;
    // Pads slots after LastReadCount with "empty" (setting SnippetsModified when any are)
    // and names the set after the part of ActiveFilePath behind the snippet folder.
    void FinishLoading();
};

inline const QString EmptyMarker = QStringLiteral("empty");
