#pragma once

// A set whose slot n holds "S<n> @@d.m.yyyy@@", shown in the list under "+Default.txt",
// with "old" on the clipboard: every delivery shows which slot it took and whether it expanded.
#include "program/fake/FakeProgram.h"
#include "snippets/SnippetList.h"

inline QString unexpanded(int n)
{
    return QStringLiteral("S%1 @@d.m.yyyy@@").arg(n);
}

// What slot n becomes on the fake clock's day, 5 March 2024.
inline QString expanded(int n)
{
    return QStringLiteral("S%1 05.03.2024").arg(n);
}

inline void fillSet(FakeProgram& fp)
{
    for (int n = 1; n <= SlotCount; ++n)
        fp.parts.snippets.setSlot(n, unexpanded(n));
    fp.parts.snippets.ActiveFileName = QStringLiteral("+Default.txt");
    fp.parts.list.RebuildSnippetList();
    fp.clipboard.text = QStringLiteral("old");
}
