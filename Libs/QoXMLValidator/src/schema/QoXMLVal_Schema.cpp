// The symbol spaces of schema documents and grammars, and the look-up of global components by QName.

#include <algorithm>
#include <string>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLValidatorSymbolSpace.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeGroupDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ModelGroupDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaNamespace.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SymbolText.h"
#include "Libs/qocore/QoSymbolSetImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"

namespace
{
// Passed with a number to each raise in these functions, so a reported error names the place that
// found it.
const char16_t* const schemaUnit = u"Libs\\QoXMLValidator\\src\\schema1.0\\QoXMLVal_Schema";
const char16_t* const XMLSchemaInstanceNamespace = u"http://www.w3.org/2001/XMLSchema-instance";

// Null for an empty handle and for a symbol of another class. The cast is sound only because the
// class test precedes it, and callers take null to mean that there is no schema to look at.
QoXMLVal_SchemaImpl* AsSchema(const QoSymbol& s)
{
    return s.GetPointer() && s.IsKindOf(QoXMLVal_SchemaImpl::GetSchemaClass())
               ? static_cast<QoXMLVal_SchemaImpl*>(s.GetPointer())
               : nullptr;
}

// Accepts the classes derived from the component class too, so one test serves types, elements,
// groups and the rest before their name, namespace or node is read.
QoXMLVal_SchemaComponentImpl* ComponentOf(const QoSymbol& s)
{
    return s.GetPointer() && s.IsKindOf(QoXMLVal_SchemaComponentImpl::GetSchemaComponentClass())
               ? static_cast<QoXMLVal_SchemaComponentImpl*>(s.GetPointer())
               : nullptr;
}

// A symbol space that has had nothing inserted may be an empty handle; null is returned for it,
// and callers treat that as a set without members.
const QoSymbolSetImpl* AsSet(const QoSymbol& s)
{
    return s.GetPointer() && s.IsKindOf(QoSymbolSetImpl::GetClassRecord())
               ? static_cast<const QoSymbolSetImpl*>(s.GetPointer())
               : nullptr;
}

// Null text becomes an empty string, since building a std::u16string from a null pointer is
// undefined. An absent namespace and an empty one therefore share one key in importedNamespaces.
std::u16string NamespaceTextOf(const QoSymbol& s)
{
    return s.c_str() ? std::u16string(s.c_str()) : std::u16string();
}

bool SameText(const QoSymbol& s, const char16_t* text)
{
    // Compared in place up to the first difference: no copy of either text, no length counted.
    return qoschema::SameText(s, text);
}

// The class of the components of each kind; kind 7 has none.
const QoSymbolImplClass* KindClass(int kind)
{
    // Elements and attributes fall to the default as well. LookUpQName then gets no class for them
    // and skips its test for the component that is being redefined.
    switch (kind)
    {
    case SymbolSpaceTypes:
        return QoXMLVal_TypeDefinitionImpl::GetTypeDefinitionClass();
    case SymbolSpaceNotations:
        return QoXMLVal_NotationImpl::GetNotationClass();
    case SymbolSpaceAttributeGroups:
        return QoXMLVal_AttributeGroupDefinitionImpl::GetAttributeGroupClass();
    case SymbolSpaceModelGroups:
        return QoXMLVal_ModelGroupDefinitionImpl::GetModelGroupDefinitionClass();
    default:
        return nullptr;
    }
}

// The result less one is the index into spaces. Simple and complex types both test as type
// definitions and so end up in the same space.
int KindOfComponent(const QoSymbol& component)
{
    if (component.IsKindOf(QoXMLVal_TypeDefinitionImpl::GetTypeDefinitionClass()))
        return SymbolSpaceTypes;
    if (component.IsKindOf(QoXMLVal_NotationImpl::GetNotationClass()))
        return SymbolSpaceNotations;
    if (component.IsKindOf(QoXMLVal_ElementDeclarationImpl::GetElementClass()))
        return SymbolSpaceElements;
    if (component.IsKindOf(QoXMLVal_AttributeDeclarationImpl::GetAttributeClass()))
        return SymbolSpaceAttributes;
    if (component.IsKindOf(QoXMLVal_AttributeGroupDefinitionImpl::GetAttributeGroupClass()))
        return SymbolSpaceAttributeGroups;
    if (component.IsKindOf(QoXMLVal_ModelGroupDefinitionImpl::GetModelGroupDefinitionClass()))
        return SymbolSpaceModelGroups;
    if (component.IsKindOf(QoXMLVal_AnnotationImpl::GetAnnotationClass()))
        return SymbolSpaceAnnotations;
    // Zero means that no symbol space takes the component; OnAddChild tests for it before it forms
    // an index.
    return 0;
}

// Adds the component to the symbol space unless one of that name is there, which goes to existing.
// Simple and complex types share a space, yet components of two classes never compare equal: a type
// is first looked up by its name and namespace.
bool TryInsertNamed(QoSymbol& space, const QoSymbol& component, QoSymbol& existing)
{
    auto* c = ComponentOf(component);
    if (c && component.IsKindOf(QoXMLVal_TypeDefinitionImpl::GetTypeDefinitionClass()))
    {
        // The pair of name and namespace finds a type of either class, which a comparison of the
        // component itself would miss when one is simple and the other complex.
        existing = space.SetFind(QoSymbol::MakePair(c->GetComponentName(), c->GetTargetNamespace()));
        // Meeting the very same object again counts as success, so adding a type twice is no
        // conflict. A different object of that name gives false, with the earlier one left in
        // existing for the report.
        if (existing.GetPointer())
            return existing.GetPointer() == component.GetPointer();
    }
    return space.SetTryInsert(component, existing, true);
}

QoXMLVal_SchemaValidator_1_0* AsValidator10(QoXMLVal_SchemaValidator* v)
{
    return AsSchemaValidator10(v);
}

// The schema of the built-in document of the XML Schema namespace: the validator's own, else the
// entity pool's.
QoSymbol BuiltInSchemaOf(QoXMLVal_SchemaValidator_1_0* v)
{
    if (v && v->GetBuiltInSchema().GetPointer())
        return v->GetBuiltInSchema();
    if (QoXMLVal_EntityPool* pool = QoXMLVal_EntityPool::Instance())
    {
        // The pool is asked by namespace, not by location. A record without an entity leads to the
        // empty symbol below, which AsSchema then turns into null for the callers.
        const QoXMLVal_EntityPool::DocumentRecord& record = pool->FindByNamespace(XMLSchemaNamespace);
        if (const QoXMLVal_entityImpl* entity = QoXMLVal_entity(record.entity).GetImpl())
            return entity->schema;
    }
    return QoSymbol();
}

QoSymbol BuiltInSchemaOf(QoXMLVal_SchemaValidator* validator)
{
    return BuiltInSchemaOf(AsValidator10(validator));
}

const QoSymbol& BuiltInTypeNames()
{
    // Filled on the first call and shared from then on. The language makes the initialisation of a
    // local static run once even when several threads arrive together.
    static const QoSymbol names = []
    {
        QoSymbol set;
        FillBuiltInTypeNames(set);
        return set;
    }();
    return names;
}
} // namespace

