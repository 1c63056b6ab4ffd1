/*
 * Answers questions about the parts of a schema or document type: identity constraints, model
 * groups, wildcards and facets. The objects wrap a component symbol and a validator, and look up
 * the concrete component again on each call through the As... helpers, which give null for a
 * component of another kind. Such a mismatch leads to a neutral answer, such as an empty symbol, a
 * null object or a fixed number, and not to an error. Walking a content model goes through
 * GetChildren, which wraps what it finds in new objects with the same validator. Model groups
 * accept two representations, content particles and schema particles, and test for the first one
 * before the second.
 */
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorComponentMetaData.h"

#include <string_view>

#include "Libs/QoXMLValidator/src/contentmodel/QoXMLVal_contentparticle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ContentQueries.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_IdentityConstraintDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_AttlistDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"

namespace qometadata_detail
{
std::u16string_view MetaView(const QoSymbol& s);
QoString ToQoString(std::u16string_view text);
}
using namespace qometadata_detail;

namespace
{
// The pointer is cast only after both tests, so an empty symbol or a component of another class
// gives null.
QoXMLVal_AnnotationImpl* AnnotationOf(const QoSymbol& s)
{
    return s.GetPointer() && s.IsKindOf(QoXMLVal_AnnotationImpl::GetAnnotationClass())
               ? static_cast<QoXMLVal_AnnotationImpl*>(s.GetPointer())
               : nullptr;
}

// Gives a null object when there is no annotation, so callers can test the result with IsNull, as
// GetAnnotations of the wildcard does. The identity constraint's GetAnnotation does not go through
// here and wraps whatever it finds.
QoXMLValidatorMetaData AnnotationObject(const QoSymbol& annotation, QoXMLValidator* validator)
{
    return AnnotationOf(annotation) ? new QoXMLValidatorAnnotationImpl(annotation, validator)
                                    : QoXMLValidatorMetaData();
}

bool IsContentParticle(const QoSymbol& s)
{
    return s.GetPointer() && s.IsKindOf(QoXMLVal_contentparticleImpl::GetContentParticleClass());
}

// Unbounded is reported as -1, and other values pass through: a maxOccurs of 5 stays 5.
int32_t Occurs(uint32_t value)
{
    return value == OCCURS_UNBOUNDED ? -1 : static_cast<int32_t>(value);
}

// The wildcard of a schema particle's term; null for another term or component.
QoXMLVal_WildcardImpl* ParticleWildcard(const QoSymbol& s)
{
    const QoXMLVal_ParticleImpl* p = AsParticle(s);
    return p ? AsWildcard(p->term) : nullptr;
}

// The wildcard of a particle, or the component itself when it is a bare wildcard.
QoXMLVal_WildcardImpl* WildcardOf(const QoSymbol& s)
{
    // A particle is judged by its term alone, so one that holds an element or a group gives null
    // here and is not tried as a wildcard itself.
    if (AsParticle(s))
        return ParticleWildcard(s);
    return AsWildcard(s);
}
} // namespace

void FacetKindName(int32_t code, QoString& out)
{
    switch (code)
    {
    case FacetKindLength: out = u"length"; return;
    case FacetKindMinLength: out = u"minLength"; return;
    case FacetKindMaxLength: out = u"maxLength"; return;
    case FacetKindPattern: out = u"pattern"; return;
    case FacetKindEnumeration: out = u"enumeration"; return;
    case FacetKindWhiteSpace: out = u"whiteSpace"; return;
    case FacetKindMaxInclusive: out = u"maxInclusive"; return;
    case FacetKindMaxExclusive: out = u"maxExclusive"; return;
    case FacetKindMinExclusive: out = u"minExclusive"; return;
    case FacetKindMinInclusive: out = u"minInclusive"; return;
    case FacetKindTotalDigits: out = u"totalDigits"; return;
    case FacetKindFractionDigits: out = u"fractionDigits"; return;
    case FacetKindFixable: out = u"fixed facet"; return;
    // Clears the caller's string, so an unknown code cannot leave an earlier name in it.
    default: out = QoString(); return;
    }
}

