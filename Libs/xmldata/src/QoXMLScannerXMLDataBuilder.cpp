/*
 * Builds a tree of XML nodes from the events of a scan. A start event opens a child below the
 * current node, and the matching end event gives that node its source range and steps back to the
 * parent. Names and texts are cut out of the scanner's buffer by the absolute, inclusive positions
 * in the scanner state, chiefly its last match. Character data and references are first gathered
 * as one pending range and turn into a node, or into an element's own text, when markup or the
 * element's end flushes them. Inside a DTD, the declaration state tells what a name or a
 * parameter-entity reference stands for, while marks and kept matches hold ranges until the
 * declaration closes. The handlers therefore depend on the scanner's order of events and on fields
 * that several of them share.
 */
#include "Libs/xmldata/src/QoXMLScannerXMLDataBuilder.h"

#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScannerError.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataCData.h"
#include "Libs/xmldata/src/QoXMLDataComment.h"
#include "Libs/xmldata/src/QoXMLDataDef.h"
#include "Libs/xmldata/src/QoXMLDataDefAttlist.h"
#include "Libs/xmldata/src/QoXMLDataDefDoctype.h"
#include "Libs/xmldata/src/QoXMLDataDefElement.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataPI.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataText.h"
#include "Libs/xmldata/src/QoXMLDataXML.h"
#include "Libs/xmldata/src/QoXMLScannerAttlistTextSplitter.h"

namespace
{
const char16_t* const BuilderUnit = u"Libs/QoXMLScanner/src/QoXMLScannerXMLDataBuilder";
// A fixed number handed to the mismatch error together with BuilderUnit, so the reported place
// does not move when lines are added here.
constexpr uint64_t TagMismatchLine = 1292;

// Production numbers that the builder reads from records and scopes.
enum : int32_t
{
    ProductionReference = 20,
    ProductionSystemLiteral = 30,
    // Also the sign that text is pending: ExtendPendingText stores it, and a production of 0 means
    // that nothing has been gathered.
    ProductionCharData = 39,
    ProductionPEReference = 61,
    ProductionPubidLiteral = 66,
    ProductionExternalID = 78,
};

// Exactly the four white space characters of XML. Others, such as U+00A0, count as content and so
// end a trim.
bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Takes the last character of a matched group or particle. "(a|b)*" ends in '*' and gives zero or
// more; "(a|b)" ends in ')' and "b" in its own letter, so both fall to the default, once.
int32_t OccurrenceOf(char16_t c)
{
    switch (c)
    {
    case u'?':
        return QoXMLDataDefElement::OccursOptional;
    case u'+':
        return QoXMLDataDefElement::OccursOneOrMore;
    case u'*':
        return QoXMLDataDefElement::OccursZeroOrMore;
    default:
        return QoXMLDataDefElement::OccursOnce;
    }
}

// A downcast guarded by the node's kind. A null node gives null as well, so callers can pass
// current or a parent without testing it first.
QoXMLDataDefElement* AsElementDecl(QoXMLData* node)
{
    return node != nullptr && node->GetKind() == QoXMLDataKind::DefElement
               ? static_cast<QoXMLDataDefElement*>(node)
               : nullptr;
}

QoXMLDataDefAttlist* AsAttlistDecl(QoXMLData* node)
{
    return node != nullptr && node->GetKind() == QoXMLDataKind::DefAttlist
               ? static_cast<QoXMLDataDefAttlist*>(node)
               : nullptr;
}

// Null and empty both count as unnamed. The name handlers use this to tell the first name of a
// construct, which names the node, from later ones. The node itself must not be null.
bool HasNoName(const QoXMLData* node)
{
    const char16_t* name = node->GetName();
    return name == nullptr || name[0] == 0;
}

// Units of the match [first, last]; 0 when the record is empty (last before first).
uint64_t MatchLength(uint64_t first, uint64_t last)
{
    // Both ends are inclusive: [10, 12] gives 3. An empty match is written with its end one before
    // its start, such as [10, 9], and must not reach the subtraction, which would wrap round.
    return last >= first ? last - first + 1 : 0;
}

// A node that was never linked into the tree goes again.
struct UnlinkedNode
{
    // Owned while set: an exception or an early return between creating a node and linking it
    // deletes the node here.
    QoXMLData* node;
    ~UnlinkedNode()
    {
        if (node != nullptr)
            node->DeleteSelf();
    }
    // Gives up the node, after which the destructor does nothing. The pointer goes straight into a
    // call that takes the node over, as Append does with a guard of its own.
    QoXMLData* Release()
    {
        QoXMLData* n = node;
        node = nullptr;
        return n;
    }
};
} // namespace

// The caller's root serves as both the starting point and the result. The initializer is only
// borrowed; it creates the nodes and moves names and texts from the buffer into them.
QoXMLScannerXMLDataBuilder::QoXMLScannerXMLDataBuilder(QoXMLData* root, QoXMLDataInitializer* nodeInitializer,
                                                       bool dropBlank)
    : current(root), result(root), initializer(nodeInitializer), dropBlankText(dropBlank)
{
}

// While the result has not been taken, as after a scan that threw, the children built so far are
// deleted. The root is left alone because it belongs to the caller.
QoXMLScannerXMLDataBuilder::~QoXMLScannerXMLDataBuilder()
{
    if (result != nullptr)
        result->DeleteAllChildren();
}

// Clearing result is what lets the children outlive the builder; a second call returns null. Close
// recognises the root by comparing with result, so this call belongs after the last event.
QoXMLData* QoXMLScannerXMLDataBuilder::TakeResult()
{
    QoXMLData* root = result;
    result = nullptr;
    return root;
}

// ---- navigation ----

bool QoXMLScannerXMLDataBuilder::Append(QoXMLData* node)
{
    // The node is owned from here on. If the current node takes no children, the guard deletes the
    // new one and false is returned, and the caller must not use its pointer again.
    UnlinkedNode guard{node};
    if (current == nullptr || !current->CanHaveChildren())
        return false;
    // Only the nodes with a child list answer CanHaveChildren.
    static_cast<QoXMLDataBaseStruct*>(current)->AppendNewChild(node);
    // Given up only once the node is linked, so that a throw from the append still deletes it.
    guard.Release();
    return true;
}

void QoXMLScannerXMLDataBuilder::Open(QoXMLData* node)
{
    // A node that cannot take children (events out of order in a run that is failing anyway) keeps
    // the current node where it is; the new node goes again.
    if (Append(node))
        current = node;
}

void QoXMLScannerXMLDataBuilder::Close(QoXMLScannerState* state)
{
    // The root is the caller's: it is neither given a range nor left.
    if (current == nullptr || current == result || current->GetParent() == nullptr)
        return;
    // At an end event the last match spans the whole construct, so this range replaces a narrower
    // one set while the node was open. It has to be set before current moves to the parent.
    SetRangeFromMatch(current, state, state->lastMatch);
    current = current->GetParent();
    // The sample for the table size is checked as nodes close: the first close whose match ends at
    // or beyond the sample's end triggers the sizing. SizeTableNow then switches the check off.
    if (state->lastMatch.end >= tableCheckAt)
        SizeTableNow(state);
}

namespace
{
// The store whose table a run fills, when it is one the root holds a reference on; the process-wide
// default store keeps its small table.
QoXMLDataStore* SizedTableStore(const QoXMLData* root)
{
    if (root == nullptr || root->GetLink() == nullptr)
        return nullptr;
    QoXMLDataStore* store = root->GetStore();
    return store != nullptr && !QoXMLDataStore::IsDefaultStore(store) ? store : nullptr;
}
} // namespace

