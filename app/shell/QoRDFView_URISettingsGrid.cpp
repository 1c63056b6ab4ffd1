/*
 * Shows a caller's vector of rows as an editable grid whose columns are chosen at construction.
 * The cell model reads and writes those rows through a plain pointer, so the vector must outlive
 * it, and it hands out one of two views: one for text and colour cells, one for the cell that
 * opens the colour dialog. An edit is judged by ValidateEdit, which asks CheckEdit, and is stored
 * by SetData, which checks nothing itself. A column that is not configured keeps index -1. After
 * rows are added or removed, Refresh has to run so that the grid's size follows the vector.
 */
#include "app/shell/QoRDFView_URISettingsGrid.h"

#include <algorithm>

#include "Libs/qocore/QoXMLCharsAndTokens.h"
#include "app/shell/QoApplication.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/OptionControls.h"
#include "rdf/model/QoRDFURI.h"

// Only spaces and tabs are cut, so a line break at the end stops the scan. For "ab" followed by a
// space and a tab, end goes from 4 to 2 and Left(2) gives "ab"; text made of blanks alone becomes
// empty.
QoString QoTrimTrailingBlanks(const QoString& text)
{
    std::u16string_view view = text.View();
    size_t end = view.size();
    while (end > 0 && (view[end - 1] == u' ' || view[end - 1] == u'\t'))
        --end;
    return end == view.size() ? text : text.Left((long long)end);
}

// --- text view ---

int QoRDFView_URISettingsGrid_GridCellTextView::GetSize(int index, bool vertical)
{
    if (!vertical)
        return model->ColumnWidth(index);
    return QoGridTextView::GetSize(index, vertical);
}

COLORREF QoRDFView_URISettingsGrid_GridCellTextView::GetTextColor(QoGridCellPos cell)
{
    return cell.row < 0 ? 0x808080 : 0x000000;
}

COLORREF QoRDFView_URISettingsGrid_GridCellTextView::GetBackColor(QoGridCellPos cell)
{
    // This test comes before the selection test, so a selected colour cell still shows its row's
    // colour.
    if (cell.row >= 0 && cell.column == model->colourColumn && size_t(cell.row) < model->rows->size())
        return (*model->rows)[size_t(cell.row)].colour;
    QoGrid* grid = GetGrid();
    // The selection has one colour while the grid has the focus and another while it does not;
    // tips are painted without either.
    if (cell.row >= 0 && grid != nullptr && grid->IsCellSelected(cell) && !grid->IsTipPainting())
        return grid->HasFocus() ? model->selection1 : model->selection2;
    return cell.row < 0 ? GetSysColor(COLOR_BTNFACE) : 0xFFFFFF;
}

bool QoRDFView_URISettingsGrid_GridCellTextView::IsEditable(QoGridCellPos cell)
{
    return cell.row >= 0 && (cell.column == model->keyColumn || cell.column == model->valueColumn);
}

bool QoRDFView_URISettingsGrid_GridCellTextView::ValidateEdit(QoGridCellPos cell, bool commit, bool force)
{
    // An edit that ends without commit skips the checks and goes straight to the base class.
    if (commit)
    {
        QoString refusal = model->CheckEdit(cell, QoString(GetEditText().c_str()), model->silent);
        // In silent mode CheckEdit answers a duplicate key with an empty text, which looks like
        // acceptance. The second, non-silent call catches that case, so the duplicate is still
        // refused, just without a message.
        if (!refusal.IsEmpty() || (model->silent && cell.column == model->keyColumn &&
                                   !model->CheckEdit(cell, QoString(GetEditText().c_str()), false).IsEmpty()))
        {
            if (!refusal.IsEmpty())
                model->Show(refusal);
            return false;
        }
    }
    (void)force;
    return QoGridTextView::ValidateEdit(cell, commit, force);
}

void QoRDFView_URISettingsGrid_GridCellTextView::OnMouse(QoGridCellPos cell, CPoint offset, int action,
                                                         int button, UINT keyFlags)
{
    // A double click on a colour cell opens the colour dialog.
    if (action == 4 && button == 1 && cell.row >= 0 && cell.column == model->colourColumn)
    {
        model->ChangeColour(cell.row);
        return;
    }
    QoGridTextView::OnMouse(cell, offset, action, button, keyFlags);
}

// --- change-colour view ---

