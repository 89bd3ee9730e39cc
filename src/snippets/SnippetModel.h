#pragma once

#include "snippets/SnippetSet.h"

#include <QStringList>

// The snippet sets of the application folder: the names of the sets found there and the active
// set (its file, its 51 slots and whether they were changed since it was read).
struct SnippetModel : SnippetSet {
    QStringList SnippetFileNames;
};
