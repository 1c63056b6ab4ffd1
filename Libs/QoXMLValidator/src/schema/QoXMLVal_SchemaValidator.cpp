// What every schema validator does with the facade's symbol spaces: one grammar per namespace, found or
// made, the documents added to it, and the keep-and-sweep of the entities a run loaded.

#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValRunValidators.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLValidatorSymbolSpace.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbolSetImpl.h"
#include "Libs/qocore/QoSymbolSetPairImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLCatalog.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"

namespace qovalidator_detail
{
// Used by the marking walk in MarkSpace, which takes a null result to mean that the entry stands
// for no entity.
QoXMLVal_entityImpl* EntityOfEntry(const QoSymbol& entry);
}

namespace
{
// The key under which a namespace set, or the space itself for the no namespace, holds its grammar.
constexpr const char16_t* kGrammarKey = u"schema";
// The set of the root space where GetSchemaForDocument looks for a schema already read from a
// document. MarkSpace does not enter it when it marks.
constexpr const char16_t* kUnresolvedSetName = u"/unresolved";
constexpr const char16_t* kXIncludeNamespace = u"http://www.w3.org/2001/XInclude";

// The class must match exactly. The walks below cast to QoSymbolSetImpl on the strength of this
// test alone, and a null symbol is not a set.
bool IsSet(const QoSymbol& s)
{
    return s.GetPointer() && s.GetClass() == QoSymbolSetImpl::GetClassRecord();
}

// The grammar a set holds under "schema"; the null symbol when none.
QoSymbol GrammarOf(const QoSymbol& set)
{
    const QoSymbol& entry = set.SetFindText(kGrammarKey);
    if (!entry.GetPointer())
        return QoSymbol();
    // FindNamespaceSchema stores the grammar as a pair of key and schema, so the second half is
    // the answer. It is returned without a check of its class, and callers cast it to
    // QoXMLVal_SchemaImpl: only a schema may be paired with this key.
    if (entry.GetClass() == QoSymbolSetPairImpl::GetClassRecord())
        return entry.GetPairSecond();
    return entry.IsKindOf(QoXMLVal_SchemaImpl::GetSchemaClass()) ? entry : QoSymbol();
}
} // namespace

// Finds or makes the grammar of a namespace, and so may change the space; FindSpaceSchema is the
// lookup that makes nothing. For "urn:a" the space gets a set named "urn:a" that holds the pair
// "schema" and grammar; for a null namespace the pair goes straight into the space. The result is
// null only when the space is not a set or a stored pair holds null.
QoSymbol QoXMLVal_SchemaValidator::FindNamespaceSchema(const QoSymbol& ns, QoSymbol& space)
{
    if (!IsSet(space))
        return QoSymbol();
    QoSymbol holder = space;
    if (ns.GetPointer())
    {
        holder = space.SetFindText(ns.c_str());
        if (!IsSet(holder))
        {
            holder = QoSymbol::MakeSet(ns);
            space.SetInsert(holder, false);
        }
    }
    if (QoSymbol found = GrammarOf(holder); found.GetPointer())
        return found;
    QoSymbol made;
    // Made without an element, because a grammar gathers documents instead of being read from one.
    // The constructor then returns early and sets neither a document location nor a change stamp.
    auto* grammar = new QoXMLVal_SchemaImpl(nullptr, this);
    made._SetImpl(grammar);
    grammar->targetNamespace = ns;
    // Changed in place: every holder of the space sees the new grammar.
    holder.SetInsert(QoSymbol::MakePair(QoSymbol(kGrammarKey), made), false);
    return made;
}

