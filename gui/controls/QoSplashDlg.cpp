#include "gui/controls/QoSplashDlg.h"

#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/WindowFunctions.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

IMPLEMENT_DYNAMIC(QoSplashDlg, CDialog)

BEGIN_MESSAGE_MAP(QoSplashDlg, CDialog)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

QoSplashDlg::QoSplashDlg(LPCWSTR bitmapName, const QoString& line1, const QoString& line2, int period,
                         LPCWSTR title)
    : CDialog(title != nullptr ? u"IDD_SPLASH" : u"IDD_SPLASH_NT"), title(title != nullptr ? title : u""),
      period(period), line1(line1), line2(line2)
{
    if (bitmapName != nullptr && bitmapName[0] != 0 && bitmap.LoadResourceBitmap(bitmapName, nullptr))
    {
        BITMAP info{};
        if (bitmap.GetBitmap(&info) != 0)
        {
            cx = info.bmWidth;
            cy = info.bmHeight;
        }
    }
}

QoSplashDlg::~QoSplashDlg()
{
    if (GetSafeHwnd() != nullptr && modeless)
        DestroyWindow();
}

bool QoSplashDlg::CreateModeless(int width, int height, LPCWSTR templateName)
{
    if (width != 0)
        cx = width;
    if (height != 0)
        cy = height;
    modeless = true;
    const LPCWSTR name = templateName != nullptr ? templateName : u"IDD_SPLASH";
    // Above the other windows while the program starts. A borderless one is made so from its
    // creation: a window kept on top without decorations needs no window manager to place and map
    // it (the start then waits for no answer of the manager's). One with a caption is the manager's
    // to decorate.
    if (std::optional<QoDialogTemplate> form = QoLoadDialogTemplate(name);
        form && (form->style & WS_CAPTION) != WS_CAPTION)
        m_qoCreateExStyle = WS_EX_TOPMOST;
    if (!Create(name, nullptr))
        return false;
    // The layer settles the template's size after the initialisation: the picture's size comes after.
    FitToPicture();
    ModifyStyleEx(0, WS_EX_TOPMOST, 0);
    return true;
}

BOOL QoSplashDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(title.c_str());
    FitToPicture();
    if (period != 0 && !timerArmed)
    {
        timerArmed = true;
        SetTimer(kTimerId, UINT(period), nullptr);
    }
    return TRUE;
}

void QoSplashDlg::FitToPicture()
{
    if (cx == 0 || cy == 0)
        return;
    // A dialog without a sizing frame keeps the size it was made with: the picture's size replaces
    // it, then is kept as that.
    if (wxWindow* frame = wxGetTopLevelParent(QoGetWxWindow()))
        frame->SetSizeHints(wxDefaultSize, wxDefaultSize);
    CRect window;
    CRect client;
    GetWindowRect(&window);
    GetClientRect(&client);
    SetWindowPos(nullptr, 0, 0, cx + window.Width() - client.Width(), cy + window.Height() - client.Height(),
                 SWP_NOMOVE | SWP_NOZORDER);
    QoApplyTrackSizes();
    CenterWindow();
}

bool QoSplashDlg::WaitUntilPainted(int milliseconds)
{
    if (GetSafeHwnd() == nullptr)
        return false;
    return YieldUntil([this] { return painted || closing || GetSafeHwnd() == nullptr; }, milliseconds) &&
           painted;
}

bool QoSplashDlg::YieldUntil(const std::function<bool()>& done, int milliseconds)
{
    if (wxTheApp == nullptr)
        return done();
    // The program's start runs before the main loop exists, and a yield without a running loop does
    // nothing: a loop of its own lets the splash's events through.
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    std::unique_ptr<wxEventLoopBase> own;
    std::optional<wxEventLoopActivator> active;
    if (loop == nullptr)
    {
        if (wxAppTraits* traits = wxTheApp->GetTraits())
            own.reset(traits->CreateEventLoop());
        if (own == nullptr)
            return false;
        loop = own.get();
        active.emplace(loop);
    }
    // The window manager answers a map request when it gets to it: the events come in over time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done())
    {
        loop->YieldFor(wxEVT_CATEGORY_UI);
        if (done())
            break;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        wxMilliSleep(5);
    }
    return true;
}

void QoSplashDlg::Draw(CDC* dc)
{
    painted = true;
    if (HasPicture())
    {
        CDC memory;
        memory.CreateCompatibleDC(dc);
        CBitmap* previous = memory.SelectObject(&bitmap);
        dc->BitBlt(0, 0, cx, cy, &memory, 0, 0, SRCCOPY);
        memory.SelectObject(previous);
    }
    else
    {
        CRect client;
        GetClientRect(&client);
        dc->FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    }
    if (font.GetSafeHandle() == nullptr)
    {
        LOGFONTW log{};
        ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(log), &log);
        log.lfHeight = -12;
        log.lfWeight = FW_BOLD;
        font.CreateFontIndirect(&log);
    }
    CFont* oldFont = dc->SelectObject(&font);
    const UINT oldAlign = dc->SetTextAlign(TA_RIGHT | TA_TOP);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc->SetTextColor(RGB(255, 255, 255));
    lineHeight = dc->GetTextExtent(u"?", 1).cy;
    textY = 180;
    for (const QoString* line : {&line1, &line2})
        if (!line->IsEmpty())
        {
            dc->TextOut(500, textY, line->c_str(), int(line->GetLength()));
            textY += lineHeight;
        }
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
    dc->SetTextAlign(oldAlign);
    dc->SelectObject(oldFont);
}

BOOL QoSplashDlg::OnEraseBkgnd(CDC*)
{
    // The paint that follows draws every pixel of the window: nothing to erase first.
    return TRUE;
}

void QoSplashDlg::OnPaint()
{
    CPaintDC dc(this);
    Draw(&dc);
}

void QoSplashDlg::OnTimer(UINT_PTR id)
{
    if (id == kTimerId)
        Close();
}

void QoSplashDlg::OnLButtonUp(UINT, CPoint)
{
    Close();
}

void QoSplashDlg::Close()
{
    if (closing)
        return;
    closing = true;
    if (timerArmed)
        KillTimer(kTimerId);
    SetWindowPos(nullptr, -100, -100, 10, 10, SWP_NOZORDER);
    UpdateWindow();
    // A modeless splash goes with its window; the modal one ends its loop.
    if (modeless)
        DestroyWindow();
    else
        EndDialog(0);
}
