// The print preview of a view that sits inside another window: it covers the main window, hides the
// main window's status bar until it closes, gives the activation back, and its Print button writes
// the view's pages into a PDF file that pdftotext reads.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcscreen.h>
#include <wx/uiaction.h>

#include "gui/controls/QoViewReplacement.h"
#include "platform/mfc/Panes.h"
#include "platform/mfc/StatusBar.h"
#include "platform/mfc/ToolBar.h"
#include "platform/mfc/WinApp.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"

namespace qo_view_replacement_test
{
constexpr COLORREF kRed = RGB(255, 0, 0);

class PreviewApp : public CWinApp
{
public:
    PreviewApp() : CWinApp(u"Preview test") {}
};

// Supplies the status bar whose hiding and return the tests check. The frame builds it during its
// own creation, so it exists as soon as LoadFrame succeeds.
class MainFrame : public CMDIFrameWndEx
{
public:
    CMFCStatusBar m_status;

protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(LPCREATESTRUCT create)
    {
        if (CMDIFrameWndEx::OnCreate(create) == -1)
            return -1;
        static const UINT indicators[] = {ID_SEPARATOR};
        // Returning -1 from a WM_CREATE handler makes window creation fail, so a missing status
        // bar shows up as a failed LoadFrame in SetUp.
        if (!m_status.Create(this) || !m_status.SetIndicators(indicators, 1))
            return -1;
        EnableDocking(CBRS_ALIGN_ANY);
        return 0;
    }
};

BEGIN_MESSAGE_MAP(MainFrame, CMDIFrameWndEx)
ON_WM_CREATE()
END_MESSAGE_MAP()

// Two pages, each a red block and its number; on screen a plain view.
class PageView : public QoCViewReplacement
{
public:
    int activations = 0;
    int endings = 0;

    BOOL OnPreparePrinting(CPrintInfo* info) override
    {
        // The page count must be in the print info before DoPreparePrinting receives it.
        info->SetMaxPage(2);
        return DoPreparePrinting(info);
    }
    void OnPrint(CDC* dc, CPrintInfo* info) override
    {
        // The arguments are x, y, width and height, so the block spans 100 to 600 across and 100
        // to 700 down. The page label at y = 40 stays above it.
        dc->FillSolidRect(100, 100, 500, 600, kRed);
        LOGFONTW log{};
        log.lfHeight = -24;
        // Six characters are the five letters of the name and its terminating zero.
        std::char_traits<char16_t>::copy(log.lfFaceName, u"Arial", 6);
        CFont font;
        font.CreateFontIndirect(&log);
        CFont* old = dc->SelectObject(&font);
        // Adding the page number to u'0' gives one digit, so page 2 becomes "2". This holds for
        // pages 1 to 9 only.
        const std::u16string text = u"Sheet number " + std::u16string(1, char16_t(u'0' + info->m_nCurPage));
        dc->TextOut(100, 40, text.c_str(), int(text.size()));
        // The old font goes back before the local CFont is destroyed, so the device context is not
        // left holding a deleted font.
        dc->SelectObject(old);
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { ++endings; }
    void OnActivateView(BOOL activate, CView*, CView*) override
    {
        // Deactivations are ignored, so the counter only grows and a test can compare it before
        // and after an action.
        if (activate)
            ++activations;
    }
};

class QoViewReplacementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app = std::make_unique<PreviewApp>();
        frame = new MainFrame;
        ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW));
        app->m_pMainWnd = frame;
        frame->MoveWindow(0, 0, 700, 500);
        frame->ShowWindow(SW_SHOW);
        // The view inside a window of its own, as a tab of a tabbed view holds it.
        tab = new CWnd;
        ASSERT_TRUE(
            tab->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(20, 20, 320, 220), frame, 100));
        view = new PageView;
        ASSERT_TRUE(view->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), tab, 101));
        // FALSE sets the active view without notifying it, so this call does not add to the
        // activation counter.
        frame->SetActiveView(view, FALSE);
        QoPumpFor(100);
    }
    void TearDown() override
    {
        QoSetPrintOutputPath("");
        if (frame != nullptr)
            frame->DestroyWindow();
        QoPumpFor(50);
        // The plain CWnd is deleted by hand, and only after its window has gone with the frame's.
        // The frame itself is only destroyed through DestroyWindow, never deleted here.
        delete tab;
        app.reset();
    }

    // Looks the pane up afresh on each call, so no pointer to a closed preview is kept. The tests
    // read null as "no preview open".
    CWnd* Preview() const { return frame->GetDlgItem(int(AFX_IDW_PANE_FIRST)); }
    bool StatusBarShown() const { return frame->m_status.QoGetWxWindow()->IsShown(); }

    // A real click on the preview bar's button.
    void Click(UINT id)
    {
        CWnd* bar = frame->GetDlgItem(int(AFX_IDW_PREVIEW_BAR));
        ASSERT_NE(bar, nullptr);
        CWnd* button = bar->GetDlgItem(int(id));
        ASSERT_NE(button, nullptr);
        CRect rect;
        // GetWindowRect gives screen coordinates, which the mouse simulator expects.
        button->GetWindowRect(&rect);
        wxUIActionSimulator mouse;
        mouse.MouseMove(rect.CenterPoint().x, rect.CenterPoint().y);
        QoPumpFor(50);
        mouse.MouseClick();
        // Waits at most three seconds and returns either way, so the caller has to check that the
        // preview is gone.
        QoPumpUntil([&] { return Preview() == nullptr; }, 3000);
    }

    std::unique_ptr<PreviewApp> app;
    MainFrame* frame = nullptr;
    CWnd* tab = nullptr;
    PageView* view = nullptr;
};

