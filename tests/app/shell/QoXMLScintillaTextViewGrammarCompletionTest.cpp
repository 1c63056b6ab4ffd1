// The text view's completion pass with real keys in a document frame: the end tag after ">", the
// indentation after Enter, an empty document, and the lists that the grammar of an XHTML 1.0 Strict
// document (read through the system's catalogs) offers at its carets: elements after "<", the open
// element after "</", attributes, values, entities; an accepted img brings its mandatory attributes,
// a completed start tag its mandatory content, and xmllint still finds the document valid. owl.owl's
// internal subset gives its entities. A document whose root names an XML Schema by its schema locations
// (no namespace, a default namespace, a prefixed one) gets the lists python3-xmlschema reads from the
// schema, and an accepted element its required attribute. Each list is saved as a picture of the screen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <wx/stc/stc.h>
#include <wx/uiaction.h>

#include "app/QoSampleXMLSettings.h"
#include "app/shell/OntoforgeChildFrame.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/QoXMLScintillaTextView.h"
#include "gui/textview/QoXMLTextViewSettings.h"
#include "platform/mfc/WinApp.h"
#include "settings/QoSettingsGroups.h"
#include "tests/app/shell/TextViewFrameFixture.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/ScreenImage.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Utf8.h"

namespace grammarcompletion_test
{
namespace fs = std::filesystem;

constexpr const char* kXHTML = "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml1-20020801/xhtml1-strict.dtd";
constexpr const char16_t* kXHTMLProlog =
    u"<?xml version=\"1.0\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
    u"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n";

using Key = TypedKey;

const std::vector<Key> kEnter = {{WXK_RETURN}};

std::string Joined(const QoTextCompletionList* list)
{
    std::string out;
    for (int i = 0; list != nullptr && i < list->GetCount(); ++i)
        out += (out.empty() ? "" : " ") + Utf8(list->GetRecord(i)->text);
    return out;
}

class GrammarCompletionTest : public TextViewFrameFixture
{
protected:
    GrammarCompletionTest() : TextViewFrameFixture(u"GrammarCompletionTest", 800, 600) {}

    void SetUp() override
    {
        TextViewFrameFixture::SetUp();
        GetXMLTextViewSettings()->autoCompleteInTextView = true;
        GetAutoAppendXMLSettings()->children = true;
        GetAutoAppendXMLSettings()->nonMandatoryAttributes = false;
    }

    // "|" marks the caret.
    QoXMLScintillaTextView* Open(std::u16string text)
    {
        const size_t caret = text.find(u'|');
        text.erase(caret, 1);
        CloseEarlierDocuments();
        CFrameWnd* frame = OpenTextFrame(text, u"typing.xml", 0);
        if (frame == nullptr)
            return nullptr;
        auto* view = dynamic_cast<QoXMLScintillaTextView*>(frame->GetActiveView());
        if (view == nullptr)
            return nullptr;
        FocusTextControl(view);
        PlaceCaret(view, caret);
        return view;
    }

    void Type(const std::vector<Key>& keys)
    {
        static const std::map<int, int> shifted = {{'<', ','},  {'>', '.'}, {'!', '1'}, {'&', '7'},
                                                   {'"', '\''}, {':', ';'}, {'%', '5'}};
        TypeKeys(keys, shifted, true);
    }

    static std::string Shown(QoXMLScintillaTextView* view)
    {
        return TextWithCaret(std::u16string(view->GetText().View()), view->GetCurrentPos());
    }

    void Expect(QoXMLScintillaTextView* view, std::u16string expected)
    {
        const size_t caret = expected.find(u'|');
        expected.erase(caret, 1);
        const std::string want = TextWithCaret(expected, static_cast<long long>(caret));
        std::string got;
        QoPumpUntil(
            [&]
            {
                got = Shown(view);
                return got == want;
            },
            3000);
        EXPECT_EQ(want, got);
    }

