#pragma once

// The entry object through which editors ask the grammar behind one document entity (its DTD, its
// XML Schema documents, or the grammars it was validated against) what may stand where: the
// declaration of a node, the elements and attributes that may be inserted, values, names with the
// prefixes the document can use, entities. Every query answers empty rather than throwing.

#include <cstdint>
#include <functional>
#include <map>
#include <tuple>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeQName.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorInfo.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorMetaData.h"
#include "Libs/qocore/QoString.h"

class QoXMLData;
struct QoXMLDataChildEntry;
struct QoXMLValidatorSampleXMLSettings;
class QoXMLValidator;
class QoXMLVal_entityImpl;
class QoXMLVal_SchemaImpl;

class QoXMLValidatorInfoImpl : public QoXMLValidatorInfoInterface
{
public:
    // Namespace URI to prefix, in code-unit order of the URIs; inserting a present URI replaces its
    // prefix.
    class TPrefixMap
    {
    public:
        using Map = std::map<std::u16string, std::u16string>;
        void Clear() { entries.clear(); }
        void Insert(const std::u16string& ns, const std::u16string& prefix) { entries[ns] = prefix; }
        size_t Size() const { return entries.size(); }
        bool IsEmpty() const { return entries.empty(); }
        // Null when the namespace is not in the table.
        const std::u16string* Find(const std::u16string& ns) const;
        bool HasPrefix(const std::u16string& prefix) const;
        Map::const_iterator begin() const { return entries.begin(); }
        Map::const_iterator end() const { return entries.end(); }
        // The name of the declaration with the table's prefix; a namespace the table lacks gets the
        // first free "n%d" prefix (kept in the table), except for attributes, which stay bare.
        QoString QualifiedName(const QoXMLValidatorMetaData& declaration);

    private:
        Map entries;
    };
    using TQNamePath = std::vector<QoXSQNameParts>;

    QoXMLValidatorInfoImpl(const QoSymbol& entity, QoXMLValidator* owner);

    // The types an xsi:type may name for a type under the blocks given, with the schema validator
    // that answers for it: kept like the answers at nodes (every element of a type asks the same),
    // and forgotten when the grammar, the entity or a data tree moves. Null when none is kept.
    const std::vector<QoXMLValidatorMetaData>* FindXsiTypeCandidates(const QoSymbol& type, uint32_t blocking,
                                                                     const void* schema);
    void KeepXsiTypeCandidates(const QoSymbol& type, uint32_t blocking, const void* schema,
                               std::vector<QoXMLValidatorMetaData> candidates);

    bool IsDefault() const override { return false; }

    // ---- document facts ----
    QoXMLValidatorMetaData GetAnnotation() const override;
    size_t GetAnnotations(std::vector<QoXMLValidatorMetaData>* out) const override;
    QoSymbol GetName() const override { return QoSymbol(); }
    // The target namespace of a schema document's schema; null otherwise.
    QoSymbol GetNamespace() const override;
    int32_t GetEntityKind() const;
    uint64_t GetDeclarationFlags() const;
    QoString GetXMLVersion() const;
    QoString GetEncoding() const;
    bool IsStandalone() const;
    QoString GetBaseURI() const;
    bool HasValidationOption40() const;
    void SetNamespaceAware(bool on) { namespaceAware = on ? 1 : 0; }
    bool IsNamespaceAware() const { return namespaceAware != 0; }

    // The entity's symbol space (its validator set to this object's); null when the entity has none.
    QoXMLValidatorMetaData GetSymbolSpaceMetaData() const;

    // ---- declarations of nodes ----
    QoXMLValidatorMetaData FindDeclaration(const TQNamePath& path, int32_t kind);
    QoXMLValidatorMetaData GetAttributeDeclaration(const QoSymbol& localName, const QoSymbol& ns,
                                                   int32_t kind, const QoXMLValidatorMetaData& element);
    QoXMLValidatorMetaData GetAttributeDeclarationByQName(const char16_t* text, int32_t kind,
                                                          const QoXMLValidatorMetaData& element);
    QoXMLValidatorMetaData GetAttributeDeclarationOfNode(QoXMLData* element, const char16_t* text,
                                                         int32_t kind);
    QoXMLValidatorMetaData GetDeclarationOfNode(QoXMLData* node, const QoXMLValidatorMetaData& context,
                                                bool usePSVI);
    QoXMLValidatorMetaData FindDeclarationOfNode(QoXMLData* node, bool anywhere);
    bool IsNamespaceKnown(const char16_t* ns) const;
    // Attaches another document's DTD (to an instance or a schema document) or schema (as a guest of
    // an instance).
    bool AdoptGrammar(const QoXMLValidatorMetaData& other);