int32_t ContentModelCodeOf(const QoXMLVal_ModelGroupImpl* group)
{
    // A null group is switched on as 0 and ends in the default, which holds as long as no
    // compositor constant is 0. The answer 0 means that there is no group, and GetCompositor of
    // the model group relies on it.
    switch (group ? group->GetCompositor() : 0)
    {
    case CompositorAll: return ContentModelAll;
    case CompositorChoice: return ContentModelChoice;
    case CompositorSequence: return ContentModelSequence;
    default: return 0;
    }
}

// ---- identity constraints ----

QoXMLValidatorMetaData QoXMLValidatorIdentityConstraintImpl::GetAnnotation() const
{
    // An object over the constraint's annotation, also when it has none.
    if (const QoXMLVal_IdentityConstraintDefinitionImpl* d = AsIdentityConstraint(component))
        return new QoXMLValidatorAnnotationImpl(d->GetAnnotation(), GetValidator());
    return QoXMLValidatorMetaData();
}

QoSymbol QoXMLValidatorIdentityConstraintImpl::GetName() const
{
    if (const QoXMLVal_IdentityConstraintDefinitionImpl* d = AsIdentityConstraint(component))
        return d->GetComponentName();
    return QoSymbol();
}

QoSymbol QoXMLValidatorIdentityConstraintImpl::GetNamespace() const
{
    if (const QoXMLVal_IdentityConstraintDefinitionImpl* d = AsIdentityConstraint(component))
        return d->GetTargetNamespace();
    return QoSymbol();
}

int32_t QoXMLValidatorIdentityConstraintImpl::GetCategory() const
{
    // The numbers callers see are spelled out here, apart from the internal constants: 1 for key,
    // 2 for keyref, 3 for unique, and 0 for anything else.
    switch (GetIdentityConstraintCategory(component))
    {
    case QoXMLVal_IdentityConstraintDefinitionImpl::CategoryKey: return 1;
    case QoXMLVal_IdentityConstraintDefinitionImpl::CategoryKeyref: return 2;
    case QoXMLVal_IdentityConstraintDefinitionImpl::CategoryUnique: return 3;
    default: return 0;
    }
}

QoString QoXMLValidatorIdentityConstraintImpl::GetSelector() const
{
    const QoXMLVal_IdentityConstraintDefinitionImpl* d = AsIdentityConstraint(component);
    // The class is checked before the cast below, so a constraint whose selector is absent or of
    // another class answers with an empty string.
    if (!d || !d->GetSelector().IsClass(QoXMLVal_selectorImpl::GetSelectorClass()))
        return QoString();
    const QoSymbol& text = static_cast<const QoXMLVal_selectorImpl*>(d->GetSelector().GetPointer())->GetXPathText();
    return QoString(text.c_str());
}

size_t QoXMLValidatorIdentityConstraintImpl::GetFields(std::vector<QoString>* out) const
{
    const QoXMLVal_IdentityConstraintDefinitionImpl* d = AsIdentityConstraint(component);
    if (!d || !out)
        return 0;
    // Entries that are not field components are skipped without leaving a gap, so a position in
    // out matches the position in the constraint only when none was skipped.
    for (const QoSymbol& f : d->GetFields())
        if (f.IsClass(QoXMLVal_fieldImpl::GetFieldClass()))
            out->push_back(QoString(static_cast<const QoXMLVal_fieldImpl*>(f.GetPointer())->GetXPathText().c_str()));
    // Counts the whole vector and not just what was added: with 2 strings already in it and 3
    // fields the answer is 5. Pass an empty vector to get the number of fields. The other
    // functions here that fill a vector count the same way.
    return out->size();
}

