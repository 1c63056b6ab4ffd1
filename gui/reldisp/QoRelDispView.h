#pragma once
// The view that hosts one item window and prints it: the diagram is scaled from the print options,
// cut into page tiles, and items that a page break would cut are pushed onto the next page for the
// time of the print job.

#include <cstdint>
#include <ctime>
#include <utility>
#include <vector>

#include "gui/controls/QoViewReplacement.h"
#include "gui/reldisp/QoRelDispTypes.h"

class QoRelDisp;
class QoRelDispRenderItemDataBase;

class QoRelDispView : public QoCViewReplacement
{
    DECLARE_DYNCREATE(QoRelDispView)
public:
    QoRelDispView();
    ~QoRelDispView() override;

    // Page margins in logical units (screen pixels).
    static constexpr int kMarginLeft = 1;
    static constexpr int kMarginTop = 51;
    static constexpr int kMarginRight = 0;
    static constexpr int kMarginBottom = 30;

    void OnDraw(CDC* dc) override;
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;
    void OnEndPrinting(CDC* dc, CPrintInfo* info) override;
    // The preview's own Print button prints, so ending a preview prints nothing more.
    void OnEndPrintPreview(CDC* dc, CPrintInfo* info, POINT point, CPreviewView* preview) override;

    virtual void DrawPageDecoration(CDC* dc, const RECT& pageRect, int64_t printTime, int pageNumber);
    virtual UINT GetPrintCommand();
    virtual double GetMinimumPrintScale() { return 0; }
    virtual void AdjustPageBreaks();
    virtual void UndoPageBreakMoves();
    virtual void CollectPrintChildren(QoRelDispItem item, std::vector<QoRelDispItem>& children);
    virtual void PushItemsOffPageBreaks(bool vertical);
    virtual void PaginateTree(bool vertical);
    virtual int PushSubtreeOffPageBreaks(QoRelDispItem item, int offset, bool vertical,
                                         const std::vector<QoRelDispItem>& siblings);
    virtual int PaginateFrom(QoRelDispItem item, int offset, bool vertical);
    // Runs the print options dialog, then prints or previews.
    virtual void PrintWithOptions();
    virtual bool OnBeforePreview(bool) { return true; }

    // The hosted window (owned from then on).
    void SetRelDisp(QoRelDisp* window) { relDisp = window; }
    QoRelDisp* GetRelDisp() const { return relDisp; }
    int GetPagesX() const { return pagesX; }
    int GetPagesY() const { return pagesY; }
    const RECT& GetPrintableRect() const { return printableRect; }
    const RECT& GetPageRect() const { return pageRect; }
    POINT GetPrintOrigin() const { return printOrigin; }
    bool IsPaginating() const { return paginate; }
    size_t GetPageBreakMoveCount() const { return pageBreakMoves.size(); }
    CDC* GetPrintDC() const { return printDC; }

    // Page geometry: the DC shows one screen pixel per logical unit; pageRect is the page in them.
    void ComputePageSize(CDC* dc);
    // Scales the DC for the zoom of the print options and sets the printable area.
    void ScalePage(CDC* dc);

protected:
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSetFocus(CWnd* oldWindow);
    DECLARE_MESSAGE_MAP()

    // Moves the render data (and records the move when asked).
    void MoveRenderDataBy(QoRelDispRenderItemDataBase* data, POINT offset, bool record);

    QoRelDisp* relDisp = nullptr;
    CDC* printDC = nullptr;
    int64_t printTime = 0;
    int pagesX = 0;
    int pagesY = 0;
    float savedZoom = 1.0f;
    int printZoomMode = 0;
    bool paginate = false;
    bool printSelectionOnly = false;
    POINT printOrigin{0, 0};
    RECT printableRect{};
    RECT pageRect{};
    std::vector<std::pair<QoRelDispRenderItemDataBase*, POINT>> pageBreakMoves;
};