    // ---- prefixes and qualified names ----
    void UpdatePrefixTables(QoXMLData* document);
    size_t GetDocumentPrefixes(TPrefixMap& table, bool attributes);
    size_t GetGrammarPrefixes(TPrefixMap& table, bool attributes);
    size_t GetTargetNamespacePrefixes(TPrefixMap& table);
    QoString GetQualifiedName(const QoXMLValidatorMetaData& declaration, bool attributes);
    QoXSQNameParts ResolveQName(const char16_t* text, int32_t kind, bool attributes);

    // ---- enumerations ----
    size_t GetGlobalElements(QoXMLValidatorMetaDataSet& set);
    size_t GetGlobalAttributes(QoXMLValidatorMetaDataSet& set);
    size_t GetNotations(QoXMLValidatorMetaDataSet& set);
    size_t GetTypeDefinitions(QoXMLValidatorMetaDataSet& set, bool allSchemas);
    size_t GetSimpleTypeDefinitions(QoXMLValidatorMetaDataSet& set);
    size_t GetComplexTypeDefinitions(QoXMLValidatorMetaDataSet& set);
    size_t GetElementDeclarations(QoXMLValidatorMetaDataVector& out, bool allSchemas);
    size_t GetAttributeDeclarations(QoXMLValidatorMetaDataVector& out, bool allSchemas);
    size_t GetGlobalElementList(QoXMLValidatorMetaDataVector& out, bool includeAbstract);
    size_t GetTypeDefinitionList(QoXMLValidatorMetaDataVector& out);
    bool HasGlobalElements();
    bool AreAllElementsQualified();
    bool IsAnyAttributeQualified();

    // ---- root candidates and sorted names ----
    size_t GetRootElements(QoXMLValidatorMetaDataSet& set);
    size_t GetRootElementNames(std::vector<QoString>& names);
    bool GetRootElementCandidates(QoXMLValidatorMetaDataVector& likely, QoXMLValidatorMetaDataVector& all);
    size_t GetElementNames(std::vector<QoString>* names, std::vector<QoString>* annotations);
    size_t GetGlobalElementNames(std::vector<QoString>* names, bool includeAbstract,
                                 std::vector<QoString>* annotations);
    size_t GetAttributeNames(std::vector<QoString>* names, std::vector<QoString>* annotations);
    size_t GetTypeDefinitionNames(std::vector<QoString>* names);

    // ---- entry help at a node ----
    static QoXMLData* GetNodeOfPosition(const QoXMLDataChildEntry* position);
    static size_t GetHandleCount(const QoXMLValidatorMetaDataVector& handles) { return handles.size(); }
    size_t GetExpectedElementNames(QoXMLData* node, QoXMLDataChildEntry* position, int32_t mode,
                                   std::vector<uint8_t>* flags, std::vector<QoString>* names,
                                   std::vector<QoString>* annotations);
    size_t GetExpectedElements(QoXMLData* node, QoXMLDataChildEntry* position, int32_t mode,
                               std::vector<uint8_t>* flags, QoXMLValidatorMetaDataVector* out);
    size_t GetChildElementNamesOfNode(QoXMLData* node, std::vector<QoString>* names,
                                      std::vector<QoString>* annotations);
    QoXMLValidatorMetaDataVector* GetChildElementDeclarationsOfNode(QoXMLData* node,
                                                                    QoXMLValidatorMetaDataVector* out);
    size_t GetAttributeNamesOfNode(QoXMLData* node, std::vector<QoString>* names, std::vector<uint8_t>* flags,
                                   std::vector<QoString>* annotations);
    size_t GetAttributeDeclarationsOfNode(QoXMLData* node, QoXMLValidatorMetaDataVector* out);
    size_t GetFreeAttributeNamesOfNode(QoXMLData* node, QoXMLData* editing, std::vector<QoString>* names,
                                       std::vector<uint8_t>* flags, std::vector<QoString>* annotations);
    size_t GetFreeAttributeDeclarationsOfNode(QoXMLData* node, QoXMLData* editing,
                                              QoXMLValidatorMetaDataVector* out);
    bool CheckChildrenOfNode(QoXMLData* node, QoXMLDataChildEntry* position, int32_t flag);
    bool IsAllowedInParent(QoXMLData* node);
    void DescribeElementOfNode(QoXMLData* node, std::vector<QoString>& labels, std::vector<QoString>& values);
    void DescribeAttributeOfNode(QoXMLData* element, const char16_t* name, int32_t kind,
                                 std::vector<QoString>& labels, std::vector<QoString>& values);
    size_t GetElementValueCandidates(QoXMLData* node, uint8_t* flag, std::vector<QoString>* values);
    size_t GetAttributeValueCandidates(QoXMLData* element, const char16_t* name, int32_t kind, uint8_t* flag,
                                       std::vector<QoString>* values);
    // Appends the ID values that validation recorded for the document, in the table's order; answers
    // the names' count (0 without names or component).
    size_t GetIDValues(std::vector<QoString>* names) const;

