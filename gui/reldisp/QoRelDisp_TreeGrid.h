#pragma once
// The tree grid: a ready-made item window whose items are lines of text, icon and check-box cells in a
// tree, laid out as a tree under a column header whose columns the cells follow.

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/qocontainers.h"
#include "gui/controls/QoHeaderControl.h"
#include "gui/reldisp/QoRelDisp.h"
#include "gui/reldisp/QoRelDispGridItemView.h"
#include "gui/reldisp/QoRelDispLineBlocks.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <typeinfo>

class QoRelDisp_HeaderParent;
class QoRelDispRenderingBase;

// One cell of a line.
class QoRelDisp_TreeGrid_LinePart
{
public:
    // A span is kept in 16 bits: no line has that many parts, and a span past the last part reaches
    // the last one.
    QoRelDisp_TreeGrid_LinePart(int span, bool clickable, bool separator)
        : span(std::clamp(span, int(INT16_MIN), int(INT16_MAX))), clickable(clickable), separator(separator)
    {
    }
    QoRelDisp_TreeGrid_LinePart(const QoRelDisp_TreeGrid_LinePart&) = delete;
    QoRelDisp_TreeGrid_LinePart& operator=(const QoRelDisp_TreeGrid_LinePart&) = delete;
    virtual ~QoRelDisp_TreeGrid_LinePart() = default;
    virtual const void* GetValue() const = 0;
    virtual void SetValue(bool) {}
    virtual int GetKind() const = 0;

    // Parts are blocks of the lines' own (a part of a larger kind of a caller's takes a heap block).
    static void* operator new(size_t bytes) { return QoRelDispLineBlocks::Allocate(bytes); }
    static void operator delete(void* part, size_t bytes) { QoRelDispLineBlocks::Free(part, bytes); }

    // Owns the parts it holds.
    class CLinePartVector
        : public qovector<QoRelDisp_TreeGrid_LinePart*, QoRelDispLineAllocator<QoRelDisp_TreeGrid_LinePart*>>
    {
    public:
        CLinePartVector() = default;
        CLinePartVector(const CLinePartVector&) = delete;
        CLinePartVector& operator=(const CLinePartVector&) = delete;
        virtual ~CLinePartVector() { DeleteAll(); }
        virtual void DeleteAll();
        virtual void RemoveAll() { clear(); }
    };

    // Packed into three bytes after the table pointer, so that a kind's first flag still fits in the
    // same eight bytes: a part is one of every cell of every line.
    int span : 16;
    bool clickable : 1;
    bool separator : 1;
};

class QoRelDisp_TreeGrid_LinePart_Icon : public QoRelDisp_TreeGrid_LinePart
{
public:
    QoRelDisp_TreeGrid_LinePart_Icon(HICON icon, bool clickable, bool separator, int span)
        : QoRelDisp_TreeGrid_LinePart(span, clickable, separator), icon(icon)
    {
    }
    const void* GetValue() const override { return icon; }
    int GetKind() const override { return 0; }

    HICON icon;
};

class QoRelDisp_TreeGrid_LinePart_StringPtr : public QoRelDisp_TreeGrid_LinePart
{
public:
    QoRelDisp_TreeGrid_LinePart_StringPtr(const char16_t* text, bool clickable, COLORREF textColor,
                                          bool separator, int span, qovector<QoString>* list, bool ownsList)
        : QoRelDisp_TreeGrid_LinePart(span, clickable, separator), ownsList(ownsList), textColor(textColor),
          list(list), text(text)
    {
    }
    ~QoRelDisp_TreeGrid_LinePart_StringPtr() override
    {
        if (ownsList)
            delete list;
    }
    const void* GetValue() const override { return text; }
    int GetKind() const override { return 1; }

    // The flag first, beside the common ones.
    bool ownsList;
    COLORREF textColor;
    qovector<QoString>* list;
    const char16_t* text;
};

