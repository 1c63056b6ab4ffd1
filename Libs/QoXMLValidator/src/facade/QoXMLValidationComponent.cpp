/*
 * Implements the base of the validator's components, the entity that stands for one document, and
 * the handle methods through which callers reach both. A handle checks the class record of what it
 * holds, casts and forwards; when the check fails, the caller gets null, false, zero or an empty
 * value instead. The entity ties a document together: it keeps counted symbols for its doctype,
 * schema and grammar, and passes generation on to one of them according to its kind. Components
 * point back to their entity without a count, so a schema must be told to let go of its references
 * before the entity drops it.
 */
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"

#include <cstdio>
#include <string>

#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLValidatorSymbolSpace.h"
#include "Libs/qocore/QoSymbolStringImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataLocationList.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataXML.h"

namespace qovalidator_detail
{
// Raised before it is read, so the first component gets 1 and no component gets 0 while the
// counter has not wrapped.
uint64_t lastComponentNumber = 0;

// Compares addresses, not content: a clone of a predefined attribute does not count as predefined.
// The answer decides ownership in the namespace list, where predefined nodes are shared and the
// others belong to the entity.
bool IsPredefinedDeclaration(const QoXMLData* node)
{
    return node == QoXMLDataStore::GetPredefinedXmlAttribute() ||
           node == QoXMLDataStore::GetPredefinedXmlnsAttribute();
}

// Name and hash of an entity both come from this one symbol, so they cannot drift apart. It is
// built on the first call.
const QoSymbol& EntityNameSymbol()
{
    static const QoSymbol name(u"entity");
    return name;
}
} // namespace qovalidator_detail

// ---- the component base ----

QoXMLVal_ValidationComponentImpl::QoXMLVal_ValidationComponentImpl()
    : sequenceNumber(++qovalidator_detail::lastComponentNumber)
{
}

// Looking does not use up the number: after three components it answers 4 on each call until a
// fourth is built.
uint64_t QoXMLVal_ValidationComponentImpl::PeekNextSequenceNumber() noexcept
{
    return qovalidator_detail::lastComponentNumber + 1;
}

// Class records are told apart by address, so each is a single function-local static. This one is
// the root of the component classes.
const QoSymbolImplClass* QoXMLVal_ValidationComponentImpl::GetValidationComponentClass()
{
    static const QoSymbolImplClass record(QoSymbol::GetNullClass(), u"ValidationComponent");
    return &record;
}

const QoSymbolImplClass* QoXMLVal_ValidationComponentImpl::GetXMLValidationComponentClass()
{
    // Asking for the parent record here builds it first, whichever class is used first in the
    // program.
    static const QoSymbolImplClass record(GetValidationComponentClass(), u"XMLValidationComponent");
    return &record;
}

const QoSymbolImplClass* QoXMLVal_ValidationComponentImpl::GetSchemaComponentClass()
{
    static const QoSymbolImplClass record(GetValidationComponentClass(), u"SchemaComponent");
    return &record;
}

const QoSymbolImplClass* QoXMLVal_ValidationComponentImpl::GetClass() const
{
    return GetValidationComponentClass();
}

QoSymbol& QoXMLVal_ValidationComponentImpl::GetName(QoSymbol& out) const
{
    out = QoSymbol::GetEmpty();
    return out;
}

QoSymbol& QoXMLVal_ValidationComponentImpl::GetValueText(QoSymbol& out) const
{
    out = QoSymbol::GetEmpty();
    return out;
}

// Takes the bare pointer without a reference and without testing its class; GetEntity does that
// test when the entity is read. The return value is the raw field, so it can be non-null where
// GetEntity would answer null.
QoXMLVal_ValidationComponentImpl* QoXMLVal_ValidationComponentImpl::SetEntity(const QoSymbol& newEntity)
{
    entity = static_cast<QoXMLVal_ValidationComponentImpl*>(newEntity.GetPointer());
    return entity;
}

QoXMLVal_ValidationComponentImpl* QoXMLVal_ValidationComponentImpl::GetEntity() const
{
    // Exact class: a component whose entity field names anything else has no entity.
    if (entity != nullptr && entity->GetClass() == QoXMLVal_entityImpl::GetEntityClass())
        return entity;
    return nullptr;
}

