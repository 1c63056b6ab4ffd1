/*
 * Carries out edits on RDF statements chosen from rows of a tree view: adding, removing, toggling,
 * filling in a missing object and re-pointing an existing one. An action finds its subject or
 * statement from the row, changes the model through the repository and leaves what it touched in
 * created and focus, or a reason for refusal in message. The undo step is passed down through the
 * calls, and a null step means nothing is recorded. Changes to a subject's statements mostly run
 * between BeginTypeFlagBracket and EndTypeFlagBracket, so that its cached type flags follow the
 * statements both when editing and when undoing.
 */
#include "rdf/editing/QoRDFStatementActions.h"

#include <set>

#include "rdf/model/QoRDFDisplayName.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "resources/resource.h"

namespace
{

// Null and empty text both give a null resource, which the actions read as no object given.
QoRDFResource ResourceFromText(const char16_t* uri)
{
    return uri && uri[0] ? QoRDFResource(uri) : QoRDFResource();
}

void RecomputeTypeFlags(const QoRDFResource& resource)
{
    ResetTypeFlags(resource);
    ComputeTypeFlags(resource);
}

// The rdf:first statement of the cell of the list at head whose member is the object; each cell is
// visited once, so a list that runs in a circle ends.
QoRDFStatement FindListMember(const QoRDFResource& head, const QoSymbol& object)
{
    // Members are compared by whole object, predicates by URI. A list without the object gives a
    // null statement, which callers must check for.
    const QoRDFResource first(QoRDFVocabularyRDF::psz_first);
    const QoRDFResource rest(QoRDFVocabularyRDF::psz_rest);
    std::set<const void*> visited;
    QoRDFResource cell = head;
    // The walk ends at a missing rdf:rest or at a cell already seen; the address of the shared
    // implementation identifies a cell.
    while (!cell.IsNull() && visited.insert(cell.GetImpl()).second)
    {
        QoRDFResource next;
        for (const QoRDFStatement& statement : cell.GetStatements())
        {
            const QoRDFResource predicate = statement.GetPredicate();
            if (predicate.GetURI() == first.GetURI() && statement.GetObject() == object)
                return statement;
            // The next cell is only remembered here, so rdf:first is still examined when rdf:rest
            // comes earlier among the cell's statements.
            if (predicate.GetURI() == rest.GetURI())
                next = statement.GetObjectIfResource();
        }
        cell = next;
    }
    return QoRDFStatement();
}

bool IsOntologyPropertyKind(int32_t kind)
{
    return kind == 18 || kind == 19 || kind == 21 || kind == 22;
}

} // namespace

// One half of the undo pair. When a step is replayed from its last action to its first, the proxy
// recorded at the end of an edit runs first and this one runs last, after the statements are
// restored. Each half records the other, so the opposite step has the same shape and redo works
// like undo.
void TSemanticAnnotationExecutor::Perform(QoRDFUndoStep* step)
{
    if (step)
        QoRDFUndoStep::AddAction(new TSemanticAnnotationProxy(resource), step);
    // The statements are back as they were when the word was taken, so the word is theirs; marks that
    // the document's checks added to it (a complete class) would not come back from a recomputation.
    if (flags != 0)
    {
        // A nonzero word is put back as it was; zero means there is no word to restore, and the
        // flags are derived from the statements instead.
        QoRDFResource r = resource;
        r.SetTypeFlags(flags);
    }
    else
        RecomputeTypeFlags(resource);
}

// Changes no flags itself. It runs before the statements are reverted, and the executor it records
// takes the flags word at that moment, which is the word the opposite replay has to restore.
void TSemanticAnnotationProxy::Perform(QoRDFUndoStep* step)
{
    if (step)
        QoRDFUndoStep::AddAction(new TSemanticAnnotationExecutor(resource), step);
}

// Call this before the first change to the resource: the executor has to take the flags word while
// the old statements are still in place.
void BeginTypeFlagBracket(const QoRDFResource& resource, QoRDFUndoStep* step)
{
    if (step)
        QoRDFUndoStep::AddAction(new TSemanticAnnotationExecutor(resource), step);
}