// Files a schema document in the grammar of its own target namespace, which is made on the spot
// when the space has none. A symbol that is not a schema is ignored.
void QoXMLVal_SchemaValidator::AddSchemaDocument(const QoSymbol& document, QoSymbol& space, bool replace)
{
    if (!document.GetPointer() || !document.IsKindOf(QoXMLVal_SchemaImpl::GetSchemaClass()))
        return;
    auto* d = static_cast<QoXMLVal_SchemaImpl*>(document.GetPointer());
    const QoSymbol grammar = FindNamespaceSchema(d->GetTargetNamespace(), space);
    // The grammar is null when the space is not a set. A schema that is itself the grammar found
    // must not become one of its own documents.
    if (auto* g = static_cast<QoXMLVal_SchemaImpl*>(grammar.GetPointer()); g && g != d)
        g->AddDocument(document, replace);
}

// Takes the documents with the given URIs out of every grammar in the space, going down into
// nested sets by recursion. The grammars themselves stay in their sets, even when they are left
// with no document.
void QoXMLVal_SchemaValidator::ForgetDocuments(const QoSymbol& space, const QoSymbol& uris)
{
    const auto* set = IsSet(space) ? static_cast<const QoSymbolSetImpl*>(space.GetPointer()) : nullptr;
    if (!set)
        return;
    for (const QoSymbol& member : *set)
    {
        // A grammar usually sits in a pair under its key, while a namespace's set is a member
        // directly; both are reduced to the value held before its class is tested.
        const QoSymbol& held =
            member.GetClass() == QoSymbolSetPairImpl::GetClassRecord() ? member.GetPairSecond() : member;
        if (held.GetPointer() && held.GetClass() == QoXMLVal_SchemaImpl::GetSchemaClass())
            static_cast<QoXMLVal_SchemaImpl*>(held.GetPointer())->RemoveDocuments(uris);
        else if (IsSet(held))
            ForgetDocuments(held, uris);
    }
}

// Looks up without making anything, so a null result tells the caller that the namespace has no
// grammar yet.
QoSymbol QoXMLVal_SchemaValidator::FindSpaceSchema(const QoSymbol& ns, const QoSymbol& space)
{
    if (!IsSet(space))
        return QoSymbol();
    if (!ns.GetPointer())
        return GrammarOf(space);
    const QoSymbol& holder = space.SetFindText(ns.c_str());
    // A set found for the namespace settles the answer, even when it holds no grammar: the
    // built-in XInclude schema below is reached only when the space has no set for that namespace.
    if (IsSet(holder))
        return GrammarOf(holder);
    // The XInclude grammar is built in: it is there before any document asked for it.
    if (std::u16string_view(ns.c_str()) == kXIncludeNamespace)
        if (QoXMLVal_EntityPool* pool = QoXMLVal_EntityPool::Instance())
            if (const QoXMLVal_entityImpl* entity =
                    QoXMLVal_entity(pool->FindByNamespace(kXIncludeNamespace).entity).GetImpl())
                return entity->schema;
    return QoSymbol();
}

// Goes from the namespace to its grammar, and from there to the one document in it that was read
// from the node. The node is the schema element, not the document node above it.
QoSymbol QoXMLVal_SchemaValidator::FindDocumentSchema(const QoSymbol& ns, const QoSymbol& space,
                                                      QoXMLData* node) const
{
    if (!node)
        return QoSymbol();
    const QoSymbol grammar = FindSpaceSchema(ns, space);
    auto* g = static_cast<QoXMLVal_SchemaImpl*>(grammar.GetPointer());
    return g ? g->FindDocumentByNode(node) : QoSymbol();
}

