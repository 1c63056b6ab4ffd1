#pragma once

// Cell views on the screen: a grid in a pop-up frame driven by real mouse and key input from the X
// server, icons made from the desktop's PNG icons, and the pictures of each state.

#include <string>

#include <wx/uiaction.h>

#include "platform/mfc/Icons.h"
#include "platform/mfc/WindowFunctions.h"
#include "tests/gui/controls/GridTestSupport.h"

// An icon of the picture's pixels, transparent where the picture's alpha is below one half; null
// when the file does not load.
inline HICON QoTestIconFromPng(const std::string& path)
{
    wxImage image;
    if (!image.LoadFile(path, wxBITMAP_TYPE_PNG))
        return nullptr;
    int w = image.GetWidth();
    int h = image.GetHeight();
    int stride = ((w + 15) / 16) * 2;
    std::vector<BYTE> maskBits(size_t(stride) * size_t(h), 0);
    wxImage colour(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            bool clear = image.HasAlpha() && image.GetAlpha(x, y) < 128;
            if (clear)
            {
                maskBits[size_t(y * stride + x / 8)] |= BYTE(0x80 >> (x % 8));
                colour.SetRGB(x, y, 0, 0, 0);
            }
            else
                colour.SetRGB(x, y, image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
        }
    CBitmap mask;
    mask.CreateBitmap(w, h, 1, 1, maskBits.data());
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap picture;
    picture.CreateCompatibleBitmap(&memory, w, h);
    CBitmap* old = memory.SelectObject(&picture);
    memory.QoWritePixels(colour, 0, 0);
    memory.SelectObject(old);
    ICONINFO info{TRUE, 0, 0, static_cast<HBITMAP>(mask.m_hObject), static_cast<HBITMAP>(picture.m_hObject)};
    return CreateIconIndirect(&info);
}

inline std::string QoAdwaitaIcon(const std::string& name)
{
    return "/usr/share/icons/Adwaita/16x16/" + name + ".png";
}

// A pop-up frame at a fixed place of the screen with one grid in it.
class QoCellViewScreenTest : public testing::Test
{
protected:
    void CreateGrid(QoGridCell& cells, QoGrid& grid, CSize size, int width = 360, int height = 240)
    {
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"cells", WS_POPUP | WS_VISIBLE,
                                   CRect(40, 40, 40 + width + 20, 40 + height + 20), nullptr, 0));
        cells.Attach(&grid);
        ASSERT_TRUE(grid.Create(&frame, CRect(10, 10, 10 + width, 10 + height), false, false, 1, false));
        grid.SetSize(size);
        m_grid = &grid;
        grid.SetFocus();
        QoPumpUntil([&] { return CWnd::GetFocus() == &grid; });
        QoPumpFor(60);
    }
    void TearDown() override
    {
        if (m_grid != nullptr)
            m_grid->DestroyWindow();
        frame.DestroyWindow();
        QoPumpFor(5);
    }
    // The pointer to a client point of the grid, waiting until the server has it there.
    void MoveTo(CPoint client)
    {
        QoMovePointerTo(input, *m_grid, client);
        QoPumpFor(30);
    }
    void Press()
    {
        input.MouseDown();
        QoPumpFor(40);
    }
    void Release()
    {
        input.MouseUp();
        QoPumpFor(40);
    }
    void ClickAt(CPoint client)
    {
        MoveTo(client);
        Press();
        Release();
    }
    void Key(int key)
    {
        input.Char(key);
        QoPumpFor(40);
    }
    wxImage Screen()
    {
        QoPumpFor(60);
        return QoGrabClient(*m_grid);
    }
    static void Save(const wxImage& image, const std::string& name)
    {
        image.SaveFile(QoPictureFolder() + "/" + name + ".png", wxBITMAP_TYPE_PNG);
    }

    CWnd frame;
    QoGrid* m_grid = nullptr;
    wxUIActionSimulator input;
};
