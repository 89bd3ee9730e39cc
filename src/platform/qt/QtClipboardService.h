#pragma once

#include "platform/ClipboardService.h"

// The system clipboard through QClipboard. The program keeps serving what it put there from
// its own event loop, so nothing here blocks.
class QtClipboardService final : public ClipboardService {
public:
    ClipboardPut putText(const QString& text) override;
    ClipboardPut putTextAndSelection(const QString& text) override;
    std::optional<QString> readText() override;
};
