/*
 * Runs modal dialogs that edit a list of rows in a grid: namespace colours, namespace imports and
 * the URIref prefixes of a document. The shared base copies the live table into rows when the
 * dialog opens; Add, Delete and cell edits change these rows alone, so Cancel leaves the live
 * table as it was. OnOK first ends a pending edit and then writes back: colours and imports
 * replace the whole settings list, while prefixes are compared with the document's table and
 * changed within an undo step. The free functions at the end open the first two dialogs and make
 * open documents reload their imports.
 */
#include "app/shell/QoRDFView_NamespaceDlgs.h"

#include <cstdlib>
#include <set>
#include <vector>

#include "app/shell/OntoforgeApp.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/OntoforgeQoRDFView.h"
#include "app/shell/QoApplication.h"
#include "app/shell/QoRDFView_SettingsDetails.h"
#include "gui/controls/QoDialogLayoutTables.h"
#include "platform/mfc/MessageBox.h"
#include "rdf/context/QoRDFDocumentContext.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/readers/QoRDFImports.h"

// Two pairs of button ids lead to the same two handlers, so a template may use either pair.
BEGIN_MESSAGE_MAP(QoRDFView_NamespaceTableDlg, CDialog)
ON_BN_CLICKED(15582, OnAdd)
ON_BN_CLICKED(15583, OnDelete)
ON_BN_CLICKED(15527, OnAdd)
ON_BN_CLICKED(15560, OnDelete)
END_MESSAGE_MAP()

QoRDFView_NamespaceTableDlg::QoRDFView_NamespaceTableDlg(
    UINT templateId, QoDialogLayout* layout, bool keyColumn, bool colour, const char16_t* keyHeader,
    const char16_t* valueHeader, const char16_t* duplicateMessage, COLORREF selection1, COLORREF selection2,
    CWnd* parent, bool keyIsNCName, bool trimKey, bool valueIsURI)
    : QoResizableDialog<CDialog>(templateId, layout, parent),
      cells(&rows, keyColumn, true, colour, keyIsNCName, trimKey, valueIsURI, keyHeader, valueHeader,
            duplicateMessage, selection1, selection2)
{
    // Messages from the cells go through Ask, so they also reach the ask function when one is set.
    // The lambda holds this and must not outlive the dialog.
    cells.showMessage = [this](const QoString& message) { Ask(message, MB_OK); };
}

// Tries three ways in turn: the ask function, the application object, and a plain message box
// owned by this dialog when there is no application. The colours dialog compares the result with
// IDOK, so a function put in ask has to return a button id.
int QoRDFView_NamespaceTableDlg::Ask(const QoString& text, UINT type)
{
    if (ask)
        return ask(text, type);
    if (QoApplication* application = QoApplication::Instance())
        return application->MessageBox(text, type, 0, nullptr);
    return MessageBoxW(GetSafeHwnd(), text.c_str(), u"Ontoforge", type);
}

// FillRows is pure virtual in this class, so the rows are filled here and not in the constructor,
// where the derived part does not exist yet.
BOOL QoRDFView_NamespaceTableDlg::OnInitDialog()
{
    QoResizableDialog<CDialog>::OnInitDialog();
    if (CWnd* holder = GetDlgItem(15559))
    {
        // GetWindowRect gives screen coordinates, but a child window is placed in its parent's
        // client coordinates, hence the conversion before Create.
        CRect rect;
        holder->GetWindowRect(&rect);
        ScreenToClient(&rect);
        grid.Create(this, rect, false, true, 0xFFFF, true);
        // The layout still refers to the placeholder; from here on it has to place the grid
        // instead.
        if (m_pLayout != nullptr)
            m_pLayout->ReplaceControl(15559, grid.GetSafeHwnd());
        grid.SetCellProvider(&cells);
        grid.SetDoubleBuffer(true);
    }
    FillRows();
    cells.Refresh();
    UpdateDelete();
    return TRUE;
}

void QoRDFView_NamespaceTableDlg::UpdateDelete()
{
    // GetDlgItem returns null for an id the template lacks, so only the button that is there gets
    // changed.
    for (int id : {15583, 15560})
        if (CWnd* button = GetDlgItem(id))
            button->EnableWindow(!rows.empty());
}

