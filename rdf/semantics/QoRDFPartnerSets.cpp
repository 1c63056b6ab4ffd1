/*
 * Collects the resources that RDF and OWL statements link to a given one, such as disjoint
 * classes, different or same individuals and sub-properties, and counts distinct values on that
 * basis. The collectors add statement parts to a caller's QoRDFPartSet and return its whole size,
 * earlier parts included. Statement lookups ask the QoRDFPartnerIndex active for the repository,
 * and without one scan the predicate's run into a scratch buffer. An index enters itself in a
 * shared map while it lives and fills its tables on first use; nothing here refreshes them, so the
 * statements must stay unchanged meanwhile.
 */
#include "rdf/semantics/QoRDFPartnerSets.h"

#include <algorithm>
#include <functional>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"
#include "rdf/model/QoRDFVocabulary.h"

namespace qordfpartner_detail
{

using Statements = QoRDFPartnerIndex::Statements;
using Run = std::pair<QoRDFStatementSet::const_iterator, QoRDFStatementSet::const_iterator>;

int KindRank(const QoSymbol& symbol)
{
    if (symbol.IsNull())
        return 0;
    if (symbol.IsClass(QoRDFResource::GetClassRecord()))
        return 1;
    if (symbol.IsClass(QoRDFLiteral::GetClassRecord()))
        return 2;
    return 3;
}

// The run of a predicate in its repository's predicate index.
Run RunOf(const QoRDFResource& p)
{
    static const QoRDFStatementSet none;
    QoRDFRepository* repository = p.IsNull() ? nullptr : p.GetRepository();
    if (!repository)
        return {none.end(), none.end()};
    return repository->GetPredicateIndex().equal_range(QoRDFStatement(p));
}

bool IsObject(const QoRDFStatement& statement, const QoRDFResource& r)
{
    return statement.GetObjectKind() == QoRDFStatement::OBJECT_RESOURCE &&
           statement.GetObject().GetPointer() == r.GetPointer();
}

bool IsSubject(const QoRDFStatement& statement, const QoRDFResource& r)
{
    return statement.GetSubject().GetPointer() == r.GetPointer();
}

// A list term through the hook, else by URI: lists are walked in repositories without a hook too.
QoRDFResource ListTerm(const QoRDFResource& anyResource, uint32_t code, const char16_t* uri)
{
    QoRDFRepository* repository = anyResource.IsNull() ? nullptr : anyResource.GetRepository();
    if (!repository)
        return QoRDFResource();
    // A repository may have no hook or one of another type. The cast gives null in both cases and
    // the URI lookup below takes over, as it does when the hook knows no such term.
    if (const auto* hook = dynamic_cast<const QoRDFSemanticRepositoryHook*>(repository->GetHook()))
    {
        QoRDFResource term = hook->GetTermResource(code);
        if (!term.IsNull())
            return term;
    }
    return repository->FindResourceByText(uri);
}

// The statements of r with predicate p, in order.
std::pair<QoRDFStatementSet::const_iterator, QoRDFStatementSet::const_iterator> OwnRun(const QoRDFResource& r,
                                                                                       const QoRDFResource& p)
{
    static const QoRDFStatementSet none;
    if (r.IsNull() || p.IsNull())
        return {none.end(), none.end()};
    return r.GetStatements().equal_range(QoRDFStatement(p));
}

// The result refers either to a table of the index or to scratch. In the second case the next call
// with the same buffer overwrites it, so callers finish reading first or copy. A statement that
// names r on both sides appears once either way.
const Statements& NamingStatements(const QoRDFResource& p, const QoRDFResource& r, Statements& scratch)
{
    if (QoRDFPartnerIndex* index = QoRDFPartnerIndex::Of(p.GetRepository()))
        return index->Naming(p, r);
    scratch.clear();
    for (auto [at, end] = RunOf(p); at != end; ++at)
        if (IsSubject(*at, r) || IsObject(*at, r))
            scratch.push_back(*at);
    return scratch;
}

const Statements& ObjectStatements(const QoRDFResource& p, const QoRDFResource& r, Statements& scratch)
{
    if (QoRDFPartnerIndex* index = QoRDFPartnerIndex::Of(p.GetRepository()))
        return index->WithObject(p, r);
    scratch.clear();
    for (auto [at, end] = RunOf(p); at != end; ++at)
        if (IsObject(*at, r))
            scratch.push_back(*at);
    return scratch;
}

// Every resource a list holds as the object of an rdf:first statement met before the cell's first
// rdf:rest statement (where a search for a cell stops looking), once each.
void ListMembers(const QoRDFResource& head, const std::function<void(const QoRDFResource&)>& visit)
{
    const QoRDFResource nil = ListTerm(head, TF_RDF_NIL, QoRDFVocabularyRDF::psz_nil);
    const QoRDFResource first =
        ListTerm(head, QoRDFPartnerTermCodes::rdfFirst, QoRDFVocabularyRDF::psz_first);
    const QoRDFResource rest = ListTerm(head, QoRDFPartnerTermCodes::rdfRest, QoRDFVocabularyRDF::psz_rest);
    QoRDFVisitedSet cells;
    QoRDFResource cell = head;
    // The walk ends at rdf:nil, at a cell without a following resource, or at a cell seen before,
    // so a circular list terminates.
    while (!cell.IsNull() && !cell.IsSame(nil) && cells.insert(cell.GetPointer()).second)
    {
        QoRDFResource next;
        for (const QoRDFStatement& statement : cell.GetStatements())
        {
            const QoRDFResource predicate = statement.GetPredicate();
            if (!first.IsNull() && predicate.IsSame(first))
            {
                const QoRDFResource item = statement.GetObjectIfResource();
                if (!item.IsNull())
                    visit(item);
            }
            else if (!rest.IsNull() && predicate.IsSame(rest))
            {
                next = statement.GetObjectIfResource();
                break;
            }
        }
        cell = next;
    }
}

void CollectListItems(const QoRDFResource& head, Statements& out)
{
    const QoRDFResource first =
        ListTerm(head, QoRDFPartnerTermCodes::rdfFirst, QoRDFVocabularyRDF::psz_first);
    const QoRDFResource rest = ListTerm(head, QoRDFPartnerTermCodes::rdfRest, QoRDFVocabularyRDF::psz_rest);
    QoRDFVisitedSet cells;
    QoRDFResource cell = head;
    while (!cell.IsNull() && !cell.GetURI().EqualsText(QoRDFVocabularyRDF::psz_nil) &&
           cells.insert(cell.GetPointer()).second)
    {
        QoRDFStatement firstStatement;
        QoRDFStatement restStatement;
        // Both loops run to the end, so the last statement counts: a cell with the rdf:first items
        // a and b contributes b alone, whereas ListMembers visits both if they come before
        // rdf:rest.
        for (auto [at, end] = OwnRun(cell, first); at != end; ++at)
            firstStatement = *at;
        for (auto [at, end] = OwnRun(cell, rest); at != end; ++at)
            restStatement = *at;
        if (!firstStatement.IsNull())
            out.push_back(firstStatement);
        if (restStatement.IsNull())
            break;
        cell = restStatement.GetObjectIfResource();
    }
}

const Statements& ListItemStatements(const QoRDFResource& head, Statements& scratch)
{
    if (QoRDFPartnerIndex* index = QoRDFPartnerIndex::Of(head.IsNull() ? nullptr : head.GetRepository()))
        return index->ListItems(head);
    scratch.clear();
    CollectListItems(head, scratch);
    return scratch;
}

// Without an index each list is searched by itself. FindListCell and ListMembers stop at the same
// point in a cell, so both ways find the same statements.
const Statements& ListsHoldingStatements(const QoRDFResource& p, const QoRDFResource& r, Statements& scratch)
{
    if (QoRDFPartnerIndex* index = QoRDFPartnerIndex::Of(p.GetRepository()))
        return index->ListsHolding(p, r);
    scratch.clear();
    for (auto [at, end] = RunOf(p); at != end; ++at)
    {
        const QoRDFStatement cell = FindListCell(at->GetObjectIfResource(), r).first;
        if (!cell.IsNull())
            scratch.push_back(*at);
    }
    return scratch;
}

// One entry per repository, pointing at the innermost index. The static lives in a function so
// that it exists before its first use, whatever the order of initialisation.
std::unordered_map<const QoRDFRepository*, QoRDFPartnerIndex*>& ActiveIndexes()
{
    static std::unordered_map<const QoRDFRepository*, QoRDFPartnerIndex*> active;
    return active;
}

} // namespace qordfpartner_detail

