#pragma once

// The text values of a sample document: attribute values, simple content and list items, each one the
// validator accepts. The value is the caller's, an example written in the schema's annotations, an
// enumeration value, one made from the range, length and digit facets, one generated from the
// pattern facets' automaton, or the datatype's own sample. IDs and IDREFs stay consistent across a run:
// every IDREF names an ID that exists or that a later ID takes.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Libs/qocore/QoSymbol.h"

class QoXMLData;
class QoXMLDataStore;
class QoXMLVal_AttlistDeclImpl;
class QoXMLVal_ComplexTypeDefinitionImpl;
class QoXMLVal_SimpleTypeDefinitionImpl;
class QoXMLValidatorSampleXMLGeneratorImpl;
class QoSymbolImpl;

class QoXMLValidatorSampleXMLDataGenerator
{
public:
    // The candidate lists of one component.
    struct HintEntry
    {
        std::vector<QoSymbol> enumerationValues;
        std::vector<QoSymbol> exampleValues;
        // Keeps the component, by whose address the entry is found, alive with it.
        QoSymbol holder;
    };

    // Which candidates one Assign operation takes, and what it falls back to.
    class Enumerator
    {
    public:
        virtual ~Enumerator() = default;
        virtual void Reset() {}
        // The candidate may be rewritten (a QName's prefix) into the value taken.
        virtual bool Accept(QoSymbol& candidate) = 0;
        virtual bool Fallback(QoSymbol& /*out*/) { return false; }
    };

    class EnumerationProcessor
    {
    public:
        EnumerationProcessor(QoXMLValidatorSampleXMLDataGenerator& generator, Enumerator& enumerator)
            : generator(generator), enumerator(enumerator)
        {
        }
        // The first accepted candidate, else the fallback, else the no-value marker; false only for
        // an empty list (out unchanged).
        bool Choose(const std::vector<QoSymbol>& candidates, QoSymbol& out);

    private:
        QoXMLValidatorSampleXMLDataGenerator& generator;
        Enumerator& enumerator;
    };

    // Longest text a sample is made of, and most list items: beyond them no value is made (the caller
    // writes the placeholder) instead of filling memory for a grammar that asks for billions.
    static constexpr uint64_t maxSampleLength = 100000;

    QoXMLValidatorSampleXMLDataGenerator() = default;
    ~QoXMLValidatorSampleXMLDataGenerator();
    QoXMLValidatorSampleXMLDataGenerator(const QoXMLValidatorSampleXMLDataGenerator&) = delete;
    QoXMLValidatorSampleXMLDataGenerator& operator=(const QoXMLValidatorSampleXMLDataGenerator&) = delete;

    void SetOwner(QoXMLValidatorSampleXMLGeneratorImpl* run) { owner = run; }
    // An attribute stands for its element.
    void SetContextElement(QoXMLData* node);
    QoXMLData* GetContextElement() const { return contextElement; }

    // The value of a component into out. requested is a value the caller would like (a default or
    // fixed value) or the no-value marker; hint is the declaration or type whose examples may serve.
    bool AssignSample(const QoSymbol& component, QoSymbol& out, const QoSymbol& requested,
                      const QoSymbol& hint, bool takeRequested, bool noSpace);
    // The requested value, else an example of the component, else "text". Always true.
    bool AssignPlainTextSample(QoSymbol& out, const QoSymbol& requested, const QoSymbol& component);

    // The type or its nearest base below anyType with example values; the empty symbol when none.
    QoSymbol FindComplexTypeWithSampleHints(const QoSymbol& complexType);
    // The value's prefix rebound from the schema document's declarations to the generated document's.
    void AdjustQNameSample(QoXMLVal_SimpleTypeDefinitionImpl* type, QoSymbol& value, QoSymbol& prefix,
                           QoSymbol& ns);
    static bool IsQNameOrNotationType(const QoXMLVal_SimpleTypeDefinitionImpl* type);
    // Whether values of the type may hold QName or NOTATION values: itself, its list items or a member.
    static bool HoldsQNameValues(const QoXMLVal_SimpleTypeDefinitionImpl* type);
    // Each prefixed word of a list or union value rebound as AdjustQNameSample rebinds one QName, the
    // white space between the words kept.
    QoSymbol AdjustQNameWords(QoXMLVal_SimpleTypeDefinitionImpl* type, const QoSymbol& value);
    const HintEntry& GetSampleValueHints(const QoSymbol& component);