void QoRDFView_NamespaceTableDlg::OnAdd()
{
    // A pending edit is committed first. If the grid refuses the value, no row is added and the
    // user stays in the cell.
    if (grid.IsEditing() && !grid.EndEdit(true, false))
        return;
    rows.push_back(NewRow());
    cells.Refresh();
    UpdateDelete();
    // The new row is the last one: with two rows before, it gets index 2. Refresh has to come
    // first so that the grid knows the row before it is selected and edited.
    QoGridCellPos cell{NewRowColumn(), int(rows.size()) - 1};
    grid.SelectOnly(cell, true);
    grid.Invalidate();
    grid.BeginEdit(cell);
}

void QoRDFView_NamespaceTableDlg::OnDelete()
{
    // The edit is dropped, not committed, since a value that would be refused must not stop the
    // deletion.
    if (grid.IsEditing())
        grid.EndEdit(false, true);
    int row = grid.GetCurrentCell().row;
    if (row >= 0 && size_t(row) < rows.size())
    {
        rows.erase(rows.begin() + row);
        cells.Refresh();
        // The selection stays at the same index, or moves to the new last row. Deleting row 2 of
        // three leaves two rows, and min(2, 1) selects row 1. A column of -1 becomes 0.
        if (!rows.empty())
            grid.SelectOnly(
                QoGridCellPos{std::max(0, grid.GetCurrentCell().column), std::min(row, int(rows.size()) - 1)},
                true);
    }
    cells.Refresh();
    UpdateDelete();
}

// --- namespace colours ---

QoRDFView_NamespaceColorsDlg::QoRDFView_NamespaceColorsDlg(COLORREF selection1, COLORREF selection2,
                                                           CWnd* parent)
    : QoRDFView_NamespaceTableDlg(15574, &QoNamespaceColorsDlgLayout(), false, true, nullptr, u"URI", nullptr,
                                  selection1, selection2, parent)
{
}

void QoRDFView_NamespaceColorsDlg::FillRows()
{
    rows.clear();
    for (const auto& [space, colour] : QoRDFView_SettingsDetails::Instance().namespaceColors)
        rows.push_back(QoRDFView_URISettingsRow{QoString(), space, colour});
}

QoRDFView_URISettingsRow QoRDFView_NamespaceColorsDlg::NewRow() const
{
    // The URI is the same for each new row, so two untouched new rows are duplicates, which OnOK
    // asks about.
    return QoRDFView_URISettingsRow{QoString(), QoString(u"urn:newURI"), 0xD0D0D0};
}

void QoRDFView_NamespaceColorsDlg::OnOK()
{
    // The result of EndEdit is ignored here, so OK goes on in any case; duplicates are handled by
    // the question below.
    if (grid.IsEditing())
    {
        cells.silent = true;
        grid.EndEdit(true, true);
        cells.silent = false;
    }
    // seen finds repeated URIs and asked limits the question to one per URI. If a URI occurs three
    // times, its second row raises the question and its third finds it in asked already.
    std::set<std::u16string> seen;
    std::set<std::u16string> asked;
    for (const QoRDFView_URISettingsRow& row : rows)
    {
        std::u16string space(row.value.View());
        if (!seen.insert(space).second && asked.insert(space).second)
        {
            QoString question;
            question.Format(
                u"The URI \"%s\" has multiple entries. Use last entry for this URI and delete the others?",
                row.value.c_str());
            // Any answer but OK returns to the open dialog. The live table is still whole, because
            // it is cleared only after this loop.
            if (Ask(question, MB_OKCANCEL) != IDOK)
                return;
        }
    }
    auto& colours = QoRDFView_SettingsDetails::Instance().namespaceColors;
    colours.clear();
    // Assigning in row order makes the last row of a repeated URI win, as the question promised.
    for (const QoRDFView_URISettingsRow& row : rows)
        colours[row.value] = row.colour;
    EndDialog(IDOK);
}

// --- namespace imports ---

QoRDFView_NamespaceImportsDlg::QoRDFView_NamespaceImportsDlg(COLORREF selection1, COLORREF selection2,
                                                             CWnd* parent)
    : QoRDFView_NamespaceTableDlg(15573, &QoNamespaceImportsDlgLayout(), true, false, u"Namespace",
                                  u"Import File", u"It is only allowed to define a Namespace once!",
                                  selection1, selection2, parent)
{
}

