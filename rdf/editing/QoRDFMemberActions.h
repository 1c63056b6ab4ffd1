#pragma once

// The commands that add members: a new member at the end of the RDF list a node shows, and a new
// instance of a class with one empty statement per value its cardinality restrictions require; and
// the names of new resources.

#include "rdf/editing/QoRDFGUIAction.h"

class QoRDFRepository;

// The first free name base + "unnamed-" + n (capitalised: "Unnamed-"), n from 1; the base is the
// namespace the document binds to the prefix "urn", else "urn:". Not registered, so not reserved.
QoRDFResource MakeNewResourceName(QoRDFRepository* repository, bool capitalised);

// An instance gets at most this many empty statements for one property, whatever minimum a
// restriction asks for.
constexpr uint64_t QO_NEW_INSTANCE_STATEMENT_CAP = 100;

class QoRDFGUIActionImpl_Add_list_member : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_ADD>
{
public:
    // A null member type appends a new blank node.
    QoRDFGUIActionImpl_Add_list_member(unsigned captionId, const QoRDFGUINode& node,
                                       const char16_t* memberTypeURI);
    bool Execute(QoRDFUndoStep* step) override;

    const char16_t* memberType = nullptr;
};

class QoRDFGUIActionImpl_Add_Class_Member : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_ADD_AND_RENAME>
{
public:
    bool Execute(QoRDFUndoStep* step) override;
};

// The "Add &new instance" action of a class node.
QoRDFGUIAction MakeAddClassMemberAction(const QoRDFGUINode& node);
