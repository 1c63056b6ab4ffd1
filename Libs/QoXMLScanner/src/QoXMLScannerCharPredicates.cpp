/*
 * Tests whether the UTF-16 unit at a position belongs to one of the character classes of the XML
 * grammar. Nothing here moves the scan: the predicates that get the position by pointer just read
 * it and leave advancing to the caller. Characters beyond the BMP are judged one unit at a time,
 * so a surrogate counts by looking at its neighbour. The literal and comment tests share one
 * helper that first refuses their delimiters and then applies the general XML character test.
 */
#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"

const char16_t QoXMLScannerAdditionalScannersUnit[] = u"Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners";

namespace
{
inline bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
inline bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// A Char that is none of the three excluded units (0 stands for no further exclusion).
inline bool IsCharExcept(uint64_t position, QoXMLScannerState* state, char16_t a, char16_t b, char16_t c)
{
    const char16_t unit = state->CharAt(position);
    // With 0 for b or c, a zero unit is refused here, before the XML character test.
    if (unit == a || unit == b || unit == c)
        return false;
    return QoXMLScanner_IsXMLCharUnitAt(unit, position, state);
}
} // namespace

bool QoXMLScanner_IsSurrogatePairHalfAt(char16_t unit, uint64_t position, QoXMLScannerState* state)
{
    // Both halves of U+1F600 (D83D DE00) pass: D83D finds DE00 after it, DE00 finds D83D before
    // it. A lone half fails.
    if (IsHighSurrogate(unit))
        return IsLowSurrogate(state->CharAt(position + 1));
    // A low half at the very start has nothing before it.
    return IsLowSurrogate(unit) && position != 0 && IsHighSurrogate(state->CharAt(position - 1));
}

bool QoXMLScanner_IsSupplementaryNameCharAt(uint64_t position, QoXMLScannerState* state)
{
    // U+EFFFF is the pair DB7F DFFF: planes 15 and 16 (private use) are no name characters.
    const char16_t unit = state->CharAt(position);
    if (IsHighSurrogate(unit))
        return unit <= 0xDB7F && IsLowSurrogate(state->CharAt(position + 1));
    if (!IsLowSurrogate(unit) || position == 0)
        return false;
    const char16_t high = state->CharAt(position - 1);
    return IsHighSurrogate(high) && high <= 0xDB7F;
}

bool QoXMLScanner_IsAttValueCharQuot(uint64_t* position, QoXMLScannerState* state)
{
    return IsCharExcept(*position, state, u'"', u'&', u'<');
}

bool QoXMLScanner_IsAttValueCharApos(uint64_t* position, QoXMLScannerState* state)
{
    return IsCharExcept(*position, state, u'\'', u'&', u'<');
}

// Unlike the attribute value tests this lets < through and stops at %, which starts a parameter
// entity reference.
bool QoXMLScanner_IsEntityValueCharQuot(uint64_t* position, QoXMLScannerState* state)
{
    return IsCharExcept(*position, state, u'"', u'%', u'&');
}

bool QoXMLScanner_IsEntityValueCharApos(uint64_t* position, QoXMLScannerState* state)
{
    return IsCharExcept(*position, state, u'\'', u'%', u'&');
}

bool QoXMLScanner_IsSystemLiteralCharQuot(uint64_t* position, QoXMLScannerState* state)
{
    return IsCharExcept(*position, state, u'"', 0, 0);
}

bool QoXMLScanner_IsSystemLiteralCharApos(uint64_t* position, QoXMLScannerState* state)
{
    return IsCharExcept(*position, state, u'\'', 0, 0);
}

// A hyphen is refused even though a single one may stand in a comment: one unit cannot tell it
// from the start of the closing mark.
bool QoXMLScanner_IsCommentChar(uint64_t* position, QoXMLScannerState* state)
{
    return IsCharExcept(*position, state, u'-', 0, 0);
}

// The apostrophe is missing from the list, so it ends a literal that is quoted with it.
bool QoXMLScanner_IsPubidUnitApos(char16_t unit)
{
    if ((unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9'))
        return true;
    switch (unit)
    {
    case 0x20:
    case 0xD:
    case 0xA:
    case u'-':
    case u'(':
    case u')':
    case u'+':
    case u',':
    case u'.':
    case u'/':
    case u':':
    case u'=':
    case u'?':
    case u';':
    case u'!':
    case u'*':
    case u'#':
    case u'@':
    case u'$':
    case u'_':
    case u'%':
        return true;
    default:
        return false;
    }
}

bool QoXMLScanner_IsPubidCharApos(uint64_t* position, QoXMLScannerState* state)
{
    return QoXMLScanner_IsPubidUnitApos(state->CharAt(*position));
}

bool QoXMLScanner_IsDecimalDigit(uint64_t* position, QoXMLScannerState* state)
{
    const char16_t unit = state->CharAt(*position);
    return unit >= u'0' && unit <= u'9';
}

bool QoXMLScanner_IsHexDigit(uint64_t* position, QoXMLScannerState* state)
{
    const char16_t unit = state->CharAt(*position);
    return (unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'F') || (unit >= u'a' && unit <= u'f');
}

// These ranges lie in the BMP, so one unit decides: 0x3020 fails and 0x3021 passes.
bool QoXMLScanner_IsIdeographic(uint64_t* position, QoXMLScannerState* state)
{
    const char16_t unit = state->CharAt(*position);
    return (unit >= 0x4E00 && unit <= 0x9FA5) || unit == 0x3007 || (unit >= 0x3021 && unit <= 0x3029);
}
