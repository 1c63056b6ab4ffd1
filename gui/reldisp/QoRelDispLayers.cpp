// The layers of an item window. Off unless a window enables them; then items move between layers by
// the commands 8320 to 8339, and layers are added, named, hidden, locked, made pale and deleted.
#include <algorithm>
#include <string>

#include "gui/reldisp/QoRelDisp.h"
#include "gui/reldisp/QoRelDispItemView.h"
#include "gui/reldisp/QoRelDispLayerDlg.h"
#include "gui/reldisp/QoRelDispRenderData.h"
#include "gui/reldisp/QoRelDispRenderingBase.h"
#include "platform/mfc/Dialog.h"
#include "resources/resource.h"

namespace
{
QoString LayerName(int n)
{
    QoString text;
    text.LoadStringOrClear(IDS_RELDISP_NEW_LAYER);
    std::u16string name(text.c_str());
    // The digits are ASCII, so copying them one by one into UTF-16 units is exact.
    const std::string number = std::to_string(n);
    if (const size_t at = name.find(u"%d"); at != std::u16string::npos)
        name.replace(at, 2, std::u16string(number.begin(), number.end()));
    return QoString(name.c_str());
}
} // namespace

// Items with a waypoint parent are left out of the count. Items without a layer are counted under
// the null key.
void QoRelDisp::CountItemInLayer(QoRelDispRenderItemDataBase* data)
{
    if (data == nullptr || data->HasWaypointParent())
        return;
    layerItemCount[data->layer] += 1;
}

void QoRelDisp::SetLayerVisible(QoRelDispLayer* layer, bool on)
{
    if (layer == nullptr || !LayerVisibilityOn())
        return;
    // The flag must change before the selection is cleaned, because RemoveLayerItemsFromSelection
    // returns at once for a layer that is still visible and unlocked.
    layer->visible = on;
    if (!on)
        RemoveLayerItemsFromSelection(layer);
    Invalidate(true);
}

// With toggle set, each layer flips its own state and the on argument is ignored: a shown and a
// hidden layer swap states, and only the one now hidden loses its selected items. The list must
// not hold null.
void QoRelDisp::SetLayersVisible(const std::vector<QoRelDispLayer*>& list, bool on, bool toggle)
{
    if (!LayerVisibilityOn())
        return;
    for (QoRelDispLayer* layer : list)
    {
        layer->visible = toggle ? !layer->visible : on;
        if (!layer->visible)
            RemoveLayerItemsFromSelection(layer);
    }
    Invalidate(true);
}

void QoRelDisp::SetLayerLocked(QoRelDispLayer* layer, bool on)
{
    if (layer == nullptr || !LayerLockOn())
        return;
    layer->locked = on;
    if (on)
        RemoveLayerItemsFromSelection(layer);
    Invalidate(true);
}

void QoRelDisp::SetLayersLocked(const std::vector<QoRelDispLayer*>& list, bool on, bool toggle)
{
    if (!LayerLockOn())
        return;
    for (QoRelDispLayer* layer : list)
    {
        layer->locked = toggle ? !layer->locked : on;
        // Tests the resulting state rather than the argument, since a toggle can lock some layers
        // of the list and unlock others.
        if (layer->locked)
            RemoveLayerItemsFromSelection(layer);
    }
    Invalidate(true);
}

// Paleness does not affect whether a layer's items may be selected, so the selection is left
// alone.
void QoRelDisp::SetLayerPale(QoRelDispLayer* layer, bool on)
{
    if (layer == nullptr || !LayerPaleOn())
        return;
    layer->pale = on;
    Invalidate(true);
}

void QoRelDisp::SetLayersPale(const std::vector<QoRelDispLayer*>& list, bool on, bool toggle)
{
    if (!LayerPaleOn())
        return;
    for (QoRelDispLayer* layer : list)
        layer->pale = toggle ? !layer->pale : on;
    Invalidate(true);
}

void QoRelDisp::SetLayerName(QoRelDispLayer* layer, const QoString& name)
{
    if (layer == nullptr || name.IsEmpty())
        return;
    layer->name = name;
    Invalidate(true);
}

