// Layers of an item window, in a window that enables them: naming and places of new layers, hiding,
// locking and paleness against the selection, the move commands and their states, deleting with and
// without the dialog, and walking the items of a layer.
#include "gui/reldisp/QoRelDispLayerDlg.h"
#include "tests/gui/reldisp/GraphTestSupport.h"
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/timer.h>

#include <functional>
#include <map>
#include <string>

namespace qo_reldisp_layers_test
{
// Exercises the layer functions of an item window on four boxes under a root. LayerView keeps the
// item-to-layer assignment in a map, which the window reads and changes through GetItemLayer and
// SetItemLayer, and LayeredCanvas switches layers on and counts deselect notifications. The tests
// change layers through the window's own calls or its command messages, then compare the map, the
// layer list, the selection and the item counts. For the modal delete dialog, a timer runs queued
// steps while DoModal blocks.
class Box : public QoRelDispRenderItemDataBase
{
public:
    void Draw(CDC*, POINT, const RECT*, bool) override {}
};

class LayerView : public QoRelDispItemViewBase_NoCellId
{
public:
    using QoRelDispItemViewBase_NoCellId::QoRelDispItemViewBase_NoCellId;
    QoRelDispRenderItemDataBase* BuildRenderData(QoRelDispItem item, QoRelDispItem parent, POINT origin,
                                                 POINT, CDC*) override;
    void DrawItem(CDC*, QoRelDispRenderItemDataBase*, POINT, const RECT*, bool) override {}
    // An item that was never put on a layer yields null, and the lookup adds no entry for it.
    QoRelDispLayer* GetItemLayer(QoRelDispItem item, QoRelDispItemViewBase_NoCellId*, QoRelDispItem) override
    {
        auto found = itemLayers.find(item);
        return found != itemLayers.end() ? found->second : nullptr;
    }
    // Accepts each assignment, so a move is never refused by the view here.
    bool SetItemLayer(QoRelDispItem item, QoRelDispLayer* layer) override
    {
        itemLayers[item] = layer;
        return true;
    }
    // The layers are only pointed to; an entry is not cleared when its layer is erased.
    std::map<QoRelDispItem, QoRelDispLayer*> itemLayers;
};

// Boxes where the model puts them, layers on.
class LayeredCanvas : public BoxModelGraph
{
public:
    LayeredCanvas() : view(this) { layersEnabled = true; }
    // The render data was built by the view, a member that is destroyed before the base class.
    // Clearing it here lets it go while the view still exists.
    ~LayeredCanvas() override { graph.GetRenderData().Clear(); }
    // The first box is the root, the others its children.
    QoRelDispItem Add(RECT box) { return AddBox(root, box); }
    QoRelDispItemViewBase_NoCellId* GetItemView(QoRelDispItem) override { return &view; }
    bool IsItemExpanded(QoRelDispItem) override { return true; }
    void SetItemExpanded(QoRelDispItem, const bool&) override {}
    void OnItemDeselected(QoRelDispItem item) override
    {
        // Counted before forwarding, so a test can tell whether items left the selection with or
        // without a notification.
        ++deselected;
        QoRelDispGraph::OnItemDeselected(item);
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const QoRelDispLayer* layer : layers)
        {
            const std::u16string n(layer->name.c_str());
            // Each UTF-16 unit is cut down to one char, which is enough for the plain ASCII names
            // used here.
            names.emplace_back(n.begin(), n.end());
        }
        return names;
    }

    LayerView view;
    int deselected = 0;
};

QoRelDispRenderItemDataBase* LayerView::BuildRenderData(QoRelDispItem item, QoRelDispItem parent,
                                                        POINT origin, POINT, CDC*)
{
    return NewBoxData<Box>(this, item, parent, origin);
}

struct Layers : testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, u"layers", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        // The first box becomes the root and has no area. The next four form a square: a and b on
        // top, c and d below, with b and d on the right.
        w.Add(RECT{});
        a = w.Add(RECT{10, 10, 60, 40});
        b = w.Add(RECT{100, 10, 150, 40});
        c = w.Add(RECT{10, 100, 60, 130});
        d = w.Add(RECT{100, 100, 150, 130});
        ASSERT_TRUE(w.Create(&frame, 0, 0, 400, 300, true, true, 1, false));
        w.RelayoutAll(nullptr);
    }
    void TearDown() override
    {
        w.DestroyWindow();
        frame.DestroyWindow();
    }
    // Goes through the window's own move call, not straight into the view's map, so the tests use
    // the same path as a command.
    void Put(QoRelDispItem item, QoRelDispLayer* layer) { w.MoveItemsToLayer({item}, layer); }
    CCmdUI Update(UINT id)
    {
        CCmdUI ui;
        ui.m_nID = id;
        // Calls the update handler directly and hands back the enabled and check state it left in
        // the object.
        w.OnUpdateLayerCommand(&ui);
        return ui;
    }
    CWnd frame;
    LayeredCanvas w;
    QoRelDispItem a = 0, b = 0, c = 0, d = 0;
};