QoXMLDataLocationPos& QoXMLVal_ValidationComponentImpl::GetSourceLocation(QoXMLDataLocationPos& out,
                                                                          QoXMLDataLocationList* list) const
{
    QoXMLData* node = GetXMLData();
    if (node == nullptr || list == nullptr)
    {
        out = QoXMLDataLocationPos::GetNull();
        return out;
    }
    // A node outside any store is still recorded, with a null name.
    QoXMLDataStore* store = node->GetStore();
    const char16_t* name = store ? store->GetSourceLocation() : nullptr;
    QoXMLDataLocationList::AddNodeLocation(list, out, node, name, false);
    return out;
}

// ---- the entity ----

const QoSymbolImplClass* QoXMLVal_entityImpl::GetEntityClass()
{
    // The parent is the general component class, so an entity passes a test for
    // ValidationComponent but not one for SchemaComponent or XMLValidationComponent.
    static const QoSymbolImplClass_T<QoXMLVal_entityImpl, QoXMLVal_ValidationComponentImpl> record(
        GetValidationComponentClass(), u"entity");
    return &record;
}

QoXMLVal_entityImpl::QoXMLVal_entityImpl()
{
    InitNamespaceNodes();
}

// The root is only pointed to, and the destructor does not delete it. With a root, the document
// URI is the source URL of the root's store; without one it falls back to the base URI, so a null
// root with base "a.xsd" gives "a.xsd" for both.
QoXMLVal_entityImpl::QoXMLVal_entityImpl(QoXMLData* root, const QoSymbol& base)
    : baseURI(base), rootNode(root)
{
    QoXMLDataStore* store = root ? root->GetStore() : nullptr;
    const char16_t* source = store ? store->GetSourceURL() : nullptr;
    documentURI = root ? QoSymbol(source) : baseURI;
    InitNamespaceNodes();
}

namespace
{
// Counts the entity's hold on a schema component it takes as its schema or grammar (and lets go of).
void ChangeEntityHold(const QoSymbol& component, bool hold)
{
    // A grammar may also be a component of another class, which has no hold counter, so anything
    // but a schema component is passed over.
    if (component.IsNull() ||
        !component.IsKindOf(QoXMLVal_ValidationComponentImpl::GetSchemaComponentClass()))
        return;
    // The count stops at zero on release; being unsigned, it would otherwise wrap to a huge value
    // and the component would look held for good.
    auto* held = static_cast<QoXMLVal_SchemaComponentImpl*>(component.GetPointer());
    if (hold)
        ++held->entityHolds;
    else if (held->entityHolds != 0)
        --held->entityHolds;
}
} // namespace

// The order matters. The validator forgets the entity while its members are still intact, and the
// holds are dropped while the schema and grammar symbols still keep their components alive. The
// schema then gives up its references, which may form cycles that counting alone would not free,
// and only after that is its symbol released.
QoXMLVal_entityImpl::~QoXMLVal_entityImpl()
{
    QoXMLVal_SchemaValidator_1_0::ForgetEntity(this);
    ChangeEntityHold(schema, false);
    ChangeEntityHold(grammar, false);
    if (!schema.IsNull())
    {
        if (schema.IsKindOf(GetSchemaComponentClass()))
            static_cast<QoXMLVal_SchemaComponentImpl*>(schema.GetPointer())->ReleaseReferences(this);
        schema.Release();
    }
    ClearNamespaceNodes();
    infosetMap.clear();
    documentURI.Release();
    baseURI.Release();
    referencedEntities.Release();
    grammar.Release();
    doctype.Release();
    xmlDeclaration.Release();
}

// Each entity starts with its own clone of the predefined xml attribute, not the shared node, so
// ClearNamespaceNodes deletes it like any other copy.
void QoXMLVal_entityImpl::InitNamespaceNodes()
{
    AddNamespaceNode(QoXMLDataStore::GetPredefinedXmlAttribute());
}

QoSymbol& QoXMLVal_entityImpl::GetName(QoSymbol& out) const
{
    out = qovalidator_detail::EntityNameSymbol();
    return out;
}

// All entities share one hash, that of the text "entity", so a lookup by that name can land on
// them. Equals then has to tell them apart.
uint64_t QoXMLVal_entityImpl::GetHash() const
{
    return qovalidator_detail::EntityNameSymbol().GetHash();
}

