#include "Libs/xmldata/src/QoXMLDataLocation.h"

#include "Libs/qocore/QoStringPool.h"
#include "Libs/xmldata/src/QoXMLData.h"

// Building the steps of a node from the tree.

namespace
{
struct StepShape
{
    int32_t kind; // 0: the node has no step
    bool keepsName;
    bool counted; // false: the index is always 0
};

StepShape ShapeOf(const QoXMLData* node, bool addressesValue)
{
    const QoXMLData* parent = node->GetParent();
    switch (node->GetKind())
    {
    case QoXMLDataKind::XMLDecl:
        return {QoXMLDataLocationStep::KindXMLDecl, false, false};
    case QoXMLDataKind::Element:
        return {QoXMLDataLocationStep::KindElement, true, true};
    case QoXMLDataKind::Attribute:
        return {addressesValue ? QoXMLDataLocationStep::KindAttributeValue
                               : QoXMLDataLocationStep::KindAttributeName,
                true, true};
    case QoXMLDataKind::Text:
        return {QoXMLDataLocationStep::KindText, false, true};
    case QoXMLDataKind::CData:
        return {QoXMLDataLocationStep::KindCData, false, true};
    case QoXMLDataKind::Comment:
        return {QoXMLDataLocationStep::KindComment, false, true};
    case QoXMLDataKind::PI:
        return {QoXMLDataLocationStep::KindPI, false, true};
    case QoXMLDataKind::Doctype:
        return {QoXMLDataLocationStep::KindDoctype, true, false};
    case QoXMLDataKind::DefElement:
        // Content particles are located by their declaration.
        if (parent != nullptr && parent->GetKind() == QoXMLDataKind::DefElement)
            return {0, false, false};
        return {QoXMLDataLocationStep::KindDefElement, true, true};
    case QoXMLDataKind::DefAttlist:
        // Pieces of an attribute definition are located by the definition.
        if (parent != nullptr && parent->GetKind() == QoXMLDataKind::DefAttlist)
            return {0, false, false};
        return {QoXMLDataLocationStep::KindDefAttlist, false, true};
    case QoXMLDataKind::DefEntity:
        return {QoXMLDataLocationStep::KindDefEntity, true, true};
    case QoXMLDataKind::DefNotation:
        return {QoXMLDataLocationStep::KindDefNotation, true, true};
    default:
        return {0, false, false};
    }
}

bool IsDocumentKind(int32_t kind)
{
    return kind == QoXMLDataKind::XMLDocument || kind == QoXMLDataKind::DTDDocument;
}

// Equal texts, null reading as empty. Siblings often share one pooled name, and the others mostly
// differ early: no length is measured.
bool SameName(const char16_t* a, const char16_t* b)
{
    if (a == b)
        return true;
    if (a == nullptr)
        a = u"";
    if (b == nullptr)
        b = u"";
    while (*a != 0 && *a == *b)
    {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Earlier siblings of the node's kind with the node's name; nodes without a name always count. 0 when
// the node is not among its parent's children.
int32_t IndexAmongNamesakes(const QoXMLData* node, bool keepsName)
{
    const QoXMLData* parent = node->GetParent();
    if (parent == nullptr)
        return 0;
    const char16_t* name = keepsName ? node->GetName() : nullptr;
    int32_t index = 0;
    for (QoXMLDataKindIterator it = parent->BeginChildrenOfKind(node->GetKind()); !it.IsEnd(); it.Next())
    {
        const QoXMLData* sibling = it.Node();
        if (sibling == node)
            return index;
        const char16_t* siblingName = keepsName ? sibling->GetName() : nullptr;
        if (siblingName == nullptr || SameName(siblingName, name))
            ++index;
    }
    return 0;
}
} // namespace

// ---- the step cache ----

size_t QoXMLDataLocationStepCache::Start(const QoXMLData* node) const
{
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(node) * 0x9E3779B97F4A7C15ull) >> 32) &
           (slots.size() - 1);
}

const QoXMLDataLocationStep* QoXMLDataLocationStepCache::Find(const QoXMLData* node) const
{
    if (slots.empty())
        return nullptr;
    for (size_t i = Start(node);; i = (i + 1) & (slots.size() - 1))
    {
        const Slot& slot = slots[i];
        if (slot.node == node)
            return &slot.step;
        if (slot.node == nullptr)
            return nullptr;
    }
}

