#pragma once

// Cell views that show a picture: a bitmap or an icon placed by the cell's alignment, and an 11 x 11
// check box with a checked, an unchecked and a grey third state, toggled by a click or the space
// bar. Each keeps a forwarding chain of its own class, as the text view does.

#include <utility>

#include "gui/controls/QoGrid.h"

class QoGridImageView : public QoGridCellView
{
public:
    QoGridImageView();

    void DrawContent(CDC* dc, QoGridCellPos cell, const CRect& rect) override;

    virtual HBITMAP GetBitmap(QoGridCellPos cell);
    // A memory DC with the cell's bitmap selected, or null without a bitmap; ReleaseImageDC frees it.
    virtual CDC* CreateImageDC(QoGridCellPos cell, CDC* dc);
    // The colour left out of the bitmap, CLR_INVALID for none.
    virtual COLORREF GetTransparentColor(QoGridCellPos cell);
    virtual void ReleaseImageDC(QoGridCellPos cell, CDC* dc);
    virtual CSize GetImageSize(QoGridCellPos cell);
    virtual CPoint GetImagePos(QoGridCellPos cell, const CRect& rect, CSize size);
    virtual CPoint GetSourceOrigin(QoGridCellPos cell);
    virtual DWORD GetRasterOp(QoGridCellPos cell);
    virtual HICON GetIcon(QoGridCellPos cell);

    void SetNextImageView(QoGridImageView* next) { m_nextImage = next; }

protected:
    QoGridImageView* OuterImage() const { return m_outerImage; }
    QoGridImageView* ForwardImage();

    QoGridImageView* m_nextImage = nullptr;
    QoGridImageView* m_outerImage;
};

class QoGridCheckBoxView : public QoGridCellView
{
public:
    QoGridCheckBoxView();

    void DrawContent(CDC* dc, QoGridCellPos cell, const CRect& rect) override;
    std::pair<int, int> GetAlignment(QoGridCellPos cell) override;
    void OnMouse(QoGridCellPos cell, CPoint offset, int action, int button, UINT keyFlags) override;
    bool OnKey(QoGridCellPos cell, int kind, UINT key, UINT repeat, UINT flags) override;
    // The box never opens an editor.
    bool CanBeginEdit(QoGridCellPos cell) override;

    virtual COLORREF GetFrameColor(QoGridCellPos cell);
    // CLR_INVALID: the box is not filled.
    virtual COLORREF GetBoxBackColor(QoGridCellPos cell);
    // CLR_INVALID: the mark takes the pen of the check state.
    virtual COLORREF GetCheckColor(QoGridCellPos cell);
    virtual bool UsesRadioLook(QoGridCellPos cell);
    virtual CPoint GetBoxPos(QoGridCellPos cell, const CRect& rect);
    virtual CRect GetBoxRect(QoGridCellPos cell, const CRect& rect);
    // False: a click anywhere in the cell toggles the box.
    virtual bool HitBoxOnly(QoGridCellPos cell);
    // 0 unchecked, 1 checked, any other value the grey third state.
    virtual BYTE GetCheck(QoGridCellPos cell);
    virtual void SetCheck(QoGridCellPos cell, BYTE value);
    virtual int GetBoxSize();

    void SetNextCheckBoxView(QoGridCheckBoxView* next) { m_nextCheck = next; }

    // The 8 x 8 checkerboard brush of the grey state.
    static CBrush* CheckerBrush();

protected:
    QoGridCheckBoxView* OuterCheck() const { return m_outerCheck; }
    QoGridCheckBoxView* ForwardCheck();

    QoGridCheckBoxView* m_nextCheck = nullptr;
    QoGridCheckBoxView* m_outerCheck;
};
