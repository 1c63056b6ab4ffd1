// The pull steps of a document's start and of an external parsed entity's start, and the start tag
// of one element alone: each scans one item and stops.

#include "Libs/QoXMLScanner/generated/QoXMLScanner_pull_document.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerContentMarkup.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerDeclarationSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerDoctypeSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerPullDoctypeSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTagBody.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PITarget.h"

namespace QoXMLScannerPullStartDetail
{
using namespace QoXMLScannerSteps;
constexpr int32_t PI = 35;
constexpr int32_t Comment = 47;
constexpr int32_t DocumentStart = 99;
constexpr int32_t Prolog1 = 100;
constexpr int32_t Prolog2 = 101;
constexpr int32_t Element = 103;
constexpr int32_t EntityStart = 104;
constexpr const char16_t* initialUnit = u"Libs/QoXMLScanner/generated/QoXMLScanner_pull_document_initial";
constexpr const char16_t* prolog1Unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_pull_document_prolog1";
constexpr const char16_t* prolog2Unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_pull_document_prolog2";
constexpr const char16_t* stagUnit = u"Libs/QoXMLScanner/generated/QoXMLScanner_pull_document_stag_wrapper";
constexpr const char16_t* entityUnit = u"Libs/QoXMLScanner/generated/QoXMLScanner_pull_extParsedEnt_initial";

const int32_t initialScope[] = {DocumentStart, DocumentStart, 0};
const int32_t initialItems[] = {Element, 38, PI, Comment, 12, 0};
const int32_t prolog1Scope[] = {Prolog1, Prolog1, 0};
const int32_t prolog1Items[] = {Element, 107, PI, Comment, 0};
const int32_t prolog2Scope[] = {Prolog2, Prolog2, 0};
const int32_t prolog2Items[] = {Element, PI, Comment, 0};
const int32_t stagScope[] = {Element, Element, 0};
const int32_t entityScope[] = {EntityStart, EntityStart, 0};

const int32_t expectFirstItem[] = {0, 1, 2, 3, 4, 5, End}; // "<", "<!--", "<!DOCTYPE", "<?", "<?xml", S
const int32_t expectDashOrD[] = {11, 12, End};             // "-", "D"
const int32_t expectDash[] = {11, End};                    // "-"
const int32_t expectXOrTarget[] = {13, 14, End};           // "x", PITarget
const int32_t expectTarget[] = {14, End};                  // PITarget
const int32_t expectName[] = {8, End};                     // Name

// '<', a Name and the rest of the tag, reported as a lazily scanned element's start; p ends on '>'.
bool StartTag(uint64_t entry, uint64_t& p, QoXMLScannerState* state, int32_t production, const char16_t* unit)
{
    uint64_t q = entry + 1;
    if (state->CharAt(entry) != u'<' || !QoXMLScanner_Name(&q, state))
        return Fail(state, entry + 1, production, expectName, unit, __LINE__);
    p = q;
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnPullContent>(state, &p);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);
    if (QoXMLScanner_TagBody(&p, state, entry, QoXMLScannerTagForm::Element, unit) ==
        QoXMLScannerTagEnd::Failed)
        return false;
    state->SetLastMatch(Element, entry, p);
    return true;
}

enum class PrologStep
{
    Initial, // the document's start: also the XML declaration and the ordinary DOCTYPE
    Prolog1, // also the DOCTYPE in the pull form
    Prolog2, // after the DOCTYPE
};

// One item of the prolog; p ends on its last character.
bool PrologItem(uint64_t entry, uint64_t& p, QoXMLScannerState* state, PrologStep step, int32_t production,
                const char16_t* unit)
{
    const bool first = step == PrologStep::Initial;
    const char16_t c = state->CharAt(entry);
    if (c != u'<')
    {
        // White space is an item of its own, with no event and no record.
        uint64_t q = entry;
        if (!QoXMLScanner_S(&q, state))
            return Fail(state, entry, production, first ? expectFirstItem : nothingExpected, unit, __LINE__);
        p = q;
        return true;
    }
    const size_t depth = Open(state, entry,
                              first                         ? initialItems
                              : step == PrologStep::Prolog1 ? prolog1Items
                                                            : prolog2Items);
    const char16_t next = state->CharAt(entry + 1);
    bool matched;
    if (next == u'!')
    {
        p = entry + 2;
        const char16_t third = state->CharAt(p);
        if (third == u'-')
            matched = QoXMLScanner_CommentInline(&p, state, unit);
        else if (third == u'D' && first)
            matched = DoctypeAfterD(p, state, entry, unit);
        else if (third == u'D' && step == PrologStep::Prolog1)
            matched = PullDoctypeAfterD(p, state, entry, unit);
        else if (step == PrologStep::Prolog2)
            matched = Fail(state, p, Comment, expectDash, unit, __LINE__);
        else
            matched = Fail(state, p, production, expectDashOrD, unit, __LINE__);
    }
    else if (next == u'?')
    {
        uint64_t q = entry + 2;
        if (QoXMLScanner_PITarget(&q, state))
        {
            p = entry + 1;
            matched = QoXMLScanner_PIInline(&p, state, unit);
        }
        else if (first && state->CharAt(entry + 2) == u'x')
        {
            p = entry + 2;
            matched = XMLDeclAfterX(p, state, entry, unit);
        }
        else
            matched = first ? Fail(state, entry + 2, production, expectXOrTarget, unit, __LINE__)
                            : Fail(state, entry + 2, PI, expectTarget, unit, __LINE__);
    }
    else
        matched = StartTag(entry, p, state, production, unit);
    state->scopes.Truncate(depth);
    return matched;
}

