/*
 * Grows and reorders RDF collections, which are chains of cells with an rdf:first member and an
 * rdf:rest link ending at rdf:nil. The append commands build a complete new cell, set its member
 * and only then hook it in, either at the statement that holds the list or behind the last cell.
 * The move command leaves the chain as it is and redistributes the members over the cells. Both
 * rely on one walk that accepts only a list that ends properly, and the edits are made under the
 * caller's undo step.
 */
#include "rdf/editing/QoRDFListActions.h"

#include <unordered_set>

#include "rdf/editing/QoRDFResourceListing.h"
#include "rdf/editing/QoRDFStatementActions.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "resources/resource.h"

using RDF = QoRDFVocabularyRDF;
using OWL = QoRDFVocabularyOWL;

// The kind is tested before the URI is read, so an anonymous resource is never taken for the end
// of a list.
bool IsNilResource(const QoRDFResource& resource)
{
    return !resource.IsNull() && resource.GetKind() == QoRDFResource::KIND_URI &&
           resource.GetURI().EqualsText(RDF::psz_nil);
}

// With cells A and B before rdf:nil the result is {A, B}; rdf:nil as head gives true and no cells.
// On failure the vector keeps the cells passed so far: A, B and back to A returns false with {A,
// B}, so callers must look at the result first.
bool CollectListCells(const QoRDFResource& head, std::vector<QoRDFResource>& cells)
{
    cells.clear();
    std::unordered_set<const void*> met;
    QoRDFResource cell = head;
    while (!IsNilResource(cell))
    {
        // Remembering each cell by its implementation pointer ends the walk on a cycle, which
        // would otherwise never reach rdf:nil.
        if (cell.IsNull() || !met.insert(cell.GetImpl()).second)
            return false;
        const QoRDFStatement rest = GetListCell(cell).second;
        if (rest.IsNull() || rest.GetObjectKind() != QoRDFStatement::OBJECT_RESOURCE)
            return false;
        cells.push_back(cell);
        cell = rest.GetObjectResource();
    }
    return true;
}

std::pair<QoRDFStatement, QoRDFStatement> NewListCell(QoRDFRepository* repository, QoRDFUndoStep* step)
{
    if (!repository)
        return {};
    QoRDFResource cell;
    cell.MakeAnonymous(repository, step);
    const QoRDFStatement first =
        CreateStatement(repository, cell, QoRDFResource(RDF::psz_first), QoRDFResource(), step);
    if (first.IsNull())
        return {};
    // The subject comes from the statement just created, so both statements belong to the same
    // cell. Ending in rdf:nil makes the cell a complete list of one, which can be hooked in
    // without further change to its rest.
    const QoRDFStatement rest = CreateStatement(repository, first.GetSubject(), QoRDFResource(RDF::psz_rest),
                                                QoRDFResource(RDF::psz_nil), step);
    if (rest.IsNull())
        return {};
    ComputeTypeFlags(first.GetSubject());
    return {first, rest};
}

// The whole list is walked before anything changes. An empty list is refused because it has no
// last rdf:rest to redirect; LinkCell handles that case by changing the statement that holds the
// list.
bool AppendListCell(const QoRDFResource& head, const QoRDFStatement& first, QoRDFUndoStep* step)
{
    std::vector<QoRDFResource> cells;
    if (first.IsNull() || !CollectListCells(head, cells) || cells.empty())
        return false;
    QoRDFStatement rest = GetListCell(cells.back()).second;
    if (rest.IsFromOtherDocument())
        return false;
    rest.SetObjectResource(first.GetSubject(), step);
    return true;
}

// Appending.

QoRDFGUIActionImpl_list_append::QoRDFGUIActionImpl_list_append(const QoRDFGUINode& node_, unsigned captionId,
                                                               const char16_t* memberTypeURI, bool blankNode_)
    : memberType(memberTypeURI && memberTypeURI[0] ? QoRDFResource(memberTypeURI) : QoRDFResource()),
      blankNode(blankNode_)
{
    node = node_;
    LoadCaption(captionId);
    commandId = static_cast<int32_t>(captionId);
}

