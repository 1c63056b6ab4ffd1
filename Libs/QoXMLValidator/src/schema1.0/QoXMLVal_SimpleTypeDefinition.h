#pragma once

// Simple type definitions and their constraining facets: one component per simpleType element of a
// schema document (the built-in types of the XML Schema namespace are read from its own schema
// document like any other), anySimpleType shared by all validators, and one facet component per
// facet element. A type is read, resolved, completed (facets typed, patterns compiled) and checked
// once; it then validates values any number of times, leaving the causes of a failure among the
// validator's pending records.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLData;
class QoXSDatatype;
class QoXMLVal_SchemaValidator_1_0;
class QoXMLVal_SimpleTypeDefinitionImpl;

enum SimpleTypeVariety : int32_t
{
    VarietyNone = 0,
    VarietyAtomic = 1,
    VarietyList = 2,
    VarietyUnion = 4,
};

enum DerivationFlags : uint32_t
{
    DerivationList = 2,
    DerivationUnion = 4,
    DerivationSubstitution = 8,
    DerivationExtension = 16,
    DerivationRestriction = 32,
};

enum FacetKind : uint32_t
{
    FacetNone = 1,
    FacetLength = 2,
    FacetMinLength = 4,
    FacetMaxLength = 8,
    FacetPattern = 16,
    FacetEnumeration = 32,
    FacetWhiteSpace = 64,
    FacetMaxInclusive = 128,
    FacetMaxExclusive = 256,
    FacetMinExclusive = 512,
    FacetMinInclusive = 1024,
    FacetTotalDigits = 2048,
    FacetFractionDigits = 4096,
    SingleValuedFacetMask = 8142,
    AllFacetsMask = 8190,
};

// The XML Schema namespace and the facet-and-property namespace of its hasFacet annotations.
extern const char16_t* const XMLSchemaNamespace;
extern const char16_t* const XMLSchemaHasFacetNamespace;

// The kind of a facet element's local name; FacetNone for any other name.
uint32_t GetFacetKind(const char16_t* localName);
const char16_t* GetFacetName(uint32_t kind);

// A set of facet names, held as their kinds: only the twelve facet names can be members.
class QoXMLVal_FacetNameSet
{
public:
    QoXMLVal_FacetNameSet() = default;
    QoXMLVal_FacetNameSet(std::initializer_list<const char16_t*> names)
    {
        for (const char16_t* name : names)
            insert(name);
    }
    size_t count(const char16_t* name) const
    {
        const uint32_t kind = GetFacetKind(name);
        return kind != FacetNone && (kinds & kind) ? 1 : 0;
    }
    size_t count(const std::u16string& name) const { return count(name.c_str()); }
    void insert(const char16_t* name)
    {
        if (const uint32_t kind = GetFacetKind(name); kind != FacetNone)
            kinds |= kind;
    }
    void InsertKinds(uint32_t mask) { kinds |= mask & AllFacetsMask; }
    void clear() { kinds = 0; }
    bool empty() const { return kinds == 0; }
    uint32_t GetKinds() const { return kinds; }

private:
    uint32_t kinds = 0;
};

// An annotation: kept for its appinfo, where the built-in types list the facets they admit.
class QoXMLVal_AnnotationImpl final : public QoXMLVal_SchemaComponentImpl
{
public:
    using QoXMLVal_SchemaComponentImpl::QoXMLVal_SchemaComponentImpl;
    const QoSymbolImplClass* GetClass() const override { return GetAnnotationClass(); }
    void ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) override;
    void CopyTo(QoXMLVal_SchemaComponentImpl& target, QoXMLVal_SchemaComponentImpl* newSchema) override;
    // The appinfo and documentation children, their attributes and the example values; the
    // namespace of appinfo and documentation is not asked.
    void ReadChildren() override;
    // The facets that the hasFacet elements of every appinfo name (white space collapsed), as
    // kinds; a name that is no facet's is passed over.
    uint32_t GetHasFacetKinds() const;

    static const QoSymbolImplClass* GetAnnotationClass();

    std::vector<QoXMLData*> appinfos;
    std::vector<QoXMLData*> documentations;
    // Of the annotation element, then of each appinfo and documentation; no namespace declarations.
    std::vector<QoXMLData*> attributes;
    // The values of exampleValues/example elements of the example-values namespace in the appinfos,
    // as written: hints for the sample data of the type.
    std::vector<QoSymbol> exampleValues;
    std::u16string documentationText;
};

