// DTDs generated from schemas: the declarations written for each construct, and libxml2 (what xmllint
// --dtdvalid runs) as the judge of whether the DTD reads, holds no validity error of its own (content
// models that are not deterministic, a second ID, a defaulted ID) and accepts the schema's valid
// instances.

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/valid.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "Libs/QoXMLValidator/src/schema/QoXMLVal_DTDGeneration.h"
#include "Libs/xmldata/src/QoXMLDataDefAttlist.h"
#include "Libs/xmldata/src/QoXMLDataDefElement.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComponentTableSupport.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaSuiteCases.h"
#include "tests/support/KeptPythonPeer.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/NodeHolder.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/XmllintValid.h"

namespace
{
namespace fs = std::filesystem;

std::string U8(const QoString& s)
{
    return s.ToUTF8String();
}

// What libxml2 says about a DTD and the documents validated against it.
struct Libxml2DTD
{
    static void Collect(void* context, const char* format, ...)
    {
        char buffer[2048];
        va_list arguments;
        va_start(arguments, format);
        vsnprintf(buffer, sizeof buffer, format, arguments);
        va_end(arguments);
        *static_cast<std::string*>(context) += buffer;
    }

    // Parses the DTD and builds every element's content model; the messages, empty when it is sound.
    static std::string CheckDTD(const std::string& path)
    {
        std::string messages;
        xmlSetGenericErrorFunc(&messages, Collect);
        xmlDtdPtr dtd = xmlParseDTD(nullptr, reinterpret_cast<const xmlChar*>(path.c_str()));
        if (!dtd)
        {
            xmlSetGenericErrorFunc(nullptr, nullptr);
            return messages.empty() ? "the DTD does not parse" : messages;
        }
        xmlValidCtxtPtr valid = xmlNewValidCtxt();
        valid->userData = &messages;
        valid->error = Collect;
        valid->warning = Collect;
        if (dtd->elements)
            xmlHashScan(
                static_cast<xmlHashTablePtr>(dtd->elements),
                [](void* payload, void* data, const xmlChar*)
                {
                    auto* element = static_cast<xmlElementPtr>(payload);
                    if (element->etype == XML_ELEMENT_TYPE_ELEMENT)
                        xmlValidBuildContentModel(static_cast<xmlValidCtxtPtr>(data), element);
                },
                valid);
        xmlFreeValidCtxt(valid);
        xmlFreeDtd(dtd);
        xmlSetGenericErrorFunc(nullptr, nullptr);
        return messages;
    }

    // Validates the document file, which names the DTD in its DOCTYPE; the messages, empty when valid.
    static std::string Validate(const std::string& documentPath)
    {
        std::string messages;
        xmlSetGenericErrorFunc(&messages, Collect);
        xmlParserCtxtPtr context = xmlNewParserCtxt();
        context->vctxt.userData = &messages;
        context->vctxt.error = Collect;
        context->vctxt.warning = Collect;
        xmlDocPtr doc = xmlCtxtReadFile(context, documentPath.c_str(), nullptr,
                                        XML_PARSE_DTDVALID | XML_PARSE_DTDLOAD | XML_PARSE_NONET);
        if (!doc)
            messages += "not read";
        else if (!context->valid && messages.empty())
            messages = "invalid";
        xmlFreeDoc(doc);
        xmlFreeParserCtxt(context);
        xmlSetGenericErrorFunc(nullptr, nullptr);
        return messages;
    }
};

// trang (-I dtd, written out as RELAX NG) as a second reader of the DTDs: the paths it refuses, each with
// what it said. All of them in one Java machine (QoTrangReader, beside the test program, compiled or
// as its source), or else four at a time, each in a process of its own; the output
// lies beside each DTD.
struct TrangReader
{
    static bool Available() { return std::system("command -v trang >/dev/null 2>&1") == 0; }

    static std::map<std::string, std::string> Refused(const std::vector<std::string>& dtds,
                                                      const std::filesystem::path& folder)
    {
        std::map<std::string, std::string> refused;
        if (dtds.empty())
            return refused;
        const std::filesystem::path list = folder / "trang-inputs.txt";
        const std::filesystem::path failures = folder / "trang-refused.txt";
        {
            std::ofstream out(list, std::ios::binary);
            for (const std::string& d : dtds)
                out << d << '\0';
        }
        std::filesystem::remove(failures);
        if (!InOneMachine(list, failures))
        {
            std::filesystem::remove(failures);
            const std::string command =
                "xargs -0 -P 4 -I{} sh -c 'trang -I dtd -O rng \"$1\" \"$1.rng\" >\"$1.trang\" 2>&1 || "
                "echo \"$1\" >>\"$2\"' sh {} '" +
                failures.string() + "' <'" + list.string() + "'";
            std::system(command.c_str());
        }
        std::ifstream in(failures);
        for (std::string path; std::getline(in, path);)
        {
            std::ifstream said(path + ".trang");
            std::stringstream text;
            text << said.rdbuf();
            refused.emplace(path, text.str());
        }
        return refused;
    }

    // QoTrangReader over the list, with the class path and the parser configuration of the trang
    // command; false when the reader is not built or did not finish.
    static bool InOneMachine(const std::filesystem::path& list, const std::filesystem::path& failures)
    {
        std::error_code ignored;
        const std::filesystem::path classes =
            std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path() / "trangreader";
        // The compiled class, or its source for the runtime to compile (a runtime without a compiler
        // fails, and each DTD goes to trang alone).
        std::string reader = "QoTrangReader";
        if (!std::filesystem::exists(classes / "QoTrangReader.class"))
        {
            if (!std::filesystem::exists(classes / "QoTrangReader.java"))
                return false;
            reader = "'" + (classes / "QoTrangReader.java").string() + "'";
        }
        std::string classPath = classes.string();
        for (const char* jar : {"trang", "xercesImpl", "xmlParserAPIs", "xml-apis", "Saxon-HE",
                                "xml-resolver", "avalon-framework", "batik-all"})
        {
            const std::string path = std::string("/usr/share/java/") + jar + ".jar";
            if (std::filesystem::exists(path))
                classPath += ":" + path;
        }
        const std::string command = "java -Dorg.apache.xerces.xni.parser.XMLParserConfiguration="
                                    "org.apache.xerces.parsers.XIncludeParserConfiguration -cp '" +
                                    classPath + "' " + reader + " '" + failures.string() + "' <'" +
                                    list.string() + "' 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return false;
        std::string said;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            said += buffer;
        return pclose(pipe) == 0 && said == "done\n";
    }
};

struct Case
{
    const char* name;
    const char* body;                  // the schema's children, no target namespace, prefix xs
    std::vector<const char*> expected; // lines of the DTD
    std::vector<const char*> valid;    // root elements (with their content) that the DTD must accept
    std::vector<const char*> invalid;  // and that it must refuse
};
} // namespace

class DTDGenerationTest : public ComponentTableFixture
{
protected:
    QoSymbol LoadText(const std::string& text, const std::string& name)
    {
        std::ofstream(folder / name, std::ios::binary) << text;
        QoXMLData* document = Load(folder / name);
        EXPECT_NE(document, nullptr);
        QoSymbol schema;
        try
        {
            validator->LoadSchemaDocument(schema, document, 0x800 | 0x2000 | 0x4000);
        }
        catch (const QoXMLValidatorException& e)
        {
            ADD_FAILURE() << "kind " << e.kind << " clause " << SchemaU8(e.clause) << " for " << name;
            return QoSymbol();
        }
        return schema;
    }

    QoSymbol LoadPlain(const std::string& body)
    {
        return LoadText("<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>" + body + "</xs:schema>",
                        "p" + std::to_string(++counter) + ".xsd");
    }

    static QoXMLVal_SchemaImpl* Impl(const QoSymbol& schema)
    {
        return static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
    }

    // The DTD text of the schema, also written to name.dtd in the folder.
    std::string Generate(const QoSymbol& schema, const std::string& name,
                         const QoXMLVal_DTDGenerationOptions& options = {})
    {
        QoXMLDataNodeVector nodes;
        EXPECT_TRUE(GenerateSchemaDTD(*Impl(schema), nodes, nullptr, options));
        EXPECT_EQ(nodes.size(), 1u);
        std::string text = nodes.empty() ? "" : U8(WriteGeneratedDocument(nodes.front()));
        for (QoXMLData* n : nodes)
            n->DeleteSelf();
        std::ofstream(folder / (name + ".dtd"), std::ios::binary) << text;
        return text;
    }

    // Validates the document against the DTD named in its DOCTYPE (an internal subset may follow).
    std::string ValidateAgainst(const std::string& dtdName, const std::string& root,
                                const std::string& instance, const std::string& internalSubset = "")
    {
        const std::string path = folder / ("i" + std::to_string(++counter) + ".xml");
        lastInstance = path;
        std::ofstream(path, std::ios::binary)
            << "<!DOCTYPE " << root << " SYSTEM '" << dtdName << ".dtd'"
            << (internalSubset.empty() ? "" : " [" + internalSubset + "]") << ">" << instance;
        return Libxml2DTD::Validate(path);
    }

    // The file ValidateAgainst wrote last.
    std::string lastInstance;

    static std::string RootName(const std::string& instance)
    {
        const size_t end = instance.find_first_of(" />", 1);
        return instance.substr(1, end - 1);
    }
};

