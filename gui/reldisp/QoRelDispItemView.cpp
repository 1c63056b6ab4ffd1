#include "gui/reldisp/QoRelDispItemView.h"

#include "gui/reldisp/QoRelDispItemDataSource.h"

void QoRelDispItemViewBase_NoCellId::ResetDrawCache()
{
    // The process-wide draw-state cache comes with the in-item elements; nothing is cached yet.
}

void QoRelDispItemViewBase_NoCellId::SetEditing(bool on, QoRelDispItem item)
{
    editingFlag = on ? 1 : 0;
    editingItem = item;
    if (dataSource != nullptr)
        dataSource->SetEditing(on);
}
