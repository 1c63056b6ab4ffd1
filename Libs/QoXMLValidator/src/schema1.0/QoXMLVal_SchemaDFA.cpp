#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaDFA.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include "Libs/QoXMLValidator/src/facade/QoXMLValRunValidators.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaDFADtran.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "Libs/qocore/QoSymbolContainers.h"

namespace
{
const char16_t* const dfaUnit = u"libs\\qoxmlvalidator\\src\\schema1.0\\QoXMLVal_SchemaDFA";

std::u16string_view TextOf(const QoSymbol& symbol)
{
    const char16_t* text = symbol.GetPointer() ? symbol.c_str() : nullptr;
    return text ? std::u16string_view(text) : std::u16string_view();
}

QoXMLVal_SchemaDFATokenBase* SchemaToken(const QoDFAToken& token)
{
    QoDFATokenImpl* impl = token.Get();
    return impl ? impl->AsSchemaToken() : nullptr;
}

QoSymbol NamespaceSymbol(std::u16string_view ns)
{
    return ns.empty() ? QoSymbol() : QoSymbol(std::u16string(ns).c_str());
}
} // namespace

// ---- substitution members ----

std::u16string QoXMLVal_SchemaDFAMembers::Key(std::u16string_view localName, std::u16string_view ns)
{
    std::u16string key;
    key.reserve(ns.size() + 1 + localName.size());
    key.append(ns);
    key.push_back(u'\0');
    key.append(localName);
    return key;
}

const QoXMLVal_SchemaDFAMembers::Member* QoXMLVal_SchemaDFAMembers::Find(std::u16string_view localName,
                                                                         std::u16string_view ns) const
{
    const auto at = byKey.find({ns, localName, QoXMLVal_SchemaDFANameKey::HashOf(ns, localName)});
    return at != byKey.end() ? &members[at->second] : nullptr;
}

// ---- tokens ----

QoXMLVal_SchemaDFAQNameToken::QoXMLVal_SchemaDFAQNameToken(
    const QoSymbol& declaration, const QoSymbol& particle,
    std::shared_ptr<const QoXMLVal_SchemaDFAMembers> members)
    : QoXMLVal_SchemaDFAQNameToken(declaration, AsElementDeclaration(declaration), particle, std::move(members))
{
}

QoXMLVal_SchemaDFAQNameToken::QoXMLVal_SchemaDFAQNameToken(
    const QoSymbol& declaration, const QoXMLVal_ElementDeclarationImpl* d, const QoSymbol& particle,
    std::shared_ptr<const QoXMLVal_SchemaDFAMembers> members)
    : declaration(declaration), members(std::move(members))
{
    this->particle = particle;
    if (d)
    {
        nameText = d->name;
        nsText = d->GetTargetNamespace();
        localName = TextOf(nameText);
        ns = TextOf(nsText);
    }
}

bool QoXMLVal_SchemaDFAQNameToken::MatchesComponent(std::u16string_view name, std::u16string_view uri,
                                                    QoSymbol* component) const
{
    if (!declaration.GetPointer())
        return false; // the end token
    if (name == localName && uri == ns)
    {
        if (component)
            *component = declaration;
        return true;
    }
    const QoXMLVal_SchemaDFAMembers::Member* member = members ? members->Find(name, uri) : nullptr;
    if (member && component)
        *component = member->declaration;
    return member != nullptr;
}

bool QoXMLVal_SchemaDFAQNameToken::IsAbstract() const
{
    const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(declaration);
    return d && d->IsAbstract();
}

bool QoXMLVal_SchemaDFAQNameToken::AddTokenAndSubstitutes(
    QoXMLVal_SchemaDFANameSet& names, const QoDFAToken& token, QoDFAToken* clash,
    QoXMLVal_SchemaDFA& owner)
{
    const auto* name = dynamic_cast<const QoXMLVal_SchemaDFAQNameToken*>(token.Get());
    const std::u16string_view tokenNs = name ? std::u16string_view() : token.GetNamespace();
    const std::u16string_view tokenName = name ? std::u16string_view() : token.GetLocalName();
    const auto inserted = names.try_emplace(
        name ? name->GetNameKey()
             : QoXMLVal_SchemaDFANameKey{tokenNs, tokenName,
                                         QoXMLVal_SchemaDFANameKey::HashOf(tokenNs, tokenName)},
        token);
    if (!inserted.second && clash)
    {
        *clash = inserted.first->second;
        return false;
    }
    const QoXMLVal_SchemaDFAMembers* group = name ? name->GetMembers() : nullptr;
    if (!group)
        return true;
    owner.ChargeSubstitutions(group->members.size());
    owner.ChargeCheckWork(group->members.size());
    // A member stands in the set for the token that brought it: a clash names that token's particle.
    for (const QoXMLVal_SchemaDFAMembers::Member& member : group->members)
    {
        const auto added =
            names.try_emplace(QoXMLVal_SchemaDFANameKey{member.ns, member.localName, member.nameHash}, token);
        if (!added.second && clash)
        {
            *clash = added.first->second;
            return false;
        }
    }
    return true;
}

QoXMLVal_SchemaDFAanyToken::QoXMLVal_SchemaDFAanyToken(const QoSymbol& wildcard, int32_t position,
                                                       const QoSymbol& particle)
    : wildcard(wildcard)
{
    this->particle = particle;
    const std::string digits = std::to_string(position);
    name.assign(digits.begin(), digits.end());
}

bool QoXMLVal_SchemaDFAanyToken::MatchesComponent(std::u16string_view, std::u16string_view uri,
                                                  QoSymbol* component) const
{
    const QoXMLVal_WildcardImpl* w = AsWildcard(wildcard);
    if (!w || !w->AllowsNamespace(NamespaceSymbol(uri)))
        return false;
    if (component)
        *component = wildcard;
    return true;
}