// Each construct's declarations, and libxml2's verdicts on the DTD and on instances.
TEST_F(DTDGenerationTest, DeclarationsOfEachConstructReadAndJudgeInstancesAsTheSchemaDoes)
{
    const Case cases[] = {
        {"simple and empty types",
         "<xs:element name='r'><xs:complexType><xs:sequence><xs:element name='s' type='xs:string'/>"
         "<xs:element name='e'><xs:complexType/></xs:element><xs:element name='any' type='xs:anyType'/>"
         "</xs:sequence></xs:complexType></xs:element>",
         {"<!ELEMENT r (s, e, any)>", "<!ELEMENT s (#PCDATA)>", "<!ELEMENT e EMPTY>", "<!ELEMENT any ANY>"},
         {"<r><s>t</s><e/><any><s/>x</any></r>"},
         {"<r><s/><e>x</e><any/></r>", "<r><e/></r>"}},
        {"occurrences",
         "<xs:element name='r'><xs:complexType><xs:sequence><xs:element name='a' minOccurs='0'/>"
         "<xs:element name='b' maxOccurs='unbounded'/><xs:element name='c' minOccurs='0' "
         "maxOccurs='unbounded'/>"
         "</xs:sequence></xs:complexType></xs:element>",
         {"<!ELEMENT r (a?, b+, c*)>"},
         {"<r><b/></r>", "<r><a/><b/><b/><c/><c/></r>"},
         {"<r/>", "<r><a/><a/><b/></r>"}},
        // Repetitions written out stay deterministic: the optional copies nest.
        {"ranges written out",
         "<xs:element name='r'><xs:complexType><xs:sequence>"
         "<xs:element name='x' minOccurs='3' maxOccurs='unbounded'/>"
         "<xs:element name='y' minOccurs='2' maxOccurs='4'/><xs:element name='z' minOccurs='0' "
         "maxOccurs='3'/>"
         "</xs:sequence></xs:complexType></xs:element>",
         {"<!ELEMENT r (x, x, x+, y, y, (y, y?)?, (z, (z, z?)?)?)>"},
         {"<r><x/><x/><x/><y/><y/></r>", "<r><x/><x/><x/><x/><y/><y/><y/><y/><z/><z/><z/></r>"},
         {"<r><x/><x/><y/><y/></r>", "<r><x/><x/><x/><y/><y/><y/><y/><y/></r>",
          "<r><x/><x/><x/><y/><y/><z/><z/><z/><z/></r>"}},
        // Copies of a group, or inside a repetition, would let one child start two copies: widened.
        {"repetitions of groups and inside repetitions",
         "<xs:element name='r'><xs:complexType><xs:sequence><xs:sequence minOccurs='2' maxOccurs='2'>"
         "<xs:element name='a'/><xs:element name='b' minOccurs='0'/></xs:sequence><xs:choice "
         "maxOccurs='unbounded'>"
         "<xs:element name='c' minOccurs='2' maxOccurs='3'/><xs:element name='d'/></xs:choice></xs:sequence>"
         "</xs:complexType></xs:element>",
         {"<!ELEMENT r ((a, b?)+, (c+ | d)+)>"},
         {"<r><a/><a/><b/><c/><c/><d/></r>", "<r><a/><b/><a/><d/><c/><c/><c/></r>"},
         {"<r><c/></r>", "<r><a/><a/></r>"}},
        {"choice and nested groups",
         "<xs:element name='r'><xs:complexType><xs:choice maxOccurs='unbounded'><xs:element name='a'/>"
         "<xs:sequence><xs:element name='b'/><xs:element name='c' minOccurs='0'/></xs:sequence>"
         "</xs:choice></xs:complexType></xs:element>",
         {"<!ELEMENT r (a | (b, c?))+>"},
         {"<r><a/><b/><c/><b/></r>"},
         {"<r><c/></r>"}},
        // Any order of the members; with an optional member a starred choice, as nested choices would
        // not be deterministic.
        {"all groups",
         "<xs:element name='r'><xs:complexType><xs:all><xs:element name='a'/><xs:element name='b'/>"
         "</xs:all></xs:complexType></xs:element>"
         "<xs:element name='o'><xs:complexType><xs:all><xs:element name='a'/><xs:element name='b' "
         "minOccurs='0'/>"
         "</xs:all></xs:complexType></xs:element>",
         {"<!ELEMENT r ((a | b), (a | b))>", "<!ELEMENT o (a | b)*>"},
         {"<r><b/><a/></r>", "<o><a/></o>", "<o><b/><a/></o>"},
         {"<r><a/></r>"}},
        // A group of nothing but wildcards gives ANY, a wildcard beside elements leaves no trace.
        {"wildcards",
         "<xs:element name='w'><xs:complexType><xs:sequence><xs:any processContents='lax'/></xs:sequence>"
         "</xs:complexType></xs:element><xs:element name='p'><xs:complexType><xs:sequence><xs:element "
         "name='a'/>"
         "<xs:any minOccurs='0' processContents='lax'/></xs:sequence></xs:complexType></xs:element>"
         "<xs:element name='m'><xs:complexType mixed='true'><xs:sequence><xs:any processContents='lax'/>"
         "</xs:sequence></xs:complexType></xs:element>",
         {"<!ELEMENT w ANY>", "<!ELEMENT p (a)>", "<!ELEMENT m ANY>"},
         {"<w><p><a/></p></w>", "<m>t<a/></m>"},
         {}},
        // Mixed content names each element once.
        {"mixed content",
         "<xs:element name='r'><xs:complexType mixed='true'><xs:sequence><xs:element name='a'/>"
         "<xs:element name='b' minOccurs='0'/><xs:element "
         "name='a'/></xs:sequence></xs:complexType></xs:element>"
         "<xs:element name='t'><xs:complexType mixed='true'/></xs:element>",
         {"<!ELEMENT r (#PCDATA | a | b)*>", "<!ELEMENT t (#PCDATA)*>"},
         {"<r>x<a/>y<b/><a/></r>", "<t>text</t>"},
         {"<t><a/></t>"}},
        {"substitution groups",
         "<xs:element name='h' abstract='true'/><xs:element name='m1' substitutionGroup='h'/>"
         "<xs:element name='m2' substitutionGroup='h'/><xs:element name='r'><xs:complexType><xs:sequence>"
         "<xs:element ref='h' maxOccurs='unbounded'/></xs:sequence></xs:complexType></xs:element>",
         {"<!ELEMENT r (m1 | m2)+>"},
         {"<r><m2/><m1/></r>"},
         {"<r><h/></r>"}},
        // Two local declarations of one name with different content: the DTD can only say ANY.
        {"one name, two content models",
         "<xs:element name='r'><xs:complexType><xs:sequence><xs:element "
         "name='a'><xs:complexType><xs:sequence>"
         "<xs:element name='b'/></xs:sequence></xs:complexType></xs:element><xs:element name='c'>"
         "<xs:complexType><xs:sequence><xs:element name='a' type='xs:string'/></xs:sequence></xs:complexType>"
         "</xs:element></xs:sequence></xs:complexType></xs:element>",
         {"<!ELEMENT a ANY>"},
         {"<r><a><b/></a><c><a>t</a></c></r>"},
         {}},
        {"attribute uses",
         "<xs:element name='r'><xs:complexType><xs:attribute name='q' use='required'/>"
         "<xs:attribute name='o' type='xs:int'/><xs:attribute name='f' fixed='v'/>"
         "<xs:attribute name='d' default='a&quot;b&lt;'/></xs:complexType></xs:element>",
         {"\tq CDATA #REQUIRED", "\to CDATA #IMPLIED", "\tf CDATA #FIXED \"v\"",
          "\td CDATA \"a&quot;b&lt;\""},
         {"<r q='1' o='+2'/>", "<r q='1' f='v' d='x'/>"},
         {"<r/>", "<r q='1' f='w'/>"}},
        // Only types whose every lexical form is a name token keep NMTOKEN; an enumeration is the one in
        // effect, also when the type has none of its own; one ID per element, never defaulted.
        {"attribute types",
         "<xs:simpleType name='e'><xs:restriction base='xs:token'><xs:enumeration value='x'/>"
         "<xs:enumeration value='y'/></xs:restriction></xs:simpleType>"
         "<xs:simpleType name='e2'><xs:restriction base='e'><xs:pattern "
         "value='.*'/></xs:restriction></xs:simpleType>"
         "<xs:element name='r'><xs:complexType><xs:attribute name='e' type='e2'/>"
         "<xs:attribute name='s'><xs:simpleType><xs:restriction base='xs:string'><xs:enumeration value='a "
         "b'/>"
         "</xs:restriction></xs:simpleType></xs:attribute>"
         "<xs:attribute name='b' type='xs:boolean'/><xs:attribute name='t' type='xs:dateTime'/>"
         "<xs:attribute name='i' type='xs:ID'/>"
         "<xs:attribute name='n' type='xs:NMTOKENS'/><xs:attribute name='u'><xs:simpleType>"
         "<xs:union memberTypes='e xs:int'/></xs:simpleType></xs:attribute></xs:complexType></xs:element>",
         {"\te (x | y) #IMPLIED", "\ts CDATA #IMPLIED", "\tb NMTOKEN #IMPLIED", "\tt CDATA #IMPLIED",
          "\ti ID #IMPLIED", "\tn NMTOKENS #IMPLIED", "\tu CDATA #IMPLIED"},
         {"<r e='x' s='a b' b='true' t='2001-01-01T00:00:00+02:00' i='a' n='p q' u='+1'/>"},
         {"<r e='z'/>"}},
        // Two declarations of one name with different types: their attributes together, each of any
        // text and none required, as either declaration may govern the element.
        {"one name, two attribute sets",
         "<xs:element name='r'><xs:complexType><xs:sequence><xs:element name='x'><xs:complexType>"
         "<xs:attribute name='a' type='xs:ID' use='required'/></xs:complexType></xs:element><xs:element "
         "name='y'>"
         "<xs:complexType><xs:sequence><xs:element name='x'><xs:complexType><xs:attribute name='b' "
         "fixed='f'/>"
         "<xs:attribute name='a' type='xs:int'/></xs:complexType></xs:element></xs:sequence></xs:complexType>"
         "</xs:element></xs:sequence></xs:complexType></xs:element>",
         {"\ta CDATA #IMPLIED", "\tb CDATA #IMPLIED"},
         {"<r><x a='i1'/><y><x a='1'/></y></r>", "<r><x b='g'/><y><x/></y></r>"},
         {"<r><x c='1'/><y><x/></y></r>"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QoSymbol schema = LoadPlain(c.body);
        ASSERT_TRUE(schema.GetPointer());
        const std::string name = "c" + std::to_string(++counter);
        const std::string dtd = Generate(schema, name);
        for (const char* line : c.expected)
            EXPECT_NE(dtd.find(line), std::string::npos) << "missing: " << line << "\n" << dtd;
        EXPECT_EQ(dtd.find("<!--the entity declarations"), std::string::npos) << "no prefixes, no entities";
        EXPECT_EQ(Libxml2DTD::CheckDTD(folder / (name + ".dtd")), "") << dtd;
        for (const char* instance : c.valid)
            EXPECT_EQ(ValidateAgainst(name, RootName(instance), instance), "") << instance << "\n" << dtd;
        for (const char* instance : c.invalid)
            EXPECT_NE(ValidateAgainst(name, RootName(instance), instance), "") << instance << "\n" << dtd;
    }
}

// The documentation becomes a comment that a parser reads: as the schema wrote it, never holding "--".
TEST_F(DTDGenerationTest, DocumentationCommentsAreSafe)
{
    const QoSymbol schema =
        LoadPlain("<xs:element name='r' type='xs:string'><xs:annotation><xs:documentation>"
                  "a -- b &lt;c&gt; 'd' -</xs:documentation></xs:annotation></xs:element>");
    const std::string dtd = Generate(schema, "doc");
    EXPECT_NE(dtd.find("<!--a - - b &lt;c&gt; 'd' - -->"), std::string::npos) << dtd;
    EXPECT_EQ(Libxml2DTD::CheckDTD(folder / "doc.dtd"), "");
}

// Ranges beyond the limits are written as if unbounded, and no content model passes the particle limit
// however the ranges nest.
TEST_F(DTDGenerationTest, ExpansionLimitsWidenInsteadOfGrowing)
{
    QoXMLVal_DTDGenerationOptions small;
    small.minExpansionLimit = 1;
    small.maxExpansionLimit = 10;
    const QoSymbol schema = LoadPlain(
        "<xs:element name='r'><xs:complexType><xs:sequence><xs:element name='a' minOccurs='2' "
        "maxOccurs='unbounded'/><xs:element name='b' maxOccurs='1000'/><xs:element name='c' maxOccurs='5'/>"
        "</xs:sequence></xs:complexType></xs:element>");
    EXPECT_NE(Generate(schema, "small", small).find("<!ELEMENT r (a+, b+, c, (c, (c, (c, c?)?)?)?)>"),
              std::string::npos);

    // maxOccurs 1,000,000 nested three deep, and a long optional tail.
    const QoSymbol nested = LoadPlain(
        "<xs:element name='r'><xs:complexType><xs:sequence maxOccurs='1000000'><xs:sequence minOccurs='900' "
        "maxOccurs='1000'><xs:element name='a' minOccurs='1000' maxOccurs='1000000'/></xs:sequence>"
        "</xs:sequence></xs:complexType></xs:element><xs:element name='t'><xs:complexType><xs:sequence>"
        "<xs:element name='a' minOccurs='2' maxOccurs='500'/></xs:sequence></xs:complexType></xs:element>");
    const std::string dtd = Generate(nested, "nested");
    EXPECT_LT(dtd.size(), 200000u);
    EXPECT_NE(dtd.find("<!ELEMENT t (a, a+)>"), std::string::npos) << dtd.substr(0, 2000);
    // The nested ranges break unique particle attribution, so only the size and the reading are judged.
    EXPECT_EQ(Libxml2DTD::CheckDTD(folder / "nested.dtd").find("does not parse"), std::string::npos);
    std::string many = "<t>";
    for (int i = 0; i < 600; ++i)
        many += "<a/>";
    EXPECT_EQ(ValidateAgainst("nested", "t", many + "</t>"), "");

    // 100,000 particles in one model, and as many alternatives.
    std::string wide = "<xs:element name='w'><xs:complexType><xs:sequence>";
    for (int i = 0; i < 100000; ++i)
        wide += "<xs:element name='e" + std::to_string(i % 50) + "'/>";
    wide += "</xs:sequence></xs:complexType></xs:element>";
    const QoSymbol large = LoadPlain(wide);
    ASSERT_TRUE(large.GetPointer());
    const std::string wideDTD = Generate(large, "wide");
    EXPECT_LT(wideDTD.size(), 2000000u);
    EXPECT_EQ(Libxml2DTD::CheckDTD(folder / "wide.dtd").find("does not parse"), std::string::npos);
}

namespace
{
std::string Prefixed(const xmlChar* prefix, const xmlChar* name)
{
    return (prefix ? reinterpret_cast<const char*>(prefix) + std::string(":") : std::string()) +
           reinterpret_cast<const char*>(name);
}

// A content model as text in which the order of a choice's alternatives and the nesting of groups
// without an occurrence of their own inside groups of the same kind do not show.
std::string NormalContent(xmlElementContentPtr c)
{
    static const char* const occurrences[] = {"", "", "?", "*", "+"};
    if (!c)
        return "";
    if (c->type == XML_ELEMENT_CONTENT_PCDATA)
        return "#PCDATA";
    if (c->type == XML_ELEMENT_CONTENT_ELEMENT)
        return Prefixed(c->prefix, c->name) + occurrences[c->ocur];
    std::vector<std::string> parts;
    std::vector<xmlElementContentPtr> work{c->c2, c->c1};
    while (!work.empty())
    {
        xmlElementContentPtr part = work.back();
        work.pop_back();
        if (part->type == c->type && part->ocur == XML_ELEMENT_CONTENT_ONCE)
        {
            work.push_back(part->c2);
            work.push_back(part->c1);
        }
        else
            parts.push_back(NormalContent(part));
    }
    if (c->type == XML_ELEMENT_CONTENT_OR)
        std::sort(parts.begin(), parts.end());
    std::string out = "(";
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? (c->type == XML_ELEMENT_CONTENT_OR ? " | " : ", ") : "") + parts[i];
    return out + ")" + occurrences[c->ocur];
}

// A DTD's declarations, libxml2's reading of them with every entity expanded: "E name" to the
// content, "A element attribute" to "type default".
std::map<std::string, std::string> DTDDeclarations(const std::string& path)
{
    std::map<std::string, std::string> out;
    xmlSetGenericErrorFunc(nullptr, QoSchemaSuite::Quiet);
    xmlDtdPtr dtd = xmlParseDTD(nullptr, reinterpret_cast<const xmlChar*>(path.c_str()));
    xmlSetGenericErrorFunc(nullptr, nullptr);
    if (!dtd)
        return out;
    static const char* const types[] = {"",         "CDATA",   "ID",       "IDREF",       "IDREFS",  "ENTITY",
                                        "ENTITIES", "NMTOKEN", "NMTOKENS", "ENUMERATION", "NOTATION"};
    static const char* const defaults[] = {"", "", "#REQUIRED", "#IMPLIED", "#FIXED"};
    for (xmlNodePtr n = dtd->children; n; n = n->next)
        if (n->type == XML_ELEMENT_DECL)
        {
            auto* e = reinterpret_cast<xmlElementPtr>(n);
            out["E " + Prefixed(e->prefix, e->name)] = e->etype == XML_ELEMENT_TYPE_EMPTY ? "EMPTY"
                                                       : e->etype == XML_ELEMENT_TYPE_ANY
                                                           ? "ANY"
                                                           : NormalContent(e->content);
        }
        else if (n->type == XML_ATTRIBUTE_DECL)
        {
            auto* a = reinterpret_cast<xmlAttributePtr>(n);
            std::string type = types[a->atype];
            if (a->tree)
            {
                std::vector<std::string> values;
                for (xmlEnumerationPtr v = a->tree; v; v = v->next)
                    values.push_back(reinterpret_cast<const char*>(v->name));
                std::sort(values.begin(), values.end());
                type = "(";
                for (size_t i = 0; i < values.size(); ++i)
                    type += (i ? "|" : "") + values[i];
                type += ")";
            }
            out["A " + std::string(reinterpret_cast<const char*>(a->elem)) + " " +
                Prefixed(a->prefix, a->name)] =
                type + (a->def == XML_ATTRIBUTE_NONE ? "" : " " + std::string(defaults[a->def])) +
                (a->defaultValue ? " \"" + std::string(reinterpret_cast<const char*>(a->defaultValue)) + "\""
                                 : "");
        }
    xmlFreeDtd(dtd);
    return out;
}
} // namespace

// The DTD generated from the schema for schemas beside the W3C's XMLSchema.dtd (with datatypes.dtd),
// both read by libxml2 with the prefix "xs": every element type and attribute declaration compared,
// the content models whatever the order of a choice's alternatives. The differences, by cause:
// - ANY where one element name has declarations of several content models (attributeGroup,
//   extension, group, restriction: the global and the local ones of the schema differ);
// - CDATA where the W3C DTD has a name token, an ID or an enumeration: the attributes of a name with
//   declarations of several types are relaxed to any text and none required (either declaration may
//   govern), and QName and list types are text, as only types whose every lexical form is a name
//   token keep NMTOKEN; a boolean is a NMTOKEN, as "1" and "0" are booleans too;
// - the schema's own defaults and requirements ("fixed" of the facets defaults to "false", the
//   notation's "public" is optional, whiteSpace's value is one of three, annotation has an ID "id");
// - the namespace declaration of the prefix on every global element, defaulted, where the W3C DTD
//   declares it fixed on the schema element only, and no "xmlns" or "id" that the schema does not
//   declare (appinfo, documentation).
// An unlisted difference fails, and so does a listed one that is gone.
TEST_F(DTDGenerationTest, SchemaForSchemasDTDBesideTheW3CDTD)
{
    const std::string w3c = std::string(QO_SOURCE_DIR) + "/../shared/w3c/XMLSchema.dtd";
    if (!std::filesystem::exists(w3c))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "missing: " << w3c;
    }
    Generate(validator->GetBuiltInSchema(), "xmlschema");
    const std::map<std::string, std::string> ours = DTDDeclarations(folder / "xmlschema.dtd");
    const std::map<std::string, std::string> theirs = DTDDeclarations(w3c);
    ASSERT_GT(ours.size(), 100u);
    ASSERT_GT(theirs.size(), 100u);
    // Each declaration that differs: ours | the W3C's ("-" for none).
    std::map<std::string, std::string> differences;
    for (const auto& [key, value] : ours)
    {
        const auto w = theirs.find(key);
        if (w == theirs.end() || w->second != value)
            differences[key] = value + " | " + (w == theirs.end() ? "-" : w->second);
    }
    for (const auto& [key, value] : theirs)
        if (!ours.count(key))
            differences[key] = "- | " + value;
    const auto cause = [](const std::string& key, const std::string& difference) -> const char*
    {
        const std::string o = difference.substr(0, difference.find(" | "));
        const std::string w = difference.substr(difference.find(" | ") + 3);
        if (key[0] == 'E')
            return o == "ANY" ? "several content models" : nullptr;
        const std::string attribute = key.substr(key.rfind(' ') + 1);
        if (attribute == "xmlns:xs" && o == "CDATA \"http://www.w3.org/2001/XMLSchema\"")
            return "namespace declaration on every global element";
        if (o == "-" && (attribute == "xmlns" || attribute == "id"))
            return "not declared by the schema";
        if (o.rfind("CDATA", 0) == 0 && w != "-" &&
            (o.find("#REQUIRED") == std::string::npos || w.find("#REQUIRED") != std::string::npos))
            return "relaxed or text";
        if (o.rfind("NMTOKEN", 0) == 0 && w.rfind("(false|true)", 0) == 0)
            return "boolean";
        if (key == "A xs:whiteSpace value" || key == "A xs:notation public" || key == "A xs:annotation id" ||
            attribute == "fixed")
            return "the schema's own declaration";
        return nullptr;
    };
    std::map<std::string, size_t> counts;
    std::string unexplained;
    for (const auto& [key, difference] : differences)
        if (const char* c = cause(key, difference))
            ++counts[c];
        else
            unexplained += key + ": " + difference + "\n";
    EXPECT_EQ(unexplained, "");
    for (const char* c :
         {"several content models", "namespace declaration on every global element",
          "not declared by the schema", "relaxed or text", "boolean", "the schema's own declaration"})
        EXPECT_GT(counts[c], 0u) << c << ": no such difference now";
    EXPECT_EQ(counts["several content models"], 4u);
    size_t same = 0;
    for (const auto& [key, value] : ours)
        same += theirs.count(key) && theirs.at(key) == value ? 1 : 0;
    std::cout << same << " declarations equal, " << differences.size() << " differing:";
    for (const auto& [c, n] : counts)
        std::cout << " " << n << " " << c << ";";
    std::cout << "\n";
}

