// What the grammar offers at a caret of a text: the caret context read from the text before it, and
// real DTDs through the system's catalogs (XHTML 1.0 Strict from w3c-sgml-lib, DocBook 4.5 from
// docbook-xml) beside python3-lxml's DTD view: at each caret of a table the elements the content model
// allows next, the attributes not yet written and the enumerated values; entities of an internal
// subset; the mandatory attributes with their values written safely.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/shell/QoTextCompletionGrammar.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Utf8.h"

namespace textcompletiongrammar_test
{
namespace fs = std::filesystem;

// The peer opens the DTDs by these paths, while the grammar under test gets the identifiers in the
// prologs below and has to find the same files by itself.
constexpr const char* kXHTML = "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml1-20020801/xhtml1-strict.dtd";
constexpr const char* kDocBook = "/usr/share/xml/docbook/schema/dtd/4.5/docbookx.dtd";
// The prologs are also keys: Shared compares their addresses, so pass these constants themselves
// and not a copy of their text.
constexpr const char16_t* kXHTMLProlog =
    u"<?xml version=\"1.0\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
    u"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n";
constexpr const char16_t* kDocBookProlog =
    u"<?xml version=\"1.0\"?>\n<!DOCTYPE book PUBLIC \"-//OASIS//DTD DocBook XML V4.5//EN\" "
    u"\"http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd\">\n";

// Each real grammar is read once for the whole program: its two are kept apart.
QoTextCompletionGrammar& Shared(const char16_t* prolog)
{
    // Function statics, built at the first call and kept until the program ends, so a later test
    // finds the DTD already read by an earlier one.
    static QoTextCompletionGrammar xhtml;
    static QoTextCompletionGrammar docbook;
    // Compares pointers, not characters: anything but kXHTMLProlog gets the DocBook grammar.
    return prolog == kXHTMLProlog ? xhtml : docbook;
}

// Where the real documents stand: their identifiers are public, so no file is read there.
QoString Where()
{
    // A path for the document is needed by Prepare, but nothing is written to it.
    return QoString((fs::temp_directory_path() / "completion.xml").u16string().c_str());
}

std::chrono::steady_clock::time_point Later()
{
    // Counted from the moment of the call, so every read has its own five seconds. The clock is
    // steady, so a change of the system time cannot shorten them.
    return std::chrono::steady_clock::now() + std::chrono::seconds(5);
}

// Joins the names in their given order with one space between them and none at the ends; no tags
// give an empty string. The order of the tags is thus part of what the tests compare.
std::string Names(const std::vector<QoTextTag>& tags)
{
    std::string out;
    for (const QoTextTag& tag : tags)
        out += (out.empty() ? "" : " ") + Utf8(tag.name);
    return out;
}

std::string Join(const std::vector<QoString>& names)
{
    std::string out;
    for (const QoString& name : names)
        out += (out.empty() ? "" : " ") + Utf8(name.View());
    return out;
}

// Covers the three places a caret can have, then the attributes kept with an ancestor, a read
// whose time is up, and the reading of a tag still open.
TEST(QoTextCompletionGrammar, CaretContextComesFromTheTextBeforeTheCaret)
{
    struct Case
    {
        const char16_t* text;
        // 1 is outside any element, 3 inside an element with no child before the caret, 4 inside
        // one that has children before it.
        int result;
        // The open elements from the outermost to the innermost.
        const char* ancestors;
        // The finished children of the innermost open element, in document order; what lies inside
        // those children is left out.
        const char* before;
    };
    // The rows hold markup that must not count as tags: elements in comments, CDATA and processing
    // instructions, a > inside a quoted value, and a ]> in a comment of the internal subset. In
    // <r><a><b></a> the end tag closes the unfinished b along with a, which leaves r open with a
    // before the caret.
    const Case cases[] = {
        {u"", 1, "", ""},
        {u"<?xml version='1.0'?><!-- <a> --><!DOCTYPE r [<!ELEMENT r ANY><!-- ]> -->]>", 1, "", ""},
        {u"<r>", 3, "r", ""},
        {u"<r><a/><b x='>'>text</b>", 4, "r", "a b"},
        {u"<r><a><c/></a><b><![CDATA[<d>]]><?pi <e>?>", 3, "r b", ""},
        {u"<r><a>", 3, "r a", ""},
        {u"<r><a></a></r>", 1, "", ""},
        {u"<r><a><b></a>", 4, "r", "a"},
        {u"<r\n  id=\"1\"><p:a xmlns:p='u'>", 3, "r p:a", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf8(c.text));
        QoTextCaretContext context;
        ASSERT_TRUE(QoReadCaretContext(c.text, context, Later()));
        EXPECT_EQ(c.result, context.result);
        EXPECT_EQ(c.ancestors, Names(context.ancestors));
        EXPECT_EQ(c.before, Names(context.before));
    }
    QoTextCaretContext context;
    ASSERT_TRUE(QoReadCaretContext(u"<r a='1' b=\"x y\">", context, Later()));
    // An open element keeps its attributes in written order, with either kind of quote taken off
    // the value.
    ASSERT_EQ(2u, context.ancestors[0].attributes.size());
    EXPECT_EQ(u"x y", context.ancestors[0].attributes[1].second);
    // The deadline lies a second in the past, so the read gives up on the 5000 characters and
    // returns false.
    EXPECT_FALSE(QoReadCaretContext(std::u16string(5000, u'x'), context,
                                    std::chrono::steady_clock::now() - std::chrono::seconds(1)));
    // The context was filled by the successful read above; the 0 shows that a failed read does not
    // leave the old result standing.
    EXPECT_EQ(0, context.result);

    QoTextTag tag;
    // The text starts at the < of the tag and ends at the caret, inside the value of alt.
    ASSERT_TRUE(QoReadOpenTag(u"<img src=\"a.png\" alt=\"x", tag));
    EXPECT_EQ(u"img", tag.name);
    ASSERT_EQ(1u, tag.attributes.size()) << "a value still open is not written yet";
    // A tag already closed by > is no longer open, and an end tag never counts as one: both are
    // refused.
    EXPECT_FALSE(QoReadOpenTag(u"<img src='a'>", tag));
    EXPECT_FALSE(QoReadOpenTag(u"</img", tag));
}

TEST(QoTextCompletionGrammar, AttributeValuesAreWrittenSafelyBetweenDoubleQuotes)
{
    // The quote, the ampersand and the less-than sign are replaced; > and the apostrophe may stand
    // as they are between double quotes.
    EXPECT_EQ(u"say &quot;hi&quot; &amp; &lt;bye>", QoEscapeAttributeValue(u"say \"hi\" & <bye>"));
    EXPECT_EQ(u"it's", QoEscapeAttributeValue(u"it's"));
    // Values are held as written: their references stay.
    EXPECT_EQ(u"&amp; &#38; &#x26; &lt; &amp;#; &amp;x",
              QoEscapeAttributeValue(u"&amp; &#38; &#x26; &lt; &#; &x"));

    // A default value with all three in a grammar of the text's own.
    TempFolder folder;
    // The parser resolves the character references of the default once, which gives a "b" &#38; <c
    // as the value. Here &#38; is plain text, so it has to be written as &amp;#38; to read back
    // the same, although QoEscapeAttributeValue would keep it as a reference.
    const std::u16string text =
        u"<!DOCTYPE r [<!ELEMENT r (e*)><!ELEMENT e EMPTY>"
        u"<!ATTLIST e need CDATA #REQUIRED say CDATA 'a &#34;b&#34; &#38;#38; &#60;c'>]>"
        u"<r>";
    QoTextCompletionGrammar grammar;
    // The grammar has to be prepared before it is asked; it comes from the internal subset, so
    // own.xml need not exist.
    ASSERT_TRUE(grammar.Prepare(text, QoString(fs::path(folder / "own.xml").u16string().c_str())))
        << Utf8(grammar.GetLoadError().View());
    QoTextCaretContext context;
    ASSERT_TRUE(QoReadCaretContext(text, context, Later()));
    // With true the optional attribute that has a default is written too; with false just the
    // required ones are.
    const std::string all = Utf8(grammar.MandatoryAttributesText(context, u"e", true).View());
    EXPECT_NE(std::string::npos, all.find(" say=\"a &quot;b&quot; &amp;#38; &lt;c\"")) << all;
    const std::string mandatory = Utf8(grammar.MandatoryAttributesText(context, u"e", false).View());
    // The text begins with a space, so it can follow the element name directly.
    EXPECT_EQ(0u, mandatory.find(" need=\"")) << mandatory;
    EXPECT_EQ(std::string::npos, mandatory.find("say")) << mandatory;
}

// The peer: the elements that the content model lets follow the children before the caret (by the
// model's derivatives), the attributes not written, the values of an attribute (its fixed value, else
// its enumeration, else its default), the general entities.
const char* const peerProgram = R"PY(
from lxml import etree
EMPTY = ('empty',)
EPS = ('eps',)
def seq(a, b):
    if a == EMPTY or b == EMPTY: return EMPTY
    if a == EPS: return b
    if b == EPS: return a
    return ('seq', a, b)
def alt(a, b):
    if a == EMPTY: return b
    if b == EMPTY: return a
    if a == b: return a
    return ('alt', a, b)
def star(a):
    if a in (EMPTY, EPS): return EPS
    return ('star', a)
def nullable(r):
    k = r[0]
    if k in ('eps', 'star'): return True
    if k in ('empty', 'sym'): return False
    if k == 'seq': return nullable(r[1]) and nullable(r[2])
    return nullable(r[1]) or nullable(r[2])
def deriv(r, n):
    k = r[0]
    if k in ('empty', 'eps'): return EMPTY
    if k == 'sym': return EPS if r[1] == n else EMPTY
    if k == 'alt': return alt(deriv(r[1], n), deriv(r[2], n))
    if k == 'star': return seq(deriv(r[1], n), r)
    d = seq(deriv(r[1], n), r[2])
    return alt(d, deriv(r[2], n)) if nullable(r[1]) else d
def conv(c):
    if c is None: return EPS
    if c.type == 'pcdata': base = EPS
    elif c.type == 'element': base = ('sym', (getattr(c, 'prefix', None) + ':' if getattr(c, 'prefix', None) else '') + c.name)
    elif c.type == 'seq': base = seq(conv(c.left), conv(c.right))
    else: base = alt(conv(c.left), conv(c.right))
    if c.occur == 'opt': return alt(base, EPS)
    if c.occur == 'mult': return star(base)
    if c.occur == 'plus': return seq(base, star(base))
    return base
dtds = {}
for line in lines:
    parts = line.split('\t')
    path = parts[1]
    if path not in dtds:
        dtd = etree.DTD(path)
        dtds[path] = (dtd, {(e.prefix + ':' if e.prefix else '') + e.name: e for e in dtd.iterelements()})
    dtd, elements = dtds[path]
    if parts[0] == 'E':
        e = elements.get(parts[2])
        before = [n for n in parts[3].split(' ') if n]
        if e is None or e.type == 'empty':
            print(''); continue
        if e.type == 'any':
            print(' '.join(sorted(elements, key=str.lower))); continue
        r = conv(e.content)
        for n in before: r = deriv(r, n)
        print(' '.join(sorted([n for n in elements if deriv(r, n) != EMPTY], key=str.lower)))
    elif parts[0] == 'A':
        e = elements.get(parts[2])
        present = [n for n in parts[3].split(' ') if n]
        names = [] if e is None else [(a.prefix + ':' if a.prefix else '') + a.name for a in e.iterattributes()]
        print(' '.join(sorted([n for n in names if n not in present], key=str.lower)))
    elif parts[0] == 'V':
        e = elements.get(parts[2])
        values = []
        for a in (e.iterattributes() if e is not None else []):
            if (a.prefix + ':' if a.prefix else '') + a.name == parts[3]:
                if a.default == 'fixed': values = [a.default_value]
                elif a.values(): values = a.values()
                elif a.default_value is not None: values = [a.default_value]
        print(' '.join(sorted(set(values), key=str.lower)))
    elif parts[0] == 'N':
        print(' '.join(sorted([x.name for x in dtd.iterentities()], key=str.lower)))
)PY";