TEST_F(Layers, OffTheCommandsAreDisabledAndNoLayerIsMade)
{
    // The constructor switched layers on; this takes it back before any layer exists.
    w.layersEnabled = false;
    EXPECT_EQ(w.AddLayer(0), nullptr);
    for (UINT id : {8320u, 8329u, 8339u})
    {
        const CCmdUI ui = Update(id);
        EXPECT_FALSE(ui.m_enabled) << id;
        EXPECT_EQ(ui.m_check, 0);
    }
    // Without layers a real item counts as accessible, while item 0, which stands for no item,
    // still does not.
    EXPECT_TRUE(w.IsItemOnAccessibleLayer(a));
    EXPECT_FALSE(w.IsItemOnAccessibleLayer(0));
}

TEST_F(Layers, NewLayersTakeFreeIdsAndNamesAndTheirPlace)
{
    QoRelDispLayer* one = w.AddLayer(0);
    QoRelDispLayer* two = w.AddLayer(1);
    QoRelDispLayer* three = w.AddLayer(2);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(std::vector<int>({one->id, two->id, three->id}), std::vector<int>({1, 2, 3}));
    EXPECT_EQ(w.Names(), (std::vector<std::string>{"New Layer 1", "New Layer 2", "New Layer 3"}));
    // The name that the fourth would have is taken: it gets the next one.
    w.SetLayerName(three, u"New Layer 4");
    QoRelDispLayer* four = w.AddLayer(3);
    // Ids and names are numbered apart: the id is the next free one, 4, although the name had to
    // move on to 5.
    EXPECT_EQ(four->id, 4);
    EXPECT_EQ(w.Names().back(), "New Layer 5");
    // An empty name is refused.
    w.SetLayerName(four, u"");
    EXPECT_EQ(w.Names().back(), "New Layer 5");
    // A place outside the list is brought to the nearest end: -5 puts the layer in front, 99
    // behind the last.
    QoRelDispLayer* front = w.AddLayer(-5);
    QoRelDispLayer* back = w.AddLayer(99);
    EXPECT_EQ(w.LayerAt(0), front);
    EXPECT_EQ(w.LayerAt(int(w.GetLayerCount()) - 1), back);
    EXPECT_EQ(w.FirstLayer(), front);
    // No layer was chosen as current, so the newly added front layer is the current one, although
    // four others were made before it.
    EXPECT_EQ(w.CurrentLayer(), front);
    EXPECT_EQ(w.FindLayerById(2), two);
    EXPECT_EQ(w.FindLayerById(-1), nullptr);
    EXPECT_EQ(w.LayerAt(99), nullptr);
}

TEST_F(Layers, HidingAndLockingDropTheLayersItemsFromTheSelectionPalenessKeepsThem)
{
    w.layerVisibilityEnabled = true;
    w.layerLockEnabled = true;
    QoRelDispLayer* top = w.AddLayer(0);
    QoRelDispLayer* bottom = w.AddLayer(1);
    Put(a, top);
    Put(b, top);
    Put(c, bottom);
    w.SetMultiSelect(true);
    // Filled directly, without the select calls, so that the test starts from a known selection.
    w.SelectionVector() = {a, b, c};
    // Pale is off: nothing changes; on, the items stay selected.
    w.SetLayersPale({top}, true, false);
    EXPECT_FALSE(top->pale);
    w.layerPaleEnabled = true;
    w.SetLayerPale(top, true);
    EXPECT_TRUE(top->pale);
    EXPECT_EQ(w.GetSelection(), (std::vector<QoRelDispItem>{a, b, c}));
    // Taken just before hiding, so that only notifications caused by hiding would show as a
    // difference.
    const int before = w.deselected;
    w.SetLayerVisible(top, false);
    // a and b lie on the hidden layer and drop out; c lies on the other one and stays.
    EXPECT_EQ(w.GetSelection(), (std::vector<QoRelDispItem>{c}));
    EXPECT_EQ(w.deselected, before) << "no deselect notifications";
    EXPECT_FALSE(w.IsItemOnAccessibleLayer(a));
    EXPECT_FALSE(w.IsLayerShown(top));
    // The layer ends up locked although the second argument is false, so with true as the last
    // argument that value is not simply what the layer gets.
    w.SetLayersLocked({bottom}, false, true);
    EXPECT_TRUE(bottom->locked);
    EXPECT_TRUE(w.GetSelection().empty());
    // One call brings back all three states: visible, unlocked and not pale.
    w.ResetLayers();
    EXPECT_TRUE(top->visible);
    EXPECT_FALSE(bottom->locked);
    EXPECT_FALSE(top->pale);
}

