// How schema documents reference one another and become one schema: the import, include and redefine
// elements queued while a document is read, the documents they load or find again, and the
// composition that gives included documents the including namespace, replaces redefined definitions
// and tests that every global name is defined once.

#include <cstddef>
#include <map>
#include <memory_resource>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>

#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLValidatorSymbolSpace.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SymbolText.h"
#include "Libs/qocore/QoSymbolSetImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"

namespace
{
// Every error raised in this code is reported under this one unit name, whichever function raises
// it.
const char16_t* const compositionUnit = u"Libs\\QoXMLValidator\\src\\schema1.0\\QoXMLVal_Schema";

// Gives null both for an empty symbol and for a symbol of another class, so one null test covers
// "nothing found" and "not a schema document". The result is a bare pointer: the caller must keep
// a symbol that holds the object for as long as the pointer is used.
QoXMLVal_SchemaImpl* AsSchemaDocument(const QoSymbol& s)
{
    return s.GetPointer() && s.IsKindOf(QoXMLVal_SchemaImpl::GetSchemaClass())
               ? static_cast<QoXMLVal_SchemaImpl*>(s.GetPointer())
               : nullptr;
}

// No namespace becomes the empty text, so it can serve as an ordinary key in importedNamespaces
// and in the copy maps of Compose.
std::u16string NamespaceText(const QoSymbol& s)
{
    return s.c_str() ? std::u16string(s.c_str()) : std::u16string();
}

// A null node or one that is no element gives false, which lets callers pass the result of
// DocumentElement or a child position without testing it first.
bool IsSchemaVocabulary(const QoXMLData* element, const char16_t* localName)
{
    if (!element || !element->IsElement())
        return false;
    // The local name first: the namespace is looked up through the scopes only for a match.
    const char16_t* local = element->GetLocalName();
    if (!local || !qoschema::SameZeroEndedText(local, localName))
        return false;
    const char16_t* ns = element->GetNamespaceURI();
    return ns && qoschema::SameZeroEndedText(ns, XMLSchemaNamespace);
}

// Takes a document or an element that is already the root. Of a document's children the first
// element is returned, so comments and processing instructions before it do no harm; null goes in
// and comes out as null.
QoXMLData* DocumentElement(QoXMLData* document)
{
    if (!document)
        return nullptr;
    if (document->IsElement())
        return document;
    for (QoXMLDataChildPos pos = document->BeginChildren(); !document->IsEnd(pos); pos = pos->next)
        if (pos->node && pos->node->IsElement())
            return pos->node;
    return nullptr;
}

// Two nodes belong to the same document when this gives the same pointer for both, which is how
// GetReferencedSchema notices a document that refers to itself.
QoXMLData* RootOf(QoXMLData* node)
{
    while (node && node->GetParent())
        node = node->GetParent();
    return node;
}

// Trims the value and reduces inner runs of white space to one blank, so that " urn:a " and
// "urn:a" compare equal as namespaces or names.
QoSymbol Collapsed(const QoXMLData* element, const char16_t* attribute)
{
    return NormalizeWhiteSpace(ReadAttributeValue(element, attribute), WhiteSpaceCollapse);
}

// The symbol space of the definitions that an xs:redefine element may hold; 0 for other elements.
int RedefinableKind(const QoXMLData* element)
{
    // Simple and complex types share one symbol space, so the returned kind does not tell them
    // apart; RedefineChildren asks for simpleType again where the difference matters.
    if (IsSchemaVocabulary(element, u"simpleType") || IsSchemaVocabulary(element, u"complexType"))
        return SymbolSpaceTypes;
    if (IsSchemaVocabulary(element, u"group"))
        return SymbolSpaceModelGroups;
    if (IsSchemaVocabulary(element, u"attributeGroup"))
        return SymbolSpaceAttributeGroups;
    // Zero also covers annotations, text and a null node, and the callers use it as false.
    return 0;
}

// Whether a simple type held by an xs:redefine element restricts the type of its own name, as a
// redefinition must.
bool RestrictsItself(QoXMLData* simpleType, const QoSymbol& name, QoXMLVal_SchemaImpl& schema)
{
    for (QoXMLDataChildPos pos = simpleType->BeginChildren(); !simpleType->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        // Only the first element that is not an annotation decides. A list or union there, or no
        // such element at all, gives false.
        if (!child || !child->IsElement() || IsSchemaVocabulary(child, u"annotation"))
            continue;
        if (!IsSchemaVocabulary(child, u"restriction"))
            return false;
        QoSymbol local, ns;
        if (!QoXMLVal_SchemaValidator_1_0::ResolveQNameValue(ReadAttributeValue(child, u"base"), child, local,
                                                             ns))
            return false;
        // A copy made for an including namespace still has the source's text, where an unprefixed
        // base resolves to no namespace. If a document without a target namespace was copied for
        // urn:a, base="T" yields T in no namespace; it is moved to urn:a here, or the comparison
        // below would refuse a correct self-restriction.
        if (!ns.GetPointer() && schema.GetFirstCopySource() != &schema)
            ns = schema.GetTargetNamespace();
        return local == name && ns == schema.GetTargetNamespace();
    }
    return false;
}

// Compose uses this to choose between a private copy and a plain include. A redefine that holds
// nothing, or only annotations, counts as having no redefinitions, and so does a null element.
bool HasRedefinitions(QoXMLData* redefine)
{
    if (!redefine)
        return false;
    for (QoXMLDataChildPos pos = redefine->BeginChildren(); !redefine->IsEnd(pos); pos = pos->next)
        if (RedefinableKind(pos->node))
            return true;
    return false;
}

const char16_t* const XMLNamespaceURI = u"http://www.w3.org/XML/1998/namespace";
// The program's own document of the XML namespace, read where an import of that namespace names a
// location that does not load (its usual location is a web address).
const char16_t* const XMLNamespaceDocument = u"morvane://ystream/xml.xsd";

bool IsXMLNamespace(const QoSymbol& ns)
{
    return ns.c_str() && std::u16string_view(ns.c_str()) == XMLNamespaceURI;
}

// ProcessImport asks this after an import found no document: a namespace accepted here needs none.
// Having no namespace is never built in.
bool IsBuiltInNamespace(const QoSymbol& ns)
{
    if (!ns.c_str())
        return false;
    const std::u16string_view text(ns.c_str());
    if (text == XMLSchemaNamespace || text == XMLNamespaceURI ||
        text == u"http://www.w3.org/2001/XMLSchema-instance")
        return true;
    // Beyond the fixed names, a namespace counts as built in when the entity pool knows a location
    // for it.
    QoXMLVal_EntityPool* pool = QoXMLVal_EntityPool::Instance();
    return pool && !pool->FindByNamespace(ns.c_str()).location.IsEmpty();
}

QoXMLVal_RedefinableImpl* AsRedefinable(const QoSymbol& s)
{
    return s.GetPointer() && s.IsKindOf(QoXMLVal_RedefinableImpl::GetRedefinableClass())
               ? static_cast<QoXMLVal_RedefinableImpl*>(s.GetPointer())
               : nullptr;
}
} // namespace