// A place in a document, with a label that names the row when a comparison fails.
struct Caret
{
    const char* what;
    // The text after the prolog; "|" is the caret.
    std::u16string text;
};

// Sorts without regard to case, as the peer does with str.lower, so the comparison is about which
// names are offered and not about their order. The sort is stable: names that differ in case alone
// keep the order they came in.
std::string SortedNoCase(std::vector<QoString> names)
{
    std::vector<std::string> words;
    for (const QoString& name : names)
        words.push_back(Utf8(name.View()));
    std::stable_sort(words.begin(), words.end(),
                     [](const std::string& a, const std::string& b)
                     {
                         return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                             [](char x, char y)
                                                             { return tolower(x) < tolower(y); });
                     });
    std::string out;
    for (const std::string& word : words)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

// Asks the grammar for each row and gathers the same question for the peer, then runs the peer
// once and compares row by row.
TEST(QoTextCompletionGrammar, RealDTDsOfferWhatLxmlReadsFromTheirContentModels)
{
    if (!fs::exists(kXHTML) || !fs::exists(kDocBook))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "w3c-sgml-lib or docbook-xml is not installed";
    }
    if (!PythonPeer::Available())
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is missing";
    }
    // Ties a prolog to the DTD file it stands for, so that both sides answer from the same
    // grammar.
    struct Row
    {
        const char16_t* prolog;
        const char* dtd;
        Caret caret;
        // What is asked: 'E' elements, 'A' attributes of the open tag, 'V' values of its last attribute.
        char kind;
    };
    const Row rows[] = {
        {kXHTMLProlog, kXHTML, {"first child of html", u"<html>|"}, 'E'},
        {kXHTMLProlog, kXHTML, {"after head", u"<html><head><title>t</title></head>|"}, 'E'},
        {kXHTMLProlog, kXHTML, {"first child of head", u"<html><head>|"}, 'E'},
        {kXHTMLProlog, kXHTML, {"between children of head", u"<html><head><title>t</title>|<meta/>"}, 'E'},
        {kXHTMLProlog, kXHTML, {"in a table", u"<html><body><table><caption>c</caption>|"}, 'E'},
        {kXHTMLProlog, kXHTML, {"in a paragraph", u"<html><body><p>text <em>e</em> |"}, 'E'},
        {kXHTMLProlog, kXHTML, {"in a start tag", u"<html><body><p><img src='a' |"}, 'A'},
        {kXHTMLProlog,
         kXHTML,
         {"in a start tag with more", u"<html><body><table summary='s' border='1' |"},
         'A'},
        {kXHTMLProlog, kXHTML, {"in a value", u"<html><body><p dir=\"|"}, 'V'},
        {kXHTMLProlog, kXHTML, {"in a value of a table", u"<html><body><table><tr><td valign='|"}, 'V'},
        {kXHTMLProlog, kXHTML, {"a fixed value", u"<html><body><pre xml:space='|"}, 'V'},
        {kDocBookProlog, kDocBook, {"first child of book", u"<book>|"}, 'E'},
        {kDocBookProlog, kDocBook, {"after the title", u"<book><title>T</title>|"}, 'E'},
        {kDocBookProlog,
         kDocBook,
         {"between sections", u"<book><chapter><title>C</title><section>"
                              u"<title>S</title></section>|<section/>"},
         'E'},
        {kDocBookProlog, kDocBook, {"in a list", u"<book><chapter><title>C</title><itemizedlist>|"}, 'E'},
        {kDocBookProlog, kDocBook, {"in a start tag", u"<book><chapter id='c' |"}, 'A'},
        {kDocBookProlog,
         kDocBook,
         {"in a value", u"<book><chapter><title>C</title><orderedlist numeration='|"},
         'V'},
    };
    // Every pass of the loop adds one entry here and one to input, so index i means the same row
    // in rows, ours, input and the peer's answer.
    std::vector<std::string> ours;
    std::vector<std::string> input;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.caret.what);
        QoTextCompletionGrammar& grammar = Shared(row.prolog);
        std::u16string text = std::u16string(row.prolog) + row.caret.text;
        // The mark is taken out before the text is used; its index then is the caret's offset, and
        // what followed it, such as <meta/>, stays in the document behind the caret.
        const size_t caret = text.find(u'|');
        text.erase(caret, 1);
        // The grammar sees the whole text, the context below just the part before the caret.
        ASSERT_TRUE(grammar.Prepare(text, Where())) << Utf8(grammar.GetLoadError().View());
        // A view into text, which must therefore not change from here to the end of the pass.
        const std::u16string_view before = std::u16string_view(text).substr(0, caret);
        if (row.kind == 'E')
        {
            QoTextCaretContext context;
            ASSERT_TRUE(QoReadCaretContext(before, context, Later()));
            // Children in order, each with a space behind it: after <title>T</title> this is
            // "title ". The peer drops the empty piece after the last space.
            std::string siblings;
            for (const QoTextTag& tag : context.before)
                siblings += Utf8(tag.name) + " ";
            // The innermost open element is the one whose content model is asked. Fields are
            // parted by tabs because the list of siblings contains spaces.
            input.push_back(std::string("E\t") + row.dtd + "\t" + Utf8(context.ancestors.back().name) + "\t" +
                            siblings);
            ours.push_back(SortedNoCase(grammar.ElementNames(context, nullptr)));
            continue;
        }
        // The last < before the caret starts the open tag, as no row has one inside an attribute
        // value.
        const size_t open = before.rfind(u'<');
        QoTextCaretContext context;
        // Read up to the tag and not into it, so the context describes the parents of the element
        // being written.
        ASSERT_TRUE(QoReadCaretContext(before.substr(0, open), context, Later()));
        QoTextTag tag;
        ASSERT_TRUE(QoReadOpenTag(before.substr(open), tag));
        if (row.kind == 'A')
        {
            // Attributes already complete in the tag; the peer leaves these out of the declared
            // ones, as the grammar must.
            std::string present;
            for (const auto& attribute : tag.attributes)
                present += Utf8(attribute.first) + " ";
            input.push_back(std::string("A\t") + row.dtd + "\t" + Utf8(tag.name) + "\t" + present);
            ours.push_back(SortedNoCase(grammar.AttributeNames(context, tag, nullptr)));
        }
        else
        {
            // The attribute whose value the caret is in: the name before the open quote.
            const std::u16string_view tagText = before.substr(open);
            // For <td valign=' the = is at 10 and the space before it at 3, so the name is the 6
            // characters from 4 on: valign. This relies on a space before the attribute and on no
            // = in its value.
            const size_t equals = tagText.rfind(u'=');
            size_t start = tagText.rfind(u' ', equals);
            const std::u16string attribute(tagText.substr(start + 1, equals - start - 1));
            input.push_back(std::string("V\t") + row.dtd + "\t" + Utf8(tag.name) + "\t" + Utf8(attribute));
            ours.push_back(SortedNoCase(grammar.AttributeValues(context, tag, attribute)));
        }
    }
    // The peer takes the derivative of the content model by each child before the caret, then
    // offers the names whose further derivative is not empty. For head followed by body, the
    // derivative by head leaves body, so body is the one name offered.
    const std::vector<std::string> peer = PythonPeer::Run(peerProgram, input);
    // The peer prints a line for each question, an empty one where it has no names; a differing
    // count would shift the answers against the rows.
    ASSERT_EQ(input.size(), peer.size());
    for (size_t i = 0; i < input.size(); ++i)
    {
        EXPECT_EQ(peer[i], ours[i]) << rows[i].caret.what;
        // Two empty answers would agree without showing anything, so each row must also offer at
        // least one name.
        EXPECT_FALSE(ours[i].empty()) << rows[i].caret.what;
    }
}

