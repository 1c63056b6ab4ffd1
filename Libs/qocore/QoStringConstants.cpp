#include "Libs/qocore/QoString.h"

// Texts that the whole program shares, so that each exists once.
const char16_t psz_CRLF[] = u"\r\n";
const char16_t psz_CR[] = u"\r";
const char16_t psz_LF[] = u"\n";
const char16_t psz_PathSeparators[] = u"/\\";
const char16_t psz_WhiteSpace[] = u" \t\r\n";
const char16_t psz_WhiteSpaceNbsp[] = u" \t\r\n\u00A0";