// Prepares the name pool's table for an input of the given length. A short input gets its
// reservation at once; for a longer one the present count is noted and Close calls SizeTableNow
// when the sample has been read.
void QoXMLScannerXMLDataBuilder::SizeTableFromSample(uint64_t totalUnits)
{
    // The first 32nd of the input, at least 64 K units, is the sample.
    constexpr uint64_t MinimumSampleUnits = 64 * 1024;
    // The largest value means that no check is pending, so the early returns below leave Close
    // with nothing to do.
    tableCheckAt = UINT64_MAX;
    QoXMLDataStore* store = SizedTableStore(result);
    if (store == nullptr || !store->GetNamePool().pool)
        return;
    if (totalUnits < SizedTableUnits)
    {
        // Sized once from the length alone: the doublings of a small table would cost more than the
        // sample is worth.
        QoStringPool& pool = store->GetNamePool();
        // The texts already in the table count too, since the reservation is for the table's total
        // and not for the additions alone.
        pool.ReserveTexts(pool.pool->table.count + static_cast<size_t>(totalUnits / SmallInputUnitsPerText));
        return;
    }
    tableTotalUnits = totalUnits;
    tableCountAtStart = store->GetNamePool().pool->table.count;
    // For 6,400,000 units the check comes at 200,000. A quotient of 31,250 would be raised to
    // 65,536.
    tableCheckAt = totalUnits / 32 > MinimumSampleUnits ? totalUnits / 32 : MinimumSampleUnits;
}

void QoXMLScannerXMLDataBuilder::SizeTableNow(const QoXMLScannerState* state)
{
    // Switched off before the returns below, so the sizing is tried once per run even when there
    // is no table to size.
    tableCheckAt = UINT64_MAX;
    QoXMLDataStore* store = SizedTableStore(result);
    if (store == nullptr || !store->GetNamePool().pool)
        return;
    QoStringPool& pool = store->GetNamePool();
    const size_t count = pool.pool->table.count;
    // The subtraction is unsigned. A count that is not above the starting one gives 0 instead of a
    // huge number.
    const size_t seen = count > tableCountAtStart ? count - tableCountAtStart : 0;
    // The end is inclusive, hence one more unit has been read than its position says.
    const double read = static_cast<double>(state->lastMatch.end + 1);
    // The rate of the sample over the whole input, with an eighth to spare; at most one text per
    // 32 units, so that a sample dense with texts cannot make a table the input will never fill.
    double expected = static_cast<double>(seen) * static_cast<double>(tableTotalUnits) / read;
    // With 1,000 new texts in 100,000 of 3,200,000 units, the rate gives 32,000 and the spare
    // eighth makes it 36,000, below the cap of 100,000. With 5,000 new texts it would be 180,000,
    // and the cap is used instead.
    expected += expected / 8;
    const double densest = static_cast<double>(tableTotalUnits / 32);
    pool.ReserveTexts(tableCountAtStart + static_cast<size_t>(expected < densest ? expected : densest));
}

// Moves a cached buffer's keep-from mark past the construct just finished. It is called after
// Close, when the names and texts of that construct have been taken; moving the mark while a
// pending text or a kept match still has to be read would put their units behind it.
void QoXMLScannerXMLDataBuilder::AdvanceKeepFromMark(QoXMLScannerState* state)
{
    QoFrameBufferImpl<char16_t>* buffer = state->buffer.GetPointer();
    // The dynamic_cast is made once per buffer and not once per event. Its answer, null included,
    // stays valid until the state points to another buffer.
    if (buffer != seenBuffer)
    {
        seenBuffer = buffer;
        cachedBuffer = dynamic_cast<QoFrameBufferCachedImpl<char16_t>*>(buffer);
    }
    if (cachedBuffer != nullptr)
        cachedBuffer->SetKeepFromMark(state->lastMatch.end + 1);
}

// Converts absolute, inclusive positions to a range relative to the state's origin with an
// exclusive end. With origin 100, the units [105, 109] become 5 and 10. A position before the
// origin becomes -1, since the unsigned difference would wrap.
void QoXMLScannerXMLDataBuilder::SetRange(QoXMLData* node, const QoXMLScannerState* state, uint64_t first,
                                          uint64_t last)
{
    auto offset = [state](uint64_t position) -> long long
    { return position >= state->origin ? static_cast<long long>(position - state->origin) : -1; };
    const long long end = last + 1 >= state->origin ? static_cast<long long>(last + 1 - state->origin) : -1;
    node->SetSourceRange(offset(first), end);
}

void QoXMLScannerXMLDataBuilder::SetRangeFromMatch(QoXMLData* node, const QoXMLScannerState* state,
                                                   const QoXMLScannerMatch& match)
{
    SetRange(node, state, match.start, match.end);
}

void QoXMLScannerXMLDataBuilder::SetNameFromRange(QoXMLData* node, QoXMLScannerState* state, uint64_t first,
                                                  uint64_t last)
{
    // The buffer call wants a start and a length. An empty range is passed on with length 0.
    initializer->SetNameFromBuffer(node, state->buffer, first, MatchLength(first, last));
}

void QoXMLScannerXMLDataBuilder::SetTextFromRange(QoXMLData* node, QoXMLScannerState* state, uint64_t first,
                                                  uint64_t last)
{
    initializer->SetTextFromBuffer(node, state->buffer, first, MatchLength(first, last));
}

// Narrows the range to its content without white space at either end: " ab  " at [10, 14] becomes
// [11, 12]. It returns false for an empty or all-blank range, and last may have moved by then, so
// the range is usable only after true.
bool QoXMLScannerXMLDataBuilder::TrimRange(QoXMLScannerState* state, uint64_t& first, uint64_t& last)
{
    if (last < first)
        return false;
    while (IsSpace(state->CharAt(last)))
    {
        // Stops before last can pass first, which at position 0 would also wrap round.
        if (last == first)
            return false;
        --last;
    }
    // Needs no bound of its own: the loop above ended on a unit that is not white space, and this
    // one stops there at the latest.
    while (IsSpace(state->CharAt(first)))
        ++first;
    return true;
}

// ---- XML and text declarations ----

void QoXMLScannerXMLDataBuilder::OnXMLDeclStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/)
{
    Open(initializer->CreateXMLDecl(current->GetStore()));
}

void QoXMLScannerXMLDataBuilder::OnTextDeclStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/)
{
    // A text declaration is stored with the same kind of node as an XML declaration.
    Open(initializer->CreateXMLDecl(current->GetStore()));
}

void QoXMLScannerXMLDataBuilder::OnVersionNum(QoXMLScannerState* state, uint64_t* /*position*/)
{
    QoXMLDataAttr* attr = initializer->CreateNamedAttr(u"version", nullptr, current->GetStore());
    UnlinkedNode guard{attr};
    SetTextFromRange(attr, state, state->lastMatch.start, state->lastMatch.end);
    SetRangeFromMatch(attr, state, state->lastMatch);
    // The attribute stays current until OnVersionInfo closes it. That close replaces the range of
    // the bare number by the range of the wider match; OnEncName and OnEncodingDecl work as the
    // same kind of pair.
    Open(guard.Release());
}

void QoXMLScannerXMLDataBuilder::OnEncName(QoXMLScannerState* state, uint64_t* /*position*/)
{
    QoXMLDataAttr* attr = initializer->CreateNamedAttr(u"encoding", nullptr, current->GetStore());
    UnlinkedNode guard{attr};
    SetTextFromRange(attr, state, state->lastMatch.start, state->lastMatch.end);
    SetRangeFromMatch(attr, state, state->lastMatch);
    Open(guard.Release());
}

