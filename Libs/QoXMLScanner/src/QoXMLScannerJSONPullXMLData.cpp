/*
 * Turns a JSON text into an XML data tree that grows as it is walked. The document keeps a stack
 * of open containers and the position where reading resumes; ScanNext runs one grammar step with a
 * fresh builder, whose callbacks make at most one node. An element's accessors trigger the first
 * step below it, and leaving a child puts its next sibling into the same slot. All elements share
 * the one stack and position, so the walk must follow document order, and Open has to succeed
 * before the first step.
 */
#include "Libs/QoXMLScanner/src/QoXMLScannerJSONPullXMLData.h"

#include <cstddef>
#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScanner_JSON_pull.h"
#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"

namespace QoXMLScannerJSONPullDetail
{
constexpr const char16_t* unit = u"Libs/QoXMLScanner/src/QoXMLScannerJSONPullXMLData";

// Takes the one element child out of a node's list (a pulled element holds at most one).
QoXMLData* DetachElementChild(QoXMLData* node)
{
    QoXMLDataChildList* list = node->GetChildList();
    if (list == nullptr)
        return nullptr;
    for (QoXMLDataChildPos pos = list->Begin(); pos != list->End(); pos = pos->next)
    {
        // An entry can be empty: LeaveChild clears its node while it looks for the next sibling.
        if (pos->node != nullptr && pos->node->IsElement())
        {
            QoXMLData* child = pos->node;
            list->Unlink(pos);
            QoXMLDataChildList::FreeEntry(pos);
            // From here on the caller owns the child, and no link to the old parent is left.
            child->SetParent(nullptr);
            return child;
        }
    }
    return nullptr;
}
} // namespace QoXMLScannerJSONPullDetail

// ---- elements ----

QoXMLScannerJSONPullXMLDataElement::QoXMLScannerJSONPullXMLDataElement(
    QoXMLScannerJSONPullXMLDataDocStruct* document)
    : QoXMLDataElement(document->GetStore()), document(document)
{
}

QoXMLScannerJSONPullXMLDataElement::~QoXMLScannerJSONPullXMLDataElement()
{
    // A deep chain below goes without recursion.
    QoXMLScannerJSONPullXMLDataDocStruct::DropContent(this);
    if (parked != nullptr)
        QoXMLDataChildList::FreeEntry(parked);
}

void QoXMLScannerJSONPullXMLDataElement::SetKind(const char16_t* kindName, uint8_t flag)
{
    // The flag is added to those already set: FlagObject (1) with FlagMember (2) gives 3.
    SetNamePointer(kindName);
    SetFlag(flag);
}

void QoXMLScannerJSONPullXMLDataElement::SetOwnText(const QoString& text)
{
    // The pointer must come from the member's own storage, since the argument may be a temporary.
    ownText = text;
    SetTextPointer(ownText.c_str());
}

bool QoXMLScannerJSONPullXMLDataElement::IsFinished() const
{
    // The depth is the stack size just after the container was pushed. A container of depth 2 is
    // over once its record is popped and the size is 1. Scalars keep depth 0, which no size is
    // below, so they need the flag.
    return (flags & FlagComplete) != 0 || document->GetDepth() < depth;
}

void QoXMLScannerJSONPullXMLDataElement::EnsureScanned() const
{
    if (childrenScanned)
        return;
    auto* self = const_cast<QoXMLScannerJSONPullXMLDataElement*>(this);
    // Set before the step, so that a step that throws is not run again by the next accessor.
    // RestartAt clears it.
    self->childrenScanned = true;
    if (IsFinished())
        return;
    // ScanNext serves the innermost open container, which is this element as long as nothing below
    // it has been read.
    if (QoXMLScannerJSONPullXMLDataElement* first = document->ScanNext())
        self->AppendChild(first);
}

bool QoXMLScannerJSONPullXMLDataElement::HasChildren() const
{
    EnsureScanned();
    return QoXMLDataElement::HasChildren();
}

const char16_t* QoXMLScannerJSONPullXMLDataElement::GetText() const
{
    // No scan is needed: an element's own text is placed in the step that makes the element.
    return QoXMLDataElement::GetText();
}

bool QoXMLScannerJSONPullXMLDataElement::HasText() const
{
    EnsureScanned();
    return QoXMLDataElement::HasText();
}

bool QoXMLScannerJSONPullXMLDataElement::HasContent() const
{
    EnsureScanned();
    return QoXMLDataElement::HasContent();
}

