#pragma once

// A check list in a grid: one row per record of a QoCheckList, with a check box, an optional
// 16 x 16 icon and a text (a file path is shortened in its middle). The cell model holds the four
// views that draw it; the text, icon and check-box views ask a shared view for what they leave to
// the base.

#include "gui/controls/QoGridImageView.h"
#include "gui/controls/QoGridTextView.h"

class QoCheckList
{
public:
    virtual ~QoCheckList() = default;
    virtual int GetCount() = 0;
    // Asks every record, reading the count again after each, as checking may change the list.
    virtual int GetCheckedCount();
    virtual bool IsChecked(int index) = 0;
    virtual void SetChecked(int index, bool checked) = 0;
    virtual const char16_t* GetText(int index) = 0;
    virtual bool HasIcons();
    virtual HICON GetIcon(int index);
};

class QoGridCellCheckList;

// Rows 16 pixels high and every column 16 wide; a selection in light blue.
class QoGridCellViewCheckList : public QoGridCellView
{
public:
    int GetSize(int index, bool vertical) override;
    COLORREF GetBackColor(QoGridCellPos cell) override;
    std::pair<COLORREF, COLORREF> GetGridLineColors(QoGridCellPos cell) override;
};

class QoGridTextViewCheckList : public QoGridTextView
{
public:
    // The text column takes the client width the box and icon columns leave.
    int GetSize(int index, bool vertical) override;
    std::pair<int, int> GetAlignment(QoGridCellPos cell) override;
    void AdjustDrawTextFlags(QoGridCellPos cell, UINT& flags) override;
    QoGridCellPos GetOwnerCell(QoGridCellPos cell) override;
    COLORREF GetTextColor(QoGridCellPos cell) override;
};

class QoGridIconViewCheckList : public QoGridImageView
{
public:
    CSize GetGridLineWidths(QoGridCellPos cell) override;
    CSize GetImageSize(QoGridCellPos cell) override;
    HICON GetIcon(QoGridCellPos cell) override;
};

class QoGridCheckBoxViewCheckList : public QoGridCheckBoxView
{
public:
    explicit QoGridCheckBoxViewCheckList(QoGridCellCheckList* model) : m_model(model) {}

    int GetSize(int index, bool vertical) override;
    std::pair<int, int> GetAlignment(QoGridCellPos cell) override;
    bool IsEditable(QoGridCellPos cell) override;
    bool CanBeginEdit(QoGridCellPos cell) override;
    COLORREF GetCheckColor(QoGridCellPos cell) override;
    bool UsesRadioLook(QoGridCellPos cell) override;
    // Only a click inside the box toggles it.
    bool HitBoxOnly(QoGridCellPos cell) override;
    int GetBoxSize() override;
    // Rows past the list's end are unchecked and cannot be checked.
    BYTE GetCheck(QoGridCellPos cell) override;
    void SetCheck(QoGridCellPos cell, BYTE value) override;

private:
    QoGridCellCheckList* m_model;
};

class QoGridCellCheckList : public QoGridCell
{
public:
    // The list is not owned and must outlive the model.
    explicit QoGridCellCheckList(QoCheckList* list);
    ~QoGridCellCheckList() override = default;

    const void* GetData(QoGridCellPos cell, size_t& size) override;
    QoGridCellView* GetCellView(QoGridCellPos cell) override;

    void SetOwner(CWnd* owner) { m_owner = owner; }
    CWnd* GetOwner() const { return m_owner; }
    QoCheckList* GetList() const { return m_list; }

    // The columns of the texts and of the icons (-1 for none).
    int32_t m_textColumn = 0;
    int32_t m_iconColumn = -1;

private:
    CWnd* m_owner = nullptr;
    // Declared in the order of construction; destroyed in reverse.
    QoGridTextViewCheckList m_textView;
    QoGridIconViewCheckList m_iconView;
    QoGridCheckBoxViewCheckList m_checkView;
    QoGridCellViewCheckList m_sharedView;
    QoCheckList* m_list;
    // The icon handle that a cell of the icon column gives as its data.
    HICON m_iconData = nullptr;
};