void QoRDFView_URISettingsGrid_ImageView::DrawContent(CDC* dc, QoGridCellPos cell, const CRect& rect)
{
    if (cell.row < 0)
        return;
    // A small palette mark: three colour dots.
    const COLORREF dots[] = {0x0000FF, 0x00C000, 0xFF0000};
    // In a cell 16 wide and 18 high the size is 16 / 3 = 5. The step of size - 1 puts the dots 1,
    // 5 and 9 from the left edge, so neighbours overlap by one pixel and the last ends at 14.
    int size = std::max(3, std::min(rect.Width(), rect.Height()) / 3);
    for (int i = 0; i < 3; ++i)
    {
        CRect dot(rect.left + 1 + i * (size - 1), rect.top + (rect.Height() - size) / 2,
                  rect.left + 1 + i * (size - 1) + size, rect.top + (rect.Height() - size) / 2 + size);
        dc->FillSolidRect(&dot, dots[i]);
    }
}

void QoRDFView_URISettingsGrid_ImageView::OnMouse(QoGridCellPos cell, CPoint offset, int action, int button,
                                                  UINT keyFlags)
{
    (void)offset;
    (void)keyFlags;
    // Action 0 is enough here, while the colour cell beside it needs a double click. Other mouse
    // events end here and do not reach the base class.
    if (action == 0 && button == 1 && cell.row >= 0)
        model->ChangeColour(cell.row);
}

int QoRDFView_URISettingsGrid_ImageView::GetSize(int index, bool vertical)
{
    if (!vertical)
        return model->ColumnWidth(index);
    // Row heights are taken from the text view, so both views agree on the height of a row they
    // share.
    return model->textView.GetSize(index, vertical);
}

// --- cell model ---

QoRDFView_URISettingsGrid_GridCell::QoRDFView_URISettingsGrid_GridCell(
    QoRDFView_URISettingsRows* rows, bool keyColumn, bool valueColumn, bool colour, bool keyIsNCName,
    bool trimKey, bool valueIsURI, const char16_t* keyHeader, const char16_t* valueHeader,
    const char16_t* duplicateMessage, COLORREF selection1, COLORREF selection2)
    : rows(rows), keyIsNCName(keyIsNCName), trimKey(trimKey), valueIsURI(valueIsURI),
      keyHeader(keyHeader != nullptr ? keyHeader : u""),
      valueHeader(valueHeader != nullptr ? valueHeader : u""),
      duplicateMessage(duplicateMessage != nullptr ? duplicateMessage : u""), selection1(selection1),
      selection2(selection2), imageView(this), textView(this)
{
    // Indices are dealt out from left to right without gaps. Key and colour without a value column
    // give key 0, colour 1 and change-colour 2, while valueColumn stays -1.
    int next = 0;
    if (keyColumn)
        this->keyColumn = next++;
    if (valueColumn)
        this->valueColumn = next++;
    if (colour)
    {
        colourColumn = next++;
        changeColourColumn = next++;
    }
    textView.Attach(this);
    imageView.Attach(this);
}

int QoRDFView_URISettingsGrid_GridCell::ColumnCount() const
{
    return (keyColumn >= 0) + (valueColumn >= 0) + (colourColumn >= 0 ? 2 : 0);
}

// The result points into the member shown, so it holds only until the next GetData call, and
// ColumnWidth makes such calls too. Colour cells and rows past the end of the list give an empty
// text.
const void* QoRDFView_URISettingsGrid_GridCell::GetData(QoGridCellPos cell, size_t& size)
{
    shown = QoString();
    if (cell.row < 0)
    {
        if (cell.column == keyColumn)
            shown = keyHeader;
        else if (cell.column == valueColumn)
            shown = valueHeader;
        else if (cell.column == colourColumn)
            shown = QoString(u"Color");
    }
    else if (size_t(cell.row) < rows->size())
    {
        if (cell.column == keyColumn)
            shown = (*rows)[size_t(cell.row)].key;
        else if (cell.column == valueColumn)
            shown = (*rows)[size_t(cell.row)].value;
    }
    // The size is in bytes and includes the terminating zero: "Color" gives (5 + 1) * 2 = 12.
    size = size_t(shown.GetLength() + 1) * 2;
    return shown.c_str();
}

void QoRDFView_URISettingsGrid_GridCell::SetData(QoGridCellPos cell, const void* data, size_t size)
{
    (void)size;
    // Header cells and rows outside the list have nothing to store into. The text is read up to
    // its terminating zero, as size is not used.
    if (cell.row < 0 || size_t(cell.row) >= rows->size() || data == nullptr)
        return;
    QoString text(static_cast<const char16_t*>(data));
    QoRDFView_URISettingsRow& row = (*rows)[size_t(cell.row)];
    if (cell.column == keyColumn)
        row.key = trimKey ? QoTrimTrailingBlanks(text) : text;
    else if (cell.column == valueColumn)
        row.value = valueIsURI ? QoTrimTrailingBlanks(text) : text;
    if (m_grid != nullptr && m_grid->GetSafeHwnd() != nullptr)
        m_grid->Invalidate();
}

QoGridCellView* QoRDFView_URISettingsGrid_GridCell::GetCellView(QoGridCellPos cell)
{
    if (cell.row >= 0 && cell.column == changeColourColumn)
        return &imageView;
    return &textView;
}

