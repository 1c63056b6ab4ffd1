#pragma once

// Complex type definitions: the simpleContent, complexContent, restriction and extension children,
// the particle, attribute uses, attribute group references, anyAttribute and the simple type of
// simple content are read and filed; resolution gives the effective content type, mixed flag,
// attribute uses and attribute wildcard by the mapping rules; the representation and component
// constraints and the derivation rules are checked; completion builds the content automaton.

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaComponent.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/qocore/QoSymbolSetImpl.h"

class QoDFA;
class QoDFACursor;
class QoXMLVal_WildcardImpl;
class QoXMLVal_ElementDeclarationImpl;
class QoXMLVal_AttributeUseImpl;
class QoXMLVal_AttributeDeclarationImpl;
struct QoXMLDataChildEntry;

class QoXMLVal_ComplexTypeDefinitionImpl final : public QoXMLVal_TypeDefinitionImpl
{
public:
    QoXMLVal_ComplexTypeDefinitionImpl(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                                       QoXMLVal_SchemaValidator_1_0* validator);
    ~QoXMLVal_ComplexTypeDefinitionImpl() override;

    const QoSymbolImplClass* GetClass() const override { return GetComplexTypeClass(); }
    QoSymbol& GetName(QoSymbol& out) const override;
    const QoSymbol& GetComponentName() const override { return name; }
    void ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) override;
    // The copy resolves on its own: effective properties and the automaton are not copied.
    void CopyTo(QoXMLVal_SchemaComponentImpl& target, QoXMLVal_SchemaComponentImpl* newSchema) override;
    void ReadAttributes() override;
    void ReadChildren() override;
    void OnAddChild(const QoSymbol& child) override;
    void ResolveReferences() override;
    void PropagateMark(bool mark) override;
    void CheckRepresentationConstraints() override;
    void CheckComponentConstraints() override;
    // Builds the content automaton (an "all" group fills its element table instead) and checks
    // unique particle attribution across the boundary to the bases' content.
    void CompleteDefinition() override;
    // The completion of this type alone, without the local types of its content; false when it
    // was done before or the type is not resolved.
    bool CompleteOwnContent();
    // CompleteDefinition where it has not been done yet: once done it does nothing, and the
    // instance walk asks for it at every element of the type.
    void CompleteDefinitionOnce()
    {
        if (!(phaseFlags & PhaseCompletedBase))
            CompleteDefinition();
    }

    bool IsAnyType() const;
    bool IsMixed() const { return (flags & FlagMixed) != 0; }
    bool IsAbstract() const { return (flags & FlagAbstract) != 0; }
    bool HasComplexContent() const { return (flags & FlagComplexContent) != 0; }
    uint32_t GetDerivationMethod() const { return derivationMethod; }
    uint32_t GetBlock() const { return block; }
    const QoSymbol& GetBaseType() const { return baseType; }
    uint32_t GetFinal() const { return final; }
    // 1 for the XML Schema anyType, 0 for every other complex type.
    uint32_t GetBuiltinTypeCode() const { return IsAnyType() ? 1 : 0; }
    QoDFA* GetContentAutomaton() const { return contentAutomaton.get(); }
    // The automaton with its table, compiled once for instance validation; null when the content
    // admits no element.
    QoDFA* CompileContentAutomaton();

    // Type Derivation OK (Complex) against a type of either kind; with raise, a failure raises
    // cos-ct-derived-ok instead of answering false.
    bool IsValidlyDerivedFrom(const QoSymbol& base, uint32_t blocking, bool raise = false) const;
    // By name along the base chain; every type derives from the XML Schema anyType.
    bool IsDerivedFrom(const QoSymbol& localName, const QoSymbol& ns) const;
    // Derivation Valid (Restriction, Complex) against base, which is the base type or one this type
    // derives from by name; true, or raises.
    bool CheckRestricts(const QoSymbol& base);
    // An XBRL item declaration's type must have simple content, or restrict fractionItemType; the
    // answer is kept for later calls without raise.
    bool CheckXBRLItemType(const QoSymbol& declaration, bool raise);
    // An XBRL tuple declaration's type: no attribute from the XBRL or XLink namespaces, neither mixed
    // nor simple content, and only items and tuples as elements; kept like the item check.
    bool CheckXBRLTupleType(const QoSymbol& declaration, bool raise);

    // --- content queries ---
    bool IsRepeatableChild(const QoSymbol& localName, const QoSymbol& ns) const;
    // The declaration that an element of that name meets; true without a declaration when only a
    // wildcard admits it.
    bool FindElementDeclaration(const QoSymbol& localName, const QoSymbol& ns, QoSymbol& declaration) const;
    // Whether more than one particle may take an element of that name: two declarations of the name,
    // or one and a wildcard. Then only the element's place decides which (FindChildTermAt).
    bool HasSeveralParticlesFor(const QoSymbol& localName, const QoSymbol& ns) const;
    // The declaration or wildcard that validation matches the element child with: the content stepped
    // over the parent's element children up to it. The empty symbol where the children before it break
    // the content, and for content without automaton (an all group takes each name once).
    QoSymbol FindChildTermAt(QoXMLData* parent, QoXMLData* child);
    // FindChildTermAt's answer for every element child of the parent at once, in one pass over them:
    // the children from a break in the content on are not entered.
    void FindChildTerms(QoXMLData* parent, std::unordered_map<const QoXMLData*, QoSymbol>& terms);
    // The effective attribute uses: this type's own set, then (when it shares) the inherited ones.
    size_t GetAttributeUseCount() const;
    std::vector<QoSymbol> GetAttributeUses() const;
    // The effective use equal to the probe (same attribute declaration), or the empty symbol.
    const QoSymbol& FindAttributeUse(const QoSymbol& probe) const;
    // The effective uses as one set: attributeUses itself unless the type shares its base's.
    QoSymbol GetAttributeUseSet() const;
    // The effective attribute uses in declaration order, each once; with withBase the bases' first.
    size_t CollectAttributeUses(std::vector<QoSymbol>& out, bool withBase) const;
    // The effective attribute uses with the bases' (CollectAttributeUses's order) as an element's
    // attributes are matched against them: each use with its declaration (null without one) and that
    // declaration's expanded name. Kept like CollectAttributeUses's answers; the uses and
    // declarations are not held.
    struct AttributeUseEntry
    {
        QoXMLVal_AttributeUseImpl* use = nullptr;
        QoXMLVal_AttributeDeclarationImpl* declaration = nullptr;
        std::u16string_view localName;
        std::u16string_view ns;
        bool required = false;
        // Not required, and a value constraint of the use or of its declaration supplies a value.
        bool supplied = false;
    };
    struct AttributeUseTable
    {
        std::vector<AttributeUseEntry> entries;
        // The entries with a declaration by expanded name: an open table of entry positions + 1
        // (0 for a free slot, a power of two long) that holds the first entry of each name, and for
        // every entry the position + 1 of the next one of its name (0 for none).
        std::vector<uint32_t> slots;
        std::vector<uint32_t> nextOfName;
        // The first entry of the name, or -1 (then FindNext's chain is empty).
        ptrdiff_t Find(std::u16string_view localName, std::u16string_view ns) const;
        ptrdiff_t FindNext(size_t entry) const { return ptrdiff_t(nextOfName[entry]) - 1; }
        // Whether some entry is required, or supplied when absent.
        bool anyRequired = false;
        bool anySupplied = false;
        uint64_t generation = 0;
        const void* uses = nullptr;
        const void* base = nullptr;
    };
    // Kept while the grammar, the type's uses and its base stay as they were when it was built.
    const AttributeUseTable& GetAttributeUseTable() const;
    // The particles of the content whose terms are wildcards, each wildcard once.
    std::vector<QoSymbol> CollectElementWildcards(bool withContentType) const;
    // The distinct tokens of the automaton's table; the empty symbol without one.
    QoSymbol GetAutomatonTokens() const;
    // Editor queries over an element's node list (QoXMLVal_ContentQueries.cpp). The element
    // declarations that may stand at position among the children [first, end), each name once, with
    // a required flag each; mode as for the automaton's insertable tokens. Raises what the children
    // before the position break. Answers the size of elements (0 without a list).
    int32_t GetAllowedChildElements(QoXMLDataChildEntry* first, QoXMLDataChildEntry* position,
                                    QoXMLDataChildEntry* end, int32_t mode, std::vector<QoSymbol>* elements,
                                    std::vector<uint8_t>* required);
    // The place GetAllowedChildElements answers from, as a key: the grammar the validator runs with,
    // and the automata, state and counters the children before the position lead to (with the mode
    // and the names that follow where the mode looks at them); one key for content that offers
    // nothing. Raises as GetAllowedChildElements does; 0 when the answer has no such place (an all
    // group), else 1.
    int32_t GetAllowedChildPlace(QoXMLDataChildEntry* first, QoXMLDataChildEntry* position,
                                 QoXMLDataChildEntry* end, int32_t mode, std::u16string& key);
    // Whether the attributes from nodes on and the children from first on (both up to end) may stand
    // in this type's content; the content need not be complete. Never raises.
    bool IsAcceptableContent(QoXMLDataChildEntry* first, QoXMLDataChildEntry* nodes, QoXMLDataChildEntry* end,
                             bool checkRequired);
    // Whether the element's children can be completed to valid content by inserting elements; count
    // gets the length of the path found. Never raises.
    bool IsAcceptableChildList(QoXMLData* element, int32_t& count);

    static bool IsXSIAttributeName(const char16_t* localName);
    static const QoSymbolImplClass* GetComplexTypeClass();

    enum : uint8_t
    {
        FlagAbstract = 1,
        FlagMixed = 2,
        FlagComplexContent = 4,
        FlagXBRLTupleTypeValid = 0x08,
        FlagXBRLItemTypeValid = 0x10,
        FlagXBRLTupleTypeChecked = 0x20,
        FlagXBRLItemTypeChecked = 0x40,
    };

    uint32_t derivationMethod = 0;
    uint8_t flags = FlagComplexContent;
    // The chain of base types from here was walked to its end with no circle on it.
    bool baseChainEnds = false;
    std::vector<QoSymbol> localAttributeUses; // uses and group references, prohibited ones not
    // The effective attribute uses. A long extension chain shares them: with inheritedUses set,
    // attributeUses holds the uses this type adds and the rest are inheritedUses's, so that a chain
    // of n links keeps n uses, not n * n / 2. Read them through the operations below.
    QoSymbol attributeUses;
    QoSymbol inheritedUses;
    QoSymbol attributeWildcard;
    QoSymbol localWildcard;
    QoSymbol contentType; // a particle, a simple type or empty
    QoSymbol explicitParticle;
    QoSymbol simpleTypeChild;
    QoSymbol simpleContentType;
    uint32_t block = 0;
    std::vector<QoSymbol> annotations;
    QoSymbol prohibitedUses;
    std::vector<QoSymbol> prohibitedUseList;
    QoSymbol mixedText;
    QoXMLData* baseAttribute = nullptr;
    QoSymbol baseType;
    uint32_t final = 0;
    bool hasContentChild = false;
    bool hasDerivationChild = false;
    std::unique_ptr<QoDFA> contentAutomaton;
    bool automatonCompiled = false;