bool QoXMLVal_SchemaDFAanyToken::Overlaps(const QoDFATokenImpl& other) const
{
    const QoXMLVal_WildcardImpl* w = AsWildcard(wildcard);
    if (!w)
        return false;
    if (const auto* base = dynamic_cast<const QoXMLVal_SchemaDFATokenBase*>(&other);
        base && base->IsImpossible())
        return false;
    if (w->namespaceKind == WILDCARD_ANY)
        return true;
    if (other.GetKind() != 4)
        return Matches(other.GetLocalName(), other.GetNamespace());
    const auto* any = dynamic_cast<const QoXMLVal_SchemaDFAanyToken*>(&other);
    const QoXMLVal_WildcardImpl* v = any ? AsWildcard(any->wildcard) : nullptr;
    if (!v)
        return false;
    if (v->namespaceKind == WILDCARD_ANY)
        return true;
    uint32_t kind = 0;
    QoSymbol set;
    if (!QoXMLVal_WildcardImpl::Intersect(w->namespaceKind, w->namespaces, v->namespaceKind, v->namespaces,
                                          kind, set))
        return true; // not expressible: the two share at least a namespace name
    // A negation admits every other namespace name, so two of them always share some; only a set
    // can be empty.
    if (kind == WILDCARD_ANY || kind == WILDCARD_NOT)
        return true;
    return set.GetPointer() && set.GetCount() > 0;
}

// ---- the automaton ----

QoXMLVal_SchemaDFA::QoXMLVal_SchemaDFA(QoXMLVal_SchemaValidator* validator, const QoSymbol& particle,
                                       const QoXMLVal_SchemaDFALimits& limits)
    : validator(validator), particle(particle), limits(limits)
{
    SetFollowEntryLimit(limits.followEntries);
}

QoXMLVal_SchemaDFA::~QoXMLVal_SchemaDFA()
{
    // The table reads the counters and tokens: it goes first.
    SetTable(nullptr);
}

void QoXMLVal_SchemaDFA::ResetCounts()
{
    for (QoDFACounter& counter : counters)
        counter.count = 0;
}

void QoXMLVal_SchemaDFA::RestoreCounters()
{
    // Only the counts move: the records themselves never change after the build.
    if (savedCounters.size() != counters.size())
        return;
    for (size_t i = 0; i < counters.size(); ++i)
        counters[i].count = savedCounters[i].count;
}

QoSymbol QoXMLVal_SchemaDFA::GetTokenComponent(const QoDFAToken& token)
{
    const QoXMLVal_SchemaDFATokenBase* impl = SchemaToken(token);
    return impl ? impl->GetComponent() : QoSymbol();
}

void QoXMLVal_SchemaDFA::CreateTable(const QoDFAFollowSets& follow, const QoDFANode* root)
{
    if (!needsCounters)
    {
        QoDFA::CreateTable(follow, root);
        return;
    }
    auto table = std::make_unique<QoXMLVal_SchemaDFADtran>(this);
    // CompileTable empties the follow sets right after: the table takes them over.
    if (&follow == &MutableFollowPositions())
        table->AdoptFollowSets(std::move(MutableFollowPositions()), root);
    else
        table->Build(follow, root);
    SetTable(table.release());
}

std::shared_ptr<const QoXMLVal_SchemaDFAMembers> QoXMLVal_SchemaDFA::MembersOf(const QoXMLVal_ElementDeclarationImpl* d)
{
    if (!d || !d->IsGlobal())
        return nullptr;
    const auto known = memberIndex.find(d);
    if (known != memberIndex.end())
        return known->second;
    std::shared_ptr<QoXMLVal_SchemaDFAMembers> index;
    const QoSymbol group = d->GetSubstitutionGroup(false);
    if (group.GetPointer() && group.IsKindOf(QoSymbolSetImpl::GetClassRecord()))
    {
        const auto* set = static_cast<const QoSymbolSetImpl*>(group.GetPointer());
        for (const QoSymbol& m : *set)
        {
            const QoXMLVal_ElementDeclarationImpl* member = AsElementDeclaration(m);
            if (!member || member == d)
                continue;
            if (!index)
            {
                index = std::make_shared<QoXMLVal_SchemaDFAMembers>();
                index->members.reserve(set->size());
            }
            ChargeSubstitutions(1);
            const std::u16string_view localName = TextOf(member->name);
            const std::u16string_view ns = TextOf(member->GetTargetNamespace());
            const size_t nameHash = QoXMLVal_SchemaDFANameKey::HashOf(ns, localName);
            // Keyed by the entry's own texts; a name met before takes its entry back.
            index->members.push_back({std::u16string(localName), std::u16string(ns), m, nameHash});
            const QoXMLVal_SchemaDFAMembers::Member& entry = index->members.back();
            if (!index->byKey
                     .try_emplace(QoXMLVal_SchemaDFANameKey{entry.ns, entry.localName, nameHash},
                                  index->members.size() - 1)
                     .second)
                index->members.pop_back();
        }
    }
    memberIndex.emplace(d, index);
    return index;
}

QoDFAToken QoXMLVal_SchemaDFA::NewNameToken(const QoSymbol& declaration,
                                            const QoXMLVal_ElementDeclarationImpl* impl, const QoSymbol& context)
{
    return QoDFAToken(new QoXMLVal_SchemaDFAQNameToken(declaration, impl, context, MembersOf(impl)));
}

QoDFANode* QoXMLVal_SchemaDFA::BuildTree()
{
    needsCounters = false;
    int32_t counter = 0;
    std::unique_ptr<QoDFANode> content(CompileParticle(particle, counter, QoSymbol()));
    if (!content)
        return nullptr;
    if (static_cast<uint32_t>(counter) + 1 > limits.positions)
        RaiseLimit(u"content_model_positions", limits.positions);
    auto root = std::make_unique<QoXMLVal_SchemaDFACatNode>();
    root->AddChild(content.release());
    root->AddChild(new QoXMLVal_SchemaDFALeafNode(counter + 1, NewNameToken(QoSymbol(), nullptr, QoSymbol())));
    FinishTree(root.get());
    return root.release();
}