// Gives the identity of a document across its copies: a document that is no copy returns itself,
// and a copy returns what it was made from. The maps in Compose are keyed by it, so a copy and its
// source lead to the same entry.
QoXMLVal_SchemaImpl* QoXMLVal_SchemaImpl::GetFirstCopySource()
{
    QoXMLVal_SchemaImpl* at = this;
    // Copies are made from first sources only, so the chain is one step long; the bound guards it.
    for (int steps = 0; steps < 64 && at->copySource && at->copySource != at; ++steps)
        at = static_cast<QoXMLVal_SchemaImpl*>(at->copySource);
    return at;
}

// ---- references ----

void QoXMLVal_SchemaImpl::ProcessReferences(std::vector<QoSymbol>& pending)
{
    // Without import elements the list of imported documents is left as it stands; with them it is
    // rebuilt from nothing, so running this again does not keep stale entries.
    if (!importElements.empty())
    {
        importedDocuments.clear();
        xmlNamespaceUnloaded = false;
    }
    for (QoXMLData* element : importElements)
        ProcessImport(element, pending);
    // Emptied first because Compose pairs redefinedDocuments[k] with redefineElements[k].
    // ProcessInclude appends one document for each element or raises, which keeps the two lists in
    // step. Documents read for the first time are not followed here; they are only appended to
    // pending, and their own references are read in a later turn.
    redefinedDocuments.clear();
    for (QoXMLData* element : redefineElements)
        ProcessInclude(element, true, pending);
    for (QoXMLData* element : includeElements)
        ProcessInclude(element, false, pending);
}

