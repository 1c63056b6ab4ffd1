#pragma once

// File > Encoding: the dialog that chooses a document's encoding and byte order, and the undo part
// that puts a document's previous encoding back.

#include <vector>

#include "Libs/qocore/QoString.h"
#include "platform/mfc/Dialog.h"
#include "rdf/model/QoRDFUndo.h"

class QoRDFView;

class OntoforgeEncodingDlg : public CDialog
{
public:
    // listMode: 1 the encodings of XML files, 3 also the code pages (the filter masks of the options'
    // encoding lists).
    OntoforgeEncodingDlg(const QoString& name, int byteOrder, int listMode, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    CComboBox* Combo() const { return dynamic_cast<CComboBox*>(GetDlgItem(286)); }

    QoString encodingName;
    int byteOrder;
    int listMode;
    std::vector<QoString> names;

protected:
    DECLARE_MESSAGE_MAP()
    void OnSelChange();
};

// Gives the view's document the recorded encoding (context and file record) and the file record's
// synchronisation mark as it was before the change, and records the encoding and mark it replaces,
// so that the step can be redone after it was undone.
class QoRDFRepositoryChangeEncoding : public QoRDFUndoAction
{
public:
    QoRDFRepositoryChangeEncoding(QoRDFView* view, const QoString& name, int32_t syncMark)
        : view(view), name(name), syncMark(syncMark)
    {
    }
    void Perform(QoRDFUndoStep* step) override;

    QoRDFView* view;
    QoString name;
    int32_t syncMark;
};
