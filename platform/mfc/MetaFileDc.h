#pragma once

// Enhanced metafiles: a DC whose drawing is recorded as [MS-EMF] records (fills as rectangles with
// solid brushes, text as EXTTEXTOUTW with its font, pictures as STRETCHDIBITS) and kept in memory
// or written to a file. Text is measured on the attribute DC when one is given.

#include "platform/mfc/Dc.h"

#include <cstdint>
#include <vector>

struct HENHMETAFILE__
{
    std::vector<uint8_t> bytes;
};
using HENHMETAFILE = HENHMETAFILE__*;

// A recording DC. bounds (0.01 mm, as the frame of the picture) and reference are optional; the
// picture's size is then the attribute DC's surface, else the screen's. fileName: written on close.
HDC CreateEnhMetaFileW(HDC reference, LPCWSTR fileName, const RECT* bounds, LPCWSTR description);
// Ends the recording and frees the DC; null when the DC is none or its file could not be written.
HENHMETAFILE CloseEnhMetaFile(HDC dc);
// A copy in memory (fileName null) or written to the file; null with GetLastError on failure, and
// no file is left then.
HENHMETAFILE CopyEnhMetaFileW(HENHMETAFILE metafile, LPCWSTR fileName);
BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);
// The records; with out null the size needed.
UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* out);

class CMetaFileDC : public CDC
{
public:
    CMetaFileDC() = default;
    ~CMetaFileDC() override;

    BOOL CreateEnhanced(CDC* reference, LPCWSTR fileName, LPCRECT bounds, LPCWSTR description);
    // Draws into the recording DC that the handle names (from CreateEnhMetaFileW).
    BOOL Attach(HDC dc);
    // Measuring and the picture's size come from this DC.
    void SetAttribDC(HDC dc);
    HENHMETAFILE CloseEnhanced();

private:
    HDC m_recording = nullptr;
};

// [MS-EMF] record types written here.
constexpr uint32_t EMR_HEADER = 1;
constexpr uint32_t EMR_EOF = 14;
constexpr uint32_t EMR_SETBKMODE = 18;
constexpr uint32_t EMR_SETTEXTALIGN = 22;
constexpr uint32_t EMR_SETTEXTCOLOR = 24;
constexpr uint32_t EMR_SETBKCOLOR = 25;
constexpr uint32_t EMR_INTERSECTCLIPRECT = 30;
constexpr uint32_t EMR_SELECTOBJECT = 37;
constexpr uint32_t EMR_CREATEBRUSHINDIRECT = 39;
constexpr uint32_t EMR_RECTANGLE = 43;
constexpr uint32_t EMR_EXTSELECTCLIPRGN = 75;
constexpr uint32_t EMR_STRETCHDIBITS = 81;
constexpr uint32_t EMR_EXTCREATEFONTINDIRECTW = 82;
constexpr uint32_t EMR_EXTTEXTOUTW = 84;