    // ---- entities, references, conversion ----
    size_t GetGeneralEntities(QoXMLValidatorMetaDataSet& set);
    size_t GetParameterEntities(QoXMLValidatorMetaDataSet& set);
    size_t GetEntityNames(int32_t kind, std::vector<QoString>* names, std::vector<QoString>* values);
    QoXMLValidatorMetaData GetEntity(const char16_t* name, int32_t kind);
    // Expands entity references in the text; false, with the validator's report in *error when it is
    // given, when they cannot be expanded.
    bool ResolveEntityReferences(QoString& text, int32_t mode, QoString* error);
    // The value checks' resolution of a text: its references through the grammar's XML validator, as
    // ResolveEntityReferences with the check's flags and message.
    bool ResolveValue(QoString& text, int32_t flags, QoString* message)
    {
        return ResolveEntityReferences(text, flags, message);
    }
    bool ResolveCharacterReferences(QoString& text);
    // Fills the node with sample content for its declaration: the node, unchanged when it has no
    // declaration; null when generation fails (what it added stays) or without node or settings.
    QoXMLData* GenerateSampleContent(QoXMLData* node, const QoXMLValidatorSampleXMLSettings* settings);
    // Writes the grammar converted (kind 4 a DTD, 16 an XML Schema) to the location.
    bool SaveGrammarAs(const char16_t* location, const char16_t* comment, int32_t* kind,
                       std::vector<QoString>* written);

protected:
    QoXMLVal_entityImpl* Entity() const;
    QoXMLVal_SchemaImpl* Schema() const;
    QoSymbol Doctype() const;
    std::vector<QoSymbol> Guests() const;
    bool HasGuests() const;
    // Kind word with an instance's guests deciding between schema (16) and DTD (4) answers.
    int32_t EffectiveKind() const;

private:
    // Asks the owning facade to bind its grammar validators before metadata objects are handed out;
    // queries nested in one another bind once, at the outermost.
    class BindScope
    {
    public:
        explicit BindScope(const QoXMLValidatorInfoImpl& info);
        ~BindScope() { --info.bindDepth; }
        BindScope(const BindScope&) = delete;
        BindScope& operator=(const BindScope&) = delete;

    private:
        const QoXMLValidatorInfoImpl& info;
    };

