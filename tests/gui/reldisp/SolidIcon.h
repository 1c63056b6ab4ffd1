#pragma once
// Icons of one colour for the item-window tests.

#include <vector>

#include "platform/mfc/Dc.h"
#include "platform/mfc/Icons.h"

// A solid icon: every pixel of the colour, none transparent.
inline HICON QoSolidIcon(int size, COLORREF colour)
{
    const int stride = ((size + 15) / 16) * 2;
    std::vector<BYTE> maskBits(size_t(stride) * size_t(size), 0);
    CBitmap mask;
    mask.CreateBitmap(size, size, 1, 1, maskBits.data());
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap picture;
    picture.CreateCompatibleBitmap(&memory, size, size);
    CBitmap* old = memory.SelectObject(&picture);
    memory.FillSolidRect(0, 0, size, size, colour);
    memory.SelectObject(old);
    ICONINFO info{TRUE, 0, 0, static_cast<HBITMAP>(mask.m_hObject), static_cast<HBITMAP>(picture.m_hObject)};
    return CreateIconIndirect(&info);
}
