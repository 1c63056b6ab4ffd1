// XInclude through the facade on small documents written by the test: the errors of the include
// element and its attributes, fallbacks, language fix-ups, the top-level rule, IDs, and hostile
// inputs (loops, long chains and rings, fan-out, resources that are not what the include says, a
// remote document that names a local file), each ending with the line of its own kind.

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorLookups.h"
#include "io/resolver/QoIOResolver.h"
#include "io/url/QoIORemoteStreams.h"
#include "tests/Libs/QoXMLValidator/src/infoset/QoXIncludeTestSupport.h"
#include "tests/support/RemoteServers.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Watchdog.h"

namespace
{
// Include() does not declare the xi prefix, so each document must carry this itself: on an element
// around the include, or among the include's own attributes when the include is the root element.
constexpr const char* XI = "xmlns:xi='http://www.w3.org/2001/XInclude'";

// The attributes are pasted in as they stand, so the caller supplies quotes and escapes:
// 'fr&#9;en' reaches the XML parser as a character reference and becomes a tab there. Empty
// content gives a self-closed tag, and Include("") gives an include without href or xpointer.
std::string Include(const std::string& attributes, const std::string& content = "")
{
    return "<xi:include " + attributes + (content.empty() ? "/>" : ">" + content + "</xi:include>");
}

// One row of the table: the files to write and the outcome expected from reading main.xml. The
// defaulted members stand last, so a row that expects no warnings and no number ends after
// canonical.
struct IncludeCase
{
    const char* name;
    std::map<std::string, std::string> files; // main.xml is read
    // 0 expects a read without an error record. QoXIncludeRead gives -1 when there is neither a
    // record nor a document, so such a result does not pass for success.
    int32_t kind;
    // Written in the form the support header produces: an empty element as a start and an end tag,
    // a processing instruction without data as "<?pi ?>", no comments and no namespace
    // declarations. Rows that expect an error leave it empty.
    std::string canonical; // compared when the read succeeds
    // Compared as a whole list, order included, for failing reads as well as successful ones. A
    // pointer that finds nothing gives its own warning first, then the one about the fallback
    // taking over.
    std::vector<int32_t> warnings = {};
    // Checked only when an error is expected. In the rows that set it, it is the zero-based place
    // of the offending character: 2 for the tab in "fr\ten", 9 for the # in "other.xml#p", 1 for
    // the % in "a%5.xml".
    uint64_t number = 0;
};

class XIncludeTest : public testing::Test
{
protected:
    QoXIncludeOutcome Read(const std::map<std::string, std::string>& files)
    {
        for (const auto& [name, text] : files)
            TempFolder::Write(folder / name, text);
        return QoXIncludeRead(folder / "main.xml");
    }