private:
    // FindElementDeclaration's answers by (namespace, local name): the declaration met (not held:
    // the content or the substitution groups hold it) and whether a wildcard admits the name. They
    // stand while the content and the grammar's generation stay those they were found under.
    struct DeclarationAnswer
    {
        QoSymbolImpl* declaration = nullptr;
        bool found = false;
        bool several = false;
    };
    // Any fixed order serves: local names first, as they tell names apart sooner than namespaces,
    // and shorter texts before longer ones, so that most comparisons look at no character.
    struct NameKeyLess
    {
        using is_transparent = void;
        static int Compare(std::u16string_view a, std::u16string_view b)
        {
            if (a.size() != b.size())
                return a.size() < b.size() ? -1 : 1;
            return a.empty() ? 0 : std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t));
        }
        template <class A, class B> bool operator()(const A& a, const B& b) const
        {
            const int local = Compare(a.second, b.second);
            return local != 0 ? local < 0 : Compare(a.first, b.first) < 0;
        }
    };
    // CollectAttributeUses's answers without and with the bases, kept the same way (the uses are
    // held by the effective set and the bases' sets).
    struct AttributeUsesAnswer
    {
        std::vector<QoSymbolImpl*> answer;
        uint64_t generation = 0;
        const void* uses = nullptr;
        const void* base = nullptr;
    };
    size_t CollectAttributeUsesFresh(std::vector<QoSymbol>& out, bool withBase) const;
    mutable AttributeUsesAnswer attributeUsesAnswers[2];
    bool SearchElementDeclaration(const QoSymbol& localName, const QoSymbol& ns, QoSymbol& declaration,
                                  bool& several) const;
    // The content's declarations by name (NameKey), each with whether a second declaration has the
    // name, and its wildcards: found in one walk for all the names asked, so that a content of many
    // names answers each name without walking it again. Kept with declarationAnswers.
    struct DeclarationIndex
    {
        std::unordered_map<std::u16string, DeclarationAnswer> byName;
        std::vector<const QoXMLVal_WildcardImpl*> wildcards;
        // Whether a wildcard admits a namespace, by NameKey of the namespace.
        std::unordered_map<std::u16string, bool> admits;
        bool built = false;
    };
    void BuildDeclarationIndex() const;
    // A name's key for the index: a name that is none differs from an empty one, as the
    // declarations' names are compared.
    static void AppendNameKey(std::u16string& key, const QoSymbol& name);
    const DeclarationAnswer& KeptDeclarationAnswer(const QoSymbol& localName, const QoSymbol& ns) const;
    // GetAllowedChildElements's answers by the place that the children before the position lead to
    // (the chain's automata, the cursor's automaton and state, the counters, the mode and, past mode
    // 0, the names that follow): the declarations offered, in order (not held, as above), with their
    // required flags, and those an empty list takes of them. They stand while the content, the
    // grammar the validator runs with and the grammar's generation stay those they were found under;
    // past AllowedAnswerLimit places they start again.
    struct AllowedAnswer
    {
        std::vector<std::pair<QoXMLVal_ElementDeclarationImpl*, uint8_t>> offered;
        std::vector<std::pair<QoXMLVal_ElementDeclarationImpl*, uint8_t>> listed;
    };
    static constexpr size_t AllowedAnswerLimit = 4096;
    // The declaration and allowed-children answers above, made when a type is first asked: most
    // types of a schema never are, and each would carry them (about 290 bytes) from its reading on.
    struct QueryAnswers
    {
        DeclarationIndex declarationIndex;
        std::map<std::pair<std::u16string, std::u16string>, DeclarationAnswer, NameKeyLess> declarationAnswers;
        uint64_t declarationAnswersGeneration = 0;
        const void* declarationAnswersContent = nullptr;
        std::unordered_map<std::u16string, AllowedAnswer> allowedAnswers;
        uint64_t allowedAnswersGeneration = 0;
        const void* allowedAnswersContent = nullptr;
        const void* allowedAnswersGrammar = nullptr;
    };
    mutable std::unique_ptr<QueryAnswers> queryAnswers;
    QueryAnswers& Answers() const
    {
        if (!queryAnswers)
            queryAnswers = std::make_unique<QueryAnswers>();
        return *queryAnswers;
    }

    // Steps the cursor over the children before the position, raising what they break, and collects
    // the expanded names of the element children from the position on when the mode looks at them
    // (mode 0 does not).
    void StepChildrenBefore(QoDFACursor& cursor, QoXMLDataChildEntry* first, QoXMLDataChildEntry* position,
                            QoXMLDataChildEntry* end, int32_t mode,
                            std::vector<std::pair<std::u16string, std::u16string>>& following);

    QoXMLVal_ComplexTypeDefinitionImpl() = default;
    friend QoSymbol CopyComplexTypeDefinition(const QoSymbol& type, QoXMLVal_SchemaComponentImpl* newSchema);
    void ReadComplexContent(QoXMLData* element);
    void ReadRestriction(QoXMLData* element, bool implicit);
    void ReadExtension(QoXMLData* element);
    void ReadSimpleContent(QoXMLData* element);
    void ReadSimpleContentRestriction(QoXMLData* element);
    void ResolveBaseChain();
    void ResolveBaseType();
    void ResolveDerivationSets();
    void ComputeContentType();
    void ComputeComplexContent(QoXMLVal_ComplexTypeDefinitionImpl* base);
    void ComputeSimpleContent(QoXMLVal_ComplexTypeDefinitionImpl* base);
    void RestrictSimpleContent(const QoSymbol& restricted);
    void ComputeAttributeUses();
    void ComputeAttributeWildcard();
    void CheckExtension(QoXMLVal_ComplexTypeDefinitionImpl* base);
    bool HasEffectiveMixedText() const;
    void CollectAttributeUsesInto(std::vector<QoSymbol>& out, QoSymbol& listed,
                                  const QoSymbol& effective) const;
    [[noreturn]] void Raise(int32_t kind, const char16_t* clause, const QoSymbol& value, int line,
                            QoXMLData* at = nullptr, const QoSymbol& other = QoSymbol()) const;
    const AttributeUseTable& BuildAttributeUseTable() const;
    mutable AttributeUseTable attributeUseTable;

    // The uses of a sharing chain by attribute declaration, each with the depth of the link that
    // added it: one index serves every link of a chain, a link seeing the entries no deeper than
    // its own. The deepest link owns it; a second extension of a link starts an index of its own.
    struct SharedUseIndex
    {
        std::unordered_map<QoSymbol, uint32_t, QoSymbol_hash, QoSymbol_equ> depths;
        const QoXMLVal_ComplexTypeDefinitionImpl* owner = nullptr;
    };
    std::shared_ptr<SharedUseIndex> useIndex;
    uint32_t useDepth = 0;
    size_t attributeUseCount = 0;
    // Set once attributeUses is computed; the walks below along a sharing chain stop at a link that
    // has already been walked, so that each link's own uses are visited once per load.
    bool attributeUsesComputed = false;
    bool attributeUsesMarked = false;
    bool attributeUsesChecked = false;
    bool idUsesKnown = false;
    // The first two uses of type ID (or derived from it) in GetAttributeUses's order.
    const QoXMLVal_AttributeUseImpl* idUses[2] = {nullptr, nullptr};
    // The sharing chain from this type: this type, then each link it inherits from, down to the
    // first that does not share, stopping before a link for which stop answers true.
    template <class Stop> std::vector<QoXMLVal_ComplexTypeDefinitionImpl*> SharingLinks(Stop stop);
    void FindIDUses();
};