// Mode 1 marks the entities to keep, mode 2 withdraws those without a mark, and other modes do
// nothing. The marking has to come first, or the sweep also takes entities that are still wanted.
void QoXMLVal_SchemaValidator::MarkSpace(QoSymbol& space, int mode, QoSymbol* collected)
{
    if (!IsSet(space))
        return;
    if (mode == 2)
    {
        QoSymbol withdrawn;
        WithdrawUnmarkedEntities(space, withdrawn);
        // The sweep has been done by now whether or not a list was passed. The withdrawn entities
        // are added behind what the caller's list already holds.
        if (collected)
            for (uint64_t i = 0, n = withdrawn.GetCount(); i < n && withdrawn.GetPointer(); ++i)
                collected->VectorAppend(withdrawn.VectorGetAt(i), true, true);
        return;
    }
    if (mode != 1)
        return;
    // Sets are walked with a work list: nesting costs no stack.
    std::vector<QoSymbol> work{space};
    while (!work.empty())
    {
        // A copy, not a reference: pop_back destroys the list's element while the loop below still
        // walks the set.
        const QoSymbol set = work.back();
        work.pop_back();
        for (const QoSymbol& member : *static_cast<const QoSymbolSetImpl*>(set.GetPointer()))
        {
            if (IsSet(member))
            {
                QoSymbol name;
                // Entities under the unresolved set get no mark from this walk, since the set is
                // never put on the work list.
                if (!member.GetName(name).EqualsText(kUnresolvedSetName))
                    work.push_back(member);
                continue;
            }
            const QoSymbol& held =
                member.GetClass() == QoSymbolSetPairImpl::GetClassRecord() ? member.GetPairSecond() : member;
            // A grammar passes the mark on to its documents, so it is not looked at as an entity
            // entry afterwards.
            if (held.GetPointer() && held.GetClass() == QoXMLVal_SchemaImpl::GetSchemaClass())
            {
                static_cast<QoXMLVal_SchemaImpl*>(held.GetPointer())->MarkDocuments(mode);
                continue;
            }
            if (QoXMLVal_entityImpl* entity = qovalidator_detail::EntityOfEntry(member))
                entity->SetMark(true);
        }
    }
}

// Answers from the schema namespace's grammar in the root space, so the result is null until the
// built-in schema has been registered there. Callers must be ready for that.
QoSymbol QoXMLVal_SchemaValidator::GetAnyType() const
{
    QoXMLValidator* facade = GetOwner();
    QoXMLValidatorSymbolSpaceImpl* root = facade ? facade->GetRootSymbolSpace().GetPointer() : nullptr;
    if (!root)
        return QoSymbol();
    const QoSymbol grammar = FindSpaceSchema(QoSymbol(XMLSchemaNamespace), root->GetSet());
    auto* g = static_cast<QoXMLVal_SchemaImpl*>(grammar.GetPointer());
    return g ? g->Find(SymbolSpaceTypes, u"anyType") : QoSymbol();
}

// ---- schema documents by location ----

QoXMLData* QoXMLVal_SchemaValidator::LoadSchemaDocument(const QoSymbol& ns, const QoSymbol& location,
                                                        const QoSymbol& base, const QoSymbol& documentBase,
                                                        QoSymbol& loadedLocation, QoXMLValidator* facade,
                                                        bool registerDocument, QoXMLData* referencingNode,
                                                        int* errorKind)
{
    // Cleared before any return, so that a call without a facade also leaves a defined value.
    if (errorKind)
        *errorKind = QoXMLFileError::KindNone;
    if (!facade)
        return nullptr;
    const char16_t* written = location.c_str() ? location.c_str() : u"";
    QoString resolved(written);
    // An absolute location, or any location when there is no base, is loaded exactly as written
    // and does not go through the catalog here.
    if (base.c_str() && *base.c_str() && QoString::IsRelativePath(written, false))
    {
        // A relative location may be one the catalog knows as it is written.
        auto* storage = dynamic_cast<QoXMLFileStorage*>(facade->GetDependencies());
        if (QoXMLCatalog* catalog = storage ? storage->GetCatalog() : nullptr)
        {
            QoString mapped;
            catalog->ResolveSystem(mapped, written);
            if (!mapped.IsEmpty())
                resolved = mapped;
        }
        // This runs after a catalog hit too, on the mapped location, so a catalog entry that is
        // itself relative still ends up resolved against the base.
        resolved = ResolveURI(base.c_str(), resolved.c_str(), resolved.c_str(), nullptr, 0, false);
    }
    QoSymbol errorText;
    QoXMLData* document = facade->LoadDocument(ns.c_str(), resolved.c_str(), QoXMLValidator::KindXMLDocument,
                                               errorText, registerDocument, referencingNode, errorKind);
    // A document without children counts as not loaded. The caller's loadedLocation is left
    // untouched on this path.
    if (!document || !document->HasChildren())
        return nullptr;
    // With an empty location there is nothing to resolve, and the store keeps the base URI it has.
    if (*written)
        if (QoXMLDataStore* store = document->GetStore())
        {
            // References inside the document resolve against the location as the referencing
            // document wrote it.
            const QoString documentBaseURI = ResolveURI(documentBase.c_str() ? documentBase.c_str() : u"",
                                                        written, resolved.c_str(), base.c_str(), 0, false);
            store->SetBaseURI(documentBaseURI.c_str());
        }
    loadedLocation = facade->GetDocumentLocation(document);
    return document;
}

