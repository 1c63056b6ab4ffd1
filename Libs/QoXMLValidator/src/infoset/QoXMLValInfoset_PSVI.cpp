/*
 * Keeps the validation results of elements and attributes as small records on the data nodes, and
 * keeps the node's store counting the schema documents those records come from. A record remembers
 * the document of its declaration, type and member type, normally packed with flag bits into one
 * word and moved to a separate rarely used record when they don't fit. Setting a component that
 * has a store, or attaching a record to a node, retains documents in that store; replacing or
 * detaching releases them from the remembered addresses. The free functions at the end are the way
 * in: they find or swap a node's record, or get a writable one and pass the change on to it.
 */
#include "Libs/QoXMLValidator/src/infoset/QoXMLValInfoset_PSVI.h"

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_AddressMemo.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"
#include "Libs/xmldata/src/QoXMLDataNodeAllocator.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"

namespace qovalidator_detail
{
// The documents of the components that records were given while a memo is in force, found by the
// component's address. A slot holds its component, so that no other can take its address.
struct DocumentMemoSlot
{
    QoSymbol component;
    // Borrowed: the slot keeps a reference to its component but takes none on the document.
    QoReferenceCounted* document = nullptr;
    const void* Key() const { return component.GetPointer(); }
};
struct DocumentMemoTable : QoXMLVal_AddressMemo<DocumentMemoSlot, 12>
{
};

namespace
{
// One table per thread, so lookups need no lock. It is null outside the lifetime of a
// SchemaDocumentMemo, and documents are then looked up afresh.
thread_local DocumentMemoTable* activeMemo = nullptr;

QoReferenceCounted* LookUpSchemaDocument(const QoSymbol& component)
{
    return QoXMLVal_ValidationComponent(component).GetEntity();
}
} // namespace

// The document a component comes from, as the store counts it: the component's entity.
inline QoReferenceCounted* SchemaDocumentOf(const QoSymbol& component)
{
    // A null component has no address to serve as a key, so it takes the direct lookup even while
    // a memo is in force.
    QoSymbolImpl* key = component.GetPointer();
    if (activeMemo == nullptr || key == nullptr)
        return LookUpSchemaDocument(component);
    return activeMemo
        ->Find(key,
               [&component] {
                   return DocumentMemoSlot{component, LookUpSchemaDocument(component)};
               })
        .document;
}

SchemaDocumentMemo::SchemaDocumentMemo()
{
    // Memos may be nested on a thread: only the outermost makes a table, and an inner one uses it
    // and leaves its own pointer null. That null is what tells the destructor that there is
    // nothing to end.
    if (activeMemo != nullptr)
        return;
    table = new DocumentMemoTable;
    activeMemo = table;
}

SchemaDocumentMemo::~SchemaDocumentMemo()
{
    if (table == nullptr)
        return;
    // The thread's pointer is cleared before the table goes, so that nothing run while the held
    // components are released can find a table that is being destroyed.
    activeMemo = nullptr;
    delete table;
}

QoXMLDataStore* StoreOfItem(const QoInfoset_InformationItem& item)
{
    // An item without a node has no store, and a null store means throughout this code that no
    // document is counted.
    QoXMLData* node = item.GetNode();
    return node ? node->GetStore() : nullptr;
}
} // namespace qovalidator_detail

// ---- the record base ----

void* QoXMLValInfoset_PSVIImpl::operator new(size_t size)
{
    return QoXMLDataNodeAllocator::Allocate(size);
}

void QoXMLValInfoset_PSVIImpl::operator delete(void* p, size_t size) noexcept
{
    // Memory from the node allocator must go back to it with the size it was allocated with, which
    // is why the sized form of delete is used.
    QoXMLDataNodeAllocator::Free(p, size);
}

QoSymbol& QoXMLValInfoset_PSVIImpl::GetValueText(QoSymbol& out) const
{
    out = QoSymbol::GetEmpty();
    return out;
}

const QoSymbolImplClass* QoXMLValInfoset_PSVIImpl::GetPSVIClass()
{
    // The root class of the records. The element and attribute classes name it as their parent,
    // which lets AsPSVI recognise both with one kind test.
    static const QoSymbolImplClass record(QoSymbol::GetNullClass(), u"PSVI");
    return &record;
}

