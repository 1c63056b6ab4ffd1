#pragma once

// Lazily scanned ("pull") XML documents. Opening one builds the prolog and the root element's start
// tag; the children of an element are scanned from the input when somebody first asks for them, one
// child at a time, and a child that a walk leaves is deleted and replaced in its slot by the next
// one (the walk protocol, QoXMLData::ReleaseAfterVisit). An element therefore holds at most the one
// child a walk is visiting, and memory stays bounded by the depth of the walk.
//
// Every child access may run a scan step and so throw QoXMLScannerError (a syntax error, or kind 3
// for a mismatched end tag). All steps of a document share one resume position: two walks over one
// document must not interleave. A walk that leaves an element whose content it did not read to the
// end tag unloads that content on the way (the element's ReleaseAfterVisit), so look-ups and counts
// that skip elements stay correct. AttachScanContext on an element restarts its content; over an
// input that cannot seek back, the restart reads the source again from its beginning rather than
// taking dropped history for the end of the input.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "Libs/QoXMLScanner/src/QoXMLScannerPullBuilders.h"
#include "Libs/QoXMLScanner/src/QoXMLScannerPullValidationContext.h"
#include "Libs/qocore/QoArena.h"
#include "Libs/qocore/QoFixedBlockPool.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoFrameBufferCachedImpl.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataCData.h"
#include "Libs/xmldata/src/QoXMLDataComment.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataEntityExpansion.h"
#include "Libs/xmldata/src/QoXMLDataNodeAllocator.h"
#include "Libs/xmldata/src/QoXMLDataPI.h"
#include "Libs/xmldata/src/QoXMLDataText.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"

class QoXMLScannerPullXMLDataXMLDocStruct;

// What the XML and JSON pull documents share.
namespace QoXMLScannerPullDetail
{
// The list entry whose node slot a walk hands to ReleaseAfterVisit.
QoXMLDataChildPos EntryOfSlot(QoXMLData** slot);
// Takes the entry out of the list but keeps it (and its link onwards) until the next park: the walk
// that stands on it still reads that link.
void Park(QoXMLDataChildList& list, QoXMLDataChildPos entry, QoXMLDataChildPos& parked);
// The units [first, last] of the scanned input as a text; empty when last < first.
QoString RangeText(QoXMLScannerState* state, uint64_t first, uint64_t last);
// The same into out, which keeps its storage.
void AssignRange(QoXMLScannerState* state, uint64_t first, uint64_t last, QoString& out);
// Makes the position of the input readable again for a restart; over an input whose history before
// it was dropped, the source is read again from its beginning rather than taken to end there.
void MakeReadableFrom(QoFrameBufferCachedImpl<char16_t>* buffer, uint64_t position);
} // namespace QoXMLScannerPullDetail

// What every lazily scanned node knows: its document. Leaves keep their name and text themselves, so
// that nothing of a visited child stays in the store's pools.
class QoXMLScannerPullXMLDataHelper
{
public:
    explicit QoXMLScannerPullXMLDataHelper(QoXMLScannerPullXMLDataXMLDocStruct* document) : document(document)
    {
    }
    QoXMLScannerPullXMLDataXMLDocStruct* GetPullDocument() const { return document; }

protected:
    QoXMLScannerPullXMLDataXMLDocStruct* document;
};

// Nodes come from the data tree's pools; under AddressSanitizer from the heap, so that a visited
// child used after it was freed is caught.
struct QoXMLScannerPullXMLDataPooled
{
    static void* operator new(size_t size)
    {
#if defined(__SANITIZE_ADDRESS__)
        return ::operator new(size);
#else
        return QoXMLDataNodeAllocator::Allocate(size);
#endif
    }
    static void operator delete(void* p, size_t size) noexcept
    {
#if defined(__SANITIZE_ADDRESS__)
        ::operator delete(p, size);
#else
        QoXMLDataNodeAllocator::Free(p, size);
#endif
    }
};

// A text's value with its references expanded, made once when asked for.
struct QoXMLScannerPullXMLDataValue : QoXMLScannerPullXMLDataPooled
{
    // The expanded value, once asked for and when it differs from the text as written.
    QoString ownValue;
    // Where the text as written starts in the input: errors of its expansion are placed from it.
    uint64_t writtenAt = 0;
    bool valueKnown = false;
};

// The names and texts that a lazily scanned node keeps itself. A first base, so that they outlive the
// node classes' destructors, which still read them.
struct QoXMLScannerPullXMLDataStrings : QoXMLScannerPullXMLDataValue
{
    QoString ownName;
    QoString ownText;
};