// A schema document of the suite made into two documents of the same body, one under the W3C's
// XMLSchema.dtd and one under the DTD generated from the schema for schemas. The body is the document
// with its entities expanded; the internal subset sets the prefix of the XML Schema namespace (the
// W3C's "p" and "s", our "xs_prefix" entities) and declares, the same for both, what no DTD of the
// schema for schemas can know: the namespace declarations, the attributes of namespaces other than
// the XML Schema and the XML namespace, and the elements of other namespaces (ANY, with their
// attributes). Empty, with the cause, for a document that is not read or whose document element is not
// a schema element.
struct SchemaDocumentUnderDTDs
{
    static constexpr const char* xsd = "http://www.w3.org/2001/XMLSchema";
    static constexpr const char* xml = "http://www.w3.org/XML/1998/namespace";

    static std::string QName(xmlNsPtr ns, const xmlChar* local)
    {
        return (ns && ns->prefix ? std::string(reinterpret_cast<const char*>(ns->prefix)) + ":"
                                 : std::string()) +
               reinterpret_cast<const char*>(local);
    }

    static bool InNamespace(xmlNsPtr ns, const char* uri)
    {
        return ns && ns->href && std::string(reinterpret_cast<const char*>(ns->href)) == uri;
    }

    // The declarations the subset makes for the element and its descendants: element type to its
    // attribute names; foreign element types in *foreign.
    static void Collect(xmlNodePtr node, std::map<std::string, std::set<std::string>>& attributes,
                        std::set<std::string>& foreign)
    {
        const std::string name = QName(node->ns, node->name);
        const bool other = !InNamespace(node->ns, xsd);
        if (other)
            foreign.insert(name);
        for (xmlNsPtr d = node->nsDef; d; d = d->next)
            attributes[name].insert(
                d->prefix ? "xmlns:" + std::string(reinterpret_cast<const char*>(d->prefix)) : "xmlns");
        for (xmlAttrPtr a = node->properties; a; a = a->next)
            if (other || (a->ns && !InNamespace(a->ns, xsd) && !InNamespace(a->ns, xml)))
                attributes[name].insert(QName(a->ns, a->name));
        for (xmlNodePtr c = node->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                Collect(c, attributes, foreign);
    }

    std::string w3c, ours, cause;

    SchemaDocumentUnderDTDs(const std::string& path, const std::string& w3cDTD, const std::string& ourDTD)
    {
        xmlDocPtr doc =
            xmlReadFile(path.c_str(), nullptr,
                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOENT);
        xmlNodePtr root = doc ? xmlDocGetRootElement(doc) : nullptr;
        if (!root)
            cause = "not read";
        else if (!InNamespace(root->ns, xsd) ||
                 std::string(reinterpret_cast<const char*>(root->name)) != "schema")
            cause = "not a schema document";
        else
        {
            std::map<std::string, std::set<std::string>> attributes;
            std::set<std::string> foreign;
            Collect(root, attributes, foreign);
            std::string subset;
            for (const std::string& e : foreign)
                subset += "<!ELEMENT " + e + " ANY>";
            for (const auto& [e, names] : attributes)
            {
                subset += "<!ATTLIST " + e;
                for (const std::string& a : names)
                    subset += " " + a + " CDATA #IMPLIED";
                subset += ">";
            }
            const std::string prefix =
                root->ns->prefix ? reinterpret_cast<const char*>(root->ns->prefix) : "";
            xmlBufferPtr buffer = xmlBufferCreate();
            xmlNodeDump(buffer, doc, root, 0, 0);
            const std::string body = reinterpret_cast<const char*>(xmlBufferContent(buffer));
            xmlBufferFree(buffer);
            const std::string doctype = "<!DOCTYPE " + QName(root->ns, root->name) + " SYSTEM '";
            w3c = doctype + w3cDTD + "' [<!ENTITY % p '" + (prefix.empty() ? "" : prefix + ":") +
                  "'><!ENTITY % s '" + (prefix.empty() ? "" : ":" + prefix) + "'>" + subset + "]>\n" + body;
            ours = doctype + ourDTD + "' [<!ENTITY % xs_prefix '" + prefix + "'><!ENTITY % xs_prefix.. '" +
                   (prefix.empty() ? "" : prefix + ":") + "'><!ENTITY % documentElementAttributes ''>" +
                   subset + "]>\n" + body;
        }
        xmlFreeDoc(doc);
    }
};

// The suite's schema documents, each under the W3C's XMLSchema.dtd and under the DTD generated from the
// schema for schemas, judged by xmllint --valid (one run for each DTD): every document the W3C's DTD
// accepts, ours accepts; none is refused by ours alone. Those ours alone accepts are counted by the
// cause of the W3C's first complaint, each a declaration of ours that is looser than the W3C's (see
// SchemaForSchemasDTDBesideTheW3CDTD):
// - "several content models": content of attributeGroup, extension, group or restriction, ANY in ours;
// - "relaxed or text": a value outside the W3C's enumeration or name token, or an ID repeated, where
//   ours has text ("0" as all's minOccurs, which the W3C's DTD does not take, among them);
// - "boolean": "0" or "1" where the W3C's DTD has (false|true);
// - "the schema's own declaration": an attribute the schema declares and the W3C's DTD does not, or
//   one it requires and the schema does not.
// An unexplained difference fails. Every twelfth document of the suite in name order;
// QO_SAMPLE_WHOLE_SETS=1 takes all of them.
TEST_F(DTDGenerationTest, SchemaForSchemasDTDAcceptsWhatTheW3CDTDAccepts)
{
    const std::string w3c = std::string(QO_SOURCE_DIR) + "/../shared/w3c/XMLSchema.dtd";
    const fs::path suite = fs::path(QO_TESTDATA_DIR) / "xsdtests";
    if (!fs::exists(w3c) || !fs::exists(suite) || !fs::exists("/usr/bin/xmllint"))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "missing: " << w3c << ", the W3C sets or xmllint";
    }
    Generate(validator->GetBuiltInSchema(), "xmlschema");
    const std::string ours = folder / "xmlschema.dtd";
    // The schema documents, listed by find: walking the suite's thirty thousand files here costs more.
    std::vector<std::string> documents;
    {
        FILE* pipe = popen(("find '" + suite.string() + "' -name '*.xsd' -print0").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string name;
        for (int c; (c = std::fgetc(pipe)) != EOF;)
            if (c)
                name += char(c);
            else
                documents.push_back(std::move(name)), name.clear();
        pclose(pipe);
    }
    std::sort(documents.begin(), documents.end());
    ASSERT_GT(documents.size(), 10000u);
    const char* whole = std::getenv("QO_SAMPLE_WHOLE_SETS");
    const size_t step = whole && std::string(whole) == "1" ? 1 : 12;
    std::map<std::string, size_t> left;
    std::vector<std::string> w3cFiles, ourFiles, names;
    for (size_t i = 0; i < documents.size(); i += step)
    {
        const SchemaDocumentUnderDTDs d(documents[i], w3c, ours);
        if (!d.cause.empty())
        {
            ++left[d.cause];
            continue;
        }
        const std::string n = std::to_string(names.size());
        w3cFiles.push_back(folder / ("w" + n + ".xml"));
        ourFiles.push_back(folder / ("o" + n + ".xml"));
        names.push_back(documents[i].substr(suite.string().size() + 1));
        std::ofstream(w3cFiles.back(), std::ios::binary) << d.w3c;
        std::ofstream(ourFiles.back(), std::ios::binary) << d.ours;
    }
    const std::map<std::string, std::string> w3cErrors =
        QoXmllintValidErrors(w3cFiles, folder / "w3c-inputs.txt");
    const std::map<std::string, std::string> ourErrors =
        QoXmllintValidErrors(ourFiles, folder / "our-inputs.txt");
    // The cause of a document that ours alone accepts, from the W3C DTD's first complaint.
    const auto cause = [](const std::string& message) -> const char*
    {
        const auto has = [&](const char* part) { return message.find(part) != std::string::npos; };
        if (has("content does not follow the DTD") &&
            (has("element attributeGroup:") || has("element extension:") || has("element group:") ||
             has("element restriction:")))
            return "several content models";
        if ((has("Value \"0\"") || has("Value \"1\"")) && has("is not among the enumerated set") &&
            !has("attribute minOccurs") && !has("attribute maxOccurs"))
            return "boolean";
        if (has("is not among the enumerated set") || has("Syntax of value for attribute") ||
            has("already defined"))
            return "relaxed or text";
        if (has("No declaration for attribute id of element annotation") || has("does not carry attribute"))
            return "the schema's own declaration";
        return nullptr;
    };
    size_t w3cAccepts = 0, oursAlone = 0;
    std::map<std::string, size_t> counts;
    std::string refusedByOurs, unexplained;
    for (size_t i = 0; i < names.size(); ++i)
    {
        const auto w = w3cErrors.find(w3cFiles[i]);
        const auto o = ourErrors.find(ourFiles[i]);
        if (w == w3cErrors.end())
        {
            ++w3cAccepts;
            if (o != ourErrors.end())
                refusedByOurs += names[i] + " (" + ourFiles[i] + "): " + o->second + "\n";
        }
        else if (o == ourErrors.end())
        {
            ++oursAlone;
            if (const char* c = cause(w->second))
                ++counts[c];
            else
                unexplained += names[i] + " (" + w3cFiles[i] + "): " + w->second + "\n";
        }
    }
    EXPECT_EQ(refusedByOurs, "");
    EXPECT_EQ(unexplained, "");
    EXPECT_GT(w3cAccepts, names.size() * 9 / 10);
    for (const char* c : {"several content models", "relaxed or text"})
        EXPECT_GT(counts[c], 0u) << c << ": no such difference now";
    std::string causes;
    for (const auto& [c, count] : left)
        causes += ", " + std::to_string(count) + " " + c;
    std::cout << names.size() << " schema documents: the W3C's DTD accepts " << w3cAccepts << ", ours "
              << names.size() - ourErrors.size() << "; ours alone " << oursAlone << ":";
    for (const auto& [c, n] : counts)
        std::cout << " " << n << " " << c << ";";
    std::cout << " left out" << (causes.empty() ? ": none" : causes) << "\n";
}

// A namespace's names go through parameter entities: the prefix entities, the name entities that use
// them, the namespace declarations for document elements; an instance may choose its prefix in the
// internal subset.
TEST_F(DTDGenerationTest, NamespacesGoThroughPrefixEntities)
{
    const QoSymbol schema = LoadSchema(
        "<xs:element name='r'><xs:complexType><xs:sequence><xs:element ref='t:a' minOccurs='0'/>"
        "<xs:element name='loc' type='xs:string'/></xs:sequence><xs:attribute name='g' form='qualified'/>"
        "<xs:attribute name='p'/></xs:complexType></xs:element><xs:element name='a' type='xs:string'/>",
        nullptr, "elementFormDefault='unqualified'");
    ASSERT_TRUE(schema.GetPointer());
    const std::string dtd = Generate(schema, "ns");
    for (const char* line :
         {"<!--the entity declarations may be overridden in the internal subset-->",
          "<!--namespace prefixes-->", "<!ENTITY % t_prefix \"t\">",
          "<!--namespace prefix to namespace uri mappings-->", "<!ENTITY % t_prefix.. \"%t_prefix;:\">",
          "<!--namespaces attributes for root element-->",
          "<!ENTITY % documentElementAttributes \" xmlns:%t_prefix; CDATA 'urn:t'\">",
          "<!--the declarations below should not be modified-->", "<!--element name mappings-->",
          "<!ENTITY % t..r \"%t_prefix..;r\">", "<!ENTITY % t..g \"%t_prefix..;g\">",
          "<!--element and attribute declarations-->", "<!ELEMENT %t..r; ((%t..a;)?, loc)>",
          "<!ELEMENT loc (#PCDATA)>", "\t%t..g; CDATA #IMPLIED", "\tp CDATA #IMPLIED",
          "\t%documentElementAttributes; "})
        EXPECT_NE(dtd.find(line), std::string::npos) << "missing: " << line << "\n" << dtd;
    // The XML Schema namespace is declared on the schema element but never used.
    EXPECT_EQ(dtd.find("xs_prefix"), std::string::npos);
    EXPECT_EQ(Libxml2DTD::CheckDTD(folder / "ns.dtd"), "");

    EXPECT_EQ(ValidateAgainst("ns", "t:r", "<t:r xmlns:t='urn:t' t:g='1' p='2'><t:a/><loc/></t:r>"), "");
    EXPECT_EQ(ValidateAgainst("ns", "q:r", "<q:r xmlns:q='urn:t'><loc/></q:r>", "<!ENTITY % t_prefix 'q'>"),
              "");
    EXPECT_NE(ValidateAgainst("ns", "q:r", "<q:r xmlns:q='urn:t'><loc/></q:r>"), "");
}

// A document element in no namespace declares the namespaces the DTD names too, so that an instance
// that carries an imported namespace's attribute is valid.
TEST_F(DTDGenerationTest, DocumentElementsInNoNamespaceDeclareTheImportedNamespaces)
{
    std::ofstream(folder / "imported.xsd", std::ios::binary)
        << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:i'>"
           "<xs:attribute name='a' type='xs:string'/></xs:schema>";
    const QoSymbol schema = LoadText("<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:i='urn:i'>"
                                     "<xs:import namespace='urn:i' schemaLocation='imported.xsd'/>"
                                     "<xs:element name='doc'><xs:complexType><xs:attribute ref='i:a'/>"
                                     "</xs:complexType></xs:element></xs:schema>",
                                     "main.xsd");
    ASSERT_TRUE(schema.GetPointer());
    const std::string dtd = Generate(schema, "nons");
    EXPECT_NE(dtd.find("\t%documentElementAttributes; "), std::string::npos) << dtd;
    EXPECT_EQ(Libxml2DTD::CheckDTD(folder / "nons.dtd"), "") << dtd;
    EXPECT_EQ(ValidateAgainst("nons", "doc", "<doc xmlns:i='urn:i' i:a='v'/>"), "") << dtd;
    EXPECT_EQ(ValidateAgainst("nons", "doc", "<doc/>"), "") << dtd;
    // A schema with no namespace at all writes no such list.
    const QoSymbol plain = LoadPlain("<xs:element name='e' type='xs:string'/>");
    EXPECT_EQ(Generate(plain, "plain").find("documentElementAttributes"), std::string::npos);
}

// A default namespace in the schema gives "default_NS_" entities that expand to nothing, and namespace
// names holding "%", "&" or quotes still make a DTD that reads.
TEST_F(DTDGenerationTest, DefaultNamespacesAndAwkwardNamespaceNames)
{
    const QoSymbol schema =
        LoadText("<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns='urn:d' "
                 "targetNamespace='urn:d' elementFormDefault='qualified'><xs:element name='r'>"
                 "<xs:complexType><xs:sequence><xs:element name='c' minOccurs='0'/></xs:sequence>"
                 "</xs:complexType></xs:element></xs:schema>",
                 "default.xsd");
    ASSERT_TRUE(schema.GetPointer());
    std::string dtd = Generate(schema, "default");
    for (const char* line : {"<!ENTITY % default_NS_1_prefix \"\">", "<!ENTITY % default_NS_1_prefix.. \"\">",
                             "<!ENTITY % documentElementAttributes \" xmlns CDATA #IMPLIED\">",
                             "<!ELEMENT %default_NS_1..r; ((%default_NS_1..c;)?)>"})
        EXPECT_NE(dtd.find(line), std::string::npos) << "missing: " << line << "\n" << dtd;
    EXPECT_EQ(Libxml2DTD::CheckDTD(folder / "default.dtd"), "");
    EXPECT_EQ(ValidateAgainst("default", "r", "<r xmlns='urn:d'><c/></r>"), "");

    // "%", "&" and quotes in namespace names: the DTD reads, and an instance in such a namespace is
    // valid (libxml2 takes no double quote in a namespace name of an instance).
    for (const std::string& ns : {std::string("urn:a%25&amp;b'c"), std::string("urn:a%25&amp;b'&quot;c")})
    {
        const QoSymbol awkward =
            LoadText("<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:w=\"" + ns +
                         "\" targetNamespace=\"" + ns +
                         "\"><xs:element name='r' type='xs:string'/>"
                         "</xs:schema>",
                     "awkward" + std::to_string(++counter) + ".xsd");
        ASSERT_TRUE(awkward.GetPointer());
        dtd = Generate(awkward, "awkward");
        EXPECT_NE(dtd.find("<!ENTITY % w_prefix \"w\">"), std::string::npos) << dtd;
        EXPECT_EQ(Libxml2DTD::CheckDTD(folder / "awkward.dtd"), "") << dtd;
        if (ns.find("&quot;") == std::string::npos)
        {
            EXPECT_EQ(ValidateAgainst("awkward", "w:r", "<w:r>t</w:r>"), "") << dtd;
        }
    }
}

// DataNodesEqual compares kind, name, text and the children in order.
TEST_F(DTDGenerationTest, DataNodesEqualComparesWholeTrees)
{
    QoXMLVal_DTDGenerationContext context;
    auto make = [&](const char16_t* name, std::initializer_list<const char16_t*> children)
    {
        QoXMLDataDefElement* e = QoXMLDataInitializer::Instance().CreateElementDecl(context.GetStore());
        e->SetName(name);
        e->SetTypeCode(QoXMLDataDefElement::TypeSequence);
        for (const char16_t* c : children)
        {
            QoXMLDataDefElement* leaf =
                QoXMLDataInitializer::Instance().CreateElementDecl(context.GetStore());
            leaf->SetName(c);
            leaf->SetTypeCode(QoXMLDataDefElement::TypeName);
            e->AppendChild(leaf);
        }
        return NodeHolder(e);
    };
    NodeHolder a = make(u"e", {u"x", u"y"});
    EXPECT_TRUE(DataNodesEqual(a.get(), make(u"e", {u"x", u"y"}).get()));
    EXPECT_FALSE(DataNodesEqual(a.get(), make(u"e", {u"y", u"x"}).get()));
    EXPECT_FALSE(DataNodesEqual(a.get(), make(u"e", {u"x"}).get()));
    EXPECT_FALSE(DataNodesEqual(a.get(), make(u"f", {u"x", u"y"}).get()));
    NodeHolder starred = make(u"e", {u"x", u"y"});
    static_cast<QoXMLDataDefElement*>(starred.get())->SetOccurrence(QoXMLDataDefElement::OccursZeroOrMore);
    EXPECT_FALSE(DataNodesEqual(a.get(), starred.get()));
}

// AppendAttlistPart escapes its text; the source accessors answer -1 without a definition.
TEST_F(DTDGenerationTest, AttributeDefinitionParts)
{
    QoXMLVal_DTDGenerationContext context;
    NodeHolder list(QoXMLDataInitializer::Instance().CreateAttlistDecl(context.GetStore()));
    EXPECT_EQ(AppendAttlistPart(nullptr, u"x", QoXMLDataDefAttlist::TypeDefault), nullptr);
    QoXMLData* value = AppendAttlistPart(list.get(), u"a\"b<&'", QoXMLDataDefAttlist::TypeDefault);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetParent(), list.get());
    EXPECT_EQ(static_cast<QoXMLDataDefAttlist*>(value)->GetTypeCode(), QoXMLDataDefAttlist::TypeDefault);
    EXPECT_EQ(std::u16string(value->GetText()), u"a&quot;b&lt;&amp;&apos;");
    EXPECT_EQ(
        std::u16string(AppendAttlistPart(list.get(), u"tok", QoXMLDataDefAttlist::TypeValue)->GetText()),
        u"tok");
    EXPECT_EQ(GetAttlistDeclSourceOffset(QoSymbol()), -1);
    EXPECT_EQ(GetAttlistDeclSourceLength(QoSymbol(u"text")), -1);
}

