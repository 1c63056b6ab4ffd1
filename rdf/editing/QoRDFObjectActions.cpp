/*
 * Adds, renames and deletes the predicates and objects of RDF statements, including the members of
 * RDF lists. A node's symbol is either a statement or a resource, and most of the branching
 * follows from that: a resource needs the parent node to find the statement meant. The add actions
 * open the type-flag bracket, get or make a target statement, set its object and close the
 * bracket. Deletions unlink an object before deleting a blank one, and refuse statements from
 * other documents. After a false answer the undo step may already hold changes, which have to be
 * run back.
 */
#include "rdf/editing/QoRDFObjectActions.h"

#include <vector>

#include "rdf/editing/QoRDFListActions.h"
#include "rdf/editing/QoRDFGUINodes.h"
#include "rdf/editing/QoRDFResourceActions.h"
#include "rdf/editing/QoRDFResourceListing.h"
#include "rdf/editing/QoRDFStatementActions.h"
#include "rdf/model/QoRDFDisplayName.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "rdf/model/QoRDFVocabulary.h"
#include "resources/resource.h"

using RDF = QoRDFVocabularyRDF;
using OWL = QoRDFVocabularyOWL;

namespace
{

bool IsStatementObj(const QoSymbol& symbol)
{
    return symbol.IsClass(QoRDFStatement::GetClassRecord());
}

// A statement has its repository through its subject, a resource directly. The result can be null,
// which callers must test.
QoRDFRepository* ObjRepositoryOf(const QoSymbol& symbol)
{
    if (IsStatementObj(symbol))
        return QoRDFStatement(symbol).GetSubject().GetRepository();
    return QoRDFResource::Of(symbol).GetRepository();
}

// Level 0 stands for no repository, no hook, or a hook that is not a semantic one. At that level
// IsKindDefiningType finds nothing, and renaming a predicate accepts names the repository does not
// know.
int32_t ObjLevelOf(QoRDFRepository* repository)
{
    auto* hook = repository ? dynamic_cast<QoRDFSemanticRepositoryHook*>(repository->GetHook()) : nullptr;
    return hook ? hook->GetLanguageLevel() : 0;
}

// Bit 0 set means that the word is not a set of flags, so the list bit says nothing then.
bool ObjIsListWord(uint32_t word)
{
    return (word & 1) == 0 && (word & TF_RDF_LIST) != 0;
}

// The statements of the resource with the predicate, in set order, copied: changing one moves it.
std::vector<QoRDFStatement> ObjStatementsWith(const QoRDFResource& resource, const QoRDFResource& predicate)
{
    std::vector<QoRDFStatement> found;
    if (resource.IsNull() || predicate.IsNull())
        return found;
    // The probe statement carries only a predicate, and the range is the run of statements that
    // compare equal to it.
    auto range = resource.GetStatements().equal_range(QoRDFStatement(predicate));
    for (auto at = range.first; at != range.second; ++at)
        found.push_back(*at);
    return found;
}

// Looks the statement up in its own subject. A statement no longer found there gives false, unlike
// the removal of a label, which takes that as done.
bool ObjRemoveOwnStatement(const QoRDFStatement& statement, QoRDFUndoStep* step)
{
    QoRDFResource subject = statement.GetSubject();
    QoRDFStatementIterator at = subject.FindStatement(statement);
    if (at.IsEnd())
        return false;
    return subject.RemoveStatement(at, step);
}

// The cell pair of the list at head whose member is the object.
std::pair<QoRDFStatement, QoRDFStatement> ObjFindCellOf(const QoRDFResource& head, const QoSymbol& member)
{
    std::vector<QoRDFResource> cells;
    CollectListCells(head, cells);
    // The first match wins: for a list (a b a) and the member a, the first cell is answered. If no
    // cell matches, both statements of the pair are null.
    for (const QoRDFResource& cell : cells)
    {
        auto pair = GetListCell(cell);
        if (!pair.first.IsNull() && pair.first.GetObject() == member)
            return pair;
    }
    return {};
}

} // namespace

