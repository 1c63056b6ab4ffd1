/*
 * Implements a document tree that reads its input while it is being walked. The first question
 * about an element's content scans its first child. When the walk leaves a child, LeaveChild
 * deletes it and puts the next one in the same list entry, so siblings already visited are gone.
 * The nodes share the document's single scan position, depth and stack of open names, so reading
 * goes forward in document order and a child left early has the rest of its content skipped. Going
 * back is possible through RestartAt, which rebuilds that shared state from an element. Open must
 * succeed before anything is walked.
 */
#include "Libs/QoXMLScanner/src/QoXMLScannerPullXMLData.h"

#include <cstddef>
#include <new>
#include <string>
#include <type_traits>

#include "Libs/QoXMLScanner/generated/QoXMLScanner_document.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_pull_document.h"
#include "Libs/QoXMLScanner/src/QoXMLScannerPullBuilders.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"

namespace QoXMLScannerPullDetail
{
constexpr const char16_t* unit = u"Libs/QoXMLScanner/src/QoXMLScannerPullXMLData";

// The slot is the address of the node field inside a list entry, so subtracting that field's
// offset gives the entry. A slot from anywhere else would give a meaningless pointer.
QoXMLDataChildPos EntryOfSlot(QoXMLData** slot)
{
    return reinterpret_cast<QoXMLDataChildPos>(reinterpret_cast<char*>(slot) -
                                               offsetof(QoXMLDataChildEntry, node));
}

// Takes an entry out of the list but keeps it allocated, with its links aimed at the follower, so
// that a walk still standing on it can step on. An owner holds one parked entry at a time: the one
// before it is freed here.
void Park(QoXMLDataChildList& list, QoXMLDataChildPos entry, QoXMLDataChildPos& parked)
{
    // The follower is read before Unlink, while the entry's links are still those of the list.
    const QoXMLDataChildPos after = entry->next;
    list.Unlink(entry);
    entry->node = nullptr;
    entry->next = after;
    entry->prev = after;
    if (parked != nullptr)
        QoXMLDataChildList::FreeEntry(parked);
    parked = entry;
}

QoString RangeText(QoXMLScannerState* state, uint64_t first, uint64_t last)
{
    // Adding to last instead of subtracting from first keeps the test right for an empty range at
    // 0, where last has wrapped round and last + 1 is 0 again.
    if (last + 1 <= first)
        return QoString();
    // Most ranges lie in the current window: one copy straight from it.
    const QoFrameBufferImpl<char16_t>* buffer = state->buffer.GetPointer();
    if (buffer != nullptr && buffer->window != nullptr && first >= buffer->windowStart &&
        last < buffer->windowEnd)
        return QoString(buffer->window + (first - buffer->windowStart),
                        static_cast<long long>(last + 1 - first));
    // A range that is not wholly in the window is collected through CharAt, one unit at a time.
    std::u16string units(static_cast<size_t>(last + 1 - first), u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = state->CharAt(first + i);
    return QoString(units.data(), static_cast<long long>(units.size()));
}

// Works as RangeText does, but fills a string the caller already has.
void AssignRange(QoXMLScannerState* state, uint64_t first, uint64_t last, QoString& out)
{
    if (last + 1 <= first)
    {
        out.Assign(u"", 0);
        return;
    }
    const QoFrameBufferImpl<char16_t>* buffer = state->buffer.GetPointer();
    if (buffer != nullptr && buffer->window != nullptr && first >= buffer->windowStart &&
        last < buffer->windowEnd)
    {
        out.Assign(buffer->window + (first - buffer->windowStart), static_cast<long long>(last + 1 - first));
        return;
    }
    std::u16string units(static_cast<size_t>(last + 1 - first), u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = state->CharAt(first + i);
    out.Assign(units.data(), static_cast<long long>(units.size()));
}

void MakeReadableFrom(QoFrameBufferCachedImpl<char16_t>* buffer, uint64_t position)
{
    if (buffer->IsPassThrough())
        return;
    const uint64_t held = buffer->GetHistoryLength();
    // What can still be read is the window plus the history before it. A window at 8192 with 4096
    // units of history reaches back to 4096: position 5000 needs just the mark, while position
    // 1000 makes the source start again. A history longer than the window's start is clamped to 0.
    const uint64_t readableFrom = buffer->windowStart >= held ? buffer->windowStart - held : 0;
    if (position >= readableFrom)
    {
        buffer->SetKeepFromMark(position);
        return;
    }
    // The units were dropped: read the source again rather than take them for the end of the input.
    buffer->Restart();
    buffer->SetKeepFromMark(position);
    buffer->Load(position);
}
} // namespace QoXMLScannerPullDetail

// ---- elements ----

QoXMLScannerPullXMLDataElement::QoXMLScannerPullXMLDataElement(QoXMLScannerPullXMLDataXMLDocStruct* document,
                                                               int64_t number)
    : QoXMLDataElement(document->GetStore()), QoXMLScannerPullXMLDataHelper(document), number(number)
{
}

QoXMLScannerPullXMLDataElement::~QoXMLScannerPullXMLDataElement()
{
    // Neither the child read ahead nor the parked entry is in the child list, so both have to be
    // released here.
    if (pending != nullptr)
        pending->DeleteSelf();
    if (parked != nullptr)
        QoXMLDataChildList::FreeEntry(parked);
}

void QoXMLScannerPullXMLDataElement::SetOwnName(QoString text)
{
    ownName = std::move(text);
    // The node keeps a pointer into ownName, so the string is stored first and must not change
    // without the pointer being set again.
    SetNamePointer(ownName.c_str());
}

void QoXMLScannerPullXMLDataElement::AssignName(QoXMLScannerState* state, uint64_t first, uint64_t last)
{
    const QoFrameBufferImpl<char16_t>* buffer = state->buffer.GetPointer();
    if (last + 1 > first && buffer != nullptr && buffer->window != nullptr && first >= buffer->windowStart &&
        last < buffer->windowEnd)
    {
        const std::u16string_view name(buffer->window + (first - buffer->windowStart),
                                       static_cast<size_t>(last + 1 - first));
        // A name in the window is looked up in the document's table, so repeated names share one
        // copy. When the table is full, or the name crosses the window's edge, the element gets a
        // copy of its own.
        if (const char16_t* shared = document->SharedName(name))
        {
            SetNamePointer(shared);
            return;
        }
    }
    SetOwnName(QoXMLScannerPullDetail::RangeText(state, first, last));
}

void QoXMLScannerPullXMLDataElement::CompleteStartTag(uint64_t start, uint32_t newDepth, bool empty)
{
    contentStart = start;
    depth = newDepth;
    emptyTag = empty;
    // An empty tag counts as scanned from the start. Otherwise EnsureScanned would read what
    // follows the tag and take it for this element's content.
    childrenScanned = empty;
}

bool QoXMLScannerPullXMLDataElement::IsContentFinished() const
{
    // An element at depth 2 is finished once its end tag has brought the document back to depth 1.
    // An empty tag never raised the depth, so its flag is tested first.
    return emptyTag || document->GetDepth() < depth;
}

uint32_t QoXMLScannerPullXMLDataElement::GetScannedCount(int32_t kind) const
{
    return kind >= 0 && kind < 16 ? counters[kind] : 0;
}

void QoXMLScannerPullXMLDataElement::EnsureScanned() const
{
    if (childrenScanned)
        return;
    auto* self = const_cast<QoXMLScannerPullXMLDataElement*>(this);
    // Set before the scan, so that questions put to the element meanwhile do not start a second
    // one. It stays set if the step throws.
    self->childrenScanned = true;
    bool endSeen = false;
    QoString blank;
    QoXMLData* first = document->ScanStep(false, endSeen, &blank);
    if (first == nullptr)
    {
        // Content of white space only is kept as the fully scanned tree keeps it.
        if (endSeen && !blank.IsEmpty())
            self->SetSimpleContent(blank);
        return;
    }
    // One more step is needed to tell simple content from mixed content. In <a>hi</a> the second
    // step meets the end tag, and hi becomes the element's own text. In <a>hi<b/></a> it returns
    // b, which has been read too early to be listed and waits in pending until the walk leaves the
    // text.
    if (first->GetKind() == QoXMLDataKind::Text)
    {
        // Text alone is simple content: the element's own text, no child.
        bool end = false;
        QoXMLData* second;
        try
        {
            second = document->ScanStep(false, end, nullptr);
        }
        catch (...)
        {
            // The text node is not in any list yet, so it would be lost if the error passed
            // through without this.
            first->DeleteSelf();
            throw;
        }
        if (second == nullptr && end)
        {
            // The text is copied before the node that holds it is deleted.
            self->SetSimpleContent(QoString(first->GetText()));
            first->DeleteSelf();
            return;
        }
        if (second != nullptr)
            second->SetParent(self);
        self->pending = second;
    }
    self->AppendChild(first);
}

void QoXMLScannerPullXMLDataElement::SetSimpleContent(const QoString& text)
{
    // As in a fully scanned tree: the element's own text unless attributes stand in its list.
    if (QoXMLDataElement::HasChildren())
    {
        auto* node = new QoXMLScannerPullXMLDataText(document);
        node->SetOwnText(text);
        AppendChild(node);
        return;
    }
    ownText = text;
    SetTextPointer(ownText.c_str());
}

// This and the accessors that follow load the beginning of the content first, then let the base
// class answer from the list. Calling the base version directly is the way to look at an element
// without reading input.
bool QoXMLScannerPullXMLDataElement::HasChildren() const
{
    EnsureScanned();
    return QoXMLDataElement::HasChildren();
}

const char16_t* QoXMLScannerPullXMLDataElement::GetText() const
{
    EnsureScanned();
    return QoXMLDataElement::GetText();
}

bool QoXMLScannerPullXMLDataElement::HasText() const
{
    EnsureScanned();
    return QoXMLDataElement::HasText();
}

bool QoXMLScannerPullXMLDataElement::HasContent() const
{
    EnsureScanned();
    return QoXMLDataElement::HasContent();
}

QoXMLDataChildPos QoXMLScannerPullXMLDataElement::BeginChildren() const
{
    EnsureScanned();
    return QoXMLDataElement::BeginChildren();
}

QoXMLDataKindIterator QoXMLScannerPullXMLDataElement::BeginChildrenOfKind(int32_t kind) const
{
    EnsureScanned();
    // The attributes stand before the content: looking for one must not read the content away.
    if (kind == QoXMLDataKind::Attribute)
        return QoXMLDataKindIterator{BeginChildren(), FirstNonAttributeChild(), kind};
    return QoXMLDataElement::BeginChildrenOfKind(kind);
}

long long QoXMLScannerPullXMLDataElement::CountChildrenOfKind(int32_t kind) const
{
    EnsureScanned();
    return QoXMLDataElement::CountChildrenOfKind(kind);
}

bool QoXMLScannerPullXMLDataElement::ReleaseAfterVisit(QoXMLData** slot)
{
    return document->LeaveChild(this, slot);
}

// The attributes stay, since they belong to the start tag and are not scanned again with the
// content. The child read ahead goes too, or it would turn up later as a child of content that no
// longer exists.
void QoXMLScannerPullXMLDataElement::DropContent()
{
    if (pending != nullptr)
    {
        pending->DeleteSelf();
        pending = nullptr;
    }
    QoXMLDataChildList& list = *GetChildList();
    for (QoXMLDataChildPos pos = list.Begin(); pos != list.End();)
    {
        // Read before the entry is freed, as the loop goes on from it.
        const QoXMLDataChildPos next = pos->next;
        if (pos->node != nullptr && !pos->node->IsAttribute())
        {
            QoXMLData* node = pos->node;
            list.Unlink(pos);
            QoXMLDataChildList::FreeEntry(pos);
            node->DeleteSelf();
        }
        pos = next;
    }
}

void QoXMLScannerPullXMLDataElement::ParkEntry(QoXMLDataChildPos entry)
{
    QoXMLScannerPullDetail::Park(*GetChildList(), entry, parked);
}

void QoXMLScannerPullXMLDataElement::AttachScanContext(void* /*validationContext*/)
{
    // The argument is not used: the context told about the restart is the one the document holds.
    document->RestartAt(this);
}

void QoXMLScannerPullXMLDataElement::UnloadScannedContent()
{
    // Reads on to the element's end tag, which leaves the input ready for whatever follows the
    // element.
    document->SkipContentOf(this);
}

void QoXMLScannerPullXMLDataElement::CountScannedChild(const QoXMLData* child)
{
    const int32_t kind = child->GetKind();
    if (kind >= 0 && kind < 16)
        ++counters[kind];
}

bool QoXMLScannerPullXMLDataElement::GetScannedLocation(long long& index) const
{
    const QoXMLData* owner = GetParent();
    // Earlier siblings are no longer in the list, so the index comes from the owner's counters,
    // which grow as children are left. The third element child finds two counted and gets index 2.
    // With an owner that is not part of a pull document there is no such count.
    if (const auto* element = dynamic_cast<const QoXMLScannerPullXMLDataElement*>(owner))
        index = element->GetScannedCount(GetKind());
    else if (const auto* doc = dynamic_cast<const QoXMLScannerPullXMLDataXMLDocStruct*>(owner))
        index = doc->GetScannedCount(GetKind());
    else
        return false;
    return true;
}

QoXMLData* QoXMLScannerPullXMLDataElement::Clone(bool dropViewState) const
{
    // An ordinary element: the names and texts move into the store, the children loaded now come along.
    QoXMLData* copy = QoXMLDataElement::Clone(dropViewState);
    copy->SetNameN(GetName(), TextLength(GetName()));
    copy->SetTextN(GetText(), TextLength(GetText()));
    return copy;
}

const char16_t* QoXMLScannerPullXMLDataElement::GetValue()
{
    const char16_t* text = GetText();
    if (!valueKnown && text != nullptr && *text != 0)
    {
        // Simple content begins right after the start tag, so an expansion error can be placed in
        // the input by counting from there.
        writtenAt = contentStart;
        if (document->ExpandValue(text, *this, false))
            SetValuePointer(ownValue.c_str());
    }
    const char16_t* expanded = GetCachedValue();
    return expanded != nullptr ? expanded : text;
}

const char16_t* QoXMLScannerPullXMLDataAttr::GetValue()
{
    // The document is reached through the parent, so an attribute without a pull element above it
    // is not expanded here.
    if (!valueKnown)
        if (auto* element = dynamic_cast<QoXMLScannerPullXMLDataElement*>(GetParent()))
            if (element->GetPullDocument()->ExpandValue(GetText(), *this, true))
                SetValuePointer(ownValue.c_str());
    return QoXMLDataAttr::GetValue();
}

// Unlike other nodes the root stays in the tree after its visit. Leaving it finishes its content
// and fetches the first item behind it; later items then replace one another through LeaveChild.
// The result is true because the slot still holds the root and the walk has to move on.
bool QoXMLScannerPullXMLDataRootElement::ReleaseAfterVisit(QoXMLData** slot)
{
    if (GetParent() != document || *slot != this)
        return true;
    // The items after the root can be read only at depth 0, so the root's end tag has to be passed
    // first.
    if (!IsContentFinished())
        document->SkipContentOf(this);
    const QoXMLDataChildPos entry = QoXMLScannerPullDetail::EntryOfSlot(slot);
    // A walk that stopped among the items after the root left them in place.
    if (!document->IsEnd(entry->next))
        return true;
    document->CountScannedChild(this);
    bool endSeen = false;
    if (QoXMLData* next = document->ScanStep(true, endSeen, nullptr))
        document->InsertChild(entry->next, next);
    return true;
}

template <class Base> bool QoXMLScannerPullXMLDataLeaf<Base>::ReleaseAfterVisit(QoXMLData** slot)
{
    return document->LeaveChild(this, slot);
}

template <class Base> const char16_t* QoXMLScannerPullXMLDataLeaf<Base>::GetValue()
{
    // Character data is the one leaf kind with references to expand; XML takes comments, CDATA
    // sections and processing instructions as written.
    if constexpr (std::is_same_v<Base, QoXMLDataText>)
    {
        if (!this->valueKnown && document->ExpandValue(this->GetText(), *this, false))
            this->SetValuePointer(this->ownValue.c_str());
    }
    return Base::GetValue();
}

// The member bodies are defined in this source file, so the four leaf kinds are instantiated here
// for other units to link against.
template class QoXMLScannerPullXMLDataLeaf<QoXMLDataText>;
template class QoXMLScannerPullXMLDataLeaf<QoXMLDataComment>;
template class QoXMLScannerPullXMLDataLeaf<QoXMLDataCData>;
template class QoXMLScannerPullXMLDataLeaf<QoXMLDataPI>;

// ---- the document ----

QoXMLScannerPullXMLDataXMLDocStruct::QoXMLScannerPullXMLDataXMLDocStruct(const QoTextFrameBuffer& source,
                                                                         bool placeholderText)
    : placeholderText(placeholderText)
{
    source->First();
    input = QoRefHandle<QoFrameBufferCachedImpl<char16_t>>(
        new QoFrameBufferCachedImpl<char16_t>(source.GetPointer()));
    inputText = QoTextFrameBuffer(input.GetPointer());
    // Input is kept from the very beginning while the prolog is read, because ExpandRootAttributes
    // may read the text again from 0 to place an error.
    input->SetKeepFromMark(0);
}

QoXMLScannerPullXMLDataXMLDocStruct::~QoXMLScannerPullXMLDataXMLDocStruct()
{
    if (parked != nullptr)
        QoXMLDataChildList::FreeEntry(parked);
}

bool QoXMLScannerPullXMLDataXMLDocStruct::Open(QoXMLScannerError& error)
{
    QoXMLScannerPullPrologXMLDataBuilder builder(this);
    QoXMLScannerState prolog;
    // The relaxed name characters, as in the steps that follow: a document whose names only the
    // later editions allow opens as well.
    prolog.Init(QoTextFrameBuffer(input.GetPointer()), &builder);
    uint64_t position = 0;
    try
    {
        QoXMLScanner_document(&position, &prolog);
    }
    catch (const QoXMLScannerError& thrown)
    {
        builder.TakeResult();
        // Success arrives as an exception: the prolog builder throws KindPullSuspended at the end
        // of the root's start tag. Other kinds are genuine errors and go back to the caller.
        if (thrown.kind != QoXMLScannerError::KindPullSuspended)
        {
            error = thrown;
            return false;
        }
        resume = builder.GetContentStart();
        if (!ExpandRootAttributes(&prolog, error))
            return false;
        // The prolog is given up only after the root's attributes are expanded, since that step
        // may still need its text.
        input->SetKeepFromMark(resume);
        return true;
    }
    // The document production ended without reaching a root element's start tag.
    builder.TakeResult();
    error = prolog.failure;
    if (error.kind == QoXMLScannerError::KindNone)
        error.kind = QoXMLScannerError::KindSyntax;
    if (error.position == QoXMLScannerError::NoPosition)
        error.position = resume;
    error.SetCharacterFromBuffer(QoTextFrameBuffer(input.GetPointer()));
    return false;
}

bool QoXMLScannerPullXMLDataXMLDocStruct::ExpandRootAttributes(QoXMLScannerState* prolog,
                                                               QoXMLScannerError& error)
{
    // The root's attributes are the prolog builder's ordinary nodes: their values are set now, while
    // the start tag can still be read for the place of an error.
    QoXMLDataChildList* list = root != nullptr ? root->GetChildList() : nullptr;
    if (list == nullptr)
        return true;
    for (QoXMLDataChildPos pos = list->Begin(); pos != list->End(); pos = pos->next)
    {
        auto* attr = dynamic_cast<QoXMLDataAttr*>(pos->node);
        if (attr == nullptr)
            continue;
        // These attributes have no string of their own to hold an expanded value. A temporary one
        // receives it, and the store's copy outlives the loop.
        QoXMLScannerPullXMLDataValue value;
        try
        {
            if (ExpandValue(attr->GetText(), value, true))
                attr->SetValuePointer(
                    GetStore()->InternOrCopyText(value.ownValue.c_str(), value.ownValue.GetLength()));
        }
        catch (const QoXMLScannerError& thrown)
        {
            error = thrown;
            // The value as written stands last in the start tag that ends the prolog.
            const QoString tag = QoXMLScannerPullDetail::RangeText(prolog, 0, resume - 1);
            const std::u16string_view read(tag.c_str(), static_cast<size_t>(tag.GetLength()));
            // The position in the error counts from the start of the value, so the value's place
            // in the input is added. A value found at 20 with the failing reference at offset 1
            // gives 21.
            const size_t at = read.rfind(std::u16string_view(attr->GetText()));
            if (at != std::u16string_view::npos)
                error.position += at;
            return false;
        }
    }
    return true;
}

// Does not return; ScanStep relies on that and uses the position after the call as that of a
// successful match.
void QoXMLScannerPullXMLDataXMLDocStruct::ThrowStepFailure(bool afterRoot)
{
    QoXMLScannerError error = state.failure;
    if (error.kind == QoXMLScannerError::KindNone)
        error.kind = QoXMLScannerError::KindSyntax;
    if (error.position == QoXMLScannerError::NoPosition)
        error.position = resume;
    if (error.production == 97 || error.production == 98)
        error.production = 33; // content
    else if (error.production == 105)
        error.production = 76; // Misc
    (void)afterRoot;
    error.SetCharacterFromBuffer(QoTextFrameBuffer(input.GetPointer()));
    throw error;
}

// Returns the next child, which the caller then owns, or null when an end tag closed the innermost
// element or, after the root, when nothing more can be read. The loop is for steps that make no
// child: in <a> </a> the first pass notes the white space and the second meets the end tag.
QoXMLData* QoXMLScannerPullXMLDataXMLDocStruct::ScanStep(bool afterRoot, bool& endTagSeen,
                                                         QoString* blankText)
{
    endTagSeen = false;
    for (;;)
    {
        QoXMLScannerPullChildrenXMLDataBuilder& builder = stepBuilder;
        builder.Reset();
        state.Restart(inputText, &builder);
        state.SetFlag(QoXMLScannerState::FlagEvents);
        // Behind the root, a zero unit at the scan position is the end of the input, which is not
        // an error there.
        if (afterRoot && (depth != 0 || state.CharAt(resume) == 0))
            return nullptr;
        uint64_t position = resume;
        const bool matched = afterRoot ? QoXMLScanner_pull_document_final(&position, &state)
                                       : QoXMLScanner_pull_document_element(&position, &state);
        if (!matched)
            ThrowStepFailure(afterRoot);
        // The position moves only after a match, so a step that fails leaves it where the step
        // began.
        resume = position;
        input->SetKeepFromMark(resume);
        if (builder.EndTagSeen())
        {
            // The end tag must carry the innermost open name. For <a><b></a> that is b, so the tag
            // is refused with both names in the error.
            if (openCount == 0 || !builder.EndTagNameIs(&state, openNames[openCount - 1]))
            {
                const QoString name = builder.GetEndTagName(&state);
                const uint64_t tagStart = state.lastMatch.start;
                // Two units past the tag's start is where its name begins, behind the opening </.
                throw QoXMLScannerError(QoXMLScannerPullDetail::unit, 149, tagStart + 2, 0,
                                        QoXMLScannerError::KindTagMismatch, name.c_str(),
                                        openCount == 0 ? u"" : openNames[openCount - 1].c_str());
            }
            // The stack shrinks by its count alone. The string stays behind for EnterElement to
            // fill again.
            --openCount;
            --depth;
            endTagSeen = true;
            return nullptr;
        }
        if (QoXMLData* child = builder.TakeChild())
        {
            // Skipped content comes through here as well, so the context also hears of nodes the
            // walk never sees.
            if (validationContext != nullptr)
                TellValidationContext(child);
            return child;
        }
        if (blankText != nullptr && builder.SawBlankText())
            builder.GetBlankText(&state, *blankText);
    }
}

// Returns one lasting copy for equal names, or null when a new name no longer fits the limits;
// names already stored are still found then. A slot holds the index plus one, so 0 can mean free.
const char16_t* QoXMLScannerPullNameTable::SharedName(std::u16string_view name)
{
    if (slots.empty())
        slots.assign(Slots, 0);
    size_t hash = 2166136261u;
    for (char16_t c : name)
        hash = (hash ^ c) * 16777619u;
    // A slot taken by another name sends the search to the next one, wrapping at the end. It stops
    // at an equal name or at a free slot.
    for (size_t slot = hash % Slots;; slot = (slot + 1) % Slots)
    {
        const uint16_t entry = slots[slot];
        if (entry == 0)
        {
            if (names.size() >= Limit || units + name.size() > UnitLimit)
                return nullptr;
            units += name.size();
            auto text = std::make_unique<char16_t[]>(name.size() + 1);
            std::char_traits<char16_t>::copy(text.get(), name.data(), name.size());
            names.push_back(std::move(text));
            lengths.push_back(name.size());
            slots[slot] = static_cast<uint16_t>(names.size());
            // The pointer stays good as the table grows: the vector moves the owning pointers, not
            // the character arrays they own.
            return names.back().get();
        }
        const size_t index = entry - 1u;
        if (lengths[index] == name.size() && std::u16string_view(names[index].get(), name.size()) == name)
            return names[index].get();
    }
}

void QoXMLScannerPullXMLDataXMLDocStruct::EnterElement(std::u16string_view name)
{
    // A string left from an element closed earlier is reused where there is one. The count and the
    // depth rise together here and fall together in ScanStep.
    if (openCount == openNames.size())
        openNames.emplace_back();
    openNames[openCount++].assign(name);
    ++depth;
}

// Called when the walk leaves a child. False means the slot now holds the next sibling and the
// walk should visit the same entry again; true means it should step on. With <x/><y/> one entry
// holds x, then y, and is parked when the content ends.
bool QoXMLScannerPullXMLDataXMLDocStruct::LeaveChild(QoXMLData* child, QoXMLData** slot)
{
    QoXMLData* owner = child->GetParent();
    const QoXMLDataChildPos entry = QoXMLScannerPullDetail::EntryOfSlot(slot);
    if (owner == nullptr || owner->GetChildList() == nullptr || entry->node != child)
        return true;
    // Every element of a pull document is a pull element; the owner is one or the document.
    if (owner != this && !owner->IsElement())
        return true;
    auto* element = owner != this ? static_cast<QoXMLScannerPullXMLDataElement*>(owner) : nullptr;
    // A child element left before its end tag: its content goes, so that the input reaches the next
    // sibling.
    if (child->IsElement())
    {
        auto* childElement = static_cast<QoXMLScannerPullXMLDataElement*>(child);
        // The scan stands inside the child if its end tag has not been read. Without this step its
        // remaining children would be taken for its siblings.
        if (!childElement->IsContentFinished())
            SkipContentOf(childElement);
    }
    // The count needs the child's kind, so it comes before the deletion. The entry is emptied
    // first too, so that the list never points at a deleted node.
    owner->CountScannedChild(child);
    entry->node = nullptr;
    child->DeleteSelf();
    QoXMLData* next = nullptr;
    try
    {
        bool endSeen = false;
        if (element == nullptr)
            next = ScanStep(true, endSeen, nullptr);
        else if (element->pending != nullptr)
        {
            // The node read ahead comes before anything still in the input, because the scan
            // position is already past its beginning.
            next = element->pending;
            element->pending = nullptr;
        }
        else if (!element->IsContentFinished())
            next = ScanStep(false, endSeen, nullptr);
    }
    catch (...)
    {
        // The entry has no node any more and must not stay in the list when the error reaches the
        // caller.
        if (element != nullptr)
            element->ParkEntry(entry);
        else
            QoXMLScannerPullDetail::Park(*GetChildList(), entry, parked);
        throw;
    }
    if (next != nullptr)
    {
        next->SetParent(owner);
        *slot = next;
        return false;
    }
    if (element != nullptr)
        element->ParkEntry(entry);
    else
        QoXMLScannerPullDetail::Park(*GetChildList(), entry, parked);
    return true;
}

// Reads and deletes nodes until the element's own end tag. Nested elements need no recursion: in
// <b><c>t</c></b> with b at depth 2, c raises the depth to 3, and the two end tags lower it to 2
// and then to 1, which ends the loop.
void QoXMLScannerPullXMLDataXMLDocStruct::SkipContentOf(QoXMLScannerPullXMLDataElement* element)
{
    element->DropContent();
    element->childrenScanned = true;
    while (!element->IsContentFinished())
    {
        bool endSeen = false;
        if (QoXMLData* node = ScanStep(false, endSeen, nullptr))
            node->DeleteSelf();
    }
}

void QoXMLScannerPullXMLDataXMLDocStruct::TellStartTag(QoXMLScannerPullXMLDataElement* element)
{
    // The attributes lead the element's list; its own BeginChildren would scan the content.
    contextAttributes.clear();
    for (QoXMLDataChildPos pos = element->QoXMLDataElement::BeginChildren();
         !element->IsEnd(pos) && pos->node->GetKind() == QoXMLDataKind::Attribute; pos = pos->next)
        contextAttributes.push_back(static_cast<QoXMLDataAttr*>(pos->node));
    // The list is refilled for the next start tag, so a context that needs it after the call has
    // to copy it.
    validationContext->StartTag(element, contextAttributes);
}

void QoXMLScannerPullXMLDataXMLDocStruct::TellValidationContext(QoXMLData* child)
{
    // Comments and processing instructions are not passed on.
    const int32_t kind = child->GetKind();
    if (kind == QoXMLDataKind::Element)
        TellStartTag(static_cast<QoXMLScannerPullXMLDataElement*>(child));
    else if (kind == QoXMLDataKind::Text || kind == QoXMLDataKind::CData)
        validationContext->Text(child);
}

// Returns the scan to just behind an element's start tag. Content, text, expanded value and
// counters are cleared first, then the document's open names, depth and position are set as they
// were when that tag had been read. Nodes below the element are deleted, so pointers to them must
// not be used afterwards.
void QoXMLScannerPullXMLDataXMLDocStruct::RestartAt(QoXMLScannerPullXMLDataElement* element)
{
    // Its start tag is told again: the restart is how a context attached later meets it.
    if (validationContext != nullptr)
        TellStartTag(element);
    // An empty tag has no content to read again, and the scan position stays as it is.
    if (element->emptyTag)
        return;
    element->DropContent();
    element->childrenScanned = false;
    element->ownText = QoString();
    element->SetTextPointer(nullptr);
    element->ownValue = QoString();
    element->valueKnown = false;
    element->SetValuePointer(nullptr);
    for (uint32_t& counter : element->counters)
        counter = 0;
    // The open elements are the element and its ancestors.
    std::vector<std::u16string> names;
    // Walking up from the element meets the innermost name first, so names go in at the front: for
    // c inside b inside a the stack becomes a, b, c, with c on top for its end tag.
    for (QoXMLData* node = element; node != nullptr && node != this; node = node->GetParent())
        names.insert(names.begin(), std::u16string(node->GetName()));
    openNames = std::move(names);
    openCount = openNames.size();
    depth = element->depth;
    resume = element->contentStart;
    // Numbering goes back to this element, so its descendants are counted from the same start as
    // before.
    elementCounter = element->number;
    // The position may lie in input already dropped, in which case the source is read again from
    // its beginning.
    QoXMLScannerPullDetail::MakeReadableFrom(input.GetPointer(), resume);
}

void QoXMLScannerPullXMLDataXMLDocStruct::AttachScanContext(void* context)
{
    validationContext = static_cast<QoXMLScannerPullValidationContext*>(context);
    // A context checks real text, so placeholders are switched off before the restart brings the
    // content in again.
    if (validationContext != nullptr)
        placeholderText = false;
    // The context is stored before this call, because the restart reports the root's start tag to
    // it at once. Attaching null restarts the content too, without any report.
    if (root != nullptr)
        root->AttachScanContext(nullptr);
}

void QoXMLScannerPullXMLDataXMLDocStruct::SetEntityLimits(const QoXMLDataEntityLimits& limits)
{
    entityLimits = limits;
    // The next value that needs expanding builds a new expander with these limits. Values already
    // expanded are kept.
    expander.reset();
}

// Returns true only when expansion changed the text; the result is then in strings.ownValue and
// the caller points its node there. On false the text as written serves as the value.
bool QoXMLScannerPullXMLDataXMLDocStruct::ExpandValue(const char16_t* written,
                                                      QoXMLScannerPullXMLDataValue& strings, bool attribute)
{
    // Marked before the outcome is known, so that finding nothing to expand is remembered as well.
    strings.valueKnown = true;
    // Placeholder texts are no text to expand.
    if (placeholderText || written == nullptr ||
        !QoXMLDataEntityExpander::NeedsExpansion(std::u16string_view(written), attribute))
        return false;
    if (expander == nullptr)
    {
        expander = std::make_unique<QoXMLDataEntityExpander>(entityLimits);
        // The document type declaration stands before the root; nothing after it declares.
        for (QoXMLDataChildPos pos = BeginChildren(); !IsEnd(pos) && pos->node != root; pos = pos->next)
            if (pos->node != nullptr && pos->node->GetKind() == QoXMLDataKind::Doctype)
                expander->CollectDeclarations(pos->node);
    }
    std::u16string value;
    QoString stoppedAt;
    const std::u16string_view text(written);
    if (expander->Expand(text, attribute, value, &stoppedAt) != QoXMLDataEntityResult::Done)
    {
        // Taken back on failure, so that asking again reports the error again instead of passing
        // off the unexpanded text as the value.
        strings.valueKnown = false;
        const std::u16string reference = u"&" + std::u16string(stoppedAt.c_str()) + u";";
        // With the value starting at 40, the text x&e; and a stop at e, the error covers three
        // units from 41. A reference met only inside another entity's text is not found here, and
        // the error then points at the value's start with length 0.
        const size_t at = text.find(reference);
        throw QoXMLScannerError(QoXMLScannerPullDetail::unit, __LINE__,
                                strings.writtenAt + (at == std::u16string_view::npos ? 0 : at),
                                at == std::u16string_view::npos ? 0 : reference.size(),
                                QoXMLScannerError::KindRecursionLimit, stoppedAt.c_str(), nullptr);
    }
    if (value == text)
        return false;
    strings.ownValue = QoString(value.data(), static_cast<long long>(value.size()));
    return true;
}

void* QoXMLScannerPullXMLDataXMLDocStruct::AllocateInfosetBlock(size_t size)
{
#if defined(__SANITIZE_ADDRESS__)
    // Under the address sanitizer each block is a separate allocation, so that the tool can watch
    // it; a pool would hide misuse inside its larger chunks.
    return ::operator new(size);
#else
    // There is one pool for each block size, made on first use. A block must be freed with the
    // size it was requested with, or it goes to the wrong pool.
    std::unique_ptr<QoFixedBlockPool>& pool = infosetPools[size];
    if (pool == nullptr)
        pool = std::make_unique<QoFixedBlockPool>(size, 64);
    void* block = pool->Allocate();
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
#endif
}

void QoXMLScannerPullXMLDataXMLDocStruct::FreeInfosetBlock(void* block, size_t size) noexcept
{
#if defined(__SANITIZE_ADDRESS__)
    (void)size;
    ::operator delete(block);
#else
    // A lookup with the index operator could insert a pool and throw, which this function must not
    // do.
    const auto found = infosetPools.find(size);
    if (found != infosetPools.end())
        found->second->Free(block);
#endif
}

const char16_t* QoXMLScannerPullXMLDataXMLDocStruct::CopyToArena(const char16_t* text, long long length)
{
    return arena.DuplicateString(text != nullptr ? text : u"", length);
}

void QoXMLScannerPullXMLDataXMLDocStruct::CountScannedChild(const QoXMLData* child)
{
    const int32_t kind = child->GetKind();
    if (kind >= 0 && kind < 16)
        ++counters[kind];
}

// ---- the driver's entry ----

QoXMLScannerPullXMLDataXMLDocStruct* QoXMLScannerDriver::CreatePullDocument(const QoTextFrameBuffer& buffer,
                                                                            bool placeholderText)
{
    // Failures are reported by a null result with the reason in lastError; Open fills it in when
    // the prolog cannot be read.
    if (!buffer)
    {
        lastError = QoXMLScannerError(QoXMLScannerPullDetail::unit, __LINE__, 0, 0,
                                      QoXMLScannerError::KindSyntax, nullptr, nullptr);
        return nullptr;
    }
    auto* document = new QoXMLScannerPullXMLDataXMLDocStruct(buffer, placeholderText);
    if (!document->Open(lastError))
    {
        document->DeleteSelf();
        return nullptr;
    }
    return document;
}
