#pragma once

// The XML Schema 1.0 validator as far as schema documents of simple types go: the component factory,
// the built-in schema for schemas read from its own document, the loading phases over a schema, and
// QName look-up across a grammar's schemas and the built-ins. A schema document is one schema
// component with its global components in tables by symbol space.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValIDTable.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValRunValidators.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_IdentityConstraintTable.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLData;
class QoXMLDataStore;
class QoXMLVal_ElementDeclarationImpl;

enum WhiteSpaceMode : int
{
    WhiteSpacePreserve = 0,
    WhiteSpaceReplace = 1,
    WhiteSpaceCollapse = 2,
};

// (namespace, local name) keys hashed and compared as text, so that a look-up needs no copy of the
// names.
struct QoXMLVal_NameKeyHash
{
    using is_transparent = void;
    template <class A> size_t operator()(const A& a) const
    {
        const std::hash<std::u16string_view> h;
        return h(std::u16string_view(a.second)) * 31 + h(std::u16string_view(a.first));
    }
};

struct QoXMLVal_NameKeyEqual
{
    using is_transparent = void;
    template <class A, class B> bool operator()(const A& a, const B& b) const
    {
        return std::u16string_view(a.second) == std::u16string_view(b.second) &&
               std::u16string_view(a.first) == std::u16string_view(b.first);
    }
};

// A count that moves on whenever a loaded grammar changes after its components were built (a
// substitution group gains or loses members); answers worked out from components and kept hold it.
namespace qovalidator_detail
{
// The count only grows; grammars may be loaded away from the thread that asks them.
extern std::atomic<uint64_t> grammarGeneration;
} // namespace qovalidator_detail
// Read for every element the walk meets: a load, not a call.
inline uint64_t QoXMLVal_GrammarGeneration()
{
    return qovalidator_detail::grammarGeneration.load(std::memory_order_acquire);
}
void QoXMLVal_AdvanceGrammarGeneration();

// replace: tab, line feed and carriage return become spaces; collapse: also runs of spaces become
// one and leading and trailing ones go.
QoSymbol NormalizeWhiteSpace(const QoSymbol& value, int mode);

// An attribute's value as the information set has it (references replaced, white space characters as
// spaces); the empty symbol when the element has no such attribute.
QoSymbol ReadAttributeValue(const QoXMLData* element, const char16_t* localName);
QoSymbol AttributeValueText(QoXMLData* attribute);

// The attributes of the given names in one walk of the element's attributes, where a look-up per
// name would walk them (and every child after them) once a name: found[i] is the attribute named
// names[i] (the first of that name), null when the element has none.
void FindAttributes(const QoXMLData* element, const char16_t* const* names, size_t count, QoXMLData** found);

// Names asked for together, sorted by their first units (taken modulo 64): bit i of byFirst[u] is set
// when names[i] begins with a unit u modulo 64, so that an attribute is compared only with the names
// that begin as it does. Made once for a fixed list (see Of).
struct QoXSAttributeNames
{
    const char16_t* const* names = nullptr;
    size_t count = 0;
    uint16_t byFirst[64] = {};

    template <size_t N> static constexpr QoXSAttributeNames Of(const char16_t* const (&list)[N])
    {
        static_assert(N <= 16, "at most 16 names");
        QoXSAttributeNames set;
        set.names = list;
        set.count = N;
        for (size_t i = 0; i < N; ++i)
            set.byFirst[list[i][0] & 63] |= uint16_t(1u << i);
        return set;
    }
};

// FindAttributes over such a list: found[i] for names[i].
void FindAttributes(const QoXMLData* element, const QoXSAttributeNames& names, QoXMLData** found);

// Kinds of global components, each with its symbol space; annotations (7) are a list, never looked up
// by name.
enum SchemaSymbolSpace : int
{
    SymbolSpaceTypes = 1,
    SymbolSpaceAttributes = 2,
    SymbolSpaceElements = 3,
    SymbolSpaceAttributeGroups = 4,
    SymbolSpaceModelGroups = 5,
    SymbolSpaceNotations = 6,
    SymbolSpaceAnnotations = 7,
};

// Receives what CollectDocuments walks past: the namespace nodes of each document's entity and its
// target namespace.
class QoXMLVal_NamespacePrefixSink
{
public:
    virtual ~QoXMLVal_NamespacePrefixSink() = default;
    virtual void AddNamespaceNode(QoXMLData* node) = 0;
    virtual void AddNamespace(const QoSymbol& targetNamespace) = 0;
};

