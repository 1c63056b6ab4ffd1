// qoschema_values: a generated schema document of 10,000 simple types (200 enumerations of 1,000
// values, then decimal ranges, patterns, lists of the ranges and unions of a pattern and a range)
// loaded, then a million values validated against those types; in our components or in libxml2
// (xmlSchemaParse, then the same values as a parsed instance through xmlSchemaValidateDoc, the parse
// of the instance not counted). One side per process, so that each side's peak memory is its own;
// bench/schema_compare.sh runs both and prints the ratios.
//
// Usage: qoschema_values gen DIR | ours DIR | libxml2 DIR
// Prints load_ms, validate_ms, invalid (values refused), peak_load_kb and peak_kb.

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchMeasure.h"
#include "bench/BenchSchema.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/store/QoXMLFileStorage.h"

namespace
{
constexpr int kTypes = 10000;
constexpr int kEnumerations = 200;
constexpr int kEnumerationValues = 1000;
constexpr int kValues = 1000000;

enum Kind
{
    Range,
    Pattern,
    List,
    Union,
    Enumeration,
};

Kind KindOf(int type)
{
    return type < kEnumerations ? Enumeration : static_cast<Kind>(type % 4);
}

std::string RangeValue(int type, int n, bool valid)
{
    // minInclusive -type, maxExclusive type*10+100, two fraction digits; a valid one lies within
    // with its fraction
    const int span = type * 11 + 100;
    const int whole = valid ? n % (span - 1) - type + 1 : type * 10 + 100 + n % 7;
    return std::to_string(whole) + (n % 3 ? ".25" : "");
}

// Whether the n-th value is meant to be refused: with QO_BENCH_REFUSED set, one row of types in
// ten, enumerations aside (libxml2 spells out the whole enumeration in such a message). By default
// every value is valid: libxml2's message raising grows with the instance (a million messages take
// it hours), which would time its messages rather than its validation.
bool Refused(int n)
{
    static const bool withRefused = std::getenv("QO_BENCH_REFUSED") != nullptr;
    return withRefused && (n / kTypes) % 10 == 7 && KindOf(n % kTypes) != Enumeration;
}

// The n-th value for the type.
std::string ValueOf(int type, int n)
{
    const bool valid = !Refused(n);
    switch (KindOf(type))
    {
    case Enumeration:
    {
        std::string value = "v";
        value += std::to_string(type);
        value += '_';
        value += valid ? std::to_string(n % kEnumerationValues) : "x";
        return value;
    }
    case Range:
        return RangeValue(type, n, valid);
    case Pattern:
    {
        std::string value = "P";
        value += std::to_string(type);
        value += valid ? "-AB" : "-ab";
        value += std::to_string(100 + n % 900);
        value += n % 2 ? ".tail" : "";
        return value;
    }
    case List:
        return RangeValue(type - 2, n, true) + " " + RangeValue(type - 2, n + 1, valid) + " " +
               RangeValue(type - 2, n + 2, true);
    case Union:
        if (!valid)
            return "zz" + std::to_string(n);
        return n % 2 ? ValueOf(type - 2, n - n % 10) : RangeValue(type - 3, n, true);
    }
    return "";
}

void Generate(const std::string& dir)
{
    std::ofstream types(dir + "/types.xsd");
    types << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:t='urn:bench' "
             "targetNamespace='urn:bench' elementFormDefault='qualified'>\n";
    for (int i = 0; i < kTypes; ++i)
    {
        types << "<xs:simpleType name='t" << i << "'>";
        switch (KindOf(i))
        {
        case Enumeration:
            types << "<xs:restriction base='xs:token'>";
            for (int k = 0; k < kEnumerationValues; ++k)
                types << "<xs:enumeration value='v" << i << "_" << k << "'/>";
            types << "</xs:restriction>";
            break;
        case Range:
            types << "<xs:restriction base='xs:decimal'><xs:minInclusive value='" << -i
                  << "'/><xs:maxExclusive value='" << i * 10 + 100
                  << "'/><xs:fractionDigits value='2'/></xs:restriction>";
            break;
        case Pattern:
            types << "<xs:restriction base='xs:string'><xs:pattern value='P" << i
                  << "-[A-Z]{2}[0-9]{3}(\\.[a-z]{1,8})?'/></xs:restriction>";
            break;
        case List:
            types << "<xs:list itemType='t:t" << i - 2 << "'/>";
            break;
        case Union:
            types << "<xs:union memberTypes='t:t" << i - 2 << " t:t" << i - 3 << "'/>";
            break;
        }
        types << "</xs:simpleType>\n";
    }
    types << "</xs:schema>\n";

    // libxml2 validates values as elements: one global element per type, under a root that takes any
    // of them.
    std::ofstream elements(dir + "/elements.xsd");
    elements << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:t='urn:bench' "
                "targetNamespace='urn:bench' elementFormDefault='qualified'>\n"
                "<xs:include schemaLocation='types.xsd'/>\n"
                "<xs:element name='r'><xs:complexType><xs:sequence><xs:any namespace='##targetNamespace' "
                "processContents='strict' minOccurs='0' maxOccurs='unbounded'/></xs:sequence>"
                "</xs:complexType></xs:element>\n";
    for (int i = 0; i < kTypes; ++i)
        elements << "<xs:element name='e" << i << "' type='t:t" << i << "'/>\n";
    elements << "</xs:schema>\n";

    // One line: past line 65,535 libxml2 finds an element's line for each message by walking back
    // through its siblings, which would time its messages.
    std::ofstream instance(dir + "/values.xml");
    instance << "<r xmlns='urn:bench'>\n";
    for (int n = 0; n < kValues; ++n)
        instance << "<e" << n % kTypes << ">" << ValueOf(n % kTypes, n) << "</e" << n % kTypes << ">";
    instance << "</r>\n";
}

int RunOurs(const std::string& dir)
{
    BenchSchemaSetup setup;
    QoXMLValidator& facade = setup.facade;
    QoXMLVal_SchemaValidator_1_0* validator = setup.validator;

    const auto loadStart = std::chrono::steady_clock::now();
    QoXMLData* document = setup.Load(dir + "/types.xsd");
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
    const double loadMs = Milliseconds(loadStart);
    const long peakLoad = PeakKilobytes();

    auto* impl = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
    std::vector<QoXMLVal_SimpleTypeDefinitionImpl*> types;
    for (int i = 0; i < kTypes; ++i)
    {
        std::string name = "t";
        name += std::to_string(i);
        types.push_back(AsSimpleType(impl->Find(SymbolSpaceTypes, QoString::FromUTF8(name.c_str()).c_str())));
    }
    // The texts as the information set would hand them over, made before the clock starts.
    std::vector<QoSymbol> values;
    values.reserve(kValues);
    for (int n = 0; n < kValues; ++n)
        values.emplace_back(QoString::FromUTF8(ValueOf(n % kTypes, n).c_str()).c_str());

    const auto validateStart = std::chrono::steady_clock::now();
    long invalid = 0;
    for (int n = 0; n < kValues; ++n)
    {
        if (!types[n % kTypes]->ValidateSimpleValue(values[n], true, nullptr))
            ++invalid;
        facade.GetPendingRecords().clear();
    }
    const double validateMs = Milliseconds(validateStart);
    if (std::getenv("QO_BENCH_KINDS"))
    {
        // Per kind, valid and refused values apart: where the time goes.
        static const char* const names[] = {"range", "pattern", "list", "union", "enumeration"};
        for (int kind = Range; kind <= Enumeration; ++kind)
            for (const bool wantValid : {true, false})
            {
                long count = 0;
                const auto start = std::chrono::steady_clock::now();
                for (int n = 0; n < kValues; ++n)
                    if (KindOf(n % kTypes) == kind && !Refused(n) == wantValid)
                    {
                        types[n % kTypes]->ValidateSimpleValue(values[n], true, nullptr);
                        facade.GetPendingRecords().clear();
                        ++count;
                    }
                std::fprintf(stderr, "%s %s: %ld values, %.2f us each\n", names[kind],
                             wantValid ? "valid" : "refused", count,
                             count ? Milliseconds(start) * 1000 / count : 0.0);
            }
    }
    std::printf("load_ms %.1f\nvalidate_ms %.1f\ninvalid %ld\npeak_load_kb %ld\npeak_kb %ld\n", loadMs,
                validateMs, invalid, peakLoad, PeakKilobytes());
    validator->Reset();
    validator->SetOwner(nullptr);
    validator->ReleaseRef();
    return 0;
}

// The elements refused: a value may raise more than one message.
std::set<const void*> refusedNodes;
void CountError(void*, xmlErrorPtr error)
{
    if (error)
        refusedNodes.insert(error->node);
}

int RunLibxml2(const std::string& dir)
{
    xmlSetStructuredErrorFunc(nullptr, CountError);
    const auto loadStart = std::chrono::steady_clock::now();
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt((dir + "/types.xsd").c_str());
    xmlSchemaSetParserStructuredErrors(parser, CountError, nullptr);
    xmlSchemaPtr types = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    const double loadMs = Milliseconds(loadStart);
    const long peakLoad = PeakKilobytes();
    if (!types)
    {
        std::fprintf(stderr, "libxml2 refuses the schema\n");
        return 1;
    }
    xmlSchemaFree(types);

    // Not timed: the schema with the elements, and the instance's parse.
    parser = xmlSchemaNewParserCtxt((dir + "/elements.xsd").c_str());
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    xmlDocPtr doc = xmlReadFile((dir + "/values.xml").c_str(), nullptr, XML_PARSE_HUGE);
    if (!schema || !doc)
    {
        std::fprintf(stderr, "libxml2 does not read the element schema or the instance\n");
        return 1;
    }
    refusedNodes.clear();
    xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(context, CountError, nullptr);
    const auto validateStart = std::chrono::steady_clock::now();
    xmlSchemaValidateDoc(context, doc);
    const double validateMs = Milliseconds(validateStart);
    std::printf("load_ms %.1f\nvalidate_ms %.1f\ninvalid %zu\npeak_load_kb %ld\npeak_kb %ld\n", loadMs,
                validateMs, refusedNodes.size(), peakLoad, PeakKilobytes());
    xmlSchemaFreeValidCtxt(context);
    xmlFreeDoc(doc);
    xmlSchemaFree(schema);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: qoschema_values gen|ours|libxml2 DIR\n");
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "gen")
        return Generate(argv[2]), 0;
    if (mode == "ours")
        return RunOurs(argv[2]);
    if (mode == "libxml2")
        return RunLibxml2(argv[2]);
    std::fprintf(stderr, "usage: qoschema_values gen|ours|libxml2 DIR\n");
    return 2;
}
