/*
 * Tests the XML 1.0 validator piece by piece: attribute normalisation, names, character checks,
 * namespace rules, entity look-up and the loading of entity, notation and XML declarations. Most
 * tests are tables whose rows run through a wrapper that turns a raised record into a kind,
 * clause, value and number, with kind 0 for success. Faults the scanner would refuse are put into
 * a finished tree after parsing, so that the validator has to find them. A group of tests covers
 * the store's mark for a tree straight from the scanner, which lets the walk skip the character
 * check until the tree changes. Fixture tests share one validator across their rows, so flags and
 * lists are set again where a row depends on them.
 */
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityResolver.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLValidatorWarning.h"
#include "Libs/qocore/QoSymbolIterator.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataComment.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataText.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/Libs/QoXMLValidator/src/xml1.0/QoXMLValDTDTestSupport.h"
#include "tests/support/NodeHolder.h"

namespace
{
// A null symbol has a null c_str, from which a string must not be built, so it becomes the empty
// string. Null and empty therefore look alike in comparisons; tests that need the difference ask
// IsNull as well.
std::u16string TextOfSymbol(const QoSymbol& symbol)
{
    return symbol.c_str() != nullptr ? std::u16string(symbol.c_str()) : std::u16string();
}

class ValidatorFixture : public ::testing::Test
{
protected:
    ValidatorFixture() : facade(nullptr, 52), validator(&facade, QoSymbol())
    {
        validator.SetOnlyInternalMarkup(false);
        Declare(u"e", u"x");
        Declare(u"sp", u"  a  ");
        // The value is a character reference and not a line feed, so expanding &lf; has to resolve
        // a second level. The result stays a line feed, where a literal one in the text would
        // become a space.
        Declare(u"lf", u"&#10;");
    }

    // Made without a declaration node, with the value handed over directly. The first declaration
    // of a name stays binding, so a test cannot give e, sp or lf another value this way.
    void Declare(const char16_t* name, const char16_t* value)
    {
        QoSymbol entity;
        CreateGEDecl(entity, QoSymbol(name), nullptr, &validator, QoSymbol(value), false);
        validator.EnsureDeclarationSpaces().SetInsertAtPath(entity, u"/GEDecl", nullptr);
    }

    QoDTDOutcome Normalized(const char16_t* value, int32_t type, int32_t mode = 3)
    {
        return QoDTDRun(
            [&]
            {
                QoSymbol out;
                validator.NormalizeAttributeValue(out, value, mode, type);
                return TextOfSymbol(out);
            });
    }

