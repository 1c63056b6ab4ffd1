#pragma once

// What Reference, EntityRef, CharRef and the reference inside content and attribute values share:
// the part after the '&'. Each step leaves the position on its last unit; a failure offers its
// expected tokens at the unit that failed and leaves restoring the position to the caller.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

namespace QoXMLScannerReferenceBody
{
constexpr int32_t Reference = 20;
constexpr int32_t CharRef = 42;
constexpr int32_t EntityRef = 79;

inline constexpr int32_t expectHashOrName[] = {26, 8, QoXMLScannerError::TokenListEnd};  // "#", Name
inline constexpr int32_t expectXOrDigit[] = {13, 36, QoXMLScannerError::TokenListEnd};   // "x", [0-9]
inline constexpr int32_t expectHexDigit[] = {41, QoXMLScannerError::TokenListEnd};       // [0-9a-fA-F]
inline constexpr int32_t expectHexOrEnd[] = {35, 41, QoXMLScannerError::TokenListEnd};   // ";", [0-9a-fA-F]
inline constexpr int32_t expectDigitOrEnd[] = {35, 36, QoXMLScannerError::TokenListEnd}; // ";", [0-9]
inline constexpr int32_t expectSemicolon[] = {35, QoXMLScannerError::TokenListEnd};      // ";"

// From the '#' at p: "x" and hexadecimal digits, or decimal digits, then ';' (p ends on it). Only
// ASCII digits and a lower-case 'x' count.
inline bool ScanCharRefDigits(uint64_t& p, QoXMLScannerState* state, const char16_t* unit)
{
    ++p;
    if (state->CharAt(p) == u'x')
    {
        ++p;
        if (!QoXMLScanner_IsHexDigit(&p, state))
        {
            state->OfferFailure(p, CharRef, expectHexDigit, unit, __LINE__);
            return false;
        }
        do
            ++p;
        while (QoXMLScanner_IsHexDigit(&p, state));
        if (state->CharAt(p) != u';')
        {
            state->OfferFailure(p, CharRef, expectHexOrEnd, unit, __LINE__);
            return false;
        }
        return true;
    }
    if (!QoXMLScanner_IsDecimalDigit(&p, state))
    {
        state->OfferFailure(p, CharRef, expectXOrDigit, unit, __LINE__);
        return false;
    }
    do
        ++p;
    while (QoXMLScanner_IsDecimalDigit(&p, state));
    if (state->CharAt(p) != u';')
    {
        state->OfferFailure(p, CharRef, expectDigitOrEnd, unit, __LINE__);
        return false;
    }
    return true;
}

// From the '&' at p: a character reference (OnCharRef) or a name and ';' (OnName, OnEntityRef), with
// the last match of the one found; p ends on the ';'.
inline bool ScanAfterAmpersand(uint64_t& p, QoXMLScannerState* state, const char16_t* unit)
{
    const uint64_t ampersand = p;
    ++p;
    if (state->CharAt(p) == u'#')
    {
        if (!ScanCharRefDigits(p, state, unit))
            return false;
        state->SetLastMatch(CharRef, ampersand, p);
        if (state->EventsOn())
            state->builder->OnCharRef(state, &p);
        state->PopExpectedTokens(CharRef);
        return true;
    }
    if (!QoXMLScanner_Name(&p, state))
    {
        state->OfferFailure(p, Reference, expectHashOrName, unit, __LINE__);
        return false;
    }
    if (state->EventsOn())
        state->builder->OnName(state, &p);
    ++p;
    if (state->CharAt(p) != u';')
    {
        state->OfferFailure(p, EntityRef, expectSemicolon, unit, __LINE__);
        return false;
    }
    state->SetLastMatch(EntityRef, ampersand, p);
    if (state->EventsOn())
        state->builder->OnEntityRef(state, &p);
    state->PopExpectedTokens(EntityRef);
    return true;
}
} // namespace QoXMLScannerReferenceBody
