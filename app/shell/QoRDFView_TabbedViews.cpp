/*
 * Puts a text editor and a model view of a document side by side as tabs, and gives the text tab
 * its configured font, bookmarks, context menu and change tracking. Edits in the text tab mark the
 * document as modified, except while the filling flag is set, which covers text that the program
 * itself puts in. The tabbed view creates both tabs, initialises them and hands the keyboard focus
 * to the active one.
 */
#include "app/shell/QoRDFView_TabbedViews.h"

#include "app/shell/OntoforgeQoRDFView.h"
#include "app/shell/QoRDFViewFontSettings.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/Menu.h"
#include "platform/win32/Resources.h"

namespace
{
// The same entry index that the text font page passes to AddLine, so the two must change together.
constexpr int kTextFontEntry = 8;
constexpr unsigned kSetFoldMarginColour = 2290;
constexpr unsigned kSetFoldMarginHighlightColour = 2291;
} // namespace

// --- the text tab ---

IMPLEMENT_DYNCREATE(QoRDFView_TextView, QoXMLScintillaTextView)

BEGIN_MESSAGE_MAP(QoRDFView_TextView, QoXMLScintillaTextView)
ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
ON_COMMAND(ID_EDIT_REDO, OnEditRedo)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditUndo)
ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, OnUpdateEditRedo)
ON_COMMAND(QoRDFView_TextView::kToggleBookmark, OnToggleBookmark)
ON_COMMAND(QoRDFView_TextView::kRemoveAllBookmarks, OnRemoveAllBookmarks)
ON_COMMAND(QoRDFView_TextView::kNextBookmark, OnNextBookmark)
ON_COMMAND(QoRDFView_TextView::kPreviousBookmark, OnPreviousBookmark)
ON_UPDATE_COMMAND_UI(QoRDFView_TextView::kRemoveAllBookmarks, OnUpdateHasBookmarks)
ON_UPDATE_COMMAND_UI(QoRDFView_TextView::kNextBookmark, OnUpdateHasBookmarks)
ON_UPDATE_COMMAND_UI(QoRDFView_TextView::kPreviousBookmark, OnUpdateHasBookmarks)
ON_WM_RBUTTONUP()
END_MESSAGE_MAP()

QoRDFView_TextView::QoRDFView_TextView()
{
    ApplyTextFont();
}

// Reads the shared settings afresh on each call. Without a window or control, as in the
// constructor, it just stores the font, and a later call has to do the rest.
void QoRDFView_TextView::ApplyTextFont()
{
    const QoRDFViewFontSettings::Entry& entry = QoRDFViewFontSettings::Instance().GetEntry(kTextFontEntry);
    textFont = entry.font;
    if (GetSafeHwnd() == nullptr || Control() == nullptr)
        return;
    // Style 127 keeps its own back colour.
    for (int style = 0; style < 127; ++style)
        StyleSetBack(style, entry.backColor);
    Send(kSetFoldMarginColour, 1, intptr_t(entry.backColor));
    Send(kSetFoldMarginHighlightColour, 1, intptr_t(entry.backColor));
    // An entry without a face (none stored) keeps the text view's own font.
    if (textFont.lfFaceName[0] != 0)
        SetFontForAllStyles(textFont);
}

void QoRDFView_TextView::OnUpdate(CView* sender, LPARAM hint, CCmdTarget* hintObject)
{
    QoXMLScintillaTextView::OnUpdate(sender, hint, hintObject);
    ApplyTextFont();
}

void QoRDFView_TextView::OnInitialUpdate()
{
    // Once: the document fills the text itself whenever it shows it.
    if (initialised)
        return;
    // Set before the base call, so that a call arriving during it returns at once.
    initialised = true;
    filling = true;
    QoXMLScintillaTextView::OnInitialUpdate();
    filling = false;
    ApplyTextFont();
}

// Replaces the whole text without marking the document as modified. The language kind is read
// before the text is replaced, and kinds 1 and 2 both end as 2. ApplyTextFont follows
// ConfigureForLanguage so that the configured font and back colours are applied last.
void QoRDFView_TextView::FillText(const QoString& text)
{
    filling = true;
    const bool xml = GetLanguageKind() == 1 || GetLanguageKind() == 2;
    SetTextAndReset(text, true);
    // XML is coloured (below the size limit) once its text is in, as a loaded text is.
    if (xml)
    {
        SetLanguageKind(2);
        ConfigureForLanguage(false);
        ApplyTextFont();
    }
    SetSavePoint();
    filling = false;
}

