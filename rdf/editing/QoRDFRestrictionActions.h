#pragma once

// The commands on OWL property restrictions, through the restriction property rows of the views: add
// a restriction, add a constraint, set a cardinality bound, change the restricted property, delete a
// constraint and delete the restrictions of a row. Under rdfs:subClassOf the views show the
// restrictions of a class subsumed by property (one row stands for all restrictions on a property);
// elsewhere a row stands for one restriction. Every action starts from the row's restriction context.

#include <cstdint>
#include <vector>

#include "rdf/editing/QoRDFGUIAction.h"

// One restriction on the row's property.
struct RestrictionEntry
{
    // The statement that links the restriction to its owner; null when it hangs in a list.
    QoRDFStatement referring;
    QoRDFResource restriction;
    QoRDFStatement onProperty;
    // Null when the restriction has no constraint yet.
    QoRDFStatement constraint;
};

struct QoRDFRestrictionContext
{
    QoRDFStatement referring;
    // The predicate of the linking statement or the group's predicate; null for a list member.
    QoRDFResource relation;
    // The statement whose list holds the restriction.
    QoRDFStatement statement;
    bool matched = false;
    bool hasConstraint = false;
    bool single = false;
};

// Whether R is a well-formed restriction on P (one owl:onProperty P, at most one constraint,
// rdf:type only owl:Restriction or owl:Class); on success the entry is filled and appended.
bool CheckRestriction(const QoRDFResource& restriction, const QoRDFResource& property,
                      RestrictionEntry& entry, QoRDFRestrictionContext& context,
                      std::vector<RestrictionEntry>* entries);
// The context of a restriction property row for a property (null: the row's own).
QoRDFRestrictionContext RestrictionContext(const QoRDFGUINode& row, std::vector<RestrictionEntry>* entries,
                                           const QoRDFResource& property = QoRDFResource());

class QoRDFGUIActionImpl_add_restriction : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_ADD_AND_RENAME>
{
public:
    explicit QoRDFGUIActionImpl_add_restriction(const QoRDFGUINode& node);
    bool Execute(QoRDFUndoStep* step) override;
};

class QoRDFGUIActionImpl_add_restriction_constraint : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_ADD>
{
public:
    // The kind code picks the constraint: 34 hasValue, 35 allValuesFrom, 36 someValuesFrom (with a
    // caption), 56 cardinality, 57 maxCardinality, 58 minCardinality (without).
    QoRDFGUIActionImpl_add_restriction_constraint(const QoRDFGUINode& node, int32_t kindCode);
    bool Execute(QoRDFUndoStep* step) override;

    QoRDFResource constraintPredicate;
};

class QoRDFGUIActionImpl_set_restriction_SetCardinality
    : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_SET_VALUE>
{
public:
    QoRDFGUIActionImpl_set_restriction_SetCardinality(const QoRDFGUINode& node, bool minimum);
    bool NeedsValue() const override { return true; }
    bool ExecuteWithValue(const QoSymbol& value, QoRDFUndoStep* step) override;

    bool minimum = false;
};

class QoRDFGUIActionImpl_change_restriction_property
    : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_CHANGE_REFERENCE>
{
public:
    explicit QoRDFGUIActionImpl_change_restriction_property(const QoRDFGUINode& node);
    bool NeedsValue() const override { return true; }
    bool ExecuteWithValue(const QoSymbol& value, QoRDFUndoStep* step) override;
};

class QoRDFGUIActionImpl_delete_restriction_constraint : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_DELETE>
{
public:
    explicit QoRDFGUIActionImpl_delete_restriction_constraint(const QoRDFGUINode& node);
    bool Execute(QoRDFUndoStep* step) override;
};

class QoRDFGUIActionImpl_delete_restriction : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_DELETE>
{
public:
    explicit QoRDFGUIActionImpl_delete_restriction(const QoRDFGUINode& node);
    bool Execute(QoRDFUndoStep* step) override;
};