// Checks the element, looks for the document, checks that its target namespace is the one asked
// for and lists the document once. Finding no document is an error only if none of the exceptions
// further down applies.
void QoXMLVal_SchemaImpl::ProcessImport(QoXMLData* element, std::vector<QoSymbol>& pending)
{
    const bool namespaceGiven = element->FindAttribute(u"namespace") != nullptr;
    const bool locationGiven = element->FindAttribute(u"schemaLocation") != nullptr;
    QoSymbol ns = Collapsed(element, u"namespace");
    // After collapsing, namespace="" means no namespace, the same as a missing attribute, so the
    // next test refuses it in a document that has no target namespace itself.
    if (ns.c_str() && !*ns.c_str())
        ns = QoSymbol();
    if (!ns.GetPointer() && !targetNamespace.GetPointer())
        RaiseValidationError(k_Schema_src_import, compositionUnit, 2416, u"1.2",
                             QoXMLValidatorExceptionValue::Make(QoSymbol(), QoSymbol()), validator, element);
    // A document's own namespace is brought in by include, not by import.
    if (ns.GetPointer() && ns == targetNamespace)
        RaiseValidationError(k_Schema_src_import, compositionUnit, 2421, u"1.1",
                             QoXMLValidatorExceptionValue::Make(ns, targetNamespace), validator, element,
                             HoldSymbol(this));
    // Recorded before anything is loaded, so the namespace counts as imported even when the import
    // is accepted without a document. The empty text stands for components without a namespace.
    importedNamespaces.insert(NamespaceText(ns));
    // A bare import only permits references to components without a namespace; it names nothing to
    // look for.
    if (!namespaceGiven && !locationGiven)
        return;
    const QoSymbol location = locationGiven ? Collapsed(element, u"schemaLocation") : QoSymbol();
    const QoSymbol found = GetReferencedSchema(ns, location, nullptr, pending);
    QoXMLVal_SchemaImpl* imported = AsSchemaDocument(found);
    // The XML namespace's components are known without a network: once the load's references are
    // read, the program's own document stands in (SupplyXMLNamespace).
    if (!imported && location.GetPointer() && IsXMLNamespace(ns))
        xmlNamespaceUnloaded = true;
    if (!imported)
    {
        // With this flag set, an import that found nothing is accepted without an error, whatever
        // its namespace or location.
        if (validator && (validator->GetFlags() & QoXMLVal_SchemaValidator::FlagUnimportedVisible))
            return;
        // The namespaces of the built-in documents are known whatever a location says.
        if (IsBuiltInNamespace(ns))
            return;
        if (!location.GetPointer())
        {
            // A namespace known without a document: one whose schema is being read.
            QoXMLValidator* facade = validator ? validator->GetOwner() : nullptr;
            if (QoXMLValidatorSymbolSpaceImpl* root =
                    facade ? facade->GetRootSymbolSpace().GetPointer() : nullptr)
                if (QoXMLVal_SchemaValidator::FindSpaceSchema(ns, root->GetSet().SetFindText(u"/unresolved"))
                        .GetPointer())
                    return;
        }
        RaiseValidationError(k_Load_UnableToResolveSchemaLocation, compositionUnit, 2460, u"",
                             QoXMLValidatorExceptionValue::Make(location, ns), validator, element);
    }
    // The found document must agree with the attribute. An import without a namespace may bring
    // only a document without a target namespace. For namespace="urn:a", a document without a
    // target namespace raises 3.1.empty and one for urn:b raises 3.1. The code from here on needs
    // a non-null document, so it relies on the raise above not returning.
    if (!namespaceGiven && imported->targetNamespace.GetPointer())
        RaiseValidationError(k_Schema_src_import, compositionUnit, 2470, u"3.2",
                             QoXMLValidatorExceptionValue::Make(found, QoSymbol()), validator, element);
    if (namespaceGiven && !imported->targetNamespace.GetPointer())
        RaiseValidationError(k_Schema_src_import, compositionUnit, 2474, u"3.1.empty",
                             QoXMLValidatorExceptionValue::Make(ns, found), validator, element);
    if (namespaceGiven && !(imported->targetNamespace == ns))
        RaiseValidationError(k_Schema_src_import, compositionUnit, 2478, u"3.1",
                             QoXMLValidatorExceptionValue::Make(ns, found), validator, element);
    // Done before the search for a document already listed, so that a second import element
    // leading to the same document gets its metadata too.
    if (validator && (validator->GetFlags() & QoXMLVal_SchemaValidator::FlagRegisterMetadata))
    {
        QoXMLVal_SchemaValidator::RegisterIdMetadata(validator, element, {this, imported},
                                                     {QoXMLVal_SchemaValidator::MetadataInImport});
        // The annotation components are built only to register their metadata; they are not added
        // as children of this schema.
        if (auto* factory = AsSchemaValidator10(validator))
            for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
                if (pos->node && pos->node->IsElement())
                    QoXMLVal_SchemaValidator::RegisterAnnotationMetadata(
                        validator, factory->CreateComponent(pos->node, this), {this, imported},
                        {QoXMLVal_SchemaValidator::MetadataInImport});
    }
    // Compared by object, so two import elements that reach the same document leave one entry.
    // Returning early loses nothing, since the first one has recorded the namespace.
    for (const QoSymbol& listed : importedDocuments)
        if (listed.GetPointer() == imported)
            return;
    importedNamespaces.insert(NamespaceText(imported->targetNamespace));
    importedDocuments.push_back(found);
}

