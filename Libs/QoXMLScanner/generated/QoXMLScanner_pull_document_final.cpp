/*
 * Scans one item after the document element: a white-space run, a comment or a processing
 * instruction. Other text and further tags fail. Item leaves p on the last unit taken, and the
 * public function moves the caller's position one past it on success and leaves it alone on
 * failure.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_pull_document.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerContentMarkup.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"

namespace
{
using namespace QoXMLScannerSteps;
constexpr int32_t Comment = 47;
constexpr int32_t Misc = 105;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_pull_document_final";
const int32_t scope[] = {Misc, Misc, 0};
const int32_t scopePIOrComment[] = {35, Comment, 0};
const int32_t expectItem[] = {1, 3, 5, End}; // "<!--", "<?", S
const int32_t expectMarkup[] = {6, 7, End};  // "!", "?"
const int32_t expectDash[] = {11, End};      // "-"

bool Item(uint64_t entry, uint64_t& p, QoXMLScannerState* state)
{
    if (state->CharAt(entry) != u'<')
    {
        // Working on a copy keeps p unchanged unless white space matches. The end of the input
        // also comes this way and fails, so false does not by itself mean stray text.
        uint64_t q = entry;
        if (!QoXMLScanner_S(&q, state))
            return Fail(state, entry, Misc, expectItem, unit, __LINE__);
        p = q;
        return true;
    }
    const size_t depth = Open(state, entry, scopePIOrComment);
    const char16_t next = state->CharAt(entry + 1);
    bool matched;
    if (next == u'!')
    {
        p = entry + 2;
        // Only a comment may follow "<!" here, so "<!DOCTYPE" fails at its 'D', two units after
        // entry.
        matched = state->CharAt(p) == u'-' ? QoXMLScanner_CommentInline(&p, state, unit)
                                           : Fail(state, p, Comment, expectDash, unit, __LINE__);
    }
    else if (next == u'?')
    {
        p = entry + 1;
        matched = QoXMLScanner_PIInline(&p, state, unit);
    }
    else
        matched = Fail(state, entry + 1, Misc, expectMarkup, unit, __LINE__);
    state->scopes.Truncate(depth);
    return matched;
}
} // namespace

// Misc: one item after the document element, the position left one past it
bool QoXMLScanner_pull_document_final(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    uint64_t p = entry;
    const bool matched = Item(entry, p, state);
    if (matched)
    {
        state->OfferFailure(p + 1, 0, nothingExpected, unit, __LINE__);
        *position = p + 1;
    }
    // Runs on success and failure alike, so the scope stack returns to its depth at entry.
    state->scopes.Truncate(depth);
    return matched;
}