int QoXMLValInfoset_PSVIImpl::DocumentSlot(const QoSymbol* field) const
{
    // The field is identified by its address: 0 is the declaration, 1 the type, 2 the member type,
    // and -1 a field without a remembered document, such as the value. HasRare is tested first
    // because the member type exists only inside the rarely used record.
    return field == &declaration                                     ? 0
           : field == &typeDefinition                                 ? 1
           : HasRare() && field == &FindRare()->memberTypeDefinition ? 2
                                                                      : -1;
}

// An alignment above 7 is at least 8, so the lowest three bits of an address are zero and can hold
// the origin, "no type document" and "rarely used record held" flags.
static_assert(alignof(QoReferenceCounted) > 7, "a document's address leaves the three low bits of the word free");

QoReferenceCounted* QoXMLValInfoset_PSVIImpl::DocumentOfSlot(int slot) const
{
    return slot == 0 ? DeclarationDocument() : slot == 1 ? TypeDocument() : MemberDocument();
}

void QoXMLValInfoset_PSVIImpl::SetDocuments(QoReferenceCounted* declarationDocument,
                                            QoReferenceCounted* typeDocument)
{
    if (!HasRare())
    {
        // The word is rebuilt from nothing below, so the origin flag has to be carried over or a
        // defaulted item would turn into a specified one.
        const uintptr_t origin = documents & OriginDefaultedBit;
        // With documents D and D the word is D alone, and two nulls also end here with a zero
        // address. D and null gives D with TypeDocumentNone. D and E, or null and E, cannot be
        // told in one address and go to the rarely used record.
        if (typeDocument == declarationDocument)
        {
            documents = reinterpret_cast<uintptr_t>(declarationDocument) | origin;
            return;
        }
        if (typeDocument == nullptr)
        {
            documents = reinterpret_cast<uintptr_t>(declarationDocument) | TypeDocumentNone | origin;
            return;
        }
    }
    // Once a record has its rarely used part, later calls come straight here, even if the two
    // documents become equal again.
    Rare& held = GetRare();
    held.declarationDocument = declarationDocument;
    held.typeDocument = typeDocument;
}

inline void QoXMLValInfoset_PSVIImpl::SetDocumentOfSlot(int slot, QoReferenceCounted* document)
{
    // The declaration and type documents share one word, so the one that stays is read back and
    // both are written together. If the word holds D for both and slot 1 gets E, SetDocuments(D,
    // E) moves the pair to the rarely used record.
    if (slot == 0)
        SetDocuments(document, TypeDocument());
    else if (slot == 1)
        SetDocuments(DeclarationDocument(), document);
    else
        GetRare().memberDocument = document;
}

QoXMLValInfoset_PSVIImpl::Rare& QoXMLValInfoset_PSVIImpl::GetRare()
{
    if (Rare* held = FindRare())
        return *held;
    return MakeRare();
}

QoXMLValInfoset_PSVIImpl::Rare& QoXMLValInfoset_PSVIImpl::MakeRare()
{
    Rare* made = NewRare();
    // The documents and the origin are read out of the word before it is overwritten with the new
    // record's address. From then on they are found only in that record, and the word's other two
    // flags are unset.
    made->declarationDocument = DeclarationDocument();
    made->typeDocument = TypeDocument();
    made->origin = (documents & OriginDefaultedBit) != 0 ? OriginDefaulted : OriginSpecified;
    static_assert(alignof(Rare) > 7, "the rarely used record's address leaves the three low bits of the word free");
    documents = reinterpret_cast<uintptr_t>(made) | RareHeld;
    return *made;
}

// In line where records are attached: nearly every record has the declaration and the type from one
// document and no member type.
inline void QoXMLValInfoset_PSVIImpl::AddSchemaReferences(QoXMLDataStore* store, uint64_t perDocument) const
{
    if (store == nullptr)
        return;
    // With neither flag set, the word is one document standing for both declaration and type,
    // hence twice the count in a single call. For perDocument 2 that is 4 references. The flag
    // bits must be masked off before the word is used as an address.
    if ((documents & (TypeDocumentNone | RareHeld)) == 0)
        store->RetainObject(reinterpret_cast<QoReferenceCounted*>(documents & ~WordBits), 2 * perDocument);
    else
        AddSeparateSchemaReferences(store, perDocument);
}