// A step that leaves the position one past its item; a failed step's record tells its own failure,
// even when an earlier step recorded one further on.
template <class ItemFunction>
bool Step(uint64_t* position, QoXMLScannerState* state, const int32_t* scope, const char16_t* unit,
          ItemFunction item)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    const QoXMLScannerError before = state->failure;
    state->failure.ClearToNone();
    uint64_t p = entry;
    const bool matched = item(entry, p);
    if (matched)
    {
        const QoXMLScannerError own = state->failure;
        state->failure = before;
        if (own.kind != QoXMLScannerError::KindNone && own.position != QoXMLScannerError::NoPosition)
            state->OfferFailure(own.position, own.production, own.expectedTokens, own.sourceUnit, own.line);
        state->CharAt(p + 1);
        state->OfferFailure(p + 1, 0, nothingExpected, unit, __LINE__);
        *position = p + 1;
    }
    state->scopes.Truncate(depth);
    return matched;
}
} // namespace QoXMLScannerPullStartDetail

// document: one item at the start of a document, the position left one past it
bool QoXMLScanner_pull_document_initial(uint64_t* position, QoXMLScannerState* state)
{
    using namespace QoXMLScannerPullStartDetail;
    return Step(position, state, initialScope, initialUnit,
                [state](uint64_t entry, uint64_t& p)
                { return PrologItem(entry, p, state, PrologStep::Initial, DocumentStart, initialUnit); });
}

// prolog: one item before the root, the document type declaration in the pull form included; the
// position left one past it
bool QoXMLScanner_pull_document_prolog1(uint64_t* position, QoXMLScannerState* state)
{
    using namespace QoXMLScannerPullStartDetail;
    return Step(position, state, prolog1Scope, prolog1Unit,
                [state](uint64_t entry, uint64_t& p)
                { return PrologItem(entry, p, state, PrologStep::Prolog1, Prolog1, prolog1Unit); });
}

// prolog: one item after the document type declaration, the position left one past it
bool QoXMLScanner_pull_document_prolog2(uint64_t* position, QoXMLScannerState* state)
{
    using namespace QoXMLScannerPullStartDetail;
    return Step(position, state, prolog2Scope, prolog2Unit,
                [state](uint64_t entry, uint64_t& p)
                { return PrologItem(entry, p, state, PrologStep::Prolog2, Prolog2, prolog2Unit); });
}

// element: the start tag of one element alone, the position left on its '>'
bool QoXMLScanner_pull_document_stag_wrapper(uint64_t* position, QoXMLScannerState* state)
{
    using namespace QoXMLScannerPullStartDetail;
    const uint64_t entry = *position;
    const size_t depth = Open(state, entry, stagScope);
    uint64_t p = entry;
    const bool matched = StartTag(entry, p, state, Element, stagUnit);
    if (matched)
    {
        state->OfferFailure(p + 1, 0, nothingExpected, stagUnit, __LINE__);
        *position = p;
    }
    state->scopes.Truncate(depth);
    return matched;
}

// pull_extParsedEnt_initial: a text declaration (the position left on its '>') or one content step
bool QoXMLScanner_pull_extParsedEnt_initial(uint64_t* position, QoXMLScannerState* state)
{
    using namespace QoXMLScannerPullStartDetail;
    const uint64_t entry = *position;
    uint64_t q = entry + 2;
    if (state->CharAt(entry) != u'<' || state->CharAt(entry + 1) != u'?' || QoXMLScanner_PITarget(&q, state))
    {
        uint64_t p = entry;
        if (!QoXMLScanner_pull_document_element(&p, state))
            return false;
        state->SetLastMatch(EntityStart, entry, p);
        *position = p;
        return true;
    }
    const size_t depth = Open(state, entry, entityScope);
    uint64_t p = entry + 2;
    const bool matched = state->CharAt(p) == u'x' ? TextDeclAfterX(p, state, entry, entityUnit)
                                                  : Fail(state, p, 15, expectXOrTarget, entityUnit, __LINE__);
    if (matched)
    {
        state->OfferFailure(p + 1, 0, nothingExpected, entityUnit, __LINE__);
        state->SetLastMatch(EntityStart, entry, p);
        *position = p;
    }
    state->scopes.Truncate(depth);
    return matched;
}