// The schema-extension namespace of the example values that users write into appinfo.
extern const char16_t* const ExampleValuesNamespace;

// A notation declaration: a name with a public and a system identifier.
class QoXMLVal_NotationImpl final : public QoXMLVal_SchemaComponentImpl
{
public:
    using QoXMLVal_SchemaComponentImpl::QoXMLVal_SchemaComponentImpl;
    const QoSymbolImplClass* GetClass() const override { return GetNotationClass(); }
    QoSymbol& GetName(QoSymbol& out) const override
    {
        out = name;
        return out;
    }
    const QoSymbol& GetComponentName() const override { return name; }
    void ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) override;
    void ReadAttributes() override;

    QoSymbol publicId;
    QoSymbol systemId;

    static const QoSymbolImplClass* GetNotationClass();
};

class QoXMLVal_FacetImpl final : public QoXMLVal_SchemaComponentImpl
{
public:
    QoXMLVal_FacetImpl(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                       QoXMLVal_SchemaValidator_1_0* validator);
    ~QoXMLVal_FacetImpl() override;

    const QoSymbolImplClass* GetClass() const override { return GetFacetClass(); }
    QoSymbol& GetName(QoSymbol& out) const override;
    QoSymbol& GetValueText(QoSymbol& out) const override;
    const QoSymbol& GetTargetNamespace() const override;
    void ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) override;
    void ReadAttributes() override;

    // A facet without an element.
    static QoSymbol CreateSyntheticFacet(QoXMLVal_SchemaComponentImpl* parent,
                                         QoXMLVal_SchemaValidator_1_0* validator, uint32_t kind,
                                         const QoSymbol& value, bool fixed);
    static QoSymbol CreateCollapseWhiteSpaceFacet(QoXMLVal_SchemaComponentImpl* parent,
                                                  QoXMLVal_SchemaValidator_1_0* validator);

    const char16_t* GetFacetName() const;
    void AttachToType(QoXMLVal_SimpleTypeDefinitionImpl* type);
    // Reads the value in the datatype (owned by a simple type); throws when the value is invalid.
    void SetValueDatatype(QoXSDatatype* datatype);
    // Whether the instance value meets the facet; a rejection leaves its cause pending.
    bool CheckValue(const QoSymbol& value);
    // Whether the facet validly restricts the base's facet of its kind; throws when it does not.
    bool IsValidRestrictionOf(QoXMLVal_FacetImpl* base);

    static const QoSymbolImplClass* GetFacetClass();

    bool fixed = false;
    uint32_t kind = FacetNone;
    QoSymbol value;
    QoXSDatatype* valueDatatype = nullptr; // owned by a simple type
    QoXMLVal_SimpleTypeDefinitionImpl* ownerType = nullptr;

private:
    QoXMLVal_FacetImpl() = default;
    bool CheckLength(const QoSymbol& v);
    bool CheckEnumeration(const QoSymbol& v);
    bool CheckRange(const QoSymbol& v);
    bool CheckDigits(const QoSymbol& v);
    bool CheckEnumerationRestriction();
    void KeepCause(int32_t kind, const char16_t* clause, const QoSymbol& v, int line);
    // The facet value in a fresh copy of the datatype; null when it has none or rejects the value.
    std::unique_ptr<QoXSDatatype> ReadIn(const QoXSDatatype* datatype, const QoSymbol& text) const;

    // A range facet's own value read once, and the copy of the datatype each instance value is read
    // into; both follow the datatype and value they were made from.
    std::unique_ptr<QoXSDatatype> rangeLimit;
    std::unique_ptr<QoXSDatatype> rangeScratch;
    const QoXSDatatype* rangeDatatype = nullptr;
    const QoSymbolImpl* rangeText = nullptr;
};

