/*
 * Moves the base URI between the edit control, the text member and the document context:
 * construction reads it from the context, OK pulls the control into text, and Apply compares it,
 * opens an undo step and hands it to the context.
 */
#include "rdf/views/QoRDFView_BaseURIDlg.h"

#include "platform/mfc/MessageBox.h"
#include "platform/mfc/WindowText.h"
#include "rdf/context/QoRDFDocumentContext.h"
#include "rdf/model/QoRDFUndo.h"
#include "resources/resource.h"
#include "settings/undo/QoUndoManager.h"

QoRDFView_BaseURIDlg::QoRDFView_BaseURIDlg(QoRDFDocumentContext* context, QoUndoProvider* undo, CWnd* parent)
    : CDialog(UINT(kDialogId), parent), context(context), undo(undo)
{
    if (context != nullptr && !context->GetMainBaseURI().IsNull())
        text = QoString(context->GetMainBaseURI().c_str());
}

void QoRDFView_BaseURIDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_TextQoString(dx, kTextId, text);
}

bool QoRDFView_BaseURIDlg::Apply()
{
    if (context == nullptr)
        return true;
    // A null symbol is compared as empty text, so an untouched empty dialog counts as unchanged.
    const QoSymbol& current = context->GetMainBaseURI();
    if (QoString(current.IsNull() ? u"" : current.c_str()) == text)
        return true;
    QoUndoStepBegin step(undo, 0);
    if (!step.IsOpen())
        return true;
    if (context->SetMainBaseURIFromText(QoSymbol(text.c_str()), static_cast<QoRDFUndoStep*>(step.GetStep())))
        return true;
    QoString message;
    message.LoadString(IDS_RDFVIEW_BASE_URI_INVALID);
    ShowMessage(message);
    return false;
}

void QoRDFView_BaseURIDlg::OnOK()
{
    // The control must be read before Apply, which looks at text alone; a false from either call
    // leaves the dialog open.
    if (!UpdateData(TRUE))
        return;
    if (!Apply())
        return;
    CDialog::OnOK();
}

void QoRDFView_BaseURIDlg::ShowMessage(const QoString& message)
{
    MessageBoxW(GetSafeHwnd(), message.c_str(), u"", MB_OK);
}