void FillBuiltInTypeNames(QoSymbol& set)
{
    // Both ends are included, so this relies on the type codes being consecutive from QoXSAnyType
    // to QoXSPositiveInteger. A code added outside that range would not be known to LookUpQName as
    // a built-in name.
    for (int code = QoXSAnyType; code <= QoXSPositiveInteger; ++code)
        set.SetInsert(QoSymbol(GetBuiltinTypeName(code).c_str()), true);
}

// ---- symbol spaces ----

void QoXMLVal_SchemaImpl::OnAddChild(const QoSymbol& child)
{
    // Done before any sorting, so a child of no known kind or without a name still stays listed
    // here although no look-up by name can find it.
    globals.push_back(child);
    const int kind = KindOfComponent(child);
    // Annotations are kept in a vector instead of a set: they are appended in the order they come,
    // and no test for duplicates applies to them.
    if (kind == SymbolSpaceAnnotations)
    {
        QoXMLVal_SchemaValidator::RegisterAnnotationMetadata(validator, child, {this, nullptr}, {});
        spaces[kind - 1].VectorAppend(child, true, true);
        return;
    }
    auto* component = ComponentOf(child);
    // Without a kind there is no space to index, and without a name there is nothing to look up or
    // to conflict with.
    if (!kind || !component || !component->name.c_str())
        return;
    QoSymbol existing;
    // Two different global elements called item show the rule: the first is inserted, the second
    // makes TryInsertNamed return false with the first in existing, and the error is raised. The
    // same object met twice is accepted, and so is a name whose earlier holder is marked as
    // redefined, because the redefining component is meant to share it.
    if (!TryInsertNamed(spaces[kind - 1], child, existing) && existing.GetPointer() != child.GetPointer() &&
        !IsRedefinedComponent(existing))
        RaiseComponentError(k_Schema_sch_props_correct, schemaUnit, 3324, u"2",
                            QoXMLValidatorExceptionValue::Make(component->name, QoSymbol()), validator, child,
                            child, existing);
}

// Puts the component into globals alone. It enters no symbol space, so neither a look-up by name
// nor the test for duplicate names ever meets it there.
void QoXMLVal_SchemaImpl::AddLocalComponent(const QoSymbol& component)
{
    if (component.GetPointer())
        globals.push_back(component);
}

const QoSymbol& QoXMLVal_SchemaImpl::GetSpace(int kind)
{
    // Whoever asks for a whole space needs it complete, so everything still deferred is read
    // first. Look-ups of one name go through GetReadSpace instead, to put off that reading for as
    // long as they can.
    if (!deferredElements.empty())
        ReadDeferredComponents();
    return GetReadSpace(kind);
}

// Answers from what has been read so far. A schema document has its own spaces; a grammar has a
// list of documents and takes its spaces from them, directly when there is one document and by
// merging when there are several.
const QoSymbol& QoXMLVal_SchemaImpl::GetReadSpace(int kind)
{
    // Kinds run from 1 to 7 and are stored at index 0 to 6; any other number gets the shared empty
    // symbol instead of an index out of range.
    if (kind < 1 || kind > 7)
        return QoSymbol::GetEmpty();
    QoSymbol& own = spaces[kind - 1];
    // For a document this is what OnAddChild stored; for a grammar of several documents it is the
    // union merged by an earlier call, so the merge below is not repeated once it has yielded a
    // member.
    if (own.GetPointer() && own.GetCount() > 0)
        return own;
    if (documents.empty())
        return own;
    if (documents.size() == 1)
    {
        // One document needs no merge: its own space is handed out and nothing is copied. The
        // comparison with this stops a schema that lists itself from calling itself without end.
        QoXMLVal_SchemaImpl* only = AsSchema(documents.front());
        return only && only != this ? only->GetSpace(kind) : own;
    }
    for (const QoSymbol& d : documents)
    {
        QoXMLVal_SchemaImpl* document = AsSchema(d);
        // A schema that lists itself is passed over here too, since its own space is the one being
        // filled.
        if (!document || document == this)
            continue;
        const QoSymbol& theirs = document->GetSpace(kind);
        if (kind == SymbolSpaceAnnotations)
        {
            // The annotation space is a vector, so its entries are appended one by one in document
            // order; the other kinds are sets and are merged by insertion.
            for (uint64_t i = 0, n = theirs.GetCount(); i < n && theirs.GetPointer(); ++i)
                own.VectorAppend(theirs.VectorGetAt(i), true, true);
        }
        else if (const QoSymbolSetImpl* set = AsSet(theirs))
        {
            for (const QoSymbol& member : *set)
                own.SetInsert(member, true);
        }
    }
    return own;
}

const QoSymbol& QoXMLVal_SchemaImpl::Find(int space, const char16_t* localName)
{
    // Kind 7 is refused as well, because annotations are held in a vector that has no names to
    // search.
    if (!localName || space < 1 || space > 6)
        return QoSymbol::GetEmpty();
    const QoSymbol& read = GetReadSpace(space).SetFindText(localName);
    // The costly reading of everything deferred happens only if the name is missing from what was
    // read and is known to be waiting. A name that the schema does not have at all is answered at
    // once with the empty symbol.
    if (read.GetPointer() || deferredElements.empty() || !IsDeferredName(space, localName))
        return read;
    ReadDeferredComponents();
    // Searched afresh, because the answer above was taken before the deferred components went into
    // the space.
    return GetReadSpace(space).SetFindText(localName);
}