namespace
{
// Comments and processing instructions may stand before the document element, so the first child
// is not enough. Null when the document has no element.
QoXMLData* DocumentElementOf(QoXMLData* document)
{
    for (QoXMLDataChildPos pos = document->BeginChildren(); !document->IsEnd(pos); pos = pos->next)
        if (pos->node && pos->node->IsElement())
            return pos->node;
    return nullptr;
}

// The item of a child that is neither element nor attribute.
QoInfoset_InformationItem OtherItemOf(QoXMLData* node)
{
    switch (node->GetKind())
    {
    case QoXMLDataKind::Comment:
        return QoInfoset_InformationItem::FromCommentNode(node);
    case QoXMLDataKind::PI:
        return QoInfoset_InformationItem::FromPINode(node);
    default:
        return QoInfoset_InformationItem::FromCharDataNode(node);
    }
}

// The change count of the file record that holds the tree; false when the graph has no record of it.
bool FindChangeStamp(QoXMLValidator* facade, QoXMLData* tree, uint32_t& stamp)
{
    // With no facade, or with a storage that is not file based, the cast gives null and the answer
    // is false; stamp is then left as the caller set it.
    auto* storage = facade ? dynamic_cast<QoXMLFileStorage*>(facade->GetDependencies()) : nullptr;
    QoXMLFileStorageRecord* record = storage ? storage->FindRecordByTree(tree) : nullptr;
    if (!record || !record->IsRegistered())
        return false;
    stamp = record->GetChangeStamp();
    return true;
}
} // namespace

namespace qovalidator_detail
{
// Accepts any node of a tree, since it climbs to the root, by which the record is looked up. A
// result of 0 also stands for a tree without a registered record, so callers should read it as
// unknown rather than as a count.
uint32_t ChangeStampOfTree(QoXMLValidator* facade, QoXMLData* node)
{
    if (!node)
        return 0;
    QoXMLData* root = node;
    while (root->GetParent())
        root = root->GetParent();
    uint32_t stamp = 0;
    return FindChangeStamp(facade, root, stamp) ? stamp : 0;
}
} // namespace qovalidator_detail

