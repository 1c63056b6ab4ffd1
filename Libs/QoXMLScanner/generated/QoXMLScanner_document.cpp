/*
 * Matches a whole XML document in three steps run in order: the part before the root, the root
 * element, and the markup after it. The steps share p, which stands on the last character read, so
 * each loop looks for its next item at p + 1. An item opens a scope at its first character, is
 * reported as the last match when complete, and then has its scope popped. A step that fails may
 * leave p and the scope stack mid-item; QoXMLScanner_document restores the stack and moves
 * position only when all three steps succeed.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_document.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerDeclarationSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerDoctypeSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerContentMarkup.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerElementContent.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerMarkupSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTagBody.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PITarget.h"

namespace
{
using namespace QoXMLScannerSteps;
constexpr int32_t PI = 35;
constexpr int32_t Comment = 47;
constexpr int32_t Misc = 76;
constexpr int32_t Prolog = 81;
constexpr int32_t Document = 89;
constexpr int32_t Element = 92;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_document";

// Scope lists end in 0. The token lists below need the separate End marker because 0 is itself a
// token there, "<".
const int32_t scope[] = {Document, Document, 0};
const int32_t scopeElementOrProlog[] = {Element, Prolog, 0};
const int32_t scopeProlog[] = {Prolog, 0};
const int32_t scopeElementOrMisc[] = {Element, Misc, 0};
const int32_t scopeMisc[] = {Misc, 0};

const int32_t expectFirstItem[] = {0, 1, 2, 3, 4, 5, End}; // "<", "<!--", "<!DOCTYPE", "<?", "<?xml", S
const int32_t expectPrologItem[] = {0, 1, 2, 3, 5, End};   // "<", "<!--", "<!DOCTYPE", "<?", S
const int32_t expectMiscItem[] = {0, 1, 3, 5, End};        // "<", "<!--", "<?", S
const int32_t expectRootOrMarkup[] = {6, 7, 8, End};       // "!", "?", Name
const int32_t expectDashOrD[] = {11, 12, End};             // "-", "D"
const int32_t expectXOrTarget[] = {13, 14, End};           // "x", PITarget
const int32_t expectTarget[] = {14, End};                  // PITarget
const int32_t expectDash[] = {11, End};                    // "-"
const int32_t expectEndItem[] = {1, 3, 5, End};            // "<!--", "<?", S

// Where the part before the root element stands.
enum class Stage
{
    // The one stage that accepts "<?xml". Any complete item ends it, so a single space before the
    // declaration is enough to have it refused.
    First,
    // Something has been read, but a DOCTYPE may still come.
    BeforeDoctype,
    // A second DOCTYPE is refused from here on, and further items count as Misc without also
    // counting as Prolog.
    AfterDoctype,
};

// The items before the root element, up to and including the root's name (p ends on its last
// character, rootStart on its '<').
bool BeforeRoot(uint64_t& p, QoXMLScannerState* state, uint64_t& rootStart)
{
    Stage stage = Stage::First;
    for (;;)
    {
        // p is the last character read, so the next item starts one further on.
        const uint64_t at = p + 1;
        const bool afterDoctype = stage == Stage::AfterDoctype;
        // A '<' may open the root or another item, so the scope names both possibilities until
        // more is known.
        const size_t depth = Open(state, at, afterDoctype ? scopeElementOrMisc : scopeElementOrProlog);
        const char16_t c = state->CharAt(at);
        bool doctype = false;
        if (c != u'<')
        {
            // Without a '<' the root is ruled out, so the scope just opened is replaced by one
            // that no longer names Element.
            state->scopes.Truncate(depth);
            state->PushExpectedTokens(at, afterDoctype ? scopeMisc : scopeProlog);
            uint64_t q = at;
            if (!QoXMLScanner_S(&q, state))
                return Fail(state, at, Misc,
                            stage == Stage::First ? expectFirstItem
                            : afterDoctype        ? expectMiscItem
                                                  : expectPrologItem,
                            unit, __LINE__);
            p = q;
        }
        else
        {
            const char16_t next = state->CharAt(at + 1);
            if (next == u'!')
            {
                const char16_t third = state->CharAt(at + 2);
                // Both the comment and the DOCTYPE steps start with p on the character after "<!",
                // the first '-' or the 'D'.
                p = at + 2;
                if (third == u'-')
                {
                    if (!PrologCommentAfterFirstDash(p, state, at, unit))
                        return false;
                }
                else if (third == u'D' && !afterDoctype)
                {
                    if (!DoctypeAfterD(p, state, at, unit))
                        return false;
                    doctype = true;
                }
                else if (afterDoctype)
                {
                    // After a DOCTYPE a comment is the one thing that may follow "<!". A second
                    // "<!DOCTYPE" therefore fails at its 'D', with "-" as the expected token.
                    return Fail(state, at + 2, Comment, expectDash, unit, __LINE__);
                }
                else
                {
                    return Fail(state, at + 2, Prolog, expectDashOrD, unit, __LINE__);
                }
            }
            else if (next == u'?')
            {
                // The target is tried on a copy, so p has not moved when it is refused. "<?xml"
                // gets to the declaration branch below only through that refusal.
                uint64_t q = at + 2;
                if (QoXMLScanner_PITarget(&q, state))
                {
                    // Back to the '?', because the processing instruction step starts there and
                    // passes over the target again.
                    p = at + 1;
                    if (!QoXMLScanner_PIInline(&p, state, unit))
                        return false;
                }
                else if (stage == Stage::First && state->CharAt(at + 2) == u'x')
                {
                    p = at + 2;
                    if (!XMLDeclAfterX(p, state, at, unit))
                        return false;
                    // The XML declaration is an item of the prolog, not a Misc.
                    state->SetLastMatch(Prolog, state->TopScopePosition(), p);
                    state->PopExpectedTokens(Prolog);
                    stage = Stage::BeforeDoctype;
                    // Skips the Misc report at the end of the loop, which would otherwise record
                    // the declaration a second time under the wrong production.
                    continue;
                }
                else
                {
                    return stage == Stage::First
                               ? Fail(state, at + 2, Prolog, expectXOrTarget, unit, __LINE__)
                               : Fail(state, at + 2, PI, expectTarget, unit, __LINE__);
                }
            }
            else
            {
                uint64_t q = at + 1;
                if (!QoXMLScanner_Name(&q, state))
                    return Fail(state, at + 1, Document, expectRootOrMarkup, unit, __LINE__);
                p = q;
                // For "<root>" at 0 this gives rootStart = 0 and p = 4, the final 't'. The
                // function returns without popping the scope opened for this item, as the element
                // is still being read.
                rootStart = at;
                return true;
            }
        }
        if (doctype)
        {
            // The match is recorded before the pop because its start is taken from the scope on
            // top of the stack.
            state->SetLastMatch(Prolog, state->TopScopePosition(), p);
            state->PopExpectedTokens(Prolog);
            stage = Stage::AfterDoctype;
            continue;
        }
        // A comment, processing instruction or white space.
        state->SetLastMatch(Misc, state->TopScopePosition(), p);
        // Before a DOCTYPE the same item is recorded twice from the same start, first as Misc and
        // then as the Prolog around it. After a DOCTYPE the Misc record is enough.
        if (afterDoctype)
        {
            state->PopExpectedTokens(Misc);
        }
        else
        {
            state->SetLastMatch(Prolog, state->TopScopePosition(), p);
            state->PopExpectedTokens(Prolog);
            stage = Stage::BeforeDoctype;
        }
    }
}

// The root element from its name on (p on the name's last character) to its final '>'.
bool RootElement(uint64_t& p, QoXMLScannerState* state, uint64_t rootStart)
{
    // Both events are raised with p still on the name's last character, before TagBody moves it
    // through the attributes.
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnStartTagStart>(state, &p);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);
    const QoXMLScannerTagEnd tag =
        QoXMLScanner_TagBody(&p, state, rootStart, QoXMLScannerTagForm::Element, unit);
    if (tag == QoXMLScannerTagEnd::Failed)
        return false;
    // An empty tag passes both tests and goes straight to completion, since it has neither content
    // nor an end tag.
    if (tag == QoXMLScannerTagEnd::Start)
    {
        // The root's content is read as element reads the content of every other element.
        ++p;
        if (!QoXMLScanner_ElementContent(&p, state, unit))
            return false;
    }
    // Both tag forms meet here, so the element is completed from its '<' in one place.
    Complete<&QoXMLScannerXMLBuilder::OnElementEnd>(state, p, Element, rootStart);
    state->PopExpectedTokens(Element);
    return true;
}

// Comments, processing instructions and white space after the root element; the first thing that is
// none of them ends the document, whose end is then the character before it. Fails only inside a
// broken comment or processing instruction.
bool AfterRoot(uint64_t& p, QoXMLScannerState* state)
{
    for (;;)
    {
        const uint64_t at = p + 1;
        const size_t depth = Open(state, at, scopeMisc);
        const char16_t c = state->CharAt(at);
        const char16_t next = state->CharAt(at + 1);
        // A '<' followed by anything else goes to the white space branch, which refuses it and so
        // ends the document. In "<a/><b/>" the root ends at 3, the item at 4 is refused, and the
        // function returns true with p still 3.
        if (c == u'<' && (next == u'!' || next == u'?'))
        {
            if (next == u'!')
            {
                // Once "<!" is seen the item must be a comment. Anything else fails the whole
                // document instead of ending it: "<a/><!x" fails at 6.
                if (state->CharAt(at + 2) != u'-')
                    return Fail(state, at + 2, Comment, expectDash, unit, __LINE__);
                p = at + 2;
                if (!PrologCommentAfterFirstDash(p, state, at, unit))
                    return false;
            }
            else
            {
                // No target is tried first, unlike before the root, because an XML declaration is
                // no longer possible and "<?" can only be a processing instruction.
                p = at + 1;
                if (!QoXMLScanner_PIInline(&p, state, unit))
                    return false;
            }
        }
        else
        {
            uint64_t q = at;
            if (!QoXMLScanner_S(&q, state))
            {
                // The scope was opened for an item that turned out not to exist, so it goes before
                // the document is reported as ended.
                state->scopes.Truncate(depth);
                // What the driver reports when more text follows the document.
                state->OfferFailure(at, Misc, expectEndItem, unit, __LINE__);
                return true;
            }
            p = q;
        }
        state->SetLastMatch(Misc, state->TopScopePosition(), p);
        state->PopExpectedTokens(Misc);
    }
}
} // namespace

// prolog element Misc*
bool QoXMLScanner_document(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    // p starts one before the first character. With entry 0 the unsigned value wraps to its
    // maximum, and the p + 1 in BeforeRoot brings it back to 0.
    uint64_t p = entry - 1;
    uint64_t rootStart = entry;
    // The order matters: RootElement needs the rootStart and the name end that BeforeRoot sets,
    // and AfterRoot starts from the root's final '>'.
    const bool matched =
        BeforeRoot(p, state, rootStart) && RootElement(p, state, rootStart) && AfterRoot(p, state);
    if (matched)
    {
        state->SetLastMatch(Document, entry, p);
        *position = p;
    }
    // Runs on both outcomes, because a failed step returns with its own scopes still on the stack.
    state->scopes.Truncate(depth);
    return matched;
}