void QoXMLValInfoset_PSVIImpl::AddSeparateSchemaReferences(QoXMLDataStore* store, uint64_t perDocument) const
{
    // The components mostly come from one document: a run of equal documents is counted at once.
    QoReferenceCounted* run = nullptr;
    // Null documents are skipped without ending a run. With perDocument 1, the documents D, null,
    // D give one call with a count of 2, while D, E, D give three calls with a count of 1 each.
    uint64_t count = 0;
    for (QoReferenceCounted* document : {DeclarationDocument(), TypeDocument(), MemberDocument()})
    {
        if (document == nullptr)
            continue;
        if (document != run)
        {
            store->RetainObject(run, count);
            run = document;
            count = 0;
        }
        count += perDocument;
    }
    store->RetainObject(run, count);
}

// The documents as they were when the components were set: a component whose schema has been
// released since cannot be asked for its document.
void QoXMLValInfoset_PSVIImpl::ReleaseSchemaReferences(QoXMLDataStore* store) const
{
    if (store == nullptr)
        return;
    // One release for each component that has a document, so a document that serves as
    // declaration, type and member type is released three times. This mirrors AddSchemaReferences
    // with a perDocument of 1.
    for (QoReferenceCounted* document : {DeclarationDocument(), TypeDocument(), MemberDocument()})
        if (document)
            store->ReleaseObject(document);
}

const QoSymbol& QoXMLValInfoset_PSVIImpl::GetProperty(int32_t id) const
{
    bool isComponent = false;
    // The cast is only there to share FindProperty with the setter. Passing false for create keeps
    // a read from making a rarely used record; a field that is not there reads as the empty
    // symbol.
    const QoSymbol* field = const_cast<QoXMLValInfoset_PSVIImpl*>(this)->FindProperty(id, isComponent, false);
    return field ? *field : QoSymbol::GetEmpty();
}

void QoXMLValInfoset_PSVIImpl::SetProperty(int32_t id, const QoSymbol& newValue,
                                           const QoInfoset_InformationItem& item)
{
    bool isComponent = false;
    // A null value for a field of a rarely used record that is not there changes nothing: the field
    // is null already and no document is counted for it.
    QoSymbol* field = FindProperty(id, isComponent, !newValue.IsNull());
    if (field == nullptr)
        return;
    // The old component stays alive until its document has been released.
    const QoSymbol old = *field;
    *field = newValue;
    // The slot is worked out after FindProperty, which may just have made the rarely used record
    // that holds the member type.
    const int slot = DocumentSlot(field);
    QoReferenceCounted* oldDocument = nullptr;
    QoReferenceCounted* newDocument = nullptr;
    if (slot >= 0)
    {
        // The old document is taken from the record before SetDocumentOfSlot overwrites it. The
        // new one is remembered even when there is no store to count it in.
        oldDocument = DocumentOfSlot(slot);
        newDocument = qovalidator_detail::SchemaDocumentOf(newValue);
        SetDocumentOfSlot(slot, newDocument);
    }
    QoXMLDataStore* store = isComponent ? qovalidator_detail::StoreOfItem(item) : nullptr;
    if (store == nullptr)
        return;
    // The new document is retained before the old one is released. If both are the same document,
    // its count then cannot drop to zero in between.
    store->RetainObject(slot >= 0 ? newDocument : qovalidator_detail::SchemaDocumentOf(newValue));
    if (slot < 0)
        oldDocument = qovalidator_detail::SchemaDocumentOf(old);
    if (oldDocument)
        store->ReleaseObject(oldDocument);
}

void QoXMLValInfoset_PSVIImpl::SetFirstComponent(int slot, const QoSymbol& component, QoXMLDataStore* store)
{
    // A member type that is not there needs no rarely used record.
    if (slot == 2 && !HasRare() && component.IsNull())
        return;
    // The field must not hold a counted component yet, since its former document is not released
    // here; SetProperty is the way to replace one. Slots other than 0 and 1 are taken as the
    // member type.
    QoSymbol& field = slot == 0 ? declaration : slot == 1 ? typeDefinition : GetRare().memberTypeDefinition;
    // Nothing to move from: the reference goes to the new document alone.
    field = component;
    QoReferenceCounted* document = qovalidator_detail::SchemaDocumentOf(component);
    SetDocumentOfSlot(slot, document);
    if (store != nullptr)
        store->RetainObject(document);
}

