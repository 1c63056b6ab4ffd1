/*
 * Recognises the small XPath subset that XML Schema allows in selector and field expressions,
 * sending events to the builder as parts are found. Selector and Field run XPathAlternatives over
 * Path or FieldPath, which take an optional ".//" and then steps made of name tests. A matcher
 * that succeeds leaves position on its last character, so callers continue at end + 1. Each
 * production cuts the scope stack back to its entry depth before returning. Failures are offered
 * as alternatives are tried, even in matches that succeed.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_XPath.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTokenTable.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

namespace
{
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_XPath";

enum : int32_t
{
    // Production numbers, used in scopes, failure records and last-match records.
    Desc = 3,
    Step = 6,
    NameTest = 8,
    FieldPath = 31,
    Path = 32,
    Attribute = 65,
    NameTestPart2 = 72,
    Wildcard = 84,
    Selector = 88,
    Field = 91,
};

// Rows of the expected-token table.
enum : int32_t
{
    TokS = 5,
    TokSlash = 27,
    TokBar = 99,
    TokStar = 101,
    TokColon = 131,
    TokDescLiteral = 132,
    TokDot = 134,
    TokPart2 = 135,
    TokWildcard = 136,
    TokAttribute = 140,
    TokDesc = 141,
    TokAt = 146,
    TokNCName = 148,
    TokPath = 151,
    TokFieldPath = 164,
    TokEnd = QoXMLScannerError::TokenListEnd,
};

// Scope lists end in 0, whereas the token lists below end in TokEnd.
const int32_t descScope[] = {Desc, Desc, 0};
const int32_t stepScope[] = {Step, Step, 0};
const int32_t nameTestScope[] = {NameTest, NameTest, 0};
const int32_t fieldPathScope[] = {FieldPath, FieldPath, 0};
const int32_t pathScope[] = {Path, Path, 0};
const int32_t attributeScope[] = {Attribute, Attribute, 0};
const int32_t part2Scope[] = {NameTestPart2, NameTestPart2, 0};
const int32_t wildcardScope[] = {Wildcard, 0};
const int32_t selectorScope[] = {Selector, 0};
const int32_t fieldScope[] = {Field, 0};

const int32_t descFirstTokens[] = {TokDescLiteral, TokEnd};
const int32_t slashTokens[] = {TokSlash, TokEnd};
const int32_t atTokens[] = {TokAt, TokEnd};
const int32_t starTokens[] = {TokStar, TokEnd};
const int32_t barTokens[] = {TokBar, TokEnd};
const int32_t colonTokens[] = {TokColon, TokEnd};
const int32_t ncnameTokens[] = {TokNCName, TokEnd};
const int32_t afterColonTokens[] = {TokNCName, TokWildcard, TokEnd};
const int32_t nameTestTokens[] = {TokPart2, TokWildcard, TokEnd};
// The lists come in pairs: the AfterSpace variants leave out S, which has already been taken at
// that point.
const int32_t stepStartTokens[] = {TokDot, TokS, TokPart2, TokWildcard, TokEnd};
const int32_t stepAfterSpaceTokens[] = {TokDot, TokPart2, TokWildcard, TokEnd};
const int32_t pathStartTokens[] = {TokDot, TokS, TokDesc, TokPart2, TokWildcard, TokEnd};
const int32_t fieldStartTokens[] = {TokDot, TokS, TokAttribute, TokDesc, TokPart2, TokWildcard, TokEnd};
const int32_t fieldNoStepTokens[] = {TokDot, TokS, TokAttribute, TokPart2, TokWildcard, TokEnd};
const int32_t fieldNoStepAfterSpaceTokens[] = {TokDot, TokAttribute, TokPart2, TokWildcard, TokEnd};
const int32_t afterAtTokens[] = {TokS, TokPart2, TokWildcard, TokEnd};
const int32_t continueTokens[] = {TokSlash, TokS, TokEnd};
const int32_t spaceTokens[] = {TokS, TokEnd};
const int32_t selectorNoPathTokens[] = {TokPath, TokEnd};
const int32_t fieldNoPathTokens[] = {TokFieldPath, TokEnd};
const int32_t selectorAfterBarTokens[] = {TokS, TokPath, TokEnd};
const int32_t fieldAfterBarTokens[] = {TokS, TokFieldPath, TokEnd};

bool XPathIsSpace(char16_t ch)
{
    return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n';
}

// The position after the white space at p (p itself when there is none).
uint64_t XPathSkipSpace(uint64_t p, QoXMLScannerState* state)
{
    uint64_t s = p;
    // S stops on the last blank, so the next character is at s + 1.
    return QoXMLScanner_S(&s, state) ? s + 1 : p;
}

// An axis name, white space and "::" at p: the position after "::", or p when they are not there. The
// name must not run on into a longer NCName ("children::" is no child axis); "child:" followed by
// anything but ':' is a prefix and is left to the name test.
uint64_t XPathAxis(uint64_t p, QoXMLScannerState* state, const char16_t* axisName)
{
    // Returning p can stand for "not there" because a match ends at least two characters further
    // on. For "child ::a" at 0, q reaches 5, then 6 after the blank, and the result is 8.
    uint64_t q = p;
    for (const char16_t* c = axisName; *c != 0; ++c, ++q)
    {
        if (state->CharAt(q) != *c)
            return p;
    }
    q = XPathSkipSpace(q, state);
    if (state->CharAt(q) != u':' || state->CharAt(q + 1) != u':')
        return p;
    return q + 2;
}

// NCName keeps the furthest failure: the NCName production replaces the record whatever it held, which
// would lose a failure further on that an alternative tried before left.
bool XPathNCName(uint64_t* position, QoXMLScannerState* state)
{
    // f refers to the live record, so its fields must be copied before the NCName call overwrites
    // them.
    const QoXMLScannerError& f = state->failure;
    const uint64_t savedPosition = f.position;
    const int32_t savedKind = f.kind;
    const int32_t savedProduction = f.production;
    const int32_t* savedTokens = f.expectedTokens;
    const char16_t* savedUnit = f.sourceUnit;
    const uint64_t savedLine = f.line;
    if (QoXMLScanner_NCName(position, state))
        return true;
    // Only a syntax failure beyond this name's start is put back: with the name tried at 4, a
    // saved failure at 7 returns, while one at 4 gives way to the new record.
    if (savedKind == QoXMLScannerError::KindSyntax && savedPosition != QoXMLScannerError::NoPosition &&
        savedPosition > *position)
        state->SetFailure(savedPosition, savedProduction, savedTokens, savedUnit, savedLine);
    return false;
}

// What a step or path offers after its last character: '/' and, unless it ended on white space, S.
void XPathOfferContinuation(uint64_t end, QoXMLScannerState* state, uint64_t line)
{
    // Steps take their trailing blanks with them, so a blank at end means S has already been used.
    state->OfferFailure(end + 1, 0, XPathIsSpace(state->CharAt(end)) ? slashTokens : continueTokens, unit,
                        line);
}

// Leading white space and ".//" of a path: the position of its first step; desc tells whether ".//"
// was there. ".//" is tried before the white space and again after it.
uint64_t XPathPathPrologue(uint64_t entry, QoXMLScannerState* state, bool* desc)
{
    uint64_t p = entry;
    *desc = true;
    // Desc moves p only when it matches, so "+ 1" lands on the first step: for ".//a" p becomes 2
    // and the result is 3.
    if (QoXMLScanner_XPath_Desc(&p, state))
        return p + 1;
    p = XPathSkipSpace(entry, state);
    if (p != entry)
    {
        // A separate cursor keeps p at the first character after the blanks, the result when ".//"
        // is missing here too.
        uint64_t d = p;
        if (QoXMLScanner_XPath_Desc(&d, state))
            return d + 1;
    }
    *desc = false;
    return p;
}

// Selector and Field: paths joined by '|', white space around the bar taken by the paths or here.
bool XPathAlternatives(uint64_t* position, QoXMLScannerState* state, int32_t production, const int32_t* scope,
                       QoXMLScannerProductionFunction path, const int32_t* noPathTokens,
                       const int32_t* afterBarTokens)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    // end stays on the last character of the latest path that matched. For "a | b" the first path
    // ends at 1, its trailing blank; the bar is at 2 and the second path ends at 4.
    uint64_t end = entry;
    if (!path(&end, state))
    {
        state->OfferFailure(entry, production, noPathTokens, unit, __LINE__);
        state->scopes.Truncate(depth);
        return false;
    }
    for (;;)
    {
        uint64_t bar = end + 1;
        if (state->CharAt(bar) != u'|')
        {
            const uint64_t afterSpace = XPathSkipSpace(bar, state);
            // Text that is neither blank nor '|' ends the list without failing it: "a b" matches
            // up to its blank and leaves 'b' to the caller.
            if (afterSpace == bar)
                break;
            if (state->CharAt(afterSpace) != u'|')
            {
                state->OfferFailure(afterSpace, production, barTokens, unit, __LINE__);
                state->scopes.Truncate(depth);
                return false;
            }
            bar = afterSpace;
        }
        // Once a bar is seen another path must follow; there is no falling back to the paths
        // before it.
        uint64_t next = bar + 1;
        if (path(&next, state))
        {
            end = next;
            continue;
        }
        const uint64_t afterSpace = XPathSkipSpace(bar + 1, state);
        if (afterSpace == bar + 1)
        {
            // With no blank after the bar, S is offered beside the path. After blanks, the later
            // offer names the path alone.
            state->OfferFailure(bar + 1, production, afterBarTokens, unit, __LINE__);
            state->scopes.Truncate(depth);
            return false;
        }
        next = afterSpace;
        if (!path(&next, state))
        {
            state->OfferFailure(afterSpace, production, noPathTokens, unit, __LINE__);
            state->scopes.Truncate(depth);
            return false;
        }
        end = next;
    }
    *position = end;
    state->SetLastMatch(production, entry, end);
    // Offered on success too, so that a caller failing at this place can still name '|' as a
    // possible continuation.
    state->OfferFailure(end + 1, production, barTokens, unit, __LINE__);
    state->scopes.Truncate(depth);
    return true;
}
} // namespace

bool QoXMLScanner_XPath_Wildcard(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, wildcardScope);
    if (state->CharAt(entry) != u'*')
    {
        state->OfferFailure(entry, 0, starTokens, unit, __LINE__);
        state->scopes.Truncate(depth);
        return false;
    }
    // The match is one character long, so it starts and ends at entry and position needs no
    // update.
    state->SetLastMatch(Wildcard, entry, entry);
    if (state->EventsOn())
        state->builder->OnXPathWildcard(state, position);
    state->OfferFailure(entry + 1, 0, QoXMLScannerNoTokens, unit, __LINE__);
    state->scopes.Truncate(depth);
    return true;
}

bool QoXMLScanner_XPath_Desc(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, descScope);
    // '.' and '//' are two tokens, with white space allowed between them; '//' itself is one.
    if (state->CharAt(entry) != u'.')
    {
        state->OfferFailure(entry, Desc, descFirstTokens, unit, __LINE__);
        state->scopes.Truncate(depth);
        return false;
    }
    // In ". //a" the slashes are at 2 and 3, and position becomes 3. In "./a" the second slash is
    // missing at 2; position stays on the '.', which a step can then take.
    const uint64_t slash = XPathSkipSpace(entry + 1, state);
    for (uint64_t i = 0; i < 2; ++i)
    {
        if (state->CharAt(slash + i) != u'/')
        {
            state->OfferFailure(slash + i, Desc, slashTokens, unit, __LINE__);
            state->scopes.Truncate(depth);
            return false;
        }
    }
    *position = slash + 1;
    state->SetLastMatch(Desc, entry, *position);
    // Sent only after both slashes are seen, so a plain '.' step does not report a descendant
    // search.
    if (state->EventsOn())
        state->builder->OnXPathDescendant(state, position);
    state->scopes.Truncate(depth);
    return true;
}

bool QoXMLScanner_XPath_Attribute(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, attributeScope);
    if (state->CharAt(entry) != u'@')
    {
        state->OfferFailure(entry, 0, atTokens, unit, __LINE__);
        state->scopes.Truncate(depth);
        return false;
    }
    // Only the '@' is matched here; the name test after it is the caller's work.
    state->SetLastMatch(Attribute, entry, entry);
    if (state->EventsOn())
        state->builder->OnXPathAttribute(state, position);
    state->scopes.Truncate(depth);
    return true;
}

bool QoXMLScanner_XPath_NameTest_part2(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, part2Scope);
    uint64_t end = entry;
    if (!XPathNCName(&end, state))
    {
        state->OfferFailure(entry, NameTestPart2, ncnameTokens, unit, __LINE__);
        state->scopes.Truncate(depth);
        return false;
    }
    // The colon must touch the name, and it commits the match: "p:" with no local part fails
    // instead of falling back to 'p' alone.
    const bool prefixed = state->CharAt(end + 1) == u':';
    if (prefixed)
    {
        uint64_t local = end + 2;
        // The local part can be a name or '*'. For "p:*" at 0 the colon is at 1, local starts at 2
        // and the whole match ends there.
        if (!XPathNCName(&local, state) && !QoXMLScanner_XPath_Wildcard(&local, state))
        {
            state->OfferFailure(end + 2, NameTestPart2, afterColonTokens, unit, __LINE__);
            state->scopes.Truncate(depth);
            return false;
        }
        end = local;
    }
    *position = end;
    state->SetLastMatch(NameTestPart2, entry, end);
    // A name without a prefix might have been one, so ':' is offered after it; after a prefixed
    // name no second colon is possible.
    if (!prefixed)
        state->OfferFailure(end + 1, 0, colonTokens, unit, __LINE__);
    state->scopes.Truncate(depth);
    return true;
}

bool QoXMLScanner_XPath_NameTest(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, nameTestScope);
    uint64_t end = entry;
    // The wildcard goes first, and part2 is tried only when there is no '*' at entry.
    if (!QoXMLScanner_XPath_Wildcard(&end, state) && !QoXMLScanner_XPath_NameTest_part2(&end, state))
    {
        state->OfferFailure(entry, NameTest, nameTestTokens, unit, __LINE__);
        state->scopes.Truncate(depth);
        return false;
    }
    *position = end;
    state->SetLastMatch(NameTest, entry, end);
    // The step-end event comes from here, for element and attribute tests alike. A '.' step runs
    // no name test and so sends no such event.
    if (state->EventsOn())
        state->builder->OnXPathStepEnd(state, position);
    state->scopes.Truncate(depth);
    return true;
}

bool QoXMLScanner_XPath_Step(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, stepScope);
    // Leading blanks belong to the step: its recorded span starts at entry, while failures are
    // placed at start.
    const uint64_t start = XPathSkipSpace(entry, state);
    uint64_t end = start;
    // For '.', end is already right, because start is its only character.
    if (state->CharAt(start) != u'.')
    {
        // "child::" names the axis that a bare name test takes anyway; a name test must follow it.
        const uint64_t afterAxis = XPathAxis(start, state, u"child");
        if (afterAxis != start)
        {
            end = XPathSkipSpace(afterAxis, state);
            if (!QoXMLScanner_XPath_NameTest(&end, state))
            {
                // No step tokens are offered after an axis, since a '.' cannot follow it; the name
                // test's own failure stands.
                state->scopes.Truncate(depth);
                return false;
            }
        }
        else if (!QoXMLScanner_XPath_NameTest(&end, state))
        {
            state->OfferFailure(start, Step, start == entry ? stepStartTokens : stepAfterSpaceTokens, unit,
                                __LINE__);
            state->scopes.Truncate(depth);
            return false;
        }
    }
    // Takes trailing blanks into the step so the caller finds '/' or '|' directly at end + 1. In
    // "a  /b" end moves from 0 to 2; with no blanks the sum gives end back unchanged.
    end = XPathSkipSpace(end + 1, state) - 1;
    *position = end;
    state->SetLastMatch(Step, entry, end);
    XPathOfferContinuation(end, state, __LINE__);
    state->scopes.Truncate(depth);
    return true;
}

bool QoXMLScanner_XPath_Path(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, pathScope);
    // Sent before anything is matched, so a builder can see a path start for an attempt that then
    // fails.
    if (state->EventsOn())
        state->builder->OnXPathPathStart(state, position);
    bool desc = false;
    const uint64_t first = XPathPathPrologue(entry, state, &desc);
    uint64_t end = first;
    // The first step is required, and without it the path fails. Later steps are handled by the
    // loop below.
    if (!QoXMLScanner_XPath_Step(&end, state))
    {
        // After ".//" the step's own failure says what is missing.
        if (!desc)
            state->OfferFailure(first, Path, pathStartTokens, unit, __LINE__);
        state->scopes.Truncate(depth);
        return false;
    }
    // For "a/b" end is 0, the slash is at 1 and the next step starts at 2.
    while (state->CharAt(end + 1) == u'/')
    {
        uint64_t next = end + 2;
        // A '/' with no step after it does not undo the path: "a/" matches just the 'a', leaving
        // the slash to the caller and the step's failure on record.
        if (!QoXMLScanner_XPath_Step(&next, state))
            break;
        end = next;
    }
    *position = end;
    state->SetLastMatch(Path, entry, end);
    XPathOfferContinuation(end, state, __LINE__);
    state->scopes.Truncate(depth);
    return true;
}

bool QoXMLScanner_XPath_FieldPath(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, fieldPathScope);
    if (state->EventsOn())
        state->builder->OnXPathFieldPathStart(state, position);
    bool desc = false;
    uint64_t next = XPathPathPrologue(entry, state, &desc);
    bool firstStep = true;
    bool attributeStep = false;
    // Moves only when a complete step has matched, so every break below leaves the last good end
    // in place.
    uint64_t end = entry;
    for (;;)
    {
        // start is past any blanks while next keeps them; comparing the two later tells whether S
        // can still be offered.
        const uint64_t start = XPathSkipSpace(next, state);
        // The attribute form ends the path; "attribute::" is the long form of '@'.
        uint64_t at = start;
        // An element that is merely named "attribute" is not caught here, because XPathAxis also
        // demands the "::".
        const uint64_t afterAxis = XPathAxis(start, state, u"attribute");
        if (afterAxis != start)
        {
            // Points at the second ':', so the recorded attribute match covers the axis name and
            // its colons, as it covers '@' in the short form.
            uint64_t axisEnd = afterAxis - 1;
            state->SetLastMatch(Attribute, start, axisEnd);
            if (state->EventsOn())
                state->builder->OnXPathAttribute(state, &axisEnd);
            uint64_t nameEnd = XPathSkipSpace(afterAxis, state);
            if (!QoXMLScanner_XPath_NameTest(&nameEnd, state))
            {
                // After at least one good step, a missing name only ends the path before the '/';
                // on the first step it fails the whole path.
                if (!firstStep)
                    break;
                state->scopes.Truncate(depth);
                return false;
            }
            end = XPathSkipSpace(nameEnd + 1, state) - 1;
            attributeStep = true;
            break;
        }
        // If '@' matches but no name follows, control goes on to the ordinary step below, which
        // cannot match at '@' and so settles the result.
        if (QoXMLScanner_XPath_Attribute(&at, state))
        {
            const uint64_t name = XPathSkipSpace(at + 1, state);
            uint64_t nameEnd = name;
            if (QoXMLScanner_XPath_NameTest(&nameEnd, state))
            {
                end = XPathSkipSpace(nameEnd + 1, state) - 1;
                attributeStep = true;
                break;
            }
            // After white space the name test's own failure says what is missing.
            if (name == at + 1)
                state->OfferFailure(name, FieldPath, afterAtTokens, unit, __LINE__);
        }
        // Starts from next, not start, since the step skips blanks itself and chooses its own
        // expected tokens by whether there were any.
        uint64_t stepEnd = next;
        if (!QoXMLScanner_XPath_Step(&stepEnd, state))
        {
            // ".//" is possible only at the very start, so it is listed for the first step and
            // left out after ".//" or a '/'.
            if (firstStep && !desc)
                state->OfferFailure(start, FieldPath, fieldStartTokens, unit, __LINE__);
            else
                state->OfferFailure(start, FieldPath,
                                    start == next ? fieldNoStepTokens : fieldNoStepAfterSpaceTokens, unit,
                                    __LINE__);
            // The same rule as for Path: the first step must be there, while a later missing one
            // leaves the earlier steps as the match.
            if (firstStep)
            {
                state->scopes.Truncate(depth);
                return false;
            }
            break;
        }
        end = stepEnd;
        firstStep = false;
        if (state->CharAt(end + 1) != u'/')
            break;
        // Skips the slash and goes round again, so each later step can again be an attribute. In
        // "a/@b" next is 2, the '@' is found there and the path ends at 3.
        next = end + 2;
    }
    *position = end;
    state->SetLastMatch(FieldPath, entry, end);
    // An ordinary last step can be followed by '/' or S. An attribute closes the path, so only S
    // is offered, and only when none was taken.
    if (!attributeStep)
        XPathOfferContinuation(end, state, __LINE__);
    else if (!XPathIsSpace(state->CharAt(end)))
        state->OfferFailure(end + 1, 0, spaceTokens, unit, __LINE__);
    state->scopes.Truncate(depth);
    return true;
}

bool QoXMLScanner_XPath_Selector(uint64_t* position, QoXMLScannerState* state)
{
    // Selector uses Path, which has no attribute form, so "@a" fails here while Field accepts it.
    return XPathAlternatives(position, state, Selector, selectorScope, QoXMLScanner_XPath_Path,
                             selectorNoPathTokens, selectorAfterBarTokens);
}

bool QoXMLScanner_XPath_Field(uint64_t* position, QoXMLScannerState* state)
{
    // Shares the bar handling with Selector; the path production and token lists passed here are
    // what let an alternative end in an attribute.
    return XPathAlternatives(position, state, Field, fieldScope, QoXMLScanner_XPath_FieldPath,
                             fieldNoPathTokens, fieldAfterBarTokens);
}
