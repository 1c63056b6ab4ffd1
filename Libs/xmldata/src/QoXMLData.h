#pragma once

// QoXMLData: the node of an XML data tree. Every document, external entity, DTD and fragment is a tree
// of these nodes. A node carries a link to its document store (shared by all nodes of the store that
// have no side data), its parent, and the source range of its markup; the subclasses add text, name
// and a child list. Names and texts are pooled strings of the store and are never freed by a node.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Libs/qocore/QoReferenceCounted.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLDataNodeLink.h"
#include "Libs/xmldata/src/QoXMLDataScopeRecord.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"

class QoSymbol;
class QoXMLDataStore;
class QoXMLDataNodeLink;
struct QoXMLDataTableLayout;
class QoXMLDataDocumentContext;
class QoXMLDataInfosetIterator;
class QoXMLDataAttr;
class QoXMLDataElement;
class QoXMLUndoStep;
class QoXMLDataCopyMap;
class QoXMLDataCopyFilter;
class QoXMLDataGridTable;
class QoXMLDataGridTableConf;
struct QoXMLDataGridColumnRecord;
struct QoXMLDataViewFilter;

// The extent of a box of the grid view, in cells.
struct QoXMLDataCellExtent
{
    int32_t width = 0;
    int32_t height = 0;
};
struct QoXMLDataWriteOptions;

// Kind numbers of the node classes. NoKind is not a node kind: as the stop kind of
// GatherChildrenOfKind it means that no kind stops the gathering.
struct QoXMLDataKind
{
    enum : int32_t
    {
        XMLDocument = 0,
        XMLEntity = 1,
        DTDDocument = 2,
        XMLDecl = 3,
        Element = 4,
        Attribute = 5,
        Text = 6,
        CData = 7,
        Comment = 8,
        PI = 9,
        Doctype = 10,
        ExternalID = 11,
        DefElement = 12,
        DefAttlist = 13,
        DefEntity = 14,
        DefNotation = 15,
        NoKind = 16,
        DTDFragment = 17,
        XMLFragment = 18,
    };
};

class QoXMLData : public QoEmptyVirtualClass
{
public:
    // Nodes live in fixed-block pools sorted by size; a tree of many small nodes costs no heap
    // header per node.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size) noexcept;

    // Unattached: no link, no parent, source range -1.
    QoXMLData() noexcept = default;
    // Attached to the store's shared link; a null store leaves the node unattached.
    explicit QoXMLData(QoXMLDataStore* store);
    // Same parent and source range; a copy of the source's own link, or its shared link.
    QoXMLData(const QoXMLData& other);
    QoXMLData& operator=(const QoXMLData&) = delete;

    // Called with every node that is being destroyed, before its state goes, so that maps keyed by
    // node address can drop its entry; one process-wide hook (GUI thread), null for none. Answers the
    // hook it replaces.
    using DestroyHook = void (*)(QoXMLData* node);
    static DestroyHook SetDestroyHook(DestroyHook hook) noexcept;

    // A count that moves on with every change to any data tree: a name or a text set, a child linked,
    // unlinked or moved, a node destroyed. What is worked out from a tree and kept holds while the
    // count stays where it was.
    static uint64_t GetEditCount() noexcept { return editCount.load(std::memory_order_relaxed); }
    static void NoteEdit() noexcept { editCount.fetch_add(1, std::memory_order_relaxed); }
    // NoteEdit for a change to this node's name, text or children: its store's scanner mark
    // (QoXMLDataStore::IsScannerChecked) goes too.
    void NoteTreeEdit()
    {
        NoteEdit();
        if (!QoXMLDataStore::AnyScannerChecked())
            return;
        QoXMLDataStore* store = link != nullptr && link->store != nullptr ? link->store : GetStore();
        store->ForgetScannerCheck();
    }