QoXMLDataChildPos QoXMLScannerJSONPullXMLDataElement::BeginChildren() const
{
    EnsureScanned();
    return QoXMLDataElement::BeginChildren();
}

QoXMLDataKindIterator QoXMLScannerJSONPullXMLDataElement::BeginChildrenOfKind(int32_t kind) const
{
    EnsureScanned();
    // The attributes stand before the content: looking for one must not read the content away.
    if (kind == QoXMLDataKind::Attribute)
        return QoXMLDataKindIterator{BeginChildren(), FirstNonAttributeChild(), kind};
    return QoXMLDataElement::BeginChildrenOfKind(kind);
}

long long QoXMLScannerJSONPullXMLDataElement::CountChildrenOfKind(int32_t kind) const
{
    EnsureScanned();
    return QoXMLDataElement::CountChildrenOfKind(kind);
}

// False means that the slot now holds the next sibling, still to be visited; true means that no
// new node was put there.
bool QoXMLScannerJSONPullXMLDataElement::ReleaseAfterVisit(QoXMLData** slot)
{
    return document->LeaveChild(this, slot);
}

// Reads on to the end of the container, so that the parent's next step starts behind it.
void QoXMLScannerJSONPullXMLDataElement::UnloadScannedContent()
{
    if (!IsFinished())
        document->SkipContentOf(this);
}

QoXMLData* QoXMLScannerJSONPullXMLDataElement::Clone(bool dropViewState) const
{
    QoXMLData* copy = QoXMLDataElement::Clone(dropViewState);
    // This element's text lives in ownText and goes away with it, so name and text are set on the
    // copy explicitly.
    copy->SetNameN(GetName(), TextLength(GetName()));
    copy->SetTextN(GetText(), TextLength(GetText()));
    return copy;
}

// ---- the builder ----

QoXMLScannerJSONPullXMLDataBuilder::~QoXMLScannerJSONPullXMLDataBuilder()
{
    // A node still here was not taken, as when the step failed halfway.
    if (node != nullptr)
        QoXMLScannerJSONPullXMLDataDocStruct::DeleteDeep(node);
}

QoXMLScannerJSONPullXMLDataElement* QoXMLScannerJSONPullXMLDataBuilder::TakeNode()
{
    QoXMLScannerJSONPullXMLDataElement* taken = node;
    node = nullptr;
    return taken;
}

// For a member the element already exists, made when the key was read, and the value's callback
// completes it. For an array item or the root the first callback makes it.
QoXMLScannerJSONPullXMLDataElement* QoXMLScannerJSONPullXMLDataBuilder::Node()
{
    if (node == nullptr)
        node = new QoXMLScannerJSONPullXMLDataElement(document);
    return node;
}

QoString QoXMLScannerJSONPullXMLDataBuilder::CopyTokenText(QoXMLScannerState* state)
{
    // The range is that of the latest match, so this has to run within the callback of the token
    // it copies.
    return QoXMLScannerPullDetail::RangeText(state, state->lastMatch.start, state->lastMatch.end);
}

void QoXMLScannerJSONPullXMLDataBuilder::PlaceText(const QoString& text)
{
    // In {"a": 1} the number element gets the attribute name="a" and a text child "1"; in [1] the
    // element itself holds "1". The node must exist before this is called.
    if (textAsChild)
    {
        auto* child = new QoXMLScannerJSONPullXMLDataText();
        child->SetOwnText(text);
        node->AppendChild(child);
    }
    else
        node->SetOwnText(text);
}

void QoXMLScannerJSONPullXMLDataBuilder::OpenContainer(const char16_t* kindName, bool object)
{
    // Raised again after the white space that follows the bracket.
    if (containerOpened)
        return;
    // Without this guard the repeated callback would push a second record for the same container,
    // and the depths would no longer fit the brackets.
    containerOpened = true;
    QoXMLScannerJSONPullXMLDataElement* element = Node();
    element->SetKind(kindName, object ? QoXMLScannerJSONPullXMLDataElement::FlagObject : 0);
    element->SetDepth(document->OpenContainer(object));
}

void QoXMLScannerJSONPullXMLDataBuilder::OnJSONArrayItems(QoXMLScannerState* /*state*/,
                                                          uint64_t* /*position*/)
{
    OpenContainer(u"array", false);
}

void QoXMLScannerJSONPullXMLDataBuilder::OnJSONObjectMembers(QoXMLScannerState* /*state*/,
                                                             uint64_t* /*position*/)
{
    OpenContainer(u"object", true);
}