// SaveAsDTD escapes its comment and SaveAsXMLSchema writes it as given; both append the location on
// success only. The saved schema loads again with the same component tables.
TEST_F(DTDGenerationTest, SaveAsDTDAndAsXMLSchema)
{
    const QoSymbol schema = LoadSchema("<xs:element name='r'><xs:complexType><xs:sequence>"
                                       "<xs:element name='a' type='xs:int' maxOccurs='3'/></xs:sequence>"
                                       "<xs:attribute name='z' default='1'/></xs:complexType></xs:element>");
    ASSERT_TRUE(schema.GetPointer());
    // The component's own operation, which the document's entity forwards to.
    QoXMLDataNodeVector viaComponent;
    QoXMLVal_ValidationComponentImpl* component = Impl(schema);
    ASSERT_TRUE(component->GenerateDTD(viaComponent, nullptr, 0));
    ASSERT_EQ(viaComponent.size(), 1u);
    EXPECT_EQ(viaComponent.front()->GetKind(), QoXMLDataKind::DTDDocument);
    EXPECT_NE(U8(WriteGeneratedDocument(viaComponent.front())).find("<!ELEMENT %t..r; (a, (a, a?)?)>"),
              std::string::npos);
    viaComponent.front()->DeleteSelf();

    std::vector<QoString> written;
    const std::string dtdPath = folder / "saved.dtd";
    ASSERT_TRUE(SaveAsDTD(*Impl(schema), SchemaU16(dtdPath).c_str(), u"made from <s.xsd> \"now\"",
                          QoXMLVal_DTDGenerationOptions(), written));
    ASSERT_EQ(written.size(), 1u);
    std::stringstream dtd;
    dtd << std::ifstream(dtdPath).rdbuf();
    EXPECT_EQ(
        dtd.str().find(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--made from &lt;s.xsd&gt; &quot;now&quot;-->"),
        0u)
        << dtd.str();
    EXPECT_EQ(Libxml2DTD::CheckDTD(dtdPath), "");

    const std::string xsdPath = folder / "saved.xsd";
    ASSERT_TRUE(SaveAsXMLSchema(*Impl(schema), SchemaU16(xsdPath).c_str(), u"made from <s.xsd>", written));
    ASSERT_EQ(written.size(), 2u);
    std::stringstream xsd;
    xsd << std::ifstream(xsdPath).rdbuf();
    EXPECT_NE(xsd.str().find("<!--made from <s.xsd>-->"), std::string::npos) << xsd.str();
    QoXMLValidatorException failure;
    QoXMLData* document = Load(xsdPath);
    ASSERT_NE(document, nullptr);
    QoSymbol again;
    validator->LoadSchemaDocument(again, document, 0x800 | 0x2000 | 0x4000);
    ASSERT_TRUE(again.GetPointer());
    EXPECT_EQ(Describe(Impl(again)), Describe(Impl(schema)));

    // A location that cannot be written: false, and nothing added.
    const std::string nowhere = folder / "no/such/folder/x.dtd";
    EXPECT_FALSE(SaveAsDTD(*Impl(schema), SchemaU16(nowhere).c_str(), nullptr,
                           QoXMLVal_DTDGenerationOptions(), written));
    EXPECT_FALSE(SaveAsXMLSchema(*Impl(schema), SchemaU16(nowhere).c_str(), nullptr, written));
    EXPECT_EQ(written.size(), 2u);
}

// A save comment that breaks its line with a carriage return, wherever it falls in the text: the file
// ends every line with a line feed alone. Without one the comment is written as given.
TEST_F(DTDGenerationTest, SavedDTDEndsCommentLinesWithLineFeeds)
{
    const QoSymbol schema = LoadSchema("<xs:element name='r' type='xs:string'/>");
    ASSERT_TRUE(schema.GetPointer());
    struct Case
    {
        std::u16string comment;
        std::string expected;
    };
    std::vector<Case> cases;
    for (size_t lead = 0; lead < 8; ++lead)
    {
        const std::u16string x(lead, u'x');
        const std::string x8(lead, 'x');
        cases.push_back({x + u"\r\ny", x8 + "\ny"});
        cases.push_back({x + u"\ry", x8 + "\ny"});
    }
    cases.push_back({u"no break", "no break"});
    const std::string path = folder / "lines.dtd";
    for (const Case& c : cases)
    {
        std::vector<QoString> written;
        ASSERT_TRUE(SaveAsDTD(*Impl(schema), SchemaU16(path).c_str(), c.comment.c_str(),
                              QoXMLVal_DTDGenerationOptions(), written));
        std::stringstream dtd;
        dtd << std::ifstream(path, std::ios::binary).rdbuf();
        EXPECT_EQ(dtd.str().find('\r'), std::string::npos) << c.expected;
        EXPECT_NE(dtd.str().find("<!--" + c.expected + "-->"), std::string::npos) << dtd.str();
    }
}

// Real schemas: the DTD reads, every content model is deterministic, and it accepts instances of the
// schema written with the DTD's prefixes or, through the internal subset, with the instance's own.
// What a DTD cannot express is not tried here: wildcard content, xsi attributes, namespace
// declarations below the document element, one name with two types. (xhtml1-strict.xsd imports the XML
// namespace from a web address and does not load here.)
TEST_F(DTDGenerationTest, RealSchemasGiveDTDsThatReadAndAcceptTheirInstances)
{
    struct RealCase
    {
        std::string schema; // empty: the built-in schema for schemas
        std::string root;
        std::string instance;
        std::string internalSubset;
    };
    const std::string docbook = "/usr/share/xml/docbook/schema/xsd/5.0/docbook.xsd";
    const std::string xml = std::string(QO_SOURCE_DIR) + "/../shared/w3c/xml.xsd";
    for (const std::string& path : {docbook, xml})
        if (!std::filesystem::exists(path))
        {
            QO_SKIP_OR_FAIL_UNDER_CI() << "missing: " << path;
        }
    const RealCase cases[] = {
        {"", "xs:schema",
         "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:x' "
         "elementFormDefault='qualified'><xs:annotation><xs:documentation>d</xs:documentation></"
         "xs:annotation>"
         "<xs:element name='a' type='xs:string'/><xs:complexType name='t'><xs:sequence>"
         "<xs:element ref='a' minOccurs='0' maxOccurs='unbounded'/><xs:any "
         "namespace='##other'/></xs:sequence>"
         "<xs:attribute name='z' type='xs:int' use='required'/></xs:complexType><xs:simpleType name='s'>"
         "<xs:restriction base='xs:token'><xs:enumeration value='x'/></xs:restriction></xs:simpleType>"
         "</xs:schema>",
         ""},
        {"", "xsd:schema",
         "<xsd:schema xmlns:xsd='http://www.w3.org/2001/XMLSchema'><xsd:element name='a'><xsd:complexType>"
         "<xsd:choice><xsd:element name='b'/><xsd:group "
         "ref='g'/></xsd:choice></xsd:complexType></xsd:element>"
         "<xsd:group name='g'><xsd:sequence><xsd:element name='c'/></xsd:sequence></xsd:group></xsd:schema>",
         "<!ENTITY % xs_prefix 'xsd'>"},
        {docbook, "docbook:article",
         "<docbook:article xmlns:docbook='http://docbook.org/ns/docbook' version='5.0' xml:id='a1'>"
         "<docbook:info><docbook:title>T</docbook:title></docbook:info><docbook:section><docbook:title>S"
         "</docbook:title><docbook:para>Some <docbook:emphasis>text</docbook:emphasis>.</docbook:para>"
         "<docbook:itemizedlist><docbook:listitem><docbook:para>i</docbook:para></docbook:listitem>"
         "</docbook:itemizedlist></docbook:section></docbook:article>",
         ""},
        // The default namespace: the prefix entities and the namespace declarations set in the subset.
        {docbook, "article",
         "<article xmlns='http://docbook.org/ns/docbook' "
         "version='5.0'><title>T</title><para>p</para></article>",
         "<!ENTITY % docbook_prefix ''><!ENTITY % docbook_prefix.. ''>"
         "<!ENTITY % documentElementAttributes \" xmlns CDATA #FIXED 'http://docbook.org/ns/docbook'\">"},
        {xml, "", "", ""},
    };
    std::vector<std::string> written;
    for (const RealCase& c : cases)
    {
        SCOPED_TRACE(c.schema.empty() ? "XMLSchema.xsd" : c.schema);
        QoSymbol schema = validator->GetBuiltInSchema();
        if (!c.schema.empty())
        {
            // The first schema a load makes is the main document's.
            const size_t before = validator->GetLoadedSchemas().size();
            QoXMLValidatorException failure;
            ASSERT_TRUE(LoadSchemaFile(c.schema, &failure))
                << failure.kind << " " << SchemaU8(failure.clause);
            ASSERT_GT(validator->GetLoadedSchemas().size(), before);
            schema = validator->GetLoadedSchemas()[before];
        }
        ASSERT_TRUE(schema.GetPointer());
        const std::string name = "real" + std::to_string(++counter);
        const std::string dtd = Generate(schema, name);
        EXPECT_EQ(Libxml2DTD::CheckDTD(folder / (name + ".dtd")), "");
        written.push_back(folder / (name + ".dtd"));
        if (!c.root.empty())
        {
            EXPECT_EQ(ValidateAgainst(name, c.root, c.instance, c.internalSubset), "") << c.instance;
            // xmllint itself, as a process: the DTD loads, and the document is valid.
            if (std::filesystem::exists("/usr/bin/xmllint"))
            {
                const std::string command =
                    "/usr/bin/xmllint --noout --nonet --valid '" + lastInstance + "' 2>&1";
                EXPECT_EQ(std::system(command.c_str()), 0) << command;
            }
        }
    }
    // trang reads each of them too.
    if (!TrangReader::Available())
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "trang is not installed: the DTDs are read by libxml2 alone";
    }
    for (const auto& [path, said] : TrangReader::Refused(written, folder.Path()))
        ADD_FAILURE() << "trang does not read " << path << ": " << said;
}