// Lists a document in this grammar. With replace set, a listed document of the same base URI takes
// precedence over adding a new entry; otherwise the global names of the newcomer are checked
// against those of the grammar and it is appended.
void QoXMLVal_SchemaImpl::AddDocument(const QoSymbol& document, bool replace)
{
    QoXMLVal_SchemaImpl* added = AsSchema(document);
    if (!added)
        return;
    // The base URI is held by the entity the document was read from. The class is compared exactly
    // before the cast; a document without such an entity has no base URI and so cannot match a
    // listed one.
    QoXMLVal_ValidationComponentImpl* entityOfAdded = added->GetEntity();
    const QoSymbol baseURI =
        entityOfAdded && entityOfAdded->GetClass() == QoXMLVal_entityImpl::GetEntityClass()
            ? static_cast<QoXMLVal_entityImpl*>(entityOfAdded)->baseURI
            : QoSymbol();
    bool handled = false;
    if (replace && baseURI.GetPointer())
    {
        for (QoSymbol& listed : documents)
        {
            QoXMLVal_SchemaImpl* d = AsSchema(listed);
            auto* e = d ? d->GetEntity() : nullptr;
            if (!e || e->GetClass() != QoXMLVal_entityImpl::GetEntityClass() ||
                !(static_cast<QoXMLVal_entityImpl*>(e)->baseURI == baseURI))
                continue;
            // The listed entry gives way to the new document unless the validator of the new one
            // asks to keep listed documents. An added document without a validator leaves the
            // entry as it was.
            if (added->validator &&
                !(added->validator->GetFlags() & QoXMLVal_SchemaValidator::FlagKeepListedDocuments))
                listed = document;
            // Set whether or not the entry was exchanged: in both cases a document of this base
            // URI is listed, so it is neither checked for duplicate names nor appended again.
            handled = true;
            break;
        }
    }
    if (!handled)
    {
        // Every global name may be defined by one document of the grammar only.
        for (int kind : {SymbolSpaceAttributes, SymbolSpaceAttributeGroups, SymbolSpaceElements,
                         SymbolSpaceModelGroups, SymbolSpaceTypes})
        {
            QoSymbol grammarSpace = GetSpace(kind); // a handle: insertions copy, the grammar's stays
            // GetSpace makes the added document read its deferred components first, so names that
            // nobody has asked for yet take part in the check too.
            const QoSymbolSetImpl* newSpace = AsSet(added->GetSpace(kind));
            if (!newSpace)
                continue;
            // Against an empty space the members of one set meet only each other, and a set holds
            // none twice: nothing is to be found. Types are looked up by name and namespace instead,
            // which may meet a simple and a complex type of one name.
            if (kind != SymbolSpaceTypes && (!grammarSpace.GetPointer() || grammarSpace.GetCount() == 0))
                continue;
            // The members of a set come in no fixed order; the report names the same pair whatever it is.
            for (const QoSymbol& member : *newSpace)
            {
                // A definition that has been redefined shares its name with its successor on
                // purpose and must not be reported as a duplicate.
                if (IsRedefinedComponent(member))
                    continue;
                QoSymbol existing;
                // A new name is inserted into the local handle as it is checked, so a later member
                // of the same document can meet it as well. If the grammar already has an element
                // called order and the new document brings another, the insertion fails, existing
                // holds the grammar's one, and the pair is reported.
                if (TryInsertNamed(grammarSpace, member, existing) ||
                    existing.GetPointer() == member.GetPointer() || IsRedefinedComponent(existing))
                    continue;
                auto* c = ComponentOf(member);
                RaiseComponentError(k_Schema_sch_props_correct, schemaUnit, 3324, u"2",
                                    QoXMLValidatorExceptionValue::Make(QoSymbol(), QoSymbol()),
                                    validator ? validator : added->validator, member,
                                    HoldSymbol(c ? c->GetSchema() : nullptr), existing);
            }
        }
        // Appended after the check. Listed earlier, the document would be part of the grammar's
        // own spaces and each of its names would be compared with itself.
        documents.push_back(document);
    }
    // The merged spaces no longer match the list of documents. Emptying all of them makes
    // GetReadSpace merge again from the documents at the next request.
    for (QoSymbol& space : spaces)
        space = QoSymbol();
}

// Takes out the documents whose URI is in the given set. The rest keep their order, which matters
// because LookUpQName takes the first match in that order.
void QoXMLVal_SchemaImpl::RemoveDocuments(const QoSymbol& uris)
{
    std::vector<QoSymbol> kept;
    for (const QoSymbol& d : documents)
    {
        QoXMLVal_SchemaImpl* document = AsSchema(d);
        const QoSymbol& uri = document ? document->GetDocumentURI() : QoSymbol::GetEmpty();
        // A document without a URI cannot be named by the set and stays, and so does an entry that
        // is no schema.
        if (!uri.GetPointer() || !uris.SetFind(uri).GetPointer())
            kept.push_back(d);
    }
    documents.swap(kept);
}

// Identity constraints are matched by name and namespace alone, so two different constraints of
// one name conflict whatever their kind. The first one registered stays in the set.
void QoXMLVal_SchemaImpl::RegisterIdentityConstraint(const QoSymbol& constraint)
{
    auto* k = ComponentOf(constraint);
    if (!k)
        return;
    const QoSymbol key = QoSymbol::MakePair(k->GetComponentName(), k->GetTargetNamespace());
    const QoSymbol& registered = identityConstraints.SetFind(key);
    if (!registered.GetPointer())
    {
        identityConstraints.SetInsert(constraint, true);
        return;
    }
    // The same constraint may arrive more than once; only a different object of that name is an
    // error.
    if (registered.GetPointer() == constraint.GetPointer())
        return;
    RaiseValidationError(k_Schema_sch_props_correct, schemaUnit, 3085, u"2",
                         QoXMLValidatorExceptionValue::Make(QoSymbol(), QoSymbol()), validator, k->node,
                         constraint, registered);
}

// Gathers the constraints of this schema and of the includes it reaches within its namespace. The
// caller owns visited: sharing it between calls keeps a schema from being gathered twice, and it
// also means that a schema already in it adds nothing.
size_t QoXMLVal_SchemaImpl::CollectIdentityConstraints(QoSymbol& out,
                                                       std::set<const QoXMLVal_SchemaImpl*>& visited)
{
    // The includes of the same namespace are walked with a work list: a long chain costs no stack.
    std::vector<QoXMLVal_SchemaImpl*> work{this};
    while (!work.empty())
    {
        QoXMLVal_SchemaImpl* s = work.back();
        work.pop_back();
        if (!visited.insert(s).second)
            continue;
        // Comes before the look at the set, so that components still deferred have been read by
        // the time their constraints are wanted.
        s->ReadDeferredComponents();
        if (const QoSymbolSetImpl* own = AsSet(s->identityConstraints); own && !own->empty())
        {
            // The first set found is taken over as a whole, which saves inserting its members
            // singly. Later sets are merged into out.
            if (!out.GetPointer() || out.GetCount() == 0)
                out = s->identityConstraints;
            else
                for (const QoSymbol& member : *own)
                    out.SetInsert(member, true);
        }
        // The list is pushed backwards because the work list is popped from its end: for includes
        // A and B, B is pushed first and A is taken first, so the walk follows document order.
        for (auto it = s->includedDocuments.rbegin(); it != s->includedDocuments.rend(); ++it)
            if (QoXMLVal_SchemaImpl* included = AsSchema(*it);
                included && included->GetTargetNamespace() == s->GetTargetNamespace())
                work.push_back(included);
    }
    // Counts everything in out, including what the caller had put there before the call.
    return out.GetPointer() ? static_cast<size_t>(out.GetCount()) : 0;
}