// Tells whether a type, given by its term code, is what makes a node of this type and kind what it
// is. Deleting the type group uses this to keep such types. Each case allows certain bits at
// certain language levels: for a class node the code 0x40000 counts at levels 2 to 4 but not at 1,
// while 0x400 counts at levels 1 and 2 only.
bool IsKindDefiningType(uint32_t code, int32_t type, int32_t kind, int32_t level)
{
    // A code of 0 has no bits to test, and one with bit 0 set is not a set of flags: its other
    // bits would match by chance.
    if (code == 0 || (code & 1) != 0)
        return false;
    const bool owl = level >= 2 && level <= 4;
    switch (type)
    {
    case QO_NODE_CLASS:
        return ((level == 1 || level == 2) && (code & 0x400)) || (owl && (code & 0x240000));
    case QO_NODE_PROPERTY:
        return ((level == 1 || level == 2) && (code & 0x2)) || (owl && (code & 0x35F20000));
    case QO_NODE_INDIVIDUAL:
        return (level == 1 || level == 2) && (code & 0x100);
    case QO_NODE_ONTOLOGY:
        return owl && (code & 0x2000000);
    case QO_NODE_RELATION:
        if (kind == 51)
            return owl && (code & 0x10000);
        if (kind == 37)
            return owl && (code & 0x80000);
        break;
    default:
        break;
    }
    // Reached by relation nodes of a kind other than 51 and 37 and by the node types without a
    // case above. Class, property, individual and ontology nodes have returned already.
    if (level < 1 || level > 4)
        return false;
    return (kind == 23 && (code & 0x20)) || (kind == 24 && (code & 0x80)) || (kind == 25 && (code & 0x40));
}

// Removes the statement only while another with the same subject and predicate remains. With "s p
// a" and "s p b", deleting b removes its statement, and deleting a afterwards only clears the
// object, so that p stays as a row without a value. The caller must have refused imported
// statements and opened the type-flag bracket, as neither is done here.
bool DropObjectStatement(const QoRDFStatement& statement, bool removeWhenNotLast, QoRDFUndoStep* step)
{
    if (statement.IsNull())
        return false;
    if (removeWhenNotLast && ObjStatementsWith(statement.GetSubject(), statement.GetPredicate()).size() >= 2)
        return ObjRemoveOwnStatement(statement, step);
    QoRDFStatement changed = statement;
    changed.ClearObject(step);
    return true;
}

// Takes one cell out of the chain. In (a b c), removing b points the rest of a's cell at c's cell.
// Removing a points the referring statement at b's cell and sets head to it. In a list of one
// member the next resource is the end of the list, so the holder then has the empty list.
bool RemoveListMember(QoRDFResource& head, const std::pair<QoRDFStatement, QoRDFStatement>& cellPair,
                      const QoRDFStatement& referring, QoRDFUndoStep* step)
{
    if (cellPair.first.IsNull())
        return false;
    // Cell and member are read before anything changes, because the deletion below takes away the
    // statement they come from.
    const QoRDFResource cell = cellPair.first.GetSubject();
    const QoSymbol member = cellPair.first.GetObject();
    std::vector<QoRDFResource> cells;
    if (!CollectListCells(head, cells))
        return false;
    // The size of the list serves as "not found". A cell that does not belong to this list is
    // refused before any link is touched.
    size_t index = cells.size();
    for (size_t i = 0; i < cells.size(); ++i)
    {
        if (cells[i].IsSame(cell))
        {
            index = i;
            break;
        }
    }
    if (index == cells.size())
        return false;
    // Without a resource to go on with, the neighbour could not be linked past the cell, so
    // nothing is changed.
    const QoRDFResource next = GetListCell(cell).second.GetObjectIfResource();
    if (next.IsNull())
        return false;
    if (index == 0)
    {
        // Without the statement that holds the list, its first cell cannot go.
        if (referring.IsNull() || referring.IsFromOtherDocument())
            return false;
        QoRDFStatement holder = referring;
        holder.SetObjectResource(next, step);
        head = next;
    }
    else
    {
        QoRDFStatement previous = GetListCell(cells[index - 1]).second;
        if (previous.IsNull() || previous.IsFromOtherDocument())
            return false;
        previous.SetObjectResource(next, step);
    }
    // The cell goes only after the link passes it by. Deleted earlier, it would leave the list
    // pointing at a cell that is gone.
    if (!DeleteResourceDeep(cell, false, step, TF_RDF_LIST))
        return false;
    // An anonymous member goes with what hangs below it only, as any deleted anonymous object does.
    const QoRDFResource anonymous = QoRDFResource::Of(member);
    if (!anonymous.IsNull() && anonymous.GetKind() == QoRDFResource::KIND_ANONYMOUS &&
        anonymous.GetRepository() && !DeleteResourceDeep(anonymous, true, step, 0))
        return false;
    return true;
}

