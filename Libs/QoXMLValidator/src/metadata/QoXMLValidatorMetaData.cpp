/*
 * Presents schema components and DTD declarations through one set of wrapper classes, so a caller
 * can ask for names, annotations, candidate values and permitted children without knowing which
 * grammar lies behind. A wrapper holds the component and the validator it came from; its methods
 * test the component's class, take the schema or the DTD branch, and fall back to an empty result
 * when neither fits. Elements lead to type definitions, whose child queries hand back new element
 * and attribute wrappers. For a DTD, which has no separate types, the element declaration itself
 * serves as the type. Questions about a place among children go to the content model, with a null
 * position meaning the end of the child list.
 */
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorMetaData.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "Libs/QoXMLValidator/src/contentmodel/QoXMLVal_contentparticle.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"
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
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_elementdecl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLDataNamespaceQueries.h"

namespace qometadata_detail
{
// A null symbol and one with null text both become the empty view, so comparisons built on this
// treat a missing namespace and an empty one alike. The view owns nothing: the text must outlive
// it.
std::u16string_view MetaView(const QoSymbol& s)
{
    return s.GetPointer() && s.c_str() ? std::u16string_view(s.c_str()) : std::u16string_view();
}

std::u16string_view MetaView(const char16_t* s)
{
    return s ? std::u16string_view(s) : std::u16string_view();
}

// Compares characters, not pointers, so two separate symbols with the text "item" match, and a
// null symbol matches an empty one.
bool SameText(const QoSymbol& a, const QoSymbol& b)
{
    return MetaView(a) == MetaView(b);
}

// The class test must come before the static_cast, which checks nothing itself; a null symbol or
// another kind of component yields null. The other As helpers here follow the same pattern, so
// callers can use the result directly as a condition.
QoXMLVal_SchemaComponentImpl* AsSchemaComponent(const QoSymbol& s)
{
    return s.GetPointer() && s.IsKindOf(QoXMLVal_ValidationComponentImpl::GetSchemaComponentClass())
               ? static_cast<QoXMLVal_SchemaComponentImpl*>(s.GetPointer())
               : nullptr;
}

bool IsDTDComponent(const QoSymbol& s)
{
    return s.GetPointer() && s.IsKindOf(QoXMLVal_ValidationComponentImpl::GetXMLValidationComponentClass());
}

QoXMLVal_AnnotationImpl* AsAnnotation(const QoSymbol& s)
{
    return s.GetPointer() && s.IsKindOf(QoXMLVal_AnnotationImpl::GetAnnotationClass())
               ? static_cast<QoXMLVal_AnnotationImpl*>(s.GetPointer())
               : nullptr;
}

QoXMLVal_NotationImpl* AsNotation(const QoSymbol& s)
{
    return s.GetPointer() && s.IsKindOf(QoXMLVal_NotationImpl::GetNotationClass())
               ? static_cast<QoXMLVal_NotationImpl*>(s.GetPointer())
               : nullptr;
}

QoXMLVal_NotationDeclImpl* AsNotationDecl(const QoSymbol& s)
{
    return s.GetPointer() && s.IsKindOf(QoXMLVal_NotationDeclImpl::GetNotationDeclClass())
               ? static_cast<QoXMLVal_NotationDeclImpl*>(s.GetPointer())
               : nullptr;
}

QoString ToQoString(std::u16string_view text)
{
    // A view need not end in a terminator, so the text is first copied into a string that does.
    return QoString(std::u16string(text).c_str());
}

// The DTD element declaration of a name in the spaces of the declaration's validator.
QoSymbol FindDTDElement(const QoXMLVal_DTDComponentImpl& near, std::u16string_view name)
{
    const QoXMLVal_XMLValidator_1_0* dtd = near.GetDTDValidator();
    // The null symbol stands for "not declared" here, and callers test GetPointer() before
    // wrapping the result.
    if (!dtd || name.empty())
        return QoSymbol();
    // The lookup takes a terminated string, which the view does not guarantee.
    const std::u16string text(name);
    return dtd->GetDeclarationSpaces().SetFindPath(u"/elementdecl", text.c_str(), nullptr);
}

// The simple type whose enumeration is in force for values of the type: itself or the nearest base
// with enumeration facets.
std::vector<QoString> EnumerationOf(const QoXMLVal_SimpleTypeDefinitionImpl* type)
{
    std::vector<QoString> out;
    // The depth limit ends the walk if the base types form a ring of several types. A null type
    // skips the loop and gives an empty list.
    for (int depth = 0; type && depth < 4096; ++depth)
    {
        // The nearest list replaces those further up; they are not merged. If a type lists a and b
        // and its base lists a, b and c, the result is a and b.
        if (!type->enumerations.empty())
        {
            for (const QoSymbol& f : type->enumerations)
                if (const QoXMLVal_FacetImpl* facet = AsFacet(f))
                    out.push_back(ToQoString(MetaView(facet->value)));
            return out;
        }
        const QoXMLVal_SimpleTypeDefinitionImpl* base = AsSimpleType(type->baseType);
        // A type recorded as its own base would otherwise be visited again until the depth limit.
        if (base == type)
            break;
        type = base;
    }
    return out;
}

// Finds the end entry by walking the whole list, so the cost grows with the number of children.
// The node must not be null. The result serves as the exclusive end of a child range and as the
// place meant by a null position.
QoXMLDataChildEntry* EndOfChildren(QoXMLData* node)
{
    QoXMLDataChildEntry* pos = node->BeginChildren();
    while (pos && !node->IsEnd(pos))
        pos = pos->next;
    return pos;
}
} // namespace qometadata_detail

using namespace qometadata_detail;

// ---- base ----

QoXMLValidatorMetaData QoXMLValidatorMetaData::Impl::GetAnnotation() const
{
    // The base answer is "no annotation"; elements and attributes supply their own version for
    // schema declarations.
    return QoXMLValidatorMetaData();
}

