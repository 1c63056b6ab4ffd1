/*
 * Offers the window's layers, except the one to be deleted, and turns the entry chosen back into a
 * layer. OnInitDialog fills the list and notes the layer index behind each entry, OnOK stores the
 * index of the selection, and GetTargetLayer looks it up in the window afterwards. The dialog owns
 * neither the layers nor the window.
 */
#include "gui/reldisp/QoRelDispLayerDlg.h"

#include <string>

#include "gui/reldisp/QoRelDisp.h"

QoRelDispDeleteLayerDlg::QoRelDispDeleteLayerDlg(QoRelDispLayer* layer, QoRelDispLayer* proposedTarget,
                                                 QoRelDisp* window)
    : CDialog(u"IDD_RELDISP_DELETE_LAYER", nullptr), layer(layer), proposedTarget(proposedTarget),
      window(window)
{
}

void QoRelDispDeleteLayerDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kComboId, combo);
}

BOOL QoRelDispDeleteLayerDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    entryLayers.clear();
    if (combo != nullptr && window != nullptr)
    {
        int selected = -1;
        for (int i = 0; i < int(window->GetLayerCount()); ++i)
        {
            QoRelDispLayer* other = window->LayerAt(i);
            if (other == nullptr || other == layer)
                continue;
            const int entry = combo->AddString(other->name.c_str());
            // Skipping the deleted layer makes entry and layer index differ: with layers 0, 1 and
            // 2 and layer 1 deleted, entries 0 and 1 stand for layers 0 and 2.
            entryLayers.push_back(i);
            if (other == proposedTarget)
                selected = entry;
        }
        combo->SetCurSel(selected >= 0 ? selected : 0);
    }
    // The text names the layer deleted.
    if (CWnd* text = GetDlgItem(kTextId))
    {
        std::u16string format = text->QoGetWindowText();
        if (const size_t at = format.find(u"%s"); at != std::u16string::npos && layer != nullptr)
            format.replace(at, 2, layer->name.c_str());
        text->SetWindowText(format.c_str());
    }
    return FALSE;
}

void QoRelDispDeleteLayerDlg::OnOK()
{
    const int entry = combo != nullptr ? combo->GetCurSel() : -1;
    // Without a valid selection the index is -1, for which LayerAt gives null.
    targetIndex = entry >= 0 && entry < int(entryLayers.size()) ? entryLayers[size_t(entry)] : -1;
    CDialog::OnOK();
}

QoRelDispLayer* QoRelDispDeleteLayerDlg::GetTargetLayer() const
{
    return window != nullptr ? window->LayerAt(targetIndex) : nullptr;
}
