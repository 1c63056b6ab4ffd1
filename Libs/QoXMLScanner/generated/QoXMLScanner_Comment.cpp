/*
 * Scans a comment unit by unit, reporting its start early and its end once the closing '>' is
 * reached. Each failing test only notes its token list and line, so a single exit offers the
 * failure and restores the scopes. The caller's position is written on success alone.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Comment.h"

#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

namespace
{
constexpr int32_t Comment = 47;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_Comment";
const int32_t scope[] = {Comment, Comment, 0};
const int32_t noTokens[] = {QoXMLScannerError::TokenListEnd};
const int32_t expectOpen[] = {1, QoXMLScannerError::TokenListEnd};            // "<!--"
const int32_t expectBang[] = {6, QoXMLScannerError::TokenListEnd};            // "!"
const int32_t expectDash[] = {11, QoXMLScannerError::TokenListEnd};           // "-"
const int32_t expectClose[] = {10, QoXMLScannerError::TokenListEnd};          // ">"
const int32_t expectAfterDash[] = {11, 29, QoXMLScannerError::TokenListEnd};  // "-", Char - '-'
const int32_t expectInText[] = {11, 28, 29, QoXMLScannerError::TokenListEnd}; // "-", "-->", Char - '-'
} // namespace

bool QoXMLScanner_Comment(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    uint64_t p = entry;
    const int32_t* failed = nullptr;
    uint64_t line = 0;
    // Each condition steps p before reading, so at a mismatch p is already on the offending unit.
    if (state->CharAt(p) != u'<')
    {
        failed = expectOpen, line = __LINE__;
    }
    else if (state->CharAt(++p) != u'!')
    {
        failed = expectBang, line = __LINE__;
    }
    else if (state->CharAt(++p) != u'-')
    {
        failed = expectDash, line = __LINE__;
    }
    else
    {
        // Raised on the first '-', before the second is checked, so a builder can see a start for
        // a comment that then fails.
        if (state->EventsOn())
            state->builder->OnCommentStart(state, &p);
        if (state->CharAt(++p) != u'-')
            failed = expectDash, line = __LINE__;
    }
    // In "<!--a-b-->" the '-' at offset 5 is followed by 'b' and stays text, while those at 7 and
    // 8 lead to the '>' at 9, where p stops. QoXMLScanner_IsCommentChar must leave p on the last
    // unit of its character, because the next round steps past it.
    while (failed == nullptr)
    {
        ++p;
        if (state->CharAt(p) == u'-')
        {
            ++p;
            if (state->CharAt(p) == u'-')
            {
                ++p;
                if (state->CharAt(p) != u'>')
                    failed = expectClose, line = __LINE__;
                break;
            }
            if (!QoXMLScanner_IsCommentChar(&p, state))
                failed = expectAfterDash, line = __LINE__;
        }
        else if (!QoXMLScanner_IsCommentChar(&p, state))
        {
            failed = expectInText, line = __LINE__;
        }
    }
    if (failed != nullptr)
    {
        state->OfferFailure(p, Comment, failed, unit, line);
        state->scopes.Truncate(depth);
        return false;
    }
    state->OfferFailure(p + 1, 0, noTokens, unit, __LINE__);
    *position = p;
    state->SetLastMatch(Comment, entry, p);
    if (state->EventsOn())
        state->builder->OnCommentEnd(state, position);
    state->scopes.Truncate(depth);
    return true;
}
