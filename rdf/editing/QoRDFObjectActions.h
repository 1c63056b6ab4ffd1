#pragma once

// The commands on the rows of a resource's statements: add a statement with a placeholder predicate,
// rename a predicate, give an object-less statement its object (a resource, an empty literal, an empty
// list), delete a predicate row and delete one object row (also a list member).

#include <cstdint>
#include <utility>

#include "rdf/editing/QoRDFGUIAction.h"

// Whether a type of a resource shown by a node of the type and kind stays when the node's rdf:type
// group is deleted: the types that make the node what it is at the level.
bool IsKindDefiningType(uint32_t typeCode, int32_t nodeType, int32_t nodeKind, int32_t level);

// With removeWhenNotLast and another statement of the same predicate, removes the statement;
// otherwise only clears its object, so that the predicate row stays.
bool DropObjectStatement(const QoRDFStatement& statement, bool removeWhenNotLast, QoRDFUndoStep* step);

// Unlinks the cell of cellPair from the list at head (head follows when the first cell goes, and the
// referring statement then points at the new head), deletes the cell and an anonymous member with
// what hangs below it. False, with nothing of the list changed by this call, when the list is
// malformed, the cell is not in it, the first cell goes without a referring statement, or an
// imported statement would change.
bool RemoveListMember(QoRDFResource& head, const std::pair<QoRDFStatement, QoRDFStatement>& cellPair,
                      const QoRDFStatement& referring, QoRDFUndoStep* step);

class QoRDFGUIActionImpl_Add_Predicate : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_ADD_AND_RENAME>
{
public:
    explicit QoRDFGUIActionImpl_Add_Predicate(const QoRDFGUINode& node);
    bool Execute(QoRDFUndoStep* step) override;
};

class QoRDFGUIActionImpl_Rename_Predicate : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_CHANGE_REFERENCE>
{
public:
    explicit QoRDFGUIActionImpl_Rename_Predicate(const QoRDFGUINode& node);
    bool NeedsValue() const override { return true; }
    bool ExecuteWithValue(const QoSymbol& value, QoRDFUndoStep* step) override;
};

class QoRDFGUIActionImpl_AddObjectResource : public QoRDFGUIActionImpl
{
public:
    // A null default name makes a new blank node the object ("Add &blank node object").
    QoRDFGUIActionImpl_AddObjectResource(const QoRDFGUINode& node, const char16_t* defaultName,
                                         unsigned captionId);
    int32_t GetCategory() const override
    {
        return defaultName.IsNull() ? QO_ACTION_ADD : QO_ACTION_ADD_AND_RENAME;
    }
    bool Execute(QoRDFUndoStep* step) override;

    QoSymbol defaultName;
};

class QoRDFGUIActionImpl_AddObjectLiteral : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_ADD_AND_RENAME>
{
public:
    explicit QoRDFGUIActionImpl_AddObjectLiteral(const QoRDFGUINode& node);
    bool Execute(QoRDFUndoStep* step) override;
};

class QoRDFGUIActionImpl_AddObjectList : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_ADD>
{
public:
    explicit QoRDFGUIActionImpl_AddObjectList(const QoRDFGUINode& node);
    bool Execute(QoRDFUndoStep* step) override;
};

class QoRDFGUIActionImpl_delete_predicate_reference : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_DELETE>
{
public:
    explicit QoRDFGUIActionImpl_delete_predicate_reference(const QoRDFGUINode& node);
    bool Execute(QoRDFUndoStep* step) override;
};

class QoRDFGUIActionImpl_remove_object : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_DELETE>
{
public:
    explicit QoRDFGUIActionImpl_remove_object(const QoRDFGUINode& node);
    bool Execute(QoRDFUndoStep* step) override;
};

// The statement an object action fills in: the node's statement, or for a predicate group row the
// owner's object-less statement of that predicate, made on the step when there is none.
QoRDFStatement GetObjectTargetStatement(const QoRDFGUINode& node, QoRDFUndoStep* step);
