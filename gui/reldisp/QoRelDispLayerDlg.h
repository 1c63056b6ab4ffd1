#pragma once
// The dialog that asks which layer takes the items of a layer about to be deleted.

#include <vector>

#include "platform/mfc/Dialog.h"
#include "platform/mfc/DialogControls.h"

class QoRelDisp;
class QoRelDispLayer;

class QoRelDispDeleteLayerDlg : public CDialog
{
public:
    QoRelDispDeleteLayerDlg(QoRelDispLayer* layer, QoRelDispLayer* proposedTarget, QoRelDisp* window);
    // The layer chosen; none when none was or the window's layers are off.
    QoRelDispLayer* GetTargetLayer() const;

    static constexpr int kComboId = 1001;
    static constexpr int kTextId = 1002;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    QoRelDispLayer* layer;
    QoRelDispLayer* proposedTarget;
    QoRelDisp* window;
    CComboBox* combo = nullptr;
    int targetIndex = 0;
    // The window's layer index of each entry of the list.
    std::vector<int> entryLayers;
};