QoXMLValidatorMetaData QoXMLValidatorIdentityConstraintImpl::GetReferencedKey() const
{
    // A key or unique answers with an object over nothing; only a keyref has a key to name.
    if (!AsIdentityConstraint(component))
        return QoXMLValidatorMetaData();
    return new QoXMLValidatorIdentityConstraintImpl(GetIdentityConstraintReferencedKey(component), GetValidator());
}

// ---- model groups ----

QoXMLValidatorMetaData QoXMLValidatorModelGroupImpl::GetAnnotation() const
{
    const QoXMLVal_ParticleImpl* p = AsParticle(component);
    if (!p)
        return QoXMLValidatorMetaData();
    // The annotation is taken from the term and not from the particle around it, so the term's
    // kind decides where to look.
    if (const QoXMLVal_ModelGroupImpl* g = AsModelGroup(p->term))
        return AnnotationObject(g->annotation, GetValidator());
    if (const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(p->term))
        return AnnotationObject(d->annotation, GetValidator());
    if (const QoXMLVal_WildcardImpl* w = AsWildcard(p->term))
        return AnnotationObject(w->annotation, GetValidator());
    return QoXMLValidatorMetaData();
}

QoSymbol QoXMLValidatorModelGroupImpl::GetName() const
{
    // The name follows from GetCompositor, so a particle whose term is an element or a wildcard is
    // called "empty" too.
    switch (GetCompositor())
    {
    case ContentModelEmpty: return QoSymbol(u"empty");
    case ContentModelAll: return QoSymbol(u"all");
    case ContentModelChoice: return QoSymbol(u"choice");
    case ContentModelSequence: return QoSymbol(u"sequence");
    default: return QoSymbol();
    }
}

int32_t QoXMLValidatorModelGroupImpl::GetCompositor() const
{
    // The particle's own group kind is passed on without translation, so it has to use the same
    // ContentModel codes that GetName switches on.
    if (IsContentParticle(component))
        return QoXMLVal_contentparticle(component).GetGroupKind();
    // For an element or wildcard term AsModelGroup gives null and the code becomes 0, so the
    // function falls through to ContentModelEmpty.
    if (const QoXMLVal_ParticleImpl* p = AsParticle(component))
        if (const int32_t code = ContentModelCodeOf(AsModelGroup(p->term)); code != 0)
            return code;
    return ContentModelEmpty;
}

int32_t QoXMLValidatorModelGroupImpl::GetMaxOccurs() const
{
    if (IsContentParticle(component))
        return QoXMLVal_contentparticle(component).GetMaxOccurs();
    if (const QoXMLVal_ParticleImpl* p = AsParticle(component))
        return Occurs(p->maxOccurs);
    // A component that is no particle occurs 0 times here, while the wildcard object answers 1 in
    // that case.
    return 0;
}

int32_t QoXMLValidatorModelGroupImpl::GetMinOccurs() const
{
    if (IsContentParticle(component))
        return QoXMLVal_contentparticle(component).GetMinOccurs();
    if (const QoXMLVal_ParticleImpl* p = AsParticle(component))
        return Occurs(p->minOccurs);
    return 0;
}

