/*
 * Checks the namespace prefix lookup on a root element, the insertion of a new declaration into it
 * and the edit that writes an encoding into an XQuery prolog. Tables of small texts fix the exact
 * results, and two further tests run over the ontology documents in the test data. There the
 * prefixes are compared with those Python's expat reports, and xmllint parses the texts that got a
 * new declaration. WithDeclaration joins the insert position and the built declaration into one
 * changed text for both the table test and the xmllint test. The document tests depend on the
 * ontology folder and on python3 or xmllint.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "gui/textview/QoXMLTextViewNamespaces.h"
#include "tests/support/DecodedTestFile.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Utf8.h"

namespace
{
QoTextFrameBuffer BufferOver(const QoString& text)
{
    return QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(text.c_str(), text.GetLength(), true));
}

// The text with a declaration put into its root element, as the view does it.
QoString WithDeclaration(const QoString& text, const QoString& prefix, const QoString& uri)
{
    const long long at = FindRootElementInsertPosition(BufferOver(text));
    // A negative position means there is no place for a declaration, and the text comes back
    // unchanged. The cases "text only" and "<a b=1/>" below rely on this.
    if (at < 0)
        return text;
    std::u16string result(text.View());
    // The declaration brings a space on both sides. In "<a/>" it goes in at position 2, giving "<a
    // xmlns:p="u" />"; before an existing attribute the old space stays too, so two spaces follow
    // it.
    result.insert(static_cast<size_t>(at), BuildNamespaceDeclaration(prefix, &uri).View());
    return QoString(result.c_str(), static_cast<long long>(result.size()));
}

TEST(QoXMLTextViewNamespacesTest, PrefixOfTheRootElementOnly)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* uri;
        bool found;
        const char16_t* prefix;
    };
    // The first matching attribute in document order wins, so a='u' b='u' gives "a". URIs must
    // match exactly ("u/" is not "u") after references are resolved: "&amp;" matches "&". An
    // entity that refers to itself must end in "not found", and a parameter entity does not define
    // the general entity of the same name.
    const Case cases[] = {
        {u"<r xmlns:a='u' xmlns:b='u'/>", u"u", true, u"a"},
        {u"<r xmlns:a='v' xmlns:b='u'/>", u"u", true, u"b"},
        {u"<r xmlns='u'/>", u"u", true, u""},
        {u"<r><c xmlns:a='u'/></r>", u"u", false, u"kept"},
        {u"<r xmlns:a='u/'/>", u"u", false, u"kept"},
        {u"<r xmlns:a='&amp;'/>", u"&", true, u"a"},
        {u"<?xml version='1.0'?><!-- x --><!DOCTYPE r><r xmlns:p='u'/>", u"u", true, u"p"},
        {u"not xml", u"u", false, u"kept"},
        // References to the document's own entities are compared as the name they spell.
        {u"<!DOCTYPE r [<!ENTITY e 'u'><!ENTITY f '&e;#'>]><r xmlns:a='&f;' xmlns:b='&e;'/>", u"u", true,
         u"b"},
        {u"<!DOCTYPE r [<!ENTITY e 'u&#x23;'>]><r xmlns:a='&e;'/>", u"u#", true, u"a"},
        {u"<!DOCTYPE r [<!ENTITY e '&e;'>]><r xmlns:a='&e;'/>", u"u", false, u"kept"},
        {u"<!DOCTYPE r [<!ENTITY % e 'u'>]><r xmlns:a='&e;'/>", u"u", false, u"kept"},
        {u"", u"u", false, u"kept"},
    };
    for (const Case& c : cases)
    {
        // A default declaration is found with an empty prefix, so emptiness cannot signal failure.
        // The preset "kept" shows that a failed lookup leaves the caller's string alone.
        QoString prefix(u"kept");
        EXPECT_EQ(c.found, FindNamespacePrefixOnRootElement(QoString(c.text), prefix, QoString(c.uri)))
            << Utf8(c.text);
        EXPECT_EQ(QoString(c.prefix), prefix) << Utf8(c.text);
    }
}

TEST(QoXMLTextViewNamespacesTest, DeclarationGoesAfterTheRootElementName)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* prefix;
        const char16_t* uri;
        const char16_t* result;
    };
    // In the URI the characters &, <, " and ' are escaped while > stays as it is. An empty prefix
    // gives plain "xmlns" without a colon.
    const Case cases[] = {
        {u"<a/>", u"p", u"u", u"<a xmlns:p=\"u\" />"},
        {u"<a>t</a>", u"", u"u", u"<a xmlns=\"u\" >t</a>"},
        {u"<?xml version='1.0'?>\n<rdf:RDF x='1'>\n<b/></rdf:RDF>", u"p", u"u",
         u"<?xml version='1.0'?>\n<rdf:RDF xmlns:p=\"u\"  x='1'>\n<b/></rdf:RDF>"},
        {u"<a>", u"p", u"u", u"<a xmlns:p=\"u\" >"},
        {u"<a b='1' c='1'/>", u"p", u"u", u"<a xmlns:p=\"u\"  b='1' c='1'/>"},
        {u"<a b=1/>", u"p", u"u", u"<a b=1/>"},
        {u"text only", u"p", u"u", u"text only"},
        {u"<a/>", u"p", u"http://x/?a=1&b=<\"'>", u"<a xmlns:p=\"http://x/?a=1&amp;b=&lt;&quot;&apos;>\" />"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QoString(c.result), WithDeclaration(QoString(c.text), QoString(c.prefix), QoString(c.uri)))
            << Utf8(c.text);
    // A null URI is written as an empty value.
    EXPECT_EQ(QoString(u" xmlns=\"\" "), BuildNamespaceDeclaration(QoString(u""), nullptr));
}

TEST(QoXMLTextViewNamespacesTest, XQueryPrologEncoding)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* result;
    };
    // Behind 100 spaces an existing version declaration is not recognised, so a second one is
    // expected in front of the text. The string must outlive the table, which keeps a pointer into
    // it.
    const std::u16string late = std::u16string(100, u' ') + u"xquery version \"1.0\";";
    // An existing encoding literal is replaced inside its own quotes, and keywords match in either
    // case. An unquoted or unclosed encoding value stays in the text, with the new literal put
    // before it. A new prolog ends with the line end the text itself uses, or with LF if it has
    // none.
    const Case cases[] = {
        {u"xquery version \"1.0\";\n1", u"xquery version \"1.0\" encoding \"UTF-8\";\n1"},
        {u"xquery version '1.0' encoding 'latin1';", u"xquery version '1.0' encoding 'UTF-8';"},
        {u"XQuery Version \"1.0\" ENCODING \"x\";", u"XQuery Version \"1.0\" ENCODING \"UTF-8\";"},
        {u"xquery version \"1.0\" encoding x;", u"xquery version \"1.0\" encoding \"UTF-8\"  x;"},
        {u"xquery version \"1.0\" encoding \"open;", u"xquery version \"1.0\" encoding \"UTF-8\"  \"open;"},
        {u"xquery version \"1.0\"", u"xquery version \"1.0\" encoding \"UTF-8\""},
        {u"1 + 2", u"xquery version \"1.0\" encoding \"UTF-8\";\n1 + 2"},
        {u"<a/>\r\n<b/>", u"xquery version \"1.0\" encoding \"UTF-8\";\r\n<a/>\r\n<b/>"},
        {u"<a/>\r<b/>", u"xquery version \"1.0\" encoding \"UTF-8\";\r<a/>\r<b/>"},
        {late.c_str(), nullptr},
    };
    for (const Case& c : cases)
    {
        const QoString text(c.text);
        const QoTextEdit edit = ComputeXQueryEncodingEdit(text, QoString(u"UTF-8"));
        std::u16string result(text.View());
        // The edit covers the half-open range from start to end, so equal values make it a pure
        // insertion.
        result.replace(static_cast<size_t>(edit.start), static_cast<size_t>(edit.end - edit.start),
                       edit.text.View());
        // A null result in the table stands for the one expectation that has to be built at run
        // time from the long text.
        const std::u16string expected =
            c.result ? std::u16string(c.result) : u"xquery version \"1.0\" encoding \"UTF-8\";\n" + late;
        EXPECT_EQ(Utf8(expected), Utf8(result)) << Utf8(c.text);
    }
}

std::vector<std::filesystem::path> Ontologies()
{
    std::vector<std::filesystem::path> files;
    const std::filesystem::path folder = std::filesystem::path(QO_TESTDATA_DIR) / "ontologies";
    // Iterating over a folder that does not exist would throw; this way the list is just empty,
    // which the callers test for.
    if (std::filesystem::is_directory(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() != ".nt" && entry.path().extension() != ".md")
                files.push_back(entry.path());
    // Directory order is unspecified; sorting makes the runs repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

// Every declaration that Python's expat reports before the first element, in order.
const char ExpatDeclarations[] = R"PY(
import xml.parsers.expat
for line in lines:
    path = bytes.fromhex(line).decode()
    found = []
    class Stop(Exception): pass
    p = xml.parsers.expat.ParserCreate(namespace_separator=' ')
    def decl(prefix, uri): found.append((prefix or '', uri or ''))
    def start(name, attrs): raise Stop()
    p.StartNamespaceDeclHandler = decl
    p.StartElementHandler = start
    try:
        with open(path, 'rb') as f: p.ParseFile(f)
    except Stop: pass
    print(' '.join(hexunits(a) + ':' + hexunits(b) for a, b in found))
)PY";

TEST(QoXMLTextViewNamespacesTest, RealOntologiesGiveThePrefixesExpatReports)
{
    const auto files = Ontologies();
    if (files.empty())
        QO_SKIP_OR_FAIL_UNDER_CI() << "no ontologies under " << QO_TESTDATA_DIR;
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is missing";
    std::vector<std::string> input;
    // Paths travel as hexadecimal, one per line, so no character in a path can disturb the line
    // format. The script decodes them again.
    for (const auto& file : files)
        input.push_back(PythonPeer::HexBytes(file.string()));
    const auto output = PythonPeer::Run(ExpatDeclarations, input);
    // The script prints a line even for a document without declarations, so output[i] belongs to
    // files[i]. A differing count would break that pairing and make the index below invalid.
    ASSERT_EQ(files.size(), output.size());
    size_t checked = 0;
    for (size_t i = 0; i < files.size(); ++i)
    {
        std::u16string decoded;
        ASSERT_TRUE(QoDecodeTestFile(files[i], decoded)) << files[i];
        const QoString text(decoded.c_str(), static_cast<long long>(decoded.size()));
        // The first prefix expat gives each URI is ours too.
        std::map<std::u16string, std::u16string> first;
        std::vector<std::u16string> uris;
        std::stringstream declarations(output[i]);
        for (std::string pair; declarations >> pair;)
        {
            // A URI usually contains colons itself, but both halves are in hexadecimal here, so
            // the first colon is the separator.
            const size_t colon = pair.find(':');
            const std::u16string prefix = PythonPeer::UnitsFromHex(pair.substr(0, colon));
            const std::u16string uri = PythonPeer::UnitsFromHex(pair.substr(colon + 1));
            // emplace keeps an entry that is already there. With a='u' and then b='u', the map
            // holds "a" for "u" and the list gets "u" once.
            if (first.emplace(uri, prefix).second)
                uris.push_back(uri);
        }
        EXPECT_FALSE(uris.empty()) << files[i];
        for (const std::u16string& uri : uris)
        {
            QoString prefix(u"none");
            EXPECT_TRUE(FindNamespacePrefixOnRootElement(text, prefix, QoString(uri.c_str())))
                << files[i] << " " << Utf8(uri);
            EXPECT_EQ(Utf8(first[uri]), Utf8(prefix)) << files[i] << " " << Utf8(uri);
            ++checked;
        }
        QoString prefix(u"none");
        EXPECT_FALSE(FindNamespacePrefixOnRootElement(text, prefix, QoString(u"urn:x-not-declared")))
            << files[i];
    }
    // Guards against a run that passes because hardly anything was compared.
    EXPECT_GT(checked, 20u);
}

TEST(QoXMLTextViewNamespacesTest, AddedDeclarationWithAwkwardUriPassesXmllint)
{
    const auto files = Ontologies();
    if (files.empty())
        QO_SKIP_OR_FAIL_UNDER_CI() << "no ontologies under " << QO_TESTDATA_DIR;
    if (std::system("command -v xmllint > /dev/null") != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "xmllint is missing";
    const QoString uri(u"http://example.org/a?b=1&c=<2>\"'");
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "qo-textview-ns.xml";
    for (const auto& file : files)
    {
        std::u16string decoded;
        ASSERT_TRUE(QoDecodeTestFile(file, decoded));
        // Without its XML declaration the written UTF-8 needs no other encoding name.
        QoString text(decoded.c_str(), static_cast<long long>(decoded.size()));
        // rfind with position 0 tests only the beginning of the text and does not search the rest.
        if (decoded.rfind(u"<?xml", 0) == 0)
        {
            const size_t end = decoded.find(u"?>");
            text = QoString(decoded.c_str() + end + 2, static_cast<long long>(decoded.size() - end - 2));
        }
        const QoString changed = WithDeclaration(text, QoString(u"zz"), uri);
        // An unchanged text would be the original document, which xmllint could accept without any
        // declaration having been added.
        ASSERT_NE(changed, text) << file;
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before xmllint opens it.
        std::ofstream(out, std::ios::binary) << Utf8(changed);
        EXPECT_EQ(0, std::system(("xmllint --noout " + out.string() + " 2>/dev/null").c_str())) << file;
        QoString prefix;
        // Reading the declaration back with the raw URI shows that the escaping is undone by the
        // lookup. The new declaration comes first among the attributes, so its prefix is the one
        // returned.
        EXPECT_TRUE(FindNamespacePrefixOnRootElement(changed, prefix, uri)) << file;
        EXPECT_EQ(QoString(u"zz"), prefix) << file;
    }
    std::filesystem::remove(out);
}
} // namespace
