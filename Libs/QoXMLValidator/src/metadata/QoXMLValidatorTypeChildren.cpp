// Type metadata: the child elements a type may contain with their occurrence ranges, the names they
// are written with at a node, and the attributes a type takes (xsi:nil and xsi:type among them).

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "Libs/QoXMLValidator/src/contentmodel/QoXMLVal_contentparticle.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorComponentMetaData.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorMetaData.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeUse.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ContentQueries.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_AttlistDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_elementdecl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLDataNamespaceQueries.h"

namespace qometadata_detail
{
std::u16string_view MetaView(const QoSymbol& s);
} // namespace qometadata_detail

namespace
{
using qometadata_detail::MetaView;
using OccurrenceMap = QoXMLValidatorTypeDefinitionImpl::OccurrenceMap;
constexpr uint32_t kUnbounded = QoXMLValidatorTypeDefinitionImpl::Unbounded;

// Null when there is no validator, or when its info is not this implementation's; callers test the
// result and fall back or skip the step.
QoXMLValidatorInfoImpl* InfoOfValidator(QoXMLValidator* validator)
{
    return validator ? AsInfoImpl(validator->GetInfo().GetPointer()) : nullptr;
}

// Multiplies two occurrence counts, with kUnbounded acting as infinity. Zero wins over unbounded,
// so an element that may not occur in its group stays at 0 however often the group repeats.
uint32_t Times(uint32_t a, uint32_t b)
{
    if (a == kUnbounded || b == kUnbounded)
        return (a == 0 || b == 0) ? 0 : kUnbounded;
    // The product is formed in 64 bits so it cannot wrap: 70000 times 70000 is 4,900,000,000, past
    // the 32-bit range, and becomes kUnbounded instead of a small wrong count.
    const uint64_t product = static_cast<uint64_t>(a) * b;
    return product >= kUnbounded ? kUnbounded : static_cast<uint32_t>(product);
}

// A metadata object's count, where -1 stands for unbounded.
uint32_t Count(int32_t value)
{
    // Every negative count is read as unbounded, not -1 alone.
    return value < 0 ? kUnbounded : static_cast<uint32_t>(value);
}

// Adds two occurrence counts. Unbounded on either side makes the sum unbounded, and a sum that
// reaches kUnbounded stays there instead of wrapping round to a small number.
uint32_t Plus(uint32_t a, uint32_t b)
{
    const uint64_t sum = static_cast<uint64_t>(a) + b;
    return (a == kUnbounded || b == kUnbounded || sum >= kUnbounded) ? kUnbounded
                                                                     : static_cast<uint32_t>(sum);
}

// The first range entered for a key stands, since emplace leaves an existing entry alone. Ranges
// of the same name in sibling particles must therefore be combined by the merge steps of
// ComputeOccurrenceRanges, not by calling this twice.
void Enter(OccurrenceMap& map, const QoXMLValidatorTypeDefinitionImpl::OccurrenceKey& key, uint32_t min,
           uint32_t max)
{
    map.emplace(key, std::make_pair(min, max));
}

// The order is local name, then namespace. It has to match the key that ComputeOccurrenceRanges
// builds from GetNameText and GetNamespaceText, or one element would end up under two entries.
QoXMLValidatorTypeDefinitionImpl::OccurrenceKey KeyOf(const QoXMLVal_ElementDeclarationImpl* d)
{
    return {std::u16string(MetaView(d->GetComponentName())),
            std::u16string(MetaView(d->GetTargetNamespace()))};
}

// The declarations of a substitution group other than its head.
std::vector<const QoXMLVal_ElementDeclarationImpl*> Members(const QoXMLVal_ElementDeclarationImpl* head)
{
    std::vector<const QoXMLVal_ElementDeclarationImpl*> out;
    // The head is left out because the caller enters it separately, with a minimum of its own.
    // Members that are not element declarations are passed over.
    for (const QoSymbol& m : SymbolMembers(head->GetSubstitutionGroup(false)))
        if (const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(m); d && d != head)
            out.push_back(d);
    return out;
}

// A null node and a null namespace URI both give the empty string, so they compare equal to a
// declaration that is in no namespace.
std::u16string NodeNamespace(QoXMLData* node)
{
    return std::u16string(node && node->GetNamespaceURI() ? node->GetNamespaceURI() : u"");
}
} // namespace

// ---- child elements ----

bool QoXMLValidatorTypeDefinitionImpl::HasChildElements(bool inherited) const
{
    const DecodedType d = DecodeTypeComponent();
    // A DTD element answers from the names in its content model, whether or not those names are
    // declared. Types of a schema go through the loop below.
    if (d.element)
    {
        std::vector<std::u16string> names;
        d.element->GetElementNames(names);
        return !names.empty();
    }
    // Without inherited the step yields null, so the loop looks at the type itself and ends. With
    // it, each base type is asked in turn until one has an element particle.
    for (QoXMLVal_ComplexTypeDefinitionImpl* c = d.complex; c;
         c = inherited ? AsComplexType(c->baseType) : nullptr)
    {
        if (!CollectElementParticles(*c, true, false, false).empty())
            return true;
        // In XML Schema anyType is its own base type, so without this stop the walk up the base
        // chain would never end.
        if (AsComplexType(c->baseType) == c)
            break;
    }
    return false;
}

// Appends to out without clearing it and returns the total size, entries of the caller included.
// DTD names are resolved to their declarations, while schema particles are wrapped as they are; a
// simple type adds nothing.
size_t QoXMLValidatorTypeDefinitionImpl::GetChildElements(std::vector<QoXMLValidatorMetaData>& out,
                                                          bool effectiveContent, bool withOccurrences,
                                                          bool wildcardElements) const
{
    const DecodedType d = DecodeTypeComponent();
    if (d.element)
    {
        std::vector<std::u16string> names;
        d.element->GetElementNames(names);
        // Keyed by the declaration's address, so a name met twice in the content model gives one
        // entry, at its first place.
        std::set<const void*> used;
        const QoXMLVal_XMLValidator_1_0* dtd = d.element->GetDTDValidator();
        for (const std::u16string& name : names)
        {
            const QoSymbol found =
                dtd ? dtd->GetDeclarationSpaces().SetFindPath(u"/elementdecl", name.c_str(), nullptr)
                    : QoSymbol();
            // A name the content model uses but no declaration defines is dropped, so this list
            // can be shorter than the list of names HasChildElements looks at.
            if (found.GetPointer() && used.insert(found.GetPointer()).second)
                out.push_back(new QoXMLValidatorElementImpl(found, validator));
        }
    }
    else if (d.complex)
    {
        for (const QoSymbol& p :
             CollectElementParticles(*d.complex, effectiveContent, wildcardElements, true))
        {
            QoXMLValidatorMetaData element(new QoXMLValidatorElementImpl(p, validator));
            // An abstract element cannot appear in a document itself, so it is not offered. The
            // wrapper is made first because it is the one asked.
            if (!element.As<QoXMLValidatorElementImpl>()->IsAbstract())
                out.push_back(element);
        }
    }
    // The ranges go with the names: an element's own object does not keep them here.
    (void)withOccurrences;
    return out.size();
}