    // GoogleTest builds a new fixture for each test, so files written here are not seen by the
    // other tests.
    TempFolder folder;
};

// The element() pointers in the table count child elements from 1: /1 is other, /1/1 is p, /1/1/1
// is q and /1/2 is r. The language sits on p, not on q, so an include of q alone has to bring the
// language along. There is no ninth top-level element, so /9 finds nothing.
const std::string Other = "<other><p xml:lang='fr'><q>un</q></p><r/></other>";

// Runs every row of one table through QoXIncludeRead. The rows about DTDs come in a set: two
// documents that take entity e and notation n from the same shared.dtd are merged without
// complaint, but the same declarations repeated in an internal subset clash, although their text
// is equal. With only a different notation n, the clash is reported for the notation.
TEST_F(XIncludeTest, IncludesAndTheirErrors)
{
    // The language rows show when an included element gets an xml:lang. Taking q into an a without
    // a language writes "fr", inherited from p. Under an a that is already "fr" nothing is added.
    // Taking r, which has no language, into an "en" document writes an empty xml:lang, so that r
    // does not inherit "en". An element from another file also gets an xml:base, while one copied
    // from the same document by pointer does not.
    const std::vector<IncludeCase> cases = {
        {"document",
         {{"main.xml", "<a " + std::string(XI) + ">" + Include("href='other.xml'") + "</a>"},
          {"other.xml", Other}},
         0,
         "<a><other xml:base=\"other.xml\"><p xml:lang=\"fr\"><q>un</q></p><r></r></other></a>"},
        {"text",
         {{"main.xml", "<a " + std::string(XI) + ">x" + Include("href='t.txt' parse='text'") + "y</a>"},
          {"t.txt", "<not markup> & so"}},
         0,
         "<a>x&lt;not markup&gt; &amp; soy</a>"},
        {"element pointer, language from an ancestor",
         {{"main.xml",
           "<a " + std::string(XI) + ">" + Include("href='other.xml' xpointer='element(/1/1/1)'") + "</a>"},
          {"other.xml", Other}},
         0,
         "<a><q xml:base=\"other.xml\" xml:lang=\"fr\">un</q></a>"},
        {"element pointer, same language",
         {{"main.xml", "<a xml:lang='fr' " + std::string(XI) + ">" +
                           Include("href='other.xml' xpointer='element(/1/1/1)'") + "</a>"},
          {"other.xml", Other}},
         0,
         "<a xml:lang=\"fr\"><q xml:base=\"other.xml\">un</q></a>"},
        {"no language under a language",
         {{"main.xml", "<a xml:lang='en' " + std::string(XI) + ">" +
                           Include("href='other.xml' xpointer='element(/1/2)'") + "</a>"},
          {"other.xml", Other}},
         0,
         "<a xml:lang=\"en\"><r xml:base=\"other.xml\" xml:lang=\"\"></r></a>"},
        {"own document by pointer",
         {{"main.xml", "<a " + std::string(XI) + "><b>1</b>" + Include("xpointer='element(/1/1)'") + "</a>"}},
         0,
         "<a><b>1</b><b>1</b></a>"},
        {"fallback for a missing resource",
         {{"main.xml", "<a " + std::string(XI) + ">" +
                           Include("href='missing.xml'", "<xi:fallback><f/></xi:fallback>") + "</a>"}},
         0,
         "<a><f></f></a>",
         {k_nXInclude_warning_resource_error}},
        {"fallback for a failed pointer",
         {{"main.xml",
           "<a " + std::string(XI) + ">" +
               Include("href='other.xml' xpointer='element(/9)'", "<xi:fallback>f</xi:fallback>") + "</a>"},
          {"other.xml", Other}},
         0,
         "<a>f</a>",
         {k_nXPointer_warning_element_not_found, k_nXInclude_warning_resource_error_xpointer}},
        {"nested include in a fallback",
         {{"main.xml",
           "<a " + std::string(XI) + ">" +
               Include("href='missing.xml'",
                       "<xi:fallback>" + Include("href='t.txt' parse='text'") + "</xi:fallback>") +
               "</a>"},
          {"t.txt", "t"}},
         0,
         "<a>t</a>",
         {k_nXInclude_warning_resource_error}},
        {"top level: comment, element and PI",
         {{"main.xml", Include("href='other.xml' " + std::string(XI))}, {"other.xml", "<!--c--><b/><?pi?>"}},
         0,
         "<b xml:base=\"other.xml\"></b><?pi ?>"},
        {"top level: text",
         {{"main.xml", Include("href='t.txt' parse='text' " + std::string(XI))}, {"t.txt", "t"}},
         k_nXInclude_invalid_root_element_include,
         ""},
        {"parse names are exact",
         {{"main.xml", "<a " + std::string(XI) + ">" + Include("href='t.txt' parse='TEXT'") + "</a>"},
          {"t.txt", "t"}},
         k_nXInclude_invalid_parse_attribute_value,
         ""},
        {"no pointer into text",
         {{"main.xml",
           "<a " + std::string(XI) + ">" + Include("href='t.txt' parse='text' xpointer='x'") + "</a>"},
          {"t.txt", "t"}},
         k_nXInclude_no_xpointer_for_text,
         ""},
        {"accept-language with a tab",
         {{"main.xml", "<a " + std::string(XI) + ">" +
                           Include("href='t.txt' parse='text' accept-language='fr&#9;en'") + "</a>"},
          {"t.txt", "t"}},
         k_nXInclude_invalid_char_in_accept_attribute,
         "",
         {},
         2},
        {"fragment identifier in href",
         {{"main.xml", "<a " + std::string(XI) + ">" + Include("href='other.xml#p'") + "</a>"},
          {"other.xml", Other}},
         k_nXInclude_invalid_iri,
         "",
         {},
         9},
        {"bad escape in href",
         {{"main.xml", "<a " + std::string(XI) + ">" + Include("href='a%5.xml'", "<xi:fallback/>") + "</a>"}},
         k_nXInclude_invalid_iri,
         "",
         {},
         1},
        {"two fallbacks",
         {{"main.xml",
           "<a " + std::string(XI) + ">" + Include("href='m.xml'", "<xi:fallback/><xi:fallback/>") + "</a>"}},
         k_nXInclude_more_than_one_fallback,
         ""},
        {"other XInclude child",
         {{"main.xml", "<a " + std::string(XI) + ">" + Include("href='m.xml'", "<xi:other/>") + "</a>"}},
         k_nXInclude_no_xi_elements_include,
         ""},
        {"other XInclude child of a fallback",
         {{"main.xml", "<a " + std::string(XI) + ">" +
                           Include("href='m.xml'", "<xi:fallback><xi:other/></xi:fallback>") + "</a>"}},
         k_nXInclude_no_xi_elements_fallback,
         "",
         {k_nXInclude_warning_resource_error}},
        {"fallback outside an include",
         {{"main.xml", "<a " + std::string(XI) + "><xi:fallback/></a>"}},
         k_nXInclude_illegal_fallback,
         ""},
        {"missing resource",
         {{"main.xml", "<a " + std::string(XI) + ">" + Include("href='missing.xml'") + "</a>"}},
         k_nXInclude_resource_error,
         ""},
        {"failed pointer",
         {{"main.xml",
           "<a " + std::string(XI) + ">" + Include("href='other.xml' xpointer='element(/9)'") + "</a>"},
          {"other.xml", Other}},
         k_nXInclude_resource_error_xpointer,
         "",
         {k_nXPointer_warning_element_not_found}},
        {"pointer syntax",
         {{"main.xml",
           "<a " + std::string(XI) + ">" + Include("href='other.xml' xpointer='element(/1'") + "</a>"},
          {"other.xml", Other}},
         k_nXInclude_resource_error_xpointer,
         ""},
        {"not XML",
         {{"main.xml", "<a " + std::string(XI) + ">" + Include("href='t.txt'") + "</a>"},
          {"t.txt", "just <text"}},
         k_nXInclude_not_wellformed_parser,
         ""},
        {"own document without pointer",
         {{"main.xml", "<a " + std::string(XI) + ">" + Include("") + "</a>"}},
         k_nXInclude_inclusion_loop,
         ""},
        {"own document by name",
         {{"main.xml", "<a " + std::string(XI) + ">" + Include("href='main.xml'") + "</a>"}},
         k_nXInclude_inclusion_loop,
         ""},
        {"A-B-A",
         {{"main.xml", "<a " + std::string(XI) + ">" + Include("href='b.xml'") + "</a>"},
          {"b.xml", "<b " + std::string(XI) + ">" + Include("href='main.xml'") + "</b>"}},
         k_nXInclude_inclusion_loop,
         ""},
        {"unparsed entities of one external DTD are duplicates",
         {{"main.xml", "<!DOCTYPE a SYSTEM 'shared.dtd'><a " + std::string(XI) + ">" +
                           Include("href='other.xml'") + "</a>"},
          {"other.xml", "<!DOCTYPE b SYSTEM 'shared.dtd'><b/>"},
          {"shared.dtd", "<!NOTATION n SYSTEM 'viewer'><!ENTITY e SYSTEM 'e.bin' NDATA n>"}},
         0,
         "<a><b xml:base=\"other.xml\"></b></a>"},
        {"unparsed entity declared again elsewhere",
         {{"main.xml", "<!DOCTYPE a SYSTEM 'shared.dtd'><a " + std::string(XI) + ">" +
                           Include("href='other.xml'") + "</a>"},
          {"other.xml", "<!DOCTYPE b [<!NOTATION n SYSTEM 'viewer'><!ENTITY e SYSTEM 'e.bin' NDATA n>]><b/>"},
          {"shared.dtd", "<!NOTATION n SYSTEM 'viewer'><!ENTITY e SYSTEM 'e.bin' NDATA n>"}},
         k_nXInclude_unparsed_entities_name_clash,
         ""},
        {"notation declared again elsewhere",
         {{"main.xml", "<!DOCTYPE a SYSTEM 'shared.dtd'><a " + std::string(XI) + ">" +
                           Include("href='other.xml'") + "</a>"},
          {"other.xml", "<!DOCTYPE b [<!NOTATION n SYSTEM 'other-viewer'>]><b/>"},
          {"shared.dtd", "<!NOTATION n SYSTEM 'viewer'><!ENTITY e SYSTEM 'e.bin' NDATA n>"}},
         k_nXInclude_notations_name_clash,
         ""},
        {"binary text",
         {{"main.xml", "<a " + std::string(XI) + ">" + Include("href='bin' parse='text'") + "</a>"},
          {"bin", std::string("\x01\x02\x00\x03", 4)}},
         k_nXInclude_invalid_char_in_text,
         ""},
    };
    // A fallback helps only against a resource or pointer that cannot be had. The row with the bad
    // escape has a fallback and still expects an error, because the href itself is wrong.
    for (const IncludeCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        // A folder for each row, since rows reuse names with other content: other.xml is the
        // shared sample in one row and a document with a DOCTYPE in another. Files left from an
        // earlier row could also turn a missing resource into one that is found.
        TempFolder own;
        for (const auto& [name, text] : test.files)
            TempFolder::Write(own / name, text);
        const QoXIncludeOutcome outcome = QoXIncludeRead(own / "main.xml");
        // Needed before the kind is compared: when main.xml does not load, the outcome keeps kind
        // 0 and would look like a read without errors. A failure here ends the whole test, so
        // later rows do not run.
        ASSERT_TRUE(outcome.loaded) << outcome.detail;
        EXPECT_EQ(outcome.kind, test.kind) << outcome.detail;
        if (test.kind == 0)
            EXPECT_EQ(outcome.canonical, test.canonical);
        else
            EXPECT_EQ(outcome.number, test.number);
        EXPECT_EQ(outcome.warnings, test.warnings);
    }
}

TEST_F(XIncludeTest, TextEncodings)
{
    // UTF-16LE named, with a mark: the mark is the first character of the text.
    const std::string bytes = std::string("\xFF\xFE", 2) + std::string("t\0x\0", 4);
    // The bytes are FF FE 74 00 78 00. Both literals are built with an explicit length because a
    // string made from a plain literal would end at the first zero byte.
    TempFolder::Write(folder / "le.txt", bytes);
    // E9 is the letter e with acute in ISO-8859-1. In UTF-8 it would open a sequence of three
    // bytes, which the end of the file cuts short, so this one file serves both the named and the
    // default encoding.
    TempFolder::Write(folder / "latin.txt", "caf\xE9");
    // The first two rows read the same file. With the encoding named, FF FE stays in the text as
    // U+FEFF, written EF BB BF in UTF-8. Without a name, the mark selects UTF-16LE and is dropped.
    // In the third row the single byte E9 comes out as C3 A9.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"href='le.txt' parse='text' encoding='UTF-16LE'", "<a>\xEF\xBB\xBFtx</a>"},
        {"href='le.txt' parse='text'", "<a>tx</a>"},
        {"href='latin.txt' parse='text' encoding='ISO-8859-1'", "<a>caf\xC3\xA9</a>"},
    };
    for (const auto& [attributes, canonical] : cases)
    {
        SCOPED_TRACE(attributes);
        // Only main.xml is replaced in each round; the two text files stay as written above.
        TempFolder::Write(folder / "main.xml", "<a " + std::string(XI) + ">" + Include(attributes) + "</a>");
        const QoXIncludeOutcome outcome = QoXIncludeRead(folder / "main.xml");
        EXPECT_EQ(outcome.kind, 0) << outcome.detail;
        EXPECT_EQ(outcome.canonical, canonical);
    }
    // Not valid UTF-8: the decoder reads the byte as the replacement character.
    TempFolder::Write(folder / "main.xml",
                      "<a " + std::string(XI) + ">" + Include("href='latin.txt' parse='text'") + "</a>");
    // U+FFFD, written EF BF BD in UTF-8, is a character XML allows, so the read succeeds without a
    // record. That differs from the binary row of the table, whose control characters are decoded
    // but not allowed in XML.
    const QoXIncludeOutcome bad = QoXIncludeRead(folder / "main.xml");
    EXPECT_EQ(bad.kind, 0) << bad.detail;
    EXPECT_EQ(bad.canonical, "<a>caf\xEF\xBF\xBD</a>");
}

