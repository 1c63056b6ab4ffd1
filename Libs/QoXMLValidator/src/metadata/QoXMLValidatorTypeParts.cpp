/*
 * Answers questions about the facets, model groups and wildcards of a type, whether the component
 * comes from a schema or a DTD. Facet and group methods first try the schema cast of the component
 * and fall back to the attribute definition or content particle when it fails, so callers see one
 * form for both. GetChildren wraps each usable child in a further metadata object with the same
 * validator, so a caller walks a content model by asking each group it receives for its own
 * children.
 */
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorTypeParts.h"

#include <string>

#include "Libs/QoXMLValidator/src/contentmodel/QoXMLVal_contentparticle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_AttlistDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_elementdecl.h"

namespace
{
uint32_t Occurrence(int32_t count)
{
    // DTD counts are signed and a negative one means no limit: 3 stays 3, -1 becomes Unbounded. A
    // plain cast would not state that rule for other negative values.
    return count < 0 ? QoXMLValidatorTypeDefinitionImpl::Unbounded : static_cast<uint32_t>(count);
}

const QoXMLVal_WildcardImpl* WildcardOf(const QoSymbol& component)
{
    // GetChildren builds wildcard objects over the particle, so the term has to be unwrapped here.
    // Once the component is a particle, its term alone decides, and the result is null when that
    // is no wildcard.
    if (const QoXMLVal_ParticleImpl* p = AsParticle(component))
        return AsWildcard(p->term);
    return AsWildcard(component);
}
} // namespace

// ---- facets ----

QoXMLValidatorTypeFacetPart::QoXMLValidatorTypeFacetPart(const QoSymbol& facet, QoXMLValidator* owner)
    : QoXMLValidatorMetaData::Impl(facet, owner)
{
}

QoXMLValidatorTypeFacetPart::QoXMLValidatorTypeFacetPart(const QoSymbol& definition, QoXMLValidator* owner,
                                                         const QoString& value)
    : QoXMLValidatorMetaData::Impl(definition, owner), dtdValue(value)
{
}

uint32_t QoXMLValidatorTypeFacetPart::GetFacetKind() const
{
    if (const QoXMLVal_FacetImpl* f = AsFacet(component))
        return f->kind;
    // An attribute definition has no facet of its own, so each of its allowed values counts as an
    // enumeration facet. Any other component gives 0.
    return GetAttlistDecl(component) ? static_cast<uint32_t>(FacetEnumeration) : 0u;
}

QoSymbol QoXMLValidatorTypeFacetPart::GetName() const
{
    // The name follows from the kind, so a DTD value is named like a schema enumeration facet. A
    // kind without a name yields an empty symbol.
    const char16_t* name = GetFacetName(GetFacetKind());
    return name ? QoSymbol(name) : QoSymbol();
}

QoString QoXMLValidatorTypeFacetPart::GetValueText() const
{
    // A facet may carry no value; both checks keep a null pointer out of the QoString and give
    // empty text instead.
    if (const QoXMLVal_FacetImpl* f = AsFacet(component))
        return QoString(f->value.GetPointer() && f->value.c_str() ? f->value.c_str() : u"");
    return dtdValue;
}

// ---- model groups ----

int32_t QoXMLValidatorTypeGroupPart::GetContentModelCode() const
{
    if (const QoXMLVal_ParticleImpl* p = AsParticle(component))
    {
        const QoXMLVal_ModelGroupImpl* g = AsModelGroup(p->term);
        // A term that is no model group takes the value 0 and so ends in the default branch.
        switch (g ? g->GetCompositor() : 0)
        {
        case CompositorAll:
            return QoContentModelAll;
        case CompositorChoice:
            return QoContentModelChoice;
        case CompositorSequence:
            return QoContentModelSequence;
        default:
            return 0;
        }
    }
    return QoXMLVal_contentparticle(component).GetGroupKind();
}