namespace
{
// What a compiled component tells the group or particle above it: for a group, what its effective
// total range is made of; for a particle, its range as a member of its group; and whether it is
// emptiable by structure. Found bottom-up, so that no range or emptiness is asked of a nested group
// again (each such question walks the whole nesting).
struct Summary
{
    bool group = false;
    bool noParticles = false;
    uint32_t compositor = 0;
    // Sequence: sum of the members' minima and maxima; choice: least minimum, largest maximum.
    uint32_t low = 0;
    uint32_t high = 0;
    bool emptiable = false;
    // As a member: its range, and its own maxOccurs.
    uint32_t min = 0;
    uint32_t max = 0;
    uint32_t maxOccurs = 0;
};

// The effective total range of a particle m..M around the group summarised.
void GroupRange(const Summary& g, uint32_t m, uint32_t M, uint32_t range[2])
{
    range[0] = range[1] = 0;
    if (g.noParticles)
        return;
    if (m == 0 && M == OCCURS_UNBOUNDED)
    {
        range[1] = OCCURS_UNBOUNDED;
        return;
    }
    range[0] = OccursProduct(g.low, m);
    if (g.compositor == CompositorChoice)
        range[1] = g.high == OCCURS_UNBOUNDED || (M == OCCURS_UNBOUNDED && g.high != 0)
                       ? OCCURS_UNBOUNDED
                       : OccursProduct(g.high, M);
    else
        range[1] =
            g.high == OCCURS_UNBOUNDED || M == OCCURS_UNBOUNDED ? OCCURS_UNBOUNDED : OccursProduct(g.high, M);
}

void StartGroupSummary(Summary& g, uint32_t compositor, bool noParticles)
{
    g = Summary();
    g.group = true;
    g.compositor = compositor;
    g.noParticles = noParticles;
    const bool choice = compositor == CompositorChoice;
    g.low = choice ? OCCURS_UNBOUNDED : 0;
    g.high = 0;
    g.emptiable = !choice;
}

void AddMemberSummary(Summary& g, const Summary& member)
{
    if (g.compositor == CompositorChoice)
    {
        g.low = std::min(g.low, member.min);
        if (g.high != OCCURS_UNBOUNDED && (member.maxOccurs == OCCURS_UNBOUNDED || member.max > g.high))
            g.high = member.maxOccurs == OCCURS_UNBOUNDED ? OCCURS_UNBOUNDED : member.max;
        g.emptiable = g.emptiable || member.emptiable;
        return;
    }
    g.low = OccursSum(g.low, member.min);
    if (g.high != OCCURS_UNBOUNDED)
        g.high = member.maxOccurs == OCCURS_UNBOUNDED || member.max == OCCURS_UNBOUNDED
                     ? OCCURS_UNBOUNDED
                     : OccursSum(g.high, member.max);
    g.emptiable = g.emptiable && member.emptiable;
}
} // namespace