namespace qordfpd = qordfpartner_detail;

// Orders by kind, then by text, and by address only as a last resort, so that the order of keys
// with different texts does not depend on where the symbols were allocated.
bool QoRDFPartKeyLess::operator()(const QoSymbol& a, const QoSymbol& b) const
{
    if (a.GetPointer() == b.GetPointer())
        return false;
    const int rankA = qordfpd::KindRank(a);
    const int rankB = qordfpd::KindRank(b);
    if (rankA != rankB)
        return rankA < rankB;
    if (rankA == 1)
    {
        const int order = QoRDFCompareURIText(QoRDFResource::Of(a).GetURI(), QoRDFResource::Of(b).GetURI());
        if (order != 0)
            return order < 0;
    }
    else if (rankA == 2)
    {
        const QoRDFLiteral first = QoRDFLiteral::Of(a);
        const QoRDFLiteral second = QoRDFLiteral::Of(b);
        int order = first.GetText().Compare(second.GetText());
        if (order == 0)
            order = first.GetKind() - second.GetKind();
        if (order == 0)
            order = first.GetLanguageOrDatatype().Compare(second.GetLanguageOrDatatype());
        if (order != 0)
            return order < 0;
    }
    // Distinct symbols that read alike still need an order, otherwise a map would merge them.
    // std::less gives a total order for unrelated pointers, which the plain operator does not
    // promise.
    return std::less<const void*>()(a.GetPointer(), b.GetPointer());
}