// Walks the references breadth first from this schema and gathers the documents into out, starting
// with this one. The flags choose which documents are put into out, not which are followed: an
// import that is not wanted is still walked for what lies behind it.
QoSymbol& QoXMLVal_SchemaImpl::CollectDocuments(QoSymbol& out, bool otherNamespaceImports,
                                                bool sameNamespaceImports, bool includes, bool redefines,
                                                QoXMLVal_NamespacePrefixSink* sink)
{
    // This schema counts as visited from the start, so a circle of references back to it neither
    // walks it again nor adds it again.
    std::set<const QoXMLVal_SchemaImpl*> visited{this};
    std::vector<QoXMLVal_SchemaImpl*> work{this};
    out.SetInsert(HoldSymbol(this), true);
    // The work list grows while it is walked, hence the index and a fresh size at each step; an
    // iterator would not survive push_back.
    for (size_t i = 0; i < work.size(); ++i)
    {
        QoXMLVal_SchemaImpl* w = work[i];
        if (sink)
        {
            // The sink is offered the namespace nodes of every document walked, also of those the
            // flags keep out of the result.
            if (QoXMLVal_ValidationComponentImpl* e = w->GetEntity();
                e && e->GetClass() == QoXMLVal_entityImpl::GetEntityClass())
                for (QoXMLData* n : static_cast<QoXMLVal_entityImpl*>(e)->namespaceNodes)
                    sink->AddNamespaceNode(n);
            if (w->GetTargetNamespace().GetPointer())
                sink->AddNamespace(w->GetTargetNamespace());
        }
        auto walk = [&](const std::vector<QoSymbol>& list, auto choose)
        {
            for (const QoSymbol& d : list)
            {
                QoXMLVal_SchemaImpl* document = AsSchema(d);
                // Marked as visited before choose is asked, so the first reference that reaches a
                // document decides whether it is put into out. Within one schema the imports are
                // tried first, then the includes, then the redefinitions.
                if (!document || !visited.insert(document).second)
                    continue;
                if (choose(document))
                    out.SetInsert(d, true);
                work.push_back(document);
            }
        };
        walk(w->importedDocuments,
             [&](QoXMLVal_SchemaImpl* d)
             {
                 // Compared with the document that holds the import, not with the schema the walk
                 // began at.
                 const bool same = d->GetTargetNamespace() == w->GetTargetNamespace();
                 return same ? sameNamespaceImports : otherNamespaceImports;
             });
        walk(w->includedDocuments, [&](QoXMLVal_SchemaImpl*) { return includes; });
        walk(w->redefinedDocuments, [&](QoXMLVal_SchemaImpl*) { return redefines; });
    }
    return out;
}

bool QoXMLVal_SchemaImpl::ClosuresStillKept() const
{
    // The sizes stand in for the lists: a reference added or taken away changes one of them, and
    // both closures are then gathered again.
    return closuresKept && keptListSizes[0] == importedDocuments.size() &&
           keptListSizes[1] == includedDocuments.size() && keptListSizes[2] == redefinedDocuments.size();
}

// The schemas reached through includes and redefinitions at any depth, without this schema itself.
// Imports are not followed here; GetImportsClosure starts from them.
const std::set<QoXMLVal_SchemaImpl*>& QoXMLVal_SchemaImpl::GetIncludesClosure() const
{
    if (ClosuresStillKept())
        return includedClosure;
    std::set<QoXMLVal_SchemaImpl*> closure;
    std::vector<const QoXMLVal_SchemaImpl*> work{this};
    while (!work.empty())
    {
        const QoXMLVal_SchemaImpl* s = work.back();
        work.pop_back();
        for (const auto* list : {&s->includedDocuments, &s->redefinedDocuments})
            for (const QoSymbol& d : *list)
                if (QoXMLVal_SchemaImpl* document = AsSchema(d);
                    document && document != this && closure.insert(document).second)
                    work.push_back(document);
    }
    // The result lives in the member, and the caller gets a reference to it. While the closures
    // are not kept, another call on this schema refills the member, so a loop over the reference
    // must not cause one.
    includedClosure.swap(closure);
    return includedClosure;
}

// The schemas reached by at least one import. Example: A includes B, B imports C and C includes D.
// The includes closure of A is B; its imports closure begins with C, through B, and then gains D,
// because behind an import all three kinds of reference are followed.
const std::set<QoXMLVal_SchemaImpl*>& QoXMLVal_SchemaImpl::GetImportsClosure() const
{
    if (ClosuresStillKept())
        return importedClosure;
    std::set<QoXMLVal_SchemaImpl*> closure;
    std::vector<const QoXMLVal_SchemaImpl*> work;
    auto reach = [&](const std::vector<QoSymbol>& list)
    {
        for (const QoSymbol& d : list)
            if (QoXMLVal_SchemaImpl* document = AsSchema(d);
                document && document != this && closure.insert(document).second)
                work.push_back(document);
    };
    // The starting points are the imports of this schema and those of everything it includes or
    // redefines. The included schemas are not put into the set unless some import leads to them.
    reach(importedDocuments);
    for (QoXMLVal_SchemaImpl* included : GetIncludesClosure())
        reach(included->importedDocuments);
    while (!work.empty())
    {
        const QoXMLVal_SchemaImpl* s = work.back();
        work.pop_back();
        reach(s->importedDocuments);
        reach(s->includedDocuments);
        reach(s->redefinedDocuments);
    }
    importedClosure.swap(closure);
    // A composed document's references are final: both sets are kept from now on, unless its own
    // lists are changed by hand.
    closuresKept = composed;
    // Taken at the moment of gathering for ClosuresStillKept to compare. The includes closure was
    // brought up to date by the call above, so one flag and one set of sizes can vouch for both
    // closures.
    keptListSizes[0] = importedDocuments.size();
    keptListSizes[1] = includedDocuments.size();
    keptListSizes[2] = redefinedDocuments.size();
    return importedClosure;
}

QoSymbol& QoXMLVal_SchemaImpl::CollectVisibleDocuments(QoSymbol& out, bool all,
                                                       const QoXMLVal_SchemaImpl* reference)
{
    // This schema and its includes closure go in unconditionally; only the imported documents are
    // subject to a choice.
    out.SetInsert(HoldSymbol(this), true);
    for (QoXMLVal_SchemaImpl* d : GetIncludesClosure())
        out.SetInsert(HoldSymbol(d), true);
    // The reference decides whose namespace counts as the own one; without it, that of this schema
    // does.
    const QoSymbol& ns = (reference ? reference : this)->GetTargetNamespace();
    for (QoXMLVal_SchemaImpl* d : GetImportsClosure())
        if (all || d->GetTargetNamespace() == ns ||
            d->importedNamespaces.count(NamespaceTextOf(d->GetTargetNamespace())) > 0)
            out.SetInsert(HoldSymbol(d), true);
    return out;
}

// Gathers the global elements of this schema and of all it reaches. It reads spaces directly
// instead of through GetSpace, so each schema contributes its own declarations and a merged space
// is not built on the way.
size_t QoXMLVal_SchemaImpl::CollectElementDeclarations(QoSymbol& set)
{
    auto add = [&set](const QoSymbol& stored)
    {
        if (const QoSymbolSetImpl* members = AsSet(stored))
        {
            // While the result is empty the first stored set is taken over whole; the members of
            // further sets are inserted one by one. A schema present in both closures does no
            // harm, as a set holds no member twice.
            if (!set.GetPointer() || set.GetCount() == 0)
                set = stored;
            else
                for (const QoSymbol& m : *members)
                    set.SetInsert(m, true);
        }
    };
    ReadDeferredComponents();
    add(spaces[SymbolSpaceElements - 1]);
    // The braced list copies both closures. The loop therefore runs over sets of its own, whatever
    // the reading of deferred components inside it does to the members that keep them.
    for (const auto& closure : {GetImportsClosure(), GetIncludesClosure()})
        for (QoXMLVal_SchemaImpl* d : closure)
        {
            d->ReadDeferredComponents();
            add(d->spaces[SymbolSpaceElements - 1]);
        }
    return set.GetPointer() ? static_cast<size_t>(set.GetCount()) : 0;
}