// Appends at most one annotation, but returns the size of the whole list: with two entries already
// there, a successful call returns 3. Without an annotation it returns 0, even if the list has
// entries.
size_t QoXMLValidatorMetaData::Impl::GetAnnotations(std::vector<QoXMLValidatorMetaData>* out) const
{
    if (!out)
        return 0;
    const QoXMLValidatorMetaData annotation = GetAnnotation();
    if (annotation.IsNull())
        return 0;
    out->push_back(annotation);
    return out->size();
}

// An entity is tested first and reports its own kind; the broader schema and DTD class tests
// follow for other components. Zero means no component or one of neither class.
int32_t QoXMLValidatorMetaData::Impl::GetComponentCategory() const
{
    if (!component.GetPointer())
        return 0;
    if (const QoXMLVal_entityImpl* entity = QoXMLVal_entity(component).GetImpl())
        return entity->kind;
    if (AsSchemaComponent(component))
        return 16;
    if (IsDTDComponent(component))
        return 4;
    return 0;
}

// A defining node is reported for schema components alone; for a DTD declaration the result is
// null.
QoXMLData* QoXMLValidatorMetaData::Impl::GetDefinitionNode() const
{
    if (const QoXMLVal_SchemaComponentImpl* c = AsSchemaComponent(component))
        return c->node;
    return nullptr;
}

std::u16string QoXMLValidatorMetaData::Impl::GetNameText() const
{
    return std::u16string(MetaView(GetName()));
}

std::u16string QoXMLValidatorMetaData::Impl::GetNamespaceText() const
{
    return std::u16string(MetaView(GetNamespace()));
}

// Orders by namespace first and by name within it, comparing code units. No namespace sorts first,
// so "z" without a namespace comes before "a" in "urn:a".
bool QoXMLValidatorMetaData::Impl::IsBefore(const Impl& other) const
{
    const std::u16string_view a = MetaView(GetNamespace()), b = MetaView(other.GetNamespace());
    if (a != b)
        return a < b;
    return MetaView(GetName()) < MetaView(other.GetName());
}

// Null handles sort before others and are equivalent to one another, which keeps the ordering
// strict and also guards the dereference below. Two declarations with the same namespace and name
// are equivalent too, even if one is an element and the other an attribute.
bool QoXMLValidatorMetaDataSet::Less::operator()(const QoXMLValidatorMetaData& a,
                                                 const QoXMLValidatorMetaData& b) const
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && !b.IsNull();
    return a->IsBefore(*b.Get());
}

// A null declaration, or one without an annotation, gives an empty string, so callers can push the
// result unconditionally and keep parallel lists aligned.
QoString AnnotationTextOf(const QoXMLValidatorMetaData& declaration)
{
    if (declaration.IsNull())
        return QoString();
    const QoXMLValidatorMetaData annotation = declaration->GetAnnotation();
    if (auto* a = annotation.As<QoXMLValidatorAnnotationImpl>())
        return a->GetText();
    return QoString();
}

// ---- elements ----

QoXMLValidatorElementImpl::QoXMLValidatorElementImpl(const QoSymbol& declaration, QoXMLValidator* owner)
    : QoXMLValidatorDeclarationInterface(declaration, owner)
{
}

// The component may be a particle rather than the declaration. The other element methods ask
// through here, so a wrapper built on a particle and one built on its declaration answer alike. A
// particle's term need not be an element, which is why callers still test the class of the result.
QoSymbol QoXMLValidatorElementImpl::GetDeclaration() const
{
    if (const QoXMLVal_ParticleImpl* p = AsParticle(component))
        return p->term;
    // A DTD name particle stands for the declaration of its name.
    if (component.GetPointer() && component.IsKindOf(QoXMLVal_contentparticle_nameImpl::GetNameParticleClass()))
        return static_cast<const QoXMLVal_contentparticle_nameImpl*>(component.GetPointer())->declaration;
    return component;
}

bool QoXMLValidatorElementImpl::IsSchemaDeclaration() const
{
    return AsElementDeclaration(GetDeclaration()) != nullptr;
}

bool QoXMLValidatorElementImpl::IsDTDDeclaration() const
{
    return GetElementDecl(GetDeclaration()) != nullptr;
}

namespace
{
// The entry object of the validator's document when it takes DTD names as qualified names.
QoXMLValidatorInfoImpl* NamespaceAwareInfo(QoXMLValidator* validator)
{
    QoXMLValidatorInfoImpl* info = validator ? AsInfoImpl(validator->GetInfo().GetPointer()) : nullptr;
    // Null covers three cases: no validator, no info object, and a document that does not treat
    // DTD names as qualified. Callers then use the declared name unchanged.
    return info && info->IsNamespaceAware() ? info : nullptr;
}
} // namespace

// A schema declaration stores its local name directly. A DTD name is split only when the document
// is namespace aware; otherwise a declared "x:item" comes back whole.
QoSymbol QoXMLValidatorElementImpl::GetName() const
{
    if (const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(GetDeclaration()))
        return d->GetComponentName();
    if (const QoXMLVal_elementdeclImpl* d = GetElementDecl(GetDeclaration()))
    {
        if (QoXMLValidatorInfoImpl* info = NamespaceAwareInfo(validator))
            return info->ResolveQName(d->GetNameSymbol().c_str(), MetaElement, false).localName;
        return d->GetNameSymbol();
    }
    return QoSymbol();
}

// Resolves the DTD name with the same arguments as GetName(), so that namespace and local name
// belong to the same resolution. Without namespace awareness a DTD element has no namespace.
QoSymbol QoXMLValidatorElementImpl::GetNamespace() const
{
    if (const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(GetDeclaration()))
        return d->GetTargetNamespace();
    if (const QoXMLVal_elementdeclImpl* d = GetElementDecl(GetDeclaration()))
        if (QoXMLValidatorInfoImpl* info = NamespaceAwareInfo(validator))
            return info->ResolveQName(d->GetNameSymbol().c_str(), MetaElement, false).namespaceName;
    return QoSymbol();
}