size_t QoXMLValidatorModelGroupImpl::GetChildren(std::vector<QoXMLValidatorMetaData>* out) const
{
    if (!out || !component.GetPointer())
        return 0;
    QoXMLValidator* owner = GetValidator();
    if (IsContentParticle(component))
    {
        std::vector<QoSymbol> children;
        QoXMLVal_contentparticle(component).GetChildren(&children);
        for (const QoSymbol& child : children)
        {
            // Nested groups stay content particles and can be walked further with this same
            // function; any other child is wrapped as an element.
            if (IsContentParticle(child))
                out->push_back(new QoXMLValidatorModelGroupImpl(child, owner));
            else
                out->push_back(new QoXMLValidatorElementImpl(child, owner));
        }
        return out->size();
    }
    const QoXMLVal_ParticleImpl* p = AsParticle(component);
    if (!p)
        return out->size();
    // With a single term the child is wrapped over the term itself, so the occurrence bounds stay
    // with this object. For a wildcard particle with minOccurs 0 and unbounded maxOccurs, this
    // object answers 0 and -1, but the child, being a bare wildcard, answers 1 and 1.
    if (AsElementDeclaration(p->term))
        out->push_back(new QoXMLValidatorElementImpl(p->term, owner));
    else if (AsWildcard(p->term))
        out->push_back(new QoXMLValidatorWildcardImpl(p->term, owner));
    else if (const QoXMLVal_ModelGroupImpl* g = AsModelGroup(p->term))
        for (const QoSymbol& child : g->GetParticles())
        {
            // Inside a group the child's term only selects the class of the wrapper, and the
            // wrapper is built over the particle. The child therefore keeps its own minOccurs and
            // maxOccurs. Children that are not particles, or whose term is none of the three
            // kinds, are left out.
            const QoXMLVal_ParticleImpl* c = AsParticle(child);
            if (!c)
                continue;
            if (AsModelGroup(c->term))
                out->push_back(new QoXMLValidatorModelGroupImpl(child, owner));
            else if (AsElementDeclaration(c->term))
                out->push_back(new QoXMLValidatorElementImpl(child, owner));
            else if (AsWildcard(c->term))
                out->push_back(new QoXMLValidatorWildcardImpl(child, owner));
        }
    return out->size();
}

// ---- wildcards ----

QoXMLValidatorMetaData QoXMLValidatorWildcardImpl::GetAnnotation() const
{
    // Reads the annotation only through a particle, so a bare wildcard answers with a null object
    // although WildcardOf would find it.
    const QoXMLVal_WildcardImpl* w = ParticleWildcard(component);
    return w ? AnnotationObject(w->annotation, GetValidator()) : QoXMLValidatorMetaData();
}

size_t QoXMLValidatorWildcardImpl::GetAnnotations(std::vector<QoXMLValidatorMetaData>* out) const
{
    if (!out || !AsParticle(component))
        return 0;
    // A wildcard has at most one annotation to add, and a null object is never put into the list.
    if (const QoXMLValidatorMetaData annotation = GetAnnotation(); !annotation.IsNull())
        out->push_back(annotation);
    return out->size();
}

QoSymbol QoXMLValidatorWildcardImpl::GetName() const
{
    return QoSymbol(u"wildcard");
}

int32_t QoXMLValidatorWildcardImpl::GetProcessContents() const
{
    const QoXMLVal_WildcardImpl* w = WildcardOf(component);
    if (!w)
        return 0;
    // Translates to the numbers callers see: 1 skip, 2 lax, 3 strict. The 0 of the default is also
    // the answer for a component without a wildcard.
    switch (w->processContents)
    {
    case PROCESS_SKIP: return 1;
    case PROCESS_LAX: return 2;
    case PROCESS_STRICT: return 3;
    default: return 0;
    }
}

int32_t QoXMLValidatorWildcardImpl::GetNamespaceConstraint() const
{
    const QoXMLVal_WildcardImpl* w = WildcardOf(component);
    if (!w)
        return 0;
    // Reports 1 for any namespace, 2 for a negated constraint and 3 for a listed set;
    // GetNamespaces gives the namespaces that go with it.
    switch (w->namespaceKind)
    {
    case WILDCARD_ANY: return 1;
    case WILDCARD_NOT: return 2;
    case WILDCARD_SET: return 3;
    default: return 0;
    }
}

size_t QoXMLValidatorWildcardImpl::GetNamespaces(std::vector<QoString>* out) const
{
    if (!out)
        return 0;
    if (const QoXMLVal_WildcardImpl* w = WildcardOf(component))
        for (const QoSymbol& ns : SymbolMembers(w->namespaces))
        {
            // MetaView returns a view that owns no characters, so it is turned into a string in
            // the same statement, while this symbol is still alive.
            QoSymbol text;
            out->push_back(ToQoString(MetaView(ns.GetNameText(text))));
        }
    return out->size();
}