class QoRelDisp_TreeGrid_LinePart_CheckBox : public QoRelDisp_TreeGrid_LinePart
{
public:
    // Without a state of the caller's the part keeps its own.
    QoRelDisp_TreeGrid_LinePart_CheckBox(bool* state, bool clickable, bool separator, int span)
        : QoRelDisp_TreeGrid_LinePart(span, clickable, separator), state(state != nullptr ? state : &ownState)
    {
    }
    const void* GetValue() const override;
    void SetValue(bool value) override { *state = value; }
    int GetKind() const override { return 2; }

    // The bool first, beside the common flags.
    bool ownState = false;
    bool* state;
};

// One line, and the tree grid's item handle: its parts in column order and its child lines.
class QoRelDisp_TreeGrid_Line : public QoRelDisp_TreeGrid_LinePart::CLinePartVector
{
public:
    // Owns the lines it holds.
    class CLineVector
        : public qovector<QoRelDisp_TreeGrid_Line*, QoRelDispLineAllocator<QoRelDisp_TreeGrid_Line*>>
    {
    public:
        CLineVector() = default;
        CLineVector(const CLineVector&) = delete;
        CLineVector& operator=(const CLineVector&) = delete;
        virtual ~CLineVector() { DeleteAll(); }
        virtual void DeleteAll();
        virtual void RemoveAll() { clear(); }
        QoRelDisp_TreeGrid_Line* AddLine(uint64_t data);
    };

    explicit QoRelDisp_TreeGrid_Line(uint64_t data = 0) : data(data) {}
    ~QoRelDisp_TreeGrid_Line() override = default;
    static void* operator new(size_t bytes) { return QoRelDispLineBlocks::Allocate(bytes); }
    static void operator delete(void* line, size_t bytes) { QoRelDispLineBlocks::Free(line, bytes); }
    void DeleteAll() override;
    void RemoveAll() override;

    // The texts, icons and states stay the caller's and must outlive the line.
    QoRelDisp_TreeGrid_LinePart_StringPtr* AddStringPart(const char16_t* text, bool clickable = false,
                                                         COLORREF textColor = 0, bool separator = false,
                                                         int span = 1, qovector<QoString>* list = nullptr,
                                                         bool ownsList = false);
    QoRelDisp_TreeGrid_LinePart_Icon* AddIconPart(HICON icon, bool clickable = false, bool separator = false,
                                                  int span = 1);
    QoRelDisp_TreeGrid_LinePart_CheckBox* AddCheckBoxPart(bool* state, bool clickable = true,
                                                          bool separator = false, int span = 1);

    QoRelDispItem AsItem() { return QoRelDispItem(reinterpret_cast<uintptr_t>(this)); }
    static QoRelDisp_TreeGrid_Line* FromItem(QoRelDispItem item)
    {
        return reinterpret_cast<QoRelDisp_TreeGrid_Line*>(uintptr_t(item));
    }
    QoRelDisp_TreeGrid_LinePart* GetPart(const QoRelDispCell& cell) const
    {
        return cell.x >= 0 && cell.y >= 0 && size_t(cell.x) < size() ? (*this)[size_t(cell.x)] : nullptr;
    }

    uint64_t data;
    CLineVector children;
    bool expanded = false;

private:
    // Room for one more part before the part is made, so that a full heap loses no part.
    void ReservePart();
};

// The item view of every line: a one-row grid of the line's parts.
class QoRelDisp_TreeGrid_VB : public QoRelDispItemViewBase_GridItem
{
public:
    explicit QoRelDisp_TreeGrid_VB(QoRelDispItemDataSource* source);

    // Whether the text cell under the point is clipped, by its cell or by the window's edge; the
    // point is in content coordinates.
    virtual bool HasDataTip(POINT point, QoRelDispRenderItemDataBase* data);
    virtual bool GetDataTipText(POINT point, QoRelDispRenderItemDataBase* data, QoString& text);
    bool HasDataTip(QoRelDispItem, QoRelDispRenderItemDataBase* data, POINT point) override
    {
        return HasDataTip(point, data);
    }
    bool GetDataTipText(QoRelDispItem, QoRelDispRenderItemDataBase* data, POINT point, QoString& text,
                        QoString&, int&, COLORREF&, COLORREF&) override
    {
        return GetDataTipText(point, data, text);
    }