QoXMLValidatorMetaData QoXMLValidatorElementImpl::GetAnnotation() const
{
    if (const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(GetDeclaration()))
        if (AsAnnotation(d->annotation))
            return new QoXMLValidatorAnnotationImpl(d->annotation, validator);
    return QoXMLValidatorMetaData();
}

// An override set on this wrapper wins over the declared type, so later questions about children
// and values follow it. The element's declaration is passed along with a schema type. A fresh
// wrapper is made on each successful call, so compare the components rather than the wrapper
// pointers.
QoXMLValidatorMetaData QoXMLValidatorElementImpl::GetTypeDefinition() const
{
    if (typeOverride.GetPointer())
        return new QoXMLValidatorTypeDefinitionImpl(typeOverride, validator, GetDeclaration());
    if (const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(GetDeclaration()))
        return d->typeDefinition.GetPointer()
                   ? new QoXMLValidatorTypeDefinitionImpl(d->typeDefinition, validator, GetDeclaration())
                   : QoXMLValidatorMetaData();
    // The DTD element declaration doubles as its own type: the type wrapper recognises it and
    // reads content and attributes from it.
    if (const QoSymbol d = GetDeclaration(); GetElementDecl(d))
        return new QoXMLValidatorTypeDefinitionImpl(d, validator);
    return QoXMLValidatorMetaData();
}

bool QoXMLValidatorElementImpl::IsAbstract() const
{
    const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(GetDeclaration());
    return d && d->IsAbstract();
}

// Yields the immediate head. An affiliation that is not an element declaration counts as no head,
// so a caller can climb the chain until it gets null.
QoXMLValidatorMetaData QoXMLValidatorElementImpl::GetSubstitutionGroupHead() const
{
    const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(GetDeclaration());
    if (!d || !AsElementDeclaration(d->substitutionGroupAffiliation))
        return QoXMLValidatorMetaData();
    return new QoXMLValidatorElementImpl(d->substitutionGroupAffiliation, validator);
}

// The result -1 means that the question does not apply, as for a DTD element, and so stays
// distinct from a real count of zero.
int64_t QoXMLValidatorElementImpl::GetReferenceCount() const
{
    const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(GetDeclaration());
    return d ? static_cast<int64_t>(d->GetReferenceCount()) : -1;
}

// Adds this wrapper unless the list already holds one for the same declaration. Identity is the
// declaration pointer, not the name: two local declarations both called "item" are both kept,
// while a particle and its own declaration count as one. A duplicate returns false and leaves the
// first entry's flag as it was. Without a list there is nothing to compare and the result is true.
bool QoXMLValidatorElementImpl::AddToList(std::vector<QoXMLValidatorMetaData>* list,
                                          std::vector<uint8_t>* flags, bool required) const
{
    if (!list)
        return true;
    const QoSymbol mine = GetDeclaration();
    for (const QoXMLValidatorMetaData& m : *list)
        if (auto* e = m.As<QoXMLValidatorElementImpl>();
            e && e->GetDeclaration().GetPointer() == mine.GetPointer())
            return false;
    // The list refers to this very object, not to a copy; the cast is needed because the handle
    // takes a non-const pointer. The flag is pushed together with the entry so that both lists
    // keep the same indexes.
    list->push_back(QoXMLValidatorMetaData(const_cast<QoXMLValidatorElementImpl*>(this)));
    if (flags)
        flags->push_back(required ? 1 : 0);
    return true;
}

// Each label is pushed with its value, so the two lists stay parallel. They are appended to, not
// cleared. The lines that appear depend on whether the declaration comes from a schema or a DTD.
void QoXMLValidatorElementImpl::Describe(std::vector<QoString>& labels, std::vector<QoString>& values) const
{
    auto add = [&](const char16_t* label, std::u16string_view value)
    {
        labels.push_back(QoString(label));
        values.push_back(ToQoString(value));
    };
    add(u"Name", MetaView(GetName()));
    if (const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(GetDeclaration()))
    {
        add(u"Namespace", MetaView(d->GetTargetNamespace()));
        // Goes through GetTypeDefinition() instead of the declaration's field, so an override is
        // what gets reported.
        const QoXMLValidatorMetaData type = GetTypeDefinition();
        add(u"Type", type.IsNull() ? std::u16string_view() : MetaView(type->GetName()));
        add(u"Abstract", d->IsAbstract() ? u"true" : u"false");
        add(u"Nillable", d->IsNillable() ? u"true" : u"false");
        if (d->valueConstraint.GetPointer())
            add(IsFixedConstraint(d->valueConstraint) ? u"Fixed" : u"Default",
                MetaView(ValueConstraintValue(d->valueConstraint)));
    }
    else if (const QoXMLVal_elementdeclImpl* d = GetElementDecl(GetDeclaration()))
    {
        static const char16_t* const contents[] = {u"", u"EMPTY", u"ANY", u"Mixed", u"Children"};
        const int32_t kind = d->GetContentType();
        // The content kind indexes the table above, so 2 gives "ANY". The range test prevents a
        // read outside the five entries and gives an empty value instead.
        add(u"Content", kind >= 0 && kind <= 4 ? contents[kind] : u"");
    }
}