QoString QoRDFView_NamespaceImportsDlg::DefaultImportFile()
{
    // Without HOME, or with an empty one, the path starts with "." and is relative to the current
    // directory.
    const char* home = std::getenv("HOME");
    std::string path = std::string(home != nullptr && *home != 0 ? home : ".") + "/filetoimport.rdfs";
    return QoString::FromUTF8(path);
}

void QoRDFView_NamespaceImportsDlg::FillRows()
{
    rows.clear();
    for (const QoRDFView_SettingsNSImportsEntry& entry : QoRDFView_SettingsNSImports::Instance().entries)
        rows.push_back(QoRDFView_URISettingsRow{entry.namespaceText, entry.importText, 0});
}

QoRDFView_URISettingsRow QoRDFView_NamespaceImportsDlg::NewRow() const
{
    // Takes the lowest number whose namespace is not in the rows: with 0 and 2 in use, the new row
    // gets 1. The loop ends because the rows are finite.
    for (int n = 0;; ++n)
    {
        QoString key;
        key.Format(u"http://example.org/namespace%d#", n);
        bool taken = false;
        for (const QoRDFView_URISettingsRow& row : rows)
            taken = taken || row.key.View() == key.View();
        if (!taken)
            return QoRDFView_URISettingsRow{key, DefaultImportFile(), 0};
    }
}

void QoRDFView_NamespaceImportsDlg::OnOK()
{
    // A pending edit is checked like any other: a duplicate namespace is refused with its message
    // and the dialog stays open, so that nothing typed is dropped without a word.
    if (grid.IsEditing() && !grid.EndEdit(true, false))
        return;
    auto& entries = QoRDFView_SettingsNSImports::Instance().entries;
    entries.clear();
    for (const QoRDFView_URISettingsRow& row : rows)
        entries.emplace_back(row.key, row.value);
    EndDialog(IDOK);
}

// --- URIref prefixes ---

QoRDFView_AbbreviationDlg::QoRDFView_AbbreviationDlg(QoRDFRepository* table, QoRDFView* view,
                                                     COLORREF selection1, COLORREF selection2, CWnd* parent)
    : QoRDFView_NamespaceTableDlg(15553, &QoAbbreviationDlgLayout(), true, false, u"Prefix", u"URI",
                                  u"It is only allowed to define a Prefix once!", selection1, selection2,
                                  parent, true, false, true),
      table(table), view(view)
{
}

void QoRDFView_AbbreviationDlg::FillRows()
{
    rows.clear();
    // Without a table the grid starts empty, and OnOK then closes without writing anything.
    if (table == nullptr)
        return;
    for (const QoRDFPrefixEntry& entry : table->GetPrefixes())
        rows.push_back(QoRDFView_URISettingsRow{QoString(entry.prefix.c_str()),
                                                QoString(entry.namespaceURI.c_str()), 0});
}

QoRDFView_URISettingsRow QoRDFView_AbbreviationDlg::NewRow() const
{
    for (int n = 0;; ++n)
    {
        QoString key;
        key.Format(u"Prefix%d", n);
        bool taken = false;
        for (const QoRDFView_URISettingsRow& row : rows)
            taken = taken || row.key.View() == key.View();
        if (!taken)
            return QoRDFView_URISettingsRow{key, QoString(u"urn:newURI"), 0};
    }
}