// Leaves and attributes, made and freed at every step, hold short names and texts inline: most need no
// allocation of their own.
struct QoXMLScannerPullXMLDataInlineStrings : QoXMLScannerPullXMLDataValue
{
    QoStringBuffer<23> ownName;
    QoStringBuffer<23> ownText;
};

// The node classes below take their storage from the base above, and keep their own strings when
// they join a list: interning them in the store would make the store grow with every visited child.
#define QO_PULL_NODE_STORAGE                                                                                 \
    using QoXMLScannerPullXMLDataPooled::operator new;                                                       \
    using QoXMLScannerPullXMLDataPooled::operator delete;                                                    \
    void ReinternName() override {}                                                                          \
    void ReinternText() override {}

class QoXMLScannerPullXMLDataElement : private QoXMLScannerPullXMLDataStrings,
                                       public QoXMLDataElement,
                                       public QoXMLScannerPullXMLDataHelper
{
public:
    QO_PULL_NODE_STORAGE
    QoXMLScannerPullXMLDataElement(QoXMLScannerPullXMLDataXMLDocStruct* document, int64_t number);
    ~QoXMLScannerPullXMLDataElement() override;

    bool HasChildren() const override;
    // Simple content is known once the first child has been asked for: reading the text asks.
    const char16_t* GetText() const override;
    bool HasText() const override;
    bool HasContent() const override;
    QoXMLDataChildPos BeginChildren() const override;
    QoXMLDataKindIterator BeginChildrenOfKind(int32_t kind) const override;
    long long CountChildrenOfKind(int32_t kind) const override;
    bool ReleaseAfterVisit(QoXMLData** slot) override;
    void AttachScanContext(void* validationContext) override;
    void UnloadScannedContent() override;
    void CountScannedChild(const QoXMLData* child) override;
    bool GetScannedLocation(long long& index) const override;
    int64_t GetScanHandle() const override { return number; }
    // Simple content with its references expanded.
    const char16_t* GetValue() override;
    QoXMLData* Clone(bool dropViewState) const override;

    // The children builder's part: the name as scanned, and the state after the start tag.
    void SetOwnName(QoString text);
    // The units [first, last] of the input, shared with the elements of the same name when the document
    // keeps it.
    void AssignName(QoXMLScannerState* state, uint64_t first, uint64_t last);
    void CompleteStartTag(uint64_t contentStart, uint32_t depth, bool emptyTag);
    bool IsWrittenEmpty() const { return emptyTag; }
    // Whether the input has passed the element's end tag.
    bool IsContentFinished() const;
    uint32_t GetDepth() const { return depth; }
    uint64_t GetContentStart() const { return contentStart; }
    uint32_t GetScannedCount(int32_t kind) const;

protected:
    // First access: scans the first child (or the simple content).
    void EnsureScanned() const;
    // Takes the walk's entry out of the list, keeping it until the next step: the walk still reads
    // its link to the end.
    void ParkEntry(QoXMLDataChildPos entry);
    void DropContent();
    void SetSimpleContent(const QoString& text);

    friend class QoXMLScannerPullXMLDataXMLDocStruct;

    int64_t number;
    uint64_t contentStart = 0;
    uint32_t depth = 0;
    uint32_t counters[16] = {};
    // A child scanned ahead while the first access decided about simple content.
    QoXMLData* pending = nullptr;
    QoXMLDataChildPos parked = nullptr;
    // Set until the start tag is complete: the tag's attributes are the only children then.
    bool childrenScanned = true;
    bool emptyTag = false;
};

// The root element: built by the prolog scan, number 0.
class QoXMLScannerPullXMLDataRootElement : public QoXMLScannerPullXMLDataElement
{
public:
    explicit QoXMLScannerPullXMLDataRootElement(QoXMLScannerPullXMLDataXMLDocStruct* document)
        : QoXMLScannerPullXMLDataElement(document, 0)
    {
    }
    // Leaving the root steps the document's walk to the items after it.
    bool ReleaseAfterVisit(QoXMLData** slot) override;
};

