#pragma once

// The commands that add header and annotation statements to a node's resource: an ontology property
// of an ontology (owl:imports, owl:priorVersion, owl:versionInfo, owl:incompatibleWith), a statement
// whose predicate is a placeholder for a new ontology or annotation property, and an rdfs:comment or
// rdfs:label text.

#include "rdf/editing/QoRDFGUIAction.h"

class QoRDFGUIActionImpl_add_ontology_property : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_ADD>
{
public:
    QoRDFGUIActionImpl_add_ontology_property(const QoRDFGUINode& node, unsigned captionId,
                                             const char16_t* predicateURI);
    bool Execute(QoRDFUndoStep* step) override;

    QoRDFResource predicate;
};

class QoRDFGUIActionImpl_Add_OntologyProperty : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_ADD_AND_RENAME>
{
public:
    explicit QoRDFGUIActionImpl_Add_OntologyProperty(const QoRDFGUINode& node);
    bool Execute(QoRDFUndoStep* step) override;
};

class QoRDFGUIActionImpl_Add_AnnotationProperty : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_ADD_AND_RENAME>
{
public:
    explicit QoRDFGUIActionImpl_Add_AnnotationProperty(const QoRDFGUINode& node);
    bool Execute(QoRDFUndoStep* step) override;
};

// With an empty text and language the text is "New Comment" (or "New Label").
class QoRDFGUIActionImpl_Add_comment : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_ADD_TEXT>
{
public:
    QoRDFGUIActionImpl_Add_comment(const QoRDFGUINode& node, const QoSymbol& text, const QoSymbol& language);
    bool Execute(QoRDFUndoStep* step) override;

    QoSymbol text;
    QoSymbol language;
};

class QoRDFGUIActionImpl_Add_label : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_ADD_TEXT>
{
public:
    QoRDFGUIActionImpl_Add_label(const QoRDFGUINode& node, const QoSymbol& text, const QoSymbol& language);
    bool Execute(QoRDFUndoStep* step) override;

    QoSymbol text;
    QoSymbol language;
};

// Inserts (subject, predicate, literal) as a statement of the main document on the step (the literal
// given the repository); the null statement when the repository refuses it.
QoRDFStatement CreateLiteralStatement(const QoRDFResource& subject, const QoRDFResource& predicate,
                                      const QoSymbol& literal, QoRDFUndoStep* step);
