// The tree control (items, child indicator, notifications, hit test, overlays composed into the
// pictures), the flat image button, the edit field's typing limit and list boxes of several
// selected items.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/image.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include "platform/mfc/DialogControls.h"
#include "platform/mfc/IconHandle.h"
#include "platform/mfc/Icons.h"
#include "platform/mfc/ImageList.h"
#include "platform/mfc/MFCButton.h"
#include "platform/mfc/TreeCtrl.h"
#include "platform/mfc/Wnd.h"
#include "tests/support/GuiTestSupport.h"

namespace qo_tree_ctrl_test
{
// A parent that records its children's notifications; it can refuse expansions and fill an item
// from inside TVN_ITEMEXPANDING, as lazily filled trees do.
class TreeParent : public CWnd
{
public:
    // The fill callback runs before the answer is stored, so children it inserts exist by the time
    // the tree goes on to open the item. A result of 1 vetoes the expansion and 0 lets it proceed.
    void OnExpanding(NMHDR* header, LRESULT* result)
    {
        auto* info = reinterpret_cast<NMTREEVIEWW*>(header);
        log.push_back("expanding " + std::to_string(info->itemNew.lParam));
        // Both the callback and the item handle are optional; with no callback set, the
        // notification is only logged and answered.
        if (fillOnExpand != nullptr && info->itemNew.hItem != nullptr)
            fillOnExpand(info->itemNew.hItem);
        *result = refuse ? 1 : 0;
    }
    // The log entry carries the item's lParam, not its text, so an item added with data 2 reads
    // "selchanged 2". The suffix appears only when the tree reports the mouse as the cause.
    void OnSelChanged(NMHDR* header, LRESULT* result)
    {
        auto* info = reinterpret_cast<NMTREEVIEWW*>(header);
        log.push_back("selchanged " + std::to_string(info->itemNew.lParam) +
                      (info->action == TVC_BYMOUSE ? " by mouse" : ""));
        *result = 0;
    }
    // Logs commands from child controls as id and notification code, then passes every message on
    // so the message map still runs. A zero lParam means a menu or accelerator command, which is
    // left out.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && lParam != 0)
            log.push_back("command " + std::to_string(LOWORD(wParam)) + " " + std::to_string(HIWORD(wParam)));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::string> log;
    bool refuse = false;
    std::function<void(HTREEITEM)> fillOnExpand;

    DECLARE_MESSAGE_MAP()
};

// The id 40 must equal the one the fixture gives its tree in SetUp. With a different id the
// handlers would not be called and the log would stay empty.
BEGIN_MESSAGE_MAP(TreeParent, CWnd)
ON_NOTIFY(TVN_ITEMEXPANDING, 40, OnExpanding)
ON_NOTIFY(TVN_SELCHANGED, 40, OnSelChanged)
END_MESSAGE_MAP()

// A tree that records the presses that reach it and may keep one from the toolkit.
class RecordingTree : public CTreeCtrl
{
public:
    // Presses are recorded before the base class sees them, so the list shows what reached the
    // window whatever the control then does. Returning 0 for a double click keeps it from the base
    // class altogether; a right press is always passed on.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_RBUTTONDOWN)
            presses.push_back("rbuttondown");
        if (message == WM_LBUTTONDBLCLK)
        {
            presses.push_back("lbuttondblclk");
            if (swallowDoubleClick)
                return 0;
        }
        return CTreeCtrl::WindowProc(message, wParam, lParam);
    }
    std::vector<std::string> presses;
    bool swallowDoubleClick = false;
};