    static bool ListShown(QoXMLScintillaTextView* view)
    {
        return view->GetCompletionList() != nullptr && view->GetCompletionList()->IsShown();
    }

    // The list once it shows, and the screen with it as a picture.
    std::string ListAfter(QoXMLScintillaTextView* view, const char* picture)
    {
        if (!QoPumpUntil([&] { return ListShown(view); }, 20000))
            return "(no list)";
        QoPumpFor(60);
        // Read from the X server itself: the toolkit's screen device may give an earlier grab.
        const std::string folder = std::string(QO_BINARY_DIR) + "/pictures";
        fs::create_directories(folder);
        QoScreenImage().SaveFile(folder + "/completion-" + picture + ".png", wxBITMAP_TYPE_PNG);
        return Joined(view->GetCompletionList());
    }

    SettingsSandbox sandbox;
};

TEST_F(GrammarCompletionTest, EndTagsIndentationAndNoGrammar)
{
    struct Case
    {
        const char* what;
        std::u16string before;
        std::vector<Key> keys;
        std::u16string after;
    };
    const Case cases[] = {
        {"'>' adds the end tag once", u"<r>|</r>", Chars("<a>"), u"<r><a>|</a></r>"},
        {"where the end tag follows nothing is added", u"<r><a|</a></r>", Chars(">"), u"<r><a>|</a></r>"},
        {"an empty-element tag has none", u"<r>|</r>", Chars("<a/>"), u"<r><a/>|</r>"},
        {"Enter keeps a tab and two spaces", u"<r>\n\t  <a/>|\n</r>\n", kEnter,
         u"<r>\n\t  <a/>\n\t  |\n</r>\n"},
        {"'&' without grammar offers nothing", u"<r>|</r>", Chars("&a") + kEnter, u"<r>&a\n|</r>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QoXMLScintillaTextView* view = Open(c.before);
        ASSERT_NE(nullptr, view);
        Type(c.keys);
        Expect(view, c.after);
    }
    QoXMLScintillaTextView* view = Open(u"|");
    ASSERT_NE(nullptr, view);
    Type(Chars("<"));
    QoPumpFor(100);
    EXPECT_FALSE(ListShown(view)) << "an empty document lists nothing";
}

TEST_F(GrammarCompletionTest, XHTMLListsAtTheCaret)
{
    if (!fs::exists(kXHTML))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "w3c-sgml-lib is not installed";
    }
    const std::u16string prolog = kXHTMLProlog;
    // After "<" as the first child of html: only head.
    QoXMLScintillaTextView* view = Open(prolog + u"<html>|</html>");
    ASSERT_NE(nullptr, view);
    Type(Chars("<"));
    EXPECT_EQ("head", ListAfter(view, "first-child"));
    // Between head and nothing: body.
    view = Open(prolog + u"<html><head><title>t</title></head>|</html>");
    Type(Chars("<"));
    EXPECT_EQ("body", ListAfter(view, "between-children"));
    EXPECT_EQ(4, view->GetContextResult());
    // "</" offers the open element and Enter closes it.
    view = Open(prolog + u"<html><head><title>t</title></head><body><p>text|</body></html>");
    Type(Chars("</"));
    EXPECT_EQ("p", ListAfter(view, "end-tag"));
    // The first Enter selects the entry, the second takes it.
    Type(kEnter + kEnter);
    Expect(view, prolog + u"<html><head><title>t</title></head><body><p>text</p>|</body></html>");
    // A space in a start tag: the attributes not yet written.
    view = Open(prolog + u"<html><head><title>t</title></head><body><p class='c'|></p></body></html>");
    Type(Chars(" "));
    std::string attributes = ListAfter(view, "start-tag");
    // In the declaration's order: compared as a set.
    std::vector<std::string> words;
    for (std::istringstream in(attributes); in >> attributes;)
        words.push_back(attributes);
    std::sort(words.begin(), words.end());
    attributes.clear();
    for (const std::string& word : words)
        attributes += (attributes.empty() ? "" : " ") + word;
    EXPECT_EQ(
        "dir id lang onclick ondblclick onkeydown onkeypress onkeyup onmousedown onmousemove onmouseout "
        "onmouseover onmouseup style title xml:lang",
        attributes);
    // Taking dir goes into its value and offers its values.
    Type(Chars("di") + kEnter);
    Expect(view,
           prolog + u"<html><head><title>t</title></head><body><p class='c' dir=\"|\"></p></body></html>");
    EXPECT_EQ("ltr rtl", ListAfter(view, "value"));
    Type(Chars("r") + kEnter);
    Expect(view,
           prolog + u"<html><head><title>t</title></head><body><p class='c' dir=\"rtl|\"></p></body></html>");
    // "&" in content: the DTD's general entities.
    view = Open(prolog + u"<html><head><title>t</title></head><body><p>|</p></body></html>");
    Type(Chars("&"));
    const std::string entities = ListAfter(view, "entities");
    EXPECT_NE(std::string::npos, entities.find("nbsp")) << entities;
    EXPECT_NE(std::string::npos, entities.find("eacute")) << entities;
    Type(Chars("nbs") + kEnter);
    Expect(view, prolog + u"<html><head><title>t</title></head><body><p>&nbsp;|</p></body></html>");
}

TEST_F(GrammarCompletionTest, AcceptedElementsBringTheirMandatoryAttributesAndContent)
{
    if (!fs::exists(kXHTML))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "w3c-sgml-lib is not installed";
    }
    const std::u16string prolog = kXHTMLProlog;
    // img: src and alt with sample values, the caret in the first.
    QoXMLScintillaTextView* view =
        Open(prolog + u"<html><head><title>t</title></head><body><p>|</p></body></html>");
    ASSERT_NE(nullptr, view);
    Type(Chars("<im"));
    EXPECT_NE(std::string::npos, ListAfter(view, "img").find("img"));
    Type(kEnter);
    QoPumpFor(100);
    const std::string text = Utf8(view->GetText().View());
    const size_t at = text.find("<img src=\"");
    ASSERT_NE(std::string::npos, at) << text;
    EXPECT_EQ(static_cast<long long>(at + 10), view->GetCurrentPos()) << Shown(view);
    const size_t alt = text.find("\" alt=\"", at);
    EXPECT_NE(std::string::npos, alt) << text;
    EXPECT_EQ(alt, text.find('"', at + 10)) << "one value, then alt";
    // Without "AutoAppendChildren" the element comes alone.
    GetAutoAppendXMLSettings()->children = false;
    view = Open(prolog + u"<html><head><title>t</title></head><body><p>|</p></body></html>");
    Type(Chars("<img"));
    ListAfter(view, "img-alone");
    Type(kEnter);
    Expect(view, prolog + u"<html><head><title>t</title></head><body><p><img|</p></body></html>");
    GetAutoAppendXMLSettings()->children = true;