// A leaf of a lazily scanned document: Base is the ordinary class of its kind.
template <class Base>
class QoXMLScannerPullXMLDataLeaf : private QoXMLScannerPullXMLDataInlineStrings,
                                    public Base,
                                    public QoXMLScannerPullXMLDataHelper
{
public:
    QO_PULL_NODE_STORAGE
    explicit QoXMLScannerPullXMLDataLeaf(QoXMLScannerPullXMLDataXMLDocStruct* document)
        : QoXMLScannerPullXMLDataHelper(document)
    {
    }
    void SetOwnName(QoString text)
    {
        ownName = std::move(text);
        this->SetNamePointer(ownName.c_str());
    }
    void SetOwnText(QoString text, uint64_t start = 0)
    {
        ownText = std::move(text);
        writtenAt = start;
        this->SetTextPointer(ownText.c_str());
    }
    // The units [first, last] of the scanned input.
    void AssignOwnName(QoXMLScannerState* state, uint64_t first, uint64_t last)
    {
        QoXMLScannerPullDetail::AssignRange(state, first, last, ownName);
        this->SetNamePointer(ownName.c_str());
    }
    void AssignOwnText(QoXMLScannerState* state, uint64_t first, uint64_t last)
    {
        QoXMLScannerPullDetail::AssignRange(state, first, last, ownText);
        writtenAt = first;
        this->SetTextPointer(ownText.c_str());
    }
    bool ReleaseAfterVisit(QoXMLData** slot) override;
    // A text's references expanded; other kinds as their base.
    const char16_t* GetValue() override;
    // An ordinary node of the kind whose name and text are interned in the store.
    QoXMLData* Clone(bool dropViewState) const override
    {
        QoXMLData* copy = Base::Clone(dropViewState);
        copy->SetNameN(this->GetName(), QoXMLData::TextLength(this->GetName()));
        copy->SetTextN(this->GetText(), QoXMLData::TextLength(this->GetText()));
        return copy;
    }
};

using QoXMLScannerPullXMLDataText = QoXMLScannerPullXMLDataLeaf<QoXMLDataText>;
using QoXMLScannerPullXMLDataComment = QoXMLScannerPullXMLDataLeaf<QoXMLDataComment>;
using QoXMLScannerPullXMLDataCData = QoXMLScannerPullXMLDataLeaf<QoXMLDataCData>;
using QoXMLScannerPullXMLDataPI = QoXMLScannerPullXMLDataLeaf<QoXMLDataPI>;

// Attributes stay with their element for its whole life; a walk steps past them as usual.
class QoXMLScannerPullXMLDataAttr : private QoXMLScannerPullXMLDataInlineStrings, public QoXMLDataAttr
{
public:
    QO_PULL_NODE_STORAGE
    QoXMLScannerPullXMLDataAttr() = default;
    void SetOwnName(QoString text)
    {
        ownName = std::move(text);
        SetNamePointer(ownName.c_str());
    }
    void SetOwnText(QoString text, uint64_t start = 0)
    {
        ownText = std::move(text);
        writtenAt = start;
        SetTextPointer(ownText.c_str());
    }
    void AssignOwnName(QoXMLScannerState* state, uint64_t first, uint64_t last)
    {
        QoXMLScannerPullDetail::AssignRange(state, first, last, ownName);
        SetNamePointer(ownName.c_str());
    }
    void AssignOwnText(QoXMLScannerState* state, uint64_t first, uint64_t last)
    {
        QoXMLScannerPullDetail::AssignRange(state, first, last, ownText);
        writtenAt = first;
        SetTextPointer(ownText.c_str());
    }
    // The value with its references expanded and its white space normalised. The attribute knows
    // its document only through its element, so the value is made when the element is at hand.
    const char16_t* GetValue() override;
    QoXMLData* Clone(bool dropViewState) const override
    {
        QoXMLData* copy = QoXMLDataAttr::Clone(dropViewState);
        copy->SetNameN(GetName(), TextLength(GetName()));
        copy->SetTextN(GetText(), TextLength(GetText()));
        return copy;
    }
};

// Element names repeat: the first distinct ones are kept for the document's life and shared by the
// elements. A first base of the document, so that the names outlive the elements its base deletes.
class QoXMLScannerPullNameTable
{
public:
    // Null once the table is full: the element then keeps a copy of its own.
    const char16_t* SharedName(std::u16string_view name);

private:
    // Open addressing over names: slot value i + 1 stands for names[i], 0 is free.
    static constexpr size_t Slots = 1024;
    static constexpr size_t Limit = Slots / 2;
    // Long names do not fill the memory: the table holds at most this many units.
    static constexpr size_t UnitLimit = size_t(1) << 16;
    size_t units = 0;
    std::vector<uint16_t> slots;
    std::vector<std::unique_ptr<char16_t[]>> names;
    std::vector<size_t> lengths;
};

class QoXMLScannerPullXMLDataXMLDocStruct : private QoXMLScannerPullNameTable, public QoXMLDataXMLDocStruct
{
public:
    using QoXMLScannerPullNameTable::SharedName;

    // placeholderText: comments read "." and each token of character data one character.
    QoXMLScannerPullXMLDataXMLDocStruct(const QoTextFrameBuffer& input, bool placeholderText);
    ~QoXMLScannerPullXMLDataXMLDocStruct() override;