    // ---- virtual operations, in slot order ----
    ~QoXMLData() override;
    virtual void ReinternName() {}
    virtual void ReinternText();
    virtual void DropScopeRecord();
    virtual void ResetDerivedState();
    virtual void ClearEntityReference();
    virtual bool IsUniqueAmongNamesakes() const;
    virtual long long GetPositionAmongNamesakes() const;
    // Called when a child walk leaves this node; slot is the node pointer of its list entry. True
    // steps the walk to the next entry; a node that replaced itself in the slot answers false.
    virtual bool ReleaseAfterVisit(QoXMLData** slot);
    virtual void DeleteSelf();
    virtual bool IsLazyJSONNode() const { return false; }
    virtual void AttachScanContext(void* /*validationContext*/) {}
    virtual void UnloadScannedContent() {}
    virtual void CountScannedChild(const QoXMLData* /*child*/) {}
    virtual bool GetScannedLocation(long long& /*index*/) const { return false; }
    // The scanning handle of a lazily scanned element; NoScanHandle for every other node.
    static constexpr int64_t NoScanHandle = -1;
    virtual int64_t GetScanHandle() const { return NoScanHandle; }
    virtual QoXMLDataChildList* GetChildList() { return nullptr; }
    virtual const QoXMLDataChildList* GetChildListConst() const { return nullptr; }
    // A deep copy, not linked into any list; children are copied without their view state.
    virtual QoXMLData* Clone(bool dropViewState) const = 0;
    // A new node of the same kind on this node's store (its shared link), with the name when the node
    // answers IsNameEditable and the text when it answers HasText; no children, no parent, range -1.
    // Null for the kinds that CreateNodeOfKind does not make.
    virtual QoXMLData* CreateEmptyOfSameKind() const;
    virtual QoXMLData* CreateEmptyOfSameKindNoText() const;
    // A copy into the target store that follows the information-set children (QoXMLDataCopyMap.h);
    // the copy has no parent. A null target is the node's own store (a document makes a new one).
    // This base form is the fallback of the kinds without a copy of their own: Clone without view
    // state, in the node's own store, recorded alone (not its descendants).
    virtual QoXMLData* CloneWithMap(QoXMLDataStore* target, bool recordOrigin, QoXMLDataCopyMap* map,
                                    const QoXMLDataCopyFilter* filter, bool includeDefaulted);
    virtual void DropViewState();
    virtual const char16_t* GetName() const;
    virtual void GetPrefix(QoString& out) const;
    virtual const char16_t* GetLocalName() const;
    virtual void SetName(const char16_t* name);
    virtual void SetNameN(const char16_t* /*name*/, long long /*length*/) {}
    virtual void SetNamePointer(const char16_t* /*name*/) {}
    virtual bool IsNameEditable() const { return false; }
    virtual bool HasFixedName() const { return false; }
    virtual bool HasPrefix() const;
    virtual const char16_t* GetText() const;
    virtual void SetTextN(const char16_t* /*text*/, long long /*length*/) {}
    virtual const char16_t* GetValue();
    virtual void SetTextPointer(const char16_t* /*text*/) {}
    virtual bool HasText() const { return false; }
    virtual bool HasNoText() const { return false; }
    virtual bool HasChildren() const { return false; }
    virtual bool CanHaveChildren() const { return false; }
    virtual bool CanContainKind(int32_t /*kind*/) const { return false; }
    virtual bool HasContent() const { return HasChildren(); }
    // Returns the new entry; nodes without a child list take nothing and return null.
    virtual QoXMLDataChildPos InsertChild(QoXMLDataChildPos before, QoXMLData* node,
                                          QoXMLUndoStep* undo = nullptr);
    // Returns the position after the erased entry.
    virtual QoXMLDataChildPos EraseChild(QoXMLDataChildPos pos, QoXMLUndoStep* undo = nullptr);
    virtual QoXMLDataChildPos RemoveChild(QoXMLDataChildPos pos);
    virtual void DeleteAllChildren() {}
    virtual void ClearChildList() {}
    virtual QoXMLDataKindIterator BeginChildrenOfKind(int32_t kind) const;
    virtual QoXMLDataChildPos BeginChildren() const { return nullptr; }
    virtual QoXMLDataKindIterator EndChildrenOfKind() const;
    virtual bool IsEnd(QoXMLDataChildPos pos) const;
    struct ChildRange
    {
        QoXMLDataChildPos first;
        QoXMLDataChildPos last;
    };
    virtual ChildRange GetEndRange() const;
    virtual QoXMLDataChildPos EndChildren() const { return nullptr; }
    virtual QoXMLDataChildPos FirstNonAttributeChild() const { return nullptr; }
    virtual QoXMLData* GetNodeInDocumentOrder(bool forward) const;
    virtual long long CountChildrenOfKind(int32_t /*kind*/) const { return 0; }
    virtual bool HasSameKindAndName(const QoXMLData* node) const;
    virtual void AppendLocationPath(QoString& out, bool withPositions) const;
    virtual void GetLocationPath(QoString& out, bool withPositions) const;
    virtual void GetTypeCodeText(QoString& out) const;
    virtual void SetTypeCodeFromText(const char16_t* /*text*/) {}
    // ---- grid view (QoXMLDataGridTable.h) ----
    // Moves a non-empty own text of a childless node into a new text child; the cell at index of the
    // row's table record then names this node.
    virtual bool SplitTextIntoChild(QoXMLData* row, int32_t index, QoXMLUndoStep* undo);
    // View flags (mask 1 expanded, 4 marked for output). Each has a subtree bit (2 * mask) that extends
    // the value to the whole subtree; the outermost ancestor that sets it governs its descendants.
    // inherited (may be null) tells whether the answer comes from a subtree bit.
    virtual bool GetViewFlag(bool* inherited, uint8_t mask) const;
    // Below a governing ancestor, its value is first pushed down the path to this node, so that the
    // change stays with this node's subtree.
    virtual void SetViewFlag(bool value, bool subtree, uint8_t mask);
    // Whether the children agree on the flag: fails when two of them are partly flagged, or one partly
    // and one fully. any tells whether some child is flagged at all.
    virtual bool CheckViewChildren(const QoXMLDataViewFilter* filter, bool& any, uint8_t mask);
    virtual bool CanBeExpanded() const;
    virtual bool IsExpanded() const;
    virtual void SetExpanded(bool expanded);
    virtual uint8_t IsTableMode() const;
    virtual void SetTableMode(uint8_t mode);
    virtual QoXMLDataCellExtent GetCellExtent() const;
    virtual int32_t GetRowSpan() const;
    virtual void UpdateLayout(const QoXMLDataViewFilter* filter);
    virtual void InvalidateLayout();
    virtual void ComputeLayout(const QoXMLDataViewFilter* filter);
    virtual void RemoveLayoutFrame();
    virtual bool IsVisibleWithFilter(const QoXMLDataViewFilter* filter) const;
    virtual bool IsGridTableConf() const { return false; }
    virtual int32_t GetTableColumnIndex() const;
    virtual QoXMLDataGridColumnRecord* GetTableColumn() const;
    // The text of this row's cell in the column, when the cell is a single text.
    virtual bool GetTableCellText(int32_t column, const char16_t** out) const;
    virtual int32_t GetKind() const = 0;
    virtual const char16_t* GetKindName() const = 0;
    // rootRef, when given, is moved off a node that normalising erases.
    virtual void Normalize(QoXMLData** /*rootRef*/, QoXMLUndoStep* /*undo*/) {}
    virtual void NormalizeDeep(QoXMLData** rootRef, QoXMLUndoStep* undo);
    virtual void MoveTextIntoChild(QoXMLUndoStep* /*undo*/) {}
    virtual void MoveTextIntoChildDeep(QoXMLUndoStep* undo);
    virtual void RemoveEmptyTextChildren(QoXMLUndoStep* /*undo*/) {}
    virtual void RemoveEmptyTextChildrenDeep(QoXMLUndoStep* undo);
    // This node's entry in its parent's list; null for a root.
    virtual QoXMLDataChildPos GetPositionInParent() const;
    // Whether the node may become a node of the kind (0 to 15) where it stands, children included.
    virtual bool CanConvertTo(int32_t kind) const;
    // Puts a new node of the kind in this node's place, with its name, text and children where the
    // kind has them; this node then goes into the undo step, or is deleted. Returns the new node, or
    // null when CanConvertTo refuses the kind (document nodes always do).
    virtual QoXMLData* ConvertTo(int32_t kind, QoXMLUndoStep* undo);
    // Whether a marked-only output writes the node: view flag 4 (own or inherited), or a visible row
    // of a grid table.
    virtual bool IsMarkedForOutput() const;
    // Moves the entries [first, end) of source before the position; returns the first moved entry
    // (the position itself when nothing moved).
    virtual QoXMLDataChildPos MoveChildrenFrom(QoXMLDataChildPos before, QoXMLData* source,
                                               QoXMLDataChildPos first, QoXMLDataChildPos end,
                                               QoXMLUndoStep* undo, bool normalise);
    // A walk over the node's information-set children, not yet started (QoXMLDataInfosetIterator.h).
    virtual void NewChildIterator(QoXMLDataInfosetIterator& out);