uint32_t QoXMLValidatorTypeGroupPart::GetMinOccurs() const
{
    // Schema limits are already unsigned and are passed on unchanged; the DTD limits below need
    // Occurrence.
    if (const QoXMLVal_ParticleImpl* p = AsParticle(component))
        return p->minOccurs;
    return Occurrence(QoXMLVal_contentparticle(component).GetMinOccurs());
}

uint32_t QoXMLValidatorTypeGroupPart::GetMaxOccurs() const
{
    if (const QoXMLVal_ParticleImpl* p = AsParticle(component))
        return p->maxOccurs;
    return Occurrence(QoXMLVal_contentparticle(component).GetMaxOccurs());
}

size_t QoXMLValidatorTypeGroupPart::GetChildren(std::vector<Child>& out) const
{
    if (const QoXMLVal_ParticleImpl* p = AsParticle(component))
    {
        const QoXMLVal_ModelGroupImpl* g = AsModelGroup(p->term);
        // Entries are appended and out is not cleared, so the result is the total size: with 2
        // entries already in out and 3 usable children, it is 5.
        if (!g)
            return out.size();
        for (const QoSymbol& c : g->GetParticles())
        {
            const QoXMLVal_ParticleImpl* child = AsParticle(c);
            if (!child)
                continue;
            Child entry;
            entry.minOccurs = child->minOccurs;
            entry.maxOccurs = child->maxOccurs;
            // The term picks the kind of object, but the object is built over the particle c,
            // because a group reads its own occurrence limits from there.
            if (AsElementDeclaration(child->term))
                entry.object = new QoXMLValidatorElementImpl(c, validator);
            else if (AsWildcard(child->term))
                entry.object = new QoXMLValidatorTypeWildcardPart(c, validator);
            else if (AsModelGroup(child->term))
                entry.object = new QoXMLValidatorTypeGroupPart(c, validator);
            else
                continue;
            out.push_back(entry);
        }
        return out.size();
    }
    const QoXMLVal_contentparticle particle(component);
    std::vector<QoSymbol> children;
    particle.GetChildren(&children);
    for (const QoSymbol& c : children)
    {
        Child entry;
        // A child particle is first tried as a nested group and then as an element name; one that
        // is neither is skipped.
        if (QoXMLVal_contentparticle(c).GetImpl())
        {
            const QoXMLVal_contentparticle group(c);
            entry.minOccurs = Occurrence(group.GetMinOccurs());
            entry.maxOccurs = Occurrence(group.GetMaxOccurs());
            entry.object = new QoXMLValidatorTypeGroupPart(c, validator);
        }
        else if (const QoXMLVal_contentparticle_name name(c); name.GetImpl())
        {
            // An undeclared name has no declaration to describe: it is left out.
            const QoSymbol declaration = name.GetElementDecl();
            if (!GetElementDecl(declaration))
                continue;
            entry.minOccurs = Occurrence(name.GetMinOccurs());
            entry.maxOccurs = Occurrence(name.GetMaxOccurs());
            // The object describes the declaration, which knows nothing of this use of the name,
            // so the limits of the use are kept in the entry alone.
            entry.object = new QoXMLValidatorElementImpl(declaration, validator);
        }
        else
            continue;
        out.push_back(entry);
    }
    return out.size();
}

// ---- wildcards ----

int32_t QoXMLValidatorTypeWildcardPart::GetConstraintKind() const
{
    const QoXMLVal_WildcardImpl* w = WildcardOf(component);
    if (!w)
        return 0;
    // The negated form is tested first, so a wildcard with both bits set reports 2.
    if (w->namespaceKind & WILDCARD_NOT)
        return 2;
    if (w->namespaceKind & WILDCARD_SET)
        return 3;
    return 1;
}

bool QoXMLValidatorTypeWildcardPart::AllowsNamespace(const QoSymbol& ns) const
{
    const QoXMLVal_WildcardImpl* w = WildcardOf(component);
    return w && w->AllowsNamespace(ns);
}
