#pragma once

// Layout of resizable template dialogs. A static layout per dialog class names the dialog's controls
// by id in a tree of elements; when the dialog's client area changes size, the difference to the
// designed size is shared out: every control keeps its designed rectangle, moved by a shift and grown
// by a growth that the tree computes. Nothing is laid out from scratch, so the template stays the
// authority on where controls go.
//
// Sizes here are growths over the design, not sizes: a default minimum of 0 means "never smaller than
// designed", a maximum of INT_MAX means "grows without limit".

#include <climits>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/mfc/GdiTypes.h"

class CWnd;
class CDC;
class QoDialogLayout;
class QoDialogLayoutContainer;

class QoDialogLayoutElem
{
public:
    QoDialogLayoutElem(int id, int weight);
    QoDialogLayoutElem(const QoDialogLayoutElem&) = delete;
    QoDialogLayoutElem& operator=(const QoDialogLayoutElem&) = delete;
    virtual ~QoDialogLayoutElem();

    virtual void Init(CWnd* dialog, QoDialogLayout* layout) = 0;
    virtual void ComputeMinMax() = 0;
    virtual void RecomputeWeights();
    virtual bool IsPresent() const = 0;
    virtual int GetWeight() const;
    virtual void SetWeight(int weight);
    virtual SIZE GetMinSize() const;
    virtual SIZE GetMaxSize() const;
    virtual SIZE GetSize() const;
    virtual SIZE GetExtra() const;
    virtual SIZE GetOuterSize() const;
    virtual POINT GetPosition() const;
    virtual POINT GetOffset() const;
    virtual POINT GetActualPosition() const;
    virtual void SetMaxSize(const SIZE* size);
    virtual void SetMaxWidth(int cx);
    virtual void SetMaxHeight(int cy);
    // Shift (x, y) and growth (cx, cy) handed down by the parent.
    virtual void Place(int x, int y, int cx, int cy) = 0;
    virtual void SetOffsetFromRect(int id, const RECT* rect);
    virtual void SetOffset(int id, POINT offset);
    virtual void SetExtra(int id, SIZE extra);
    virtual void ResetAdjustments(int id);
    virtual void ResetAllAdjustments();
    virtual RECT GetDesignRect() const = 0;
    virtual RECT GetCurrentRect() const = 0;
    virtual void RemoveChild(QoDialogLayoutElem* child);
    virtual void AdjustTotalWeight(int delta);
    virtual void Show(bool visible);
    virtual void SelectPage(int switchId, int index, bool apply);
    virtual void ApplyPages();
    virtual void ExcludeFromClip(CDC* dc) = 0;
    virtual QoDialogLayoutElem* FindById(int id);
    virtual bool ReplaceControl(int id, HWND window) = 0;
    virtual bool Reparent(int id, HWND newParent) = 0;

    int GetId() const { return m_id; }
    QoDialogLayoutContainer* GetParent() const { return m_parent; }
    bool IsVisible() const { return m_visible; }

protected:
    // Limits the growth (the minimum wins over the maximum) and records the placement; the outer size
    // is left at zero for the caller to fill.
    void ClampAndStore(int x, int y, int cx, int cy);
    // Places again with the shift and growth of the last placement, after an adjustment.
    void PlaceAgain() { Place(m_position.x, m_position.y, m_size.cx, m_size.cy); }
    void ResetOwnAdjustments();

    int m_id;
    QoDialogLayoutContainer* m_parent = nullptr;
    int m_weight;
    SIZE m_minSize{0, 0};
    SIZE m_maxSize{INT_MAX, INT_MAX};
    SIZE m_size{0, 0};
    SIZE m_extra{0, 0};
    SIZE m_outerSize{0, 0};
    POINT m_position{0, 0};
    POINT m_offset{0, 0};
    POINT m_actualPosition{0, 0};
    bool m_visible = true;

    friend class QoDialogLayoutContainer;
};

// One control of the dialog, or an empty gap (a spacer) without a control id.
class QoDialogLayoutItem : public QoDialogLayoutElem
{
public:
    explicit QoDialogLayoutItem(int id, int weight = 0);

    void Init(CWnd* dialog, QoDialogLayout* layout) override;
    void ComputeMinMax() override {}
    bool IsPresent() const override;
    void Place(int x, int y, int cx, int cy) override;
    RECT GetDesignRect() const override { return m_designRect; }
    RECT GetCurrentRect() const override { return m_currentRect; }
    void Show(bool visible) override;
    void ExcludeFromClip(CDC* dc) override;
    bool ReplaceControl(int id, HWND window) override;
    bool Reparent(int id, HWND newParent) override;