size_t QoXMLValidatorTypeDefinitionImpl::GetChildElementNames(QoXMLData* node, std::vector<QoString>* names,
                                                              std::vector<QoString>* documentation) const
{
    // Without a name list nothing is done at all, so the documentation list is not filled either.
    if (!names)
        return 0;
    std::vector<QoXMLValidatorMetaData> children;
    // Effective content is asked for and elements that only a wildcard would admit are left out,
    // so the names are those the content model spells out.
    GetChildElements(children, true, false, false);
    const DecodedType d = DecodeTypeComponent();
    // DTD names are taken as declared, with no prefix lookup, and documentation stays untouched.
    // For a schema type the prefix depends on the bindings in scope at the node. Both ways append,
    // so the count returned includes names already in the list.
    if (d.element)
        AppendDeclarationNames(children, names);
    else if (d.complex)
        AppendQualifiedDeclarationNames(children, node, names, documentation);
    return names->size();
}

size_t QoXMLValidatorTypeDefinitionImpl::GetOccurrenceRanges(OccurrenceMap& map) const
{
    // The map is rebuilt from nothing. A type without a content model group leaves it empty and
    // the result is 0.
    map.clear();
    // Wildcards matter only while the groups are merged, where they widen the ranges of their
    // siblings. What reaches the top has no name to be keyed by, so it is dropped here.
    std::vector<QoXMLValidatorMetaData> wildcards;
    const QoXMLValidatorMetaData group = GetContentModelGroup();
    if (!group.IsNull())
        ComputeOccurrenceRanges(group, map, wildcards);
    return map.size();
}

// Works from the leaves up: an element enters its own range, a wildcard goes into the side list,
// and a group computes each child into a map of its own before merging these by its compositor. A
// group's own counts are applied during the merge, so nested groups multiply level by level.
void QoXMLValidatorTypeDefinitionImpl::ComputeOccurrenceRanges(
    const QoXMLValidatorMetaData& object, OccurrenceMap& map,
    std::vector<QoXMLValidatorMetaData>& wildcards) const
{
    if (object.IsNull())
        return;
    switch (object->GetKind())
    {
    case MetaElement:
    {
        auto* element = object.As<QoXMLValidatorElementImpl>();
        if (!element)
            return;
        // An element made over a schema particle takes its counts from the particle. Other element
        // objects carry them themselves and are handled further down.
        if (const QoXMLVal_ParticleImpl* p = AsParticle(element->GetComponent()))
        {
            const QoXMLVal_ElementDeclarationImpl* head = AsElementDeclaration(p->term);
            if (!head)
                return;
            uint32_t min = p->minOccurs;
            const std::vector<const QoXMLVal_ElementDeclarationImpl*> members = Members(head);
            // Any member may stand in for the head, up to the particle's maximum, but none is
            // required.
            for (const QoXMLVal_ElementDeclarationImpl* m : members)
                Enter(map, KeyOf(m), 0, p->maxOccurs);
            // Once members exist the head can be replaced by them, so it is no longer required
            // itself. A head with 1 to 3 occurrences and two members gives three entries, each 0
            // to 3.
            if (!members.empty())
                min = 0;
            Enter(map, KeyOf(head), min, p->maxOccurs);
            return;
        }
        // A DTD name particle carries its own occurrence; an undeclared name has no element to count.
        if (!element->IsDTDDeclaration() && !element->IsSchemaDeclaration())
            return;
        Enter(map, {element->GetNameText(), element->GetNamespaceText()}, Count(element->GetMinOccurs()),
              Count(element->GetMaxOccurs()));
        return;
    }
    case MetaWildcard:
        wildcards.push_back(object);
        return;
    case MetaModelGroup:
        break;
    default:
        return;
    }
    auto* group = object.As<QoXMLValidatorModelGroupImpl>();
    if (!group)
        return;
    // A group over the particle of an element or a wildcard stands for that particle alone.
    if (const QoXMLVal_ParticleImpl* p = AsParticle(group->GetComponent()); p && !AsModelGroup(p->term))
    {
        // Wrapping the same component as an element sends it through the MetaElement branch, where
        // the particle's counts are applied once. Going on as a group would use them a second time
        // as the group's factor.
        if (AsElementDeclaration(p->term))
            ComputeOccurrenceRanges(new QoXMLValidatorElementImpl(group->GetComponent(), validator), map,
                                    wildcards);
        else if (AsWildcard(p->term))
            wildcards.push_back(new QoXMLValidatorWildcardImpl(group->GetComponent(), validator));
        return;
    }
    std::vector<QoXMLValidatorMetaData> children;
    group->GetChildren(&children);
    if (children.empty())
        return;
    // A schema particle's counts are read whole: they may pass the signed range of the object's.
    const QoXMLVal_ParticleImpl* particle = AsParticle(group->GetComponent());
    // These two counts are the factor applied to every child range below. A content model group
    // that is no schema particle gives its counts through the object, with negative meaning
    // unbounded.
    const uint32_t gmin = particle ? particle->minOccurs : Count(group->GetMinOccurs());
    const uint32_t gmax = particle ? particle->maxOccurs : Count(group->GetMaxOccurs());
    // Each child needs a map of its own: a choice compares the children, a sequence lets the
    // wildcard of one child change the ranges of the others, and neither could be done after the
    // entries were mixed.
    std::vector<OccurrenceMap> maps(children.size());
    std::vector<std::vector<QoXMLValidatorMetaData>> childWildcards(children.size());
    for (size_t i = 0; i < children.size(); ++i)
        ComputeOccurrenceRanges(children[i], maps[i], childWildcards[i]);
    // With a single child a choice leaves nothing to choose, so it is merged as a sequence and
    // keeps its minimum: a choice of just one required element gives 1 to 1, not 0 to 1. Mixed
    // content is excepted, as its children are optional even when there is one.
    int32_t code = group->GetCompositor();
    if (children.size() == 1 && code != QoContentModelMixed)
        code = QoContentModelSequence;
    // Adds up the ranges of all children after multiplying each by the group's counts. For the
    // sequence (a{1,2}, b{0,1}, a{1,1}) repeated 0 to 3 times, the first a gives 0 to 6 and the
    // last 0 to 3, so a ends at 0 to 9 and b at 0 to 3.
    auto mergeSum = [&]
    {
        for (const OccurrenceMap& m : maps)
            for (const auto& [key, range] : m)
            {
                const uint32_t smin = Times(range.first, gmin), smax = Times(range.second, gmax);
                auto it = map.find(key);
                if (it == map.end())
                    map.emplace(key, std::make_pair(smin, smax));
                else
                {
                    it->second.first = Plus(it->second.first, smin);
                    it->second.second = Plus(it->second.second, smax);
                }
            }
    };
    switch (code)
    {
    case QoContentModelAll:
        // The wildcards are handed up unchanged, because an enclosing sequence may still have to
        // widen its other children by them.
        for (auto& w : childWildcards)
            wildcards.insert(wildcards.end(), w.begin(), w.end());
        mergeSum();
        break;
    case QoContentModelChoice:
    case QoContentModelMixed:
        for (auto& w : childWildcards)
            wildcards.insert(wildcards.end(), w.begin(), w.end());
        // The minimum drops to 0 because another alternative may be taken. The maximum is the
        // largest one among the children, not the sum: in a choice of a{1,1}, a{0,3} and b{1,1}
        // repeated up to 2 times, a gets max(2, 6) = 6 and b gets 2.
        for (const OccurrenceMap& m : maps)
            for (const auto& [key, range] : m)
            {
                // Mixed content may repeat without limit, so the group's own maximum is not used.
                // A child whose maximum is 0 stays at 0 through Times.
                const uint32_t smax = Times(range.second, code == QoContentModelMixed ? kUnbounded : gmax);
                auto it = map.find(key);
                if (it == map.end())
                    map.emplace(key, std::make_pair(0u, smax));
                else
                    it->second = {0u, std::max(it->second.second, smax)};
            }
        break;
    case QoContentModelSequence:
        // This pass must come before mergeSum, which reads the ranges it changes.
        for (size_t i = 0; i < children.size(); ++i)
            for (const QoXMLValidatorMetaData& w : childWildcards[i])
            {
                auto* wildcard = w.As<QoXMLValidatorWildcardImpl>();
                // A wildcard can also take further instances of a sibling element whose namespace
                // it allows, so that element has no upper limit. For (a, any) a becomes 1 to
                // unbounded: the minimum is untouched because a's own particle still asks for it.
                // The child the wildcard came from is skipped.
                for (size_t j = 0; j < children.size(); ++j)
                    if (j != i && wildcard)
                        for (auto& [key, range] : maps[j])
                            if (wildcard->AllowsNamespace(QoSymbol(key.second.c_str())))
                                range.second = kUnbounded;
                // Handed up as well, so that a sequence further out applies the same widening to
                // its own children.
                wildcards.push_back(w);
            }
        mergeSum();
        break;
    default:
        break;
    }
}