TEST_F(Layers, CommandsMoveTheSelectionAndShowItsLayer)
{
    w.AddLayer(0);
    QoRelDispLayer* second = w.AddLayer(1);
    w.SetMultiSelect(true);
    w.SelectionVector() = {a, c};
    // Command ids count layers from 8320, so 8321 means index 1, the second layer. SendMessage
    // returns only after the handler has run, so the result can be read at once.
    w.SendMessage(WM_COMMAND, 8321);
    EXPECT_EQ(w.view.GetItemLayer(a, &w.view, 0), second);
    EXPECT_EQ(w.view.GetItemLayer(c, &w.view, 0), second);
    // b was not selected and therefore stays without a layer.
    EXPECT_EQ(w.view.GetItemLayer(b, &w.view, 0), nullptr);
    struct Case
    {
        UINT id;
        bool enabled;
        int check;
    };
    // The check mark is on 8321 because both selected items now lie there. 8335 stands for index
    // 15, which does not exist, yet it is enabled and merely unchecked.
    const Case cases[] = {{8320, true, 0}, {8321, true, 1}, {8335, true, 0}};
    for (const Case& k : cases)
    {
        const CCmdUI ui = Update(k.id);
        EXPECT_EQ(bool(ui.m_enabled), k.enabled) << k.id;
        EXPECT_EQ(ui.m_check, k.check) << k.id;
    }
    // A command whose layer does not exist moves nothing.
    w.SendMessage(WM_COMMAND, 8335);
    EXPECT_EQ(w.view.GetItemLayer(a, &w.view, 0), second);
    // This switch disables the commands even though layers are on and items are selected.
    w.layerCommandsDisabled = true;
    EXPECT_FALSE(Update(8321).m_enabled);
}

TEST_F(Layers, DeletingMovesTheItemsAndRecountsAnUndeletableLayerStays)
{
    QoRelDispLayer* keep = w.AddLayer(0);
    QoRelDispLayer* gone = w.AddLayer(1);
    QoRelDispLayer* fixed = w.AddLayer(2);
    // Set on the layer itself after it was made; DeleteLayers has to respect it later.
    fixed->undeletable = true;
    Put(a, gone);
    Put(b, gone);
    Put(c, fixed);
    Put(d, keep);
    w.RecountLayerItems();
    EXPECT_EQ(w.GetLayerItemCount(gone), 2);
    // Moving all items away also removes the emptied layer, so "New Layer 2" is gone from the
    // names.
    w.MoveLayerItemsTo(gone, keep);
    EXPECT_EQ(w.Names(), (std::vector<std::string>{"New Layer 1", "New Layer 3"}));
    EXPECT_EQ(w.view.GetItemLayer(a, &w.view, 0), keep);
    // a and b join d, which makes 3. The test asks for no recount here: the move has to bring the
    // counts up to date itself.
    EXPECT_EQ(w.GetLayerItemCount(keep), 3);
    // The items move to the target whether or not their layer can be deleted afterwards.
    w.DeleteLayers({fixed}, keep);
    EXPECT_EQ(w.GetLayerCount(), 2u) << "the undeletable layer stays";
    EXPECT_EQ(w.view.GetItemLayer(c, &w.view, 0), keep) << "although its items moved";
    // Same layer, no target, layers off: nothing.
    w.MoveLayerItemsTo(keep, keep);
    w.DeleteLayers({keep}, nullptr);
    EXPECT_EQ(w.GetLayerCount(), 2u);
}