void QoXMLScannerXMLDataBuilder::OnStandalone(QoXMLScannerState* state, uint64_t* /*position*/)
{
    // The value is what stands between the quotes, however much white space precedes the keyword
    // or surrounds the "=".
    const char16_t* value = nullptr;
    for (uint64_t p = state->lastMatch.start; p <= state->lastMatch.end; ++p)
    {
        const char16_t c = state->CharAt(p);
        if (c == u'"' || c == u'\'')
        {
            // The grammar allows only "yes" and "no", so the first letter after the quote decides.
            // In " standalone = 'yes'" the loop runs to the quote and finds 'y'. Another letter,
            // or a quote that ends the match, leaves the value null.
            const char16_t first = p < state->lastMatch.end ? state->CharAt(p + 1) : 0;
            if (first == u'y')
                value = u"yes";
            else if (first == u'n')
                value = u"no";
            break;
        }
        if (c == 0)
            break;
    }
    QoXMLDataAttr* attr = initializer->CreateNamedAttr(u"standalone", value, current->GetStore());
    UnlinkedNode guard{attr};
    SetRangeFromMatch(attr, state, state->lastMatch);
    // This one event covers the whole declaration, so the attribute is appended without being
    // entered and no later event has to close it.
    Append(guard.Release());
}

void QoXMLScannerXMLDataBuilder::OnVersionInfo(QoXMLScannerState* state, uint64_t* /*position*/)
{
    Close(state);
}

void QoXMLScannerXMLDataBuilder::OnEncodingDecl(QoXMLScannerState* state, uint64_t* /*position*/)
{
    Close(state);
}

void QoXMLScannerXMLDataBuilder::OnXMLDeclEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    Close(state);
    AdvanceKeepFromMark(state);
}

void QoXMLScannerXMLDataBuilder::OnTextDeclEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    Close(state);
    AdvanceKeepFromMark(state);
}

// ---- document type declaration ----

void QoXMLScannerXMLDataBuilder::OnDoctypeStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/)
{
    Open(initializer->CreateDoctype(current->GetStore()));
}

void QoXMLScannerXMLDataBuilder::OnDoctypeEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    Close(state);
}

// ---- processing instructions, comments, CDATA ----

void QoXMLScannerXMLDataBuilder::OnPIStart(QoXMLScannerState* state, uint64_t* /*position*/)
{
    // Inside an INCLUDE section nothing may open or close a node: the section's text node is
    // current and takes the whole section as written at its end. The same test opens many of the
    // handlers below.
    if (state->suppressionDepth != 0)
        return;
    // Text that came before the instruction must become a node first. A flush after Open would
    // find the instruction as the current node and put the text inside it instead of before it.
    OnFlushCharData(state, true);
    Open(initializer->CreatePI(current->GetStore()));
}

void QoXMLScannerXMLDataBuilder::OnPITarget(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    SetNameFromRange(current, state, state->lastMatch.start, state->lastMatch.end);
}

void QoXMLScannerXMLDataBuilder::OnPIData(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    SetTextFromRange(current, state, state->lastMatch.start, state->lastMatch.end);
}

void QoXMLScannerXMLDataBuilder::OnPIEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    Close(state);
    AdvanceKeepFromMark(state);
}

void QoXMLScannerXMLDataBuilder::OnCommentStart(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    OnFlushCharData(state, true);
    Open(initializer->CreateComment(current->GetStore()));
}

void QoXMLScannerXMLDataBuilder::OnCommentEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    // Without "<!--" and "-->".
    const QoXMLScannerMatch& match = state->lastMatch;
    // Seven units are the shortest comment, "<!---->". "<!--ab-->" at [20, 28] gives the text [24,
    // 25]; the shortest one at [20, 26] gives [24, 23], an empty range of length 0.
    if (MatchLength(match.start, match.end) >= 7)
        SetTextFromRange(current, state, match.start + 4, match.end - 3);
    Close(state);
    AdvanceKeepFromMark(state);
}

void QoXMLScannerXMLDataBuilder::OnCDataStart(QoXMLScannerState* state, uint64_t* /*position*/)
{
    // A CDATA section is not merged with the character data around it. Flushing as before markup
    // also makes the preceding text a text node and not the element's own text.
    OnFlushCharData(state, true);
    Open(initializer->CreateCData(current->GetStore()));
}

void QoXMLScannerXMLDataBuilder::OnCData(QoXMLScannerState* state, uint64_t* /*position*/)
{
    SetTextFromRange(current, state, state->lastMatch.start, state->lastMatch.end);
}

void QoXMLScannerXMLDataBuilder::OnCDataEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    Close(state);
}

// ---- elements and attributes ----

void QoXMLScannerXMLDataBuilder::OnStartTagStart(QoXMLScannerState* state, uint64_t* /*position*/)
{
    // Has to run while the parent is still current, so that the text in front of the child lands
    // before it in the parent's list.
    OnFlushCharData(state, true);
    Open(initializer->CreateElement(current->GetStore()));
}

void QoXMLScannerXMLDataBuilder::OnAttributeStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/)
{
    Open(initializer->CreateAttr(current->GetStore()));
}

// The same event ends the value of an attribute in a start tag and a literal default in an
// attribute-list declaration; the kind of the current node tells them apart.
void QoXMLScannerXMLDataBuilder::OnAttValueEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    const QoXMLScannerMatch& match = state->lastMatch;
    switch (current->GetKind())
    {
    // With the quotes at 30 and 33 the text is [31, 32]. An empty value, quotes at 30 and 31,
    // gives [31, 30] and so an empty text. References stay as written.
    case QoXMLDataKind::Attribute:
        // The value as written between the quotes.
        if (MatchLength(match.start, match.end) >= 2)
            SetTextFromRange(current, state, match.start + 1, match.end - 1);
        break;
    case QoXMLDataKind::DefAttlist:
    {
        // A literal default: from the remembered opening quote to the closing one, without both.
        const uint64_t open = state->literalStart != 0 ? state->literalStart : match.start;
        if (match.end > open)
            AddAttlistPiece(state, QoXMLDataDefAttlist::TypeDefault, true, true, open + 1, match.end - 1);
        // Must be cleared even when no piece was added: while it is set, OnDeclarationName takes
        // names for part of the default value and ignores them.
        state->literalStart = 0;
        break;
    }
    default:
        break;
    }
}

void QoXMLScannerXMLDataBuilder::OnAttributeEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    Close(state);
}

// Notes what OnEndTagEnd needs for its comparison: the position of the name's last unit and the
// name of the open element. The element is still current here because only OnElementEnd closes it.
void QoXMLScannerXMLDataBuilder::OnEndTagName(QoXMLScannerState* state, uint64_t* position)
{
    // The end tag of a named element: only where its name ends is noted, for OnEndTagEnd. Anything
    // else takes OnName's way.
    if (state->suppressionDepth == 0 && !state->HasFlag(QoXMLScannerState::FlagPETrying) &&
        current->GetKind() == QoXMLDataKind::Element)
    {
        const char16_t* name = current->GetName();
        if (name != nullptr && name[0] != 0)
        {
            // A field shared with the declaration handlers, where it marks an opening quote or a
            // "%". Here it is the end of the written name.
            state->literalStart = state->lastMatch.end;
            endTagElementName = name;
            return;
        }
    }
    OnOtherEndTagName(state, position);
}

void QoXMLScannerXMLDataBuilder::OnOtherEndTagName(QoXMLScannerState* state, uint64_t* position)
{
    OnName(state, position);
    // Read after OnName, which may have given the current node its name just now.
    endTagElementName = current->GetName();
}

// Returns how many leading units of the written name agree with the given one. It reads through
// CharAt, so it also serves names that do not lie wholly in the buffer's window. A result equal to
// length does not yet prove equality, as the given name may be longer.
uint64_t QoXMLScannerXMLDataBuilder::CountAgreeingUnits(QoXMLScannerState* state, uint64_t first,
                                                        uint64_t length, const char16_t* name)
{
    uint64_t i = 0;
    for (; i < length; ++i)
    {
        // The zero test comes first and keeps the loop from running past the end of a shorter
        // name.
        if (name[i] == 0 || state->CharAt(first + i) != name[i])
            break;
    }
    return i;
}