// Tries the cheapest source first: a schema already read from this document and still current.
// Failing that, it has the facade prepare the document and then looks for the entity at the
// document's location, in the root space before the shared pool.
QoSymbol QoXMLVal_SchemaValidator::GetSchemaForDocument(QoXMLValidator* facade, QoXMLData* document,
                                                        const QoSymbol& ns, uint32_t runFlags)
{
    if (!facade || !document ||
        (document->GetKind() != QoXMLDataKind::XMLDocument &&
         document->GetKind() != QoXMLDataKind::XMLEntity))
        return QoSymbol();
    QoXMLValidatorSymbolSpaceImpl* root = facade->GetRootSymbolSpace().GetPointer();
    if (!root)
        return QoSymbol();
    QoSymbol schema;
    if (QoXMLData* element = DocumentElementOf(document))
    {
        // When the root space has no such set the symbol is null, and FindDocumentSchema then
        // answers null as well.
        const QoSymbol unresolved = root->GetSet().SetFindText(kUnresolvedSetName);
        schema = FindDocumentSchema(ns, unresolved, element);
    }
    uint32_t stamp = 0;
    // A schema read at change count 3 is dropped when the record now says 4. Where no record is
    // found there is nothing to compare with, and the schema is kept.
    if (schema.GetPointer() && FindChangeStamp(facade, document, stamp) &&
        static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer())->changeStamp != stamp)
        schema = QoSymbol(); // the document was parsed again since the schema was read from it
    if (schema.GetPointer())
        return schema;

    // A failure with an error recorded aborts the run; a failure without one only means that there
    // is no schema for the document.
    if (!facade->PrepareValidation(document, QoXMLValidator::NestedReferencedSchemaFlags(runFlags)))
    {
        if (facade->HasError())
            RaiseAbort();
        return QoSymbol();
    }
    const QoSymbol location = facade->GetDocumentLocation(document);
    // An entity found here ends the search even if its grammar is null. The root space answers
    // with the entity's grammar, the pool below with its schema.
    if (const QoXMLVal_entityImpl* entity = QoXMLVal_entity(root->FindEntity(location)).GetImpl())
        return entity->grammar;
    if (QoXMLVal_EntityPool* pool = QoXMLVal_EntityPool::Instance())
        if (const QoXMLVal_entityImpl* entity =
                QoXMLVal_entity(pool->FindByLocation(location.c_str()).entity).GetImpl())
            return entity->schema;
    return QoSymbol();
}

// ---- lax assessment ----

void QoXMLVal_SchemaValidator::AssessLax(QoXMLData* element)
{
    QoXMLValidator* facade = GetOwner();
    QoXMLValidatorSymbolSpaceImpl* root = facade ? facade->GetRootSymbolSpace().GetPointer() : nullptr;
    if (!element || !root)
        return;
    const QoSymbol space = root->GetSet();
    // The top-level declaration of the kind for a node's name; the grammar found tells whether the
    // node's namespace has one at all.
    const auto declarationOf = [&](QoXMLData* node, int kind, bool& hasGrammar) -> QoSymbol
    {
        // An empty URI counts as no namespace. It becomes the null symbol, for which
        // FindSpaceSchema reads the grammar kept in the space itself.
        const char16_t* uri = node->GetNamespaceURI();
        const QoSymbol grammar = FindSpaceSchema(uri && *uri ? QoSymbol(uri) : QoSymbol(), space);
        auto* g = static_cast<QoXMLVal_SchemaImpl*>(grammar.GetPointer());
        hasGrammar = g != nullptr;
        return g ? g->Find(kind, node->GetLocalName()) : QoSymbol();
    };

    // The walk keeps its own stack: a deep instance costs no recursion. Steps come off in document
    // order: an element's start, its attributes and children, then its end.
    enum StepKind
    {
        Child,
        Start,
        End,
    };
    struct Step
    {
        QoXMLData* node;
        StepKind kind;
    };
    std::vector<Step> work;
    // Children are pushed in reverse because the stack gives back the last one first: a, b, c go
    // on as c, b, a and come off as a, b, c.
    const auto pushChildren = [&work](QoXMLData* e)
    {
        std::vector<QoXMLData*> children;
        for (QoXMLDataChildPos pos = e->BeginChildren(); !e->IsEnd(pos); pos = pos->next)
            if (pos->node)
                children.push_back(pos->node);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            work.push_back({*it, Child});
    };
    // The walk begins below the element passed in, which is neither validated nor reported to the
    // hook here.
    pushChildren(element);
    while (!work.empty())
    {
        const Step step = work.back();
        work.pop_back();
        QoXMLData* node = step.node;
        QoXMLValPostValidationHook* hook = facade->GetPostValidationHook();
        if (step.kind == End)
        {
            if (hook)
                hook->OnElementEnd(QoInfoset_InformationItem::FromElementNode(node), QoSymbol());
            continue;
        }
        if (step.kind == Start)
        {
            if (hook)
                hook->OnElementStart(QoInfoset_InformationItem::FromElementNode(node), QoSymbol());
            // The end step goes under the children on the stack, so it comes off only when all of
            // them, with their own descendants, are done.
            work.push_back({node, End});
            pushChildren(node);
            continue;
        }
        bool hasGrammar = false;
        if (node->IsAttribute())
        {
            if (QoXMLData::IsNamespaceDeclarationName(node->GetName()))
                continue;
            // An attribute without a top-level declaration is passed over without an error, as lax
            // assessment asks.
            if (const QoSymbol declaration = declarationOf(node, SymbolSpaceAttributes, hasGrammar);
                declaration.GetPointer())
                ValidateAttributeWithDeclaration(node, declaration);
            continue;
        }
        if (!node->IsElement())
        {
            if (hook)
                hook->OnOtherNode(OtherItemOf(node));
            continue;
        }
        const QoSymbol declaration = declarationOf(node, SymbolSpaceElements, hasGrammar);
        // Without a grammar for its namespace an element is left out with its whole subtree, and
        // the hook hears of none of it. A known namespace that merely lacks the declaration is
        // treated differently below.
        if (!hasGrammar)
            continue;
        // A declared element is handed over whole and its content is not walked here. An
        // undeclared one is entered, so that declared elements deeper down are still validated:
        // with only b declared, a holding b reports a to the hook and validates b.
        if (declaration.GetPointer())
            ValidateElementWithDeclaration(node, declaration, 2);
        else
            work.push_back({node, Start});
    }
}