namespace
{

// The resource whose statement an object action fills in: its type-flag bracket opens before that
// statement may be made, so that undo recomputes the word without it.
QoRDFResource ObjectTargetSubject(const QoRDFGUINode& node)
{
    // This must choose the same subject as GetObjectTargetStatement, or the bracket would open on
    // one resource and the statement change on another. A statement row gives its own subject, a
    // predicate row the resource of its parent.
    const QoSymbol own = node.GetResource();
    if (IsStatementObj(own))
        return QoRDFStatement(own).GetSubject();
    return QoRDFResource::Of(node.GetParent().GetResource());
}

} // namespace

// A statement row is its own target. For a predicate row, a statement found under the parent with
// no object asked for is used again, and only if there is none is a new one made without an
// object. As this can add a statement, the bracket has to be open before the call. The result may
// be null or from another document, and callers test both.
QoRDFStatement GetObjectTargetStatement(const QoRDFGUINode& node, QoRDFUndoStep* step)
{
    const QoSymbol own = node.GetResource();
    if (IsStatementObj(own))
        return QoRDFStatement(own);
    const QoRDFResource predicate = QoRDFResource::Of(own);
    const QoRDFGUINode parent = node.GetParent();
    if (predicate.IsNull() || parent.IsNull())
        return QoRDFStatement();
    QoRDFStatement statement = FindNodeStatement(parent, predicate, QoSymbol());
    if (!statement.IsNull())
        return statement;
    const QoRDFResource owner = QoRDFResource::Of(parent.GetResource());
    if (owner.IsNull())
        return QoRDFStatement();
    return CreateStatement(owner.GetRepository(), owner, predicate, QoRDFResource(), step);
}

// Add_Predicate.

QoRDFGUIActionImpl_Add_Predicate::QoRDFGUIActionImpl_Add_Predicate(const QoRDFGUINode& node_)
{
    node = node_;
    LoadCaption(IDS_RDF_ACTION_ADD_PREDICATE);
    commandId = IDS_RDF_ACTION_ADD_PREDICATE;
}

bool QoRDFGUIActionImpl_Add_Predicate::Execute(QoRDFUndoStep* step)
{
    const QoRDFResource subject = QoRDFResource::Of(node.GetResource());
    if (subject.IsNull() || !subject.GetRepository())
        return false;
    // A statement needs some predicate from the start, so a vocabulary term is put in, chosen by
    // the node's language level. Rename_Predicate can change it later.
    const QoRDFResource placeholder(node->GetLanguageLevel() > 1 ? OWL::psz_ObjectProperty
                                                                 : RDF::psz_Property);
    BeginTypeFlagBracket(subject, step);
    const QoRDFStatement statement =
        CreateStatement(subject.GetRepository(), subject, placeholder, QoRDFResource(), step);
    if (!statement.IsNull())
        EndTypeFlagBracket(subject, step);
    focus = QoSymbol();
    created.assign(1, statement);
    return true;
}

// Rename_Predicate.

QoRDFGUIActionImpl_Rename_Predicate::QoRDFGUIActionImpl_Rename_Predicate(const QoRDFGUINode& node_)
{
    node = node_;
    LoadCaption(IDS_RDF_ACTION_RENAME);
}