class TreeCtrlTest : public testing::Test
{
protected:
    // The parent must exist before the tree, which is created as its child. A failed assertion
    // here keeps the test body from running on windows that were not created.
    void SetUp() override
    {
        ASSERT_TRUE(
            parent.CreateEx(0, nullptr, u"tree", WS_POPUP | WS_VISIBLE, CRect(0, 0, 320, 260), nullptr, 0));
        ASSERT_TRUE(tree.CreateEx(WS_EX_CLIENTEDGE,
                                  WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES |
                                      TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS,
                                  CRect(10, 10, 300, 240), &parent, 40));
        QoPumpFor(20);
    }
    // The child goes before its parent, and the short pump lets events still queued for either be
    // handled before the next test.
    void TearDown() override
    {
        tree.DestroyWindow();
        parent.DestroyWindow();
        QoPumpFor(5);
    }
    // The mask names only text and data, so the zeros passed for pictures and state are not
    // applied. The data value is what later identifies the item in the parent's log.
    HTREEITEM Add(const char16_t* text, LPARAM data, HTREEITEM under = TVI_ROOT, HTREEITEM after = TVI_LAST)
    {
        return tree.InsertItem(TVIF_TEXT | TVIF_PARAM, text, 0, 0, 0, 0, data, under, after);
    }
    // Reading also empties the log, so each expectation covers only what happened since the
    // previous call. Entries are joined in arrival order with ", ".
    std::string Log()
    {
        std::string s;
        for (const std::string& e : parent.log)
            s += (s.empty() ? "" : ", ") + e;
        parent.log.clear();
        return s;
    }
    // Walks the direct children in display order and does not descend; an item without children
    // gives an empty string.
    std::u16string Children(HTREEITEM under)
    {
        std::u16string s;
        for (HTREEITEM item = tree.GetChildItem(under); item != nullptr; item = tree.GetNextSiblingItem(item))
            s += (s.empty() ? u"" : u",") + tree.GetItemText(item);
        return s;
    }
    TreeParent parent;
    RecordingTree tree;
};

TEST_F(TreeCtrlTest, ItemsInsertWhereAskedAndNavigate)
{
    HTREEITEM root = Add(u"server", 1);
    HTREEITEM b = Add(u"b", 2, root);
    Add(u"d", 3, root);
    Add(u"a", 4, root, TVI_FIRST);
    Add(u"c", 5, root, b);
    // The list is a,b,c,d at this point. The sorted insert puts B2 after b and before c, so case
    // is ignored: by plain character codes, capital B would have come before a.
    Add(u"B2", 6, root, TVI_SORT);
    EXPECT_EQ(Children(root), u"a,b,B2,c,d");
    // A second top-level item beside the first.
    HTREEITEM other = Add(u"other", 7);
    EXPECT_EQ(tree.GetRootItem(), root);
    EXPECT_EQ(tree.GetNextSiblingItem(root), other);
    EXPECT_EQ(tree.GetParentItem(root), nullptr);
    EXPECT_EQ(tree.GetParentItem(b), root);
    EXPECT_EQ(tree.GetPrevSiblingItem(b), tree.GetChildItem(root));
    EXPECT_EQ(tree.GetItemData(b), 2u);
    // Two top-level items and five children under the first make 7. Deleting that first item
    // removes six of them, which leaves the 1 expected below.
    EXPECT_EQ(tree.GetCount(), 7u);
    // Deleting an item takes its children with it; stale handles answer nothing.
    HTREEITEM child = tree.GetChildItem(root);
    EXPECT_TRUE(tree.DeleteItem(root));
    EXPECT_EQ(tree.GetCount(), 1u);
    EXPECT_EQ(tree.GetRootItem(), other);
    EXPECT_EQ(tree.GetItemData(child), 0u);
    EXPECT_EQ(tree.GetItemText(child), u"");
    // A stale parent makes the insertion fail; the item does not end up at the top level instead.
    EXPECT_EQ(tree.InsertItem(u"orphan", child), nullptr);
    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(tree.GetRootItem(), nullptr);
    EXPECT_EQ(tree.GetCount(), 0u);
}

