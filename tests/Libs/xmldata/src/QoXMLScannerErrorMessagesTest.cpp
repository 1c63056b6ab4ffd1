/*
 * Checks how scanner error records turn into message lines for the user. A record is built with a
 * kind, a character, a production number and a list of token numbers, then asked to append its
 * message lines to a vector. Each line is reduced to its dynamic class, its expanded text and its
 * list parts, and these are compared with a table. Other tests cover the specification link, kinds
 * that yield no message, and appending to a vector that already holds lines. File-scope helpers do
 * the building and the reduction, so a new case is mostly one more table row.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScannerError.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLAppOutputScannerErrorMsg.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLineHelper.h"
#include "Libs/xmldata/src/QoXMLDataLocationList.h"
#include "Libs/xmldata/src/QoXMLSpecBaseURLs.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscannererrormessagestest
{
namespace
{
// Copies the characters into a string of its own, so the result can be compared with u"" literals
// and kept after the QoString is gone.
std::u16string Str(const QoString& text)
{
    return std::u16string(text.View());
}

// Expands the text at the line's own level, with no context given to the helper. The text collects
// in the helper's outputText, so it is copied out before the helper goes out of scope.
std::u16string Expand(QoXMLAppOutputMsgLine& line)
{
    QoXMLAppOutputMsgLineHelper helper(nullptr);
    helper.ExpandMessageText(line.GetLevel(), line);
    return std::u16string(helper.outputText.View());
}

// Flattens the list parts into plain strings. A quoted part gets single quotes around it, so the
// literal token '>' stays distinct from an unquoted production name such as Name.
std::vector<std::u16string> ListParts(const QoXMLAppOutputMsgLine& line)
{
    QoXMLAppOutputMsgTextParts parts;
    line.CollectListParts(nullptr, parts);
    std::vector<std::u16string> texts;
    for (const QoXMLAppOutputMsgTextPart& part : parts)
        texts.push_back(part.IsQuoted() ? u"'" + Str(part.text) + u"'" : Str(part.text));
    return texts;
}

// A line as the test compares it: its class, its text and its list.
struct LineView
{
    // Holds the name from typeid, whose spelling depends on the compiler; compare it only with
    // TypeName<T>(), not with a literal.
    std::string type;
    std::u16string text;
    // Empty by default, so a table row can leave it out; such a row then demands that the line
    // yields no list parts.
    std::vector<std::u16string> list = {};
};

LineView View(QoXMLAppOutputMsgLine& line)
{
    // typeid on a reference to a polymorphic object gives the dynamic class, so a line of the
    // wrong derived class is noticed even when its text is right.
    return {typeid(line).name(), Expand(line), ListParts(line)};
}

template <class T> std::string TypeName()
{
    return typeid(T).name();
}

// Builds a record with a fixed position of 17 and a length of 2, which the first test later reads
// back from the main line. Kinds that name something in their message take it from first and
// second, as with end tag 'b' and start tag 'a'.
QoXMLScannerError Record(int32_t kind, char16_t character, int32_t production, const int32_t* tokens,
                         const char16_t* first = nullptr, const char16_t* second = nullptr)
{
    QoXMLScannerError error(u"Libs/QoXMLScanner/generated/QoXMLScanner_test", 10, 17, 2, kind, first, second);
    error.character = character;
    error.production = production;
    error.expectedTokens = tokens;
    return error;
}

const int32_t TagEnd[] = {9, 10, QoXMLScannerError::TokenListEnd};           // "/>" ">"
// The expected parts are '<', [0-9], Name, Char - '-' ) and '"', in this order. The first and last
// are quoted literals and the three between them are not, so both branches of ListParts run.
const int32_t Mixed[] = {0, 36, 8, 29, 33, QoXMLScannerError::TokenListEnd}; // one of each kind
// An empty list is not the same as a null one: with it the reason line has no parts, while a null
// list makes the production itself the one expected part.
const int32_t Nothing[] = {QoXMLScannerError::TokenListEnd};
// Only the tokens up to the first end count.
const int32_t TwoGroups[] = {10, QoXMLScannerError::TokenListEnd, 9, QoXMLScannerError::TokenListEnd};

// Runs each record through CreateMessageLines and compares the main line and its children with the
// table, then checks levels, location and the short text.
TEST(QoXMLScannerErrorMessagesTest, EachKindGivesItsMainLineAndChildren)
{
    using Unexpected = QoXMLAppOutputScannerMsgMAIN_UnexpectedCharacter;
    using More = QoXMLAppOutputScannerMsgMAIN_MoreCharactersRequired;
    using Expected = QoXMLAppOutputScannerMsgREASON_ExpectedTokens;
    using ProductionError = QoXMLAppOutputScannerMsgDETAIL_ProductionError;
    struct Case
    {
        const char* name;
        QoXMLScannerError record;
        std::vector<LineView> lines; // the main line first, then its children in order
    };
    // A character of 0 stands for the end of the input and selects the "More characters" line
    // instead of "Unexpected character". A tab cannot be shown as itself, so it appears as #x0009.
    // Production 69 gives 'STag' directly, and pull step 103 must give the same name.
    const Case cases[] = {
        {"syntax",
         Record(1, u'x', 69, TagEnd),
         {{TypeName<Unexpected>(), u"Character 'x' is grammatically unexpected"},
          {TypeName<Expected>(), u"one of the following is expected", {u"'/>'", u"'>'"}},
          {TypeName<ProductionError>(), u"Production 'STag' not satisfied"}}},
        {"syntax at the end",
         Record(1, 0, 69, TagEnd),
         {{TypeName<More>(), u"More characters are grammatically required"},
          {TypeName<Expected>(), u"one of the following is expected", {u"'/>'", u"'>'"}},
          {TypeName<ProductionError>(), u"Production 'STag' not satisfied"}}},
        {"every kind of token",
         Record(1, u'\t', 81, Mixed),
         {{TypeName<Unexpected>(), u"Character #x0009 is grammatically unexpected"},
          {TypeName<Expected>(),
           u"one of the following is expected",
           {u"'<'", u"[0-9]", u"Name", u"Char - '-' )", u"'\"'"}},
          {TypeName<ProductionError>(), u"Production 'prolog' not satisfied"}}},
        {"no list: the production itself",
         Record(1, u'1', 90, nullptr),
         {{TypeName<Unexpected>(), u"Character '1' is grammatically unexpected"},
          {TypeName<Expected>(), u"one of the following is expected", {u"Name"}},
          {TypeName<ProductionError>(), u"Production 'Name' not satisfied"}}},
        {"empty list",
         Record(1, u'y', 0, Nothing),
         {{TypeName<Unexpected>(), u"Character 'y' is grammatically unexpected"},
          {TypeName<Expected>(), u"one of the following is expected", {}},
          {TypeName<ProductionError>(), u"Production '' not satisfied"}}},
        {"first group only",
         Record(1, u'y', 94, TwoGroups),
         {{TypeName<Unexpected>(), u"Character 'y' is grammatically unexpected"},
          {TypeName<Expected>(), u"one of the following is expected", {u"'>'"}},
          {TypeName<ProductionError>(), u"Production 'ETag' not satisfied"}}},
        // The pull steps are reported as the productions they stand for.
        {"pull element",
         Record(1, u'x', 103, nullptr),
         {{TypeName<Unexpected>(), u"Character 'x' is grammatically unexpected"},
          {TypeName<Expected>(), u"one of the following is expected", {u"STag"}},
          {TypeName<ProductionError>(), u"Production 'STag' not satisfied"}}},
        {"pull content",
         Record(1, u'x', 97, TagEnd),
         {{TypeName<Unexpected>(), u"Character 'x' is grammatically unexpected"},
          {TypeName<Expected>(), u"one of the following is expected", {u"'/>'", u"'>'"}},
          {TypeName<ProductionError>(), u"Production 'content' not satisfied"}}},
        {"pull Misc",
         Record(1, 0, 105, nullptr),
         {{TypeName<More>(), u"More characters are grammatically required"},
          {TypeName<Expected>(), u"one of the following is expected", {u"Misc"}},
          {TypeName<ProductionError>(), u"Production 'Misc' not satisfied"}}},
        {"PE reference in markup",
         Record(2, u'%', 0, nullptr, u"%pe;"),
         {{TypeName<QoXMLAppOutputScannerMsgMAIN_IntSubsetPEInMarkup>(),
           u"Parameter entity reference '%pe;' is not allowed within markup"},
          {TypeName<QoXMLAppOutputScannerMsgDETAIL_IntSubsetPEInMarkup>(),
           u"In the internal DTD subset, parameter entity reference '%pe;' is not allowed within markup"}}},
        {"tag mismatch",
         Record(3, u'<', 0, nullptr, u"b", u"a"),
         {{TypeName<QoXMLAppOutputScannerMsgMAIN_STagETagMismatch>(), u"End tag must not have name 'b'"},
          {TypeName<QoXMLAppOutputScannerMsgREASON_STagETagMismatch>(), u"its name must match start tag 'a'"},
          {TypeName<QoXMLAppOutputScannerMsgDETAIL_STagETagMismatch>(),
           u"Name 'b' of end tag does not match name 'a' of its start tag"}}},
        {"recursion limit",
         Record(4, u'<', 0, nullptr),
         {{TypeName<QoXMLAppOutputScannerMsgMAIN_RecursionLimitReached>(), u"Recursion limit reached"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QoXMLAppOutputMsgLineVector lines;
        c.record.CreateMessageLines(lines, u"file:///data/t.xml");
        // Asserted before lines[0] is dereferenced. Reasons and details hang below the main line,
        // so one record adds one entry however many lines it shows.
        ASSERT_EQ(lines.size(), 1u);
        QoXMLAppOutputMsgLine& main = *lines[0];
        std::vector<LineView> seen = {View(main)};
        for (const QoXMLAppOutputMsgLineHandle& child : main.GetChildLines())
            seen.push_back(View(*child));
        // Both vectors are indexed together below, so their sizes must agree first. A failed
        // ASSERT leaves the whole test, and later cases do not run.
        ASSERT_EQ(seen.size(), c.lines.size());
        for (size_t i = 0; i < seen.size(); ++i)
        {
            EXPECT_EQ(seen[i].type, c.lines[i].type) << i;
            EXPECT_EQ(seen[i].text, c.lines[i].text) << i;
            EXPECT_EQ(seen[i].list, c.lines[i].list) << i;
        }
        // Main lines, reason lines and detail lines.
        EXPECT_EQ(main.GetLevel(), 0);
        // Reason lines have level 1 and detail lines level 3. Three lines give {1, 3}; two lines,
        // as for the PE reference, have no reason and give {3}; the recursion limit has one line
        // and gives an empty vector, so the loop is skipped.
        const std::vector<int> levels =
            c.lines.size() == 3 ? std::vector<int>{1, 3} : std::vector<int>(c.lines.size() - 1, 3);
        for (size_t i = 0; i < levels.size(); ++i)
            EXPECT_EQ(main.GetChildLines()[i]->GetLevel(), levels[i]) << i;

        // The main line marks the record's stretch of the document; its children mark nothing.
        const auto& located = dynamic_cast<const QoXMLAppOutputScannerErrorMsg&>(main);
        EXPECT_EQ(Str(located.GetDocumentAddress()), u"file:///data/t.xml");
        EXPECT_EQ(located.GetPosition(), 17u);
        EXPECT_EQ(located.GetLength(), 2u);
        // The list must be given back through Destroy. The checks in between are EXPECTs, which
        // carry on after a failure and so still reach that call.
        QoXMLDataLocationList* list = QoXMLDataLocationList::Create();
        EXPECT_FALSE(main.GetSubjectPart(list).IsNull());
        for (const QoXMLAppOutputMsgLineHandle& child : main.GetChildLines())
            EXPECT_TRUE(child->GetSubjectPart(list).IsNull());
        QoXMLDataLocationList::Destroy(list);

        // As one text only the main line shows.
        QoString text;
        c.record.GetMessageText(text);
        EXPECT_EQ(Str(text), c.lines[0].text);
    }
}

TEST(QoXMLScannerErrorMessagesTest, ThePullElementLinksToTheSTagAnchor)
{
    QoXMLSpecBaseURLs urls;
    urls.urls[QoXMLSpecBaseURLs::XML10] = u"https://www.w3.org/TR/xml/";
    QoXMLAppOutputMsgLineVector lines;
    Record(1, u'x', 103, nullptr).CreateMessageLines(lines, nullptr);
    ASSERT_EQ(lines.size(), 1u);
    // Child 0 is the reason line and child 1 the production detail, which carries the link.
    // Production 103 must lead to the anchor of STag, the production it is reported as.
    const std::pair<QoString, QoString> reference = lines[0]->GetChildLines()[1]->GetSpecReference(urls);
    EXPECT_EQ(Str(reference.first), u"XML production");
    EXPECT_EQ(Str(reference.second), u"https://www.w3.org/TR/xml/#NT-STag");
}

TEST(QoXMLScannerErrorMessagesTest, KindsWithoutMessagesAddNothing)
{
    // The casts give the braced list a single element type, which the range-based for needs. The
    // value 7 checks that a number with no message is passed over in the same way as the named
    // kinds.
    for (int32_t kind :
         {int32_t(QoXMLScannerError::KindNone), int32_t(QoXMLScannerError::KindStoppedByHandler),
          int32_t(QoXMLScannerError::KindPullSuspended), int32_t(7)})
    {
        QoXMLAppOutputMsgLineVector lines;
        Record(kind, u'x', 90, nullptr).CreateMessageLines(lines, u"file:///a.xml");
        EXPECT_TRUE(lines.empty()) << kind;
        // Starts non-empty to show that GetMessageText clears the text when there is no message,
        // rather than leaving the old one.
        QoString text = u"stale";
        Record(kind, u'x', 90, nullptr).GetMessageText(text);
        EXPECT_TRUE(text.IsEmpty()) << kind;
    }
}

TEST(QoXMLScannerErrorMessagesTest, LinesAreAppendedAfterWhatTheListHolds)
{
    QoXMLAppOutputMsgLineVector lines;
    Record(4, u'<', 0, nullptr).CreateMessageLines(lines, nullptr);
    Record(1, u'x', 90, nullptr).CreateMessageLines(lines, nullptr);
    // Two calls on one vector must leave two lines in call order; a call that cleared the vector
    // first would leave one.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Expand(*lines[0]), u"Recursion limit reached");
    EXPECT_EQ(Expand(*lines[1]), u"Character 'x' is grammatically unexpected");
    // Without an address the main lines point nowhere.
    QoXMLDataLocationList* list = QoXMLDataLocationList::Create();
    // Record still sets position 17 and length 2, so it is the null address alone that leaves the
    // subject empty here.
    EXPECT_TRUE(lines[0]->GetSubjectPart(list).IsNull());
    EXPECT_TRUE(lines[1]->GetSubjectPart(list).IsNull());
    QoXMLDataLocationList::Destroy(list);
}
} // namespace

} // namespace qoxmlscannererrormessagestest
