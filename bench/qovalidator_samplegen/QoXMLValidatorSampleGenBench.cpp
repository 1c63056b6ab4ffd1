// qovalidator_samplegen: sample documents made by the sample generator, in a process of its own, timed
// as a whole (grammar load included) by bench/samplegen_compare.sh: one document for each global
// element of a schema (against libxml-compile-perl's template(XML => ...)), or one large document from a
// DTD element type (against xmllint --valid --noout on that document).
//
// Usage:
//   qovalidator_samplegen gen-xsd FILE        writes the schema of 10,000 complex types
//   qovalidator_samplegen gen-dtd FILE        writes the DTD of 10,000 element types
//   qovalidator_samplegen gen-dtd-ids FILE    the same with a required ID attribute on every leaf
//   qovalidator_samplegen xsd OUT SCHEMA      a document (generate-all) per global element into OUT
//   qovalidator_samplegen dtd OUT DTD ROOT N  a document of ROOT with repeat count N into OUT
// Prints ms (from start to the last byte written), documents, bytes and peak_kb.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/BenchMeasure.h"
#include "bench/BenchSchema.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleXMLGenerator.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLValidatorSymbolSpace.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ContentQueries.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_elementdecl.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataWriteOptions.h"
#include "io/store/QoXMLFileStorage.h"