void QoXMLScannerJSONPullXMLDataBuilder::OnJSONBoolean(QoXMLScannerState* state, uint64_t* /*position*/)
{
    Node()->SetKind(u"bool", QoXMLScannerJSONPullXMLDataElement::FlagComplete);
    PlaceText(CopyTokenText(state));
}

void QoXMLScannerJSONPullXMLDataBuilder::OnJSONNull(QoXMLScannerState* /*state*/, uint64_t* /*position*/)
{
    // No text is placed: the kind alone carries the value.
    Node()->SetKind(u"null", QoXMLScannerJSONPullXMLDataElement::FlagComplete);
}

void QoXMLScannerJSONPullXMLDataBuilder::OnJSONNumber(QoXMLScannerState* state, uint64_t* /*position*/)
{
    Node()->SetKind(u"number", QoXMLScannerJSONPullXMLDataElement::FlagComplete);
    PlaceText(CopyTokenText(state));
}

void QoXMLScannerJSONPullXMLDataBuilder::OnJSONString(QoXMLScannerState* state, uint64_t* /*position*/)
{
    QoString xmlText;
    QoXMLScanner_JSONStringToXMLText(CopyTokenText(state).c_str(), xmlText);
    // Keys and string values arrive through the same callback. In an object step the first string
    // is the key; clearing keyExpected lets a string that follows it be taken as the value.
    if (keyExpected)
    {
        keyExpected = false;
        textAsChild = true;
        if (node != nullptr)
            QoXMLScannerJSONPullXMLDataDocStruct::DeleteDeep(node);
        node = new QoXMLScannerJSONPullXMLDataElement(document);
        auto* key = new QoXMLScannerJSONPullXMLDataAttr();
        key->SetOwnName(QoString(u"name"));
        key->SetOwnText(xmlText);
        node->AppendChild(key);
        return;
    }
    Node()->SetKind(u"string", QoXMLScannerJSONPullXMLDataElement::FlagComplete);
    PlaceText(xmlText);
}

// ---- the document ----

QoXMLScannerJSONPullXMLDataDocStruct::QoXMLScannerJSONPullXMLDataDocStruct(const QoTextFrameBuffer& source)
{
    source->First();
    input = QoRefHandle<QoFrameBufferCachedImpl<char16_t>>(
        new QoFrameBufferCachedImpl<char16_t>(source.GetPointer()));
    // Nothing is read yet, so the text is kept from its start; Open and ScanNext move the mark
    // along with resume.
    input->SetKeepFromMark(0);
}

QoXMLScannerJSONPullXMLDataDocStruct::~QoXMLScannerJSONPullXMLDataDocStruct()
{
    // The root's chain goes first, one element at a time.
    while (QoXMLData* child = QoXMLScannerJSONPullDetail::DetachElementChild(this))
        DeleteDeep(child);
    if (parked != nullptr)
        QoXMLDataChildList::FreeEntry(parked);
}

void QoXMLScannerJSONPullXMLDataDocStruct::DeleteDeep(QoXMLData* node)
{
    std::vector<QoXMLData*> chain;
    // The chain is taken apart from the top and deleted from the bottom, so each destructor finds
    // no element child to descend into. [[[1]]] gives three arrays and a number, and the number
    // goes first.
    for (QoXMLData* n = node; n != nullptr; n = QoXMLScannerJSONPullDetail::DetachElementChild(n))
        chain.push_back(n);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->DeleteSelf();
}

void QoXMLScannerJSONPullXMLDataDocStruct::DropContent(QoXMLData* node)
{
    if (QoXMLData* child = QoXMLScannerJSONPullDetail::DetachElementChild(node))
        DeleteDeep(child);
}

uint32_t QoXMLScannerJSONPullXMLDataDocStruct::OpenContainer(bool object)
{
    // The record starts as not started, which makes the next step use the production for a first
    // child. The root gets depth 1.
    open.push_back({object, false});
    return static_cast<uint32_t>(open.size());
}

void QoXMLScannerJSONPullXMLDataDocStruct::ThrowFailure(int32_t production)
{
    // Details that the scanner recorded are kept; only a missing kind or position is filled in.
    // The position then falls back to resume, where the failed step began.
    QoXMLScannerError error = state.failure;
    if (error.kind == QoXMLScannerError::KindNone)
    {
        error.kind = QoXMLScannerError::KindSyntax;
        error.production = production;
    }
    if (error.position == QoXMLScannerError::NoPosition)
        error.position = resume;
    error.SetCharacterFromBuffer(QoTextFrameBuffer(input.GetPointer()));
    throw error;
}