TEST_F(TreeCtrlTest, ExpandingAsksTheParentWhichMayFillOrRefuse)
{
    HTREEITEM folder = Add(u"folder", 1);
    // The 1 near the end is cChildren. It sets the child indicator on an item that has no children
    // yet, which is how a lazily filled folder gets its button and can be asked to expand.
    TVITEMW children{TVIF_CHILDREN, folder, 0, 0, nullptr, 0, 0, 0, 1, 0};
    tree.SetItem(&children);
    EXPECT_TRUE(tree.ItemHasChildren(folder));
    // Refused: the item stays closed.
    parent.refuse = true;
    tree.Expand(folder, TVE_EXPAND);
    EXPECT_EQ(Log(), "expanding 1");
    EXPECT_EQ(tree.GetItemState(folder, TVIS_EXPANDED), 0u);
    // Filled from inside the notification: the children are there and the item opens.
    parent.refuse = false;
    parent.fillOnExpand = [&](HTREEITEM item)
    {
        Add(u"inner", 2, item);
        parent.fillOnExpand = nullptr;
    };
    tree.Expand(folder, TVE_EXPAND);
    // The refused attempt does not use up the question: the parent is asked again on the next
    // expansion.
    EXPECT_EQ(Log(), "expanding 1");
    EXPECT_EQ(Children(folder), u"inner");
    EXPECT_EQ(tree.GetItemState(folder, TVIS_EXPANDED), TVIS_EXPANDED);
    // An item without children and without the indicator shows no button.
    HTREEITEM leaf = Add(u"leaf", 3);
    EXPECT_FALSE(tree.ItemHasChildren(leaf));
    children = TVITEMW{TVIF_CHILDREN, leaf, 0, 0, nullptr, 0, 0, 0, 0, 0};
    tree.GetItem(&children);
    EXPECT_EQ(children.cChildren, 0);
}

TEST_F(TreeCtrlTest, SelectionNotifiesAndClicksReachTheWindowFirst)
{
    HTREEITEM first = Add(u"first item", 1);
    HTREEITEM second = Add(u"second item", 2);
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    tree.SelectItem(second);
    // A selection made by the program notifies as well, but without the "by mouse" suffix.
    EXPECT_EQ(Log(), "selchanged 2");
    EXPECT_EQ(tree.GetSelectedItem(), second);
    EXPECT_EQ(tree.GetItemState(second, TVIS_SELECTED), TVIS_SELECTED);

    // The hit test finds the item under a point of its label, and nothing below the items.
    CRect label;
    // TRUE asks for the rectangle of the label alone, so its centre is sure to lie on the text and
    // not on the empty part of the row.
    ASSERT_TRUE(tree.GetItemRect(first, &label, TRUE));
    UINT flags = 0;
    EXPECT_EQ(tree.HitTest(label.CenterPoint(), &flags), first);
    EXPECT_NE(flags & TVHT_ONITEMLABEL, 0u);
    EXPECT_EQ(tree.HitTest(CPoint(label.CenterPoint().x, 200), &flags), nullptr);

    // A real click selects by mouse; a real right press reaches the window's handler.
    wxUIActionSimulator input;
    CPoint screen = label.CenterPoint();
    // The simulator works in screen coordinates, while the item rectangle is relative to the
    // tree's client area.
    tree.ClientToScreen(&screen);
    input.MouseMove(screen.x, screen.y);
    input.MouseClick();
    // Simulated input arrives through the event queue, so the result has to be waited for and
    // cannot be checked straight after the click.
    ASSERT_TRUE(QoPumpUntil([&] { return tree.GetSelectedItem() == first; }));
    EXPECT_EQ(Log(), "selchanged 1 by mouse");
    input.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(QoPumpUntil([&] { return !tree.presses.empty(); }));
    // The left click before it is not recorded by the tree, so the right press is the first entry.
    EXPECT_EQ(tree.presses.front(), "rbuttondown");
}

