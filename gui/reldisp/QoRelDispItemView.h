#pragma once
// Item views: shared renderers that build, draw and hit-test the render data of their items.

#include "Libs/qocore/QoString.h"
#include "gui/reldisp/QoRelDispTypes.h"

class CDC;
class CFont;
class CWnd;
class CPen;
class QoRelDispItemDataSource;
class QoRelDispLayer;
class QoRelDispRenderItemDataBase;
class QoRelDispRenderItemDataBase_GridItem;
class QoMemDC;
struct QoRelDispFindData;
class QoTextCtrl;
class QoRelDispBasisGuiElement_ScintillaTextField;
class QoRelDispBasisGuiElement_ScintillaTextField_Edit;
struct QoRelDispIconEntry;
struct QoRelDispOverlayIcon;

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
    // The edit field of a running text edit, or null.
    virtual CWnd* GetTextEditWindow() { return nullptr; }
    virtual bool ValidateEdit(bool /*commit*/) { return true; }
    virtual bool RequiresValidInput() { return false; }
    virtual void ResetDrawCache();
    virtual void ApplyZoom() {}
    virtual QoRelDispLayer* GetItemLayer(QoRelDispItem, QoRelDispItemViewBase_NoCellId*, QoRelDispItem)
    {
        return nullptr;
    }
    // Puts the item on the layer; false when the view keeps no layers.
    virtual bool SetItemLayer(QoRelDispItem, QoRelDispLayer*) { return false; }
    virtual bool RefreshesOnHotChange(QoRelDispItem) { return false; }
    // After the window rebuilt one item's render data in place.
    virtual void OnRenderDataPlaced(QoRelDispItem, void*, QoRelDispRenderItemDataBase*, POINT, CDC*) {}
    // The text of a cell (-1 in a component: every column or row), rows separated by CR LF.
    virtual void AppendCellText(QoRelDispItem, QoString& text, QoRelDispCell) { text.Clear(); }
    virtual bool IsGridItemActive(QoRelDispItem) { return true; }
    // Moves the item's due animations on; milliseconds to the next frame, 0 when none runs.
    virtual unsigned AdvanceAnimations(QoRelDispItem) { return 0; }
    virtual void StopAnimations(QoRelDispItem) {}
    // Whether the item's texts hold the find text; an item view without texts never matches.
    virtual bool FindInItem(const QoRelDispFindData&, QoRelDispItem, bool /*restart*/) { return false; }
    // Whether a search may go on inside the item from its focus cell.
    virtual bool IsItemSearchable(QoRelDispItem) { return false; }
    // Hover data tips: whether the item has one at the point (content coordinates), its text with a
    // title, title icon and colours, a picture (the caller deletes it), a font and a maximum width.
    virtual bool HasDataTip(QoRelDispItem, QoRelDispRenderItemDataBase*, POINT) { return false; }
    virtual bool GetDataTipText(QoRelDispItem, QoRelDispRenderItemDataBase*, POINT, QoString& /*text*/,
                                QoString& /*title*/, int& /*icon*/, COLORREF& /*textColor*/,
                                COLORREF& /*backColor*/)
    {
        return false;
    }
    virtual QoMemDC* GetDataTipImage(QoRelDispItem, QoRelDispRenderItemDataBase*, POINT, int& /*width*/,
                                     int& /*height*/)
    {
        return nullptr;
    }
    virtual CFont* GetDataTipFont(QoRelDispItem, QoRelDispRenderItemDataBase*) { return nullptr; }
    virtual int GetDataTipMaxWidth();
    // Whether two points of the item lie in the same cell; an item without cells is one cell.
    virtual bool IsSameCellAt(QoRelDispItem, QoRelDispRenderItemDataBase*, POINT, POINT) { return true; }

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

#include "gui/reldisp/QoRelDispElement.h"
#include "gui/textview/ScintillaStyledRun.h"
#include "platform/mfc/GdiObjects.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

class CImageList;