void QoXMLVal_SchemaImpl::SupplyXMLNamespace(std::vector<QoSymbol>& pending)
{
    std::vector<QoXMLVal_SchemaImpl*> wanting;
    // One pass both looks for a document of the namespace and collects those that lack it. As soon
    // as one is found the collected list is dropped and nothing is supplied.
    for (const QoSymbol& s : pending)
    {
        QoXMLVal_SchemaImpl* d = AsSchemaDocument(s);
        if (!d)
            continue;
        // A document of the namespace that the load reads, or that one of its imports found again.
        if (IsXMLNamespace(d->targetNamespace))
            return;
        for (const QoSymbol& i : d->importedDocuments)
            if (QoXMLVal_SchemaImpl* imported = AsSchemaDocument(i);
                imported && IsXMLNamespace(imported->targetNamespace))
                return;
        if (d->xmlNamespaceUnloaded)
            wanting.push_back(d);
    }
    if (wanting.empty())
        return;
    // Marks where the documents added by the call below begin, so that only their references are
    // read afterwards.
    const size_t before = pending.size();
    QoSymbol found;
    try
    {
        // The first wanting document acts as the referrer for all of them. A load that fails comes
        // back as an empty symbol and is caught by the test further down; the handler is for
        // exceptions from the other steps, such as reading the document.
        found = wanting.front()->GetReferencedSchema(QoSymbol(XMLNamespaceURI),
                                                     QoSymbol(XMLNamespaceDocument), nullptr, pending);
    }
    catch (const QoXMLValidatorException&)
    {
        // Without the program's own document the references to the namespace say what is missing.
        return;
    }
    if (!AsSchemaDocument(found))
        return;
    // Goes by index and reads the size anew each round, because ProcessReferences appends to this
    // same vector and iterators would not survive its growth.
    for (size_t i = before; i < pending.size(); ++i)
        if (QoXMLVal_SchemaImpl* d = AsSchemaDocument(pending[i]))
            d->ProcessReferences(pending);
    // No search for an existing entry is needed: the first pass returned if any document already
    // listed an import of this namespace.
    for (QoXMLVal_SchemaImpl* d : wanting)
    {
        d->importedNamespaces.insert(XMLNamespaceURI);
        d->importedDocuments.push_back(found);
    }
}

// Serves include and redefine alike; they differ in the error kind, the clause and the list that
// takes the result. Unlike an import, either one must produce a document, so each failure here
// raises.
void QoXMLVal_SchemaImpl::ProcessInclude(QoXMLData* element, bool redefine, std::vector<QoSymbol>& pending)
{
    const int32_t kind = redefine ? k_Schema_src_redefine : k_Schema_src_include;
    QoXMLDataAttr* locationAttribute = element->FindAttribute(u"schemaLocation");
    if (!locationAttribute)
        RaiseValidationError(kind, compositionUnit, 2510, u"1",
                             QoXMLValidatorExceptionValue::Make(QoSymbol(), QoSymbol()), validator, element);
    const QoSymbol location = Collapsed(element, u"schemaLocation");
    QoXMLValidator* facade = validator ? validator->GetOwner() : nullptr;
    QoSymbol loadedLocation;
    // The loader is given no namespace, because the document's own is known only once its root is
    // read below. An exception from the loader is not caught, whereas GetReferencedSchema turns it
    // into "not found" for an import.
    QoXMLData* loaded = QoXMLVal_SchemaValidator::LoadSchemaDocument(
        QoSymbol(), location, documentURI, documentURI, loadedLocation, facade, false, RootOf(node));
    if (!loaded)
        RaiseValidationError(k_Load_UnableToResolveSchemaLocation, compositionUnit, 2518, u"",
                             QoXMLValidatorExceptionValue::Make(location, QoSymbol()), validator, element);
    QoXMLData* root = DocumentElement(loaded);
    // A document without a root element fails here as well, since a null element is not in the
    // schema vocabulary.
    if (!IsSchemaVocabulary(root, u"schema"))
        RaiseValidationError(kind, compositionUnit, 2523, redefine ? u"2" : u"1.2",
                             QoXMLValidatorExceptionValue::Make(location, QoSymbol()), validator, element);
    QoSymbol ns;
    // A target namespace, if given, must equal that of the including document. Within urn:a, a
    // document for urn:b raises, and within a document without a namespace any target namespace
    // raises. A document that gives none passes with an empty ns and is copied into urn:a later,
    // by Compose.
    if (QoXMLDataAttr* tns = root->FindAttribute(u"targetNamespace"))
    {
        ns = NormalizeWhiteSpace(AttributeValueText(tns), WhiteSpaceCollapse);
        if (!targetNamespace.GetPointer() || !(ns == targetNamespace))
            RaiseValidationError(kind, compositionUnit, 2531, redefine ? u"3.1" : u"2.1",
                                 QoXMLValidatorExceptionValue::Make(ns, targetNamespace), validator, tns,
                                 HoldSymbol(this));
    }
    // The loaded document is handed on, so it is not loaded a second time.
    const QoSymbol found = GetReferencedSchema(ns, location, loaded, pending);
    QoXMLVal_SchemaImpl* referenced = AsSchemaDocument(found);
    if (!referenced)
        RaiseValidationError(k_Load_UnableToResolveSchemaLocation, compositionUnit, 2538, u"",
                             QoXMLValidatorExceptionValue::Make(location, QoSymbol()), validator, element);
    // A redefine is left out here because RedefineChildren registers its metadata, against the
    // copy whose definitions are replaced.
    if (!redefine && validator && (validator->GetFlags() & QoXMLVal_SchemaValidator::FlagRegisterMetadata))
    {
        QoXMLVal_SchemaValidator::RegisterIdMetadata(validator, element, {this, referenced},
                                                     {QoXMLVal_SchemaValidator::MetadataInInclude});
        if (auto* factory = AsSchemaValidator10(validator))
            for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
                if (pos->node && pos->node->IsElement())
                    QoXMLVal_SchemaValidator::RegisterAnnotationMetadata(
                        validator, factory->CreateComponent(pos->node, this), {this, referenced},
                        {QoXMLVal_SchemaValidator::MetadataInInclude});
    }
    (redefine ? redefinedDocuments : includedDocuments).push_back(found);
}

