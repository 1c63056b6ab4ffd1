// The common information of validator message lines: the subject a line is about, its link and
// location breadcrumb, and the argument parts made from stored arguments (texts, quotes, links).

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorCommonMessageInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisContext.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorArgumentSymbols.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionXMLDataSymbol.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorMessageArguments.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"
#include "Libs/xmldata/src/QoInfoset_WrapperSymbolImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataLocationList.h"
#include "tests/Libs/QoXMLValidator/src/xml1.0/QoXMLValDTDTestSupport.h"

namespace msginfotest
{
std::string Utf8(const QoString& text)
{
    return text.ToUTF8String();
}

std::string Utf8(const char16_t* text)
{
    // Step names may be null, for example in a content step, and then show as an empty string.
    return text != nullptr ? QoString(text).ToUTF8String() : std::string();
}

// Gives the tests a symbol that stands for a node, in the same form that Init makes from a
// record's node. Passing nullptr to Create is avoided here; callers hand in nodes of the fixture's
// document.
QoSymbol DataSymbol(QoXMLData* node)
{
    QoSymbol symbol;
    QoXMLValidatorExceptionXMLDataSymbolImpl::Create(symbol, node);
    return symbol;
}

// "kind:name" for each step of the entry behind a link.
std::string Steps(const QoXMLAppOutputMsgLocationRef& link)
{
    // Keeps a missing link apart from an entry that has no steps, which would give an empty
    // string.
    if (link.entry == nullptr)
        return "none";
    std::string out;
    // The steps are joined with "/", so attribute n of the first a reads "1:r/1:a/3:n". In the
    // expected strings 1 is an element, 3 an attribute, 4 an attribute's value and 5 an element's
    // content. The index among namesakes isn't printed, so a test that needs it must read the step
    // itself.
    for (const QoXMLDataLocationStep& step : link.entry->GetSteps())
        out += (out.empty() ? "" : "/") + std::to_string(step.kind) + ":" + Utf8(step.name);
    return out;
}

// Owns one location list from Create to Destroy. Copying is deleted because two holders of the
// same list would both destroy it. Links made from the list point at its entries, so the holder
// has to outlive every link that a test still reads.
class LocationListHolder
{
public:
    LocationListHolder() : list(QoXMLDataLocationList::Create()) {}
    ~LocationListHolder() { QoXMLDataLocationList::Destroy(list); }
    LocationListHolder(const LocationListHolder&) = delete;
    LocationListHolder& operator=(const LocationListHolder&) = delete;

    QoXMLDataLocationList* list;
};

// One small instance document for every case.
class CommonMessageInfoTest : public testing::Test
{
protected:
    // Parses a new document for each test. The lookup by name yields the first a, the one with the
    // attribute and the text; the second a serves the namesake case. A failed ASSERT here keeps
    // the test body from running with null nodes.
    void SetUp() override
    {
        document = QoDTDParseDocument(u"<r><a n='v &amp; w'>text</a><a/><b xmlns:p='urn:p' p:q='1'/></r>");
        root = QoDTDFindNode(document.get(), QoXMLDataKind::Element, u"r");
        element = QoDTDFindNode(document.get(), QoXMLDataKind::Element, u"a");
        attribute = QoDTDFindNode(document.get(), QoXMLDataKind::Attribute, u"n");
        ASSERT_NE(element, nullptr);
        ASSERT_NE(attribute, nullptr);
    }

    // Owns the tree that the three raw pointers below point into, so they are valid only as long
    // as this holder keeps it.
    NodeHolder document;
    QoXMLData* root = nullptr;
    QoXMLData* element = nullptr;
    QoXMLData* attribute = nullptr;
    LocationListHolder locations;
    QoXMLValidatorAnalysisContext context;
};

} // namespace msginfotest

using msginfotest::CommonMessageInfoTest;