// Compares the end tag's name with the element's name and throws when they differ. It relies on
// OnEndTagName, or on OnName behind it, having stored the name's end for this very tag.
void QoXMLScannerXMLDataBuilder::OnEndTagEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    // The end-tag name runs from after "</" to the end of the name that OnEndTagName noted.
    const uint64_t first = state->lastMatch.start + 2;
    // For "</item>" starting at 50 the name begins at 52 and its noted end is 55, which gives 4
    // units.
    const uint64_t length = MatchLength(first, state->literalStart);
    const char16_t* name = endTagElementName != nullptr ? endTagElementName : current->GetName();
    // A noted name serves one end tag. Left set, it would be compared with the next tag as well.
    endTagElementName = nullptr;
    uint64_t i = 0;
    // The usual case, the whole name in the window, is compared in place.
    if (const QoFrameBufferImpl<char16_t>* buffer = state->buffer.GetPointer();
        buffer != nullptr && buffer->window != nullptr && first >= buffer->windowStart &&
        first + length <= buffer->windowEnd)
    {
        // A name holds no U+0000, so the loop stops at the start tag's end.
        const char16_t* written = buffer->window + (first - buffer->windowStart);
        while (i < length && written[i] == name[i])
            ++i;
    }
    else
    {
        i = CountAgreeingUnits(state, first, length, name);
    }
    // Both tests are needed. "</ite>" agrees with "item" in all 3 of its units, but name[3] is
    // 'm'; "</items>" stops after 4 of 5. The terminator is read only when every written unit
    // agreed, so the index stays within the name.
    if (i == length && name[length] == 0)
        return;
    ThrowTagMismatch(state, first, length, name);
}

// Gathers the written name unit by unit, because it may not lie in one window, and throws with its
// position, its length and the expected name. It does not return.
void QoXMLScannerXMLDataBuilder::ThrowTagMismatch(QoXMLScannerState* state, uint64_t first, uint64_t length,
                                                  const char16_t* name)
{
    scratchText.Clear();
    for (uint64_t k = 0; k < length; ++k)
        scratchText.AppendChar(state->CharAt(first + k));
    throw QoXMLScannerError(BuilderUnit, TagMismatchLine, first, length, QoXMLScannerError::KindTagMismatch,
                            scratchText, name);
}

void QoXMLScannerXMLDataBuilder::OnElementEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    // The flush comes before the close, while the element is still current. Passing false lets
    // text without neighbours become the element's own content, even when it is blank and blank
    // text is being dropped.
    OnFlushCharData(state, false);
    Close(state);
    AdvanceKeepFromMark(state);
}

// ---- names ----

void QoXMLScannerXMLDataBuilder::OnName(QoXMLScannerState* state, uint64_t* /*position*/)
{
    // With FlagPETrying set, the name belongs to a parameter-entity reference, which OnPEReference
    // takes as a whole.
    if (state->suppressionDepth != 0 || state->HasFlag(QoXMLScannerState::FlagPETrying))
        return;
    // A name inside a reference is part of the text around it.
    if (state->scopes.Size() != 0)
    {
        // The first production of the innermost scope tells whether the scanner is inside a
        // reference.
        const int32_t* list = state->scopes.Top().productions;
        if (list != nullptr && list[0] == ProductionReference)
            return;
    }

    const QoXMLScannerMatch& match = state->lastMatch;
    const int32_t kind = current->GetKind();
    switch (kind)
    {
    case QoXMLDataKind::Element:
        // The start tag's name names the element; the end tag's is compared at its end.
        state->literalStart = match.end;
        [[fallthrough]];
    case QoXMLDataKind::Attribute:
        // Only a linked node that is still unnamed takes the name. A root without a parent is left
        // alone, and a later name, such as the one in the end tag, does not replace the first.
        if (current->GetParent() != nullptr && HasNoName(current))
        {
            SetNameFromRange(current, state, match.start, match.end);
            // Counted for the walks that look for schema-location hints (they stop once they have met
            // as many); an attribute takes this way whatever its name. The name is the match's units
            // (or fewer, cut at a zero unit), so a short match cannot end as a hint's name does.
            if (kind == QoXMLDataKind::Attribute &&
                MatchLength(match.start, match.end) >= QoXMLDataStore::HintNameEnding.size() &&
                QoXMLDataStore::IsHintLikeAttributeName(current->GetName()))
                if (QoXMLDataStore* store = current->GetStore())
                    store->NoteHintLikeAttribute();
        }
        return;
    default:
        OnDeclarationName(state, kind);
        return;
    }
}

// Sorts a name inside a declaration by the kind of the open node and moves declarationState on to
// the part expected next. Cases that return have dealt with the name; those that break leave it to
// the code below, which names the node or adds a particle.
void QoXMLScannerXMLDataBuilder::OnDeclarationName(QoXMLScannerState* state, int32_t kind)
{
    const QoXMLScannerMatch& match = state->lastMatch;
    switch (kind)
    {
    case QoXMLDataKind::DefElement:
        if (state->declarationState == DeclElementName)
        {
            state->declarationState = DeclContentSpec;
            // A content specification kept as text starts after the name, not at an older mark.
            state->mark = match.end + 1;
        }
        break;
    case QoXMLDataKind::DefAttlist:
        // An entity name in a literal default value is part of the value.
        if (state->literalStart != 0)
            return;
        // The first name of an attribute-list declaration is the element's. It breaks out to be
        // stored as the node's name, and the names after it begin attribute definitions.
        if (HasNoName(current))
        {
            state->declarationState = DeclAttributeName;
            break;
        }
        // Between the parentheses of a NOTATION type, names are permitted values. Elsewhere a name
        // at this point starts the next attribute.
        if (state->HasFlag(QoXMLScannerState::FlagNotationOpen))
        {
            AddAttlistPiece(state, QoXMLDataDefAttlist::TypeValue, true, true, match.start, match.end);
        }
        else
        {
            StartAttributeDefinition(state);
            state->declarationState = DeclAttributeType;
        }
        return;
    case QoXMLDataKind::DefEntity:
        // Just the first name counts. One that comes later, such as a notation name after NDATA,
        // finds the entity already named and changes nothing.
        if (state->declarationState == DeclEntityName)
        {
            state->declarationState = DeclEntityValue;
            // A parameter entity is named from its "%" on.
            if (state->literalStart != 0)
            {
                // In "<!ENTITY % pe" starting at 0, the "%" is at 9 and the name ends at 12, so
                // the stored name is "% pe". This keeps parameter entities apart from general
                // ones; literalStart is 0 for the latter.
                SetNameFromRange(current, state, state->literalStart, match.end);
                return;
            }
        }
        break;
    case QoXMLDataKind::DefNotation:
        state->declarationState = DeclNotationID;
        break;
    default:
        break;
    }

    if (current->GetParent() != nullptr && HasNoName(current))
    {
        SetNameFromRange(current, state, match.start, match.end);
    }
    else if (kind == QoXMLDataKind::DefElement)
    {
        // A name in a content model: a particle that is not entered.
        QoXMLDataDefElement* particle = initializer->CreateElementDecl(current->GetStore());
        UnlinkedNode guard{particle};
        SetNameFromRange(particle, state, match.start, match.end);
        SetRangeFromMatch(particle, state, match);
        // Mixed content such as "(#PCDATA|em)" lists bare names without particle events, so the
        // node is complete at once and is appended without becoming current.
        Append(guard.Release());
    }
}

void QoXMLScannerXMLDataBuilder::OnNmtoken(QoXMLScannerState* state, uint64_t* /*position*/)
{
    // A token outside an open attribute definition has nowhere to go and is ignored.
    if (state->suppressionDepth != 0 || openDefinition == nullptr)
        return;
    AddAttlistPiece(state, QoXMLDataDefAttlist::TypeValue, true, true, state->lastMatch.start,
                    state->lastMatch.end);
}

// ---- character data and references ----