TEST_F(TreeCtrlTest, OverlaysAreDrawnOverTheItemsPictures)
{
    // Picture 0 red, 1 green (only its top-left pixel opaque), registered as overlay 1.
    CImageList images;
    ASSERT_TRUE(images.Create(4, 4, ILC_COLOR24 | ILC_MASK, 0, 1));
    // In the mask, black marks an opaque pixel and white a transparent one. With onePixel the mask
    // is white except at (0, 0); without it the whole picture is opaque.
    auto iconOf = [](unsigned char r, unsigned char g, bool onePixel)
    {
        HICON__ icon;
        icon.color = wxImage(4, 4);
        icon.color.SetRGB(wxRect(0, 0, 4, 4), r, g, 0);
        icon.mask = wxImage(4, 4);
        icon.mask.SetRGB(wxRect(0, 0, 4, 4), onePixel ? 255 : 0, onePixel ? 255 : 0, onePixel ? 255 : 0);
        if (onePixel)
            icon.mask.SetRGB(0, 0, 0, 0, 0);
        return icon;
    };
    HICON__ red = iconOf(255, 0, false);
    HICON__ green = iconOf(0, 255, true);
    ASSERT_EQ(images.Add(&red), 0);
    ASSERT_EQ(images.Add(&green), 1);
    EXPECT_TRUE(images.SetOverlayImage(1, 1));
    EXPECT_FALSE(images.SetOverlayImage(5, 2));  // no such picture
    // The overlay number is kept in four state bits, 0x0F00. Overlay 1 becomes 0x0100, while 16
    // would become 0x1000 and fall outside them.
    EXPECT_FALSE(images.SetOverlayImage(1, 16)); // no such overlay
    tree.SetImageList(&images, TVSIL_NORMAL);
    EXPECT_EQ(tree.GetImageList(TVSIL_NORMAL), &images);

    HTREEITEM item = tree.InsertItem(u"file", 0, 0);
    const int plain = tree.QoGetShownImage(item);
    EXPECT_GE(plain, 0);
    // The last argument limits the change to the overlay bits, so the item's other state is kept.
    tree.SetItemState(item, INDEXTOOVERLAYMASK(1), TVIS_OVERLAYMASK);
    EXPECT_EQ(tree.GetItemState(item, TVIS_OVERLAYMASK), INDEXTOOVERLAYMASK(1));
    const int marked = tree.QoGetShownImage(item);
    EXPECT_NE(marked, plain);
    wxImage composed;
    // Asks for picture 0 under overlay 1. At (0, 0) the green pixel replaces the red one; at (2,
    // 2) the overlay's mask is white, so red stays and is fully opaque.
    ASSERT_TRUE(tree.QoGetComposedImage(0, 1, composed));
    EXPECT_EQ(composed.GetGreen(0, 0), 255); // the overlay's opaque pixel
    EXPECT_EQ(composed.GetRed(0, 0), 0);
    EXPECT_EQ(composed.GetRed(2, 2), 255); // the picture where the overlay is transparent
    EXPECT_EQ(composed.GetAlpha(2, 2), 255);
    // Cleared again, the plain picture comes back (the same composed picture, not a new one).
    tree.SetItemState(item, 0, TVIS_OVERLAYMASK);
    EXPECT_EQ(tree.QoGetShownImage(item), plain);
    // The tree refers to this very list, which is a local of the test, while the tree lives until
    // TearDown. It is detached before the list goes out of scope.
    tree.SetImageList(nullptr, TVSIL_NORMAL);
}

