#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"

namespace
{
inline bool IsHex(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// The value of four hexadecimal digits.
inline uint32_t HexValue(const char16_t* digits)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
    {
        const char16_t c = digits[i];
        // Setting bit 0x20 folds A-F onto a-f, so one subtraction serves both cases. The digits
        // 00e9 give 0, 0, 14 and then 14 * 16 + 9 = 233.
        value = value * 16 + (c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10);
    }
    return value;
}
} // namespace

void QoXMLScanner_JSONStringToXMLText(const char16_t* text, QoString& out)
{
    out.Clear();
    if (text == nullptr)
        return;
    bool escape = false;
    for (const char16_t* p = text; *p != 0; ++p)
    {
        const char16_t c = *p;
        if (!escape)
        {
            if (c == u'&')
                out.Append(u"&amp;");
            else if (c == u'<')
                out.Append(u"&lt;");
            else if (c == u'\\')
                escape = true;
            else
                out.AppendChar(c);
            continue;
        }
        escape = false;
        switch (c)
        {
        case u'"':
        case u'/':
        case u'\\':
            out.AppendChar(c);
            break;
        case u'b':
            out.Append(u"&#8;");
            break;
        case u'f':
            out.Append(u"&#12;");
            break;
        case u'n':
            out.Append(u"&#10;");
            break;
        case u'r':
            out.Append(u"&#13;");
            break;
        case u't':
            out.Append(u"&#9;");
            break;
        case u'u':
            // Scanned strings always hold four digits here; anything shorter is dropped rather than
            // read past the terminator.
            if (IsHex(p[1]) && IsHex(p[2]) && IsHex(p[3]) && IsHex(p[4]))
            {
                // An escaped surrogate pair is one character: references to its halves would not be
                // XML text.
                const uint32_t high = HexValue(p + 1);
                // The tests run left to right and stop at the first failure. The terminator fails
                // whichever test meets it, so no unit beyond it is read.
                if (high >= 0xD800 && high <= 0xDBFF && p[5] == u'\\' && p[6] == u'u' && IsHex(p[7]) &&
                    IsHex(p[8]) && IsHex(p[9]) && IsHex(p[10]))
                {
                    const uint32_t low = HexValue(p + 7);
                    if (low >= 0xDC00 && low <= 0xDFFF)
                    {
                        // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200
                        // = 0x1F600.
                        const uint32_t code = 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
                        static const char16_t digits[] = u"0123456789ABCDEF";
                        out.Append(u"&#x");
                        // Leading zeros are left out but inner ones stay, because the whole
                        // shifted value is tested, not the single digit: 0x1F600 is written as
                        // 1F600.
                        for (int shift = 20; shift >= 0; shift -= 4)
                            if ((code >> shift) != 0)
                                out.AppendChar(digits[(code >> shift) & 0xF]);
                        out.AppendChar(u';');
                        // p stands on the first u; ten units on is the last digit of the second
                        // half, and the loop steps past it.
                        p += 10;
                        break;
                    }
                }
                out.Append(u"&#x");
                out.Append(p + 1, 4);
                out.AppendChar(u';');
                p += 4;
            }
            break;
        default:
            break;
        }
    }
}
