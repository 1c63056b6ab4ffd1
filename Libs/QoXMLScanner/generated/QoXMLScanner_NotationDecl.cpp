#include "Libs/QoXMLScanner/generated/QoXMLScanner_NotationDecl.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerLiteralSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"

namespace
{
using namespace QoXMLScannerSteps;
constexpr int32_t SystemLiteral = 30;
constexpr int32_t NotationDecl = 36;
constexpr int32_t PubidLiteral = 66;
constexpr int32_t ExternalID = 78;
constexpr int32_t PublicID = 96;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_NotationDecl";
const int32_t scope[] = {NotationDecl, 0};
const int32_t scopeIdentifier[] = {PublicID, ExternalID, 0};

const int32_t expectStart[] = {59, End};                  // "<!NOTATION"
const int32_t expectBang[] = {6, End};                    // "!"
const int32_t expectN[] = {66, End};                      // "N"
const int32_t expectName[] = {8, End};                    // Name
const int32_t expectGreaterOrQuote[] = {10, 33, 34, End}; // ">", '"', "'"

// '>' after p, which ends the declaration.
bool Greater(uint64_t& p, QoXMLScannerState* state)
{
    if (state->CharAt(p + 1) != u'>')
        return Fail(state, p + 1, NotationDecl, expectGreater, unit, __LINE__);
    ++p;
    return true;
}

// The system literal at p + 1 and the end of the identifier that it closes.
bool SystemLiteralEnd(uint64_t& p, QoXMLScannerState* state, uint64_t identifier, int32_t noQuoteProduction,
                      const int32_t* noQuoteTokens)
{
    ++p;
    if (!SystemLiteralAt(p, state, noQuoteProduction, noQuoteTokens, unit))
        return false;
    Complete<&QoXMLScannerXMLBuilder::OnExternalID>(state, p, ExternalID, identifier);
    return true;
}

// From the character after the separator that follows the name: the identifier and what closes the
// declaration. A separator that took in a parameter-entity reference stands for the item after it.
bool Identifier(uint64_t& p, QoXMLScannerState* state)
{
    ++p;
    const uint64_t identifier = p;
    state->PushExpectedTokens(identifier, scopeIdentifier);
    const char16_t c = state->CharAt(p);
    bool reference = false;
    if (c == u'P')
    {
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnExternalIDStart>(state, &p);
        if (!MatchKeywordLetters(p, state, u"UBLIC", NotationDecl, unit, __LINE__))
            return false;
        if (!DeclarationSeparator(p, state, reference))
            return Fail(state, p + 1, NotationDecl, expectS, unit, __LINE__);
        if (reference)
        {
            // The reference is the public literal: the end, or the system literal at once.
            if (state->CharAt(p + 1) == u'>')
            {
                state->PopExpectedTokens(ExternalID);
                ++p;
                return true;
            }
            if (!SystemLiteralEnd(p, state, identifier, NotationDecl, expectGreaterOrQuote))
                return false;
        }
        else
        {
            ++p;
            if (!PubidLiteralAt(p, state, PubidLiteral, expectQuote, unit))
                return false;
            Complete<&QoXMLScannerXMLBuilder::OnPublicID>(state, p, PublicID, identifier);
            if (state->CharAt(p + 1) == u'>')
            {
                state->PopExpectedTokens(ExternalID);
                ++p;
                return true;
            }
            if (!DeclarationSeparator(p, state, reference))
                return Fail(state, p + 1, NotationDecl, expectGreaterOrS, unit, __LINE__);
            if (reference || state->CharAt(p + 1) == u'>')
            {
                // A reference here is the system literal; nothing but '>' may follow it.
                state->PopExpectedTokens(ExternalID);
                return Greater(p, state);
            }
            if (!SystemLiteralEnd(p, state, identifier, NotationDecl, expectGreaterOrQuote))
                return false;
        }
    }
    else if (c == u'S')
    {
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnExternalIDStart>(state, &p);
        if (!MatchKeywordLetters(p, state, u"YSTEM", ExternalID, unit, __LINE__))
            return false;
        if (!DeclarationSeparator(p, state, reference))
            return Fail(state, p + 1, ExternalID, expectS, unit, __LINE__);
        if (reference)
        {
            state->PopExpectedTokens(ExternalID);
            return Greater(p, state);
        }
        if (!SystemLiteralEnd(p, state, identifier, SystemLiteral, expectQuote))
            return false;
    }
    else
    {
        return Fail(state, p, ExternalID, expectPublicSystem, unit, __LINE__);
    }
    state->PopExpectedTokens(ExternalID);

    // After a complete identifier: '>', or a separator and '>'.
    if (state->CharAt(p + 1) == u'>')
    {
        ++p;
        return true;
    }
    if (!DeclarationSeparator(p, state, reference))
        return Fail(state, p + 1, NotationDecl, expectGreaterOrS, unit, __LINE__);
    if (reference)
        return Fail(state, p + 1, 0, nullptr, unit, __LINE__);
    return Greater(p, state);
}

// From the '<' to the closing '>' (p on it on success). started tells whether the keyword began.
bool Body(uint64_t& p, QoXMLScannerState* state, bool& started)
{
    if (state->CharAt(p) != u'<')
        return Fail(state, p, NotationDecl, expectStart, unit, __LINE__);
    if (state->CharAt(p + 1) != u'!')
        return Fail(state, p + 1, NotationDecl, expectBang, unit, __LINE__);
    ++p;
    if (state->CharAt(p + 1) != u'N')
        return Fail(state, p + 1, NotationDecl, expectN, unit, __LINE__);
    ++p;
    started = true;
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnNotationDeclStart>(state, &p);
    state->declarationKind = QoXMLScannerState::DeclNotation;
    state->declarationScopeDepth = state->scopes.Size();
    if (!MatchKeywordLetters(p, state, u"OTATION", NotationDecl, unit, __LINE__))
        return false;
    bool reference = false;
    if (!DeclarationSeparator(p, state, reference))
        return Fail(state, p + 1, NotationDecl, expectS, unit, __LINE__);
    if (!reference)
    {
        uint64_t q = p + 1;
        if (!QoXMLScanner_Name(&q, state))
            return Fail(state, p + 1, NotationDecl, expectName, unit, __LINE__);
        p = q;
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);
        if (!DeclarationSeparator(p, state, reference))
            return Fail(state, p + 1, NotationDecl, expectS, unit, __LINE__);
        // A reference after the name stands for the whole identifier.
        if (reference)
            return Greater(p, state);
    }
    return Identifier(p, state);
}
} // namespace