TEST_F(CommonMessageInfoTest, SubjectComesFromRecordNodeOrNothing)
{
    QoXMLValidatorException withNode;
    withNode.node = attribute;
    // This record has a node as well as a subject symbol, so the first case shows which of the two
    // Init prefers. The subject kind SubjectValue directs Init to the record's value member.
    QoXMLValidatorException withSubject;
    withSubject.node = attribute;
    withSubject.subject = QoXMLValidatorException::SubjectValue;
    withSubject.value = QoSymbol(u"named");
    QoXMLValidatorException bare;

    {
        SCOPED_TRACE("a subject symbol wins over the node");
        QoXMLValidatorCommonMessageInfo info;
        // The last argument says whether the line takes a subject at all; it is true for every
        // case here but the one for cause and hint lines.
        info.Init(context, withSubject, true);
        EXPECT_TRUE(info.Subject.EqualsText(u"named"));
    }
    {
        SCOPED_TRACE("the node becomes a data-node symbol");
        QoXMLValidatorCommonMessageInfo info;
        info.Init(context, withNode, true);
        ASSERT_TRUE(info.Subject.IsClass(QoXMLValidatorExceptionXMLDataSymbolImpl::GetXMLDataSymbolClass()));
        EXPECT_EQ(info.Subject.GetXMLData(), attribute);
        // The link is made from the subject alone: its node is followed up to the root, and the
        // path found is stored in the list.
        EXPECT_EQ(msginfotest::Steps(info.MakeLink(locations.list, info.Subject)), "1:r/1:a/3:n");
    }
    {
        SCOPED_TRACE("neither: a data-node symbol without node, without link or path");
        QoXMLValidatorCommonMessageInfo info;
        info.Init(context, bare, true);
        // The subject is a symbol without a node, not a null symbol, so code that uses it must
        // test the node too. Both the link and the breadcrumb stay empty for it.
        ASSERT_FALSE(info.Subject.IsNull());
        EXPECT_EQ(info.Subject.GetXMLData(), nullptr);
        EXPECT_TRUE(info.MakeLink(locations.list, info.Subject).IsNull());
        QoXMLAppOutputMsgLocationParts parts;
        info.AppendSubjectPath(locations.list, parts);
        EXPECT_TRUE(parts.empty());
    }
    {
        SCOPED_TRACE("cause and hint lines take no subject");
        QoXMLValidatorCommonMessageInfo info;
        // The same record gave the subject "named" in the first case, so only the false argument
        // can explain the null subject here.
        info.Init(context, withSubject, false);
        EXPECT_TRUE(info.Subject.IsNull());
    }
    {
        SCOPED_TRACE("the context symbol's node and the validator are kept");
        QoXMLValidatorAnalysisContext withContext;
        // The context node comes from the analysis context and not from the record, which is bare
        // here.
        withContext.contextSymbol = msginfotest::DataSymbol(element);
        QoXMLValidatorCommonMessageInfo info;
        info.Init(withContext, bare, true);
        EXPECT_EQ(info.ContextNode, element);
    }
}

TEST_F(CommonMessageInfoTest, MarkSubjectAsValueWrapsOnlyAnExistingSubject)
{
    QoXMLValidatorCommonMessageInfo info;
    // Without a subject there is nothing to wrap, and the call must leave the subject null instead
    // of making an empty value symbol.
    info.MarkSubjectAsValue();
    EXPECT_TRUE(info.Subject.IsNull());

    info.Subject = msginfotest::DataSymbol(attribute);
    // Keeps a handle to the subject before it is replaced, so that the check below can show that
    // the new value symbol wraps the same implementation.
    const QoSymbol old = info.Subject;
    info.MarkSubjectAsValue();
    ASSERT_TRUE(IsValueSymbol(info.Subject));
    EXPECT_EQ(GetWrappedSymbol(info.Subject).GetPointer(), old.GetPointer());
    // As a value the subject leads to the attribute's value, not its name.
    EXPECT_EQ(msginfotest::Steps(info.MakeLink(locations.list, info.Subject)), "1:r/1:a/4:n");
}

