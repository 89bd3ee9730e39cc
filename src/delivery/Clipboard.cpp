#include "delivery/Clipboard.h"

#include "texts/Reporter.h"
#include "texts/TextTables.h"

void PutTextOnClipboard(ClipboardService& clipboard, Reporter& reporter, const TextTables& texts,
                        const QString& text, ClipboardTarget target)
{
    const ClipboardPut put = target == ClipboardTarget::ClipboardAndSelection
                                 ? clipboard.putTextAndSelection(text)
                                 : clipboard.putText(text);
    // The three texts are fixed English whatever the interface language, and they are not
    // counted against the error-box limit: a refused clipboard must never pass in silence.
    switch (put) {
    case ClipboardPut::Done:
        return;
    case ClipboardPut::CannotOpen:
        reporter.showOk(texts.notice(Notice::ClipboardCannotOpen));
        return;
    case ClipboardPut::CannotEmpty:
        reporter.showOk(texts.notice(Notice::ClipboardCannotEmpty));
        return;
    case ClipboardPut::CannotSet:
        reporter.showOk(texts.notice(Notice::ClipboardCannotSet));
        return;
    }
}
