// Element-type declarations and content models: elementdecl, contentspec, Mixed, children, cp,
// choice and seq, each run alone over every kind of input (windows of 1, 2, 3 and 7 units and the
// whole text, memory and cached stream) and once without events; the events with their last
// matches, the failure records, the scopes builders see, the parameter-entity rules of the external
// subset with the resynchronisation, and the nesting limit of content-model groups.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Mixed.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_children.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_choice.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_contentspec.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_cp.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_elementdecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_seq.h"
#include "tests/Libs/QoXMLScanner/generated/ProductionRun.h"
#include "tests/Libs/QoXMLScanner/generated/SmallStack.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_elementdecltest
{
using namespace scannertest;

namespace
{
// Runs single grammar productions over short texts and checks what each one reports. A table row
// is turned by RunDecl into one run with a fresh recorder and state, RunDeclEverywhere repeats
// that run over the other inputs and once without events, and CheckDeclCase compares the agreed
// outcome with the row. The scope tests take the same path but look at the innermost scope at each
// event instead of the row's expectations. The nesting tests go round the tables through
// RunNested, because there a thrown error is the expected result and has to be caught and kept.
struct DeclCase
{
    // Serves as the printed value of the row and, through CaseName, as part of the test's name, so
    // any wording and punctuation will do here.
    const char* what;
    // The entry point of the run. Starting below elementdecl matters because the failure record
    // depends on it: "()" fails at unit 1 in every case, but the record names choice when cp is
    // run, contentspec when contentspec is run and children when children is run.
    QoXMLScannerProductionFunction production;
    std::u16string text;
    bool matched;
    // Index of the last unit matched, not of the one after it: "ab+" ends at 2, and the next unit
    // to read would be 3. A refused row expects 0, the value the run started with, since a failing
    // production leaves the position where it was.
    int64_t position;
    // Unit index, production and expected tokens of the failure record, which is compared for
    // matched rows too. "(a)" run through cp matches up to 2 and still records "3 cp" with the
    // three indicators it looked for at unit 3; once an indicator is taken, as in "ab+", the
    // record is "3 0: " with nothing expected.
    const char* failure;
    // Each entry is event@position followed by the last match as production:first-last. In
    // "(a|b)*" the entry "ChoiceEnd@4 14:0-4" says that production 14 has just matched units 0 to
    // 4, while "CpStart@3 55:1-1" still shows the particle before it. Events sent before a failure
    // stay in the list: the refused "(a,b|c)" expects seven of them.
    const char* events;
    int32_t peDepth = 0; // above 0: references between the tokens, as in an external subset
    // Expected state of the flag after the run, independent of the match: a declaration that skips
    // ahead and then finds no '>' is refused with the flag set.
    bool resynchronised = false;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of DeclCase. Without it a failing row would be shown as a dump of the struct's bytes.
void PrintTo(const DeclCase& c, std::ostream* out)
{
    *out << c.what;
}

// GoogleTest accepts only letters, digits and underscores in a parameter name and wants each name
// once per suite. The first row, "cp: a name", becomes "0_cp__a_name".
std::string CaseName(const testing::TestParamInfo<DeclCase>& info)
{
    // The index keeps names apart when two descriptions differ only in punctuation, which the loop
    // below turns into the same underscores.
    std::string name = std::to_string(info.index) + "_";
    // The cast is needed because std::isalnum is undefined for a negative char value other than
    // EOF.
    for (const char* w = info.param.what; *w; ++w)
        name += std::isalnum(static_cast<unsigned char>(*w)) ? *w : '_';
    return name;
}

// Adds to the shared ProductionOutcome what these productions need. SameOutcome and the stream
// output know only the base, so whatever is added here has to be compared by hand in
// RunDeclEverywhere.
struct DeclOutcome
{
    ProductionOutcome base;
    bool resynchronised = false;
    // One entry per event, production@start of the innermost open scope, joined with '|'. It stays
    // empty in a run without events, because the recorder fills it.
    std::string topScopes;
};

// Does one run and copies everything out of the state before the state goes away. Of the case it
// reads only the text, the production and peDepth; the expectations are left to the caller.
DeclOutcome RunDecl(const DeclCase& c, const InputKind& kind, bool events)
{
    // Declared before the state that gets its address, so it is destroyed after it.
    EventRecorder recorder;
    QoXMLScannerState state;
    // A null receiver is the run without events; the recorder then stays empty, and so do the
    // joined events and the top scopes.
    state.Init(MakeInput(c.text, kind), events ? &recorder : nullptr);
    state.parameterEntityDepth = c.peDepth;
    DeclOutcome outcome;
    // In and out parameter: the start of the run on entry, the last matched unit after a match.
    uint64_t position = 0;
    outcome.base.matched = c.production(&position, &state);
    outcome.base.position = position;
    // Read without looking at the result, since a match leaves a record as well.
    outcome.base.failure = FailureText(state.failure);
    outcome.base.events = recorder.Joined();
    outcome.base.lastMatch = state.lastMatch;
    // The two depths are taken after the production has returned, so anything it opened and did
    // not close shows up here as a number above 0.
    outcome.base.scopeDepth = state.scopes.Size();
    outcome.base.recursionDepth = state.recursionDepth;
    outcome.resynchronised = state.HasFlag(QoXMLScannerState::FlagResynchronised);
    // The separator goes in front of every entry but the first, which is recognised by the result
    // still being empty.
    for (const std::string& s : recorder.topScopes)
        outcome.topScopes += (outcome.topScopes.empty() ? "" : "|") + s;
    return outcome;
}

// The outcome over the whole text in memory, after checking that every other input agrees with it
// and that a run without events reaches the same end.
DeclOutcome RunDeclEverywhere(const DeclCase& c)
{
    // The run every other one is measured against, so a mismatch is reported as a difference
    // between two inputs and not as a wrong expectation. Expectations are checked once, on this
    // outcome.
    const DeclOutcome reference = RunDecl(c, {0, false}, true);
    for (const InputKind& kind : AllInputKinds())
    {
        const DeclOutcome other = RunDecl(c, kind, true);
        // The flag and the scopes are compared next to SameOutcome because the base outcome does
        // not hold them. The message prints only the base, so two equal printouts under a failure
        // mean that the difference lies in one of these two.
        EXPECT_TRUE(SameOutcome(reference.base, other.base, true) &&
                    other.resynchronised == reference.resynchronised &&
                    other.topScopes == reference.topScopes)
            << Describe(kind) << "\n"
            << other.base << "\nwhole text\n"
            << reference.base;
    }
    // The last argument of SameOutcome is false here because this run has no recorder and its
    // event text cannot agree with the reference. The top scopes are left out for the same reason,
    // while the flag lives in the state and must still be equal.
    const DeclOutcome quiet = RunDecl(c, {0, false}, false);
    EXPECT_TRUE(SameOutcome(reference.base, quiet.base, false)) << "events off\n" << quiet.base;
    EXPECT_EQ(quiet.resynchronised, reference.resynchronised);
    return reference;
}

// Uses EXPECT throughout, so one run of a row shows all its differences together. The top scopes
// are not held against the row; they only have to agree between inputs, and the tests named after
// the scopes check their values.
void CheckDeclCase(const DeclCase& c)
{
    const DeclOutcome outcome = RunDeclEverywhere(c);
    EXPECT_EQ(outcome.base.matched, c.matched);
    // Brought to the signed type of the table, as comparing signed with unsigned draws a compiler
    // warning.
    EXPECT_EQ(static_cast<int64_t>(outcome.base.position), c.position);
    EXPECT_EQ(outcome.base.failure, c.failure);
    EXPECT_EQ(outcome.base.events, c.events);
    // Holds for refused rows as much as for matched ones: a production has to close its scopes and
    // give back its recursion levels on every way out. A scope left open by a failure would make a
    // later event show the wrong innermost construct.
    EXPECT_EQ(outcome.base.scopeDepth, 0u);
    EXPECT_EQ(outcome.base.recursionDepth, 0u);
    EXPECT_EQ(outcome.resynchronised, c.resynchronised);
}

// ---- without parameter-entity references ----

const DeclCase plainCases[] = {
    // cp
    {"cp: a name", QoXMLScanner_cp, u"a", true, 0, "1 cp: \"?\" \"*\" \"+\"",
     "CpStart@0 0:0-0|Name@0 90:0-0|CpEnd@0 55:0-0"},
    {"cp: a name with '+'", QoXMLScanner_cp, u"ab+", true, 2,
     "3 0: ", "CpStart@0 0:0-0|Name@1 90:0-1|CpEnd@2 55:0-2"},
    {"cp: choice with '*', every particle its own start and end", QoXMLScanner_cp, u"(a|b)*", true, 5,
     "6 0: ",
     "CpStart@0 0:0-0|CpStart@1 0:0-0|Name@1 90:1-1|CpEnd@1 55:1-1|CpStart@3 55:1-1|Name@3 90:3-3|"
     "CpEnd@3 55:3-3|ChoiceEnd@4 14:0-4|CpEnd@5 55:0-5"},
    {"cp: one particle is a sequence", QoXMLScanner_cp, u"(a)", true, 2, "3 cp: \"?\" \"*\" \"+\"",
     "CpStart@0 0:0-0|CpStart@1 0:0-0|Name@1 90:1-1|CpEnd@1 55:1-1|SeqEnd@2 24:0-2|CpEnd@2 55:0-2"},
    {"cp: blanks inside the group", QoXMLScanner_cp, u"( a , b? )", true, 9, "10 cp: \"?\" \"*\" \"+\"",
     "CpStart@0 0:0-0|CpStart@2 0:0-0|Name@2 90:2-2|CpEnd@2 55:2-2|CpStart@6 55:2-2|Name@6 90:6-6|"
     "CpEnd@7 55:6-7|SeqEnd@9 24:0-9|CpEnd@9 55:0-9"},
    {"cp: nested groups", QoXMLScanner_cp, u"((a|b),c)", true, 8, "9 cp: \"?\" \"*\" \"+\"",
     "CpStart@0 0:0-0|CpStart@1 0:0-0|CpStart@2 0:0-0|Name@2 90:2-2|CpEnd@2 55:2-2|CpStart@4 55:2-2|"
     "Name@4 90:4-4|CpEnd@4 55:4-4|ChoiceEnd@5 14:1-5|CpEnd@5 55:1-5|CpStart@7 55:1-5|Name@7 90:7-7|"
     "CpEnd@7 55:7-7|SeqEnd@8 24:0-8|CpEnd@8 55:0-8"},
    {"cp: an indicator after a blank is left to the caller", QoXMLScanner_cp, u"(a) *", true, 2,
     "3 cp: \"?\" \"*\" \"+\"",
     "CpStart@0 0:0-0|CpStart@1 0:0-0|Name@1 90:1-1|CpEnd@1 55:1-1|SeqEnd@2 24:0-2|CpEnd@2 55:0-2"},
    {"cp: '|' after ',' fails in the sequence", QoXMLScanner_cp, u"(a,b|c)", false, 0, "4 seq: \",\" \")\"",
     "CpStart@0 0:0-0|CpStart@1 0:0-0|Name@1 90:1-1|CpEnd@1 55:1-1|CpStart@3 55:1-1|Name@3 90:3-3|"
     "CpEnd@3 55:3-3"},
    {"cp: ',' after '|' fails in the choice", QoXMLScanner_cp, u"(a|b,c)", false, 0, "4 choice: \"|\" \")\"",
     "CpStart@0 0:0-0|CpStart@1 0:0-0|Name@1 90:1-1|CpEnd@1 55:1-1|CpStart@3 55:1-1|Name@3 90:3-3|"
     "CpEnd@3 55:3-3"},
    {"cp: neither '(' nor a name", QoXMLScanner_cp, u"*", false, 0, "0 cp: \"(\" Name", "CpStart@0 0:0-0"},
    {"cp: an empty group fails at its first particle", QoXMLScanner_cp, u"()", false, 0,
     "1 choice: \"(\" Name", "CpStart@0 0:0-0|CpStart@1 0:0-0"},
    {"cp: end of input after the first particle", QoXMLScanner_cp, u"(a", false, 0, "2 cp: \")\" \",\" \"|\"",
     "CpStart@0 0:0-0|CpStart@1 0:0-0|Name@1 90:1-1|CpEnd@1 55:1-1"},
    {"cp: end of input in a sequence", QoXMLScanner_cp, u"(a,b", false, 0, "4 seq: \",\" \")\"",
     "CpStart@0 0:0-0|CpStart@1 0:0-0|Name@1 90:1-1|CpEnd@1 55:1-1|CpStart@3 55:1-1|Name@3 90:3-3|"
     "CpEnd@3 55:3-3"},
    {"cp: '%' is neither a separator nor a name in the internal subset", QoXMLScanner_cp, u"(%p;)", false, 0,
     "1 choice: \"(\" Name", "CpStart@0 0:0-0|CpStart@1 0:0-0"},
    {"cp: #PCDATA is no particle", QoXMLScanner_cp, u"(#PCDATA)", false, 0, "1 choice: \"(\" Name",
     "CpStart@0 0:0-0|CpStart@1 0:0-0"},

    // contentspec
    {"contentspec: ANY", QoXMLScanner_contentspec, u"ANY", true, 2,
     "3 0: ", "ContentSpecStart@0 0:0-0|ContentSpecEnd@2 77:0-2"},
    {"contentspec: EMPTY", QoXMLScanner_contentspec, u"EMPTY", true, 4,
     "5 0: ", "ContentSpecStart@0 0:0-0|ContentSpecEnd@4 77:0-4"},
    {"contentspec: 'AXY' starts and fails at the second letter", QoXMLScanner_contentspec, u"AXY", false, 0,
     "1 contentspec: \"N\"", "ContentSpecStart@0 0:0-0"},
    {"contentspec: keywords are case-sensitive", QoXMLScanner_contentspec, u"empty", false, 0,
     "0 contentspec: \"(\" \"ANY\" \"EMPTY\"", ""},
    {"contentspec: EMPT and the end", QoXMLScanner_contentspec, u"EMPT", false, 0, "4 contentspec: \"Y\"",
     "ContentSpecStart@0 0:0-0"},
    {"contentspec: (#PCDATA)", QoXMLScanner_contentspec, u"(#PCDATA)", true, 8, "9 Mixed: \"*\"",
     "ContentSpecStart@0 0:0-0|MixedEnd@8 45:0-8|ContentSpecEnd@8 77:0-8"},
    {"contentspec: (#PCDATA)*", QoXMLScanner_contentspec, u"(#PCDATA)*", true, 9,
     "10 0: ", "ContentSpecStart@0 0:0-0|MixedEnd@9 45:0-9|ContentSpecEnd@9 77:0-9"},
    {"contentspec: names of the mixed form", QoXMLScanner_contentspec, u"( #PCDATA | a |b)*", true, 17,
     "18 0: ",
     "ContentSpecStart@0 0:0-0|Name@12 90:12-12|Name@15 90:15-15|MixedEnd@17 45:0-17|"
     "ContentSpecEnd@17 77:0-17"},
    {"contentspec: a name list needs '*'", QoXMLScanner_contentspec, u"(#PCDATA|a)", false, 0,
     "11 Mixed: \"*\"", "ContentSpecStart@0 0:0-0|Name@9 90:9-9"},
    {"contentspec: the '*' must follow the ')' at once", QoXMLScanner_contentspec, u"(#PCDATA|a) *", false, 0,
     "11 Mixed: \"*\"", "ContentSpecStart@0 0:0-0|Name@9 90:9-9"},
    {"contentspec: #PCDATA misspelt", QoXMLScanner_contentspec, u"(#PCDATX)", false, 0, "7 Mixed: \"A\"",
     "ContentSpecStart@0 0:0-0"},
    {"contentspec: a ',' in the mixed form", QoXMLScanner_contentspec, u"(#PCDATA,a)*", false, 0,
     "8 Mixed: \")\" \"|\"", "ContentSpecStart@0 0:0-0"},
    {"contentspec: children with '+'", QoXMLScanner_contentspec, u"(a,b)+", true, 5, "6 0: ",
     "ContentSpecStart@0 0:0-0|CpStart@1 0:0-0|Name@1 90:1-1|CpEnd@1 55:1-1|CpStart@3 55:1-1|Name@3 90:3-3|"
     "CpEnd@3 55:3-3|SeqEnd@4 24:0-4|ChildrenEnd@5 2:0-5|ContentSpecEnd@5 77:0-5"},
    {"contentspec: children without indicator", QoXMLScanner_contentspec, u"(a)", true, 2,
     "3 children: \"?\" \"*\" \"+\"",
     "ContentSpecStart@0 0:0-0|CpStart@1 0:0-0|Name@1 90:1-1|CpEnd@1 55:1-1|SeqEnd@2 24:0-2|ChildrenEnd@2 "
     "2:0-2|ContentSpecEnd@2 77:0-2"},
    {"contentspec: an empty group", QoXMLScanner_contentspec, u"()", false, 0, "1 contentspec: \"(\" Name",
     "ContentSpecStart@0 0:0-0|CpStart@1 0:0-0"},
    {"contentspec: no connector after the first particle", QoXMLScanner_contentspec, u"(a b)", false, 0,
     "3 children: \")\" \",\" \"|\"",
     "ContentSpecStart@0 0:0-0|CpStart@1 0:0-0|Name@1 90:1-1|CpEnd@1 55:1-1"},
    {"contentspec: '(a' in the end", QoXMLScanner_contentspec, u"(a", false, 0,
     "2 children: \")\" \",\" \"|\"",
     "ContentSpecStart@0 0:0-0|CpStart@1 0:0-0|Name@1 90:1-1|CpEnd@1 55:1-1"},

    // elementdecl
    {"elementdecl: EMPTY", QoXMLScanner_elementdecl, u"<!ELEMENT a EMPTY>", true, 17, "18 0: ",
     "ElementDeclStart@3 0:0-0|Name@10 90:10-10|ContentSpecStart@12 90:10-10|ContentSpecEnd@16 77:12-16|"
     "ElementDeclEnd@17 9:0-17"},
    {"elementdecl: mixed content and a blank before '>'", QoXMLScanner_elementdecl,
     u"<!ELEMENT\tp (#PCDATA|em)* >", true, 26, "27 0: ",
     "ElementDeclStart@3 0:0-0|Name@10 90:10-10|ContentSpecStart@12 90:10-10|Name@22 90:21-22|"
     "MixedEnd@24 45:12-24|ContentSpecEnd@24 77:12-24|ElementDeclEnd@26 9:0-26"},
    {"elementdecl: children", QoXMLScanner_elementdecl, u"<!ELEMENT r (a|b)?>", true, 18, "19 0: ",
     "ElementDeclStart@3 0:0-0|Name@10 90:10-10|ContentSpecStart@12 90:10-10|CpStart@13 90:10-10|"
     "Name@13 90:13-13|CpEnd@13 55:13-13|CpStart@15 55:13-13|Name@15 90:15-15|CpEnd@15 55:15-15|"
     "ChoiceEnd@16 14:12-16|ChildrenEnd@17 2:12-17|ContentSpecEnd@17 77:12-17|ElementDeclEnd@18 9:0-18"},
    {"elementdecl: '<!ELX' starts and fails", QoXMLScanner_elementdecl, u"<!ELX", false, 0,
     "4 elementdecl: \"E\"", "ElementDeclStart@3 0:0-0"},
    {"elementdecl: not '<'", QoXMLScanner_elementdecl, u"x", false, 0, "0 elementdecl: \"<!ELEMENT\"", ""},
    {"elementdecl: '<!EN' is another declaration", QoXMLScanner_elementdecl, u"<!ENTITY", false, 0,
     "3 elementdecl: \"L\"", ""},
    {"elementdecl: no blank after the keyword", QoXMLScanner_elementdecl, u"<!ELEMENTa EMPTY>", false, 0,
     "9 elementdecl: S", "ElementDeclStart@3 0:0-0"},
    {"elementdecl: no name", QoXMLScanner_elementdecl, u"<!ELEMENT  (a)>", false, 0, "11 elementdecl: Name",
     "ElementDeclStart@3 0:0-0"},
    {"elementdecl: no blank after the name", QoXMLScanner_elementdecl, u"<!ELEMENT a(b)>", false, 0,
     "11 elementdecl: S", "ElementDeclStart@3 0:0-0|Name@10 90:10-10"},
    {"elementdecl: a broken content specification", QoXMLScanner_elementdecl, u"<!ELEMENT a ANX>", false, 0,
     "14 contentspec: \"Y\"", "ElementDeclStart@3 0:0-0|Name@10 90:10-10|ContentSpecStart@12 90:10-10"},
    {"elementdecl: no '>'", QoXMLScanner_elementdecl, u"<!ELEMENT a ANY", false, 0, "15 elementdecl: S \">\"",
     "ElementDeclStart@3 0:0-0|Name@10 90:10-10|ContentSpecStart@12 90:10-10|ContentSpecEnd@14 77:12-14"},
    {"elementdecl: something else after a blank", QoXMLScanner_elementdecl, u"<!ELEMENT a ANY x>", false, 0,
     "16 elementdecl: \">\"",
     "ElementDeclStart@3 0:0-0|Name@10 90:10-10|ContentSpecStart@12 90:10-10|ContentSpecEnd@14 77:12-14"},
    {"elementdecl: references are not taken in the internal subset", QoXMLScanner_elementdecl,
     u"<!ELEMENT a %c;>", false, 0, "12 contentspec: \"(\" \"ANY\" \"EMPTY\"",
     "ElementDeclStart@3 0:0-0|Name@10 90:10-10"},

    // the plain-white-space family
    {"children: a choice", QoXMLScanner_children, u"( a | b )*", true, 9, "10 0: ",
     "CpStart@2 0:0-0|Name@2 90:2-2|CpEnd@2 55:2-2|CpStart@6 55:2-2|Name@6 90:6-6|CpEnd@6 55:6-6|"
     "ChoiceEnd@8 14:0-8|ChildrenEnd@9 2:0-9"},
    {"children: no '('", QoXMLScanner_children, u"a", false, 0, "0 children: \"(\"", ""},
    {"children: an empty group", QoXMLScanner_children, u"()", false, 0, "1 children: \"(\" Name",
     "CpStart@1 0:0-0"},
    {"children: '(a' in the end", QoXMLScanner_children, u"(a", false, 0, "2 children: \")\" \",\" \"|\"",
     "CpStart@1 0:0-0|Name@1 90:1-1|CpEnd@1 55:1-1"},
    {"choice: two particles", QoXMLScanner_choice, u"(a|b)", true, 4, "5 0: ",
     "CpStart@1 0:0-0|Name@1 90:1-1|CpEnd@1 55:1-1|CpStart@3 55:1-1|Name@3 90:3-3|CpEnd@3 55:3-3|"
     "ChoiceEnd@4 14:0-4"},
    {"choice: one particle is not enough", QoXMLScanner_choice, u"(a)", false, 0, "2 choice: \"|\"",
     "CpStart@1 0:0-0|Name@1 90:1-1|CpEnd@1 55:1-1"},
    {"choice: a ',' fails with choice", QoXMLScanner_choice, u"(a,b)", false, 0, "2 choice: \"|\"",
     "CpStart@1 0:0-0|Name@1 90:1-1|CpEnd@1 55:1-1"},
    {"seq: one particle", QoXMLScanner_seq, u"(a)", true, 2,
     "3 0: ", "CpStart@1 0:0-0|Name@1 90:1-1|CpEnd@1 55:1-1|SeqEnd@2 24:0-2"},
    {"seq: the particle is tried at the blank after ','", QoXMLScanner_seq, u"(a, b)", true, 5, "6 0: ",
     "CpStart@1 0:0-0|Name@1 90:1-1|CpEnd@1 55:1-1|CpStart@3 55:1-1|CpStart@4 55:1-1|Name@4 90:4-4|"
     "CpEnd@4 55:4-4|SeqEnd@5 24:0-5"},
    {"seq: a '|' fails with seq", QoXMLScanner_seq, u"(a|b)", false, 0, "2 seq: \",\" \")\"",
     "CpStart@1 0:0-0|Name@1 90:1-1|CpEnd@1 55:1-1"},
    {"Mixed: with names", QoXMLScanner_Mixed, u"( #PCDATA|a )*", true, 13,
     "14 0: ", "Name@10 90:10-10|MixedEnd@13 45:0-13"},
    {"Mixed: (#PCDATA) without '*'", QoXMLScanner_Mixed, u"(#PCDATA)", true, 8, "9 Mixed: \"*\"",
     "MixedEnd@8 45:0-8"},
    {"Mixed: children are not mixed", QoXMLScanner_Mixed, u"(a)", false, 0, "1 Mixed: \"#PCDATA\"", ""},
    {"Mixed: a name list without '*'", QoXMLScanner_Mixed, u"(#PCDATA|a)", false, 0, "11 Mixed: \"*\"",
     "Name@9 90:9-9"},
};

// Empty on purpose: it only ties the parameter type to a suite name, and a second fixture gives
// the reference rows a suite of their own.
class ElementDeclPlain : public testing::TestWithParam<DeclCase>
{
};

// Besides plain results the rows fix two habits a builder must cope with. A CpStart need not be
// followed by its CpEnd: seq alone on "(a, b)" tries a particle at the blank, unit 3, and again at
// unit 4, and both starts are reported. And an indicator counts only directly after the ')': in
// "(a) *" cp ends at unit 2 and leaves the rest to its caller.
TEST_P(ElementDeclPlain, EventsAndFailuresAtEveryWindow)
{
    CheckDeclCase(GetParam());
}

// Makes one test per row, with a name such as
// Table/ElementDeclPlain.EventsAndFailuresAtEveryWindow/0_cp__a_name. A row added in the middle of
// the table shifts the index, and so the name, of all rows after it.
INSTANTIATE_TEST_SUITE_P(Table, ElementDeclPlain, testing::ValuesIn(plainCases), CaseName);

// Builders take the innermost construct from the first number of the top scope.
TEST(QoXMLScanner_cp, ScopesBuildersSeeAtTheEvents)
{
    // Only the production and the text matter here. The match, position, failure and event fields
    // are filled to complete the row and are not compared, because RunDeclEverywhere does not look
    // at them.
    const DeclCase c{"", QoXMLScanner_cp, u"(a|b)*", true, 5, "", ""};
    // The nine scopes stand for the nine events of the same text in the table. The eighth, 24@0,
    // belongs to ChoiceEnd, whose own production is 14: the scope of a group is opened before its
    // connector is known, so a builder has to tell choice from sequence by the event and not by
    // the scope.
    const DeclOutcome outcome = RunDeclEverywhere(c);
    // CpStart sees cp alone; a name sees the particle's cp; the group's end sees seq-or-choice.
    EXPECT_EQ(outcome.topScopes, "55@0|55@1|55@1|55@1|55@3|55@3|55@3|24@0|55@0");
}

TEST(QoXMLScanner_contentspec, ScopesBuildersSeeAtTheEvents)
{
    // The scope at the opening event is 2, the number of children, although the text turns out to
    // be mixed. It stays until MixedEnd, and only ContentSpecEnd sees 77.
    const DeclCase mixed{"", QoXMLScanner_contentspec, u"(#PCDATA|a)*", true, 11, "", ""};
    EXPECT_EQ(RunDeclEverywhere(mixed).topScopes, "2@0|2@0|2@0|77@0");
    // Here the scope of the group is 2 and not 24 as inside cp. SeqEnd still sees it, whereas
    // ChildrenEnd already sees 77, which differs from MixedEnd above.
    const DeclCase children{"", QoXMLScanner_contentspec, u"(a)", true, 2, "", ""};
    EXPECT_EQ(RunDeclEverywhere(children).topScopes, "2@0|55@1|55@1|55@1|2@0|77@0|77@0");
}

// A scope carries the unit where its construct begins, not the unit of the event: ElementDeclStart
// is sent at 3 but shows 9@0, the '<'. EMPTY and ANY open no group, so ContentSpecStart sees 77@12
// here and not the 2 of a parenthesised content specification.
TEST(QoXMLScanner_elementdecl, ScopesBuildersSeeAtTheEvents)
{
    const DeclCase c{"", QoXMLScanner_elementdecl, u"<!ELEMENT a ANY>", true, 15, "", ""};
    EXPECT_EQ(RunDeclEverywhere(c).topScopes, "9@0|9@0|77@12|77@12|9@0");
}

// The numbers are the ones seen in last matches and scopes, so this ties the values used in the
// tables above to the functions they are meant to stand for.
TEST(QoXMLScanner_elementdecl, TheProductionTableReachesEveryProduction)
{
    const std::pair<int32_t, QoXMLScannerProductionFunction> rows[] = {
        {2, QoXMLScanner_children},     {9, QoXMLScanner_elementdecl}, {14, QoXMLScanner_choice},
        {24, QoXMLScanner_seq},         {45, QoXMLScanner_Mixed},      {55, QoXMLScanner_cp},
        {77, QoXMLScanner_contentspec},
    };
    // The number is added to the message because two unequal function pointers would not say which
    // row is wrong.
    for (const auto& [number, function] : rows)
        EXPECT_EQ(GetProductionFunction(number), function) << number;
}

// ---- parameter-entity references between tokens (external subset) ----

const DeclCase referenceCases[] = {
    {"elementdecl: a reference stands for the name", QoXMLScanner_elementdecl, u"<!ELEMENT %n; (a)>", true,
     17, "18 0: ",
     "ElementDeclStart@3 0:0-0|Name@11 90:11-11|PEReference@12 61:10-12|ContentSpecStart@14 0:10-12|"
     "CpStart@15 0:10-12|Name@15 90:15-15|CpEnd@15 55:15-15|SeqEnd@16 24:14-16|ChildrenEnd@16 2:14-16|"
     "ContentSpecEnd@16 77:14-16|ElementDeclEnd@17 9:0-17",
     1},
    {"elementdecl: a reference stands for the content specification", QoXMLScanner_elementdecl,
     u"<!ELEMENT a %c;>", true, 15, "16 0: ",
     "ElementDeclStart@3 0:0-0|Name@10 90:10-10|Name@13 90:13-13|PEReference@14 61:12-14|ElementDeclEnd@15 "
     "9:0-15",
     1},
    {"elementdecl: a matched declaration ends at its first '>'", QoXMLScanner_elementdecl,
     u"<!ELEMENT a %c;>]]>", true, 15, "16 0: ",
     "ElementDeclStart@3 0:0-0|Name@10 90:10-10|Name@13 90:13-13|PEReference@14 61:12-14|ElementDeclEnd@15 "
     "9:0-15",
     1},
    {"elementdecl: a reference after a particle is resynchronised to the '>'", QoXMLScanner_elementdecl,
     u"<!ELEMENT x (a %p;)>", true, 19, "20 0: ",
     "ElementDeclStart@3 0:0-0|Name@10 90:10-10|ContentSpecStart@12 90:10-10|CpStart@13 90:10-10|"
     "Name@13 90:13-13|CpEnd@13 55:13-13|Name@16 90:16-16|PEReference@17 61:15-17|"
     "SkipToMarkupBoundary@18 0:15-17|ElementDeclEnd@19 9:0-19",
     1, true},
    {"elementdecl: the skip passes a '>' inside a literal", QoXMLScanner_elementdecl,
     u"<!ELEMENT x %c; \"a>b\">", true, 21, "22 elementdecl: ",
     "ElementDeclStart@3 0:0-0|Name@10 90:10-10|Name@13 90:13-13|PEReference@14 61:12-14|"
     "SkipToMarkupBoundary@16 0:12-14|ElementDeclEnd@21 9:0-21",
     1, true},
    {"elementdecl: no '>' before the next '<' fails after the skip", QoXMLScanner_elementdecl,
     u"<!ELEMENT x %c; y<!ELEMENT", false, 0, "17 elementdecl: ",
     "ElementDeclStart@3 0:0-0|Name@10 90:10-10|Name@13 90:13-13|PEReference@14 61:12-14|"
     "SkipToMarkupBoundary@16 0:12-14",
     1, true},
    {"cp: a reference after a particle fails with production 0", QoXMLScanner_cp, u"(a %p;)", false, 0,
     "6 0: -",
     "CpStart@0 0:0-0|CpStart@1 0:0-0|Name@1 90:1-1|CpEnd@1 55:1-1|Name@4 90:4-4|PEReference@5 61:3-5", 1},
    {"cp: a reference stands for a particle", QoXMLScanner_cp, u"(%p; | b)*", true, 9, "10 0: ",
     "CpStart@0 0:0-0|Name@2 90:2-2|PEReference@3 61:1-3|CpStart@7 0:1-3|Name@7 90:7-7|CpEnd@7 55:7-7|"
     "ChoiceEnd@8 14:0-8|CpEnd@9 55:0-9",
     1},
    {"contentspec: a reference for the names of the mixed form", QoXMLScanner_contentspec,
     u"(#PCDATA | %names;)*", true, 19, "20 0: ",
     "ContentSpecStart@0 0:0-0|Name@16 90:12-16|PEReference@17 61:11-17|MixedEnd@19 45:0-19|"
     "ContentSpecEnd@19 77:0-19",
     1},
    {"contentspec: a reference first commits to children", QoXMLScanner_contentspec, u"(%m;)", true, 4,
     "5 children: \"?\" \"*\" \"+\"",
     "ContentSpecStart@0 0:0-0|Name@2 90:2-2|PEReference@3 61:1-3|SeqEnd@4 24:0-4|ChildrenEnd@4 2:0-4|"
     "ContentSpecEnd@4 77:0-4",
     1},
    {"contentspec: a reference after #PCDATA fails", QoXMLScanner_contentspec, u"(#PCDATA %p;)", false, 0,
     "12 0: -", "ContentSpecStart@0 0:0-0|Name@10 90:10-10|PEReference@11 61:9-11", 1},
};

// Separate from the plain suite, so that rows with references can be selected by name; every row
// here sets peDepth to 1.
class ElementDeclReferences : public testing::TestWithParam<DeclCase>
{
};

// A reference that stands for a particle sends Name and PEReference but no CpStart or CpEnd, and
// the next start event shows last match 0 with the reference's range, as in "0:10-12". A reference
// after a complete particle is a failure with production 0, seen as "6 0: -" when cp is run alone.
// Under elementdecl the same situation leads to a skip instead: "<!ELEMENT x (a %p;)>" has its
// reference end at 17, skips to 18 and matches with the '>' at 19.
TEST_P(ElementDeclReferences, EventsAndFailuresAtEveryWindow)
{
    CheckDeclCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, ElementDeclReferences, testing::ValuesIn(referenceCases), CaseName);

// ---- nesting of content-model groups ----

struct NestingRun
{
    // Stays false when the production throws, so a thrown error and a plain refusal are told apart
    // by threw.
    bool matched = false;
    bool threw = false;
    // Means something only when threw is true; otherwise it is the default value.
    QoXMLScannerError error;
    // The recursion counter once the run is over, by return or by exception.
    uint32_t depthAfter = 0;
};

// Turns the exception into data, so that a test can look at the error and at the state left
// behind. Runs without events and with the whole text in memory, as only depth matters here.
NestingRun RunNested(QoXMLScannerProductionFunction production, const std::u16string& text)
{
    // Lives outside the try block because its recursion counter is read after the exception has
    // been caught.
    QoXMLScannerState state;
    state.Init(MakeInput(text, {0, false}), nullptr);
    NestingRun run;
    uint64_t position = 0;
    try
    {
        run.matched = production(&position, &state);
    }
    catch (const QoXMLScannerError& error)
    {
        run.threw = true;
        run.error = error;
    }
    // Reached on both paths. After an error a 0 shows that every level entered was given back
    // while the stack unwound.
    run.depthAfter = state.recursionDepth;
    return run;
}

// Balanced groups around one name: 2 gives "((a))". The name is at index groups, which the
// position check of the refused run relies on.
std::u16string Nested(size_t groups)
{
    return std::u16string(groups, u'(') + u"a" + std::u16string(groups, u')');
}

// Every cp counts one level: a content specification of n groups holds n - 1 group particles and
// the name inside them, n levels in all.
TEST(QoXMLScanner_contentspec, GroupsNestUpToTheRecursionLimit)
{
    // The deepest text that must pass. With 3 groups in place of the limit, "(((a)))" has its
    // outer group read by the content specification itself, then two group particles and the name,
    // three levels.
    const NestingRun accepted =
        RunNested(QoXMLScanner_contentspec, Nested(QoXMLScannerState::RecursionLimit));
    EXPECT_TRUE(accepted.matched);
    EXPECT_FALSE(accepted.threw);
    EXPECT_EQ(accepted.depthAfter, 0u);

    // One group more puts the name on level limit + 1. All groups are closed, so the text is
    // well-formed and nothing but the depth can refuse it.
    const NestingRun refused =
        RunNested(QoXMLScanner_contentspec, Nested(QoXMLScannerState::RecursionLimit + 1));
    // ASSERT and not EXPECT, because without a thrown error the fields checked below would hold
    // only default values.
    ASSERT_TRUE(refused.threw);
    EXPECT_EQ(refused.error.kind, QoXMLScannerError::KindRecursionLimit);
    // The name inside the groups is the level past the limit.
    EXPECT_EQ(refused.error.position, QoXMLScannerState::RecursionLimit + 1);
    EXPECT_EQ(refused.depthAfter, 0u);
}

// A hostile declaration ends with the error long before a small thread stack runs out.
TEST(QoXMLScanner_elementdecl, DeepGroupsEndWithTheRecursionErrorOnASmallStack)
{
    // The groups are never closed, so the reader meets nothing but '(' on its way down. The error
    // has to come from the level count during the descent and not from a missing ')' at the end of
    // the text.
    const std::u16string text = u"<!ELEMENT a " + std::u16string(200000, u'(');
    NestingRun run;
    // 4u << 20 is 4194304 bytes, about 21 for each of the 200000 groups, far too little for a call
    // per group; the test can pass only if the limit stops the descent early. The scanner's error
    // is caught in RunNested, inside the lambda, so it does not have to cross RunWithStack, and
    // the result comes back through the captured run.
    RunWithStack(4u << 20, [&] { run = RunNested(QoXMLScanner_elementdecl, text); });
    ASSERT_TRUE(run.threw);
    EXPECT_EQ(run.error.kind, QoXMLScannerError::KindRecursionLimit);
    EXPECT_EQ(run.depthAfter, 0u);
}
} // namespace

} // namespace qoxmlscanner_elementdecltest
