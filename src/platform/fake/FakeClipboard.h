#pragma once

#include "platform/ClipboardService.h"

// An in-memory clipboard that a test can make unavailable, or refuse to clear or to take the text.
class FakeClipboard final : public ClipboardService {
public:
    ClipboardPut putText(const QString& text) override;
    ClipboardPut putTextAndSelection(const QString& text) override;
    std::optional<QString> readText() override;
    ClipboardContents contents() override;
    void restore(const ClipboardContents& contents) override;

    QString text;      // what the clipboard holds now
    QString selection; // what the PRIMARY selection holds now
    bool unavailable = false;
    bool refuseClear = false;
    bool refuseText = false;
    int puts = 0; // successful hand-overs
    int restores = 0;
};
