#pragma once

// Particles and model groups. A particle is an occurrence range around a term (an element
// declaration, a model group or a wildcard); a model group is a compositor (all, choice, sequence)
// over particles. Occurrences are unsigned 32-bit words, all bits set meaning unbounded; every
// comparison of them is unsigned.

#include <cstdint>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/qocore/QoPointerSet.h"
#include "Libs/qocore/QoSymbol.h"

struct QoXSAttributeNames;

constexpr uint32_t OCCURS_UNBOUNDED = 0xFFFFFFFFu;

enum ModelGroupCompositor : uint32_t
{
    CompositorAll = 512,
    CompositorChoice = 1024,
    CompositorSequence = 2048,
};

// What content validation notes about an element's children for the element's own checks.
struct ChildSummary
{
    uint32_t elementCount = 0;
    bool hasCharacterData = false;
};

// Occurrence arithmetic that never wraps: a finite result too large for 32 bits becomes the largest
// word, which for a maximum is unbounded.
uint32_t OccursSum(uint32_t a, uint32_t b);
uint32_t OccursProduct(uint32_t a, uint32_t b);

class QoXMLVal_ParticleImpl final : public QoXMLVal_SchemaComponentImpl
{
public:
    QoXMLVal_ParticleImpl(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                          QoXMLVal_SchemaValidator* validator);
    ~QoXMLVal_ParticleImpl() override;

    // Particles are the most numerous components: their blocks come from one shared pool.
    static void* operator new(size_t size);
    static void operator delete(void* block) noexcept;

    // A particle without schema element or parent; its validator is the term's.
    static QoSymbol Create(const QoSymbol& term, uint32_t minOccurs, uint32_t maxOccurs);
    // A particle (1..1, no term yet) on an element, all, choice, sequence, any or group element.
    static QoSymbol CreateForItem(QoXMLData* item, QoXMLVal_SchemaComponentImpl* schema,
                                  QoXMLVal_SchemaValidator* validator);
    // The attributes a particle reads from its element, in this order: minOccurs, maxOccurs, ref.
    static const QoXSAttributeNames& AttributeNames();
    // The attributes of AttributeNames as its maker has just found them on the particle's element
    // (FindAttributes): read now, and the next ReadAttributes (that of its Load) does not walk the
    // element's attributes for them again.
    void TakeAttributes(QoXMLData* const (&stated)[3]);
    // The occurrence attribute's value: "unbounded", or a decimal number read as an unsigned word
    // (saturating, a minus sign negating modulo 2^32); the default when the attribute is absent.
    static uint32_t ReadOccurrence(const QoXMLData* element, const char16_t* localName,
                                   uint32_t defaultValue);
    static uint32_t ParseOccurrence(const char16_t* text);
    // Structural: minOccurs 0, or a group whose members allow nothing.
    static bool IsEmptiable(const QoSymbol& particle);
    // The same, with the answers for groups kept in known from call to call (valid while the groups
    // stay as they are).
    static bool IsEmptiable(const QoSymbol& particle, std::unordered_map<const void*, bool>& known);
    // By range: minOccurs 0, or a group whose effective total range starts at 0.
    static bool IsEmptiableByRange(const QoSymbol& particle);

