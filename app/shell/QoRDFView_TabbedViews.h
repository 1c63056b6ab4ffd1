#pragma once

// The view a document's frame holds: the text ("Text", tab 0) and the RDF/OWL view ("RDF/OWL
// View", tab 1), one of them shown at a time. The frame's view chooser is its tab strip; the
// document decides which tab shows and keeps text and model in step when it switches.

#include "app/shell/QoXMLScintillaTextView.h"
#include "platform/mfc/Splitter.h"

class OntoforgeQoRDFView;

// The text tab: the XML text view in the font of the RDF views' "TextView" entry, with bookmarks, a
// context menu and the document marked modified by edits only.
class QoRDFView_TextView : public QoXMLScintillaTextView
{
    DECLARE_DYNCREATE(QoRDFView_TextView)
public:
    static constexpr UINT kContextMenu = 35100;
    static constexpr UINT kRemoveAllBookmarks = 35102;
    static constexpr UINT kPreviousBookmark = 35103;
    static constexpr UINT kNextBookmark = 35104;
    static constexpr UINT kToggleBookmark = 35106;

    QoRDFView_TextView();

    // Takes entry 8 of the view font settings; without a window the font waits for it.
    void ApplyTextFont();
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, CCmdTarget* hintObject) override;
    void OnNotify(SCNotification* notification, LRESULT* result) override;
    // Replaces the text as the document's (not the user's): no undo history, not modified.
    void FillText(const QoString& text);
    void ShowContextMenu(CPoint screenPoint);

    void OnToggleBookmark();
    void OnRemoveAllBookmarks();
    void OnNextBookmark();
    void OnPreviousBookmark();

protected:
    DECLARE_MESSAGE_MAP()
    void OnUpdateHasBookmarks(CCmdUI* ui);
    void OnUpdateEditUndo(CCmdUI* ui) { ui->Enable(CanUndo()); }
    void OnUpdateEditRedo(CCmdUI* ui) { ui->Enable(CanRedo()); }
    void OnEditUndo();
    void OnEditRedo();
    void OnRButtonUp(UINT flags, CPoint point);

private:
    LOGFONTW textFont{};
    bool filling = false;
    bool initialised = false;
};

class QoRDFView_TabbedViews : public CTabView
{
    DECLARE_DYNCREATE(QoRDFView_TabbedViews)
public:
    static constexpr int kTextTab = 0;
    static constexpr int kModelTab = 1;

    QoRDFView_TextView* GetTextView() const;
    OntoforgeQoRDFView* GetModelView() const;
    void OnDraw(CDC*) override {}

protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(LPCREATESTRUCT create);
    void OnSetFocus(CWnd* old);
};