// Two entities are equal only when they are the same object, even if their URIs match. A string is
// equal when its text is "entity", so two different entities can both equal the same string.
bool QoXMLVal_entityImpl::Equals(const QoSymbol& other) const
{
    if (other.IsNull())
        return false;
    if (other.IsKindOf(GetEntityClass()))
        return other.GetPointer() == this;
    if (other.IsKindOf(QoSymbolStringImpl::GetStringClass()))
        return other.EqualsText(u"entity");
    return false;
}

// For base "a.xsd", a schema reference count of 2 and a schema at 0x1000, the text is "entity
// uri=a.xsd (", then a line with a tab and "|2| schema=0x1000", then ")" on a line of its own.
QoSymbol& QoXMLVal_entityImpl::GetValueText(QoSymbol& out) const
{
    std::u16string text = u"entity uri=";
    if (const char16_t* base = baseURI.c_str())
        text += base;
    // The longest result is 48 characters, from 20 decimal digits, 16 hex digits and 12 fixed
    // characters, so it fits with its terminator.
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "|%llu| schema=0x%llx",
                  static_cast<unsigned long long>(schema.GetRefCount()),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(schema.GetPointer())));
    text += u" (\n\t";
    for (const char* p = numbers; *p != 0; ++p)
        text += static_cast<char16_t>(*p);
    text += u"\n)";
    out = text;
    return out;
}

// The kind alone chooses the source: KindDTD takes the doctype and KindXMLSchema the schema. An
// entity of kind KindXMLDocument yields null even when its schema is set, and generation then
// answers false with nothing appended.
QoXMLVal_ValidationComponentImpl* QoXMLVal_entityImpl::GetGeneratingComponent() const
{
    const QoSymbol* component = nullptr;
    if (kind == KindDTD)
        component = &doctype;
    else if (kind == KindXMLSchema)
        component = &schema;
    if (component == nullptr || component->IsNull() || !component->IsKindOf(GetValidationComponentClass()))
        return nullptr;
    return static_cast<QoXMLVal_ValidationComponentImpl*>(component->GetPointer());
}

// The caller's context is not passed on; the doctype or schema component receives null for it.
bool QoXMLVal_entityImpl::GenerateDTD(QoXMLDataNodeVector& out, QoXMLData*, uint32_t options)
{
    QoXMLVal_ValidationComponentImpl* component = GetGeneratingComponent();
    return component != nullptr && component->GenerateDTD(out, nullptr, options);
}

bool QoXMLVal_entityImpl::GenerateXMLSchema(QoXMLDataNodeVector& out, QoXMLData* target, QoXMLData*)
{
    QoXMLVal_ValidationComponentImpl* component = GetGeneratingComponent();
    return component != nullptr && component->GenerateXMLSchema(out, target, nullptr);
}

// The store is made on the first copy and shared by the later ones. The node must not be null.
QoXMLData* QoXMLVal_entityImpl::CopyIntoPrivateStore(const QoXMLData* node)
{
    if (privateStore == nullptr)
        privateStore = new QoXMLDataStore();
    QoXMLData* copy = node->Clone(true);
    copy->MoveToStore(privateStore);
    return copy;
}

// Null is skipped and a predefined node is cloned, whereas SetNamespaceNodes keeps both as they
// are.
void QoXMLVal_entityImpl::AddNamespaceNode(QoXMLData* node)
{
    if (node != nullptr)
        namespaceNodes.push_back(CopyIntoPrivateStore(node));
}

// Keeps the positions of the input: null, a predefined node and a node x become null, the same
// predefined node and a copy of x. The old copies are deleted before the new ones are made, so
// another vector passed in must not contain this entity's own copies.
void QoXMLVal_entityImpl::SetNamespaceNodes(const QoXMLDataNodeVector& nodes)
{
    // GetNamespaceNodes returns this very vector; clearing it would empty the input before it is
    // read.
    if (&nodes == &namespaceNodes)
        return;
    ClearNamespaceNodes();
    namespaceNodes.reserve(nodes.size());
    for (QoXMLData* node : nodes)
    {
        if (node == nullptr || qovalidator_detail::IsPredefinedDeclaration(node))
            namespaceNodes.push_back(node);
        else
            namespaceNodes.push_back(CopyIntoPrivateStore(node));
    }
}

