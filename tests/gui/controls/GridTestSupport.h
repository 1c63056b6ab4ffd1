#pragma once

// Grids for the tests: a provider of texts in a table, a frame window to hold the grid, a pump
// for the event loop and the client area grabbed from the X screen.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <wx/dcclient.h>
#include <wx/filefn.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "gui/controls/QoGridTextView.h"
#include "platform/mfc/WindowFunctions.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/WindowGrab.h"

// Texts by (column, row); fixed cells are stored at column + fixed columns, row + fixed rows.
class QoTestTextCells : public QoGridCell
{
public:
    QoTestTextCells(int columns, int rows, int fixedColumns = 0, int fixedRows = 0)
        : m_columns(columns + fixedColumns), m_fixedColumns(fixedColumns), m_fixedRows(fixedRows),
          m_texts(size_t(columns + fixedColumns) * size_t(rows + fixedRows))
    {
        m_view.Attach(this);
    }

    std::u16string& At(int column, int row)
    {
        return m_texts[size_t(row + m_fixedRows) * size_t(m_columns) + size_t(column + m_fixedColumns)];
    }

    const void* GetData(QoGridCellPos cell, size_t& size) override
    {
        if (const void* mark = QoGridCell::GetData(cell, size))
            return mark;
        std::u16string& text = At(cell.column, cell.row);
        size = text.size() * 2 + 2;
        return text.c_str();
    }

    void SetData(QoGridCellPos cell, const void* data, size_t size) override
    {
        At(cell.column, cell.row).assign(static_cast<const char16_t*>(data), size / 2 - 1);
    }

    QoGridCellView* GetCellView(QoGridCellPos cell) override
    {
        (void)cell;
        return m_custom != nullptr ? m_custom : &m_view;
    }

    QoGridTextView m_view;
    QoGridCellView* m_custom = nullptr;

private:
    int m_columns;
    int m_fixedColumns;
    int m_fixedRows;
    std::vector<std::u16string> m_texts;
};

// What a full repaint gives, drawn off screen through WM_PRINTCLIENT.
inline wxImage QoPrintClient(CWnd& window)
{
    CRect client;
    window.GetClientRect(&client);
    QoMemorySurface surface(client.Width(), client.Height());
    window.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc.GetSafeHdc()), PRF_CLIENT);
    return surface.Image();
}

// The folder where tests leave their pictures to look at.
inline std::string QoPictureFolder()
{
    std::string folder = std::string(QO_BINARY_DIR) + "/pictures";
    if (!wxDirExists(folder))
        wxMkdir(folder);
    return folder;
}

// The pointer to a client point of the window, waiting until the X server has it there.
inline void QoMovePointerTo(wxUIActionSimulator& input, CWnd& window, CPoint client)
{
    CPoint p = client;
    window.ClientToScreen(&p);
    input.MouseMove(p.x, p.y);
    QoPumpUntil(
        [&]
        {
            POINT now{};
            GetCursorPos(&now);
            return now.x == p.x && now.y == p.y;
        });
}
