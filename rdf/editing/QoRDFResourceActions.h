#pragma once

// "&Rename" and "&Delete" of a resource node, and the deletion of a resource with the anonymous
// blank nodes below it that the other removing actions share.

#include <cstdint>

#include "rdf/editing/QoRDFGUIAction.h"

class QoRDFGUIActionImpl_rename_resource : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_RENAME>
{
public:
    explicit QoRDFGUIActionImpl_rename_resource(const QoRDFGUINode& node);
    bool NeedsValue() const override { return true; }
    bool ExecuteWithValue(const QoSymbol& value, QoRDFUndoStep* step) override;
};

class QoRDFGUIActionImpl_delete_resource : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_DELETE>
{
public:
    explicit QoRDFGUIActionImpl_delete_resource(const QoRDFGUINode& node);
    bool Execute(QoRDFUndoStep* step) override;
};

// The class bits that deleting a node of a type strips from a resource that has other types.
uint32_t GetDeleteTypeMask(int32_t nodeType);

// With a mask, a resource that has other types than the masked ones only loses the masked rdf:type
// statements. Otherwise it is deleted with its own statements and, with deep, with the anonymous
// blank nodes below it that nothing else refers to; a blank node that another resource names too
// stays with its statements, and only the resource's link to it goes. False when an imported
// statement or a remaining reference keeps something in place.
bool DeleteResourceDeep(const QoRDFResource& resource, bool deep, QoRDFUndoStep* step, uint32_t mask);