    HWND GetWindow() const { return m_window; }

private:
    HWND m_window = nullptr;
    RECT m_designRect{0, 0, 0, 0};
    RECT m_currentRect{0, 0, 0, 0};
};

class QoDialogLayoutContainer : public QoDialogLayoutElem
{
public:
    ~QoDialogLayoutContainer() override;

    void Init(CWnd* dialog, QoDialogLayout* layout) override;
    void RecomputeWeights() override;
    bool IsPresent() const override { return !m_children.empty(); }
    void SetOffsetFromRect(int id, const RECT* rect) override;
    void SetOffset(int id, POINT offset) override;
    void SetExtra(int id, SIZE extra) override;
    void ResetAdjustments(int id) override;
    void ResetAllAdjustments() override;
    RECT GetDesignRect() const override;
    RECT GetCurrentRect() const override;
    void RemoveChild(QoDialogLayoutElem* child) override;
    void AdjustTotalWeight(int delta) override { m_totalWeight += delta; }
    void Show(bool visible) override;
    void SelectPage(int switchId, int index, bool apply) override;
    void ApplyPages() override;
    void ExcludeFromClip(CDC* dc) override;
    QoDialogLayoutElem* FindById(int id) override;
    bool ReplaceControl(int id, HWND window) override;
    bool Reparent(int id, HWND newParent) override;
    // Takes ownership. A null child, the container itself or an element that already has a parent is
    // refused: an element owned twice would be freed twice.
    virtual void AddChild(QoDialogLayoutElem* child);

    int GetChildCount() const { return int(m_children.size()); }
    QoDialogLayoutElem* GetChild(int index) const { return m_children[size_t(index)].get(); }
    int GetTotalWeight() const { return m_totalWeight; }

protected:
    QoDialogLayoutContainer(int id, int weight) : QoDialogLayoutElem(id, weight) {}
    // Appends and takes ownership; false for a child that is refused (see AddChild).
    bool Adopt(QoDialogLayoutElem* child);
    // Removes every occurrence without freeing it; the positions it had.
    std::vector<size_t> TakeOut(QoDialogLayoutElem* child);

    std::vector<std::unique_ptr<QoDialogLayoutElem>> m_children;
    int m_totalWeight = 0;
};

// Children side by side (horizontal) or stacked (vertical): the growth along the axis is shared out
// by weight, the growth across it is given to every child.
class QoDialogLayoutContainerHor : public QoDialogLayoutContainer
{
public:
    QoDialogLayoutContainerHor() : QoDialogLayoutContainer(0, 0) {}
    void ComputeMinMax() override;
    void Place(int x, int y, int cx, int cy) override;
    void RemoveChild(QoDialogLayoutElem* child) override;
    void AddChild(QoDialogLayoutElem* child) override;

private:
    std::vector<size_t> m_order;
    std::vector<int> m_sizes;
};

class QoDialogLayoutContainerVer : public QoDialogLayoutContainer
{
public:
    QoDialogLayoutContainerVer() : QoDialogLayoutContainer(0, 0) {}
    void ComputeMinMax() override;
    void Place(int x, int y, int cx, int cy) override;
    void RemoveChild(QoDialogLayoutElem* child) override;
    void AddChild(QoDialogLayoutElem* child) override;

private:
    std::vector<size_t> m_order;
    std::vector<int> m_sizes;
};

// Children on the same area, all moved and grown alike (a group box and the controls inside it).
class QoDialogLayoutContainerOvr : public QoDialogLayoutContainer
{
public:
    QoDialogLayoutContainerOvr() : QoDialogLayoutContainer(0, 0) {}
    void ComputeMinMax() override;
    void Place(int x, int y, int cx, int cy) override;
    void RemoveChild(QoDialogLayoutElem* child) override;
    void AddChild(QoDialogLayoutElem* child) override;
    // The first child (the group box) stays erasable.
    void ExcludeFromClip(CDC* dc) override;
};

// Alternative pages of which at most one is shown and laid out.
class QoDialogLayoutSwitch : public QoDialogLayoutContainer
{
public:
    explicit QoDialogLayoutSwitch(int id) : QoDialogLayoutContainer(id, 0) {}
    void ComputeMinMax() override;
    void RecomputeWeights() override;
    void Place(int x, int y, int cx, int cy) override;
    void RemoveChild(QoDialogLayoutElem* child) override;
    void Show(bool visible) override;
    void SelectPage(int switchId, int index, bool apply) override;
    void ApplyPages() override;
    void ExcludeFromClip(CDC* dc) override;
    bool ReplaceControl(int id, HWND window) override;
    bool Reparent(int id, HWND newParent) override;
    void AddChild(QoDialogLayoutElem* child) override;