// Offers values in order of strength: a fixed value alone, else the type's enumeration, else the
// default. With the enumeration red, green and the default red, the result is red, green; without
// an enumeration it is just red. The flag is 1 for a fixed value and 0 otherwise. Unlike the
// appending methods, this one clears the list first. A DTD element gives no candidates.
size_t QoXMLValidatorElementImpl::GetValueCandidates(uint8_t* flag, std::vector<QoString>& values) const
{
    values.clear();
    if (flag)
        *flag = 0;
    const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(GetDeclaration());
    if (!d)
        return 0;
    if (d->valueConstraint.GetPointer() && IsFixedConstraint(d->valueConstraint))
    {
        values.push_back(ToQoString(MetaView(ValueConstraintValue(d->valueConstraint))));
        if (flag)
            *flag = 1;
        return values.size();
    }
    const QoXMLValidatorMetaData type = GetTypeDefinition();
    if (auto* t = type.As<QoXMLValidatorTypeDefinitionImpl>())
        values = t->GetEnumerationValues();
    if (values.empty() && d->valueConstraint.GetPointer())
        values.push_back(ToQoString(MetaView(ValueConstraintValue(d->valueConstraint))));
    return values.size();
}

// ---- attributes ----

QoXMLValidatorAttributeImpl::QoXMLValidatorAttributeImpl(const QoSymbol& declaration, QoXMLValidator* owner)
    : QoXMLValidatorDeclarationInterface(declaration, owner)
{
}

// For a schema the component may be an attribute use, which wraps the declaration and carries
// details of its own. This returns the declaration inside; methods that need the use's details
// look at the component instead.
QoSymbol QoXMLValidatorAttributeImpl::GetDeclaration() const
{
    if (const QoXMLVal_AttributeUseImpl* use = AsAttributeUse(component))
        return use->attributeDeclaration;
    return component;
}

QoSymbol QoXMLValidatorAttributeImpl::GetName() const
{
    if (const QoXMLVal_AttributeDeclarationImpl* d = AsAttributeDeclaration(GetDeclaration()))
        return d->GetComponentName();
    // A DTD attribute name is returned as declared, including a prefix; unlike element names it is
    // not resolved, and GetNamespace() gives a null symbol for it.
    if (const QoXMLVal_AttlistDeclImpl* d = GetAttlistDecl(component))
        return d->GetNameSymbol();
    return QoSymbol();
}

QoSymbol QoXMLValidatorAttributeImpl::GetNamespace() const
{
    if (const QoXMLVal_AttributeDeclarationImpl* d = AsAttributeDeclaration(GetDeclaration()))
        return d->GetTargetNamespace();
    return QoSymbol();
}

// Reads the annotation of the declaration, not one belonging to the use.
QoXMLValidatorMetaData QoXMLValidatorAttributeImpl::GetAnnotation() const
{
    if (const QoXMLVal_AttributeDeclarationImpl* d = AsAttributeDeclaration(GetDeclaration()))
        if (AsAnnotation(d->annotation))
            return new QoXMLValidatorAnnotationImpl(d->annotation, validator);
    return QoXMLValidatorMetaData();
}

void QoXMLValidatorAttributeImpl::Describe(std::vector<QoString>& labels, std::vector<QoString>& values) const
{
    auto add = [&](const char16_t* label, std::u16string_view value)
    {
        labels.push_back(QoString(label));
        values.push_back(ToQoString(value));
    };
    add(u"Name", MetaView(GetName()));
    if (const QoXMLVal_AttributeDeclarationImpl* d = AsAttributeDeclaration(GetDeclaration()))
    {
        add(u"Namespace", MetaView(d->GetTargetNamespace()));
        const QoXMLVal_SimpleTypeDefinitionImpl* type = d->GetType();
        add(u"Type", type ? MetaView(type->GetComponentName()) : std::u16string_view());
        add(u"Use", IsRequired() ? u"required" : u"optional");
    }
    else if (const QoXMLVal_AttlistDeclImpl* d = GetAttlistDecl(component))
    {
        add(u"Use", IsRequired() ? u"required" : u"optional");
        // A value line is added just for the two default kinds that carry a value; for the others
        // there would be nothing to show.
        if (d->GetDefaultKind() == QoXMLVal_AttlistDeclImpl::DefaultFixed ||
            d->GetDefaultKind() == QoXMLVal_AttlistDeclImpl::DefaultValue)
            add(d->GetDefaultKind() == QoXMLVal_AttlistDeclImpl::DefaultFixed ? u"Fixed" : u"Default",
                MetaView(d->GetDefaultValue()));
    }
}

// Follows the same order as for elements: fixed value, enumeration, default. For a DTD attribute
// declared with the tokens a and b and the default a, the result is a, b; the default is offered
// alone if no tokens exist. The flag is 1 when the value is fixed.
size_t QoXMLValidatorAttributeImpl::GetValueCandidates(uint8_t* flag, std::vector<QoString>& values) const
{
    values.clear();
    if (flag)
        *flag = 0;
    if (const QoXMLVal_AttlistDeclImpl* d = GetAttlistDecl(component))
    {
        if (d->GetDefaultKind() == QoXMLVal_AttlistDeclImpl::DefaultFixed)
        {
            values.push_back(ToQoString(MetaView(d->GetDefaultValue())));
            if (flag)
                *flag = 1;
            return values.size();
        }
        for (const QoSymbol& token : d->GetEnumerationInOrder())
            values.push_back(ToQoString(MetaView(token)));
        if (values.empty() && d->GetDefaultKind() == QoXMLVal_AttlistDeclImpl::DefaultValue)
            values.push_back(ToQoString(MetaView(d->GetDefaultValue())));
        return values.size();
    }
    const QoXMLVal_AttributeDeclarationImpl* d = AsAttributeDeclaration(GetDeclaration());
    if (!d)
        return 0;
    // The use's constraint overrides the declaration's.
    const QoXMLVal_AttributeUseImpl* use = AsAttributeUse(component);
    const QoSymbol constraint =
        use && use->valueConstraint.GetPointer() ? use->valueConstraint : d->valueConstraint;
    // The test applies to whichever constraint won. If the declaration has the default 1 and the
    // use fixes 2, the result is 2 with the flag set, and the enumeration is not consulted.
    if (constraint.GetPointer() && IsFixedConstraint(constraint))
    {
        values.push_back(ToQoString(MetaView(ValueConstraintValue(constraint))));
        if (flag)
            *flag = 1;
        return values.size();
    }
    values = EnumerationOf(d->GetType());
    if (values.empty() && constraint.GetPointer())
        values.push_back(ToQoString(MetaView(ValueConstraintValue(constraint))));
    return values.size();
}