// A valid instance of a schema made into a document of the DTD generated from that schema: the
// DOCTYPE names the DTD, the internal subset sets the prefix entities to the prefixes the instance
// binds and declares its namespace declarations on the document element; the schema-location hints
// and the declarations nothing uses go. Empty, with the cause in *cause, for an instance a DTD cannot
// express: other xsi attributes, namespace declarations below the document element, one namespace
// under two prefixes or a namespace the DTD has no prefix entity for.
struct DTDInstance
{
    static constexpr const char* xsi = "http://www.w3.org/2001/XMLSchema-instance";

    static bool Uses(xmlNodePtr node, xmlNsPtr ns)
    {
        if (node->ns == ns)
            return true;
        for (xmlAttrPtr a = node->properties; a; a = a->next)
            if (a->ns == ns)
                return true;
        for (xmlNodePtr c = node->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE && Uses(c, ns))
                return true;
        return false;
    }

    // False with the cause when an element below the root declares namespaces or any element carries
    // an xsi attribute other than the location hints, which it drops.
    static bool Strip(xmlNodePtr node, bool root, std::string* cause)
    {
        if (!root && node->nsDef)
        {
            *cause = "namespace declarations below the document element";
            return false;
        }
        for (xmlAttrPtr a = node->properties; a;)
        {
            xmlAttrPtr next = a->next;
            if (a->ns && std::string(reinterpret_cast<const char*>(a->ns->href)) == xsi)
            {
                const std::string name = reinterpret_cast<const char*>(a->name);
                if (name != "schemaLocation" && name != "noNamespaceSchemaLocation")
                {
                    *cause = "xsi attributes";
                    return false;
                }
                xmlRemoveProp(a);
            }
            a = next;
        }
        for (xmlNodePtr c = node->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE && !Strip(c, false, cause))
                return false;
        return true;
    }