bool QoRDFGUIActionImpl_Rename_Predicate::ExecuteWithValue(const QoSymbol& value, QoRDFUndoStep* step)
{
    const QoSymbol own = node.GetResource();
    QoRDFRepository* repository = ObjRepositoryOf(own);
    if (!repository)
        return false;
    const char16_t* text = value.c_str() ? value.c_str() : u"";
    QoRDFResource renamed;
    // Blank-node forms are let through here, unlike for a datatype, so that the test on the kind
    // below can refuse them with a message of its own. In RDF a predicate cannot be a blank node.
    SetResourceNameFromText(repository, renamed, text, nullptr, true, message);
    if (!message.IsEmpty())
        return false;
    if (renamed.GetKind() == QoRDFResource::KIND_ANONYMOUS ||
        renamed.GetKind() == QoRDFResource::KIND_NODE_ID)
    {
        message.FormatResource(IDS_RDF_EDIT_BLANK_PREDICATE, text);
        return false;
    }
    const int32_t level = ObjLevelOf(repository);
    QoRDFRepository::Hook* hook = repository->GetHook();
    // At level 0, or for a term the hook knows as built in, the name is registered if need be.
    // Otherwise it must exist in the repository already, so a mistyped property gives a message
    // instead of a new resource.
    if (level == 0 || (hook && hook->IsBuiltInTerm(renamed.GetURI())))
        renamed = repository->RegisterResource(renamed, step);
    else
        renamed = repository->FindResource(renamed);
    if (renamed.IsNull())
    {
        message.FormatResource(IDS_RDF_EDIT_TARGET_MISSING, text);
        return false;
    }

    std::vector<QoRDFStatement> statements;
    if (IsStatementObj(own))
        statements.push_back(QoRDFStatement(own));
    else
        statements = ObjStatementsWith(node.GetParent().GetPredicate(), QoRDFResource::Of(own));
    if (statements.empty())
        return false;
    // Every statement is tested before the first is changed, so one from another document stops
    // the rename while all predicates are still the old ones.
    for (QoRDFStatement& statement : statements)
    {
        if (statement.IsFromOtherDocument())
        {
            message.LoadString(IDS_RDF_EDIT_IMPORTED_STATEMENT);
            return false;
        }
    }
    // The statements come from one resource, so a single bracket on the subject of the first
    // covers them all.
    const QoRDFResource subject = statements.front().GetSubject();
    BeginTypeFlagBracket(subject, step);
    for (QoRDFStatement& statement : statements)
        statement.SetPredicate(renamed, step);
    EndTypeFlagBracket(subject, step);
    std::vector<QoSymbol> path;
    // The renamed statement may now be shown elsewhere. The path and root found for it tell the
    // view where to go, and a detached target makes the action answer false.
    const QoRDFProblemTarget target = CollectProblemTargets(repository, level, statements.back(), path);
    created = path;
    focus = target.root;
    return !target.detached;
}

// Objects.

QoRDFGUIActionImpl_AddObjectResource::QoRDFGUIActionImpl_AddObjectResource(const QoRDFGUINode& node_,
                                                                           const char16_t* defaultName_,
                                                                           unsigned captionId)
{
    node = node_;
    // Without a default name the object will be a blank node, and the caption passed in gives way
    // to the one for a blank object. The command id follows the caption in use.
    if (defaultName_ && defaultName_[0])
        defaultName = QoSymbol(defaultName_);
    else
        captionId = IDS_RDF_ACTION_ADD_BLANK_OBJECT;
    LoadCaption(captionId);
    commandId = static_cast<int32_t>(captionId);
}

bool QoRDFGUIActionImpl_AddObjectResource::Execute(QoRDFUndoStep* step)
{
    QoRDFRepository* repository = ObjRepositoryOf(node.GetResource());
    if (!repository)
        return false;
    const QoRDFResource owner = ObjectTargetSubject(node);
    if (owner.IsNull())
        return false;
    // The bracket opens before the target is fetched because fetching may create the statement.
    BeginTypeFlagBracket(owner, step);
    QoRDFStatement statement = GetObjectTargetStatement(node, step);
    if (statement.IsNull() || statement.IsFromOtherDocument())
        return false;
    QoRDFResource object;
    if (defaultName.IsNull())
        object.MakeAnonymous(repository);
    else
        object = QoRDFResource(defaultName.c_str());
    const QoRDFResource subject = statement.GetSubject();
    object = repository->RegisterResource(object, step);
    statement.SetObjectResource(object, step);
    focus = QoSymbol();
    // The object is read back from the statement, so that created names the resource it really
    // holds.
    created.assign(1, statement.GetObjectIfResource());
    EndTypeFlagBracket(subject, step);
    return true;
}