// Finds the listed document that a node was read from by comparing locations. The empty symbol is
// the answer when there is no node, no validator with an owner, no known location or no match.
QoSymbol QoXMLVal_SchemaImpl::FindDocumentByNode(QoXMLData* node) const
{
    if (!node)
        return QoSymbol();
    QoXMLData* root = node;
    // The location is asked for the topmost node, so any node inside a document will do as the
    // argument.
    while (root->GetParent())
        root = root->GetParent();
    QoXMLValidator* facade = validator ? validator->GetOwner() : nullptr;
    if (!facade)
        return QoSymbol();
    const QoSymbol location = facade->GetDocumentLocation(root);
    if (!location.c_str())
        return QoSymbol();
    // Both sides pass through MakeComparableLocation; comparing the raw texts would take two
    // spellings of one place for two places.
    const QoString wanted = MakeComparableLocation(location.c_str());
    for (const QoSymbol& d : documents)
    {
        QoXMLVal_SchemaImpl* document = AsSchema(d);
        QoXMLVal_ValidationComponentImpl* e = document ? document->GetEntity() : nullptr;
        if (!e || e->GetClass() != QoXMLVal_entityImpl::GetEntityClass())
            continue;
        const QoSymbol& base = static_cast<QoXMLVal_entityImpl*>(e)->baseURI;
        if (base.c_str() && MakeComparableLocation(base.c_str()) == wanted)
            return d;
    }
    return QoSymbol();
}

namespace
{
// Views into the texts of the head, with the namespace first and the name second, so a search
// copies nothing. They are valid only while those texts are; an entry that is to last needs
// strings of its own, as RegisterSubstitutionMember makes.
std::pair<std::u16string_view, std::u16string_view> HeadKey(const QoXMLVal_SchemaComponentImpl* head)
{
    const auto view = [](const QoSymbol& t)
    { return t.GetPointer() && t.c_str() ? std::u16string_view(t.c_str()) : std::u16string_view(); };
    return {view(head->GetTargetNamespace()), view(head->GetComponentName())};
}
} // namespace

// Returns the group gathered for a head, with or without the head itself, and keeps it for the
// next request. The reference points into the kept entry, so it holds only until the kept groups
// are dropped, which a new registration or the bound on their size may cause.
const QoSymbol& QoXMLVal_SchemaImpl::FindSubstitutionGroup(const QoSymbol& head, bool withHead) const
{
    // Content-model look-ups ask this for every element particle: a schema without substitution
    // groups answers before any key is made.
    auto* h = substitutionGroups.empty() ? nullptr : AsElementDeclaration(head);
    if (!h)
        return QoSymbol::GetEmpty();
    // A head that no declaration names is answered here, before anything is gathered or kept for
    // it.
    if (substitutionGroups.find(HeadKey(h)) == substitutionGroups.end())
        return QoSymbol::GetEmpty();
    // Groups asked of every head of a long chain would hold the square of its length: past a bound
    // the kept ones are dropped and gathered again when asked, all but this head's, which is being
    // answered (its node, and so its place, stays).
    const auto keep = [this, h](size_t count)
    {
        // The bound is 1,048,576 members. With 1,048,000 held and a group of 1,000 to come, the
        // sum of 1,049,000 exceeds it: the kept groups are dropped and the count starts again at
        // 1,000.
        if (substitutionClosureMembers + count > (size_t{1} << 20))
        {
            // Taking the node out of the map and putting it back keeps the element at its address.
            // The reference named closure further down stays usable across the call; a plain clear
            // would destroy what it refers to.
            auto own = substitutionClosures.extract(h);
            substitutionClosures.clear();
            substitutionClosureMembers = 0;
            if (own)
            {
                // Counting members alone is enough, because for this head the set with the head is
                // stored only after this call.
                substitutionClosureMembers = static_cast<size_t>(own.mapped().members.GetCount());
                substitutionClosures.insert(std::move(own));
            }
        }
        substitutionClosureMembers += count;
    };
    auto at = substitutionClosures.find(h);
    if (at == substitutionClosures.end())
    {
        QoSymbol members = GatherSubstitutionGroup(*this, h);
        keep(members.GetPointer() ? static_cast<size_t>(members.GetCount()) : 0);
        // An empty result is stored as well, so a head whose group has no members is not gathered
        // anew at each request.
        at = substitutionClosures.emplace(h, SubstitutionClosure{head, std::move(members), QoSymbol()}).first;
    }
    SubstitutionClosure& closure = at->second;
    if (!closure.members.GetPointer())
        return QoSymbol::GetEmpty();
    if (!withHead)
        return closure.members;
    // Built on the first request that wants the head included, and kept beside the plain group. A
    // group of 3 members then counts as 3 and 4, 7 in all, towards the bound.
    if (!closure.withHead.GetPointer())
    {
        const size_t count = static_cast<size_t>(closure.members.GetCount());
        QoSymbol all;
        all.SetInsert(closure.head, true);
        if (closure.members.IsKindOf(QoSymbolSetImpl::GetClassRecord()))
            for (const QoSymbol& m : *static_cast<const QoSymbolSetImpl*>(closure.members.GetPointer()))
                all.SetInsert(m, true);
        keep(count + 1);
        closure.withHead = std::move(all);
    }
    return closure.withHead;
}

// Links a member under its head, that head under its own head and so on upwards, so that a group
// can later be gathered through declarations that were not registered themselves.
void QoXMLVal_SchemaImpl::RegisterSubstitutionMember(const QoSymbol& member)
{
    // Each call gets a higher number, and 0 marks a link made only on the way up. Let C name B as
    // its head and B name A. Registering C first links C under B with order 1 and B under A with
    // order 0; registering B later finds that link and gives it order 2.
    const uint64_t order = ++substitutionMembers;
    bool asMember = true;
    QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(member);
    // The member's chain of heads ends (a chain into a circle registers nothing); the walk stops at
    // the first declaration linked already, whose heads are linked above it.
    for (size_t steps = 0; d && steps < (size_t{1} << 22); ++steps)
    {
        QoXMLVal_ElementDeclarationImpl* head = AsElementDeclaration(d->substitutionGroupAffiliation);
        // A declaration without a head is the top of the chain; it is not linked itself.
        if (!head)
            break;
        if (const auto linked = substitutionLinked.find(d); linked != substitutionLinked.end())
        {
            if (asMember)
            {
                // The link is found by its key and its index in the group. The index stays right
                // when the vector grows and moves its elements, which a pointer to the link would
                // not.
                SubstitutionLink& link =
                    substitutionGroups.find(*linked->second.first)->second[linked->second.second];
                // The order given first stays, so registering a member again does not move it.
                if (!link.memberOrder)
                    link.memberOrder = order;
            }
            break;
        }
        // A head's name does not change, and the map's entries stay where they are until cleared.
        if (head != lastLinkedHead.GetPointer())
        {
            const auto key = HeadKey(head);
            auto at = substitutionGroups.find(key);
            if (at == substitutionGroups.end())
                at = substitutionGroups
                         .emplace(std::pair<std::u16string, std::u16string>(key.first, key.second),
                                  std::vector<SubstitutionLink>())
                         .first;
            substitutionHeadHashes.insert(head->GetHash());
            lastLinkedHead = d->substitutionGroupAffiliation;
            lastLinkedKey = &at->first;
            lastLinkedGroup = &at->second;
        }
        // The index is the size before the push, so this line must come before the next: with two
        // links in the group the new one is recorded as index 2 and then lands there.
        substitutionLinked.emplace(d, std::make_pair(lastLinkedKey, lastLinkedGroup->size()));
        lastLinkedGroup->push_back({HoldSymbol(d), asMember ? order : 0});
        // Only the first declaration of the walk was registered by the caller; those above it are
        // linked with order 0.
        asMember = false;
        d = head;
    }
    // A new member can belong to the groups of all heads above it, so every kept group is dropped
    // and gathered again when asked.
    substitutionClosures.clear();
    substitutionClosureMembers = 0;
}