// The first part stored for a value wins: emplace leaves an existing entry alone and the result is
// false. CollectSubProperties relies on that result to stop in cycles.
bool QoRDFPartSet::Insert(const QoSymbol& part)
{
    return parts.emplace(QoRDFStatementPart::GetSideValue(part), part).second;
}

const QoSymbol& QoRDFPartSet::Find(const QoSymbol& value) const
{
    auto found = parts.find(value);
    return found == parts.end() ? QoSymbol::GetEmpty() : found->second;
}

const QoSymbol& QoRDFPartSet::First() const
{
    return parts.empty() ? QoSymbol::GetEmpty() : parts.begin()->second;
}

// Identity is by pointer, not by value, so equal values written in two ways both go in;
// CountDistinctLiterals compares those later. The vector keeps the order of insertion.
bool QoRDFLiteralSet::Insert(const QoRDFLiteral& literal)
{
    if (literal.IsNull() || !seen.insert(literal.GetPointer()).second)
        return false;
    literals.push_back(literal);
    return true;
}

const QoRDFPartnerIndex::Statements QoRDFPartnerIndex::noStatements;

// From here on lookups in this repository use the new index. An index that was active before is
// kept in previous, so indexes nest and must be destroyed in the reverse order of their creation.
QoRDFPartnerIndex::QoRDFPartnerIndex(QoRDFRepository& repository_) : repository(repository_)
{
    QoRDFPartnerIndex*& slot = qordfpd::ActiveIndexes()[&repository];
    previous = slot;
    slot = this;
}

QoRDFPartnerIndex::~QoRDFPartnerIndex()
{
    auto& active = qordfpd::ActiveIndexes();
    auto found = active.find(&repository);
    if (found == active.end() || found->second != this)
        return;
    // The outer index takes over again. Without one the entry is erased, so that Of returns null
    // and lookups go back to scanning.
    if (previous)
        found->second = previous;
    else
        active.erase(found);
}

QoRDFPartnerIndex* QoRDFPartnerIndex::Of(const QoRDFRepository* repository)
{
    if (!repository)
        return nullptr;
    auto& active = qordfpd::ActiveIndexes();
    auto found = active.find(repository);
    return found == active.end() ? nullptr : found->second;
}

// Creates the entry on first use. Its tables are filled independently, each under its own flag, so
// a predicate asked for by object alone does not pay for the others.
QoRDFPartnerIndex::Runs& QoRDFPartnerIndex::RunsOf(const QoRDFResource& p)
{
    return runs[p.GetPointer()];
}