// Resolves a reference in a fixed order: without a location, by namespace in the root symbol
// space; otherwise the referring document itself, then a document already read, and last a new
// reading. Only a new reading is appended to pending, so a ring of references comes to an end. An
// empty symbol means not found, and the caller decides whether that is an error.
QoSymbol QoXMLVal_SchemaImpl::GetReferencedSchema(const QoSymbol& ns, const QoSymbol& location,
                                                  QoXMLData* loaded, std::vector<QoSymbol>& pending)
{
    auto* factory = AsSchemaValidator10(validator);
    QoXMLValidator* facade = validator ? validator->GetOwner() : nullptr;
    if (!factory || !facade)
        return QoSymbol();
    // Only an import can arrive here without a location. The referring document itself is not
    // accepted as an answer.
    if (!location.GetPointer())
    {
        QoXMLValidatorSymbolSpaceImpl* root = facade->GetRootSymbolSpace().GetPointer();
        const QoSymbol found =
            root ? QoXMLVal_SchemaValidator::FindSpaceSchema(ns, root->GetSet()) : QoSymbol();
        auto* grammar = AsSchemaDocument(found);
        // An empty grammar holds no components to import.
        return grammar && grammar != this && (grammar->node || !grammar->GetDocuments().empty()) ? found
                                                                                                 : QoSymbol();
    }
    // ProcessInclude passes its document in; for an import it is loaded here.
    if (!loaded)
    {
        QoSymbol loadedLocation;
        try
        {
            loaded = QoXMLVal_SchemaValidator::LoadSchemaDocument(
                ns, location, documentURI, documentURI, loadedLocation, facade, false, RootOf(node));
        }
        catch (const QoXMLValidatorException&)
        {
            // A document that does not load is no document; the caller says what is missing.
            loaded = nullptr;
        }
    }
    // A failed load also ends here, because DocumentElement gives null for null.
    QoXMLData* element = DocumentElement(loaded);
    if (!element)
        return QoSymbol();
    // The reference leads back to the tree being read, so the answer is this very object and not a
    // second reading of it.
    if (RootOf(element) == RootOf(node))
        return HoldSymbol(this);
    if (QoSymbol found = factory->FindLoadedSchema(element); found.GetPointer())
        return found;
    // For an import, a document with another root counts as not found. An include or redefine has
    // raised for this already.
    if (!IsSchemaVocabulary(element, u"schema"))
        return QoSymbol();
    // Queued so that its own imports, includes and redefines are processed in turn.
    QoSymbol read = factory->ReadReferencedDocument(element);
    pending.push_back(read);
    return read;
}

// ---- composition ----

