/*
 * Scans a comment outside the root element and a stand-alone reference, reporting each to the
 * builder as a start event and a completion event. The start event goes out before the rest of the
 * construct has been checked, so a handler can see a start that no end follows. Both functions
 * advance the caller's position as they match and record the whole construct as the last match
 * only at the end.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScannerMarkupSteps.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerReferenceBody.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"
#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"

namespace QoXMLScannerSteps
{
namespace
{
// Row numbers of the production tables, used both for the last match and to name the production in
// a failure.
constexpr int32_t Reference = 20;
constexpr int32_t Comment = 47;

const int32_t expectDash[] = {11, End};                  // "-"
const int32_t expectDashOrChar[] = {11, 29, End};        // "-", "Char - '-' )"
const int32_t expectDashEndOrChar[] = {11, 28, 29, End}; // "-", "-->", "Char - '-' )"
const int32_t expectGreater[] = {10, End};               // ">"

// The position comes in by value, so the test gets the address of a copy and cannot move the
// caller's position.
bool IsCommentCharAt(uint64_t position, QoXMLScannerState* state)
{
    return QoXMLScanner_IsCommentChar(&position, state);
}
} // namespace

// In "<!--a-->" starting at 0, p enters on 2, moves to 3 for the second dash and to 4 for the 'a'.
// The dashes at 5 and 6 and the '>' at 7 then end the loop with p on 7, and the match recorded is
// (47, 0, 7).
bool PrologCommentAfterFirstDash(uint64_t& p, QoXMLScannerState* state, uint64_t lt, const char16_t* unit)
{
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnCommentStart>(state, &p);
    if (state->CharAt(p + 1) != u'-')
        return Fail(state, p + 1, Comment, expectDash, unit, __LINE__);
    ++p;
    // At the top of each round p is on the last accepted character, at first the second dash of
    // the opening. The next character is therefore always at p + 1.
    for (;;)
    {
        if (state->CharAt(p + 1) != u'-')
        {
            // All three tokens are expected here, because a dash, the end of the comment or a
            // further character could have followed.
            if (!IsCommentCharAt(p + 1, state))
                return Fail(state, p + 1, Comment, expectDashEndOrChar, unit, __LINE__);
            ++p;
            continue;
        }
        // A '-' and the two characters after it.
        const char16_t next = state->CharAt(p + 2);
        // "<!---->" comes here in the first round, so an empty comment is accepted.
        if (next == u'-')
        {
            if (state->CharAt(p + 3) != u'>')
                return Fail(state, p + 2, Comment, expectDashOrChar, unit, __LINE__);
            p += 3;
            break;
        }
        // A single dash is text only together with the character after it, so that one is tested
        // before either is consumed.
        if (!IsCommentCharAt(p + 2, state))
            return Fail(state, p + 2, Comment, expectDashOrChar, unit, __LINE__);
        // The dash and its follower are taken in one step. The follower is known not to be a dash,
        // so no "--" can be missed across rounds.
        p += 2;
    }
    Complete<&QoXMLScannerXMLBuilder::OnCommentEnd>(state, p, Comment, lt);
    // The Comment scope is not opened in this function, so the caller must have pushed it. It is
    // popped only after the end event has been raised.
    state->PopExpectedTokens(Comment);
    return true;
}

bool ReferenceAfterAmpersand(uint64_t& p, QoXMLScannerState* state, const char16_t* unit)
{
    // Kept because the body scan moves p, and the match has to start at the '&'. For "&lt;" at 8
    // to 11 the recorded match is (20, 8, 11).
    const uint64_t ampersand = p;
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnReferenceStart>(state, &p);
    // A failed body returns at once, so OnReferenceStart is then not followed by OnReference.
    if (!QoXMLScannerReferenceBody::ScanAfterAmpersand(p, state, unit))
        return false;
    Complete<&QoXMLScannerXMLBuilder::OnReference>(state, p, Reference, ampersand);
    return true;
}
} // namespace QoXMLScannerSteps