// A schema document, or the grammar of one target namespace that gathers the documents of that
// namespace in its document list. A grammar's symbol spaces are the unions of its documents' spaces,
// made on demand and kept until a document is added.
class QoXMLVal_SchemaImpl final : public QoXMLVal_SchemaComponentImpl
{
public:
    QoXMLVal_SchemaImpl(QoXMLData* element, QoXMLVal_SchemaValidator* validator);
    ~QoXMLVal_SchemaImpl() override;

    const QoSymbolImplClass* GetClass() const override { return GetSchemaClass(); }
    QoSymbol& GetName(QoSymbol& out) const override;
    bool Equals(const QoSymbol& other) const override;
    void ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) override;
    bool CanReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) const override;
    void ReadAttributes() override;
    void ReadChildren() override;
    void OnAddChild(const QoSymbol& child) override;
    QoXMLVal_SchemaComponentImpl* GetSchema() const override;
    const QoSymbol& GetTargetNamespace() const override { return targetNamespace; }
    const QoSymbol& GetDocumentURI() const override { return documentURI; }
    // The schema as a DTD document (QoXMLVal_DTDGeneration.h), with the default options.
    bool GenerateDTD(QoXMLDataNodeVector& out, QoXMLData* context, uint32_t options) override;

    // --- symbol spaces ---
    // The space of the kind (1 to 7): the own one when filled; else, for a grammar of one document,
    // that document's; for more, their union, kept. The empty symbol for other kinds.
    const QoSymbol& GetSpace(int kind);
    // GetSpace without reading the deferred definitions first.
    const QoSymbol& GetReadSpace(int kind);
    // The global component of the space by local name, redefined ones included; the empty symbol when
    // there is none.
    const QoSymbol& Find(int space, const char16_t* localName);
    // A component read inside a definition of a kind not built yet; it is resolved and checked with
    // the globals but found by no name.
    void AddLocalComponent(const QoSymbol& component);
    // Every component the schema read, globals and their descendants' owners alike, in order.
    const std::vector<QoSymbol>& GetGlobals() const
    {
        if (!deferredElements.empty())
            const_cast<QoXMLVal_SchemaImpl*>(this)->ReadDeferredComponents();
        return globals;
    }
    // The components read so far, leaving the deferred definitions (below) waiting.
    const std::vector<QoSymbol>& GetReadComponents() const { return globals; }

    // --- deferred definitions ---
    // The schema for schemas reads its simple types, anyType, notations and annotations at once and
    // leaves its other definitions (complex types, declarations, groups and attribute groups, which
    // only schema documents read as instances and the editor's queries reach) waiting: they are read,
    // resolved and marked together, as the load would have, when a look-up misses the definitions
    // read, or when a space, the component list, the declarations or the identity constraints are
    // walked.
    bool HasDeferredComponents() const { return !deferredElements.empty(); }
    const std::vector<QoXMLData*>& GetDeferredElements() const { return deferredElements; }
    bool IsDeferred(const QoXMLData* element) const
    {
        return std::find(deferredElements.begin(), deferredElements.end(), element) != deferredElements.end();
    }
    void ReadDeferredComponents();
    // The validator's flags when the deferred definitions would have been read.
    uint32_t GetDeferredFlags() const { return deferredFlags; }
    // The deferred components have been read (ReadDeferredBuiltIns): the component list is put back
    // into document order, as a load that read them with the others would have left it.
    void RestoreDocumentOrder();

    // --- grammars ---
    // Adds a document; raises sch-props-correct "2" when it defines a global name that another
    // document of the grammar defines. With replace, a document of the same base URI is replaced in
    // place instead (or kept, when the document's validator keeps listed documents).
    void AddDocument(const QoSymbol& document, bool replace);
    // Drops the documents whose document URI is in the set; the cached spaces stay.
    void RemoveDocuments(const QoSymbol& uris);
    const std::vector<QoSymbol>& GetDocuments() const { return documents; }
    void RegisterIdentityConstraint(const QoSymbol& constraint);
    size_t CollectIdentityConstraints(QoSymbol& out, std::set<const QoXMLVal_SchemaImpl*>& visited);
    QoSymbol& CollectDocuments(QoSymbol& out, bool otherNamespaceImports, bool sameNamespaceImports,
                               bool includes, bool redefines, QoXMLVal_NamespacePrefixSink* sink);
    QoSymbol& CollectVisibleDocuments(QoSymbol& out, bool all, const QoXMLVal_SchemaImpl* reference);
    size_t CollectElementDeclarations(QoSymbol& set);
    QoSymbol FindDocumentByNode(QoXMLData* node) const;
    // The members of the head's group, every declaration below it that may stand for it; with
    // withHead, the head first among them. Kept until a link is added.
    const QoSymbol& FindSubstitutionGroup(const QoSymbol& head, bool withHead = false) const;
    bool FindCached(const void* component, QoSymbol& out) const;
    // Adds the schema, and every document it imports, to the grammar of its namespace in the owner's
    // root symbol space, and registers their entities under their base URIs.
    void RegisterWithValidator();
    void SetTargetNamespace(const QoSymbol& ns);
    // The documents that the document includes or redefines, with theirs in turn; and those that it
    // and they import, with everything those reach. Neither holds the schema itself.
    // Once the document is composed its references no longer change, and the sets are kept.
    const std::set<QoXMLVal_SchemaImpl*>& GetIncludesClosure() const;
    const std::set<QoXMLVal_SchemaImpl*>& GetImportsClosure() const;
    void MarkKept() { kept = true; }
    bool IsKept() const { return kept; }
    // Every schema the document (or grammar) reaches directly: its documents, the documents its
    // import, include and redefine elements named, its closures and the source of a copy.
    void AppendReachedSchemas(std::vector<QoXMLVal_SchemaImpl*>& out) const;

    // --- references to other documents ---
    // The import, include and redefine elements met while the children were read; ProcessReferences
    // handles them once the document's own components are read: imports, then redefines, then
    // includes.
    void AddImportElement(QoXMLData* element) { importElements.push_back(element); }
    void AddIncludeElement(QoXMLData* element) { includeElements.push_back(element); }
    void AddRedefineElement(QoXMLData* element) { redefineElements.push_back(element); }
    // Loads (or finds again) the documents the queued elements name; documents read for the first
    // time are appended to pending, so that a long chain of references costs no stack.
    void ProcessReferences(std::vector<QoSymbol>& pending);
    // The schema of the document a reference names: without a location, the grammar of the namespace
    // in the root space; else the schema read from the loaded document during this validator's life
    // (unless its document changed since), this schema for a document that references itself, or a
    // new schema read from it (appended to pending). Null when nothing loads.
    QoSymbol GetReferencedSchema(const QoSymbol& ns, const QoSymbol& location, QoXMLData* loaded,
                                 std::vector<QoSymbol>& pending);
    // After the references of a load are read: the documents whose import of the XML namespace named
    // a location that did not load (a web address, offline) import the program's own document of
    // that namespace, unless a document of the load holds the namespace already.
    static void SupplyXMLNamespace(std::vector<QoSymbol>& pending);
    // Composes the document and everything it references: chameleon copies of documents included or
    // redefined into another namespace, redefinition copies with their replaced definitions marked,
    // and the test for one global name defined twice across the documents.
    void Compose(bool recompose);
    // This document and every document its includes, redefines and imports reach.
    std::vector<QoXMLVal_SchemaImpl*> GetComposedDocuments();
    // The same documents in the order the loader met them: this one first, then breadth first through
    // each document's imports, redefines and includes in the order it names them.
    std::vector<QoXMLVal_SchemaImpl*> GetComposedDocumentsInLoadOrder();
    // The source that a copy (and a copy of a copy) was made from; the schema itself for an original.
    QoXMLVal_SchemaImpl* GetFirstCopySource();
    bool IsComposed() const { return composed; }
    const std::vector<QoXMLData*>& GetRedefineElements() const { return redefineElements; }
    // Marks (pass 1) the entities of the documents as kept.
    void MarkDocuments(int pass);

    // --- look-up ---
    // The component of the kind called key; with skipRedefined, a redefined one answers empty.
    const QoSymbol& FindComponent(const QoSymbol& key, int kind, bool skipRedefined);
    // In this document, as seen from the referencing schema (null: from anywhere).
    QoSymbol FindInDocument(QoXMLVal_SchemaImpl* referencing, const QoSymbol& localName, const QoSymbol& ns,
                            int kind);
    // The document, then its includes closure, then (unless noImports) its imports closure.
    QoSymbol FindInDocumentAndReferences(QoXMLVal_SchemaImpl* referencing, const QoSymbol& localName,
                                         const QoSymbol& ns, int kind, bool noImports);
    // A QName of a schema document; raises src-resolve (kind 90) when asked to and nothing is found.
    QoSymbol LookUpQName(QoXMLVal_SchemaImpl* referencing, QoXMLData* node, const QoSymbol& localName,
                         const QoSymbol& ns, int kind, bool raise, bool noImports);
    // A reference inside a definition that an xs:redefine element holds, to that definition's own
    // name, is to the definition it replaces; the null symbol for every other reference.
    QoSymbol FindReplacedDefinition(QoXMLVal_SchemaImpl* referencing, QoXMLData* reference,
                                    const QoSymbol& localName, const QoSymbol& ns, int kind);
    // A QName of an instance; raises cvc-resolve-instance (kind 70) when asked to.
    QoSymbol LookUpInstanceQName(QoXMLData* node, const QoSymbol& localName, const QoSymbol& ns, int kind,
                                 bool raise);

    static const QoSymbolImplClass* GetSchemaClass();
    // The component as a schema document, or null; the class is final, so its record tells
    // without a walk of the type hierarchy.
    static QoXMLVal_SchemaImpl* From(QoXMLVal_SchemaComponentImpl* component)
    {
        return component && component->GetClass() == GetSchemaClass() ? static_cast<QoXMLVal_SchemaImpl*>(component)
                                                                       : nullptr;
    }

    QoSymbol targetNamespace;
    QoSymbol documentURI;
    uint32_t finalDefault = 0;
    bool finalDefaultStated = false;
    QoSymbol finalDefaultText;
    QoSymbol attributeFormDefault;
    QoSymbol blockDefault;
    QoSymbol elementFormDefault;

    // The documents named by import, include and redefine elements, and the imported namespaces.
    std::vector<QoSymbol> importedDocuments;
    std::vector<QoSymbol> includedDocuments;
    std::vector<QoSymbol> redefinedDocuments;
    std::multiset<std::u16string> importedNamespaces;
    // An import of the XML namespace named a location that did not load.
    bool xmlNamespaceUnloaded = false;
    // Per head element (namespace, local name): the declarations naming it as their head, each
    // once. A member of this schema's groups carries the order of its registration; a declaration
    // held only to reach the members below it carries 0. A group's members, every declaration
    // below the head that may stand for it, are gathered from these when asked.
    struct SubstitutionLink
    {
        QoSymbol declaration;
        uint64_t memberOrder = 0;
    };
    std::unordered_map<std::pair<std::u16string, std::u16string>, std::vector<SubstitutionLink>,
                       QoXMLVal_NameKeyHash, QoXMLVal_NameKeyEqual>
        substitutionGroups;
    // Where each linked declaration stands in its head's list: (head key, index).
    std::unordered_map<const void*, std::pair<const std::pair<std::u16string, std::u16string>*, size_t>>
        substitutionLinked;
    uint64_t substitutionMembers = 0;
    // The hashes of the heads' names (a declaration hashes as its name): a declaration whose name's
    // hash is not among them heads nothing, and its key is not looked for.
    std::unordered_set<uint64_t> substitutionHeadHashes;
    // The head linked under last and its list: the members of a large group come one after another.
    // Held, so that its address stands for no other declaration while kept.
    QoSymbol lastLinkedHead;
    std::vector<SubstitutionLink>* lastLinkedGroup = nullptr;
    const std::pair<std::u16string, std::u16string>* lastLinkedKey = nullptr;
    // Links the member under its head, and its heads under theirs as far as none is linked yet.
    void RegisterSubstitutionMember(const QoSymbol& member);
    std::map<const void*, QoSymbol> componentCache;
    uint32_t changeStamp = 0;