    // Expressions for unsigned digit strings (leading zeros allowed) not above / not below the bound;
    // empty for an empty bound or one of 512 digits or more.
    static std::u16string AtMostPattern(const std::u16string& digits);
    static std::u16string AtLeastPattern(const std::u16string& digits);
    // Expressions for integer texts within a bound (an integer or decimal text); empty when the bound
    // is no number.
    static std::u16string MinValuePattern(const QoSymbol& bound, bool exclusive);
    static std::u16string MaxValuePattern(const QoSymbol& bound, bool exclusive);
    // The canonical text of the value next to bound in the direction, within the second bound when
    // there is one; the empty symbol when no such value exists.
    static QoSymbol ComputeBoundedValue(const QoXMLVal_SimpleTypeDefinitionImpl* type, const QoSymbol& bound,
                                        bool upwards, const QoSymbol& secondBound, bool secondInclusive);

    // Whether the candidate is valid for the type; with the QName treatment its prefix is rebound
    // first (candidate changes) and declared for the check.
    bool ValidateCandidate(QoXMLVal_SimpleTypeDefinitionImpl* type, QoSymbol& candidate, bool qnameTreatment,
                           bool validate = true);

    const std::set<std::u16string>& GetUsedIDs() const { return usedIDs; }
    // The unparsed entities the DTD declares: the only values of ENTITY and ENTITIES attributes.
    void SetUnparsedEntities(std::vector<QoSymbol> names) { unparsedEntities = std::move(names); }
    const std::vector<QoSymbol>& GetUnparsedEntities() const { return unparsedEntities; }
    const std::set<std::u16string>& GetPendingIDREFs() const { return pendingIDREFs; }

private:
    class AcceptAllEnumerator;
    class IDEnumerator;
    class IDREFEnumerator;
    class ImplicitEnumerator;

    const QoSymbol& NoValue() const;
    bool IsNoValue(const QoSymbol& value) const;
    bool HintsEnabled() const;

    bool AssignSampleForDTDAttribute(QoXMLVal_AttlistDeclImpl& definition, QoSymbol& out);
    bool AssignSampleForID(QoXMLVal_SimpleTypeDefinitionImpl* type, QoSymbol& out, const QoSymbol& hint);
    bool AssignSampleForIDREF(QoXMLVal_SimpleTypeDefinitionImpl* type, QoSymbol& out,
                              const QoSymbol& requested, const QoSymbol& hint, bool takeRequested);
    bool AssignImplicitSampleForSimpleType(bool& found, QoXMLVal_SimpleTypeDefinitionImpl* type,
                                           QoSymbol& out, const QoSymbol& requested, const QoSymbol& hint,
                                           bool takeRequested, bool noSpace);
    bool AssignSampleForAtomicType(QoXMLVal_SimpleTypeDefinitionImpl* type, QoSymbol& out,
                                   const QoSymbol& requested, const QoSymbol& hint, bool takeRequested,
                                   bool noSpace);
    bool AssignSampleForListType(QoXMLVal_SimpleTypeDefinitionImpl* type, QoSymbol& out,
                                 const QoSymbol& requested, const QoSymbol& hint, bool takeRequested);
    bool AssignSampleForUnionType(QoXMLVal_SimpleTypeDefinitionImpl* type, QoSymbol& out,
                                  const QoSymbol& requested, const QoSymbol& hint, bool takeRequested);
    // Steps 1 to 3 of an ID or IDREF: examples of the hint, of the types, enumerations.
    bool TryIDCandidates(QoXMLVal_SimpleTypeDefinitionImpl* type, Enumerator& enumerator, QoSymbol& out,
                         const QoSymbol& hint, bool& settled);
    bool TryTypeEnumerations(QoXMLVal_SimpleTypeDefinitionImpl* type, Enumerator& enumerator, QoSymbol& out);
    bool TryTypeHints(QoXMLVal_SimpleTypeDefinitionImpl* type, Enumerator& enumerator, QoSymbol& out);
    bool GeneratePatternValue(QoXMLVal_SimpleTypeDefinitionImpl* type, QoSymbol& out);
    std::u16string NewIDValue();
    // Whether the value is valid for the type: a plain check without QName treatment.
    bool IsValidFor(QoXMLVal_SimpleTypeDefinitionImpl* type, const QoSymbol& value);

    std::set<std::u16string> usedIDs;
    std::vector<QoSymbol> unparsedEntities;
    std::set<std::u16string> pendingIDREFs;
    QoXMLValidatorSampleXMLGeneratorImpl* owner = nullptr;
    uint32_t idCounter = 0;
    QoXMLData* contextElement = nullptr;
    std::unordered_map<const void*, QoSymbol> patternValues;
    std::unordered_set<const void*> patternFailures;
    std::unordered_map<const void*, HintEntry> hints;
    // Holds the scratch elements through which QName candidates are checked.
    QoXMLDataStore* scratchStore = nullptr;
};