const QoRDFPartnerIndex::Statements& QoRDFPartnerIndex::Naming(const QoRDFResource& p, const QoRDFResource& r)
{
    if (p.IsNull() || r.IsNull())
        return noStatements;
    Runs& entry = RunsOf(p);
    // The flag is set with the first request for p, whichever r it names, and one pass sorts the
    // whole run. Later requests are a single lookup, also when they find nothing.
    if (!entry.naming)
    {
        entry.naming = true;
        for (auto [at, end] = qordfpd::RunOf(p); at != end; ++at)
        {
            const QoSymbolImpl* subject = at->GetSubject().GetPointer();
            entry.namingOf[subject].push_back(*at);
            // A statement x p x is already filed under x as the subject; without this test it
            // would be listed twice.
            if (at->GetObjectKind() == QoRDFStatement::OBJECT_RESOURCE &&
                at->GetObject().GetPointer() != subject)
                entry.namingOf[at->GetObject().GetPointer()].push_back(*at);
        }
    }
    auto found = entry.namingOf.find(r.GetPointer());
    return found == entry.namingOf.end() ? noStatements : found->second;
}

const QoRDFPartnerIndex::Statements& QoRDFPartnerIndex::WithObject(const QoRDFResource& p,
                                                                   const QoRDFResource& r)
{
    if (p.IsNull() || r.IsNull())
        return noStatements;
    Runs& entry = RunsOf(p);
    if (!entry.byObject)
    {
        entry.byObject = true;
        for (auto [at, end] = qordfpd::RunOf(p); at != end; ++at)
            if (at->GetObjectKind() == QoRDFStatement::OBJECT_RESOURCE)
                entry.withObject[at->GetObject().GetPointer()].push_back(*at);
    }
    auto found = entry.withObject.find(r.GetPointer());
    return found == entry.withObject.end() ? noStatements : found->second;
}

const QoRDFPartnerIndex::Statements& QoRDFPartnerIndex::ListsHolding(const QoRDFResource& p,
                                                                     const QoRDFResource& r)
{
    if (p.IsNull() || r.IsNull())
        return noStatements;
    Runs& entry = RunsOf(p);
    if (!entry.lists)
    {
        entry.lists = true;
        for (auto [at, end] = qordfpd::RunOf(p); at != end; ++at)
        {
            const QoRDFStatement statement = *at;
            qordfpd::ListMembers(statement.GetObjectIfResource(),
                                 [&](const QoRDFResource& member)
                                 {
                                     qordfpd::Statements& holding = entry.listsHolding[member.GetPointer()];
                                     // A list such as (x y x) visits x twice for the same
                                     // statement. Statements are handled one after the other, so a
                                     // repeat can only be the last one stored, and looking at the
                                     // back is enough.
                                     if (holding.empty() || !holding.back().IsSame(statement))
                                         holding.push_back(statement);
                                 });
        }
    }
    auto found = entry.listsHolding.find(r.GetPointer());
    return found == entry.listsHolding.end() ? noStatements : found->second;
}

const QoRDFPartnerIndex::Statements& QoRDFPartnerIndex::ListItems(const QoRDFResource& head)
{
    if (head.IsNull())
        return noStatements;
    // An empty list is remembered as well: its entry exists after the first call, so the cells are
    // not walked again.
    auto [found, inserted] = listItems.try_emplace(head.GetPointer());
    if (inserted)
        qordfpd::CollectListItems(head, found->second);
    return found->second;
}

const QoRDFPartnerIndex::Statements& StatementsWithObject(const QoRDFResource& p, const QoRDFResource& r,
                                                          QoRDFPartnerIndex::Statements& scratch)
{
    return qordfpd::ObjectStatements(p, r, scratch);
}

QoRDFResource PartResource(const QoSymbol& part)
{
    return QoRDFResource::Of(QoRDFStatementPart::GetSideValue(part));
}

// A null term means there is no such axiom to read. The collectors treat it as nothing to add, so
// a missing hook needs no separate test in them.
QoRDFResource PartnerTerm(const QoRDFSemanticRepositoryHook* hook, uint32_t code)
{
    return hook ? hook->GetTermResource(code) : QoRDFResource();
}