QoDFANode* QoXMLVal_SchemaDFA::CompileParticle(const QoSymbol& component, int32_t& counter,
                                               const QoSymbol& context)
{
    // A frame per particle or model group on the way down; a leaf is made at once.
    struct Frame
    {
        QoSymbol component;
        QoSymbol context;
        QoXMLVal_ParticleImpl* particle = nullptr;
        QoXMLVal_ModelGroupImpl* group = nullptr;
        size_t next = 0;
        bool started = false;
        bool sawNone = false;
        std::unique_ptr<QoDFANode> node;
        Summary summary;
    };
    QoDFAScratch<Frame> frames;
    std::vector<Frame>& stack = *frames;
    // What the frame or leaf finished last gives the one above it.
    std::unique_ptr<QoDFANode> result;
    Summary summary;

    auto nextPosition = [&]() -> int32_t
    {
        if (static_cast<uint32_t>(counter) + 1 >= limits.positions)
            RaiseLimit(u"content_model_positions", limits.positions);
        return ++counter;
    };
    auto push =
        [&](const QoSymbol& c, const QoSymbol& ctx, QoXMLVal_ParticleImpl* p, QoXMLVal_ModelGroupImpl* g)
    {
        if (stack.size() >= limits.particleNesting)
            RaiseLimit(u"content_model_nesting", limits.particleNesting);
        // Made in place: a frame moved in and destroyed costs its symbols' counts twice over.
        Frame& frame = stack.emplace_back();
        frame.component = c;
        frame.context = ctx;
        frame.particle = p;
        frame.group = g;
        if (g)
            StartGroupSummary(frame.summary, g->GetCompositor(), g->particles.empty());
    };
    // Pushes a frame, or leaves the leaf (or none) and its summary in result and summary.
    auto start = [&](const QoSymbol& c, const QoSymbol& given)
    {
        result.reset();
        summary = Summary();
        if (!c.GetPointer())
            return;
        const QoSymbol ctx = given.GetPointer() ? given : c;
        if (QoXMLVal_ParticleImpl* p = AsParticle(c))
            push(c, ctx, p, nullptr);
        else if (QoXMLVal_ModelGroupImpl* g = AsModelGroup(c))
            push(c, ctx, nullptr, g);
        else if (const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(c))
        {
            const int32_t position = nextPosition();
            result = std::make_unique<QoXMLVal_SchemaDFALeafNode>(position, NewNameToken(c, d, ctx));
        }
        else if (AsWildcard(c))
        {
            const int32_t position = nextPosition();
            result = std::make_unique<QoXMLVal_SchemaDFAanyNode>(
                position, QoDFAToken(new QoXMLVal_SchemaDFAanyToken(c, position, ctx)));
        }
    };
    // The occurrence node of the particle's range around the term's node; term is the term's
    // summary.
    auto wrap = [&](std::unique_ptr<QoDFANode> node, const Frame& f,
                    const Summary& term) -> std::unique_ptr<QoDFANode>
    {
        const QoXMLVal_ParticleImpl* p = f.particle;
        if (!term.group)
            node->SetParticle(f.component);
        const uint32_t min = p->minOccurs;
        const uint32_t max = p->maxOccurs;
        // A particle that may not occur at all contributes nothing.
        if (max == 0)
            return nullptr;
        std::unique_ptr<QoXMLVal_SchemaDFACountedNode> counted;
        if (max == OCCURS_UNBOUNDED)
        {
            if (min == 0)
                counted = std::make_unique<QoXMLVal_SchemaDFAZeroOrMoreNode>();
            else if (min == 1)
                counted = std::make_unique<QoXMLVal_SchemaDFAOneOrMoreNode>();
            else
            {
                counted = std::make_unique<QoXMLVal_SchemaDFACountedNode>(static_cast<int32_t>(min), -1);
                needsCounters = true;
            }
        }
        else if (max >= 2)
        {
            counted = std::make_unique<QoXMLVal_SchemaDFACountedNode>(static_cast<int32_t>(min),
                                                                      static_cast<int32_t>(max));
            needsCounters = true;
        }
        else if (min == 0 || (term.group && term.emptiable))
            counted = std::make_unique<QoXMLVal_SchemaDFAZeroOrOneNode>();
        else
            return node;
        counted->AddChild(node.release());
        if (term.group)
        {
            uint32_t range[2];
            GroupRange(term, min, max, range);
            counted->SetEffectiveMin(static_cast<int32_t>(range[0]));
            counted->SetEffectiveMax(static_cast<int32_t>(range[1]));
        }
        return counted;
    };
    // A member's node and summary join its group's.
    auto join = [](Frame& f, std::unique_ptr<QoDFANode> node, const Summary& member)
    {
        AddMemberSummary(f.summary, member);
        if (!node)
        {
            f.sawNone = true;
            return;
        }
        const bool choice = f.group->GetCompositor() == CompositorChoice;
        node->SetCompositor(choice ? 2 : 1);
        if (!f.node)
        {
            f.node = std::move(node);
            return;
        }
        if (f.node->GetKind() != (choice ? QoDFANode::KindChoice : QoDFANode::KindSequence))
        {
            std::unique_ptr<QoDFANode> group;
            if (choice)
                group = std::make_unique<QoXMLVal_SchemaDFAOrNode>();
            else
                group = std::make_unique<QoXMLVal_SchemaDFACatNode>();
            group->AddChild(f.node.release());
            f.node = std::move(group);
        }
        f.node->AddChild(node.release());
    };

    start(component, context);
    while (!stack.empty())
    {
        Frame& f = stack.back();
        if (f.particle)
        {
            if (!f.started)
            {
                f.started = true;
                const size_t depth = stack.size();
                const QoSymbol term = f.particle->term;
                const QoSymbol ctx = f.component;
                start(term, ctx);
                if (stack.size() != depth)
                    continue;
            }
            Frame& done = stack.back();
            const Summary term = summary;
            std::unique_ptr<QoDFANode> node = std::move(result);
            result = node ? wrap(std::move(node), done, term) : nullptr;
            // The particle as a member of its group.
            const QoXMLVal_ParticleImpl* p = done.particle;
            summary = Summary();
            summary.maxOccurs = p->maxOccurs;
            if (term.group || !p->term.GetPointer())
            {
                uint32_t range[2] = {0, 0};
                if (term.group)
                    GroupRange(term, p->minOccurs, p->maxOccurs, range);
                summary.min = range[0];
                summary.max = range[1];
            }
            else
            {
                summary.min = p->minOccurs;
                summary.max = p->maxOccurs;
            }
            summary.emptiable = p->minOccurs == 0 || (term.group && term.emptiable);
            stack.pop_back();
            continue;
        }
        const uint32_t compositor = f.group->GetCompositor();
        if (compositor != CompositorChoice && compositor != CompositorSequence)
        {
            // An all group is validated without an automaton; its members are particles of
            // elements, so its range is read off them at once.
            Summary all = f.summary;
            for (const QoSymbol& member : f.group->particles)
                if (const QoXMLVal_ParticleImpl* p = AsParticle(member))
                {
                    Summary m;
                    m.min = p->minOccurs;
                    m.max = p->maxOccurs;
                    m.maxOccurs = p->maxOccurs;
                    m.emptiable = p->minOccurs == 0;
                    AddMemberSummary(all, m);
                }
            result.reset();
            summary = all;
            stack.pop_back();
            continue;
        }
        if (f.started)
            join(f, std::move(result), summary);
        f.started = true;
        bool pushed = false;
        while (!pushed && stack.back().next < stack.back().group->particles.size())
        {
            Frame& g = stack.back();
            const QoSymbol& member = g.group->particles[g.next++];
            QoXMLVal_ParticleImpl* p = AsParticle(member);
            if (!p)
                continue;
            // A member particle always takes a frame of its own, its own context: what start
            // would do, without asking the member's kind again.
            result.reset();
            summary = Summary();
            push(member, member, p, nullptr);
            pushed = true;
        }
        if (pushed)
            continue;
        Frame& g = stack.back();
        result.reset();
        if (compositor == CompositorChoice && g.group->particles.empty())
        {
            const int32_t position = nextPosition();
            result = std::make_unique<QoXMLVal_SchemaDFALeafNode>(
                position, QoDFAToken(new QoXMLVal_SchemaDFATokenImpossible(g.context)));
        }
        else if (compositor == CompositorChoice && g.node && g.sawNone)
        {
            auto optional = std::make_unique<QoXMLVal_SchemaDFAZeroOrOneNode>();
            optional->AddChild(g.node.release());
            uint32_t range[2];
            GroupRange(g.summary, 0, 1, range);
            optional->SetEffectiveMin(static_cast<int32_t>(range[0]));
            optional->SetEffectiveMax(static_cast<int32_t>(range[1]));
            result = std::move(optional);
        }
        else
            result = std::move(g.node);
        summary = g.summary;
        stack.pop_back();
    }
    return result.release();
}

