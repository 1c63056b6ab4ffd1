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
//   qovalidator_samplegen gen-dtd-chain FILE N  a DTD of N element types, each requiring the next
//   qovalidator_samplegen gen-xsd-chain FILE N [KIND]  a schema of N complex types, each requiring the
//                                              next; with KIND groups, attribute-groups or heads, N
//                                              named groups or attribute groups each referring to the
//                                              next, or N elements each the substitution-group head
//                                              of the one before
//   qovalidator_samplegen chain OUT GRAMMAR [MODE]  with the default settings, a document of the
//                                              grammar's element c0 in each of the three modes (or
//                                              in MODE alone) into OUT
// Prints ms (from start to the last byte written), documents, bytes and peak_kb; chain prints the
// grammar's load and each mode's generation apart (wall and processor time), with its result and lines.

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

// A chain of element types c0 ... cN-1, each requiring the next, the last with text.
void GenerateDTDChain(const std::string& path, int count)
{
    std::ofstream out(path);
    for (int i = 0; i < count; ++i)
        out << "<!ELEMENT c" << i << " " << (i + 1 < count ? "(c" + std::to_string(i + 1) + ")" : "(#PCDATA)")
            << ">\n";
}

// A chain of complex types k0 ... kN-1, each requiring an element of the next, the last an int; the
// global element c0 of the first.
void GenerateSchemaChain(const std::string& path, int count)
{
    std::ofstream out(path);
    out << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:t='urn:chain' "
           "targetNamespace='urn:chain' elementFormDefault='qualified'>\n";
    for (int i = 0; i < count; ++i)
        out << "<xs:complexType name='k" << i << "'><xs:sequence>"
            << (i + 1 < count ? "<xs:element name='n' type='t:k" + std::to_string(i + 1) + "'/>"
                              : std::string("<xs:element name='v' type='xs:int'/>"))
            << "</xs:sequence></xs:complexType>\n";
    out << "<xs:element name='c0' type='t:k0'/>\n</xs:schema>\n";
}