QoXMLVal_ComplexTypeDefinitionImpl* AsComplexType(const QoSymbol& component);

// Completes the anonymous complex types of the local element declarations in a particle, nested
// ones included.
void CompleteLocalTypes(const QoSymbol& particle);

QoSymbol CreateComplexTypeDefinition(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                                     QoXMLVal_SchemaValidator_1_0* validator);
// A copy of the complex type for another owning schema; the empty symbol for anything else.
QoSymbol CopyComplexTypeDefinition(const QoSymbol& type, QoXMLVal_SchemaComponentImpl* newSchema);

// Clauses 2 and 3 of Derivation Valid (Restriction, Complex) for a derived type's attribute uses
// against its base's: true, or raises when asked, else answers false.
bool CheckAttributeUsesRestriction(const QoSymbol& derivedUses, const QoSymbol& derivedProhibited,
                                   const QoSymbol& baseUses, const QoSymbol& baseWildcard,
                                   QoXMLVal_SchemaValidator* validator, const QoSymbol& derived,
                                   const QoSymbol& context, const QoSymbol& base, bool raise);

// Null-safe operations of a complex type handle.
class QoXMLVal_ComplexTypeDefinition : public QoXMLVal_TypeDefinition
{
public:
    using QoXMLVal_TypeDefinition::QoXMLVal_TypeDefinition;
    QoXMLVal_ComplexTypeDefinition() = default;

