#pragma once

// The namespace colour assignments and the namespace imports: a grid of rows beside OK, Cancel,
// Add and Delete; the rows replace the live table on OK.

#include <functional>

#include "app/dialogs/QoResizableDialog.h"
#include "app/shell/QoRDFView_URISettingsGrid.h"
#include "gui/controls/QoGrid.h"

// What the namespace dialogs share: the grid in place of 15559, Add, Delete and the end of an edit.
class QoRDFView_NamespaceTableDlg : public QoResizableDialog<CDialog>
{
public:
    QoRDFView_NamespaceTableDlg(UINT templateId, QoDialogLayout* layout, bool keyColumn, bool colour,
                                const char16_t* keyHeader, const char16_t* valueHeader,
                                const char16_t* duplicateMessage, COLORREF selection1, COLORREF selection2,
                                CWnd* parent, bool keyIsNCName = false, bool trimKey = true,
                                bool valueIsURI = false);
    BOOL OnInitDialog() override;

    void OnAdd();
    void OnDelete();
    void UpdateDelete();
    // The question (OK and Cancel) and the messages; a test may stand in for the boxes.
    std::function<int(const QoString&, UINT)> ask;
    int Ask(const QoString& text, UINT type);

    QoRDFView_URISettingsRows rows;
    QoGrid grid;
    QoRDFView_URISettingsGrid_GridCell cells;

protected:
    DECLARE_MESSAGE_MAP()
    // The rows from the live table.
    virtual void FillRows() = 0;
    // The row that Add appends.
    virtual QoRDFView_URISettingsRow NewRow() const = 0;
    // The column whose editing Add starts.
    virtual int NewRowColumn() const = 0;
};

class QoRDFView_NamespaceColorsDlg : public QoRDFView_NamespaceTableDlg
{
public:
    QoRDFView_NamespaceColorsDlg(COLORREF selection1, COLORREF selection2, CWnd* parent = nullptr);
    void OnOK() override;

protected:
    void FillRows() override;
    QoRDFView_URISettingsRow NewRow() const override;
    int NewRowColumn() const override { return cells.valueColumn; }
};

class QoRDFView_NamespaceImportsDlg : public QoRDFView_NamespaceTableDlg
{
public:
    QoRDFView_NamespaceImportsDlg(COLORREF selection1, COLORREF selection2, CWnd* parent = nullptr);
    void OnOK() override;
    // The file a new row names: a file in the user's home folder.
    static QoString DefaultImportFile();

protected:
    void FillRows() override;
    QoRDFView_URISettingsRow NewRow() const override;
    int NewRowColumn() const override { return cells.keyColumn; }
};

class QoRDFRepository;
class QoRDFView;

// The document's URIref prefixes: on OK the differences become changes of the prefix table in one
// undo step of the view.
class QoRDFView_AbbreviationDlg : public QoRDFView_NamespaceTableDlg
{
public:
    QoRDFView_AbbreviationDlg(QoRDFRepository* table, QoRDFView* view, COLORREF selection1,
                              COLORREF selection2, CWnd* parent = nullptr);
    void OnOK() override;

protected:
    void FillRows() override;
    QoRDFView_URISettingsRow NewRow() const override;
    int NewRowColumn() const override { return cells.keyColumn; }

private:
    QoRDFRepository* table;
    QoRDFView* view;
};

class CDocTemplate;

// Tools > "Namespace color assignments..." and "Namespace Imports for RDF...", run modally; the
// imports dialog's OK has the open RDF and RDFS documents read their imports again.
void QoRunNamespaceColors();
void QoRunNamespaceImports();
// Every document of the template shown at the RDF or RDFS level reads its imports again, so that a
// changed namespace-imports list takes effect (documents at the OWL levels import by owl:imports alone).
void QoReloadRDFDocumentImports(const CDocTemplate& documents);
