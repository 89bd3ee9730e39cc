#include "platform/fake/FakeClipboard.h"

ClipboardPut FakeClipboard::putText(const QString& newText)
{
    if (refuseOpen)
        return ClipboardPut::CannotOpen;
    if (refuseEmpty)
        return ClipboardPut::CannotEmpty;
    text.clear();
    if (refuseSet)
        return ClipboardPut::CannotSet;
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
    if (refuseOpen)
        return std::nullopt;
    return text;
}