    QoXMLVal_ComplexTypeDefinitionImpl* GetComplexType() const { return AsComplexType(*this); }
    bool IsAbstract() const;
    bool HasComplexContent() const;
    bool IsMixed() const;
    uint32_t GetBlock() const;
    std::vector<QoSymbol> GetAnnotations() const;
    std::vector<QoSymbol> GetProhibitedAttributeUses() const;
    std::vector<QoSymbol> GetLocalAttributeUses() const;
    bool CheckXBRLItemType(const QoSymbol& declaration, bool raise) const;
    bool CheckXBRLTupleType(const QoSymbol& declaration, bool raise) const;
    QoSymbol GetAutomatonTokens() const;
    bool IsRepeatableChild(const QoSymbol& localName, const QoSymbol& ns) const;
    bool FindElementDeclaration(const QoSymbol& localName, const QoSymbol& ns, QoSymbol& declaration) const;
    size_t CollectAttributeUses(std::vector<QoSymbol>& out, bool withBase) const;
    std::vector<QoSymbol> CollectElementWildcards(bool withContentType) const;
    // GetAllowedChildElements with a raised record kept in the facade instead of passed on; -1 for
    // such a failure, 0 for a null handle.
    int32_t TryGetAllowedChildElements(QoXMLDataChildEntry* first, QoXMLDataChildEntry* position,
                                       QoXMLDataChildEntry* end, int32_t mode,
                                       std::vector<QoSymbol>* elements, std::vector<uint8_t>* required) const;
    bool IsAcceptableContent(QoXMLDataChildEntry* first, QoXMLDataChildEntry* nodes, QoXMLDataChildEntry* end,
                             bool checkRequired) const;
    bool IsAcceptableChildList(QoXMLData* element, int32_t& count) const;
};