// '<!NOTATION' S Name S (ExternalID | PublicID) S? '>'
bool QoXMLScanner_NotationDecl(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t start = *position;
    const size_t depth = Open(state, start, scope);
    uint64_t p = start;
    bool started = false;
    if (Body(p, state, started))
    {
        state->OfferFailure(p + 1, 0, nothingExpected, unit, __LINE__);
        Complete<&QoXMLScannerXMLBuilder::OnNotationDeclEnd>(state, p, NotationDecl, start);
        state->scopes.Truncate(depth);
        *position = p;
        return true;
    }
    // Only a declaration that got as far as its keyword is closed by skipping. Whether it did is our
    // own knowledge: a builder may have cleared the declaration kind meanwhile (the data-tree builder
    // does at the identifier), and the declaration must close the same with every builder.
    if (!started || !state->HasFlag(QoXMLScannerState::FlagPEConsumed))
    {
        state->scopes.Truncate(depth);
        return false;
    }

    // A parameter-entity reference made the declaration unreadable: skip to its end.
    const QoXMLScannerError& failure = state->failure;
    uint64_t q = failure.position != QoXMLScannerError::NoPosition && failure.position > start
                     ? failure.position
                     : start + 1;
    const int32_t failedProduction = failure.production;
    state->declarationKind = QoXMLScannerState::DeclNone;
    state->scopes.Truncate(state->declarationScopeDepth);
    state->SetFlag(QoXMLScannerState::FlagResynchronised);
    SkipToMarkupDelimiter(q, state);
    const bool closed = state->CharAt(q) == u'>';
    if (closed)
    {
        state->OfferFailure(q + 1, failedProduction, nothingExpected, unit, __LINE__);
        Complete<&QoXMLScannerXMLBuilder::OnNotationDeclEnd>(state, q, NotationDecl, start);
        *position = q;
    }
    else
    {
        state->OfferFailure(q, failedProduction, expectGreater, unit, __LINE__);
    }
    state->scopes.Truncate(depth);
    return closed;
}