// ---- type definitions ----







bool QoXMLValidatorTypeDefinitionImpl::HasChildElements() const
{
    if (const QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(component))
        return !CollectElementParticles(*c, true, false, false).empty();
    if (const QoXMLVal_elementdeclImpl* d = GetElementDecl(component))
    {
        std::vector<std::u16string> names;
        d->GetElementNames(names);
        return !names.empty() || d->GetContentType() == QoXMLVal_contentspec::ContentANY;
    }
    return false;
}

// Looks a child up by name alone, without regard to its place. For a schema type both the local
// name and the namespace must match. For a DTD the namespace is ignored, and the name is compared
// with the declared one as written, prefix included. A null result means that no declaration was
// found or that the kind is neither element nor attribute.
QoXMLValidatorMetaData QoXMLValidatorTypeDefinitionImpl::FindChildDeclaration(const QoSymbol& localName,
                                                                              const QoSymbol& ns,
                                                                              int32_t kind) const
{
    if (QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(component))
    {
        if (kind == MetaElement)
        {
            QoSymbol declaration;
            // The lookup can succeed without yielding an element declaration, so its result is
            // checked before being wrapped. IsNameAllowed() needs no declaration and accepts the
            // bare success.
            if (c->FindElementDeclaration(localName, ns, declaration) && AsElementDeclaration(declaration))
                return new QoXMLValidatorElementImpl(declaration, validator);
            return QoXMLValidatorMetaData();
        }
        if (kind == MetaAttribute)
        {
            std::vector<QoSymbol> uses;
            c->CollectAttributeUses(uses, true);
            for (const QoSymbol& u : uses)
                if (const QoXMLVal_AttributeUseImpl* use = AsAttributeUse(u))
                    if (const QoXMLVal_AttributeDeclarationImpl* d = use->GetDeclaration();
                        d && SameText(d->GetComponentName(), localName) &&
                        SameText(d->GetTargetNamespace(), ns))
                        return new QoXMLValidatorAttributeImpl(u, validator);
        }
        return QoXMLValidatorMetaData();
    }
    if (const QoXMLVal_elementdeclImpl* d = GetElementDecl(component))
    {
        if (kind == MetaElement)
        {
            std::vector<std::u16string> names;
            d->GetElementNames(names);
            // Under ANY the list of names is no restriction; in other cases the name must occur in
            // the content. Either way the element must also be declared in the DTD, or the lookup
            // below gives null.
            if (d->GetContentType() != QoXMLVal_contentspec::ContentANY &&
                std::find(names.begin(), names.end(), std::u16string(MetaView(localName))) == names.end())
                return QoXMLValidatorMetaData();
            const QoSymbol found = FindDTDElement(*d, MetaView(localName));
            return found.GetPointer() ? new QoXMLValidatorElementImpl(found, validator)
                                      : QoXMLValidatorMetaData();
        }
        if (kind == MetaAttribute)
            for (const QoSymbol& a : d->GetAttributeDeclList())
                if (const QoXMLVal_AttlistDeclImpl* attribute = GetAttlistDecl(a);
                    attribute && SameText(attribute->GetNameSymbol(), localName))
                    return new QoXMLValidatorAttributeImpl(a, validator);
    }
    return QoXMLValidatorMetaData();
}

// Refines FindChildDeclaration() for an actual node. The costlier placement work is done only for
// an element with an element parent, under a complex type in which several particles could take
// the name; other cases go straight to the lookup by name. The optional kept object carries
// placement results from one sibling to the next.
QoXMLValidatorMetaData
QoXMLValidatorTypeDefinitionImpl::FindChildDeclarationForNode(const QoSymbol& localName, const QoSymbol& ns,
                                                              int32_t kind, QoXMLData* node,
                                                              QoXMLValidatorChildTerms* kept) const
{
    // Where two particles of the content take the name (two local declarations of it, or one and a
    // wildcard), the element's place among its siblings decides, as it does in validation.
    QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(component);
    QoXMLData* parent = node ? node->GetParent() : nullptr;
    if (kind == MetaElement && c && node->IsElement() && parent && parent->IsElement() &&
        c->HasSeveralParticlesFor(localName, ns))
    {
        QoSymbol term;
        // A short child list (at most ShortChildList element children) is stepped up to the node each
        // time, which is cheaper than keeping it; a long one is stepped once for all its children.
        constexpr size_t ShortChildList = 32;
        const auto shortList = [parent]
        {
            size_t count = 0;
            // Counting stops at the first element past the limit, so a huge list is not walked in
            // full: 32 element children still count as short, and the 33rd ends the loop. Other
            // nodes are not counted.
            for (QoXMLDataChildPos pos = parent->BeginChildren(); !parent->IsEnd(pos); pos = pos->next)
                if (pos->node && pos->node->IsElement() && ++count > ShortChildList)
                    return false;
            return true;
        };
        // Kept terms are valid for one parent and one type, and only while neither the edit count
        // nor the grammar generation has moved. Dropping any of the four tests could return a term
        // from an earlier state. If the node is missing from a valid set, the term stays null and
        // the lookup by name decides.
        if (kept && kept->parent == parent && kept->type.GetPointer() == component.GetPointer() &&
            kept->edits == QoXMLData::GetEditCount() && kept->grammar == QoXMLVal_GrammarGeneration())
        {
            if (const auto at = kept->terms.find(node); at != kept->terms.end())
                term = at->second;
        }
        else if (kept && !shortList())
        {
            // The old terms must go before the refill, and the four keys must be updated together
            // with them, because the test above trusts the terms whenever the keys match.
            kept->terms.clear();
            c->FindChildTerms(parent, kept->terms);
            kept->parent = parent;
            kept->type = component;
            kept->edits = QoXMLData::GetEditCount();
            kept->grammar = QoXMLVal_GrammarGeneration();
            if (const auto at = kept->terms.find(node); at != kept->terms.end())
                term = at->second;
        }
        else
            term = c->FindChildTermAt(parent, node);
        // The term must carry the requested name as well. A differently named term that is not a
        // wildcard, or no term, falls through to the lookup by name at the end.
        if (const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(term);
            d && SameText(d->GetComponentName(), localName) && SameText(d->GetTargetNamespace(), ns))
            return new QoXMLValidatorElementImpl(term, validator);
        // A wildcard takes it: the global declaration governs it, as the caller finds it.
        if (AsWildcard(term))
            return QoXMLValidatorMetaData();
    }
    return FindChildDeclaration(localName, ns, kind);
}

