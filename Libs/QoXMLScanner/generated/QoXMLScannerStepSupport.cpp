/*
 * Supplies the one-token expected lists and the letter-by-letter keyword matching that the scanner
 * steps share. A table filled at compile time holds each token index followed by the end mark, so
 * a list is a pointer into static storage that nobody allocates or frees. MatchLetters reads
 * characters through the state. On a mismatch it has LetterToken turn the missed letter into such
 * a list, by way of SingleToken, and offers the failure with it.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"

#include <array>

#include "Libs/QoXMLScanner/generated/QoXMLScannerTokenTable.h"

namespace QoXMLScannerSteps
{
// The header declares this array extern, which gives the const definition external linkage, so
// other sources can use it as their empty list.
const int32_t nothingExpected[] = {End};

namespace
{
// Row i holds token i followed by the end mark.
constexpr std::array<int32_t, 2 * QoXMLScannerTokenCount> MakeSingleTokens()
{
    // Two slots per token, so row i starts at 2 * i.
    std::array<int32_t, 2 * QoXMLScannerTokenCount> rows{};
    for (int32_t i = 0; i < QoXMLScannerTokenCount; ++i)
    {
        rows[2 * static_cast<size_t>(i)] = i;
        rows[2 * static_cast<size_t>(i) + 1] = End;
    }
    return rows;
}
// As a compile-time constant the table is ready before any dynamic initialisation runs, and
// pointers into it stay valid for the whole program.
constexpr std::array<int32_t, 2 * QoXMLScannerTokenCount> singleTokens = MakeSingleTokens();
} // namespace

const int32_t* SingleToken(int32_t index)
{
    // An index outside the table yields the empty list instead of a pointer past the rows. Index
    // 46 gives the address of slot 92, where a reader finds 46 and then the end mark.
    if (index < 0 || index >= QoXMLScannerTokenCount)
        return nothingExpected;
    return &singleTokens[2 * static_cast<size_t>(index)];
}

// The numbers are row indices of the token table and must follow it if rows move. Case matters:
// 'E' is row 47 and 'e' is row 45. A letter without a case here gives the empty list, so its
// failure keeps the position but names no token.
const int32_t* LetterToken(char16_t letter)
{
    switch (letter)
    {
    case u'A':
        return SingleToken(46);
    case u'C':
        return SingleToken(30);
    case u'D':
        return SingleToken(12);
    case u'E':
        return SingleToken(47);
    case u'O':
        return SingleToken(22);
    case u'P':
        return SingleToken(44);
    case u'T':
        return SingleToken(38);
    case u'Y':
        return SingleToken(42);
    case u'?':
        return SingleToken(7);
    case u'[':
        return SingleToken(37);
    case u'a':
        return SingleToken(78);
    case u'c':
        return SingleToken(77);
    case u'd':
        return SingleToken(79);
    case u'e':
        return SingleToken(45);
    case u'g':
        return SingleToken(87);
    case u'i':
        return SingleToken(50);
    case u'l':
        return SingleToken(32);
    case u'm':
        return SingleToken(24);
    case u'n':
        return SingleToken(61);
    case u'o':
        return SingleToken(51);
    case u'r':
        return SingleToken(48);
    case u's':
        return SingleToken(49);
    case u't':
        return SingleToken(73);
    case u'x':
        return SingleToken(13);
    default:
        return nothingExpected;
    }
}

bool MatchLetters(uint64_t& p, QoXMLScannerState* state, const char16_t* keyword, int32_t production,
                  const char16_t* unit, uint64_t line)
{
    // The keyword must end with a null character; an empty one matches at once and leaves p where
    // it was.
    for (const char16_t* k = keyword; *k != 0; ++k)
    {
        // The next character is tested before p moves, so after a mismatch p is still on the last
        // letter that matched. With p on 10 and two letters to match, 11 and 12 are tested; if the
        // second differs, the failure is at 12 and p stays on 11.
        if (state->CharAt(p + 1) != *k)
            return Fail(state, p + 1, production, LetterToken(*k), unit, line);
        ++p;
    }
    return true;
}
} // namespace QoXMLScannerSteps
