/*
 * Runs real data through the built-in types. Files in the ontologies directory are sorted by
 * extension, and their typed literals are gathered into one list of type name and UTF-8 text. Each
 * text is then converted to UTF-16 and validated by the built-in type of that name, with the
 * source file in the trace.
 */
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/support/MissingPrerequisite.h"

// Every typed literal of the real ontologies is valid through the built-in type components: the
// RDF/XML files' rdf:datatype values and the N-Triples files' "..."^^<xsd:...> literals.
namespace
{
const std::string xsd = "http://www.w3.org/2001/XMLSchema#";

// type is the local name without the namespace, as BuiltIn expects it; text has its escapes or
// entities already resolved.
struct Literal
{
    std::string file;
    std::string type;
    std::string text;
};

void CollectFromRDFXML(xmlNodePtr node, const std::string& file, std::vector<Literal>& out)
{
    // Siblings are walked by the loop and children by recursion, so the stack grows with nesting
    // only. A null node ends it at once.
    for (; node; node = node->next)
    {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        // libxml2 returns a copy that the caller must free, as it does for the content below; both
        // are copied into strings first.
        xmlChar* datatype =
            xmlGetNsProp(node, reinterpret_cast<const xmlChar*>("datatype"),
                         reinterpret_cast<const xmlChar*>("http://www.w3.org/1999/02/22-rdf-syntax-ns#"));
        if (datatype)
        {
            const std::string type = reinterpret_cast<const char*>(datatype);
            if (type.rfind(xsd, 0) == 0)
            {
                xmlChar* content = xmlNodeGetContent(node);
                out.push_back(
                    {file, type.substr(xsd.size()), content ? reinterpret_cast<const char*>(content) : ""});
                xmlFree(content);
            }
            xmlFree(datatype);
        }
        CollectFromRDFXML(node->children, file, out);
    }
}

void CollectFromNTriples(const std::string& path, const std::string& file, std::vector<Literal>& out)
{
    std::ifstream in(path);
    std::string line;
    // The delimiter re is needed because the pattern itself contains a parenthesis followed by a
    // quote. The \\. branch takes a backslash with its next character, so an escaped quote does
    // not end the literal.
    static const std::regex literal(
        R"re("((?:[^"\\]|\\.)*)"\^\^<http://www\.w3\.org/2001/XMLSchema#(\w+)>)re");
    while (std::getline(in, line))
        for (std::sregex_iterator it(line.begin(), line.end(), literal), end; it != end; ++it)
        {
            std::string text;
            const std::string escaped = (*it)[1];
            for (size_t i = 0; i < escaped.size(); ++i)
            {
                // A backslash in last place is copied as it is, since there is no character after
                // it to read.
                if (escaped[i] != '\\' || i + 1 == escaped.size())
                {
                    text.push_back(escaped[i]);
                    continue;
                }
                const char c = escaped[++i];
                text.push_back(c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c);
            }
            out.push_back({file, (*it)[2], text});
        }
}

std::u16string FromUtf8(const std::string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t code = c;
        size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        code = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
        // The second condition stops a sequence cut off at the end of the text from being read
        // past it.
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        if (code > 0xFFFF)
        {
            // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower bits 0x200 give the pair D83D
            // DE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        }
        else
            out.push_back(static_cast<char16_t>(code));
    }
    return out;
}
} // namespace

using OntologyLiterals = SchemaFixture;

TEST_F(OntologyLiterals, AreValidThroughTheBuiltInTypes)
{
    const std::filesystem::path root = std::filesystem::path(QO_TESTDATA_DIR) / "ontologies";
    if (!std::filesystem::exists(root))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the ontologies are not here: " << root;
    }
    std::vector<Literal> literals;
    for (const auto& entry : std::filesystem::directory_iterator(root))
    {
        const std::string path = entry.path().string();
        const std::string file = entry.path().filename().string();
        if (entry.path().extension() == ".nt")
            CollectFromNTriples(path, file, literals);
        else if (entry.path().extension() != ".md")
        {
            xmlDocPtr doc =
                xmlReadFile(path.c_str(), nullptr,
                            XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
            // A file that cannot be parsed yields null and adds no literals; xmlFreeDoc accepts
            // null.
            if (doc)
                CollectFromRDFXML(xmlDocGetRootElement(doc), file, literals);
            xmlFreeDoc(doc);
        }
    }
    // Without this floor, an empty directory would pass with nothing checked.
    ASSERT_GT(literals.size(), 100u);
    for (const Literal& l : literals)
    {
        SCOPED_TRACE(l.file + ": \"" + l.text + "\"^^xsd:" + l.type);
        QoXMLVal_SimpleTypeDefinitionImpl* type = BuiltIn(SchemaU16(l.type).c_str());
        ASSERT_NE(type, nullptr);
        EXPECT_TRUE(type->ValidateSimpleValue(QoSymbol(FromUtf8(l.text)), true, nullptr));
        facade.GetPendingRecords().clear();
    }
    std::cout << literals.size() << " typed literals\n";
}