// Looks for the child first in the DTD content model or the complex type. Where only a wildcard
// admits the name, it turns to the global declarations. A null object means that the name is not
// allowed or has no declaration.
QoXMLValidatorMetaData QoXMLValidatorTypeDefinitionImpl::FindChildElement(const QoSymbol& localName,
                                                                          const QoSymbol& ns) const
{
    const DecodedType d = DecodeTypeComponent();
    if (d.element)
    {
        std::vector<std::u16string> names;
        d.element->GetElementNames(names);
        const QoXMLVal_XMLValidator_1_0* dtd = d.element->GetDTDValidator();
        for (const std::u16string& name : names)
            if (name == MetaView(localName))
            {
                const QoSymbol found =
                    dtd ? dtd->GetDeclarationSpaces().SetFindPath(u"/elementdecl", name.c_str(), nullptr)
                        : QoSymbol();
                return found.GetPointer() ? new QoXMLValidatorElementImpl(found, validator)
                                          : QoXMLValidatorMetaData();
            }
        return QoXMLValidatorMetaData();
    }
    if (!d.complex)
        return QoXMLValidatorMetaData();
    QoSymbol declaration;
    // The return value and the out parameter say different things: false means the type does not
    // admit the name, while true without an element declaration means that something other than a
    // declared particle let it in.
    if (!d.complex->FindElementDeclaration(localName, ns, declaration))
        return QoXMLValidatorMetaData();
    if (AsElementDeclaration(declaration))
        return new QoXMLValidatorElementImpl(declaration, validator);
    // Only a wildcard lets it in: the global declaration of that name, if any.
    if (QoXMLValidatorInfoImpl* info = InfoOfValidator(validator))
        return info->FindDeclaration({QoXSQNameParts{QoSymbol(), localName, ns}}, MetaElement);
    return QoXMLValidatorMetaData();
}