// Checks the text that is inserted with a new element: its required attributes, and the content
// its model demands. The expected values are written here, so Python is not needed.
TEST(QoTextCompletionGrammar, MandatoryAttributesAndContentOfRealDTDs)
{
    if (!fs::exists(kXHTML) || !fs::exists(kDocBook))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "w3c-sgml-lib or docbook-xml is not installed";
    }
    QoTextCompletionGrammar& grammar = Shared(kXHTMLProlog);
    const std::u16string xhtml =
        std::u16string(kXHTMLProlog) + u"<html><head><title>t</title></head><body><p>";
    ASSERT_TRUE(grammar.Prepare(xhtml, Where()));
    QoTextCaretContext context;
    ASSERT_TRUE(QoReadCaretContext(xhtml, context, Later()));
    const std::string img = Utf8(grammar.MandatoryAttributesText(context, u"img", false).View());
    // The offset 0 fixes both the leading space and that src comes first.
    EXPECT_EQ(0u, img.find(" src=\"")) << img;
    EXPECT_NE(std::string::npos, img.find(" alt=\"")) << img;
    // Two equals signs mean two attributes, src and alt, with no optional one among them.
    EXPECT_EQ(2, std::count(img.begin(), img.end(), '=')) << img;
    // An element without required attributes gives an empty text, not a lone space.
    EXPECT_EQ("", Utf8(grammar.MandatoryAttributesText(context, u"em", false).View()));

    // A list needs an item, the item a block: written one unit further in on lines of their own.
    const std::u16string docbook = std::u16string(kDocBookProlog) + u"<book><chapter><title>C</title>";
    QoTextCompletionGrammar& books = Shared(kDocBookProlog);
    ASSERT_TRUE(books.Prepare(docbook, Where()));
    // The same context object is used again; the read replaces what the XHTML text left in it.
    ASSERT_TRUE(QoReadCaretContext(docbook, context, Later()));
    // The tab is the indentation of the list itself and the two spaces are one further unit. The
    // item thus starts after a tab and two spaces, its block after a tab and four.
    const std::string list = Utf8(books.SampleContent(context, u"itemizedlist", u"\t", u"  ").View());
    EXPECT_EQ(0u, list.find("\n\t  <listitem>\n\t    <")) << list;
    // The last two characters are a line break and the tab, so an end tag put behind them lines up
    // with the start tag.
    EXPECT_EQ(list.size() - 2, list.rfind("\n\t")) << list;
    EXPECT_EQ("", Utf8(books.SampleContent(context, u"anchor", u"", u"  ").View())) << "an empty element";
}

