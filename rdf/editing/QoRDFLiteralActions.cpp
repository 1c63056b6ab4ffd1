/*
 * Carries out the edits of a literal row and gathers the actions such a row offers. The three
 * setters pass their value to SetLiteralPart, which either builds a statement for a placeholder
 * row or changes the literal an existing statement holds. Removing a label or comment takes the
 * whole statement out of its subject. Changes are made with the undo step passed in. A false
 * answer means that the edit was refused or failed, and the action's message then holds a text for
 * the user in some of the cases.
 */
#include "rdf/editing/QoRDFLiteralActions.h"

#include "rdf/editing/QoRDFAnnotationActions.h"
#include "rdf/editing/QoRDFObjectActions.h"
#include "rdf/editing/QoRDFStatementActions.h"
#include "rdf/model/QoRDFDisplayName.h"
#include "rdf/model/QoRDFRepository.h"
#include "resources/resource.h"

namespace
{

enum class LiteralPart
{
    Value,
    Datatype,
    Language,
};

// A null symbol, a symbol without text and an empty string all count as no value. For a datatype
// or a language tag that means the literal goes without the part, so clearing the field is a valid
// edit and not an error.
bool IsEmptyValue(const QoSymbol& value)
{
    return value.IsNull() || !value.c_str() || !value.c_str()[0];
}

// The datatype URI a typed name resolves to (prefixed name or URI, no blank-node forms); the message
// says why there is none.
QoSymbol ResolveDatatype(QoRDFRepository* repository, const QoSymbol& value, QoString& message)
{
    QoRDFResource resolved;
    SetResourceNameFromText(repository, resolved, value.c_str(), nullptr, false, message);
    // A text in message rules the result out even if resolved holds a resource. Callers therefore
    // test message, not the returned symbol, to tell a failure.
    if (!message.IsEmpty() || resolved.IsNull())
        return QoSymbol();
    return resolved.GetURI();
}

// The common run of the three setters.
bool SetLiteralPart(QoRDFGUIActionImpl& action, LiteralPart part, const QoSymbol& value, QoRDFUndoStep* step)
{
    const QoSymbol own = action.node.GetResource();
    // A literal row stands for its statement, not for the literal. A node whose symbol is a
    // resource is refused here, without a message.
    if (!own.IsClass(QoRDFStatement::GetClassRecord()))
        return false;
    QoRDFStatement statement(own);
    const QoRDFResource subject = statement.GetSubject();
    QoRDFRepository* repository = subject.GetRepository();
    if (!repository)
        return false;
    if (action.node->IsPlaceholder())
    {
        // A template row: a statement with a new literal that holds only this part.
        QoSymbol text, datatype, language;
        switch (part)
        {
        case LiteralPart::Value:
            text = value;
            break;
        case LiteralPart::Datatype:
            // Resolved as for an existing literal, so that "xsd:integer" names the XML Schema type.
            if (!IsEmptyValue(value))
            {
                datatype = ResolveDatatype(repository, value, action.message);
                if (!action.message.IsEmpty())
                    return false;
            }
            break;
        case LiteralPart::Language:
            if (!IsEmptyValue(value))
                language = value;
            break;
        }
        QoRDFLiteral literal = QoRDFLiteral::Create(text, datatype, language);
        // If no literal comes back for the given part, a literal with empty text takes its place,
        // so the row still becomes a statement with a literal object.
        if (literal.IsNull())
            literal = QoRDFLiteral::Create(QoSymbol(u""), QoSymbol(), QoSymbol());
        BeginTypeFlagBracket(subject, step);
        if (CreateLiteralStatement(subject, statement.GetPredicate(), literal, step).IsNull())
            return false;
        EndTypeFlagBracket(subject, step);
        return true;
    }
    if (statement.IsFromOtherDocument())
    {
        action.message.LoadString(IDS_RDF_EDIT_IMPORTED_STATEMENT);
        return false;
    }
    // A statement whose object is no literal has no part to set. That counts as done, not as a
    // failure, and nothing is changed.
    if (statement.GetObjectKind() != QoRDFStatement::OBJECT_LITERAL)
        return true;
    QoRDFLiteral literal = QoRDFLiteral::Of(statement.GetObject());
    if (literal.IsNull())
        return true;
    switch (part)
    {
    case LiteralPart::Value:
        // The text may be empty but not null, so a null value becomes the empty string. Datatype
        // and language go the other way: an empty value becomes a null symbol.
        literal.SetText(value.IsNull() ? QoSymbol(u"") : value, step);
        break;
    case LiteralPart::Datatype:
        if (IsEmptyValue(value))
            literal.SetDatatype(QoSymbol(), step);
        else
        {
            const QoSymbol datatype = ResolveDatatype(repository, value, action.message);
            if (!action.message.IsEmpty())
                return false;
            literal.SetDatatype(datatype, step);
        }
        break;
    case LiteralPart::Language:
        literal.SetLanguage(IsEmptyValue(value) ? QoSymbol() : value, step);
        break;
    }
    // Compared after the edit: the literal is put back only if the statement does not already hold
    // an equal one, which spares the undo step a second change.
    if (!(statement.GetObject() == literal))
        statement.SetObjectLiteral(literal, step);
    return true;
}

} // namespace

