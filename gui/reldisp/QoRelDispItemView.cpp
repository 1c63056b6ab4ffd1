#include "gui/reldisp/QoRelDispItemView.h"

#include "gui/reldisp/QoRelDispGdiObjects.h"
#include "gui/reldisp/QoRelDispItemDataSource.h"

void QoRelDispItemViewBase_NoCellId::ResetDrawCache()
{
    ::ResetDrawCache();
}

void QoRelDispItemViewBase_NoCellId::SetEditing(bool on, QoRelDispItem item)
{
    editingFlag = on ? 1 : 0;
    editingItem = item;
    if (dataSource != nullptr)
        dataSource->SetEditing(on);
}