// A component that a redefine element may replace. The replacing component holds the one it replaces
// (`redefined`); the replaced one is marked (`isRedefined`) and look-ups that skip redefined
// components pass over it.
class QoXMLVal_RedefinableImpl : public QoXMLVal_SchemaComponentImpl
{
public:
    using QoXMLVal_SchemaComponentImpl::QoXMLVal_SchemaComponentImpl;
    const QoSymbolImplClass* GetClass() const override { return GetRedefinableClass(); }
    void CopyTo(QoXMLVal_SchemaComponentImpl& target, QoXMLVal_SchemaComponentImpl* newSchema) override;
    // Drops the redefined component, letting it release its own unless it is global or a facet.
    void ReleaseRedefined();

    static const QoSymbolImplClass* GetRedefinableClass();

    QoSymbol redefined;
    uint8_t isRedefined = 0;

protected:
    QoXMLVal_RedefinableImpl() = default;
};

// What simple and complex type definitions share: the class of every type definition.
class QoXMLVal_TypeDefinitionImpl : public QoXMLVal_RedefinableImpl
{
public:
    using QoXMLVal_RedefinableImpl::QoXMLVal_RedefinableImpl;
    const QoSymbolImplClass* GetClass() const override { return GetTypeDefinitionClass(); }

    static const QoSymbolImplClass* GetTypeDefinitionClass();

protected:
    QoXMLVal_TypeDefinitionImpl() = default;
};

// Whether the component is a redefinable one that a redefinition replaced.
bool IsRedefinedComponent(const QoSymbol& component);

class QoXMLVal_SimpleTypeDefinitionImpl : public QoXMLVal_TypeDefinitionImpl
{
public:
    QoXMLVal_SimpleTypeDefinitionImpl(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                                      QoXMLVal_SchemaValidator_1_0* validator);
    ~QoXMLVal_SimpleTypeDefinitionImpl() override;