// Gathers what p links to x, in either direction, and what it links to the superclasses or
// super-properties of x. With c below d and d owl:disjointWith e, starting at c adds e. Partners
// of partners are not followed.
size_t CollectPartners(const QoRDFResource& x, const QoRDFResource& p, QoRDFPartSet& result,
                       QoRDFVisitedSet& visited)
{
    if (x.IsNull() || p.IsNull())
        return result.Size();
    const QoRDFSemanticRepositoryHook* hook = GetSemanticHook(x);
    const QoRDFResource subClassOf = PartnerTerm(hook, QoRDFPartnerTermCodes::rdfsSubClassOf);
    const QoRDFResource subPropertyOf = PartnerTerm(hook, QoRDFPartnerTermCodes::rdfsSubPropertyOf);
    // Depth first from x, each resource's own links before those of its first superclass. Most
    // resources have no superclass: the stack stays unallocated for them.
    std::vector<QoRDFResource> pending;
    qordfpd::Statements scratch;
    // Under an index, a fresh walk that met no statement of p is remembered for every resource it
    // passed: the walks from the properties of a long chain then stay linear together.
    QoRDFPartnerIndex* index = QoRDFPartnerIndex::Of(p.GetRepository());
    std::unordered_set<const QoSymbolImpl*>* fruitless = index ? &index->FruitlessWalks(p) : nullptr;
    // The walk may be recorded below only if visited held nothing at the start. Resources entered
    // by an earlier walk may have had statements of p that this one never met.
    const bool fresh = visited.empty();
    bool met = false;
    for (QoRDFResource current = x;; current = std::move(pending.back()), pending.pop_back())
    {
        // A resource known as fruitless is skipped with its whole upward branch, since the walk
        // that recorded it had found nothing above it either. Null entries come from links whose
        // object is no resource.
        if (!current.IsNull() && !(fruitless && fruitless->count(current.GetPointer())) &&
            visited.insert(current.GetPointer()).second)
        {
            for (const QoRDFStatement& statement : qordfpd::NamingStatements(p, current, scratch))
            {
                met = true;
                if (qordfpd::IsSubject(statement, current))
                    result.Insert(QoRDFStatementPart::Create(statement, 2));
                else
                    result.Insert(QoRDFStatementPart::Create(statement, 0));
            }
            QoRDFResource up;
            if (HasClassFlags(current, TF_OWL_CLASS))
                up = subClassOf;
            else if (HasClassFlags(current, QO_OWL_PROPERTY_FLAGS))
                up = subPropertyOf;
            auto [first, end] = qordfpd::OwnRun(current, up);
            const size_t below = pending.size();
            for (auto at = first; at != end; ++at)
                pending.push_back(at->GetObjectIfResource());
            // Only the part just pushed is turned round. For the superclasses b and c the stack
            // ends in c, b, so b comes off first and its own superclasses go before c.
            std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(below), pending.end());
        }
        if (pending.empty())
            break;
    }
    if (fruitless && fresh && !met)
        fruitless->insert(visited.begin(), visited.end());
    return result.Size();
}

size_t CollectDisjointClasses(const QoRDFResource& c, QoRDFPartSet& result,
                              const QoRDFSemanticRepositoryHook* hook)
{
    const QoRDFResource disjointWith = PartnerTerm(hook, QoRDFPartnerTermCodes::owlDisjointWith);
    if (c.IsNull() || disjointWith.IsNull() ||
        !HasClassFlags(c, TF_OWL_CLASS | TF_OWL_THING | TF_OWL_NOTHING | TF_COMPLETE))
        return result.Size();
    QoRDFVisitedSet visited;
    return CollectPartners(c, disjointWith, result, visited);
}

// Joins the disjoint classes of the declared types of x. Each type gets a walk with a fresh
// visited set, and result drops what several types have in common.
size_t CollectDisjointClassesOfTypes(const QoRDFResource& x, QoRDFPartSet& result,
                                     const QoRDFSemanticRepositoryHook* hook)
{
    const QoRDFResource type = PartnerTerm(hook, QoRDFPartnerTermCodes::rdfType);
    if (x.IsNull() || type.IsNull() || !HasClassFlags(x, TF_INDIVIDUAL))
        return result.Size();
    for (auto [at, end] = qordfpd::OwnRun(x, type); at != end; ++at)
        CollectDisjointClasses(at->GetObjectIfResource(), result, hook);
    return result.Size();
}

size_t CollectDifferentFrom(const QoRDFResource& x, QoRDFPartSet& result,
                            const QoRDFSemanticRepositoryHook* hook)
{
    QoRDFVisitedSet visited;
    return CollectPartners(x, PartnerTerm(hook, QoRDFPartnerTermCodes::owlDifferentFrom), result, visited);
}

// Partners are direct ones: with a owl:sameAs b and b owl:sameAs c, the individual a yields b but
// not c.
size_t CollectSameAs(const QoRDFResource& x, QoRDFPartSet& result, const QoRDFSemanticRepositoryHook* hook)
{
    QoRDFVisitedSet visited;
    return CollectPartners(x, PartnerTerm(hook, QoRDFPartnerTermCodes::owlSameAs), result, visited);
}