void QoXMLVal_SchemaDFA::FinishTree(QoDFANode* root)
{
    // Post-order without recursion: each node's nullability from its children's, and the depth.
    struct Visit
    {
        QoDFANode* node;
        QoDFANode* child;
    };
    QoDFAScratch<Visit> visits;
    std::vector<Visit>& stack = *visits;
    stack.push_back({root, root->GetFirstChild()});
    size_t occurrences = 0;
    while (!stack.empty())
    {
        if (stack.size() > limits.treeDepth)
            RaiseLimit(u"content_model_depth", limits.treeDepth);
        Visit& v = stack.back();
        if (v.child)
        {
            QoDFANode* child = v.child;
            v.child = v.node->GetKind() == QoDFANode::KindOccurrence ? nullptr : child->next;
            stack.push_back({child, child->GetFirstChild()});
            continue;
        }
        QoDFANode* node = v.node;
        stack.pop_back();
        switch (node->GetKind())
        {
        case QoDFANode::KindChoice:
        {
            bool any = false;
            for (QoDFANode* c = node->GetFirstChild(); c && !any; c = c->next)
                any = c->IsNullable();
            static_cast<QoXMLVal_SchemaDFAOrNode*>(node)->nullable = any;
            break;
        }
        case QoDFANode::KindSequence:
        {
            bool all = true;
            for (QoDFANode* c = node->GetFirstChild(); c && all; c = c->next)
                all = c->IsNullable();
            static_cast<QoXMLVal_SchemaDFACatNode*>(node)->nullable = all;
            break;
        }
        case QoDFANode::KindOccurrence:
        {
            auto* counted = static_cast<QoXMLVal_SchemaDFACountedNode*>(node);
            const QoDFANode* child = counted->GetFirstChild();
            counted->nullable = counted->GetMin() == 0 || (child && child->IsNullable());
            ++occurrences;
            break;
        }
        default:
            break;
        }
    }
    // Each counted node registers one counter while the positions are found: room for all of them
    // (within the limit, which refuses the model past it) is made once.
    counters.reserve(counters.size() + std::min<size_t>(occurrences, limits.counters));
}

void QoXMLVal_SchemaDFA::RegisterCounter(QoDFACounter&& record)
{
    if (counters.size() >= limits.counters)
        RaiseLimit(u"content_model_counters", limits.counters);
    counterEntries += record.first.Entries().size() + record.last.Entries().size();
    const auto index = static_cast<int32_t>(counters.size());
    // Every token of this automaton is made by BuildTree, of a class of its own: the lists are
    // reached without a virtual call for each position.
    const auto tokenAt = [&](uint32_t p)
    { return static_cast<QoXMLVal_SchemaDFATokenBase*>(GetTokenAt(p).Get()); };
    record.first.ForEach(
        [&](uint32_t p)
        {
            if (++counterEntries > limits.counterEntries)
                RaiseLimit(u"content_model_counter_entries", limits.counterEntries);
            if (QoXMLVal_SchemaDFATokenBase* token = tokenAt(p))
                token->AddEnteredCounter(index);
        });
    record.last.ForEach(
        [&](uint32_t p)
        {
            if (++counterEntries > limits.counterEntries)
                RaiseLimit(u"content_model_counter_entries", limits.counterEntries);
            if (QoXMLVal_SchemaDFATokenBase* token = tokenAt(p))
                token->AddExitCounter(index);
        });
    counters.push_back(std::move(record));
}

bool QoXMLVal_SchemaDFA::Check(QoDFANode* root, const QoDFAFollowSets& follow)
{
    CheckLoops(follow);
    CheckTree(root, follow);
    // What the checks found of the tokens is not kept with the automaton; its room is the next
    // model's.
    QoDFAScratch<TokenFacts>::Give(tokenFacts);
    return true;
}

void QoXMLVal_SchemaDFA::CheckLoops(const QoDFAFollowSets& follow)
{
    const QoDFACounter* previous = nullptr;
    for (const QoDFACounter& counter : counters)
    {
        if (counter.minimum >= counter.maximum)
            continue;
        // Ranges nested straight into each other cover the same positions with the same exits:
        // the check of the inner one stands for them all.
        if (previous && previous->first.Equals(counter.first) && previous->last.Equals(counter.last))
            continue;
        ChargeCheckWork(counter.first.Entries().size() + counter.last.Entries().size());
        CheckLoop(counter.first, counter.last, follow);
        previous = &counter;
    }
}

void QoXMLVal_SchemaDFA::CollectTokens(const QoDFABits& positions, NameSet& names,
                                       std::vector<QoDFAToken>& wildcards)
{
    positions.ForEach(
        [&](uint32_t p)
        {
            if (p == GetEndPosition() || FactsAt(p).passed)
                return;
            const QoDFAToken& token = GetTokenAt(p);
            ChargeCheckWork(1);
            if (token.GetKind() == 4)
                wildcards.push_back(token);
            else
                QoXMLVal_SchemaDFAQNameToken::AddTokenAndSubstitutes(names, token, nullptr, *this);
        });
}