void QoRDFView_AbbreviationDlg::OnOK()
{
    if (grid.IsEditing() && !grid.EndEdit(true, false))
        return;
    if (table == nullptr || view == nullptr)
    {
        EndDialog(IDOK);
        return;
    }
    // This must be a copy, because the loops below delete and add prefixes in the table while they
    // walk the old entries.
    const QoRDFAbbreviator::PrefixSet copy = table->GetPrefixes();
    // Rows are compared with the table position by position. Equal sizes are checked first, which
    // also keeps rows[index] in range. A prefix deleted and typed in again at the end counts as a
    // difference here, but the loops below then find nothing to change for it.
    bool differ = copy.size() != rows.size();
    size_t index = 0;
    for (auto entry = copy.begin(); !differ && entry != copy.end(); ++entry, ++index)
        differ = rows[index].key.View() != std::u16string_view(entry->prefix.c_str()) ||
                 rows[index].value.View() != std::u16string_view(entry->namespaceURI.c_str());
    if (differ)
    {
        // The step is opened only when something differs, so that an unchanged OK leaves no undo
        // step behind. Without a step the table is not touched.
        QoRDFUndoStepBegin begin(view);
        if (QoRDFUndoStep* step = begin.GetStep())
        {
            auto firstRow = [this](const QoSymbol& prefix) -> const QoRDFView_URISettingsRow*
            {
                for (const QoRDFView_URISettingsRow& row : rows)
                    if (row.key.View() == std::u16string_view(prefix.c_str()))
                        return &row;
                return nullptr;
            };
            // Old entries first: a prefix missing from the rows is deleted, and one with another
            // URI is deleted and added again. If the table has a=x and b=y and the rows have a=z
            // and c=y, this loop replaces a and deletes b, and the next one adds c. Renaming a
            // prefix is therefore a deletion and an addition.
            for (const QoRDFPrefixEntry& entry : copy)
            {
                const QoRDFView_URISettingsRow* row = firstRow(entry.prefix);
                if (row == nullptr)
                    table->DeletePrefix(entry.prefix, step);
                else if (row->value.View() != std::u16string_view(entry.namespaceURI.c_str()))
                {
                    table->DeletePrefix(entry.prefix, step);
                    table->AddPrefix(QoRDFPrefixEntry(entry.prefix, QoSymbol(row->value.c_str())), step);
                }
            }
            std::set<std::u16string> added;
            std::vector<QoSymbol> addedPrefixes;
            for (const QoRDFView_URISettingsRow& row : rows)
            {
                // The probe has an empty namespace, so this lookup relies on the set comparing
                // entries by prefix alone. The added set keeps a new prefix from being added
                // twice; its first row counts, as with firstRow.
                QoRDFPrefixEntry probe(QoSymbol(row.key.c_str()), QoSymbol());
                if (copy.find(probe) == copy.end() && added.insert(std::u16string(row.key.View())).second)
                {
                    table->AddPrefix(QoRDFPrefixEntry(QoSymbol(row.key.c_str()), QoSymbol(row.value.c_str())),
                                     step);
                    addedPrefixes.emplace_back(row.key.c_str());
                }
            }
            // Resources named with a new prefix as their URI scheme (urn:x once urn is declared)
            // take the name the table now expands them to, in the same step.
            if (QoRDFDocumentContext* context = view->GetDocumentContext())
            {
                const std::vector<QoSymbol> schemes = context->FindPrefixedNameSchemes(addedPrefixes);
                if (!schemes.empty())
                    context->ExpandPrefixedNameResources(schemes, step);
            }
        }
    }
    EndDialog(IDOK);
}

void QoRunNamespaceColors()
{
    // A COLORREF holds blue in its high byte and red in its low one, so 0xFFDCDC is a light blue
    // and 0xDCDCDC a light grey. The result of DoModal is not needed, since OnOK has already
    // updated the settings.
    QoRDFView_NamespaceColorsDlg dialog(0xFFDCDC, 0xDCDCDC);
    dialog.DoModal();
}

void QoRunNamespaceImports()
{
    QoRDFView_NamespaceImportsDlg dialog(0xFFDCDC, 0xDCDCDC);
    // After Cancel the import list is unchanged, and no document needs to load its imports again.
    if (dialog.DoModal() != IDOK)
        return;
    auto* app = dynamic_cast<OntoforgeApp*>(AfxGetApp());
    if (app != nullptr && app->GetDocTemplate() != nullptr)
        QoReloadRDFDocumentImports(*app->GetDocTemplate());
}

void QoReloadRDFDocumentImports(const CDocTemplate& documents)
{
    // Documents of another type and those without a model view are passed over.
    for (CDocument* document : documents.QoGetDocuments())
        if (auto* doc = dynamic_cast<OntoforgeDoc*>(document))
            if (OntoforgeQoRDFView* view = doc->GetModelView();
                view != nullptr && view->GetLanguageLevel() <= 1)
                view->ReloadAllImports();
}