// Call this after the last change. The flags are recomputed even without an undo step; only the
// recording depends on it.
void EndTypeFlagBracket(const QoRDFResource& resource, QoRDFUndoStep* step)
{
    RecomputeTypeFlags(resource);
    if (step)
        QoRDFUndoStep::AddAction(new TSemanticAnnotationProxy(resource), step);
}

// Adds the statement to the main document and returns it, or a null statement when the repository,
// subject or predicate is missing or the repository refuses it. Type flags are left to the caller.
QoRDFStatement CreateStatement(QoRDFRepository* repository, const QoRDFResource& subject,
                               const QoRDFResource& predicate, const QoRDFResource& object,
                               QoRDFUndoStep* step)
{
    if (!repository || subject.IsNull() || predicate.IsNull())
        return QoRDFStatement();
    QoRDFStatement statement;
    statement.SetSubject(subject);
    statement.SetPredicate(predicate);
    // A null object is allowed and leaves the statement without one;
    // QoRDFGUIActionImpl_set_statement_resource later looks for just such a statement to fill in.
    if (!object.IsNull())
        statement.SetObjectResource(object);
    statement.SetDocument(repository->GetMainDocument());
    if (!repository->AddStatement(statement, step))
        return QoRDFStatement();
    return statement;
}

// Finds the statement behind a row. A null predicate means the row's own predicate, while a null
// object means a statement that has no object, not one with an arbitrary object.
QoRDFStatement FindNodeStatement(const QoRDFGUINode& node, const QoRDFResource& predicate,
                                 const QoSymbol& object)
{
    if (node.IsNull())
        return QoRDFStatement();
    QoSymbol subjectSymbol = node->GetResource();
    // A structural predicate row is not the subject itself; the subject is the resource of the row
    // above it.
    if (node->IsStructuralPredicate())
        subjectSymbol = node.GetParent().GetResource();
    // A row that stands for a statement yields that statement with neither predicate nor object
    // compared, so callers that depend on them must check the result.
    if (subjectSymbol.IsClass(QoRDFStatement::GetClassRecord()))
        return QoRDFStatement(subjectSymbol);
    const QoRDFResource subject = QoRDFResource::Of(subjectSymbol);
    if (subject.IsNull())
        return QoRDFStatement();
    const QoRDFResource key = predicate.IsNull() ? node.GetPredicate() : predicate;
    if (key.IsNull())
        return QoRDFStatement();
    // The search key carries only the predicate, so the range holds the candidates for that
    // predicate and the loop picks one by its object.
    auto range = subject.GetStatements().equal_range(QoRDFStatement(key));
    for (auto at = range.first; at != range.second; ++at)
    {
        if (object.IsNull() ? at->GetObjectKind() == QoRDFStatement::OBJECT_NONE : at->GetObject() == object)
            return *at;
    }
    return QoRDFStatement();
}

// Removes the statements with this predicate and object and returns true if the last removal
// succeeded. It opens a type-flag bracket before the first removal but does not close it: the
// caller must call EndTypeFlagBracket on success. The blocked flag lets the caller tell an
// imported statement from no match, since both return false.
bool RemoveMatchingStatements(const QoRDFResource& resource, const QoRDFResource& predicate,
                              const QoSymbol& object, QoRDFUndoStep* step, bool& blocked)
{
    blocked = false;
    if (resource.IsNull() || predicate.IsNull() || !resource.HasStatements())
        return false;
    QoRDFResource subject = resource;
    bool result = false;
    bool bracketed = false;
    QoRDFStatementIterator at(subject, subject.GetStatements().lower_bound(QoRDFStatement(predicate)));
    while (!at.IsEnd() && at->GetPredicate().GetURI() == predicate.GetURI())
    {
        const bool matches =
            object.IsNull() ? at->GetObjectKind() == QoRDFStatement::OBJECT_NONE : at->GetObject() == object;
        if (!matches)
        {
            ++at;
            continue;
        }
        if (at->IsFromOtherDocument())
        {
            blocked = true;
            return false;
        }
        if (!bracketed)
        {
            BeginTypeFlagBracket(subject, step);
            bracketed = true;
        }
        // There is no increment after a removal, so the loop relies on RemoveStatement moving the
        // iterator on to the following statement.
        result = subject.RemoveStatement(at, step);
        if (!result)
            break;
    }
    return result;
}