    // Declared ahead of the validator, which holds its address from construction on and has to be
    // destroyed first.
    QoXMLValidator facade;
    QoXMLVal_XMLValidator_1_0 validator;
};

TEST_F(ValidatorFixture, AttributeValuesAreNormalisedByType)
{
    constexpr int32_t CDATA = QoXMLVal_XMLValidator_1_0::TypeCDATA;
    constexpr int32_t NMTOKENS = QoXMLVal_XMLValidator_1_0::TypeNMTOKENS;
    constexpr int32_t NMTOKEN = QoXMLVal_XMLValidator_1_0::TypeNMTOKEN;
    constexpr int32_t ENTITIES = QoXMLVal_XMLValidator_1_0::TypeENTITIES;
    struct Row
    {
        const char16_t* value;
        int32_t type;
        std::u16string expected;
        int32_t kind;
        const char16_t* clause;
    };
    // CDATA turns each literal tab or line end into one space and keeps runs; the token types then
    // trim the ends and fold runs. So &sp;x is "  a  x" as CDATA and "a x" as NMTOKEN. A line feed
    // written as a reference is not turned into a space: CDATA keeps it, while a token list, which
    // accepts just spaces between its tokens, raises single_space_only. A carriage return and line
    // feed together count as one line end and give one space.
    const Row rows[] = {
        {u"plain", CDATA, u"plain", 0, u""},
        {u"", CDATA, u"", 0, u""},
        {u" a\t\tb\n", CDATA, u" a  b ", 0, u""},
        {u"  a   b  ", NMTOKENS, u"a b", 0, u""},
        {u"a&#10;b", CDATA, u"a\nb", 0, u""},
        {u"a&#10;b", NMTOKENS, u"", k_XMLWFC_XMLProduction, u"single_space_only"},
        {u"a&#9;b", ENTITIES, u"", k_XMLWFC_XMLProduction, u"single_space_only"},
        {u"a&#32; &#32;b", NMTOKENS, u"a b", 0, u""},
        {u"&#x1F600;", CDATA, u"\xD83D\xDE00", 0, u""},
        {u"a &#x1F600; b", NMTOKENS, u"a \xD83D\xDE00 b", 0, u""},
        {u"AT&amp;T", CDATA, u"AT&T", 0, u""},
        {u"&sp;x", NMTOKEN, u"a x", 0, u""},
        {u"&sp;x", CDATA, u"  a  x", 0, u""},
        {u"&lf;", CDATA, u"\n", 0, u""},
        {u"&e;&e;", CDATA, u"xx", 0, u""},
        {u"a&b", CDATA, u"", k_XMLWFC_XMLProduction, u"AttValue_OpenRef"},
        {u"&#6a;", CDATA, u"", k_XMLWFC_LegalCharacter, u"charref_badnumber"},
        {u"&#1;", CDATA, u"", k_XMLWFC_LegalCharacter, u"charref"},
        // Around the ASCII range that needs no closer look.
        {u"a'b\"c~\x007F!", CDATA, u"a'b\"c~\x007F!", 0, u""},
        {u"caf\x00E9 \x3000x", CDATA, u"caf\x00E9 \x3000x", 0, u""},
        {u"x\ry", CDATA, u"x y", 0, u""},
        {u"x\r\ny", CDATA, u"x y", 0, u""},
        {u"tail\t", CDATA, u"tail ", 0, u""},
        {u"tail&amp;", CDATA, u"tail&", 0, u""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(QoString(row.value).ToUTF8String());
        const QoDTDOutcome outcome = Normalized(row.value, row.type);
        EXPECT_EQ(outcome.kind, row.kind);
        EXPECT_EQ(outcome.clause, row.clause);
        // A raise leaves no normalised value to compare, so failing rows are judged by kind and
        // clause.
        if (row.kind == 0)
        {
            EXPECT_EQ(outcome.text, row.expected);
        }
    }
}

TEST_F(ValidatorFixture, NamesAreCheckedWithAndWithoutNamespaces)
{
    struct Row
    {
        const char16_t* name;
        bool namespaces;
        int32_t kind;
        const char16_t* clause;
    };
    // Without namespaces a colon is an ordinary name character, even in first place. With them a
    // name has at most one colon with a valid part on either side: a:b:c, :a and a: fail as QName,
    // while 1a has no colon problem and fails as NCName. The empty name is refused as Name in both
    // modes, before the namespace rules come in.
    const Row rows[] = {
        {u"a", false, 0, u""},
        {u"a:b:c", false, 0, u""},
        {u":a", false, 0, u""},
        {u"1a", false, k_XMLWFC_XMLProduction, u"Name"},
        {u"", false, k_XMLWFC_XMLProduction, u"Name"},
        {u"", true, k_XMLWFC_XMLProduction, u"Name"},
        {u"a:b", true, 0, u""},
        {u"a:b:c", true, k_XMLNC_NSProduction, u"QName"},
        {u":a", true, k_XMLNC_NSProduction, u"QName"},
        {u"a:", true, k_XMLNC_NSProduction, u"QName"},
        {u"1a", true, k_XMLNC_NSProduction, u"NCName"},
        {u"\x00E9t\x00E9", true, 0, u""},
        // A name checked before, then a longer and a shorter one beginning alike.
        {u"a", true, 0, u""},
        {u"a:b:c", true, k_XMLNC_NSProduction, u"QName"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(QoString(row.name).ToUTF8String());
        // Set for each row, as the validator keeps its flags from the row before.
        validator.SetFlags(row.namespaces ? uint32_t(QoXMLVal_XMLValidator_1_0::FlagNamespaces) : 0u);
        const QoDTDOutcome outcome = QoDTDRun(
            [&]
            {
                // A length of -1 means that the name runs up to its terminating zero.
                validator.CheckName(row.name, -1);
                return std::u16string();
            });
        EXPECT_EQ(outcome.kind, row.kind);
        EXPECT_EQ(outcome.clause, row.clause);
    }
}

TEST_F(ValidatorFixture, ANameIsCheckedAgainWhenItsPlaceHoldsAnotherText)
{
    // Names that passed are remembered by place: a text changed in place must be read again.
    struct Row
    {
        const char16_t* text;
        long long length;
        int32_t kind;
    };
    // The third row is the main case: 1b stands at the address, and has the length, at which ab
    // has just passed twice, and must still fail. Explicit lengths cut the text short, so ab1 with
    // length 2 is read as ab and does not reach the digit.
    const Row rows[] = {
        {u"ab", -1, 0},
        {u"ab", -1, 0},
        {u"1b", -1, k_XMLNC_NSProduction},
        {u"ab", -1, 0},
        {u"a", -1, 0},
        {u"ab1", 2, 0},
        {u"ab", 1, 0},
        {u"a:", -1, k_XMLNC_NSProduction},
        {u"ab", -1, 0},
        {u"ab-", -1, 0},
        {u"ab", 2, 0},
        {u"", -1, k_XMLWFC_XMLProduction},
    };
    // Every row writes into this one buffer, so the address stays the same while the text changes.
    // It has room for 8 units; the longest text, a:b:c, takes 6 with its terminator.
    char16_t place[8] = {};
    validator.SetFlags(QoXMLVal_XMLValidator_1_0::FlagNamespaces);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(QoString(row.text).ToUTF8String());
        // The added unit copies the terminator too. Without it a shorter text would run on into
        // the rest of the longer one before it, as a after ab would.
        std::char_traits<char16_t>::copy(place, row.text, std::char_traits<char16_t>::length(row.text) + 1);
        const QoDTDOutcome outcome = QoDTDRun([&] { validator.CheckName(place, row.length); });
        EXPECT_EQ(outcome.kind, row.kind);
    }
    // Without namespaces the same text is another question.
    std::char_traits<char16_t>::copy(place, u"a:b:c", 6);
    EXPECT_NE(QoDTDRun([&] { validator.CheckName(place, -1); }).kind, 0);
    // Just the flags change between the two calls; address, length and text stay. The verdict
    // therefore has to depend on the mode as well as on the text.
    validator.SetFlags(0);
    EXPECT_EQ(QoDTDRun([&] { validator.CheckName(place, -1); }).kind, 0);
}

TEST_F(ValidatorFixture, RepeatedAttributesAreFoundInShortAndLongLists)
{
    // An element with count attributes a0 .. a(count-1); attribute "repeat" is renamed to "a<of>".
    const auto run = [&](int count, int repeat, int of)
    {
        std::u16string text = u"<e";
        for (int i = 0; i < count; ++i)
        {
            const std::u16string number = QoString::FromUTF8(std::to_string(i)).c_str();
            text += u" a" + number + u"='" + number + u"'";
        }
        text += u"/>";
        NodeHolder doc = QoDTDParseDocument(text);
        if (repeat >= 0)
        {
            const std::u16string name =
                u"a" + std::u16string(QoString::FromUTF8(std::to_string(repeat)).c_str());
            const std::u16string other =
                u"a" + std::u16string(QoString::FromUTF8(std::to_string(of)).c_str());
            // Names are still distinct at this point, so the look-up by name can hit just the one
            // attribute that is meant.
            doc->GetFirstChildElement()->FindAttribute(name.c_str())->SetName(other.c_str());
        }
        return QoDTDRun([&] { validator.ValidateNode(doc.get(), QoXMLVal_XMLValidator_1_0::FlagInstance); });
    };
    struct Row
    {
        int count;
        int repeat;
        int of;
        bool repeated;
    };
    // The lists run from 1 to 40 attributes, with the equal names side by side (a15 named a14 of
    // 16), at the two ends (a16 named a0 of 17) and in the middle (a20 named a19 of 40). A search
    // that compares neighbours alone, or stops early, would miss one of them.
    const Row rows[] = {
        {1, -1, 0, false}, {3, -1, 0, false},  {3, 2, 0, true},   {3, 1, 0, true},    {16, 15, 14, true},
        {17, 16, 0, true}, {40, -1, 0, false}, {40, 39, 3, true}, {40, 20, 19, true}, {40, 5, 1, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message()
                     << row.count << " attributes, a" << row.repeat << " named a" << row.of);
        const QoDTDOutcome outcome = run(row.count, row.repeat, row.of);
        EXPECT_EQ(outcome.kind, row.repeated ? k_XMLWFC_UniqueAttSpec : 0);
        if (row.repeated)
        {
            // The record carries the name that occurs twice: for 40 attributes with a39 renamed to
            // a3 the value is a3.
            EXPECT_EQ(outcome.value,
                      u"a" + std::u16string(QoString::FromUTF8(std::to_string(row.of)).c_str()));
        }
    }
}

TEST_F(ValidatorFixture, CharacterDataEndsNoCDATASectionAndResolvesItsReferences)
{
    struct Row
    {
        const char16_t* text;
        int32_t kind;
        const char16_t* clause;
    };
    // The three characters ]]> have to stand together to be refused: ]] at the end, or ]] ]> with
    // a space between, is plain text. In ]]]> the forbidden run begins at the second bracket, so a
    // search that starts over after a mismatch without stepping back would miss it.
    const Row rows[] = {
        {u"plain text", 0, u""},
        {u"a]]b ]] ]>", 0, u""},
        {u"ends ]]", 0, u""},
        {u"a]]>b", k_XMLWFC_XMLProduction, u"CharData"},
        {u"x &amp; ]]]>", k_XMLWFC_XMLProduction, u"CharData"},
        {u"&e; and &#65;", 0, u""},
        {u"&#1;", k_XMLWFC_LegalCharacter, u"charref"},
        // The document has external markup: an undeclared entity is no well-formedness error.
        {u"a &undeclared; b", 0, u""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(QoString(row.text).ToUTF8String());
        NodeHolder doc = QoDTDParseDocument(u"<e>t</e>");
        // The element holds its only text itself.
        QoXMLData* element = doc->GetFirstChildElement();
        ASSERT_NE(element, nullptr);
        // Set after the scan, so the text reaches the validator with its references unexpanded and
        // without the scanner having judged it.
        element->SetText(row.text);
        const QoDTDOutcome outcome =
            QoDTDRun([&] { validator.ValidateNode(doc.get(), QoXMLVal_XMLValidator_1_0::FlagInstance); });
        EXPECT_EQ(outcome.kind, row.kind);
        if (row.kind != 0 && row.clause[0] != 0)
        {
            EXPECT_EQ(outcome.clause, row.clause);
        }
    }
}

TEST_F(ValidatorFixture, NameResolutionExpandsParameterEntities)
{
    QoSymbol entity;
    // The value has spaces around the name, and ResolveName has to return book without them.
    CreatePEDecl(entity, QoSymbol(u"n"), nullptr, &validator, QoSymbol(u" book "));
    validator.EnsureDeclarationSpaces().SetInsertAtPath(entity, u"/PEDecl", nullptr);
    // Parameter-entity references are a matter of the DTD; in content a percent sign is an
    // ordinary character.
    validator.SetMode(QoXMLVal_XMLValidator_1_0::ModeDTD);
    QoSymbol out;
    EXPECT_TRUE(validator.ResolveName(out, u"chapter", -1).EqualsText(u"chapter"));
    EXPECT_TRUE(validator.ResolveName(out, u"%n;", -1).EqualsText(u"book"));
}

TEST(XMLValidatorLineEnds, CarriageReturnsBecomeLineFeeds)
{
    // A pair of carriage return and line feed counts as one line end. In the third row the first
    // return stands alone, the second joins the line feed after it and the last line feed stands
    // alone: four units become three.
    const std::pair<const char16_t*, const char16_t*> rows[] = {
        {u"a\r\nb", u"a\nb"}, {u"a\rb", u"a\nb"}, {u"\r\r\n\n", u"\n\n\n"}, {u"none", u"none"}};
    for (const auto& [text, expected] : rows)
    {
        QoSymbol out;
        QoXMLVal_XMLValidator_1_0::NormalizeLineEnds(out, text, -1);
        EXPECT_TRUE(out.EqualsText(expected));
    }
    // Empty text gives a null symbol, even though the one passed in already holds a value.
    QoSymbol out(u"x");
    EXPECT_TRUE(QoXMLVal_XMLValidator_1_0::NormalizeLineEnds(out, u"", -1).IsNull());
}

TEST_F(ValidatorFixture, IllegalCharactersAreFoundInNamesAndTexts)
{
    NodeHolder doc = QoDTDParseDocument(u"<a b='v'>text<!--c--></a>");
    QoXMLData* element = doc->GetFirstChildElement();
    ASSERT_NE(element, nullptr);
    struct Row
    {
        const char16_t* text;
        uint64_t code;
    };
    // A code of 0 means that the text is legal. A surrogate is accepted only as a high and low
    // pair, so a lone one is reported by its own unit, as D800 is when a space follows it. D7FF,
    // E000 and FFFD sit on the edges of the legal ranges, with FFFE just beyond. The long row puts
    // the fault far from the start, and the last row ends exactly on a complete pair.
    const Row rows[] = {
        {u"fine \xD83D\xDE00", 0},
        {u"a\xFFFE", 0xFFFE},
        {u"lone \xD800 x", 0xD800},
        {u"lone \xDC00", 0xDC00},
        {u"\x0001", 1},
        {u"\t\n\r ok", 0},
        {u"\x001F", 0x1F},
        {u"\xD7FF\xE000\xFFFD", 0},
        {u"a long run of plain text before the fault \x0008", 8},
        {u"pair at the end \xDBFF\xDFFF", 0},
    };
    for (const Row& row : rows)
    {
        // The text is replaced in the finished tree, so the illegal character does not have to get
        // past the scanner.
        element->FindAttribute(u"b")->SetText(row.text);
        const QoDTDOutcome outcome = QoDTDRun(
            [&]
            {
                // Calls the character check directly on the document node, without the rest of the
                // validation walk.
                validator.CheckCharacters(doc.get());
                return std::u16string();
            });
        EXPECT_EQ(outcome.kind, row.code == 0 ? 0 : k_XMLWFC_LegalCharacter);
        EXPECT_EQ(outcome.number, row.code);
    }
}

// The walk checks the characters of the whole tree once, before it goes over the nodes: a fault in
// any node of the document's own tree is still found, whatever kind of node holds it.
TEST_F(ValidatorFixture, TheDocumentWalkFindsIllegalCharactersInEveryNode)
{
    struct Row
    {
        const char16_t* where;
        uint64_t code; // 0: the text is clean
    };
    const Row rows[] = {
        {u"element text", 0x01},      {u"text node", 0x1F},
        {u"inner comment", 0xFFFE},   {u"outer comment", 0x08},
        {u"attribute value", 0xDC00}, {u"white space", 0x0B},
        {u"element text", 0},         {u"text node", 0},
        {u"white space", 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(QoString(row.where).ToUTF8String());
        // The tree offers each kind of place once: e holds its only text itself, while the text in
        // f is a node of its own because a comment and an element stand beside it. One comment
        // lies outside the root and one inside.
        NodeHolder doc = QoDTDParseDocument(u"<!--c--><r a='v'><e>t</e> <f>text<!--c2--><g/></f></r>");
        QoXMLData* root = doc->GetFirstChildElement();
        ASSERT_NE(root, nullptr);
        // White space after the document element, as a tree may hold it.
        QoXMLData* space = QoXMLDataInitializer::Instance().CreateText(doc->GetStore());
        ASSERT_NE(space, nullptr);
        space->SetText(u"\n");
        doc->AppendChild(space, nullptr);
        QoXMLData* f = QoDTDFindNode(root, QoXMLDataKind::Element, u"f");
        ASSERT_NE(f, nullptr);
        const std::u16string view(row.where);
        QoXMLData* target = nullptr;
        if (view == u"element text")
            target = QoDTDFindNode(root, QoXMLDataKind::Element, u"e");
        else if (view == u"text node")
            target = QoDTDFindNode(f, QoXMLDataKind::Text);
        else if (view == u"inner comment")
            target = QoDTDFindNode(f, QoXMLDataKind::Comment);
        else if (view == u"outer comment")
            target = QoDTDFindNode(doc.get(), QoXMLDataKind::Comment);
        else if (view == u"attribute value")
            target = root->FindAttribute(u"a");
        else
            target = space;
        ASSERT_NE(target, nullptr);
        std::u16string text = u"ok ";
        if (row.code != 0)
            text.push_back(static_cast<char16_t>(row.code));
        // This node stands beside the document element, where other text than white space would be
        // a fault of its own. The text is therefore the character alone or a plain line feed,
        // without the "ok " prefix of the other rows.
        if (view == u"white space")
            text = row.code != 0 ? std::u16string(1, static_cast<char16_t>(row.code)) : u"\n";
        target->SetText(text.c_str());
        const QoDTDOutcome outcome =
            QoDTDRun([&] { validator.ValidateNode(doc.get(), QoXMLVal_XMLValidator_1_0::FlagInstance); });
        EXPECT_EQ(outcome.kind, row.code == 0 ? 0 : k_XMLWFC_LegalCharacter);
        EXPECT_EQ(outcome.number, row.code);
    }
}

// A document straight from the scanner is not checked for illegal characters a second time; one
// change of any kind to its tree brings the check back, so that what the change brought in is found.
// Each edit runs on a fresh document with the mark set just before it, so that it alone must take the
// mark away. A name edit that the walk missed would fail later as a malformed name, a comment's text
// not at all.
TEST_F(ValidatorFixture, AScannedDocumentIsCheckedAgainAfterAnyChangeToItsTree)
{
    const std::u16string source = u"<!--c--><r a='v'><e>t</e> <f>text<!--c2--><g/></f></r>";
    // The hexadecimal escape stands last because it would take in any hexadecimal digits that
    // followed it.
    const std::u16string bad = u"ok \x01";
    struct Row
    {
        const char16_t* edit;
        bool fault; // the edit brings in U+0001
    };
    const Row rows[] = {
        {u"none", false},
        {u"element text", true},
        {u"text node", true},
        {u"comment", true},
        {u"document comment", true},
        {u"attribute value", true},
        {u"element name", true},
        {u"attribute name", true},
        {u"inserted comment", true},
        {u"moved in", true},
        {u"swapped in", true},
        {u"erased child", false},
        {u"all children gone", false},
    };
    for (const Row& row : rows)
    {
        const std::u16string edit(row.edit);
        SCOPED_TRACE(QoString(row.edit).ToUTF8String());
        QoXMLScannerDriver driver(false);
        NodeHolder doc(driver.ParseStringToEntityDocument(source.c_str(), QoXMLScannerDriver::ModeDocument,
                                                          false, nullptr, false));
        ASSERT_NE(doc, nullptr);
        QoXMLDataStore* store = doc->GetStore();
        ASSERT_NE(store, nullptr);
        // The scan itself sets the mark; the test does not have to ask for it.
        EXPECT_TRUE(store->IsScannerChecked(doc.get()));
        QoXMLData* root = doc->GetFirstChildElement();
        ASSERT_NE(root, nullptr);
        QoXMLData* f = QoDTDFindNode(root, QoXMLDataKind::Element, u"f");
        QoXMLData* g = QoDTDFindNode(root, QoXMLDataKind::Element, u"g");
        ASSERT_NE(f, nullptr);
        ASSERT_NE(g, nullptr);
        // Nodes from a tree of its own, prepared before the mark is set again.
        NodeHolder other = QoDTDParseDocument(u"<o>x<!--y--></o>");
        QoXMLData* otherRoot = other->GetFirstChildElement();
        ASSERT_NE(otherRoot, nullptr);
        QoDTDFindNode(otherRoot, QoXMLDataKind::Text)->SetText(bad.c_str());
        QoDTDFindNode(otherRoot, QoXMLDataKind::Comment)->SetText(bad.c_str());
        // Has no parent and so no owner yet. Just the "inserted comment" row hands it to a tree;
        // the other rows leave it to be deleted by hand further down.
        QoXMLData* comment = QoXMLDataInitializer::Instance().CreateComment(other->GetStore());
        ASSERT_NE(comment, nullptr);
        comment->SetText(bad.c_str());
        // Comes after the last preparation and right before the edit. Set any earlier, a mark
        // taken away by something other than the edit would go unnoticed.
        store->MarkScannerChecked(doc.get());

        // The branches cover different ways of changing a tree: text, names, insertion, moving,
        // swapping and removal. "none" matches no branch and is the control case. "swapped in"
        // gives g the two children with the bad text, and "all children gone" clears g, which has
        // no children: even that has to take the mark away.
        if (edit == u"element text")
            QoDTDFindNode(root, QoXMLDataKind::Element, u"e")->SetText(bad.c_str());
        else if (edit == u"text node")
            QoDTDFindNode(f, QoXMLDataKind::Text)->SetText(bad.c_str());
        else if (edit == u"comment")
            QoDTDFindNode(f, QoXMLDataKind::Comment)->SetText(bad.c_str());
        else if (edit == u"document comment")
            QoDTDFindNode(doc.get(), QoXMLDataKind::Comment)->SetText(bad.c_str());
        else if (edit == u"attribute value")
            root->FindAttribute(u"a")->SetText(bad.c_str());
        else if (edit == u"element name")
            g->SetName(u"g\x01");
        else if (edit == u"attribute name")
            root->FindAttribute(u"a")->SetName(u"a\x01");
        else if (edit == u"inserted comment")
            f->AppendChild(comment, nullptr);
        else if (edit == u"moved in")
            f->MoveChildFrom(f->EndChildren(), otherRoot, otherRoot->BeginChildren(), nullptr, false);
        else if (edit == u"swapped in")
            QoXMLData::SwapChildLists(g, otherRoot);
        else if (edit == u"erased child")
            f->EraseChild(f->BeginChildren(), nullptr);
        else if (edit == u"all children gone")
            g->DeleteAllChildren();
        // After an insertion the tree owns the comment and deletes it with itself; deleting it
        // here as well would free it twice.
        if (comment->GetParent() == nullptr)
            comment->DeleteSelf();

        // Each edit has to remove the mark, including the two that bring in no fault: the store
        // records that something changed, not whether the change did harm.
        EXPECT_EQ(store->IsScannerChecked(doc.get()), edit == u"none");
        const QoDTDOutcome outcome =
            QoDTDRun([&] { validator.ValidateNode(doc.get(), QoXMLVal_XMLValidator_1_0::FlagInstance); });
        EXPECT_EQ(outcome.kind, row.fault ? k_XMLWFC_LegalCharacter : 0);
        EXPECT_EQ(outcome.number, row.fault ? 1u : 0u);
    }
}

// The names of a scanned tree are the scanner's Names, read with its own tables (those of the fifth
// edition here), not ours, and with no namespace rules: the walk must find in them what it finds in
// the same tree once the mark is gone, with and without namespaces.
TEST_F(ValidatorFixture, AScannedDocumentsNamesGetTheSameVerdictsAsAnEditedOnes)
{
    using V = QoXMLVal_XMLValidator_1_0;
    struct Row
    {
        const char16_t* source;
        int32_t plain;      // the record's kind without namespaces
        int32_t namespaces; // and with them
    };
    const int32_t name = k_XMLWFC_XMLProduction;
    const int32_t qname = k_XMLNC_NSProduction;
    // Without namespaces a:1e is one Name, since colons and digits are allowed after the first
    // character. With them the part after the colon has to be a name by itself and cannot start
    // with a digit. A letter missing from our tables fails in both modes, but as an NSProduction
    // error once namespaces are on, even when the name has no prefix.
    const Row rows[] = {
        {u"<r xmlns:a='u'><a:e a:b='v' c='w'/></r>", 0, 0},
        {u"<r><_e-1.x/></r>", 0, 0},
        // Colons the namespace rules refuse, in element and attribute names.
        {u"<r xmlns:a='u'><a:1e/></r>", 0, qname},
        {u"<r xmlns:a='u'><a:-e/></r>", 0, qname},
        {u"<r xmlns:a='u'><a:.e/></r>", 0, qname},
        {u"<r xmlns:a='u'><a:b:c/></r>", 0, qname},
        {u"<r><:e/></r>", 0, qname},
        {u"<r xmlns:a='u'><a:/></r>", 0, qname},
        {u"<r xmlns:a='u'><e a:1b='v'/></r>", 0, qname},
        {u"<r><e :b='v'/></r>", 0, qname},
        {u"<r xmlns:a='u'><e a::b='v'/></r>", 0, qname},
        // Letters of both editions, and ones the scanner takes that our tables do not.
        {u"<r xmlns:a='u'><a:\u00E9l\u00E8ve/></r>", 0, 0},
        {u"<r><\u3400/></r>", name, qname},
        {u"<r><e \u3400='v'/></r>", name, qname},
        {u"<r xmlns:a='u'><a:\u3400/></r>", name, qname},
        {u"<r><e\u00B7\u0300/></r>", 0, 0},
        {u"<r><e\u2070/></r>", name, qname},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(QoString(row.source).ToUTF8String());
        for (const bool namespaces : {false, true})
        {
            const uint32_t flags = V::FlagInstance | (namespaces ? uint32_t(V::FlagNamespaces) : 0u);
            // Index 0 is the run on the marked tree, index 1 the run after the mark was dropped.
            QoDTDOutcome outcomes[2];
            for (const bool scanned : {true, false})
            {
                // Each run parses its own tree, so nothing learnt about the names in one run can
                // serve the other.
                QoXMLScannerDriver driver(false);
                NodeHolder doc(driver.ParseStringToEntityDocument(
                    row.source, QoXMLScannerDriver::ModeDocument, false, nullptr, false));
                ASSERT_NE(doc, nullptr);
                if (!scanned)
                    doc->GetStore()->ForgetScannerCheck();
                // Makes sure that the two runs really start from different states; if both were
                // marked, comparing them would prove nothing.
                ASSERT_EQ(doc->GetStore()->IsScannerChecked(doc.get()), scanned);
                outcomes[scanned ? 0 : 1] = QoDTDRun([&] { validator.ValidateNode(doc.get(), flags); });
            }
            EXPECT_EQ(outcomes[0].kind, namespaces ? row.namespaces : row.plain) << namespaces;
            // Equal kinds are not enough: clause and value are compared too, so a shorter path
            // through a marked tree has to raise the same record, not merely some record.
            EXPECT_EQ(outcomes[0].kind, outcomes[1].kind) << namespaces;
            EXPECT_EQ(outcomes[0].clause, outcomes[1].clause) << namespaces;
            EXPECT_EQ(outcomes[0].value, outcomes[1].value) << namespaces;
        }
    }
}

// What the walk learnt about a scanned tree's names holds for that mark and that mode only: the same
// tree validated with namespaces after a run without, and a tree set back to the scanner's mark after
// a change, are judged afresh.
TEST_F(ValidatorFixture, WhatAScannedTreesNamesPassedHoldsOnlyForItsMarkAndMode)
{
    using V = QoXMLVal_XMLValidator_1_0;
    QoXMLScannerDriver driver(false);
    const auto parse = [&](const char16_t* text)
    {
        return NodeHolder(driver.ParseStringToEntityDocument(text, QoXMLScannerDriver::ModeDocument, false,
                                                             nullptr, false));
    };
    const auto run = [&](QoXMLData* doc, uint32_t flags)
    { return QoDTDRun([&] { validator.ValidateNode(doc, flags); }).kind; };

    // The prefixed name is a valid Name but no QName, so the same tree has to pass, fail and pass
    // again as the flag changes. Neither the pass nor the failure may stick to the tree.
    NodeHolder colons = parse(u"<r xmlns:a='u'><a:1e/></r>");
    ASSERT_NE(colons, nullptr);
    EXPECT_EQ(run(colons.get(), V::FlagInstance), 0);
    EXPECT_EQ(run(colons.get(), V::FlagInstance | V::FlagNamespaces), k_XMLNC_NSProduction);
    EXPECT_EQ(run(colons.get(), V::FlagInstance), 0);

    NodeHolder edited = parse(u"<r xmlns:a='u'><a:e/><e/></r>");
    ASSERT_NE(edited, nullptr);
    // This pass comes first on purpose: the walk has now accepted the names of this tree with
    // namespaces on, and that verdict must not outlive the change below.
    EXPECT_EQ(run(edited.get(), V::FlagInstance | V::FlagNamespaces), 0);
    QoXMLData* e = QoDTDFindNode(edited->GetFirstChildElement(), QoXMLDataKind::Element, u"e");
    ASSERT_NE(e, nullptr);
    e->SetName(u"a:1e");
    EXPECT_FALSE(edited->GetStore()->IsScannerChecked(edited.get()));
    // The scanner did not see the new name; the mark is put back by hand. Without it the walk
    // would treat the tree as changed, and the case of a second mark on the same tree would not be
    // reached.
    edited->GetStore()->MarkScannerChecked(edited.get());
    EXPECT_EQ(run(edited.get(), V::FlagInstance), 0);
    EXPECT_EQ(run(edited.get(), V::FlagInstance | V::FlagNamespaces), k_XMLNC_NSProduction);
}

// The walk may trust a scanned tree only because the scanner takes no document with a character
// that the check would refuse, wherever the character stands.
TEST(ScannerCheckedMark, TheScannerRefusesEveryCharacterTheCheckRefuses)
{
    // The @ is the slot for the character under test. Each text needs one, because the result of
    // find is used as an index unchecked.
    const char16_t* const places[] = {
        u"<r>t@</r>",
        u"<r a='v@'/>",
        u"<r a=\"v@\"/>",
        u"<r><!--c@--></r>",
        u"<!--c@--><r/>",
        u"<r><?p d@?></r>",
        u"<r><![CDATA[d@]]></r>",
        u"<r/> @",
        u"<!DOCTYPE r [<!ENTITY e 'v@'>]><r/>",
        u"<!DOCTYPE r [<!--c@-->]><r/>",
        u"<!DOCTYPE r SYSTEM 'u@'><r/>",
        u"<!DOCTYPE r [<!ATTLIST r a CDATA 'd@'>]><r/>",
    };
    // Control characters, the two noncharacters at the end of the plane and lone halves of a
    // surrogate pair. Tab, line feed and carriage return are left out, as they are legal.
    const char16_t faults[] = {0x01, 0x08, 0x0B, 0x1F, 0xFFFE, 0xFFFF, 0xD800, 0xDC00};
    QoXMLScannerDriver driver(false);
    for (const char16_t* place : places)
    {
        // The same text with a space in the slot must be accepted. Otherwise a place that the
        // scanner refuses for another reason would pass the test for every fault.
        const std::u16string clean = [&]
        {
            std::u16string text(place);
            text[text.find(u'@')] = u' ';
            return text;
        }();
        NodeHolder accepted(driver.ParseStringToEntityDocument(
            clean.c_str(), QoXMLScannerDriver::ModeDocument, false, nullptr, false));
        EXPECT_NE(accepted, nullptr) << QoString(clean.c_str()).ToUTF8String();
        for (const char16_t fault : faults)
        {
            std::u16string text(place);
            text[text.find(u'@')] = fault;
            // Names the pattern and the number of the character, since the faulty text may hold a
            // lone surrogate that does not print.
            SCOPED_TRACE(QoString(place).ToUTF8String() + " with " + std::to_string(fault));
            NodeHolder refused(driver.ParseStringToEntityDocument(
                text.c_str(), QoXMLScannerDriver::ModeDocument, false, nullptr, false));
            EXPECT_EQ(refused, nullptr);
        }
    }
}

// The mark names one document of its store: another document of the same store is not covered, and
// the mark goes with the document it names.
TEST(ScannerCheckedMark, NamesOneDocumentAndGoesWithIt)
{
    // The test keeps a reference of its own, so the store can still be asked after the first
    // document is gone.
    QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());
    QoXMLScannerDriver driver(false);
    NodeHolder first(driver.ParseStringToEntityDocument(u"<a/>", QoXMLScannerDriver::ModeDocument, false,
                                                        store.GetPointer(), false));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(store->IsScannerChecked(first.get()));
    NodeHolder copy(first->Clone(true));
    EXPECT_FALSE(store->IsScannerChecked(copy.get()));
    // After the reset this is just an address to ask about and must not be read through. A mark
    // left behind could pass for that of a later document placed at the same address.
    const QoXMLData* gone = first.get();
    first.reset();
    EXPECT_FALSE(store->IsScannerChecked(gone));
}

TEST_F(ValidatorFixture, ProcessingInstructionTargets)
{
    struct Row
    {
        const char16_t* document;
        bool warned;
        std::u16string value;
    };
    // A target with xml somewhere in it, in upper or lower case, draws a warning and not an error;
    // xml-stylesheet is exempt. The warning's value is the target in capitals, so my-Xml-tool is
    // reported as MY-XML-TOOL.
    const Row rows[] = {
        {u"<?xml-stylesheet href='a'?><a/>", false, u""},
        {u"<?my-Xml-tool x?><a/>", true, u"MY-XML-TOOL"},
        {u"<?xMLfoo?><a/>", true, u"XMLFOO"},
        {u"<?tool?><a/>", false, u""},
    };
    for (const Row& row : rows)
    {
        NodeHolder doc = QoDTDParseDocument(row.document);
        QoXMLData* pi = doc->BeginChildren()->node;
        ASSERT_EQ(pi->GetKind(), QoXMLDataKind::PI);
        // The facade is shared by the rows, so the warning of the row before has to be cleared, or
        // the null check below would see it.
        facade.GetWarningList() = QoSymbol();
        validator.Validate_PI(pi);
        const QoSymbol& list = facade.GetWarningList();
        // Fatal, because the first element of the list is read right after it.
        ASSERT_EQ(list.IsNull(), !row.warned);
        if (!row.warned)
            continue;
        const QoSymbol& warning = list.VectorGetAt(0);
        // Has to hold before the cast below, which does no check of its own.
        ASSERT_TRUE(warning.IsClass(QoXMLValidatorWarningImpl::GetWarningClass()));
        const auto* impl = static_cast<const QoXMLValidatorWarningImpl*>(warning.GetPointer());
        EXPECT_TRUE(impl->text.EqualsText(u"violation of XML-Production"));
        EXPECT_EQ(TextOfSymbol(impl->value), row.value);
        EXPECT_EQ(impl->node, pi);
    }
    // A colon in a target is a namespace error and is raised, where the xml rule above just adds a
    // warning.
    validator.SetFlags(QoXMLVal_XMLValidator_1_0::FlagNamespaces);
    NodeHolder doc = QoDTDParseDocument(u"<?a:b?><a/>");
    const QoDTDOutcome outcome = QoDTDRun(
        [&]
        {
            validator.Validate_PI(doc->BeginChildren()->node);
            return std::u16string();
        });
    EXPECT_EQ(outcome.kind, k_XMLNC_NoColonInName);
    EXPECT_EQ(outcome.clause, u"PI");
}

TEST_F(ValidatorFixture, NamespaceDeclarationConstraints)
{
    struct Row
    {
        const char16_t* attributes;
        int32_t kind;
        const char16_t* clause;
    };
    // The prefix xml needs no declaration and may be bound to its own namespace only; that
    // namespace in turn may have no other prefix and may not be the default. The prefix xmlns may
    // not be declared, nor may its namespace be given to another prefix. An empty value takes back
    // the default namespace, but is refused for a prefix.
    const Row rows[] = {
        {u"xmlns:p='urn:p' p:a='1'", 0, u""},
        {u"q:a='1'", k_XMLNC_PrefixDeclared, u"attribute"},
        {u"xml:lang='en'", 0, u""},
        {u"xmlns:xmlns='urn:x'", k_XMLNC_LeadingXML, u"xmlns_declared"},
        {u"xmlns:xml='http://www.w3.org/XML/1998/namespace'", 0, u""},
        {u"xmlns:xml='urn:other'", k_XMLNC_LeadingXML, u"xml_wrong_namespace"},
        {u"xmlns:p='http://www.w3.org/XML/1998/namespace'", k_XMLNC_LeadingXML, u"xml_wrong_prefix"},
        {u"xmlns='http://www.w3.org/XML/1998/namespace'", k_XMLNC_LeadingXML, u"xml_wrong_prefix"},
        {u"xmlns:p='http://www.w3.org/2000/xmlns/'", k_XMLNC_LeadingXML, u"xmlns_wrong_prefix"},
        {u"xmlns:p=''", k_XMLNC_NoEmptyURI, u""},
        {u"xmlns=''", 0, u""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(QoString(row.attributes).ToUTF8String());
        NodeHolder doc = QoDTDParseDocument(u"<a " + std::u16string(row.attributes) + u"/>");
        QoXMLData* element = doc->GetFirstChildElement();
        ASSERT_NE(element, nullptr);
        QoDTDOutcome first;
        // Attributes stand in the same child list as the content, so other nodes are skipped
        // before the cast.
        for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
        {
            if (!pos->node->IsAttribute())
                continue;
            const QoDTDOutcome outcome = QoDTDRun(
                [&]
                {
                    validator.CheckNamespaceAttribute(static_cast<QoXMLDataAttr*>(pos->node));
                    return std::u16string();
                });
            // Keeps the first failure: a later attribute that passes cannot overwrite it, and a
            // row with kind 0 needs each of its attributes to pass.
            if (first.kind == 0)
                first = outcome;
        }
        EXPECT_EQ(first.kind, row.kind);
        EXPECT_EQ(first.clause, row.clause);
    }
}

// The standalone and internal-markup rules of the entity look-up.
TEST(XMLValidatorFindEntity, StandaloneAndInternalMarkupRules)
{
    constexpr uint32_t VC = QoXMLVal_XMLValidator_1_0::FlagValidity;
    constexpr uint32_t NoSA = QoXMLVal_XMLValidator_1_0::FlagNoStandaloneCheck;
    struct Row
    {
        const char16_t* reference;
        uint32_t flags;
        bool onlyInternal;
        bool standalone;
        bool requireParsed;
        int32_t kind;
        const char16_t* clause;
    };
    // The validity flag decides which kind is raised for the same situation: an undeclared entity
    // is a validity error with it and a well-formedness error without it when just internal markup
    // counts. Without the flag, an undeclared general entity passes if there is external markup
    // and the document is not standalone, since its declaration may be out there; a parameter
    // entity stops the DTD instead. An unparsed entity is refused only where a parsed one is
    // required.
    const Row rows[] = {
        // undeclared
        {u"&none;", VC, true, false, false, k_XMLVC_EntityDeclared, u""},
        {u"&none;", 0, true, false, false, k_XMLWFC_EntityDeclared, u"intmarkup_declared"},
        {u"&none;", 0, false, true, false, k_XMLWFC_EntityDeclared, u"declared_standalone"},
        {u"%none;", 0, false, false, false, k_XMLWFC_EntityDeclared, u"StopDTD"},
        {u"&none;", 0, false, false, false, 0, u""},
        // declared in external markup, referred to in content
        {u"&ext;", VC, false, true, false, k_XMLVC_StandaloneDocumentDeclaration, u"entity_extmarkup"},
        {u"&ext;", 0, false, true, false, k_XMLWFC_EntityDeclared, u"extmarkup_standalone"},
        {u"&ext;", NoSA, false, true, false, 0, u""},
        {u"&ext;", 0, true, false, false, k_XMLWFC_EntityDeclared, u"extmarkup"},
        {u"&ext;", 0, false, false, false, 0, u""},
        {u"&int;", VC, true, true, false, 0, u""},
        // predefined and unparsed
        {u"&amp;", VC, true, true, true, 0, u""},
        {u"&pic;", 0, false, false, true, k_XMLWFC_ParsedEntity, u""},
        {u"&pic;", 0, false, false, false, 0, u""},
        {u"pic", 0, false, false, false, 0, u""},
    };
    // Entities whose node hangs below this document count as declared in external markup. It
    // outlives the rows, while each row adds its own nodes to it.
    NodeHolder dtd(QoXMLData::CreateNodeOfKind(QoXMLDataKind::DTDDocument, nullptr));
    for (const Row& row : rows)
    {
        SCOPED_TRACE(QoString(row.reference).ToUTF8String());
        // Built anew for each row, so declarations and flags of one row cannot reach the next.
        QoXMLValidator facade(nullptr, 52);
        QoSymbol documentEntity;
        QoXMLVal_entity::Create(documentEntity, nullptr, QoSymbol(u"file:///doc.xml"));
        QoXMLVal_XMLValidator_1_0 validator(&facade, documentEntity);
        QoSymbol xmlDecl;
        CreateXMLDecl(xmlDecl, nullptr, &validator);
        // The standalone value is written straight into the declaration, which was made without a
        // node. The validator finds it through the document entity that it was constructed with.
        static_cast<QoXMLVal_XMLDeclImpl*>(xmlDecl.GetPointer())->standalone =
            QoSymbol(row.standalone ? u"yes" : u"no");
        QoXMLVal_entity(documentEntity).SetXMLDeclaration(xmlDecl);
        validator.SetMode(QoXMLVal_XMLValidator_1_0::ModeContent);
        validator.SetFlags(row.flags);
        validator.SetOnlyInternalMarkup(row.onlyInternal);
        // declared in the internal subset: no DTD document above it
        QoSymbol internal;
        CreateGEDecl(internal, QoSymbol(u"int"), nullptr, &validator, QoSymbol(u"internal"), false);
        validator.EnsureDeclarationSpaces().SetInsertAtPath(internal, u"/GEDecl", nullptr);
        for (const char16_t* text : {u"SYSTEM 'ext.xml'", u"SYSTEM 'pic.gif' NDATA gif"})
        {
            QoXMLData* node = QoXMLData::CreateNodeOfKind(QoXMLDataKind::DefEntity, nullptr);
            dtd->AppendChild(node);
            node->SetText(text);
            // The opening "SYSTEM '" takes the positions 0 to 7, so position 8 is the first letter
            // of the file name: e for ext.xml, p for pic.gif.
            const char16_t* name = text[8] == u'e' ? u"ext" : u"pic";
            QoSymbol entity;
            CreateGEDecl(entity, QoSymbol(name), node, &validator, QoSymbol(), false);
            // Reads the node's text. It has to run before the look-up, because the NDATA part
            // decides whether the entity counts as parsed.
            ASSERT_TRUE(GetEntityDecl(entity)->InitializeDeclaration());
            validator.EnsureDeclarationSpaces().SetInsertAtPath(entity, u"/GEDecl", nullptr);
        }
        const QoDTDOutcome outcome = QoDTDRun(
            [&]
            {
                const QoSymbol found = validator.FindEntity(row.reference, nullptr, true, row.requireParsed);
                QoSymbol name;
                return TextOfSymbol(found.GetNameText(name));
            });
        EXPECT_EQ(outcome.kind, row.kind);
        EXPECT_EQ(outcome.clause, row.clause);
        // without report nothing is raised
        EXPECT_NO_THROW(validator.FindEntity(row.reference, nullptr, false, row.requireParsed));
        // The tree is shared by the rows, so the two entity nodes are removed before the next row
        // adds its own.
        dtd->DeleteAllChildren();
    }
}

TEST_F(ValidatorFixture, DeclarationSpacesHoldThePredefinedEntities)
{
    QoSymbol spaces;
    QoXMLVal_XMLValidator_1_0::MakeDeclarationSpaces(spaces);
    for (const char16_t* name : {u"/PEDecl", u"/elementdecl", u"/NotationDecl", u"/AttlistDecl",
                                 u"/AttlistDeclNoElement", u"/NDataDecl", u"/GEDecl"})
        EXPECT_FALSE(spaces.SetFindText(name).IsNull()) << QoString(name).ToUTF8String();
    for (const char16_t* name : {u"lt", u"gt", u"amp", u"apos", u"quot"})
    {
        // The predefined entities can be found in a new set of spaces before any declaration is
        // read, and count as internal ones.
        const QoSymbol entity = spaces.SetFindPath(u"/GEDecl", name, nullptr);
        EXPECT_TRUE(IsPredefinedEntity(entity));
        EXPECT_TRUE(IsInternalEntity(entity));
    }
    // the first declaration of a name stays binding
    QoSymbol again;
    CreateGEDecl(again, QoSymbol(u"e"), nullptr, &validator, QoSymbol(u"other"), false);
    // A null result means that the entity was not inserted because the name was taken; the look-up
    // below still finds the value x.
    EXPECT_TRUE(validator.EnsureDeclarationSpaces().SetInsertAtPath(again, u"/GEDecl", nullptr).IsNull());
    EXPECT_TRUE(GetEntityValue(validator.FindEntity(u"&e;", nullptr, false, false)).EqualsText(u"x"));
}

// The lookup by name answers as the set does: its own handles for the five names, nothing for near misses
// in length, case or a trailing zero unit.
TEST(FindPredefinedEntity, AnswersAsTheSetDoes)
{
    const QoSymbol& set = GetPredefinedEntities();
    for (const char16_t* name : {u"lt", u"gt", u"amp", u"apos", u"quot"})
    {
        const QoSymbol& found = FindPredefinedEntity(name);
        EXPECT_TRUE(IsPredefinedEntity(found)) << QoString(name).ToUTF8String();
        // Compares addresses, not texts: both ways have to lead to the one shared object, so a
        // copy with equal content would fail.
        EXPECT_EQ(found.GetPointer(), set.SetFindText(name).GetPointer()) << QoString(name).ToUTF8String();
    }
    for (const char16_t* name : {u"", u"l", u"t", u"ltt", u"LT", u"Amp", u"quo", u"quott", u"amp;", u"nbsp"})
    {
        EXPECT_TRUE(FindPredefinedEntity(name).IsNull()) << QoString(name).ToUTF8String();
        EXPECT_TRUE(set.SetFindText(name).IsNull()) << QoString(name).ToUTF8String();
    }
    // The length is given because the zero would otherwise end the text. With it the name has
    // three units, and a comparison that stops at the zero would wrongly match lt.
    EXPECT_TRUE(FindPredefinedEntity(std::u16string_view(u"lt\0", 3)).IsNull());
}

TEST_F(ValidatorFixture, EntityDeclarationsLoadFromTheirText)
{
    QoSymbol pe;
    CreatePEDecl(pe, QoSymbol(u"pe"), nullptr, &validator, QoSymbol(u"(a|b)"));
    validator.EnsureDeclarationSpaces().SetInsertAtPath(pe, u"/PEDecl", nullptr);
    struct Row
    {
        const char16_t* text;
        bool general;
        int32_t kind;
        const char16_t* clause;
        const char16_t* replacement;
        const char16_t* publicId;
        const char16_t* systemId;
        bool parsed;
    };
    // Character and parameter-entity references in the value are expanded on loading, while
    // general ones stay: %pe;&e;&#65; becomes (a|b)&e;A. An external identifier leaves no
    // replacement text here, just the literals, and NDATA makes the entity unparsed. An empty
    // literal is legal, but a lone quote is not read as a literal and fails as ExternalID.
    const Row rows[] = {
        {u"\"abc\"", true, 0, u"", u"abc", nullptr, nullptr, true},
        {u"'a\"b'", true, 0, u"", u"a\"b", nullptr, nullptr, true},
        {u"\"\"", true, 0, u"", nullptr, nullptr, nullptr, true},
        // a raise inside the entity value leaves the mode as it was
        {u"\"a&#xD800;\"", true, k_XMLWFC_LegalCharacter, u"charref", nullptr, nullptr, nullptr, true},
        {u"\"%pe;&e;&#65;&#x1F600;\"", true, 0, u"", u"(a|b)&e;A\xD83D\xDE00", nullptr, nullptr, true},
        {u"PUBLIC \"p\" \"s.xml\"", true, 0, u"", nullptr, u"p", u"s.xml", true},
        {u"PUBBLIC \"p\" \"s.xml\"", true, 0, u"", nullptr, u"p", u"s.xml", true},
        {u"SYSTEM \"s.xml\"", false, 0, u"", nullptr, nullptr, u"s.xml", true},
        {u"SYSTEM \"pic.gif\" NDATA gif", true, 0, u"", nullptr, nullptr, u"pic.gif", false},
        {u"SYSTEM \"s.xml#frag\"", true, k_XMLWFC_XMLProduction, u"uri_fragment", nullptr, nullptr, nullptr,
         true},
        {u"FOO \"s.xml\"", true, k_XMLWFC_XMLProduction, u"ExternalID", nullptr, nullptr, nullptr, true},
        {u"\"", true, k_XMLWFC_XMLProduction, u"ExternalID", nullptr, nullptr, nullptr, true},
    };
    NodeHolder dtd(QoXMLData::CreateNodeOfKind(QoXMLDataKind::DTDDocument, nullptr));
    for (const Row& row : rows)
    {
        SCOPED_TRACE(QoString(row.text).ToUTF8String());
        QoXMLData* node = QoXMLData::CreateNodeOfKind(QoXMLDataKind::DefEntity, nullptr);
        // The place below a DTD document is what makes IsExternal true further down.
        dtd->AppendChild(node);
        node->SetText(row.text);
        QoSymbol entity;
        if (row.general)
            CreateGEDecl(entity, QoSymbol(u"x"), node, &validator, QoSymbol(), false);
        else
            CreatePEDecl(entity, QoSymbol(u"x"), node, &validator, QoSymbol());
        QoXMLVal_EntityDeclImpl* declaration = GetEntityDecl(entity);
        const int32_t modeBefore = validator.GetMode();
        const QoDTDOutcome outcome = QoDTDRun(
            [&]
            {
                declaration->InitializeDeclaration();
                return std::u16string();
            });
        // Checked ahead of the outcome, so it holds for rows that raise as well. A mode left
        // changed would make the validator read later text by the wrong rules.
        EXPECT_EQ(validator.GetMode(), modeBefore);
        EXPECT_EQ(outcome.kind, row.kind);
        EXPECT_EQ(outcome.clause, row.clause);
        if (row.kind != 0)
            continue;
        // True even for a quoted literal: it tells where the declaration stands, not where the
        // entity's text comes from.
        EXPECT_TRUE(declaration->IsExternal());
        EXPECT_EQ(TextOfSymbol(declaration->GetReplacementText()), row.replacement ? row.replacement : u"");
        EXPECT_EQ(TextOfSymbol(declaration->GetPublicLiteral()), row.publicId ? row.publicId : u"");
        EXPECT_EQ(TextOfSymbol(declaration->GetSystemLiteral()), row.systemId ? row.systemId : u"");
        EXPECT_EQ(declaration->IsParsed(), row.parsed);
        // The other sense of internal: the entity has a literal value and neither a public nor a
        // system identifier.
        EXPECT_EQ(IsInternalEntity(entity), row.systemId == nullptr && row.publicId == nullptr);
    }
    // a name with a colon, under namespace constraints
    validator.SetFlags(QoXMLVal_XMLValidator_1_0::FlagNamespaces);
    QoSymbol colon;
    // Borrows the node of the first row, whose text "abc" loads without error, so the colon in the
    // name is the one thing that can fail.
    CreateGEDecl(colon, QoSymbol(u"a:b"), dtd->BeginChildren()->node, &validator, QoSymbol(), false);
    const QoDTDOutcome outcome = QoDTDRun(
        [&]
        {
            GetEntityDecl(colon)->InitializeDeclaration();
            return std::u16string();
        });
    EXPECT_EQ(outcome.kind, k_XMLNC_NoColonInName);
    EXPECT_EQ(outcome.clause, u"entity");
}

TEST_F(ValidatorFixture, ExternalEntityWithoutLoaderIsAnError)
{
    NodeHolder dtd(QoXMLData::CreateNodeOfKind(QoXMLDataKind::DTDDocument, nullptr));
    QoXMLData* node = QoXMLData::CreateNodeOfKind(QoXMLDataKind::DefEntity, nullptr);
    dtd->AppendChild(node);
    node->SetText(u"SYSTEM 'missing.xml'");
    QoSymbol entity;
    CreateGEDecl(entity, QoSymbol(u"m"), node, &validator, QoSymbol(), false);
    // Reading the declaration succeeds; the file is not needed until the value is asked for. The
    // fixture's facade was built with a null storage, so that request fails and the record names
    // the system literal.
    GetEntityDecl(entity)->InitializeDeclaration();
    const QoDTDOutcome outcome = QoDTDRun([&] { return TextOfSymbol(GetEntityValue(entity)); });
    EXPECT_EQ(outcome.kind, k_XMLWFC_XMLProduction);
    EXPECT_EQ(outcome.clause, u"external_entity_load");
    EXPECT_EQ(outcome.value, u"missing.xml");
}

TEST_F(ValidatorFixture, XMLDeclarationPseudoAttributesInAnyOrder)
{
    // The scanner insists on the order; a tree built otherwise may not.
    NodeHolder holder(QoXMLData::CreateNodeOfKind(QoXMLDataKind::XMLDecl, nullptr));
    QoXMLData* tag = holder.get();
    tag->AppendNewAttribute(u"standalone", u"yes");
    tag->AppendNewAttribute(u"encoding", u"UTF-8");
    tag->AppendNewAttribute(u"version", u"1.0");
    // An unknown pseudo-attribute does not make the loading fail: Load still returns true and the
    // three known ones are filled in.
    tag->AppendNewAttribute(u"other", u"x");
    QoSymbol declaration;
    CreateXMLDecl(declaration, tag, &validator);
    auto* impl = static_cast<QoXMLVal_XMLDeclImpl*>(declaration.GetPointer());
    EXPECT_TRUE(impl->Load(tag));
    EXPECT_TRUE(impl->version.EqualsText(u"1.0"));
    EXPECT_TRUE(impl->encoding.EqualsText(u"UTF-8"));
    EXPECT_TRUE(impl->standalone.EqualsText(u"yes"));
    EXPECT_TRUE(declaration.IsClass(QoXMLVal_XMLDeclImpl::GetXMLDeclClass()));
}

TEST_F(ValidatorFixture, NotationDeclarations)
{
    struct Row
    {
        const char16_t* name;
        const char16_t* text;
        bool namespaces;
        int32_t kind;
        const char16_t* clause;
        const char16_t* publicId;
        const char16_t* systemId;
    };
    // A notation may have a public identifier alone, which leaves the system identifier null. A
    // fragment in the system identifier is refused. The last two rows differ in the flag alone:
    // the colon in the name is an error only with namespaces on.
    const Row rows[] = {
        {u"gif", u"PUBLIC 'image/gif'", false, 0, u"", u"image/gif", nullptr},
        {u"gif", u"PUBLIC 'image/gif' 'viewer'", false, 0, u"", u"image/gif", u"viewer"},
        {u"gif", u"SYSTEM 'viewer'", false, 0, u"", nullptr, u"viewer"},
        {u"gif", u"SYSTEM 'pic.gif#x'", false, k_XMLWFC_XMLProduction, u"uri_fragment", nullptr, nullptr},
        {u"gif", u"OTHER 'x'", false, k_XMLWFC_XMLProduction, u"ExternalID", nullptr, nullptr},
        {u"a:b", u"SYSTEM 'v'", true, k_XMLNC_NoColonInName, u"notation", nullptr, nullptr},
        {u"a:b", u"SYSTEM 'v'", false, 0, u"", nullptr, u"v"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(QoString(row.text).ToUTF8String());
        NodeHolder node(QoXMLData::CreateNodeOfKind(QoXMLDataKind::DefNotation, nullptr));
        node->SetText(row.text);
        // Set in each row, because the flag of the namespace row would otherwise still hold for
        // the row after it.
        validator.SetFlags(row.namespaces ? uint32_t(QoXMLVal_XMLValidator_1_0::FlagNamespaces) : 0u);
        QoSymbol notation;
        CreateNotationDecl(notation, QoSymbol(row.name), node.get(), &validator);
        auto* impl = static_cast<QoXMLVal_NotationDeclImpl*>(notation.GetPointer());
        const QoDTDOutcome outcome = QoDTDRun(
            [&]
            {
                impl->Load(node.get());
                return std::u16string();
            });
        EXPECT_EQ(outcome.kind, row.kind);
        EXPECT_EQ(outcome.clause, row.clause);
        if (row.kind != 0)
            continue;
        EXPECT_EQ(TextOfSymbol(impl->publicId), row.publicId ? row.publicId : u"");
        // Asked separately, since TextOfSymbol would show a null and an empty identifier as the
        // same text.
        EXPECT_EQ(impl->systemId.IsNull(), row.systemId == nullptr);
        EXPECT_EQ(TextOfSymbol(impl->systemId), row.systemId ? row.systemId : u"");
    }
}

TEST(ValidatorWarning, EqualByTextAndCopiedWhole)
{
    NodeHolder doc = NewDocument();
    QoSymbol first;
    MakeValidatorWarning(first, QoSymbol(u"source"), QoSymbol(u"Entity already declared"), QoSymbol(u"why"),
                         QoSymbol(u"e"), QoSymbol(u"file:///a.dtd"),
                         QoSymbol(u"http://www.w3.org/TR/REC-xml"), doc.get());
    // Shares nothing with the first warning but the text, so the equality below cannot rest on
    // source, value, location or node.
    QoSymbol second;
    MakeValidatorWarning(second, QoSymbol(u"other"), QoSymbol(u"Entity already declared"), QoSymbol(),
                         QoSymbol(), QoSymbol(), QoSymbol(), nullptr);
    EXPECT_TRUE(first == second);
    EXPECT_TRUE(first == QoSymbol(u"Entity already declared"));
    // Objects that compare equal need equal hashes, or a hashed set could hold the same warning
    // twice.
    EXPECT_EQ(first.GetHash(), QoSymbol(u"Entity already declared").GetHash());
    EXPECT_EQ(first.GetXMLData(), doc.get());
    QoSymbol name;
    EXPECT_TRUE(first.GetName(name).EqualsText(u"Entity already declared"));
    QoSymbol valueText;
    // The value e given above is not what this call returns; it is kept in the object's own field,
    // as the copy below shows.
    EXPECT_TRUE(first.GetValueText(valueText).IsNull());

    QoXMLValidatorWarningImpl copy;
    copy.CopyFrom(*first.GetPointer());
    EXPECT_TRUE(copy.source.EqualsText(u"source"));
    EXPECT_TRUE(copy.location.EqualsText(u"file:///a.dtd"));
    EXPECT_TRUE(copy.value.EqualsText(u"e"));
    // The copy points to the same node and does not clone it, so the document has to outlive both.
    EXPECT_EQ(copy.node, doc.get());
}
} // namespace