TEST_F(Layers, WalkingALayerWithoutAFocusItemOnItStartsAtAnEnd)
{
    QoRelDispLayer* layer = w.AddLayer(0);
    for (QoRelDispItem item : {a, b, c, d})
        Put(item, layer);
    w.RelayoutAll(nullptr);
    // False walks backwards. Without a focus item on the layer the walk begins at the last item: c
    // and d share the lowest row, and d is further right.
    w.SelectNextItemInLayer(false);
    EXPECT_EQ(w.GetFirstSelectedItem(), d) << "bottom-most, then right-most";
    // The walk starts from the focus item, so the test sets it before each further step.
    w.SetFocusItem(d);
    w.SelectNextItemInLayer(true);
    EXPECT_EQ(w.GetFirstSelectedItem(), a) << "wraps to the first";
    w.SetFocusItem(a);
    // Backwards from the first item wraps round to the last, d.
    w.SelectNextItemInLayer(false);
    EXPECT_EQ(w.GetFirstSelectedItem(), d);
    // A hidden current layer is not walked.
    w.layerVisibilityEnabled = true;
    w.SetLayerVisible(layer, false);
    // Emptied first, so that a count of 0 afterwards shows that the walk selected nothing.
    w.SelectionVector().clear();
    w.SelectNextItemInLayer(true);
    EXPECT_EQ(w.GetSelectedCount(), 0u);
}

// Runs steps from a timer while a dialog is modal.
class Steps : public wxTimer
{
public:
    // The timer starts at once, before DoModal is called; its ticks are then delivered by the
    // dialog's own event loop.
    explicit Steps(std::vector<std::function<bool()>> list) : list(std::move(list)) { Start(20); }
    size_t next = 0;

private:
    void Notify() override
    {
        // At most one step runs per tick. A step that returns false runs again on the next tick,
        // which makes it a wait, and after the last step the ticks do nothing.
        if (next < list.size() && list[next]())
            ++next;
    }
    std::vector<std::function<bool()>> list;
};

TEST_F(Layers, TheDeleteDialogOffersTheOtherLayersWithTheProposalChosen)
{
    QoRelDispLayer* first = w.AddLayer(0);
    QoRelDispLayer* second = w.AddLayer(1);
    QoRelDispLayer* third = w.AddLayer(2);
    struct Case
    {
        const char* name;
        QoRelDispLayer* deleted;
        QoRelDispLayer* proposed;
        std::vector<std::u16string> entries;
        QoRelDispLayer* chosen;
    };
    // The list leaves out the layer being deleted. With third proposed, third is chosen; with no
    // proposal, the first remaining entry is.
    const Case cases[] = {
        {"proposed", first, third, {u"New Layer 2", u"New Layer 3"}, third},
        {"none proposed: the first other", second, nullptr, {u"New Layer 1", u"New Layer 3"}, first},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        QoRelDispDeleteLayerDlg dialog(k.deleted, k.proposed, &w);
        std::vector<std::u16string> entries;
        std::u16string text;
        // The steps refer to the dialog and the locals above, so they are declared after them and
        // are destroyed first.
        Steps steps({
            [&] { return dialog.GetSafeHwnd() != nullptr && dialog.IsWindowVisible(); },
            [&]
            {
                auto* combo = dynamic_cast<CComboBox*>(dialog.GetDlgItem(1001));
                for (int i = 0; i < combo->GetCount(); ++i)
                {
                    std::u16string entry;
                    combo->GetLBText(i, entry);
                    entries.push_back(entry);
                }
                // Read while the dialog is open, as its controls are gone once DoModal has
                // returned.
                text = dialog.GetDlgItem(1002)->QoGetWindowText();
                // Posted, not sent, so that this step returns before the dialog handles OK and
                // begins to close.
                dialog.PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                return true;
            },
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(entries, k.entries);
        const std::u16string name(k.deleted->name.c_str());
        EXPECT_EQ(text, u"and delete layer '" + name + u"'?");
        // The choice must outlive the dialog's window, since it is asked for after DoModal.
        EXPECT_EQ(dialog.GetTargetLayer(), k.chosen);
    }
    // Only the layer itself: an empty list, and no target.
    w.EraseLayer(second);
    w.EraseLayer(third);
    QoRelDispDeleteLayerDlg alone(first, nullptr, &w);
    // Starts at -1 so that an empty list, 0, differs from a step that never ran.
    int count = -1;
    Steps steps({
        [&] { return alone.GetSafeHwnd() != nullptr && alone.IsWindowVisible(); },
        [&]
        {
            count = dynamic_cast<CComboBox*>(alone.GetDlgItem(1001))->GetCount();
            alone.PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return true;
        },
    });
    EXPECT_EQ(alone.DoModal(), IDOK);
    EXPECT_EQ(count, 0);
    // OK is still accepted with an empty list, so a caller that gets IDOK must be ready for a null
    // target.
    EXPECT_EQ(alone.GetTargetLayer(), nullptr);
}
} // namespace qo_reldisp_layers_test