void QoXMLValInfoset_PSVIImpl::SetFirstDeclarationAndType(const QoSymbol& declarationComponent,
                                                          const QoSymbol& typeComponent)
{
    QoReferenceCounted* declarationDocument;
    // A null declaration leaves the one already set, together with its document, whereas the type
    // is written even when null. No store is involved: the references are left to the attaching of
    // the record, where AttachRecord can count them with setHere.
    if (declarationComponent.GetPointer())
    {
        declaration = declarationComponent;
        declarationDocument = qovalidator_detail::SchemaDocumentOf(declarationComponent);
    }
    else
        declarationDocument = DeclarationDocument();
    typeDefinition = typeComponent;
    SetDocuments(declarationDocument, qovalidator_detail::SchemaDocumentOf(typeComponent));
}

// ---- element records ----

static_assert(sizeof(QoXMLValInfoset_ElementPSVIImpl) == 48,
              "an element record is six words: the rarely used record holds what most elements lack");
// Six words of 8 bytes make 48. A field added to the common base enlarges both kinds of record and
// stops the build here; one that few items need belongs in the rarely used record.
static_assert(sizeof(QoXMLValInfoset_AttributePSVIImpl) == 48,
              "an attribute record is six words: the rarely used record holds what most attributes lack");

const QoSymbolImplClass* QoXMLValInfoset_ElementPSVIImpl::GetElementPSVIClass()
{
    static const QoSymbolImplClass_T<QoXMLValInfoset_ElementPSVIImpl, QoXMLValInfoset_PSVIImpl> record(
        GetPSVIClass(), u"ElementPSVI");
    return &record;
}

QoSymbol& QoXMLValInfoset_ElementPSVIImpl::GetName(QoSymbol& out) const
{
    out = u"ElementPSVI";
    return out;
}

int32_t QoXMLValInfoset_ElementPSVIImpl::GetIntProperty(int32_t id) const
{
    return id == PropertyOrigin ? GetOrigin() : NoIntProperty;
}

bool QoXMLValInfoset_ElementPSVIImpl::GetFlagProperty(int32_t id) const
{
    // An element without a rarely used record is not nil, so the common case takes no space for
    // the flag.
    const ElementRare* found = FindElementRare();
    return id == PropertyNil && found != nullptr && found->nil;
}

void QoXMLValInfoset_ElementPSVIImpl::SetIntProperty(int32_t id, int32_t newValue)
{
    if (id == PropertyOrigin)
        SetOrigin(newValue);
}

void QoXMLValInfoset_ElementPSVIImpl::SetFlagProperty(int32_t id, bool newValue)
{
    // Storing false makes no rarely used record, because its absence reads as false already. If
    // the record exists, false must be written to clear an earlier true.
    if (id == PropertyNil && (newValue || HasRare()))
        GetElementRare().nil = newValue;
}

const std::vector<QoSymbol>& QoXMLValInfoset_ElementPSVIImpl::GetDefaultedAttributes() const
{
    static const std::vector<QoSymbol> none;
    const ElementRare* found = FindElementRare();
    return found != nullptr ? found->defaultedAttributes : none;
}

void QoXMLValInfoset_ElementPSVIImpl::SetDefaultedAttributes(std::vector<QoSymbol>&& records)
{
    // An empty list is the same as no list for the getter, so it is stored only where a rarely
    // used record exists and may hold older entries to replace.
    if (!HasRare() && records.empty())
        return;
    GetElementRare().defaultedAttributes = std::move(records);
}

QoSymbol* QoXMLValInfoset_ElementPSVIImpl::FindProperty(int32_t id, bool& isComponent, bool create)
{
    isComponent =
        id == PropertyDeclaration || id == PropertyTypeDefinition || id == PropertyMemberTypeDefinition;
    switch (id)
    {
    case PropertyDeclaration:
        return &declaration;
    case PropertyValue:
        return &value;
    case PropertyTypeDefinition:
        return &typeDefinition;
    case PropertyMemberTypeDefinition:
        // Without create, a missing rarely used record gives null, which GetProperty turns into
        // the empty symbol and SetProperty into no change. The value and the constraint table can
        // be set too, but are not components and so are not counted in a store.
        return create || HasRare() ? &GetRare().memberTypeDefinition : nullptr;
    case PropertyIdentityConstraintTable:
        return create || HasRare() ? &GetElementRare().identityConstraintTable : nullptr;
    default:
        return nullptr;
    }
}

// ---- attribute records ----

const QoSymbolImplClass* QoXMLValInfoset_AttributePSVIImpl::GetAttributePSVIClass()
{
    static const QoSymbolImplClass_T<QoXMLValInfoset_AttributePSVIImpl, QoXMLValInfoset_PSVIImpl> record(
        GetPSVIClass(), u"AttributePSVI");
    return &record;
}