// Gives the restriction an owl:onProperty statement pointing at owl:ObjectProperty, so that there
// is a reference to re-point later. The placeholder comes back null if the statement could not be
// created.
void AddOnPropertyPlaceholder(const QoRDFResource& restriction, QoRDFResource& placeholder,
                              QoRDFUndoStep* step)
{
    const QoRDFStatement statement = CreateStatement(
        restriction.GetRepository(), restriction, QoRDFResource(QoRDFVocabularyOWL::psz_onProperty),
        QoRDFResource(QoRDFVocabularyOWL::psz_ObjectProperty), step);
    placeholder = statement.IsNull() ? QoRDFResource() : statement.GetObjectIfResource();
    ComputeTypeFlags(restriction);
}

// Adding.

QoRDFGUIActionImpl_add_resource_statement::QoRDFGUIActionImpl_add_resource_statement(
    const QoRDFGUINode& node_, unsigned captionId, uint32_t predicateCode_, const char16_t* predicateURI,
    const char16_t* defaultObjectURI)
    : predicateCode(predicateCode_), predicate(ResourceFromText(predicateURI)),
      defaultObject(ResourceFromText(defaultObjectURI))
{
    node = node_;
    LoadCaption(captionId);
    commandId = static_cast<int32_t>(captionId);
}

bool QoRDFGUIActionImpl_add_resource_statement::Execute(QoRDFUndoStep* step)
{
    const QoRDFResource subject = QoRDFResource::Of(node.GetResource());
    if (subject.IsNull())
        return false;
    BeginTypeFlagBracket(subject, step);
    const QoRDFStatement statement =
        CreateStatement(subject.GetRepository(), subject, predicate, defaultObject, step);
    if (statement.IsNull())
        return false;
    // This and the proxy recorded below do the work of EndTypeFlagBracket for the bracket opened
    // above.
    RecomputeTypeFlags(subject);
    const bool grouped =
        !node.IsNull() && IsInRelationSet(predicateCode, GetLevelRelationMask(node->GetLanguageLevel()));
    // If the row's language level groups this predicate, the predicate identifies the new row;
    // otherwise the statement does. The object follows as the second entry and is null when no
    // default object was given.
    created.push_back(grouped ? QoSymbol(statement.GetPredicate()) : QoSymbol(statement));
    created.push_back(statement.GetObjectIfResource());
    if (step)
        QoRDFUndoStep::AddAction(new TSemanticAnnotationProxy(subject), step);
    return true;
}

// Removing and toggling.

QoRDFGUIActionImpl_remove_resource_statement::QoRDFGUIActionImpl_remove_resource_statement(
    const QoRDFGUINode& node_, unsigned captionId, uint32_t predicateCode_, const char16_t* predicateURI,
    const char16_t* objectURI)
    : predicateCode(predicateCode_), predicate(ResourceFromText(predicateURI)),
      object(ResourceFromText(objectURI))
{
    node = node_;
    LoadCaption(captionId);
}

bool QoRDFGUIActionImpl_remove_resource_statement::Execute(QoRDFUndoStep* step)
{
    const QoRDFResource subject = QoRDFResource::Of(node.GetResource());
    if (subject.IsNull())
        return false;
    BeginTypeFlagBracket(subject, step);
    bool blocked = false;
    const bool removed = RemoveMatchingStatements(subject, predicate, object, step, blocked);
    // A message is set only when an imported statement blocked the removal. Finding nothing to
    // remove returns false with an empty message, and the toggle action depends on that
    // difference.
    if (removed)
    {
        focus = QoSymbol();
        created.assign(1, subject);
        EndTypeFlagBracket(subject, step);
    }
    else if (blocked)
        message.LoadString(IDS_RDF_EDIT_IMPORTED_STATEMENT);
    return removed;
}

