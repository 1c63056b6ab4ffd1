#include "gui/textview/LexerCatalogue.h"

LexerCatalogue& LexerCatalogue::Instance()
{
    static LexerCatalogue catalogue;
    return catalogue;
}

LexerCatalogue::LexerCatalogue()
{
    using F = Fold;
    entries = {
        {1, "null", F::None, {}, true},
        {3, "cpp", F::Own, {}, true},
        {38, "css", F::Own, {}, false},
        {54, "xml", F::Xml, {}, false},
        {55, "xml", F::None, {}, false},
        {69, "xml", F::Xml, {}, false},
        {56, "uml", F::None, {"visibility", "direction"}, false},
        {61, "umlts", F::None, {}, false},
        {62, "umlsl", F::None, {}, false},
        {57, "xql", F::Own, {"Primary keywords and identifiers", "Functions and Operators"}, false},
        {59,
         "mssql",
         F::None,
         {"Statements", "Data Types", "System tables", "Global variables", "Functions",
          "System Stored Procedures", "Operators"},
         false},
        {60, "vrn", F::CFamily, {"C keywords", "VRN keywords"}, false},
        {58,
         "hs",
         F::Own,
         {"Primary keywords and identifiers", "Prelude functions", "Prelude datatypes", "Prelude classes",
          "Prelude constructors"},
         false},
        {63, "xpath", F::None, {}, false},
        {66, "xpath2", F::None, {}, false},
        {64, "sqlct", F::None, {}, false},
        {65, "sqlcl", F::None, {}, false},
        {67, "idc", F::None, {}, false},
        {68, "json", F::Own, {"true false null"}, false},
    };
}

const LexerCatalogue::Entry* LexerCatalogue::Find(int id) const
{
    for (const Entry& entry : entries)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

bool LexerCatalogue::SetBodies(int id, ColouriseFunction colourise, FoldFunction folder)
{
    for (Entry& entry : entries)
        if (entry.id == id)
        {
            entry.colourise = colourise;
            entry.folder = folder;
            return true;
        }
    return false;
}

bool LexerCatalogue::CanColourise(int id) const
{
    const Entry* entry = Find(id);
    return entry != nullptr && (entry->standard || entry->colourise != nullptr);
}
