#pragma once

// The validator as the resolver of a resolving SAX2 parse: the document type declaration that the
// parse builds is loaded into an XML 1.0 validator, whose entity and character reference resolver
// then answers for the references of the content and the attribute values, and whose attribute
// declarations give the defaulted attributes.
//
// References in content are resolved without reports: an undeclared or unreadable entity stays
// unexpanded and the parse reports it as skipped. In attribute values the well-formedness rules of
// the resolver hold (no external entities, no "<"); a record raised there, or while loading the
// declarations, ends the parse as a QoXMLScannerError naming the record's clause and value; every
// record is kept for the caller.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/xmldata/src/QoXMLSAX2EntityResolver.h"

class QoXMLVal_XMLValidator_1_0;

class QoXMLValSAX2EntityResolver : public QoXMLSAX2EntityResolver
{
public:
    // The validator is not owned; its declarations are replaced by those of each parse.
    explicit QoXMLValSAX2EntityResolver(QoXMLVal_XMLValidator_1_0* validator) : validator(validator) {}

    intptr_t Prepare(QoXMLSAX2ResolverContext* context, QoXMLData* dtdDocument) override;
    bool ResolveGeneralEntity(std::u16string_view name, int32_t mode, std::u16string& out) override;
    bool ResolveCharRef(std::u16string_view reference, int32_t mode, std::u16string& out) override;
    bool ExpandAttributeValue(std::u16string_view value, int32_t mode, std::u16string& out) override;
    // Loads the internal subset and, with FlagExternalSubset, the external one.
    void LoadExternalSubset(QoXMLData* dtdDocument, uint32_t flags) override;
    // Schemas are not this resolver's: hints are ignored.
    void SchemaLocationHint(QoXMLData* attribute, QoXMLSAX2ResolverContext* context) override;
    void NoNamespaceSchemaLocationHint(QoXMLData* attribute, QoXMLSAX2ResolverContext* context) override;
    int32_t GetElementTypeCode(std::u16string_view qualifiedName) override;
    // The declared type of the attribute (0 when undeclared) and its default kind.
    void GetAttributeCodes(std::u16string_view elementName, std::u16string_view attributeName, int32_t& first,
                           int32_t& second) override;
    void GetDefaultedAttributes(std::u16string_view qualifiedName, std::vector<std::u16string>& names,
                                std::vector<std::u16string>& values,
                                const std::vector<std::u16string>& present) override;

    // The records raised while the parse ran.
    const std::vector<QoXMLValidatorException>& GetRecords() const { return records; }

private:
    [[noreturn]] void Fail(const QoXMLValidatorException& record, uint64_t line);
    // Runs a call of the validator; a record it raises ends the parse (Fail).
    template <class Call> void Guarded(Call call, uint64_t line)
    {
        try
        {
            call();
        }
        catch (const QoXMLValidatorException& record)
        {
            Fail(record, line);
        }
    }

    QoXMLVal_XMLValidator_1_0* validator;
    std::vector<QoXMLValidatorException> records;
};
