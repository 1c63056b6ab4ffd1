#pragma once

// What a resolving SAX2 parse asks of the validator: replacement texts of references, defaulted
// attributes, the external DTD subset, schema-location hints and the type codes of elements and
// attributes. The validator implements it; the data tree only calls it, so that it need not know
// the validator. Modes: 2 in content, 3 inside an attribute value.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QoXMLData;

// What the caller of a resolving parse hands through to the resolver (a validation run's state).
class QoXMLSAX2ResolverContext
{
public:
    virtual ~QoXMLSAX2ResolverContext() = default;
};

class QoXMLSAX2EntityResolver
{
public:
    enum : int32_t
    {
        ModeContent = 2,
        ModeAttributeValue = 3,
    };
    // The flag of LoadExternalSubset: the document type's external subset.
    static constexpr uint32_t FlagExternalSubset = 0x200000;

    virtual ~QoXMLSAX2EntityResolver() = default;

    // Called once before the scan with the document the document type declaration is built into;
    // the answer is kept for the run.
    virtual intptr_t Prepare(QoXMLSAX2ResolverContext* context, QoXMLData* dtdDocument) = 0;
    // The replacement text of a general entity (name without "&" and ";"); false leaves it unexpanded.
    virtual bool ResolveGeneralEntity(std::u16string_view name, int32_t mode, std::u16string& out) = 0;
    // The character of a reference written with "&#" and ";".
    virtual bool ResolveCharRef(std::u16string_view reference, int32_t mode, std::u16string& out) = 0;
    // The value of an attribute (as written, with its quotes) that holds references.
    virtual bool ExpandAttributeValue(std::u16string_view value, int32_t mode, std::u16string& out) = 0;
    virtual void LoadExternalSubset(QoXMLData* dtdDocument, uint32_t flags) = 0;
    // An attribute node holding the value of xsi:schemaLocation or xsi:noNamespaceSchemaLocation.
    virtual void SchemaLocationHint(QoXMLData* attribute, QoXMLSAX2ResolverContext* context) = 0;
    virtual void NoNamespaceSchemaLocationHint(QoXMLData* attribute, QoXMLSAX2ResolverContext* context) = 0;
    virtual int32_t GetElementTypeCode(std::u16string_view qualifiedName) = 0;
    virtual void GetAttributeCodes(std::u16string_view elementName, std::u16string_view attributeName,
                                   int32_t& first, int32_t& second) = 0;
    // Attributes the declarations default for an element, given the names already present.
    virtual void GetDefaultedAttributes(std::u16string_view qualifiedName, std::vector<std::u16string>& names,
                                        std::vector<std::u16string>& values,
                                        const std::vector<std::u16string>& present) = 0;
};