TEST_F(XIncludeTest, LongChainsEndWithTheNestingRecord)
{
    // No file occurs twice in this chain, so loop detection cannot end it; only a bound on the
    // nesting can. The bound has to lie below the 999 nested includes here and allow the 19 of the
    // short chain further down.
    constexpr int length = 1000;
    // File i includes file i + 1, and the last one, c999.xml, is an empty element, so without a
    // bound the chain would read to its end.
    for (int i = 0; i < length; ++i)
        TempFolder::Write(folder / ("c" + std::to_string(i) + ".xml"),
                          "<c " + std::string(XI) + ">" +
                              (i + 1 < length ? Include("href='c" + std::to_string(i + 1) + ".xml'") : "") +
                              "</c>");
    const QoXIncludeOutcome outcome = QoXIncludeRead(folder / "c0.xml");
    EXPECT_EQ(outcome.kind, k_Other_RecursionLimitReached) << outcome.detail;

    // A chain within the bound is read whole.
    TempFolder shortChain;
    for (int i = 0; i < 20; ++i)
        TempFolder::Write(shortChain / ("c" + std::to_string(i) + ".xml"),
                          "<c " + std::string(XI) + ">" +
                              (i + 1 < 20 ? Include("href='c" + std::to_string(i + 1) + ".xml'") : "") +
                              "</c>");
    const QoXIncludeOutcome whole = QoXIncludeRead(shortChain / "c0.xml");
    EXPECT_EQ(whole.kind, 0) << whole.detail;
    // Counts start tags: "<c" does not match "</c>", and the xml:base values hold file names
    // without a "<". One element for each of c0.xml to c19.xml makes 20, so a chain cut short
    // without a record would show here.
    size_t depth = 0;
    for (size_t at = whole.canonical.find("<c"); at != std::string::npos;
         at = whole.canonical.find("<c", at + 1))
        ++depth;
    EXPECT_EQ(depth, 20u);
}