    // Attaches (or, with null, detaches) a QoXMLScannerPullValidationContext, not owned, then restarts
    // the root element's content so that the context sees every start tag. A validated document
    // carries its real texts: the placeholder option goes.
    void AttachScanContext(void* validationContext) override;
    QoXMLScannerPullValidationContext* GetValidationContext() const { return validationContext; }
    void CountScannedChild(const QoXMLData* child) override;
    QoXMLDataElement* GetRootElement() const override { return root; }

    // Scans the prolog and the root element's start tag; false with the failure in error.
    bool Open(QoXMLScannerError& error);

    // One scan step for a parent (an element: content; the document: the items after the root).
    // Returns the child produced, unattached, or null when the parent's content is exhausted; sets
    // endTagSeen when the step ended at the parent's end tag.
    QoXMLData* ScanStep(bool afterRoot, bool& endTagSeen, QoString* blankText);
    // Called by a child that a walk leaves: deletes it and puts the next child into its slot.
    bool LeaveChild(QoXMLData* child, QoXMLData** slot);
    // Scans on to the end tag of the element, deleting what comes.
    void SkipContentOf(QoXMLScannerPullXMLDataElement* element);
    // Back to the element's content start.
    void RestartAt(QoXMLScannerPullXMLDataElement* element);
    // A child that a step produced, shown to the attached context.
    void TellValidationContext(QoXMLData* child);
    void TellStartTag(QoXMLScannerPullXMLDataElement* element);

    // The children builder's part.
    bool IsPlaceholderText() const { return placeholderText; }
    uint32_t GetDepth() const { return depth; }
    void EnterElement(std::u16string_view name);
    void LeaveElement() { --depth; }
    int64_t NextElementNumber() { return ++elementCounter; }
    void SetRoot(QoXMLScannerPullXMLDataRootElement* element) { root = element; }
    uint64_t GetResumePosition() const { return resume; }
    void SetResumePosition(uint64_t position) { resume = position; }
    QoFrameBufferCachedImpl<char16_t>* GetInput() const { return input.GetPointer(); }
    uint32_t GetScannedCount(int32_t kind) const { return kind >= 0 && kind < 16 ? counters[kind] : 0; }

    // Expands a text as written (attribute: an attribute value) with the internal
    // entities of the document type declaration under the data tree's expansion bounds. Sets the
    // node's value (strings.ownValue) once; true when it differs from the text as written. Throws a
    // kind-4 QoXMLScannerError at the reference when a bound is crossed or an entity refers to itself.
    bool ExpandValue(const char16_t* written, QoXMLScannerPullXMLDataValue& strings, bool attribute);
    void SetEntityLimits(const QoXMLDataEntityLimits& limits);

    // Storage for the information-set nodes made for the document: one block pool for each node size
    // and an arena for their strings, all going with the document (nodes must not outlive it).
    // Under AddressSanitizer the blocks come from the heap, so that a node used after it was freed
    // is caught.
    void* AllocateInfosetBlock(size_t size);
    void FreeInfosetBlock(void* block, size_t size) noexcept;
    // A zero-terminated copy in the arena; a length below 0 means up to the terminating zero.
    const char16_t* CopyToArena(const char16_t* text, long long length);

private:
    void ThrowStepFailure(bool afterRoot);
    bool ExpandRootAttributes(QoXMLScannerState* prolog, QoXMLScannerError& error);

    QoRefHandle<QoFrameBufferCachedImpl<char16_t>> input;
    QoTextFrameBuffer inputText; // the same buffer, as the steps read it
    QoXMLScannerState state;
    // Made once: every step of a walk runs with it.
    QoXMLScannerPullChildrenXMLDataBuilder stepBuilder{this};
    uint64_t resume = 0;
    uint32_t depth = 0;
    // Names of the open elements: the first openCount entries; those above keep their storage.
    std::vector<std::u16string> openNames;
    size_t openCount = 0;
    QoXMLScannerPullXMLDataRootElement* root = nullptr;
    QoXMLDataChildPos parked = nullptr;

    uint32_t counters[16] = {};
    int64_t elementCounter = 0;
    bool placeholderText;
    QoXMLScannerPullValidationContext* validationContext = nullptr;
    std::vector<QoXMLDataAttr*> contextAttributes; // of the start tag being told
    // Made on the first text that holds a reference: the prolog is complete by then.
    std::unique_ptr<QoXMLDataEntityExpander> expander;
    QoXMLDataEntityLimits entityLimits;
    std::map<size_t, std::unique_ptr<QoFixedBlockPool>> infosetPools;
    QoArena arena{16 * 1024};
};
