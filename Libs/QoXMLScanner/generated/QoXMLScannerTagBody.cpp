/*
 * Matches the rest of a start tag or empty-element tag after its name, and whole tags for the
 * productions that run alone. TagBody loops over white space and attributes until a character that
 * the form accepts as an end, then checks the end, sets the last match and reports the tag-end
 * event. WholeTag adds the '<' and the name in front and restores the position and scope stack on
 * failure. The forms are constant data that choose the permitted ends and what the failures name,
 * so one loop serves both kinds of tag.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScannerTagBody.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRaise.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Attribute.h"

namespace
{
constexpr int32_t EmptyElemTag = 37;
constexpr int32_t STag = 69;
constexpr int32_t Attribute = 75;
constexpr int32_t Element = 92;
constexpr int32_t End = QoXMLScannerError::TokenListEnd;

const int32_t attributeScope[] = {Attribute, 0};
const int32_t stagScope[] = {STag, STag, 0};
const int32_t emptyElemTagScope[] = {EmptyElemTag, EmptyElemTag, 0};

// Token indices: 0 "<", 5 S, 8 Name, 9 "/>", 10 ">".
const int32_t expectNothing[] = {End};
// These lists hold indices into the token table, closed by the end mark. Each pair ending in OrS
// and OrName covers the same ends of the tag before and after white space, so a change to the
// permitted ends must touch both.
const int32_t expectLess[] = {0, End};
const int32_t expectName[] = {8, End};
const int32_t expectGreater[] = {10, End};
const int32_t expectEitherEndOrS[] = {9, 10, 5, End};
const int32_t expectEitherEndOrName[] = {9, 10, 8, End};
const int32_t expectGreaterOrS[] = {10, 5, End};
const int32_t expectGreaterOrName[] = {10, 8, End};
const int32_t expectEmptyEndOrS[] = {9, 5, End};
const int32_t expectEmptyEndOrName[] = {9, 8, End};

// For '/' this is a first look: the '>' that must follow is checked after the loop. An end that
// the form does not permit counts as an ordinary wrong character.
bool EndsTag(const QoXMLScannerTagForm& form, char16_t c)
{
    return (c == u'/' && form.emptyEnd) || (c == u'>' && form.startEnd);
}
} // namespace

// The leading :: is needed because inside a static member's initialiser the plain name would find
// the member itself and not the production number. ownScope is null as this form is for TagBody,
// which does not read it; WholeTag does.
const QoXMLScannerTagForm QoXMLScannerTagForm::Element = {
    ::Element, nullptr, expectEitherEndOrS, expectEitherEndOrName, true, true, false};
const QoXMLScannerTagForm QoXMLScannerTagForm::STag = {
    ::STag, stagScope, expectGreaterOrS, expectGreaterOrName, false, true, true};
// Here '>' alone is no end, so "<a>" fails on the '>' and expects "/>" or white space.
const QoXMLScannerTagForm QoXMLScannerTagForm::EmptyElemTag = {
    ::EmptyElemTag, emptyElemTagScope, expectEmptyEndOrS, expectEmptyEndOrName, true, false, true};

QoXMLScannerTagEnd QoXMLScanner_TagBody(uint64_t* position, QoXMLScannerState* state, uint64_t tagStart,
                                        const QoXMLScannerTagForm& form, const char16_t* sourceUnit)
{
    // Work goes on in a copy; the caller's position is written once the end of the tag has
    // matched.
    uint64_t p = *position;
    char16_t c;
    for (;;)
    {
        // Each round starts with p on the last character of the element name or of the previous
        // attribute.
        ++p;
        c = state->CharAt(p);
        if (EndsTag(form, c))
            break;
        // White space is required before each attribute, so in a="1"b="2" the failure lies on the
        // b and expects an end or white space, not a name.
        if (!QoXMLScanner_S(&p, state))
        {
            state->OfferFailure(p, form.production, form.afterNameOrValue, sourceUnit, __LINE__);
            return QoXMLScannerTagEnd::Failed;
        }
        ++p;
        c = state->CharAt(p);
        // The second test allows blanks before the end, as in "<a >", where no attribute follows
        // the white space.
        if (EndsTag(form, c))
            break;
        // The start is kept because Name moves p to the last character of the name, while the
        // attribute step needs to know where the attribute began.
        const uint64_t nameStart = p;
        state->PushExpectedTokens(p, attributeScope);
        if (!QoXMLScanner_Name(&p, state))
        {
            // The attribute scope is taken off before the failure is offered, so that the failure
            // counts against the tag, which could also have ended here.
            state->PopExpectedTokens(Attribute);
            state->OfferFailure(p, form.production, form.afterSpace, sourceUnit, __LINE__);
            return QoXMLScannerTagEnd::Failed;
        }
        // Both events wait for the complete name, with p on its last character. A wrong character
        // after white space therefore reports no attribute start.
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnAttributeStart>(state, &p);
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);
        // This step receives the source unit and offers its own failures, so none is added here.
        if (!QoXMLScanner_AttributeAfterName(&p, state, nameStart, sourceUnit, false))
            return QoXMLScannerTagEnd::Failed;
    }
    // c still holds the character that ended the loop, '/' or '>'.
    QoXMLScannerTagEnd end = QoXMLScannerTagEnd::Start;
    if (c == u'/')
    {
        ++p;
        // The '>' must follow the '/' directly; "/ >" fails on the blank. The failure names
        // EmptyElemTag whatever the form, since the '/' has settled the kind of tag.
        if (state->CharAt(p) != u'>')
        {
            state->OfferFailure(p, EmptyElemTag, expectGreater, sourceUnit, __LINE__);
            return QoXMLScannerTagEnd::Failed;
        }
        end = QoXMLScannerTagEnd::Empty;
    }
    // This offer does not make the match fail. It leaves a record just behind the tag with nothing
    // expected, for productions that run alone; inside an element the caller goes on reading
    // there.
    if (form.offerAtEnd)
        state->OfferFailure(p + 1, 0, expectNothing, sourceUnit, __LINE__);
    *position = p;
    if (end == QoXMLScannerTagEnd::Empty)
    {
        // The last match and the caller's position are set before the event, so a handler sees the
        // finished tag. For <a b="1"/> starting at 0, the '/' is on 8, the '>' on 9, and the match
        // runs from 0 to 9.
        state->SetLastMatch(EmptyElemTag, tagStart, p);
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnEmptyElementTagEnd>(state, &p);
        state->PopExpectedTokens(EmptyElemTag);
    }
    else
    {
        state->SetLastMatch(STag, tagStart, p);
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnStartTagEnd>(state, &p);
        state->PopExpectedTokens(STag);
    }
    return end;
}

bool QoXMLScanner_WholeTag(uint64_t* position, QoXMLScannerState* state, const QoXMLScannerTagForm& form,
                           const char16_t* sourceUnit)
{
    const uint64_t start = *position;
    // Noted before the push so that the stack can be cut back to the caller's depth on both
    // outcomes.
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(start, form.ownScope);
    uint64_t p = start;
    bool matched = false;
    if (state->CharAt(p) != u'<')
    {
        // No step has moved p yet, so this failure lies on the start itself. The next branch steps
        // over the '<' before it tries the name.
        state->OfferFailure(p, form.production, expectLess, sourceUnit, __LINE__);
    }
    else if (++p, !QoXMLScanner_Name(&p, state))
    {
        state->OfferFailure(p, form.production, expectName, sourceUnit, __LINE__);
    }
    else
    {
        // The name is reported before the body is read, as TagBody requires; a tag that fails
        // later has then already raised OnName.
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);
        matched = QoXMLScanner_TagBody(&p, state, start, form, sourceUnit) != QoXMLScannerTagEnd::Failed;
    }
    if (matched)
        *position = p;
    // The stack is cut back on success as well, which also clears scopes that a failed attribute
    // left open. On failure the caller's position has not been touched.
    state->scopes.Truncate(depth);
    return matched;
}
