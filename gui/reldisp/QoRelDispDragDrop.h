#pragma once
// The item window's drag and drop: its drop target (with the picture support of the drag image), the
// data source that renders the "RDNAT" payload when a target asks for it, and the drop source that
// decides when a press has become a drag.

#include "gui/reldisp/QoRelDispDragImageSupport.h"
#include "platform/mfc/OleDragDrop.h"

class QoRelDisp;

class QoRelDispDropTarget : public COleDropTarget, public QoRelDispDragImageSupport
{
public:
    DROPEFFECT OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) override;
    BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT dropEffect, CPoint point) override;
    void OnDragLeave(CWnd* window) override;

    bool GetTransparentColor(COLORREF& out) override;
    void GetDragRect(RECT& out) override;
    bool DrawDragImage(CDC* dc, const RECT& rect) override;
    void AdjustHotSpot(POINT& point) override;

    QoRelDisp* GetRelDisp() const;
    DWORD GetKeyState() const { return keyState; }
    POINT GetLastPoint() const { return lastPoint; }

private:
    DWORD keyState = 0;
    POINT lastPoint{0, 0};
    POINT currentPoint{0, 0};
};

class QoRelDispDataSource : public COleDataSource
{
public:
    explicit QoRelDispDataSource(QoRelDisp* w) : window(w) {}
    BOOL OnRenderGlobalData(LPFORMATETC formatEtc, HGLOBAL* block) override;

private:
    QoRelDisp* window;
};

class QoRelDispDropSource : public COleDropSource
{
public:
    explicit QoRelDispDropSource(QoRelDisp* w) : window(w) {}
    SCODE GiveFeedback(DROPEFFECT effect) override;

private:
    QoRelDisp* window;
};
