#include "Libs/xmldata/src/QoXMLScannerAttlistTextSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScannerError.h"
#include "Libs/qocore/QoString.h"
#include "tests/support/Utf8.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscannerattlisttextsplittertest
{
namespace
{
// Pieces as "N:" or "L:" plus their text, joined by "|".
std::string Describe(const std::u16string& text, uint64_t base,
                     const std::vector<QoXMLScannerAttlistPiece>& pieces)
{
    std::string out;
    for (const QoXMLScannerAttlistPiece& piece : pieces)
    {
        if (!out.empty())
            out += "|";
        out += piece.literal ? "L:" : "N:";
        out += Utf8(text.substr(piece.first - base, piece.end - piece.first));
    }
    return out;
}

std::vector<int32_t> Tokens(const int32_t* list)
{
    std::vector<int32_t> out;
    for (const int32_t* p = list; p != nullptr && *p != QoXMLScannerError::TokenListEnd; ++p)
        out.push_back(*p);
    return out;
}

TEST(QoXMLScannerAttlistTextSplitter, AcceptedTexts)
{
    const struct
    {
        const char16_t* text;
        const char* pieces;
    } rows[] = {
        // Names keep type and default keywords, references as written; literals lose their quotes.
        {u"a CDATA \"x\" b CDATA #IMPLIED", "N:a CDATA|L:x|N:b CDATA #IMPLIED"},
        {u"a %t; 'y'", "N:a %t;|L:y"},
        {u"  %a.att;  ", "N:%a.att;"},
        {u"%d;'v'", "N:%d;|L:v"},
        {u"a CDATA #FIXED \"\"", "N:a CDATA #FIXED|L:"},
        // A quoted string may follow another piece's literal only with a name between them.
        {u"\"x\" b", "L:x|N:b"},
        {u"a CDATA 'unterminated", "N:a CDATA|L:unterminated"},
        {u"", ""},
        {u" \t\r\n", ""},
        {u"x", "N:x"},
        {u";", "N:;"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(Utf8(row.text));
        const std::u16string text(row.text);
        std::vector<QoXMLScannerAttlistPiece> pieces;
        QoXMLScannerError failure;
        ASSERT_TRUE(QoXMLScannerSplitAttlistText(text.data(), text.size(), 100, pieces, failure));
        EXPECT_EQ(Describe(text, 100, pieces), row.pieces);
    }
}

TEST(QoXMLScannerAttlistTextSplitter, RejectedTexts)
{
    const struct
    {
        const char16_t* text;
        size_t position; // in the text
        std::vector<int32_t> expected;
    } rows[] = {
        // Two literals with only white space between them: ">", "%" or white space expected.
        {u"a CDATA \"x\" \"y\"", 12, {10, 55, 5}},
        {u"a 'x''y'", 5, {10, 55, 5}},
        // A name run glued to the quote after it: ">", white space or ";".
        {u"a CDATA\"x\"", 7, {10, 5, 35}},
        {u"a 'x' b\"y\"", 7, {10, 5, 35}},
        // A run glued to a closing quote: white space or "%".
        {u"a 'x'bc", 5, {5, 55}},
        // A single character glued to a closing quote once a piece exists: white space.
        {u"a 'x'b", 5, {5}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(Utf8(row.text));
        const std::u16string text(row.text);
        std::vector<QoXMLScannerAttlistPiece> pieces;
        QoXMLScannerError failure;
        ASSERT_FALSE(QoXMLScannerSplitAttlistText(text.data(), text.size(), 1000, pieces, failure));
        EXPECT_EQ(failure.kind, QoXMLScannerError::KindSyntax);
        EXPECT_EQ(failure.production, 34);
        EXPECT_EQ(failure.position, 1000 + row.position);
        EXPECT_EQ(failure.length, 0u);
        EXPECT_EQ(failure.line, 105u);
        EXPECT_EQ(QoString(failure.sourceUnit), u"Libs/QoXMLScanner/src/QoXMLScannerXMLDataBuilder");
        EXPECT_EQ(Tokens(failure.expectedTokens), row.expected);
    }
}
} // namespace

} // namespace qoxmlscannerattlisttextsplittertest