// An object that is missing or rdf:nil is replaced by the new cell, which becomes the head; any
// other list keeps its head and grows at its end. The action's message is set on each failure,
// also for a literal object or a malformed list.
bool QoRDFGUIActionImpl_list_append::LinkCell(const QoRDFStatement& statement, const QoRDFStatement& first,
                                              QoRDFUndoStep* step)
{
    QoRDFStatement holder = statement;
    const bool empty = holder.GetObjectKind() == QoRDFStatement::OBJECT_NONE ||
                       (holder.GetObjectKind() == QoRDFStatement::OBJECT_RESOURCE &&
                        IsNilResource(holder.GetObjectResource()));
    if (empty)
    {
        // The statement that holds the list changes: one read from an import never does.
        if (holder.IsFromOtherDocument())
        {
            message.LoadString(IDS_RDF_EDIT_IMPORTED_STATEMENT);
            return false;
        }
        holder.SetObjectResource(first.GetSubject(), step);
        return true;
    }
    if (holder.GetObjectKind() != QoRDFStatement::OBJECT_RESOURCE ||
        !AppendListCell(holder.GetObjectResource(), first, step))
    {
        message.LoadString(IDS_RDF_EDIT_IMPORTED_STATEMENT);
        return false;
    }
    return true;
}

// On entry memberType is the type given to the constructor; on success it is the member added. For
// owl:Class without blankNode, owl:Class itself becomes the member as a placeholder; with
// blankNode the member is a new anonymous resource that has owl:Class as its rdf:type.
bool QoRDFGUIActionImpl_list_append::Execute(QoRDFUndoStep* step)
{
    const QoSymbol own = node.GetResource();
    if (!own.IsClass(QoRDFStatement::GetClassRecord()) || memberType.IsNull())
        return false;
    const QoRDFStatement statement(own);
    QoRDFRepository* repository = statement.GetSubject().GetRepository();
    if (!repository)
        return false;
    auto [first, rest] = NewListCell(repository, step);
    if (first.IsNull())
        return false;
    if (blankNode)
    {
        QoRDFResource blank;
        blank.MakeAnonymous(repository, step);
        const QoRDFStatement typed =
            CreateStatement(repository, blank, QoRDFResource(RDF::psz_type), memberType, step);
        if (typed.IsNull())
            return false;
        memberType = typed.GetSubject();
        ComputeTypeFlags(memberType);
    }
    else
        memberType = repository->RegisterResource(memberType, step);
    // The member is set before the cell is linked, so the list does not gain a cell with an empty
    // rdf:first.
    first.SetObjectResource(memberType, step);
    if (!LinkCell(statement, first, step))
        return false;
    focus = QoSymbol();
    created.assign(1, memberType);
    return true;
}

QoRDFGUIActionImpl_ListAdd_Restriction::QoRDFGUIActionImpl_ListAdd_Restriction(const QoRDFGUINode& node_,
                                                                               unsigned captionId)
    : QoRDFGUIActionImpl_list_append(node_, captionId, OWL::psz_Restriction, true)
{
}

// The base run must come first, since it leaves the new restriction in memberType, to which the
// property placeholder is then attached.
bool QoRDFGUIActionImpl_ListAdd_Restriction::Execute(QoRDFUndoStep* step)
{
    if (!QoRDFGUIActionImpl_list_append::Execute(step))
        return false;
    QoRDFResource placeholder;
    AddOnPropertyPlaceholder(memberType, placeholder, step);
    if (placeholder.IsNull())
        return false;
    created.push_back(memberType);
    created.push_back(placeholder);
    return true;
}

// The null type leaves memberType null, with which the base Execute would refuse to run; the
// override below therefore does the whole append itself.
QoRDFGUIActionImpl_list_append_literal::QoRDFGUIActionImpl_list_append_literal(const QoRDFGUINode& node_)
    : QoRDFGUIActionImpl_list_append(node_, IDS_RDF_ACTION_ADD_LITERAL_OBJECT, nullptr, false)
{
}

bool QoRDFGUIActionImpl_list_append_literal::Execute(QoRDFUndoStep* step)
{
    const QoSymbol own = node.GetResource();
    if (!own.IsClass(QoRDFStatement::GetClassRecord()))
        return false;
    const QoRDFStatement statement(own);
    QoRDFRepository* repository = statement.GetSubject().GetRepository();
    if (!repository)
        return false;
    auto [first, rest] = NewListCell(repository, step);
    if (first.IsNull())
        return false;
    QoRDFLiteral literal;
    literal.SetRepository(repository);
    literal.SetText(QoSymbol(u""), step);
    first.SetObjectLiteral(literal, step);
    if (!LinkCell(statement, first, step))
        return false;
    focus = QoSymbol();
    // A literal is no resource of its own, so the rdf:first statement that holds it is reported as
    // the created item.
    created.assign(1, first);
    return true;
}