// Uses a document whose internal subset declares its entities, then a grammar that could not be
// prepared at all.
TEST(QoTextCompletionGrammar, EntitiesOfTheInternalSubset)
{
    const fs::path owl = "/work/shared/testdata/ontologies/owl.owl";
    if (!fs::exists(owl))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "owl.owl is missing";
    }
    std::ifstream in(owl, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    QoTextCompletionGrammar grammar;
    // Widens each byte to one UTF-16 unit, which is enough for the entity names compared here
    // because they are ASCII.
    ASSERT_TRUE(grammar.Prepare(std::u16string(text.begin(), text.end()), QoString(owl.u16string().c_str())))
        << Utf8(grammar.GetLoadError().View());
    // Join does not sort, so the grammar itself has to give the names in this order.
    EXPECT_EQ("owl rdf rdfs xsd", Join(grammar.EntityNames(false)));

    QoTextCompletionGrammar none;
    // There is neither a document type nor a schema location to load from, so Prepare fails; the
    // questions after it have to answer with empty lists.
    EXPECT_FALSE(none.Prepare(u"<r/>", QoString()));
    EXPECT_TRUE(none.EntityNames(false).empty());
    QoTextCaretContext context;
    // Reading the context needs no grammar, so it succeeds here and the empty list of elements is
    // due to the grammar alone.
    ASSERT_TRUE(QoReadCaretContext(u"<r>", context, Later()));
    EXPECT_TRUE(none.ElementNames(context, nullptr).empty());
}
} // namespace textcompletiongrammar_test