void QoXMLVal_SchemaDFA::CheckLoop(const QoDFABits& first, const QoDFABits& last,
                                   const QoDFAFollowSets& follow)
{
    if (first.IsEmpty() || last.IsEmpty())
        return;
    uint32_t lo = 0;
    uint32_t hi = 0;
    first.ForEach([&](uint32_t p) { lo = lo == 0 ? p : std::min(lo, p); });
    last.ForEach([&](uint32_t p) { hi = std::max(hi, p); });
    // What may follow the loop from outside it. Every last position of a loop is followed by the
    // same positions outside it, so one last position tells them all.
    uint32_t some = 0;
    last.ForEach([&](uint32_t p) { some = some == 0 ? p : some; });
    if (CheckLoopWithoutSets(first, lo, hi, some, follow))
        return;
    NameSet loopNames;
    std::vector<QoDFAToken> loopWildcards;
    CollectTokens(first, loopNames, loopWildcards);
    NameSet exitNames;
    std::vector<QoDFAToken> exitWildcards;
    bool endReachable = false;
    QoDFABits exits;
    if (some < follow.size())
        follow[some].ForEach(
            [&](uint32_t p)
            {
                if (p >= lo && p <= hi)
                    return;
                if (p == GetEndPosition())
                    endReachable = true;
                else
                    exits.Insert(p);
            });
    // Both sides with their substitution groups: a loop of a member before its head is as
    // ambiguous as a loop of the head before the member.
    CollectTokens(exits, exitNames, exitWildcards);
    CheckTokenGroups(loopNames, loopWildcards, exitNames, exitWildcards);
    if (endReachable)
        boundary.UnionWith(first);
}

const QoXMLVal_SchemaDFA::TokenFacts& QoXMLVal_SchemaDFA::FindFactsAt(uint32_t position)
{
    const QoDFAToken& token = GetTokenAt(position);
    // Made for every position at once: the positions are asked in no order.
    if (tokenFacts.capacity() == 0)
        tokenFacts = QoDFAScratch<TokenFacts>::Take();
    if (position >= tokenFacts.size())
        tokenFacts.resize(std::max<size_t>(static_cast<size_t>(position), GetEndPosition()) + 1);
    TokenFacts& facts = tokenFacts[position];
    // A position whose token is none keeps the first facts, which pass it by; one whose token
    // changed is asked again.
    if (facts.impl == token.Get())
        return facts;
    facts = TokenFacts();
    facts.impl = token.Get();
    facts.schema = SchemaToken(token);
    facts.passed = !facts.impl || (facts.schema && facts.schema->IsImpossible());
    if (facts.passed)
        return facts;
    facts.wildcard = token.GetKind() == 4;
    facts.ns = token.GetNamespace();
    facts.localName = token.GetLocalName();
    facts.members = facts.schema ? facts.schema->GetSubstitutionMembers() : nullptr;
    return facts;
}

bool QoXMLVal_SchemaDFA::CheckLoopWithoutSets(const QoDFABits& first, uint32_t lo, uint32_t hi, uint32_t some,
                                              const QoDFAFollowSets& follow)
{
    // Most loops repeat a few names against names that may follow them, none of them shared: that
    // is settled here by comparing the few names with each name after the loop, with no name sets
    // made. The work and substitutions are charged as the full check charges them. Whatever else
    // (wildcards in the loop, many names in it, a name in both, a limit reached) goes back to the
    // full check, which then runs from the start as if this one had not.
    constexpr size_t fewNames = 32;
    // Plain pointers and lengths, so that the two lists below are not cleared at every call: only
    // the entries counted are ever read.
    struct Name
    {
        const char16_t* nsData;
        size_t nsSize;
        const char16_t* localData;
        size_t localSize;
        static Name Of(std::u16string_view ns, std::u16string_view localName)
        {
            Name name;
            name.nsData = ns.data();
            name.nsSize = ns.size();
            name.localData = localName.data();
            name.localSize = localName.size();
            return name;
        }
        std::u16string_view Namespace() const { return {nsData, nsSize}; }
        std::u16string_view LocalName() const { return {localData, localSize}; }
        // The local name first: the names of one model mostly share their namespace.
        bool operator==(const Name& other) const
        {
            return LocalName() == other.LocalName() && Namespace() == other.Namespace();
        }
    };
    static_assert(std::is_trivially_default_constructible_v<Name>);
    // A bit of a name's lengths and end characters: a name whose bit is not among a list's is not
    // in it, and is not compared.
    const auto bitOf = [](const Name& name)
    {
        size_t h = name.localSize * 131 + name.nsSize;
        if (name.localSize != 0)
            h += static_cast<size_t>(name.localData[name.localSize - 1]) * 7 + name.localData[0];
        return uint64_t(1) << (h & 63);
    };
    Name loop[fewNames];
    size_t loopCount = 0;
    uint64_t loopBits = 0;
    size_t work = 0;
    size_t expanded = 0;
    bool settled = true;
    // A token's name, then its substitution group's members (each charged), through take; false as
    // soon as take refuses one.
    const auto eachName = [&](const TokenFacts& token, const auto& take)
    {
        if (!take(Name::Of(token.ns, token.localName)))
            return false;
        const QoXMLVal_SchemaDFAMembers* group = token.members;
        if (!group)
            return true;
        work += group->members.size();
        expanded += group->members.size();
        for (const QoXMLVal_SchemaDFAMembers::Member& member : group->members)
            if (!take(Name::Of(member.ns, member.localName)))
                return false;
        return true;
    };
    const auto addLoopName = [&](const Name& name)
    {
        const uint64_t bit = bitOf(name);
        if ((loopBits & bit) && std::find(loop, loop + loopCount, name) != loop + loopCount)
            return true;
        if (loopCount == fewNames)
            return false;
        loop[loopCount++] = name;
        loopBits |= bit;
        return true;
    };
    first.ForEach(
        [&](uint32_t p)
        {
            if (!settled || p == GetEndPosition())
                return;
            const TokenFacts& token = FactsAt(p);
            if (token.passed)
                return;
            ++work;
            if (token.wildcard)
            {
                settled = false;
                return;
            }
            settled = eachName(token, addLoopName);
        });
    if (!settled)
        return false;
    // The names after the loop: none may be one of the loop's, no wildcard may take one of them.
    // Only whether they come to fewer distinct names than the loop's is asked of them.
    Name seen[fewNames];
    size_t seenCount = 0;
    uint64_t seenBits = 0;
    size_t exitWildcards = 0;
    bool endReachable = false;
    const auto exitName = [&](const Name& name)
    {
        const uint64_t bit = bitOf(name);
        if ((loopBits & bit) && std::find(loop, loop + loopCount, name) != loop + loopCount)
            return false;
        if (seenCount < loopCount &&
            (!(seenBits & bit) || std::find(seen, seen + seenCount, name) == seen + seenCount))
        {
            seen[seenCount++] = name;
            seenBits |= bit;
        }
        return true;
    };
    if (some < follow.size())
        follow[some].ForEach(
            [&](uint32_t p)
            {
                if (!settled || (p >= lo && p <= hi))
                    return;
                if (p == GetEndPosition())
                {
                    endReachable = true;
                    return;
                }
                const TokenFacts& token = FactsAt(p);
                if (token.passed)
                    return;
                ++work;
                if (token.wildcard)
                {
                    ++exitWildcards;
                    for (size_t i = 0; i < loopCount && settled; ++i)
                        settled = !token.impl->Matches(loop[i].LocalName(), loop[i].Namespace());
                    return;
                }
                settled = eachName(token, exitName);
            });
    if (!settled)
        return false;
    // What comparing the two sets would have charged: the smaller side of names against names, else
    // the loop's names against the names and wildcards after it.
    if (loopCount > 0)
    {
        if (exitWildcards == 0 && seenCount < loopCount)
            work += seenCount;
        else if (seenCount > 0 || exitWildcards > 0)
            work += loopCount * (1 + exitWildcards);
    }
    if (substitutions + expanded > limits.substitutionExpansions || checkWork + work > limits.checkWork)
        return false;
    substitutions += expanded;
    checkWork += work;
    if (endReachable)
        boundary.UnionWith(first);
    return true;
}

