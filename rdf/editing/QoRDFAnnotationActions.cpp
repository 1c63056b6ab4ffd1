/*
 * Carries out the commands that add header and annotation statements to a node's resource. The
 * constructors fix node, caption and command id; Execute later builds one statement, has it
 * inserted on the undo step and leaves it in the action's created list. The insertion sits between
 * BeginTypeFlagBracket and EndTypeFlagBracket, and the first must run before the statement is
 * added, because adding can change the subject's type word.
 */
#include "rdf/editing/QoRDFAnnotationActions.h"

#include "rdf/editing/QoRDFStatementActions.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFVocabulary.h"
#include "resources/resource.h"

using RDFS = QoRDFVocabularyRDFS;
using OWL = QoRDFVocabularyOWL;

// Needs a subject that belongs to a repository and a predicate that is not null. Otherwise, or
// when the repository refuses the statement, the answer is the null statement and the subject is
// not marked as changed.
QoRDFStatement CreateLiteralStatement(const QoRDFResource& subject, const QoRDFResource& predicate,
                                      const QoSymbol& literal, QoRDFUndoStep* step)
{
    QoRDFRepository* repository = subject.GetRepository();
    if (!repository || predicate.IsNull())
        return QoRDFStatement();
    QoRDFStatement statement;
    statement.SetSubject(subject);
    statement.SetPredicate(predicate);
    QoRDFLiteral value = QoRDFLiteral::Of(literal);
    if (!value.IsNull())
        value.SetRepository(repository);
    statement.SetObjectLiteral(literal);
    statement.SetDocument(repository->GetMainDocument());
    if (!repository->AddStatement(statement, step))
        return QoRDFStatement();
    // A second handle is needed because subject is const; the mark is set only once the statement
    // is in.
    QoRDFResource changed = subject;
    changed.SetStatementsChanged(true);
    return statement;
}

// A null or empty URI becomes the null resource; the pointer is tested before its first character
// is read. The caption id doubles as the command id.
QoRDFGUIActionImpl_add_ontology_property::QoRDFGUIActionImpl_add_ontology_property(
    const QoRDFGUINode& node_, unsigned captionId, const char16_t* predicateURI)
    : predicate(predicateURI && predicateURI[0] ? QoRDFResource(predicateURI) : QoRDFResource())
{
    node = node_;
    LoadCaption(captionId);
    commandId = static_cast<int32_t>(captionId);
}

// Unlike the other commands here it reports failure: false for a null subject or a refused
// statement, with created left untouched. The new statement has no object, and it is appended to
// created and does not replace earlier entries.
bool QoRDFGUIActionImpl_add_ontology_property::Execute(QoRDFUndoStep* step)
{
    const QoRDFResource subject = QoRDFResource::Of(node.GetResource());
    if (subject.IsNull())
        return false;
    BeginTypeFlagBracket(subject, step);
    const QoRDFStatement statement =
        CreateStatement(subject.GetRepository(), subject, predicate, QoRDFResource(), step);
    if (statement.IsNull())
        return false;
    EndTypeFlagBracket(subject, step);
    created.push_back(statement);
    return true;
}

