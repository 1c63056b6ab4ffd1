/*
 * Keeps one table of lexers keyed by number and finds the colouring and folding functions for a
 * number. The constructor fills the table with names, fold kinds and keyword descriptions, then
 * attaches function pointers to the entries by identifier, so the table must be filled before the
 * first SetBodies call. The small functions at the top bring lexers with differing parameter lists
 * to the one pointer type an entry holds. Callers share a single object through Instance, so a
 * later SetBodies changes what all of them find.
 */
#include "gui/textview/LexerCatalogue.h"

#include "gui/textview/lexers/QoCSSLexer.h"
#include "gui/textview/lexers/QoJSONLexer.h"
#include "gui/textview/lexers/QoScriptLexers.h"
#include "gui/textview/lexers/QoUMLLexers.h"
#include "gui/textview/lexers/QoXMLLexer.h"
#include "gui/textview/lexers/QoXPathLexers.h"
#include "gui/textview/lexers/QoXQueryLexer.h"
#include "gui/textview/lexers/QoZizLexer.h"

namespace
{
// The program's lexers in the catalogue's one form; what a lexer does not take is dropped here.
template <int Identifier>
QoLexedRange ColouriseXML(QoLexerTarget& target, long long start, long long length, int initStyle,
                          const QoLexerKeywords&)
{
    // The identifier is a template argument because a plain function pointer cannot carry it: each
    // instance is a separate function that tells the shared XML lexer which identifier it runs
    // for.
    return QoXMLLexer::Colourise(target, Identifier, start, length, initStyle);
}

QoLexedRange ColouriseJSON(QoLexerTarget& target, long long start, long long length, int,
                           const QoLexerKeywords& keywords)
{
    return QoJSONLexer::Colourise(target, start, length, keywords);
}

QoLexedRange ColouriseXPath(QoLexerTarget& target, long long start, long long length, int,
                            const QoLexerKeywords& keywords)
{
    return QoXPathLexers::ColouriseXPath(target, start, length, keywords);
}

QoLexedRange ColouriseIdentityPath(QoLexerTarget& target, long long start, long long length, int initStyle,
                                   const QoLexerKeywords&)
{
    return QoXPathLexers::ColouriseIdentityPath(target, start, length, initStyle);
}

// A column type is one short field: the whole text is styled at each pass.
QoLexedRange ColouriseSqlColumnType(QoLexerTarget& target, long long, long long, int,
                                    const QoLexerKeywords& keywords)
{
    QoScriptLexers::ColouriseSqlColumnType(target, keywords);
    // The range returned is the whole text, not the one asked for, so the caller learns that units
    // before the start were styled too. A pass from unit 5 over a text of 12 units reports 0 and
    // 12.
    return QoLexedRange{0, target.GetLength()};
}

QoLexedRange ColouriseSqlOptionList(QoLexerTarget& target, long long start, long long length, int,
                                    const QoLexerKeywords& keywords)
{
    return QoScriptLexers::ColouriseSqlOptionList(target, start, length, keywords);
}
} // namespace

LexerCatalogue& LexerCatalogue::Instance()
{
    static LexerCatalogue catalogue;
    return catalogue;
}

LexerCatalogue::LexerCatalogue()
{
    using F = Fold;
    // Names repeat ("xml" stands three times), so the number is the key and must be unique. The
    // initialisers stop before the two function pointers, which stay null until SetBodies sets
    // them.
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
        {60, "ziz", F::CFamily, {"C keywords", "VRN keywords"}, false},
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
        // The component's VB colourisers, folded by the program's keyword fold.
        {8, "vb", F::Own, {"Keywords"}, true},
        {28, "vbscript", F::Own, {"Keywords"}, true},
    };
    // The results of these calls are not looked at: an identifier without an entry above would be
    // passed over silently, so a new lexer needs its table entry as well as its line here.
    SetBodies(QoXMLLexerFolding, ColouriseXML<QoXMLLexerFolding>, QoXMLLexer::Fold);
    SetBodies(QoXMLLexerPlain, ColouriseXML<QoXMLLexerPlain>, nullptr);
    SetBodies(QoXMLLexerVariant, ColouriseXML<QoXMLLexerVariant>, QoXMLLexer::Fold);
    SetBodies(QoCSSLexerId, QoCSSLexer::Colourise, QoCSSLexer::Fold);
    SetBodies(QoXQueryLexerId, QoXQueryLexer::Colourise, QoXQueryLexer::Fold);
    SetBodies(QoJSONLexerId, ColouriseJSON, QoJSONLexer::Fold);
    SetBodies(QoHaskellLexerId, QoScriptLexers::ColouriseHaskell, QoScriptLexers::FoldHaskell);
    SetBodies(QoXPathLexerId, ColouriseXPath, nullptr);
    SetBodies(QoXPath2LexerId, QoXPathLexers::ColouriseXPath2, nullptr);
    SetBodies(QoIdentityPathLexerId, ColouriseIdentityPath, nullptr);
    SetBodies(QoSqlColumnTypeLexerId, ColouriseSqlColumnType, nullptr);
    SetBodies(QoSqlOptionListLexerId, ColouriseSqlOptionList, nullptr);
    SetBodies(QoUMLLexerId, QoUMLLexers::ColouriseFeature, nullptr);
    SetBodies(QoUMLTemplateSignatureLexerId, QoUMLLexers::ColouriseTemplateSignature, nullptr);
    SetBodies(QoUMLBindingListLexerId, QoUMLLexers::ColouriseBindingList, nullptr);
    SetBodies(QoZizLexerId, QoZizLexer::Colourise, QoZizLexer::Fold);
    // Null leaves the colouring to the component; the entry's standard flag is what still makes
    // CanColourise answer true.
    SetBodies(8, nullptr, QoScriptLexers::FoldVB);
    SetBodies(28, nullptr, QoScriptLexers::FoldVB);
}

// The pointer leads into the table itself. Entries are neither added nor removed after
// construction, so it stays valid, and bodies set later show through it.
const LexerCatalogue::Entry* LexerCatalogue::Find(int id) const
{
    for (const Entry& entry : entries)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

// Both pointers are replaced together: passing null for one clears what was there, so a caller
// changing one body must pass the other again.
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
    // Entry 8 has no colouring body but is standard, so it counts; number 2 has no entry and gives
    // false.
    const Entry* entry = Find(id);
    return entry != nullptr && (entry->standard || entry->colourise != nullptr);
}