size_t CollectAllDifferentPartners(const QoRDFResource& x, QoRDFPartSet& result,
                                   const QoRDFSemanticRepositoryHook* hook)
{
    const QoRDFResource distinctMembers = PartnerTerm(hook, QoRDFPartnerTermCodes::owlDistinctMembers);
    if (x.IsNull() || distinctMembers.IsNull())
        return result.Size();
    qordfpd::Statements scratch;
    // A second buffer is needed because scratch may be under iteration in the outer loop while the
    // inner call refills items.
    qordfpd::Statements items;
    for (const QoRDFStatement& statement : qordfpd::ListsHoldingStatements(distinctMembers, x, scratch))
    {
        // For x = a and the list (a b c) this adds b and c.
        for (const QoRDFStatement& first :
             qordfpd::ListItemStatements(statement.GetObjectIfResource(), items))
            if (!qordfpd::IsObject(first, x))
                result.Insert(QoRDFStatementPart::Create(first, 2));
    }
    return result.Size();
}

// Puts both ways of stating difference into one set, pairwise owl:differentFrom and the lists of
// owl:distinctMembers. If result was empty before, a return of 0 means that no individual is
// declared different from x.
size_t CollectDeclaredDifferent(const QoRDFResource& x, QoRDFPartSet& result,
                                const QoRDFSemanticRepositoryHook* hook)
{
    CollectDifferentFrom(x, result, hook);
    return CollectAllDifferentPartners(x, result, hook);
}

// Returns true when the sets have nothing in common and false at the first shared value, with the
// part from d in out. On true, out is left as it was.
bool PartnerSetsOverlap(const QoRDFPartSet& d, const QoRDFPartSet& s, QoSymbol& out)
{
    if (d.IsEmpty() || s.IsEmpty())
        return true;
    for (const auto& [value, part] : d)
        if (s.PointsAt(value))
        {
            out = part;
            return false;
        }
    return true;
}

size_t CollectSubProperties(const QoRDFResource& x, const QoRDFResource& p, QoRDFPartSet& result)
{
    if (x.IsNull() || p.IsNull())
        return result.Size();
    // The statements still to look at for each property the walk is inside, innermost last.
    struct Frame
    {
        // A copy of the statements, because scratch is overwritten by the lookup for the next
        // level while this level is still unfinished.
        qordfpd::Statements below;
        size_t next = 0;
    };
    std::vector<Frame> frames;
    qordfpd::Statements scratch;
    frames.push_back({qordfpd::ObjectStatements(p, x, scratch), 0});
    while (!frames.empty())
    {
        Frame& frame = frames.back();
        if (frame.next == frame.below.size())
        {
            frames.pop_back();
            continue;
        }
        // The statement is copied and the position moved on before the push, which may reallocate
        // frames and leave this reference dangling.
        const QoRDFStatement statement = frame.below[frame.next++];
        // With q below p and p below q, the walk from p adds q, then p itself, and stops when q
        // turns up again.
        if (result.Insert(QoRDFStatementPart::Create(statement, 0)))
            frames.push_back({qordfpd::ObjectStatements(p, statement.GetSubject(), scratch), 0});
    }
    return result.Size();
}

size_t CollectSubPropertiesOf(const QoRDFResource& x, QoRDFPartSet& result,
                              const QoRDFSemanticRepositoryHook* hook)
{
    const QoRDFResource subPropertyOf = PartnerTerm(hook, QoRDFPartnerTermCodes::rdfsSubPropertyOf);
    if (subPropertyOf.IsNull() || !HasClassFlags(x, TF_OWL_OBJECT_PROPERTY | TF_OWL_DATATYPE_PROPERTY))
        return result.Size();
    return CollectSubProperties(x, subPropertyOf, result);
}

size_t CollectValueProperties(const QoRDFResource& x, QoRDFPartSet& result,
                              const QoRDFSemanticRepositoryHook* hook)
{
    const QoRDFResource equivalentProperty = PartnerTerm(hook, QoRDFPartnerTermCodes::owlEquivalentProperty);
    if (!equivalentProperty.IsNull())
    {
        QoRDFVisitedSet visited;
        CollectPartners(x, equivalentProperty, result, visited);
    }
    return CollectSubPropertiesOf(x, result, hook);
}

