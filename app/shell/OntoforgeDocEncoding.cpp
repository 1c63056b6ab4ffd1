// File > Encoding of the document: the dialog, and the encoding given to the declaration, the
// model and the file record in one undo step.

#include "Libs/qocore/QoEncodingNames.h"
#include "app/QoXMLDeclarationEncoding.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/OntoforgeEncodingDlg.h"
#include "app/shell/OntoforgeQoRDFView.h"
#include "app/shell/QoRDFView_NamespaceDlgs.h"
#include "rdf/views/QoRDFView_RelDisp.h"
#include "app/shell/QoXMLScintillaTextView.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "rdf/context/QoRDFDocumentContext.h"

void OntoforgeDoc::OnUpdatePrefixes(CCmdUI* ui)
{
    ui->Enable(IsModelViewShown() && modelView->GetDocumentContext() != nullptr);
}

void OntoforgeDoc::OnPrefixes()
{
    if (!IsModelViewShown() || modelView->GetDocumentContext() == nullptr)
        return;
    modelView->EndEditing(true);
    QoRDFView_AbbreviationDlg dialog(modelView->GetDocumentContext()->GetRepository(), modelView, 0xFFDCDC,
                                     0xDCDCDC);
    dialog.DoModal();
    if (QoRDFView_RelDisp* diagram = modelView->GetDetailsDiagram())
    {
        diagram->RefreshRoot();
        if (diagram->GetSafeHwnd() != nullptr)
            diagram->Invalidate(TRUE);
    }
    modelView->RefreshGrids();
}

QoString OntoforgeDoc::GetCurrentEncodingName() const
{
    if (IsModelViewShown() && modelView->GetDocumentContext() != nullptr)
        return QoString(modelView->GetDocumentContext()->GetEncoding().c_str());
    return GetDocumentEncodingName(false);
}

int OntoforgeDoc::GetByteOrder() const
{
    return fileRecord != nullptr && fileRecord->GetByteOrderFlags() == 2 ? 2 : 1;
}

void OntoforgeDoc::OnUpdateEncoding(CCmdUI* ui)
{
    ui->Enable(!IsNTriples() && fileRecord != nullptr);
}

void OntoforgeDoc::OnEncoding()
{
    if (IsNTriples() || fileRecord == nullptr)
        return;
    if (IsModelViewShown())
        modelView->EndEditing(true);
    const QoString current = GetCurrentEncodingName();
    // Mode 3 (the code pages too) for a file type whose declaration is not XML's.
    OntoforgeEncodingDlg dialog(current, GetByteOrder(), 1);
    if (dialog.DoModal() != IDOK)
        return;
    ChangeEncoding(dialog.encodingName, dialog.byteOrder);
}

void OntoforgeDoc::ChangeEncoding(const QoString& name, int byteOrder)
{
    if (fileRecord == nullptr || IsNTriples())
        return;
    if (GetByteOrder() != byteOrder)
    {
        fileRecord->SetByteOrderFlags(byteOrder == 2 ? 2 : 1);
        // A new byte order alone is a change the next save must write.
        SetModifiedFlag(TRUE);
    }
    if (name.View() == GetCurrentEncodingName().View())
        return;
    if (modelView == nullptr)
    {
        ApplyEncoding(name, nullptr);
        SetModifiedFlag(TRUE);
        return;
    }
    QoRDFUndoStepBegin begin(modelView);
    ApplyEncoding(name, begin.GetStep());
}

void OntoforgeDoc::ApplyEncoding(const QoString& name, QoRDFUndoStep* step, QoRDFView* view,
                                 const int32_t* syncMark)
{
    if (view == nullptr)
        view = modelView;
    if (!IsNTriples() && !IsModelViewShown() && textView != nullptr)
    {
        QoString text = textView->GetText();
        QoXMLDeclarationEdit edit = SetXMLDeclarationEncoding(text, name);
        if (edit.end > edit.start || !edit.replacement.IsEmpty())
            textView->ReplaceRange(edit.start, edit.end, edit.replacement, true);
    }
    // Undo gives back the name as the model had it (its declaration's spelling), else the record's.
    QoString previous;
    if (view != nullptr && view->GetDocumentContext() != nullptr)
        previous = QoString(view->GetDocumentContext()->GetEncoding().c_str());
    else if (fileRecord != nullptr && fileRecord->GetEncodingId() != 0)
        if (const char16_t* known = GetEncodingName(fileRecord->GetEncodingId()))
            previous = QoString(known);
    if (view != nullptr && view->GetDocumentContext() != nullptr)
        view->GetDocumentContext()->SetEncoding(QoSymbol(name.c_str()));
    if (fileRecord != nullptr)
        fileRecord->SetEncodingId(GetEncodingIdFromName(name.c_str()));
    // The file record's synchronisation mark: the undo depth at which its encoding was last set. A
    // change records the mark it replaces and then takes the depth the new step gives; undo and redo
    // give back the mark they recorded.
    if (fileRecord != nullptr)
    {
        const int32_t mark = fileRecord->GetFlagB();
        if (step != nullptr)
            QoRDFUndoStep::AddAction(new QoRDFRepositoryChangeEncoding(view, previous, mark), step);
        if (syncMark != nullptr)
            fileRecord->SetFlagB(*syncMark);
        else if (step != nullptr)
            fileRecord->SetFlagB(undoManager.GetUndoDepth());
    }
    else if (step != nullptr)
        QoRDFUndoStep::AddAction(new QoRDFRepositoryChangeEncoding(view, previous, 0), step);
    MarkOtherViewStale();
}
