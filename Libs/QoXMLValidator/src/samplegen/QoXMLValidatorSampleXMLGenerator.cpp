#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleXMLGenerator.h"

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorImpl.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "resources/resource.h"

namespace
{
const char16_t* const GeneratorXMLNamespace = u"http://www.w3.org/XML/1998/namespace";
const char16_t* const GeneratorInstanceNamespace = u"http://www.w3.org/2001/XMLSchema-instance";
} // namespace

QoXMLValidatorSampleXMLSettings::QoXMLValidatorSampleXMLSettings()
{
    placeholderText.LoadString(IDS_SAMPLEGEN_VALID_TEXT_REQUIRED);
}

QoXMLValidatorSampleXMLGeneratorImpl::QoXMLValidatorSampleXMLGeneratorImpl(
    const QoXMLValidatorSampleXMLSettings& given)
    : noValue(u"x")
{
    // The copy last, once every member is ready; then the value generator learns its run.
    settings = given;
    data.SetOwner(this);
}

bool QoXMLValidatorSampleXMLGeneratorImpl::GenerateValue(const QoSymbol& component, QoString& text)
{
    QoSymbol simple;
    QoSymbol hint;
    if (AsSimpleType(component))
        simple = component;
    else if (QoXMLVal_ComplexTypeDefinitionImpl* complex = AsComplexType(component))
    {
        const QoXMLValidatorSampleXMLDataGenerator::HintEntry& hints = data.GetSampleValueHints(component);
        if (settings.useSampleValueHints &&
            (!hints.exampleValues.empty() || !hints.enumerationValues.empty()))
            hint = component;
        if (AsSimpleType(complex->contentType))
            simple = complex->contentType;
    }
    QoXMLVal_SimpleTypeDefinitionImpl* type = AsSimpleType(simple);
    if (type && QoXMLValidatorSampleXMLDataGenerator::IsQNameOrNotationType(type) && !settings.prefixMap)
    {
        // A prefixed value names its prefix after the grammar's declarations, as a document would.
        QoXMLValidatorNamespacePrefixMap& map = GetPrefixMap();
        map.AddNamespace(QoSymbol(GeneratorXMLNamespace), u"xml", true);
        if (QoXMLVal_SchemaComponentImpl* schema = type->GetSchema())
        {
            QoXMLData* root = schema->node;
            if (root && !root->IsElement())
                root = root->GetFirstChildElement();
            map.AddNamespaceDeclarations(root, false);
            map.AddNamespaceWithoutPrefix(schema->GetTargetNamespace());
        }
        map.AddNamespaceWithoutPrefix(QoSymbol(GeneratorInstanceNamespace));
        map.AssignPrefixes();
    }
    QoSymbol value;
    if (data.AssignSample(component, value, noValue, hint, false, false))
    {
        text = QoString(value.c_str() ? value.c_str() : u"");
        return true;
    }
    text = settings.placeholderText;
    return false;
}

bool GenerateSampleValue(const QoXMLValidatorSampleXMLSettings& settings, const QoSymbol& component,
                         QoString& text)
{
    QoXMLValidatorSampleXMLGeneratorImpl generator(settings);
    if (component.IsKindOf(QoXMLVal_XMLValidationComponentImpl::GetXMLValidationComponentClass()))
        generator.SetValidator(
            static_cast<QoXMLVal_XMLValidationComponentImpl*>(component.GetPointer())->validator);
    else if (component.IsKindOf(QoXMLVal_SchemaComponentImpl::GetSchemaComponentClass()))
        generator.SetValidator(static_cast<QoXMLVal_SchemaComponentImpl*>(component.GetPointer())->validator);
    return generator.GenerateValue(component, text);
}
