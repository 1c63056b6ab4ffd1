#pragma once

// The ID table of a document: each ID text that the document declares or refers to, with the symbol
// that the validator's infoset builder keeps for it (a wrapped element item). Kept on the document
// node's context record.

#include <map>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"

// Orders ID texts unit by unit as unsigned 16-bit values.
struct QoXMLDataIDTextLess
{
    bool operator()(const QoString& a, const QoString& b) const noexcept { return a.View() < b.View(); }
};

using QoXMLDataIDTable = std::map<QoString, QoSymbol, QoXMLDataIDTextLess>;