// The terms are looked up once for the whole walk. The cursor stands before the list until the
// first call of Next, which moves it to the head.
QoRDFListCursor::QoRDFListCursor(const QoRDFResource& head_)
    : head(head_), nil(qordfpd::ListTerm(head_, TF_RDF_NIL, QoRDFVocabularyRDF::psz_nil)),
      first(qordfpd::ListTerm(head_, QoRDFPartnerTermCodes::rdfFirst, QoRDFVocabularyRDF::psz_first)),
      rest(qordfpd::ListTerm(head_, QoRDFPartnerTermCodes::rdfRest, QoRDFVocabularyRDF::psz_rest))
{
}

// A null symbol comes back at the end of the list, but also for a cell without rdf:first. The step
// count covers the cells entered and leaves out rdf:nil.
QoSymbol QoRDFListCursor::Next()
{
    if (!started)
    {
        started = true;
        current = head;
    }
    else if (!current.IsNull())
    {
        auto [at, end] = qordfpd::OwnRun(current, rest);
        current = at == end ? QoRDFResource() : at->GetObjectIfResource();
    }
    if (!current.IsNull() && !current.IsSame(nil))
    {
        // A list that leads back into itself ends where it would repeat.
        if (!cells.insert(current.GetPointer()).second)
            current = QoRDFResource();
        else
            ++steps;
    }
    return CurrentItem();
}

QoSymbol QoRDFListCursor::CurrentItem() const
{
    if (current.IsNull() || current.IsSame(nil))
        return QoSymbol();
    auto [at, end] = qordfpd::OwnRun(current, first);
    return at == end ? QoSymbol() : at->GetObject();
}

// Returns the rdf:first and rdf:rest statements of the cell that holds value, the second null if
// the cell has no rdf:rest, or two null statements if no cell matches. For the list (a b), finding
// b sets previous to the cell of a; finding a leaves previous untouched, as the head has no cell
// before it; a failed search sets it to rdf:nil.
std::pair<QoRDFStatement, QoRDFStatement> FindListCell(const QoRDFResource& l, const QoSymbol& value,
                                                       QoRDFResource* previous)
{
    const QoRDFResource nil = qordfpd::ListTerm(l, TF_RDF_NIL, QoRDFVocabularyRDF::psz_nil);
    const QoRDFResource first =
        qordfpd::ListTerm(l, QoRDFPartnerTermCodes::rdfFirst, QoRDFVocabularyRDF::psz_first);
    const QoRDFResource rest =
        qordfpd::ListTerm(l, QoRDFPartnerTermCodes::rdfRest, QoRDFVocabularyRDF::psz_rest);
    QoRDFVisitedSet cells;
    QoRDFResource cell = l;
    while (!cell.IsNull() && !cell.IsSame(nil) && cells.insert(cell.GetPointer()).second)
    {
        QoRDFResource next;
        for (const QoRDFStatement& statement : cell.GetStatements())
        {
            const QoRDFResource predicate = statement.GetPredicate();
            if (!first.IsNull() && predicate.IsSame(first) && statement.GetObject() == value)
            {
                auto [at, end] = qordfpd::OwnRun(cell, rest);
                return {statement, at == end ? QoRDFStatement() : *at};
            }
            if (!rest.IsNull() && predicate.IsSame(rest))
            {
                if (previous)
                    *previous = cell;
                next = statement.GetObjectIfResource();
                break;
            }
        }
        // A cell without rdf:rest ends the list as rdf:nil would.
        cell = next;
    }
    if (previous)
        *previous = nil;
    return {};
}

uint64_t CountDistinctValues(QoRDFStatementSet::const_iterator begin, QoRDFStatementSet::const_iterator end,
                             const QoSymbol& pp, const QoRDFSemanticRepositoryHook* hook)
{
    const QoRDFResource p = PartResource(pp);
    // Values given through a sub-property are values of p as well, so the set holds p and
    // everything below it, and the predicates are matched against that.
    QoRDFPartSet properties;
    properties.Insert(pp);
    CollectSubPropertiesOf(p, properties, hook);
    if (HasClassFlags(p, TF_OWL_OBJECT_PROPERTY))
    {
        QoRDFPartSet values;
        for (auto at = begin; at != end; ++at)
            if (properties.PointsAt(at->GetPredicate()))
                values.Insert(QoRDFStatementPart::Create(*at, 2));
        return CountDistinctIndividuals(values, hook);
    }
    if (HasClassFlags(p, TF_OWL_DATATYPE_PROPERTY))
    {
        QoRDFLiteralSet values;
        for (auto at = begin; at != end; ++at)
            if (properties.PointsAt(at->GetPredicate()))
                values.Insert(QoRDFLiteral::Of(at->GetObject()));
        return CountDistinctLiterals(values);
    }
    // With neither flag there is no rule for comparing the values; 0 lets the functional test
    // pass.
    return 0;
}

