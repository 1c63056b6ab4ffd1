#pragma once
// Item views: shared renderers that build, draw and hit-test the render data of their items.

#include "Libs/qocore/QoString.h"
#include "gui/reldisp/QoRelDispTypes.h"

class CDC;
class CFont;
class CPen;
class QoRelDispItemDataSource;
class QoRelDispLayer;
class QoRelDispRenderItemDataBase;
class QoRelDispRenderItemDataBase_GridItem;

class QoRelDispItemViewBase_NoCellId
{
public:
    explicit QoRelDispItemViewBase_NoCellId(QoRelDispItemDataSource* source) : dataSource(source) {}
    QoRelDispItemViewBase_NoCellId(const QoRelDispItemViewBase_NoCellId&) = delete;
    QoRelDispItemViewBase_NoCellId& operator=(const QoRelDispItemViewBase_NoCellId&) = delete;
    virtual ~QoRelDispItemViewBase_NoCellId() = default;

    // The item's size without laying it out, and whether it may stand as a placeholder.
    virtual SIZE GetItemInfo(QoRelDispItem, QoRelDispItem, POINT, POINT, CDC*, bool& mayBePlaceholder)
    {
        mayBePlaceholder = false;
        return SIZE{};
    }
    virtual QoRelDispRenderItemDataBase* BuildRenderData(QoRelDispItem item, QoRelDispItem parent,
                                                         POINT origin, POINT direction, CDC* dc) = 0;
    virtual void DrawItem(CDC* dc, QoRelDispRenderItemDataBase* data, POINT scrollOffset, const RECT* clip,
                          bool visible) = 0;
    virtual bool HitTestItem(QoRelDispRenderItemDataBase*, POINT, bool) { return true; }
    virtual bool IntersectsRect(QoRelDispRenderItemDataBase*, const RECT&) { return true; }
    virtual int GetKind() const { return 0; }
    virtual bool OnLButtonDown(QoRelDispItem, UINT, POINT) { return false; }
    virtual bool OnLButtonUp(QoRelDispItem, UINT, POINT) { return false; }
    virtual bool OnLButtonDblClk(QoRelDispItem, UINT, POINT) { return false; }
    virtual bool OnRButtonDown(QoRelDispItem, UINT, POINT) { return false; }
    virtual bool OnRButtonUp(QoRelDispItem, UINT, POINT) { return false; }
    virtual bool OnRButtonDblClk(QoRelDispItem, UINT, POINT) { return false; }
    virtual bool OnChar(QoRelDispItem, UINT, UINT, UINT) { return false; }
    virtual bool OnKeyDown(QoRelDispItem, UINT, UINT, UINT) { return false; }
    virtual bool OnKeyUp(QoRelDispItem, UINT, UINT, UINT) { return false; }
    virtual bool RebuildsLayoutAfterEdit(QoRelDispItem) { return false; }
    virtual void EndCurrentEdit(bool /*commit*/) {}
    virtual bool ValidateEdit(bool /*commit*/) { return true; }
    virtual bool RequiresValidInput() { return false; }
    virtual void ResetDrawCache();
    virtual void ApplyZoom() {}
    virtual QoRelDispLayer* GetItemLayer(QoRelDispItem, QoRelDispItemViewBase_NoCellId*, QoRelDispItem)
    {
        return nullptr;
    }
    virtual bool RefreshesOnHotChange(QoRelDispItem) { return false; }
    // After the window rebuilt one item's render data in place.
    virtual void OnRenderDataPlaced(QoRelDispItem, void*, QoRelDispRenderItemDataBase*, POINT, CDC*) {}
    // The text of a cell (-1 in a component: every column or row), rows separated by CR LF.
    virtual void AppendCellText(QoRelDispItem, QoString& text, QoRelDispCell) { text.Clear(); }
    virtual bool IsGridItemActive(QoRelDispItem) { return true; }

    QoRelDispItemDataSource* GetDataSource() const { return dataSource; }
    void SetEditing(bool on, QoRelDispItem item);
    bool IsEditing() const { return editingFlag != 0; }
    QoRelDispItem GetEditingItem() const { return editingItem; }

protected:
    QoString name;
    int editingFlag = 0;
    QoRelDispItem editingItem = 0;
    QoRelDispItemDataSource* dataSource;
};