    // ---- plain operations ----
    // Writes the node and its subtree as XML text at position in out (measuring only when the options
    // say so) and advances the position by the units written. The level's top bit
    // (QoXMLDataWriteOptions::ContentOnly) writes an element's inside without its tags.
    void WriteXML(QoString& out, long long& position, uint32_t level, QoXMLDataWriteOptions* options);
    QoXMLDataStore* GetStore() const;
    QoXMLDataNodeLink* GetLink() const noexcept { return link; }
    // Null while the node has no link of its own. These three run for nearly every node of every
    // walk, and most nodes have no side data: the fields are read before the store is asked
    // whether the link is its shared one.
    QoXMLDataDocumentContext* GetDocumentContext() const
    {
        if (link == nullptr || link->documentContext == nullptr || QoXMLDataNodeLink::IsPrimary(link))
            return nullptr;
        return link->documentContext;
    }
    QoXMLDataDocumentContext* GetOrCreateDocumentContext();
    QoXMLDataScopeRecord* GetScopeRecord() const
    {
        if (link == nullptr || link->GetScopeRecord() == nullptr || QoXMLDataNodeLink::IsPrimary(link))
            return nullptr;
        return link->GetScopeRecord();
    }
    QoXMLDataScopeRecord* GetOrCreateScopeRecord();
    // The post-validation record that schema validation attached (a validator symbol), or a null
    // symbol. Copies of a node carry none.
    const QoSymbol& GetPostValidation() const noexcept
    {
        // A shared link never holds a record: records are set on own links only.
        return link != nullptr ? link->postValidation : noPostValidation;
    }
    // Attaches the record, giving the node a link of its own; a null record detaches the one there
    // and leaves the node an empty document context in its place.
    void SetPostValidation(const QoSymbol& record);
    // True when the node has a document context or a post-validation record: a recorded node without
    // a context answers the context's defaults (property code, no owner), as one with a context does.
    bool HasContextOrRecord() const
    {
        return link != nullptr && (link->documentContext != nullptr || !link->postValidation.IsNull()) &&
               !QoXMLDataNodeLink::IsPrimary(link);
    }