    const QoSymbolImplClass* GetClass() const override { return GetParticleClass(); }
    bool Equals(const QoSymbol& other) const override;
    void ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) override;
    bool CanReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) const override;
    void CopyTo(QoXMLVal_SchemaComponentImpl& target, QoXMLVal_SchemaComponentImpl* newSchema) override;
    void ReadAttributes() override;
    void ReadChildren() override;
    void ResolveReferences() override { ResolveReferencesWith(nullptr); }
    // Element declarations met on the way go to deferred, when given, instead of resolving here.
    void ResolveReferencesWith(std::vector<QoSymbol>* deferred);
    void PropagateMark(bool mark) override;
    void CheckRepresentationConstraints() override;
    void CheckComponentConstraints() override;
    void CompleteDefinition() override { phaseFlags |= PhaseCompletedBase; }
    void SetParent(const QoSymbol& parentComponent) override;

    // The term was found by a "ref": it belongs to a global component.
    bool IsReference() const { return isReference; }

    // --- derivation checks ---
    // They raise no failure of their own: each keeps its causes among the validator's pending records
    // and answers false, so that callers can try alternatives and then raise with those causes.
    // Without the range flag the two particles' own occurrence ranges are not compared. A null derived
    // particle restricts a base that is emptiable by range.
    static bool IsValidRestriction(const QoSymbol& derived, const QoSymbol& base, bool rangeFlag);
    static bool IsValidExtension(const QoSymbol& derived, const QoSymbol& base);
    // A choice of the declaration's substitution group with the particle's range, for a particle
    // within a group; null when the group is the declaration alone.
    static QoSymbol ExpandSubstitutionGroup(const QoSymbol& particle);
    // Occurrence range restriction, unsigned; the record lies at the particle.
    static bool CheckRangeOK(const QoSymbol& particle, uint32_t derivedMin, uint32_t derivedMax,
                             uint32_t baseMin, uint32_t baseMax);
    // The cases, this particle being the derived one.
    bool CheckNameAndTypeOK(const QoSymbol& base, bool rangeFlag);
    bool CheckNSCompat(const QoSymbol& base, bool rangeFlag);
    bool CheckNSSubset(const QoSymbol& base, bool rangeFlag);
    bool CheckRecurseAsIfGroup(const QoSymbol& base);
    bool CheckRestrictionOfGroup(const QoSymbol& base, bool rangeFlag);
    bool CheckNSRecurseCheckCardinality(const QoSymbol& base, bool rangeFlag);
    bool CheckRecurse(const QoSymbol& base, bool rangeFlag);
    bool CheckRecurseLax(const QoSymbol& base, bool rangeFlag);
    bool CheckMapAndSum(const QoSymbol& base);
    bool CheckRecurseUnordered(const QoSymbol& base, bool rangeFlag);

    static const QoSymbolImplClass* GetParticleClass();

    uint32_t minOccurs = 1;
    uint32_t maxOccurs = 1;
    QoSymbol term;

private:
    // Whether the element has a "ref" attribute: learnt with the occurrence attributes in one walk,
    // or on first need by a phase that runs without them.
    bool StatesRef();
    void ReadStatedAttributes(QoXMLData* const (&stated)[3]);

    bool isReference = false;
    bool resolved = false;
    int8_t statesRef = -1; // -1 not known yet, else 0 or 1
    bool attributesTaken = false; // TakeAttributes has read them for the next ReadAttributes
};

class QoXMLVal_ModelGroupImpl : public QoXMLVal_SchemaComponentImpl
{
public:
    QoXMLVal_ModelGroupImpl(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                            QoXMLVal_SchemaValidator* validator, uint32_t compositor);
    ~QoXMLVal_ModelGroupImpl() override;

    // all, choice or sequence by the element's local name; the empty symbol for any other name.
    static QoSymbol CreateForItem(QoXMLData* item, QoXMLVal_SchemaComponentImpl* schema,
                                  QoXMLVal_SchemaValidator* validator);
    // A group without schema element, for temporary use.
    static QoSymbol Create(uint32_t compositor, QoXMLVal_SchemaValidator* validator);