// The vector holds bare pointers, so the entity's copies have to be deleted by hand. Predefined
// nodes are shared with the rest of the program and must survive.
void QoXMLVal_entityImpl::ClearNamespaceNodes()
{
    for (QoXMLData* node : namespaceNodes)
    {
        if (node != nullptr && !qovalidator_detail::IsPredefinedDeclaration(node))
            node->DeleteSelf();
    }
    namespaceNodes.clear();
    // The store went with its last node; the next copy makes a new one.
    privateStore = nullptr;
}

// ---- handles ----

QoXMLVal_ValidationComponentImpl* QoXMLVal_ValidationComponent::GetComponent() const
{
    // Accepts derived classes too, so schema components, DTD declarations and entities all pass.
    // The pointer carries no reference of its own and is good only while some handle keeps the
    // component.
    if (IsNull() || !IsKindOf(QoXMLVal_ValidationComponentImpl::GetValidationComponentClass()))
        return nullptr;
    return static_cast<QoXMLVal_ValidationComponentImpl*>(GetPointer());
}

QoXMLVal_ValidationComponentImpl* QoXMLVal_ValidationComponent::GetEntity() const
{
    QoXMLVal_ValidationComponentImpl* component = GetComponent();
    return component ? component->GetEntity() : nullptr;
}

void QoXMLVal_ValidationComponent::SetEntity(const QoSymbol& entity) const
{
    if (QoXMLVal_ValidationComponentImpl* component = GetComponent())
        component->SetEntity(entity);
}

bool QoXMLVal_ValidationComponent::GenerateDTD(QoXMLDataNodeVector& out, QoXMLData* context,
                                               uint32_t options) const
{
    QoXMLVal_ValidationComponentImpl* component = GetComponent();
    return component && component->GenerateDTD(out, context, options);
}

QoXMLVal_XMLValidationComponentImpl* QoXMLVal_XMLValidationComponent::GetComponent() const
{
    // SchemaComponent and entity are siblings of this class, not children, so handles to them give
    // null here.
    if (IsNull() || !IsKindOf(QoXMLVal_ValidationComponentImpl::GetXMLValidationComponentClass()))
        return nullptr;
    return static_cast<QoXMLVal_XMLValidationComponentImpl*>(GetPointer());
}

QoXMLValidatorImpl* QoXMLVal_XMLValidationComponent::GetValidator() const
{
    QoXMLVal_XMLValidationComponentImpl* component = GetComponent();
    return component ? component->validator : nullptr;
}

bool QoXMLVal_XMLValidationComponent::ValidateNode(QoXMLData* node) const
{
    QoXMLVal_XMLValidationComponentImpl* component = GetComponent();
    // False can therefore mean a failed validation or a handle without a DTD component;
    // GetComponent tells the two apart.
    if (component == nullptr)
        return false;
    component->NoteNodeContext(node);
    return component->ValidateNode(node);
}

bool QoXMLVal_XMLValidationComponent::WriteDTDText(QoString& out, uint32_t options) const
{
    QoXMLVal_XMLValidationComponentImpl* component = GetComponent();
    return component != nullptr && component->WriteDTDText(out, options);
}

bool QoXMLVal_XMLValidationComponent::WriteSchemaText(QoString& out, uint32_t options) const
{
    QoXMLVal_XMLValidationComponentImpl* component = GetComponent();
    return component != nullptr && component->WriteSchemaText(out, options);
}

void QoXMLVal_entity::Create(QoSymbol& out, QoXMLData* root, const QoSymbol& baseURI)
{
    out._SetImpl(new QoXMLVal_entityImpl(root, baseURI));
}

QoXMLVal_entityImpl* QoXMLVal_entity::GetImpl() const
{
    // Tests for the exact class, which is enough because the entity class is final.
    if (IsNull() || GetClass() != QoXMLVal_entityImpl::GetEntityClass())
        return nullptr;
    return static_cast<QoXMLVal_entityImpl*>(GetPointer());
}

// Setters other than SetInfosetMap go through here and do nothing when it answers null.
QoXMLVal_entityImpl* QoXMLVal_entity::Writable()
{
    QoSymbolImpl* impl = GetWritableImpl(*QoXMLVal_entityImpl::GetEntityClass(), false);
    return impl ? static_cast<QoXMLVal_entityImpl*>(impl) : nullptr;
}