namespace
{
constexpr int kTypes = 10000;

// 10,000 complex types in chains of ten (each holds a string, an int, an attribute and, but for the
// last of its chain, an optional element of the next type) and a global element for each chain's
// first type: 1,000 documents of ten nested levels.
void GenerateSchema(const std::string& path)
{
    std::ofstream out(path);
    out << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:t='urn:bench' "
           "targetNamespace='urn:bench' elementFormDefault='qualified'>\n";
    for (int i = 0; i < kTypes; ++i)
    {
        out << "<xs:complexType name='c" << i << "'><xs:sequence><xs:element name='s' type='xs:string'/>"
            << "<xs:element name='n' type='xs:int' minOccurs='0' maxOccurs='2'/>";
        if (i % 10 != 9)
            out << "<xs:element name='next' type='t:c" << i + 1 << "' minOccurs='0'/>";
        out << "</xs:sequence><xs:attribute name='a" << i % 7 << "' type='xs:date' use='required'/>"
            << "</xs:complexType>\n";
    }
    for (int i = 0; i < kTypes; i += 10)
        out << "<xs:element name='e" << i << "' type='t:c" << i << "'/>\n";
    out << "</xs:schema>\n";
}

// 10,000 element types: the root r holds 100 groups, each any number of times, and each group 99
// leaves with text and three attributes (with ids, a fourth: a required ID).
void GenerateDTD(const std::string& path, bool ids)
{
    std::ofstream out(path);
    out << "<!ELEMENT r (";
    for (int g = 0; g < 100; ++g)
        out << (g ? ", " : "") << "g" << g << "*";
    out << ")>\n";
    for (int g = 0; g < 100; ++g)
    {
        out << "<!ELEMENT g" << g << " (";
        for (int l = 0; l < 99; ++l)
            out << (l ? ", " : "") << "l" << g * 99 + l;
        out << ")>\n<!ATTLIST g" << g << " n CDATA #REQUIRED>\n";
    }
    for (int l = 0; l < 9900; ++l)
        out << "<!ELEMENT l" << l << " (#PCDATA)>\n<!ATTLIST l" << l
            << " code NMTOKEN #IMPLIED kind (a|b|c) 'a' label CDATA #REQUIRED" << (ids ? " id ID #REQUIRED" : "")
            << ">\n";
}

// The element's text, UTF-8, appended to the file.
size_t WriteElement(QoXMLData* document, std::FILE* out)
{
    QoXMLData* element = document->GetFirstChildElement();
    if (!element)
        return 0;
    QoXMLDataWriteOptions options(0, u"", true, false, u"", nullptr, false, true, 0, true);
    QoString text;
    long long position = 0;
    element->WriteXML(text, position, 0, &options);
    const std::string bytes = text.ToUTF8String();
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fputc('\n', out);
    return bytes.size() + 1;
}

int RunSchema(const std::string& outPath, const std::string& schemaPath)
{
    const auto start = std::chrono::steady_clock::now();
    BenchSchemaSetup setup;
    QoXMLVal_SchemaValidator_1_0* validator = setup.validator;
    QoXMLData* document = setup.Load(schemaPath);
    QoSymbol schema;
    try
    {
        validator->LoadSchemaDocument(schema, document, 0x800 | 0x2000 | 0x4000);
    }
    catch (const QoXMLValidatorException& e)
    {
        std::fprintf(stderr, "the schema does not load: kind %d\n", static_cast<int>(e.kind));
        return 1;
    }
    std::FILE* out = std::fopen(outPath.c_str(), "wb");
    if (!out)
        return 1;
    QoXMLValidatorSampleXMLSettings settings;
    settings.optimization = 2;
    settings.schemaAssignment = 2;
    settings.targetKind = 1;
    size_t documents = 0, failed = 0, bytes = 0;
    auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
    QoSymbol::Iterator it(s->GetSpace(SymbolSpaceElements).NewIteratorImpl());
    for (it.First(); it.IsValid(); it.Next())
    {
        QoSymbol element = it.GetCurrent();
        if (!AsElementDeclaration(element) && element.GetPointer())
            element = element.GetPairSecond();
        if (!AsElementDeclaration(element))
            continue;
        QoXMLData* target = QoXMLData::CreateNodeOfKind(QoXMLDataKind::XMLDocument, nullptr);
        QoXMLValidatorSampleXMLMessageList lines;
        if (GenerateSampleXML(settings, element, target, &lines))
            ++documents;
        else
            ++failed;
        bytes += WriteElement(target, out);
        delete target;
    }
    std::fclose(out);
    std::printf("ms %.1f\ndocuments %zu\nfailed %zu\nbytes %zu\npeak_kb %ld\n", Milliseconds(start),
                documents, failed, bytes, PeakKilobytes());
    std::fflush(stdout);
    // The process ends here: freeing is not part of the measure.
    std::_Exit(0);
}

int RunDTD(const std::string& outPath, const std::string& dtdPath, const std::string& root, uint32_t repeat)
{
    const auto start = std::chrono::steady_clock::now();
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&storage, 52);
    const QoString location = QoString::FromUTF8(dtdPath);
    QoSymbol error;
    QoXMLData* node =
        facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindDTD, error, false, nullptr);
    if (!node)
    {
        std::fprintf(stderr, "the DTD does not load\n");
        return 1;
    }
    facade.Validate(node, false, false, false);
    const QoSymbol entity = facade.GetRootSymbolSpace()->FindEntity(facade.GetDocumentLocation(node));
    const QoXMLVal_entityImpl* impl = QoXMLVal_entity(entity).GetImpl();
    if (!impl || impl->doctype.IsNull())
    {
        std::fprintf(stderr, "the DTD declares nothing\n");
        return 1;
    }
    QoSymbol declaration;
    for (const QoSymbol& m : SymbolMembers(GetDTDDeclarations(impl->doctype, u"/elementdecl")))
        if (const QoXMLVal_elementdeclImpl* e = GetElementDecl(m))
            if (QoString(e->GetNameSymbol().c_str()).ToUTF8String() == root)
                declaration = m;
    if (declaration.IsNull())
    {
        std::fprintf(stderr, "no element type %s\n", root.c_str());
        return 1;
    }
    QoXMLValidatorSampleXMLSettings settings;
    settings.optimization = 2;
    settings.schemaAssignment = 2;
    settings.targetKind = 1;
    settings.repeatCount = repeat;
    settings.maxGeneratedElements = 10000000;
    settings.maxTrialVisits = 0;
    QoXMLData* target = QoXMLData::CreateNodeOfKind(QoXMLDataKind::XMLDocument, nullptr);
    QoXMLValidatorSampleXMLMessageList lines;
    const bool ok = GenerateSampleXML(settings, declaration, target, &lines);
    std::FILE* out = std::fopen(outPath.c_str(), "wb");
    if (!out)
        return 1;
    const std::string doctype = "<!DOCTYPE " + root + " SYSTEM \"" + dtdPath + "\">\n";
    std::fwrite(doctype.data(), 1, doctype.size(), out);
    const size_t bytes = doctype.size() + WriteElement(target, out);
    std::fclose(out);
    std::printf("ms %.1f\ndocuments %d\nbytes %zu\npeak_kb %ld\n", Milliseconds(start), ok ? 1 : 0, bytes,
                PeakKilobytes());
    std::fflush(stdout);
    std::_Exit(ok ? 0 : 1);
}
} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "gen-xsd" && argc == 3)
        return GenerateSchema(argv[2]), 0;
    if (command == "gen-dtd" && argc == 3)
        return GenerateDTD(argv[2], false), 0;
    if (command == "gen-dtd-ids" && argc == 3)
        return GenerateDTD(argv[2], true), 0;
    if (command == "xsd" && argc == 4)
        return RunSchema(argv[2], argv[3]);
    if (command == "dtd" && argc == 6)
        return RunDTD(argv[2], argv[3], argv[4], static_cast<uint32_t>(std::strtoul(argv[5], nullptr, 10)));
    std::fprintf(stderr, "usage: qovalidator_samplegen gen-xsd FILE | gen-dtd FILE | gen-dtd-ids FILE | "
                         "xsd OUT SCHEMA | "
                         "dtd OUT DTD ROOT REPEAT\n");
    return 2;
}