    const QoSymbolImplClass* GetClass() const override;
    bool Equals(const QoSymbol& other) const override;
    void ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) override;
    void CopyTo(QoXMLVal_SchemaComponentImpl& target, QoXMLVal_SchemaComponentImpl* newSchema) override;
    void ReadChildren() override;
    void OnAddChild(const QoSymbol& child) override;
    void ResolveReferences() override { ResolveReferencesWith(nullptr); }
    void ResolveReferencesWith(std::vector<QoSymbol>* deferred);
    void PropagateMark(bool mark) override;
    void CheckRepresentationConstraints() override;
    void CheckComponentConstraints() override;
    void CompleteDefinition() override;

    // The particles the derivation checks compare: pointless groups dissolved, members with a
    // substitution group expanded into choices; a list symbol, null when empty. Kept by the schema for
    // groups that have a parent.
    static QoSymbol GetReducedParticles(const QoSymbol& group);
    // {min, max} of a particle with the range m..M whose term is this group.
    void GetEffectiveTotalRange(uint32_t range[2], uint32_t m, uint32_t M) const;
    void CheckNoSelfNesting();
    // cos-element-consistent over the group and every group within it, substitution groups included.
    void CheckElementsConsistent();
    // Two declarations of one expanded name must share one named type.
    static void CheckElementPair(QoXMLVal_ModelGroupImpl* group, const QoSymbol& a, const QoSymbol& b);
    // Hands the element's children to the "all" group's validation; nothing for other groups.
    static void ValidateAllContent(const QoSymbol& group, QoXMLData* element,
                                   QoXMLVal_SchemaValidator* context, bool mixed, bool emptyAllowed,
                                   ChildSummary& summary);

    uint32_t GetCompositor() const { return compositor; }
    const std::vector<QoSymbol>& GetParticles() const { return particles; }
    void AppendParticle(const QoSymbol& particle);

    static const QoSymbolImplClass* GetGroupClass();
    static const QoSymbolImplClass* GetAllClass();
    static const QoSymbolImplClass* GetChoiceClass();
    static const QoSymbolImplClass* GetSequenceClass();

    enum : uint8_t
    {
        ResolutionDone = 2,
        SelfNestingChecked = 0x40,
    };

    uint32_t compositor = 0;
    std::vector<QoSymbol> particles;
    QoSymbol annotation;

    // The declarations (one per expanded name) that a group admits once its consistency check
    // passed; a group holding it consults this instead of walking into it again.
    struct ConsistencySummary;

private:
    std::shared_ptr<const ConsistencySummary> consistency;
};

// An "all" group: its element table admits each declared element (or substitute) once.
class QoXMLVal_allImpl final : public QoXMLVal_ModelGroupImpl
{
public:
    QoXMLVal_allImpl(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                     QoXMLVal_SchemaValidator* validator);
    ~QoXMLVal_allImpl() override;

    void ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) override;
    // Fills the element table; two particles admitting one expanded name raise cos-nonambig.
    void CompleteDefinition() override;
    // Validates the element's children against the group; each matched child element goes on to
    // the context's assessment with its declaration.
    void ValidateContent(QoXMLData* element, QoXMLVal_SchemaValidator* context, bool mixed, bool emptyAllowed,
                         ChildSummary& summary);
    // The declarations whose particles have not been matched, as a set.
    QoSymbol GetUnmatchedDeclarations(const QoPointerSet& matched) const;
    // The (declaration, particle) that the expanded name meets; false when none.
    bool FindElement(const char16_t* ns, const char16_t* localName, QoSymbol& declaration,
                     QoSymbol& particle) const;
    size_t GetElementTableSize() const;

private:
    struct ElementTable;
    // (declaration, particle) by expanded name, once completed.
    std::unique_ptr<ElementTable> elementTable;
};

// Null for a null handle or another kind of symbol.
QoXMLVal_ParticleImpl* AsParticle(const QoSymbol& symbol);
QoXMLVal_ModelGroupImpl* AsModelGroup(const QoSymbol& symbol);

// Null-safe accessors of a particle handle.
class QoXMLVal_Particle : public QoSymbol
{
public:
    QoXMLVal_Particle() = default;
    QoXMLVal_Particle(const QoSymbol& other) : QoSymbol(other) {}

    uint32_t GetMinOccurs() const;
    uint32_t GetMaxOccurs() const;
    const QoSymbol& GetTerm() const;
};

// Null-safe operations of a model group handle.
class QoXMLVal_ModelGroup : public QoSymbol
{
public:
    QoXMLVal_ModelGroup() = default;
    QoXMLVal_ModelGroup(const QoSymbol& other) : QoSymbol(other) {}

    // {0, 0} for a null handle.
    void GetEffectiveTotalRange(uint32_t range[2], uint32_t m, uint32_t M) const;
    uint32_t GetCompositor() const;
};
