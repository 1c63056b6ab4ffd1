#pragma once

// GUI test programs: wx starts once for the program (under Xvfb), a failed wx assertion fails the
// running test, and a memory surface gives drawing tests their pixels.

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "platform/mfc/Dc.h"

class QoWxTestEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        std::setlocale(LC_ALL, "");
        static int argc = 1;
        static char name[] = "gui-tests";
        static char* argv[] = {name, nullptr};
        wxSetAssertHandler(&QoWxTestEnvironment::OnAssert);
        wxApp::SetInstance(new wxApp);
        ASSERT_TRUE(wxEntryStart(argc, argv))
            << "wx did not start: GUI tests need an X display (run them under "
               "xvfb-run -a)";
        ASSERT_TRUE(wxTheApp->CallOnInit());
        // Messages that wx logs go to the error stream: a dialog would wait for a user.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        wxInitAllImageHandlers();
    }
    void TearDown() override
    {
        if (wxTheApp != nullptr)
            wxEntryCleanup();
    }

private:
    static void OnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                         const wxString& message)
    {
        ADD_FAILURE_AT(file.utf8_str().data(), line)
            << "wx assertion in " << function.utf8_str().data() << ": " << condition.utf8_str().data() << " "
            << message.utf8_str().data();
    }
};

inline testing::Environment* const qoWxTestEnvironment =
    testing::AddGlobalTestEnvironment(new QoWxTestEnvironment);

// A white memory surface of the given size behind a CDC.
class QoMemorySurface
{
public:
    QoMemorySurface(int width, int height)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, width, height);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
    }
    ~QoMemorySurface() { dc.SelectObject(old); }

    // The pixels drawn so far; the bitmap leaves the surface while they are read.
    wxImage Image()
    {
        dc.SelectObject(old);
        wxImage image = static_cast<HBITMAP>(bitmap.m_hObject)->bitmap.ConvertToImage();
        dc.SelectObject(&bitmap);
        return image;
    }

    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

inline COLORREF QoImagePixel(const wxImage& image, int x, int y)
{
    return RGB(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Whether a pixel of smoothed text is of the text colour: some faces (Liberation 2) draw thin stems
// without a single pixel of the colour itself, so every channel within the tolerance counts.
inline bool QoIsTextInk(COLORREF pixel, COLORREF colour, int tolerance = 48)
{
    return std::abs(int(GetRValue(pixel)) - int(GetRValue(colour))) <= tolerance &&
           std::abs(int(GetGValue(pixel)) - int(GetGValue(colour))) <= tolerance &&
           std::abs(int(GetBValue(pixel)) - int(GetBValue(colour))) <= tolerance;
}

// One row or column of the image as characters: '#' for the colour asked, '.' for anything else.
inline std::string QoImageRow(const wxImage& image, int y, int from, int to, COLORREF ink)
{
    std::string row;
    for (int x = from; x < to; ++x)
        row += QoImagePixel(image, x, y) == ink ? '#' : '.';
    return row;
}

inline std::string QoImageColumn(const wxImage& image, int x, int from, int to, COLORREF ink)
{
    std::string column;
    for (int y = from; y < to; ++y)
        column += QoImagePixel(image, x, y) == ink ? '#' : '.';
    return column;
}

// Runs the event loop until the condition holds or the time is up; false when it never held.
inline bool QoPumpUntil(const std::function<bool()>& done, int milliseconds = 2000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        wxTheApp->Yield(true);
        wxMilliSleep(2);
    }
    return true;
}

inline void QoPumpFor(int milliseconds)
{
    QoPumpUntil([] { return false; }, milliseconds);
}

// Waits until no earlier click can join the next one: the toolkit makes a press a double click within its
// double-click time of the last press, and a triple click within twice that time of the press before it
// (a triple click then eats the pair that follows it).
inline void QoPumpPastMultiClick()
{
    int doubleClick = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
    if (doubleClick <= 0)
        doubleClick = 400;
    QoPumpFor(2 * doubleClick + 100);
}
