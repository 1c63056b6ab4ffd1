#pragma once

// The "Base URI" dialog: shows the base URI of the document's RDF model and changes it as one undo
// step of the view. A text that is not an absolute URI is refused with a message and the dialog
// stays open; an unchanged text closes it without a step.

#include "Libs/qocore/QoString.h"
#include "platform/mfc/Dialog.h"

class QoRDFDocumentContext;
class QoUndoProvider;

class QoRDFView_BaseURIDlg : public CDialog
{
public:
    static constexpr int kDialogId = 15523;
    static constexpr int kTextId = 15581;

    // The view's document context (none: the text starts empty and OK changes nothing) and the
    // provider of the view's undo steps; nothing is owned.
    QoRDFView_BaseURIDlg(QoRDFDocumentContext* context, QoUndoProvider* undo, CWnd* parent);

    const QoString& GetText() const { return text; }
    void SetText(const QoString& value) { text = value; }
    // Applies the text as OK does; false, with the message shown, when the text was refused.
    bool Apply();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    // Shows a refusal; a box by default.
    virtual void ShowMessage(const QoString& message);

private:
    QoRDFDocumentContext* context;
    QoUndoProvider* undo;
    QoString text;
};
