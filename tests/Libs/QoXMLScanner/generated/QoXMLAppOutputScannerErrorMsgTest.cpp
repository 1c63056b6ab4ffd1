#include "Libs/QoXMLScanner/generated/QoXMLAppOutputScannerErrorMsg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoXMLAppOutputMsgLineHelper.h"
#include "Libs/xmldata/src/QoXMLDataLocationList.h"
#include "Libs/xmldata/src/QoXMLSpecBaseURLs.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlappoutputscannererrormsgtest
{
namespace
{
// Link addresses are expected to be this base followed by an anchor, for example "#NT-STag" for
// production 69.
const char16_t* const XMLBase = u"https://www.w3.org/TR/xml/";
// Used as it stands: the JSON rows expect this address without any anchor, whichever production
// failed.
const char16_t* const JSONBase = u"https://www.json.org/";

// Only the two bases that the expected links use are filled in; the other entries keep what the
// default constructor gives them.
QoXMLSpecBaseURLs SpecURLs()
{
    QoXMLSpecBaseURLs urls;
    urls.urls[QoXMLSpecBaseURLs::XML10] = XMLBase;
    urls.urls[QoXMLSpecBaseURLs::JSON] = JSONBase;
    return urls;
}

// The line's own text in its own role, as the renderer fills it in.
std::u16string Expand(QoXMLAppOutputMsgLine& line)
{
    QoXMLAppOutputMsgLineHelper helper(nullptr);
    helper.ExpandMessageText(line.GetLevel(), line);
    // The text is copied out because the view refers to the helper's own output, and the helper is
    // gone when the function returns.
    return std::u16string(helper.outputText.View());
}

// Copies the text into a standard string, so that it can be compared by content with the expected
// values.
std::u16string Str(const QoString& text)
{
    return std::u16string(text.View());
}

using LineFactory = std::function<QoXMLAppOutputMsgLine*()>;

// Every row goes through the same checks, so a new kind of line needs only a row here. A row holds
// the complete expected text, with the arguments already filled in and quoted.
TEST(QoXMLAppOutputScannerErrorMsgTest, EveryLineHasItsTextRoleAndLink)
{
    const std::u16string xml(XMLBase);
    struct Case
    {
        const char* name;
        // A factory and not a line, so that each object is created inside the loop and goes
        // straight into a handle.
        LineFactory make;
        int level;
        uint32_t id;
        std::u16string text;
        // Label and address are both empty for a line that refers to no specification.
        std::u16string label;
        std::u16string address;
    };
    const Case cases[] = {
        {"unexpected character",
         [] { return new QoXMLAppOutputScannerMsgMAIN_UnexpectedCharacter(u'<', u"file:///a.xml", 5, 1); }, 0,
         19387, u"Character '<' is grammatically unexpected", u"", u""},
        {"more characters",
         [] { return new QoXMLAppOutputScannerMsgMAIN_MoreCharactersRequired(nullptr, 9, 0); }, 0, 19397,
         u"More characters are grammatically required", u"", u""},
        {"expected tokens",
         [] {
             return new QoXMLAppOutputScannerMsgREASON_ExpectedTokens({{u"<", 0}});
         },
         1, 19390, u"one of the following is expected", u"", u""},
        {"production STag", [] { return new QoXMLAppOutputScannerMsgDETAIL_ProductionError(69); }, 3, 19392,
         u"Production 'STag' not satisfied", u"XML production", xml + u"#NT-STag"},
        {"production document", [] { return new QoXMLAppOutputScannerMsgDETAIL_ProductionError(89); }, 3,
         19392, u"Production 'document' not satisfied", u"XML production", xml + u"#NT-document"},
        // The JSON productions are 108 to 132; their neighbours link to the XML recommendation.
        {"production 107", [] { return new QoXMLAppOutputScannerMsgDETAIL_ProductionError(107); }, 3, 19392,
         u"Production 'pull_doctypedecl' not satisfied", u"XML production", xml + u"#NT-pull_doctypedecl"},
        {"production 108", [] { return new QoXMLAppOutputScannerMsgDETAIL_ProductionError(108); }, 3, 19392,
         u"Production 'array' not satisfied", u"JSON production", JSONBase},
        {"production 124", [] { return new QoXMLAppOutputScannerMsgDETAIL_ProductionError(124); }, 3, 19392,
         u"Production 'JSON' not satisfied", u"JSON production", JSONBase},
        {"production 132", [] { return new QoXMLAppOutputScannerMsgDETAIL_ProductionError(132); }, 3, 19392,
         u"Production 'string' not satisfied", u"JSON production", JSONBase},
        {"production 133", [] { return new QoXMLAppOutputScannerMsgDETAIL_ProductionError(133); }, 3, 19392,
         u"Production 'MorvaneCharDataOrReference' not satisfied", u"XML production",
         xml + u"#NT-MorvaneCharDataOrReference"},
        // Numbers without a name: an empty argument, and the anchor ends after its prefix.
        {"production 0", [] { return new QoXMLAppOutputScannerMsgDETAIL_ProductionError(0); }, 3, 19392,
         u"Production '' not satisfied", u"XML production", xml + u"#NT-"},
        {"production 145", [] { return new QoXMLAppOutputScannerMsgDETAIL_ProductionError(145); }, 3, 19392,
         u"Production '' not satisfied", u"XML production", xml + u"#NT-"},
        {"end tag",
         [] { return new QoXMLAppOutputScannerMsgMAIN_STagETagMismatch(u"b", u"file:///a.xml", 7, 4); }, 0,
         19388, u"End tag must not have name 'b'", u"", u""},
        {"start tag", [] { return new QoXMLAppOutputScannerMsgREASON_STagETagMismatch(u"a"); }, 1, 19391,
         u"its name must match start tag 'a'", u"", u""},
        {"tag names", [] { return new QoXMLAppOutputScannerMsgDETAIL_STagETagMismatch(u"b", u"a"); }, 3,
         19393, u"Name 'b' of end tag does not match name 'a' of its start tag", u"WFC: Element Type Match",
         xml + u"#GIMatch"},
        {"PE in markup",
         []
         { return new QoXMLAppOutputScannerMsgMAIN_IntSubsetPEInMarkup(u"%pe;", u"file:///a.xml", 30, 4); },
         0, 19389, u"Parameter entity reference '%pe;' is not allowed within markup", u"", u""},
        {"PE in markup detail",
         [] { return new QoXMLAppOutputScannerMsgDETAIL_IntSubsetPEInMarkup(u"%pe;"); }, 3, 19394,
         u"In the internal DTD subset, parameter entity reference '%pe;' is not allowed within markup",
         u"WFC: PEs in Internal Subset", xml + u"#wfc-PEinInternalSubset"},
        {"recursion", [] { return new QoXMLAppOutputScannerMsgMAIN_RecursionLimitReached(nullptr, 1, 0); }, 0,
         19399, u"Recursion limit reached", u"", u""},
    };
    const QoXMLSpecBaseURLs urls = SpecURLs();
    for (const Case& c : cases)
    {
        // Adds the row's name to each failure below, since the checks are shared by all rows.
        SCOPED_TRACE(c.name);
        QoXMLAppOutputMsgLineHandle line(c.make());
        EXPECT_EQ(line->GetLevel(), c.level);
        // One wording: the same id whatever role it is asked for.
        for (int level = 0; level <= 6; ++level)
            EXPECT_EQ(line->GetMessageId(level), c.id) << level;
        // Severity and the summary answer have no column in the table because they are the same
        // for every row.
        EXPECT_EQ(line->GetSeverity(), QoXMLAppOutputMsgLine::SeverityValidationError);
        EXPECT_FALSE(line->IsSummaryPart(line->GetLevel()));
        EXPECT_EQ(Expand(*line), c.text);
        // The pair holds the label first and the address second.
        const std::pair<QoString, QoString> reference = line->GetSpecReference(urls);
        EXPECT_EQ(Str(reference.first), c.label);
        EXPECT_EQ(Str(reference.second), c.address);
    }
}

// The rows sit on both sides of each limit: 0x1F is shown by code and the space as itself, 0xFF as
// itself and 0x100 by code. A code is "#x" and four upper-case hexadecimal digits, padded with
// zeros, so the tab becomes "#x0009".
TEST(QoXMLAppOutputScannerErrorMsgTest, TheUnexpectedCharacterShowsItselfOnlyFromSpaceToFF)
{
    struct Case
    {
        char16_t character;
        std::u16string argument;
        // Goes with the form of the argument: a character shown as itself is quoted, a code is
        // not.
        bool quoted;
    };
    const Case cases[] = {
        {u'A', u"A", true},         {u'<', u"<", true},
        {u' ', u" ", true},         {0x7F, u"\x7F", true}, // DEL is shown as itself
        {0xA0, u"\xA0", true},                             // as is the no-break space
        {0xFF, u"\xFF", true},                             // and the last Latin-1 letter
        {u'\t', u"#x0009", false},                         // control characters by their code
        {0x1F, u"#x001F", false},                          // just below the space
        {0x100, u"#x0100", false},                         // just above 0xFF
        {0x20AC, u"#x20AC", false},                        // upper-case hexadecimal digits
        {0xD800, u"#xD800", false},                        // a lone surrogate unit
        {0xFFFF, u"#xFFFF", false},
    };
    for (const Case& c : cases)
    {
        // The cast makes the trace print the character's number, 9 for the tab, which also works
        // for units that cannot be printed.
        SCOPED_TRACE(static_cast<int>(c.character));
        QoXMLAppOutputMsgLineHandle line(
            new QoXMLAppOutputScannerMsgMAIN_UnexpectedCharacter(c.character, nullptr, 0, 1));
        QoXMLAppOutputMsgTextParts parts;
        line->CollectArguments(0, nullptr, parts);
        // An assertion that ends the test, because the next lines read the first part and there
        // must be one.
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(Str(parts[0].text), c.argument);
        EXPECT_EQ(parts[0].IsQuoted(), c.quoted);
        EXPECT_TRUE(parts[0].IsShortened());
        // The quotes are not in the argument itself but come with the rendering. The argument <
        // thus appears as '<' in the sentence, while #x0009 appears bare.
        const std::u16string shown = c.quoted ? u"'" + c.argument + u"'" : c.argument;
        EXPECT_EQ(Expand(*line), u"Character " + shown + u" is grammatically unexpected");
    }
}

TEST(QoXMLAppOutputScannerErrorMsgTest, ExpectedTokensAreListPartsQuotedWhenLiteral)
{
    // One token of each kind, and a second literal that is itself a double quote. Only the two
    // literals should come out quoted.
    QoXMLAppOutputScannerMsgREASON_ExpectedTokens::TokenVector tokens = {
        {u"<", QoXMLScannerToken::KindLiteral},   {u"[0-9]", QoXMLScannerToken::KindCharClass},
        {u"Name", QoXMLScannerToken::KindSymbol}, {u"Char - '-' )", QoXMLScannerToken::KindExpression},
        {u"\"", QoXMLScannerToken::KindLiteral},
    };
    QoXMLAppOutputMsgLineHandle line(new QoXMLAppOutputScannerMsgREASON_ExpectedTokens(tokens));
    // The vector starts with a leftover part to show that the call replaces the contents. If it
    // appended, there would be six parts and not five.
    QoXMLAppOutputMsgTextParts parts = {QoXMLAppOutputMsgTextPart(u"stale", false, false)};
    line->CollectListParts(nullptr, parts);
    // Must hold before the loop, which uses the same index for the parts, the tokens and the
    // quoted array.
    ASSERT_EQ(parts.size(), tokens.size());
    const bool quoted[] = {true, false, false, false, true};
    for (size_t i = 0; i < parts.size(); ++i)
    {
        EXPECT_EQ(Str(parts[i].text), std::u16string(tokens[i].text)) << i;
        EXPECT_EQ(parts[i].IsQuoted(), quoted[i]) << i;
        EXPECT_TRUE(parts[i].IsShortened()) << i;
    }
    // The text itself has no placeholders: the tokens are only list parts.
    QoXMLAppOutputMsgTextParts arguments;
    line->CollectArguments(line->GetLevel(), nullptr, arguments);
    EXPECT_TRUE(arguments.empty());

    // With an empty token list the five parts left from the first call must disappear, not stay
    // behind.
    QoXMLAppOutputMsgLineHandle none(new QoXMLAppOutputScannerMsgREASON_ExpectedTokens({}));
    none->CollectListParts(nullptr, parts);
    EXPECT_TRUE(parts.empty());
}

TEST(QoXMLAppOutputScannerErrorMsgTest, OnlyTheReasonLineHasListParts)
{
    // Main and detail lines, with and without arguments in their text.
    const LineFactory others[] = {
        [] { return new QoXMLAppOutputScannerMsgMAIN_UnexpectedCharacter(u'x', nullptr, 0, 1); },
        [] { return new QoXMLAppOutputScannerMsgDETAIL_ProductionError(90); },
        [] { return new QoXMLAppOutputScannerMsgDETAIL_STagETagMismatch(u"b", u"a"); },
        [] { return new QoXMLAppOutputScannerMsgMAIN_RecursionLimitReached(nullptr, 0, 0); },
    };
    for (const LineFactory& make : others)
    {
        QoXMLAppOutputMsgLineHandle line(make());
        // Even a line that has no list parts has to empty the vector, so a caller can reuse one
        // vector from line to line without seeing the parts of the line before.
        QoXMLAppOutputMsgTextParts parts = {QoXMLAppOutputMsgTextPart(u"stale", false, false)};
        line->CollectListParts(nullptr, parts);
        EXPECT_TRUE(parts.empty());
    }
}

TEST(QoXMLAppOutputScannerErrorMsgTest, NamesAreShortenedLikeEveryArgument)
{
    // Longer than an argument may be: of the 300 characters 250 are kept, then three dots follow,
    // inside the closing quote.
    const std::u16string longName(300, u'n');
    QoXMLAppOutputMsgLineHandle line(
        new QoXMLAppOutputScannerMsgMAIN_STagETagMismatch(longName.c_str(), nullptr, 0, 0));
    EXPECT_EQ(Expand(*line), u"End tag must not have name '" + std::u16string(250, u'n') + u"...'");

    // A tab within a name is shown as a space. This differs from the unexpected-character line,
    // where a tab is the subject and is shown by its code.
    QoXMLAppOutputMsgLineHandle tabbed(new QoXMLAppOutputScannerMsgREASON_STagETagMismatch(u"a\tb"));
    EXPECT_EQ(Expand(*tabbed), u"its name must match start tag 'a b'");
}

TEST(QoXMLAppOutputScannerErrorMsgTest, AMainLineWithAnAddressPointsIntoTheDocument)
{
    // The list is released by the Destroy call at the end, so the entry found through it may be
    // used only before that.
    QoXMLDataLocationList* list = QoXMLDataLocationList::Create();
    QoXMLAppOutputMsgLineHandle main(
        new QoXMLAppOutputScannerMsgMAIN_UnexpectedCharacter(u'x', u"file:///data/a.xml", 42, 3));
    const QoXMLAppOutputMsgLocationRef subject = main->GetSubjectPart(list);
    // Ends the test on a null entry, which the checks below would otherwise follow.
    ASSERT_NE(subject.entry, nullptr);
    EXPECT_FALSE(subject.flag);
    // The expected name is obtained from the list's own interning of the address. This adds no
    // entry, as the count of 1 below confirms.
    EXPECT_EQ(subject.entry->GetName(), QoXMLDataLocationList::InternString(list, u"file:///data/a.xml"));
    EXPECT_EQ(subject.entry->GetPosition(), 42);
    EXPECT_EQ(subject.entry->GetLength(), 3);
    EXPECT_TRUE(subject.entry->GetSteps().empty());
    EXPECT_EQ(list->GetCount(), 1u);

    QoXMLAppOutputMsgLocationParts steps;
    // The place is given by address, position and length alone, so there are no steps to append.
    main->AppendLocationParts(list, steps);
    EXPECT_TRUE(steps.empty());

    // No address, reason and detail lines, and no list: no location, and the list stays as it was.
    const LineFactory without[] = {
        [] { return new QoXMLAppOutputScannerMsgMAIN_UnexpectedCharacter(u'x', nullptr, 42, 3); },
        [] { return new QoXMLAppOutputScannerMsgMAIN_RecursionLimitReached(u"", 42, 3); },
        [] {
            return new QoXMLAppOutputScannerMsgREASON_ExpectedTokens({{u"<", 0}});
        },
        [] { return new QoXMLAppOutputScannerMsgDETAIL_ProductionError(69); },
    };
    for (const LineFactory& make : without)
    {
        QoXMLAppOutputMsgLineHandle line(make());
        // An empty address counts as no address, just like a null pointer, even though a position
        // and a length were given.
        EXPECT_TRUE(line->GetSubjectPart(list).IsNull());
    }
    // The main line does have an address, but without a list there is nowhere to put an entry, so
    // the result is null as well.
    EXPECT_TRUE(main->GetSubjectPart(nullptr).IsNull());
    // Still the single entry from the first lookup: none of the five lookups that came back null
    // has added one.
    EXPECT_EQ(list->GetCount(), 1u);
    QoXMLDataLocationList::Destroy(list);
}

TEST(QoXMLAppOutputScannerErrorMsgTest, OneLineTextIsTheMainLineAlone)
{
    QoXMLAppOutputMsgLineHandle main(new QoXMLAppOutputScannerMsgMAIN_STagETagMismatch(u"b", nullptr, 0, 0));
    // The children hang on the main line, so the vector below needs to hold only that one handle.
    main->GetChildLines().push_back(new QoXMLAppOutputScannerMsgREASON_STagETagMismatch(u"a"));
    main->GetChildLines().push_back(new QoXMLAppOutputScannerMsgDETAIL_STagETagMismatch(u"b", u"a"));
    const QoXMLAppOutputMsgLineVector lines = {main};
    // Neither the reason "its name must match start tag 'a'" nor the detail line may show up in
    // this form, although both are attached.
    EXPECT_EQ(Str(RenderMessageLinesAsText(lines)), u"End tag must not have name 'b'");
}
} // namespace

} // namespace qoxmlappoutputscannererrormsgtest
