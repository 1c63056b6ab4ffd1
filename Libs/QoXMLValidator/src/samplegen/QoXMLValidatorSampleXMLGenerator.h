#pragma once

// The sample generator: its settings, the run object that holds what one generation needs (the
// settings' copy, the prefix map, the no-value marker, the validator, the value generator) and the
// value entry operation.

#include <cstdint>
#include <memory>
#include <vector>

#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorNamespacePrefixMap.h"
#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleXMLDataGenerator.h"
#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLUndoStep;
class QoXMLValidatorImpl;

struct QoXMLValidatorSampleXMLSettings
{
    QoXMLValidatorSampleXMLSettings();

    QoXMLUndoStep* changeRecorder = nullptr;
    // 0 minimise the number of elements, 1 mandatory only, 2 generate all.
    int32_t optimization = 0;
    bool generateNonMandatoryAttributes = true;
    // 1 a document, 2 the element of the root component, 0 decided by the target node.
    int32_t targetKind = 0;
    // 0 the grammar location relative to documentLocation, 1 as given, 2 none.
    int32_t schemaAssignment = 0;
    bool useSampleValueHints = true;
    bool nillablesNonMandatory = true;
    uint32_t repeatCount = 1;
    bool fillElementsWithData = true;
    bool fillAttributesWithData = true;
    bool tryNonAbstractTypes = true;
    bool generateNestedElements = true;
    bool generateAttributes = true;
    uint64_t unresolvedCost = 500;
    uint64_t maxElementDepth = 20;
    QoString documentLocation;
    // Written where no sample value could be determined.
    QoString placeholderText;
    bool onlyGivenAttributeValues = false;
    // A map of the caller's for generated names; null: the run's own.
    QoXMLValidatorNamespacePrefixMap* prefixMap = nullptr;
};

class QoXMLValidatorSampleXMLGeneratorImpl
{
public:
    explicit QoXMLValidatorSampleXMLGeneratorImpl(const QoXMLValidatorSampleXMLSettings& settings);
    QoXMLValidatorSampleXMLGeneratorImpl(const QoXMLValidatorSampleXMLGeneratorImpl&) = delete;
    QoXMLValidatorSampleXMLGeneratorImpl& operator=(const QoXMLValidatorSampleXMLGeneratorImpl&) = delete;

    // One sample value of the component into text; false (and the placeholder) when none could be made.
    bool GenerateValue(const QoSymbol& component, QoString& text);

    const QoXMLValidatorSampleXMLSettings& GetSettings() const { return settings; }
    // The marker for "no value": compared by identity, so no text, "x" included, is taken for it.
    const QoSymbol& GetNoValue() const { return noValue; }
    bool IsNoValue(const QoSymbol& value) const { return value.GetPointer() == noValue.GetPointer(); }
    QoXMLValidatorNamespacePrefixMap& GetPrefixMap()
    {
        return settings.prefixMap ? *settings.prefixMap : ownMap;
    }
    QoXMLValidatorImpl* GetValidator() const { return validator; }
    void SetValidator(QoXMLValidatorImpl* v) { validator = v; }
    QoXMLValidatorSampleXMLDataGenerator& GetDataGenerator() { return data; }

private:
    QoXMLValidatorSampleXMLSettings settings;
    QoXMLValidatorNamespacePrefixMap ownMap;
    QoSymbol noValue;
    QoXMLValidatorImpl* validator = nullptr;
    QoXMLValidatorSampleXMLDataGenerator data;
};

// One sample value of a simple type, a complex type with simple content, a declaration or a DTD
// attribute definition; text receives the placeholder of the settings when none could be made.
bool GenerateSampleValue(const QoXMLValidatorSampleXMLSettings& settings, const QoSymbol& component,
                         QoString& text);