// Tries to remove first and adds only if there was nothing to remove, so the statements themselves
// decide the direction and no separate on/off state is kept.
bool QoRDFGUIActionImpl_toggle_resource_statement::Execute(QoRDFUndoStep* step)
{
    if (!QoRDFGUIActionImpl_remove_resource_statement::Execute(step))
    {
        // A message means the statement exists but is imported; adding another one here would not
        // switch it off.
        if (!message.IsEmpty())
            return false;
        QoRDFGUIAction add(new QoRDFGUIActionImpl_add_resource_statement(
            node, 0, predicateCode, predicate.GetURI().c_str(), object.GetURI().c_str()));
        if (!add->Execute(step))
        {
            message = add->message;
            return false;
        }
    }
    // Both the removal and the addition may have left entries behind; a toggle reports neither a
    // new row nor a focus.
    created.clear();
    focus = QoSymbol();
    return true;
}

// Filling in the object.

QoRDFGUIActionImpl_set_statement_resource::QoRDFGUIActionImpl_set_statement_resource(
    const QoRDFGUINode& node_, unsigned captionId, uint32_t predicateCode_, const char16_t* predicateURI,
    const char16_t* objectTypeURI, bool blankNode_)
    : predicateCode(predicateCode_), predicate(ResourceFromText(predicateURI)),
      objectType(ResourceFromText(objectTypeURI)), blankNode(blankNode_)
{
    node = node_;
    LoadCaption(captionId);
    commandId = static_cast<int32_t>(captionId);
}

bool QoRDFGUIActionImpl_set_statement_resource::Execute(QoRDFUndoStep* step)
{
    if (node.IsNull() || predicate.IsNull() || objectType.IsNull())
        return false;
    // The null symbol asks for a statement of this predicate that still lacks an object.
    QoRDFStatement statement = FindNodeStatement(node, predicate, QoSymbol());
    // A structural row may have no statement yet. One is added to the parent row's subject without
    // an object, and the same lookup is repeated to fetch it.
    if (statement.IsNull() && node->IsStructuralPredicate())
    {
        QoRDFGUIAction add(new QoRDFGUIActionImpl_add_resource_statement(
            node.GetParent(), 0, predicateCode, predicate.GetURI().c_str(), nullptr));
        if (add->Execute(step))
            statement = FindNodeStatement(node, predicate, QoSymbol());
    }
    // Only an object-less statement of this predicate is filled in: the statement a row stands for may
    // be another one, and re-pointing it here would bypass the type-flag bracket its subject needs.
    if (statement.IsNull() || statement.GetObjectKind() != QoRDFStatement::OBJECT_NONE ||
        statement.GetPredicate().GetURI() != predicate.GetURI())
        return false;
    QoRDFResource subject = statement.GetSubject();
    QoRDFRepository* repository = subject.GetRepository();
    if (!repository)
        return false;
    if (blankNode)
    {
        QoRDFResource blank;
        blank.MakeAnonymous(repository, step);
        const QoRDFStatement typed =
            CreateStatement(repository, blank, QoRDFResource(QoRDFVocabularyRDF::psz_type), objectType, step);
        if (typed.IsNull())
            return false;
        // From here on objectType holds the new blank node instead of its type. The statement
        // below points at it, and the restriction subclass reads it after this method returns.
        objectType = typed.GetSubject();
        ComputeTypeFlags(objectType);
    }
    else
        objectType = repository->RegisterResource(objectType, step);
    // The object is set with the step, so the filling-in is undone together with the blank node
    // and its rdf:type statement.
    statement.SetObjectResource(objectType, step);
    subject.SetStatementsChanged(true);
    focus = QoSymbol();
    created.assign(1, statement.GetObjectIfResource());
    return true;
}

