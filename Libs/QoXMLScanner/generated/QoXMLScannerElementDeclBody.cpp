/*
 * Matches an element-type declaration from the 'L' of its opening up to '>', and the content
 * specification inside it, which can also be matched alone. The declaration takes keyword,
 * separator, name and separator, then hands over to the specification, which picks ANY, EMPTY or a
 * group by its first character. Both work on a local position and write the caller's only on
 * success, while events go out as parts are recognised, so a failure can follow events already
 * raised. The specification stops on its last character, and the declaration steps past it.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScannerElementDeclBody.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerContentModel.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRaise.h"

using namespace QoXMLScannerContentModel;

namespace
{
constexpr int32_t End = QoXMLScannerError::TokenListEnd;

const int32_t expectSpec[] = {80, 81, 82, End}; // "(" "ANY" "EMPTY"
const int32_t expectBlank[] = {5, End};         // S
const int32_t expectName[] = {8, End};
const int32_t expectClose[] = {10, End}; // ">"
const int32_t expectBlankOrClose[] = {5, 10, End};

bool Fail(QoXMLScannerState* state, uint64_t p, int32_t production, const int32_t* tokens,
          const char16_t* unit, uint64_t line)
{
    state->OfferFailure(p, production, tokens, unit, line);
    return false;
}

// After the '(' of a content specification (p on it): the mixed or the children form.
bool GroupOfSpec(uint64_t& p, QoXMLScannerState* state, const char16_t* unit)
{
    const uint64_t open = p;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(open, childrenOrMixedScope);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnContentSpecStart>(state, &p);
    ++p;
    bool firstIsReference = false;
    // A '#' directly after '(' needs no separator. Otherwise white space is optional here, so a
    // result of None is not a failure. After a reference the '#' is not tested again:
    // "(%a;#PCDATA)" goes to GroupBody.
    if (state->CharAt(p) != u'#')
    {
        // A reference in first place stands for a particle: only children can follow.
        firstIsReference = TakeSeparator(p, state, true) == Separator::Reference;
        if (firstIsReference)
            state->scopes.Truncate(depth);
    }
    if (!firstIsReference && state->CharAt(p) == u'#')
    {
        if (!MixedFromHash(p, state, open, true, unit))
            return false;
        state->scopes.Truncate(depth);
        return true;
    }
    GroupRules rules;
    rules.firstFailure = Contentspec;
    rules.afterFirstFailure = Children;
    if (!GroupBody(p, state, open, firstIsReference, rules, unit))
        return false;
    state->scopes.Truncate(depth);
    // The indicator is taken before the record is set, because the record ends at p: "(a)*"
    // starting at 10 is recorded as 10 to 13.
    TakeIndicator(p, state, Children, unit, __LINE__);
    state->SetLastMatch(Children, open, p);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnChildrenEnd>(state, &p);
    return true;
}
} // namespace

bool QoXMLScanner_ContentSpecInline(uint64_t* position, QoXMLScannerState* state, const char16_t* unit)
{
    const uint64_t start = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(start, contentspecScope);
    uint64_t p = start;
    bool matched = false;
    switch (state->CharAt(p))
    {
    case u'A':
        // The start event comes at the first letter, before the keyword is known to be complete.
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnContentSpecStart>(state, &p);
        // p is on the 'A' and ends on the last letter, not past it: for "ANY" at 20 it stops at
        // 22.
        matched = MatchLetters(p, state, u"NY", Contentspec, unit, __LINE__);
        break;
    case u'E':
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnContentSpecStart>(state, &p);
        matched = MatchLetters(p, state, u"MPTY", Contentspec, unit, __LINE__);
        break;
    case u'(':
        matched = GroupOfSpec(p, state, unit);
        break;
    default:
        Fail(state, p, Contentspec, expectSpec, unit, __LINE__);
        break;
    }
    // The record is in place before OnContentSpecEnd is raised, and the scope is dropped only
    // afterwards, on success and failure alike.
    if (matched)
    {
        *position = p;
        state->SetLastMatch(Contentspec, start, p);
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnContentSpecEnd>(state, &p);
    }
    state->scopes.Truncate(depth);
    return matched;
}

bool QoXMLScanner_ElementDeclAfterL(uint64_t* position, QoXMLScannerState* state, const char16_t* unit)
{
    uint64_t p = *position;
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnElementDeclStart>(state, &p);
    state->declarationKind = QoXMLScannerState::DeclElement;
    state->declarationScopeDepth = state->scopes.Size();
    if (!MatchLetters(p, state, u"EMENT", Elementdecl, unit, __LINE__))
        return false;
    ++p;
    Separator separator = TakeSeparator(p, state, true);
    if (separator == Separator::None)
        return Fail(state, p, Elementdecl, expectBlank, unit, __LINE__);
    // A reference right after the keyword stands for the name.
    if (separator == Separator::Blank)
    {
        // The name is read on a copy, so that a failure is offered at the place where the name
        // should begin.
        uint64_t q = p;
        if (!QoXMLScanner_Name(&q, state))
            return Fail(state, p, Elementdecl, expectName, unit, __LINE__);
        p = q;
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);
        ++p;
        separator = TakeSeparator(p, state, true);
        if (separator == Separator::None)
            return Fail(state, p, Elementdecl, expectBlank, unit, __LINE__);
        // A reference after the name stands for the whole content specification.
        if (separator == Separator::Reference)
        {
            // The specification is not read on this path, so "<!ELEMENT a %m;>" raises no content
            // specification events.
            if (state->CharAt(p) != u'>')
                return Fail(state, p, Elementdecl, expectClose, unit, __LINE__);
            *position = p;
            return true;
        }
    }
    uint64_t q = p;
    if (!QoXMLScanner_ContentSpecInline(&q, state, unit))
        return false;
    p = q + 1;
    if (state->CharAt(p) != u'>')
    {
        separator = TakeSeparator(p, state, true);
        if (separator == Separator::Reference)
            return FailAtReference(state, p, unit, __LINE__);
        // With no white space taken, a blank or '>' could have followed; after a blank only '>' is
        // left, as in "EMPTY x>", which fails at the 'x'.
        if (state->CharAt(p) != u'>')
            return Fail(state, p, Elementdecl,
                        separator == Separator::None ? expectBlankOrClose : expectClose, unit, __LINE__);
    }
    *position = p;
    return true;
}