bool QoXMLScannerJSONPullXMLDataDocStruct::Open(QoXMLScannerError& error)
{
    // The root has no key, so its builder expects none.
    QoXMLScannerJSONPullXMLDataBuilder builder(this, false);
    state.Init(QoTextFrameBuffer(input.GetPointer()), &builder);
    uint64_t position = 0;
    if (!QoXMLScanner_JSON_prolog(&position, &state))
    {
        error = state.failure;
        if (error.kind == QoXMLScannerError::KindNone)
            error.kind = QoXMLScannerError::KindSyntax;
        error.SetCharacterFromBuffer(QoTextFrameBuffer(input.GetPointer()));
        return false;
    }
    resume = position;
    input->SetKeepFromMark(resume);
    root = builder.TakeNode();
    root->SetUnscanned();
    // RestartAt comes back to this position to read the root's children again.
    root->SetContentStart(resume);
    AppendChild(root);
    return true;
}

QoXMLScannerJSONPullXMLDataElement* QoXMLScannerJSONPullXMLDataDocStruct::ScanNext()
{
    if (open.empty())
        return nullptr;
    // Kept as an index, because a callback may push onto the stack and move its records.
    const size_t top = open.size() - 1;
    const bool object = open[top].object;
    const bool started = open[top].started;
    QoXMLScannerJSONPullXMLDataBuilder builder(this, object);
    // The builder lives only for this call; the state is initialised anew before each later use.
    state.Init(QoTextFrameBuffer(input.GetPointer()), &builder);
    uint64_t position = resume;
    bool matched;
    int32_t production;
    if (object)
    {
        // The production number serves only the error report; started chooses between the first
        // child and a following one.
        production = started ? 110 : 113;
        matched = started ? QoXMLScanner_JSON_Next_KeyValue_pull(&position, &state)
                          : QoXMLScanner_JSON_First_KeyValue_pull(&position, &state);
    }
    else
    {
        production = started ? 123 : 108;
        matched = started ? QoXMLScanner_JSON_Next_Value_pull(&position, &state)
                          : QoXMLScanner_JSON_First_Value_pull(&position, &state);
    }
    if (!matched)
    {
        // A container that the failed step began is not open.
        open.resize(top + 1);
        ThrowFailure(production);
    }
    // Only a matched step moves resume, so a failure leaves it at the start of the step.
    resume = position;
    input->SetKeepFromMark(resume);
    QoXMLScannerJSONPullXMLDataElement* node = builder.TakeNode();
    // A match without a node means that the closing bracket was read. Popping the record is what
    // makes the container's IsFinished true.
    if (node == nullptr)
    {
        open.pop_back();
        return nullptr;
    }
    // This is still the parent's record; a child container just begun lies above it.
    open[top].started = true;
    if (object)
        node->SetFlag(QoXMLScannerJSONPullXMLDataElement::FlagMember);
    // Without FlagComplete the node is a container whose children are still to be read. Scalars
    // stay marked as scanned.
    if ((node->GetFlags() & QoXMLScannerJSONPullXMLDataElement::FlagComplete) == 0)
    {
        node->SetUnscanned();
        node->SetContentStart(resume);
    }
    return node;
}

bool QoXMLScannerJSONPullXMLDataDocStruct::LeaveChild(QoXMLScannerJSONPullXMLDataElement* child,
                                                      QoXMLData** slot)
{
    QoXMLData* owner = child->GetParent();
    const QoXMLDataChildPos entry = QoXMLScannerPullDetail::EntryOfSlot(slot);
    if (owner == nullptr || owner->GetChildList() == nullptr || entry->node != child)
        return true;
    // The next sibling can be read only after the rest of this child, even if the walk never
    // looked inside it.
    if (!child->IsFinished())
        SkipContentOf(child);
    if (owner == this)
    {
        // The root has no siblings: the rest of the text must be white space.
        CheckAfterRoot();
        return true;
    }
    auto* element = dynamic_cast<QoXMLScannerJSONPullXMLDataElement*>(owner);
    if (element == nullptr)
        return true;
    // The slot is cleared before the deletion, so it does not point to a dead node if the next
    // step throws.
    entry->node = nullptr;
    DeleteDeep(child);
    QoXMLData* next = nullptr;
    try
    {
        if (!element->IsFinished())
            next = ScanNext();
    }
    catch (...)
    {
        // The empty entry must not stay in the list when the exception leaves; the element frees
        // the parked entry in its destructor.
        QoXMLScannerPullDetail::Park(*element->GetChildList(), entry, element->parked);
        throw;
    }
    if (next != nullptr)
    {
        // The entry is reused rather than appended, so the parent has to be set by hand.
        next->SetParent(element);
        *slot = next;
        return false;
    }
    QoXMLScannerPullDetail::Park(*element->GetChildList(), entry, element->parked);
    return true;
}

