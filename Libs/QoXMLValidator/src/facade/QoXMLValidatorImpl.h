#pragma once

// The base of the validators behind the facade. The entity pool makes one validator of each kind and
// lends it to whichever facade asks; the base keeps what both share: the facade that uses it now,
// the flags of the current run, the entity of the document under work and a recursion guard. It also
// holds the operations through which validators report problems without unwinding: the facade's
// pending records with their grouping of failed alternatives, and warning records.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/qocore/QoReferenceCounted.h"
#include "Libs/qocore/QoSymbol.h"
#include "Libs/xmldata/src/QoInfosetValidator.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"

class QoXMLData;
class QoXMLDataStore;
class QoXMLValidator;
class QoXMLVal_entityImpl;
class QoXMLValidatorSymbolSpaceImpl;

class QoXMLValidatorImpl;

// Nodes that the information set gets from the DTD (notations, unparsed entities), by name; the
// map owns them.
struct QoXMLValInfosetNodeDelete
{
    void operator()(QoXMLData* node) const;
};
using QoXMLValInfosetNodeMap =
    std::map<std::u16string, std::unique_ptr<QoXMLData, QoXMLValInfosetNodeDelete>>;

// What a document store asks of the validator that builds its information set. It forwards to its
// target validator and, for what the facade knows, to the target's owner. A store may keep it longer
// than the facade lives: without target or owner it answers neutrally.
class QoXMLValInfoset_validator : public QoInfosetValidator
{
public:
    explicit QoXMLValInfoset_validator(QoXMLValidatorImpl* validatorTarget = nullptr) noexcept
        : target(validatorTarget)
    {
    }

    QoXMLValidatorImpl* GetTarget() const noexcept { return target; }
    void SetTarget(QoXMLValidatorImpl* validatorTarget) noexcept { target = validatorTarget; }

    // The target's node under work.
    QoXMLData* GetCurrentNode() const override;
    // The owner's current base location; the empty symbol without one.
    const QoSymbol& GetBaseLocation() const;
    // The owner's root symbol space; null without owner.
    QoXMLValidatorSymbolSpaceImpl* GetRootSymbolSpace() const;

    // What the DTD validator target answers about values; without one the texts come back as
    // they are. A value the normalisation rejects also stays as it is.
    QoSymbol& NormalizeAttributeValue(QoSymbol& out, const char16_t* text, int32_t type) const;
    // The same, the result kept in the store's pool of derived texts (null store: a null result).
    const char16_t* NormalizeAttributeValueInStore(const char16_t* text, int32_t type,
                                                   QoXMLDataStore* store) const;
    // CR LF and lone CR become LF, the result kept in the store's pool of derived texts.
    static const char16_t* NormalizeLineEnds(const char16_t* text, QoXMLDataStore* store);
    // A node inside a temporary fragment does not become the current node.
    void SetCurrentNode(QoXMLData* node) const;
    // The information set of a document node built by the target; the null item without target.
    QoInfoset_InformationItem BuildInfoset(QoXMLData* node) const;
    // The (attribute name, default value) pairs of the attribute-list declarations of the element
    // name in the DOCTYPE, in the order of their set; only definitions with a default value.
    static void CollectDefaultAttributes(std::vector<std::pair<QoSymbol, QoSymbol>>& out,
                                         const char16_t* elementName, const QoSymbol& doctype);
    // The DOCTYPE's attribute-list declarations by element name.
    static QoSymbol& GetAttlistDeclsWithoutElement(QoSymbol& out, const QoSymbol& doctype);
    // A node for each notation declaration of the DTD validator's current declarations, keyed by
    // name; names already in the map stay. Texts are kept in the store's pool of derived texts.
    // Answers how many were added (0 without target or store).
    size_t CollectNotations(QoXMLValInfosetNodeMap& map, QoXMLDataStore* store) const;
    // The same for the unparsed entity declarations.
    size_t CollectUnparsedEntities(QoXMLValInfosetNodeMap& map, QoXMLDataStore* store) const;
    // The DOCTYPE of the document registered under the location in the owner's root symbol space,
    // made the DTD validator's current declarations; the empty symbol (nothing changed) when the
    // location has no entity or the entity no DOCTYPE.
    QoSymbol& SelectDoctype(QoSymbol& out, const QoSymbol& location) const;
    // The owner's grammar preparation for the node; false without owner.
    bool PrepareValidation(QoXMLData* node, uint32_t runFlags) const;
    // The node of the owner's validated information set; null without owner.
    QoXMLData* GetDocumentNode() const;
    // The grammar of the namespace (the no-namespace one for an empty name) in the owner's root
    // symbol space; the empty symbol without owner or grammar.
    QoSymbol& FindSchemaForNamespace(QoSymbol& out, const QoSymbol& namespaceName) const;
    // The declaration spaces ("/DOCTYPE") of a DOCTYPE grammar; the empty symbol for anything else.
    static QoSymbol& GetSymbolSpace(QoSymbol& out, const QoSymbol& grammar);

private:
    QoXMLValidatorImpl* target; // not owned: the validator embeds this object
};

class QoXMLValidatorImpl : public QoReferenceCounted
{
public:
    static constexpr uint64_t DefaultDepthLimit = 1500;
    // Run flag that marks the entities of the root symbol space as kept.
    static constexpr uint32_t FlagKeepEntities = 0x10;

