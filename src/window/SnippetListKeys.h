#pragma once

#include <QtCore/qnamespace.h>

// The keys of the snippet list's own commands.
enum class ListKeyCommand { None, Edit, Clear, Undo, Redo };

// What a key press does in the snippet list (or the window itself): F2 or Ctrl+E edits the
// selected line, Delete clears its slot, Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo. Any other
// modifier held (Alt, Meta, or Shift where none belongs) makes it no command; so does every
// other key. qtKey is a Qt::Key; the keypad's Delete counts as Delete.
ListKeyCommand ListKeyCommandFor(int qtKey, Qt::KeyboardModifiers modifiers);
