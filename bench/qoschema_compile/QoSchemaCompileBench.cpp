// qoschema_compile: one schema document loaded and compiled in a process of its own (the built-in
// schema read, every component resolved and checked, every complex type's content automaton built
// with its attribution checks), so that bench/schema_compile_compare.sh can time the whole process
// beside xmllint --schema and DOMCount on a one-element instance naming the same schema.
//
// It also writes the generated schemas:
//   choices  40 types, each a repeated choice of 250 local elements, and a root whose content is a
//            repeated choice of references to 2,000 global elements;
//   counted  1,000 types of counted particles: elements, choices and sequences with bounds up to 50,
//            nested two deep;
//   chain    an extension chain of 1,000 types (or STEPS), each step adding an optional element and
//            an optional attribute; the root's type is the last one.
// Every generated model is deterministic, and an empty root element is valid against each.
//
// Usage: qoschema_compile gen choices|counted|chain FILE [STEPS] | ours FILE
// "ours" prints load_ms (the schema document alone) and exits 0 when the schema loads, 1 when not.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/BenchSchema.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/store/QoXMLFileStorage.h"

namespace
{
const char* const kHead = "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:t='urn:bench' "
                          "targetNamespace='urn:bench' elementFormDefault='qualified'>\n";

void GenerateChoices(std::ofstream& out)
{
    constexpr int kGlobals = 2000, kTypes = 40, kChoice = 250;
    out << "<xs:element name='root'><xs:complexType><xs:choice minOccurs='0' maxOccurs='unbounded'>";
    for (int i = 0; i < kGlobals; ++i)
        out << "<xs:element ref='t:g" << i << "'/>";
    out << "</xs:choice></xs:complexType></xs:element>\n";
    for (int i = 0; i < kGlobals; ++i)
        out << "<xs:element name='g" << i << "' type='t:c" << i % kTypes << "'/>\n";
    for (int i = 0; i < kTypes; ++i)
    {
        out << "<xs:complexType name='c" << i
            << "'><xs:sequence><xs:element name='first' type='xs:string' "
               "minOccurs='0'/><xs:choice minOccurs='0' maxOccurs='unbounded'>";
        for (int j = 0; j < kChoice; ++j)
            out << "<xs:element name='e" << j << "' type='xs:string'/>";
        out << "</xs:choice></xs:sequence><xs:attribute name='n' type='xs:int'/></xs:complexType>\n";
    }
}

void GenerateCounted(std::ofstream& out)
{
    constexpr int kTypes = 1000;
    out << "<xs:element name='root'><xs:complexType><xs:sequence>";
    for (int i = 0; i < kTypes; i += 100)
        out << "<xs:element name='r" << i << "' type='t:k" << i << "' minOccurs='0' maxOccurs='7'/>";
    out << "</xs:sequence></xs:complexType></xs:element>\n";
    for (int i = 0; i < kTypes; ++i)
    {
        const int n = 2 + i % 49; // bounds from 2 to 50
        out << "<xs:complexType name='k" << i << "'><xs:sequence minOccurs='0'>"
            << "<xs:element name='a' type='xs:string' minOccurs='1' maxOccurs='" << n << "'/>"
            << "<xs:choice minOccurs='0' maxOccurs='" << n / 2 + 1 << "'>"
            << "<xs:element name='b' type='xs:int'/>"
            << "<xs:sequence minOccurs='2' maxOccurs='4'><xs:element name='c' type='xs:string'/>"
            << "<xs:element name='d' type='xs:string' minOccurs='0' maxOccurs='3'/></xs:sequence>"
            << "</xs:choice>"
            << "<xs:sequence minOccurs='0' maxOccurs='" << n << "'><xs:element name='e' type='xs:string'/>"
            << "<xs:element name='f' type='xs:string' minOccurs='0' maxOccurs='5'/></xs:sequence>"
            << "<xs:element name='g' type='xs:string' minOccurs='0' maxOccurs='unbounded'/>"
            << "</xs:sequence></xs:complexType>\n";
    }
}

void GenerateChain(std::ofstream& out, int steps)
{
    out << "<xs:element name='root' type='t:x" << steps - 1 << "'/>\n"
        << "<xs:complexType name='x0'><xs:sequence><xs:element name='p0' type='xs:string' minOccurs='0'/>"
           "</xs:sequence><xs:attribute name='a0' type='xs:string'/></xs:complexType>\n";
    for (int i = 1; i < steps; ++i)
        out << "<xs:complexType name='x" << i << "'><xs:complexContent><xs:extension base='t:x" << i - 1
            << "'><xs:sequence><xs:element name='p" << i
            << "' type='xs:string' minOccurs='0'/></xs:sequence><xs:attribute name='a" << i
            << "' type='xs:string'/></xs:extension></xs:complexContent></xs:complexType>\n";
}

bool Generate(const std::string& kind, const std::string& path, int steps)
{
    std::ofstream out(path);
    out << kHead;
    if (kind == "choices")
        GenerateChoices(out);
    else if (kind == "counted")
        GenerateCounted(out);
    else if (kind == "chain")
        GenerateChain(out, steps);
    else
        return false;
    out << "</xs:schema>\n";
    return static_cast<bool>(out);
}

int RunOurs(const std::string& path)
{
    BenchSchemaSetup setup;
    QoXMLVal_SchemaValidator_1_0* validator = setup.validator;

    const auto start = std::chrono::steady_clock::now();
    QoXMLData* document = setup.Load(path);
    int status = 0;
    if (!document)
    {
        std::fprintf(stderr, "%s does not load\n", path.c_str());
        status = 1;
    }
    else
    {
        QoSymbol schema;
        try
        {
            // As the editor loads a schema document: validated against the schema for schemas, then
            // marks, checks and completion; every content automaton is built.
            validator->LoadSchemaDocument(schema, document, 0x400 | 0x800 | 0x2000 | 0x4000);
        }
        catch (const QoXMLValidatorException& e)
        {
            std::fprintf(stderr, "the schema does not load: kind %d %s %s\n", static_cast<int>(e.kind),
                         e.clause ? QoString(e.clause).ToUTF8String().c_str() : "",
                         e.value.c_str() ? QoString(e.value.c_str()).ToUTF8String().c_str() : "");
            status = 1;
        }
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("load_ms %.1f\n", ms);
    std::fflush(stdout);
    // The process ends here, as a compiler's does: freeing is not part of the measure.
    std::_Exit(status);
}
} // namespace

int main(int argc, char** argv)
{
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "gen") == 0)
    {
        const int steps = argc == 5 ? std::atoi(argv[4]) : 1000;
        if (steps > 0 && Generate(argv[2], argv[3], steps))
            return 0;
        std::fprintf(stderr, "unknown schema %s, or %s cannot be written\n", argv[2], argv[3]);
        return 2;
    }
    if (argc == 3 && std::strcmp(argv[1], "ours") == 0)
        return RunOurs(argv[2]);
    std::fprintf(stderr, "usage: %s gen choices|counted|chain FILE [STEPS] | ours FILE\n", argv[0]);
    return 2;
}