private:
    QoSymbol spaces[7];
    std::vector<QoSymbol> documents;
    QoSymbol identityConstraints;
    std::vector<QoSymbol> globals;
    bool kept = false;
    bool composed = false;
    mutable bool closuresKept = false;
    mutable size_t keptListSizes[3] = {0, 0, 0};
    mutable std::set<QoXMLVal_SchemaImpl*> includedClosure;
    mutable std::set<QoXMLVal_SchemaImpl*> importedClosure;
    // The groups gathered so far, until a link is added; bounded by their total of members.
    struct SubstitutionClosure
    {
        QoSymbol head;
        QoSymbol members;
        QoSymbol withHead; // made when first asked
    };
    mutable std::map<const void*, SubstitutionClosure> substitutionClosures;
    mutable size_t substitutionClosureMembers = 0;
    std::vector<QoXMLData*> importElements;
    std::vector<QoXMLData*> includeElements;
    std::vector<QoXMLData*> redefineElements;
    std::vector<QoXMLData*> deferredElements;
    // (symbol space, name) of each deferred definition: a look-up that misses the read ones reads
    // them only for one of these names. The names lie end to end in deferredNameText, and the entries
    // are sorted by space and name once ReadChildren has them all.
    struct DeferredName
    {
        int kind;
        uint32_t start;
        uint32_t length;
    };
    std::u16string deferredNameText;
    std::vector<DeferredName> deferredNames;
    uint32_t deferredFlags = 0;
    // Whether a deferred definition is the kind's definition of that name.
    bool IsDeferredName(int kind, const char16_t* localName) const;
    // FindComponent's look-up once the read definitions have missed.
    const QoSymbol& FindDeferredComponent(const QoSymbol& key, int kind, bool skipRedefined);

    bool ClosuresStillKept() const;
    void ProcessImport(QoXMLData* element, std::vector<QoSymbol>& pending);
    void ProcessInclude(QoXMLData* element, bool redefine, std::vector<QoSymbol>& pending);
    QoSymbol GetChameleonSchema(const QoSymbol& included,
                                std::map<std::pair<const void*, std::u16string>, QoSymbol>& copies);
    void RedefineChildren(size_t index, QoXMLData* element, QoXMLVal_SchemaImpl& redefined);
    void CheckDuplicateDefinitions();
};

