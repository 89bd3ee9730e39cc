#pragma once

#include <QString>
#include <optional>

// Outcome of handing text to the clipboard, by the step that failed.
enum class ClipboardPut { Done, CannotOpen, CannotEmpty, CannotSet };

// The system clipboard as Unicode text in both directions.
class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    // Replaces the clipboard's content with exactly this text.
    virtual ClipboardPut putText(const QString& text) = 0;
    // The clipboard's text; the empty text when it holds none; nullopt when it cannot be opened.
    virtual std::optional<QString> readText() = 0;
};
