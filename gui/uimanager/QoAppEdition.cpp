/*
 * Hands the edition's modifications to the application's UI manager and holds the program's single
 * edition object.
 */
#include "gui/uimanager/QoAppEdition.h"

#include "gui/uimanager/QoUIManagerBCG.h"
#include "gui/uimanager/QoUIRegistry.h"
#include "gui/uimanager/QoUIWorkspace.h"

namespace
{
OntoforgeEdition theEdition;
} // namespace

bool QoUINoCaseLess::operator()(const QoString& a, const QoString& b) const
{
    // A strict less-than that ignores case, so "Main" and "MAIN" are one key in the sets.
    return QoUICompareNoCase(a.c_str(), b.c_str()) < 0;
}

void QoAppEdition::Reset(int32_t unused)
{
    (void)unused;
    modifications.Clear();
    hiddenToolBars.clear();
    otherNames.clear();
    names.clear();
}

int32_t QoAppEdition::ApplyToUI(bool firstStart)
{
    auto* workspace = dynamic_cast<QoUIWorkspace*>(AfxGetApp());
    QoUIManagerBCG* manager = workspace != nullptr ? workspace->GetUIManager() : nullptr;
    // An application without a manager gives 0, the same as a failed merge.
    lastResult =
        manager != nullptr && manager->MergeModificationsIntoSets({}, modifications, true, firstStart, true)
            ? 1
            : 0;
    return lastResult;
}

OntoforgeEdition& OntoforgeEdition::Instance()
{
    return theEdition;
}
