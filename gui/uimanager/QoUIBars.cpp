/*
 * Lets the bars return to their defaults and still show the modifications in force. A toolbar
 * keeps copies of its buttons, and a reset puts copies back before the application's UI manager
 * applies its items on top; defaults saved after a modification would bring that modification back
 * too. The menu bar instead resets through its base class and has the manager reapply the current
 * set. It also stores its state in the registry, and the last part swaps captions for drawing.
 */
#include "gui/uimanager/QoUIBars.h"

#include <algorithm>

#include "gui/uimanager/QoUIManagerBCG.h"
#include "gui/uimanager/QoUIWorkspace.h"
#include "platform/mfc/Frames.h"

IMPLEMENT_DYNAMIC(QoUIToolBar, CMFCToolBar)
IMPLEMENT_DYNAMIC(QoUIMenuBar, QoBCGPMenuBar)
IMPLEMENT_DYNCREATE(QoUIToolBarMenuButton, CMFCToolBarMenuButton)

namespace
{
// A copy of the button in its own class, so that a combo box or menu button comes back as one.
std::unique_ptr<CMFCToolBarButton> CopyButton(const CMFCToolBarButton& button, bool menuBar)
{
    std::unique_ptr<CMFCToolBarButton> copy;
    if (CCmdTarget* made = button.GetRuntimeClass()->CreateObject())
        copy.reset(dynamic_cast<CMFCToolBarButton*>(made));
    // CreateObject gives null for a class without dynamic creation; the copy then becomes a plain
    // button of the type that suits the bar.
    if (copy == nullptr)
        copy = menuBar ? std::make_unique<CMFCToolBarMenuButton>() : std::make_unique<CMFCToolBarButton>();
    copy->CopyFrom(button);
    return copy;
}
} // namespace

QoUIBarBase::~QoUIBarBase() = default;

void QoUIBarBase::SaveDefaultButtons()
{
    saved.clear();
    CMFCToolBar* bar = QoBar();
    for (int index = 0; index < bar->GetCount(); ++index)
        saved.push_back(CopyButton(*bar->GetButton(index), QoIsMenuBar()));
}

void QoUIBarBase::RestoreDefaultButtons(bool relayout)
{
    CMFCToolBar* bar = QoBar();
    // InsertButton puts in a copy of its own, so saved stays intact for the next reset.
    bar->RemoveAllButtons();
    for (const auto& button : saved)
        bar->InsertButton(*button);
    if (relayout)
    {
        bar->AdjustLayout();
        if (!QoIsMenuBar())
            bar->RecalcLayout();
    }
}

void QoUIBarBase::DropSavedButton(UINT id)
{
    // Changes the defaults only: a button now on the bar stays there, but the next restore does
    // not bring it back.
    const auto found =
        std::find_if(saved.begin(), saved.end(), [id](const auto& button) { return button->m_nID == id; });
    if (found != saved.end())
        saved.erase(found);
}

void QoUIToolBar::SaveDefaultButtons()
{
    QoUIBarBase::SaveDefaultButtons();
    restorable = true;
}

BOOL QoUIToolBar::RestoreOriginalState()
{
    // No layout yet, since the manager and the frame's handling of the reset message may still
    // change buttons; it is done once, after both.
    RestoreDefaultButtons(false);
    if (auto* workspace = dynamic_cast<QoUIWorkspace*>(AfxGetApp()))
        if (QoUIManagerBCG* manager = workspace->GetUIManager())
            manager->ReapplyToolBarItems(this);
    // The modifications of the sets in force are taken again by the manager when it applies them
    // to bars; until descriptions change bars, the defaults are all there is to apply.
    if (GetSafeHwnd() != nullptr)
    {
        if (CFrameWnd* frame = QoTargetFrame())
            frame->SendMessage(AFX_WM_RESETTOOLBAR,
                               WPARAM(m_resourceId != 0 ? m_resourceId : UINT(GetDlgCtrlID())));
        AdjustLayout();
        RecalcLayout();
        if (CFrameWnd* frame = GetDockSiteFrameWnd())
            frame->RecalcLayout();
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
    }
    return TRUE;
}

BOOL QoUIMenuBar::CreateEx(CWnd* parent, DWORD controlStyle, DWORD style, CRect borders, UINT id)
{
    // Set before the base class creates the bar, so that buttons made from then on are of this
    // class.
    SetMenuButtonRTC(RUNTIME_CLASS(QoUIToolBarMenuButton));
    ApplySystemMenuFont();
    return QoBCGPMenuBar::CreateEx(parent, controlStyle, style, borders, id);
}

BOOL QoUIMenuBar::RestoreOriginalState()
{
    // The menus are the frame's; its menu bar is rebuilt once, at the end. The menus come from
    // their resources again, with the modifications in force.
    const BOOL restored = QoBCGPMenuBar::RestoreOriginalState();
    ForgetStoredMenus();
    if (auto* workspace = dynamic_cast<QoUIWorkspace*>(AfxGetApp()))
        if (QoUIManagerBCG* manager = workspace->GetUIManager())
            manager->ReapplyCurrentSetToMenuBar();
    return restored;
}

bool QoUIMenuBar::SaveBarState(LPCWSTR profile, UINT menuId)
{
    // LoadBarState builds the same path; the two must stay alike, or a saved state is not found.
    const std::u16string path = QoGetRegPath(u"BCGMenuBar", profile);
    SaveState(path.c_str(), -1, menuId);
    return true;
}

bool QoUIMenuBar::LoadBarState(LPCWSTR profile, UINT menuId)
{
    const std::u16string path = QoGetRegPath(u"BCGMenuBar", profile);
    return LoadState(path.c_str(), -1, menuId) != FALSE;
}

QoString QoUIStripMenuText(const QoString& text)
{
    QoString stripped;
    const char16_t* at = text.c_str();
    for (long long i = 0; i < text.GetLength(); ++i)
    {
        // "R&&D &View" becomes "R&D View": the first "&" of a pair is kept and the second skipped,
        // while a single one is dropped, even at the end of the text.
        if (at[i] != u'&')
            stripped += at[i];
        else if (i + 1 < text.GetLength() && at[i + 1] == u'&')
        {
            stripped += u'&';
            ++i;
        }
    }
    return stripped;
}

QoUIToolBarMenuButtonDC::QoUIToolBarMenuButtonDC(CDC* target, const QoString& caption)
    : stripped(QoUIStripMenuText(caption)), full(caption), target(target)
{
}

QoUIToolBarMenuButtonDC::~QoUIToolBarMenuButtonDC() = default;

std::pair<const WCHAR*, int> QoUIToolBarMenuButtonDC::ChooseText(const WCHAR* text, int count) const
{
    // With the caption "&File", the text "File" is replaced by "&File" and length 5, while "Edit"
    // passes with its own count. The comparison reads up to the terminating zero and ignores
    // count. On a match the pointer belongs to this object and is valid only as long as it lives.
    if (text != nullptr && QoString(text) == stripped)
        return {full.c_str(), int(full.GetLength())};
    return {text, count};
}

int QoUIToolBarMenuButtonDC::DrawText(const WCHAR* text, int count, LPRECT rect, UINT format)
{
    const auto [shown, length] = ChooseText(text, count);
    // The target is not owned and must outlive this object; with none, nothing is drawn and the
    // result is 0.
    return target != nullptr ? target->DrawText(shown, length, rect, format) : 0;
}
