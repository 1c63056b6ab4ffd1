// qoschema_load: one schema document loaded, with every component resolved, checked and completed, in
// our components or through libxml2's xmlSchemaParse, one side per process so that each side's peak
// memory is its own; bench/schema_load_compare.sh runs both beside python3-xmlschema.
//
// The generated schema: a head with 10,000 members, 20,000 global elements in all, 20,000 attribute
// groups in chains of ten and 20,000 named groups in chains of ten, each group holding local
// declarations and a member, but every hundredth chain no member and the head at its end; "plain"
// leaves the head out of the groups (libxml2 expands a head where it stands, which takes it past any limit).
//
// Usage: qoschema_load gen FILE [plain] | ours FILE | libxml2 FILE
// Prints load_ms and peak_kb.

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/BenchMeasure.h"
#include "bench/BenchSchema.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/store/QoXMLFileStorage.h"

namespace
{
constexpr int kMembers = 10000;
constexpr int kElements = 20000;
constexpr int kGroups = 20000;

void Generate(const std::string& path, bool headInGroups)
{
    std::ofstream out(path);
    out << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:t='urn:bench' "
           "targetNamespace='urn:bench' elementFormDefault='qualified'>\n"
           "<xs:complexType name='base'><xs:sequence><xs:element name='id' type='xs:ID' minOccurs='0'/>"
           "</xs:sequence><xs:attribute name='lang' type='xs:language'/></xs:complexType>\n"
           "<xs:element name='h' type='t:base'/>\n";
    for (int i = 0; i < kMembers; ++i)
        out << "<xs:element name='m" << i << "' type='t:base' substitutionGroup='t:h'/>\n";
    // The other global elements: each has an anonymous type over a named group and an attribute group.
    for (int i = kMembers; i < kElements - 1; ++i)
        out << "<xs:element name='e" << i << "'><xs:complexType><xs:sequence><xs:group ref='t:g"
            << i % kGroups << "'/></xs:sequence><xs:attributeGroup ref='t:a" << i % kGroups
            << "'/></xs:complexType></xs:element>\n";
    for (int i = 0; i < kGroups; ++i)
    {
        out << "<xs:attributeGroup name='a" << i << "'><xs:attribute name='p" << i % 10
            << "' type='xs:string'/>";
        if (i % 10 != 9)
            out << "<xs:attributeGroup ref='t:a" << i + 1 << "'/>";
        out << "</xs:attributeGroup>\n";
        // Names differ along a chain, and the head stands only at the end of a chain that holds no
        // member of it (a member before it would compete with the head for that member's name): the
        // content models stay deterministic for every peer.
        const bool headChain = headInGroups && i % 1000 >= 990;
        const bool head = headChain && i % 10 == 9;
        out << "<xs:group name='g" << i << "'><xs:sequence><xs:element name='x" << i % 50
            << "' type='xs:int' minOccurs='0'/>";
        if (!headChain)
            out << "<xs:element ref='t:m" << i % kMembers << "' minOccurs='0' maxOccurs='3'/>";
        out << "<xs:choice minOccurs='0'><xs:element name='y" << i % 10 << "' type='xs:string'/>";
        if (head)
            out << "<xs:element ref='t:h'/>";
        if (i % 10 != 9)
            out << "<xs:group ref='t:g" << i + 1 << "'/>";
        out << "</xs:choice></xs:sequence></xs:group>\n";
    }
    out << "</xs:schema>\n";
}

int RunOurs(const std::string& path)
{
    BenchSchemaSetup setup;
    QoXMLVal_SchemaValidator_1_0* validator = setup.validator;

    // Like libxml2's side, the time covers reading the document as well as building the components.
    const auto start = std::chrono::steady_clock::now();
    QoXMLData* document = setup.Load(path);
    QoSymbol schema;
    int status = 0;
    try
    {
        validator->LoadSchemaDocument(schema, document, 0x800 | 0x2000 | 0x4000);
    }
    catch (const QoXMLValidatorException& e)
    {
        std::fprintf(stderr, "the schema does not load: kind %d\n", static_cast<int>(e.kind));
        status = 1;
    }
    std::printf("load_ms %.1f\npeak_kb %ld\n", Milliseconds(start), PeakKilobytes());
    std::fflush(stdout);
    // The process ends here: freeing is not part of the measure.
    std::_Exit(status);
}

void Quiet(void*, const char*, ...) {}

int RunLibxml2(const std::string& path)
{
    xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
    xmlSetGenericErrorFunc(nullptr, Quiet);
    const auto start = std::chrono::steady_clock::now();
    xmlSchemaParserCtxtPtr context = xmlSchemaNewParserCtxt(path.c_str());
    xmlSchemaPtr schema = xmlSchemaParse(context);
    const double ms = Milliseconds(start);
    if (!schema)
        std::fprintf(stderr, "libxml2 refuses the schema\n");
    std::printf("load_ms %.1f\npeak_kb %ld\n", ms, PeakKilobytes());
    std::fflush(stdout);
    std::_Exit(schema ? 0 : 1);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && !(argc == 4 && std::strcmp(argv[1], "gen") == 0 && std::strcmp(argv[3], "plain") == 0))
    {
        std::fprintf(stderr, "usage: %s gen FILE [plain] | ours FILE | libxml2 FILE\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "gen")
    {
        Generate(argv[2], argc == 3);
        return 0;
    }
    if (mode == "ours")
        return RunOurs(argv[2]);
    if (mode == "libxml2")
        return RunLibxml2(argv[2]);
    std::fprintf(stderr, "unknown mode %s\n", argv[1]);
    return 2;
}