// Tells whether the content could take the node's name somewhere; order and number of siblings
// play no part. For a schema type the lookup's success is enough, with or without an element
// declaration. For a DTD the full name as written is compared, because its declarations know no
// namespaces.
bool QoXMLValidatorTypeDefinitionImpl::IsNameAllowed(QoXMLData* node) const
{
    if (!node)
        return false;
    const QoSymbol local(node->GetLocalName()), ns(node->GetNamespaceURI());
    if (const QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(component))
    {
        QoSymbol declaration;
        return c->FindElementDeclaration(local, ns, declaration);
    }
    if (const QoXMLVal_elementdeclImpl* d = GetElementDecl(component))
    {
        if (d->GetContentType() == QoXMLVal_contentspec::ContentANY)
            return true;
        std::vector<std::u16string> names;
        d->GetElementNames(names);
        const std::u16string raw(MetaView(node->GetName()));
        return std::find(names.begin(), names.end(), raw) != names.end();
    }
    return false;
}

// Appends the declarations and returns the size of the whole list, earlier entries included. The
// DTD branch reports a repeated name once, so the content (a, b, a) gives a and b, and it skips
// names with no declaration. The schema branch makes one entry per collected particle without
// removing repeats here.
size_t
QoXMLValidatorTypeDefinitionImpl::GetChildElementDeclarations(std::vector<QoXMLValidatorMetaData>& out) const
{
    if (const QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(component))
    {
        for (const QoSymbol& p : CollectElementParticles(*c, true, false, false))
            if (const QoXMLVal_ParticleImpl* particle = AsParticle(p))
                out.push_back(new QoXMLValidatorElementImpl(particle->term, validator));
    }
    else if (const QoXMLVal_elementdeclImpl* d = GetElementDecl(component))
    {
        std::vector<std::u16string> names;
        d->GetElementNames(names);
        std::unordered_set<std::u16string> seen;
        for (const std::u16string& name : names)
            if (seen.insert(name).second)
                if (const QoSymbol found = FindDTDElement(*d, name); found.GetPointer())
                    out.push_back(new QoXMLValidatorElementImpl(found, validator));
    }
    return out.size();
}

// Spells a declaration's name as it would be written at the node. With the declaration's namespace
// bound to the prefix p there, "item" becomes "p:item". The bare local name is used if there is no
// namespace, no node, or a null or empty prefix.
QoString QoXMLValidatorTypeDefinitionImpl::NameAtNode(const QoXMLValidatorMetaData& declaration,
                                                      QoXMLData* node)
{
    if (declaration.IsNull())
        return QoString();
    const std::u16string local = declaration->GetNameText();
    const std::u16string ns = declaration->GetNamespaceText();
    if (ns.empty() || !node)
        return QoString(local.c_str());
    const char16_t* prefix = FindPrefixOfNamespace(node, ns.c_str());
    if (!prefix || !*prefix)
        return QoString(local.c_str());
    return QoString((std::u16string(prefix) + u":" + local).c_str());
}

// When annotations are wanted, an entry is pushed for each name, empty if need be, so both lists
// can be read by the same index.
size_t QoXMLValidatorTypeDefinitionImpl::GetChildElementNames(QoXMLData* node, std::vector<QoString>& names,
                                                              std::vector<QoString>* annotations) const
{
    std::vector<QoXMLValidatorMetaData> declarations;
    GetChildElementDeclarations(declarations);
    for (const QoXMLValidatorMetaData& d : declarations)
    {
        names.push_back(NameAtNode(d, node));
        if (annotations)
            annotations->push_back(AnnotationTextOf(d));
    }
    return names.size();
}

// Asks the content model what may stand at the position, given the siblings on both sides, and
// wraps the answers. A null position means after the last child. The mode is handed on unchanged.
// Flags, if wanted, are pushed in step with the declarations, and the size of the whole output
// list is returned.
size_t QoXMLValidatorTypeDefinitionImpl::GetExpectedChildren(QoXMLData* node, QoXMLDataChildEntry* position,
                                                             int32_t mode, std::vector<uint8_t>* flags,
                                                             std::vector<QoXMLValidatorMetaData>& out) const
{
    if (!node)
        return 0;
    QoXMLDataChildEntry* end = EndOfChildren(node);
    if (!position)
        position = end;
    if (QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(component))
    {
        std::vector<QoSymbol> elements;
        std::vector<uint8_t> required;
        c->GetAllowedChildElements(node->BeginChildren(), position, end, mode, &elements, &required);
        for (size_t i = 0; i < elements.size(); ++i)
        {
            out.push_back(new QoXMLValidatorElementImpl(elements[i], validator));
            // The flag list may be shorter than the element list; a missing flag counts as 0
            // rather than being read past the end.
            if (flags)
                flags->push_back(i < required.size() ? required[i] : 0);
        }
        return out.size();
    }
    if (const QoXMLVal_elementdeclImpl* d = GetElementDecl(component))
    {
        std::vector<std::u16string> names;
        std::vector<uint8_t> required;
        d->ListAllowedElements(node->BeginChildren(), position, end, mode, &required, &names,
                               d->GetDTDValidator());
        for (size_t i = 0; i < names.size(); ++i)
            if (const QoSymbol found = FindDTDElement(*d, names[i]); found.GetPointer())
            {
                out.push_back(new QoXMLValidatorElementImpl(found, validator));
                if (flags)
                    flags->push_back(i < required.size() ? required[i] : 0);
            }
    }
    return out.size();
}

