#pragma once

#include "platform/ClipboardService.h"

#include <QString>

class Program;

// Replaces the clipboard's content with the text. A failure shows one of the fixed English
// boxes "Cannot open the clipboard", "Cannot empty the clipboard", "Unable to insert clipboard
// data" (outside the error-box limit) and is not passed on: callers go on as after success.
// ClipboardAndSelection offers the text as the PRIMARY selection too.
void PutTextOnClipboard(Program& program, const QString& text,
                        ClipboardTarget target = ClipboardTarget::Clipboard);

// The clipboard's text; the empty text when it holds none; "empty" when it cannot be opened.
QString ReadTextFromClipboard(Program& program);
