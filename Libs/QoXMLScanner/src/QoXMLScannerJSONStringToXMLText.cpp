#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"

namespace
{
inline bool IsHex(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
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