// Neither a loop nor great depth is at work here, only the amount of output. The files f0 to f29
// double 29 times, so the "x" of f29.xml would appear 2^29 = 536,870,912 times, although the files
// on disk are tiny.
TEST_F(XIncludeTest, FanOutStopsAtTheBudget)
{
    // Each file includes the next twice: 2^30 copies of the last one.
    constexpr int files = 30;
    for (int i = 0; i < files; ++i)
    {
        // For the last file this names f30.xml, which does not exist. The name is not used there,
        // because that file holds "x" in place of includes.
        const std::string next = "f" + std::to_string(i + 1) + ".xml";
        TempFolder::Write(
            folder / ("f" + std::to_string(i) + ".xml"),
            "<f " + std::string(XI) + ">" +
                (i + 1 < files ? Include("href='" + next + "'") + Include("href='" + next + "'") : "x") +
                "</f>");
    }
    // The record has the same kind as that of the long chain, so the kind alone does not tell
    // whether depth or volume ended the read.
    const QoXIncludeOutcome outcome = QoXIncludeRead(folder / "f0.xml");
    EXPECT_EQ(outcome.kind, k_Other_RecursionLimitReached) << outcome.detail;
}

// Loads and resolves by hand instead of calling QoXIncludeRead, whose facade is gone when it
// returns: the lookups by ID need the resolved document while its facade is alive.
TEST_F(XIncludeTest, IdsOfIncludedDocumentsJoinTheTableUnlessTheyClash)
{
    // An attribute called id is an ID only where a DTD declares it so. Both files therefore
    // declare it, for a and b here and for b in other.xml; "one" is then defined on the root of
    // main.xml and again on the inner b, while "two" is defined once.
    const std::string dtd = "<!DOCTYPE a [<!ATTLIST a id ID #IMPLIED><!ATTLIST b id ID #IMPLIED>]>";
    TempFolder::Write(folder / "main.xml",
                      dtd + "<a id='one' " + std::string(XI) + ">" + Include("href='other.xml'") + "</a>");
    TempFolder::Write(folder / "other.xml",
                      "<!DOCTYPE b [<!ATTLIST b id ID #IMPLIED>]><b id='two'><b id='one'/></b>");
    // Declared before the facade that receives its address, so that it is destroyed after it.
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&storage, 52);
    QoSymbol error;
    const QoString location = QoString::FromUTF8(folder / "main.xml");
    QoXMLData* node = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument, error,
                                          false, nullptr);
    ASSERT_NE(node, nullptr);
    // Inclusion happens here, on the tree loaded above; LoadDocument alone has not yet brought in
    // the elements of other.xml.
    const QoInfoset_InformationItem document = QoXIncludeResolveDocument(facade, node);
    ASSERT_FALSE(document.IsNull());
    // This ID exists only in other.xml, so finding it shows that the IDs of an included document
    // can be looked up from the including one.
    const QoInfoset_InformationItem two = FindElementByID(document, u"two");
    ASSERT_FALSE(two.IsNull());
    EXPECT_EQ(QoString(two.GetLocalName()).ToUTF8String(), "b");
    // Defined twice: no longer an ID of the document.
    EXPECT_TRUE(FindElementByID(document, u"one").IsNull());
}
// Where IncludeCase compares the resulting document, this compares the wording the user sees,
// together with the kind of the record.
struct HostileCase
{
    const char* name;
    std::map<std::string, std::string> files; // main.xml is read
    int32_t kind;                             // of the record; 0: read, with a warning
    std::string report;                       // the first line ($DIR: the test's folder)
};