void QoXMLDataLocationStepCache::Add(const QoXMLData* node, const QoXMLDataLocationStep& step)
{
    if (node == nullptr)
        return;
    if (2 * (count + 1) > slots.size())
    {
        qovector<Slot> old(slots.empty() ? 16 : slots.size() * 2);
        old.swap(slots);
        count = 0;
        for (const Slot& slot : old)
            if (slot.node != nullptr)
                Add(slot.node, slot.step);
    }
    for (size_t i = Start(node);; i = (i + 1) & (slots.size() - 1))
    {
        Slot& slot = slots[i];
        if (slot.node == node)
        {
            slot.step = step;
            return;
        }
        if (slot.node == nullptr)
        {
            slot = {node, step};
            ++count;
            return;
        }
    }
}

void QoXMLDataLocationStepCache::Clear()
{
    // A table grown far past the usual report is given back rather than kept.
    if (slots.size() > 1024)
        qovector<Slot>().swap(slots);
    else
        // The used slots only, until all of them are found.
        for (size_t i = 0, left = count; left != 0; ++i)
            if (slots[i].node != nullptr)
            {
                slots[i] = Slot();
                --left;
            }
    count = 0;
}

// ---- building ----

void QoXMLDataLocation::BuildSteps(QoStringPool& pool, const QoXMLData* node, const QoXMLData* root,
                                   bool addressesValue, bool withIndex, QoXMLDataLocationStepCache* cache)
{
    // The nodes that contribute, from node upwards. Walked without recursion: trees may be deep. The
    // usual few levels are kept on the stack, the rest of a deep path on the heap.
    constexpr size_t KeptLevels = 32;
    const QoXMLData* kept[KeptLevels];
    qovector<const QoXMLData*> deeper;
    size_t depth = 0;
    for (const QoXMLData* n = node; n != nullptr && !IsDocumentKind(n->GetKind());)
    {
        if (depth < KeptLevels)
            kept[depth] = n;
        else
            deeper.push_back(n);
        ++depth;
        const QoXMLData* parent = n->GetParent();
        if (parent == root)
            break;
        n = parent;
    }
    const auto level = [&](size_t i) { return i < KeptLevels ? kept[i] : deeper[i - KeptLevels]; };

    // Attribute-list declarations that the writers merge into one text have no source range of their
    // own; the range of the declaration that holds them locates them. The outermost one decides.
    for (size_t i = 0; i < depth; ++i)
    {
        const QoXMLData* n = level(i);
        const QoXMLData* parent = n->GetParent();
        if (n->GetKind() != QoXMLDataKind::DefAttlist || parent == nullptr ||
            parent->GetKind() == QoXMLDataKind::DefAttlist)
            continue;
        for (QoXMLDataChildPos pos = parent->BeginChildren(); !parent->IsEnd(pos); pos = pos->next)
        {
            const QoXMLData* sibling = pos->node;
            if (sibling->GetKind() == QoXMLDataKind::DefAttlist && sibling->GetSourceStart() != -1)
            {
                position = sibling->GetSourceStart();
                // An end too large to be kept is unknown: no length rather than a negative one.
                length = sibling->GetSourceEnd() >= sibling->GetSourceStart()
                             ? sibling->GetSourceEnd() - sibling->GetSourceStart()
                             : 0;
            }
            if (sibling == n)
                break;
        }
    }

    steps.reserve(steps.size() + depth + 1);
    for (size_t i = depth; i-- > 0;)
        AppendStep(pool, level(i), addressesValue && i == 0, withIndex, cache);

    if (addressesValue && depth != 0 && node->IsElement())
        steps.push_back({nullptr, nullptr, QoXMLDataLocationStep::KindText, 0});
}

void QoXMLDataLocation::AppendStep(QoStringPool& pool, const QoXMLData* node, bool addressesValue,
                                   bool withIndex, QoXMLDataLocationStepCache* cache)
{
    if (node == nullptr)
        return;
    // A value step differs from the node's own step; steps without indexes are not kept.
    if (!withIndex || addressesValue)
        cache = nullptr;
    if (cache != nullptr)
        if (const QoXMLDataLocationStep* known = cache->Find(node))
        {
            steps.push_back(*known);
            return;
        }
    const StepShape shape = ShapeOf(node, addressesValue);
    if (shape.kind == 0)
        return;

    QoXMLDataLocationStep step{nullptr, nullptr, shape.kind, 0};
    long long scannedIndex = 0;
    if (node->GetScannedLocation(scannedIndex))
    {
        // A lazily scanned node counts its own position; its name stays its own text.
        step.name = shape.keepsName ? node->GetName() : nullptr;
        if (withIndex && shape.counted)
            step.index = static_cast<int32_t>(scannedIndex);
    }
    else
    {
        if (shape.keepsName)
        {
            step.pooledName = pool.InternText(node->GetName(), -1);
            step.name = step.pooledName;
        }
        if (withIndex && shape.counted)
            step.index = IndexAmongNamesakes(node, shape.keepsName);
    }
    steps.push_back(step);
    if (cache != nullptr)
        cache->Add(node, step);
}