// An item view with cells: each cell has a kind whose element measures, draws and takes its input.
// Subclasses describe their data through the per-cell queries.
class QoRelDispItemViewBase : public QoRelDispItemViewBase_NoCellId
{
public:
    explicit QoRelDispItemViewBase(QoRelDispItemDataSource* source);
    ~QoRelDispItemViewBase() override;

    bool OnLButtonDown(QoRelDispItem item, UINT flags, POINT point) override;
    bool OnLButtonUp(QoRelDispItem item, UINT flags, POINT point) override;
    bool OnLButtonDblClk(QoRelDispItem item, UINT flags, POINT point) override;
    bool OnRButtonDown(QoRelDispItem item, UINT flags, POINT point) override;
    bool OnRButtonUp(QoRelDispItem item, UINT flags, POINT point) override;
    bool OnRButtonDblClk(QoRelDispItem item, UINT flags, POINT point) override;
    bool OnChar(QoRelDispItem item, UINT ch, UINT repeat, UINT flags) override;
    bool OnKeyDown(QoRelDispItem item, UINT key, UINT repeat, UINT flags) override;
    void EndCurrentEdit(bool commit) override;
    void ApplyZoom() override;

    // Cells.
    virtual void ResetElements();
    virtual QoRelDispCell GetNoCell() const { return kQoRelDispNoCell; }
    virtual QoRelDispCell GetCellAt(QoRelDispItem item, QoRelDispRenderItemDataBase* data, POINT point) = 0;
    bool IsSameCellAt(QoRelDispItem item, QoRelDispRenderItemDataBase* data, POINT a, POINT b) override
    {
        return GetCellAt(item, data, a) == GetCellAt(item, data, b);
    }
    virtual bool BeginEditCell(QoRelDispItem item, const QoRelDispCell& cell);
    virtual bool BeginEditFirstCell(QoRelDispItem item);
    virtual QoRelDispBasisGuiElement* GetElement(QoRelDispItem item, const QoRelDispCell& cell, int kind);
    virtual int GetCellKind(QoRelDispItem item, const QoRelDispCell& cell) = 0;
    virtual QoRelDispCellValue GetCellValue(QoRelDispItem item, const QoRelDispCell& cell) = 0;
    virtual QoString GetCellText(QoRelDispItem item, const QoRelDispCell& cell);
    virtual void SetCellValue(QoRelDispItem item, const QoRelDispCell& cell, const QoString& text) = 0;
    virtual RECT GetCellRect(QoRelDispItem item, const QoRelDispCell& cell) = 0;
    virtual int GetCellVisibleLength(QoRelDispItem, const QoRelDispCell&) { return -1; }
    virtual bool HasPlaceholder(QoRelDispItem, const QoRelDispCell&) { return false; }
    virtual CFont* GetPlaceholderFont(QoRelDispItem item, const QoRelDispCell& cell)
    {
        return GetCellFont(item, cell);
    }
    virtual COLORREF GetPlaceholderColor(QoRelDispItem, const QoRelDispCell&)
    {
        return RGB(0xC0, 0xC0, 0xC0);
    }
    virtual QoString GetPlaceholderText(QoRelDispItem, const QoRelDispCell&) { return QoString(); }
    virtual RECT GetCellMargins(QoRelDispItem, const QoRelDispCell&)
    {
        return RECT{margin, margin, margin, margin};
    }
    virtual CFont* GetCellFont(QoRelDispItem, const QoRelDispCell&) { return &font; }
    virtual CFont* GetCellDrawFont(QoRelDispItem item, const QoRelDispCell& cell)
    {
        return GetCellFont(item, cell);
    }
    virtual UINT GetCellTextFormat(QoRelDispItem, const QoRelDispCell&) { return 0x800; }
    virtual UINT GetCellMeasureFormat(QoRelDispItem, const QoRelDispCell&) { return 0x800; }
    virtual int GetImageExtent(QoRelDispItem, const QoRelDispCell&) { return 16; }
    virtual SIZE GetImageSize(QoRelDispItem item, const QoRelDispCell& cell)
    {
        return SIZE{GetImageExtent(item, cell), GetImageExtent(item, cell)};
    }
    virtual POINT GetImageCenter(QoRelDispItem, const QoRelDispCell&, const RECT& rect, SIZE)
    {
        return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    virtual unsigned GetAnimationPeriod(QoRelDispItem, const QoRelDispCell&) { return 200; }
    virtual bool RepeatsAnimation(QoRelDispItem, const QoRelDispCell&) { return true; }
    virtual void OnAnimationCycleEnd(QoRelDispItem, const QoRelDispCell&) {}
    // The pen of a cell's right line (vertical) or bottom line; none draws no line and takes no pixel.
    virtual CPen* GetCellLinePen(QoRelDispItem item, const QoRelDispCell& cell, bool vertical);
    virtual void PrepareCellElement(QoRelDispItem, const QoRelDispCell&, QoRelDispBasisGuiElement*) {}
    virtual bool GetFixedCellSize(QoRelDispItem, const QoRelDispCell&, SIZE&) { return false; }
    virtual void ScrollCellIntoView(QoRelDispItem item, const QoRelDispCell& cell);
    virtual COLORREF GetCellTextColor(QoRelDispItem, const QoRelDispCell&) { return 0; }
    virtual COLORREF GetSelectedCellTextColor(QoRelDispItem, const QoRelDispCell&) { return 0; }
    virtual DWORD GetCellEditStyle(QoRelDispItem, const QoRelDispCell&) { return 0x50000184; }
    virtual COLORREF GetBackColor(QoRelDispItem, const QoRelDispCell&) { return 0xFFFFFF; }
    virtual COLORREF GetInactiveBackColor(QoRelDispItem, const QoRelDispCell&) { return 0xFFFFFF; }
    virtual COLORREF GetInactiveSelectedBackColor(QoRelDispItem, const QoRelDispCell&) { return 0xDCDCDC; }
    virtual COLORREF GetSelectedBackColor(QoRelDispItem, const QoRelDispCell&) { return 0xFFDCDC; }
    virtual COLORREF GetCellBackColor(QoRelDispItem item, const QoRelDispCell& cell);
    virtual void FillCellBackground(CDC* dc, const COLORREF& color, QoRelDispItem item,
                                    const QoRelDispCell& cell, const RECT& rect);
    virtual int GetCellMinWidth(QoRelDispItem, const QoRelDispCell&) { return 0; }
    virtual int GetCellMaxWidth(QoRelDispItem, const QoRelDispCell&) { return 0xFFFF; }
    virtual bool HasButtonFrame(QoRelDispItem, const QoRelDispCell&) { return true; }
    virtual bool IsCellChecked(QoRelDispItem, const QoRelDispCell&) { return false; }
    virtual bool GetCellCheckState(QoRelDispItem item, const QoRelDispCell& cell, bool& indeterminate)
    {
        indeterminate = false;
        return IsCellChecked(item, cell);
    }
    virtual void OnCellClicked(QoRelDispItem, const QoRelDispCell&) {}
    virtual bool IsCellClickable(QoRelDispItem, const QoRelDispCell&) { return true; }
    virtual bool IsCellRadioButton(QoRelDispItem, const QoRelDispCell&) { return false; }
    virtual void AdjustCheckBoxDraw(QoRelDispItem, const QoRelDispCell&, bool /*enabled*/,
                                    bool /*indeterminate*/, COLORREF& /*frame*/, COLORREF& /*fill*/,
                                    COLORREF& /*check*/)
    {
    }
    virtual bool IsItemExpanded(QoRelDispItem item);
    virtual void SetItemExpanded(QoRelDispItem item, bool expanded);
    virtual void OnExpandedChanged(QoRelDispItem item, bool expanded);
    virtual CBrush* GetExpandButtonBrush(QoRelDispItem, const QoRelDispCell&) { return nullptr; }
    virtual bool FillsCellBackgrounds(QoRelDispItem) { return true; }
    virtual bool IsCellOpaque(QoRelDispItem, const QoRelDispCell&) { return true; }
    virtual void DrawCellBackground(QoRelDispItem, const QoRelDispCell&, CDC*, SIZE) {}
    virtual bool IsCellEditable(QoRelDispItem, const QoRelDispCell&) { return false; }
    virtual bool CanTypeToEdit(QoRelDispItem, UINT) { return false; }
    virtual bool CanEndEdit(bool /*commit*/, bool /*forced*/) { return true; }
    virtual bool CommitOnFocusLoss(QoRelDispItem, const QoRelDispCell&) { return false; }
    virtual bool KeepEditOnRejectedFocusLoss(QoRelDispItem, const QoRelDispCell&) { return false; }
    virtual bool OnBeforeCellEdit(QoRelDispItem, const QoRelDispCell&, bool /*byMouse*/) { return false; }
    virtual void OnBeginEdit(QoRelDispItem, const QoRelDispCell&) {}
    virtual void OnEditStarted(QoRelDispItem, const QoRelDispCell&) {}
    virtual void OnBeforeEndEdit(QoRelDispItem, const QoRelDispCell&, bool /*commit*/) {}
    virtual void OnEndEdit(QoRelDispItem, const QoRelDispCell&, bool /*commit*/) {}
    virtual void OnEditTextChanging(QoRelDispItem, const QoRelDispCell&) {}
    virtual void OnEditTextChanged(QoRelDispItem, const QoRelDispCell&, const QoString&) {}
    virtual RECT GetEditInsets(QoRelDispItem, const QoRelDispCell&) { return RECT{}; }
    virtual bool SelectsAllOnEdit(QoRelDispItem, const QoRelDispCell&) { return false; }
    virtual bool FilterEditChar(QoRelDispItem, const QoRelDispCell&, UINT) { return false; }
    virtual void MoveEdit(QoRelDispItem item, const QoRelDispCell& cell, bool forward);
    virtual QoRelDispCell NextCell(QoRelDispItem, const QoRelDispCell&) { return GetNoCell(); }
    virtual QoRelDispCell PreviousCell(QoRelDispItem, const QoRelDispCell&) { return GetNoCell(); }
    virtual bool CanEditCellKind(QoRelDispItem, const QoRelDispCell&, int kind) { return kind != 10; }
    virtual bool BeginEditCellOfKind(QoRelDispItem item, const QoRelDispCell& cell, int kind);
    // The item's whole text and where each text cell starts in it.
    virtual void GetItemText(QoRelDispItem item, QoString& text,
                             std::vector<std::pair<long long, QoRelDispCell>>& cellStarts);
    // The position of the find text in the text (upper-cased in place unless the case must match),
    // searched from start; backwards a start of 0 means the end. -1 when absent.
    virtual long long FindInText(const QoRelDispFindData& findData, QoString& text, long long start,
                                 bool backward);
    bool FindInItem(const QoRelDispFindData& findData, QoRelDispItem item, bool restart) override;
    virtual bool ClipEditToVisibleWidth(QoRelDispItem, const QoRelDispCell&) { return true; }
    virtual QoRelDispCell GetFocusCell() const { return focusCell; }
    virtual void SetFocusCell(QoRelDispItem, const QoRelDispCell& cell) { focusCell = cell; }
    virtual void AfterDrawText(CDC*, const QoString&, int, const RECT&, UINT, QoRelDispItem,
                               const QoRelDispCell&)
    {
    }
    virtual bool HasTextShadow(QoRelDispItem, const QoRelDispCell&) { return false; }
    // Hosted windows (kinds 6 and 7): a child window shown live rather than as a picture, and a nested
    // item window shown live while an editor is open inside it.
    virtual bool ShowsHostedWindow(QoRelDispItem, const QoRelDispCell&) { return true; }
    virtual bool ShowsHostedWindowWhenLast(QoRelDispItem) { return true; }
    virtual bool ShowNestedWindowLive(QoRelDispItem, const QoRelDispCell&) { return true; }
    // The size of a cell with its margins, limited to the cell's minimum and maximum width; element
    // receives the cell's element (null: the size is (0, 0)).
    virtual SIZE MeasureCell(QoRelDispItem item, const QoRelDispCell& cell, CDC* dc,
                             QoRelDispBasisGuiElement*& element);
    // Where a data tip for the point (content coordinates) starts, (-1, -1) off every cell; text is the
    // cell's whole value when a text or combo-box cell is clipped, else empty.
    virtual POINT GetDataTip(QoRelDispItem item, POINT point, QoString& text, QoString& second);
    virtual COLORREF GetTextShadowColor(QoRelDispItem, const QoRelDispCell&) { return 0xFFFFFF; }

    // Combo-box cells (kind 3): their choices and switches.
    virtual int GetComboEntryCount(QoRelDispItem, int /*column*/) { return 0; }
    virtual void GetComboEntryText(QoString& text, QoRelDispItem, int /*column*/, int /*index*/)
    {
        text.Clear();
    }
    virtual int GetComboEntryData(QoRelDispItem, int /*column*/, int /*index*/) { return 0; }
    virtual bool ShowsDropButton(QoRelDispItem, const QoRelDispCell&) { return true; }
    virtual bool EditorHasDropButton(QoRelDispItem, const QoRelDispCell&) { return true; }
    virtual bool ReservesDropButtonSpace(QoRelDispItem, const QoRelDispCell&) { return true; }
    virtual bool IsComboListWidthFromTexts(QoRelDispItem, const QoRelDispCell&) { return true; }
    virtual bool IsComboListAtLeastCellWidth(QoRelDispItem, const QoRelDispCell&) { return false; }
    virtual bool KeepTextHeight(QoRelDispItem, const QoRelDispCell&) { return false; }
    virtual bool IsComboDropListOnly(QoRelDispItem, const QoRelDispCell&) { return false; }
    virtual bool RequiresSelectedItemOnEnter(QoRelDispItem, const QoRelDispCell&) { return false; }
    virtual bool CommitsComboOnClose(QoRelDispItem, const QoRelDispCell&) { return false; }
    virtual void OnComboSelection(QoRelDispItem, const QoRelDispCell&) {}
    virtual void AfterDrawComboText(CDC*, const QoString&, const RECT&, UINT, QoRelDispItem,
                                    const QoRelDispCell&)
    {
    }

    // Styled text cells (kind 2): the hidden control that styles and measures their texts (an item
    // view with such cells supplies it), the runs to draw, the runs of the last measure for the view
    // to keep, a style's text colour, and the editor control with its preparation.
    virtual QoTextCtrl* GetMeasureControl(QoRelDispItem, const QoRelDispCell&) { return nullptr; }
    virtual std::vector<ScintillaStyledRun>* GetRunBuffer(QoRelDispItem, const QoRelDispCell&)
    {
        return &runBuffer;
    }
    virtual void OnRunsMeasured(QoRelDispItem, const QoRelDispCell&, const std::vector<ScintillaStyledRun>&) {}
    virtual COLORREF GetStyleColor(QoRelDispItem item, const QoRelDispCell& cell, QoTextCtrl* styler, int style);
    virtual QoRelDispBasisGuiElement_ScintillaTextField_Edit*
    CreateScintillaEdit(QoRelDispItem item, const QoRelDispCell& cell,
                        QoRelDispBasisGuiElement_ScintillaTextField* element);
    virtual void InitScintillaEdit(QoRelDispItem, const QoRelDispCell&,
                                   QoRelDispBasisGuiElement_ScintillaTextField_Edit*)
    {
    }
    // The editor control of a running styled text edit, or null.
    CWnd* GetScintillaEditWindow();
    void SetScintillaEditBackgroundColor(COLORREF color);

    // Icon cells (kind 4): overlays drawn over the icon, the choices their picker offers when it opens
    // (false keeps the element's own), and the picker's list while one is open.
    virtual void GetOverlayIcons(QoRelDispItem, const QoRelDispCell&, const RECT&, POINT,
                                 std::vector<QoRelDispOverlayIcon>&)
    {
    }
    virtual bool GetIconChoices(QoRelDispItem, const QoRelDispCell&, std::vector<QoRelDispIconEntry>&, SIZE&)
    {
        return false;
    }
    CWnd* GetIconEditWindow();

    // Element factories; kinds not made here answer none, and their cells stay empty.
    virtual QoRelDispBasisGuiElement* CreateTextField();
    virtual QoRelDispBasisGuiElement* CreateScintillaTextField();
    virtual QoRelDispBasisGuiElement* CreateExpandButton();
    virtual QoRelDispBasisGuiElement* CreateComboBox();
    virtual QoRelDispBasisGuiElement* CreateIcon();
    virtual QoRelDispBasisGuiElement* CreateCWnd();
    virtual QoRelDispBasisGuiElement* CreateRelDisp();
    virtual QoRelDispBasisGuiElement* CreateBitmapButton();
    virtual QoRelDispBasisGuiElement* CreateCheckBox();
    virtual QoRelDispBasisGuiElement* CreateAnimate();

    // Frame animations of kind-11 cells.
    unsigned AdvanceAnimations(QoRelDispItem item) override;
    void StopAnimations(QoRelDispItem item) override { animations.erase(item); }
    virtual void StartAnimation(QoRelDispItem item, const QoRelDispCell& cell, CImageList* list);
    uint64_t GetAnimationFrame(QoRelDispItem item, const QoRelDispCell& cell) const;
    bool IsAnimating(QoRelDispItem item) const { return animations.count(item) != 0; }

    // The element of one cache slot (kinds 1 to 8, 10 and 11), made through its factory at first use.
    QoRelDispBasisGuiElement* GetCachedElement(int kind);
    void SetCustomElement(QoRelDispBasisGuiElement* element) { customElement = element; }
    QoRelDispBasisGuiElement* GetEditingElement() const { return editingElement; }
    void SetEditingElement(QoRelDispBasisGuiElement* element) { editingElement = element; }
    bool IsMovingEdit() const { return movingEdit; }
    CWnd* GetTextEditWindow() override;
    // A fixed background for the running text editor; nothing without one.
    virtual void SetEditBackgroundColor(COLORREF color);
    // The running editor's rectangle in window coordinates (cell rectangle moved by -offset), or empty.
    virtual RECT GetEditRect(POINT offset);
    void SetEditStartedByMouse(bool byMouse) { editByMouse = byMouse; }
    bool IsEditStartedByMouse() const { return editByMouse; }
    void SetSavedEditPoint(POINT point) { savedPoint = point; }
    POINT GetSavedEditPoint() const { return savedPoint; }
    int GetMargin() const { return margin; }
    CFont* GetViewFont() { return &font; }

protected:
    bool DispatchMouse(QoRelDispItem item, UINT message, UINT flags, POINT point);

    bool movingEdit = false;
    bool editByMouse = false;
    POINT savedPoint{};
    QoString secondText;
    // Made at first use rather than in the constructor, so that a subclass's factories count.
    std::unique_ptr<QoRelDispBasisGuiElement> elements[11];
    QoRelDispBasisGuiElement* customElement = nullptr;
    QoRelDispBasisGuiElement* editingElement = nullptr;
    CFont font;
    int margin = 5;
    QoRelDispCell focusCell = kQoRelDispNoCell;
    std::vector<ScintillaStyledRun> runBuffer;

    struct AnimationEntry
    {
        QoRelDispCell cell;
        DWORD lastTick = 0;
        uint64_t frame = 0;
        uint64_t frameCount = 0;
        uint64_t period = 0;
    };
    std::map<QoRelDispItem, std::vector<AnimationEntry>> animations;
};