// Moving.

QoRDFGUIActionImpl_move_list_item::QoRDFGUIActionImpl_move_list_item(const QoRDFGUINode& node_)
{
    node = node_;
    LoadCaption(IDS_RDF_ACTION_MOVE);
}

namespace
{

// The member a row shows: its resource, or the literal of a literal row's statement.
QoSymbol ListMemberOfRow(const QoRDFGUINode& row)
{
    const QoSymbol own = row.GetResource();
    if (own.IsClass(QoRDFStatement::GetClassRecord()))
        return QoRDFStatement(own).GetObject();
    return own;
}

} // namespace

// Puts the dragged member in front of the target row, or last when targetResource is null. With
// rows A B C D, dropping D on B gives o = 4, t = 2 and the order A D B C; dropping A on D gives B
// C A D.
bool QoRDFGUIActionImpl_move_list_item::ExecuteMove(const QoRDFGUINode& target,
                                                    const QoSymbol& targetResource, QoRDFUndoStep* step)
{
    if (node.IsNull())
        return false;
    QoSymbol reference = targetResource;
    QoRDFGUINode drop = target;
    if (!reference.IsNull() && !target.IsNull())
    {
        const QoRDFGUINode up = target.GetParent();
        // A row below an anonymous restriction is not a list member itself, so the drop is taken
        // to be on the restriction's row.
        if (!up.IsNull() && up->GetType() == QO_NODE_ANONYMOUS_RESTRICTION)
        {
            reference = up.GetResource();
            drop = up;
        }
    }
    const QoSymbol moved = ListMemberOfRow(node);
    const QoRDFGUINode list = node.GetParent();
    if (list.IsNull() || moved.IsNull())
        return false;
    const QoSymbol listSymbol = list.GetResource();
    // The list node shows either the head cell itself or a statement whose object is the head.
    QoRDFResource head = QoRDFResource::Of(listSymbol);
    if (head.IsNull() && listSymbol.IsClass(QoRDFStatement::GetClassRecord()))
        head = QoRDFStatement(listSymbol).GetObjectIfResource();
    std::vector<QoRDFResource> cells;
    if (head.IsNull() || !CollectListCells(head, cells))
        return false;

    // Positions among the list's member rows, from 1.
    const QoRDFGUINodeList rows = list->GetChildGroupC();
    size_t t = 0;
    size_t o = 0;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (!drop.IsNull() && rows[i].GetPointer() == drop.GetPointer())
            t = i + 1;
        if (rows[i].GetPointer() == node.GetPointer())
            o = i + 1;
    }
    // A drop on a row outside this list, a dragged row that is not one of its members, or rows that
    // do not stand one for one for the cells would lose a member or duplicate one.
    if (o == 0 || (!reference.IsNull() && t == 0) || rows.size() != cells.size())
        return false;

    // The new order is read completely before any cell is written, because the cells' own
    // rdf:first objects are its source.
    std::vector<QoSymbol> order;
    order.reserve(cells.size());
    for (size_t i = 1; i <= cells.size(); ++i)
    {
        if (i == t)
            order.push_back(moved);
        if (i != o)
            order.push_back(GetListCell(cells[i - 1]).first.GetObject());
    }
    if (reference.IsNull())
        order.push_back(moved);
    // A null targetResource together with a target row of this list would enter the moved member
    // twice; the size test catches that before any change.
    if (order.size() != cells.size())
        return false;

    // Only rdf:first objects change, while cells and rdf:rest links stay. Moving D to the second
    // place in A B C D rewrites cells 2 to 4.
    for (size_t i = 0; i < cells.size(); ++i)
    {
        QoRDFStatement first = GetListCell(cells[i]).first;
        if (first.IsNull())
            return false;
        // Skipping cells that keep their member also means that an imported cell outside the
        // shifted range does not stop the move.
        if (first.GetObject() == order[i])
            continue;
        if (first.IsFromOtherDocument())
        {
            message.LoadString(IDS_RDF_EDIT_IMPORTED_STATEMENT);
            return false;
        }
        if (const QoRDFResource resource = QoRDFResource::Of(order[i]); !resource.IsNull())
            first.SetObjectResource(resource, step);
        else
            first.SetObjectLiteral(order[i], step);
    }
    return true;
}
