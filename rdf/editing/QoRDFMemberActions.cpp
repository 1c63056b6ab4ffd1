/*
 * Adds members to lists and instances to classes, and finds unused names for new resources. A list
 * grows by one new cell, which is appended to the chain or, for an empty list, becomes the head
 * that the holding statement must then point to. A new instance takes its name from
 * MakeNewResourceName, gets its type statement first, and then empty statements for the properties
 * its class restricts. Both commands work through the undo step and leave in focus or created what
 * the view should turn to.
 */
#include "rdf/editing/QoRDFMemberActions.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "rdf/editing/QoRDFAnnotationActions.h"
#include "rdf/editing/QoRDFListActions.h"
#include "rdf/editing/QoRDFResourceListing.h"
#include "rdf/editing/QoRDFStatementActions.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "rdf/model/QoRDFVocabulary.h"
#include "resources/resource.h"

using RDF = QoRDFVocabularyRDF;
using OWL = QoRDFVocabularyOWL;

QoRDFResource MakeNewResourceName(QoRDFRepository* repository, bool capitalised)
{
    if (!repository)
        return QoRDFResource();
    std::u16string base = u"urn:";
    if (const QoRDFPrefixEntry* entry = repository->FindPrefixEntry(QoSymbol(u"urn")))
    {
        if (entry->namespaceURI.c_str())
            base = entry->namespaceURI.c_str();
    }
    base += capitalised ? u"Unnamed-" : u"unnamed-";
    // The names in use are read off the registry's run of URIs that begin with the base (it is
    // ordered by URI): one pass over them instead of a lookup per candidate, which made adding many
    // instances quadratic in lookups. With k names in use, the first free number is at most k + 1.
    const QoRDFRepository::Registry& registry = repository->GetResources();
    std::vector<bool> taken;
    // The walk starts at the first URI not less than the base and ends at the first that does not
    // begin with it. Names that share a prefix lie together in the order, so nothing after that
    // point can match.
    for (auto at = registry.lower_bound(QoRDFResource(base.c_str())); at != registry.end(); ++at)
    {
        const char16_t* text = nullptr;
        size_t length = 0;
        QoRDFURITextOf(at->GetURI(), text, length);
        const std::u16string_view uri(text, length);
        if (!uri.starts_with(base))
            break;
        const std::u16string_view digits = uri.substr(base.size());
        // Only the names this routine makes count: decimal, no leading zero.
        if (digits.empty() || digits.size() > 19 || digits[0] == u'0')
            continue;
        // At most 19 digits get here, so n stays below 10^19 and fits in 64 bits. With a character
        // that is no digit the sum is meaningless, but decimal is then false and the name is
        // skipped.
        uint64_t n = 0;
        bool decimal = true;
        for (char16_t c : digits)
        {
            decimal = decimal && c >= u'0' && c <= u'9';
            n = n * 10 + static_cast<uint64_t>(c - u'0');
        }
        // A number above registry.size() + 1 cannot affect the first free one, and skipping it
        // bounds the vector. With 5 resources registered, a name ending in 900000 is passed over
        // instead of growing taken to 900001 entries.
        if (!decimal || n > registry.size() + 1)
            continue;
        if (taken.size() <= n)
            taken.resize(n + 1, false);
        taken[n] = true;
    }
    // Entry 0 is never set, since names with a leading zero are skipped. With 1, 2 and 4 in use,
    // taken has five entries and the loop stops at 3. With 1 and 2 in use it runs off the end and
    // gives 3 as well.
    uint64_t n = 1;
    while (n < taken.size() && taken[n])
        ++n;
    std::u16string name = base;
    for (char c : std::to_string(n))
        name += static_cast<char16_t>(c);
    return QoRDFResource(name.c_str());
}

// The type URI is kept as a pointer, not copied, so the string must live as long as the action
// does.
QoRDFGUIActionImpl_Add_list_member::QoRDFGUIActionImpl_Add_list_member(unsigned captionId,
                                                                       const QoRDFGUINode& node_,
                                                                       const char16_t* memberTypeURI)
    : memberType(memberTypeURI)
{
    node = node_;
    LoadCaption(captionId);
    commandId = static_cast<int32_t>(captionId);
}

