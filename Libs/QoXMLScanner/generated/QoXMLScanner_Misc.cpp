/*
 * Matches one comment, processing instruction or stretch of white space. Item chooses by the first
 * two characters and hands markup to the inline scanners. QoXMLScanner_Misc puts a scope around
 * that, and on success records the match and moves the position, which otherwise stays at entry.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Misc.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerContentMarkup.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"

namespace
{
using namespace QoXMLScannerSteps;
constexpr int32_t PI = 35;
constexpr int32_t Comment = 47;
constexpr int32_t Misc = 76;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_Misc";
const int32_t scope[] = {Misc, Misc, 0};
const int32_t scopePIOrComment[] = {PI, Comment, 0};
const int32_t expectItem[] = {1, 3, 5, End}; // "<!--", "<?", S
const int32_t expectMarkup[] = {6, 7, End};  // "!", "?"
const int32_t expectDash[] = {11, End};      // "-"

// One item at entry; p ends on its last character.
bool Item(uint64_t entry, uint64_t& p, QoXMLScannerState* state)
{
    const size_t depth = Open(state, entry, scopePIOrComment);
    if (state->CharAt(entry) != u'<')
    {
        // Without a '<' neither markup form can match, so their scope is dropped before white
        // space is tried.
        state->scopes.Truncate(depth);
        uint64_t q = entry;
        if (!QoXMLScanner_S(&q, state))
            return Fail(state, entry, Misc, expectItem, unit, __LINE__);
        p = q;
        return true;
    }
    const char16_t next = state->CharAt(entry + 1);
    if (next == u'!')
    {
        if (state->CharAt(entry + 2) != u'-')
            return Fail(state, entry + 2, Comment, expectDash, unit, __LINE__);
        // The comment scanner starts on the first '-', the other one on the '?': for markup at 10
        // that is 12 and 11.
        p = entry + 2;
        return QoXMLScanner_CommentInline(&p, state, unit);
    }
    if (next == u'?')
    {
        p = entry + 1;
        return QoXMLScanner_PIInline(&p, state, unit);
    }
    return Fail(state, entry + 1, Misc, expectMarkup, unit, __LINE__);
}
} // namespace

// Comment | PI | S
bool QoXMLScanner_Misc(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    uint64_t p = entry;
    const bool matched = Item(entry, p, state);
    if (matched)
    {
        state->OfferFailure(p + 1, 0, nothingExpected, unit, __LINE__);
        state->SetLastMatch(Misc, entry, p);
        *position = p;
    }
    // This also removes the scope that Item leaves open on its '<' branches, matched or not.
    state->scopes.Truncate(depth);
    return matched;
}