// The path of the temporary folder is not known when the table is built, so the expected text
// carries a marker that is replaced once the folder exists. The folder's path must not contain the
// marker, because the search goes on from the start of the inserted text. Text without the marker
// comes back unchanged.
std::string WithFolder(std::string text, const std::string& folder)
{
    for (size_t at = text.find("$DIR"); at != std::string::npos; at = text.find("$DIR", at))
        text.replace(at, 4, folder);
    return text;
}

// Each file includes the next and the last one includes main.xml again: Ring(3) is main.xml,
// r1.xml, r2.xml, main.xml. The result is a map that can stand directly in a row of the table.
std::map<std::string, std::string> Ring(int files)
{
    std::map<std::string, std::string> ring;
    for (int i = 0; i < files; ++i)
        ring[i == 0 ? "main.xml" : "r" + std::to_string(i) + ".xml"] =
            "<r " + std::string(XI) + ">" +
            Include("href='" +
                    (i + 1 < files ? "r" + std::to_string(i + 1) + ".xml" : std::string("main.xml")) + "'") +
            "</r>";
    return ring;
}

// The first file is called main.xml, since that is what the table reads, and the last holds only
// "x". The text doubles at each step: FanOut(3) would give 4 copies, in general 2^(files - 1).
std::map<std::string, std::string> FanOut(int files)
{
    std::map<std::string, std::string> fan;
    for (int i = 0; i < files; ++i)
    {
        const std::string next = "f" + std::to_string(i + 1) + ".xml";
        fan[i == 0 ? "main.xml" : "f" + std::to_string(i) + ".xml"] =
            "<f " + std::string(XI) + ">" +
            (i + 1 < files ? Include("href='" + next + "'") + Include("href='" + next + "'") : "x") + "</f>";
    }
    return fan;
}