// Tells whether the child may repeat by itself, without a sibling having to repeat along with it.
// For a schema type it finds the particle that takes the child, then looks at the counts from
// there outwards.
bool QoXMLValidatorTypeDefinitionImpl::IsRepeatable(QoXMLData* child) const
{
    const DecodedType d = DecodeTypeComponent();
    if (d.form == FormDTDElement)
    {
        // Only a name particle tells how often its name repeats.
        const QoXMLVal_contentparticle_name name(component);
        // Only an unbounded maximum counts here; a component that is no name particle gives false.
        return name.GetImpl() && name.GetMaxOccurs() < 0;
    }
    if (!d.complex || !child)
        return false;
    const QoXMLVal_ParticleImpl* top = AsParticle(d.complex->contentType);
    if (!top)
        return false;
    // A top-level all group settles the matter at once: its children are not treated as
    // repeatable.
    if (const QoXMLVal_ModelGroupImpl* g = AsModelGroup(top->term); g && g->GetCompositor() == CompositorAll)
        return false;
    const std::u16string local(child->GetLocalName() ? child->GetLocalName() : u"");
    const std::u16string ns = NodeNamespace(child);
    // Holds the particles from the top down to the one being tried. Each is pushed on entry and
    // popped when it leads nowhere, so after a match exactly the chain from the top to the
    // matching particle is left.
    std::vector<const QoXMLVal_ParticleImpl*> path;
    // Depth first, children in order, up to the first particle that takes the node.
    std::function<bool(const QoXMLVal_ParticleImpl*, int)> find =
        [&](const QoXMLVal_ParticleImpl* p, int depth)
    {
        // The walk keeps no record of groups already entered, so this depth limit is what bounds
        // the recursion.
        if (!p || depth > 4096)
            return false;
        path.push_back(p);
        if (const QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(p->term))
        {
            if (MetaView(e->GetComponentName()) == local && MetaView(e->GetTargetNamespace()) == ns)
                return true;
        }
        else if (const QoXMLVal_WildcardImpl* w = AsWildcard(p->term))
        {
            // A wildcard matches by namespace alone. Since the first match ends the search, one
            // that stands before the element's own particle is the one whose counts are looked at.
            if (w->AllowsNamespace(QoSymbol(ns.c_str())))
                return true;
        }
        else if (const QoXMLVal_ModelGroupImpl* g = AsModelGroup(p->term))
            for (const QoSymbol& c : g->GetParticles())
                if (find(AsParticle(c), depth + 1))
                    return true;
        path.pop_back();
        return false;
    };
    if (!find(top, 0))
        return false;
    // Goes from the matching particle outwards, so the element's own counts are looked at before
    // those of the groups around it.
    for (auto it = path.rbegin(); it != path.rend(); ++it)
    {
        const QoXMLVal_ParticleImpl* p = *it;
        // Repeating a group of two or more particles would repeat the siblings too, so nothing
        // beyond it counts. With a{1,1} alone in a sequence of 0 to 5 the answer is true; put b
        // beside it and it is false. With a{1,5} beside b it is true again, as a's own particle
        // has answered first.
        if (const QoXMLVal_ModelGroupImpl* g = AsModelGroup(p->term); g && g->GetParticles().size() >= 2)
            return false;
        // A fixed count such as 3 to 3 leaves no room for another instance, so the maximum must
        // also lie above the minimum.
        if (p->maxOccurs > 1 && p->maxOccurs > p->minOccurs)
            return true;
    }
    return false;
}

// Writes the bare names and appends them in the order of the declarations; a null list is accepted
// and does nothing.
void QoXMLValidatorTypeDefinitionImpl::AppendDeclarationNames(
    const std::vector<QoXMLValidatorMetaData>& declarations, std::vector<QoString>* names)
{
    if (!names)
        return;
    for (const QoXMLValidatorMetaData& d : declarations)
        names->push_back(QoString(d->GetNameText().c_str()));
}

void QoXMLValidatorTypeDefinitionImpl::AppendQualifiedDeclarationNames(
    const std::vector<QoXMLValidatorMetaData>& declarations, QoXMLData* node, std::vector<QoString>* names,
    std::vector<QoString>* documentation)
{
    for (const QoXMLValidatorMetaData& d : declarations)
    {
        const std::u16string local = d->GetNameText(), ns = d->GetNamespaceText();
        std::u16string name = local;
        if (!ns.empty())
        {
            // Null means that no binding was found and an empty string means the default
            // namespace; the branches below depend on that difference.
            const char16_t* prefix = node ? FindPrefixOfNamespace(node, ns.c_str()) : nullptr;
            if (prefix && *prefix)
                name = std::u16string(prefix) + u":" + local;
            // A namespace that only the default namespace binds: an element may use it, but an
            // unprefixed attribute is in no namespace, so an attribute needs a prefix there too.
            else if (!(prefix && d->GetKind() == MetaElement))
                name = u"???:" + local;
        }
        if (names)
            names->emplace_back(name.data(), static_cast<long long>(name.size()));
        // One text is pushed for each declaration, so names and documentation filled from empty
        // stay aligned by index.
        if (documentation)
            documentation->push_back(AnnotationTextOf(d));
    }
}

// ---- attributes ----

bool QoXMLValidatorTypeDefinitionImpl::HasAttributes(bool inherited) const
{
    const DecodedType d = DecodeTypeComponent();
    if (d.element)
        return !d.element->GetAttributeDeclList().empty();
    for (QoXMLVal_ComplexTypeDefinitionImpl* c = d.complex; c;
         c = inherited ? AsComplexType(c->baseType) : nullptr)
    {
        std::vector<QoSymbol> uses;
        // Only the uses of c itself are asked for, because the loop visits the base types on its
        // own.
        c->CollectAttributeUses(uses, false);
        if (!uses.empty())
            return true;
        // The same stop as in HasChildElements: a type that is its own base ends the walk.
        if (AsComplexType(c->baseType) == c)
            break;
    }
    return false;
}