    QoXMLData* GetParent() const noexcept { return parent; }
    void SetParent(QoXMLData* p) noexcept { parent = p; }
    int32_t GetSourceStart() const noexcept { return sourceStart; }
    int32_t GetSourceEnd() const noexcept { return sourceEnd; }
    // Offsets that do not fit in 31 bits are kept as -1.
    void SetSourceRange(long long start, long long end) noexcept;

    void SetText(const char16_t* text);
    // Records a text change in the undo step, then sets the text.
    void SetTextUndoable(const char16_t* text, QoXMLUndoStep* undo);
    bool IsElement() const { return GetKind() == QoXMLDataKind::Element; }
    bool IsAttribute() const { return GetKind() == QoXMLDataKind::Attribute; }

    // Walk protocol: leaves the entry (ReleaseAfterVisit) and steps on unless the node replaced itself.
    static void StepAfterVisit(QoXMLDataChildPos& pos);
    QoXMLDataChildPos AppendChild(QoXMLData* node, QoXMLUndoStep* undo = nullptr);
    QoXMLDataChildPos MoveChildFrom(QoXMLDataChildPos before, QoXMLData* source, QoXMLDataChildPos pos,
                                    QoXMLUndoStep* undo, bool normalise);
    static void SwapChildLists(QoXMLData* node, QoXMLData* other);
    // Moves the node's subtree into this node's store and makes this node its parent.
    void AdoptChild(QoXMLData* node);
    // Moves the subtree into the store: own links follow, names and texts are interned there.
    void MoveToStore(QoXMLDataStore* store);