QoSymbol
QoXMLVal_SchemaImpl::GetChameleonSchema(const QoSymbol& included,
                                        std::map<std::pair<const void*, std::u16string>, QoSymbol>& copies)
{
    QoXMLVal_SchemaImpl* source = AsSchemaDocument(included);
    // No copy is needed when the namespaces agree, including when both are absent. A copy made
    // earlier also returns here unchanged, since it already has the wanted namespace.
    if (!source || source->targetNamespace == targetNamespace)
        return included;
    auto* factory = AsSchemaValidator10(validator);
    if (!factory)
        return included;
    // One copy for each source and namespace. Two documents of urn:a that include the same common
    // document share one copy, and a document of urn:b gets another. Going by the first source
    // also ends rings: if A and B have no namespace and include each other, B's copy finds the
    // copy of A already in the map instead of making a third.
    const auto key = std::make_pair(static_cast<const void*>(source->GetFirstCopySource()),
                                    NamespaceText(targetNamespace));
    // The lookup creates an empty entry on first use, and the assignment through this reference
    // fills it.
    QoSymbol& copy = copies[key];
    if (!copy.GetPointer())
        copy = factory->CopySchemaDocument(*source, targetNamespace);
    return copy;
}

void QoXMLVal_SchemaImpl::Compose(bool recompose)
{
    // Clears the mark of this document only; others that are already composed are passed over by
    // the walk.
    if (recompose)
        composed = false;
    auto* factory = AsSchemaValidator10(validator);
    if (composed || !factory)
        return;
    // Both maps last for this call alone, so copies are shared within one composition and not
    // between two.
    std::map<std::pair<const void*, std::u16string>, QoSymbol> chameleonCopies;
    std::map<std::tuple<const void*, const void*, std::u16string>, QoSymbol> redefinitionCopies;
    std::set<const QoXMLVal_SchemaImpl*> walked;
    std::vector<QoSymbol> work{HoldSymbol(this)};
    std::vector<QoXMLVal_SchemaImpl*> done;
    struct Redefinition
    {
        QoSymbol redefining;
        size_t index;
        QoSymbol redefined;
    };
    std::vector<Redefinition> redefinitions;
    // A work list, not recursion: a ring of a thousand documents costs no stack, and every document
    // is walked once.
    while (!work.empty())
    {
        // Taken as a copy before the pop, which would otherwise destroy the symbol that holds the
        // document.
        const QoSymbol held = work.back();
        work.pop_back();
        QoXMLVal_SchemaImpl* L = AsSchemaDocument(held);
        // Passes over documents finished by an earlier composition and those this walk has met.
        // The second test is what stops a ring, because composed is not set until the walk is
        // over.
        if (!L || L->composed || !walked.insert(L).second)
            continue;
        done.push_back(L);
        // Imported documents keep their own namespace, so they are walked as they are and never
        // copied.
        for (const QoSymbol& imported : L->importedDocuments)
            work.push_back(imported);
        // The list entry itself is replaced, so later walks over the includes reach the copy and
        // not the source without a namespace.
        for (QoSymbol& included : L->includedDocuments)
        {
            included = L->GetChameleonSchema(included, chameleonCopies);
            work.push_back(included);
        }
        for (size_t k = 0; k < L->redefinedDocuments.size(); ++k)
        {
            QoXMLVal_SchemaImpl* R = AsSchemaDocument(L->redefinedDocuments[k]);
            if (!R)
                continue;
            // The redefined document is read again for the redefining one, so that the definitions it
            // replaces stay intact in every other use of the document.
            const auto key = std::make_tuple(static_cast<const void*>(L->GetFirstCopySource()),
                                             static_cast<const void*>(R->GetFirstCopySource()),
                                             NamespaceText(L->targetNamespace));
            if (!HasRedefinitions(k < L->redefineElements.size() ? L->redefineElements[k] : nullptr))
            {
                // Nothing is redefined: the document is taken in as an include takes it.
                L->redefinedDocuments[k] = L->GetChameleonSchema(L->redefinedDocuments[k], chameleonCopies);
                work.push_back(L->redefinedDocuments[k]);
                continue;
            }
            // Keyed by the first sources of both documents: if L redefines R and R redefines L,
            // the walk makes a copy of R, then one of L, and that one finds the copy of R already
            // made instead of copying on for ever.
            QoSymbol& copy = redefinitionCopies[key];
            const bool made = !copy.GetPointer();
            if (made)
                copy = factory->CopySchemaDocument(*R, L->targetNamespace);
            L->redefinedDocuments[k] = copy;
            if (made && k < L->redefineElements.size())
                redefinitions.push_back({HoldSymbol(L), k, copy});
            work.push_back(copy);
        }
    }
    // A redefined document that redefines in turn has its own definitions replaced first: the
    // walk found it later.
    for (auto it = redefinitions.rbegin(); it != redefinitions.rend(); ++it)
    {
        // If A redefines B and B redefines C, the pairs are recorded in that order and handled in
        // reverse. B's definitions are therefore in place before A looks up its names in B.
        QoXMLVal_SchemaImpl* L = AsSchemaDocument(it->redefining);
        L->RedefineChildren(it->index, L->redefineElements[it->index], *AsSchemaDocument(it->redefined));
    }
    // Set only when all replacements are done, so an error raised by RedefineChildren leaves none
    // of these documents marked as composed.
    for (QoXMLVal_SchemaImpl* L : done)
        L->composed = true;
    // Must follow the replacements: the check passes over redefined components, and before they
    // are marked an old definition and its replacement would look like duplicates.
    CheckDuplicateDefinitions();
}