// AppendSubjectPath makes one part for each step down from the root, and each part links to the
// path up to and including its own step. A reader can thus go to any ancestor and not only to the
// subject.
TEST_F(CommonMessageInfoTest, BreadcrumbNamesEachStep)
{
    QoXMLValidatorCommonMessageInfo info;
    {
        SCOPED_TRACE("an attribute: its elements, then @ and its name");
        info.Subject = msginfotest::DataSymbol(attribute);
        QoXMLAppOutputMsgLocationParts parts;
        info.AppendSubjectPath(locations.list, parts);
        // The count is asserted first because the loop uses it to index the two arrays of three
        // expected texts and links.
        ASSERT_EQ(parts.size(), 3u);
        const char* texts[] = {"r", "a", "@n"};
        const char* links[] = {"1:r", "1:r/1:a", "1:r/1:a/3:n"};
        for (size_t i = 0; i < parts.size(); ++i)
        {
            EXPECT_EQ(msginfotest::Utf8(parts[i].text), texts[i]);
            EXPECT_TRUE(parts[i].secondText.IsEmpty());
            EXPECT_EQ(msginfotest::Steps(parts[i].location), links[i]);
            EXPECT_FALSE(parts[i].location.flag);
        }
    }
    {
        SCOPED_TRACE("an element as value: its content step folds into the element's part");
        info.Subject = MakeValueSymbol(msginfotest::DataSymbol(element), {}, {}, {});
        QoXMLAppOutputMsgLocationParts parts;
        info.AppendSubjectPath(locations.list, parts);
        // The path has three steps, r, a and the content of a, but only two parts. The last part
        // keeps the text "a" and takes the longer link, so that it leads to the content.
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(msginfotest::Utf8(parts[1].text), "a");
        EXPECT_EQ(msginfotest::Steps(parts[1].location), "1:r/1:a/5:");
    }
    {
        SCOPED_TRACE("a second namesake keeps its index in its link");
        // Steps from the first child of r to the next one. The name check that follows makes sure
        // that this is the second a, since the index only says something among namesakes.
        QoXMLData* second = root->BeginChildren()->next->node;
        ASSERT_EQ(msginfotest::Utf8(second->GetName()), "a");
        info.Subject = msginfotest::DataSymbol(second);
        QoXMLAppOutputMsgLocationParts parts;
        info.AppendSubjectPath(locations.list, parts);
        ASSERT_EQ(parts.size(), 2u);
        // The index counts from 0 among siblings of the same name: the first a has 0 and this one
        // 1. Without it both would have the path "1:r/1:a".
        EXPECT_EQ(parts[1].location.entry->GetSteps().back().index, 1);
    }
}