void QoXMLVal_SchemaDFA::CheckTree(QoDFANode* root, const QoDFAFollowSets& follow)
{
    QoDFAScratch<QoDFANode*> waiting;
    std::vector<QoDFANode*>& stack = *waiting;
    stack.push_back(root);
    while (!stack.empty())
    {
        QoDFANode* node = stack.back();
        stack.pop_back();
        // Asked once: a leaf answers through its token.
        const int32_t kind = node->GetKind();
        if (kind == QoDFANode::KindChoice)
        {
            ChargeCheckWork(node->GetFirstPositions().Entries().size());
            CheckFirstSet(node->GetFirstPositions(), GetEndPosition());
            if (node->IsNullable())
                CheckLoop(node->GetFirstPositions(), node->GetLastPositions(), follow);
        }
        if (kind == QoDFANode::KindChoice || kind == QoDFANode::KindSequence || kind == QoDFANode::KindOccurrence)
        {
            // Children in order: pushed last to first.
            const size_t mark = stack.size();
            for (QoDFANode* c = node->GetFirstChild(); c; c = c->next)
            {
                stack.push_back(c);
                if (kind == QoDFANode::KindOccurrence)
                    break;
            }
            std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(mark), stack.end());
        }
    }
}

bool QoXMLVal_SchemaDFA::CheckFirstSetWithoutSets(const QoDFABits& set, uint32_t skip)
{
    // Most choices are a few names of their own: each is compared with those before it, in the
    // order and with the charges of the full check, so that a clash reports the same two tokens.
    // A wildcard, a substitution group or many names go to the full check, untouched.
    constexpr size_t fewNames = 32;
    size_t count = 0;
    bool plain = true;
    set.ForEach(
        [&](uint32_t p)
        {
            if (!plain || p == skip)
                return;
            const TokenFacts& facts = FactsAt(p);
            if (facts.passed)
                return;
            if (facts.wildcard || facts.members || ++count > fewNames)
                plain = false;
        });
    if (!plain)
        return false;
    struct Seen
    {
        std::u16string_view ns;
        std::u16string_view localName;
        const QoDFAToken* token;
    };
    Seen seen[fewNames];
    size_t seenCount = 0;
    set.ForEach(
        [&](uint32_t p)
        {
            if (p == skip)
                return;
            const TokenFacts& facts = FactsAt(p);
            if (facts.passed)
                return;
            const QoDFAToken& t = GetTokenAt(p);
            ChargeCheckWork(1);
            for (size_t i = 0; i < seenCount; ++i)
                if (seen[i].localName == facts.localName && seen[i].ns == facts.ns)
                    RaiseAmbiguity(t, *seen[i].token);
            seen[seenCount++] = Seen{facts.ns, facts.localName, &t};
        });
    return true;
}

void QoXMLVal_SchemaDFA::CheckFirstSet(const QoDFABits& set, uint32_t skip)
{
    if (CheckFirstSetWithoutSets(set, skip))
        return;
    NameSet names;
    std::vector<QoDFAToken> wildcards;
    set.ForEach(
        [&](uint32_t p)
        {
            if (p == skip)
                return;
            if (FactsAt(p).passed)
                return;
            const QoDFAToken& t = GetTokenAt(p);
            ChargeCheckWork(1 + wildcards.size());
            if (t.GetKind() == 4)
            {
                for (const QoDFAToken& w : wildcards)
                    if (w.Overlaps(t))
                        RaiseAmbiguity(t, w);
                wildcards.push_back(t);
                return;
            }
            QoDFAToken clash;
            if (!QoXMLVal_SchemaDFAQNameToken::AddTokenAndSubstitutes(names, t, &clash, *this))
                RaiseAmbiguity(t, clash);
        });
    if (wildcards.empty())
        return;
    ChargeCheckWork(names.size() * wildcards.size());
    for (const auto& [key, t] : names)
    {
        for (const QoDFAToken& w : wildcards)
            if (w.Matches(key.localName, key.ns))
                RaiseAmbiguity(t, w);
    }
}