// For each definition inside the redefine element, finds the old one of the same kind and name in
// the redefined copy, builds the new one as a child of this document, links it to the old one and
// marks the old one as redefined.
void QoXMLVal_SchemaImpl::RedefineChildren([[maybe_unused]] size_t index, QoXMLData* element,
                                           QoXMLVal_SchemaImpl& redefined)
{
    auto* factory = AsSchemaValidator10(validator);
    if (!factory || !element)
        return;
    QoXMLVal_SchemaValidator::RegisterIdMetadata(validator, element, {this, &redefined},
                                                 {QoXMLVal_SchemaValidator::MetadataInRedefine});
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (!child || !child->IsElement())
            continue;
        // Annotations replace nothing; they become ordinary children of this schema, and their
        // metadata names both documents.
        if (IsSchemaVocabulary(child, u"annotation"))
        {
            const QoSymbol annotation = factory->CreateComponent(child, this);
            QoXMLVal_SchemaValidator::RegisterAnnotationMetadata(
                validator, annotation, {this, &redefined}, {QoXMLVal_SchemaValidator::MetadataInRedefine});
            AddChild(annotation);
            continue;
        }
        const int kind = RedefinableKind(child);
        if (!kind)
            continue;
        const QoSymbol name = Collapsed(child, u"name");
        const QoSymbol old = name.c_str() ? redefined.Find(kind, name.c_str()) : QoSymbol();
        QoXMLVal_RedefinableImpl* replaced = AsRedefinable(old);
        // Three cases fail here: a child without a name, a name the redefined document does not
        // define, and a definition that has been replaced already. Two children that both redefine
        // type Size therefore raise at the second, because the first has marked the old Size.
        if (!replaced || replaced->isRedefined)
            RaiseValidationError(k_Schema_src_expredef, compositionUnit, 2620,
                                 kind == SymbolSpaceTypes ? u"1.1" : u"2",
                                 QoXMLValidatorExceptionValue::Make(targetNamespace, HoldSymbol(this)),
                                 validator, child, HoldSymbol(this), HoldSymbol(&redefined));
        if (IsSchemaVocabulary(child, u"simpleType") && !RestrictsItself(child, name, *this))
            RaiseValidationError(k_Schema_src_redefine, compositionUnit, 2626, u"5",
                                 QoXMLValidatorExceptionValue::Make(name, QoSymbol()), validator, child,
                                 HoldSymbol(this), HoldSymbol(&redefined));
        // Built only after the checks, so a refused child neither marks the old definition nor
        // adds anything to this schema.
        const QoSymbol definition = factory->CreateComponent(child, this);
        QoXMLVal_RedefinableImpl* replacing = AsRedefinable(definition);
        if (!replacing)
            continue;
        // The old definition stays reachable from the new one. That is needed because a
        // redefinition names itself as its base, and that base means the old definition.
        replacing->redefined = old;
        replaced->isRedefined = 1;
        AddChild(definition);
    }
}

// This document comes first, then its includes closure, then its imports closure. A document in
// both closures keeps the place it has among the includes.
std::vector<QoXMLVal_SchemaImpl*> QoXMLVal_SchemaImpl::GetComposedDocuments()
{
    std::vector<QoXMLVal_SchemaImpl*> out{this};
    std::set<QoXMLVal_SchemaImpl*> seen{this};
    for (const auto& closure : {GetIncludesClosure(), GetImportsClosure()})
        for (QoXMLVal_SchemaImpl* d : closure)
            if (seen.insert(d).second)
                out.push_back(d);
    return out;
}