// Handle of a schema; every operation answers the neutral result on a null handle.
class QoXMLVal_Schema : public QoSymbol
{
public:
    QoXMLVal_Schema() = default;
    QoXMLVal_Schema(const QoSymbol& other) : QoSymbol(other) {}

    QoXMLVal_SchemaImpl* GetImpl() const;
    const QoSymbol& GetTypeDefinitions() const { return Space(SymbolSpaceTypes); }
    const QoSymbol& GetAttributeDeclarations() const { return Space(SymbolSpaceAttributes); }
    const QoSymbol& GetElementDeclarations() const { return Space(SymbolSpaceElements); }
    const QoSymbol& GetAttributeGroups() const { return Space(SymbolSpaceAttributeGroups); }
    const QoSymbol& GetModelGroups() const { return Space(SymbolSpaceModelGroups); }
    const QoSymbol& GetNotations() const { return Space(SymbolSpaceNotations); }
    const QoSymbol& GetAnnotations() const { return Space(SymbolSpaceAnnotations); }
    const QoSymbol& GetTargetNamespace() const;
    const QoSymbol& GetFinalDefault() const;
    uint32_t GetChangeStamp() const;
    // A null handle first gets a new schema.
    QoXMLVal_SchemaImpl* MakeWritable(QoXMLVal_SchemaValidator* validator);
    void AddDocument(const QoSymbol& document, bool replace, QoXMLVal_SchemaValidator* validator);
    void SetTargetNamespace(const QoSymbol& ns, QoXMLVal_SchemaValidator* validator);
    void RegisterIdentityConstraint(const QoSymbol& constraint) const;
    void RegisterWithValidator() const;
    void MarkKept() const;
    const QoSymbol& FindComponent(const QoSymbol& key, int kind, bool skipRedefined) const;
    QoSymbol LookUpQName(QoXMLVal_SchemaImpl* referencing, QoXMLData* node, const QoSymbol& localName,
                         const QoSymbol& ns, int kind, bool raise, bool noImports) const;

private:
    const QoSymbol& Space(int kind) const;
};