// The attribute lists and lookups of this class are built on this method. It appends to out, and
// every object it adds, here or through AddXsiAttributes, is a QoXMLValidatorAttributeImpl;
// callers rely on that when they cast without a test. The node only affects the instance
// attributes.
size_t QoXMLValidatorTypeDefinitionImpl::CollectAttributes(QoXMLData* node,
                                                           std::vector<QoXMLValidatorMetaData>& out,
                                                           bool inherited, bool xsiAttributes,
                                                           bool wildcardMatches) const
{
    const DecodedType d = DecodeTypeComponent();
    if (d.element)
    {
        QoXMLValidatorInfoImpl* info = InfoOfValidator(validator);
        const bool namespaceAware = info && info->IsNamespaceAware();
        for (const QoSymbol& a : d.element->GetAttributeDeclList())
        {
            const QoXMLVal_AttlistDeclImpl* definition = GetAttlistDecl(a);
            if (!definition)
                continue;
            // When namespaces are processed, xmlns and xmlns:p are bindings rather than
            // attributes, so their declarations are left out. The test on the first five
            // characters covers both forms.
            if (namespaceAware && MetaView(definition->GetNameSymbol()).substr(0, 5) == u"xmlns")
                continue;
            out.push_back(new QoXMLValidatorAttributeImpl(a, validator));
        }
        return out.size();
    }
    if (d.complex)
    {
        // Holds the addresses of declarations, not of uses, so that a global attribute the type
        // already uses is not listed again when the wildcard admits it too.
        std::set<const void*> listed;
        std::vector<QoSymbol> uses;
        d.complex->CollectAttributeUses(uses, inherited);
        for (const QoSymbol& u : uses)
            if (const QoXMLVal_AttributeUseImpl* use = AsAttributeUse(u))
            {
                listed.insert(use->attributeDeclaration.GetPointer());
                // The object is made over the use rather than the declaration, as the use is what
                // belongs to this type.
                out.push_back(new QoXMLValidatorAttributeImpl(u, validator));
            }
        const QoXMLVal_WildcardImpl* w = AsWildcard(d.complex->attributeWildcard);
        // Goes through the global attributes of each schema the wildcard allows. The insert does
        // the test and the marking in one step, so an attribute reached through two schemas is
        // listed once.
        if (wildcardMatches && w)
            for (const QoSymbol& s : SymbolMembers(w->GetAllowedSchemas()))
                if (auto* schema = dynamic_cast<QoXMLVal_SchemaImpl*>(s.GetPointer()))
                    for (const QoSymbol& a : SymbolMembers(schema->GetSpace(SymbolSpaceAttributes)))
                        if (AsAttributeDeclaration(a) && listed.insert(a.GetPointer()).second)
                            out.push_back(new QoXMLValidatorAttributeImpl(a, validator));
    }
    // Instance attributes need the element declaration held in extra; a type asked without one
    // gets none. Elements declared in the XML Schema namespace are passed over too. DTD elements
    // have returned earlier.
    if (xsiAttributes && (d.simple || d.complex))
        if (const QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(extra);
            e && MetaView(e->GetTargetNamespace()) != std::u16string_view(XMLSchemaNamespace))
            AddXsiAttributes(node, extra, out);
    return out.size();
}

QoXMLVal_SchemaValidator_1_0* QoXMLValidatorTypeDefinitionImpl::XsiTypeSchemaValidator() const
{
    const DecodedType d = DecodeTypeComponent();
    // The cast gives both arms of the conditional a common type. For a DTD element both are null,
    // and type is null as well.
    const QoXMLVal_SchemaComponentImpl* type =
        d.simple ? static_cast<const QoXMLVal_SchemaComponentImpl*>(d.simple) : d.complex;
    if (auto* schema = type ? dynamic_cast<QoXMLVal_SchemaValidator_1_0*>(type->validator) : nullptr)
        return schema;
    // anySimpleType is one object of the process, no schema's: the element declaration's schema
    // validator stands in for it.
    const QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(extra);
    return e ? dynamic_cast<QoXMLVal_SchemaValidator_1_0*>(e->validator) : nullptr;
}

// Collects the types that an xsi:type may name on this element: named, not abstract, and validly
// derived from the declared type under the blocks in force. The results are appended to out, and
// the size returned counts what was there before.
size_t QoXMLValidatorTypeDefinitionImpl::GetXsiTypeCandidates(std::vector<QoXMLValidatorMetaData>& out) const
{
    const DecodedType d = DecodeTypeComponent();
    const QoXMLVal_SchemaComponentImpl* type =
        d.simple ? static_cast<const QoXMLVal_SchemaComponentImpl*>(d.simple) : d.complex;
    auto* schema = XsiTypeSchemaValidator();
    if (!type || !schema)
        return out.size();
    // The test validation applies to an xsi:type (a union's member types pass, a union does not derive
    // from its members), under the blocks of the element and of its type.
    uint32_t blocking = 0;
    if (const QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(extra))
        blocking = e->disallowedSubstitutions;
    if (d.complex)
        blocking |= d.complex->GetBlock();
    // Only the extension and restriction bits are of use to the derivation test. The element and
    // the complex type each add their own blocks, and any other bit is cleared, so that it neither
    // disturbs the test nor splits the kept lists.
    blocking &= DerivationExtension | DerivationRestriction;
    // The list depends on the type, the blocks and the grammar alone: it is made once for all the
    // elements that ask it.
    QoXMLValidatorInfoImpl* info = InfoOfValidator(validator);
    // The lookup uses the same three values as the call that keeps the list at the end. If the
    // result comes to depend on anything more, both calls must take it in, or one element would
    // receive the list of another.
    const std::vector<QoXMLValidatorMetaData>* kept =
        info ? info->FindXsiTypeCandidates(component, blocking, schema) : nullptr;
    if (kept)
    {
        out.insert(out.end(), kept->begin(), kept->end());
        return out.size();
    }
    // Marks where the entries of this call begin, so that what the caller already had in out does
    // not get into the kept list.
    const size_t first = out.size();
    const QoSymbol elementTypeName = type->GetComponentName();
    const QoSymbol elementTypeNamespace = type->GetTargetNamespace();
    // Built-in datatypes and the types listed by the info object go into one collection before any
    // is tested.
    QoXMLValidatorMetaDataSet candidates;
    const bool schemaNamespace = MetaView(elementTypeNamespace) == std::u16string_view(XMLSchemaNamespace);
    // The built-in datatypes join for a built-in type and for a union, whose built-in members and
    // what derives from them are validly derived from it.
    if ((schemaNamespace &&
         (QoXMLVal_SimpleTypeDefinitionImpl::IsBuiltinTypeName(elementTypeName.c_str()) ||
          MetaView(elementTypeName) == u"anyType" || MetaView(elementTypeName) == u"anySimpleType")) ||
        (d.simple && d.simple->GetVariety() == VarietyUnion))
        if (auto* builtIn = dynamic_cast<QoXMLVal_SchemaImpl*>(schema->GetBuiltInSchema().GetPointer()))
            for (const QoSymbol& t : SymbolMembers(builtIn->GetSpace(SymbolSpaceTypes)))
                if (const QoXMLVal_SimpleTypeDefinitionImpl* s = AsSimpleType(t);
                    s && QoXMLVal_SimpleTypeDefinitionImpl::IsBuiltinTypeName(s->GetComponentName().c_str()))
                    candidates.Insert(new QoXMLValidatorTypeDefinitionImpl(t, validator));
    if (info)
    {
        QoXMLValidatorMetaDataSet listed;
        info->GetTypeDefinitions(listed, false);
        for (const QoXMLValidatorMetaData& t : listed)
            candidates.Insert(t);
    }
    std::vector<QoXMLValidatorException>* pending = validator ? &validator->GetPendingRecords() : nullptr;
    // The derivation tests may add records to the validator's pending list. These are trials, not
    // findings about the document, so the old size is noted and the list is cut back to it after
    // the loop.
    const size_t pendingBefore = pending ? pending->size() : 0;
    for (const QoXMLValidatorMetaData& t : candidates)
    {
        const QoSymbol& c = t->GetComponent();
        const QoXMLVal_SchemaComponentImpl* candidate =
            AsSimpleType(c) ? static_cast<const QoXMLVal_SchemaComponentImpl*>(AsSimpleType(c))
                            : AsComplexType(c);
        // An xsi:type value names its type, so an anonymous one could never be written there.
        if (!candidate || MetaView(candidate->GetComponentName()).empty())
            continue;
        // A complex type can be validly derived and still be abstract, in which case no element
        // may have it as its actual type.
        if (TypeIsValidlyDerivedFrom(c, component, blocking) &&
            !(AsComplexType(c) && AsComplexType(c)->IsAbstract()))
            out.push_back(t);
    }
    if (pending && pending->size() > pendingBefore)
        pending->resize(pendingBefore);
    // An empty result is kept as well, so a type without candidates is not searched again.
    if (info)
        info->KeepXsiTypeCandidates(
            component, blocking, schema,
            std::vector<QoXMLValidatorMetaData>(out.begin() + static_cast<std::ptrdiff_t>(first), out.end()));
    return out.size();
}

