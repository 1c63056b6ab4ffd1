/*
 * Matches the inside of bracketed content models, both "a,b" or "a|b" groups and "#PCDATA" lists,
 * with their separators, keywords and occurrence indicators. GroupBody and MixedFromHash advance
 * the caller's p by reference, leave it on the closing character and record the match from open
 * before raising the end event. TakeSeparator tells them whether a parameter-entity reference was
 * passed, which either stands for a particle or name or ends the scan. On failure p stays where
 * the scan stopped, so a caller that wants to retry must keep its own copy.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScannerContentModel.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRaise.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_cp.h"

namespace QoXMLScannerContentModel
{
namespace
{
constexpr int32_t End = QoXMLScannerError::TokenListEnd;

const int32_t expectAfterFirst[] = {97, 98, 99, End}; // ")" "," "|"
const int32_t expectInSeq[] = {98, 97, End};          // "," ")"
const int32_t expectInChoice[] = {99, 97, End};       // "|" ")"
const int32_t expectMixedNext[] = {97, 99, End};      // ")" "|"
const int32_t expectMixedListNext[] = {99, 114, End}; // "|" ")*"
const int32_t expectName[] = {8, End};
const int32_t expectBar[] = {99, End};    // "|"
const int32_t expectPCDATA[] = {85, End}; // "#PCDATA"

// Letters of the keywords of element-type declarations and content models.
const int32_t* LetterToken(char16_t letter)
{
    // The rows follow the order of the cases below. They are static because a pointer to a row is
    // returned.
    static const int32_t letters[][2] = {
        {46, End}, {30, End}, {12, End}, {47, End}, {67, End},
        {70, End}, {66, End}, {44, End}, {38, End}, {42, End},
    };
    switch (letter)
    {
    case u'A':
        return letters[0];
    case u'C':
        return letters[1];
    case u'D':
        return letters[2];
    case u'E':
        return letters[3];
    case u'L':
        return letters[4];
    case u'M':
        return letters[5];
    case u'N':
        return letters[6];
    case u'P':
        return letters[7];
    case u'T':
        return letters[8];
    case u'Y':
        return letters[9];
    default:
        // A letter without a row gives an empty list, not null; a keyword with a new letter needs
        // both a row and a case.
        return expectNothing;
    }
}

bool Fail(QoXMLScannerState* state, uint64_t p, int32_t production, const int32_t* tokens,
          const char16_t* unit, uint64_t line)
{
    state->OfferFailure(p, production, tokens, unit, line);
    return false;
}

// One particle where the grammar expects one: a separator whose reference stands for it, or a cp.
// p ends on the first character after it.
bool Particle(uint64_t& p, QoXMLScannerState* state, const GroupRules& rules, int32_t production,
              const char16_t* unit)
{
    if (rules.particleBeforeBlank)
    {
        // The particle is tried where the connector ended, white space or not; only then is the
        // white space taken and the particle tried again.
        uint64_t q = p;
        if (QoXMLScanner_cp(&q, state))
        {
            p = q + 1;
            return true;
        }
    }
    if (TakeSeparator(p, state, rules.references) == Separator::Reference)
        return true;
    // cp runs on a copy, so the failure is offered at the start of the particle and not where cp
    // gave up.
    uint64_t q = p;
    if (!QoXMLScanner_cp(&q, state))
        return Fail(state, p, production, expectParticle, unit, __LINE__);
    p = q + 1;
    return true;
}
} // namespace

const int32_t cpScope[] = {Cp, 0};
const int32_t seqOrChoiceScope[] = {Seq, Choice, 0};
const int32_t childrenOrMixedScope[] = {Children, Mixed, 0};
const int32_t contentspecScope[] = {Contentspec, 0};

const int32_t expectParticle[] = {80, 8, End};
const int32_t expectIndicator[] = {7, 101, 102, End};
const int32_t expectStar[] = {101, End};
const int32_t expectNothing[] = {End};

// Takes the separator at p, if there is one, and leaves p on the character after it; with None p
// is unchanged. Without references only white space is tried and lastMatch is not consulted. With
// them, the start of the last match decides: for p at 10, a PEReference starting at 12 gives
// Reference, while an old record starting at 5 gives Blank.
Separator TakeSeparator(uint64_t& p, QoXMLScannerState* state, bool references)
{
    uint64_t q = p;
    if (!references)
    {
        if (!QoXMLScanner_S(&q, state))
            return Separator::None;
        p = q + 1;
        return Separator::Blank;
    }
    if (!QoXMLScanner_SOrPEReference(&q, state))
        return Separator::None;
    // A reference taken now lies after p; an older record of one lies before it.
    const bool reference = state->lastMatch.production == PEReference && state->lastMatch.start >= p;
    p = q + 1;
    if (!reference)
        return Separator::Blank;
    // Uses the record up, so that no later check of lastMatch finds this reference again.
    state->lastMatch.production = 0;
    return Separator::Reference;
}

// For a reference standing where a connector or closing bracket is due. p is already past the
// reference, and production 0 with a null list names no expected token.
bool FailAtReference(QoXMLScannerState* state, uint64_t p, const char16_t* unit, uint64_t line)
{
    return Fail(state, p, 0, nullptr, unit, line);
}

// Expects p on the first particle, or past the reference if firstIsReference, and leaves it on
// ')'. The first connector binds the rest: "(a|b,c)" fails at the ',' expecting "|" or ")".
bool GroupBody(uint64_t& p, QoXMLScannerState* state, uint64_t open, bool firstIsReference,
               const GroupRules& rules, const char16_t* unit)
{
    if (!firstIsReference)
    {
        uint64_t q = p;
        if (!QoXMLScanner_cp(&q, state))
            return Fail(state, p, rules.firstFailure, expectParticle, unit, __LINE__);
        p = q + 1;
    }

    // After the first particle the first of ')', ',' and '|' decides the group.
    char16_t connector = 0;
    int32_t production = rules.afterFirstFailure;
    for (;;)
    {
        if (TakeSeparator(p, state, rules.references) == Separator::Reference)
            return FailAtReference(state, p, unit, __LINE__);
        const char16_t c = state->CharAt(p);
        // A lone particle may close the group unless only '|' is allowed; "(a)" leaves connector
        // at 0 and so ends as a Seq.
        if (c == u')' && (connector != 0 || rules.onlyConnector != u'|'))
            break;
        if (connector == 0 && (c == u',' || c == u'|') &&
            (rules.onlyConnector == 0 || c == rules.onlyConnector))
        {
            connector = c;
            production = c == u',' ? Seq : Choice;
        }
        if (connector == 0 || c != connector)
        {
            const int32_t* tokens = expectAfterFirst;
            if (connector == u',' || rules.onlyConnector == u',')
                tokens = expectInSeq;
            else if (connector == u'|')
                tokens = expectInChoice;
            else if (rules.onlyConnector == u'|')
                tokens = expectBar; // a choice needs a second particle
            return Fail(state, p, production, tokens, unit, __LINE__);
        }
        ++p;
        if (!Particle(p, state, rules, production, unit))
            return false;
    }

    const bool choice = connector == u'|';
    state->SetLastMatch(choice ? Choice : Seq, open, p);
    if (choice)
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnChoiceEnd>(state, &p);
    else
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnSeqEnd>(state, &p);
    return true;
}

// Expects p on '#'. It ends on ')' for "(#PCDATA)" but on '*' for "(#PCDATA)*" and "(#PCDATA|a)*".
bool MixedFromHash(uint64_t& p, QoXMLScannerState* state, uint64_t open, bool references,
                   const char16_t* unit)
{
    if (state->CharAt(p) != u'#')
        return Fail(state, p, Mixed, expectPCDATA, unit, __LINE__);
    if (!MatchLetters(p, state, u"PCDATA", Mixed, unit, __LINE__))
        return false;
    ++p;
    if (TakeSeparator(p, state, references) == Separator::Reference)
        return FailAtReference(state, p, unit, __LINE__);

    const char16_t c = state->CharAt(p);
    if (c == u')')
    {
        // The '*' is optional here. When it is missing, the failure only records that it could
        // have followed; the match still succeeds with p on ')'.
        if (state->CharAt(p + 1) == u'*')
            ++p;
        else
            state->OfferFailure(p + 1, Mixed, expectStar, unit, __LINE__);
    }
    else if (c != u'|')
    {
        return Fail(state, p, Mixed, expectMixedNext, unit, __LINE__);
    }
    else
    {
        for (;;)
        {
            // Steps over the '|', both on entry and after continue.
            ++p;
            // A reference after '|' stands for the name.
            if (TakeSeparator(p, state, references) != Separator::Reference)
            {
                uint64_t q = p;
                if (!QoXMLScanner_Name(&q, state))
                    return Fail(state, p, Mixed, expectName, unit, __LINE__);
                p = q;
                QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);
                ++p;
            }
            // A reference standing for the name was taken above, so another one here ends the
            // scan.
            if (TakeSeparator(p, state, references) == Separator::Reference)
                return FailAtReference(state, p, unit, __LINE__);
            const char16_t next = state->CharAt(p);
            if (next == u'|')
                continue;
            if (next != u')')
                return Fail(state, p, Mixed, expectMixedListNext, unit, __LINE__);
            // After a list of names only ")*" closes the group.
            if (state->CharAt(p + 1) != u'*')
                return Fail(state, p + 1, Mixed, expectStar, unit, __LINE__);
            ++p;
            break;
        }
    }
    state->SetLastMatch(Mixed, open, p);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnMixedEnd>(state, &p);
    return true;
}

// Looks one character past p without skipping white space, so p must be on the last character of
// what the indicator applies to. True moves p onto the indicator; false leaves p alone, and the
// caller decides whether one was required.
bool TakeIndicator(uint64_t& p, QoXMLScannerState* state, int32_t production, const char16_t* unit,
                   uint64_t line)
{
    const char16_t c = state->CharAt(p + 1);
    if (c == u'?' || c == u'*' || c == u'+')
    {
        ++p;
        return true;
    }
    state->OfferFailure(p + 1, production, expectIndicator, unit, line);
    return false;
}

// Compares from p + 1, so p enters on the character before the keyword and ends on its last
// letter: for "#PCDATA" with '#' at 5, p ends at 11. On a mismatch p stays on the last letter that
// matched.
bool MatchLetters(uint64_t& p, QoXMLScannerState* state, const char16_t* keyword, int32_t production,
                  const char16_t* unit, uint64_t line)
{
    for (const char16_t* k = keyword; *k != 0; ++k)
    {
        if (state->CharAt(p + 1) != *k)
            return Fail(state, p + 1, production, LetterToken(*k), unit, line);
        ++p;
    }
    return true;
}
} // namespace QoXMLScannerContentModel