    // An index out of range selects no page; with apply, the pages are shown and hidden and the
    // switch is placed again.
    void Select(int index, bool apply);
    int GetSelected() const { return m_selected; }

private:
    QoDialogLayoutElem* SelectedPage() const;

    int m_selected = -1;
};

// The facade a dialog class keeps: owns the root element, answers the tracking sizes and remembers
// where the last dialog of its class was closed.
class QoDialogLayout
{
public:
    explicit QoDialogLayout(QoDialogLayoutElem* root);
    QoDialogLayout(SIZE initialSize, QoDialogLayoutElem* root);
    QoDialogLayout(const QoDialogLayout&) = delete;
    QoDialogLayout& operator=(const QoDialogLayout&) = delete;
    virtual ~QoDialogLayout();

    virtual void ExcludeFromClip(CDC* dc);
    virtual bool Reparent(int id, HWND newParent);
    virtual bool Reparent(int id, CWnd* newParent);

    // Finds the controls of the opened dialog and records their designed rectangles.
    void Init(CWnd* dialog);
    // windowSize: the designed window size of the dialog.
    void ComputeTrackSizes(const SIZE* windowSize);
    SIZE GetMinTrackSize() const { return m_minTrackSize; }
    SIZE GetMaxTrackSize() const { return m_maxTrackSize; }
    // dcx, dcy: current client size less the designed client size.
    void Place(int dcx, int dcy);
    SIZE GetMinSize() const;
    void SelectPage(int switchId, int index, bool apply);
    void ApplyPages();
    bool ReplaceControl(int id, HWND window);
    bool ReplaceControl(int id, CWnd* window);
    RECT* GetInitialRect() { return &m_initialRect; }
    void SetInitialRect(const RECT* rect);
    void SetInitialSize(SIZE size);
    bool IsFirstLayoutPending() const { return m_firstLayoutPending; }
    void ClearFirstLayoutPending() { m_firstLayoutPending = false; }
    QoDialogLayoutElem* FindSeparatorAt(POINT point) const;

    QoDialogLayoutElem* GetRoot() const { return m_root; }

private:
    bool m_firstLayoutPending = true;
    RECT m_initialRect{INT_MIN, INT_MIN, INT_MIN, INT_MIN};
    SIZE m_minTrackSize{0, 0};
    SIZE m_maxTrackSize{INT_MAX, INT_MAX};
    QoDialogLayoutElem* m_root;
    std::vector<QoDialogLayoutElem*> m_separators;
};

// Declaring a layout: nested factory calls, each returning the new element.
QoDialogLayoutItem* NewLayoutItem(int id);
QoDialogLayoutItem* NewLayoutItem(int id, int weight);
QoDialogLayoutItem* NewLayoutSpacer();

namespace qo_layout_detail
{
template <class Container, size_t Limit, class... Children>
Container* Fill(Container* container, Children... children)
{
    static_assert(sizeof...(Children) <= Limit, "too many children for one layout container");
    static_assert((std::is_convertible_v<Children, QoDialogLayoutElem*> && ...),
                  "layout children are layout elements");
    if constexpr (sizeof...(Children) > 0)
    {
        for (QoDialogLayoutElem* child : {static_cast<QoDialogLayoutElem*>(children)...})
            if (child != nullptr)
                container->AddChild(child);
    }
    return container;
}
} // namespace qo_layout_detail

// Up to 15 children in declaration order; null children are skipped.
template <class... Children> QoDialogLayoutContainerHor* NewLayoutHor(Children... children)
{
    return qo_layout_detail::Fill<QoDialogLayoutContainerHor, 15>(new QoDialogLayoutContainerHor,
                                                                  children...);
}

template <class... Children> QoDialogLayoutContainerVer* NewLayoutVer(Children... children)
{
    return qo_layout_detail::Fill<QoDialogLayoutContainerVer, 15>(new QoDialogLayoutContainerVer,
                                                                  children...);
}

template <class... Children> QoDialogLayoutContainerOvr* NewLayoutOvr(Children... children)
{
    return qo_layout_detail::Fill<QoDialogLayoutContainerOvr, 15>(new QoDialogLayoutContainerOvr,
                                                                  children...);
}

// Up to 8 pages; none is selected.
template <class... Pages> QoDialogLayoutSwitch* NewLayoutSwitch(int id, Pages... pages)
{
    return qo_layout_detail::Fill<QoDialogLayoutSwitch, 8>(new QoDialogLayoutSwitch(id), pages...);
}

template <class Elem> Elem* WithWeight(Elem* element, int weight)
{
    if (element != nullptr)
        element->SetWeight(weight);
    return element;
}
