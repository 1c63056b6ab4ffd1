#pragma once

// Font enumeration: the installed font families and their styles, as LOGFONT records with their
// text metrics, the way the font dialogs and the font grid list them.

#include "platform/mfc/Dc.h"

constexpr int LF_FULLFACESIZE = 64;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr DWORD NTM_REGULAR = 0x00000040;
constexpr DWORD NTM_BOLD = 0x00000020;
constexpr DWORD NTM_ITALIC = 0x00000001;

struct ENUMLOGFONTEXW
{
    LOGFONTW elfLogFont;
    WCHAR elfFullName[LF_FULLFACESIZE];
    WCHAR elfStyle[LF_FACESIZE];
    WCHAR elfScript[LF_FACESIZE];
};

struct NEWTEXTMETRICW : TEXTMETRICW
{
    DWORD ntmFlags;
    UINT ntmSizeEM;
    UINT ntmCellHeight;
    UINT ntmAvgWidth;
};

struct FONTSIGNATURE
{
    DWORD fsUsb[4];
    DWORD fsCsb[2];
};

struct NEWTEXTMETRICEXW
{
    NEWTEXTMETRICW ntmTm;
    FONTSIGNATURE ntmFontSig;
};

// The callback gets an ENUMLOGFONTEXW and a NEWTEXTMETRICEXW behind the pointers; 0 ends the walk.
using FONTENUMPROCW = int (*)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM data);

// With an empty face name, one entry per family (its regular style); with a face name, every style
// of that family. Families come in name order; every face is scalable (TRUETYPE_FONTTYPE). Any
// character set is accepted: DEFAULT_CHARSET reports ANSI_CHARSET, another reports itself.
// Returns the last value the callback returned, 0 when it never ran.
int EnumFontFamiliesExW(HDC dc, const LOGFONTW* pattern, FONTENUMPROCW callback, LPARAM data, DWORD flags);

// Layer: whether an installed face of the family has a glyph of its own for the character (no
// fallback to another face), as fontconfig knows the faces; false for a family not installed.
bool QoFaceHasCharacter(const WCHAR* face, char32_t character);
