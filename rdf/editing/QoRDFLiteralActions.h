#pragma once

// The in-place edits of a literal row: its value, its datatype and its language tag, and the removal
// of a label or comment. A placeholder row (a template statement that is not in the model yet) becomes
// a statement with the new literal.

#include "rdf/editing/QoRDFGUIAction.h"

class QoRDFGUIActionImpl_set_literal_value : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_SET_VALUE>
{
public:
    explicit QoRDFGUIActionImpl_set_literal_value(const QoRDFGUINode& node);
    bool NeedsValue() const override { return true; }
    bool ExecuteWithValue(const QoSymbol& value, QoRDFUndoStep* step) override;
};

class QoRDFGUIActionImpl_set_literal_type : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_SET_DATATYPE>
{
public:
    explicit QoRDFGUIActionImpl_set_literal_type(const QoRDFGUINode& node);
    bool NeedsValue() const override { return true; }
    bool ExecuteWithValue(const QoSymbol& value, QoRDFUndoStep* step) override;
};

class QoRDFGUIActionImpl_set_literal_language : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_SET_LANGUAGE>
{
public:
    explicit QoRDFGUIActionImpl_set_literal_language(const QoRDFGUINode& node);
    bool NeedsValue() const override { return true; }
    bool ExecuteWithValue(const QoSymbol& value, QoRDFUndoStep* step) override;
};

class QoRDFGUIActionImpl_remove_text : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_DELETE>
{
public:
    // 15598 "Remove &label" or 15599 "Remove &comment".
    QoRDFGUIActionImpl_remove_text(const QoRDFGUINode& node, unsigned captionId);
    bool Execute(QoRDFUndoStep* step) override;
};

// The item actions of a literal node: delete (the label or comment removal for kinds 46 and 47, else
// the object removal), set value, set datatype, set language; none under a parent that may not be
// edited or under a restriction's property row. Answers the number of roles set.
int32_t CollectLiteralItemActions(const QoRDFGUINode& node, QoRDFGUIAction (&roles)[15]);