namespace textcompletiongrammar_test
{
// xmllint's answer to a path over the stylesheet: the values of the attributes it selects.
std::vector<std::string> XmllintValues(const std::string& file, const std::string& path)
{
    // The path stands in double quotes and the file in single ones, so paths given here must write
    // their string literals with single quotes. Messages of xmllint are dropped.
    const std::string command = "xmllint --xpath \"" + path + "\" '" + file + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::vector<std::string> values;
    // A pipe that cannot be opened looks like a path that selects nothing.
    if (pipe == nullptr)
        return values;
    std::string output;
    char buffer[4096];
    // A line longer than the buffer arrives in pieces, which are simply joined again; the values
    // are cut out after all output is there.
    while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    pclose(pipe);
    // Each attribute as ' name="value"'.
    for (size_t at = output.find("=\""); at != std::string::npos; at = output.find("=\"", at + 1))
    {
        const size_t end = output.find('"', at + 2);
        // The value starts behind =" and ends before the next quote. In ' name="foo"' the = is at
        // 5 and the closing quote at 10, so 3 characters are taken from 7.
        values.push_back(output.substr(at + 2, end - at - 2));
        // The search goes on behind the closing quote, so the text of a value is not searched
        // again.
        at = end;
    }
    return values;
}

// Joins the values in order of first appearance and drops repeats. With split, a value is a list
// of words: "a b" and "b" give "a b", while without it both count as whole values.
std::string Unique(const std::vector<std::string>& values, bool split)
{
    std::vector<std::string> seen;
    for (const std::string& value : values)
    {
        std::istringstream words(value);
        std::string word;
        std::vector<std::string> parts;
        if (split)
            while (words >> word)
                parts.push_back(word);
        else
            parts.push_back(value);
        // The tokens #default and #all are not modes that a stylesheet names itself, so they are
        // left out before the comparison.
        for (const std::string& part : parts)
            if (part != "#default" && part != "#all" &&
                std::find(seen.begin(), seen.end(), part) == seen.end())
                seen.push_back(part);
    }
    std::string out;
    for (const std::string& value : seen)
        out += (out.empty() ? "" : " ") + value;
    return out;
}

// Compares the three kinds of names the collector gives, 1 for named templates, 2 for modes and 3
// for the parameters of one template, with what xmllint selects from the same file.
TEST(QoTextCompletionGrammar, StylesheetNamesAreThoseXmllintSelects)
{
    const std::string file = "/usr/share/xml/docbook/stylesheet/docbook-xsl/html/html.xsl";
    // Running xmllint once tells whether it is there: the shell returns a nonzero status when it
    // cannot find it.
    if (!fs::exists(file) || std::system("xmllint --version >/dev/null 2>&1") != 0)
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "docbook-xsl or xmllint is missing";
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const QoString text = QoString::FromUTF8(bytes.str().c_str());
    // Matches by local name and namespace, so the path needs no prefix bound for it. The %s is
    // replaced by the element's name in a copy, which leaves this pattern usable for the next
    // step.
    const std::string xsl = "*[local-name()='%s' and namespace-uri()='http://www.w3.org/1999/XSL/Transform']";
    const auto step = [&](const char* name)
    { return "//" + std::string(xsl).replace(xsl.find("%s"), 2, name); };

    const std::string templates = Unique(XmllintValues(file, step("template") + "/@name"), false);
    // Both sides are compared without sorting, so the collector has to give each name once and in
    // document order.
    EXPECT_EQ(templates, Join(QoCollectXSLTNames(text.View(), u"xsl:", 1, u"")));
    // More than ten spaces means at least twelve names, so a nearly empty answer from both sides
    // cannot pass.
    EXPECT_GT(std::count(templates.begin(), templates.end(), ' '), 10);

    // A mode attribute may list several modes, hence the splitting into words here and not for
    // template names.
    const std::string modes = Unique(XmllintValues(file, step("template") + "/@mode"), true);
    EXPECT_EQ(modes, Join(QoCollectXSLTNames(text.View(), u"xsl:", 2, u"")));
    EXPECT_FALSE(modes.empty());

    // The parameters of each template that has some.
    const std::vector<std::string> withParameters = XmllintValues(
        file, step("template") + "[" + std::string(xsl).replace(xsl.find("%s"), 2, "param") + "]/@name");
    // Without this check the loop below could run zero times and the test would pass with no
    // parameters compared.
    ASSERT_FALSE(withParameters.empty());
    for (const std::string& name : withParameters)
    {
        SCOPED_TRACE(name);
        // The single slash before param takes the direct children of the template, so parameters
        // declared deeper down do not count.
        const std::string parameters =
            Unique(XmllintValues(file, step("template") + "[@name='" + name + "']/" +
                                           std::string(xsl).replace(xsl.find("%s"), 2, "param") + "/@name"),
                   false);
        EXPECT_EQ(parameters, Join(QoCollectXSLTNames(text.View(), u"xsl:", 3,
                                                      std::u16string(name.begin(), name.end()))));
    }
}

// Without a document type declaration the root's start tag names the grammar by its schema locations
// (of a prefix it binds to the schema instance namespace); another start tag is another grammar.
TEST(QoTextCompletionGrammar, SchemaLocationsOfTheRootNameTheGrammar)
{
    // Built from the source folder, so the schema is found wherever the tests are started.
    const std::u16string schema =
        fs::path(std::string(QO_SOURCE_DIR) + "/tests/data/completion/order.xsd").u16string();
    const std::u16string xsi = u" xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'";
    const std::u16string root = u"<order" + xsi + u" xsi:noNamespaceSchemaLocation='" + schema + u"'>";
    QoTextCompletionGrammar grammar;
    // Prepare needs the root's start tag complete; the child behind it is there for the question
    // about the next element.
    ASSERT_TRUE(grammar.Prepare(root + u"<customer/>", Where())) << Utf8(grammar.GetLoadError().View());
    QoTextCaretContext context;
    ASSERT_TRUE(QoReadCaretContext(root + u"<customer/>", context, Later()));
    // After customer the schema lets one of two elements follow, and customer itself is no longer
    // offered.
    EXPECT_EQ("delivery pickup", Join(grammar.ElementNames(context, nullptr)));
    // Text added behind the root's start tag does not ask for another load, so typing in the
    // content keeps the grammar.
    EXPECT_TRUE(grammar.IsLoadedFor(root + u"<customer/><pickup>", Where()));

    // In the root's own start tag, a namespace's too: the attributes not yet written.
    const std::u16string spaced =
        fs::path(std::string(QO_SOURCE_DIR) + "/tests/data/completion/order-ns.xsd").u16string();
    // The root without a namespace, in a default namespace and with a prefix. In schemaLocation
    // the namespace and the path form a pair parted by a space.
    const std::u16string roots[] = {
        root,
        u"<order xmlns='urn:example:order'" + xsi + u" xsi:schemaLocation='urn:example:order " + spaced + u"'>",
        u"<o:order xmlns:o='urn:example:order'" + xsi + u" xsi:schemaLocation='urn:example:order " + spaced + u"'>",
    };
    for (const std::u16string& start : roots)
    {
        SCOPED_TRACE(Utf8(start));
        QoTextCompletionGrammar own;
        ASSERT_TRUE(own.Prepare(start, Where())) << Utf8(own.GetLoadError().View());
        QoTextCaretContext outside;
        // The caret is in the root's own tag, so there is no ancestor: empty text gives just such
        // a context.
        ASSERT_TRUE(QoReadCaretContext(u"", outside, Later()));
        QoTextTag tag;
        // The closing > is cut off to leave the tag open, and status is added as already written.
        ASSERT_TRUE(QoReadOpenTag(start.substr(0, start.size() - 1) + u" status='open' ", tag));
        // The attributes for namespaces and schema locations are written as well as status, so of
        // the rest id and the schema instance's type remain.
        EXPECT_EQ("id xsi:type", Join(own.AttributeNames(outside, tag, nullptr)));
        // An attribute already written still has its values offered, so that an existing value can
        // be changed.
        EXPECT_EQ("open paid shipped", Join(own.AttributeValues(outside, tag, u"status")));
    }
    // The schema location is the same, yet the added status attribute makes it another start tag,
    // and the loaded grammar no longer counts for it.
    EXPECT_FALSE(grammar.IsLoadedFor(u"<order" + xsi + u" xsi:noNamespaceSchemaLocation='" + schema +
                                         u"' status='open'>",
                                     Where()))
        << "the root's start tag changed";
    // No location at all, a prefix that is not bound, a prefix bound to another namespace, and a
    // start tag that is never closed.
    const std::u16string none[] = {
        u"<order>",
        u"<order xsi:noNamespaceSchemaLocation='" + schema + u"'>",
        u"<order xmlns:xsi='urn:other' xsi:noNamespaceSchemaLocation='" + schema + u"'>",
        u"<order" + xsi + u" xsi:noNamespaceSchemaLocation='" + schema + u"'",
    };
    for (const std::u16string& text : none)
    {
        SCOPED_TRACE(Utf8(text));
        EXPECT_FALSE(grammar.Prepare(text, Where()));
        // This object held the order schema from the successful Prepare above; a failed one must
        // drop it, or the old grammar would answer for a document that names none.
        EXPECT_FALSE(grammar.HasGrammar());
    }
}
} // namespace textcompletiongrammar_test