    // The text of the document, or empty.
    static std::string Make(const std::string& instance, const std::string& dtdPath,
                            const std::string& dtdText, const std::string& targetNamespace,
                            std::string* cause)
    {
        // The prefix entity of each namespace the DTD names; a default namespace's is the target's.
        std::map<std::string, std::string> entityOf;
        std::vector<std::string> defaults, prefixEntities;
        for (size_t at = 0; (at = dtdText.find("<!ENTITY % ", at)) != std::string::npos; ++at)
        {
            const size_t start = at + 11, end = dtdText.find(' ', start);
            const std::string name = dtdText.substr(start, end - start);
            if (name.size() > 7 && name.compare(name.size() - 7, 7, "_prefix") == 0)
            {
                prefixEntities.push_back(name.substr(0, name.size() - 7));
                if (name.rfind("default_NS_", 0) == 0)
                    defaults.push_back(prefixEntities.back());
            }
        }
        for (size_t at = 0; (at = dtdText.find(" xmlns:%", at)) != std::string::npos; ++at)
        {
            const size_t start = at + 8, end = dtdText.find("_prefix; CDATA '", start);
            if (end == std::string::npos)
                continue;
            const size_t uri = end + 16, close = dtdText.find('\'', uri);
            entityOf[dtdText.substr(uri, close - uri)] = dtdText.substr(start, end - start);
        }
        if (defaults.size() == 1 && !entityOf.count(targetNamespace))
            entityOf[targetNamespace] = defaults.front();

        xmlDocPtr doc =
            xmlReadFile(instance.c_str(), nullptr,
                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOENT);
        if (!doc)
        {
            *cause = "not read";
            return "";
        }
        xmlNodePtr root = xmlDocGetRootElement(doc);
        std::string subset, attributes;
        std::set<std::string> bound;
        if (Strip(root, true, cause))
        {
            // The root's declarations that something uses stay, each declared for the DTD.
            xmlNsPtr* link = &root->nsDef;
            while (*link)
            {
                xmlNsPtr ns = *link;
                if (!Uses(root, ns))
                {
                    *link = ns->next;
                    ns->next = nullptr;
                    xmlFreeNs(ns);
                    continue;
                }
                const std::string prefix = ns->prefix ? reinterpret_cast<const char*>(ns->prefix) : "";
                const std::string uri = reinterpret_cast<const char*>(ns->href);
                attributes += " xmlns" + (prefix.empty() ? "" : ":" + prefix) + " CDATA #IMPLIED";
                const auto entity = entityOf.find(uri);
                if (entity == entityOf.end())
                    *cause = "a namespace the DTD has no prefix entity for: " + uri;
                else if (!bound.insert(uri).second)
                    *cause = "one namespace under two prefixes";
                else
                    subset += "<!ENTITY % " + entity->second + "_prefix '" + prefix + "'>" + "<!ENTITY % " +
                              entity->second + "_prefix.. '" + (prefix.empty() ? "" : prefix + ":") + "'>";
                link = &ns->next;
            }
        }
        std::string text;
        if (cause->empty())
        {
            // The names of a namespace the instance does not bind get a prefix of their own, so that
            // they do not meet the names the instance writes with the same prefix or none.
            std::set<std::string> used;
            for (const std::string& uri : bound)
                used.insert(entityOf[uri]);
            for (const std::string& d : prefixEntities)
                if (!used.count(d) && d != "xml")
                    subset += "<!ENTITY % " + d + "_prefix 'unbound_" + d + "'><!ENTITY % " + d +
                              "_prefix.. 'unbound_" + d + ":'>";
            subset += "<!ENTITY % documentElementAttributes \"" + attributes + "\">";
            xmlBufferPtr buffer = xmlBufferCreate();
            xmlNodeDump(buffer, doc, root, 0, 0);
            const std::string qname =
                (root->ns && root->ns->prefix
                     ? std::string(reinterpret_cast<const char*>(root->ns->prefix)) + ":"
                     : std::string()) +
                reinterpret_cast<const char*>(root->name);
            text = "<!DOCTYPE " + qname + " SYSTEM '" + dtdPath + "' [" + subset + "]>\n" +
                   reinterpret_cast<const char*>(xmlBufferContent(buffer));
            xmlBufferFree(buffer);
        }
        xmlFreeDoc(doc);
        return text;
    }
};

