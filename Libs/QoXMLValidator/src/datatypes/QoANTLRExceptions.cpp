/*
 * Builds the texts of failed matches. The location is copied from the scanner when the exception
 * is made, while the wording is put together from the stored kind and characters when GetMessage
 * is called; ToString of the base class puts the location in front.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoANTLRExceptions.h"

#include <cwctype>
#include <string>

#include "Libs/QoXMLValidator/src/datatypes/QoANTLRCharScanner.h"

namespace antlr
{
namespace
{
std::u16string ExceptionNumberText(int64_t n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}
} // namespace

// Which characters count as printable depends on the C locale, so the same character may be shown
// quoted or in hex.
std::u16string CharName(int32_t c)
{
    if (c == -1)
        return u"EOF";
    const char16_t unit = char16_t(c & 0xFFFF);
    if (std::iswprint(std::wint_t(unit)))
        return std::u16string(u"'") + unit + u"'";
    static const char16_t digits[] = u"0123456789ABCDEF";
    std::u16string out = u"0x";
    // Starts at the highest digit: two digits up to 255, so 10 gives 0x0A, and four above, so
    // 0x2028 stays 0x2028.
    for (int shift = c > 255 ? 12 : 4; shift >= 0; shift -= 4)
        out += digits[(c >> shift) & 0xF];
    return out;
}

std::u16string RecognitionException::GetLocationPrefix() const
{
    std::u16string out;
    if (!fileName.empty())
        out = fileName + u":";
    if (line != -1)
    {
        if (fileName.empty())
            out += u"line ";
        out += ExceptionNumberText(line);
        if (column != -1)
            out += u":" + ExceptionNumberText(column);
        out += u":";
    }
    return out + u" ";
}

// The scanner is read here and must not be null. The match methods throw before they consume, so
// outside guessing the column is that of the offending character.
MismatchedCharException::MismatchedCharException(int32_t found, int32_t expected, bool negated,
                                                 const CharScanner* scanner)
    : RecognitionException(u"Mismatched char", scanner->GetFilename(), scanner->GetLine(),
                           scanner->GetColumn()),
      kind(negated ? NotChar : Char), found(found), expected(expected), scanner(scanner)
{
}

// The lower bound is kept in expected, the upper one in high.
MismatchedCharException::MismatchedCharException(int32_t found, int32_t low, int32_t high, bool negated,
                                                 const CharScanner* scanner)
    : RecognitionException(u"Mismatched char", scanner->GetFilename(), scanner->GetLine(),
                           scanner->GetColumn()),
      kind(negated ? NotRange : Range), found(found), expected(low), high(high), scanner(scanner)
{
}

MismatchedCharException::MismatchedCharException(int32_t found, bool negated, const CharScanner* scanner)
    : RecognitionException(u"Mismatched char", scanner->GetFilename(), scanner->GetLine(),
                           scanner->GetColumn()),
      kind(negated ? NotSet : Set), found(found), expected(0), scanner(scanner)
{
}

// Replaces the short text given to the base class. Characters go through CharName, so the end of
// the input reads as EOF.
std::u16string MismatchedCharException::GetMessage() const
{
    switch (kind)
    {
    case Char:
        return u"expecting " + CharName(expected) + u", found " + CharName(found);
    case NotChar:
        // The character found is the expected one here, so it is named once.
        return u"expecting anything but " + CharName(expected) + u"; got it anyway";
    case Range:
        return u"expecting token in range: " + CharName(expected) + u".." + CharName(high) + u", found " +
               CharName(found);
    case NotRange:
        return u"expecting token NOT in range: " + CharName(expected) + u".." + CharName(high) + u", found " +
               CharName(found);
    case Set:
        return u"expecting one of (), found " + CharName(found);
    default:
        return u"expecting NOT one of (), found " + CharName(found);
    }
}
} // namespace antlr