// Goes through the setters, so a property whose feature is switched off keeps its value.
void QoRelDisp::ResetLayers()
{
    for (QoRelDispLayer* layer : layers)
    {
        SetLayerVisible(layer, true);
        SetLayerLocked(layer, false);
        SetLayerPale(layer, false);
    }
}

// Appends to the output without clearing it. A null layer collects the items that have none.
void QoRelDisp::CollectItemsOfLayer(const std::vector<QoRelDispRenderItemDataBase*>& objects,
                                    std::vector<QoRelDispRenderItemDataBase*>& out, QoRelDispLayer* layer)
{
    for (QoRelDispRenderItemDataBase* data : objects)
        if (data->layer == layer)
            out.push_back(data);
}

// Reading order: by top edge, then by left edge. Items at (top 10, left 50), (10, 20) and (5, 90)
// come out as (5, 90), (10, 20), (10, 50); items at the same position keep their order.
void QoRelDisp::SortByPosition(std::vector<QoRelDispRenderItemDataBase*>& objects)
{
    std::stable_sort(objects.begin(), objects.end(),
                     [](const QoRelDispRenderItemDataBase* a, const QoRelDispRenderItemDataBase* b) {
                         return a->rect.top != b->rect.top ? a->rect.top < b->rect.top
                                                           : a->rect.left < b->rect.left;
                     });
}

// Steps through the current layer's items that have render data, in reading order and wrapping at
// both ends. Does nothing when that layer is hidden or locked.
void QoRelDisp::SelectNextItemInLayer(bool forward)
{
    QoRelDispLayer* layer = CurrentLayer();
    if (layer == nullptr || !IsLayerShown(layer) || IsLayerLocked(layer))
        return;
    const QoRelDispItem focus = GetFocusItem();
    QoRelDispItemViewBase_NoCellId* focusView = focus != 0 ? GetItemView(focus) : nullptr;
    const bool focusCounts = focusView != nullptr && focusView->GetItemLayer(focus, focusView, 0) == layer;
    std::vector<QoRelDispRenderItemDataBase*> objects;
    CollectItemsOfLayer(renderingBase->GetRenderData(), objects, layer);
    if (objects.empty())
        return;
    if (objects.size() == 1)
    {
        SelectItem(objects.front()->item, true, false);
        return;
    }
    SortByPosition(objects);
    // Starting point when the focus is on another layer or has no render data: the first item
    // going forward, the last going back.
    size_t chosen = forward ? 0 : objects.size() - 1;
    if (focusCounts)
    {
        const auto at = std::find_if(objects.begin(), objects.end(),
                                     [&](const QoRelDispRenderItemDataBase* d) { return d->item == focus; });
        if (at != objects.end())
        {
            const size_t index = size_t(at - objects.begin());
            // The size is added before 1 is subtracted because the index is unsigned. With three
            // items, going back from index 0 gives (0 + 3 - 1) % 3 = 2.
            chosen = forward ? (index + 1) % objects.size() : (index + objects.size() - 1) % objects.size();
        }
    }
    SelectItem(objects[chosen]->item, true, false);
}

// The layer object lives in layerMap, while layers holds only pointers that give the order. The
// map must therefore keep its elements in place when others are added or erased.
QoRelDispLayer* QoRelDisp::AddLayer(int index)
{
    if (!layersEnabled)
        return nullptr;
    // The id just used is not stepped past here; the next call's loop skips it while that layer
    // exists.
    while (layerMap.count(nextLayerId) != 0)
        ++nextLayerId;
    QoRelDispLayer& layer = layerMap[nextLayerId];
    layer.id = nextLayerId;
    int n = layer.id;
    QoString name = LayerName(n);
    auto taken = [&](const QoString& text)
    {
        return std::any_of(layers.begin(), layers.end(),
                           [&](const QoRelDispLayer* l) { return l->name == text; });
    };
    // Only the number in the name moves on, not the id: a layer with id 3 is named with 5 if the
    // names for 3 and 4 are taken.
    while (taken(name))
        name = LayerName(++n);
    layer.name = name;
    // An index out of range goes to the nearest end: with two layers, 9 appends and -1 puts the
    // layer first.
    const int at = std::clamp(index, 0, int(layers.size()));
    layers.insert(layers.begin() + at, &layer);
    return &layer;
}

