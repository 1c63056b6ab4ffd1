#pragma once

// The document-level commands of the overview grid: the create list of a tab (new classes, properties,
// instances, ontologies and all-different sets by language level) and the actions over a
// multi-selection (make the selected instances mutually different).

#include <cstdint>
#include <vector>

#include "rdf/editing/QoRDFGUIAction.h"

class QoRDFDocumentContext;
class QoRDFRepository;

// A new resource typed with the class: a named one (capitalised name form for owl:Class) or, with
// blankNode, an anonymous one.
class QoRDFGUIActionImpl_create_named_type : public QoRDFGUIActionImpl
{
public:
    QoRDFGUIActionImpl_create_named_type(unsigned captionId, QoRDFRepository* repository,
                                         const char16_t* typeURI, int32_t category, bool blankNode);
    int32_t GetCategory() const override { return category; }
    bool Execute(QoRDFUndoStep* step) override;

    QoRDFRepository* repository = nullptr;
    QoRDFResource type;
    int32_t category = 0;
    bool blankNode = false;
};

// A new named resource, typed when a type is given.
class QoRDFGUIActionImpl_create_unnamed_resource : public QoRDFGUIActionImpl
{
public:
    QoRDFGUIActionImpl_create_unnamed_resource(unsigned captionId, QoRDFRepository* repository,
                                               const char16_t* typeURI, int32_t category);
    int32_t GetCategory() const override { return category; }
    bool Execute(QoRDFUndoStep* step) override;

    QoRDFRepository* repository = nullptr;
    QoRDFResource type;
    int32_t category = 0;
};

// A new owl:AllDifferent blank node with an empty owl:distinctMembers list.
class QoRDFGUIActionImpl_create_AllDifferent : public QoRDFGUIActionImpl_create_named_type
{
public:
    explicit QoRDFGUIActionImpl_create_AllDifferent(QoRDFRepository* repository);
    bool Execute(QoRDFUndoStep* step) override;
};

// One owl:AllDifferent set whose owl:distinctMembers list holds the selected resources in order.
class QoRDFGUIActionImpl_Make_AllDifferent : public QoRDFGUIMultiActionImpl
{
public:
    explicit QoRDFGUIActionImpl_Make_AllDifferent(const std::vector<QoRDFGUINode>& selection);
    bool Execute(QoRDFUndoStep* step) override;
};

// The overview tab's item kind: 1 classes, 2 properties, 3 instances, 14 ontologies, 17 all-different
// sets.
enum : int32_t
{
    QO_ITEM_KIND_ALL_DIFFERENT = 17,
};

// Appends the create actions of the item kind at the document's level; answers the vector's size.
int64_t GetCreateActions(const QoRDFDocumentContext& context, int32_t itemKind,
                         std::vector<QoRDFGUIAction>& out);
// Appends the actions over the selection; 0 when the first selected handle is null.
int64_t GetSelectionActions(const QoRDFDocumentContext& context, const std::vector<QoRDFGUINode>& selection,
                            std::vector<QoRDFGUIAction>& out);