void QoXMLVal_entity::AddReferencedEntity(const QoSymbol& entity)
{
    if (QoXMLVal_entityImpl* impl = Writable())
        impl->referencedEntities.VectorAppend(entity, true, true);
}

void QoXMLVal_entity::SetKind(int32_t kind)
{
    if (QoXMLVal_entityImpl* impl = Writable())
        impl->kind = kind;
}

// Zero means either no entity or an entity whose kind was not set; none of the named kinds is
// zero.
int32_t QoXMLVal_entity::GetKind() const
{
    QoXMLVal_entityImpl* impl = GetImpl();
    return impl ? impl->kind : 0;
}

// Adds to the bits already there: 1 and then 4 leaves 5. SetValidationFlags, in contrast, replaces
// its whole word.
void QoXMLVal_entity::AddFlags(uint64_t bits)
{
    if (QoXMLVal_entityImpl* impl = Writable())
        impl->flags |= bits;
}

QoRefHandle<QoXMLValidatorSymbolSpaceImpl> QoXMLVal_entity::GetSymbolSpace() const
{
    QoXMLVal_entityImpl* impl = GetImpl();
    return QoRefHandle<QoXMLValidatorSymbolSpaceImpl>(impl ? impl->GetLiveSymbolSpace() : nullptr);
}

void QoXMLVal_entity::SetSymbolSpace(QoXMLValidatorSymbolSpaceImpl* space)
{
    if (QoXMLVal_entityImpl* impl = Writable())
    {
        // The pointer and its life token must change together. A pointer stored without its token
        // would read as null, because an empty weak pointer counts as expired.
        impl->symbolSpace = space;
        impl->symbolSpaceLife = space ? space->GetLifeToken() : std::weak_ptr<const void>();
    }
}

void QoXMLVal_entity::SetValidator(QoXMLValidatorImpl* validator)
{
    if (QoXMLVal_entityImpl* impl = Writable())
        impl->validator = validator;
}

void QoXMLVal_entity::SetValidationFlags(uint64_t flags)
{
    if (QoXMLVal_entityImpl* impl = Writable())
        impl->validationFlags = flags;
}

void QoXMLVal_entity::SetDTDWord(uint64_t word)
{
    if (QoXMLVal_entityImpl* impl = Writable())
        impl->dtdWord = word;
}

void QoXMLVal_entity::SetXMLDeclaration(const QoSymbol& component)
{
    if (QoXMLVal_entityImpl* impl = Writable())
        impl->xmlDeclaration = component;
}

void QoXMLVal_entity::SetDoctype(const QoSymbol& component)
{
    if (QoXMLVal_entityImpl* impl = Writable())
        impl->doctype = component;
}

void QoXMLVal_entity::SetGrammar(const QoSymbol& component)
{
    if (QoXMLVal_entityImpl* impl = Writable())
    {
        // The new hold is taken before the old one is dropped, so setting the same grammar again
        // goes 1, 2, 1 and never touches zero. Both happen before the assignment, which may
        // release the last reference to the old grammar.
        ChangeEntityHold(component, true);
        ChangeEntityHold(impl->grammar, false);
        impl->grammar = component;
    }
}

void QoXMLVal_entity::SetSchema(const QoSymbol& schema)
{
    QoXMLVal_entityImpl* impl = Writable();
    if (impl == nullptr)
        return;
    // Setting the same schema again skips this step; otherwise the schema would be asked to let go
    // of references that are still in use.
    if (!impl->schema.IsNull() && !impl->schema.IsSame(schema) &&
        impl->schema.IsKindOf(QoXMLVal_ValidationComponentImpl::GetSchemaComponentClass()))
    {
        // Hold the old schema while it lets go: its references may be all that keep it.
        QoSymbol old = impl->schema;
        static_cast<QoXMLVal_SchemaComponentImpl*>(old.GetPointer())->ReleaseReferences(impl);
    }
    // As in SetGrammar, the count is adjusted while the field still keeps the old schema alive.
    ChangeEntityHold(schema, true);
    ChangeEntityHold(impl->schema, false);
    impl->schema = schema;
}