namespace qovalidator_detail
{
// The change count of the file record that holds the node's tree; 0 when the facade's graph has none.
uint32_t ChangeStampOfTree(QoXMLValidator* facade, QoXMLData* node);
} // namespace qovalidator_detail

// The 46 names of the built-in types, anyType and anySimpleType among them.
void FillBuiltInTypeNames(QoSymbol& set);

class QoXMLVal_SchemaValidator_1_0 : public QoXMLVal_SchemaValidator
{
public:
    QoXMLVal_SchemaValidator_1_0* AsSchemaValidator10() override { return this; }
    QoXMLVal_SchemaValidator_1_0(QoXMLValidator* owner, const QoSymbol& entity);
    ~QoXMLVal_SchemaValidator_1_0() override;

    void Reset() override;
    QoXMLData* ReparseNode(QoXMLData*) override { return nullptr; }
    QoXMLData* ReparseText(const QoSymbol&, QoXMLData*, bool) override { return nullptr; }
    QoXMLData* GetCurrentNode() const override { return currentNode; }
    const QoSymbol& GetVersion() const override;
    void ValidateDocument(QoXMLData* element, uint32_t runFlags) override;
    void LoadSchemaDocument(QoSymbol& schema, QoXMLData* element, uint32_t runFlags) override;
    QoSymbol FindRegisteredSchema(const QoSymbol& targetNamespace,
                                  QoXMLValidatorSymbolSpaceImpl* space) override;
    void RegisterSchema(const QoSymbol& schema, QoXMLValidatorSymbolSpaceImpl* space, bool replace) override;
    QoSymbol GetTargetNamespace(const QoSymbol& schema) override;
    void MarkSymbolSpaceEntities(QoXMLValidatorSymbolSpaceImpl* space) override;