// Adds xsi:nil, then xsi:type with the usable type names as enumeration values. The values are
// text, so they must carry prefixes that are valid at the node.
void QoXMLValidatorTypeDefinitionImpl::AddXsiAttributes(QoXMLData* node, const QoSymbol& elementDeclaration,
                                                        std::vector<QoXMLValidatorMetaData>& out) const
{
    const DecodedType d = DecodeTypeComponent();
    const QoXMLVal_SchemaComponentImpl* type =
        d.simple ? static_cast<const QoXMLVal_SchemaComponentImpl*>(d.simple) : d.complex;
    const QoXMLVal_ElementDeclarationImpl* element = AsElementDeclaration(elementDeclaration);
    if (!type || !element)
        return;
    // Nodes of the XML Schema namespace take no instance attributes.
    if (node && NodeNamespace(node) == XMLSchemaNamespace)
        return;
    // The nil attribute is offered only where the declaration is nillable; the type attribute
    // below does not depend on this.
    if (element->IsNillable())
        if (const QoSymbol nil = GetXSINilDeclaration(); nil.GetPointer())
            out.push_back(new QoXMLValidatorAttributeImpl(nil, validator));
    auto* schema = XsiTypeSchemaValidator();
    if (!schema)
        return;
    const QoSymbol typeAttribute = CreateXSITypeDeclaration(schema);
    QoXMLVal_AttributeDeclarationImpl* declaration = AsAttributeDeclaration(typeAttribute);
    QoXMLVal_SimpleTypeDefinitionImpl* valueType = declaration ? declaration->GetType() : nullptr;
    // The names are attached to the attribute's value type, so without one there is nowhere to put
    // them and xsi:type is not offered.
    if (!declaration || !valueType)
        return;

    std::vector<QoXMLValidatorMetaData> candidates;
    GetXsiTypeCandidates(candidates);
    QoXMLValidatorInfoImpl* info = InfoOfValidator(validator);
    // Without a node, a type of the XML Schema namespace takes the prefix the document binds to it.
    std::u16string schemaPrefix = u"xs";
    // The default xs is replaced only by a prefix that is not empty.
    if (info)
    {
        QoXMLValidatorInfoImpl::TPrefixMap prefixes;
        info->GetDocumentPrefixes(prefixes, false);
        if (const std::u16string* p = prefixes.Find(XMLSchemaNamespace); p && !p->empty())
            schemaPrefix = *p;
    }
    // With a node, a type is written with the prefix bound there, or bare if its namespace is the
    // default one. Without a node, a built-in such as int becomes xs:int, or takes the document's
    // prefix, and a type in no namespace is bare. A type that cannot be written in either way is
    // skipped.
    for (const QoXMLValidatorMetaData& t : candidates)
    {
        const std::u16string local = t->GetNameText();
        const std::u16string ns = t->GetNamespaceText();
        std::u16string text;
        const char16_t* prefix = node ? FindPrefixOfNamespace(node, ns.c_str()) : nullptr;
        if (node && prefix && *prefix)
            text = std::u16string(prefix) + u":" + local;
        else if (!node && ns == XMLSchemaNamespace)
            text = schemaPrefix + u":" + local;
        else if (node ? (prefix && !*prefix) : ns.empty())
            text = local;
        else
            continue;
        valueType->enumerations.push_back(QoXMLVal_FacetImpl::CreateSyntheticFacet(
            valueType, schema, FacetEnumeration, QoSymbol(text.c_str()), false));
    }
    // The attribute is added even when no candidate could be written; its enumeration then gains
    // nothing.
    out.push_back(new QoXMLValidatorAttributeImpl(typeAttribute, validator));
}

size_t QoXMLValidatorTypeDefinitionImpl::GetAttributes(std::vector<QoXMLValidatorMetaData>& out,
                                                       bool inherited, bool wildcardMatches,
                                                       bool xsiAttributes) const
{
    // The last two flags change places in this call: CollectAttributes takes xsiAttributes before
    // wildcardMatches. Both are bool, so the compiler would not notice a mix-up.
    return CollectAttributes(nullptr, out, inherited, xsiAttributes, wildcardMatches);
}