void QoXMLScannerXMLDataBuilder::ExtendPendingText(QoXMLScannerState* state, bool blank)
{
    // The first piece sets the start; later ones only move the end. "a&amp;b" from position 10
    // comes as [10, 10], [11, 15] and [16, 16] and leaves one range [10, 16], with the reference
    // as written. This works because markup flushes the range before another run begins.
    if (state->pendingText.production == 0)
    {
        state->pendingText.start = state->lastMatch.start;
        pendingBlank = blank;
    }
    else
    {
        // One piece that is not blank makes the whole run count as text.
        pendingBlank = pendingBlank && blank;
    }
    state->pendingText.production = ProductionCharData;
    state->pendingText.end = state->lastMatch.end;
}

void QoXMLScannerXMLDataBuilder::OnCharData(QoXMLScannerState* state, uint64_t* /*position*/)
{
    // The scan of the run has just told whether it is white space only.
    ExtendPendingText(state, state->HasFlag(QoXMLScannerState::FlagWhitespaceOnly));
}

void QoXMLScannerXMLDataBuilder::OnReference(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    // References in attribute values and declarations belong to their raw text.
    switch (current->GetKind())
    {
    case QoXMLDataKind::Attribute:
    case QoXMLDataKind::DefAttlist:
    case QoXMLDataKind::DefEntity:
        return;
    default:
        // A reference as written starts with '&': the text is no longer blank.
        ExtendPendingText(state, false);
        break;
    }
}

// Turns the pending range into a node or into the current element's own text, or drops it. It does
// nothing when no text is pending, so handlers can call it before any markup.
void QoXMLScannerXMLDataBuilder::OnFlushCharData(QoXMLScannerState* state, bool beforeMarkup)
{
    if (state->pendingText.production == 0)
        return;
    const QoXMLScannerMatch text = state->pendingText;
    // Cleared before the returns below; a dropped blank run would otherwise join the next text.
    state->pendingText = QoXMLScannerMatch();

    const bool hasChildren = current->HasChildren();
    if (hasChildren)
    {
        const QoXMLDataChildList* children = current->GetChildListConst();
        const QoXMLData* last = children != nullptr ? children->Last()->node : nullptr;
        // Attributes stand in the same child list and do not count as content. Once a real child
        // precedes the text, the text stands next to markup even if the element ends right after
        // it.
        if (last != nullptr && !last->IsAttribute())
            beforeMarkup = true;
    }
    // With blank text dropped, "<a> <b/> </a>" loses both spaces: the first stands before markup,
    // the second after a child. "<a> </a>" keeps its space, as neither condition holds.
    if (beforeMarkup && dropBlankText && pendingBlank)
        return;
    // Requires a node without any children. In "<a x="1">t</a>" the attribute is already in the
    // list, so the text becomes a node of its own after it.
    if (!hasChildren && !beforeMarkup && current->IsElement())
    {
        // Simple content: the element's own text.
        SetTextFromRange(current, state, text.start, text.end);
        return;
    }
    QoXMLDataText* node = initializer->CreateText(current->GetStore());
    UnlinkedNode guard{node};
    SetTextFromRange(node, state, text.start, text.end);
    SetRangeFromMatch(node, state, text);
    Append(guard.Release());
}

// ---- element-type declarations ----

void QoXMLScannerXMLDataBuilder::OnElementDeclStart(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    Open(initializer->CreateElementDecl(current->GetStore()));
    state->declarationState = DeclElementName;
}

void QoXMLScannerXMLDataBuilder::OnContentSpecStart(QoXMLScannerState* state, uint64_t* position)
{
    if (state->suppressionDepth != 0)
        return;
    // Remembers where the specification starts, so that OnElementDeclEnd can still take it as raw
    // text if the model could not be read. The keywords EMPTY and ANY have no parts, hence the
    // state is complete for them at once.
    state->mark = *position;
    state->declarationState = state->CharAt(*position) == u'(' ? DeclContentGroup : DeclComplete;
}

void QoXMLScannerXMLDataBuilder::OnCpStart(QoXMLScannerState* state, uint64_t* position)
{
    if (state->suppressionDepth != 0)
        return;
    // A particle tried at white space or at a reference fails there; it gets no node.
    const char16_t c = state->CharAt(*position);
    if (c == u'#' || c == u'%' || IsSpace(c))
        return;
    // Made current, so that nested particles are added below it until OnCpEnd closes it.
    Open(initializer->CreateElementDecl(current->GetStore()));
}

void QoXMLScannerXMLDataBuilder::OnContentSpecEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    QoXMLDataDefElement* decl = AsElementDecl(current);
    if (decl == nullptr)
        return;
    // The first letter is enough to tell ANY from EMPTY. A specification that starts with '(' has
    // its type set by the handlers for mixed content, sequences and choices.
    const char16_t first = state->CharAt(state->lastMatch.start);
    if (first == u'A')
        decl->SetTypeCode(QoXMLDataDefElement::TypeAny);
    else if (first == u'E')
        decl->SetTypeCode(QoXMLDataDefElement::TypeEmpty);
}

void QoXMLScannerXMLDataBuilder::OnMixedEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    QoXMLDataDefElement* decl = AsElementDecl(current);
    // Only the starred form is marked as mixed. "(#PCDATA)" ends in ')' and is given no type here.
    if (decl != nullptr && state->CharAt(state->lastMatch.end) == u'*')
        decl->SetTypeCode(QoXMLDataDefElement::TypeMixed);
}

void QoXMLScannerXMLDataBuilder::OnSeqEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    // The type goes to whichever node stands for the group: the declaration itself for the
    // outermost one, otherwise the particle that OnCpStart opened. OnChoiceEnd does likewise.
    if (QoXMLDataDefElement* decl = AsElementDecl(current))
        decl->SetTypeCode(QoXMLDataDefElement::TypeSequence);
}

void QoXMLScannerXMLDataBuilder::OnChoiceEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    if (QoXMLDataDefElement* decl = AsElementDecl(current))
        decl->SetTypeCode(QoXMLDataDefElement::TypeChoice);
}

void QoXMLScannerXMLDataBuilder::OnCpEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    QoXMLDataDefElement* particle = AsElementDecl(current);
    if (particle == nullptr)
        return;
    particle->SetOccurrence(OccurrenceOf(state->CharAt(state->lastMatch.end)));
    // A group of one particle reads as a sequence; it is kept as a choice.
    if (particle->GetChildListConst()->Count() == 1 &&
        particle->GetEffectiveTypeCode(true) == QoXMLDataDefElement::TypeSequence)
        particle->SetTypeCode(QoXMLDataDefElement::TypeChoice);
    Close(state);
}

void QoXMLScannerXMLDataBuilder::OnChildrenEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    // The outermost group has no node of its own; its occurrence belongs to the declaration, which
    // therefore stays open until OnElementDeclEnd.
    if (QoXMLDataDefElement* decl = AsElementDecl(current))
        decl->SetOccurrence(OccurrenceOf(state->CharAt(state->lastMatch.end)));
    state->declarationState = DeclComplete;
}

void QoXMLScannerXMLDataBuilder::OnElementDeclEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    // Particles left open by a failed content model close with the declaration.
    while (current != result && AsElementDecl(current) != nullptr &&
           AsElementDecl(current->GetParent()) != nullptr)
        current = current->GetParent();
    // The loop above stops at the outermost element declaration, whose parent is of another kind,
    // so the text and range below go to the declaration and not to a particle.
    QoXMLDataDefElement* decl = AsElementDecl(current);
    if (decl != nullptr && state->HasFlag(QoXMLScannerState::FlagResynchronised))
    {
        state->ClearFlag(QoXMLScannerState::FlagResynchronised);
        // Particles read before the model failed must go, since the raw text now stands for the
        // whole specification.
        decl->DeleteAllChildren();
        // The content specification as written, without the ">" that closes the declaration.
        uint64_t first = state->mark;
        uint64_t last = state->lastMatch.end - 1;
        // With the mark at 12 and the ">" at 20, the range [12, 19] is trimmed. A ">" at or before
        // the mark, or nothing but white space between them, gives an empty text.
        if (state->lastMatch.end > state->mark && TrimRange(state, first, last))
            SetTextFromRange(decl, state, first, last);
        else
            decl->SetText(QoXMLData::EmptyText());
        decl->SetTypeCode(QoXMLDataDefElement::TypeText);
    }
    Close(state);
    state->declarationState = DeclOutside;
    AdvanceKeepFromMark(state);
}