    // The component of a schema-vocabulary element within the schema; kinds not built yet answer
    // the empty symbol.
    QoSymbol CreateComponent(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema);
    // Reads a schema document's attributes and components; its references stay queued.
    // A copy gives the namespace it carries in place of the document's.
    void ReadSchemaDocument(QoXMLVal_SchemaImpl& schema, const QoSymbol* ns = nullptr);
    // A new schema read from the document element (kept until the next reset).
    QoSymbol ReadReferencedDocument(QoXMLData* element);
    // A copy of the source document carrying the namespace: its components are read again from the
    // source's element, its references are the source's; kept until the next reset.
    QoSymbol CopySchemaDocument(QoXMLVal_SchemaImpl& source, const QoSymbol& targetNamespace);
    // The schema read from the document (a document or its element) since the last reset, unless the
    // document changed since; null when none.
    QoSymbol FindLoadedSchema(QoXMLData* document);
    // Reads the schema for schemas from its document (once per validator). The document is the
    // shipped text, known valid: its checks are not run again, a type's automaton is built when it is
    // first needed and a pattern compiled when a value first meets it.
    bool LoadBuiltInSchemas(QoXMLData* schemaForSchemas);
    // Result bits of LoadBuiltInSchema.
    enum : int
    {
        BuiltInAvailable = 1,  // in the owner's root symbol space
        BuiltInRegistered = 2, // registered there by the call
        BuiltInLoaded = 4,     // its document loaded by the call
    };
    // Makes the built-in schema of the namespace (the schema for schemas, or the schema of the
    // instance namespace) available in the owner's root symbol space, loading its document from the
    // pool's record when nobody has yet. 0 when it is not available: the record says there is
    // nothing to load, or its document does not load.
    int LoadBuiltInSchema(const QoSymbol& ns, uint32_t runFlags);
    // The schema for schemas and the instance namespace's schema, through LoadBuiltInSchema; raises
    // schema_reference "s4s_not_found" when either cannot be made available.
    void LoadBuiltInSchemas();
    // Reads the built-in schema's deferred definitions (QoXMLVal_SchemaImpl::ReadDeferredComponents)
    // as its load would have: created in document order, then resolved, then marked, resolving
    // through the built-in schema with the flags of its load, the run in progress left as it was.
    void ReadDeferredBuiltIns(QoXMLVal_SchemaImpl& schema, const std::vector<QoXMLData*>& elements);
    // Whether the built-in schema is being read (its patterns wait for their first use).
    bool IsReadingBuiltIns() const { return readingBuiltIns; }
    // The pattern texts of the built-in schema, which compile (its shipped text is known valid): a
    // schema's pattern of the same text compiles as well, and may wait for its first use like theirs.
    // A text not noted yet may stand in a definition of the built-in schema still waiting (those of
    // the identity constraints' selector and field): their pattern elements are looked at once.
    void NoteBuiltInPattern(const QoSymbol& text);
    bool IsBuiltInPattern(const QoSymbol& text);
    const QoSymbol& GetBuiltInSchema() const { return builtInSchema; }
    // The component that a name of the XML Schema namespace found in the built-in schema (kind, local
    // name) earlier in the schema load in progress; null when none was, or when no load is.
    const QoSymbol* FindLoadedBuiltIn(const QoSymbol& builtIn, int kind, std::u16string_view localName) const;
    // Keeps what the built-in schema answered for the name until the outermost load ends.
    void KeepLoadedBuiltIn(const QoSymbol& builtIn, int kind, std::u16string_view localName,
                           const QoSymbol& found);
    // The schema documents loaded since the last reset, in load order.
    const std::vector<QoSymbol>& GetLoadedSchemas() const { return loadedSchemas; }
    // The global component called (localName, namespace) of the kind, through the run's grammar or
    // else the referencing schema, then the built-ins. Raises src-resolve when asked to and nothing
    // is found; else answers the empty symbol.
    QoSymbol LookUpQName(QoXMLVal_SchemaComponentImpl* schema, QoXMLData* reference,
                         const QoSymbol& localName, const QoSymbol& ns, int space, bool raise);
    // Splits a QName text read on the node's element into (local name, namespace); false when the
    // prefix is not bound.
    static bool ResolveQNameValue(const QoSymbol& text, QoXMLData* node, QoSymbol& localName, QoSymbol& ns);
    // The same for a text that is already collapsed.
    static bool ResolveCollapsedQName(std::u16string_view whole, QoXMLData* node, QoSymbol& localName,
                                      QoSymbol& ns);