    QoXMLValidatorImpl(QoXMLValidator* owner, const QoSymbol& entity);
    QoXMLValidatorImpl(const QoXMLValidatorImpl&) = delete;
    QoXMLValidatorImpl& operator=(const QoXMLValidatorImpl&) = delete;
    ~QoXMLValidatorImpl() override;

    virtual void Reset() = 0;
    // 1 the XML 1.0 / DTD validator, 2 the XML Schema validator.
    virtual int GetKind() const = 0;
    virtual QoXMLData* ReparseNode(QoXMLData* node) = 0;
    virtual QoXMLData* ReparseText(const QoSymbol& text, QoXMLData* node, bool flag) = 0;
    // The node under work; null when none.
    virtual QoXMLData* GetCurrentNode() const = 0;
    virtual const QoSymbol& GetVersion() const = 0;
    virtual bool Prepare(uint32_t /*runFlags*/) { return false; }

    // A null owner is a validator that no facade uses: what it keeps goes nowhere. Validators outlive
    // the facades on their users' stacks, so a facade that ends lets go of the validators it owns.
    QoXMLValidator* GetOwner() const noexcept { return owner; }
    void SetOwner(QoXMLValidator* facade);
    uint32_t GetFlags() const noexcept { return flags; }
    void SetFlags(uint32_t word) noexcept { flags = word; }
    // A counted handle to the entity of the document under work.
    QoSymbol GetEntity() const;
    void SetEntity(const QoSymbol& entity);
    QoXMLVal_entityImpl* GetEntityPointer() const noexcept { return entity; }
    uint64_t GetDepth() const noexcept { return depth; }

    // --- pending records of failed alternatives (the owner's exception list) ---
    // Null without an owner.
    std::vector<QoXMLValidatorException>* GetExceptionList() const;
    void ClearExceptionList();
    // Shrinks the list to count records; a larger count pads it with records of kind 0.
    void TruncateExceptionList(size_t count);
    // Appends a copy; with mergeSimilar a record of the last record's kind and clause joins its group.
    void KeepException(const QoXMLValidatorException& record, bool mergeSimilar);
    // From the last record to the first.
    void KeepExceptions(const std::vector<QoXMLValidatorException>& records, bool mergeSimilar);
    // Builds a record as a raise would and keeps it with merging.
    void KeepError(int32_t kind, const char16_t* clause, const char16_t* sourceFile, int32_t sourceLine,
                   const QoXMLValidatorExceptionValue& value, QoXMLData* node);
    // The same about a component; the record lies in the document of the component's entity.
    void KeepComponentError(int32_t kind, const char16_t* clause, const char16_t* sourceFile,
                            int32_t sourceLine, const QoXMLValidatorExceptionValue& value,
                            const QoSymbol& component);

    // In a run that keeps the entities of the root symbol space (FlagKeepEntities), an error drops
    // those its documents did not mark: they move from the owner's root symbol space to the withdrawn
    // list of the given facade (the owner when null). Nothing without owner or outside such a run.
    void WithdrawUnmarkedEntitiesOfOwner(QoXMLValidator* into);

    // The object that document stores call back while they build information sets.
    QoXMLValInfoset_validator& GetInfoset() noexcept { return infoset; }

    // --- warnings: kept, never thrown ---
    void AddWarningRecord(const QoXMLValidatorException& record);
    void AddWarningRecords(const std::vector<QoXMLValidatorException>& records);
    void RaiseWarning(int32_t kind, const char16_t* sourceFile, int32_t sourceLine, const char16_t* clause,
                      const QoXMLValidatorExceptionValue& value, QoXMLData* node);
    void AddWarning(const QoSymbol& warning);

    // Counts one level of nesting while it lives; the level past the limit raises kind 230.
    class DepthGuard
    {
    public:
        explicit DepthGuard(QoXMLValidatorImpl& validator);
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;
        ~DepthGuard() { --validator.depth; }

    private:
        QoXMLValidatorImpl& validator;
    };

protected:
    // Lets the store's callbacks reach this validator (the DTD validator does so for itself).
    void SetInfosetTarget(QoXMLValidatorImpl* target) noexcept { infoset.SetTarget(target); }

    QoXMLValidator* owner;
    QoXMLValInfoset_validator infoset;
    uint32_t flags = 0;
    QoXMLVal_entityImpl* entity; // not counted
    uint64_t depth = 0;
    uint64_t depthLimit = DefaultDepthLimit;
};

// Moves every document entity of the symbol-space set and its sub-spaces ("/unresolved" aside) that
// is not marked as kept out of its set and appends it to the list.
void WithdrawUnmarkedEntities(const QoSymbol& symbolSpace, QoSymbol& withdrawn);

// Whether the node lies outside the temporary fragments that re-parsing builds. A null node is.
bool IsOutsideFragment(const QoXMLData* node);
// Whether neither the node nor any node above it is a fragment.
bool IsClearOfFragments(const QoXMLData* node);
// IsOutsideFragment of a node whose parent's IsClearOfFragments answer is known: a walk over a
// node's children climbs no further than the parent.
bool IsOutsideFragmentBelow(const QoXMLData* node, bool parentClear);