QoSymbol& QoXMLValInfoset_AttributePSVIImpl::GetName(QoSymbol& out) const
{
    out = u"AttributePSVI";
    return out;
}

int32_t QoXMLValInfoset_AttributePSVIImpl::GetIntProperty(int32_t id) const
{
    return id == PropertyOrigin ? GetOrigin() : NoIntProperty;
}

void QoXMLValInfoset_AttributePSVIImpl::SetIntProperty(int32_t id, int32_t newValue)
{
    if (id == PropertyOrigin)
        SetOrigin(newValue);
}

QoSymbol* QoXMLValInfoset_AttributePSVIImpl::FindProperty(int32_t id, bool& isComponent, bool create)
{
    // The attribute's ids are the element's, one lower, without the identity-constraint tables.
    switch (id)
    {
    case PropertyDeclaration:
        isComponent = true;
        return &declaration;
    case PropertyValue:
        isComponent = false;
        return &value;
    case PropertyTypeDefinition:
        isComponent = true;
        return &typeDefinition;
    case PropertyMemberTypeDefinition:
        isComponent = true;
        return create || HasRare() ? &GetRare().memberTypeDefinition : nullptr;
    default:
        isComponent = false;
        return nullptr;
    }
}

QoXMLValIDTable& QoXMLValInfoset_AttributePSVIImpl::GetIdTable()
{
    // Attribute records hold no ID table of their own: every call gives this same object.
    static QoXMLValIDTable empty;
    return empty;
}

// ---- records on nodes ----

namespace qovalidator_detail
{
const QoSymbol& AttachedPSVI(const QoInfoset_InformationItem& item)
{
    QoXMLData* node = item.GetNode();
    if (node == nullptr || node->GetPostValidation().IsNull())
        return QoSymbol::GetEmpty();
    return node->GetPostValidation();
}

const QoXMLValInfoset_PSVIImpl* AsPSVI(const QoSymbol& record)
{
    // The downcast relies on this test: a node's post-validation symbol of an unrelated class
    // gives null, and callers then leave the document counts alone.
    if (record.IsNull() || !record.IsKindOf(QoXMLValInfoset_PSVIImpl::GetPSVIClass()))
        return nullptr;
    return static_cast<const QoXMLValInfoset_PSVIImpl*>(record.GetPointer());
}

// Detaches the node's record, keeping the store's counts right.
void DetachPSVI(QoXMLData* node)
{
    if (node->GetPostValidation().IsNull())
        return;
    // The copy keeps the record alive after the node lets go of it, since the document addresses
    // to release are read from the record itself.
    const QoSymbol old = node->GetPostValidation();
    node->SetPostValidation(QoSymbol());
    if (const QoXMLValInfoset_PSVIImpl* record = AsPSVI(old))
        record->ReleaseSchemaReferences(node->GetStore());
}

void DetachPSVIDeep(QoXMLData* node)
{
    DetachPSVI(node);
    // The node's own record is gone by now, but children and members are visited whether or not it
    // had one, so records below an unvalidated node are found as well. The recursion goes as deep
    // as the tree.
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        DetachPSVIDeep(pos->node);
    // Nodes that validation added (defaulted attributes, expansions) were validated as well.
    if (const QoXMLDataDocumentContext* context = node->GetDocumentContext())
    {
        const QoXMLDataChildList& members = context->GetMembers();
        for (QoXMLDataChildPos pos = members.Begin(); pos != members.End(); pos = pos->next)
            DetachPSVIDeep(pos->node);
    }
}

template <class Record> Record* WritablePSVI(QoSymbol& record)
{
    const QoSymbolImplClass* cls = Record::GetClassObject();
    // The class must match exactly: an attribute record is refused by the element setters, and the
    // reverse, and stays unchanged. A null record passes, and the implementation is then requested
    // for the wanted class. The caller's symbol is passed by reference because that request may
    // change it.
    if (!record.IsNull() && record.GetClass() != cls)
        return nullptr;
    return static_cast<Record*>(record.GetWritableImpl(*cls, false));
}
} // namespace qovalidator_detail

QoSymbol& GetElementPSVI(QoSymbol& out, const QoInfoset_InformationItem& item)
{
    out = qovalidator_detail::AttachedPSVI(item);
    return out;
}

QoSymbol& GetAttributePSVI(QoSymbol& out, const QoInfoset_InformationItem& item)
{
    out = qovalidator_detail::AttachedPSVI(item);
    return out;
}