bool QoRDFGUIActionImpl_Add_list_member::Execute(QoRDFUndoStep* step)
{
    const QoRDFResource list = QoRDFResource::Of(node.GetResource());
    QoRDFRepository* repository = list.GetRepository();
    if (!repository)
        return false;
    QoRDFResource head = list;
    QoRDFResource member;
    if (memberType && memberType[0])
        member = QoRDFResource(memberType);
    else
        member.MakeAnonymous(repository, step);
    member = repository->RegisterResource(member, step);
    auto [first, rest] = NewListCell(repository, step);
    if (first.IsNull())
        return false;
    first.SetObjectResource(member, step);
    const uint32_t word = list.GetTypeFlags();
    // Two tests find an empty list: the nil resource itself, and a type-flag word marked nil. The
    // word is read as flags only when its bit 0 is clear.
    const bool empty = IsNilResource(list) || ((word & 1) == 0 && (word & TF_RDF_NIL) != 0);
    // An empty list has no last cell to link from, so the new cell itself becomes the list.
    // Otherwise the head stays and the cell is hooked on at the end.
    if (empty)
        head = first.GetSubject();
    else if (!AppendListCell(list, first, step))
    {
        message.LoadString(IDS_RDF_EDIT_IMPORTED_STATEMENT);
        return false;
    }
    if (!head.IsSame(list))
    {
        // The statement that held the empty list now holds the new one.
        const QoRDFGUINode parent = node.GetParent();
        // The list node hangs below its predicate row, and that row below the subject. For "s p
        // ()" the node is the empty list, parent gives p and owner gives s.
        const QoRDFGUINode owner = parent.GetParent();
        if (!parent.IsNull() && !owner.IsNull())
        {
            const QoRDFResource subject = QoRDFResource::Of(owner.GetResource());
            const QoRDFResource predicate = parent.GetPredicate();
            if (!subject.IsNull() && !predicate.IsNull())
            {
                auto range = subject.GetStatements().equal_range(QoRDFStatement(predicate));
                for (auto at = range.first; at != range.second; ++at)
                {
                    if (!(at->GetObject() == list))
                        continue;
                    if (at->IsFromOtherDocument())
                    {
                        message.LoadString(IDS_RDF_EDIT_IMPORTED_STATEMENT);
                        return false;
                    }
                    // Setting the object can move the statement within the set being walked, so
                    // the change is made through a copy and the loop is left at once.
                    QoRDFStatement holder = *at;
                    holder.SetObjectResource(head, step);
                    break;
                }
            }
        }
        node->AttachResource(head);
    }
    focus = QoSymbol();
    created.assign(1, member);
    return true;
}

// The action class has no constructor that takes a node, so node, caption and command id are set
// here. Execute finds its class through node and answers false without one that has a repository.
QoRDFGUIAction MakeAddClassMemberAction(const QoRDFGUINode& node)
{
    auto* action = new QoRDFGUIActionImpl_Add_Class_Member();
    action->node = node;
    action->caption.FormatResource(IDS_RDF_ACTION_ADD_NEW_INSTANCE);
    action->commandId = IDS_RDF_ACTION_ADD_NEW_INSTANCE;
    return QoRDFGUIAction(action);
}

bool QoRDFGUIActionImpl_Add_Class_Member::Execute(QoRDFUndoStep* step)
{
    const QoRDFResource cls = QoRDFResource::Of(node.GetResource());
    QoRDFRepository* repository = cls.GetRepository();
    if (!repository)
        return false;
    const QoRDFResource instance = MakeNewResourceName(repository, false);
    const QoRDFStatement typed =
        CreateStatement(repository, instance, QoRDFResource(RDF::psz_type), cls, step);
    if (typed.IsNull())
        return false;
    // The name was only computed so far. From here on the work goes on with the subject the new
    // type statement holds.
    const QoRDFResource created_ = typed.GetSubject();
    ComputeTypeFlags(created_);
    ClassPropertyMap properties;
    CollectRestrictedProperties(cls, properties);
    const QoRDFResource thing = QoRDFResource(OWL::psz_Thing);
    for (const auto& [property, entry] : properties)
    {
        // A minimum read from the file may be as large as 2^64 - 1: the empty statements stop at a cap.
        const uint64_t count = std::min(entry.minimum, QO_NEW_INSTANCE_STATEMENT_CAP);
        const uint32_t word = property.GetTypeFlags();
        const bool datatype = (word & 1) == 0 && (word & TF_OWL_DATATYPE_PROPERTY) != 0;
        for (uint64_t i = 0; i < count; ++i)
        {
            if (datatype)
                CreateLiteralStatement(created_, property, QoSymbol(), step);
            else
                CreateStatement(repository, created_, property, thing, step);
        }
    }
    // The flags are computed a second time because the statements just added came after the first
    // computation.
    ComputeTypeFlags(created_);
    focus = created_;
    return true;
}
