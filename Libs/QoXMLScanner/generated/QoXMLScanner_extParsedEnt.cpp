/*
 * Reads an external parsed entity as a run of items: references, markup and character data, with a
 * text declaration allowed as the first. QoXMLScanner_extParsedEnt loops over ReadItem, which
 * sends a '<' on to Markup, which in turn hands a named tag to ElementAfterName. The kind of item
 * returned steers the next round, through the flags first and afterText. A failed item ends the
 * loop without failing the function: p goes back to the last complete item and the match is
 * reported up to there.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_extParsedEnt.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerDeclarationSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerContentMarkup.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerMarkupSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTagBody.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_CharData.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_ETag.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PITarget.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_content.h"

namespace
{
using namespace QoXMLScannerSteps;
constexpr int32_t TextDecl = 15;
constexpr int32_t Content = 33;
constexpr int32_t PI = 35;
constexpr int32_t ExtParsedEnt = 54;
constexpr int32_t Element = 92;
constexpr int32_t ETag = 94;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_extParsedEnt";

// As scope lists end in 0 and token 0 is "<", the token lists below use End as their terminator
// instead.
const int32_t scope[] = {ExtParsedEnt, ExtParsedEnt, 0};
const int32_t scopeContent[] = {Content, 0};
const int32_t scopeContentOrTextDecl[] = {Content, TextDecl, 0};
const int32_t scopeETag[] = {ETag, 0};

// "&", "&#", "&#x", "<", "<!--", "<![CDATA[", "<?", "<?xml", CharData
const int32_t expectFirstItem[] = {15, 16, 17, 0, 1, 18, 3, 4, 20, End};
// "&", "&#", "&#x", "<", "<!--", "<![CDATA[", "<?", CharData
const int32_t expectItem[] = {15, 16, 17, 0, 1, 18, 3, 20, End};
// The same after character data, which cannot follow itself.
const int32_t expectItemAfterText[] = {15, 16, 17, 0, 1, 18, 3, End};
const int32_t expectMarkup[] = {6, 7, 8, End};       // "!", "?", Name
const int32_t expectDashOrBracket[] = {11, 37, End}; // "-", "["
const int32_t expectXOrTarget[] = {13, 14, End};     // "x", PITarget
const int32_t expectTarget[] = {14, End};            // PITarget
const int32_t expectEndTag[] = {19, End};            // "</"
const int32_t expectSlash[] = {27, End};             // "/"

// What the item just read was.
enum class Item
{
    Failed,
    // Kept apart from Other so that the next item is not tried as character data again.
    Text,
    // Kept apart because the declaration is not part of the content and closes a scope of its own.
    TextDecl,
    Other,
};

// An element from its name on (p on the name's last character; lt its '<'), its content read by the
// content production, to its final '>'.
bool ElementAfterName(uint64_t& p, QoXMLScannerState* state, uint64_t lt)
{
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnStartTagStart>(state, &p);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);
    const QoXMLScannerTagEnd tag = QoXMLScanner_TagBody(&p, state, lt, QoXMLScannerTagForm::Element, unit);
    if (tag == QoXMLScannerTagEnd::Failed)
        return false;
    if (tag == QoXMLScannerTagEnd::Start)
    {
        // From the tag's '>' to the first character of the content.
        ++p;
        // The result is not looked at: whatever stopped the content must be the end tag, and the
        // tests below check that.
        QoXMLScanner_content(&p, state);
        // Relies on content leaving p on the last character it read, or one before its start if it
        // read none. For "<a></a>" content starts at 3 and must leave p at 2, so that the end tag
        // is looked for at 3.
        const uint64_t endTag = p + 1;
        state->PushExpectedTokens(endTag, scopeETag);
        if (state->CharAt(endTag) != u'<')
            return Fail(state, endTag, ETag, expectEndTag, unit, __LINE__);
        if (state->CharAt(endTag + 1) != u'/')
            return Fail(state, endTag + 1, ETag, expectSlash, unit, __LINE__);
        // The end tag step starts with p on the '/'.
        p = endTag + 1;
        if (!QoXMLScanner_ETagInline(&p, state, unit))
            return false;
    }
    Complete<&QoXMLScannerXMLBuilder::OnElementEnd>(state, p, Element, lt);
    state->PopExpectedTokens(Element);
    return true;
}

// Markup at the '<' at: comment, CDATA section, processing instruction, element, and at the very
// first item the text declaration.
Item Markup(uint64_t at, uint64_t& p, QoXMLScannerState* state, bool first)
{
    const char16_t next = state->CharAt(at + 1);
    if (next == u'!')
    {
        const char16_t third = state->CharAt(at + 2);
        // p moves before the item is known to be good. That does no harm on failure, because
        // QoXMLScanner_extParsedEnt puts it back.
        p = at + 2;
        if (third == u'-')
            return QoXMLScanner_CommentInline(&p, state, unit) ? Item::Other : Item::Failed;
        if (third == u'[')
            return QoXMLScanner_CDSectInline(&p, state, unit) ? Item::Other : Item::Failed;
        Fail(state, at + 2, Content, expectDashOrBracket, unit, __LINE__);
        return Item::Failed;
    }
    if (next == u'?')
    {
        // A copy is used so that "<?xml", which is refused as a target, can still be tried as a
        // text declaration from the same place.
        uint64_t q = at + 2;
        if (QoXMLScanner_PITarget(&q, state))
        {
            p = at + 1;
            return QoXMLScanner_PIInline(&p, state, unit) ? Item::Other : Item::Failed;
        }
        // A "<?xml" that is refused as a target in any later item falls through to the failure
        // below.
        if (first && state->CharAt(at + 2) == u'x')
        {
            p = at + 2;
            return TextDeclAfterX(p, state, at, unit) ? Item::TextDecl : Item::Failed;
        }
        // The first item may still have been a declaration, so its failure lists "x" beside the
        // target, while a later one lists the target alone.
        if (first)
            Fail(state, at + 2, ExtParsedEnt, expectXOrTarget, unit, __LINE__);
        else
            Fail(state, at + 2, PI, expectTarget, unit, __LINE__);
        return Item::Failed;
    }
    uint64_t q = at + 1;
    // An end tag with no open element also stops here, since '/' cannot start a name.
    if (!QoXMLScanner_Name(&q, state))
    {
        Fail(state, at + 1, Content, expectMarkup, unit, __LINE__);
        return Item::Failed;
    }
    p = q;
    return ElementAfterName(p, state, at) ? Item::Other : Item::Failed;
}

// One item at p + 1.
Item ReadItem(uint64_t& p, QoXMLScannerState* state, bool first, bool afterText)
{
    const uint64_t at = p + 1;
    const char16_t c = state->CharAt(at);
    const size_t depth = Open(state, at, scopeContent);
    if (c == u'&')
    {
        p = at;
        return ReferenceAfterAmpersand(p, state, unit) ? Item::Other : Item::Failed;
    }
    // The scope is opened again so that a first item can name TextDecl as well, which a reference
    // never could be.
    state->scopes.Truncate(depth);
    state->PushExpectedTokens(at, first ? scopeContentOrTextDecl : scopeContent);
    if (c == u'<')
        return Markup(at, p, state, first);
    // Without a '<' a text declaration is ruled out, so the scope goes back to content alone.
    state->scopes.Truncate(depth);
    state->PushExpectedTokens(at, scopeContent);
    uint64_t q = at;
    // afterText is tested first, so character data is not tried straight after character data.
    // Whatever ended the run, such as the end of the input, then becomes the failure below.
    if (!afterText && QoXMLScanner_CharData(&q, state))
    {
        p = q;
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnCharDataRun>(state, &p);
        return Item::Text;
    }
    Fail(state, at, Content,
         first       ? expectFirstItem
         : afterText ? expectItemAfterText
                     : expectItem,
         unit, __LINE__);
    return Item::Failed;
}
} // namespace

// TextDecl? content, as far as complete items go: it never fails, and the driver requires the whole
// text to be read.
bool QoXMLScanner_extParsedEnt(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    // One before the first character, wrapping to the maximum when entry is 0. If no item is
    // complete, this same value is handed back in position.
    uint64_t p = entry - 1;
    bool first = true;
    bool afterText = false;
    for (;;)
    {
        const uint64_t at = p + 1;
        const Item item = ReadItem(p, state, first, afterText);
        if (item == Item::Failed)
        {
            // Drops whatever the failed item consumed. In "ab<!x" the text ends at 1, Markup moves
            // p to 4 before failing, and at - 1 sets it back to 1.
            p = at - 1;
            break;
        }
        // Each item but the text declaration is recorded as content from its own first character.
        if (item != Item::TextDecl)
        {
            state->SetLastMatch(Content, at, p);
            state->PopExpectedTokens(Content);
        }
        else
        {
            state->PopExpectedTokens(TextDecl);
        }
        // Cleared by any complete item, so leading text also rules out a later text declaration.
        first = false;
        afterText = item == Item::Text;
    }
    // The entity text matched from its start to the last complete item.
    state->scopes.Truncate(depth + 1);
    // Recorded while the scope pushed at entry is still on the stack; the scopes left by the
    // failed item are already gone.
    state->SetLastMatch(ExtParsedEnt, entry, p);
    state->scopes.Truncate(depth);
    *position = p;
    return true;
}