// Every hostile input ends (a watchdog stops the run after 30 s under the sanitizers) with the line of
// its kind, which names the include concerned.
TEST_F(XIncludeTest, HostileInputsEndWithTheLineOfTheirKind)
{
    // The ring of 1,000 is a true loop, yet expects the recursion record: the nesting bound is
    // reached long before main.xml comes round again, whereas the two short loops close first and
    // are reported as loops. In the last row there is no error, so the first line is the warning.
    // The 'j' in the message about ill-formed content is the first character of "just <text".
    const std::vector<HostileCase> cases = {
        {"itself",
         {{"main.xml", "<a " + std::string(XI) + ">" + Include("href='main.xml'") + "</a>"}},
         k_nXInclude_inclusion_loop,
         "Inclusion loop between element <xi:include> and element <xi:include> detected."},
        {"A-B-A",
         {{"main.xml", "<a " + std::string(XI) + ">" + Include("href='b.xml'") + "</a>"},
          {"b.xml", "<b " + std::string(XI) + ">" + Include("href='main.xml'") + "</b>"}},
         k_nXInclude_inclusion_loop,
         "Inclusion loop between element <xi:include> and element <xi:include> detected."},
        {"a ring of 1,000 files", Ring(1000), k_Other_RecursionLimitReached,
         "Validator recursion limit reached."},
        {"2^30 copies", FanOut(30), k_Other_RecursionLimitReached, "Validator recursion limit reached."},
        {"not well-formed",
         {{"main.xml", "<a " + std::string(XI) + ">" + Include("href='t.txt'") + "</a>"},
          {"t.txt", "just <text"}},
         k_nXInclude_not_wellformed_parser,
         "File 't.txt' referenced at element <xi:include> is not well-formed: 'Well-formedness violation: "
         "Character 'j' is grammatically unexpected'"},
        {"unreachable",
         {{"main.xml", "<a " + std::string(XI) + ">" + Include("href='missing.xml'") + "</a>"}},
         k_nXInclude_resource_error,
         "Unable to load file 'missing.xml' referenced at element <xi:include>: 'Local file "
         "'$DIR/missing.xml' "
         "was not found.'"},
        {"unreachable with a fallback",
         {{"main.xml", "<a " + std::string(XI) + ">" +
                           Include("href='missing.xml'", "<xi:fallback><f/></xi:fallback>") + "</a>"}},
         0,
         "Unable to load file 'missing.xml' - using fallback instead."},
    };
    for (const HostileCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        TempFolder own;
        for (const auto& [name, text] : test.files)
            TempFolder::Write(own / name, text);
        // Created after the files are written, so the thousand files of the ring do not count
        // against the 30 seconds. Each row gets a new watchdog, which is destroyed at the end of
        // the round.
        QoTestWatchdog watchdog(std::chrono::seconds(30), test.name);
        // The steady clock does not jump when the system time is set. The duration is only
        // printed; no check depends on it.
        const auto start = std::chrono::steady_clock::now();
        const QoXIncludeOutcome outcome = QoXIncludeRead(own / "main.xml");
        std::cout << "[ hostile ] " << test.name << ": "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                           start)
                         .count()
                  << " ms\n";
        ASSERT_TRUE(outcome.loaded) << outcome.detail;
        EXPECT_EQ(outcome.kind, test.kind) << outcome.detail << outcome.lines;
        // The whole text is compared, so a change to the wording of a message must be made in the
        // table too.
        EXPECT_EQ(outcome.report, WithFolder(test.report, own.Path()));
        EXPECT_EQ(outcome.report.find("INTERNAL ERROR"), std::string::npos);
        // A bound of the run is no matter of missing end tags.
        EXPECT_EQ(outcome.lines.find("end tags"), std::string::npos) << outcome.lines;
        // The line points at an include element of the documents.
        EXPECT_NE(
            outcome.lines.find("subject: " + (test.kind == 0 ? std::string("main.xml") : std::string())),
            std::string::npos)
            << outcome.lines;
        // The bracket makes this match a location and not the message: QoXIncludeLocationText
        // writes an element step as name[index], while the message text says "<xi:include>".
        EXPECT_NE(outcome.lines.find("xi:include["), std::string::npos) << outcome.lines;
    }
}