void QoXMLVal_SchemaDFA::CheckTokenGroups(const NameSet& aNames, const std::vector<QoDFAToken>& aWildcards,
                                          const NameSet& bNames, const std::vector<QoDFAToken>& bWildcards)
{
    if (!aNames.empty() && bWildcards.empty() && bNames.size() < aNames.size())
    {
        // Only names against names: the smaller side is walked, which is what a long chain of
        // optional bases needs, whose boundary grows with every step.
        ChargeCheckWork(bNames.size());
        for (const auto& [key, r] : bNames)
            if (const auto there = aNames.find(key); there != aNames.end())
                RaiseAmbiguity(there->second, r);
    }
    else if (!aNames.empty() && (!bNames.empty() || !bWildcards.empty()))
    {
        ChargeCheckWork(aNames.size() * (1 + bWildcards.size()));
        for (const auto& [key, t] : aNames)
        {
            if (const auto there = bNames.find(key); there != bNames.end())
                RaiseAmbiguity(t, there->second);
            for (const QoDFAToken& w : bWildcards)
                if (w.Matches(key.localName, key.ns))
                    RaiseAmbiguity(t, w);
        }
    }
    if (!aWildcards.empty() && (!bNames.empty() || !bWildcards.empty()))
    {
        ChargeCheckWork(aWildcards.size() * (bWildcards.size() + bNames.size()));
        for (const QoDFAToken& g : aWildcards)
        {
            for (const QoDFAToken& l : bWildcards)
                if (g.Overlaps(l))
                    RaiseAmbiguity(g, l);
            for (const auto& [key, r] : bNames)
            {
                if (g.Matches(key.localName, key.ns))
                    RaiseAmbiguity(g, r);
            }
        }
    }
}

void QoXMLVal_SchemaDFA::CollectBoundaryTokens()
{
    auto made = std::make_shared<BoundaryTokens>();
    CollectTokens(boundary, made->names, made->wildcards);
    if (precedingTokens)
    {
        if (precedingTokens->depth + 1 < boundaryDepthLimit)
        {
            made->before = precedingTokens;
            made->depth = precedingTokens->depth + 1;
        }
        else
        {
            // Flat again: the bases' tokens first, so that a name in both keeps the earliest token.
            NameSet names;
            std::vector<QoDFAToken> wildcards;
            std::vector<const BoundaryTokens*> chain;
            for (const BoundaryTokens* b = precedingTokens.get(); b; b = b->before.get())
                chain.push_back(b);
            for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            {
                ChargeCheckWork((*it)->names.size() + (*it)->wildcards.size());
                for (const auto& [key, token] : (*it)->names)
                    names.try_emplace(key, token);
                wildcards.insert(wildcards.end(), (*it)->wildcards.begin(), (*it)->wildcards.end());
            }
            for (auto& [key, token] : made->names)
                names.try_emplace(key, std::move(token));
            wildcards.insert(wildcards.end(), made->wildcards.begin(), made->wildcards.end());
            made->names = std::move(names);
            made->wildcards = std::move(wildcards);
        }
    }
    boundaryTokens = std::move(made);
}

bool QoXMLVal_SchemaDFA::CheckSuccessor(QoXMLVal_SchemaDFA* next)
{
    if (!next)
        return true;
    if (!boundaryTokens)
        CollectBoundaryTokens();
    QoDFABits initial;
    next->GetInitialPositions(initial);
    if (initial.IsEmpty())
        return true;
    NameSet nextNames;
    std::vector<QoDFAToken> nextWildcards;
    next->CollectTokens(initial, nextNames, nextWildcards);
    // The earliest bases first, as one set of them all would answer.
    std::vector<const BoundaryTokens*> chain;
    for (const BoundaryTokens* b = boundaryTokens.get(); b; b = b->before.get())
        chain.push_back(b);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        CheckTokenGroups((*it)->names, (*it)->wildcards, nextNames, nextWildcards);
    QoDFAScratch<TokenFacts>::Give(tokenFacts);
    QoDFAScratch<TokenFacts>::Give(next->tokenFacts);
    // A later successor of next must not compete with these either.
    if (next->IsNullable())
        next->precedingTokens = boundaryTokens;
    return true;
}

void QoXMLVal_SchemaDFA::ChargeSubstitutions(size_t count)
{
    substitutions += count;
    if (substitutions > limits.substitutionExpansions)
        RaiseLimit(u"content_model_substitutions", limits.substitutionExpansions);
}

void QoXMLVal_SchemaDFA::ChargeCheckWork(size_t count)
{
    checkWork += count;
    if (checkWork > limits.checkWork)
        RaiseLimit(u"content_model_check_work", limits.checkWork);
}

void QoXMLVal_SchemaDFA::FollowLimitReached(size_t limit)
{
    RaiseLimit(u"content_model_follow_entries", limit);
}

void QoXMLVal_SchemaDFA::RaiseAmbiguity(const QoDFAToken& value, const QoDFAToken& detail) const
{
    const QoSymbol valueParticle = value.GetParticle();
    const QoXMLVal_ParticleImpl* p = AsParticle(valueParticle);
    QoXMLData* node = p && p->node ? p->node : GetUnknownNodeMarker();
    RaiseValidationError(k_Schema_cos_nonambig, dfaUnit, __LINE__, u"",
                         QoXMLValidatorExceptionValue::Make(valueParticle, detail.GetParticle()), validator,
                         node);
}

void QoXMLVal_SchemaDFA::RaiseLimit(const char16_t* what, uint64_t limit) const
{
    // The type whose content it is, found up the particle's parents, is named beside the limit.
    QoSymbol type;
    QoXMLVal_SchemaComponentImpl* at = AsParticle(particle);
    for (size_t steps = 0; at && steps < 64; ++steps, at = at->parent)
        if (at->GetClass() == QoXMLVal_ComplexTypeDefinitionImpl::GetComplexTypeClass())
        {
            type = HoldSymbol(at);
            break;
        }
    const QoXMLVal_ParticleImpl* p = AsParticle(particle);
    QoXMLData* node = p && p->node ? p->node : GetUnknownNodeMarker();
    RaiseValidationError(
        k_Other_RecursionLimitReached, dfaUnit, __LINE__, what,
        QoXMLValidatorExceptionValue::MakeWithNumber(limit, type.GetPointer() ? type : particle, particle),
        validator, node, type);
}