uint64_t CountDistinctIndividuals(const QoRDFPartSet& v, const QoRDFSemanticRepositoryHook* hook)
{
    if (v.Size() < 2)
        return v.Size();
    // RDF names are not unique, so a value is counted only when declared different from all
    // counted so far. For a, b and c with a and b alone declared different, a and b count and c
    // does not, which gives 2.
    QoRDFPartSet counted;
    auto at = v.begin();
    counted.Insert(at->second);
    for (++at; at != v.end(); ++at)
    {
        QoRDFPartSet different;
        CollectDeclaredDifferent(QoRDFResource::Of(at->first), different, hook);
        if (ContainsAllOf(different, counted))
            counted.Insert(at->second);
    }
    return counted.Size();
}

uint64_t CountDistinctLiterals(const QoRDFLiteralSet& w)
{
    const std::vector<QoRDFLiteral>& items = w.Items();
    if (items.size() < 2)
        return items.size();
    std::vector<QoRDFLiteral> distinct{items.front()};
    for (size_t i = 1; i < items.size(); ++i)
    {
        const QoRDFLiteral& literal = items[i];
        const QoXSDatatype* value = literal.GetXSDDatatype();
        const bool equalsCounted = std::any_of(distinct.begin(), distinct.end(),
                                               [&](const QoRDFLiteral& counted)
                                               {
                                                   const QoXSDatatype* countedValue =
                                                       counted.GetXSDDatatype();
                                                   // Two typed literals are compared by value, so the
                                                   // integers 1 and 01 count once. One with a datatype
                                                   // value and one without are never equal, and two
                                                   // without must be the same literal.
                                                   if (value && countedValue)
                                                       return value->Compare(countedValue) == QoXSEqual;
                                                   return !value && !countedValue && literal == counted;
                                               });
        if (!equalsCounted)
            distinct.push_back(literal);
    }
    return distinct.size();
}

bool ContainsAllOf(const QoRDFPartSet& d, const QoRDFPartSet& k)
{
    if (d.IsEmpty() && k.IsEmpty())
        return true;
    for (const auto& entry : k)
        if (!d.PointsAt(entry.first))
            return false;
    return true;
}

bool HasInheritedPropertyFlag(const QoRDFResource& p, uint32_t bit, const QoRDFSemanticRepositoryHook* hook,
                              QoRDFVisitedSet& visited)
{
    const QoRDFResource subPropertyOf = PartnerTerm(hook, QoRDFPartnerTermCodes::rdfsSubPropertyOf);
    std::vector<QoRDFResource> pending{p};
    while (!pending.empty())
    {
        const QoRDFResource current = std::move(pending.back());
        pending.pop_back();
        // The flag is tested before the visited set, so p itself can answer without any climb. If
        // the hook is missing, the search ends with p.
        if (HasClassFlags(current, bit))
            return true;
        if (current.IsNull() || !visited.insert(current.GetPointer()).second)
            continue;
        if (subPropertyOf.IsNull() || !HasClassFlags(current, QO_OWL_PROPERTY_FLAGS))
            continue;
        for (auto [at, end] = qordfpd::OwnRun(current, subPropertyOf); at != end; ++at)
            pending.push_back(at->GetObjectIfResource());
    }
    return false;
}

// The caller owns the datatype. Null comes back for a null resource and for a URI outside the XSD
// namespace.
std::unique_ptr<QoXSDatatype> GetXSDDatatypeOfResource(const QoRDFResource& resource)
{
    if (resource.IsNull())
        return nullptr;
    const QoSymbol& uri = resource.GetURI();
    if (!IsXSDNamespaceURI(uri.c_str()))
        return nullptr;
    // Skipping namespaceLength characters is valid only after the namespace test above; what
    // remains is the local name, such as integer.
    const QoSymbol localName(uri.c_str() + QoRDFXSDDatatypes::namespaceLength);
    return std::unique_ptr<QoXSDatatype>(CreateDatatypeByName(localName, QoSymbol(), 0));
}
