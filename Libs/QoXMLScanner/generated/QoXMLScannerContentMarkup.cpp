/*
 * Scans the rest of a comment, CDATA section or processing instruction whose opening characters
 * have been read. Each function walks a local p and copies it to *position only on success, so a
 * failed scan leaves the caller's position as it was. On success the match is recorded first, then
 * the end event is raised, then the construct's scope is popped. A failure offers what was
 * expected at p and can come after the start event was raised.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScannerContentMarkup.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRaise.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_CData.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PITarget.h"
#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"

namespace
{
constexpr int32_t CDEnd = 10;
constexpr int32_t CDStart = 17;
constexpr int32_t PI = 35;
constexpr int32_t Comment = 47;
constexpr int32_t CDSect = 50;
constexpr int32_t End = QoXMLScannerError::TokenListEnd;

const int32_t cdEndScope[] = {CDEnd, 0};

// Token indices: 5 S, 10 ">", 11 "-", 12 "D", 14 PITarget, 23 "?>", 28 "-->", 29 the comment-character
// expression, 30 "C", 31 the PI-data expression, 37 "[", 38 "T", 46 "A", 52 CData, 60 "]", 62 "]]>".
const int32_t expectHyphen[] = {11, End};
const int32_t expectGreater[] = {10, End};
const int32_t expectAfterHyphen[] = {11, 29, End};
const int32_t expectCommentText[] = {11, 28, 29, End};
const int32_t expectC[] = {30, End};
const int32_t expectD[] = {12, End};
const int32_t expectA[] = {46, End};
const int32_t expectT[] = {38, End};
const int32_t expectBracket[] = {37, End};
const int32_t expectCData[] = {52, End};
const int32_t expectCDEnd[] = {62, End};
const int32_t expectCloseBracket[] = {60, End};
const int32_t expectPITarget[] = {14, End};
const int32_t expectPIEndOrS[] = {23, 5, End};
const int32_t expectPIData[] = {31, End};
const int32_t expectPIEnd[] = {23, End};

// The letters after "<![" with what each failure expects.
const char16_t cdataLetters[] = u"CDATA[";
// Runs parallel to the six letters of cdataLetters, so one loop index serves both; 'A' occurs
// twice and so does expectA.
const int32_t* const cdataExpected[] = {expectC, expectD, expectA, expectT, expectA, expectBracket};
} // namespace

bool QoXMLScanner_CommentInline(uint64_t* position, QoXMLScannerState* state, const char16_t* sourceUnit)
{
    uint64_t p = *position;
    const uint64_t start = p - 2;
    // Raised before the second '-' is checked, so "<!-x" raises the start event and then fails.
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnCommentStart>(state, &p);
    ++p;
    if (state->CharAt(p) != u'-')
    {
        state->OfferFailure(p, Comment, expectHyphen, sourceUnit, __LINE__);
        return false;
    }
    // Each pass starts with p on the last unit consumed. "<!---->" ends in the first pass as an
    // empty comment; in "<!--->" the '>' after the third '-' counts as text, so the comment stays
    // open.
    for (;;)
    {
        ++p;
        if (state->CharAt(p) == u'-')
        {
            ++p;
            if (state->CharAt(p) == u'-')
            {
                // "--" may only end the comment.
                ++p;
                if (state->CharAt(p) != u'>')
                {
                    state->OfferFailure(p, Comment, expectGreater, sourceUnit, __LINE__);
                    return false;
                }
                break;
            }
            if (!QoXMLScanner_IsCommentChar(&p, state))
            {
                state->OfferFailure(p, Comment, expectAfterHyphen, sourceUnit, __LINE__);
                return false;
            }
        }
        else if (!QoXMLScanner_IsCommentChar(&p, state))
        {
            state->OfferFailure(p, Comment, expectCommentText, sourceUnit, __LINE__);
            return false;
        }
    }
    *position = p;
    state->SetLastMatch(Comment, start, p);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnCommentEnd>(state, &p);
    state->PopExpectedTokens(Comment);
    return true;
}

bool QoXMLScanner_CDSectInline(uint64_t* position, QoXMLScannerState* state, const char16_t* sourceUnit)
{
    uint64_t p = *position;
    const uint64_t start = p - 2;
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnCDataStart>(state, &p);
    for (int i = 0; i < 6; ++i)
    {
        ++p;
        if (state->CharAt(p) != cdataLetters[i])
        {
            state->OfferFailure(p, CDStart, cdataExpected[i], sourceUnit, __LINE__);
            return false;
        }
    }
    state->SetLastMatch(CDStart, start, p);
    ++p;
    if (!QoXMLScanner_CData(&p, state))
    {
        state->OfferFailure(p, CDSect, expectCData, sourceUnit, __LINE__);
        return false;
    }
    // The data scan has to leave p just before the first ']' for this step to land on it.
    ++p;
    const uint64_t close = p;
    // This inner scope is popped only when the whole "]]>" matches; on failure it stays on the
    // stack for the caller to cut back with its own.
    state->PushExpectedTokens(p, cdEndScope);
    if (state->CharAt(p) != u']')
    {
        state->OfferFailure(p, CDEnd, expectCDEnd, sourceUnit, __LINE__);
        return false;
    }
    ++p;
    if (state->CharAt(p) != u']')
    {
        state->OfferFailure(p, CDEnd, expectCloseBracket, sourceUnit, __LINE__);
        return false;
    }
    ++p;
    if (state->CharAt(p) != u'>')
    {
        state->OfferFailure(p, CDEnd, expectGreater, sourceUnit, __LINE__);
        return false;
    }
    state->SetLastMatch(CDEnd, close, p);
    state->PopExpectedTokens(CDEnd);
    *position = p;
    // Recorded after CDEnd, so that OnCDataEnd is raised with the whole section from '<' as the
    // latest match, not just its "]]>".
    state->SetLastMatch(CDSect, start, p);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnCDataEnd>(state, &p);
    state->PopExpectedTokens(CDSect);
    return true;
}

bool QoXMLScanner_PIInline(uint64_t* position, QoXMLScannerState* state, const char16_t* sourceUnit)
{
    uint64_t p = *position;
    const uint64_t start = p - 1;
    ++p;
    if (!QoXMLScanner_PITarget(&p, state))
    {
        state->OfferFailure(p, PI, expectPITarget, sourceUnit, __LINE__);
        return false;
    }
    // Both events wait until the target has matched, so a bad target raises neither.
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnPIStart>(state, &p);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnPITarget>(state, &p);
    ++p;
    // Without data no white space is needed. In "<?a?>" with '<' at 0, p is 3 here and moves
    // straight on to the '>' at 4; in "<?a b?>" the space is at 3, the data starts at 4 and the
    // '?' is found at 5.
    if (state->CharAt(p) != u'?')
    {
        if (!QoXMLScanner_S(&p, state))
        {
            state->OfferFailure(p, PI, expectPIEndOrS, sourceUnit, __LINE__);
            return false;
        }
        ++p;
        // Fails only at the end of the input; stops before the '?' of "?>" or at a unit that is no Char.
        if (!QoXMLScanner_ScanPIData(&p, state))
        {
            state->OfferFailure(p, PI, expectPIData, sourceUnit, __LINE__);
            return false;
        }
        ++p;
        // If the data scan stopped at a unit that is no Char, p is now on that unit and this test
        // rejects it.
        if (state->CharAt(p) != u'?')
        {
            state->OfferFailure(p, PI, expectPIEnd, sourceUnit, __LINE__);
            return false;
        }
    }
    ++p;
    if (state->CharAt(p) != u'>')
    {
        state->OfferFailure(p, PI, expectGreater, sourceUnit, __LINE__);
        return false;
    }
    *position = p;
    state->SetLastMatch(PI, start, p);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnPIEnd>(state, &p);
    state->PopExpectedTokens(PI);
    return true;
}