    // The namespace bindings an instance value's QName prefixes resolve through; none by default.
    const char16_t* LookUpInstancePrefix(const char16_t* prefix) const;
    void SetInstanceNamespaceContext(QoXMLData* element) { instanceContext = element; }
    QoXMLData* GetInstanceNamespaceContext() const { return instanceContext; }

    // The marker a component left when it met itself while resolving.
    QoSymbol circularReference;

    // --- instance validation ---
    // Mode 1 passes the item by; mode 2 validates an element against the declaration, or against
    // anyType without one; mode 3 looks up the element's global declaration (lax). A caller that has
    // already taken the declaration's element declaration passes it as matched.
    void AssessNode(QoXMLData* item, const QoSymbol& declaration, int mode,
                    QoXMLVal_ElementDeclarationImpl* matched = nullptr);
    // Raises cvc-id "1" for the first IDREF of the run without its ID; true otherwise.
    bool CheckIDReferences(QoXMLData* item);
    // The schema element of a document as an instance of the built-in schema for schemas, before
    // its components are built; the first error unwinds. The walk of a run in progress is left as it
    // was. False when nothing was validated: without the built-in schema, or for its own document.
    bool ValidateAgainstSchemaForSchemas(QoXMLData* root);
    // An element of annotation content that lax assessment found no declaration for while a schema
    // document was validated: it is assessed again once the schema is complete.
    void NotePendingAnnotationContent(QoXMLData* element);
    // Whether a schema document is being validated against the schema for schemas.
    bool IsInSchemaDocument() const { return inSchemaDocument; }
    // An element of the instance against its declaration, records written.
    void ValidateElementItem(const QoSymbol& declaration, QoXMLData* element);
    void ValidateElementItem(QoXMLVal_ElementDeclarationImpl* declaration, QoXMLData* element);
    // An element that has no declaration against a type definition.
    void ValidateElementItemAgainstType(QoXMLData* element, const QoSymbol& type, bool withRecords);
    // The global component of the kind for an expanded name, through the owner's root symbol space
    // and then the built-in schema; empty when none. A run or a walk of a schema document asks each
    // name once.
    QoSymbol FindGlobalComponent(int kind, const char16_t* ns, const char16_t* localName) const;
    // Whether a notation (namespace, local name) is declared: through FindGlobalComponent, else in a
    // schema document loaded since the last reset (the schema being loaded among them).
    bool IsNotationDeclared(const char16_t* ns, const char16_t* localName) const;
    // The IDs and IDREFs of the current run.
    QoXMLValIDTable& GetIdTable() { return idTable; }
    bool IsTrackingIDs() const { return trackIDs; }
    // The identity constraints in force during the current run.
    QoXMLVal_XPathStack& GetIdentityStack() { return identityStack; }
    // The element the run started from.
    QoXMLData* GetValidationRoot() const { return validationRoot; }
    int GetAssessmentMode() const { return assessmentMode; }
    // The schemas loaded so far stay through the next reset (the instance run that follows the
    // loading of a document's hinted schemas borrows the validator anew); the reset after that
    // releases them.
    void KeepLoadedSchemasOnce() { keepLoadedOnce = true; }
    // Schemas outlive the entity they were read for (the pool's validator keeps them for the next
    // facade that names the same document): every schema that a live validator reaches and that
    // names the entity as its own lets go of it before the entity is freed.
    static void ForgetEntity(const QoXMLVal_ValidationComponentImpl* gone);
    // The trees for which the test holds are about to end (their store closes): the schemas read
    // from them go, the schema for schemas too (the next load reads it again through its own store).
    void ForgetTrees(const std::function<bool(QoXMLData*)>& ending);
    void SetAssessmentMode(int value) { assessmentMode = value; }
    // The content walk reads each child's namespace for its step and hands it on here, so that the
    // child's own assessment does not look it up through the scopes again; good for that child only.
    void NoteNamespaceOf(QoXMLData* element, const char16_t* uri)
    {
        knownNamespaceNode = element;
        knownNamespace = uri;
    }

protected:
    void ValidateElementWithDeclaration(QoXMLData* element, const QoSymbol& declaration, int mode) override;

private:
    // FindGlobalComponent's look-up itself, without the run's memo.
    QoSymbol LookUpGlobalComponent(int kind, const char16_t* ns, const char16_t* localName) const;
    // Over the top-level elements given (all of the schema's but its deferred ones when null).
    void ReadNestedSimpleTypes(QoXMLVal_SchemaImpl& schema, const std::vector<QoXMLData*>* elements = nullptr);
    // held is d's own symbol, kept by the caller for the whole walk of the element.
    void ValidateElementItem(const QoSymbol& held, QoXMLVal_ElementDeclarationImpl* d, QoXMLData* element);
    // One element level of an instance walk; past the limit it raises kind 230.
    void EnterInstanceLevel(QoXMLData* element);
    struct InstanceLevel
    {
        InstanceLevel(QoXMLVal_SchemaValidator_1_0& v, QoXMLData* element) : validator(v)
        {
            validator.EnterInstanceLevel(element);
        }
        ~InstanceLevel() { --validator.instanceDepth; }
        InstanceLevel(const InstanceLevel&) = delete;
        InstanceLevel& operator=(const InstanceLevel&) = delete;
        QoXMLVal_SchemaValidator_1_0& validator;
    };