    // ">" of a list adds its item, and the document stays valid.
    view = Open(prolog + u"<html><head><title>t</title></head><body>\n  |\n</body></html>\n");
    Type(Chars("<ul>"));
    QoPumpFor(100);
    const std::string list = Utf8(view->GetText().View());
    const std::string unit = Utf8(GetXMLTextViewSettings()->GetIndentUnit().View());
    EXPECT_NE(std::string::npos, list.find("<ul>\n  " + unit + "<li>")) << list;
    EXPECT_NE(std::string::npos, list.find("</li>\n  </ul>")) << list;
    TempFolder folder;
    const std::string path = folder / "list.xhtml";
    std::ofstream(path, std::ios::binary) << list;
    const std::string command = "xmllint --valid --noout --nonet '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    EXPECT_EQ(0, pclose(pipe)) << output << list;
}

TEST_F(GrammarCompletionTest, ACharacterOfTheListsModeTakesTheSelectedEntry)
{
    if (!fs::exists(kXHTML))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "w3c-sgml-lib is not installed";
    }
    const std::u16string head = std::u16string(kXHTMLProlog) + u"<html><head><title>t</title></head><body>";
    const std::u16string tail = u"</body></html>";
    struct Case
    {
        const char16_t* before;
        const char* typed;
        const char* picture;
        const char16_t* after;
    };
    // "|" marks the caret. Each list is open when the last character comes.
    const Case cases[] = {
        // An attribute name on "=" and on a space: into a new empty value.
        {u"<p |></p>", "cla=", "accept-attribute-equals", u"<p class=\"|\"></p>"},
        {u"<p |></p>", "cla ", "accept-attribute-space", u"<p class=\"|\"></p>"},
        // A value on its own quote, which steps over the closing quote already there.
        {u"<p |></p>", "di=r\"", "accept-value-quote", u"<p dir=\"rtl\"|></p>"},
        // An entity on ";".
        {u"<p>|</p>", "&eacu;", "accept-entity", u"<p>&eacute;|</p>"},
        // The open element after "</" on ">".
        {u"<p>text|", "</p>", "accept-end-tag", u"<p>text</p>|"},
        // A character of no mode is typed into the word.
        {u"<p |></p>", "cla!", "no-accept", u"<p cla!|></p>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.picture);
        QoXMLScintillaTextView* view = Open(head + c.before + tail);
        ASSERT_NE(nullptr, view);
        const std::string typed = c.typed;
        Type(Chars(typed.substr(0, typed.size() - 1).c_str()));
        ListAfter(view, c.picture);
        Type(Chars(typed.substr(typed.size() - 1).c_str()));
        Expect(view, head + c.after + tail);
    }

    // An element name: a space goes into its first mandatory value, ">" closes the tag after them.
    QoXMLScintillaTextView* view = Open(head + u"<p>|</p>" + tail);
    ASSERT_NE(nullptr, view);
    Type(Chars("<im"));
    ListAfter(view, "accept-element-space");
    Type(Chars(" "));
    QoPumpFor(100);
    std::string text = Utf8(view->GetText().View());
    size_t at = text.find("<img src=\"");
    ASSERT_NE(std::string::npos, at) << text;
    EXPECT_EQ(static_cast<long long>(at + 10), view->GetCurrentPos()) << Shown(view);
    EXPECT_EQ(std::string::npos, text.find("<img ", at + 1)) << "the space is not typed as well";
    view = Open(head + u"<p>|</p>" + tail);
    Type(Chars("<im"));
    ListAfter(view, "accept-element-close");
    Type(Chars(">"));
    QoPumpFor(100);
    text = Utf8(view->GetText().View());
    at = text.find("<img src=\"");
    ASSERT_NE(std::string::npos, at) << text;
    const size_t close = text.find('>', at);
    ASSERT_NE(std::string::npos, close) << text;
    EXPECT_NE(std::string::npos, text.substr(at, close - at).find(" alt=\"")) << text;
    EXPECT_EQ('"', text[close - 1]) << "the tag closes after the attributes: " << text;
    EXPECT_GT(view->GetCurrentPos(), static_cast<long long>(close)) << Shown(view);
}