// The base class sees the notification first, also while the text is being filled.
void QoRDFView_TextView::OnNotify(SCNotification* notification, LRESULT* result)
{
    QoXMLScintillaTextView::OnNotify(notification, result);
    QoDocument* doc = GetViewDocument();
    if (notification == nullptr || doc == nullptr || filling)
        return;
    // An edit marks the document; the caret and the styling do not, nor the document's own text.
    if (notification->nmhdr.code == SCN_MODIFIED &&
        (notification->modificationType & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)) != 0)
        doc->SetModified(true);
}

void QoRDFView_TextView::OnEditUndo()
{
    UndoRedo(true);
}

void QoRDFView_TextView::OnEditRedo()
{
    UndoRedo(false);
}

void QoRDFView_TextView::OnToggleBookmark()
{
    const Sci_Position line = LineFromPosition(GetCurrentPos());
    if (HasBookmark(line))
        DeleteBookmark(line);
    else
        AddBookmark(line);
}

void QoRDFView_TextView::OnRemoveAllBookmarks()
{
    DeleteAllBookmarks();
}

void QoRDFView_TextView::OnNextBookmark()
{
    GotoNextBookmark();
}

void QoRDFView_TextView::OnPreviousBookmark()
{
    GotoPreviousBookmark();
}

void QoRDFView_TextView::OnUpdateHasBookmarks(CCmdUI* ui)
{
    ui->Enable(HasBookmarks() ? TRUE : FALSE);
}

void QoRDFView_TextView::OnRButtonUp(UINT, CPoint point)
{
    // ShowContextMenu takes screen coordinates, while the mouse message delivers client ones.
    ClientToScreen(&point);
    ShowContextMenu(point);
}

void QoRDFView_TextView::ShowContextMenu(CPoint screenPoint)
{
    SetFocus();
    const LPCWSTR name = reinterpret_cast<LPCWSTR>(ULONG_PTR(kContextMenu));
    HMENU menu = LoadMenuW(AfxFindResourceHandle(name, RT_MENU), name);
    if (menu == nullptr)
        return;
    // TrackPopupMenu needs a popup, so the first submenu of the loaded menu is shown, and its
    // commands go to this window. The call returns after the menu has closed, so the menu can then
    // be destroyed, submenu included.
    if (HMENU popup = GetSubMenu(menu, 0))
        ::TrackPopupMenu(popup, 0, screenPoint.x, screenPoint.y, 0, GetSafeHwnd(), nullptr);
    DestroyMenu(menu);
}

// --- the tabbed view ---

IMPLEMENT_DYNCREATE(QoRDFView_TabbedViews, CTabView)

BEGIN_MESSAGE_MAP(QoRDFView_TabbedViews, CTabView)
ON_WM_CREATE()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

int QoRDFView_TabbedViews::OnCreate(LPCREATESTRUCT create)
{
    const int result = CTabView::OnCreate(create);
    if (result == -1)
        return result;
    AddView(RUNTIME_CLASS(QoRDFView_TextView), u"Text", kTextTab);
    AddView(RUNTIME_CLASS(OntoforgeQoRDFView), u"RDF/OWL View", kModelTab);
    // Initialises both views here, before one is made active. If the text view is asked again
    // later, its initialised flag makes that call do nothing.
    for (int tab : {kTextTab, kModelTab})
        if (CView* view = GetView(tab))
            view->OnInitialUpdate();
    SetActiveView(kModelTab);
    return result;
}

void QoRDFView_TabbedViews::OnSetFocus(CWnd*)
{
    if (CView* view = GetActiveView())
        view->SetFocus();
}

// Null when the text tab has no view or one of another class, so callers must check.
QoRDFView_TextView* QoRDFView_TabbedViews::GetTextView() const
{
    return dynamic_cast<QoRDFView_TextView*>(GetView(kTextTab));
}

OntoforgeQoRDFView* QoRDFView_TabbedViews::GetModelView() const
{
    return dynamic_cast<OntoforgeQoRDFView*>(GetView(kModelTab));
}
