#include "platform/qt/QtClipboardService.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

ClipboardPut QtClipboardService::putText(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return ClipboardPut::CannotOpen;
    clipboard->setText(text, QClipboard::Clipboard);
    return ClipboardPut::Done;
}

ClipboardPut QtClipboardService::putTextAndSelection(const QString& text)
{
    const ClipboardPut put = putText(text);
    QClipboard* clipboard = QGuiApplication::clipboard();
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
    if (!data || !data->hasText())
        return QString();
    return data->text();
}