const QoXMLDataNodeVector& QoXMLVal_entity::GetNamespaceNodes() const
{
    // Gives the returned reference something lasting to point to when the handle holds no entity.
    static const QoXMLDataNodeVector none;
    QoXMLVal_entityImpl* impl = GetImpl();
    return impl ? impl->namespaceNodes : none;
}

void QoXMLVal_entity::SetNamespaceNodes(const QoXMLDataNodeVector& nodes)
{
    if (QoXMLVal_entityImpl* impl = Writable())
        impl->SetNamespaceNodes(nodes);
}

void QoXMLVal_entity::AddNamespaceNode(QoXMLData* node)
{
    if (QoXMLVal_entityImpl* impl = Writable())
        impl->AddNamespaceNode(node);
}

void QoXMLVal_entity::SetInfosetMap(const QoXMLDataIDTable& map)
{
    QoXMLVal_entityImpl* impl = GetImpl();
    // GetInfosetMap hands out this same map, so a caller may pass it straight back; then there is
    // nothing to copy.
    if (impl != nullptr && &impl->infosetMap != &map)
        impl->infosetMap = map;
}

const QoXMLDataIDTable& QoXMLVal_entity::GetInfosetMap() const
{
    static const QoXMLDataIDTable none;
    QoXMLVal_entityImpl* impl = GetImpl();
    return impl ? impl->infosetMap : none;
}

// The reference points into the entity, not into the temporary handles used here, so it lasts only
// as long as that entity does.
const QoSymbol& QoXMLVal_entity::GetDoctypeOfEntity(const QoSymbol& component)
{
    // An entity's own DOCTYPE, else that of the component's entity.
    if (const QoXMLVal_entityImpl* self = QoXMLVal_entity(component).GetImpl())
        return self->doctype;
    QoXMLVal_ValidationComponentImpl* entity = QoXMLVal_ValidationComponent(component).GetEntity();
    if (entity == nullptr)
        return QoSymbol::GetEmpty();
    // The cast relies on GetEntity returning nothing but entities. The base version checks the
    // exact class, and an override has to keep to the same rule.
    return static_cast<QoXMLVal_entityImpl*>(entity)->doctype;
}

// The declaration gets a new store of its own, and the previous value of out is overwritten
// without being deleted.
void MakeXMLDeclaration(QoXMLData*& out)
{
    QoXMLData* declaration = QoXMLDataInitializer::Instance().CreateXMLDecl(new QoXMLDataStore());
    // XML requires version to come before encoding in a declaration, so it is appended first.
    declaration->AppendNewAttribute(u"version", u"1.0");
    declaration->AppendNewAttribute(u"encoding", u"UTF-8");
    out = declaration;
}

// ---- the shared reference accessors ----

const QoSymbol& GetReferencedComponent(const QoSymbol& component)
{
    // The temporary handle ends with this statement; from then on the caller's symbol keeps the
    // component alive, and the returned reference depends on it.
    const QoXMLVal_ValidationComponentImpl* impl = QoXMLVal_ValidationComponent(component).GetComponent();
    return impl ? impl->GetReferencedComponent() : QoSymbol::GetEmpty();
}

const QoSymbol& GetSecondaryReference(const QoSymbol& component)
{
    const QoXMLVal_ValidationComponentImpl* impl = QoXMLVal_ValidationComponent(component).GetComponent();
    return impl ? impl->GetSecondaryReference() : QoSymbol::GetEmpty();
}

const QoSymbol& GetContentReference(const QoSymbol& component)
{
    const QoXMLVal_ValidationComponentImpl* impl = QoXMLVal_ValidationComponent(component).GetComponent();
    return impl ? impl->GetContentReference() : QoSymbol::GetEmpty();
}

void ComputeEffectiveTotalRange(const QoSymbol& particle, int32_t minOccurs, int32_t maxOccurs,
                                int32_t& minimum, int32_t& maximum)
{
    // Cleared first so that both outputs are defined when there is no component. An entity passed
    // with 2 and 5 also gives 0 and 0, through the base version of the method.
    minimum = 0;
    maximum = 0;
    if (const QoXMLVal_ValidationComponentImpl* impl = QoXMLVal_ValidationComponent(particle).GetComponent())
        impl->ComputeEffectiveTotalRange(minOccurs, maxOccurs, minimum, maximum);
}