// Gives the same kind of answer as GetExpectedChildren(), but as text, and takes one of three
// routes: DTD names directly, schema names without annotations, or the general route through
// wrappers. The first two avoid creating an object per name. Names are appended, and the size of
// the whole list is returned.
size_t QoXMLValidatorTypeDefinitionImpl::GetAllowedChildElementNames(
    QoXMLData* node, QoXMLDataChildEntry* position, int32_t mode, std::vector<uint8_t>* flags,
    std::vector<QoString>& names, std::vector<QoString>* annotations) const
{
    // A DTD's answer is its names as written: no declaration objects are needed for them.
    if (const QoXMLVal_elementdeclImpl* d = GetElementDecl(component); d && node)
    {
        QoXMLDataChildEntry* end = EndOfChildren(node);
        std::vector<std::u16string> allowed;
        std::vector<uint8_t> required;
        d->ListAllowedElements(node->BeginChildren(), position ? position : end, end, mode, &required,
                               &allowed, d->GetDTDValidator());
        names.reserve(names.size() + allowed.size());
        for (size_t i = 0; i < allowed.size(); ++i)
        {
            // Names are listed here even if the DTD does not declare the element, whereas
            // GetExpectedChildren() leaves those out.
            names.emplace_back(allowed[i].data(), static_cast<long long>(allowed[i].size()));
            if (flags)
                flags->push_back(i < required.size() ? required[i] : 0);
            if (annotations)
                annotations->push_back(QoString());
        }
        return names.size();
    }
    // Without annotations the names come straight from the declarations, each namespace's prefix
    // looked up once.
    if (QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(component); c && node && !annotations)
    {
        QoXMLDataChildEntry* end = EndOfChildren(node);
        std::vector<QoSymbol> elements;
        std::vector<uint8_t> required;
        c->GetAllowedChildElements(node->BeginChildren(), position ? position : end, end, mode, &elements,
                                   &required);
        std::u16string_view lastNamespace;
        const char16_t* lastPrefix = nullptr;
        bool looked = false;
        names.reserve(names.size() + elements.size());
        std::u16string qualified;
        for (size_t i = 0; i < elements.size(); ++i)
        {
            const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(elements[i]);
            // An entry that is not an element declaration yields an empty name instead of being
            // skipped, so names and flags keep the same indexes.
            const std::u16string_view local = d ? MetaView(d->GetComponentName()) : std::u16string_view();
            const std::u16string_view ns = d ? MetaView(d->GetTargetNamespace()) : std::u16string_view();
            const char16_t* prefix = nullptr;
            if (!ns.empty())
            {
                // One namespace is remembered at a time, so a run of elements from the same
                // namespace costs one search. The sequence A, A, B, A takes three. A failed search
                // is remembered too and is not repeated within the run.
                if (!looked || ns != lastNamespace)
                {
                    lastNamespace = ns;
                    lastPrefix = FindPrefixOfNamespace(node, std::u16string(ns).c_str());
                    looked = true;
                }
                prefix = lastPrefix;
            }
            if (prefix && *prefix)
            {
                qualified.assign(prefix);
                qualified += u':';
                qualified += local;
                names.emplace_back(qualified.data(), static_cast<long long>(qualified.size()));
            }
            else
                names.emplace_back(local.data(), static_cast<long long>(local.size()));
            if (flags)
                flags->push_back(i < required.size() ? required[i] : 0);
        }
        return names.size();
    }
    // Reached when a schema type's annotations are wanted, and also for a null node, in which case
    // GetExpectedChildren() adds nothing.
    std::vector<QoXMLValidatorMetaData> declarations;
    GetExpectedChildren(node, position, mode, flags, declarations);
    for (const QoXMLValidatorMetaData& d : declarations)
    {
        names.push_back(NameAtNode(d, node));
        if (annotations)
            annotations->push_back(AnnotationTextOf(d));
    }
    return names.size();
}

// Lets the content model describe the place by a number and a key. A null node returns 0 and
// leaves the key as the caller passed it.
int32_t QoXMLValidatorTypeDefinitionImpl::GetAllowedChildPlace(QoXMLData* node, QoXMLDataChildEntry* position,
                                                               int32_t mode, std::u16string& key) const
{
    if (!node)
        return 0;
    QoXMLDataChildEntry* end = EndOfChildren(node);
    if (const QoXMLVal_elementdeclImpl* d = GetElementDecl(component))
        return d->GetAllowedPlace(node->BeginChildren(), position ? position : end, end, mode, key,
                                  d->GetDTDValidator());
    if (QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(component))
        return c->GetAllowedChildPlace(node->BeginChildren(), position ? position : end, end, mode, key);
    // Nothing else has element children.
    key.clear();
    // The key is cleared first because the caller may reuse the string. Components without element
    // children then get the same key for whatever position is asked about.
    key.push_back(u'E');
    return 1;
}