    QoXMLDataAttr* AppendNewAttribute(const char16_t* name, const char16_t* value,
                                      QoXMLUndoStep* undo = nullptr);
    QoXMLDataElement* AppendNewElement(const char16_t* name, const char16_t* text,
                                       QoXMLUndoStep* undo = nullptr);
    void SetAttribute(const char16_t* name, const char16_t* value);

    QoXMLData* FindChildOfKindAndName(int32_t kind, const char16_t* name,
                                      const QoXMLData* after = nullptr) const;
    QoXMLDataAttr* FindAttribute(const char16_t* name) const;
    const char16_t* GetAttributeValue(const char16_t* name, const char16_t* defaultValue) const;
    QoXMLDataKindIterator FindAttributePosition(const char16_t* name) const;
    QoXMLDataElement* FindElementByName(const char16_t* name, bool deep) const;
    QoXMLDataElement* GetFirstChildElement() const;
    static QoXMLData* FindElementByScanHandle(QoXMLData* root, int64_t handle);
    static bool CheckDocumentDeclaration(const QoXMLData* node);
    static bool LacksDoctypeAndStandalone(const QoXMLData* node);
    int32_t GetContextCode() const;

    // Scope record of namespace declarations, xml:base and xml:lang.
    static bool IsNamespaceDeclarationName(const char16_t* name);
    void RegisterScopeAttribute(QoXMLDataAttr* attr);
    void UnregisterScopeAttribute(QoXMLDataAttr* attr);
    void RebuildScopeRecord();
    static QoXMLDataAttr* FindNamespaceDeclaration(const QoXMLData* node, const char16_t* prefix);
    // The declarations of this node by prefix (the text after "xmlns:", empty for "xmlns"); null
    // when the node declares none.
    const QoXMLDataScopeRecord::PrefixMap* GetNamespaceDeclarations() const;
    const char16_t* LookupNamespaceURI(const char16_t* prefix) const;
    const char16_t* GetNamespaceURI() const;
    const char16_t* GetLanguage() const;
    // The base URI of the node: the xml:base values in scope over the store's base URI (override set)
    // or its source URL.
    static void ComputeBaseURI(const QoXMLData* node, QoString& out, bool useBaseOverride);

    // The copy's document context keeps the node it was copied from: the origin recorded for the
    // source when it has one, else the source itself.
    static void RecordCopyOrigin(QoXMLData* source, QoXMLData* copy);
    // The empty node of a kind (0 to 15) that tells what the kind can hold; made on first use, in no
    // store, and deleted at exit. Null for other kinds.
    static const QoXMLData* GetPrototype(int32_t kind);

    // A new, empty node of kinds 0 to 15 in the store (null: unattached; a document makes a store
    // of its own); null for other kinds.
    static QoXMLData* CreateNodeOfKind(int32_t kind, QoXMLDataStore* store);

    // The grid-view state that undo records keep for a node.
    uint8_t GetUndoViewFlag() const;
    // Flag 1 and its subtree bit become flag 4 over the subtree, grid tables included.
    void CopyDisplayFlagToOutputFlag();
    // The grid-table record of a row, or null.
    QoXMLDataGridTable* GetGridTable() const;
    // Whether a writer asked for marked nodes only writes this node: always when the options do not
    // ask for that, else IsMarkedForOutput.
    bool IsMarkedForOutput(const QoXMLDataWriteOptions& options) const;
    // Resets the two layout bytes of a node whose list became empty.
    void ResetLayoutBytes();