// Moves the items to the target first and erases the layers afterwards, because render data point
// at the layer objects that EraseLayer destroys. The target survives even if it is in the list,
// and without a target nothing is deleted.
void QoRelDisp::DeleteLayers(const std::vector<QoRelDispLayer*>& list, QoRelDispLayer* target)
{
    if (!layersEnabled || list.empty() || target == nullptr)
        return;
    auto inList = [&](const QoRelDispLayer* layer)
    { return layer != target && std::find(list.begin(), list.end(), layer) != list.end(); };
    for (QoRelDispRenderItemDataBase* data : renderingBase->GetRenderData())
        if (data->layer != nullptr && inList(data->layer) && data->itemView != nullptr &&
            data->itemView->SetItemLayer(data->item, target))
            data->layer = target;
    // Works on a copy because EraseLayer removes entries from layers, which could be the very list
    // passed in.
    for (QoRelDispLayer* layer : std::vector<QoRelDispLayer*>(list))
        if (layer != target)
            EraseLayer(layer);
    Invalidate(true);
}

void QoRelDisp::DeleteLayerWithDialog(QoRelDispLayer* layer)
{
    if (!layersEnabled)
        return;
    QoRelDispDeleteLayerDlg dialog(layer, lastDeleteTarget, this);
    if (dialog.DoModal() != IDOK)
        return;
    // Remembered so that the next dialog proposes the same target; EraseLayer clears it when that
    // layer goes. If no target was chosen it is null, and the call below changes nothing.
    lastDeleteTarget = dialog.GetTargetLayer();
    MoveLayerItemsTo(layer, lastDeleteTarget);
}

void QoRelDisp::MoveItemsToLayer(const std::vector<QoRelDispItem>& items, QoRelDispLayer* layer)
{
    for (QoRelDispItem item : items)
    {
        if (QoRelDispRenderItemDataBase* data = renderingBase->FindRenderData(item, false, false, false))
        {
            // The layer in the render data follows only if the view accepted the change, so that
            // the two agree. Items without render data are moved through their view alone.
            if (data->itemView != nullptr && data->itemView->SetItemLayer(item, layer))
                data->layer = layer;
        }
        else if (QoRelDispItemViewBase_NoCellId* view = GetItemView(item))
            view->SetItemLayer(item, layer);
    }
}

QoRelDispLayer* QoRelDisp::LayerAt(int index) const
{
    if (!layersEnabled || index < 0 || index >= int(layers.size()))
        return nullptr;
    return layers[size_t(index)];
}

QoRelDispLayer* QoRelDisp::FirstLayer() const
{
    return LayerAt(0);
}

// A null currentLayer stands for the first layer, which is also the fallback after EraseLayer
// removes the current one.
QoRelDispLayer* QoRelDisp::CurrentLayer() const
{
    if (!layersEnabled)
        return nullptr;
    return currentLayer != nullptr ? currentLayer : FirstLayer();
}

QoRelDispLayer* QoRelDisp::FindLayerById(int32_t id) const
{
    if (id < 0 || !layersEnabled)
        return nullptr;
    auto found = layerMap.find(id);
    return found != layerMap.end() ? const_cast<QoRelDispLayer*>(&found->second) : nullptr;
}

// Items without a layer count as shown, and the flag matters only while layers and the visibility
// feature are both on.
bool QoRelDisp::IsLayerShown(const QoRelDispLayer* layer) const
{
    return layer != nullptr && layersEnabled && layerVisibilityEnabled ? layer->visible : true;
}

bool QoRelDisp::IsLayerLocked(const QoRelDispLayer* layer) const
{
    return layer != nullptr && layersEnabled && layerLockEnabled ? layer->locked : false;
}