// Returns the permitted names as pairs of namespace and local name, leaving prefixes to the
// caller. A DTD name goes whole into the second part, with the first empty.
size_t QoXMLValidatorTypeDefinitionImpl::GetAllowedChildParts(
    QoXMLData* node, QoXMLDataChildEntry* position, int32_t mode,
    std::vector<std::pair<std::u16string, std::u16string>>& parts, std::vector<uint8_t>& flags) const
{
    if (!node)
        return 0;
    QoXMLDataChildEntry* end = EndOfChildren(node);
    std::vector<uint8_t> required;
    if (const QoXMLVal_elementdeclImpl* d = GetElementDecl(component))
    {
        std::vector<std::u16string> allowed;
        d->ListAllowedElements(node->BeginChildren(), position ? position : end, end, mode, &required, &allowed,
                               d->GetDTDValidator());
        for (std::u16string& name : allowed)
            parts.emplace_back(std::u16string(), std::move(name));
    }
    else if (QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(component))
    {
        std::vector<QoSymbol> elements;
        c->GetAllowedChildElements(node->BeginChildren(), position ? position : end, end, mode, &elements,
                                   &required);
        for (const QoSymbol& e : elements)
        {
            const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(e);
            parts.emplace_back(d ? std::u16string(MetaView(d->GetTargetNamespace())) : std::u16string(),
                               d ? std::u16string(MetaView(d->GetComponentName())) : std::u16string());
        }
    }
    // The loop counts the whole list, so parts must be empty on entry for the flags to line up.
    // With two old parts and one new one, three flags would be pushed.
    for (size_t i = 0; i < parts.size(); ++i)
        flags.push_back(i < required.size() ? required[i] : 0);
    return parts.size();
}

// Checks the children from the first up to, but not including, the position, or the complete list
// if it is null. For the children a, b, c with the position at c, just a and b are checked. The
// flag affects schema types alone. A null node, or a component that is neither a complex type nor
// a DTD element, gives false.
bool QoXMLValidatorTypeDefinitionImpl::CheckChildren(QoXMLData* node, QoXMLDataChildEntry* position,
                                                     int32_t flag) const
{
    if (!node)
        return false;
    QoXMLDataChildEntry* end = position ? position : EndOfChildren(node);
    if (QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(component))
        return c->IsAcceptableContent(node->BeginChildren(), node->BeginChildren(), end, flag != 0);
    // A declaration without a content specification has nothing to check against and gives false.
    if (const QoXMLVal_elementdeclImpl* d = GetElementDecl(component))
        return d->GetContentSpec() &&
               d->GetContentSpec()->CheckChildRange(node->BeginChildren(), end, d->GetDTDValidator());
    return false;
}






// ---- entities, notations, annotations ----

QoXMLValidatorEntityImpl::QoXMLValidatorEntityImpl(const QoSymbol& declaration, QoXMLValidator* owner)
    : QoXMLValidatorMetaData::Impl(declaration, owner)
{
}

// Zero means that the component is not an entity. Past that test, whatever is not a parameter
// entity counts as a general one.
int32_t QoXMLValidatorEntityImpl::GetKind() const
{
    if (!GetEntityDecl(component))
        return 0;
    return component.IsKindOf(QoXMLVal_PEDeclImpl::GetPEDeclClass()) ? MetaParameterEntity : MetaGeneralEntity;
}

QoSymbol QoXMLValidatorEntityImpl::GetName() const
{
    if (const QoXMLVal_EntityDeclImpl* e = GetEntityDecl(component))
        return e->GetNameSymbol();
    return QoSymbol();
}

// Chooses the text by kind of entity: the character for a predefined one, the system literal for
// an external one, whose content is not fetched here, and the evaluated value for an internal one.
QoString QoXMLValidatorEntityImpl::GetValueText() const
{
    QoXMLVal_EntityDeclImpl* e = GetEntityDecl(component);
    if (!e)
        return QoString();
    if (e->IsPredefined())
    {
        // Builds a reference from the name and unescapes it, so the entity named lt ends up as the
        // less-than sign without a table of characters here.
        QoString text(u"&");
        text += ToQoString(MetaView(e->GetNameSymbol())).c_str();
        text += u";";
        text.UnescapeEntities(false, true);
        return text;
    }
    if (!e->IsInternal())
        return ToQoString(MetaView(e->GetSystemLiteral()));
    // Evaluation may throw. The exception is swallowed on purpose of the fallback: both a failure
    // and a null value end at the literal as declared, so the caller still gets text to show.
    try
    {
        const QoSymbol value = GetEntityValue(component);
        if (value.GetPointer())
            return ToQoString(MetaView(value));
    }
    catch (const QoXMLValidatorException&)
    {
    }
    return ToQoString(MetaView(e->GetLiteral()));
}

// Serves schema notations and DTD notation declarations alike; the latter have no namespace, so
// GetNamespace() gives a null symbol for them.
QoSymbol QoXMLValidatorNotationImpl::GetName() const
{
    if (const QoXMLVal_NotationImpl* n = AsNotation(component))
        return n->GetComponentName();
    if (const QoXMLVal_NotationDeclImpl* n = AsNotationDecl(component))
        return n->GetNameSymbol();
    return QoSymbol();
}

QoSymbol QoXMLValidatorNotationImpl::GetNamespace() const
{
    if (const QoXMLVal_NotationImpl* n = AsNotation(component))
        return n->GetTargetNamespace();
    return QoSymbol();
}

QoString QoXMLValidatorAnnotationImpl::GetText() const
{
    if (const QoXMLVal_AnnotationImpl* a = AsAnnotation(component))
        return QoString(a->documentationText.c_str());
    return QoString();
}

// A DTD element, a simple type and a complex type without an attribute wildcard all give false;
// otherwise the wildcard itself decides on the namespace.
bool QoXMLValidatorTypeDefinitionImpl::IsAttributeWildcardAllowing(const QoSymbol& ns) const
{
    const QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(component);
    const QoXMLVal_WildcardImpl* w = c ? AsWildcard(c->attributeWildcard) : nullptr;
    return w && w->AllowsNamespace(ns);
}