    // Empty texts of nodes point here.
    static const char16_t* EmptyText() noexcept { return QoStringPool::EmptyText; }
    // Units before the terminating zero; 0 for null.
    static long long TextLength(const char16_t* text) noexcept;

protected:
    // The link for writing side data: a node on its store's shared link (or borrowing its store
    // through its parents) first gets a link of its own.
    QoXMLDataNodeLink* OwnLink();
    // Goes back to the shared link when the own link carries no side data any more.
    void CompactLink();
    // Sets or clears bits of the view flag byte; a cleared bit on a node without view state needs none.
    void SetViewFlagBits(uint8_t bits, bool on);
    // A node that interns strings holds a reference on the store that owns them.
    QoXMLDataStore* StoreForInterning();
    void ReleaseLink() noexcept;
    static DestroyHook destroyHook;
    inline static std::atomic<uint64_t> editCount{1};
    // What GetPostValidation answers for a node without a link.
    inline static const QoSymbol noPostValidation{};
    // Copies the information-set children of this node (CloneWithMap of each, into copy's store) and
    // appends them to copy. Defaulted children only with includeDefaulted; DOCTYPEs unless skipped.
    void CloneInfosetChildrenWithMap(QoXMLData* copy, bool recordOrigin, QoXMLDataCopyMap* map,
                                     const QoXMLDataCopyFilter* filter, bool includeDefaulted,
                                     bool skipDoctype);
    // The table layout for writing, made on first need.
    QoXMLDataTableLayout* OwnLayout();
    QoXMLDataTableLayout* GetLayout() const;
    // Clone of a node without children: the copy constructor, then the view state goes on request.
    template <class T> static QoXMLData* CloneLeaf(const T& source, bool dropViewState)
    {
        T* copy = new T(source);
        if (dropViewState)
            copy->DropViewState();
        return copy;
    }

    QoXMLDataNodeLink* link = nullptr;
    QoXMLData* parent = nullptr;
    int32_t sourceStart = -1;
    int32_t sourceEnd = -1;

    friend class QoXMLDataGridTableConf;
};

// A node with a text.
class QoXMLDataVarText : public QoXMLData
{
public:
    using QoXMLData::QoXMLData;
    QoXMLDataVarText(const QoXMLDataVarText&) = default;

    void ReinternText() override;
    const char16_t* GetText() const override { return text; }
    void SetTextN(const char16_t* value, long long length) override;
    void SetTextPointer(const char16_t* value) override
    {
        NoteTreeEdit();
        text = value ? value : EmptyText();
    }
    bool HasText() const override { return true; }

    virtual void SetValue(const char16_t* value) { SetValuePointer(value); }
    virtual void SetValuePointer(const char16_t* /*value*/) {}

protected:
    // Interns as a text: shared when short, copied when long.
    const char16_t* InternAsText(const char16_t* value, long long length);
    // Interns as a name: always shared.
    const char16_t* InternAsName(const char16_t* value, long long length);

    const char16_t* text = EmptyText();
};

// A node with a name and a text.
class QoXMLDataVarNameAndText : public QoXMLDataVarText
{
public:
    using QoXMLDataVarText::QoXMLDataVarText;
    QoXMLDataVarNameAndText(const QoXMLDataVarNameAndText&) = default;

    void ReinternName() override;
    const char16_t* GetName() const override { return name; }
    void SetNameN(const char16_t* value, long long length) override;
    void SetNamePointer(const char16_t* value) override
    {
        NoteTreeEdit();
        name = value ? value : EmptyText();
    }
    bool IsNameEditable() const override;

protected:
    const char16_t* name = EmptyText();
};

// A node with a child list.
class QoXMLDataBaseStruct : public QoXMLDataVarNameAndText
{
public:
    using QoXMLDataVarNameAndText::QoXMLDataVarNameAndText;
    // Copies the node itself; the children are copied by CloneChildrenFrom.
    QoXMLDataBaseStruct(const QoXMLDataBaseStruct& other) : QoXMLDataVarNameAndText(other) {}
    ~QoXMLDataBaseStruct() override;