// No layer, or layers switched off, means accessible. Otherwise both flags must allow it; they are
// read directly, without the feature switches that IsLayerShown and IsLayerLocked consult.
bool QoRelDisp::IsLayerAccessible(const QoRelDispLayer* layer) const
{
    return layer == nullptr || !layersEnabled || (layer->visible && !layer->locked);
}

// Item 0 is never accessible; an item without a view or layer is.
bool QoRelDisp::IsItemOnAccessibleLayer(QoRelDispItem item)
{
    if (item == 0)
        return false;
    if (!layersEnabled)
        return true;
    QoRelDispItemViewBase_NoCellId* view = GetItemView(item);
    const QoRelDispLayer* layer = view != nullptr ? view->GetItemLayer(item, view, 0) : nullptr;
    return layer == nullptr || (layer->visible && !layer->locked);
}

// Acts only on a layer already hidden or locked, so callers set the flag first. Selected items
// without a view stay selected.
void QoRelDisp::RemoveLayerItemsFromSelection(QoRelDispLayer* layer)
{
    if (layer == nullptr || (layer->visible && !layer->locked))
        return;
    // Without deselect notifications: the items only left the selection.
    selection.erase(std::remove_if(selection.begin(), selection.end(),
                                   [&](QoRelDispItem item)
                                   {
                                       QoRelDispItemViewBase_NoCellId* view = GetItemView(item);
                                       return view != nullptr && view->GetItemLayer(item, view, 0) == layer;
                                   }),
                    selection.end());
}

void QoRelDisp::EraseLayer(QoRelDispLayer* layer)
{
    // Besides undeletable layers, this refuses one whose id is not in the map.
    if (!layersEnabled || layer == nullptr || layer->undeletable || layerMap.count(layer->id) == 0)
        return;
    layers.erase(std::remove(layers.begin(), layers.end(), layer), layers.end());
    if (currentLayer == layer)
        currentLayer = nullptr;
    if (lastDeleteTarget == layer)
        lastDeleteTarget = nullptr;
    // This destroys the layer, so every member that refers to it is cleared beforehand and the
    // caller's pointer is invalid from here on. The counts are keyed by layer pointer and are
    // rebuilt.
    layerMap.erase(layer->id);
    layerItemCount.clear();
    RecountLayerItems();
}

// Goes through DeleteLayers, so the emptied layer is erased as well, unless it is undeletable.
void QoRelDisp::MoveLayerItemsTo(QoRelDispLayer* layer, QoRelDispLayer* target)
{
    if (!layersEnabled || layer == target)
        return;
    DeleteLayers({layer}, target);
}

void QoRelDisp::RecountLayerItems()
{
    layerItemCount.clear();
    for (QoRelDispRenderItemDataBase* data : renderingBase->GetRenderData())
        CountItemInLayer(data);
}

void QoRelDisp::OnLayerCommand(UINT id)
{
    if (!layersEnabled)
        return;
    // The offset from the first layer command is the layer's index: with the first at 8320,
    // command 8322 means index 2. Commands beyond the last layer find null and do nothing.
    if (QoRelDispLayer* layer = LayerAt(int(id - kFirstLayerCommand)))
    {
        MoveItemsToLayer(std::vector<QoRelDispItem>(selection), layer);
        Invalidate(true);
    }
}

void QoRelDisp::OnUpdateLayerCommand(CCmdUI* ui)
{
    if (!layersEnabled || layerCommandsDisabled)
    {
        ui->SetCheck(0);
        ui->Enable(FALSE);
        return;
    }
    QoRelDispLayer* layer = LayerAt(int(ui->m_nID - kFirstLayerCommand));
    // One selected item on the layer is enough for the check mark, so a selection spread over two
    // layers checks both commands.
    bool onLayer = false;
    if (layer != nullptr)
        for (QoRelDispItem item : selection)
            if (QoRelDispItemViewBase_NoCellId* view = GetItemView(item);
                view != nullptr && view->GetItemLayer(item, view, 0) == layer)
                onLayer = true;
    ui->SetCheck(onLayer ? 1 : 0);
    ui->Enable(TRUE);
}
