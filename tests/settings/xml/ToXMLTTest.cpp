/*
 * Runs objects through the XML serializer in both directions: a ToXMLT made with 1 fills an
 * element tree from an object's members, and one made with 0 fills the members from a tree.
 * NewDocument gives a bare root to write under, Parse scans text into a tree, and Text turns an
 * element back into characters. The current element has to be set before Serialize runs, because
 * the operations fail with error 0 without one. The later tests take whole settings groups through
 * XML, the registry, the flat text and finally a reset, which spoils the group, so its place at
 * the end matters.
 */
#include "settings/xml/ToXMLT.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataWriteOptions.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "settings/QoSettingsGroups.h"
#include "settings/QoXMLSettingsFileExtensions.h"
#include "settings/ToClearAllT.h"
#include "settings/ToRegistryT.h"
#include "tests/settings/SettingsTestSupport.h"

using namespace morvane::serialize;

namespace
{
using XML = ToXMLT<Serializer>;

// The deleter of Document: a node is given up through its own DeleteSelf and not with delete.
struct DeleteNode
{
    void operator()(QoXMLData* node) const
    {
        if (node)
            node->DeleteSelf();
    }
};
using Document = std::unique_ptr<QoXMLData, DeleteNode>;

// Returns the document node, not its root. Callers reach the root with GetFirstChildElement and
// must keep the Document alive while they use it.
Document NewDocument(const char16_t* rootName)
{
    Document doc(QoXMLDataInitializer::Instance().CreateXMLDocStruct());
    doc->AppendNewElement(rootName, nullptr);
    return doc;
}

// ADD_FAILURE does not end the test, so a text the scanner rejects comes back as null. Callers
// have to check the result with ASSERT_TRUE before they go on.
Document Parse(const QoString& text)
{
    Document doc(QoXMLDataInitializer::Instance().CreateXMLDocStruct());
    QoXMLScannerDriver driver(false);
    // The driver fills the tree in place while doc keeps the ownership, so a tree left half filled
    // by a rejected text is released on the early return.
    if (!driver.ParseStringIntoXMLData(doc.get(), text.c_str(), QoXMLScannerDriver::ProductionDocument, false,
                                       &QoXMLDataInitializer::Instance(), false, false))
    {
        ADD_FAILURE() << "the scanner rejects: " << text.ToUTF8String();
        return nullptr;
    }
    return doc;
}

QoString Text(QoXMLData* node)
{
    // The tab and the newline given here make the "\n\t" before a child in the expected texts. No
    // XML declaration comes out, so a test that writes a file puts one in front.
    QoXMLDataWriteOptions options(0, u"\t", true, false, u"\n", nullptr, false, false, 0, true);
    QoString out;
    long long position = 0;
    node->WriteXML(out, position, 0, &options);
    return out;
}

// The namespace-imports list as the application keeps it: one element per entry.
struct NamespaceImport : Class
{
    // "namespace" is a keyword of C++, so the member can't be spelled like its attribute.
    QoString nameSpace, import;
    void Serialize(Serializer& s) override
    {
        // The empty text is the default of both members. An empty member is therefore left out
        // when defaults are omitted, and a missing attribute reads back as empty.
        s.SerializeString(u"namespace", &nameSpace, u"", NoCheckers());
        s.SerializeString(u"import", &import, u"", NoCheckers());
    }
    bool operator==(const NamespaceImport& o) const { return nameSpace == o.nameSpace && import == o.import; }
};

struct NamespaceImports : Class
{
    qovector<NamespaceImport> entries;
    void Serialize(Serializer& s) override
    {
        // The entries stand directly under the current element as siblings of this one name, with
        // no element around the list. Two entries give two Namespaceimports elements.
        ClassToNameFix names(u"Namespaceimports");
        // The container works on the member through its address, so reading fills entries in
        // place.
        ClassContainerArr<qovector<NamespaceImport>> container(&entries);
        s.SerializeObjects(names, container, nullptr);
    }
};

TEST(ToXMLTTest, MembersBecomeAttributesAndChildrenElements)
{
    Document doc = NewDocument(u"root");
    Sample sample;
    sample.flag = true;
    sample.list = {QoString(u"a"), QoString(u"b")};
    sample.children.resize(1);
    XML writer(1);
    writer.SetCurrentElement(doc->GetFirstChildElement());
    sample.Serialize(writer);
    EXPECT_FALSE(writer.HasError());
    // The list gives one attribute for each text, the first under the plain name N and the second
    // as N1. C and the one child hold nothing but are still written, since dropEmptyChildren is
    // off here.
    EXPECT_EQ("<root A=\"1\" N=\"a\" N1=\"b\">\n\t<C/>\n\t<Item/>\n</root>",
              Text(doc->GetFirstChildElement()).ToUTF8String());

    // Nothing written for an element in which nothing changed when empty children are dropped.
    Document dropped = NewDocument(u"root");
    XML dropping(1);
    dropping.GetOptions().dropEmptyChildren = true;
    dropping.SetCurrentElement(dropped->GetFirstChildElement());
    // Without the option the root would hold an empty C, as in the first half of the test.
    Sample defaults;
    defaults.Serialize(dropping);
    EXPECT_EQ("<root/>", Text(dropped->GetFirstChildElement()).ToUTF8String());
}

TEST(ToXMLTTest, ReadingFindsTheFirstChildOfANameAndEveryListElement)
{
    Document doc =
        Parse(u"<other Number='3'><C D='first'/><C D='second'/><Item D='1'/><Skip/><Item D='2'/></other>");
    ASSERT_TRUE(doc);
    Sample sample;
    XML reader(0);
    // The root is called "other" here: the reader starts at whichever element it is given and does
    // not ask for its name.
    reader.SetCurrentElement(doc->GetFirstChildElement());
    sample.Serialize(reader);
    EXPECT_EQ(3, sample.number);
    EXPECT_EQ(QoString(u"first"), sample.scoped);
    // Skip stands between the two Item elements, so the list is gathered by name over all children
    // and does not end at the first foreign one. The size is asserted because the next line
    // indexes the second child.
    ASSERT_EQ(2u, sample.children.size());
    EXPECT_EQ(QoString(u"2"), sample.children[1].text);
    EXPECT_EQ(QoString(u"default"), sample.text) << "a missing attribute gives the default";
}

TEST(ToXMLTTest, WithoutACurrentElementEveryOperationIsError0)
{
    XML writer(1);
    QoString text(u"x");
    EXPECT_FALSE(writer.SerializeString(u"T", &text, u"", NoCheckers()));
    EXPECT_EQ(0, writer.GetError()->code);
    NamespaceImports imports;
    // SerializeObjects is given lvalues by dereferencing temporary pointers. The temporaries live
    // until the whole expression ends, thus past the call.
    EXPECT_FALSE(writer.SerializeObjects(
        *std::make_unique<ClassToNameFix>(u"Namespaceimports"),
        *std::make_unique<ClassContainerArr<qovector<NamespaceImport>>>(&imports.entries), nullptr));
    // The error reported by now is that of the second call: its text is the list's name and not
    // "T".
    EXPECT_EQ(QoString(u"Namespaceimports"), writer.GetError()->text);
}

TEST(ToXMLTTest, TheNamespaceImportsFileIsWellFormedAndReadsBackEqual)
{
    NamespaceImports written;
    written.entries.resize(3);
    written.entries[0].nameSpace = u"http://www.w3.org/2002/07/owl#";
    written.entries[0].import = u"file:///usr/share/owl.rdf";
    // Holds a letter that takes two bytes in UTF-8 and the five characters that XML has predefined
    // entities for. The import stays empty, so this entry gets one attribute.
    written.entries[1].nameSpace = u"urn:x-\u00e9t\u00e9:<&>\"'";
    // The third entry keeps both texts empty: an element without attributes.
    Document doc = NewDocument(u"root");
    XML writer(1);
    writer.SetCurrentElement(doc->GetFirstChildElement());
    written.Serialize(writer);
    // The declaration names UTF-8 because the file is written from ToUTF8String.
    const QoString text = QoString(QoString(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
                                   Text(doc->GetFirstChildElement()));
    // An entry without any text must still leave an element behind, or the list would read back
    // with two entries instead of three.
    EXPECT_NE(std::string::npos, text.ToUTF8String().find("<Namespaceimports/>"));

    TempFolder folder;
    const std::string file = folder / "NSImports.xml";
    TempFolder::Write(file, text.ToUTF8String());
    const std::string command = "xmllint --noout '" + file + "' 2>&1";
    EXPECT_EQ(0, std::system(command.c_str())) << text.ToUTF8String();

    // Reads the bytes of the file and not the text in memory, so the conversion to UTF-8 and back
    // is part of the check.
    Document parsed = Parse(QoString::FromUTF8(TempFolder::Read(file)));
    ASSERT_TRUE(parsed);
    NamespaceImports read;
    XML reader(0);
    reader.SetCurrentElement(parsed->GetFirstChildElement());
    read.Serialize(reader);
    EXPECT_EQ(written.entries, read.entries);
}

// The units of a text, as numbers.
std::string Units(const QoString& text)
{
    // Numbers keep control characters and lone surrogate halves readable in a failure message. The
    // text a, unit 1, b gives "97 1 98 ", and a surrogate pair shows as two numbers. The loop ends
    // at the first zero unit.
    std::string out;
    for (const char16_t* p = text.c_str(); *p; ++p)
        out += std::to_string(static_cast<int>(*p)) + " ";
    return out;
}

// Texts with units XML 1.0 has no character for: the file is well-formed (xmllint judges) and every
// text reads back as it was, through the file and through the tree as written.
TEST(ToXMLTTest, TextsWithUnitsXMLCannotHoldAreWellFormedAndReadBackEqual)
{
    // Some literals are split because a hex escape takes every hex digit after it: \x01b would be
    // the one unit 0x1B. The texts that look like references, such as "&#1;", must come back as
    // these four characters and not as unit 1, so whatever stands for a forbidden unit has to
    // differ from the same characters typed as text.
    const std::u16string texts[] = {
        u"a\x01"
        u"b",
        std::u16string(u"\x08\x0B\x0C\x1F"),
        u"tab\tline\nend",
        u"&#1; and &#38; as text",
        u"&#",
        u"&amp;#1;",
        u"x\uFFFE\uFFFFy",
        std::u16string(u"lone ") + char16_t(0xD800) + u" and " + char16_t(0xDC00) + u" halves",
        std::u16string(1, char16_t(0xDBFF)),
        u"\U0001F511 pair",
        u"<&>\"'",
        u"\x01&#\x02",
    };
    NamespaceImports written;
    for (const std::u16string& text : texts)
    {
        written.entries.emplace_back();
        written.entries.back().nameSpace = text.c_str();
        written.entries.back().import = u"i";
    }
    Document doc = NewDocument(u"root");
    XML writer(1);
    writer.SetCurrentElement(doc->GetFirstChildElement());
    written.Serialize(writer);
    ASSERT_FALSE(writer.HasError());

    // ASSERT_EQ returns from the lambda alone, which is why it returns nothing, and the test goes
    // on after it. The size check guards the indexing in the loop.
    auto readFrom = [&](QoXMLData* element)
    {
        NamespaceImports read;
        XML reader(0);
        reader.SetCurrentElement(element);
        read.Serialize(reader);
        EXPECT_FALSE(reader.HasError());
        ASSERT_EQ(written.entries.size(), read.entries.size());
        for (size_t i = 0; i < std::size(texts); ++i)
            EXPECT_EQ(Units(written.entries[i].nameSpace), Units(read.entries[i].nameSpace)) << i;
    };
    // Reads the tree before any text is made from it, so a difference seen here comes from the
    // serializer and not from WriteXML or the scanner.
    readFrom(doc->GetFirstChildElement());

    // The text starts with '<', so the look back at p[-1] below stays inside it. A pair is
    // accepted from both halves: U+1F511 is D83D DD11, where D83D finds a low half after it and
    // DD11 a high half before it.
    const QoString text = Text(doc->GetFirstChildElement());
    TempFolder folder;
    const std::string file = folder / "NSImports.xml";
    // The lone halves have no UTF-8 form: the file must not need one.
    for (const char16_t* p = text.c_str(); *p; ++p)
        ASSERT_TRUE(*p < 0xD800 || *p > 0xDFFF || (p[0] <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) ||
                    (p[0] >= 0xDC00 && p[-1] >= 0xD800 && p[-1] <= 0xDBFF))
            << "a lone surrogate in the file";
    TempFolder::Write(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + text.ToUTF8String());
    // The shell's "command -v" ends with 0 when it finds the program. Without xmllint this check
    // is skipped on a developer's machine but counts as a failure where CI is set.
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0)
    {
        const std::string command = "xmllint --noout '" + file + "' 2>&1";
        EXPECT_EQ(0, std::system(command.c_str())) << text.ToUTF8String();
    }
    else if (std::getenv("CI"))
        ADD_FAILURE() << "xmllint is not installed";

    Document parsed = Parse(QoString::FromUTF8(TempFolder::Read(file)));
    ASSERT_TRUE(parsed);
    readFrom(parsed->GetFirstChildElement());
}

// Files of earlier versions held such units as character references, which the scanner takes.
TEST(ToXMLTTest, CharacterReferencesOfEarlierFilesReadAsTheirUnits)
{
    // &#1; becomes unit 1 and &#31; becomes 0x1F. The import is decoded once, from &amp;lt; to the
    // four characters &lt;, and must not be decoded a second time to '<'.
    Document doc = Parse(u"<root><Namespaceimports namespace='a&#1;b&#31;' import='&amp;lt;'/></root>");
    ASSERT_TRUE(doc);
    NamespaceImports read;
    XML reader(0);
    reader.SetCurrentElement(doc->GetFirstChildElement());
    read.Serialize(reader);
    ASSERT_EQ(1u, read.entries.size());
    EXPECT_EQ(Units(u"a\x01"
                    u"b\x1F"),
              Units(read.entries[0].nameSpace));
    EXPECT_TRUE(read.entries[0].import == u"&lt;");
}

// Every settings group in every form: what is written reads back equal.
class GroupFormsTest : public ::testing::Test
{
protected:
    SettingsSandbox sandbox;
};

// Compares two groups by their flat text, so a group with members that need a closer look gets an
// overload of its own, as QoURLParams does.
template <class G> void ExpectSameGroup(G& expected, G& actual, const char* form)
{
    EXPECT_EQ(FlatText(expected).ToUTF8String(), FlatText(actual).ToUTF8String()) << form;
}

void ExpectSameGroup(QoURLParams& expected, QoURLParams& actual, const char* form)
{
    EXPECT_EQ(FlatText(expected).ToUTF8String(), FlatText(actual).ToUTF8String()) << form;
    EXPECT_EQ(expected.password.ToUTF8String(), actual.password.ToUTF8String()) << form;
    EXPECT_EQ(expected.serverURLs, actual.serverURLs) << form;
}

// Members inside child scopes keep their values through a reset.
template <class G> void KeepScoped(G&, const G&) {}
// The reset leaves serverURLs alone. The changed group thus still has its list while a fresh one
// has none, and the fresh one needs a copy before the two are compared.
void KeepScoped(QoURLParams& target, const QoURLParams& source)
{
    target.serverURLs = source.serverURLs;
}

// throughText: the written tree is written out and parsed again; without it the tree is read as it
// is (names such as ".rdf" are no XML names, and the writer does not check them).
template <class G> void RoundTrip(G& changed, bool throughText = true)
{
    {
        Document doc = NewDocument(u"root");
        XML writer(1);
        writer.SetCurrentElement(doc->GetFirstChildElement());
        changed.Serialize(writer);
        // Without the text step the ownership moves from doc to parsed, so the same tree stays
        // alive for the reader.
        Document parsed = throughText ? Parse(Text(doc->GetFirstChildElement())) : std::move(doc);
        ASSERT_TRUE(parsed);
        G read;
        XML reader(0);
        reader.SetCurrentElement(parsed->GetFirstChildElement());
        read.Serialize(reader);
        EXPECT_FALSE(reader.HasError());
        ExpectSameGroup(changed, read, "XML");
    }
    {
        {
            // The inner block ends the writer before Restart runs, and the reader is made after
            // it, so the two sides share no object and meet only through the registry.
            ToRegistryT<Serializer> writer(1, HKEY_CURRENT_USER, u"Software\\Forms");
            changed.Serialize(writer);
            EXPECT_FALSE(writer.HasError());
        }
        SettingsSandbox::Restart();
        G read;
        ToRegistryT<Serializer> reader(0, HKEY_CURRENT_USER, u"Software\\Forms");
        read.Serialize(reader);
        ExpectSameGroup(changed, read, "registry");
    }
    {
        QoString text = FlatText(changed);
        G read;
        ToInternalStringFormatT<Serializer> reader(0);
        // The reader gets the address of the text, which must therefore live until Serialize has
        // returned.
        reader.SetTarget(&text, 0);
        read.Serialize(reader);
        ExpectSameGroup(changed, read, "flat text");
    }
    {
        // The last form: the group itself is reset.
        G fresh;
        ToClearAllT<Serializer> clear;
        // The fresh group goes through the reset too, because some reset values are worked out on
        // the spot, such as the non-XML encoding from the locale, and need not be what the
        // constructor leaves.
        fresh.Serialize(clear);
        KeepScoped(fresh, changed);
        changed.Serialize(clear);
        G& reset = changed;
        ExpectSameGroup(fresh, reset, "reset");
    }
}

TEST_F(GroupFormsTest, EveryGroupReadsBackEqualFromEveryForm)
{
    // The default of the non-XML encoding comes from LANG, so the variable is pinned while the
    // groups are written, read and reset.
    setenv("LANG", "pl_PL.UTF-8", 1);
    QoURLParams url;
    url.docType = 1;
    url.noCache = true;
    // Needed for the password below: without this flag the password is not stored, and the
    // comparison would fail.
    url.savePassword = true;
    url.userName = u"user";
    url.password = u"p\u00e4ss";
    url.urls = {QoString(u"http://a/"), QoString(u"ftp://b/")};
    url.serverURLs = {QoString(u"http://dav/")};
    RoundTrip(url);

    QoXMLGenerateXMLSettings generate;
    generate.optimization = 2;
    generate.nonMandatoryAttributes = true;
    generate.repeatCount = 4;
    generate.fillElementsWithData = false;
    generate.sampleValueHints = 0;
    RoundTrip(generate);

    QoXMLAutoAppendXMLSettings append;
    append.children = false;
    append.optimization = 0;
    append.tryNonAbstractTypes = false;
    RoundTrip(append);

    QoUtilXMLEncodingSettings encoding;
    encoding.encodingNew = u"UTF-16";
    encoding.byteOrderNew = 0;
    encoding.encodingNonXML = u"windows-1252";
    encoding.preserveBOM = true;
    RoundTrip(encoding);

    QoUtilSettingFileAlert alert;
    alert.watchForFileChanges = false;
    RoundTrip(alert);

    QoXMLSettingsFileExtensions fileTypes;
    fileTypes.GetGroup(fileTypes.userList, u"xml")->gridAutoTables = false;
    fileTypes.GetGroup(fileTypes.userList, u"foo")->conform = 3;
    RoundTrip(fileTypes, false);
    unsetenv("LANG");
}

TEST_F(GroupFormsTest, URLParamsDocTypeAndPasswordRules)
{
    // The stored number is one higher than the member, with "0" for none: "2" reads as 1 and "0"
    // as -1. Numbers outside the range, here 5 and -3, read as -1 too.
    struct Case
    {
        const char16_t* stored;
        int32_t docType;
    } cases[] = {{u"0", -1}, {u"1", 0}, {u"2", 1}, {u"5", -1}, {u"-3", -1}};
    for (const Case& c : cases)
    {
        Document doc = NewDocument(u"root");
        doc->GetFirstChildElement()->AppendNewAttribute(u"DocType", c.stored);
        QoURLParams url;
        XML reader(0);
        reader.SetCurrentElement(doc->GetFirstChildElement());
        url.Serialize(reader);
        EXPECT_EQ(c.docType, url.docType);
    }
    // Without "SavPswd" the stored password is empty and reads back empty, without an error.
    QoURLParams url;
    url.password = u"secret";
    Document doc = NewDocument(u"root");
    XML writer(1);
    writer.SetCurrentElement(doc->GetFirstChildElement());
    url.Serialize(writer);
    // The password is nowhere in the output, while the child scope ServerURL is written even
    // though it is empty.
    EXPECT_EQ("<root>\n\t<ServerURL/>\n</root>", Text(doc->GetFirstChildElement()).ToUTF8String());
    url.savePassword = true;
    url.password = u"";
    Document empty = NewDocument(u"root");
    writer.Reset(1);
    // With defaults written out, the empty password gets into the element, so the reader meets a
    // stored empty value and not a missing one.
    writer.GetOptions().omitDefaults = false;
    writer.SetCurrentElement(empty->GetFirstChildElement());
    url.Serialize(writer);
    QoURLParams read;
    // An old value that reading must replace; the check for empty would prove nothing on a new
    // group.
    read.password = u"old";
    XML reader(0);
    reader.SetCurrentElement(empty->GetFirstChildElement());
    read.Serialize(reader);
    EXPECT_TRUE(read.password.IsEmpty());
    EXPECT_EQ(nullptr, reader.GetError()) << "an empty password round-trips";
}

TEST_F(GroupFormsTest, TheNonXMLEncodingFollowsTheLocale)
{
    // The language picks the code page, and for Chinese the country does: zh_TW gives Big5, zh_CN
    // gives GB2312. The charset after the dot has no say, as ru_RU.KOI8-R still gives
    // windows-1251.
    struct Case
    {
        const char* locale;
        const char* expected;
    } cases[] = {
        {"en_US.UTF-8", "windows-1252"},  {"de_DE", "windows-1252"},    {"cs_CZ.UTF-8", "windows-1250"},
        {"ru_RU.KOI8-R", "windows-1251"}, {"ja_JP.UTF-8", "Shift_JIS"}, {"zh_TW.UTF-8", "Big5"},
        {"zh_CN.UTF-8", "GB2312"},        {"th_TH", "windows-874"},     {"C", "windows-1252"}};
    // In POSIX these two come before LANG, so a value set on the machine could hide the one under
    // test.
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    for (const Case& c : cases)
    {
        setenv("LANG", c.locale, 1);
        QoUtilXMLEncodingSettings encoding;
        // The reset is what puts the locale's encoding into the member, so each case needs one
        // after its setenv.
        ToClearAllT<Serializer> clear;
        encoding.Serialize(clear);
        EXPECT_EQ(c.expected, encoding.encodingNonXML.ToUTF8String()) << c.locale;
    }
    unsetenv("LANG");
}
} // namespace