// The other chains: N named groups g0 ... gN-1, each a sequence of a reference to the next, the last
// of an int element v, with c0's content the reference to g0; N attribute groups a0 ... aN-1, each
// referring to the next, the last holding the required int attribute v, with c0 referring to a0; N
// elements e0 ... eN-1, each the substitution-group head of the one before (e0 in the group of e1 and
// so on), eN-1 of type int, with c0 requiring eN-1, whose group holds the whole chain.
bool GenerateSchemaReferenceChain(const std::string& path, int count, const std::string& kind)
{
    std::string links, content;
    const auto next = [](const char* prefix, int i)
    {
        std::string name = prefix;
        name += std::to_string(i);
        return name;
    };
    for (int i = 0; i < count; ++i)
    {
        const bool last = i + 1 == count;
        if (kind == "groups")
            links += "<xs:group name='" + next("g", i) + "'><xs:sequence>" +
                     (last ? std::string("<xs:element name='v' type='xs:int'/>")
                           : "<xs:group ref='t:" + next("g", i + 1) + "'/>") +
                     "</xs:sequence></xs:group>\n";
        else if (kind == "attribute-groups")
            links += "<xs:attributeGroup name='" + next("a", i) + "'>" +
                     (last ? std::string("<xs:attribute name='v' type='xs:int' use='required'/>")
                           : "<xs:attributeGroup ref='t:" + next("a", i + 1) + "'/>") +
                     "</xs:attributeGroup>\n";
        else if (kind == "heads")
            links +=
                "<xs:element name='" + next("e", i) + "' " +
                (last ? std::string("type='xs:int'") : "substitutionGroup='t:" + next("e", i + 1) + "'") +
                "/>\n";
        else
            return false;
    }
    if (kind == "groups")
        content = "<xs:group ref='t:g0'/>";
    else if (kind == "attribute-groups")
        content = "<xs:attributeGroup ref='t:a0'/>";
    else
        content = "<xs:sequence><xs:element ref='t:" + next("e", count - 1) + "'/></xs:sequence>";
    std::ofstream out(path);
    out << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:t='urn:chain' "
           "targetNamespace='urn:chain' elementFormDefault='qualified'>\n"
        << links << "<xs:element name='c0'><xs:complexType>" << content
        << "</xs:complexType></xs:element>\n</xs:schema>\n";
    return true;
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
// The element c0 of a DTD (.dtd) or a schema, in the three modes (or the one given) with the default
// settings: the grammar's load and each generation timed apart.
int RunChain(const std::string& outPath, const std::string& grammarPath, int32_t onlyMode)
{
    auto start = std::chrono::steady_clock::now();
    double processor = ProcessorMilliseconds();
    const bool dtd = grammarPath.size() > 4 && grammarPath.compare(grammarPath.size() - 4, 4, ".dtd") == 0;
    BenchSchemaSetup setup;
    QoSymbol schema, root;
    if (dtd)
    {
        const QoString location = QoString::FromUTF8(grammarPath);
        QoSymbol error;
        QoXMLData* node = setup.facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindDTD, error,
                                                    false, nullptr);
        if (!node)
            return std::fprintf(stderr, "the DTD does not load\n"), 1;
        setup.facade.Validate(node, false, false, false);
        const QoSymbol entity =
            setup.facade.GetRootSymbolSpace()->FindEntity(setup.facade.GetDocumentLocation(node));
        const QoXMLVal_entityImpl* impl = QoXMLVal_entity(entity).GetImpl();
        if (!impl || impl->doctype.IsNull())
            return std::fprintf(stderr, "the DTD declares nothing\n"), 1;
        for (const QoSymbol& m : SymbolMembers(GetDTDDeclarations(impl->doctype, u"/elementdecl")))
            if (const QoXMLVal_elementdeclImpl* e = GetElementDecl(m))
                if (QoString(e->GetNameSymbol().c_str()).ToUTF8String() == "c0")
                    root = m;
    }
    else
    {
        try
        {
            setup.validator->LoadSchemaDocument(schema, setup.Load(grammarPath), 0x800 | 0x2000 | 0x4000);
        }
        catch (const QoXMLValidatorException& e)
        {
            return std::fprintf(stderr, "the schema does not load: kind %d\n", static_cast<int>(e.kind)), 1;
        }
        auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
        root = s ? s->Find(SymbolSpaceElements, u"c0") : QoSymbol();
    }
    if (root.IsNull())
        return std::fprintf(stderr, "no element c0\n"), 1;
    std::printf("load_ms %.1f load_cpu_ms %.1f load_peak_kb %ld\n", Milliseconds(start),
                ProcessorMilliseconds() - processor, PeakKilobytes());
    std::FILE* out = std::fopen(outPath.c_str(), "wb");
    if (!out)
        return 1;
    for (int32_t mode : {0, 1, 2})
    {
        if (onlyMode >= 0 && mode != onlyMode)
            continue;
        start = std::chrono::steady_clock::now();
        processor = ProcessorMilliseconds();
        QoXMLValidatorSampleXMLSettings settings;
        settings.optimization = mode;
        settings.schemaAssignment = 2;
        settings.targetKind = 1;
        QoXMLData* target = QoXMLData::CreateNodeOfKind(QoXMLDataKind::XMLDocument, nullptr);
        QoXMLValidatorSampleXMLMessageList lines;
        const bool ok = GenerateSampleXML(settings, root, target, &lines);
        const double generated = Milliseconds(start);
        const double generatedProcessor = ProcessorMilliseconds() - processor;
        const size_t bytes = WriteElement(target, out);
        std::printf("mode %d generate_ms %.1f generate_cpu_ms %.1f write_ms %.1f ok %d bytes %zu lines",
                    static_cast<int>(mode), generated, generatedProcessor, Milliseconds(start) - generated,
                    ok ? 1 : 0, bytes);
        for (const QoXMLAppOutputMsgLineHandle& line : lines)
            std::printf(" %d", static_cast<int>(line->GetMessageId(0)));
        std::printf("\n");
        std::fflush(stdout);
        start = std::chrono::steady_clock::now();
        delete target;
        std::printf("mode %d free_ms %.1f\n", static_cast<int>(mode), Milliseconds(start));
    }
    std::fclose(out);
    std::printf("peak_kb %ld\n", PeakKilobytes());
    std::fflush(stdout);
    std::_Exit(0);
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
    if (command == "gen-dtd-chain" && argc == 4)
        return GenerateDTDChain(argv[2], std::atoi(argv[3])), 0;
    if (command == "gen-xsd-chain" && argc == 4)
        return GenerateSchemaChain(argv[2], std::atoi(argv[3])), 0;
    if (command == "gen-xsd-chain" && argc == 5)
        return GenerateSchemaReferenceChain(argv[2], std::atoi(argv[3]), argv[4]) ? 0 : 2;
    if (command == "chain" && (argc == 4 || argc == 5))
        return RunChain(argv[2], argv[3], argc == 5 ? std::atoi(argv[4]) : -1);
    if (command == "xsd" && argc == 4)
        return RunSchema(argv[2], argv[3]);
    if (command == "dtd" && argc == 6)
        return RunDTD(argv[2], argv[3], argv[4], static_cast<uint32_t>(std::strtoul(argv[5], nullptr, 10)));
    std::fprintf(stderr, "usage: qovalidator_samplegen gen-xsd FILE | gen-dtd FILE | gen-dtd-ids FILE | "
                         "xsd OUT SCHEMA | "
                         "dtd OUT DTD ROOT REPEAT | gen-dtd-chain FILE N | gen-xsd-chain FILE N [KIND] | "
                         "chain OUT GRAMMAR [MODE]\n");
    return 2;
}