    const QoSymbolImplClass* GetClass() const override { return GetSimpleTypeClass(); }
    QoSymbol& GetName(QoSymbol& out) const override;
    const QoSymbol& GetComponentName() const override { return name; }
    void ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) override;
    void ReadAttributes() override;
    void ReadChildren() override;
    void OnAddChild(const QoSymbol& child) override;
    void ResolveReferences() override;
    void PropagateMark(bool mark) override;
    void CheckRepresentationConstraints() override;
    void CheckComponentConstraints() override;
    void CompleteDefinition() override { phaseFlags |= PhaseCompleted; }

    // --- queries ---
    virtual SimpleTypeVariety GetVariety() const { return variety; }
    bool IsAnySimpleType() const;
    bool IsPrimitive() const;
    bool IsBuiltin() const;
    QoXMLVal_SimpleTypeDefinitionImpl* GetBaseType() const;
    QoXMLVal_SimpleTypeDefinitionImpl* GetBuiltinBaseType() const;
    int GetBuiltinTypeCode() const;
    uint32_t GetDerivationMethod() const;
    uint32_t GetFinal() const { return final; }
    QoXMLVal_SimpleTypeDefinitionImpl* GetPrimitiveTypeDefinition() const;
    // An atomic type whose primitive is neither string nor anySimpleType: its values collapse white
    // space whether or not its chain states the facet.
    bool CollapsesAsPrimitive() const { return GetValueFacts().primitiveCollapses; }
    QoXMLVal_SimpleTypeDefinitionImpl* GetItemTypeDefinition() const;
    const std::vector<QoXMLVal_SimpleTypeDefinitionImpl*>& GetMemberTypeDefinitions() const;
    // The single-valued facet that governs the type: its own (unless skipOwn), else the nearest
    // ancestor's.
    QoXMLVal_FacetImpl* GetFacet(const char16_t* facetName, bool skipOwn) const;
    QoXMLVal_FacetImpl* GetOwnFacet(const char16_t* facetName) const;
    QoSymbol NormalizeValue(const QoSymbol& value, bool apply) const;
    bool HasPatterns() const;
    bool HasEnumerationFacets() const;
    // Without out, whether there is one; else appended, answering out's size.
    size_t CollectFacets(uint32_t kindMask, std::vector<QoXMLVal_FacetImpl*>* out) const;
    QoXSDatatype* GetDatatype();
    bool IsDerivedFrom(const QoSymbol& localName, const QoSymbol& ns) const;
    // How values of the type count for IDs: as an ID, as IDREFS, as an IDREF (asked in that order
    // of the derivation), or not at all. Kept while the grammar's generation stands.
    enum IdKind : uint8_t
    {
        IdKindNone,
        IdKindID,
        IdKindIDREFS,
        IdKindIDREF,
    };
    IdKind GetIdKind() const;
    bool IsValidlyDerivedFrom(QoXMLVal_SimpleTypeDefinitionImpl* base, uint32_t blocked, bool raise);
    bool CheckRestricts(QoXMLVal_SimpleTypeDefinitionImpl* base);
    // The names of the facets that apply to the type.
    std::set<std::u16string> GetApplicableFacets() const;
    QoXMLVal_SimpleTypeDefinitionImpl* GetLastMatchedMember() const { return lastMatchedMember; }

    // --- validation; never throws ---
    bool ValidateValue(const QoSymbol& value, bool normalize, QoSymbol* actual);
    bool ValidateSimpleValue(const QoSymbol& value, bool normalize, QoSymbol* actual);
    bool ValidatePatterns(const QoSymbol& value, bool normalize);
    // The facets of the chain from this type up to end (excluded), whose datatype has checked the
    // value already (ValueFacts::facetsEnd).
    bool ValidateFacetsOfValue(const QoSymbol& value, const QoXMLVal_SimpleTypeDefinitionImpl* end);

    static bool IsPrimitiveTypeName(const char16_t* text);
    static bool IsBuiltinTypeName(const char16_t* text);
    static const QoSymbolImplClass* GetSimpleTypeClass();

    // Resolution byte (stateFlags) and check byte (phaseFlags) bits of this class.
    enum : uint8_t
    {
        ResolutionStarted = 1,
        ResolutionInProgress = 2,
        BeingResolved = 4,
        PhaseRepresentationTested = 1,
        PhaseFacetsCompleted = 2,
        PhaseCompleted = 4,
        PhaseDerivationChildRead = 0x40,
    };

    // The members the built-in and programmatic types fill directly.
    QoSymbol baseReference; // the base attribute's QName text
    QoXMLData* baseAttribute = nullptr;
    QoSymbol baseType;
    uint32_t final = 0;
    SimpleTypeVariety variety = VarietyNone;
    QoXMLData* typeReferenceAttribute = nullptr;
    std::vector<QoSymbol> childTypes;
    std::vector<QoXMLVal_SimpleTypeDefinitionImpl*> memberTypes;
    QoSymbol itemOrPrimitiveType;
    std::vector<QoXMLVal_FacetImpl*> facetsInEffect;
    std::vector<QoSymbol> singleFacets; // own, one per name
    std::vector<QoSymbol> enumerations;
    std::vector<QoSymbol> patterns;
    QoXMLVal_FacetNameSet applicableFacets;
    QoSymbol annotation;
    bool derivedByRestriction = false;
    bool fromRestrictionElement = false;

protected:
    QoXMLVal_SimpleTypeDefinitionImpl() = default;