// The return value tells an entry that holds an empty symbol from no entry at all. On a miss, out
// is left untouched.
bool QoXMLVal_SchemaImpl::FindCached(const void* component, QoSymbol& out) const
{
    const auto at = componentCache.find(component);
    if (at == componentCache.end())
        return false;
    out = at->second;
    return true;
}

// Enters this schema and those of its imports closure into the root symbol space of the
// validator's owner. Without a validator, an owner or a root space there is nowhere to register,
// and nothing happens.
void QoXMLVal_SchemaImpl::RegisterWithValidator()
{
    QoXMLValidator* facade = validator ? validator->GetOwner() : nullptr;
    if (!facade)
        return;
    QoXMLValidatorSymbolSpaceImpl* root = facade->GetRootSymbolSpace().GetPointer();
    if (!root)
        return;
    auto registerOne = [&](QoXMLVal_SchemaImpl* s)
    {
        // A schema without a node has no document to register, and one made as a copy of another
        // is passed over.
        if (!s->node || (s->copySource && s->copySource != s))
            return;
        QoSymbol space = root->GetSet();
        validator->AddSchemaDocument(HoldSymbol(s), space, true);
        if (QoXMLVal_ValidationComponentImpl* e = s->GetEntity();
            e && e->GetClass() == QoXMLVal_entityImpl::GetEntityClass())
            root->RegisterEntity(static_cast<QoXMLVal_entityImpl*>(e)->baseURI, HoldSymbol(e));
    };
    registerOne(this);
    // Only the imports closure is walked. An included schema is registered by this loop only if
    // some import reaches it too.
    for (QoXMLVal_SchemaImpl* d : GetImportsClosure())
        registerOne(d);
}

void QoXMLVal_SchemaImpl::SetTargetNamespace(const QoSymbol& ns)
{
    targetNamespace = ns;
}

void QoXMLVal_SchemaImpl::MarkDocuments(int pass)
{
    // Any other pass leaves the entities alone.
    if (pass != 1)
        return;
    for (const QoSymbol& d : documents)
        if (QoXMLVal_SchemaImpl* document = AsSchema(d))
            if (QoXMLVal_ValidationComponentImpl* e = document->GetEntity();
                e && e->GetClass() == QoXMLVal_entityImpl::GetEntityClass())
                static_cast<QoXMLVal_entityImpl*>(e)->SetMark(true);
}

// ---- look-up ----

const QoSymbol& QoXMLVal_SchemaImpl::FindComponent(const QoSymbol& key, int kind, bool skipRedefined)
{
    // Unlike GetReadSpace this refuses kind 7, since annotations are not searched by key.
    if (kind < 1 || kind > 6 || !key.GetPointer())
        return QoSymbol::GetEmpty();
    const QoSymbol& found = GetReadSpace(kind).SetFind(key);
    // Handed on only when the key is missing and something is still deferred; the wish to skip
    // redefined components goes along with it.
    if (!found.GetPointer() && !deferredElements.empty())
        return FindDeferredComponent(key, kind, skipRedefined);
    // The definition that was replaced is still in the space; to a caller that skips such
    // definitions it looks like a name that is not there.
    if (skipRedefined && IsRedefinedComponent(found))
        return QoSymbol::GetEmpty();
    return found;
}

// Looks in this one document and then decides whether the referring schema may see what was found.
// Without a referring schema there is no such test.
QoSymbol QoXMLVal_SchemaImpl::FindInDocument(QoXMLVal_SchemaImpl* referencing, const QoSymbol& localName,
                                             const QoSymbol& ns, int kind)
{
    if (!(ns == GetTargetNamespace()))
        return QoSymbol();
    QoSymbol found = FindComponent(localName, kind, true);
    if (!found.GetPointer())
        return QoSymbol();
    if (!referencing)
        return found;
    QoXMLVal_SchemaValidator* v = validator ? validator : referencing->validator;
    // A component is visible if the validator lifts the rule, if the referring schema has the same
    // target namespace, or if it imports that namespace. A schema of namespace a that does not
    // import b gets nothing here, although b holds the name.
    if ((v && (v->GetFlags() & QoXMLVal_SchemaValidator::FlagUnimportedVisible)) ||
        referencing->GetTargetNamespace() == ns || referencing->importedNamespaces.count(NamespaceTextOf(ns)) > 0)
        return found;
    return QoSymbol();
}

// Searches this document, then its includes closure, then its imports closure, and the first hit
// wins. The referring schema is passed along unchanged, so visibility is judged from its imports
// and not from those of the document being searched.
QoSymbol QoXMLVal_SchemaImpl::FindInDocumentAndReferences(QoXMLVal_SchemaImpl* referencing,
                                                          const QoSymbol& localName, const QoSymbol& ns,
                                                          int kind, bool noImports)
{
    if (QoSymbol found = FindInDocument(referencing, localName, ns, kind); found.GetPointer())
        return found;
    for (QoXMLVal_SchemaImpl* d : GetIncludesClosure())
        if (QoSymbol found = d->FindInDocument(referencing, localName, ns, kind); found.GetPointer())
            return found;
    if (!noImports)
        for (QoXMLVal_SchemaImpl* d : GetImportsClosure())
            if (QoSymbol found = d->FindInDocument(referencing, localName, ns, kind); found.GetPointer())
                return found;
    return QoSymbol();
}