QoRDFGUIActionImpl_set_statement_restriction::QoRDFGUIActionImpl_set_statement_restriction(
    const QoRDFGUINode& node_, unsigned captionId, uint32_t predicateCode_, const char16_t* predicateURI)
    : QoRDFGUIActionImpl_set_statement_resource(node_, captionId, predicateCode_, predicateURI,
                                                QoRDFVocabularyOWL::psz_Restriction, true)
{
}

// The base call creates the blank owl:Restriction and leaves it in objectType; this adds its
// owl:onProperty. The created entry is then replaced by the property reference, since that is the
// part still to be chosen.
bool QoRDFGUIActionImpl_set_statement_restriction::Execute(QoRDFUndoStep* step)
{
    if (!QoRDFGUIActionImpl_set_statement_resource::Execute(step))
        return false;
    QoRDFResource placeholder;
    AddOnPropertyPlaceholder(objectType, placeholder, step);
    if (placeholder.IsNull())
        return false;
    focus = QoSymbol();
    created.assign(1, placeholder);
    return true;
}

// Re-pointing.

QoRDFGUIActionImpl_change_statement_resource::QoRDFGUIActionImpl_change_statement_resource(
    const QoRDFGUINode& node_, bool blankNode_)
    : blankNode(blankNode_)
{
    node = node_;
    LoadCaption(IDS_RDF_ACTION_CHANGE_REFERENCE);
}

