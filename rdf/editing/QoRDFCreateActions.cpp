/*
 * Builds the create and multi-selection commands for a document and carries them out as statements
 * in the RDF repository. GetCreateActions and GetSelectionActions choose action objects by
 * language level, item kind and selection; the model changes only when an action's Execute runs
 * with an undo step. Execute hands that step to the calls that create resources and statements,
 * and answers false once a statement cannot be made, leaving the partial edit for the runner to
 * play back. Results reach the caller through created, focus and overviewTab.
 */
#include "rdf/editing/QoRDFCreateActions.h"

#include "rdf/context/QoRDFDocumentContext.h"
#include "rdf/editing/QoRDFMemberActions.h"
#include "rdf/editing/QoRDFStatementActions.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "rdf/model/QoRDFVocabulary.h"
#include "resources/resource.h"

using RDF = QoRDFVocabularyRDF;
using RDFS = QoRDFVocabularyRDFS;
using OWL = QoRDFVocabularyOWL;

// A null or empty typeURI leaves type null, and Execute then refuses to run. The caption's
// resource id doubles as the command id.
QoRDFGUIActionImpl_create_named_type::QoRDFGUIActionImpl_create_named_type(unsigned captionId,
                                                                           QoRDFRepository* repository_,
                                                                           const char16_t* typeURI,
                                                                           int32_t category_, bool blankNode_)
    : repository(repository_), type(typeURI && typeURI[0] ? QoRDFResource(typeURI) : QoRDFResource()),
      category(category_), blankNode(blankNode_)
{
    LoadCaption(captionId);
    commandId = static_cast<int32_t>(captionId);
}

bool QoRDFGUIActionImpl_create_named_type::Execute(QoRDFUndoStep* step)
{
    if (!repository || type.IsNull())
        return false;
    QoRDFResource resource;
    // Both branches only prepare the subject. The blank one goes on with the handle that
    // RegisterResource returns, not with the one that MakeAnonymous filled.
    if (blankNode)
    {
        resource.MakeAnonymous(repository, step);
        resource = repository->RegisterResource(resource, step);
    }
    else
        resource = MakeNewResourceName(repository, type.GetURI().EqualsText(OWL::psz_Class));
    const QoRDFStatement statement =
        CreateStatement(repository, resource, QoRDFResource(RDF::psz_type), type, step);
    if (statement.IsNull())
        return false;
    // From here on the subject is read back from the statement, because the named branch has not
    // registered its local resource itself.
    ComputeTypeFlags(statement.GetSubject());
    focus = QoSymbol();
    created.push_back(statement.GetSubject());
    return true;
}

QoRDFGUIActionImpl_create_unnamed_resource::QoRDFGUIActionImpl_create_unnamed_resource(
    unsigned captionId, QoRDFRepository* repository_, const char16_t* typeURI, int32_t category_)
    : repository(repository_), type(typeURI && typeURI[0] ? QoRDFResource(typeURI) : QoRDFResource()),
      category(category_)
{
    LoadCaption(captionId);
    commandId = static_cast<int32_t>(captionId);
}

// A null type is no error here: the resource is then registered without any statement. A type
// statement that was asked for but cannot be made still fails the command.
bool QoRDFGUIActionImpl_create_unnamed_resource::Execute(QoRDFUndoStep* step)
{
    if (!repository)
        return false;
    // Registration is explicit because, without a type, no later statement would bring the
    // resource into the repository.
    const QoRDFResource resource = repository->RegisterResource(MakeNewResourceName(repository, false), step);
    if (!type.IsNull() &&
        CreateStatement(repository, resource, QoRDFResource(RDF::psz_type), type, step).IsNull())
        return false;
    ComputeTypeFlags(resource);
    focus = QoSymbol();
    created.push_back(resource);
    return true;
}

