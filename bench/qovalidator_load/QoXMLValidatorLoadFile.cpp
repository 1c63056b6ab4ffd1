// qovalidator_load: loads one XML document through the validator facade and validates it with DTD
// processing (entities expanded, the information set built), then exits. Timed as a whole process
// by bench/entity_compare.sh against xmllint --noent and DOMCount on the same file. With --valid the
// document is checked against its DTD (validity on; system catalogs used to find the DTD), timed by
// bench/docbook_compare.sh against xmllint --valid and DOMCount -v=always.
//
// With --schema the document is validated against the XML Schemas its xsi hints name (schemas loaded,
// every element assessed, identity constraints checked), timed by bench/identity_compare.sh against
// xmllint --noout --schema and SAX2Count -v=always -f.
//
// With --xinclude the document is read with its inclusions (the information set built, every
// xi:include resolved, XML or text), timed by bench/xinclude_compare.sh against xmllint --xinclude.
//
// Usage: qovalidator_load [--valid | --schema | --xinclude] FILE
// Exit status 1 when loading or validation fails, 2 on wrong use.

#include <cstdio>
#include <cstring>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValSchemaHints.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValStartup.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/infoset/QoXMLValXInclude.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "io/store/QoXMLCatalog.h"
#include "io/store/QoXMLFileStorage.h"

int main(int argc, char** argv)
{
    const bool valid = argc == 3 && std::strcmp(argv[1], "--valid") == 0;
    const bool schema = argc == 3 && std::strcmp(argv[1], "--schema") == 0;
    const bool xinclude = argc == 3 && std::strcmp(argv[1], "--xinclude") == 0;
    if (argc != 2 && !valid && !schema && !xinclude)
    {
        std::fprintf(stderr, "usage: qovalidator_load [--valid | --schema | --xinclude] FILE\n");
        return 2;
    }
    const char* file = argv[argc - 1];
    if (schema)
    {
        QoXMLValStartup::Start();
        QoXMLVal_EntityPool::Instance()->SetValidatorFactory(MakeXMLSchemaValidator);
    }
    QoXMLCatalog catalog{nullptr, true};
    QoXMLFileStorage storage(valid ? &catalog : nullptr, nullptr, nullptr,
                             &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&storage, 52);
    const QoString location = QoString::FromUTF8(file);
    QoSymbol error;
    QoXMLData* node = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument, error,
                                          false, nullptr);
    if (node == nullptr)
    {
        std::fprintf(stderr, "%s: %s\n", file,
                     error.c_str() ? QoString(error.c_str()).ToUTF8String().c_str() : "");
        return 1;
    }
    if (xinclude)
    {
        const QoInfoset_InformationItem document = QoXIncludeResolveDocument(facade, node);
        const QoXMLValidatorException* record = facade.GetCurrentException();
        if (document.IsNull() || (record != nullptr && record->kind != 0))
        {
            std::fprintf(stderr, "%s: inclusions fail: record of kind %d\n", file,
                         record != nullptr ? static_cast<int>(record->kind) : 0);
            return 1;
        }
        return 0;
    }
    if (valid)
    {
        using V = QoXMLVal_XMLValidator_1_0;
        V validator(&facade, QoSymbol());
        try
        {
            validator.ValidateNode(node, V::FlagDTD | V::FlagInstance | V::FlagValidity);
        }
        catch (const QoXMLValidatorException& record)
        {
            std::fprintf(stderr, "%s: record of kind %d %s\n", file, static_cast<int>(record.kind),
                         record.clause ? QoString(record.clause).ToUTF8String().c_str() : "");
            return 1;
        }
        return 0;
    }
    // Loading built the plain information set; the schema run makes its own.
    if (schema && node->GetStore())
        node->GetStore()->SetInfosetBuilt(false);
    facade.Validate(node, false, schema, false);
    if (const QoXMLValidatorException* record = facade.GetCurrentException(); record && record->kind != 0)
    {
        std::fprintf(stderr, "%s: record of kind %d %s\n", file, static_cast<int>(record->kind),
                     record->clause ? QoString(record->clause).ToUTF8String().c_str() : "");
        return 1;
    }
    return 0;
}