    // A query of the children the node's declaration allows: outputs cleared and the validator's
    // records with them; without a declaration, or when the query raises, the record is kept and
    // the answer is 0 with the outputs cleared again.
    size_t QueryChildren(QoXMLData* node, bool wanted, const std::function<void()>& clear,
                         const std::function<size_t(const QoXMLValidatorMetaData&)>& query);
    // The named declarations' qualified names, each once, sorted without case, with their annotations.
    void ListNamesSorted(const QoXMLValidatorMetaDataVector& declarations, std::vector<QoString>& names,
                         std::vector<QoString>* annotations);
    QoXMLValidatorMetaData FindDeclarationFromRoot(QoXMLData* element);
    // The declaration found for an element node, kept while the data trees, the grammar and the
    // entity's grammar links stay as they were; a null component: the node has none.
    struct KeptDeclaration
    {
        QoSymbol component;
        QoSymbol typeOverride;
        QoXMLValidator* owner = nullptr;
    };
    // What the kept declarations were found under.
    struct KeptState
    {
        uint64_t edits = 0;
        uint64_t grammar = 0;
        const void* validator = nullptr;
        const void* entity = nullptr;
        int32_t kind = 0;
        const void* doctype = nullptr;
        const void* schema = nullptr;
        std::vector<const void*> guests;
        bool operator==(const KeptState&) const = default;
    };
    // Answers kept under the same state as the kept declarations, before their names are written at
    // a node: the allowed children at a place of a type's content (keyed by the type and the place)
    // and the attributes a type starts the free attributes from, each with its flag byte. Past
    // KeptAnswerLimit keys they start again.
    static constexpr uint32_t NoNamespace = 0xFFFFFFFFu;
    struct KeptName
    {
        uint32_t ns = NoNamespace; // index into the answer's namespaces
        std::u16string local;
        uint8_t flag = 0;
    };
    struct KeptAnswer
    {
        // Held, so that no other component takes its address while the answer is kept.
        QoSymbol component;
        std::vector<std::u16string> namespaces;
        std::vector<KeptName> names;
        // The names' flags in order, for a caller's flag list in one step.
        std::vector<uint8_t> flags;
        // Attribute names of a DTD, written as they stand.
        bool dtdNames = false;
        uint32_t NamespaceIndex(const std::u16string& ns);
    };
    static constexpr size_t KeptAnswerLimit = 8192;
    class NameWriter;
    // Forgets the kept declarations and answers when anything they were found under moved.
    void RefreshKeptDeclarations();
    // GetExpectedElementNames without annotations: the answer kept for the place the children
    // before the position lead to, its names written into the strings the list already holds.
    size_t ExpectedNamesByPlace(QoXMLData* node, QoXMLDataChildEntry* position, int32_t mode,
                                std::vector<uint8_t>* flags, std::vector<QoString>& names);
    // GetFreeAttributeNamesOfNode without annotations, from the attributes kept for the type.
    size_t FreeAttributeNamesByType(QoXMLData* node, QoXMLData* editing, std::vector<QoString>& names,
                                    std::vector<uint8_t>* flags);
    // The prefix bound at the node to each namespace of the answer, null where none is.
    void PrefixesOfAnswer(const KeptAnswer& kept, QoXMLData* node, std::vector<const char16_t*>& out);
    size_t WriteExpectedNames(const KeptAnswer& kept, QoXMLData* node, std::vector<uint8_t>* flags,
                              std::vector<QoString>& names);
    size_t WriteFreeAttributeNames(const KeptAnswer& kept, QoXMLData* node, QoXMLData* editing,
                                   std::vector<uint8_t>* flags, std::vector<QoString>& names);
    std::unordered_map<std::u16string, KeptAnswer>::iterator KeepAnswer(std::u16string&& key,
                                                                        KeptAnswer&& answer);
    void KeepDeclaration(const QoXMLData* node, const QoXMLValidatorMetaData& declaration);
    // The declaration of a child element or attribute node in the type: its own, else the global one
    // that a wildcard of the type lets in.
    QoXMLValidatorMetaData ChildDeclaration(QoXMLValidatorTypeDefinitionImpl& type, QoXMLData* node);
    void ApplyXsiType(QoXMLData* element, const QoXMLValidatorMetaData& declaration);
    static QoXSQNameParts ResolveQNameAtNode(QoXMLData* node, const char16_t* text);
    static QoXMLValidatorMetaData SelectDeclarationByName(const QoXMLValidatorMetaDataVector& declarations,
                                                          QoXMLData* node);
    QoXMLValidatorMetaData FindDeclarationByPath(const TQNamePath& path, int32_t kind);
    QoXMLValidatorMetaData TypeOfNode(QoXMLData* node);
    void BuildPrefixTable(const std::vector<std::pair<std::u16string, std::u16string>>& declarations,
                          TPrefixMap& table, bool attributes) const;
    void BuildDocumentPrefixTable(TPrefixMap& table, bool attributes);
    void CollectAttributes(QoXMLValidatorMetaDataVector& out, bool identity, bool allSchemas);
    // An enumeration by the entity's grammar: an instance with guests asks each guest; an instance
    // without, or a DTD document, takes the entries of the DTD space (none when the space is null); a
    // schema document asks its schema.
    template <class Guest, class DTD, class Grammar>
    void ByGrammar(Guest askGuest, const char16_t* dtdSpace, DTD eachDTD, Grammar fromSchema);
    // The same with the guests' schemas asked directly.
    template <class DTD, class Grammar>
    void ByGrammarSchemas(const char16_t* dtdSpace, DTD eachDTD, Grammar fromSchema);
    bool CollectAnyTypeChildNames(const QoXMLValidatorMetaData& declaration, QoXMLData* node,
                                  std::vector<uint8_t>* flags, std::vector<QoString>* names,
                                  std::vector<QoString>* annotations);
    bool CollectAnyTypeChildren(const QoXMLValidatorMetaData& declaration, std::vector<uint8_t>* flags,
                                QoXMLValidatorMetaDataVector* out);

