/*
 * Checks how an encoding name is read from an XML or XQuery declaration and how an XML declaration
 * is rewritten to name another one. The two readers take the document's text and return the name
 * in lower case, or an empty string when the declaration gives none. The rewriter changes no text
 * itself: it returns a range and a replacement, which Applied() carries out here so that whole
 * documents can be compared. The last test joins both halves by reading back what was rewritten.
 */
#include "app/QoXMLDeclarationEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::u16string Blanks(size_t count)
{
    return std::u16string(count, u' ');
}

// Does the edit as a caller would: the characters from start up to but not including end give way
// to the replacement. With start equal to end it is a pure insertion.
std::u16string Applied(const std::u16string& text, const QoXMLDeclarationEdit& edit)
{
    std::u16string out = text;
    out.replace(static_cast<size_t>(edit.start), static_cast<size_t>(edit.end - edit.start),
                edit.replacement.View());
    return out;
}

struct ReadCase
{
    const char* what;
    std::u16string text;
    std::u16string expected;
};

TEST(QoXMLDeclarationEncodingTest, ReadsTheEncodingOfTheXMLDeclaration)
{
    // The names come back in lower case whatever the text has. In the row with 90 blanks, 19
    // characters stand before them, so the attribute starts at index 109, past the 100 characters
    // that are searched.
    const ReadCase cases[] = {
        {"double quotes", u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", u"utf-8"},
        {"capitals, single quotes, blanks around =", u"<?XML VERSION='1.0' ENCODING = 'ISO-8859-1'?>",
         u"iso-8859-1"},
        {"tabs and line ends as white space", u"<?xml\tversion=\"1.0\"\r\n\tencoding\t=\n'US-ASCII'?>",
         u"us-ascii"},
        {"after a byte-order mark", u"\uFEFF<?xml version='1.0' encoding='UTF-16'?>", u"utf-16"},
        {"no declaration", u"<a encoding='x'/>", u""},
        {"no encoding", u"<?xml version=\"1.0\"?><a/>", u""},
        {"no equals sign", u"<?xml version=\"1.0\" encoding \"utf-8\"?>", u""},
        {"no closing quote", u"<?xml version=\"1.0\" encoding=\"utf-8", u""},
        {"beyond the first 100 characters", u"<?xml version=\"1.0\"" + Blanks(90) + u"encoding=\"utf-8\"?>",
         u""},
        // Only the declaration counts: names after its end belong to comments and instructions.
        {"in a comment after the declaration", u"<?xml version=\"1.0\"?><!-- encoding=\"latin1\" -->", u""},
        {"in an instruction after the declaration", u"<?xml version=\"1.0\"?><?pi encoding='x'?>", u""},
        {"a declaration inside a comment", u"<!-- <?xml version=\"1.0\" encoding=\"x\"?> --><a/>", u""},
        {"a processing instruction named xml-stylesheet", u"<?xml-stylesheet encoding=\"x\"?><a/>", u""},
    };
    for (const ReadCase& c : cases)
        EXPECT_EQ(QoString(c.expected.c_str()), EncodingFromXMLDeclaration(QoString(c.text.c_str())))
            << c.what;
}

TEST(QoXMLDeclarationEncodingTest, ReadsTheEncodingOfTheXQueryVersionDeclaration)
{
    // Here the name follows the keyword directly, and the semicolon ends the declaration, so the
    // name in the comment behind it is not found.
    const ReadCase cases[] = {
        {"version and encoding", u"xquery version \"1.0\" encoding \"latin1\";\n1", u"latin1"},
        {"single quotes, capitals", u"XQUERY version '1.0' ENCODING 'UTF-8';", u"utf-8"},
        {"an equals sign is no part of it", u"xquery version \"1.0\" encoding = \"utf-8\";", u""},
        {"after the declaration's end", u"xquery version \"1.0\"; (: encoding \"utf-8\" :)", u""},
        {"no declaration", u"for $x in 1 return $x", u""},
    };
    for (const ReadCase& c : cases)
        EXPECT_EQ(QoString(c.expected.c_str()), EncodingFromXQueryDeclaration(QoString(c.text.c_str())))
            << c.what;
}

TEST(QoXMLDeclarationEncodingTest, TheDeclaredNameIsTheTablesCanonicalNameWhenItKnowsIt)
{
    // The second argument picks the syntax: 0 reads an XML declaration, 1 an XQuery one. A known
    // name changes to the table's spelling, "utf-16le" to "UTF-16" for example, while an unknown
    // one stays in the reader's lower case, as "x-unknown" does.
    EXPECT_EQ(QoString(u"latin1"),
              GetDeclaredEncodingName(u"xquery version \"1.0\" encoding \"latin1\";", 1));
    EXPECT_EQ(QoString(u"ISO-8859-1"),
              GetDeclaredEncodingName(u"xquery version \"1.0\" encoding \"iso-8859-1\";", 1));
    EXPECT_EQ(QoString(u"UTF-16"), GetDeclaredEncodingName(u"<?xml version='1.0' encoding='utf-16le'?>", 0));
    EXPECT_EQ(QoString(u"x-unknown"),
              GetDeclaredEncodingName(u"<?xml version='1.0' encoding='X-Unknown'?>", 0));
    EXPECT_EQ(QoString(), GetDeclaredEncodingName(u"<a/>", 0));
    // Kinds without a declaration read nothing, whatever the text says.
    EXPECT_EQ(QoString(), GetDeclaredEncodingName(u"<?xml version='1.0' encoding='utf-8'?>", 1));
    EXPECT_EQ(QoString(), GetDeclaredEncodingName(u"<?xml version='1.0' encoding='utf-8'?>", 4));
}

struct RewriteCase
{
    const char* what;
    std::u16string text;
    std::u16string expected;
};

TEST(QoXMLDeclarationEncodingTest, RewritesTheEncodingOfTheXMLDeclaration)
{
    // An added attribute brings a blank on either side; before standalone the declaration's own
    // blank comes on top, which gives the two blanks expected there. Where a value exists, only
    // the text inside its quotes is replaced, so the kind of quote and the blanks around the
    // equals sign survive. In the last row the attribute starts at index 119, which the reader
    // would not reach but the rewriter must.
    const RewriteCase cases[] = {
        {"the value is replaced", u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>",
         u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"},
        {"its quotes and blanks stay", u"<?XML VERSION='1.0' ENCODING = 'latin1'?>",
         u"<?XML VERSION='1.0' ENCODING = 'UTF-8'?>"},
        {"inserted before ?> with a blank", u"<?xml version=\"1.0\"?><a/>",
         u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?><a/>"},
        {"inserted before standalone", u"<?xml version=\"1.0\" standalone=\"yes\"?><a/>",
         u"<?xml version=\"1.0\"  encoding=\"UTF-8\" standalone=\"yes\"?><a/>"},
        {"a name without a value gets one", u"<?xml version=\"1.0\" encoding?>",
         u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"},
        {"a new first line ended by a carriage return", u"<a/>",
         u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r<a/>"},
        {"a declaration inside a comment is none", u"<!-- <?xml version=\"1.0\"?> --><a/>",
         u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r<!-- <?xml version=\"1.0\"?> --><a/>"},
        // Comments after the declaration are left alone.
        {"an encoding in a comment after it", u"<?xml version=\"1.0\"?><!-- encoding=\"x\" --><a/>",
         u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?><!-- encoding=\"x\" --><a/>"},
        {"a standalone in a comment after it", u"<?xml version=\"1.0\"?><!-- standalone --><a/>",
         u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?><!-- standalone --><a/>"},
        // However far the attribute stands, it is not written a second time.
        {"a long declaration", u"<?xml version=\"1.0\"" + Blanks(100) + u"encoding=\"ascii\"?><a/>",
         u"<?xml version=\"1.0\"" + Blanks(100) + u"encoding=\"UTF-8\"?><a/>"},
    };
    for (const RewriteCase& c : cases)
    {
        const QoString text(c.text.c_str());
        EXPECT_EQ(c.expected, Applied(c.text, SetXMLDeclarationEncoding(text, QoString(u"UTF-8")))) << c.what;
    }
}

TEST(QoXMLDeclarationEncodingTest, TheEditIsARangeOfTheFullText)
{
    const QoString text(u"<?xml version=\"1.0\" encoding=\"latin1\"?>");
    const QoXMLDeclarationEdit value = SetXMLDeclarationEncoding(text, QoString(u"UTF-16"));
    // The version part fills indexes 0 to 18 and the name encoding 20 to 27; then come the equals
    // sign and the quote, so latin1 occupies 30 to 35 and end is one past it.
    EXPECT_EQ(30, value.start);
    EXPECT_EQ(36, value.end);
    EXPECT_EQ(QoString(u"UTF-16"), value.replacement);

    // An empty text has nothing to replace: the whole declaration is inserted at 0, with its line
    // end.
    const QoXMLDeclarationEdit inserted = SetXMLDeclarationEncoding(QoString(u""), QoString(u"UTF-8"));
    EXPECT_EQ(0, inserted.start);
    EXPECT_EQ(0, inserted.end);
    EXPECT_EQ(QoString(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r"), inserted.replacement);
}

// What the rewrite writes is read back by the reader.
TEST(QoXMLDeclarationEncodingTest, ARewrittenDeclarationReadsBack)
{
    // One text for each way of rewriting: a new first line, an insertion before the end, one
    // before standalone, and a replaced value.
    const std::u16string texts[] = {
        u"<a/>",
        u"<?xml version=\"1.0\"?><a/>",
        u"<?xml version='1.0' standalone='no'?><a/>",
        u"<?xml version='1.0' encoding='Shift_JIS' standalone='no'?><a/>",
    };
    for (const std::u16string& text : texts)
    {
        const std::u16string written =
            Applied(text, SetXMLDeclarationEncoding(QoString(text.c_str()), QoString(u"ISO-8859-1")));
        EXPECT_EQ(QoString(u"iso-8859-1"), EncodingFromXMLDeclaration(QoString(written.c_str())));
    }
}
} // namespace
