/*
 * Result codes judged by sign alone: the casts turn the 0x8 constants negative, while S_FALSE,
 * being 1, still counts as success.
 */
#pragma once

// COM result codes: negative values are failures.

#include "platform/win32/WinTypes.h"

using HRESULT = LONG;
using SCODE = LONG;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

constexpr bool SUCCEEDED(HRESULT result)
{
    return result >= 0;
}
constexpr bool FAILED(HRESULT result)
{
    return result < 0;
}