    int GetCellKind(QoRelDispItem item, const QoRelDispCell& cell) override;
    QoRelDispCellValue GetCellValue(QoRelDispItem item, const QoRelDispCell& cell) override;
    void SetCellValue(QoRelDispItem item, const QoRelDispCell& cell, const QoString& text) override;
    void GetComboEntryText(QoString& text, QoRelDispItem item, int column, int index) override;
    int GetComboEntryCount(QoRelDispItem item, int column) override;
    RECT GetCellMargins(QoRelDispItem, const QoRelDispCell&) override { return RECT{2, 1, 2, 1}; }
    CPen* GetCellLinePen(QoRelDispItem item, const QoRelDispCell& cell, bool onlyFlagged) override;
    COLORREF GetCellTextColor(QoRelDispItem item, const QoRelDispCell& cell) override;
    COLORREF GetSelectedCellTextColor(QoRelDispItem item, const QoRelDispCell& cell) override
    {
        return GetCellTextColor(item, cell);
    }
    bool IsCellChecked(QoRelDispItem item, const QoRelDispCell& cell) override;
    void OnCellClicked(QoRelDispItem item, const QoRelDispCell& cell) override;
    bool IsCellEditable(QoRelDispItem item, const QoRelDispCell& cell) override;
    bool IsCellClickable(QoRelDispItem item, const QoRelDispCell& cell) override;
    SIZE GetGridSize(QoRelDispItem item) override;
    SIZE GetCellSpan(QoRelDispItem item, const QoRelDispCell& cell) override;
    RECT GetItemMargins(QoRelDispItem) override { return RECT{1, 0, 0, 0}; }
    QoRelDispBasisGuiElement* CreateIcon() override;
    bool GetFixedCellSize(QoRelDispItem item, const QoRelDispCell& cell, SIZE& size) override;
    // A line of one row whose cells all take fixed sizes may wait for its layout until it is shown:
    // its size is known without one, and its cells follow the columns.
    SIZE GetItemInfo(QoRelDispItem item, QoRelDispItem parent, POINT position, POINT directions, CDC* dc,
                     bool& mayBePlaceholder) override;
    void ResetDrawCache() override;
    // Forgets the heights of lines of text, which hold from one layout to the next.
    void ResetLineHeights()
    {
        lineHeights.clear();
        lastHeight = -1;
    }

protected:
    // The string part under the point, with its cell record, when the point lies on one.
    QoRelDisp_TreeGrid_LinePart_StringPtr* TextPartAt(POINT point, QoRelDispRenderItemDataBase* data,
                                                      QoRelDispCell& cell);

    // The data source's window as an item window, or null. A layout asks for it for every cell of
    // every line: the cast is made again only when the window or its type differs from the last one.
    QoRelDisp* GetItemWindow();

    CPen linePen;
    // The height of one line of text per font and format, for the layout of the current lines and
    // of those that wait for it until they are shown; the last one found is kept apart, as the
    // cells of a layout mostly share one font and format.
    using LineHeightKey = std::tuple<const void*, const void*, UINT>;
    std::map<LineHeightKey, LONG> lineHeights;
    LineHeightKey lastHeightKey{};
    LONG lastHeight = -1;

private:
    CWnd* castWindow = nullptr;
    const std::type_info* castType = nullptr;
    QoRelDisp* itemWindow = nullptr;
};

class QoRelDisp_TreeGrid_RelDisp : public QoRelDisp
{
    DECLARE_DYNAMIC(QoRelDisp_TreeGrid_RelDisp)
public:
    // Without a host the window has no item view.
    QoRelDisp_TreeGrid_RelDisp(QoRelDispRenderingBase* renderingBase, QoRelDisp_HeaderParent* host);
    ~QoRelDisp_TreeGrid_RelDisp() override;

