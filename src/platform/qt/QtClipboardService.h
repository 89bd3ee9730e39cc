#pragma once

#include "platform/ClipboardService.h"

// The system clipboard through QClipboard. The program keeps serving what it put there from
// its own event loop, so nothing here blocks.
class QtClipboardService final : public ClipboardService {
public:
    ClipboardPut putText(const QString& text) override;
    ClipboardPut putTextAndSelection(const QString& text) override;
    std::optional<QString> readText() override;
    // Text formats only ("text/..."): asking another program for its images or its own formats
    // could take long, and the paste waits for this.
    ClipboardContents contents() override;
    void restore(const ClipboardContents& contents) override;
};