QoRDFGUIActionImpl_AddObjectLiteral::QoRDFGUIActionImpl_AddObjectLiteral(const QoRDFGUINode& node_)
{
    node = node_;
    LoadCaption(IDS_RDF_ACTION_ADD_LITERAL_OBJECT);
    commandId = IDS_RDF_ACTION_ADD_LITERAL_OBJECT;
}

bool QoRDFGUIActionImpl_AddObjectLiteral::Execute(QoRDFUndoStep* step)
{
    QoRDFRepository* repository = ObjRepositoryOf(node.GetResource());
    if (!repository)
        return false;
    const QoRDFResource owner = ObjectTargetSubject(node);
    if (owner.IsNull())
        return false;
    BeginTypeFlagBracket(owner, step);
    QoRDFStatement statement = GetObjectTargetStatement(node, step);
    if (statement.IsNull() || statement.IsFromOtherDocument())
        return false;
    const QoRDFResource subject = statement.GetSubject();
    QoRDFLiteral literal;
    literal.SetRepository(repository);
    literal.SetText(QoSymbol(u""), step);
    statement.SetObjectLiteral(literal, step);
    focus = QoSymbol();
    // A literal is no resource a node could stand for, so its row is identified by the statement.
    // The action for a resource object records the object instead.
    created.assign(1, statement);
    EndTypeFlagBracket(subject, step);
    return true;
}

QoRDFGUIActionImpl_AddObjectList::QoRDFGUIActionImpl_AddObjectList(const QoRDFGUINode& node_)
{
    node = node_;
    LoadCaption(IDS_RDF_ACTION_ADD_LIST);
    commandId = IDS_RDF_ACTION_ADD_LIST;
}

bool QoRDFGUIActionImpl_AddObjectList::Execute(QoRDFUndoStep* step)
{
    QoRDFRepository* repository = ObjRepositoryOf(node.GetResource());
    if (!repository)
        return false;
    const QoRDFResource owner = ObjectTargetSubject(node);
    if (owner.IsNull())
        return false;
    BeginTypeFlagBracket(owner, step);
    QoRDFStatement statement = GetObjectTargetStatement(node, step);
    if (statement.IsNull() || statement.IsFromOtherDocument())
        return false;
    const QoRDFResource subject = statement.GetSubject();
    // A new list starts as rdf:nil, the empty list. The first member added to it later replaces
    // this object with a real cell.
    const QoRDFResource nil = repository->RegisterResource(QoRDFResource(RDF::psz_nil), step);
    statement.SetObjectResource(nil, step);
    focus = QoSymbol();
    created.assign(1, nil);
    EndTypeFlagBracket(subject, step);
    return true;
}

// Deleting a predicate row.

QoRDFGUIActionImpl_delete_predicate_reference::QoRDFGUIActionImpl_delete_predicate_reference(
    const QoRDFGUINode& node_)
{
    node = node_;
    LoadCaption(IDS_RDF_ACTION_DELETE);
}

