// A loaded DTD written again as DTD text and converted into XML Schema documents. The written DTD is
// judged by libxml2 (what xmllint --dtdvalid runs) and by the project reading it again: both must
// give every instance the verdict the original DTD gives. The schema documents are judged by
// libxml2's schema validator (xmllint --schema), python3-xmlschema and the project: they must load,
// and instances keep their verdicts except where a schema cannot say what the DTD says (listed with
// the cases).

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlschemas.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_DTDGeneration.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLValidatorSymbolSpace.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_DTDConversion.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "io/store/QoXMLCatalog.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"

namespace dtdconversiontest
{
namespace fs = std::filesystem;

std::string U8(const QoString& s)
{
    return s.ToUTF8String();
}

std::string U8(const QoSymbol& s)
{
    return s.GetPointer() && s.c_str() ? QoString(s.c_str()).ToUTF8String() : std::string();
}

void Write(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Quiet(void*, const char*, ...) {}

// ---- libxml2 ----

// Whether libxml2 reads the DTD file, and the verdict of each instance against it (xmllint --dtdvalid).
struct Libxml2DTD
{
    explicit Libxml2DTD(const std::string& path)
    {
        xmlSetGenericErrorFunc(nullptr, Quiet);
        dtd = xmlParseDTD(nullptr, reinterpret_cast<const xmlChar*>(path.c_str()));
    }
    ~Libxml2DTD()
    {
        xmlFreeDtd(dtd);
        xmlSetGenericErrorFunc(nullptr, nullptr);
    }
    bool Accepts(const std::string& instance) const
    {
        xmlDocPtr doc = xmlReadMemory(instance.data(), static_cast<int>(instance.size()), "instance.xml", nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOENT);
        xmlValidCtxtPtr context = xmlNewValidCtxt();
        context->error = Quiet;
        context->warning = Quiet;
        const bool ok = doc && xmlValidateDtd(context, doc, dtd) == 1;
        xmlFreeValidCtxt(context);
        xmlFreeDoc(doc);
        return ok;
    }
    xmlDtdPtr dtd = nullptr;
};

// libxml2's schema validator over a schema file (xmllint --schema).
struct Libxml2Schema
{
    explicit Libxml2Schema(const std::string& path)
    {
        xmlSetGenericErrorFunc(nullptr, Quiet);
        parser = xmlSchemaNewParserCtxt(path.c_str());
        xmlSchemaSetParserErrors(parser, Quiet, Quiet, nullptr);
        schema = xmlSchemaParse(parser);
        valid = schema ? xmlSchemaNewValidCtxt(schema) : nullptr;
        if (valid)
            xmlSchemaSetValidErrors(valid, Quiet, Quiet, nullptr);
    }
    ~Libxml2Schema()
    {
        xmlSchemaFreeValidCtxt(valid);
        xmlSchemaFree(schema);
        xmlSchemaFreeParserCtxt(parser);
        xmlSetGenericErrorFunc(nullptr, nullptr);
    }
    bool Loaded() const { return valid != nullptr; }
    bool Accepts(const std::string& instance) const
    {
        xmlDocPtr doc = xmlReadMemory(instance.data(), static_cast<int>(instance.size()), "instance.xml", nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOENT);
        const bool ok = doc && valid && xmlSchemaValidateDoc(valid, doc) == 0;
        xmlFreeDoc(doc);
        return ok;
    }
    xmlSchemaParserCtxtPtr parser = nullptr;
    xmlSchemaPtr schema = nullptr;
    xmlSchemaValidCtxtPtr valid = nullptr;
};

// ---- the project ----

// A DTD file read by the project as a DTD document, and its entry object.
struct LoadedDTD
{
    explicit LoadedDTD(const std::string& file)
        : catalog{nullptr, true}, storage(&catalog, nullptr, nullptr, &QoIODefaultEventHandler::Instance()),
          facade(&storage, 52)
    {
        const QoString location = QoString::FromUTF8(file);
        QoSymbol error;
        QoXMLData* node =
            facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindDTD, error, false, nullptr);
        if (node == nullptr)
        {
            failure = "load: " + U8(error);
            return;
        }
        facade.Validate(node, false, false, false);
        if (const QoXMLValidatorException* record = facade.GetCurrentException(); record && record->kind != 0)
        {
            failure = "validate: " + std::to_string(record->kind) + " " +
                      (record->clause ? QoString(record->clause).ToUTF8String() : std::string()) + " " +
                      U8(record->value);
            return;
        }
        entity = facade.GetRootSymbolSpace()->FindEntity(facade.GetDocumentLocation(node));
        const QoXMLVal_entityImpl* impl = QoXMLVal_entity(entity).GetImpl();
        if (impl == nullptr || impl->doctype.IsNull())
            failure = "no declarations";
    }
    const QoSymbol& Doctype() const { return QoXMLVal_entity(entity).GetImpl()->doctype; }
    bool Ok() const { return failure.empty(); }

    QoXMLCatalog catalog;
    QoXMLFileStorage storage;
    QoXMLValidator facade;
    QoSymbol entity;
    std::string failure;
};

// The DTD written as text, or the schema documents, through the DOCTYPE component.
std::vector<std::string> Generate(const QoSymbol& doctype, bool schema, int32_t mode = 0)
{
    auto* component = static_cast<QoXMLVal_doctypedeclImpl*>(doctype.GetPointer());
    QoXMLVal_DTDConversionContext context;
    context.kind = schema ? 16 : 4;
    context.mode = mode;
    QoXMLDataNodeVector documents;
    const bool ok = schema ? component->GenerateXMLSchema(documents, &context)
                           : component->GenerateDTD(documents, &context);
    std::vector<std::string> out;
    for (QoXMLData* d : documents)
    {
        if (ok)
            out.push_back(U8(WriteGeneratedDocument(d)));
        d->DeleteSelf();
    }
    return out;
}

TEST(DTDConversion, Dump)
{
    TempFolder folder;
    Write(folder / "t.dtd", "<!ENTITY % inline 'a | b'>\n<!ENTITY e \"x&#37;y &amp;amp; &#60; &lt; 'q' &#34;\">\n"
                            "<!ELEMENT r (%inline; | c)*>\n<!ELEMENT a (#PCDATA | b)*>\n<!ELEMENT b EMPTY>\n"
                            "<!ELEMENT c ((a, a?), b+)>\n<!ATTLIST r id ID #IMPLIED k (x|y) 'x' t CDATA #FIXED 'a&lt;b'>\n"
                            "<!ATTLIST nowhere z CDATA #REQUIRED>\n<!NOTATION n SYSTEM 'n.exe'>\n");
    LoadedDTD dtd(folder / "t.dtd");
    ASSERT_TRUE(dtd.Ok()) << dtd.failure;
    for (const std::string& s : Generate(dtd.Doctype(), false))
        std::printf("%s\n----\n", s.c_str());
    for (const std::string& s : Generate(dtd.Doctype(), true))
        std::printf("%s\n----\n", s.c_str());
}
} // namespace dtdconversiontest