void QoXMLScannerJSONPullXMLDataDocStruct::SkipContentOf(QoXMLScannerJSONPullXMLDataElement* element)
{
    // A held child may itself be unfinished. Deleting it leaves its record on the stack, and the
    // loop below reads through its rest as well.
    DropContent(element);
    element->childrenScanned = true;
    // For [[1,2],3] this takes six steps: the inner array, 1, 2, its end, 3 and the outer end. A
    // null from an inner end does not stop the loop; only the depth does.
    while (!element->IsFinished())
    {
        if (QoXMLData* node = ScanNext())
            DeleteDeep(node);
    }
}

void QoXMLScannerJSONPullXMLDataElement::AttachScanContext(void* /*validationContext*/)
{
    document->RestartAt(this);
}

void QoXMLScannerJSONPullXMLDataDocStruct::RestartAt(QoXMLScannerJSONPullXMLDataElement* element)
{
    // Scalars and containers complete when they were made have nothing to read again.
    if ((element->flags & QoXMLScannerJSONPullXMLDataElement::FlagComplete) != 0 || element->depth == 0)
        return;
    DropContent(element);
    element->childrenScanned = false;
    // The containers open around the element's content: its ancestors, all begun, and itself.
    std::vector<OpenContainerRecord> records;
    for (QoXMLData* node = element; node != nullptr && node != this; node = node->GetParent())
    {
        auto* container = dynamic_cast<QoXMLScannerJSONPullXMLDataElement*>(node);
        if (container == nullptr)
            break;
        const bool object = (container->flags & QoXMLScannerJSONPullXMLDataElement::FlagObject) != 0;
        // Inserting at the front puts the root first and the element last. The ancestors count as
        // started, so they go on with a following child, while the element begins with its first
        // one.
        records.insert(records.begin(), {object, container != element});
    }
    open = std::move(records);
    resume = element->contentStart;
    // The root will be left again after the new reading, so the text behind it has to be checked
    // again.
    if (element == root)
        rootChecked = false;
    // The steps since then may have moved the keep mark beyond this position.
    QoXMLScannerPullDetail::MakeReadableFrom(input.GetPointer(), resume);
}

void QoXMLScannerJSONPullXMLDataDocStruct::AttachScanContext(void* /*validationContext*/)
{
    if (root != nullptr)
        root->AttachScanContext(nullptr);
}

void QoXMLScannerJSONPullXMLDataDocStruct::CheckAfterRoot()
{
    if (rootChecked)
        return;
    // Set before the check, so that trailing text is reported once and not at each further
    // leaving.
    rootChecked = true;
    // No builder is needed, since only single units are read and no production runs.
    state.Init(QoTextFrameBuffer(input.GetPointer()), nullptr);
    uint64_t position = resume;
    while (true)
    {
        const char16_t c = state.CharAt(position);
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            break;
        ++position;
    }
    // A zero unit is taken as the end of the text. For "[1] x" the loop stops at position 4, and
    // the error names that place.
    if (state.CharAt(position) == 0)
        return;
    // Static, because the error carries this array out of the function.
    static const int32_t expectEnd[] = {QoXMLScannerError::TokenListEnd};
    QoXMLScannerError error(QoXMLScannerJSONPullDetail::unit, __LINE__, position, 0,
                            QoXMLScannerError::KindSyntax, nullptr, nullptr);
    error.production = 116;
    error.expectedTokens = expectEnd;
    error.SetCharacterFromBuffer(QoTextFrameBuffer(input.GetPointer()));
    throw error;
}

// ---- the driver's entry ----

QoXMLScannerJSONPullXMLDataDocStruct*
QoXMLScannerDriver::CreateJSONPullDocument(const QoTextFrameBuffer& buffer)
{
    if (!buffer)
    {
        lastError = QoXMLScannerError(QoXMLScannerJSONPullDetail::unit, __LINE__, 0, 0,
                                      QoXMLScannerError::KindSyntax, nullptr, nullptr);
        return nullptr;
    }
    auto* document = new QoXMLScannerJSONPullXMLDataDocStruct(buffer);
    // Only the start of the root is read here. A failure in it goes to lastError with a null
    // result; later ones are thrown while the tree is walked.
    if (!document->Open(lastError))
    {
        document->DeleteSelf();
        return nullptr;
    }
    return document;
}
