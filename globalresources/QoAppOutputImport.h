#pragma once

// The import of a sibling product's message window into the program's output lines: lines with a
// severity, rows of text cells, links into the product's documents (QoAppOutputCore_SymbolURL) and
// child lines, all read through IDispatch by name.

#include <map>
#include <set>
#include <vector>

#include "platform/com/Com.h"
#include "settings/QoAppOutputCore_Line.h"

// What one import shares: the link made for each product symbol id, and the line objects met so far
// (held, so that their identities stay theirs).
struct QoAppOutputImport
{
    std::map<int32_t, QoAppOutputCore_SharedSymbol> symbols;
    std::set<IUnknown*> lines;
    std::vector<QoComPtr<IUnknown>> held;
};

// Child lines are read at most this deep (the top line is level 1).
inline constexpr int QoAppOutputImportMaxLevels = 64;

// Appends one line per top-level message of the product, in the product's order. Child lines are
// imported below their lines without recursion, to at most QoAppOutputImportMaxLevels levels, and
// each line object once: a line that names itself, or an earlier line, as a child adds nothing more.
void ImportOutputLines(IUnknown* messages, QoAppOutputCore_LinePtrList& lines);
// One line without its children: null when the object does not answer IDispatch or was imported
// already in this import.
QoAppOutputCore_Line* ImportOutputLine(IUnknown* line, QoAppOutputImport& import);
// The link of a product symbol, shared by every cell and line naming the same id; empty for an id of
// 0, a symbol that is not a link, or an object that does not answer IDispatch.
QoAppOutputCore_SharedSymbol SymbolFromDispatch(IUnknown* symbol, QoAppOutputImport& import);