std::vector<QoXMLVal_SchemaImpl*> QoXMLVal_SchemaImpl::GetComposedDocumentsInLoadOrder()
{
    // As the loader's work list: document by document, what its imports, then its redefines, then its
    // includes name; a copy made while composing stands where its source was met.
    std::vector<QoXMLVal_SchemaImpl*> out{this};
    std::set<const QoXMLVal_SchemaImpl*> seen{this};
    for (size_t i = 0; i < out.size(); ++i)
    {
        const QoXMLVal_SchemaImpl* at = out[i];
        for (const auto* list : {&at->importedDocuments, &at->redefinedDocuments, &at->includedDocuments})
            for (const QoSymbol& d : *list)
                if (QoXMLVal_SchemaImpl* document = AsSchemaDocument(d);
                    document && seen.insert(document).second)
                    out.push_back(document);
    }
    return out;
}

void QoXMLVal_SchemaImpl::CheckDuplicateDefinitions()
{
    // The definition met first stays; the record names the later one and the document of the first,
    // the same on every run.
    const std::vector<QoXMLVal_SchemaImpl*> documents = GetComposedDocumentsInLoadOrder();
    // With one document there is nothing to compare across documents.
    if (documents.size() < 2)
        return;
    // The built-ins composed into another load are compared whole; while they load themselves
    // their deferred definitions wait.
    for (QoXMLVal_SchemaImpl* d : documents)
        if (d != this)
            d->ReadDeferredComponents();
    // A name and its namespace, the component's own texts, which stay while the member is held. Names
    // seldom repeat: they alone are hashed, and the namespaces are compared only for names alike.
    struct NameKey
    {
        std::u16string_view name;
        const char16_t* ns;
        bool operator==(const NameKey& other) const
        {
            if (name != other.name)
                return false;
            const char16_t* a = ns;
            const char16_t* b = other.ns;
            while (a != b && *a == *b && *a != 0)
                ++a, ++b;
            return a == b || *a == *b;
        }
    };
    struct NameKeyHash
    {
        size_t operator()(const NameKey& k) const noexcept { return std::hash<std::u16string_view>()(k.name); }
    };
    // Its entries live as long as the check: on the stack, and past that in blocks of the heap.
    alignas(std::max_align_t) unsigned char room[16384];
    // The order of declaration matters: the map is destroyed first, then the resource, then the
    // buffer, each being used by the one after it. Memory given up by the map is not used again;
    // it is all released together at the end.
    std::pmr::monotonic_buffer_resource entries(room, sizeof room);
    std::pmr::unordered_map<NameKey, QoSymbol, NameKeyHash> seen(&entries);
    // Identity-constraint definitions (kind 0 here) share one symbol space across the schema's
    // documents too; each document has tested its own for duplicates already.
    for (int kind : {SymbolSpaceAttributes, SymbolSpaceAttributeGroups, SymbolSpaceElements,
                     SymbolSpaceModelGroups, SymbolSpaceTypes, SchemaSymbolSpace(0)})
    {
        // Names must differ only within one symbol space: an element and a type may both be called
        // "a", while a simple and a complex type may not.
        seen.clear();
        for (QoXMLVal_SchemaImpl* d : documents)
        {
            // The tables in spaces start at index 0 for kind 1, and kind 0 stands for the separate
            // table of identity constraints.
            const QoSymbol& table = kind == 0 ? d->identityConstraints : d->spaces[kind - 1];
            // A document without a table for this kind has nothing to add.
            if (!table.GetPointer() || !table.IsKindOf(QoSymbolSetImpl::GetClassRecord()))
                continue;
            for (const QoSymbol& member : *static_cast<const QoSymbolSetImpl*>(table.GetPointer()))
            {
                // A replaced definition is left out, since its replacement has the same name on
                // purpose.
                if (IsRedefinedComponent(member) || !member.IsKindOf(GetSchemaComponentClass()))
                    continue;
                auto* c = static_cast<QoXMLVal_SchemaComponentImpl*>(member.GetPointer());
                // When the key is already there, emplace leaves the first member in place and
                // returns its position. The stored symbol also keeps that component alive, and
                // with it the texts the key points to.
                auto [at, inserted] = seen.emplace(
                    NameKey{std::u16string_view(c->GetComponentName().c_str()), c->GetTargetNamespace().c_str()},
                    member);
                // Two readings of one element (a document and its redefinition copy) are one definition.
                if (inserted || at->second.GetPointer() == member.GetPointer() ||
                    static_cast<QoXMLVal_SchemaComponentImpl*>(at->second.GetPointer())->node == c->node)
                    continue;
                RaiseComponentError(k_Schema_sch_props_correct, compositionUnit, 3324, u"2",
                                    QoXMLValidatorExceptionValue::Make(c->GetComponentName(), QoSymbol()),
                                    validator, member, HoldSymbol(d), at->second);
            }
        }
    }
}