// ---- attribute-list declarations ----

QoXMLData* QoXMLScannerXMLDataBuilder::AddAttlistPiece(QoXMLScannerState* state, int32_t typeCode,
                                                       bool withText, bool withRange, uint64_t first,
                                                       uint64_t last)
{
    // Pieces hang below the open attribute definition and not below the current node, which stays
    // at the declaration's first node. Without an open definition the piece is not created and
    // null is returned.
    if (openDefinition == nullptr || !openDefinition->CanHaveChildren())
        return nullptr;
    QoXMLDataDefAttlist* piece = initializer->CreateAttlistDecl(openDefinition->GetStore());
    UnlinkedNode guard{piece};
    piece->SetTypeCode(typeCode);
    if (withText)
        SetTextFromRange(piece, state, first, last);
    // Types that their code describes fully carry a range without a text, and the pieces that
    // introduce value lists carry neither.
    if (withRange)
        SetRange(piece, state, first, last);
    openDefinition->AppendChild(guard.Release());
    // Still a valid pointer after the release: the definition owns the piece now.
    return piece;
}

// Begins the definition of one attribute. For "<!ATTLIST e a CDATA #IMPLIED b ID #REQUIRED>" the
// declaration's node takes a with its type and default, and a sibling, also named e, takes b with
// its own.
void QoXMLScannerXMLDataBuilder::StartAttributeDefinition(QoXMLScannerState* state)
{
    const QoXMLScannerMatch& match = state->lastMatch;
    // RebuildAttlistDefinitions reads raw text from this point, so just the definition begun last
    // is taken anew.
    state->mark = match.start;
    if (openDefinition == nullptr)
    {
        openDefinition = current;
    }
    else
    {
        // The next definition of the same declaration: a sibling named like the first.
        QoXMLData* parent = current->GetParent();
        if (parent == nullptr || !parent->CanHaveChildren())
            return;
        QoXMLDataDefAttlist* definition = initializer->CreateAttlistDecl(parent->GetStore());
        UnlinkedNode guard{definition};
        definition->SetNamePointer(openDefinition->GetName());
        parent->AppendChild(guard.Release());
        openDefinition = definition;
    }
    AddAttlistPiece(state, QoXMLDataDefAttlist::TypeAttributeName, true, true, match.start, match.end);
}

void QoXMLScannerXMLDataBuilder::OnAttlistDeclStart(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    Open(initializer->CreateAttlistDecl(current->GetStore()));
    // Left from an earlier declaration, these values would send pieces to the wrong definition,
    // and a set literalStart would make OnDeclarationName ignore the names.
    openDefinition = nullptr;
    state->literalStart = 0;
    state->declarationState = DeclAttlistElement;
}

void QoXMLScannerXMLDataBuilder::OnEnumerationStart(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    // This piece states the kind of type only. The values follow it as further children of the
    // same definition, added by OnNmtoken.
    AddAttlistPiece(state, QoXMLDataDefAttlist::TypeEnumeration, false, false, 0, 0);
    state->declarationState = DeclAttributeValues;
}

void QoXMLScannerXMLDataBuilder::OnNotationTypeStart(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    AddAttlistPiece(state, QoXMLDataDefAttlist::TypeNOTATION, false, false, 0, 0);
    // While this is set, OnDeclarationName takes names as values and not as the start of another
    // attribute. OnEnumeratedTypeEnd clears it again.
    state->SetFlag(QoXMLScannerState::FlagNotationOpen);
    state->declarationState = DeclAttributeValues;
}

void QoXMLScannerXMLDataBuilder::OnEnumeratedTypeEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    state->ClearFlag(QoXMLScannerState::FlagNotationOpen);
    state->declarationState = DeclAttributeDefault;
}

void QoXMLScannerXMLDataBuilder::OnStringType(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    AddAttlistPiece(state, QoXMLDataDefAttlist::TypeCDATA, false, true, state->lastMatch.start,
                    state->lastMatch.end);
    state->declarationState = DeclAttributeDefault;
}

void QoXMLScannerXMLDataBuilder::OnTokenizedType(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    const QoXMLScannerMatch& match = state->lastMatch;
    const bool startsWithE = state->CharAt(match.start) == u'E';
    int32_t code = -1;
    // The length tells the keywords apart, except at 6 and 8 units, where ENTITY meets IDREFS and
    // ENTITIES meets NMTOKENS; there the first letter decides.
    switch (MatchLength(match.start, match.end))
    {
    case 2:
        code = QoXMLDataDefAttlist::TypeID;
        break;
    case 5:
        code = QoXMLDataDefAttlist::TypeIDREF;
        break;
    case 6:
        code = startsWithE ? QoXMLDataDefAttlist::TypeENTITY : QoXMLDataDefAttlist::TypeIDREFS;
        break;
    case 7:
        code = QoXMLDataDefAttlist::TypeNMTOKEN;
        break;
    case 8:
        code = startsWithE ? QoXMLDataDefAttlist::TypeENTITIES : QoXMLDataDefAttlist::TypeNMTOKENS;
        break;
    default:
        return;
    }
    AddAttlistPiece(state, code, false, true, match.start, match.end);
}

void QoXMLScannerXMLDataBuilder::OnDefaultDecl(QoXMLScannerState* state, uint64_t* position)
{
    if (state->suppressionDepth != 0)
        return;
    // Works from the position and not from the last match, so the ends below are counted from the
    // keywords: "#FIXED" has 6 units and ends at at + 5, "#IMPLIED" at at + 7 and "#REQUIRED" at
    // at + 8.
    const uint64_t at = *position;
    if (state->CharAt(at) != u'#')
    {
        // A literal default follows; OnAttValueEnd takes it from here.
        state->literalStart = at;
        return;
    }
    switch (state->CharAt(at + 1))
    {
    case u'F':
        AddAttlistPiece(state, QoXMLDataDefAttlist::TypeFixed, false, true, at, at + 5);
        break;
    case u'I':
        AddAttlistPiece(state, QoXMLDataDefAttlist::TypeImplied, false, true, at, at + 7);
        break;
    case u'R':
        AddAttlistPiece(state, QoXMLDataDefAttlist::TypeRequired, false, true, at, at + 8);
        break;
    default:
        break;
    }
}

void QoXMLScannerXMLDataBuilder::OnAttDefEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    state->declarationState = DeclAttributeName;
}

