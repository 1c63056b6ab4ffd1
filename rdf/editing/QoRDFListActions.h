#pragma once

// The commands that grow and reorder an RDF collection (the object of owl:intersectionOf, owl:unionOf,
// owl:oneOf, owl:distinctMembers): append a cell whose member is a placeholder, a new anonymous class, a
// new restriction or an empty literal, and move a member in front of the row it is dropped on. A list
// whose walk does not reach rdf:nil (a cell without rdf:rest, a literal or missing rest, a cycle) is
// never changed.

#include <cstdint>
#include <utility>
#include <vector>

#include "rdf/editing/QoRDFGUIAction.h"
#include "rdf/model/QoRDFVocabulary.h"

class QoRDFRepository;

// The cells of the list from head in order (none for rdf:nil); false when the walk does not end at
// rdf:nil through resource-valued rdf:rest statements, each cell met once.
bool CollectListCells(const QoRDFResource& head, std::vector<QoRDFResource>& cells);
bool IsNilResource(const QoRDFResource& resource);

// A new cell (rdf:first without object, rdf:rest rdf:nil): its two statements, or two null ones.
std::pair<QoRDFStatement, QoRDFStatement> NewListCell(QoRDFRepository* repository, QoRDFUndoStep* step);
// Links the cell of first behind the last cell of the list at head; false for an empty or malformed
// list and for a last rdf:rest read from an import.
bool AppendListCell(const QoRDFResource& head, const QoRDFStatement& first, QoRDFUndoStep* step);

class QoRDFGUIActionImpl_list_append : public QoRDFGUIActionImpl
{
public:
    QoRDFGUIActionImpl_list_append(const QoRDFGUINode& node, unsigned captionId,
                                   const char16_t* memberTypeURI, bool blankNode);
    int32_t GetCategory() const override { return blankNode ? QO_ACTION_ADD : QO_ACTION_ADD_AND_RENAME; }
    bool Execute(QoRDFUndoStep* step) override;

    // After a run with blankNode, the new member.
    QoRDFResource memberType;
    bool blankNode = false;

protected:
    // Links a new cell whose rdf:first is already set to the node's statement's list.
    bool LinkCell(const QoRDFStatement& statement, const QoRDFStatement& first, QoRDFUndoStep* step);
};

template <int32_t CommandId, const char16_t* MemberType>
class QoRDFGUIActionImpl_list_append_T : public QoRDFGUIActionImpl_list_append
{
public:
    explicit QoRDFGUIActionImpl_list_append_T(const QoRDFGUINode& node)
        : QoRDFGUIActionImpl_list_append(node, CommandId, MemberType, false)
    {
    }
};

template <int32_t CommandId, const char16_t* MemberType>
class QoRDFGUIActionImpl_list_append_blanknode_T : public QoRDFGUIActionImpl_list_append
{
public:
    explicit QoRDFGUIActionImpl_list_append_blanknode_T(const QoRDFGUINode& node)
        : QoRDFGUIActionImpl_list_append(node, CommandId, MemberType, true)
    {
    }
};

class QoRDFGUIActionImpl_ListAdd_Restriction : public QoRDFGUIActionImpl_list_append
{
public:
    QoRDFGUIActionImpl_ListAdd_Restriction(const QoRDFGUINode& node, unsigned captionId);
    int32_t GetCategory() const override { return QO_ACTION_ADD_AND_RENAME; }
    bool Execute(QoRDFUndoStep* step) override;
};

template <int32_t CommandId>
class QoRDFGUIActionImpl_ListAdd_Restriction_T : public QoRDFGUIActionImpl_ListAdd_Restriction
{
public:
    explicit QoRDFGUIActionImpl_ListAdd_Restriction_T(const QoRDFGUINode& node)
        : QoRDFGUIActionImpl_ListAdd_Restriction(node, CommandId)
    {
    }
};

class QoRDFGUIActionImpl_list_append_literal : public QoRDFGUIActionImpl_list_append
{
public:
    explicit QoRDFGUIActionImpl_list_append_literal(const QoRDFGUINode& node);
    int32_t GetCategory() const override { return QO_ACTION_ADD_AND_RENAME; }
    bool Execute(QoRDFUndoStep* step) override;
};

// The drag of a member row onto another member row of the same list (or past the end).
class QoRDFGUIActionImpl_move_list_item : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_MOVE>
{
public:
    explicit QoRDFGUIActionImpl_move_list_item(const QoRDFGUINode& node);
    bool NeedsValue() const override { return true; }
    bool ExecuteMove(const QoRDFGUINode& target, const QoSymbol& targetResource,
                     QoRDFUndoStep* step) override;
};

namespace qordf_actions
{
using ListAppendClass = QoRDFGUIActionImpl_list_append_T<15567, QoRDFVocabularyOWL::psz_Class>;
using ListAppendProperty = QoRDFGUIActionImpl_list_append_T<15568, QoRDFVocabularyOWL::psz_ObjectProperty>;
using ListAppendInstance = QoRDFGUIActionImpl_list_append_T<15570, QoRDFVocabularyOWL::psz_Thing>;
using ListAppendAnonymousClass =
    QoRDFGUIActionImpl_list_append_blanknode_T<15585, QoRDFVocabularyOWL::psz_Class>;
using ListAppendRestriction = QoRDFGUIActionImpl_ListAdd_Restriction_T<15586>;
} // namespace qordf_actions