// Covers a definition inside xs:redefine that refers to its own name. If the new type T extends
// the base T, the base lies inside the new T, the search by name yields that same new T, and its
// redefined member, the earlier T, is the answer.
QoSymbol QoXMLVal_SchemaImpl::FindReplacedDefinition(QoXMLVal_SchemaImpl* referencing, QoXMLData* reference,
                                                     const QoSymbol& localName, const QoSymbol& ns, int kind)
{
    if (!referencing || !reference || referencing->GetRedefineElements().empty() ||
        !(ns == referencing->GetTargetNamespace()) || kind < 1 || kind > 6)
        return QoSymbol();
    // The definition, held by an xs:redefine element, that the reference lies in.
    QoXMLData* definition = reference->IsElement() ? reference : reference->GetParent();
    // Climbs until the parent is the redefine element, so that definition is its direct child. An
    // attribute starts from its element. Reaching the top without such a parent means the
    // reference lies outside any redefinition.
    while (definition && definition->GetParent() &&
           !(definition->GetParent()->IsElement() &&
             std::u16string_view(definition->GetParent()->GetLocalName()
                                     ? definition->GetParent()->GetLocalName()
                                     : u"") == u"redefine" &&
             SameText(QoSymbol(definition->GetParent()->GetNamespaceURI()), XMLSchemaNamespace)))
        definition = definition->GetParent();
    if (!definition || !definition->GetParent())
        return QoSymbol();
    const QoSymbol& candidate =
        referencing->spaces[kind - 1].SetFindText(localName.c_str() ? localName.c_str() : u"");
    auto* c = ComponentOf(candidate);
    // The node comparison limits this to self-reference: a name that belongs to some other
    // definition goes through the ordinary look-up. The class test must pass before the cast to
    // the redefinable class.
    if (!c || c->node != definition || !candidate.IsKindOf(QoXMLVal_RedefinableImpl::GetRedefinableClass()))
        return QoSymbol();
    return static_cast<QoXMLVal_RedefinableImpl*>(c)->redefined;
}

// Tries the component under redefinition, the replaced definition, the documents, the built-in
// schema and, if the validator allows unimported names, the registered or freshly loaded schemas.
// The first answer ends the search; failing all, it raises or returns the empty symbol.
QoSymbol QoXMLVal_SchemaImpl::LookUpQName(QoXMLVal_SchemaImpl* referencing, QoXMLData* reference,
                                          const QoSymbol& localName, const QoSymbol& nsIn, int kind,
                                          bool raise, bool noImports)
{
    QoSymbol ns = nsIn;
    // A document included into a namespaced schema is read as a copy: its unqualified names are the
    // including schema's.
    if (!ns.GetPointer() && referencing && referencing->copySource && referencing->copySource != referencing)
        ns = referencing->GetTargetNamespace();
    // The referring schema's validator stands in when this schema has none. With neither, the
    // flags and the built-in schema are out of reach and the name stays unresolved.
    QoXMLVal_SchemaValidator* v = validator ? validator : (referencing ? referencing->validator : nullptr);
    if (!v)
        return QoSymbol();
    // A redefining definition refers to the definition it replaces by its own name.
    if (auto* target = ComponentOf(v->GetRedefinedComponent()))
    {
        // While a definition is being redefined, its own name must not lead back to the new one.
        // Class, name and namespace all have to agree before the replaced component is returned.
        const QoSymbolImplClass* cls = KindClass(kind);
        if (cls && v->GetRedefinedComponent().IsKindOf(cls) && target->GetComponentName() == localName &&
            target->GetTargetNamespace() == ns)
            return v->GetRedefinedComponent();
    }
    if (QoSymbol replaced = FindReplacedDefinition(referencing, reference, localName, ns, kind);
        replaced.GetPointer())
        return replaced;
    QoSymbol found;
    if (documents.empty())
        found = FindInDocumentAndReferences(referencing, localName, ns, kind, noImports);
    else
        for (size_t i = 0; i < documents.size() && !found.GetPointer(); ++i)
            if (QoXMLVal_SchemaImpl* d = AsSchema(documents[i]))
                found = d->FindInDocumentAndReferences(referencing, localName, ns, kind, noImports);
    if (found.GetPointer())
        return found;
    // Reached only after the documents have been searched, so a document that holds the name
    // itself comes before the built-in schema.
    const bool schemaNamespace = qoschema::IsSchemaNamespace(ns);
    if (schemaNamespace || SameText(ns, XMLSchemaInstanceNamespace))
    {
        // This type is a single object supplied by its class, so it is answered even if no
        // built-in schema is at hand.
        if (SameText(localName, u"anySimpleType"))
            return QoXMLVal_anySimpleTypeImpl::Get();
        QoXMLVal_SchemaValidator_1_0* v10 = AsValidator10(v);
        QoSymbol builtIn = BuiltInSchemaOf(v10);
        QoXMLVal_SchemaImpl* b = AsSchema(builtIn);
        // With no built-in schema available this schema takes its place; the answer is then not
        // kept, as the test for keep shows.
        if (!b)
            b = this;
        // The same few built-in types are named by nearly every declaration of a load: what the
        // built-in schema answered is kept for the rest of the load.
        const bool keep = v10 && schemaNamespace && referencing != b && b != this && localName.c_str();
        if (keep)
            if (const QoSymbol* known = v10->FindLoadedBuiltIn(builtIn, kind, localName.c_str()))
                return *known;
        // A schema other than the built-in one gets answers only for names in the built-in type
        // list; the built-in schema may refer to anything of its own. The null referring schema
        // skips the visibility test, so no import of the XML Schema namespace is needed.
        if (referencing == b || BuiltInTypeNames().SetFind(localName).GetPointer())
            if (QoSymbol inBuiltIns = b->FindInDocument(nullptr, localName, ns, kind);
                inBuiltIns.GetPointer())
            {
                if (keep)
                    v10->KeepLoadedBuiltIn(builtIn, kind, localName.c_str(), inBuiltIns);
                return inBuiltIns;
            }
    }
    if (v->GetFlags() & QoXMLVal_SchemaValidator::FlagUnimportedVisible)
    {
        // Asked without raising, so that a miss can still go on to the loading below and to the
        // errors at the end.
        if (QoSymbol instance = LookUpInstanceQName(reference, localName, ns, kind, false);
            instance.GetPointer())
            return instance;
        if (QoXMLValidator* facade = v->GetOwner(); facade && ns.c_str())
        {
            QoSymbol error;
            QoXMLData* root = node;
            while (root && root->GetParent())
                root = root->GetParent();
            QoXMLData* loaded = nullptr;
            try
            {
                // The namespace itself serves as the location to load from, with the root of this
                // schema's document passed along.
                loaded = facade->LoadDocument(nullptr, ns.c_str(), 1, error, false, root);
            }
            catch (const QoXMLValidatorException&)
            {
                // A namespace need not be a location that can be read, so a failed load is no
                // error of its own; the name just stays unresolved.
                loaded = nullptr;
            }
            if (loaded)
            {
                // Preparing the loaded document works on the same validator, so its flags and
                // grammar are saved first. The grammar is copied into a handle of its own, since a
                // reference could follow the change.
                const uint32_t savedFlags = v->GetFlags();
                const QoSymbol savedSchema = v->GetGrammar();
                bool prepared = false;
                try
                {
                    prepared = facade->PrepareValidation(loaded, 0x6517D81);
                }
                catch (const QoXMLValidatorException&)
                {
                    // Caught here so that the two lines below also restore the validator after a
                    // failure.
                    prepared = false;
                }
                v->SetFlags(savedFlags);
                v->SetGrammar(savedSchema);
                // Asked a second time, since the preparation may have made a schema of this
                // namespace available.
                if (prepared)
                    if (QoSymbol instance = LookUpInstanceQName(reference, localName, ns, kind, false);
                        instance.GetPointer())
                        return instance;
            }
        }
    }
    if (raise)
    {
        const QoXMLValidatorExceptionValue value =
            QoXMLValidatorExceptionValue::MakeWithNumber(static_cast<uint64_t>(kind), localName, ns);
        // A name missing from the XML Schema namespace is reported with a code text of its own,
        // apart from names of other namespaces.
        if (schemaNamespace)
            RaiseValidationError(k_Schema_src_resolve, schemaUnit, 2718, u"s4s_component_unavailable", value,
                                 v, reference, HoldSymbol(this));
        // The clauses of src-resolve differ by namespace: 4.1 is for a name without one, 4.2 for a
        // name that has one.
        RaiseValidationError(k_Schema_src_resolve, schemaUnit, 2730, ns.GetPointer() ? u"4.2" : u"4.1", value,
                             v, reference, HoldSymbol(this));
    }
    return QoSymbol();
}