// Replaces the pieces of the definition begun last by what the splitter finds in its raw text.
// Earlier definitions of the same declaration keep what they have.
void QoXMLScannerXMLDataBuilder::RebuildAttlistDefinitions(QoXMLScannerState* state)
{
    QoXMLData* definition = openDefinition != nullptr ? openDefinition : current;
    definition->DeleteAllChildren();

    // The raw text from the definition begun last up to the ">" that ends the declaration.
    const uint64_t first = state->mark;
    const uint64_t end = state->lastMatch.end;
    std::u16string text;
    for (uint64_t p = first; p < end; ++p)
        text.push_back(state->CharAt(p));
    std::vector<QoXMLScannerAttlistPiece> pieces;
    QoXMLScannerError failure;
    // The start position is passed along so that the pieces come back with absolute positions,
    // which the buffer calls below need. A text that cannot be split ends the scan with the
    // splitter's error.
    if (!QoXMLScannerSplitAttlistText(text.data(), text.size(), first, pieces, failure))
        throw failure;

    definition->DeleteAllChildren();
    QoXMLData* target = definition;
    bool nameSeen = false;
    for (const QoXMLScannerAttlistPiece& piece : pieces)
    {
        // A literal belongs to the name before it. From the text a "1" b "2" the existing
        // definition receives a and "1", and a new sibling receives b and "2".
        if (!piece.literal && nameSeen)
        {
            // Every further name is a definition of its own, after the others of the declaration.
            QoXMLData* parent = target->GetParent();
            if (parent == nullptr || !parent->CanHaveChildren())
                break;
            QoXMLDataDefAttlist* next = initializer->CreateAttlistDecl(parent->GetStore());
            UnlinkedNode guard{next};
            next->SetNamePointer(definition->GetName());
            parent->AppendChild(guard.Release());
            target = next;
        }
        nameSeen = nameSeen || !piece.literal;
        QoXMLDataDefAttlist* node = initializer->CreateAttlistDecl(target->GetStore());
        UnlinkedNode guard{node};
        node->SetTypeCode(piece.literal ? QoXMLDataDefAttlist::TypeDefault
                                        : QoXMLDataDefAttlist::TypeAttributeName);
        // A piece's end is exclusive, so the length is the plain difference, while SetRange takes
        // the last unit and needs one less.
        initializer->SetTextFromBuffer(node, state->buffer, piece.first, piece.end - piece.first);
        SetRange(node, state, piece.first, piece.end - 1);
        target->AppendChild(guard.Release());
    }
    openDefinition = target;
}

void QoXMLScannerXMLDataBuilder::OnAttlistDeclEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    if (state->HasFlag(QoXMLScannerState::FlagResynchronised))
    {
        state->ClearFlag(QoXMLScannerState::FlagResynchronised);
        // Must precede the close: it falls back on the current node when no definition was begun,
        // and that has to be the declaration.
        RebuildAttlistDefinitions(state);
    }
    Close(state);
    AdvanceKeepFromMark(state);
}

// ---- entity and notation declarations ----

void QoXMLScannerXMLDataBuilder::OnEntityDeclStart(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    Open(initializer->CreateEntityDecl(current->GetStore()));
    state->declarationState = DeclEntityName;
    // Zero stands for a general entity; OnPEDeclStart sets the position if it turns out to be a
    // parameter entity.
    state->literalStart = 0;
    // This slot holds the range that becomes the entity's text. An empty match, with production 0,
    // makes SetDeclarationText set none, so a range from the previous entity must not stay.
    state->keptMatches[2] = QoXMLScannerMatch();
}

void QoXMLScannerXMLDataBuilder::OnPEDeclStart(QoXMLScannerState* state, uint64_t* position)
{
    if (state->suppressionDepth != 0)
        return;
    state->literalStart = *position;
}

void QoXMLScannerXMLDataBuilder::OnNotationDeclStart(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    Open(initializer->CreateNotationDecl(current->GetStore()));
    state->declarationState = DeclNotationName;
}

void QoXMLScannerXMLDataBuilder::OnExternalIDStart(QoXMLScannerState* state, uint64_t* position)
{
    if (state->suppressionDepth != 0)
        return;
    state->declarationKind = QoXMLScannerState::DeclNone;
    // The keyword is PUBLIC or SYSTEM, so its first letter decides which literal is expected next.
    const bool isPublic = state->CharAt(*position) == u'P';
    switch (current->GetKind())
    {
    case QoXMLDataKind::DefNotation:
        state->declarationState = isPublic ? DeclNotationPublic : DeclNotationSystem;
        // Starts as the single unit at the keyword. The literals, or references standing for them,
        // then move the end, so the text of the declaration begins with the keyword.
        state->keptMatches[0] = QoXMLScannerMatch{ProductionExternalID, *position, *position};
        break;
    case QoXMLDataKind::DefEntity:
        state->declarationState = isPublic ? DeclEntityPublic : DeclEntitySystem;
        state->keptMatches[2] = QoXMLScannerMatch{ProductionExternalID, *position, *position};
        break;
    default:
        break;
    }
}

void QoXMLScannerXMLDataBuilder::OnPubidLiteral(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    switch (current->GetKind())
    {
    case QoXMLDataKind::DefNotation:
        state->declarationState = DeclNotationSystem;
        state->keptMatches[0].end = state->lastMatch.end;
        break;
    case QoXMLDataKind::DefEntity:
        state->declarationState = DeclEntitySystem;
        state->keptMatches[2].end = state->lastMatch.end;
        break;
    default:
        // For an identifier outside entities and notations, the slot starts at the public literal.
        // Its production number later tells OnExternalID that the keyword was PUBLIC.
        state->keptMatches[0] = state->lastMatch;
        break;
    }
}

void QoXMLScannerXMLDataBuilder::OnSystemLiteral(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    switch (current->GetKind())
    {
    case QoXMLDataKind::DefNotation:
        state->declarationState = DeclComplete;
        break;
    case QoXMLDataKind::DefEntity:
        state->declarationState =
            state->declarationKind == QoXMLScannerState::DeclGeneralEntity ? DeclEntityNData : DeclComplete;
        break;
    default:
        // After a public literal just the end moves, so that the range runs over both literals and
        // still carries the public production. Without one, the system literal itself begins the
        // range.
        if (state->keptMatches[0].production != ProductionPubidLiteral)
        {
            state->keptMatches[0].production = state->lastMatch.production;
            state->keptMatches[0].start = state->lastMatch.start;
        }
        state->keptMatches[0].end = state->lastMatch.end;
        break;
    }
}

void QoXMLScannerXMLDataBuilder::OnExternalID(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    switch (current->GetKind())
    {
    case QoXMLDataKind::DefEntity:
        // The complete match replaces the range put together piece by piece, so the entity's text
        // holds the keyword and the literals as written.
        state->keptMatches[2] = state->lastMatch;
        break;
    case QoXMLDataKind::DefNotation:
        state->keptMatches[0].end = state->lastMatch.end;
        state->declarationState = DeclComplete;
        break;
    default:
    {
        QoXMLScannerMatch& kept = state->keptMatches[0];
        const char16_t* keyword = nullptr;
        if (kept.production == ProductionSystemLiteral)
            keyword = u"SYSTEM";
        else if (kept.production == ProductionPubidLiteral)
            keyword = u"PUBLIC";
        // Here the identifier becomes a child node of its own. PUBLIC "p" "s" gives a node named
        // PUBLIC whose text is "p" "s", quotes included. When no literal was kept, the node has a
        // range but neither name nor text.
        QoXMLDataDefExternalID* id = initializer->CreateExternalID(current->GetStore());
        UnlinkedNode guard{id};
        if (keyword != nullptr)
        {
            id->SetName(keyword);
            SetTextFromRange(id, state, kept.start, kept.end);
        }
        SetRangeFromMatch(id, state, state->lastMatch);
        Append(guard.Release());
        // Emptied so that the next identifier is not taken for PUBLIC because of an old public
        // literal.
        kept = QoXMLScannerMatch();
        break;
    }
    }
}

void QoXMLScannerXMLDataBuilder::OnEntityValue(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    state->keptMatches[2] = state->lastMatch;
    state->declarationState = DeclComplete;
}

void QoXMLScannerXMLDataBuilder::OnNDataDecl(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    // The notation name joins the identifier: SYSTEM "x" NDATA gif is kept as one text.
    state->keptMatches[2].end = state->lastMatch.end;
}

