/*
 * Reads the items of an external DTD subset and the conditional sections among them. RunSubset
 * repeats a reader until an item does not complete; SubsetItem picks the kind of item from its
 * first characters and sends "<![" to SectionAfterBracket, which splits into ignored and included
 * sections. Included content goes back to the declaration production, so sections nest by
 * recursion. The steps share the state's scope stack, last match and recorded failure, and pass a
 * position on from one step's last character to the next.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScannerSubsetSteps.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerLiteralSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRecursionGuard.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_extSubsetDecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_ignoreSectContents.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_markupdecl.h"

namespace QoXMLScannerSubsetSteps
{
using QoXMLScannerSteps::End;
using QoXMLScannerSteps::Fail;

const int32_t expectItem[] = {55, 0, 1, 56, 57, 58, 59, 116, 3, 5, End};

namespace
{
// Scope lists end with 0, while token lists need the separate end mark, because 0 is itself a
// token index ("<").
const int32_t subsetScopeReference[] = {PEReference, 0};
const int32_t subsetExpectAfterBang[] = {11, 46, 47, 66, 37, End}; // "-", "A", "E", "N", "["
// The lists with S serve the character right after the '['. Once white space has been read, the
// shorter ones apply, since more of it cannot follow.
const int32_t subsetExpectKeywordOrS[] = {55, 117, 118, 5, End};   // "%", "IGNORE", "INCLUDE", S
const int32_t subsetExpectKeyword[] = {55, 117, 118, End};         // "%", "IGNORE", "INCLUDE"
const int32_t subsetExpectIgnoreOrS[] = {55, 117, 5, End};         // "%", "IGNORE", S
const int32_t subsetExpectIgnore[] = {55, 117, End};               // "%", "IGNORE"
const int32_t subsetExpectGOrN[] = {119, 66, End};                 // "G", "N"
const int32_t subsetExpectBracketOrS[] = {37, 5, End};             // "[", S
const int32_t subsetExpectIgnoredEnd[] = {62, 120, End};           // "]]>", ignoreSectContents

// '%' Name ';' between declarations (p on the '%'): OnName, OnPEReference; a separator.
bool SeparatorReference(uint64_t& p, QoXMLScannerState* state, const char16_t* unit)
{
    // The work is done on q, so p keeps its value when the reference breaks off.
    const uint64_t at = p;
    uint64_t q = at + 1;
    if (!QoXMLScanner_Name(&q, state))
        return Fail(state, at + 1, PEReference, QoXMLScannerSteps::SingleToken(8), unit, __LINE__);
    // The name is reported before the ';' is checked, so a handler can receive OnName for a
    // reference that then fails.
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &q);
    if (state->CharAt(q + 1) != u';')
        return Fail(state, q + 1, PEReference, QoXMLScannerSteps::SingleToken(35), unit, __LINE__);
    ++q;
    // The event is raised while PEReference is the last match; DeclSep replaces it over the same
    // span afterwards. For "%ab;" starting at 5, both matches run from 5 to 8 and p ends on 8.
    QoXMLScannerSteps::Complete<&QoXMLScannerXMLBuilder::OnPEReference>(state, q, PEReference, at);
    state->PopExpectedTokens(PEReference);
    state->SetLastMatch(DeclSep, at, q);
    p = q;
    return true;
}

// "[" at once or after white space, from the character after p; p ends on the '['.
bool OpeningBracket(uint64_t& p, QoXMLScannerState* state, int32_t production, const char16_t* unit)
{
    // A bracket that follows at once needs no white space step. Otherwise S leaves q on the last
    // blank and one more step reaches the candidate: with p on 10 and two blanks, q goes from 11
    // to 12 to 13.
    uint64_t q = p + 1;
    if (state->CharAt(q) != u'[')
    {
        if (!QoXMLScanner_S(&q, state))
            return Fail(state, p + 1, production, subsetExpectBracketOrS, unit, __LINE__);
        ++q;
        // The white space is used up here, so the failure expects the bracket alone and lies after
        // the blanks, not at p + 1.
        if (state->CharAt(q) != u'[')
            return Fail(state, q, production, QoXMLScannerSteps::SingleToken(37), unit, __LINE__);
    }
    p = q;
    return true;
}

// An ignored section after its keyword or reference (p on the keyword's last letter or the ';').
bool IgnoredAfterKeyword(uint64_t& p, QoXMLScannerState* state, uint64_t lt, const char16_t* unit)
{
    if (!OpeningBracket(p, state, IgnoreSect, unit))
        return false;
    // An empty section, with "]]>" right after the '[', skips the contents step, which would have
    // nothing to consume.
    uint64_t q = p + 1;
    const bool closesAtOnce =
        state->CharAt(q) == u']' && state->CharAt(q + 1) == u']' && state->CharAt(q + 2) == u'>';
    if (!closesAtOnce)
    {
        // For "[ab]]>" with the '[' on 10, the contents step leaves r on 12, so q becomes 13, the
        // first ']'. The final '>' is then on 15.
        uint64_t r = q;
        // Consumed text leaves r on its last character; a stop inside a nested section or with nothing
        // consumed leaves it where the scan stopped.
        q = QoXMLScanner_ignoreSectContents(&r, state) ? r + 1 : r;
        if (state->CharAt(q) != u']')
            return Fail(state, q, IgnoreSect, subsetExpectIgnoredEnd, unit, __LINE__);
    }
    // The closing mark is checked one character at a time so that a failure points at the exact
    // character that is wrong. A wrong first character expects the whole "]]>" or more contents, a
    // wrong later one just the single character.
    if (state->CharAt(q + 1) != u']')
        return Fail(state, q + 1, IgnoreSect, QoXMLScannerSteps::SingleToken(60), unit, __LINE__);
    if (state->CharAt(q + 2) != u'>')
        return Fail(state, q + 2, IgnoreSect, QoXMLScannerSteps::SingleToken(10), unit, __LINE__);
    // p must be on the final '>' before Complete runs, because the last match and the event both
    // take their end from it.
    p = q + 2;
    QoXMLScannerSteps::Complete<&QoXMLScannerXMLBuilder::OnIgnoreSectEnd>(state, p, IgnoreSect, lt);
    state->PopExpectedTokens(IgnoreSect);
    return true;
}

// A reference in place of the keyword (p on the '%'): the section is ignored, whatever its value.
bool ReferenceKeyword(uint64_t& p, QoXMLScannerState* state, uint64_t lt, const char16_t* unit)
{
    // The '%' is kept apart from lt: the reference's match starts at the '%', the section's match
    // at the '<'.
    const uint64_t percent = p;
    uint64_t q = percent + 1;
    if (!QoXMLScanner_Name(&q, state))
        return Fail(state, percent + 1, PEReference, QoXMLScannerSteps::SingleToken(8), unit, __LINE__);
    // The section start is held back until the name has matched, and is then reported before the
    // name, so that handlers see the reference inside the section it opens.
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnIgnoreSectStart>(state, &q);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &q);
    if (state->CharAt(q + 1) != u';')
        return Fail(state, q + 1, PEReference, QoXMLScannerSteps::SingleToken(35), unit, __LINE__);
    ++q;
    QoXMLScannerSteps::Complete<&QoXMLScannerXMLBuilder::OnPEReference>(state, q, PEReference, percent);
    state->PopExpectedTokens(PEReference);
    // p is now on the ';', which takes the place of a keyword's last letter: the bracket is looked
    // for from the next character.
    p = q;
    return IgnoredAfterKeyword(p, state, lt, unit);
}
} // namespace

// The first one to three characters decide the kind of item, and once a kind is chosen there is no
// return to another. On success the last match is DeclSep, MarkupDecl or ConditionalSect over the
// whole item, replacing what the inner steps set.
ItemEnd SubsetItem(uint64_t& p, QoXMLScannerState* state, const ItemScopes& scopes, const char16_t* unit)
{
    const uint64_t at = p;
    // The start scope covers the characters read before the kind is known. A reference keeps it;
    // the other two branches swap it for their own at the same position.
    state->PushExpectedTokens(at, scopes.start);
    const char16_t c = state->CharAt(at);
    if (c == u'%')
        return SeparatorReference(p, state, unit) ? ItemEnd::Complete : ItemEnd::Failed;
    const char16_t second = state->CharAt(at + 1);
    // A '<' with any other follower goes on to the white space branch, where S does not match, and
    // so comes back as NoItem and not as a failure.
    if (c == u'<' && (second == u'!' || second == u'?'))
    {
        state->scopes.Pop();
        state->PushExpectedTokens(at, scopes.markup);
        if (second == u'!' && state->CharAt(at + 2) == u'[')
        {
            // The section step expects its position on the '[', two characters after the '<', and
            // gets the '<' separately as the start of the section's match.
            uint64_t q = at + 2;
            if (!SectionAfterBracket(q, state, at, SectionForm::Conditional, unit))
                return ItemEnd::Failed;
            // The section step has left IgnoreSect or IncludeSect as the last match; the item is
            // recorded as ConditionalSect over the same span.
            state->SetLastMatch(ConditionalSect, at, q);
            p = q;
            return ItemEnd::Complete;
        }
        if (second == u'!')
        {
            const char16_t third = state->CharAt(at + 2);
            // Checking the third character first gives one failure that lists every possible
            // continuation. The list includes "[" although that case has already branched off,
            // since it could have stood here too.
            if (third != u'-' && third != u'A' && third != u'E' && third != u'N')
            {
                Fail(state, at + 2, ExtSubsetDecl, subsetExpectAfterBang, unit, __LINE__);
                return ItemEnd::Failed;
            }
        }
        // The declaration is read again from its '<', because the production matches its own
        // opening characters.
        uint64_t q = at;
        if (!QoXMLScanner_markupdecl(&q, state))
            return ItemEnd::Failed;
        state->SetLastMatch(MarkupDecl, at, q);
        p = q;
        return ItemEnd::Complete;
    }
    // Neither a reference nor markup, so white space is the last possibility. A whole run of
    // blanks counts as a single separator.
    state->scopes.Pop();
    state->PushExpectedTokens(at, scopes.blank);
    uint64_t q = at;
    if (!QoXMLScanner_S(&q, state))
        return ItemEnd::NoItem;
    state->SetLastMatch(DeclSep, at, q);
    p = q;
    return ItemEnd::Complete;
}

bool RunSubset(uint64_t* position, QoXMLScannerState* state, const int32_t* scope, int32_t production,
               SubsetItemReader read)
{
    const uint64_t entry = *position;
    // The depth is noted before the push. Cutting back to it is right even if the push added
    // nothing, where a plain pop would remove a scope of the caller.
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    // The loop has a single way out, its break, so this increment is matched by the decrement at
    // the end.
    ++state->parameterEntityDepth;
    uint64_t end = entry; // one past the last complete item
    for (bool first = true;; first = false)
    {
        const size_t itemDepth = state->scopes.Size();
        uint64_t p = end;
        const ItemEnd item = read(p, state, first);
        // The stack is cut back whatever the outcome, because a failed item may leave several
        // scopes open and a complete one may leave its own.
        state->scopes.Truncate(itemDepth);
        // NoItem and Failed both end the run without failing it. The characters of a broken item
        // are not consumed, and its failure is already recorded in the state.
        if (item != ItemEnd::Complete)
            break;
        // With the entry on 20 and items on 20 to 29 and 30 to 34, end becomes 30 and then 35, and
        // the position returned is 34.
        end = p + 1;
    }
    *position = end - 1;
    // A run without items ends one before its entry. For an entry of 0 the unsigned value wraps
    // round, and a caller that adds one gets 0 back.
    state->SetLastMatch(production, entry, end - 1);
    state->scopes.Truncate(depth);
    --state->parameterEntityDepth;
    return true;
}

bool SectionOpening(uint64_t& p, QoXMLScannerState* state, int32_t production, const char16_t* unit)
{
    // The first character expects the whole "<![" token, the next two just the character that is
    // missing. p moves after all three have matched, so a failure leaves it on its starting point.
    if (state->CharAt(p) != u'<')
        return Fail(state, p, production, QoXMLScannerSteps::SingleToken(116), unit, __LINE__);
    if (state->CharAt(p + 1) != u'!')
        return Fail(state, p + 1, production, QoXMLScannerSteps::SingleToken(6), unit, __LINE__);
    if (state->CharAt(p + 2) != u'[')
        return Fail(state, p + 2, production, QoXMLScannerSteps::SingleToken(37), unit, __LINE__);
    p += 2;
    return true;
}

bool SectionAfterBracket(uint64_t& p, QoXMLScannerState* state, uint64_t lt, SectionForm form,
                         const char16_t* unit)
{
    const bool conditional = form == SectionForm::Conditional;
    // k is the place where the keyword or reference must start. It moves past white space once at
    // most, and c is kept equal to the character at k.
    uint64_t k = p + 1;
    char16_t c = state->CharAt(k);
    // The ignored form tests its keyword's letter before a reference.
    if (conditional || c != u'I')
    {
        // The reference scope is opened before the '%' is tested and stays open if one is found,
        // for ReferenceKeyword to close. On any other character it is taken off again at once.
        state->PushExpectedTokens(k, subsetScopeReference);
        if (c != u'%')
        {
            state->PopExpectedTokens(PEReference);
            if (c != u'I')
            {
                // Neither 'I' nor '%' stands here, so white space must. In "<![ %" with the '<' on
                // 0, k moves from 3 to 4 and the same test is repeated there, with the scope
                // opened at the new position.
                uint64_t q = k;
                if (!QoXMLScanner_S(&q, state))
                    return Fail(state, k, IgnoreSect,
                                conditional ? subsetExpectKeywordOrS : subsetExpectIgnoreOrS, unit, __LINE__);
                k = q + 1;
                c = state->CharAt(k);
                state->PushExpectedTokens(k, subsetScopeReference);
                if (c != u'%')
                {
                    state->PopExpectedTokens(PEReference);
                    if (c != u'I')
                        return Fail(state, k, IgnoreSect,
                                    conditional ? subsetExpectKeyword : subsetExpectIgnore, unit, __LINE__);
                }
            }
        }
    }
    // From here on p is the caller's position no longer, so a later failure leaves it inside the
    // section; the caller has to put it back.
    p = k;
    if (c == u'%')
        return ReferenceKeyword(p, state, lt, unit);
    // c is 'I' at this point, as the '%' has left the function and other characters have failed.
    // The second letter tells the two keywords apart.
    const char16_t second = state->CharAt(k + 1);
    if (second == u'G')
    {
        p = k + 1;
        // The start is reported as soon as "IG" is read, before the rest of the keyword is
        // checked, so a handler may see a section start that is followed by a failure.
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnIgnoreSectStart>(state, &p);
        // The second step starts from where the letters left p, so it must not run unless they
        // matched. With the 'I' on 3, "NORE" covers 5 to 8 and the bracket is looked for from 9.
        return QoXMLScannerSteps::MatchKeywordLetters(p, state, u"NORE", IgnoreSect, unit, __LINE__) &&
               IgnoredAfterKeyword(p, state, lt, unit);
    }
    // In the ignored form an 'N' is as wrong as any other letter, so the failure expects "G" alone
    // and names IgnoreSect instead of ConditionalSect.
    if (second != u'N' || !conditional)
        return Fail(state, k + 1, conditional ? ConditionalSect : IgnoreSect,
                    conditional ? subsetExpectGOrN : QoXMLScannerSteps::SingleToken(119), unit, __LINE__);
    p = k + 1;
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnIncludeSectStart>(state, &p);
    return QoXMLScannerSteps::MatchKeywordLetters(p, state, u"CLUDE", IncludeSect, unit, __LINE__) &&
           IncludeAfterKeyword(p, state, lt, unit);
}

bool IncludeAfterKeyword(uint64_t& p, QoXMLScannerState* state, uint64_t lt, const char16_t* unit)
{
    if (!OpeningBracket(p, state, IncludeSect, unit))
        return false;
    // q is on the first character of the content, which may already be the closing "]]>".
    uint64_t q = p + 1;
    {
        // Each nested section is one more activation of the declaration loop.
        QoXMLScannerRecursionGuard guard(state, lt);
        // The result is not tested, because content may be empty. q comes back on the last
        // character of the content, or one before its start when there was none.
        QoXMLScanner_extSubsetDecl(&q, state);
    }
    // One step on is the first character after the content in both cases. With the '[' on 11 and
    // no content, q goes from 12 to 11 and back to 12, and the section ends on 14.
    ++q;
    // Content that broke off inside an item also stops here, at the start of that item. The item's
    // own failure lies further on when some of its characters matched, and the furthest-failure
    // rule then keeps that one.
    if (state->CharAt(q) != u']')
        return Fail(state, q, IncludeSect, QoXMLScannerSteps::SingleToken(62), unit, __LINE__);
    if (state->CharAt(q + 1) != u']')
        return Fail(state, q + 1, IncludeSect, QoXMLScannerSteps::SingleToken(60), unit, __LINE__);
    if (state->CharAt(q + 2) != u'>')
        return Fail(state, q + 2, IncludeSect, QoXMLScannerSteps::SingleToken(10), unit, __LINE__);
    p = q + 2;
    // The last match is set from the section's own '<', replacing what nested items and sections
    // left there.
    QoXMLScannerSteps::Complete<&QoXMLScannerXMLBuilder::OnIncludeSectEnd>(state, p, IncludeSect, lt);
    state->PopExpectedTokens(IncludeSect);
    return true;
}
} // namespace QoXMLScannerSubsetSteps