QoRDFGUIActionImpl_create_AllDifferent::QoRDFGUIActionImpl_create_AllDifferent(QoRDFRepository* repository_)
    : QoRDFGUIActionImpl_create_named_type(IDS_RDF_ACTION_CREATE_ALLDIFFERENT, repository_,
                                           OWL::psz_AllDifferent, QO_ACTION_ADD, true)
{
}

// The base call creates the typed blank node and leaves it in created, from where it is picked up
// as the subject of the list statement. Pointing the list at rdf:nil makes it empty but well
// formed.
bool QoRDFGUIActionImpl_create_AllDifferent::Execute(QoRDFUndoStep* step)
{
    if (!QoRDFGUIActionImpl_create_named_type::Execute(step) || created.empty())
        return false;
    const QoRDFResource set = QoRDFResource::Of(created.front());
    if (CreateStatement(repository, set, QoRDFResource(OWL::psz_distinctMembers), QoRDFResource(RDF::psz_nil),
                        step)
            .IsNull())
        return false;
    // The base call computed the flags before the distinctMembers statement existed, so they are
    // computed again.
    ComputeTypeFlags(set);
    return true;
}

QoRDFGUIActionImpl_Make_AllDifferent::QoRDFGUIActionImpl_Make_AllDifferent(
    const std::vector<QoRDFGUINode>& selection)
    : QoRDFGUIMultiActionImpl(selection)
{
    commandId = IDS_RDF_ACTION_MAKE_ALLDIFFERENT;
    caption.LoadString(IDS_RDF_ACTION_MAKE_ALLDIFFERENT);
}

// Builds an RDF list by always keeping one statement, link, whose object is still open. For a
// selection A, B the result is set distinctMembers c1; c1 first A, rest c2; c2 first B, rest nil.
// With the type statement that makes six statements, two for the set and two for each member.
bool QoRDFGUIActionImpl_Make_AllDifferent::Execute(QoRDFUndoStep* step)
{
    if (items.empty() || items.front().IsNull())
        return false;
    // The first item's repository receives the whole set; the other items are not asked for
    // theirs.
    QoRDFRepository* repository = QoRDFResource::Of(items.front().GetResource()).GetRepository();
    if (!repository)
        return false;
    QoRDFResource set;
    set.MakeAnonymous(repository, step);
    set = repository->RegisterResource(set, step);
    if (CreateStatement(repository, set, QoRDFResource(RDF::psz_type), QoRDFResource(OWL::psz_AllDifferent),
                        step)
            .IsNull())
        return false;
    QoRDFStatement link =
        CreateStatement(repository, set, QoRDFResource(OWL::psz_distinctMembers), QoRDFResource(), step);
    if (link.IsNull())
        return false;
    std::vector<QoRDFResource> cells;
    for (const QoRDFGUINode& item : items)
    {
        // A null member fails the command halfway, after statements were already written, so the
        // caller has to run the step backwards.
        const QoRDFResource member = item.GetPredicate();
        if (member.IsNull())
            return false;
        QoRDFResource cell;
        cell.MakeAnonymous(repository, step);
        cell = repository->RegisterResource(cell, step);
        // This closes the open end left by the previous turn, or by the set itself on the first
        // turn, before link moves on to the new cell's rest statement.
        link.SetObjectResource(cell, step);
        if (CreateStatement(repository, cell, QoRDFResource(RDF::psz_first), member, step).IsNull())
            return false;
        link = CreateStatement(repository, cell, QoRDFResource(RDF::psz_rest), QoRDFResource(), step);
        if (link.IsNull())
            return false;
        cells.push_back(cell);
    }
    // The last rest statement still has no object; without rdf:nil here the list would have no
    // end.
    link.SetObjectResource(repository->RegisterResource(QoRDFResource(RDF::psz_nil), step), step);
    // Flags wait until the list is complete, because a cell's rest object is filled in only on the
    // next turn or after the loop.
    for (const QoRDFResource& cell : cells)
        ComputeTypeFlags(cell);
    ComputeTypeFlags(set);
    // The set is reported through focus, and created stays empty, unlike in the create commands
    // above.
    focus = set;
    overviewTab = 4;
    return true;
}