size_t QoXMLValidatorTypeDefinitionImpl::GetAttributeWildcards(std::vector<QoXMLValidatorMetaData>& out,
                                                               bool inherited) const
{
    const DecodedType d = DecodeTypeComponent();
    // A derived type can share the wildcard object of its base, and the address check lists such
    // an object once. A simple type or a DTD element never enters the loop.
    std::set<const void*> seen;
    for (QoXMLVal_ComplexTypeDefinitionImpl* c = d.complex; c;
         c = inherited ? AsComplexType(c->baseType) : nullptr)
    {
        if (AsWildcard(c->attributeWildcard) && seen.insert(c->attributeWildcard.GetPointer()).second)
            out.push_back(new QoXMLValidatorWildcardImpl(c->attributeWildcard, validator));
        if (AsComplexType(c->baseType) == c)
            break;
    }
    return out.size();
}

// Elements go to FindChildElement, attributes are looked up in the collected list, and any other
// kind gives a null object. The node is used only for attributes.
QoXMLValidatorMetaData QoXMLValidatorTypeDefinitionImpl::FindDeclarationAtNode(const QoSymbol& localName,
                                                                               const QoSymbol& ns,
                                                                               int32_t kind,
                                                                               QoXMLData* node) const
{
    if (kind == MetaElement)
        return FindChildElement(localName, ns);
    if (kind != MetaAttribute)
        return QoXMLValidatorMetaData();
    // An attribute is looked up in the list of the element that carries it, so the search moves to
    // its parent.
    if (node && node->IsAttribute())
        node = node->GetParent();
    std::vector<QoXMLValidatorMetaData> attributes;
    // Wildcard matches are left out, so an attribute that only a wildcard admits is not found
    // here. The instance attributes are included and can be found by name.
    CollectAttributes(node, attributes, true, true, false);
    for (const QoXMLValidatorMetaData& a : attributes)
        if (a->GetNameText() == MetaView(localName) && a->GetNamespaceText() == MetaView(ns))
            return a;
    return QoXMLValidatorMetaData();
}

QoXMLValidatorMetaData QoXMLValidatorTypeDefinitionImpl::FindDeclaration(const QoSymbol& localName,
                                                                         const QoSymbol& ns,
                                                                         int32_t kind) const
{
    // Without a node, the instance attributes are built by the rules for no node, as
    // AddXsiAttributes describes.
    return FindDeclarationAtNode(localName, ns, kind, nullptr);
}

size_t QoXMLValidatorTypeDefinitionImpl::GetAttributeNames(QoXMLData* node, std::vector<QoString>* names,
                                                           std::vector<uint8_t>* required,
                                                           std::vector<QoString>* documentation) const
{
    // Every list passed in is cleared first, so a DTD element, for which no documentation is
    // written, leaves that list empty.
    if (names)
        names->clear();
    if (required)
        required->clear();
    if (documentation)
        documentation->clear();
    std::vector<QoXMLValidatorMetaData> attributes;
    CollectAttributes(node, attributes, true, true, false);
    const DecodedType d = DecodeTypeComponent();
    if (d.element)
        AppendDeclarationNames(attributes, names);
    else
        AppendQualifiedDeclarationNames(attributes, node, names, documentation);
    // Runs over the same attributes in the same order, so each flag belongs to the name at its
    // index. The flags are filled even when no names were asked for, though the return value is
    // then 0.
    if (required)
        for (const QoXMLValidatorMetaData& a : attributes)
            required->push_back(a.As<QoXMLValidatorAttributeImpl>()->IsRequired() ? 1 : 0);
    return names ? names->size() : 0;
}

size_t QoXMLValidatorTypeDefinitionImpl::GetAttributeLabels(std::vector<QoString>& labels,
                                                            std::vector<QoString>* documentation) const
{
    labels.clear();
    const DecodedType d = DecodeTypeComponent();
    // DTD names need no qualifying, so the plain name list serves as the labels.
    if (d.element)
        return GetAttributeNames(nullptr, &labels, nullptr, nullptr);
    std::vector<QoXMLValidatorMetaData> attributes;
    CollectAttributes(nullptr, attributes, true, true, false);
    QoXMLValidatorInfoImpl* info = InfoOfValidator(validator);
    for (const QoXMLValidatorMetaData& a : attributes)
    {
        // There is no node to take a prefix from, so the info object forms the qualified name.
        // Without one the local name has to do.
        labels.push_back(info ? info->GetQualifiedName(a, true) : QoString(a->GetNameText().c_str()));
        if (documentation)
            documentation->push_back(AnnotationTextOf(a));
    }
    return labels.size();
}

// Gives the attributes that could still be added to the node: those of the type minus those the
// node already carries.
size_t
QoXMLValidatorTypeDefinitionImpl::GetAvailableAttributes(QoXMLData* node, QoXMLData* excluded,
                                                         std::vector<QoXMLValidatorMetaData>& out) const
{
    out.clear();
    std::vector<QoXMLValidatorMetaData> attributes;
    CollectAttributes(node, attributes, true, true, false);
    const bool dtd = DecodeTypeComponent().element != nullptr;
    std::set<std::pair<std::u16string, std::u16string>> carried;
    if (node)
        for (QoXMLDataChildEntry* pos = node->BeginChildren(); pos && !node->IsEnd(pos); pos = pos->next)
        {
            QoXMLData* a = pos->node;
            // The excluded attribute does not count as carried, so its own name remains on offer,
            // for instance while it is being renamed.
            if (!a || !a->IsAttribute() || a == excluded)
                continue;
            // Under a DTD an attribute is known by its full written name, prefix included, so the
            // namespace part of the key stays empty. Under a schema it is local name and
            // namespace, whatever the prefix.
            if (dtd)
                carried.insert({std::u16string(a->GetName() ? a->GetName() : u""), std::u16string()});
            else
                carried.insert(
                    {std::u16string(a->GetLocalName() ? a->GetLocalName() : u""), NodeNamespace(a)});
        }
    // An element that carries no attribute leaves them all free.
    if (carried.empty())
    {
        // A null node ends here too, as it carries nothing. The list can be moved because it is
        // not used again.
        out = std::move(attributes);
        return out.size();
    }
    for (const QoXMLValidatorMetaData& a : attributes)
        if (!carried.count({a->GetNameText(), a->GetNamespaceText()}))
            out.push_back(a);
    return out.size();
}

