/*
 * Scans what precedes the root element, one item at a time, and ends at the first thing that is
 * not a complete item. ReadItem chooses the alternative from an item's first characters, while the
 * loop in QoXMLScanner_prolog keeps the stage that decides which alternatives are still allowed.
 * On success ReadItem leaves the item's scope open on the state's stack, and the loop closes it
 * according to the kind of item returned.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_prolog.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerDeclarationSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerDoctypeSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerContentMarkup.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerMarkupSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PITarget.h"

namespace
{
using namespace QoXMLScannerSteps;
constexpr int32_t XMLDecl = 12;
constexpr int32_t PI = 35;
constexpr int32_t Doctypedecl = 38;
constexpr int32_t Comment = 47;
constexpr int32_t Misc = 76;
constexpr int32_t Prolog = 81;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_prolog";

const int32_t scope[] = {Prolog, Prolog, 0};
const int32_t scopeFirstItem[] = {Doctypedecl, Misc, XMLDecl, 0};
const int32_t scopeItem[] = {Doctypedecl, Misc, 0};
const int32_t scopeMisc[] = {Misc, 0};

const int32_t expectFirstItem[] = {1, 2, 3, 4, 5, End}; // "<!--", "<!DOCTYPE", "<?", "<?xml", S
const int32_t expectItem[] = {1, 2, 3, 5, End};         // "<!--", "<!DOCTYPE", "<?", S
const int32_t expectMiscItem[] = {1, 3, 5, End};        // "<!--", "<?", S
const int32_t expectMarkup[] = {6, 7, End};             // "!", "?"
const int32_t expectXOrTarget[] = {13, 14, End};        // "x", PITarget
const int32_t expectTarget[] = {14, End};               // PITarget
const int32_t expectDashOrD[] = {11, 12, End};          // "-", "D"
const int32_t expectDash[] = {11, End};                 // "-"

// Where the prolog stands: the first item may be the XML declaration; the document type
// declaration may come once.
enum class Stage
{
    First,
    BeforeDoctype,
    // From here on a second "<!DOCTYPE" is refused and only Misc items are read.
    AfterDoctype,
};

// What an item was, so that the loop knows which scope the item leaves behind.
enum class Item
{
    // Covers a broken item and also the ordinary end of the prolog at the root's start tag.
    Failed,
    Misc,    // comment, processing instruction, white space
    XMLDecl, // only first
    Doctype,
};

// Reads the item whose first character is at. On success p is on its last character; on failure p
// may already have moved, so the caller must not rely on it.
Item ReadItem(uint64_t at, uint64_t& p, QoXMLScannerState* state, Stage stage)
{
    const size_t depth = Open(state, at,
                              stage == Stage::First          ? scopeFirstItem
                              : stage == Stage::AfterDoctype ? scopeMisc
                                                             : scopeItem);
    const char16_t c = state->CharAt(at);
    if (c != u'<')
    {
        state->scopes.Truncate(depth);
        // Without a '<' only white space can match, so the wider scope opened above gives way to
        // Misc alone.
        state->PushExpectedTokens(at, scopeMisc);
        uint64_t q = at;
        if (QoXMLScanner_S(&q, state))
        {
            p = q;
            return Item::Misc;
        }
        const int32_t* expected = stage == Stage::First          ? expectFirstItem
                                  : stage == Stage::AfterDoctype ? expectMiscItem
                                                                 : expectItem;
        Fail(state, at, Misc, expected, unit, __LINE__);
        return Item::Failed;
    }
    const char16_t next = state->CharAt(at + 1);
    if (next == u'?')
    {
        uint64_t q = at + 2;
        // Only a probe: q is dropped and the instruction is read again from its '?'. The target
        // production excludes the name "xml", so "<?xml-stylesheet" is taken here while "<?xml "
        // goes on to the declaration below.
        if (QoXMLScanner_PITarget(&q, state))
        {
            p = at + 1;
            return QoXMLScanner_PIInline(&p, state, unit) ? Item::Misc : Item::Failed;
        }
        // The XML declaration counts only as the very first item. With one space before it, that
        // space is a Misc item, the stage moves on, and "<?xml " then fails at its 'x' with a
        // target expected.
        if (stage == Stage::First && state->CharAt(at + 2) == u'x')
        {
            p = at + 2;
            return XMLDeclAfterX(p, state, at, unit) ? Item::XMLDecl : Item::Failed;
        }
        Fail(state, at + 2, stage == Stage::First ? Prolog : PI,
             stage == Stage::First ? expectXOrTarget : expectTarget, unit, __LINE__);
        return Item::Failed;
    }
    if (next == u'!')
    {
        const char16_t third = state->CharAt(at + 2);
        p = at + 2;
        if (third == u'-')
            return PrologCommentAfterFirstDash(p, state, at, unit) ? Item::Misc : Item::Failed;
        // After a document type declaration a 'D' falls through to the failure that expects only
        // "-".
        if (third == u'D' && stage != Stage::AfterDoctype)
            return DoctypeAfterD(p, state, at, unit) ? Item::Doctype : Item::Failed;
        if (stage == Stage::AfterDoctype)
            Fail(state, at + 2, Comment, expectDash, unit, __LINE__);
        else
            Fail(state, at + 2, Prolog, expectDashOrD, unit, __LINE__);
        return Item::Failed;
    }
    // Normally the root element's start tag: the prolog ends here.
    Fail(state, at + 1, Misc, expectMarkup, unit, __LINE__);
    return Item::Failed;
}
} // namespace

// XMLDecl? Misc* (doctypedecl Misc*)?, as far as complete items go: it never fails.
bool QoXMLScanner_prolog(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    // p is kept on the last character read, so it begins one before the entry. At entry 0 the
    // unsigned value wraps, and p + 1 wraps back to 0.
    uint64_t p = entry - 1;
    Stage stage = Stage::First;
    for (;;)
    {
        const uint64_t at = p + 1;
        const Item item = ReadItem(at, p, state, stage);
        if (item == Item::Failed)
        {
            // Undoes what ReadItem did to p. For "<a>" straight at the entry this gives entry - 1,
            // which is how an empty prolog is handed back.
            p = at - 1;
            break;
        }
        if (item == Item::Misc)
        {
            // Must come before the pop below, since the item's start is taken from the scope still
            // on top.
            state->SetLastMatch(Misc, state->TopScopePosition(), p);
            state->PopExpectedTokens(Misc);
        }
        else if (item == Item::XMLDecl)
        {
            state->PopExpectedTokens(XMLDecl);
        }
        else
        {
            state->PopExpectedTokens(Doctypedecl);
            stage = Stage::AfterDoctype;
        }
        // Any first item, even white space, uses up the First stage; a document type declaration
        // has already set AfterDoctype and is not touched here.
        if (stage == Stage::First)
            stage = Stage::BeforeDoctype;
    }
    // The prolog matched from its start to the last complete item.
    state->scopes.Truncate(depth + 1);
    state->SetLastMatch(Prolog, entry, p);
    // The cut above kept the prolog's own scope for SetLastMatch; this one removes it too.
    state->scopes.Truncate(depth);
    *position = p;
    // A broken item does not show in the result: the prolog simply ends before it, and the caller
    // goes on from there.
    return true;
}
