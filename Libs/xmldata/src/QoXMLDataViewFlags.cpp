/*
 * Reads and changes view flags, each a value bit with a subtree bit one position above it. A
 * subtree bit on an ancestor makes that ancestor's value hold for everything below it, and the
 * outermost such ancestor wins. Setting a flag below one first hands the inherited value down
 * along the path, so that the siblings keep theirs, and then writes the node's own two bits.
 */
#include "Libs/xmldata/src/QoXMLData.h"

#include <vector>

#include "Libs/xmldata/src/QoXMLDataGridTable.h"
#include "Libs/xmldata/src/QoXMLDataNodeLink.h"
#include "Libs/xmldata/src/QoXMLDataViewState.h"
#include "Libs/xmldata/src/QoXMLDataWriteOptions.h"

namespace
{
// A node without view state reads as all zero.
uint8_t ViewFlagsOf(const QoXMLData* node)
{
    const QoXMLDataNodeLink* link = node->GetLink();
    if (link == nullptr || QoXMLDataNodeLink::IsPrimary(link) || link->GetViewState() == nullptr)
        return 0;
    return link->GetViewState()->flags;
}
} // namespace

bool QoXMLData::GetViewFlag(bool* inherited, uint8_t mask) const
{
    const uint8_t subtreeBit = static_cast<uint8_t>(mask << 1);
    const QoXMLData* governor = nullptr;
    // The walk goes on to the root instead of stopping at the first match, so the outermost
    // governing ancestor is the one left in governor.
    for (const QoXMLData* up = parent; up != nullptr; up = up->parent)
    {
        if ((ViewFlagsOf(up) & subtreeBit) != 0)
            governor = up;
    }
    if (governor != nullptr)
    {
        if (inherited != nullptr)
            *inherited = true;
        return (ViewFlagsOf(governor) & mask) != 0;
    }
    const uint8_t own = ViewFlagsOf(this);
    if (inherited != nullptr)
        *inherited = (own & subtreeBit) != 0;
    return (own & mask) != 0;
}

void QoXMLData::SetViewFlag(bool value, bool subtree, uint8_t mask)
{
    bool inherited = false;
    const bool current = GetViewFlag(&inherited, mask);
    if (current == value && inherited == subtree)
        return;

    const uint8_t subtreeBit = static_cast<uint8_t>(mask << 1);
    // The ancestors from the parent up to the outermost one that governs the flag.
    std::vector<QoXMLData*> path;
    size_t governed = 0;
    for (QoXMLData* up = parent; up != nullptr; up = up->parent)
    {
        path.push_back(up);
        if ((ViewFlagsOf(up) & subtreeBit) != 0)
            governed = path.size();
    }
    if (governed != 0)
    {
        const bool governing = (ViewFlagsOf(path[governed - 1]) & mask) != 0;
        // Runs from the governing ancestor down to the parent. Each level gives its children the
        // value and the subtree bit and then gives up its own subtree bit. If the grandparent
        // governs, governed is 2 and levels 1 and 0 run: the parent receives the bit at level 1
        // and passes it on at level 0.
        for (size_t level = governed; level-- > 0;)
        {
            QoXMLData* node = path[level];
            for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
            {
                pos->node->SetViewFlagBits(mask, governing);
                pos->node->SetViewFlagBits(subtreeBit, true);
                if (QoXMLDataGridTable* table = pos->node->GetGridTable())
                {
                    for (QoXMLDataGridColumnRecord& column : table->columns)
                        column.flags = governing ? static_cast<uint8_t>(column.flags | mask)
                                                 : static_cast<uint8_t>(column.flags & ~mask);
                }
            }
            node->SetViewFlagBits(subtreeBit, false);
        }
    }
    SetViewFlagBits(mask, value);
    SetViewFlagBits(subtreeBit, subtree);
}

void QoXMLData::SetViewFlagBits(uint8_t bits, bool on)
{
    // With no flag set there is nothing to clear, so no view state is created for it.
    if (!on && ViewFlagsOf(this) == 0)
        return;
    QoXMLDataNodeLink* own = OwnLink();
    if (own->GetViewState() == nullptr)
        own->ViewState() = new QoXMLDataViewState();
    if (on)
        own->GetViewState()->flags |= bits;
    else
        own->GetViewState()->flags &= static_cast<uint8_t>(~bits);
}

bool QoXMLData::IsMarkedForOutput(const QoXMLDataWriteOptions& options) const
{
    // The option is tested as a byte.
    if (static_cast<uint8_t>(options.markedOnly) == 0)
        return true;
    return IsMarkedForOutput();
}