// Looks a name up in the schemas the validator has registered, chosen by namespace, instead of in
// the documents of this grammar.
QoSymbol QoXMLVal_SchemaImpl::LookUpInstanceQName(QoXMLData* reference, const QoSymbol& localName,
                                                  const QoSymbol& ns, int kind, bool raise)
{
    QoSymbol grammarSymbol;
    if (SameText(ns, XMLSchemaNamespace))
    {
        if (SameText(localName, u"anySimpleType"))
            return QoXMLVal_anySimpleTypeImpl::Get();
        grammarSymbol = BuiltInSchemaOf(validator);
        // When no built-in schema is found, this schema is searched in its place.
        if (!grammarSymbol.GetPointer())
            grammarSymbol = HoldSymbol(this);
    }
    else if (QoXMLValidator* facade = validator ? validator->GetOwner() : nullptr)
    {
        if (QoXMLValidatorSymbolSpaceImpl* root = facade->GetRootSymbolSpace().GetPointer())
            grammarSymbol = QoXMLVal_SchemaValidator::FindSpaceSchema(ns, root->GetSet());
    }
    if (QoXMLVal_SchemaImpl* grammar = AsSchema(grammarSymbol))
    {
        auto resolved = [](const QoSymbol& c)
        {
            // A component that is not yet marked as resolved counts as not found, so callers do
            // not receive one that is still being built.
            auto* component = ComponentOf(c);
            return component && (component->stateFlags & QoXMLVal_SchemaComponentImpl::StateResolved);
        };
        if (grammar->documents.empty())
        {
            // The schema was chosen by its namespace already, so imports are left out, and the
            // null referring schema turns the visibility test off.
            if (QoSymbol found = grammar->FindInDocumentAndReferences(nullptr, localName, ns, kind, true);
                resolved(found))
                return found;
        }
        else
            for (const QoSymbol& d : grammar->documents)
                if (QoXMLVal_SchemaImpl* document = AsSchema(d))
                    if (QoSymbol found =
                            document->FindInDocumentAndReferences(nullptr, localName, ns, kind, true);
                        resolved(found))
                        return found;
    }
    if (raise)
        RaiseValidationError(k_Schema_cvc_resolve_instance, schemaUnit, 2298, u"",
                             QoXMLValidatorExceptionValue::Make(QoSymbol(), QoSymbol()), validator, reference,
                             HoldSymbol(this));
    return QoSymbol();
}

// ---- the handle ----

QoXMLVal_SchemaImpl* QoXMLVal_Schema::GetImpl() const
{
    // Null if the handle is empty or holds another kind of symbol. The methods below rest on this
    // test and give an empty answer or do nothing in that case.
    return AsSchema(*this);
}

const QoSymbol& QoXMLVal_Schema::Space(int kind) const
{
    QoXMLVal_SchemaImpl* s = GetImpl();
    return s ? s->GetSpace(kind) : QoSymbol::GetEmpty();
}

const QoSymbol& QoXMLVal_Schema::GetTargetNamespace() const
{
    QoXMLVal_SchemaImpl* s = GetImpl();
    return s ? s->GetTargetNamespace() : QoSymbol::GetEmpty();
}

const QoSymbol& QoXMLVal_Schema::GetFinalDefault() const
{
    QoXMLVal_SchemaImpl* s = GetImpl();
    return s ? s->finalDefaultText : QoSymbol::GetEmpty();
}

uint32_t QoXMLVal_Schema::GetChangeStamp() const
{
    // Zero is also the answer without a schema, so the stamp alone does not tell that case apart.
    QoXMLVal_SchemaImpl* s = GetImpl();
    return s ? s->changeStamp : 0;
}

// Creates the schema on the first write to a handle that has none. The validator is used only for
// that; a schema that exists already keeps its own.
QoXMLVal_SchemaImpl* QoXMLVal_Schema::MakeWritable(QoXMLVal_SchemaValidator* validator)
{
    if (QoXMLVal_SchemaImpl* s = GetImpl())
        return s;
    auto* made = new QoXMLVal_SchemaImpl(nullptr, validator);
    _SetImpl(made);
    return made;
}

void QoXMLVal_Schema::AddDocument(const QoSymbol& document, bool replace, QoXMLVal_SchemaValidator* validator)
{
    // On a handle without a schema this first makes one without a node, which then acts as a
    // grammar that lists documents.
    MakeWritable(validator)->AddDocument(document, replace);
}

void QoXMLVal_Schema::SetTargetNamespace(const QoSymbol& ns, QoXMLVal_SchemaValidator* validator)
{
    MakeWritable(validator)->SetTargetNamespace(ns);
}

void QoXMLVal_Schema::RegisterIdentityConstraint(const QoSymbol& constraint) const
{
    // A const handle cannot create a schema, so without one the constraint is dropped silently.
    if (QoXMLVal_SchemaImpl* s = GetImpl())
        s->RegisterIdentityConstraint(constraint);
}

void QoXMLVal_Schema::RegisterWithValidator() const
{
    if (QoXMLVal_SchemaImpl* s = GetImpl())
        s->RegisterWithValidator();
}

void QoXMLVal_Schema::MarkKept() const
{
    if (QoXMLVal_SchemaImpl* s = GetImpl())
        s->MarkKept();
}

const QoSymbol& QoXMLVal_Schema::FindComponent(const QoSymbol& key, int kind, bool skipRedefined) const
{
    QoXMLVal_SchemaImpl* s = GetImpl();
    return s ? s->FindComponent(key, kind, skipRedefined) : QoSymbol::GetEmpty();
}

QoSymbol QoXMLVal_Schema::LookUpQName(QoXMLVal_SchemaImpl* referencing, QoXMLData* node,
                                      const QoSymbol& localName, const QoSymbol& ns, int kind, bool raise,
                                      bool noImports) const
{
    QoXMLVal_SchemaImpl* s = GetImpl();
    // Without a schema the result is the empty symbol even when raise is set, because the error is
    // raised by the implementation behind the handle.
    return s ? s->LookUpQName(referencing, node, localName, ns, kind, raise, noImports) : QoSymbol();
}