QoRDFGUIActionImpl_set_literal_value::QoRDFGUIActionImpl_set_literal_value(const QoRDFGUINode& node_)
{
    node = node_;
    LoadCaption(IDS_RDF_ACTION_SET_VALUE);
}

bool QoRDFGUIActionImpl_set_literal_value::ExecuteWithValue(const QoSymbol& value, QoRDFUndoStep* step)
{
    return SetLiteralPart(*this, LiteralPart::Value, value, step);
}

QoRDFGUIActionImpl_set_literal_type::QoRDFGUIActionImpl_set_literal_type(const QoRDFGUINode& node_)
{
    node = node_;
    LoadCaption(IDS_RDF_ACTION_SET_TYPE);
}

bool QoRDFGUIActionImpl_set_literal_type::ExecuteWithValue(const QoSymbol& value, QoRDFUndoStep* step)
{
    return SetLiteralPart(*this, LiteralPart::Datatype, value, step);
}

QoRDFGUIActionImpl_set_literal_language::QoRDFGUIActionImpl_set_literal_language(const QoRDFGUINode& node_)
{
    node = node_;
    LoadCaption(IDS_RDF_ACTION_SET_LANGUAGE);
}

bool QoRDFGUIActionImpl_set_literal_language::ExecuteWithValue(const QoSymbol& value, QoRDFUndoStep* step)
{
    return SetLiteralPart(*this, LiteralPart::Language, value, step);
}

QoRDFGUIActionImpl_remove_text::QoRDFGUIActionImpl_remove_text(const QoRDFGUINode& node_, unsigned captionId)
{
    node = node_;
    LoadCaption(captionId);
}

bool QoRDFGUIActionImpl_remove_text::Execute(QoRDFUndoStep* step)
{
    const QoSymbol own = node.GetResource();
    if (!own.IsClass(QoRDFStatement::GetClassRecord()))
        return false;
    const QoRDFStatement statement(own);
    if (statement.IsFromOtherDocument())
    {
        message.LoadString(IDS_RDF_EDIT_IMPORTED_STATEMENT);
        return false;
    }
    QoRDFResource subject = statement.GetSubject();
    QoRDFStatementIterator at = subject.FindStatement(statement);
    // A statement the subject no longer holds counts as removed: the action answers true and
    // changes nothing.
    if (!at.IsEmpty() && !at.IsEnd())
    {
        BeginTypeFlagBracket(subject, step);
        if (!subject.RemoveStatement(at, step))
            return false;
        EndTypeFlagBracket(subject, step);
    }
    return true;
}

// The slots filled are 0, 8, 9 and 10, so the 4 answered is a count and not the end of a filled
// range: a caller that read roles[0] to roles[3] would miss the setters. When 0 is answered the
// array is left as it was. A node without a parent still gets its actions.
int32_t CollectLiteralItemActions(const QoRDFGUINode& node, QoRDFGUIAction (&roles)[15])
{
    if (node.IsNull())
        return 0;
    const QoRDFGUINode parent = node.GetParent();
    if (!parent.IsNull() && (!parent->CanEdit() || parent->GetType() == QO_NODE_RESTRICTION_PROPERTY))
        return 0;
    const int32_t kind = node->GetKind();
    if (kind == 46)
        roles[0] = QoRDFGUIAction(new QoRDFGUIActionImpl_remove_text(node, IDS_RDF_ACTION_REMOVE_LABEL));
    else if (kind == 47)
        roles[0] = QoRDFGUIAction(new QoRDFGUIActionImpl_remove_text(node, IDS_RDF_ACTION_REMOVE_COMMENT));
    else
        roles[0] = QoRDFGUIAction(new QoRDFGUIActionImpl_remove_object(node));
    roles[8] = QoRDFGUIAction(new QoRDFGUIActionImpl_set_literal_value(node));
    roles[9] = QoRDFGUIAction(new QoRDFGUIActionImpl_set_literal_type(node));
    roles[10] = QoRDFGUIAction(new QoRDFGUIActionImpl_set_literal_language(node));
    return 4;
}
