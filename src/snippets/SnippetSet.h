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

    // A slot (0 to 51) is empty when its text begins with "empty" (case-sensitive); "Empty",
    // " empty" and the empty text are occupied.
    bool IsEmptySlot(int n) const;
    // Lowest empty slot; 51 when none is empty.
    int FirstEmptySlot() const;
    // Highest occupied slot; 51 when every slot is empty.
    int LastOccupiedSlot() const;
    // Completes a load: when LastReadCount is below 51, slots LastReadCount + 1 to 51 become
    // "empty" and SnippetsModified is set (51 or more entries change neither). ActiveFileName
    // becomes the part of ActiveFilePath after its first "/_SnippetFiles/" (the platform's
    // separator), as the system shows the name (displayFileName); a path without it is taken
    // whole.
    void FinishLoading();
};

inline const QString EmptyMarker = QStringLiteral("empty");