// Deletes a predicate row in one of two ways. A structural row stands for all statements of the
// owner with that predicate: they are emptied one by one and then removed together. Any other row
// stands for a single statement, which is emptied and removed by itself. In both cases the blank
// object is deleted after its statement has let go of it, and the owner is put in created for the
// view.
bool QoRDFGUIActionImpl_delete_predicate_reference::Execute(QoRDFUndoStep* step)
{
    if (node.IsNull())
        return false;
    const QoRDFGUINode parent = node.GetParent();
    const QoSymbol own = node.GetResource();
    if (node->IsStructuralPredicate())
    {
        const QoRDFResource predicate = QoRDFResource::Of(own);
        const QoRDFResource owner = QoRDFResource::Of(parent.GetResource());
        QoRDFRepository* repository = owner.GetRepository();
        if (predicate.IsNull() || !repository)
            return false;
        auto* hook = GetSemanticHook(owner);
        const bool typeGroup = predicate.GetTypeFlags() == TERM_RDF_TYPE;
        const auto [kind, type] = parent->GetKindAndType();
        const int32_t level = ObjLevelOf(repository);
        BeginTypeFlagBracket(owner, step);
        for (QoRDFStatement& statement : ObjStatementsWith(owner, predicate))
        {
            // Earlier statements of the group may be emptied by now, so on this refusal the step
            // must be run back to restore them.
            if (statement.IsFromOtherDocument())
            {
                message.LoadString(IDS_RDF_EDIT_IMPORTED_STATEMENT);
                return false;
            }
            if (statement.GetObjectKind() == QoRDFStatement::OBJECT_LITERAL)
            {
                statement.ClearObject(step);
                continue;
            }
            const QoRDFResource object = statement.GetObjectIfResource();
            if (object.IsNull())
                continue;
            // A type that makes the owner the kind of node it is shown as keeps its object.
            // Without this, deleting the type row of a class would also take away that it is a
            // class.
            if (typeGroup && hook && IsKindDefiningType(hook->GetTermCode(object), type, kind, level))
                continue;
            statement.ClearObject(step);
            if (object.GetKind() == QoRDFResource::KIND_ANONYMOUS &&
                !DeleteResourceDeep(object, true, step, 0))
                return false;
        }
        bool blocked = false;
        // The statements emptied in the loop are removed here in one call, after the loop has
        // finished with them.
        if (!RemoveMatchingStatements(owner, predicate, QoSymbol(), step, blocked))
            return false;
        EndTypeFlagBracket(owner, step);
        focus = QoSymbol();
        created.assign(1, owner);
        return true;
    }
    if (!IsStatementObj(own))
        return false;
    const QoRDFStatement statement(own);
    if (statement.IsFromOtherDocument())
    {
        message.LoadString(IDS_RDF_EDIT_IMPORTED_STATEMENT);
        return false;
    }
    QoRDFResource owner = QoRDFResource::Of(parent.GetResource());
    // If the parent node gives no resource, the statement's own subject takes the bracket.
    if (owner.IsNull())
        owner = statement.GetSubject();
    BeginTypeFlagBracket(owner, step);
    const QoRDFResource object = statement.GetObjectIfResource();
    QoRDFStatement changed = statement;
    if (statement.GetObjectKind() != QoRDFStatement::OBJECT_NONE)
        changed.ClearObject(step);
    // A blank object that cannot go whole would stay half deleted: the step runs back instead.
    if (!object.IsNull() && object.GetKind() == QoRDFResource::KIND_ANONYMOUS &&
        !DeleteResourceDeep(object, true, step, 0))
        return false;
    if (!ObjRemoveOwnStatement(statement, step))
        return false;
    EndTypeFlagBracket(owner, step);
    focus = QoSymbol();
    created.assign(1, owner);
    return true;
}

// Deleting an object row.

QoRDFGUIActionImpl_remove_object::QoRDFGUIActionImpl_remove_object(const QoRDFGUINode& node_)
{
    node = node_;
    LoadCaption(IDS_RDF_ACTION_DELETE);
}

