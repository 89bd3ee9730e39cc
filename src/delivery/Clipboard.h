#pragma once

#include "platform/ClipboardService.h"

#include <QString>

class Reporter;
struct TextTables;

// Replaces the clipboard's content with the text. A failure shows one of the fixed English
// boxes "Cannot open the clipboard", "Cannot empty the clipboard", "Unable to insert clipboard
// data" (outside the error-box limit). ClipboardAndSelection offers the text as the PRIMARY
// selection too. Answers whether the clipboard took the text.
bool PutTextOnClipboard(ClipboardService& clipboard, Reporter& reporter, const TextTables& texts,
                        const QString& text, ClipboardTarget target = ClipboardTarget::Clipboard);