    void DropScopeRecord() override;
    void ResetDerivedState() override;
    void ClearEntityReference() override;
    QoXMLDataChildList* GetChildList() override { return &children; }
    const QoXMLDataChildList* GetChildListConst() const override { return &children; }
    void DropViewState() override;
    bool HasText() const override { return children.IsEmpty(); }
    bool HasChildren() const override { return !children.IsEmpty(); }
    bool CanHaveChildren() const override { return true; }
    bool HasContent() const override;
    void SetTextN(const char16_t* value, long long length) override;
    QoXMLDataChildPos InsertChild(QoXMLDataChildPos before, QoXMLData* node,
                                  QoXMLUndoStep* undo = nullptr) override;
    QoXMLDataChildPos EraseChild(QoXMLDataChildPos pos, QoXMLUndoStep* undo = nullptr) override;
    QoXMLDataChildPos RemoveChild(QoXMLDataChildPos pos) override;
    void DeleteAllChildren() override;
    void ClearChildList() override;
    QoXMLDataKindIterator BeginChildrenOfKind(int32_t kind) const override;
    QoXMLDataChildPos BeginChildren() const override { return children.Begin(); }
    QoXMLDataKindIterator EndChildrenOfKind() const override;
    // The sentinel that ends the list holds no node, so a position ends the walk exactly when it
    // holds none: no look at the list (the walks over a tree ask this at every child).
    bool IsEnd(QoXMLDataChildPos pos) const final { return pos == nullptr || pos->node == nullptr; }
    ChildRange GetEndRange() const override { return {children.End(), children.End()}; }
    QoXMLDataChildPos EndChildren() const override { return children.End(); }
    QoXMLDataChildPos FirstNonAttributeChild() const override;
    long long CountChildrenOfKind(int32_t kind) const override;
    void Normalize(QoXMLData** rootRef, QoXMLUndoStep* undo) override;
    void NormalizeDeep(QoXMLData** rootRef, QoXMLUndoStep* undo) override;
    void MoveTextIntoChild(QoXMLUndoStep* undo) override;
    void MoveTextIntoChildDeep(QoXMLUndoStep* undo) override;
    void RemoveEmptyTextChildren(QoXMLUndoStep* undo) override;
    void RemoveEmptyTextChildrenDeep(QoXMLUndoStep* undo) override;
    QoXMLDataChildPos MoveChildrenFrom(QoXMLDataChildPos before, QoXMLData* source, QoXMLDataChildPos first,
                                       QoXMLDataChildPos end, QoXMLUndoStep* undo, bool normalise) override;

    virtual void DeleteAllChildrenUndoable(QoXMLUndoStep* undo);
    // Links a node just made on this node's store (on its shared link, without parent or children)
    // at the end of the list, as InsertChild does without an undo step: such a node has no store to
    // leave and no grid table to follow it. Any other node takes InsertChild's way.
    QoXMLDataChildPos AppendNewChild(QoXMLData* node);
    virtual bool MergesTextChildren() const { return false; }
    virtual bool GroupsAttributesFirst() const { return true; }
    // Brings the children of the kind together from start on; returns the final insertion point.
    virtual QoXMLDataChildPos GatherChildrenOfKind(int32_t kind, QoXMLUndoStep* undo, QoXMLDataChildPos start,
                                                   int32_t stopKind);

protected:
    // Clone of a node with children: the node, a clone of every child, a scope record of its own.
    template <class T> static QoXMLData* CloneStruct(const T& source, bool dropViewState)
    {
        T* copy = new T(source);
        try
        {
            copy->CloneChildrenFrom(source);
            // The copied record still names the source's attributes.
            if (copy->IsElement())
                copy->RebuildScopeRecord();
            if (dropViewState)
                copy->DropViewState();
        }
        catch (...)
        {
            copy->DeleteSelf();
            throw;
        }
        return copy;
    }
    // Links a clone of every child of the source, in order, below this copy.
    void CloneChildrenFrom(const QoXMLDataBaseStruct& source);
    // Deletes the children and frees the entries, without touching the scope record.
    void DestroyChildren() noexcept;
    // A document whose store serves it alone empties the store, keeping its own name and text.
    void ResetStoreIfUnshared();

    QoXMLDataChildList children;

    friend class QoXMLData;
};