QoString QoRDFView_URISettingsGrid_GridCell::CheckEdit(QoGridCellPos cell, const QoString& text,
                                                       bool silent) const
{
    if (cell.column == keyColumn)
    {
        // The key is compared in the form SetData would store. The edited row itself is skipped,
        // so confirming an unchanged key does not clash with itself.
        QoString key = trimKey ? QoTrimTrailingBlanks(text) : text;
        for (size_t i = 0; i < rows->size(); ++i)
            if (int(i) != cell.row && (*rows)[i].key.View() == key.View())
                return silent ? QoString() : duplicateMessage;
        // An empty key passes this test, so one row may have an empty prefix; a second such row is
        // already refused above as a duplicate.
        if (keyIsNCName && !text.IsEmpty() &&
            !QoXMLCharsAndTokens_1_0::GetInstance()->IsNCName(text.c_str(), text.GetLength(), nullptr))
        {
            QoString message;
            message.Format(u"\"%s\" is not a valid Prefix!", text.c_str());
            return message;
        }
    }
    else if (cell.column == valueColumn && valueIsURI)
    {
        // The trimmed text is parsed because that is what SetData stores, while the message quotes
        // the text as typed.
        QoString trimmed = QoTrimTrailingBlanks(text);
        QoResourceIdentifier identifier;
        ParseURIFromSymbolLenient(identifier, QoSymbol(trimmed.c_str()));
        if (!IsRootedURI(identifier))
        {
            QoString message;
            message.Format(u"\"%s\" is not a valid URI!", text.c_str());
            return message;
        }
    }
    return QoString();
}

void QoRDFView_URISettingsGrid_GridCell::Show(const QoString& message) const
{
    if (showMessage)
    {
        showMessage(message);
        return;
    }
    if (QoApplication* application = QoApplication::Instance())
        application->MessageBox(message, MB_OK, 0, nullptr);
    else
        MessageBoxW(nullptr, message.c_str(), u"Ontoforge", MB_OK);
}

int QoRDFView_URISettingsGrid_GridCell::ColumnWidth(int column)
{
    if (column == colourColumn)
        return 40;
    if (column == changeColourColumn)
        return 16;
    int keyWidth = 0;
    if (keyColumn >= 0)
    {
        keyWidth = 50;
        // Row -1 is the header, so a long heading widens the column as well. All rows are measured
        // on each call that gets this far, also for the value column, which needs the key width to
        // know what is left.
        for (int row = -1; row < int(rows->size()); ++row)
        {
            size_t size = 0;
            const auto* text = static_cast<const char16_t*>(GetData(QoGridCellPos{keyColumn, row}, size));
            keyWidth = std::max(keyWidth, textView.GetTextWidth(QoGridCellPos{keyColumn, row}, text) + 10);
        }
    }
    if (column == keyColumn)
        return keyWidth;
    if (column != valueColumn)
        return 0;
    // This width of 300 is used as long as the grid has no window.
    CRect client(0, 0, 300, 100);
    if (m_grid != nullptr && m_grid->GetSafeHwnd() != nullptr)
        m_grid->GetClientRect(&client);
    // The 56 is the two colour columns, 40 + 16. With a client width of 300, four columns and a
    // key width of 50, the value column gets 300 - 4 - (50 + 56) = 190; one pixel is taken off per
    // column, and the result never drops below 20.
    int others = keyWidth + (colourColumn >= 0 ? 56 : 0);
    return std::max(20, client.Width() - ColumnCount() - others);
}

void QoRDFView_URISettingsGrid_GridCell::ChangeColour(int row)
{
    if (row < 0 || size_t(row) >= rows->size())
        return;
    // CC_RGBINIT opens the dialog on the row's present colour; cancelling leaves the row
    // untouched.
    CColorDialog dialog((*rows)[size_t(row)].colour, CC_FULLOPEN | CC_RGBINIT, m_grid);
    if (dialog.DoModal() != IDOK)
        return;
    (*rows)[size_t(row)].colour = dialog.GetColor();
    if (m_grid != nullptr && m_grid->GetSafeHwnd() != nullptr)
        m_grid->Invalidate();
}

void QoRDFView_URISettingsGrid_GridCell::Refresh()
{
    if (m_grid == nullptr)
        return;
    // The header is the one fixed row and is addressed as row -1, so SetSize counts data rows
    // only. The sizes are set before the layout is recalculated from them.
    m_grid->SetFixedCount(CSize(0, 1));
    m_grid->SetSize(CSize(ColumnCount(), int(rows->size())));
    m_grid->RecalcLayout(false);
    if (m_grid->GetSafeHwnd() != nullptr)
    {
        m_grid->Invalidate();
        m_grid->UpdateWindow();
    }
}
