/*
 * Works out where a node stands among its siblings and uses that to step to a neighbouring node or
 * to write an XPath-like path. GetLocationPath empties the output once; AppendLocationPath then
 * calls itself on the parent before adding the node's own step, so the outermost step comes first.
 * Positions count from 1 and are found by scanning the parent's children anew, so a path with
 * positions costs more scans the deeper it goes.
 */
#include "Libs/xmldata/src/QoXMLData.h"

// Namesakes, document order and location paths: all walk the parent's child list.

bool QoXMLData::IsUniqueAmongNamesakes() const
{
    if (parent == nullptr)
        return true;
    for (QoXMLDataChildPos pos = parent->BeginChildren(); !parent->IsEnd(pos); pos = pos->next)
    {
        if (pos->node != this && HasSameKindAndName(pos->node))
            return false;
    }
    return true;
}

// Counts the namesakes ahead of this node: among the elements item, note, item, the second item
// gets 2 and note gets 1. A node without a parent gets 1.
long long QoXMLData::GetPositionAmongNamesakes() const
{
    if (parent == nullptr)
        return 1;
    long long n = 1;
    for (QoXMLDataChildPos pos = parent->BeginChildren(); !parent->IsEnd(pos); pos = pos->next)
    {
        if (pos->node == this)
            break;
        if (HasSameKindAndName(pos->node))
            ++n;
    }
    return n;
}

QoXMLData* QoXMLData::GetNodeInDocumentOrder(bool forward) const
{
    if (forward)
    {
        QoXMLDataChildPos first = BeginChildren();
        if (!IsEnd(first))
            return first->node;
        // Climbs until the node or an ancestor has a next sibling; after the tree's last node none
        // has, and the result is null.
        for (const QoXMLData* n = this; n->parent != nullptr; n = n->parent)
        {
            QoXMLDataChildPos pos = n->GetPositionInParent();
            if (pos != nullptr && !n->parent->IsEnd(pos->next))
                return pos->next->node;
        }
        return nullptr;
    }
    if (parent == nullptr)
        return nullptr;
    QoXMLDataChildPos pos = GetPositionInParent();
    if (pos == nullptr || pos == parent->BeginChildren())
        return parent;
    // What precedes a later sibling is the last, deepest descendant of the sibling in front of it,
    // or that sibling itself when it is childless.
    QoXMLData* node = pos->prev->node;
    while (node->HasChildren())
    {
        QoXMLDataChildPos last = node->EndChildren()->prev;
        if (node->IsEnd(last))
            break;
        node = last->node;
    }
    return node;
}

void QoXMLData::AppendLocationPath(QoString& out, bool withPositions) const
{
    auto appendPosition = [&]()
    {
        // Only a step with namesakes is numbered: a lone item stays /item, the second of two
        // becomes /item[2].
        if (withPositions && parent != nullptr && !IsUniqueAmongNamesakes())
        {
            out.AppendChar(u'[');
            out.AppendInt(static_cast<int>(GetPositionAmongNamesakes()));
            out.AppendChar(u']');
        }
    };
    switch (GetKind())
    {
    case QoXMLDataKind::Element:
        if (parent != nullptr && parent->IsElement())
            parent->AppendLocationPath(out, withPositions);
        out.AppendChar(u'/');
        out.Append(GetName());
        appendPosition();
        break;
    case QoXMLDataKind::Attribute:
        if (parent != nullptr && parent->IsElement())
            parent->AppendLocationPath(out, withPositions);
        out.Append(u"/@");
        out.Append(GetName());
        break;
    case QoXMLDataKind::Text:
    case QoXMLDataKind::Comment:
        if (parent == nullptr)
            break;
        parent->AppendLocationPath(out, withPositions);
        out.Append(GetKind() == QoXMLDataKind::Text ? u"/text()" : u"/comment()");
        appendPosition();
        break;
    case QoXMLDataKind::PI:
        if (parent == nullptr)
            break;
        parent->AppendLocationPath(out, withPositions);
        // Unlike the other steps, this one is numbered even when the instruction stands alone,
        // giving [1].
        if (withPositions)
        {
            // Counted among all processing instructions, whatever their targets.
            long long n = 1;
            for (QoXMLDataChildPos pos = parent->BeginChildren(); !parent->IsEnd(pos); pos = pos->next)
            {
                if (pos->node == this)
                    break;
                if (pos->node->GetKind() == QoXMLDataKind::PI)
                    ++n;
            }
            out.Append(u"/processing-instruction()[");
            out.AppendInt(static_cast<int>(n));
            out.AppendChar(u']');
        }
        else
        {
            out.Append(u"/processing-instruction(");
            out.Append(GetName());
            out.AppendChar(u')');
        }
        break;
    case QoXMLDataKind::CData:
        // A CDATA section has no step of its own, so its path equals its parent's.
        if (parent != nullptr)
            parent->AppendLocationPath(out, withPositions);
        break;
    default:
        break;
    }
}

void QoXMLData::GetLocationPath(QoString& out, bool withPositions) const
{
    out.Clear();
    AppendLocationPath(out, withPositions);
}
