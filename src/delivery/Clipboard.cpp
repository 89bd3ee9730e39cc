#include "delivery/Clipboard.h"

#include "common/Program.h"
#include "platform/ClipboardService.h"
#include "platform/MessageBoxService.h"
#include "snippets/SnippetSet.h"

void PutTextOnClipboard(Program& program, const QString& text, ClipboardTarget target)
{
    ClipboardService& clipboard = program.services.clipboard;
    const ClipboardPut put = target == ClipboardTarget::ClipboardAndSelection ? clipboard.putTextAndSelection(text)
                                                                              : clipboard.putText(text);
    // The three texts are fixed English whatever the interface language, and they are not
    // counted against the error-box limit: a refused clipboard must never pass in silence.
    switch (put) {
    case ClipboardPut::Done:
        return;
    case ClipboardPut::CannotOpen:
        program.services.boxes.showOk(QStringLiteral("Cannot open the clipboard"));
        return;
    case ClipboardPut::CannotEmpty:
        program.services.boxes.showOk(QStringLiteral("Cannot empty the clipboard"));
        return;
    case ClipboardPut::CannotSet:
        program.services.boxes.showOk(QStringLiteral("Unable to insert clipboard data"));
        return;
    }
}

QString ReadTextFromClipboard(Program& program)
{
    const std::optional<QString> text = program.services.clipboard.readText();
    if (!text)
        return EmptyMarker;
    return *text; // possibly empty: the clipboard holds no text
}