// Gives the current declaration its text from the kept range. It must run before Close, while the
// declaration is current and the last match ends at its ">".
void QoXMLScannerXMLDataBuilder::SetDeclarationText(QoXMLScannerState* state, const QoXMLScannerMatch& kept)
{
    uint64_t first = kept.start;
    uint64_t last = kept.end;
    if (state->HasFlag(QoXMLScannerState::FlagResynchronised))
    {
        // Cleared even when no text can be set, so that the next declaration is not treated as
        // skipped.
        state->ClearFlag(QoXMLScannerState::FlagResynchronised);
        // What the skip passed over belongs to the declaration too: everything up to its ">".
        if (kept.production != 0 && state->lastMatch.end > first)
            last = state->lastMatch.end - 1;
        if (kept.production == 0 || !TrimRange(state, first, last))
            return;
    }
    if (kept.production != 0)
        SetTextFromRange(current, state, first, last);
}

void QoXMLScannerXMLDataBuilder::OnEntityDeclEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    if (current->GetKind() == QoXMLDataKind::DefEntity)
        SetDeclarationText(state, state->keptMatches[2]);
    Close(state);
    AdvanceKeepFromMark(state);
}

void QoXMLScannerXMLDataBuilder::OnNotationDeclEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    if (current->GetKind() == QoXMLDataKind::DefNotation)
        SetDeclarationText(state, state->keptMatches[0]);
    Close(state);
    AdvanceKeepFromMark(state);
}

// ---- conditional sections and parameter-entity references ----

void QoXMLScannerXMLDataBuilder::OnIncludeSectStart(QoXMLScannerState* state, uint64_t* /*position*/)
{
    // The whole section stays one raw text: nothing inside it is acted on.
    if (++state->suppressionDepth == 1)
        Open(initializer->CreateText(current->GetStore()));
}

// Sections can be nested. An inner one only lowers the depth; the outermost takes its whole match
// as text, and that match includes the inner sections with their markup.
void QoXMLScannerXMLDataBuilder::OnIncludeSectEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth == 0)
        return;
    if (--state->suppressionDepth != 0)
        return;
    if (current->GetKind() == QoXMLDataKind::Text)
    {
        SetTextFromRange(current, state, state->lastMatch.start, state->lastMatch.end);
        Close(state);
    }
    AdvanceKeepFromMark(state);
}

void QoXMLScannerXMLDataBuilder::OnIgnoreSectStart(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    // Counted apart from suppressionDepth. While it is above 0, OnPEReference does nothing, so a
    // reference inside the section adds no node.
    ++state->ignoreDepth;
    Open(initializer->CreateText(current->GetStore()));
}

void QoXMLScannerXMLDataBuilder::OnIgnoreSectEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0)
        return;
    if (current->GetKind() == QoXMLDataKind::Text)
    {
        SetTextFromRange(current, state, state->lastMatch.start, state->lastMatch.end);
        Close(state);
    }
    if (state->ignoreDepth > 0)
        --state->ignoreDepth;
}

void QoXMLScannerXMLDataBuilder::OnPEReference(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (state->suppressionDepth != 0 || state->ignoreDepth != 0)
        return;
    const QoXMLScannerMatch reference = state->lastMatch;

    // Without this flag the reference stands between declarations or within an entity's value. In
    // an entity it adds no node, as OnEntityValue keeps the whole value.
    if (!state->HasFlag(QoXMLScannerState::FlagPETrying))
    {
        // Between declarations: kept as written.
        if (current->GetKind() == QoXMLDataKind::DefEntity)
            return;
        QoXMLDataText* text = initializer->CreateText(current->GetStore());
        UnlinkedNode guard{text};
        SetTextFromRange(text, state, reference.start, reference.end);
        SetRangeFromMatch(text, state, reference);
        Append(guard.Release());
        return;
    }

    // Inside a declaration: the reference stands for the part the declaration expects next.
    switch (state->declarationState)
    {
    // The reference as written, such as "%n;", becomes the node's name, and the declaration goes
    // on as if a name had been read.
    case DeclElementName:
    case DeclAttlistElement:
        SetNameFromRange(current, state, reference.start, reference.end);
        state->declarationState =
            state->declarationState == DeclElementName ? DeclContentSpec : DeclAttributeName;
        state->mark = reference.end + 1;
        break;
    case DeclContentSpec:
        if (QoXMLDataDefElement* decl = AsElementDecl(current))
        {
            decl->SetTypeCode(QoXMLDataDefElement::TypeText);
            SetTextFromRange(decl, state, reference.start, reference.end);
        }
        // If more follows the reference, the state is already complete, and another reference asks
        // for the raw text. OnElementDeclEnd then starts from this mark and so includes the first
        // reference.
        state->mark = reference.start;
        state->declarationState = DeclComplete;
        break;
    case DeclContentGroup:
        if (AsElementDecl(current) != nullptr)
        {
            QoXMLDataDefElement* particle = initializer->CreateElementDecl(current->GetStore());
            UnlinkedNode guard{particle};
            SetNameFromRange(particle, state, reference.start, reference.end);
            SetRangeFromMatch(particle, state, reference);
            Append(guard.Release());
        }
        break;
    case DeclAttributeName:
        // The last match is still the reference, so it is recorded as the attribute's name piece
        // and the mark is set to its start.
        if (AsAttlistDecl(current) != nullptr)
            StartAttributeDefinition(state);
        state->declarationState = DeclAttributeType;
        break;
    case DeclAttributeType:
        AddAttlistPiece(state, QoXMLDataDefAttlist::TypeKeptAsText, true, true, reference.start,
                        reference.end);
        state->declarationState = DeclAttributeDefault;
        break;
    case DeclAttributeValues:
        AddAttlistPiece(state, QoXMLDataDefAttlist::TypeValue, true, true, reference.start, reference.end);
        break;
    case DeclNotationName:
        SetNameFromRange(current, state, reference.start, reference.end);
        state->declarationState = DeclNotationID;
        break;
    case DeclNotationID:
        state->keptMatches[0] = QoXMLScannerMatch{reference.production, reference.start, reference.end};
        state->declarationState = DeclComplete;
        break;
    // The kept range already starts at the keyword, so moving its end takes the reference into the
    // notation's text.
    case DeclNotationPublic:
    case DeclNotationSystem:
        state->keptMatches[0].end = reference.end;
        state->declarationState = DeclComplete;
        break;
    case DeclEntityName:
    {
        // For a parameter entity the name begins at the remembered "%", as it does for an ordinary
        // name in OnDeclarationName.
        const uint64_t first = state->literalStart != 0 ? state->literalStart : reference.start;
        SetNameFromRange(current, state, first, reference.end);
        state->declarationState = DeclEntityValue;
        // The value starts after the name; what follows extends it.
        state->keptMatches[2] = QoXMLScannerMatch{reference.production, reference.end + 1, reference.end};
        break;
    }
    case DeclEntityValue:
        state->keptMatches[2] = QoXMLScannerMatch{reference.production, reference.start, reference.end};
        state->declarationState = DeclComplete;
        break;
    // The reference stands for the public literal alone, so the system literal is still expected.
    // The kept end is moved by whatever comes next.
    case DeclEntityPublic:
        state->declarationState = DeclEntitySystem;
        break;
    case DeclEntitySystem:
        state->keptMatches[2].end = reference.end;
        state->declarationState =
            state->declarationKind == QoXMLScannerState::DeclGeneralEntity ? DeclEntityNData : DeclComplete;
        break;
    case DeclEntityNData:
    case DeclEntityNData + 1:
        state->keptMatches[2].end = reference.end;
        state->declarationState = DeclComplete;
        break;
    // The flag is read when the declaration ends: OnElementDeclEnd, OnAttlistDeclEnd or
    // SetDeclarationText then goes back to the raw text up to the ">", which contains this
    // reference.
    case DeclAttributeDefault:
    case DeclAttributeDefault + 1:
    case DeclComplete:
        // Nothing can take the reference here: the declaration is kept as its text.
        state->SetFlag(QoXMLScannerState::FlagResynchronised);
        break;
    default:
        break;
    }
}
