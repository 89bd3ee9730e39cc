#include "delivery/Clipboard.h"

#include "texts/Reporter.h"
#include "texts/TextTables.h"

bool PutTextOnClipboard(ClipboardService& clipboard, Reporter& reporter, const TextTables& texts,
                        const QString& text, ClipboardTarget target)
{
    const ClipboardPut put = target == ClipboardTarget::ClipboardAndSelection
                                 ? clipboard.putTextAndSelection(text)
                                 : clipboard.putText(text);
    // The three texts are fixed English whatever the interface language, and they are not
    // counted against the error-box limit: a refused clipboard must never pass in silence.
    switch (put) {
    case ClipboardPut::Done:
        return true;
    case ClipboardPut::Unavailable:
        reporter.showOk(texts.notice(Notice::ClipboardCannotOpen));
        return false;
    case ClipboardPut::NotCleared:
        reporter.showOk(texts.notice(Notice::ClipboardCannotEmpty));
        return false;
    case ClipboardPut::NotTaken:
        reporter.showOk(texts.notice(Notice::ClipboardCannotSet));
        return false;
    }
    return false;
}