bool QoXMLValidatorWildcardImpl::AllowsNamespace(const QoSymbol& ns) const
{
    const QoXMLVal_WildcardImpl* w = WildcardOf(component);
    // Without a wildcard no namespace is allowed.
    return w && w->AllowsNamespace(ns);
}

// A bare wildcard has no occurrence of its own: it stands once, as an empty component does.
int32_t QoXMLValidatorWildcardImpl::GetMaxOccurs() const
{
    const QoXMLVal_ParticleImpl* p = AsParticle(component);
    return p ? Occurs(p->maxOccurs) : 1;
}

int32_t QoXMLValidatorWildcardImpl::GetMinOccurs() const
{
    const QoXMLVal_ParticleImpl* p = AsParticle(component);
    return p ? Occurs(p->minOccurs) : 1;
}

// ---- facets ----

QoXMLValidatorFacetImpl::QoXMLValidatorFacetImpl(const QoSymbol& component, QoXMLValidator* owner,
                                                 const QoSymbol& value)
    : QoXMLValidatorMetaData::Impl(component, owner), value(ToQoString(MetaView(value)))
{
}

QoXMLValidatorMetaData QoXMLValidatorFacetImpl::GetAnnotation() const
{
    // Facet components keep no annotation.
    return QoXMLValidatorMetaData();
}

QoSymbol QoXMLValidatorFacetImpl::GetName() const
{
    // The object stands either for a schema facet or for an attribute declaration with allowed
    // values, so the methods below try both.
    if (const QoXMLVal_FacetImpl* f = AsFacet(component))
    {
        QoSymbol name;
        f->GetName(name);
        return name;
    }
    if (const QoXMLVal_AttlistDeclImpl* d = GetAttlistDecl(component))
        return d->GetEnumerationInOrder().empty() ? QoSymbol() : QoSymbol(u"enumeration");
    return QoSymbol();
}

QoSymbol QoXMLValidatorFacetImpl::GetNamespace() const
{
    if (const QoXMLVal_FacetImpl* f = AsFacet(component))
        return f->GetTargetNamespace();
    return QoSymbol();
}

int32_t QoXMLValidatorFacetImpl::GetFacetKind() const
{
    if (const QoXMLVal_FacetImpl* f = AsFacet(component))
        return static_cast<int32_t>(f->kind);
    // The allowed values of a NOTATION attribute are an enumeration as much as those of an
    // enumerated one: the object is named "enumeration" and is handed out among the enumerations.
    if (const QoXMLVal_AttlistDeclImpl* d = GetAttlistDecl(component);
        d && (d->GetType() == QoXMLVal_XMLValidator_1_0::TypeEnumeration ||
              d->GetType() == QoXMLVal_XMLValidator_1_0::TypeNOTATION))
        return FacetKindEnumeration;
    // Shared by attribute declarations of other types and by components that are neither facet nor
    // attribute declaration.
    return 1;
}

bool QoXMLValidatorFacetImpl::IsFixedFacet() const
{
    if (const QoXMLVal_FacetImpl* f = AsFacet(component))
        return f->fixed;
    // The two types excluded here are the ones GetFacetKind reports as enumerations, so their
    // allowed values do not count as fixed.
    if (const QoXMLVal_AttlistDeclImpl* d = GetAttlistDecl(component))
        return d->GetType() != QoXMLVal_XMLValidator_1_0::TypeNOTATION &&
               d->GetType() != QoXMLVal_XMLValidator_1_0::TypeEnumeration;
    return false;
}

QoString QoXMLValidatorFacetImpl::GetValue() const
{
    // An attribute declaration can have several allowed values, and the component does not tell
    // which of them this object stands for, so the text stored by the constructor is used. A facet
    // has its own value, which is read afresh from the component, and the stored text is ignored.
    if (GetAttlistDecl(component))
        return value;
    if (const QoXMLVal_FacetImpl* f = AsFacet(component))
        return ToQoString(MetaView(f->value));
    return QoString();
}
