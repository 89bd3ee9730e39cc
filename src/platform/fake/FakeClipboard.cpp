/*
 * Keeps the clipboard and the selection as plain strings, with flags that make a put fail before
 * the old text is cleared or after it.
 */
#include "platform/fake/FakeClipboard.h"

ClipboardPut FakeClipboard::putText(const QString& newText)
{
    if (unavailable)
        return ClipboardPut::Unavailable;
    if (refuseClear)
        return ClipboardPut::NotCleared;
    // Emptied before the refusal, so NotTaken loses the old text, while Unavailable and NotCleared
    // keep it.
    text.clear();
    if (refuseText)
        return ClipboardPut::NotTaken;
    text = newText;
    ++puts;
    return ClipboardPut::Done;
}

ClipboardPut FakeClipboard::putTextAndSelection(const QString& newText)
{
    const ClipboardPut put = putText(newText);
    if (put == ClipboardPut::Done)
        selection = newText;
    return put;
}

std::optional<QString> FakeClipboard::readText()
{
    if (unavailable)
        return std::nullopt;
    return text;
}

ClipboardContents FakeClipboard::contents()
{
    const auto kept = [](const QString& held) {
        auto data = std::make_shared<QMimeData>();
        // Empty text gives data without a text format, so hasText() is false.
        if (!held.isEmpty())
            data->setText(held);
        return data;
    };
    return {kept(text), kept(selection)};
}

void FakeClipboard::restore(const ClipboardContents& contents)
{
    ++restores;
    // A null pointer keeps the current value; data without text empties it.
    text = contents.clipboard ? contents.clipboard->text() : text;
    selection = contents.selection ? contents.selection->text() : selection;
}
