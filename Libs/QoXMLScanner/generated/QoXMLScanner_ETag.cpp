/*
 * Scans end tags in two layers: QoXMLScanner_ETagInline does the work from the '/' onwards, and
 * QoXMLScanner_ETag adds the "</" test, the scope and its removal for a tag run alone. Both write
 * the caller's position only on success.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_ETag.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRaise.h"

namespace
{
constexpr int32_t ETag = 94;
constexpr int32_t End = QoXMLScannerError::TokenListEnd;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_ETag";

const int32_t ownScope[] = {ETag, ETag, 0};

// Token indices: 5 S, 8 Name, 10 ">", 19 "</", 27 "/".
const int32_t expectNothing[] = {End};
const int32_t expectEndTag[] = {19, End};
const int32_t expectSlash[] = {27, End};
const int32_t expectName[] = {8, End};
const int32_t expectGreaterOrS[] = {10, 5, End};
const int32_t expectGreater[] = {10, End};
} // namespace

// On failure the scope is left open for the caller to remove, since the pop is reached only at the
// end. For "</ab >" with the position at 1, the name ends at 3, the blank is at 4 and p stops on
// the '>' at 5.
bool QoXMLScanner_ETagInline(uint64_t* position, QoXMLScannerState* state, const char16_t* sourceUnit)
{
    uint64_t p = *position;
    // Steps back from the '/' to the '<', so the recorded match covers the entire tag.
    const uint64_t start = p - 1;
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnEndTagStart>(state, &p);
    ++p;
    if (!QoXMLScanner_Name(&p, state))
    {
        state->OfferFailure(p, ETag, expectName, sourceUnit, __LINE__);
        return false;
    }
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnEndTagName>(state, &p);
    ++p;
    if (state->CharAt(p) != u'>')
    {
        if (!QoXMLScanner_S(&p, state))
        {
            state->OfferFailure(p, ETag, expectGreaterOrS, sourceUnit, __LINE__);
            return false;
        }
        ++p;
        if (state->CharAt(p) != u'>')
        {
            state->OfferFailure(p, ETag, expectGreater, sourceUnit, __LINE__);
            return false;
        }
    }
    *position = p;
    // The match must be set before OnEndTagEnd is raised, so that the builder finds the tag and
    // not its last piece as the last match.
    state->SetLastMatch(ETag, start, p);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnEndTagEnd>(state, &p);
    state->PopExpectedTokens(ETag);
    return true;
}

// "</" Name S? '>', run alone. The name is not compared with anything: builders do that.
bool QoXMLScanner_ETag(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, ownScope);
    uint64_t p = entry;
    bool matched = false;
    if (state->CharAt(p) != u'<')
        state->OfferFailure(p, ETag, expectEndTag, unit, __LINE__);
    else if (state->CharAt(++p) != u'/')
        state->OfferFailure(p, ETag, expectSlash, unit, __LINE__);
    else
        matched = QoXMLScanner_ETagInline(&p, state, unit);
    if (matched)
    {
        // Only the stand-alone form offers a failure past the '>'; the inline form leaves that to
        // its caller.
        state->OfferFailure(p + 1, 0, expectNothing, unit, __LINE__);
        *position = p;
    }
    // Runs on both paths: it removes the scope a failed inline scan left open and changes nothing
    // that was there at entry.
    state->scopes.Truncate(depth);
    return matched;
}