// Works out the new target from the value, or makes a blank node, then finds the statement behind
// the row and re-points it. Returning true can also mean that the statement already had this
// target.
bool QoRDFGUIActionImpl_change_statement_resource::ExecuteWithValue(const QoSymbol& value,
                                                                    QoRDFUndoStep* step)
{
    if (node.IsNull())
        return false;
    const QoSymbol own = node->GetResource();
    QoRDFResource ownResource = QoRDFResource::Of(own);
    // The row may stand for a statement instead of a resource; its subject then leads to the
    // repository.
    if (ownResource.IsNull() && own.IsClass(QoRDFStatement::GetClassRecord()))
        ownResource = QoRDFStatement(own).GetSubject();
    QoRDFRepository* repository = ownResource.GetRepository();
    if (!repository)
        return false;
    auto* hook = dynamic_cast<QoRDFSemanticRepositoryHook*>(repository->GetHook());
    // Without a semantic hook the level is 0, which lifts the checks on unknown names and
    // anonymous targets below.
    const int32_t level = hook ? hook->GetLanguageLevel() : 0;
    const QoRDFGUINode parent = node.GetParent();

    if (node->IsPlaceholder())
    {
        // A template row becomes a statement first; the change then runs on its new object node.
        const QoRDFGUINode grandparent = parent.GetParent();
        // In a template row the parent carries the predicate and the grandparent the subject, as
        // no statement links them yet.
        const QoRDFResource subject = QoRDFResource::Of(grandparent.GetResource());
        const QoRDFResource predicate = parent.GetPredicate();
        const QoRDFResource object = QoRDFResource::Of(own);
        if (subject.IsNull() || predicate.IsNull())
            return false;
        BeginTypeFlagBracket(subject, step);
        const QoRDFStatement statement = CreateStatement(repository, subject, predicate, object, step);
        if (statement.IsNull())
            return false;
        EndTypeFlagBracket(subject, step);
        const QoRDFGUINode subjectNode = QoRDFGUINode::Create(statement.GetSubject(), 0, 0);
        const QoRDFGUINode statementNode = QoRDFGUINode::Create(statement, 0, 0);
        // The test for ontology rows below accepts only a parent of type QO_NODE_PREDICATE, so a
        // statement node that was typed as a class or individual is retyped.
        if (statementNode->GetType() == QO_NODE_CLASS || statementNode->GetType() == QO_NODE_INDIVIDUAL)
            statementNode->SetType(QO_NODE_PREDICATE);
        statementNode->SetParent(subjectNode.GetPointer());
        const QoRDFGUINode objectNode = QoRDFGUINode::Create(statement.GetObjectIfResource(), 0, 0);
        if (objectNode.IsNull())
            return false;
        objectNode->SetParent(statementNode.GetPointer());
        // Clearing the mark keeps the recursive call out of this branch, so the recursion goes one
        // level deep.
        objectNode->SetPlaceholder(false);
        node = objectNode;
        // The new nodes live as long as this run needs their parent links.
        return ExecuteWithValue(value, step);
    }

    const QoSymbol parentSymbol = parent.GetResource();
    QoRDFResource target;
    if (blankNode)
    {
        target.MakeAnonymous(repository, step);
        target = repository->RegisterResource(target, step);
    }
    else
    {
        // The name goes into a fresh object that is not in the model yet: nothing to record.
        SetResourceNameFromText(repository, target, value.c_str(), nullptr, true, message);
        // SetResourceNameFromText reports a name it rejects through message, so message must be
        // empty on entry for this test to hold.
        if (!message.IsEmpty())
            return false;
        const bool ontologyRow = level >= 2 && !parent.IsNull() && parent->GetType() == QO_NODE_PREDICATE &&
                                 IsOntologyPropertyKind(parent->GetKind());
        const bool builtIn = hook && hook->IsBuiltInTerm(target.GetURI());
        // At a nonzero level an ordinary name must already exist. For example, at level 1 an
        // unknown name that is not a built-in term is only looked up, comes back null and ends in
        // the missing-target message, whereas at level 0 the same name is registered. Built-in
        // terms are registered at each level, and ontology rows from level 2 on.
        if (level != 0 && !builtIn && !ontologyRow)
            target = repository->FindResource(target);
        else
            target = repository->RegisterResource(target, step);
    }
    if (target.IsNull())
    {
        message.FormatResource(IDS_RDF_EDIT_TARGET_MISSING, value.c_str() ? value.c_str() : u"");
        return false;
    }

    QoRDFStatement statement;
    // A parent that stands for a resource is a predicate row, so the statement is searched for by
    // that predicate and the row's current object.
    if (const QoRDFResource parentResource = QoRDFResource::Of(parentSymbol); !parentResource.IsNull())
        statement = FindNodeStatement(parent, parentResource, own);
    else if (parentSymbol.IsClass(QoRDFStatement::GetClassRecord()))
    {
        statement = QoRDFStatement(parentSymbol);
        const QoRDFResource listHead = statement.GetObjectIfResource();
        const uint32_t word = listHead.GetTypeFlags();
        // If the statement's object is a list, the row is one of its members. The rdf:first
        // statement of that cell is changed then, leaving the link to the list and the other
        // members alone.
        if (!listHead.IsNull() && (word & 1) == 0 && (word & TF_RDF_LIST) != 0)
            statement = FindListMember(listHead, own);
    }
    if (statement.IsNull())
        return false;
    // This comes before the two refusals below, so choosing the current target again succeeds even
    // for an imported statement and records no change of object.
    if (statement.GetObjectKind() == QoRDFStatement::OBJECT_RESOURCE &&
        statement.GetObjectResource().IsSame(target))
        return true;
    if (level != 0 && target.GetKind() == QoRDFResource::KIND_ANONYMOUS)
    {
        message.LoadString(IDS_RDF_EDIT_BLANK_TARGET);
        return false;
    }
    if (statement.IsFromOtherDocument())
    {
        message.LoadString(IDS_RDF_EDIT_IMPORTED_STATEMENT);
        return false;
    }
    // For a list member the subject is the list cell, not the owner of the list, so the bracket
    // covers the cell's flags.
    const QoRDFResource subject = statement.GetSubject();
    BeginTypeFlagBracket(subject, step);
    statement.SetObjectResource(target, step);
    EndTypeFlagBracket(subject, step);
    return true;
}