size_t QoXMLValidatorTypeDefinitionImpl::GetAvailableAttributeNames(
    QoXMLData* node, QoXMLData* excluded, std::vector<QoString>* names, std::vector<uint8_t>* required,
    std::vector<QoString>* documentation) const
{
    if (names)
        names->clear();
    if (required)
        required->clear();
    if (documentation)
        documentation->clear();
    // The filtered list is the source of names, flags and documentation, so all three leave out
    // the carried attributes and keep the same order.
    std::vector<QoXMLValidatorMetaData> attributes;
    GetAvailableAttributes(node, excluded, attributes);
    if (DecodeTypeComponent().element)
        AppendDeclarationNames(attributes, names);
    else
        AppendQualifiedDeclarationNames(attributes, node, names, documentation);
    if (required)
        for (const QoXMLValidatorMetaData& a : attributes)
            required->push_back(a.As<QoXMLValidatorAttributeImpl>()->IsRequired() ? 1 : 0);
    return names ? names->size() : 0;
}

bool QoXMLValidatorTypeDefinitionImpl::HasAvailableAttributes(QoXMLData* node, QoXMLData* excluded) const
{
    std::vector<QoString> names;
    // Goes through the whole name list and tests its length, so the answer always agrees with what
    // GetAvailableAttributeNames would offer.
    return GetAvailableAttributeNames(node, excluded, &names, nullptr, nullptr) != 0;
}

// ---- the entry object's attribute lists: the type's attributes with the instance attributes ----

size_t
QoXMLValidatorTypeDefinitionImpl::GetAttributeDeclarationsOfType(std::vector<QoXMLValidatorMetaData>& out,
                                                                 std::vector<uint8_t>* flags) const
{
    // The caller may pass a list that already holds entries. Flags are pushed only for the ones
    // added here, so out and flags line up if they had the same length before the call.
    const size_t before = out.size();
    CollectAttributes(nullptr, out, true, true, false);
    if (flags)
        for (size_t i = before; i < out.size(); ++i)
            flags->push_back(out[i].As<QoXMLValidatorAttributeImpl>()->IsRequired() ? 1 : 0);
    return out.size();
}

size_t QoXMLValidatorTypeDefinitionImpl::GetAttributeNamesForNode(QoXMLData* node,
                                                                  std::vector<QoString>& names,
                                                                  std::vector<uint8_t>* flags,
                                                                  std::vector<QoString>* annotations) const
{
    return GetAttributeNames(node, &names, flags, annotations);
}

size_t
QoXMLValidatorTypeDefinitionImpl::GetFreeAttributeDeclarations(QoXMLData* node, QoXMLData* editing,
                                                               std::vector<QoXMLValidatorMetaData>& out,
                                                               std::vector<uint8_t>* flags) const
{
    // A separate list is needed because GetAvailableAttributes clears its target, whereas entries
    // already in out have to survive.
    std::vector<QoXMLValidatorMetaData> available;
    GetAvailableAttributes(node, editing, available);
    for (const QoXMLValidatorMetaData& a : available)
    {
        out.push_back(a);
        if (flags)
            flags->push_back(a.As<QoXMLValidatorAttributeImpl>()->IsRequired() ? 1 : 0);
    }
    return out.size();
}

size_t QoXMLValidatorTypeDefinitionImpl::GetFreeAttributeNames(QoXMLData* node, QoXMLData* editing,
                                                               std::vector<QoString>& names,
                                                               std::vector<uint8_t>* flags,
                                                               std::vector<QoString>* annotations) const
{
    return GetAvailableAttributeNames(node, editing, &names, flags, annotations);
}

// Forms a key from what decides the names and required flags of the attribute list, so equal keys
// can share one list. The prefixes in scope at the node are not part of it: they change how names
// and xsi:type values are written, not which attributes there are.
void QoXMLValidatorTypeDefinitionImpl::GetAttributeListKey(QoXMLData* node, std::u16string& key) const
{
    // Three marks and two addresses of four units each, written into the key at once.
    char16_t units[3 + 8];
    const auto put = [&](char16_t* at, uint64_t v)
    {
        // The lowest 16 bits go first: 0x12345678 is written as 0x5678, 0x1234, 0, 0.
        for (int i = 0; i < 4; ++i, v >>= 16)
            at[i] = static_cast<char16_t>(v & 0xFFFFu);
    };
    const DecodedType d = DecodeTypeComponent();
    // Namespace awareness changes only the DTD list, where it hides the xmlns declarations, so for
    // other types the mark stays at 0.
    QoXMLValidatorInfoImpl* info = d.element ? InfoOfValidator(validator) : nullptr;
    units[0] = d.element ? u'D' : u'S';
    units[1] = info && info->IsNamespaceAware() ? u'1' : u'0';
    const char16_t* ns = node ? node->GetNamespaceURI() : nullptr;
    // Nodes in the XML Schema namespace get no instance attributes, so their list differs from
    // that of other nodes with the same type and declaration.
    units[2] = ns && std::u16string_view(ns) == std::u16string_view(XMLSchemaNamespace) ? u'1' : u'0';
    // The first address fills units 3 to 6 and the second 7 to 10. Being addresses, they identify
    // the type and the element declaration only while those objects live, so a key must not be
    // used beyond that.
    put(units + 3, reinterpret_cast<uintptr_t>(component.GetPointer()));
    put(units + 7, reinterpret_cast<uintptr_t>(extra.GetPointer()));
    // The length is given outright because units of an address can be zero, and a zero-terminated
    // copy would stop there.
    key.assign(units, sizeof(units) / sizeof(units[0]));
}

// Copies names, namespaces and required flags out as plain values, with no prefixes applied, so
// the parts hold no reference to the metadata objects. They are appended to out, and the total
// size is returned.
size_t QoXMLValidatorTypeDefinitionImpl::GetAttributeParts(QoXMLData* node, std::vector<AttributePart>& out) const
{
    std::vector<QoXMLValidatorMetaData> attributes;
    CollectAttributes(node, attributes, true, true, false);
    for (const QoXMLValidatorMetaData& a : attributes)
        out.push_back(AttributePart{a->GetNameText(), a->GetNamespaceText(),
                                    static_cast<uint8_t>(a.As<QoXMLValidatorAttributeImpl>()->IsRequired() ? 1 : 0)});
    return out.size();
}