// libxml2's verdicts, which the saved copies below are judged by against their originals, tell each
// document apart: valid, invalid, not read, in the order given, and nothing when the schema does not
// compile, so that a judge that answers nothing leaves a copy unjudged instead of passing it.
TEST_F(DTDGenerationTest, Libxml2VerdictsTellEachDocumentAndASchemaThatDoesNotCompile)
{
    if (!fs::exists("/usr/bin/xmllint"))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "xmllint is not installed";
    }
    const std::string schema = folder / "int.xsd", broken = folder / "broken.xsd";
    std::ofstream(schema) << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
                             "<xs:element name='a' type='xs:int'/></xs:schema>";
    std::ofstream(broken) << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
                             "<xs:element name='a' type='nothing'/></xs:schema>";
    const std::string valid = folder / "valid one.xml", invalid = folder / "invalid.xml",
                      unread = folder / "unread.xml";
    std::ofstream(valid) << "<a>1</a>";
    std::ofstream(invalid) << "<a>x</a>";
    std::ofstream(unread) << "<a>";
    EXPECT_EQ(QoSchemaSuite::Libxml2Verdicts(schema, {invalid, valid, unread, valid}), "IVNV");
    EXPECT_EQ(QoSchemaSuite::Libxml2Verdicts(broken, {valid, unread}), "");
    EXPECT_EQ(QoSchemaSuite::Libxml2Verdicts(folder / "absent.xsd", {valid}), "");
}

// Every schema of a W3C set that is valid and that the project loads gives a DTD that libxml2 reads
// with no error of its own (schemas whose DTD is refused are listed with their cause), and saved as an
// XML Schema it loads again with the same component tables.
class DTDGenerationSuite : public DTDGenerationTest, public ::testing::WithParamInterface<const char*>
{
};

namespace
{
struct KnownDTDDifference
{
    const char* set;
    const char* name;
    const char* cause;
};

const KnownDTDDifference knownDTDDifferences[] = {
#include "tests/Libs/QoXMLValidator/src/schema/QoXMLVal_DTDGenerationKnown.inc"
};

// python3-xmlschema's verdicts on each "original<TAB>copy<TAB>instance" line: two letters, the
// original's then the copy's, V valid, I invalid, S the schema does not load, N the validation ends in
// an error of its own. One process answers every set of the run, a batch (ended by an empty line) for
// each with its own schemas: importing the module and building its schema for schemas take a third of
// a second. Throws std::runtime_error when the process does not start or ends amid a batch.
std::vector<std::string> XmlschemaOriginalAndCopy(const std::vector<std::string>& lines)
{
    static KeptPythonPeer peer(R"PY(import warnings
import xmlschema
warnings.simplefilter("ignore")
def schema_of(path, schemas):
    if path not in schemas:
        try:
            schemas[path] = xmlschema.XMLSchema10(path, allow='local')
        except Exception:
            schemas[path] = None
    return schemas[path]
def verdict(schema, instance):
    if schema is None:
        return 'S'
    try:
        return 'V' if schema.is_valid(instance) else 'I'
    except Exception:
        return 'N'
def answer(lines):
    schemas = {}
    for line in lines:
        original, copy, instance = line.split('\t')
        print(verdict(schema_of(original, schemas), instance) + verdict(schema_of(copy, schemas), instance))
)PY");
    return peer.Ask(lines);
}
} // namespace