// Validates only an element that comes with a declaration in mode 2, the mode AssessLax uses as
// well; every other combination does nothing.
void QoXMLVal_SchemaValidator::AssessItem(QoXMLData* item, const QoSymbol& declaration, int mode)
{
    if (item && item->IsElement() && mode == 2 && declaration.GetPointer())
        ValidateElementWithDeclaration(item, declaration, mode);
}

// ---- schema metadata ----

void QoXMLVal_SchemaValidator::RegisterIdMetadata(QoXMLValidatorImpl* validator, QoXMLData* item,
                                                  const MetadataPair& pair,
                                                  std::initializer_list<uint32_t> codes)
{
    // Nothing is recorded unless the run asked for metadata, so the registries cannot be relied on
    // when that flag is off.
    if (!validator || !validator->GetOwner() || !(validator->GetFlags() & FlagRegisterMetadata) || !item)
        return;
    QoXMLData* id = item->FindAttribute(u"id");
    // Only an id attribute in no namespace counts; a prefixed one belongs to some other
    // vocabulary.
    if (!id || (id->GetNamespaceURI() && *id->GetNamespaceURI()))
        return;
    // An id without text is recorded as an empty string, not as a null symbol.
    validator->GetOwner()->GetIdRegistry().emplace(
        pair,
        QoXMLValMetadataEntry{std::vector<uint32_t>(codes), QoSymbol(id->GetText() ? id->GetText() : u"")});
}

// Works under the same flag as RegisterIdMetadata, but the entry holds the component symbol itself
// instead of a text, and goes to a registry of its own.
void QoXMLVal_SchemaValidator::RegisterAnnotationMetadata(QoXMLValidatorImpl* validator,
                                                          const QoSymbol& component, const MetadataPair& pair,
                                                          std::initializer_list<uint32_t> codes)
{
    if (!validator || !validator->GetOwner() || !(validator->GetFlags() & FlagRegisterMetadata) ||
        !component.GetPointer())
        return;
    validator->GetOwner()->GetAnnotationRegistry().emplace(
        pair, QoXMLValMetadataEntry{std::vector<uint32_t>(codes), component});
}