TEST_F(QoViewReplacementTest, ThePreviewCoversTheMainWindowAndHidesItsStatusBarUntilItCloses)
{
    ASSERT_TRUE(StatusBarShown());
    view->StartPrintPreview();
    QoPumpFor(150);
    CWnd* preview = Preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->IsKindOf(RUNTIME_CLASS(QoCViewReplacement_PrintPreview)));
    EXPECT_EQ(frame->GetActiveView(), preview);
    EXPECT_FALSE(StatusBarShown());
    EXPECT_FALSE(tab->IsWindowVisible()) << "the view's own window is covered";
    // Bar and preview fill the main window's client area, not the view's window.
    CRect client, shown, bar;
    frame->GetClientRect(&client);
    preview->GetWindowRect(&shown);
    frame->GetDlgItem(int(AFX_IDW_PREVIEW_BAR))->GetWindowRect(&bar);
    // Both rectangles arrive in screen coordinates and must be converted before they can be
    // compared with the client rectangle, whose top is 0.
    frame->ScreenToClient(&shown);
    frame->ScreenToClient(&bar);
    EXPECT_EQ(bar.top, 0);
    // A rectangle's bottom is exclusive, so equality means the bar and the preview touch without
    // gap or overlap.
    EXPECT_EQ(bar.bottom, shown.top);
    EXPECT_EQ(shown.Width(), client.Width());
    EXPECT_EQ(shown.bottom, client.bottom);
    // The first page's red block, scaled into the preview, is on the screen.
    preview->UpdateWindow();
    // Painting has to reach the screen before the pixels are copied from it.
    QoPumpFor(150);
    CRect screen;
    preview->GetWindowRect(&screen);
    wxScreenDC dc;
    wxBitmap picture(screen.Width(), screen.Height());
    {
        // The inner scope ends the memory context, which releases the bitmap before it is
        // converted to an image.
        wxMemoryDC memory(picture);
        memory.Blit(0, 0, screen.Width(), screen.Height(), &dc, screen.left, screen.top);
    }
    wxImage image = picture.ConvertToImage();
    int red = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            red += QoImagePixel(image, x, y) == kRed;
    EXPECT_GT(red, 1000) << "the page's block, scaled";
    const std::string pictures = std::string(QO_BINARY_DIR) + "/pictures";
    std::filesystem::create_directories(pictures);
    image.SaveFile(pictures + "/print-preview.png", wxBITMAP_TYPE_PNG);

    // Taken while the preview is still open, so that only activations caused by closing it count
    // below.
    const int activationsBefore = view->activations;
    Click(AFX_ID_PREVIEW_CLOSE);
    EXPECT_EQ(Preview(), nullptr);
    EXPECT_EQ(frame->GetDlgItem(int(AFX_IDW_PREVIEW_BAR)), nullptr);
    EXPECT_TRUE(StatusBarShown());
    EXPECT_TRUE(tab->IsWindowVisible());
    EXPECT_EQ(frame->GetActiveView(), view) << "the view active before is active again";
    EXPECT_GT(view->activations, activationsBefore);
    // Closing without printing must still end the print job, and exactly once.
    EXPECT_EQ(view->endings, 1);
}

TEST_F(QoViewReplacementTest, PrintFromThePreviewWritesEveryPageAndClosesIt)
{
    if (std::system("command -v pdftotext > /dev/null 2>&1") != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "pdftotext (poppler-utils) is not installed";
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qo_preview_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path pdf = folder / "pages.pdf";
    // The path has to be set before the Print button is clicked, because that click writes the
    // file.
    QoSetPrintOutputPath(pdf.string());
    view->StartPrintPreview();
    QoPumpFor(100);
    ASSERT_NE(Preview(), nullptr);
    Click(AFX_ID_PREVIEW_PRINT);
    EXPECT_EQ(Preview(), nullptr);
    EXPECT_TRUE(StatusBarShown());
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::filesystem::path text = folder / "pages.txt";
    // The single quotes keep paths with blanks as one shell argument each.
    ASSERT_EQ(std::system(("pdftotext '" + pdf.string() + "' '" + text.string() + "'").c_str()), 0);
    std::ifstream in(text);
    std::stringstream read;
    read << in.rdbuf();
    const std::string pages = read.str();
    // OnPrint draws this label from the current page number, so finding both labels shows that
    // each page was drawn with its own number.
    EXPECT_NE(pages.find("Sheet number 1"), std::string::npos) << pages;
    EXPECT_NE(pages.find("Sheet number 2"), std::string::npos) << pages;
    EXPECT_NE(pages.find('\f'), std::string::npos) << "two pages";
    std::filesystem::remove_all(folder);
}
} // namespace qo_view_replacement_test