// A document read from a remote location includes no local file, whether named by a path or a file
// URL: without a fallback the include fails, with one the fallback stands in. What the server holds
// is included.
TEST_F(XIncludeTest, RemoteDocumentsIncludeNoLocalFiles)
{
    // The word "local" occurs in no document on the server, so finding it in a result would mean
    // this file had been read.
    TempFolder::Write(folder / "secret.xml", "<secret>local</secret>");
    const std::string secret = (folder / "secret.xml");
    // A folder apart from the fixture's, so the server does not offer secret.xml itself and the
    // only way to it is through the local file system.
    qo_remote_test::ServerFolder served;
    qo_remote_test::WriteWhole(served / "shared.xml", "<shared>remote</shared>");
    qo_remote_test::WriteWhole(served / "path.xml",
                               "<a " + std::string(XI) + ">" + Include("href='" + secret + "'") + "</a>");
    qo_remote_test::WriteWhole(
        served / "url.xml", "<a " + std::string(XI) + ">" +
                                Include("href='file://" + secret + "'", "<xi:fallback><f/></xi:fallback>") +
                                "</a>");
    // The relative href is resolved against the address main document came from, so it leads back
    // to the same server.
    qo_remote_test::WriteWhole(served / "remote.xml",
                               "<a " + std::string(XI) + ">" + Include("href='shared.xml'") + "</a>");
    const int port = qo_remote_test::FreePort();
    qo_remote_test::ServerProcess server;
    std::string reason;
    // The script takes the port as its first argument and the folder to serve as its second, in
    // the order of the list passed here. It listens on the loopback interface only and does not
    // end by itself.
    if (!qo_remote_test::StartPythonScript(server, served, "serve.py", R"(import sys, functools, http.server
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[2])
http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), handler).serve_forever()
)",
                                           {std::to_string(port), served.path}, port, reason))
        QO_SKIP_OR_FAIL_UNDER_CI() << reason;
    const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";
    // The program's remote streams, for this test alone.
    const QoIORemoteStreamFactory previous = SetIORemoteStreamFactory(nullptr);
    InstallIORemoteStreams();
    // Puts the earlier factory back from a destructor, so it also happens when a failed ASSERT
    // leaves the test early. Being declared after the server, it is destroyed before it.
    struct RestoreFactory
    {
        QoIORemoteStreamFactory factory;
        ~RestoreFactory() { SetIORemoteStreamFactory(factory); }
    } restore{previous};

    const QoXIncludeOutcome byPath = QoXIncludeRead(base + "path.xml");
    ASSERT_TRUE(byPath.loaded) << byPath.detail << byPath.lines;
    // The document itself loads from the server; only its include is refused, and without a
    // fallback that makes an error record.
    EXPECT_EQ(byPath.kind, k_nXInclude_resource_error);
    EXPECT_EQ(byPath.report, "Unable to load file '" + secret +
                                 "' referenced at element <xi:include>: 'A document from a remote location "
                                 "does not include the local resource " +
                                 secret + ".'");
    // Looks at the document and not at the report, whose wording contains "local" in any case.
    EXPECT_EQ(byPath.canonical.find("local"), std::string::npos);

    const QoXIncludeOutcome byURL = QoXIncludeRead(base + "url.xml");
    ASSERT_TRUE(byURL.loaded) << byURL.detail;
    EXPECT_EQ(byURL.kind, 0) << byURL.detail;
    EXPECT_EQ(byURL.canonical, "<a><f></f></a>");
    // The refusal counts as a resource that cannot be had, so the fallback applies and a warning
    // is left in place of the error.
    EXPECT_EQ(byURL.warnings, std::vector<int32_t>{k_nXInclude_warning_resource_error});
    EXPECT_EQ(byURL.report, "Unable to load file 'file://" + secret + "' - using fallback instead.");

    // The counterpart to the two refusals: it shows that includes over the remote streams work in
    // this setup, so the failures above do not come from a server that cannot be reached.
    const QoXIncludeOutcome remote = QoXIncludeRead(base + "remote.xml");
    EXPECT_EQ(remote.kind, 0) << remote.detail << remote.report;
    // The xml:base holds the href as written, not the full address of the file on the server.
    EXPECT_EQ(remote.canonical, "<a><shared xml:base=\"shared.xml\">remote</shared></a>");
}
} // namespace