TEST_P(DTDGenerationSuite, ValidSchemasGiveDTDsThatRead)
{
    const std::string metadata = std::string(QO_TESTDATA_DIR) + "/xsdtests/" + GetParam();
    if (!std::filesystem::exists(metadata))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C sets are not here: " << metadata;
    }
    std::map<std::string, std::string> known;
    for (const KnownDTDDifference& k : knownDTDDifferences)
        if (std::string(k.set) == GetParam())
            known.emplace(k.name, k.cause);
    size_t generated = 0, saved = 0;
    std::set<std::string> refused;
    // The valid instances of each schema document, to be judged by xmllint --valid under its DTD.
    std::map<std::string, std::vector<std::string>> instancesOf, allInstancesOf;
    for (const QoSchemaSuite::InstanceCase& i : QoSchemaSuite::ReadInstanceCases(metadata))
    {
        allInstancesOf[i.schema].push_back(i.instance);
        if (i.valid)
            instancesOf[i.schema].push_back(i.instance);
    }
    // The schemas saved as XML Schema that have instances: the case, the original and the copy.
    struct Saved
    {
        std::string name, original, copy;
    };
    std::vector<Saved> savedWithInstances;
    std::map<std::string, std::string> instanceFiles; // written document -> case and instance
    std::map<std::string, size_t> skipped;            // cause -> instances
    // The DTDs libxml2 reads, by path, with their cases' names, for trang to read after the loop.
    std::map<std::string, std::string> read;
    for (const QoSchemaSuite::SchemaCase& c : QoSchemaSuite::ReadSchemaCases(metadata))
    {
        if (!c.expectedValid)
            continue;
        const size_t before = validator->GetLoadedSchemas().size();
        QoXMLValidatorException failure;
        if (!LoadSchemaFile(c.documents.front(), &failure) || validator->GetLoadedSchemas().size() <= before)
        {
            validator->Reset();
            facade.GetPendingRecords().clear();
            continue;
        }
        const QoSymbol schema = validator->GetLoadedSchemas()[before];
        const std::string name = "suite" + std::to_string(++counter);
        const std::string dtd = Generate(schema, name);
        ++generated;
        const std::string messages = Libxml2DTD::CheckDTD(folder / (name + ".dtd"));
        if (!messages.empty())
        {
            refused.insert(c.name);
            EXPECT_TRUE(known.count(c.name))
                << c.name << " (" << c.documents.front() << "): " << messages << "\n"
                << dtd.substr(0, 3000);
        }
        else
        {
            read.emplace(folder / (name + ".dtd"), c.name);
            std::stringstream schemaText;
            schemaText << std::ifstream(c.documents.front()).rdbuf();
            // Wildcards leave no trace in the DTD: what they let in is not declared.
            const bool wildcards = schemaText.str().find("any ") != std::string::npos ||
                                   schemaText.str().find("any>") != std::string::npos ||
                                   schemaText.str().find("any/>") != std::string::npos ||
                                   schemaText.str().find("anyAttribute") != std::string::npos;
            const QoSymbol& ns = Impl(schema)->GetTargetNamespace();
            for (const std::string& instance : instancesOf[c.documents.front()])
            {
                if (wildcards)
                {
                    ++skipped["wildcard content"];
                    continue;
                }
                std::string cause;
                const std::string text =
                    DTDInstance::Make(instance, folder / (name + ".dtd"), dtd,
                                      SchemaU8(ns.GetPointer() ? ns.c_str() : u""), &cause);
                if (text.empty())
                {
                    ++skipped[cause.substr(0, cause.find(':'))];
                    continue;
                }
                const std::string file =
                    folder / (name + "-" + std::to_string(instanceFiles.size()) + ".xml");
                std::ofstream(file, std::ios::binary) << text;
                instanceFiles.emplace(file, c.name + " " + fs::path(instance).filename().string());
            }
        }
        // A document on its own (nothing included or imported, which would be looked for beside the
        // copy) saved as an XML Schema loads again with the same components.
        if (Impl(schema)->GetComposedDocuments().size() == 1)
        {
            const std::set<std::string> table = Describe(Impl(schema));
            std::vector<QoString> written;
            const std::string copy = folder / (name + ".xsd");
            EXPECT_TRUE(SaveAsXMLSchema(*Impl(schema), SchemaU16(copy).c_str(), nullptr, written)) << c.name;
            validator->Reset();
            facade.GetPendingRecords().clear();
            const size_t first = validator->GetLoadedSchemas().size();
            QoXMLValidatorException again;
            if (LoadSchemaFile(copy, &again) && validator->GetLoadedSchemas().size() > first)
            {
                ++saved;
                if (!allInstancesOf[c.documents.front()].empty())
                    savedWithInstances.push_back({c.name, c.documents.front(), copy});
                EXPECT_EQ(Describe(Impl(validator->GetLoadedSchemas()[first])), table) << c.name;
            }
            else
                ADD_FAILURE() << c.name << ": the saved schema does not load: " << again.kind << " "
                              << SchemaU8(again.clause);
        }
        validator->Reset();
        facade.GetPendingRecords().clear();
    }
    for (const auto& [name, cause] : known)
        EXPECT_TRUE(refused.count(name) || name.find(".xml") != std::string::npos)
            << name << " is listed but its DTD reads now";
    // What libxml2 reads, trang reads too: every TrangStep-th of them (trang starts a Java machine for
    // each, a second apiece).
    constexpr size_t TrangStep = 20;
    if (TrangReader::Available())
    {
        std::vector<std::string> paths;
        size_t k = 0;
        for (const auto& [path, name] : read)
            if (k++ % TrangStep == 0)
                paths.push_back(path);
        for (const auto& [path, said] : TrangReader::Refused(paths, folder.Path()))
            ADD_FAILURE() << read[path] << ": trang does not read " << path << ": " << said;
    }
    else
        std::cout << "trang is not installed: the DTDs are read by libxml2 alone\n";
    // The saved copies give the original's verdicts on its instances, in libxml2 (xmllint --schema)
    // and in python3-xmlschema (one process for the set), the original judged first by each.
    size_t judged = 0, largeCounts = 0, slow = 0;
    std::vector<std::string> peerLines;
    // Every SavedStep-th of them: each libxml2 run is a child process of its own.
    constexpr size_t SavedStep = 16;
    for (size_t k = 0; k < savedWithInstances.size(); k += SavedStep)
    {
        const Saved& v = savedWithInstances[k];
        // libxml2 builds a state for each count of a particle: counts in the thousands and more take
        // it minutes, and they are left out.
        std::stringstream text;
        text << std::ifstream(v.original).rdbuf();
        bool large = false;
        for (const char* attribute : {"maxOccurs=", "minOccurs="})
            for (size_t at = 0; (at = text.str().find(attribute, at)) != std::string::npos; ++at)
            {
                const std::string value = text.str().substr(at + 11, 12);
                large = large ||
                        (std::isdigit(static_cast<unsigned char>(value[0])) && std::stoull(value) > 1000);
            }
        if (large)
        {
            ++largeCounts;
            continue;
        }
        const std::vector<std::string>& instances = allInstancesOf[v.original];
        const std::string original = QoSchemaSuite::Libxml2Verdicts(v.original, instances);
        if (original.empty() || original == "T")
        {
            // libxml2 does not compile the original, or not in time.
            slow += original == "T" ? 1 : 0;
            continue;
        }
        ++judged;
        EXPECT_EQ(QoSchemaSuite::Libxml2Verdicts(v.copy, instances), original)
            << v.name << ": libxml2's verdicts on the saved copy " << v.copy;
        for (const std::string& instance : instances)
            peerLines.push_back(v.original + "\t" + v.copy + "\t" + instance);
    }
    if (PythonPeer::Available() && !peerLines.empty())
    {
        std::vector<std::string> answers;
        try
        {
            answers = XmlschemaOriginalAndCopy(peerLines);
        }
        catch (const std::exception& e)
        {
            ADD_FAILURE() << "python3-xmlschema does not answer: " << e.what();
        }
        for (size_t i = 0; i < answers.size() && i < peerLines.size(); ++i)
            if (answers[i].size() == 2 && answers[i][0] != 'S')
            {
                EXPECT_EQ(answers[i][1], answers[i][0]) << "xmlschema's verdicts on " << peerLines[i];
            }
    }
    std::cout << GetParam() << ": " << judged << " saved copies judged beside their originals by libxml2, "
              << peerLines.size() << " instances by xmlschema; " << largeCounts
              << " left out for counts over 1000, " << slow << " for libxml2's time\n";

    // xmllint --valid accepts every valid instance a DTD can express.
    std::vector<std::string> files;
    for (const auto& [file, what] : instanceFiles)
        files.push_back(file);
    size_t invalid = 0;
    std::set<std::string> refusedInstances;
    for (const auto& [file, message] : QoXmllintValidErrors(files, folder / "xmllint-inputs.txt"))
    {
        const std::string what = instanceFiles.count(file) ? instanceFiles[file] : file;
        const std::string instance = what.substr(what.find(' ') + 1);
        ++invalid;
        refusedInstances.insert(instance);
        std::stringstream dtdText;
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".dtd") == 0)
            dtdText << std::ifstream(file).rdbuf();
        EXPECT_TRUE(known.count(instance)) << what << ": " << message << "\n"
                                           << dtdText.str().substr(0, 3000);
    }
    for (const auto& [name, cause] : known)
        EXPECT_TRUE(refusedInstances.count(name) || name.find(".xml") == std::string::npos)
            << name << " is listed but xmllint --valid accepts it now";
    std::string causes;
    for (const auto& [cause, count] : skipped)
        causes += ", " + std::to_string(count) + " " + cause;
    std::cout << GetParam() << ": " << instanceFiles.size() << " valid instances under their DTDs, "
              << invalid << " refused by xmllint --valid; left out" << (causes.empty() ? ": none" : causes)
              << "\n";
    std::cout << GetParam() << ": " << generated << " DTDs, " << refused.size() << " refused; " << saved
              << " saved as XML Schema and loaded again; " << (read.size() + TrangStep - 1) / TrangStep
              << " read by trang\n";
}

INSTANTIATE_TEST_SUITE_P(W3C, DTDGenerationSuite,
                         ::testing::Values("msMeta/Particles_w3c.xml", "msMeta/ModelGroups_w3c.xml",
                                           "msMeta/Group_w3c.xml", "msMeta/Element_w3c.xml",
                                           "msMeta/Attribute_w3c.xml", "msMeta/AttributeGroup_w3c.xml",
                                           "msMeta/ComplexType_w3c.xml", "msMeta/Wildcards_w3c.xml",
                                           "sunMeta/ElemDecl.testSet", "sunMeta/MGroup.testSet",
                                           "sunMeta/MGroupDef.testSet", "sunMeta/AttrUse.testSet",
                                           "sunMeta/CType.testSet", "boeingMeta/BoeingXSDTestSet.testSet"));