// MakeArgumentPart turns one stored argument into a part with a text, a detail text, a quote mark
// and up to two links. The table holds one row for each kind of argument, and the loop then asks
// GetArgumentText for the same texts, so both ways must agree.
TEST_F(CommonMessageInfoTest, ArgumentPartsShowTextQuotesAndLinks)
{
    QoXMLValidatorCommonMessageInfo info;
    // Elements show as tags and need no quotes, while names, strings and values are quoted, even
    // an empty one. An attribute's value is shown as written in the document, so "v &amp;amp; w"
    // keeps its reference unresolved. For a file reference the URI becomes the text and the short
    // name the detail; without a URI the name moves up to the text and the detail is empty.
    const struct
    {
        const char* what;
        QoSymbol argument;
        const char* text;
        const char* fullText;
        bool quoted;
        const char* link;
        // Most rows expect no definition link, so this default lets them leave the member out.
        const char* definition = "none";
    } cases[] = {
        {"element node", msginfotest::DataSymbol(element), "<a>", "", false, "1:r/1:a"},
        {"attribute node", msginfotest::DataSymbol(attribute), "n", "", true, "1:r/1:a/3:n"},
        {"string", QoSymbol(u"plain"), "plain", "", true, "none"},
        {"empty", QoSymbol(), "", "", true, "none"},
        {"attribute value", MakeValueSymbol(msginfotest::DataSymbol(attribute), {}, {}, {}), "v &amp; w", "",
         true, "1:r/1:a/4:n"},
        {"named value", MakeValueSymbol(QoSymbol(u"x"), {}, QoSymbol(u"local"), QoSymbol(u"urn:n")), "x",
         "{urn:n}:local", true, "none"},
        {"element item",
         [&]
         {
             // Create fills a symbol passed to it and returns no handle, so a lambda called on the
             // spot builds the item inside the table.
             QoSymbol item;
             QoInfoset_WrapperSymbolImpl::Create(item, QoInfoset_InformationItem::FromElementNode(element));
             return item;
         }(),
         "<a>", "a", false, "1:r/1:a"},
        {"pair shows its first member", QoSymbol::MakePair(msginfotest::DataSymbol(element), QoSymbol(u"z")),
         "<a>", "", false, "1:r/1:a"},
        {"go-to-definition without link value", MakeGotoDefSymbol(QoSymbol(u"t"), {}), "t", "t", true,
         "none"},
        {"go-to-definition leads to its link value",
         MakeGotoDefSymbol(msginfotest::DataSymbol(element), msginfotest::DataSymbol(attribute)), "<a>", "",
         false, "1:r/1:a/3:n", "1:r/1:a"},
        {"file reference", MakeFileURISymbol(QoSymbol(u"a.dtd"), QoSymbol(u"file:///d/a.dtd")),
         "file:///d/a.dtd", "a.dtd", true, "none"},
        {"file reference without detail", MakeFileURISymbol(QoSymbol(u"a.dtd"), {}), "a.dtd", "", true,
         "none"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        QoXMLAppOutputMsgTextPart part;
        // Old text in the part must be replaced even when the argument is empty, as in the row
        // that expects "".
        part.text = u"stale";
        info.MakeArgumentPart(part, locations.list, c.argument);
        EXPECT_EQ(msginfotest::Utf8(part.text), c.text);
        EXPECT_EQ(msginfotest::Utf8(part.detailText), c.fullText);
        EXPECT_EQ(part.IsQuoted(), c.quoted);
        EXPECT_TRUE(part.IsShortened());
        EXPECT_EQ(part.errorPosition, -1);
        EXPECT_EQ(part.count, 1);
        EXPECT_EQ(msginfotest::Steps(part.link), c.link);
        // The go-to-definition row with two nodes is the one that fills both links: the text leads
        // to the attribute given as link value, and the definition link to the wrapped element.
        EXPECT_EQ(msginfotest::Steps(part.definitionLink), c.definition);
        // Each text asked for alone is the one the part shows beside the other.
        const QoInfoset_InformationItem none;
        EXPECT_EQ(msginfotest::Utf8(GetArgumentText(c.argument, QoArgumentTextForm::Short, none)), c.text);
        // Arguments without a full text are skipped here, because the table only gives the detail
        // text that the part shows for them.
        if (HasFullText(c.argument))
        {
            EXPECT_EQ(msginfotest::Utf8(GetArgumentText(c.argument, QoArgumentTextForm::Full, none)),
                      c.fullText);
        }
    }
}

TEST_F(CommonMessageInfoTest, ListArguments)
{
    QoXMLValidatorCommonMessageInfo info;
    QoSymbol seven;
    // The first append turns the null symbol into a list, and the others add to it. Seven members
    // are enough to go past the five that the short text shows.
    for (const char16_t* name : {u"a", u"b", u"c", u"d", u"e", u"f", u"g"})
        seven.VectorAppend(QoSymbol(name), true, true);
    QoXMLAppOutputMsgTextPart part;
    info.MakeArgumentPart(part, locations.list, seven);
    // The short text stops after five members and adds ",...", while the detail text names all
    // seven.
    EXPECT_EQ(msginfotest::Utf8(part.text), "'a', 'b', 'c', 'd', 'e',...");
    EXPECT_FALSE(part.IsQuoted()) << "the members are quoted, not the list";
    EXPECT_EQ(msginfotest::Utf8(part.detailText), "'a', 'b', 'c', 'd', 'e', 'f', 'g'");

    // Element members show as tags, without quotes.
    QoSymbol mixed;
    mixed.VectorAppend(msginfotest::DataSymbol(element), true, true);
    mixed.VectorAppend(QoSymbol(u"s"), true, true);
    EXPECT_EQ(
        msginfotest::Utf8(GetArgumentText(mixed, QoArgumentTextForm::Short, QoInfoset_InformationItem())),
        "<a>, 's'");

    // The parts start with two entries to show that the call replaces them despite its name: seven
    // members give seven parts, not nine.
    QoXMLAppOutputMsgTextParts parts(2);
    info.AppendListArgumentParts(locations.list, seven, parts);
    ASSERT_EQ(parts.size(), 7u);
    EXPECT_EQ(msginfotest::Utf8(parts[6].text), "g");

    {
        SCOPED_TRACE("a list without members leaves no parts");
        QoSymbol empty;
        empty.VectorAppend(QoSymbol(u"x"), true, true);
        QoSymbol popped;
        // Appending one member and taking it off again leaves a list with no members, which is a
        // different input from the null symbol tried below. Both must leave no parts.
        empty.VectorPopBack(popped, true);
        info.AppendListArgumentParts(locations.list, empty, parts);
        EXPECT_TRUE(parts.empty());
        // The previous call emptied the parts, so one is put back; otherwise the check after the
        // next call would pass even if it did nothing.
        parts.resize(1);
        info.AppendListArgumentParts(locations.list, QoSymbol(), parts);
        EXPECT_TRUE(parts.empty());
    }
}

TEST(CommonMessageInfoValuesTest, TextsForTheAnalysers)
{
    EXPECT_TRUE(QoXMLValidatorCommonMessageInfo::BooleanText(true).EqualsText(u"true"));
    EXPECT_TRUE(QoXMLValidatorCommonMessageInfo::BooleanText(false).EqualsText(u"false"));
    const std::pair<uint32_t, const char16_t*> contents[] = {
        {0x1000, u"skip"}, {0x2000, u"lax"}, {0x4000, u"strict"}, {0, u"???"}, {0x3000, u"???"}};
    for (const auto& [code, text] : contents)
        EXPECT_TRUE(QoXMLValidatorCommonMessageInfo::ProcessContentsText(code).EqualsText(text)) << code;
    // The smallest 64-bit number is written as a subtraction because 9223372036854775808 doesn't
    // fit a signed literal, so the minus sign can't simply be put before it. It is the edge case
    // for number texts, as its positive counterpart can't be represented.
    EXPECT_TRUE(QoXMLValidatorCommonMessageInfo::SignedNumberText(-9223372036854775807LL - 1)
                    .EqualsText(u"-9223372036854775808"));
    EXPECT_TRUE(QoXMLValidatorCommonMessageInfo::SignedNumberText(0).EqualsText(u"0"));
    // The largest unsigned 64-bit value would come out as -1 if it passed through a signed type on
    // the way.
    EXPECT_TRUE(QoXMLValidatorCommonMessageInfo::UnsignedNumberText(18446744073709551615ULL)
                    .EqualsText(u"18446744073709551615"));
}

// A message source can fill the information without a validation record: the subject and the
// context node are taken over from the source, and the validator stays null as it was given.
TEST(CommonMessageInfoValuesTest, SampleSourceFillsTheInformation)
{
    NodeHolder document = NewDocument();
    QoXMLValidatorSampleXMLGenMsgSource source;
    source.Init(nullptr, u"unit.cpp", 12, QoSymbol(u"s"), document.get());
    QoXMLValidatorCommonMessageInfo info;
    info.InitFromSource(source);
    EXPECT_TRUE(info.Subject.EqualsText(u"s"));
    EXPECT_EQ(info.ContextNode, document.get());
    EXPECT_EQ(info.Validator, nullptr);

    // A node in an ordinary tree becomes a value subject; none clears it.
    info.SetSubjectNode(document.get(), false);
    ASSERT_TRUE(IsValueSymbol(info.Subject));
    EXPECT_EQ(GetWrappedSymbol(info.Subject).GetXMLData(), document.get());
    // The subject was a value symbol just before, so the null result shows that a missing node
    // removes it and doesn't leave the old one in place.
    info.SetSubjectNode(nullptr, true);
    EXPECT_TRUE(info.Subject.IsNull());
}

// The flag of a link tells whether it leads into the grammar. Definition steps set it by their
// kind. An ordinary element sets it only by its name here: "xs:schema" does and "root" doesn't.
TEST(CommonMessageInfoValuesTest, LinksIntoTheGrammar)
{
    msginfotest::LocationListHolder locations;
    const struct
    {
        int32_t kind;
        const char16_t* name;
        bool inGrammar;
    } cases[] = {
        {QoXMLDataLocationStep::KindElement, u"xs:schema", true},
        {QoXMLDataLocationStep::KindElement, u"root", false},
        {QoXMLDataLocationStep::KindDefElement, u"e", true},
        {QoXMLDataLocationStep::KindDefAttlist, nullptr, true},
        {QoXMLDataLocationStep::KindDefNotation, u"n", true},
        {QoXMLDataLocationStep::KindText, nullptr, false},
    };
    for (const auto& c : cases)
    {
        QoXMLDataLocation location;
        // The step stores bare pointers to its names, so they are interned in the list that also
        // holds the location. Rows without a name pass null through the same call.
        const char16_t* name = QoXMLDataLocationList::InternString(locations.list, c.name);
        location.AddStep({name, name, c.kind, 0});
        // Add writes the position of the stored location into pos, and ToLink later finds the
        // entry through it.
        QoXMLDataLocationPos pos;
        QoXMLDataLocationList::Add(locations.list, pos, location);
        const QoXMLAppOutputMsgLocationRef link =
            QoXMLValidatorCommonMessageInfo::ToLink(locations.list, pos);
        // The addresses are compared because the link refers to the list's own entry and not to a
        // copy of it.
        EXPECT_EQ(link.entry, &QoXMLDataLocationList::GetEntry(pos));
        EXPECT_EQ(link.flag, c.inGrammar) << c.kind;
    }
    // A position that was never filled by Add gives a null link.
    EXPECT_TRUE(QoXMLValidatorCommonMessageInfo::ToLink(locations.list, QoXMLDataLocationPos()).IsNull());
}

// A declaration argument shows its name; its text leads nowhere and its definition link leads into
// the grammar, to the declaration.
TEST(CommonMessageInfoDeclarationTest, DeclarationArgumentLinksToItsDefinition)
{
    const QoDTDCheckedDocument checked(u"<!DOCTYPE r [<!ELEMENT r EMPTY><!ATTLIST r a CDATA 'd'>]><r/>");
    // The declaration is looked up in the checked document, so a document that failed its check
    // ends the test before that.
    ASSERT_EQ(checked.outcome.kind, 0);
    const QoSymbol declaration = checked.Find(u"/elementdecl", u"r");
    ASSERT_FALSE(declaration.IsNull());
    msginfotest::LocationListHolder locations;
    QoXMLValidatorCommonMessageInfo info;
    QoXMLAppOutputMsgTextPart part;
    info.MakeArgumentPart(part, locations.list, declaration);
    EXPECT_EQ(msginfotest::Utf8(part.text), "r");
    EXPECT_TRUE(part.IsQuoted());
    EXPECT_TRUE(part.link.IsNull());
    ASSERT_NE(part.definitionLink.entry, nullptr);
    EXPECT_TRUE(part.definitionLink.flag);
    // Calling back() on an empty list of steps is undefined, so the test stops here if there are
    // none.
    ASSERT_FALSE(part.definitionLink.entry->GetSteps().empty());
    EXPECT_EQ(part.definitionLink.entry->GetSteps().back().kind, QoXMLDataLocationStep::KindDefElement);

    // The attribute definition's default as a value: the text is the default, the link its declaration.
    const QoSymbol definition = checked.FindAttribute(u"r", u"a");
    ASSERT_FALSE(definition.IsNull());
    // The same part is used again on purpose. The first argument set only the definition link and
    // this one sets only the text link, so the checks also show that the earlier definition link
    // is cleared.
    info.MakeArgumentPart(part, locations.list, MakeValueSymbol(definition, {}, {}, {}));
    EXPECT_EQ(msginfotest::Utf8(part.text), "d");
    ASSERT_NE(part.link.entry, nullptr);
    EXPECT_EQ(part.link.entry->GetSteps().back().kind, QoXMLDataLocationStep::KindDefAttlist);
    EXPECT_TRUE(part.definitionLink.IsNull());
}

// The prefix an argument's name takes at the node a message is about: the declaration in scope there,
// the innermost one of each prefix, the first in prefix order when several prefixes bind the
// namespace, never the default namespace, and xml always bound to its own namespace.
TEST(CommonMessageInfoPrefixTest, PrefixInScopeAtTheContextNode)
{
    struct Case
    {
        const char16_t* document;
        const char16_t* namespaceName;
        const char* expected;
    };
    // The context node is always e, and a prefix that is found comes back with its colon, ready to
    // be put before a name. In the third row z, b and m all bind urn:a; b is chosen by order
    // although m is declared on e itself. In the fourth row a would come first, but e binds it to
    // urn:other, so b is left. With no usable prefix the result is empty.
    const Case cases[] = {
        {u"<r xmlns:p='urn:a'><e/></r>", u"urn:a", "p:"},
        {u"<r xmlns='urn:a'><e/></r>", u"urn:a", ""},
        {u"<r xmlns:z='urn:a' xmlns:b='urn:a'><e xmlns:m='urn:a'/></r>", u"urn:a", "b:"},
        // An inner declaration of the prefix hides the outer one, for the namespace it leaves and the
        // one it takes.
        {u"<r xmlns:a='urn:a' xmlns:b='urn:a'><e xmlns:a='urn:other'/></r>", u"urn:a", "b:"},
        {u"<r xmlns:a='urn:a'><e xmlns:a='urn:other'/></r>", u"urn:a", ""},
        {u"<r xmlns:a='urn:other'><e xmlns:a='urn:a'/></r>", u"urn:a", "a:"},
        {u"<r xmlns:p='urn:a'><e/></r>", u"urn:none", ""},
        {u"<r><e/></r>", u"http://www.w3.org/XML/1998/namespace", "xml:"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(msginfotest::Utf8(c.document));
        NodeHolder document = QoDTDParseDocument(c.document);
        QoXMLData* element = QoDTDFindNode(document.get(), QoXMLDataKind::Element, u"e");
        // Without e there is no node to start the search from, so the test stops at the first
        // document that lacks it.
        ASSERT_NE(element, nullptr);
        const QoString prefix =
            FindNamespacePrefix(QoSymbol(), c.namespaceName, QoInfoset_InformationItem::FromElementNode(element));
        EXPECT_EQ(msginfotest::Utf8(prefix), c.expected);
    }
}