private:
    friend class QoXMLVal_FacetImpl;
    void ReadDerivation(QoXMLData* element, SimpleTypeVariety kind);
    void ResolveGuarded(QoXMLVal_SimpleTypeDefinitionImpl* referenced);
    bool IsUnionOfNamedMembers() const;
    void ResolveNamedUnionMembers();
    QoXMLVal_SimpleTypeDefinitionImpl* ResolveTypeName(const QoSymbol& qname, QoXMLData* attribute);
    void AssembleFacetsInEffect();
    void CheckFacetConsistency();
    void KeepCause(int32_t kind, const char16_t* clause, const QoSymbol& v, int line);
    [[noreturn]] void Raise(int32_t kind, const char16_t* clause, const QoSymbol& value, int line,
                            const QoSymbol& where = QoSymbol(), const QoSymbol& other = QoSymbol()) const;

    // Compiles the pattern facets, raising src-pattern-valid for one that does not compile.
    void CompilePatterns();

    std::vector<QoSymbol> compiledPatterns;
    // The built-in types' patterns compile when a value first meets them.
    bool patternsDeferred = false;
    std::unique_ptr<QoXSDatatype> datatype;
    std::unique_ptr<QoXSDatatype> enumerationDatatype;
    std::set<std::u16string> enumerationValues;
    QoXMLVal_SimpleTypeDefinitionImpl* lastMatchedMember = nullptr;
    std::vector<QoSymbol> heldMembers; // counted copies of memberTypes
    std::vector<std::unique_ptr<QoXSDatatype>> facetDatatypes;
    mutable IdKind idKind = IdKindNone;
    mutable uint64_t idKindGeneration = 0;

    // What every value check asks of the type and its base chain. Kept while the grammar's
    // generation stands, once every type up the chain is resolved: their bases, names and facets no
    // longer change then.
    struct ValueFacts
    {
        uint64_t generation = 0; // 0: not kept
        int builtinCode = 0;
        // The governing whiteSpace facet: none or preserve, replace, collapse.
        uint8_t whiteSpace = 0;
        bool primitive = false;
        bool hasPatterns = false;
        bool primitiveCollapses = false;
        // Some type up the chain has enumerations or a facet other than whiteSpace that tests values.
        bool testsFacets = false;
        // Where an atomic type's walk over the facets ends: its nearest built-in base, whose datatype
        // checked the value first and holds the facets of that type and of its bases.
        const QoXMLVal_SimpleTypeDefinitionImpl* facetsEnd = nullptr;
    };
    ValueFacts GetValueFacts() const;
    bool IsChainSettled() const;
    mutable ValueFacts valueFacts;
};

class QoXMLVal_anySimpleTypeImpl final : public QoXMLVal_SimpleTypeDefinitionImpl
{
public:
    QoXMLVal_anySimpleTypeImpl();
    const QoSymbolImplClass* GetClass() const override { return GetAnySimpleTypeClass(); }
    const QoSymbol& GetTargetNamespace() const override;
    void ReadAttributes() override {}
    void ReadChildren() override {}
    void ResolveReferences() override {}
    void PropagateMark(bool) override {}
    void CheckRepresentationConstraints() override {}
    void CheckComponentConstraints() override {}
    void CompleteDefinition() override {}
    void ReleaseReferences(QoXMLVal_ValidationComponentImpl*) override {}

    static const QoSymbolImplClass* GetAnySimpleTypeClass();
    // The one component of the process.
    static const QoSymbol& Get();
};

// The component a handle holds, or null for a null handle or a value of another class.
QoXMLVal_SimpleTypeDefinitionImpl* AsSimpleType(const QoSymbol& component);
QoXMLVal_FacetImpl* AsFacet(const QoSymbol& component);

QoSymbol CreateSimpleTypeDefinition(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                                    QoXMLVal_SchemaValidator_1_0* validator);
