/*
 * Cuts attribute-list text into quoted literals and the runs between them, in one pass over a
 * token list that breaks only at quotes. Each token is checked against the pieces found so far and
 * its own edge characters, then stored as input positions. The first misfit fills the failure
 * record and ends the pass, leaving the earlier pieces in the vector.
 */
#include "Libs/xmldata/src/QoXMLScannerAttlistTextSplitter.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerError.h"
#include "Libs/QoXMLScanner/generated/QoXMLTokenList.h"
#include "Libs/qocore/QoXMLCharsAndTokens.h"

namespace
{
const char16_t* const SplitterUnit = u"Libs/QoXMLScanner/src/QoXMLScannerXMLDataBuilder";
constexpr uint64_t SplitterLine = 105;
constexpr int32_t AttlistProduction = 34;

// Expected tokens, as indices of the token table.
const int32_t ExpectWhitespace[] = {5, QoXMLScannerError::TokenListEnd};
const int32_t ExpectEndPercentWhitespace[] = {10, 55, 5, QoXMLScannerError::TokenListEnd};
const int32_t ExpectEndWhitespaceSemicolon[] = {10, 5, 35, QoXMLScannerError::TokenListEnd};
const int32_t ExpectWhitespacePercent[] = {5, 55, QoXMLScannerError::TokenListEnd};

bool Fail(QoXMLScannerError& failure, uint64_t position, const int32_t* expected)
{
    failure = QoXMLScannerError(SplitterUnit, SplitterLine, position, 0, QoXMLScannerError::KindSyntax,
                                nullptr, nullptr);
    failure.production = AttlistProduction;
    failure.expectedTokens = expected;
    return false;
}

bool IsQuote(char16_t c)
{
    return c == u'"' || c == u'\'';
}
} // namespace

bool QoXMLScannerSplitAttlistText(const char16_t* text, uint64_t length, uint64_t base,
                                  std::vector<QoXMLScannerAttlistPiece>& pieces, QoXMLScannerError& failure)
{
    pieces.clear();
    const QoXMLCharsAndTokens* table = QoXMLCharsAndTokens_1_0::GetInstance();
    QoXMLTokenList list(table, text, static_cast<int64_t>(length), 0, 52);
    // Only quotes split: white space, references and semicolons stay inside the runs.
    StoreShortName(&list, u"\"'");

    for (QoXMLTokenIterator it(&list, false); it != list.end; it.Next())
    {
        const uint64_t offset = static_cast<uint64_t>(it.position - text);
        const uint64_t n = it.tokenLength;
        // An empty token would make token[0] and token[n - 1] below meaningless.
        if (n == 0)
            break;
        const char16_t* token = it.position;

        if (IsQuote(token[0]))
        {
            // Blank runs add no piece, so two strings with only white space between them fail here
            // too.
            if (!pieces.empty() && pieces.back().literal)
                return Fail(failure, base + offset, ExpectEndPercentWhitespace);
            // An unterminated string runs to the end of the text.
            const bool closed = n >= 2 && token[n - 1] == token[0];
            // With base 100, the text a CDATA "x" gives the run [100, 107) and, from the quote at
            // offset 8, the literal [109, 110). A lone quote gives an empty literal.
            QoXMLScannerAttlistPiece piece;
            piece.literal = true;
            piece.first = base + offset + 1;
            piece.end = base + offset + (closed ? n - 1 : n);
            pieces.push_back(piece);
            continue;
        }

        bool likeStart = offset == 0;
        if (n == 1)
        {
            if (table->IsWhitespace(token[0]))
                continue;
            // A single character other than white space can only be the first piece; after a
            // literal it lacks the separating white space.
            if (!pieces.empty())
                return Fail(failure, base + offset, ExpectWhitespace);
            likeStart = true;
        }

        // A run after a literal must be set off by white space or begin a parameter-entity
        // reference, so "x"b c fails at the b.
        if (!likeStart && token[0] != u'%' && !table->IsWhitespace(token[0]))
            return Fail(failure, base + offset, ExpectWhitespacePercent);

        const char16_t last = token[n - 1];
        const bool endsText = offset + n == length;
        // Before a quote the run must end in white space or a reference's semicolon. The position
        // reported is that of the quote: offset 7 in a CDATA"x".
        if (!endsText && last != u';' && !table->IsWhitespace(last))
            return Fail(failure, base + offset + n, ExpectEndWhitespaceSemicolon);

        uint64_t first = 0;
        uint64_t end = n;
        while (end > 0 && table->IsWhitespace(token[end - 1]))
            --end;
        while (first < end && table->IsWhitespace(token[first]))
            ++first;
        // A run of white space only separates pieces and is not one itself.
        if (first == end)
            continue;
        QoXMLScannerAttlistPiece piece;
        piece.first = base + offset + first;
        piece.end = base + offset + end;
        pieces.push_back(piece);
    }
    return true;
}