    TPrefixMap elementPrefixes;
    TPrefixMap attributePrefixes;
    uint8_t namespaceAware = 0;
    mutable uint32_t bindDepth = 0;
    std::unordered_map<const QoXMLData*, KeptDeclaration> keptDeclarations;
    // The places of the last parent's children whose declarations went by their place: each child of a
    // long child list asked in turn steps the parent's content once, not once per child.
    QoXMLValidatorChildTerms keptChildTerms;
    std::unordered_map<std::u16string, KeptAnswer> keptAnswers;
    KeptState keptState;
    // The prefixes found for namespaces under the element that declares the namespaces in scope (null:
    // under no such element), kept with the declarations.
    struct KeptPrefixes
    {
        bool valid = false;
        const QoXMLData* scope = nullptr;
        std::vector<std::pair<std::u16string, const char16_t*>> found;
    };
    KeptPrefixes keptPrefixes;
    // The declaration and type found last, for the node they were found for: an editor asks several
    // questions of one node in a row. Kept with the declarations.
    struct KeptNodeType
    {
        const QoXMLData* node = nullptr;
        QoXMLValidatorMetaData declaration;
        QoXMLValidatorMetaData type;
    };
    KeptNodeType keptNodeType;
    // A DTD's element declarations by the names asked for (a null component: none), kept with the
    // declarations: the declaration list is searched once per name, not once per node.
    std::unordered_map<std::u16string, KeptDeclaration> keptDTDElements;
    // The declaration FindDeclarationOfNode gives the node (not anywhere) and its type definition, as
    // kept for the last node asked; for reading only.
    const KeptNodeType& DeclarationAndTypeOfNode(QoXMLData* node);
    std::vector<const char16_t*> answerPrefixes;
    // The same prefixes as views (empty where none is bound), for the names written one after another.
    std::vector<std::u16string_view> answerPrefixViews;
    const std::u16string_view* PrefixViews();
    struct KeptXsiTypes
    {
        // Held, so that no other type takes its address while the list is kept.
        QoSymbol type;
        std::vector<QoXMLValidatorMetaData> candidates;
    };
    std::map<std::tuple<const void*, uint32_t, const void*>, KeptXsiTypes> keptXsiTypes;
    // Strings of earlier answers that the callers' lists gave back, for the next answers to write into:
    // the first spareNameCount of spareNames, at most SpareNameLimit (the rest are empty).
    static constexpr size_t SpareNameLimit = 4096;
    std::vector<QoString> spareNames;
    size_t spareNameCount = 0;
};

// The process-wide object a facade holds until a document gives it grammar information of its own.
class QoXMLValidatorInfoDefaultImpl final : public QoXMLValidatorInfoImpl
{
public:
    QoXMLValidatorInfoDefaultImpl() : QoXMLValidatorInfoImpl(QoSymbol(), nullptr) {}
    bool IsDefault() const override { return true; }

    // The process-wide object; null outside start-up and shutdown.
    static QoXMLValidatorInfoDefaultImpl* Instance();
};

// The entry object behind a facade's information handle; null for another implementation.
inline QoXMLValidatorInfoImpl* AsInfoImpl(QoXMLValidatorInfoInterface* info)
{
    return dynamic_cast<QoXMLValidatorInfoImpl*>(info);
}