TEST_F(TreeCtrlTest, FlatImageButtonShowsItsPictureAndTipAndClicks)
{
    CMFCButton button;
    ASSERT_TRUE(button.Create(u"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 30, 30), &parent, 77));
    button.SizeToContent();
    CRect rect;
    button.GetClientRect(&rect);
    // With neither text nor picture, fitting to the content shrinks the 30 by 30 button to 14 by
    // 14.
    EXPECT_EQ(rect.Width(), 14);
    EXPECT_EQ(rect.Height(), 14);
    HICON__ icon;
    icon.color = wxImage(16, 16);
    icon.mask = wxImage(16, 16);
    button.SetImage(&icon);
    EXPECT_TRUE(button.QoHasImage());
    auto* native = dynamic_cast<wxBitmapButton*>(button.QoGetNative());
    ASSERT_NE(native, nullptr);
    // The 16 pixel icon is shown 14 pixels wide, matching the button's size.
    EXPECT_EQ(native->GetBitmap().GetWidth(), 14);
    button.SetTooltip(u"Clear the list");
    EXPECT_EQ(button.QoGetTooltip(), u"Clear the list");
    ASSERT_NE(native->GetToolTip(), nullptr);
    EXPECT_EQ(native->GetToolTipText(), "Clear the list");
    button.QoClick();
    // The click reaches the parent as a command with the button's id, 77, and code 0, which is
    // BN_CLICKED.
    EXPECT_EQ(Log(), "command 77 0");
    button.DestroyWindow();
}

TEST_F(TreeCtrlTest, TypingStopsAtTheEditLimit)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, CRect(0, 0, 200, 60),
                            &parent, 78));
    EXPECT_EQ(edit.GetLimitText(), 0x7FFFFFFEu);
    edit.LimitText(5);
    EXPECT_EQ(edit.GetLimitText(), 5u);
    // The program's own text is not cut.
    edit.SetWindowText(u"1234567");
    EXPECT_EQ(edit.QoGetWindowText(), u"1234567");
    edit.SetWindowText(u"abc");
    edit.SetFocus();
    // Simulated keys go to whichever window has the focus, so typing must wait until the edit
    // field really has it.
    ASSERT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() == &edit; }));
    edit.SetSel(3, 3);
    wxUIActionSimulator input;
    input.Text("defgh");
    QoPumpFor(100);
    // The caret stood after "abc", which leaves room for two characters under the limit of 5: d
    // and e are taken, and f, g and h are dropped.
    EXPECT_EQ(edit.QoGetWindowText(), u"abcde");
    // A whole replacement past the limit is refused; one within it is taken.
    edit.QoType(u"0123456789");
    // Ten characters exceed the limit of 5, and the text is left as it was, not replaced by the
    // first five.
    EXPECT_EQ(edit.QoGetWindowText(), u"abcde");
    edit.QoType(u"xy");
    EXPECT_EQ(edit.QoGetWindowText(), u"xy");
    edit.DestroyWindow();
}

TEST_F(TreeCtrlTest, ExtendedSelectionListsSelectRanges)
{
    CListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_EXTENDEDSEL | LBS_NOTIFY, CRect(0, 0, 200, 100),
                            &parent, 79));
    for (const char16_t* text : {u"a", u"b", u"c", u"d"})
        list.AddString(text);
    EXPECT_EQ(list.GetSelCount(), 0);
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    // The ends 3 and 1 select items 1, 2 and 3; the 0 returned means success, not a count.
    EXPECT_EQ(list.SelItemRange(TRUE, 3, 1), 0); // either order
    int selected[4] = {};
    ASSERT_EQ(list.GetSelItems(4, selected), 3);
    EXPECT_EQ(selected[0], 1);
    EXPECT_EQ(selected[2], 3);
    EXPECT_EQ(list.GetCurSel(), 1);
    EXPECT_EQ(list.SetCurSel(0), LB_ERR); // a list of several has no single selection
    // Toggling acts like the user: it takes item 2 out, leaving 1 and 3, and notifies the parent
    // with code 1, LBN_SELCHANGE. The range selection above sent nothing, so the log holds this
    // one entry.
    list.QoToggleSel(2);
    EXPECT_EQ(list.GetSel(2), 0);
    EXPECT_EQ(list.GetSelCount(), 2);
    EXPECT_EQ(Log(), "command 79 1");
    // Index -1 addresses every item at once, so this clears the whole selection.
    EXPECT_EQ(list.SetSel(-1, FALSE), 0);
    EXPECT_EQ(list.GetSelCount(), 0);
    EXPECT_EQ(list.GetSel(9), LB_ERR);
    // A list of one selection refuses the calls of several.
    CListBox single;
    // Without LBS_EXTENDEDSEL the list holds one selection, and even a range of a single valid
    // item is answered with LB_ERR.
    ASSERT_TRUE(single.Create(WS_CHILD | WS_VISIBLE, CRect(0, 100, 200, 150), &parent, 80));
    single.AddString(u"x");
    EXPECT_EQ(single.SelItemRange(TRUE, 0, 0), LB_ERR);
    EXPECT_EQ(single.GetSelCount(), LB_ERR);
    single.DestroyWindow();
    list.DestroyWindow();
}
} // namespace qo_tree_ctrl_test
