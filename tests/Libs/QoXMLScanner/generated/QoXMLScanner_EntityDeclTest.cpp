// Entity declarations, entity values, definitions, notation clauses and parameter-entity references:
// recorded builder events with their positions and last matches, results, positions, furthest
// failures and the declaration state left behind, at windows of 1, 2, 3, 7 units and the whole text,
// over memory and as a cached stream, with events on and off; inside and outside the external subset.

#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_EntityDecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_EntityDef.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_EntityValue.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_GEDecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_NDataDecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PEDecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PEDef.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PEReference.h"
#include "tests/Libs/QoXMLScanner/generated/ProductionRun.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_entitydecltest
{
using namespace scannertest;

namespace
{
// What a declaration leaves in the state besides the outcome.
struct DeclarationState
{
    // Expected values in the tables show how this moves: 2 once EntityDecl has raised
    // EntityDeclStart, 3 once GEDecl has matched the name, 4 once PEDecl has passed its percent
    // sign. It stays 2 when a reference stands for the name, since neither form is then chosen,
    // and it is back at 0 after a skip to the closing '>'. Productions below the declaration
    // level, such as EntityDef run alone, leave the initial 0.
    int32_t kind = 0;
    // True when the rest of the declaration was passed over instead of parsed; in the tables it
    // goes together with a SkipToMarkupBoundary event and kind 0.
    bool skipped = false;
    // Compared between runs over different inputs, so its value may not depend on the window size
    // or on the presence of a builder; the table rows carry no expected value for it.
    bool peConsumed = false;
};

// Joins the part that any production run yields with the part that only declarations change, so
// that the shared SameOutcome and the local SameDeclaration can each judge their own half.
struct Outcome
{
    ProductionOutcome run;
    DeclarationState declaration;
};

// One run from position 0; external: inside the external subset (references between tokens).
// peBefore: a reference was consumed before the declaration began.
Outcome Run(QoXMLScannerProductionFunction production, const std::u16string& text, const InputKind& kind,
            bool events, bool external, bool peBefore)
{
    // Declared ahead of the state, so it is destroyed after the state that holds a pointer to it.
    EventRecorder recorder;
    QoXMLScannerState state;
    state.Init(MakeInput(text, kind), events ? &recorder : nullptr);
    // A depth of 1 is what makes the separators accept %name; between tokens. At 0 the same
    // percent sign can only be the one that marks a parameter entity: "<!ENTITY %pe; ..." then
    // fails at 10, where a blank has to follow the sign.
    state.parameterEntityDepth = external ? 1 : 0;
    // Stands in for a reference taken earlier, without placing one in the text. It lets a row show
    // that the flag alone permits the skip, with depth still 0.
    if (peBefore)
        state.SetFlag(QoXMLScannerState::FlagPEConsumed);
    Outcome outcome;
    uint64_t position = 0;
    // The production gets the position by pointer and moves it itself. On a match it ends on the
    // last unit consumed, not one past it, so "%pe;" gives 3; in the failing rows of the tables it
    // is 0 again.
    outcome.run.matched = production(&position, &state);
    outcome.run.position = position;
    outcome.run.failure = FailureText(state.failure);
    outcome.run.events = recorder.Joined();
    outcome.run.lastMatch = state.lastMatch;
    // Read after the production has returned, so anything above 0 is a scope that was opened and
    // not closed, on the matching or on the failing path.
    outcome.run.scopeDepth = state.scopes.Size();
    outcome.declaration.kind = state.declarationKind;
    outcome.declaration.skipped = state.HasFlag(QoXMLScannerState::FlagResynchronised);
    outcome.declaration.peConsumed = state.HasFlag(QoXMLScannerState::FlagPEConsumed);
    return outcome;
}

bool SameDeclaration(const DeclarationState& a, const DeclarationState& b)
{
    // A new field of DeclarationState has to be added here as well, or a difference in it between
    // two inputs would pass unnoticed.
    return a.kind == b.kind && a.skipped == b.skipped && a.peConsumed == b.peConsumed;
}

// The outcome over the whole text in memory, after checking that every other input, and a run
// without a builder, agree with it.
Outcome RunEverywhere(QoXMLScannerProductionFunction production, const std::u16string& text, bool external,
                      bool peBefore)
{
    // Window 0 over memory means the whole text at once. This run is the yardstick because no
    // token can straddle a window edge in it; only its outcome is returned, so the row's literals
    // are checked once, while the other runs are checked against it.
    const Outcome reference = Run(production, text, {0, false}, true, external, peBefore);
    for (const InputKind& kind : AllInputKinds())
    {
        // Small windows cut keywords, names and surrogate pairs at different places, and a result
        // that shifts with the window points to a lookahead or a refill that loses units.
        const Outcome other = Run(production, text, kind, true, external, peBefore);
        // An EXPECT keeps the loop going, so one failing row lists each input kind that disagrees,
        // which tells a fault of one window size from a fault of streams in general.
        EXPECT_TRUE(SameOutcome(reference.run, other.run, true) &&
                    SameDeclaration(reference.declaration, other.declaration))
            << Describe(kind) << "\n"
            << other.run << "\nwhole text\n"
            << reference.run;
    }
    // A window of 3 units over a stream with no builder: the production has to reach the same
    // result, position, failure and declaration state when there is nobody to call.
    const Outcome quiet = Run(production, text, {3, true}, false, external, peBefore);
    // The last argument is false here because the events cannot agree: the quiet run has none,
    // while the reference run usually has some.
    EXPECT_TRUE(SameOutcome(reference.run, quiet.run, false) &&
                SameDeclaration(reference.declaration, quiet.declaration))
        << "no builder\n"
        << quiet.run << "\nwith a builder\n"
        << reference.run;
    EXPECT_TRUE(quiet.run.events.empty());
    return reference;
}

// One row: what to run, under which conditions, and all that has to come out of it. Rows are
// aggregates filled in field order, so a field added or moved here shifts the meaning of the
// values in all tables below.
struct Case
{
    const char* what;
    QoXMLScannerProductionFunction production;
    std::u16string text;
    bool external;
    bool matched;
    // Index of the last unit consumed, so an empty value "" matches with 1. Failing rows hold 0,
    // the starting position; only the matched field tells such a 0 from a real match.
    int64_t position;
    // Offset of the furthest failure, the production that failed there and what it would have
    // accepted. "15 GEDecl: ">"" means that unit 15 should have been '>'. A matching run has a
    // text too: "10 NDataDecl: S" on a successful EntityDef is the optional notation clause that
    // was tried and not found, and "15 0: " is the plain offset after a match that ended on 14.
    const char* failure;
    // Events in the order raised, joined by '|', each as name@position followed by the last match
    // at that moment as production number:first-last. "PEReference@3 61:0-3" is raised at position
    // 3 when production 61 has just matched units 0 to 3. A failed run keeps the events raised
    // before the failure, so rows that do not match can still list some.
    const char* events;
    int32_t kind;  // declaration kind afterwards
    bool skipped;  // declaration-skipped flag afterwards
    bool peBefore; // the PE-consumed flag was set before the run
};

// Found by GoogleTest through its name and parameter types; without it a failing parameter would
// be printed as the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.what;
}

std::string Name(const testing::TestParamInfo<Case>& info)
{
    // GoogleTest requires the names within one instantiation to be unique. The leading index
    // ensures that even when two descriptions become equal once their punctuation is replaced.
    std::string name = std::to_string(info.index) + "_";
    // Only letters, digits and underscores may appear in a test name, so "upper-case X" at index 1
    // becomes "1_upper_case_X". The cast to unsigned char is needed because isalnum is undefined
    // for negative values, which a plain char can hold.
    for (const char* w = info.param.what; *w; ++w)
        name += std::isalnum(static_cast<unsigned char>(*w)) ? *w : '_';
    return name;
}

class EntityProductions : public testing::TestWithParam<Case>
{
};

// Runs once for each row of the five tables. RunEverywhere has already compared the inputs with
// each other, so the checks here concern the literal values of the row.
TEST_P(EntityProductions, EventsPositionsFailuresAndState)
{
    const Case& c = GetParam();
    const Outcome outcome = RunEverywhere(c.production, c.text, c.external, c.peBefore);
    EXPECT_EQ(outcome.run.matched, c.matched);
    // The position is unsigned in the outcome and signed in the row; the cast avoids a comparison
    // of mixed signedness.
    EXPECT_EQ(static_cast<int64_t>(outcome.run.position), c.position);
    EXPECT_EQ(outcome.run.failure, c.failure);
    EXPECT_EQ(outcome.run.events, c.events);
    // Not a column of the table, because it holds for matching and failing rows alike: a
    // production has to close its scopes on each way out.
    EXPECT_EQ(outcome.run.scopeDepth, 0u);
    EXPECT_EQ(outcome.declaration.kind, c.kind);
    EXPECT_EQ(outcome.declaration.skipped, c.skipped);
}

// Short names that keep the table rows readable. Each holds a function pointer, which
// NumbersAndNames later compares with the entries of the production table.
const auto PERef = QoXMLScanner_PEReference;
const auto Value = QoXMLScanner_EntityValue;
const auto NData = QoXMLScanner_NDataDecl;
const auto PEDef = QoXMLScanner_PEDef;
const auto EntDef = QoXMLScanner_EntityDef;
const auto GE = QoXMLScanner_GEDecl;
const auto PE = QoXMLScanner_PEDecl;
const auto Decl = QoXMLScanner_EntityDecl;

// clang-format off
const Case referenceCases[] = {
    {"reference", PERef, u"%pe;", false, true, 3, "4 0: ", "Name@2 90:1-2|PEReference@3 61:0-3", 0, false, false},
    {"reference without semicolon", PERef, u"%pe x", false, false, 0, "3 PEReference: \";\"", "Name@2 90:1-2", 0, false, false},
    {"reference with a blank before the name", PERef, u"% pe;", false, false, 0, "1 PEReference: Name", "", 0, false, false},
    {"no percent sign", PERef, u"&pe;", false, false, 0, "0 PEReference: \"%\"", "", 0, false, false},
};

// ReferenceStart is raised on '&' before the reference is known to be valid, so "&#X26;" fails at
// 3 and still leaves that event; a '%' has no such start event. The last match shown is the latest
// one finished: in the first row ReferenceStart@8 still carries 20:2-6 from "&amp;", then CharRef
// gives 42:8-12 and Reference 20:8-12 for the same units. Positions count UTF-16 units, so a
// surrogate pair between quotes ends on 3, though it is one character.
const Case valueCases[] = {
    {"references of every kind", Value, u"\"a&amp;b&#38;c&#x26;%pe;d\"", false, true, 25, "26 0: ",
     "ReferenceStart@2 0:0-0|Name@5 90:3-5|EntityRef@6 79:2-6|Reference@6 20:2-6|"
     "ReferenceStart@8 20:2-6|CharRef@12 42:8-12|Reference@12 20:8-12|"
     "ReferenceStart@14 20:8-12|CharRef@19 42:14-19|Reference@19 20:14-19|"
     "Name@22 90:21-22|PEReference@23 61:20-23|EntityValue@25 86:0-25", 0, false, false},
    {"upper-case X", Value, u"\"&#X26;\"", false, false, 0, "3 CharRef: \"x\" [0-9]", "ReferenceStart@1 0:0-0", 0, false, false},
    {"no digits", Value, u"\"&#;\"", false, false, 0, "3 CharRef: \"x\" [0-9]", "ReferenceStart@1 0:0-0", 0, false, false},
    {"entity reference without semicolon", Value, u"\"&amp\"", false, false, 0, "5 EntityRef: \";\"",
     "ReferenceStart@1 0:0-0|Name@4 90:2-4", 0, false, false},
    {"percent sign and a blank", Value, u"\"% x\"", false, false, 0, "2 PEReference: Name", "", 0, false, false},
    {"lone ampersand", Value, u"\"a & b\"", false, false, 0, "4 Reference: \"#\" Name", "ReferenceStart@3 0:0-0", 0, false, false},
    {"no closing quote", Value, u"\"abc", false, false, 0, "4 EntityValue: \"\"\" \"%\" \"&\" [^%&\"]", "", 0, false, false},
    {"markup and the other quote are text", Value, u"'<a \"b\">'", false, true, 8, "9 0: ", "EntityValue@8 86:0-8", 0, false, false},
    {"empty value", Value, u"\"\"", false, true, 1, "2 0: ", "EntityValue@1 86:0-1", 0, false, false},
    {"no quote", Value, u"abc", false, false, 0, "0 EntityValue: \"\"\" \"'\"", "", 0, false, false},
    {"a character outside Char", Value, u"\"a\x01\"", false, false, 0, "2 EntityValue: \"\"\" \"%\" \"&\" [^%&\"]", "", 0, false, false},
    {"a surrogate pair is one character", Value, u"'\xD800\xDC00'", false, true, 3, "4 0: ", "EntityValue@3 86:0-3", 0, false, false},
    {"a lone surrogate is not", Value, u"'\xD800'", false, false, 0, "1 EntityValue: \"'\" \"%\" \"&\" [^%&']", "", 0, false, false},
};

// The notation clause reports differently by context. Run alone it raises Name, then NDataDecl;
// inside EntityDef the order is NDataDecl, then Name, and that Name carries 58:0-17, the match of
// the whole definition. A blank after the system literal commits EntityDef to the clause: "SYSTEM
// "a"" matches up to 9, but with a trailing blank the run fails at 11 for want of "N". PEDef has
// no such clause and stops at the literal, leaving " NDATA n" unread for its caller.
const Case definitionCases[] = {
    {"notation clause alone", NData, u" NDATA gif", false, true, 9, "10 0: ", "Name@9 90:7-9|NDataDecl@9 46:0-9", 0, false, false},
    {"notation clause without blank", NData, u"NDATA gif", false, false, 0, "0 NDataDecl: S", "", 0, false, false},
    {"notation keyword in lower case", NData, u" ndata gif", false, false, 0, "1 NDataDecl: \"N\"", "", 0, false, false},
    {"general definition, system", EntDef, u"SYSTEM \"a\"", false, true, 9, "10 NDataDecl: S",
     "ExternalIDStart@0 0:0-0|SystemLiteral@9 30:7-9|ExternalID@9 78:0-9", 0, false, false},
    {"general definition, system and a blank", EntDef, u"SYSTEM \"a\" ", false, false, 0, "11 NDataDecl: \"N\"",
     "ExternalIDStart@0 0:0-0|SystemLiteral@9 30:7-9|ExternalID@9 78:0-9", 0, false, false},
    {"general definition with notation", EntDef, u"SYSTEM \"a\" NDATA n", false, true, 17, "18 0: ",
     "ExternalIDStart@0 0:0-0|SystemLiteral@9 30:7-9|ExternalID@9 78:0-9|NDataDecl@17 46:10-17|Name@17 58:0-17", 0, false, false},
    {"general definition, public", EntDef, u"PUBLIC 'p' 's'", false, true, 13, "14 NDataDecl: S",
     "ExternalIDStart@0 0:0-0|PubidLiteral@9 66:7-9|SystemLiteral@13 30:11-13|ExternalID@13 78:0-13", 0, false, false},
    {"general definition, value", EntDef, u"\"v\"", false, true, 2, "3 0: ", "EntityValue@2 86:0-2", 0, false, false},
    {"general definition, neither", EntDef, u"x", false, false, 0, "0 EntityDef: \"\"\" \"'\" \"PUBLIC\" \"SYSTEM\"", "", 0, false, false},
    {"parameter definition stops at the literal", PEDef, u"SYSTEM \"a\" NDATA n", false, true, 9, "10 0: ",
     "ExternalIDStart@0 0:0-0|SystemLiteral@9 30:7-9|ExternalID@9 78:0-9", 0, false, false},
    {"parameter definition, neither", PEDef, u"<", false, false, 0, "0 PEDef: \"\"\" \"'\" \"PUBLIC\" \"SYSTEM\"", "", 0, false, false},
    {"system keyword without blank", PEDef, u"SYSTEM\"a\"", false, false, 0, "6 ExternalID: S", "ExternalIDStart@0 0:0-0", 0, false, false},
    {"system keyword in lower case", PEDef, u"System \"a\"", false, false, 0, "1 ExternalID: \"Y\"", "ExternalIDStart@0 0:0-0", 0, false, false},
    {"public literal with a tab", PEDef, u"PUBLIC \"a\tb\" \"s\"", false, false, 0, "9 PubidLiteral: \"\"\" PubidChar - \"'\" )",
     "ExternalIDStart@0 0:0-0", 0, false, false},
    {"apostrophe in a quoted public literal", PEDef, u"PUBLIC \"a'b\" ''", false, true, 14, "15 0: ",
     "ExternalIDStart@0 0:0-0|PubidLiteral@11 66:7-11|SystemLiteral@14 30:13-14|ExternalID@14 78:0-14", 0, false, false},
    {"system literal holds markup", PEDef, u"SYSTEM '<&\"'", false, true, 11, "12 0: ",
     "ExternalIDStart@0 0:0-0|SystemLiteral@11 30:7-11|ExternalID@11 78:0-11", 0, false, false},
    {"public form without system literal", PEDef, u"PUBLIC 'p' x", false, false, 0, "11 SystemLiteral: \"\"\" \"'\"",
     "ExternalIDStart@0 0:0-0|PubidLiteral@9 66:7-9", 0, false, false},
};

// GEDecl accepts the blank before '>' that makes EntityDef alone fail, so the first row matches up
// to 22. It still wants a blank ahead of NDATA: in "a"NDATA it fails at 21, where '>' or S could
// stand. GEDecl refuses the percent sign at 9, and PEDecl refuses a notation clause at 28. Set
// beforehand, the PE-consumed flag changes nothing when the declaration reaches its own '>': the
// row stays at kind 3 and is not skipped.
const Case generalCases[] = {
    {"general, system and a blank", GE, u"<!ENTITY e SYSTEM \"a\" >", false, true, 22, "23 0: ",
     "GEDecl@9 90:9-9|Name@9 90:9-9|ExternalIDStart@11 90:9-9|SystemLiteral@20 30:18-20|ExternalID@20 78:11-20", 3, false, false},
    {"general with notation", GE, u"<!ENTITY e SYSTEM \"a\" NDATA n >", false, true, 30, "31 0: ",
     "GEDecl@9 90:9-9|Name@9 90:9-9|ExternalIDStart@11 90:9-9|SystemLiteral@20 30:18-20|ExternalID@20 78:11-20|"
     "NDataDecl@28 46:21-28|Name@28 58:0-28", 3, false, false},
    {"general, notation without blank", GE, u"<!ENTITY e SYSTEM \"a\"NDATA n>", false, false, 0, "21 GEDecl: \">\" S",
     "GEDecl@9 90:9-9|Name@9 90:9-9|ExternalIDStart@11 90:9-9|SystemLiteral@20 30:18-20|ExternalID@20 78:11-20", 3, false, false},
    {"general form refuses the percent sign", GE, u"<!ENTITY % e \"v\">", false, false, 0, "9 GEDecl: Name", "", 0, false, false},
    {"general, value", GE, u"<!ENTITY e 'v'>", false, true, 14, "15 0: ", "GEDecl@9 90:9-9|Name@9 90:9-9|EntityValue@13 86:11-13", 3, false, false},
    {"general, something else after the value", GE, u"<!ENTITY e 'v' x>", false, false, 0, "15 GEDecl: \">\"",
     "GEDecl@9 90:9-9|Name@9 90:9-9|EntityValue@13 86:11-13", 3, false, false},
    {"general ends on its own '>' after an earlier reference", GE, u"<!ENTITY e 'v'>", false, true, 14, "15 0: ",
     "GEDecl@9 90:9-9|Name@9 90:9-9|EntityValue@13 86:11-13", 3, false, true},
    {"parameter with notation", PE, u"<!ENTITY % p SYSTEM \"a.dtd\" NDATA gif>", false, false, 0, "28 PEDecl: \">\"",
     "PEDeclStart@9 0:0-0|Name@11 90:11-11|ExternalIDStart@13 90:11-11|SystemLiteral@26 30:20-26|ExternalID@26 78:13-26", 4, false, false},
    {"parameter, value", PE, u"<!ENTITY % p 'v' >", false, true, 17, "18 0: ",
     "PEDeclStart@9 0:0-0|Name@11 90:11-11|EntityValue@15 86:13-15", 4, false, false},
    {"parameter, name right after the percent sign", PE, u"<!ENTITY %p 'v'>", false, false, 0, "10 PEDecl: S",
     "PEDeclStart@9 0:0-0", 4, false, false},
};

// A reference that fills a slot silences the events of that slot: one for the name leaves out
// GEDecl, one for the system literal leaves out ExternalID, one for the notation name leaves out
// NDataDecl. Once a reference was consumed, text that does not fit leads to a skip, not a failure:
// for "v" %pe;> SkipToMarkupBoundary comes at 19 with 0:15-18, the reference's span under number
// 0, then EntityDeclEnd on the '>'. The skip steps over quoted text, so in "a>b" > it ends on 26,
// not 22, and it gives up at a '<', where the declaration fails.
const Case declarationCases[] = {
    {"entity value", Decl, u"<!ENTITY e \"v\">", false, true, 14, "15 0: ",
     "EntityDeclStart@3 0:0-0|GEDecl@9 90:9-9|Name@9 90:9-9|EntityValue@13 86:11-13|EntityDeclEnd@14 5:0-14", 3, false, false},
    {"parameter entity", Decl, u"<!ENTITY % p SYSTEM 'x'>", false, true, 23, "24 0: ",
     "EntityDeclStart@3 0:0-0|PEDeclStart@9 0:0-0|Name@11 90:11-11|ExternalIDStart@13 90:11-11|"
     "SystemLiteral@22 30:20-22|ExternalID@22 78:13-22|EntityDeclEnd@23 5:0-23", 4, false, false},
    {"unparsed entity", Decl, u"<!ENTITY e PUBLIC 'p' 's' NDATA n>", false, true, 33, "34 0: ",
     "EntityDeclStart@3 0:0-0|GEDecl@9 90:9-9|Name@9 90:9-9|ExternalIDStart@11 90:9-9|PubidLiteral@20 66:18-20|"
     "SystemLiteral@24 30:22-24|ExternalID@24 78:11-24|NDataDecl@32 46:25-32|Name@32 58:0-32|EntityDeclEnd@33 5:0-33", 3, false, false},
    {"keyword cut short", Decl, u"<!ENx", false, false, 0, "4 EntityDecl: \"T\"", "EntityDeclStart@3 0:0-0", 2, false, false},
    {"parameter entity with notation", Decl, u"<!ENTITY % p SYSTEM \"a.dtd\" NDATA gif>", false, false, 0, "28 PEDecl: \">\"",
     "EntityDeclStart@3 0:0-0|PEDeclStart@9 0:0-0|Name@11 90:11-11|ExternalIDStart@13 90:11-11|"
     "SystemLiteral@26 30:20-26|ExternalID@26 78:13-26", 4, false, false},
    {"reference outside the external subset", Decl, u"<!ENTITY %pe; \"v\">", false, false, 0, "10 PEDecl: S",
     "EntityDeclStart@3 0:0-0|PEDeclStart@9 0:0-0", 4, false, false},
    {"reference after the value outside the external subset", Decl, u"<!ENTITY e \"v\" %pe;>", false, false, 0, "15 GEDecl: \">\"",
     "EntityDeclStart@3 0:0-0|GEDecl@9 90:9-9|Name@9 90:9-9|EntityValue@13 86:11-13", 3, false, false},
    {"no blank before the name", Decl, u"<!ENTITYe 'v'>", false, false, 0, "8 EntityDecl: S", "EntityDeclStart@3 0:0-0", 2, false, false},
    {"no name", Decl, u"<!ENTITY 'v'>", false, false, 0, "9 EntityDecl: Name \"%\"", "EntityDeclStart@3 0:0-0", 2, false, false},
    {"no definition", Decl, u"<!ENTITY e >", false, false, 0, "11 EntityDef: \"\"\" \"'\" \"PUBLIC\" \"SYSTEM\"",
     "EntityDeclStart@3 0:0-0|GEDecl@9 90:9-9|Name@9 90:9-9", 3, false, false},
    // Inside the external subset a reference may stand for a name, a literal or a definition.
    {"reference for the name", Decl, u"<!ENTITY %pe; \"v\">", true, true, 17, "18 0: ",
     "EntityDeclStart@3 0:0-0|Name@11 90:10-11|PEReference@12 61:9-12|EntityValue@16 86:14-16|EntityDeclEnd@17 5:0-17", 2, false, false},
    {"reference for the name without blank", Decl, u"<!ENTITY%pe; \"v\">", true, true, 16, "17 0: ",
     "EntityDeclStart@3 0:0-0|Name@10 90:9-10|PEReference@11 61:8-11|EntityValue@15 86:13-15|EntityDeclEnd@16 5:0-16", 2, false, false},
    {"reference for the definition", Decl, u"<!ENTITY e %pe;>", true, true, 15, "16 0: ",
     "EntityDeclStart@3 0:0-0|GEDecl@9 90:9-9|Name@9 90:9-9|Name@13 90:12-13|PEReference@14 61:11-14|EntityDeclEnd@15 5:0-15", 3, false, false},
    {"reference for a parameter entity's definition", Decl, u"<!ENTITY % p %pe;>", true, true, 17, "18 0: ",
     "EntityDeclStart@3 0:0-0|PEDeclStart@9 0:0-0|Name@11 90:11-11|Name@15 90:14-15|PEReference@16 61:13-16|EntityDeclEnd@17 5:0-17", 4, false, false},
    {"reference for the public literal", Decl, u"<!ENTITY e PUBLIC %pe; \"s\">", true, true, 26, "27 0: ",
     "EntityDeclStart@3 0:0-0|GEDecl@9 90:9-9|Name@9 90:9-9|ExternalIDStart@11 90:9-9|Name@20 90:19-20|PEReference@21 61:18-21|"
     "SystemLiteral@25 30:23-25|ExternalID@25 78:11-25|EntityDeclEnd@26 5:0-26", 3, false, false},
    {"reference for the system literal", Decl, u"<!ENTITY e SYSTEM %pe;>", true, true, 22, "23 0: ",
     "EntityDeclStart@3 0:0-0|GEDecl@9 90:9-9|Name@9 90:9-9|ExternalIDStart@11 90:9-9|Name@20 90:19-20|PEReference@21 61:18-21|"
     "EntityDeclEnd@22 5:0-22", 3, false, false},
    {"reference for the notation name", Decl, u"<!ENTITY e SYSTEM 's' NDATA %pe;>", true, true, 32, "33 0: ",
     "EntityDeclStart@3 0:0-0|GEDecl@9 90:9-9|Name@9 90:9-9|ExternalIDStart@11 90:9-9|SystemLiteral@20 30:18-20|"
     "ExternalID@20 78:11-20|Name@30 90:29-30|PEReference@31 61:28-31|EntityDeclEnd@32 5:0-32", 3, false, false},
    // A reference where nothing may be replaced closes the declaration at its '>'.
    {"reference after the value", Decl, u"<!ENTITY e \"v\" %pe;>", true, true, 19, "20 0: ",
     "EntityDeclStart@3 0:0-0|GEDecl@9 90:9-9|Name@9 90:9-9|EntityValue@13 86:11-13|Name@17 90:16-17|PEReference@18 61:15-18|"
     "SkipToMarkupBoundary@19 0:15-18|EntityDeclEnd@19 5:0-19", 0, true, false},
    {"reference after the public keyword and no system literal", Decl, u"<!ENTITY e PUBLIC %pe;>", true, true, 22, "23 SystemLiteral: \"\"\" \"'\"",
     "EntityDeclStart@3 0:0-0|GEDecl@9 90:9-9|Name@9 90:9-9|ExternalIDStart@11 90:9-9|Name@20 90:19-20|PEReference@21 61:18-21|"
     "SkipToMarkupBoundary@22 0:18-21|EntityDeclEnd@22 5:0-22", 0, true, false},
    {"reference for everything", Decl, u"<!ENTITY %pe;>", true, true, 13, "14 EntityDef: \"\"\" \"'\" \"PUBLIC\" \"SYSTEM\"",
     "EntityDeclStart@3 0:0-0|Name@11 90:10-11|PEReference@12 61:9-12|SkipToMarkupBoundary@13 0:9-12|EntityDeclEnd@13 5:0-13", 0, true, false},
    {"system literal then a reference", Decl, u"<!ENTITY e SYSTEM \"a\" %pe;>", true, true, 26, "27 0: ",
     "EntityDeclStart@3 0:0-0|GEDecl@9 90:9-9|Name@9 90:9-9|ExternalIDStart@11 90:9-9|SystemLiteral@20 30:18-20|"
     "ExternalID@20 78:11-20|Name@24 90:23-24|PEReference@25 61:22-25|SkipToMarkupBoundary@26 0:22-25|EntityDeclEnd@26 5:0-26", 0, true, false},
    {"the skip passes a '>' in quotes", Decl, u"<!ENTITY e \"v\" %pe; \"a>b\" >", true, true, 26, "27 0: ",
     "EntityDeclStart@3 0:0-0|GEDecl@9 90:9-9|Name@9 90:9-9|EntityValue@13 86:11-13|Name@17 90:16-17|PEReference@18 61:15-18|"
     "SkipToMarkupBoundary@20 0:15-18|EntityDeclEnd@26 5:0-26", 0, true, false},
    {"the skip stops at the next declaration", Decl, u"<!ENTITY e \"v\" %pe; <!ENTITY f \"w\">", true, false, 0, "20 GEDecl: ",
     "EntityDeclStart@3 0:0-0|GEDecl@9 90:9-9|Name@9 90:9-9|EntityValue@13 86:11-13|Name@17 90:16-17|PEReference@18 61:15-18|"
     "SkipToMarkupBoundary@20 0:15-18", 0, true, false},
    {"a reference before the declaration allows the skip", Decl, u"<!ENTITY e \"v\" x>", false, true, 16, "17 GEDecl: \">\"",
     "EntityDeclStart@3 0:0-0|GEDecl@9 90:9-9|Name@9 90:9-9|EntityValue@13 86:11-13|SkipToMarkupBoundary@15 86:11-13|EntityDeclEnd@16 5:0-16", 0, true, true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(PEReference, EntityProductions, testing::ValuesIn(referenceCases), Name);
// The first argument becomes the prefix of the test names, as in
// EntityValue/EntityProductions.EventsPositionsFailuresAndState/1_upper_case_X. Row indices start
// again at 0 in each table, and the prefix keeps equal indices apart.
INSTANTIATE_TEST_SUITE_P(EntityValue, EntityProductions, testing::ValuesIn(valueCases), Name);
INSTANTIATE_TEST_SUITE_P(Definitions, EntityProductions, testing::ValuesIn(definitionCases), Name);
INSTANTIATE_TEST_SUITE_P(GEDeclAndPEDecl, EntityProductions, testing::ValuesIn(generalCases), Name);
INSTANTIATE_TEST_SUITE_P(EntityDecl, EntityProductions, testing::ValuesIn(declarationCases), Name);

// The production table reaches every one of them by number, and the S-or-PE separator takes a
// reference through it inside the external subset.
TEST(EntityProductionTable, NumbersAndNames)
{
    // These numbers are the ones that appear before the colon in the recorded last matches, for
    // instance 5:0-14 for EntityDecl and 86:11-13 for EntityValue. Renumbering the table would
    // therefore also change the event strings above.
    const struct
    {
        int32_t number;
        QoXMLScannerProductionFunction function;
        const char* name;
    } rows[] = {{5, Decl, "EntityDecl"},    {60, GE, "GEDecl"},        {1, PE, "PEDecl"},
                {58, EntDef, "EntityDef"},  {11, PEDef, "PEDef"},      {46, NData, "NDataDecl"},
                {86, Value, "EntityValue"}, {61, PERef, "PEReference"}};
    for (const auto& row : rows)
    {
        // Compares addresses, so a row pointing to some other production fails even if both would
        // accept the same text.
        EXPECT_EQ(GetProductionFunction(row.number), row.function) << row.number;
        EXPECT_EQ(Narrow(GetProductionName(row.number)), row.name);
    }
}

TEST(EntityProductionTable, SeparatorTakesAReferenceInTheExternalSubsetOnly)
{
    for (const InputKind& kind : AllInputKinds())
    {
        SCOPED_TRACE(Describe(kind));
        // The same text is read outside (0) and inside (1) the external subset, with a fresh state
        // each time, so that no flag of one run reaches the next.
        for (int32_t depth : {0, 1})
        {
            QoXMLScannerState state;
            state.Init(MakeInput(u" %pe; x", kind), nullptr);
            state.parameterEntityDepth = depth;
            uint64_t position = 0;
            // The separator matches at both depths, by its first blank alone if need be. An ASSERT
            // is used because the checks that follow say nothing about a run that failed.
            ASSERT_TRUE(QoXMLScanner_SOrPEReference(&position, &state));
            // In " %pe; x" the blank is unit 0, the reference covers 1 to 4 and the second blank
            // is 5. With depth 1 the separator takes all of these and ends on 5. With depth 0 it
            // takes the first blank only and ends on 0, which is a match of one unit and not an
            // unmoved position.
            EXPECT_EQ(position, depth ? 5u : 0u);
            EXPECT_EQ(state.HasFlag(QoXMLScannerState::FlagPEConsumed), depth != 0);
            // The trial flag belongs to the attempt alone and has to be down again when the
            // separator returns, whether or not a reference was taken.
            EXPECT_FALSE(state.HasFlag(QoXMLScannerState::FlagPETrying));
        }
    }
}

// The events of a consumed reference are raised while the PE-trial flag is set.
TEST(EntityProductionTable, ReferenceEventsCarryThePETrialFlag)
{
    // Notes the flag at the moment of the callback, because by the time the production returns it
    // has been cleared and could no longer be observed. Both overrides pass the call on to
    // EventRecorder, so normal recording goes on.
    struct FlagWatcher : EventRecorder
    {
        void OnName(QoXMLScannerState* s, uint64_t* p) override
        {
            trying.push_back(s->HasFlag(QoXMLScannerState::FlagPETrying));
            EventRecorder::OnName(s, p);
        }
        void OnPEReference(QoXMLScannerState* s, uint64_t* p) override
        {
            trying.push_back(s->HasFlag(QoXMLScannerState::FlagPETrying));
            EventRecorder::OnPEReference(s, p);
        }
        std::vector<bool> trying;
    } watcher;
    QoXMLScannerState state;
    state.Init(MakeInput(u"<!ENTITY %pe; 'v'>", {0, false}), &watcher);
    // Needed for "%pe;" to be read as a reference at all; at depth 0 the declaration would fail on
    // the missing blank after '%'.
    state.parameterEntityDepth = 1;
    uint64_t position = 0;
    ASSERT_TRUE(QoXMLScanner_EntityDecl(&position, &state));
    // Exactly two entries: the name "pe" inside the reference and the reference itself. The
    // declaration adds no Name of its own, since the reference stands in its place, so a further
    // entry would mean that an event was raised twice or for the wrong token.
    EXPECT_EQ(watcher.trying, (std::vector<bool>{true, true}));
}
// A reference between declarations leaves its record (61, '%', ';') behind it. The separators of the
// declaration that follows must not take that record for a reference of their own: only one inside
// the separator stands for a part of the declaration.
TEST(EntityProductionTable, ReferenceBeforeTheDeclarationIsNotItsOwn)
{
    // Rows one and three hold the same text and events at depth 0 and 1: a '%' followed by a blank
    // is the parameter entity sign even where references are allowed. The last row is the
    // counterpart, where "%v;" at 15 to 17 does stand for the definition and no EntityValue is
    // raised.
    const struct
    {
        const char* what;
        std::u16string text; // the declaration starts after the first reference and its blank
        uint64_t start;
        bool external;
        const char* events;
    } rows[] = {
        {"parameter entity", u"%e; <!ENTITY % f \"y\">", 4, false,
         "EntityDeclStart@7 61:0-2|PEDeclStart@13 61:0-2|Name@15 90:15-15|EntityValue@19 "
         "86:17-19|EntityDeclEnd@20 5:4-20"},
        {"general entity, no blank", u"%e;<!ENTITY f \"y\">", 3, false,
         "EntityDeclStart@6 61:0-2|GEDecl@12 90:12-12|Name@12 90:12-12|EntityValue@16 "
         "86:14-16|EntityDeclEnd@17 "
         "5:3-17"},
        {"parameter entity, external subset", u"%e; <!ENTITY % f \"y\">", 4, true,
         "EntityDeclStart@7 61:0-2|PEDeclStart@13 61:0-2|Name@15 90:15-15|EntityValue@19 "
         "86:17-19|EntityDeclEnd@20 5:4-20"},
        {"a reference of its own still counts", u"%e; <!ENTITY f %v;>", 4, true,
         "EntityDeclStart@7 61:0-2|GEDecl@13 90:13-13|Name@13 90:13-13|Name@16 90:16-16|PEReference@17 "
         "61:15-17|EntityDeclEnd@18 5:4-18"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        for (const InputKind& kind : AllInputKinds())
        {
            SCOPED_TRACE(Describe(kind));
            EventRecorder recorder;
            QoXMLScannerState state;
            state.Init(MakeInput(row.text, kind), &recorder);
            state.parameterEntityDepth = row.external ? 1 : 0;
            // Plants the record that reading "%e;" at units 0 to 2 would leave, without running
            // that production. It shows up unchanged as 61:0-2 in EntityDeclStart and must not be
            // counted as a reference by the separators after it.
            state.SetLastMatch(61, 0, 2);
            // Starts at the '<' of the declaration: 4 when a blank follows the reference, 3 when
            // none does.
            uint64_t position = row.start;
            EXPECT_TRUE(QoXMLScanner_EntityDecl(&position, &state));
            // The declaration is the last thing in each text, so a full match ends on its '>', the
            // last unit: 20 for a text of 21 units.
            EXPECT_EQ(position, row.text.size() - 1);
            EXPECT_EQ(recorder.Joined(), row.events);
            EXPECT_EQ(state.scopes.Size(), 0u);
        }
    }
}
} // namespace

} // namespace qoxmlscanner_entitydecltest
