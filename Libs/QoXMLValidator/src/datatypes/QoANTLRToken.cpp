/*
 * Makes the standard tokens and the debug texts of tokens, in which the type number stands in
 * angle brackets after the quoted text.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoANTLRToken.h"

#include <string>

namespace antlr
{
namespace
{
std::u16string TokenNumberText(int64_t n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}
} // namespace

// The extern declaration in the header gives this constant external linkage; without it each
// source file would have its own.
const TokenRef nullToken;

std::u16string Token::ToString() const
{
    return u"[\"" + GetText() + u"\",<" + TokenNumberText(type) + u">]";
}

std::u16string CommonToken::ToString() const
{
    return u"[\"" + text + u"\",<" + TokenNumberText(type) + u">,line=" + TokenNumberText(line) +
           u",column=" + TokenNumberText(column) + u",pos=" + TokenNumberText(position) + u",size=" +
           TokenNumberText(size) + u"]";
}

TokenRef MakeCommonToken()
{
    return std::make_shared<CommonToken>();
}
} // namespace antlr
