#pragma once

// The grid of the RDF views' small namespace tables (namespace colours, namespace imports, URIref
// prefixes): a key column, a value column and a colour column with its change-colour cell, as the
// table needs them. Typed keys and values are checked when an edit ends: duplicates of another
// row's key, keys that must be NCNames and values that must be URIs are refused with a message.

#include <functional>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "gui/controls/QoGrid.h"
#include "gui/controls/QoGridImageView.h"
#include "gui/controls/QoGridTextView.h"

struct QoRDFView_URISettingsRow
{
    QoString key;
    QoString value;
    COLORREF colour = 0;
};
using QoRDFView_URISettingsRows = std::vector<QoRDFView_URISettingsRow>;

class QoRDFView_URISettingsGrid_GridCell;

class QoRDFView_URISettingsGrid_GridCellTextView : public QoGridTextView
{
public:
    explicit QoRDFView_URISettingsGrid_GridCellTextView(QoRDFView_URISettingsGrid_GridCell* cell)
        : model(cell)
    {
    }
    int GetSize(int index, bool vertical) override;
    COLORREF GetTextColor(QoGridCellPos cell) override;
    COLORREF GetBackColor(QoGridCellPos cell) override;
    COLORREF GetTextBackColor(QoGridCellPos cell) override { return GetBackColor(cell); }
    bool IsEditable(QoGridCellPos cell) override;
    bool ValidateEdit(QoGridCellPos cell, bool commit, bool force) override;
    void OnMouse(QoGridCellPos cell, CPoint offset, int action, int button, UINT keyFlags) override;
    QoRDFView_URISettingsGrid_GridCell* model;
};

class QoRDFView_URISettingsGrid_ImageView : public QoGridCellView
{
public:
    explicit QoRDFView_URISettingsGrid_ImageView(QoRDFView_URISettingsGrid_GridCell* cell) : model(cell) {}
    void DrawContent(CDC* dc, QoGridCellPos cell, const CRect& rect) override;
    void OnMouse(QoGridCellPos cell, CPoint offset, int action, int button, UINT keyFlags) override;
    int GetSize(int index, bool vertical) override;
    QoRDFView_URISettingsGrid_GridCell* model;
};

class QoRDFView_URISettingsGrid_GridCell : public QoGridCell
{
public:
    QoRDFView_URISettingsGrid_GridCell(QoRDFView_URISettingsRows* rows, bool keyColumn, bool valueColumn,
                                       bool colour, bool keyIsNCName, bool trimKey, bool valueIsURI,
                                       const char16_t* keyHeader, const char16_t* valueHeader,
                                       const char16_t* duplicateMessage, COLORREF selection1,
                                       COLORREF selection2);

    const void* GetData(QoGridCellPos cell, size_t& size) override;
    void SetData(QoGridCellPos cell, const void* data, size_t size) override;
    QoGridCellView* GetCellView(QoGridCellPos cell) override;

    // One header row, the configuration's columns, one row per row of the list; redrawn at once.
    void Refresh();
    int ColumnCount() const;
    // The message that refuses the text typed into the cell (empty: accepted). Only the duplicate
    // message is left out when silent.
    QoString CheckEdit(QoGridCellPos cell, const QoString& text, bool silent) const;
    // The width of a column: the key column as wide as its widest text plus 10 (at least 50), the
    // colour columns 40 and 16, the value column the rest of the grid.
    int ColumnWidth(int column);
    // The row's colour from the colour dialog.
    void ChangeColour(int row);

    // Where refusals are shown; a message box when not set.
    std::function<void(const QoString&)> showMessage;
    void Show(const QoString& message) const;

    QoRDFView_URISettingsRows* rows;
    int keyColumn = -1;
    int valueColumn = -1;
    int colourColumn = -1;
    int changeColourColumn = -1;
    bool keyIsNCName;
    bool trimKey;
    bool valueIsURI;
    QoString keyHeader;
    QoString valueHeader;
    QoString duplicateMessage;
    COLORREF selection1;
    COLORREF selection2;
    // Set while OK ends an edit: the duplicate message is not shown.
    bool silent = false;

    QoRDFView_URISettingsGrid_ImageView imageView;
    QoRDFView_URISettingsGrid_GridCellTextView textView;

private:
    QoString shown;
};

// Trailing blanks cut.
QoString QoTrimTrailingBlanks(const QoString& text);
