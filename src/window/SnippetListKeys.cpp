/*
 * Maps a key press to a list command by comparing the held modifiers as an exact set, so one extra
 * modifier turns the press into None.
 */
#include "window/SnippetListKeys.h"

ListKeyCommand ListKeyCommandFor(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // Qt sets KeypadModifier for keypad keys; left in, the keypad's Delete would never count as
    // plain.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    const bool plain = held == Qt::NoModifier;
    const bool ctrl = held == Qt::ControlModifier;
    const bool ctrlShift = held == (Qt::ControlModifier | Qt::ShiftModifier);
    switch (qtKey) {
    case Qt::Key_F2:
        return plain ? ListKeyCommand::Edit : ListKeyCommand::None;
    case Qt::Key_E:
        return ctrl ? ListKeyCommand::Edit : ListKeyCommand::None;
    case Qt::Key_Delete:
        return plain ? ListKeyCommand::Clear : ListKeyCommand::None;
    case Qt::Key_Z:
        if (ctrl)
            return ListKeyCommand::Undo;
        return ctrlShift ? ListKeyCommand::Redo : ListKeyCommand::None;
    case Qt::Key_Y:
        return ctrl ? ListKeyCommand::Redo : ListKeyCommand::None;
    default:
        return ListKeyCommand::None;
    }
}