void AttachPSVI(const QoInfoset_InformationItem& item, const QoSymbol& record)
{
    QoXMLData* node = item.GetNode();
    if (node == nullptr)
        return;
    // Attaching the record that is already there must change no counts. The comparison is by
    // address, so an equal but separate record is still exchanged.
    if (node->GetPostValidation().GetPointer() == record.GetPointer())
        return;
    const QoSymbol old = node->GetPostValidation();
    node->SetPostValidation(record);
    QoXMLDataStore* store = node->GetStore();
    // The new record's documents are counted before the old record's are released, so a document
    // common to both never loses its last reference on the way. A null record adds nothing, which
    // makes the call a plain detach.
    if (const QoXMLValInfoset_PSVIImpl* added = qovalidator_detail::AsPSVI(record))
        added->AddSchemaReferences(store);
    if (const QoXMLValInfoset_PSVIImpl* removed = qovalidator_detail::AsPSVI(old))
        removed->ReleaseSchemaReferences(store);
}

void AttachRecord(QoXMLData* node, const QoSymbol& record, const QoXMLValInfoset_PSVIImpl* impl, bool setHere)
{
    if (node == nullptr)
        return;
    // This refers to the node's symbol rather than copying it, so the first attachment costs no
    // extra reference. The path that replaces a record copies it before the node is changed.
    const QoSymbol& current = node->GetPostValidation();
    if (current.GetPointer() == record.GetPointer())
        return;
    // A node validated for the first time has no record to give back.
    if (current.IsNull())
    {
        node->SetPostValidation(record);
        // The implementation is used without a null test or a kind test, so impl must be the
        // object behind record. With setHere each document counts twice: a record whose
        // declaration and type share a document adds 2 * 2 = 4 references, otherwise 2.
        impl->AddSchemaReferences(node->GetStore(), setHere ? 2 : 1);
        return;
    }
    const QoSymbol old = current;
    node->SetPostValidation(record);
    QoXMLDataStore* store = node->GetStore();
    impl->AddSchemaReferences(store, setHere ? 2 : 1);
    if (const QoXMLValInfoset_PSVIImpl* removed = qovalidator_detail::AsPSVI(old))
        removed->ReleaseSchemaReferences(store);
}

void ResetPSVI(const QoInfoset_InformationItem& item, bool deep)
{
    QoXMLData* node = item.GetNode();
    if (node == nullptr)
        return;
    // The deep form also clears the children and the members in the node's document context; the
    // other form touches this node alone.
    if (deep)
        qovalidator_detail::DetachPSVIDeep(node);
    else
        qovalidator_detail::DetachPSVI(node);
}

void SetElementPSVIFlag(QoSymbol& record, int32_t id, bool value)
{
    if (auto* element = qovalidator_detail::WritablePSVI<QoXMLValInfoset_ElementPSVIImpl>(record))
        element->SetFlagProperty(id, value);
}

void SetElementPSVIProperty(QoSymbol& record, int32_t id, const QoSymbol& value,
                            const QoInfoset_InformationItem& item)
{
    // The item supplies the store whose counts are moved from the old component's document to the
    // new one's. If it has no node or no store, the property is still set, but nothing is counted.
    if (auto* element = qovalidator_detail::WritablePSVI<QoXMLValInfoset_ElementPSVIImpl>(record))
        element->SetProperty(id, value, item);
}

QoXMLValIDTable& GetElementPSVIIdTable(QoSymbol& record)
{
    if (auto* element = qovalidator_detail::WritablePSVI<QoXMLValInfoset_ElementPSVIImpl>(record))
        return element->GetIdTable();
    // A record of another class still yields a valid reference, to a table that belongs to no
    // record.
    static QoXMLValIDTable empty;
    return empty;
}

void SetAttributePSVIInt(QoSymbol& record, int32_t id, int32_t value)
{
    // For attributes only the origin is an integer property; other ids are ignored by the record.
    if (auto* attribute = qovalidator_detail::WritablePSVI<QoXMLValInfoset_AttributePSVIImpl>(record))
        attribute->SetIntProperty(id, value);
}

void SetAttributePSVIProperty(QoSymbol& record, int32_t id, const QoSymbol& value,
                              const QoInfoset_InformationItem& item)
{
    if (auto* attribute = qovalidator_detail::WritablePSVI<QoXMLValInfoset_AttributePSVIImpl>(record))
        attribute->SetProperty(id, value, item);
}