    QoRelDisp_TreeGrid_Line* GetRootLine() { return &rootLine; }
    void DeleteAllLines() { rootLine.DeleteAll(); }
    QoRelDisp_TreeGrid_VB* GetTreeGridItemView() const { return itemView.get(); }
    bool IsTreeColumnWidthFixed() const { return treeColumnWidthFixed; }

    QoRelDispItem GetRootItem() override { return rootLine.AsItem(); }
    bool HasChildren(QoRelDispItem item) override;
    void GetChildren(QoRelDispItem item, std::vector<QoRelDispItem>& children) override;
    void Relayout(CDC* dc, bool full) override;
    void UpdateAllColumnWidths(int column, bool tracking, int edge) override;

    QoRelDispItemViewBase_NoCellId* GetItemView(QoRelDispItem) override { return itemView.get(); }
    void ResetItemViewCaches() override;
    bool IsItemExpanded(QoRelDispItem item) override;
    void SetItemExpanded(QoRelDispItem item, const bool& expanded) override;
    void EnsureItemVisible(QoRelDispItem item, bool expanded) override;
    void RelayoutAll(CDC* dc) override { Relayout(dc, false); }

    // Widens the tree column to the widest text in it; never narrows it.
    void WidenTreeColumn();

    bool treeColumnWidthFixed = false;
    bool keepSelectionPosition = true;

protected:
    std::unique_ptr<QoRelDisp_TreeGrid_VB> itemView;
    QoRelDisp_TreeGrid_Line rootLine;
};

class QoRelDisp_HeaderControl : public QoHeaderControl
{
public:
    QoRelDisp_HeaderControl(QoRelDisp* treeGrid, QoRelDisp_HeaderParent* host);

    bool IsLastColumnStretched() override;
    void OnColumnDoubleClick(int index, CPoint point) override;
    void OnColumnResized(int index, int part) override;
    void OnColumnResizing(int index, int part) override;
    void OnSortColumnClicked() override;
    UINT GetTextFormat(int) override { return 0; }

    QoRelDisp* treeGrid;
    QoRelDisp_HeaderParent* host;
};

// A window holding a column header above a tree grid; it owns both and the grid's rendering.
class QoRelDisp_HeaderParent : public CWnd
{
    DECLARE_DYNAMIC(QoRelDisp_HeaderParent)
public:
    QoRelDisp_HeaderParent();
    ~QoRelDisp_HeaderParent() override;

    virtual QoRelDisp_HeaderControl* CreateHeaderControl(QoRelDisp* treeGrid);
    virtual QoRelDispRenderingBase* CreateRenderingBase() = 0;
    virtual QoRelDisp* CreateTreeGrid(QoRelDispRenderingBase* renderingBase) = 0;
    virtual void InitTreeGrid() {}
    virtual DWORD GetTreeGridStyle() { return WS_CHILD | WS_TABSTOP; }
    virtual void OnHeaderDoubleClick(int, int, int) {}

    QoRelDisp* GetTreeGrid() const { return treeGrid; }
    QoRelDisp_HeaderControl* GetHeader() const { return header; }
    QoRelDispRenderingBase* GetRenderingBase() const { return renderingBase; }

protected:
    int OnCreate(LPCREATESTRUCT create);
    void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

    QoRelDisp_HeaderControl* header = nullptr;
    QoRelDisp* treeGrid = nullptr;
    QoRelDispRenderingBase* renderingBase = nullptr;
};

class QoRelDisp_TreeGridParent : public QoRelDisp_HeaderParent
{
    DECLARE_DYNAMIC(QoRelDisp_TreeGridParent)
public:
    QoRelDispRenderingBase* CreateRenderingBase() override;
    QoRelDisp* CreateTreeGrid(QoRelDispRenderingBase* renderingBase) override;
    void InitTreeGrid() override;
    // Null for the grid being made: the grid asks while it is constructed.
    virtual QoRelDisp_TreeGrid_VB* CreateItemView(QoRelDisp_TreeGrid_RelDisp* grid);

    QoRelDisp_TreeGrid_RelDisp* GetTreeGridWindow() const;
};