// Level 2 gets both the OWL and the RDF Schema entries: for classes, level 1 lists one action,
// level 2 lists two and level 3 lists one. A level outside 1 to 4 still gets the untyped resource
// command for individuals. Entries already in out are kept and counted in the result.
int64_t GetCreateActions(const QoRDFDocumentContext& context, int32_t itemKind,
                         std::vector<QoRDFGUIAction>& out)
{
    QoRDFRepository* repository = context.GetRepository();
    const int32_t level = context.GetLanguageLevel();
    const bool owl = level >= 2 && level <= 4;
    const bool full = level == 2;
    auto named = [&](unsigned id, const char16_t* type) {
        // Category 1 is QO_ACTION_ADD_AND_RENAME, which the create menu runs through Execute.
        out.push_back(
            QoRDFGUIAction(new QoRDFGUIActionImpl_create_named_type(id, repository, type, 1, false)));
    };
    switch (itemKind)
    {
    case QO_NODE_CLASS:
        if (owl)
            named(IDS_RDF_ACTION_CREATE_CLASS, OWL::psz_Class);
        if (level == 1 || full)
            named(IDS_RDF_ACTION_CREATE_RDFS_CLASS, RDFS::psz_Class);
        break;
    case QO_NODE_PROPERTY:
        if (owl)
        {
            named(IDS_RDF_ACTION_CREATE_OBJECT_PROPERTY, OWL::psz_ObjectProperty);
            named(IDS_RDF_ACTION_CREATE_DATATYPE_PROPERTY, OWL::psz_DatatypeProperty);
            named(IDS_RDF_ACTION_CREATE_ANNOTATION_PROPERTY, OWL::psz_AnnotationProperty);
            named(IDS_RDF_ACTION_CREATE_ONTOLOGY_PROPERTY, OWL::psz_OntologyProperty);
        }
        if (level == 1 || full)
            named(IDS_RDF_ACTION_CREATE_PROPERTY, RDF::psz_Property);
        break;
    case QO_NODE_INDIVIDUAL:
        if (owl)
            out.push_back(QoRDFGUIAction(new QoRDFGUIActionImpl_create_unnamed_resource(
                IDS_RDF_ACTION_CREATE_INSTANCE, repository, OWL::psz_Thing, 1)));
        else
            out.push_back(QoRDFGUIAction(new QoRDFGUIActionImpl_create_unnamed_resource(
                IDS_RDF_ACTION_ADD_RESOURCE, repository, nullptr, 1)));
        break;
    case QO_NODE_ONTOLOGY:
        if (owl)
            named(IDS_RDF_ACTION_CREATE_ONTOLOGY, OWL::psz_Ontology);
        break;
    case QO_ITEM_KIND_ALL_DIFFERENT:
        if (owl)
            out.push_back(QoRDFGUIAction(new QoRDFGUIActionImpl_create_AllDifferent(repository)));
        break;
    default:
        break;
    }
    return static_cast<int64_t>(out.size());
}

// Only the first node's type is tested, so it stands for the whole selection. A single node adds
// nothing, since a set of different members needs at least two.
int64_t GetSelectionActions(const QoRDFDocumentContext& context, const std::vector<QoRDFGUINode>& selection,
                            std::vector<QoRDFGUIAction>& out)
{
    if (selection.empty())
        return static_cast<int64_t>(out.size());
    // This must precede the type test below, which dereferences the first handle. The 0 answered
    // here does not mean that out is empty.
    if (selection.front().IsNull())
        return 0;
    const int32_t level = context.GetLanguageLevel();
    if (level >= 2 && level <= 4 && selection.front()->GetType() == QO_NODE_INDIVIDUAL &&
        selection.size() > 1)
        out.push_back(QoRDFGUIAction(new QoRDFGUIActionImpl_Make_AllDifferent(selection)));
    return static_cast<int64_t>(out.size());
}