// Deletes one object row, by the kind of its parent. Under a resource that is no list, the
// statement is dropped or emptied. Under a list, the member's cell is taken out. Under a statement
// row, it is either a member of the list that statement holds or the statement's object, which is
// cleared. A blank object is deleted last, once nothing in the row refers to it.
bool QoRDFGUIActionImpl_remove_object::Execute(QoRDFUndoStep* step)
{
    if (node.IsNull())
        return false;
    const QoSymbol own = node.GetResource();
    const bool literalRow = IsStatementObj(own);
    // Kept from the start, since the statement may have lost its object by the time the blank node
    // is deleted at the end.
    QoSymbol object = literalRow ? QoRDFStatement(own).GetObject() : own;
    const QoRDFGUINode parent = node.GetParent();
    if (parent.IsNull())
        return false;
    const QoSymbol parentSymbol = parent.GetResource();
    QoRDFRepository* repository = ObjRepositoryOf(own);
    const int32_t level = ObjLevelOf(repository ? repository : ObjRepositoryOf(parentSymbol));

    auto removeMember = [&](QoRDFResource head, const QoRDFStatement& referring) -> bool
    {
        // A literal member's row is the statement inside its cell, so the cell is that statement's
        // subject. A resource member does not tell its cell, and the list has to be searched for
        // it.
        const auto cell =
            literalRow ? GetListCell(QoRDFStatement(own).GetSubject()) : ObjFindCellOf(head, object);
        if (cell.first.IsNull())
            return false;
        // The first cell can go only if the statement that refers to the list can be pointed at
        // the next one. Later cells need no referring statement, because the cell before them is
        // relinked.
        if (referring.IsNull() && cell.first.GetSubject().IsSame(head))
        {
            message.LoadString(IDS_RDF_EDIT_LIST_BASE);
            return false;
        }
        if (!RemoveListMember(head, cell, referring, step))
        {
            message.LoadString(IDS_RDF_EDIT_IMPORTED_STATEMENT);
            return false;
        }
        return true;
    };

    if (const QoRDFResource parentResource = QoRDFResource::Of(parentSymbol); !parentResource.IsNull())
    {
        const uint32_t word = parentResource.GetTypeFlags();
        if (!ObjIsListWord(word))
        {
            QoRDFStatement statement =
                literalRow ? QoRDFStatement(own) : FindNodeStatement(parent, parent.GetPredicate(), object);
            if (statement.IsNull())
                return false;
            if (statement.IsFromOtherDocument())
            {
                message.LoadString(IDS_RDF_EDIT_IMPORTED_STATEMENT);
                return false;
            }
            const QoRDFResource subject = statement.GetSubject();
            BeginTypeFlagBracket(subject, step);
            if (!DropObjectStatement(statement, true, step))
                return false;
            EndTypeFlagBracket(subject, step);
        }
        else
        {
            QoRDFStatement referring;
            const QoRDFGUINode grandparent = parent.GetParent();
            // For "s p (a b)" this finds the statement with p that holds the list. It may come
            // back null, and then the first member cannot be removed while the others can.
            if (!grandparent.IsNull())
                referring = FindNodeStatement(grandparent, grandparent.GetPredicate(), parentResource);
            if (!removeMember(parentResource, referring))
                return false;
        }
    }
    else if (IsStatementObj(parentSymbol))
    {
        QoRDFStatement holder(parentSymbol);
        const uint32_t code = holder.GetPredicate().GetTypeFlags();
        // With such a predicate, from level 2 on, the rows below the statement are the members of
        // its list. The holder is then both where the list starts and the statement to change if
        // the first member goes.
        if (level > 1 && IsPredicateCode(code, 0x12900001) &&
            holder.GetObjectKind() == QoRDFStatement::OBJECT_RESOURCE)
        {
            if (!removeMember(holder.GetObjectResource(), holder))
                return false;
        }
        else
        {
            if (holder.IsFromOtherDocument())
            {
                message.LoadString(IDS_RDF_EDIT_IMPORTED_STATEMENT);
                return false;
            }
            const QoRDFResource subject = holder.GetSubject();
            BeginTypeFlagBracket(subject, step);
            // The object is cleared but the statement stays, so the predicate row remains and can
            // be given a new object.
            holder.ClearObject(step);
            EndTypeFlagBracket(subject, step);
        }
    }
    else
        return false;

    const QoRDFResource anonymous = QoRDFResource::Of(object);
    if (!anonymous.IsNull() && anonymous.GetRepository() &&
        anonymous.GetKind() == QoRDFResource::KIND_ANONYMOUS && !DeleteResourceDeep(anonymous, true, step, 0))
    {
        message.LoadString(IDS_RDF_EDIT_CANNOT_DELETE);
        return false;
    }
    return true;
}
