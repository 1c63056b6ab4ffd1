/*
 * Runs the scanner base class and its character buffer without a generated lexer on top. A test
 * wraps an in-memory UTF-16 string in a small concrete scanner, moves through it with Consume,
 * Match or MatchRange, and reads back position, column, look-ahead and token data. Position counts
 * characters from 0, while line and column start at 1 and tabs widen the column. BeginToken has to
 * come before the characters of a token, because CreateToken measures from there. The last test
 * checks the wording of names, exceptions and tokens, with no scanner involved.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoANTLRCharScanner.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// NextToken is overridden only to make the class concrete; the tests call CreateToken themselves.
// Text and Position expose scanner state that the checks need.
class QoANTLRTestScanner : public antlr::CharScanner
{
public:
    explicit QoANTLRTestScanner(std::u16string text, bool caseSensitive = true)
        : QoANTLRTestScanner(std::make_unique<antlr::StringInputStream>(std::move(text)), caseSensitive)
    {
    }
    antlr::TokenRef NextToken() override { return CreateToken(4); }
    bool GetLiteralsCaseSensitive() const override { return true; }
    const std::u16string& Text() const { return text; }
    int64_t Position() { return GetInputState()->position; }

private:
    // The base class is built before the member, so the buffer is made from *s while s still owns
    // the stream. Moving the pointer afterwards leaves the stream at the same address.
    QoANTLRTestScanner(std::unique_ptr<antlr::StringInputStream> s, bool caseSensitive)
        : antlr::CharScanner(std::make_unique<antlr::CharBuffer>(*s), caseSensitive), stream(std::move(s))
    {
    }
    std::unique_ptr<antlr::StringInputStream> stream;
};

std::string ANTLRText(const std::u16string& s)
{
    // Each UTF-16 unit is narrowed to one char, so this suits only the ASCII texts compared here.
    return std::string(s.begin(), s.end());
}

TEST(QoANTLRCharScannerTest, TokensCountConsumedCharacters)
{
    QoANTLRTestScanner empty(u"");
    EXPECT_EQ(empty.LookAhead(1), -1);
    // Looking any distance past the end gives -1 as well, not just the first step.
    EXPECT_EQ(empty.LookAhead(5), -1);
    empty.BeginToken();
    antlr::TokenRef t = empty.CreateToken(4);
    EXPECT_EQ(t->GetLine(), 1);
    EXPECT_EQ(t->GetColumn(), 1);
    EXPECT_EQ(t->GetPosition(), 0);
    EXPECT_EQ(t->GetSize(), 0);

    // Two of three characters are consumed: the column goes from 1 to 3, the token starts at 0
    // with size 2, and 'c' stays out of the text.
    QoANTLRTestScanner s(u"abc");
    s.BeginToken();
    s.Consume();
    s.Consume();
    EXPECT_EQ(s.Position(), 2);
    EXPECT_EQ(s.GetColumn(), 3);
    t = s.CreateToken(7);
    EXPECT_EQ(t->GetPosition(), 0);
    EXPECT_EQ(t->GetSize(), 2);
    EXPECT_EQ(ANTLRText(s.Text()), "ab");

    // U+FFFF ends the input where it stands.
    QoANTLRTestScanner stop(u"a\xFFFF"
                            u"b");
    EXPECT_EQ(stop.LookAhead(1), 'a');
    EXPECT_EQ(stop.LookAhead(2), -1);
}

TEST(QoANTLRCharScannerTest, TabsMoveToTheNextStopButCountOneCharacter)
{
    // Stops lie at columns 1, 5, 9 and so on. After "ab" the column is 3 and the tab moves it to
    // 5; after "abcd" it is already 5, so the tab must go on to 9.
    const struct
    {
        std::u16string text;
        int64_t column;
    } rows[] = {{u"\t", 5}, {u"ab\t", 5}, {u"abcd\t", 9}, {u"abcdefg\t", 9}};
    for (const auto& row : rows)
    {
        QoANTLRTestScanner s(row.text);
        for (size_t i = 0; i < row.text.size(); ++i)
            s.Consume();
        EXPECT_EQ(s.GetColumn(), row.column);
        EXPECT_EQ(s.Position(), int64_t(row.text.size()));
    }
}

TEST(QoANTLRCharScannerTest, MatchFailuresCarryTheFailingCharacter)
{
    QoANTLRTestScanner s(u"abd");
    try
    {
        s.Match(u"abc");
        FAIL();
    }
    catch (const antlr::MismatchedCharException& e)
    {
        EXPECT_EQ(e.GetKind(), antlr::MismatchedCharException::Char);
        EXPECT_EQ(e.GetColumn(), 3);
        EXPECT_EQ(ANTLRText(e.GetMessage()), "expecting 'c', found 'd'");
        EXPECT_EQ(ANTLRText(e.ToString()), "line 1:3: expecting 'c', found 'd'");
    }
    // 'a' and 'b' were consumed before the mismatch, and 'd' was not, so the position stays on the
    // failing character.
    EXPECT_EQ(s.Position(), 2);

    // '`' is the character just below 'a' and '{' the one just above 'z'. A failed MatchRange
    // consumes nothing, hence the Consume after each failure.
    QoANTLRTestScanner r(u"`{\t");
    EXPECT_THROW(r.MatchRange('a', 'z'), antlr::MismatchedCharException);
    r.Consume();
    EXPECT_THROW(r.MatchRange('a', 'z'), antlr::MismatchedCharException);
    r.Consume();
    try
    {
        r.MatchRange('a', 'z');
        FAIL();
    }
    catch (const antlr::MismatchedCharException& e)
    {
        EXPECT_EQ(ANTLRText(e.GetMessage()), "expecting token in range: 'a'..'z', found 0x09");
    }
    r.Consume();
    try
    {
        r.Match('a');
        FAIL();
    }
    catch (const antlr::MismatchedCharException& e)
    {
        EXPECT_EQ(ANTLRText(e.GetMessage()), "expecting 'a', found EOF");
    }
    QoANTLRTestScanner az(u"az");
    az.MatchRange('a', 'z');
    az.MatchRange('a', 'z');
    EXPECT_EQ(az.LookAhead(1), -1);
}

TEST(QoANTLRCharScannerTest, CaseInsensitiveLookAheadKeepsTheTextAsRead)
{
    // Only look-ahead and matching see the lower-case form; the token text keeps 'A'.
    QoANTLRTestScanner s(u"A", false);
    EXPECT_EQ(s.LookAhead(1), 'a');
    s.Match('a');
    EXPECT_EQ(ANTLRText(s.Text()), "A");
    EXPECT_EQ(s.LookAhead(1), -1);
}

TEST(QoANTLRCharScannerTest, MarksRewindAndLongInputsCompact)
{
    QoANTLRTestScanner s(u"xyz");
    // The mark must keep 'x' and 'y' in the buffer although both are consumed, or Rewind could not
    // bring 'x' back.
    const uint64_t mark = s.Mark();
    s.Consume();
    s.Consume();
    EXPECT_EQ(s.LookAhead(1), 'z');
    s.Rewind(mark);
    EXPECT_EQ(s.LookAhead(1), 'x');

    std::u16string longText;
    for (int i = 0; i < 12000; ++i)
        longText += char16_t(u'a' + i % 26);
    QoANTLRTestScanner l(longText);
    for (int i = 0; i < 12000; ++i)
    {
        ASSERT_EQ(l.LookAhead(1), u'a' + i % 26);
        l.Consume();
    }
    EXPECT_EQ(l.LookAhead(1), -1);
    EXPECT_EQ(l.Position(), 12000);
    // All 12000 characters have been consumed with no mark held, so a queue below 5002 shows that
    // consumed characters are dropped along the way.
    EXPECT_LT(l.GetInputBuffer().QueuedCount(), 5002u);
}

TEST(QoANTLRCharScannerTest, MessagesAndTokenTexts)
{
    EXPECT_EQ(ANTLRText(antlr::CharName(-1)), "EOF");
    EXPECT_EQ(ANTLRText(antlr::CharName(0x7F)), "0x7F");
    EXPECT_EQ(ANTLRText(antlr::CharName(0xFFFE)), "0xFFFE");
    EXPECT_EQ(ANTLRText(antlr::NoViableAltForCharException('q', u"", 1, 5).ToString()),
              "line 1:5: unexpected char: 'q'");
    // A column of -1 is left out of the prefix; with neither file nor line, only the space before
    // the message remains.
    EXPECT_EQ(ANTLRText(antlr::RecognitionException(u"m", u"f", 2, -1).ToString()), "f:2: m");
    EXPECT_EQ(ANTLRText(antlr::RecognitionException(u"m").ToString()), " m");
    EXPECT_EQ(ANTLRText(antlr::CommonToken().ToString()), "[\"\",<0>,line=1,column=1,pos=0,size=0]");
    EXPECT_EQ(ANTLRText(antlr::Token().ToString()), "[\"<no text>\",<0>]");
    // The temporary stream lives until the end of the full expression, so it still exists while
    // SetPosition runs.
    EXPECT_THROW(antlr::CharBuffer(*std::make_unique<antlr::StringInputStream>(u"")).SetPosition(0),
                 antlr::CharStreamException);
}
} // namespace