namespace
{

// Adds (subject, placeholder, no object): the view then opens the predicate for renaming.
bool AnnotationAddPlaceholder(QoRDFGUIActionImpl& action, const char16_t* placeholder, QoRDFUndoStep* step)
{
    const QoRDFResource subject = QoRDFResource::Of(action.node.GetResource());
    QoRDFStatement statement;
    if (!subject.IsNull())
    {
        // Bracketed, so that undo gives the subject the word it had.
        BeginTypeFlagBracket(subject, step);
        statement = CreateStatement(subject.GetRepository(), subject, QoRDFResource(placeholder),
                                    QoRDFResource(), step);
        if (!statement.IsNull())
            EndTypeFlagBracket(subject, step);
    }
    // On each path created ends with exactly one entry, the null statement if nothing was added,
    // and the answer is true either way.
    action.focus = QoSymbol();
    action.created.assign(1, statement);
    return true;
}

// Adds (subject, predicate, text) with the text's language.
bool AnnotationAddText(QoRDFGUIActionImpl& action, const char16_t* predicate, const QoSymbol& text,
                       const QoSymbol& language, QoRDFUndoStep* step)
{
    const QoRDFResource subject = QoRDFResource::Of(action.node.GetResource());
    QoRDFStatement statement;
    if (QoRDFRepository* repository = subject.GetRepository())
    {
        // A null text is stored as an empty one, and a null or empty language leaves the literal
        // without a language.
        QoRDFLiteral literal;
        literal.SetRepository(repository);
        literal.SetText(text.IsNull() ? QoSymbol(u"") : text);
        if (!language.IsNull() && language.c_str()[0])
            literal.SetLanguage(language);
        BeginTypeFlagBracket(subject, step);
        statement = CreateLiteralStatement(subject, QoRDFResource(predicate), literal, step);
        if (!statement.IsNull())
            EndTypeFlagBracket(subject, step);
    }
    action.focus = QoSymbol();
    action.created.assign(1, statement);
    return true;
}

bool AnnotationIsEmptyText(const QoSymbol& symbol)
{
    return symbol.IsNull() || !symbol.c_str() || !symbol.c_str()[0];
}

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const QoSymbol& DefaultCommentText()
{
    static const QoSymbol text(u"New Comment");
    return text;
}

const QoSymbol& DefaultLabelText()
{
    static const QoSymbol text(u"New Label");
    return text;
}

} // namespace

QoRDFGUIActionImpl_Add_OntologyProperty::QoRDFGUIActionImpl_Add_OntologyProperty(const QoRDFGUINode& node_)
{
    node = node_;
    LoadCaption(IDS_RDF_ACTION_ADD_ONTOLOGY_PROPERTY);
    commandId = IDS_RDF_ACTION_ADD_ONTOLOGY_PROPERTY;
}

// The URI of the OWL class itself serves as the predicate until it is renamed.
bool QoRDFGUIActionImpl_Add_OntologyProperty::Execute(QoRDFUndoStep* step)
{
    return AnnotationAddPlaceholder(*this, OWL::psz_OntologyProperty, step);
}

QoRDFGUIActionImpl_Add_AnnotationProperty::QoRDFGUIActionImpl_Add_AnnotationProperty(
    const QoRDFGUINode& node_)
{
    node = node_;
    LoadCaption(IDS_RDF_ACTION_ADD_ANNOTATION_PROPERTY);
    commandId = IDS_RDF_ACTION_ADD_ANNOTATION_PROPERTY;
}

bool QoRDFGUIActionImpl_Add_AnnotationProperty::Execute(QoRDFUndoStep* step)
{
    return AnnotationAddPlaceholder(*this, OWL::psz_AnnotationProperty, step);
}

// The default replaces the text only when text and language are both empty. With an empty text and
// the language en the text stays empty, and Execute stores an empty literal tagged en.
QoRDFGUIActionImpl_Add_comment::QoRDFGUIActionImpl_Add_comment(const QoRDFGUINode& node_,
                                                               const QoSymbol& text_,
                                                               const QoSymbol& language_)
    : text(text_), language(language_)
{
    node = node_;
    if (AnnotationIsEmptyText(text) && AnnotationIsEmptyText(language))
        text = DefaultCommentText();
    LoadCaption(IDS_RDF_ACTION_ADD_COMMENT);
    commandId = IDS_RDF_ACTION_ADD_COMMENT;
}

bool QoRDFGUIActionImpl_Add_comment::Execute(QoRDFUndoStep* step)
{
    return AnnotationAddText(*this, RDFS::psz_comment, text, language, step);
}

// Follows the rule of the comment command: a language alone is enough to keep an empty text.
QoRDFGUIActionImpl_Add_label::QoRDFGUIActionImpl_Add_label(const QoRDFGUINode& node_, const QoSymbol& text_,
                                                           const QoSymbol& language_)
    : text(text_), language(language_)
{
    node = node_;
    if (AnnotationIsEmptyText(text) && AnnotationIsEmptyText(language))
        text = DefaultLabelText();
    LoadCaption(IDS_RDF_ACTION_ADD_LABEL);
    commandId = IDS_RDF_ACTION_ADD_LABEL;
}

bool QoRDFGUIActionImpl_Add_label::Execute(QoRDFUndoStep* step)
{
    return AnnotationAddText(*this, RDFS::psz_label, text, language, step);
}