    QoSymbol builtInSchema;
    // Lets go of the loaded schemas; unless all, those held by entities stay (with what they reach).
    void ReleaseLoadedSchemas(bool all);

    std::vector<QoSymbol> loadedSchemas; // by load order: a grammar's documents
    QoXMLData* currentNode = nullptr;
    QoXMLData* instanceContext = nullptr;
    // The simple-type elements the factory made a component of during the current load.
    std::set<const QoXMLData*> madeNodes;
    // The namespace of a schema element that CreateComponent is handed, through the scopes; an
    // element that declares no namespace of its own has the one its prefix has at its parent, kept
    // by parent and prefix while no data tree changes (QoXMLData::GetEditCount).
    const char16_t* SchemaElementNamespace(const QoXMLData* element);
    struct PrefixAtParent
    {
        const QoXMLData* parent = nullptr;
        uint64_t editCount = 0;
        const char16_t* uri = nullptr;
        uint8_t length = 0;
        char16_t prefix[15] = {};
    };
    PrefixAtParent prefixesAtParents[8];
    QoXMLValIDTable idTable;
    QoXMLVal_XPathStack identityStack{this};
    QoXMLData* validationRoot = nullptr;
    // While the run's document is as the scanner built it (its store's mark, asked again for every
    // element): that document and its store, and the element of it whose item is being assessed, so
    // that a child of that element is known to lie in the document too.
    const QoXMLData* scannedDocument = nullptr;
    const QoXMLDataStore* scannedStore = nullptr;
    const QoXMLData* scannedElement = nullptr;
    // Starts a walk from root with no scanned document, or with root's when store marks it scanned.
    void NoteScannedDocument(const QoXMLData* root, const QoXMLDataStore* store);
    bool trackIDs = true;
    int assessmentMode = 0;
    int instanceDepth = 0;
    // See NoteNamespaceOf.
    QoXMLData* knownNamespaceNode = nullptr;
    const char16_t* knownNamespace = nullptr;
    // The namespace the element whose content is being walked put into the store's assessed set:
    // its children of the same namespace (the same text) need not put it there again.
    const char16_t* enclosingNamespace = nullptr;
    bool keepLoadedOnce = false;
    bool readingBuiltIns = false;
    bool inSchemaDocument = false;
    // The phases of the schema load in progress: the documents it references are validated against
    // the schema for schemas when the load's own document is.
    uint32_t loadPhases = 0;
    // See NotePendingAnnotationContent: those of the load in progress.
    std::vector<QoXMLData*> pendingAnnotationContents;
    void AssessAnnotationContents(const QoSymbol& schema);
    // A walk over a schema document (or elements of it) resolving through the schema, in the
    // assessment mode, with the state of any walk in progress kept aside.
    template <class Walk>
    void WalkSchemaDocument(QoXMLData* root, const QoSymbol& resolving, int mode, Walk walk);
    std::vector<std::u16string> builtInPatterns; // a few, without duplicates
    bool waitingPatternsNoted = false;           // those of the built-in schema's waiting definitions
    bool HasBuiltInPattern(std::u16string_view text) const;
    void NoteWaitingBuiltInPatterns();
    // Schema loads in progress (LoadSchemaDocument nests); the built-in names found in one of them.
    // The components of the built-in schema held in builtInNamesOf only grow while a load runs, and
    // holding that schema keeps a schema made later from answering through its address.
    int schemaLoadDepth = 0;
    struct TextHash
    {
        using is_transparent = void;
        size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>()(text); }
    };
    QoSymbol builtInNamesOf;
    std::unordered_map<std::u16string, QoSymbol, TextHash, std::equal_to<>> builtInNames[6];
    void ForgetLoadedBuiltIns();
};

// The validator as the XML Schema 1.0 one; null for another validator or none.
inline QoXMLVal_SchemaValidator_1_0* AsSchemaValidator10(QoXMLVal_SchemaValidator* v)
{
    return v ? v->AsSchemaValidator10() : nullptr;
}
