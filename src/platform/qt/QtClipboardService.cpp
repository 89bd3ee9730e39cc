/*
 * Puts text on the system clipboard and, where the platform has one, on the mouse selection, and
 * can save and later restore what was there. contents() copies the text formats into QMimeData
 * objects of its own, and restore() hands fresh copies of those back, so a snapshot outlives any
 * change of the clipboard. Within a snapshot a null pointer means "not recorded" and is left alone
 * on restoring, while an object without formats means "no text there" and clears.
 */
#include "platform/qt/QtClipboardService.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

ClipboardPut QtClipboardService::putText(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return ClipboardPut::Unavailable;
    clipboard->setText(text, QClipboard::Clipboard);
    return ClipboardPut::Done;
}

ClipboardPut QtClipboardService::putTextAndSelection(const QString& text)
{
    const ClipboardPut put = putText(text);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // putText() reports Done only after it found a clipboard, so the pointer is not null once the
    // first test holds.
    if (put == ClipboardPut::Done && clipboard->supportsSelection())
        clipboard->setText(text, QClipboard::Selection);
    return put;
}

std::optional<QString> QtClipboardService::readText()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return std::nullopt;
    const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
    // An empty string means a clipboard without text; nullopt is kept for having no clipboard at
    // all.
    if (!data || !data->hasText())
        return QString();
    return data->text();
}

namespace {

std::shared_ptr<const QMimeData> textFormatsOf(const QMimeData* data)
{
    auto copy = std::make_shared<QMimeData>();
    if (data != nullptr)
        for (const QString& format : data->formats())
            if (format.startsWith(QLatin1String("text/")))
                copy->setData(format, data->data(format));
    return copy;
}

void putBack(QClipboard* clipboard, const std::shared_ptr<const QMimeData>& kept, QClipboard::Mode mode)
{
    if (!kept)
        return;
    // A clipboard that held only an image also gives a snapshot without formats, so it is cleared
    // here.
    if (kept->formats().isEmpty()) {
        clipboard->clear(mode);
        return;
    }
    auto* data = new QMimeData; // the clipboard takes it
    for (const QString& format : kept->formats())
        data->setData(format, kept->data(format));
    clipboard->setMimeData(data, mode);
}

} // namespace

ClipboardContents QtClipboardService::contents()
{
    ClipboardContents contents;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return contents;
    contents.clipboard = textFormatsOf(clipboard->mimeData(QClipboard::Clipboard));
    if (clipboard->supportsSelection())
        contents.selection = textFormatsOf(clipboard->mimeData(QClipboard::Selection));
    return contents;
}

void QtClipboardService::restore(const ClipboardContents& contents)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    putBack(clipboard, contents.clipboard, QClipboard::Clipboard);
    if (clipboard->supportsSelection())
        putBack(clipboard, contents.selection, QClipboard::Selection);
}