TEST_F(GrammarCompletionTest, OwlOffersItsInternalSubsetsEntities)
{
    const fs::path owl = "/work/shared/testdata/ontologies/owl.owl";
    if (!fs::exists(owl))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "owl.owl is missing";
    }
    std::ifstream in(owl, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string text = bytes.str();
    const size_t at = text.find("<versionInfo>") + 13;
    text.insert(at, "|");
    QoXMLScintillaTextView* view = Open(std::u16string(text.begin(), text.end()));
    ASSERT_NE(nullptr, view);
    Type(Chars("&"));
    EXPECT_EQ("owl rdf rdfs xsd", ListAfter(view, "owl-entities"));
}
TEST_F(GrammarCompletionTest, StylesheetValuesOfferItsTemplatesModesAndParameters)
{
    const std::u16string head =
        u"<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
        u"<xsl:template name=\"b\"><xsl:param name=\"p2\"/><xsl:param name=\"p1\"/></xsl:template>\n"
        u"<xsl:template name=\"a\" mode=\"m2 m1\"/>\n<xsl:template match=\"/\">";
    const std::u16string tail = u"</xsl:template>\n</xsl:stylesheet>\n";
    struct Case
    {
        const char* what;
        std::u16string at;
        const char* list;
    };
    const Case cases[] = {
        {"call-template", u"<xsl:call-template name=|/>", "a b"},
        {"apply-templates", u"<xsl:apply-templates mode=|/>", "#all #default m1 m2"},
        {"with-param", u"<xsl:call-template name=\"b\"><xsl:with-param name=|/></xsl:call-template>",
         "p1 p2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QoXMLScintillaTextView* view = Open(head + c.at + tail);
        ASSERT_NE(nullptr, view);
        Type(Chars("\""));
        EXPECT_EQ(c.list, ListAfter(view, (std::string("xslt-") + c.what).c_str()));
    }
}

// The names of a list as a sorted set, so that lists of any order compare.
std::string AsSet(const std::string& words)
{
    std::set<std::string> set;
    std::istringstream in(words);
    for (std::string word; in >> word;)
        set.insert(word);
    std::string out;
    for (const std::string& word : set)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

// The peer's answers to the questions, one line each (see schema_lists_peer.py), from one process.
std::vector<std::string> AskSchemaPeer(const std::vector<std::string>& questions, const std::string& folder)
{
    const std::string input = folder + "/questions.txt";
    {
        std::ofstream out(input, std::ios::binary);
        for (const std::string& question : questions)
            out << question << "\n";
    }
    const std::string script = std::string(QO_SOURCE_DIR) + "/tests/app/shell/schema_lists_peer.py";
    ChildProcess peer({"/bin/sh", "-c", "exec /usr/bin/python3 \"$1\" < \"$2\"", "sh", script, input});
    std::vector<std::string> answers;
    for (std::string line; peer.ReadLine(line);)
        answers.push_back(line);
    peer.Wait();
    return answers;
}

TEST_F(GrammarCompletionTest, SchemaLocationsGiveTheSchemasLists)
{
    const std::string data = std::string(QO_SOURCE_DIR) + "/tests/data/completion";
    if (std::system("/usr/bin/python3 -c 'import xmlschema' >/dev/null 2>&1") != 0)
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3-xmlschema is not installed";
    }
    const std::u16string xsi = u" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
    const std::u16string plain = std::u16string(fs::path(data + "/order.xsd").u16string());
    const std::u16string spaced = std::u16string(fs::path(data + "/order-ns.xsd").u16string());
    struct Document
    {
        const char* what;
        std::string schema;
        // "p=uri" pairs as the peer reads them.
        std::string bindings;
        // The element names' prefix with its colon.
        std::u16string p;
        std::u16string root;
    };
    const Document documents[] = {
        {"no-namespace", data + "/order.xsd", "", u"",
         u"<order" + xsi + u" xsi:noNamespaceSchemaLocation=\"" + plain + u"\" status=\"open\">"},
        {"default-namespace", data + "/order-ns.xsd", "=urn:example:order", u"",
         u"<order xmlns=\"urn:example:order\"" + xsi + u"\n    xsi:schemaLocation=\"urn:example:order " + spaced +
             u"\" status=\"open\">"},
        {"prefixed", data + "/order-ns.xsd", "o=urn:example:order", u"o:",
         u"<o:order xmlns:o='urn:example:order'" + xsi + u" xsi:schemaLocation='urn:example:order " + spaced +
             u"' status='open'>"},
    };
    struct Caret
    {
        const char* what;
        // Between the root's start and end tags; "|" is the caret, "$" the prefix.
        std::u16string text;
        const char* typed;
        // The peer's question: its kind, the open elements (names without their prefix), its last
        // field (element names likewise).
        const char* kind;
        const char* open;
        const char* last;
    };
    const Caret carets[] = {
        {"first-child", u"|", "<", "next", "order", ""},
        {"between-children", u"<$customer>c</$customer>|<$book sku='1'/>", "<", "next", "order", "customer"},
        {"after-a-member", u"<$customer>c</$customer><$pickup/><$book sku='1'/>|", "<", "next", "order",
         "customer pickup book"},
        {"start-tag", u"<$customer>c</$customer><$pickup/><$disc sku='1'|/>", " ", "attributes", "order disc",
         "sku"},
        {"value", u"<$customer>c</$customer><$pickup/><$disc sku='1' size=|/>", "\"", "values", "order disc",
         "size"},
    };
    const auto prefixed = [](std::u16string text, const std::u16string& p)
    {
        for (size_t at = text.find(u'$'); at != std::u16string::npos; at = text.find(u'$', at + p.size()))
            text.replace(at, 1, p);
        return text;
    };
    const auto prefixedNames = [](const std::string& names, const std::u16string& p)
    {
        std::string out;
        std::istringstream in(names);
        for (std::string name; in >> name;)
            out += (out.empty() ? "" : " ") + Utf8(p) + name;
        return out;
    };
    std::vector<std::string> questions;
    for (const Document& d : documents)
        for (const Caret& c : carets)
            questions.push_back(std::string(c.kind) + "\t" + d.schema + "\t" + d.bindings + "\t" +
                                prefixedNames(c.open, d.p) + "\t" +
                                (std::string(c.kind) == "next" ? prefixedNames(c.last, d.p) : c.last));
    TempFolder folder;
    const std::vector<std::string> answers = AskSchemaPeer(questions, folder.Path());
    ASSERT_EQ(questions.size(), answers.size());
    size_t question = 0;
    for (const Document& d : documents)
    {
        const std::u16string end = u"</" + d.p + u"order>\n";
        for (const Caret& c : carets)
        {
            const std::string picture = std::string("schema-") + d.what + "-" + c.what;
            SCOPED_TRACE(picture);
            const std::string& expected = answers[question++];
            ASSERT_EQ(std::string::npos, expected.find("error")) << expected;
            QoXMLScintillaTextView* view =
                Open(u"<?xml version=\"1.0\"?>\n" + d.root + prefixed(c.text, d.p) + end);
            ASSERT_NE(nullptr, view);
            Type(Chars(c.typed));
            // Any element may name its type: the schema instance's type attribute is offered beside
            // the declared ones, which are all the peer lists.
            const std::string offered =
                std::string(c.kind) == "attributes" ? expected + " xsi:type" : expected;
            EXPECT_EQ(AsSet(offered), AsSet(ListAfter(view, picture.c_str())));
        }
        // An accepted member of the substitution group brings its required attribute, the caret in it.
        SCOPED_TRACE(d.what);
        const std::u16string head = u"<?xml version=\"1.0\"?>\n" + d.root + prefixed(u"<$customer/><$pickup/>", d.p);
        QoXMLScintillaTextView* view = Open(head + u"|" + end);
        ASSERT_NE(nullptr, view);
        Type(Chars(("<" + Utf8(d.p) + "boo").c_str()));
        ListAfter(view, (std::string("schema-") + d.what + "-accept").c_str());
        Type(kEnter);
        QoPumpFor(100);
        const std::string text = Utf8(view->GetText().View());
        const std::string tag = "<" + Utf8(d.p) + "book sku=\"";
        const size_t at = text.find(tag);
        ASSERT_NE(std::string::npos, at) << text;
        EXPECT_EQ(static_cast<long long>(at + tag.size()), view->GetCurrentPos()) << Shown(view);
    }
}
} // namespace grammarcompletion_test
