// Type metadata: how the component is sorted out, the structural questions (names, kinds,
// derivation, base, item and member types, content model), the facets, the values to propose, a
// sample value and the description rows.

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "Libs/QoXMLValidator/src/contentmodel/QoXMLVal_contentparticle.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorComponentMetaData.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorMetaData.h"
#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleXMLGenerator.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_AttlistDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_elementdecl.h"

namespace qometadata_detail
{
std::u16string_view MetaView(const QoSymbol& s);
QoXMLVal_AnnotationImpl* AsAnnotation(const QoSymbol& s);
} // namespace qometadata_detail

namespace qotypemeta
{
using qometadata_detail::MetaView;

// Returns null for a missing validator as well as for an info object of another class, so callers
// test the result before using it.
QoXMLValidatorInfoImpl* InfoOf(QoXMLValidator* validator)
{
    return validator ? AsInfoImpl(validator->GetInfo().GetPointer()) : nullptr;
}

// A view need not end in a null character, so the text is first copied into a string that can
// supply a terminated pointer.
QoString Text(std::u16string_view text)
{
    return QoString(std::u16string(text).c_str());
}

// Compares the text itself, so a type without a namespace (empty text) does not count as belonging
// to the schema namespace.
bool IsSchemaNamespaceText(std::u16string_view ns)
{
    return ns == std::u16string_view(XMLSchemaNamespace);
}

// Loops in a broken derivation chain end here.
constexpr int kChainLimit = 4096;

// Gives the DTD keyword for an attribute type code, for example 26 gives NMTOKENS. Unlisted codes
// give null, which callers must test before building a string from the result.
const char16_t* AttributeTypeName(int32_t code)
{
    switch (code)
    {
    case 21:
        return u"NOTATION";
    case 25:
        return u"NMTOKEN";
    case 26:
        return u"NMTOKENS";
    case 29:
        return u"ID";
    case 30:
        return u"IDREF";
    case 31:
        return u"IDREFS";
    case 32:
        return u"ENTITY";
    case 33:
        return u"ENTITIES";
    case 47:
        return u"CDATA";
    case 48:
        return u"Enumeration";
    default:
        return nullptr;
    }
}

// The name of the type or, for an anonymous one, of its nearest named base.
std::u16string NearestName(const QoXMLVal_SimpleTypeDefinitionImpl* type)
{
    // Walks up the base types until one has a name. A type that is its own base is the root of the
    // chain, and the depth limit stops longer loops that never reach such a root.
    for (int depth = 0; type && depth < kChainLimit; ++depth)
    {
        if (!MetaView(type->GetComponentName()).empty())
            return std::u16string(MetaView(type->GetComponentName()));
        const QoXMLVal_SimpleTypeDefinitionImpl* base = type->GetBaseType();
        if (base == type)
            break;
        type = base;
    }
    // Reached when the type is null or nothing along the chain has a name; the caller then shows
    // an empty text.
    return std::u16string();
}

// Folds only the letters A to Z; other characters compare by code unit. Texts that differ only in
// the case of these letters, such as "Abc" and "abc", rank as equal, so the sort that uses this
// must be stable to give a predictable order.
bool LessWithoutCase(const std::u16string& a, const std::u16string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char16_t x, char16_t y)
                                        {
                                            auto lower = [](char16_t c)
                                            { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
                                            return lower(x) < lower(y);
                                        });
}

// The list is taken by value, so the caller's order is untouched. Equal texts apart from case keep
// their incoming order: "B", "a", "b" becomes "a", "B", "b", joined by line breaks with none at
// the end.
std::u16string JoinSortedWithoutCase(std::vector<std::u16string> values)
{
    std::stable_sort(values.begin(), values.end(), LessWithoutCase);
    std::u16string out;
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? u"\n" : u"") + values[i];
    return out;
}

// Appends a value, and its label when the labels run short.
void LabelWhenMissing(std::vector<QoString>& labels, std::vector<QoString>& values, const char16_t* label)
{
    // The value must be pushed before this call. With 2 labels and 3 values the label is added;
    // with 3 and 3, because the caller supplied a label or no value was pushed, nothing happens.
    if (labels.size() < values.size())
        labels.push_back(QoString(label));
}
} // namespace qotypemeta

using namespace qotypemeta;
using qometadata_detail::AsAnnotation;

// ---- the component ----

QoXMLValidatorTypeDefinitionImpl::QoXMLValidatorTypeDefinitionImpl(const QoSymbol& type,
                                                                   QoXMLValidator* owner,
                                                                   const QoSymbol& extra)
    : QoXMLValidatorTypeDefinitionInterface(type, owner), extra(extra)
{
}

// Sorts the component into one form and sets the one matching pointer. The tests run in order and
// the first match wins. The other methods rely on this: they test a single pointer, or switch on
// the form, and let their default branch answer for a component that matched nothing.
QoXMLValidatorTypeDefinitionImpl::DecodedType QoXMLValidatorTypeDefinitionImpl::DecodeTypeComponent() const
{
    DecodedType d;
    // The class tests take an empty symbol for a member of every class: emptiness goes first.
    if (!component.GetPointer())
        return d;
    if (QoXMLVal_elementdeclImpl* e = GetElementDecl(component))
    {
        d.form = FormDTDElement;
        d.component = component;
        d.element = e;
        return d;
    }
    // A name inside a content model stands for the element it refers to, so the declaration
    // replaces it as the decoded component. If the name has no element declaration, the result
    // stays undecoded and the later tests are not tried.
    if (const QoXMLVal_contentparticle_name name(component); name.GetImpl())
    {
        const QoSymbol declaration = name.GetElementDecl();
        if (QoXMLVal_elementdeclImpl* e = GetElementDecl(declaration))
        {
            d.form = FormDTDElement;
            d.component = declaration;
            d.element = e;
        }
        return d;
    }
    if (QoXMLVal_AttlistDeclImpl* a = GetAttlistDecl(component))
    {
        d.form = FormDTDAttribute;
        d.component = component;
        d.attribute = a;
        return d;
    }
    if (QoXMLVal_SimpleTypeDefinitionImpl* s = AsSimpleType(component))
    {
        d.form = FormSimpleType;
        d.component = component;
        d.simple = s;
        return d;
    }
    if (QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(component))
    {
        d.form = FormComplexType;
        d.component = component;
        d.complex = c;
    }
    return d;
}

// For a complex type this yields the simple type of its content, so callers can treat simple
// content like a simple type. The result is null for DTD forms and for content that is a particle,
// and callers must check for it.
QoXMLVal_SimpleTypeDefinitionImpl*
QoXMLValidatorTypeDefinitionImpl::GetSimpleTypeOf(const DecodedType& d) const
{
    if (d.simple)
        return d.simple;
    if (d.complex)
        return AsSimpleType(d.complex->contentType);
    return nullptr;
}

// ---- structure ----

int32_t QoXMLValidatorTypeDefinitionImpl::GetKind() const
{
    const DecodedType d = DecodeTypeComponent();
    switch (d.form)
    {
    case FormDTDElement:
        return MetaComplexType;
    case FormDTDAttribute:
    case FormSimpleType:
        return MetaSimpleType;
    case FormComplexType:
        // A complex type whose content is a simple type has its own kind, so callers can tell it
        // from one with child elements.
        return d.complex->HasComplexContent() ? MetaComplexType : MetaComplexSimpleContent;
    default:
        return 0;
    }
}

QoXMLValidatorMetaData QoXMLValidatorTypeDefinitionImpl::GetAnnotation() const
{
    // For a complex type the first annotation stands for all of them; GetAnnotations delivers the
    // full list. DTD forms have none and give an empty handle.
    const DecodedType d = DecodeTypeComponent();
    QoSymbol annotation;
    if (d.complex)
        annotation = d.complex->annotations.empty() ? QoSymbol() : d.complex->annotations.front();
    else if (d.simple)
        annotation = d.simple->annotation;
    return AsAnnotation(annotation) ? new QoXMLValidatorAnnotationImpl(annotation, validator)
                                    : QoXMLValidatorMetaData();
}

// Appends to the list without clearing it, so the returned count includes entries that were there
// before the call. A null list gives 0.
size_t QoXMLValidatorTypeDefinitionImpl::GetAnnotations(std::vector<QoXMLValidatorMetaData>* out) const
{
    if (!out)
        return 0;
    const DecodedType d = DecodeTypeComponent();
    if (d.complex)
    {
        for (const QoSymbol& a : d.complex->annotations)
            if (AsAnnotation(a))
                out->push_back(new QoXMLValidatorAnnotationImpl(a, validator));
    }
    else if (d.simple && AsAnnotation(d.simple->annotation))
        out->push_back(new QoXMLValidatorAnnotationImpl(d.simple->annotation, validator));
    return out->size();
}

// For an element declaration the name is split only when the info object is namespace aware;
// otherwise the full name, prefix included, is returned. GetNamespace uses the same test, so the
// two answers fit together.
QoSymbol QoXMLValidatorTypeDefinitionImpl::GetName() const
{
    const DecodedType d = DecodeTypeComponent();
    switch (d.form)
    {
    case FormDTDElement:
        if (QoXMLValidatorInfoImpl* info = InfoOf(validator); info && info->IsNamespaceAware())
            return info->ResolveQName(d.element->GetNameSymbol().c_str(), MetaElement, false).localName;
        return d.element->GetNameSymbol();
    case FormDTDAttribute:
        // An attribute answers with the name of its type, not with its own name, because this
        // object describes the type. Codes without a keyword give an empty symbol.
        if (const char16_t* name = AttributeTypeName(d.attribute->GetType()))
            return QoSymbol(name);
        return QoSymbol();
    case FormSimpleType:
        return d.simple->GetComponentName();
    case FormComplexType:
        return d.complex->GetComponentName();
    default:
        return QoSymbol();
    }
}

QoSymbol QoXMLValidatorTypeDefinitionImpl::GetNamespace() const
{
    const DecodedType d = DecodeTypeComponent();
    // DTD attribute types have no namespace and take the default branch.
    switch (d.form)
    {
    case FormDTDElement:
        if (QoXMLValidatorInfoImpl* info = InfoOf(validator); info && info->IsNamespaceAware())
            return info->ResolveQName(d.element->GetNameSymbol().c_str(), MetaElement, false).namespaceName;
        return QoSymbol();
    case FormSimpleType:
        return d.simple->GetTargetNamespace();
    case FormComplexType:
        return d.complex->GetTargetNamespace();
    default:
        return QoSymbol();
    }
}

// Attributes answer with their DTD type code directly, and schema types with the code of a
// built-in type. GetValueProposals switches on this number for both.
int32_t QoXMLValidatorTypeDefinitionImpl::GetBuiltInTypeCode() const
{
    const DecodedType d = DecodeTypeComponent();
    switch (d.form)
    {
    case FormDTDAttribute:
        return d.attribute->GetType();
    case FormSimpleType:
    {
        const QoXMLVal_SimpleTypeDefinitionImpl* type = d.simple;
        // Climbs to the nearest built-in ancestor, so a user type restricted twice from a built-in
        // one still reports that built-in type's code. The walk ends at a type that is its own
        // base or at the depth limit.
        for (int depth = 0; type && depth < kChainLimit; ++depth)
        {
            // The root simple type has the fixed code 2, and the root complex type below has 1. 0
            // means that no built-in type was found.
            if (type->IsBuiltin())
                return type->IsAnySimpleType() ? 2 : type->GetBuiltinTypeCode();
            const QoXMLVal_SimpleTypeDefinitionImpl* base = type->GetBaseType();
            if (base == type)
                break;
            type = base;
        }
        return 0;
    }
    case FormComplexType:
        return d.complex->IsAnyType() ? 1 : 0;
    default:
        return 0;
    }
}

bool QoXMLValidatorTypeDefinitionImpl::IsAbstract() const
{
    const DecodedType d = DecodeTypeComponent();
    return d.complex && d.complex->IsAbstract();
}

bool QoXMLValidatorTypeDefinitionImpl::IsMixed() const
{
    const DecodedType d = DecodeTypeComponent();
    // ANY content counts as mixed because it admits text between the elements just as mixed
    // content does.
    if (d.element)
        return d.element->GetContentType() == QoXMLVal_contentspec::ContentANY ||
               d.element->GetContentType() == QoXMLVal_contentspec::ContentMixed;
    return d.complex && d.complex->IsMixed();
}

int32_t QoXMLValidatorTypeDefinitionImpl::GetFinal() const
{
    const DecodedType d = DecodeTypeComponent();
    // Both simple and complex types can carry a final set; DTD forms use an empty set and give 0.
    const uint32_t set = d.simple ? d.simple->GetFinal() : d.complex ? d.complex->GetFinal() : 0;
    // The mask comes before the shift so that flags for other derivation methods cannot reach the
    // result. GetBlock packs its answer the same way.
    return static_cast<int32_t>((set & (DerivationExtension | DerivationRestriction)) >> 4);
}

int32_t QoXMLValidatorTypeDefinitionImpl::GetBlock() const
{
    const DecodedType d = DecodeTypeComponent();
    // Only a complex type supplies a block set here; the other forms answer 0.
    const uint32_t set = d.complex ? d.complex->GetBlock() : 0;
    return static_cast<int32_t>((set & (DerivationExtension | DerivationRestriction)) >> 4);
}

// Answers with one code: 1 for extension, 2 for restriction, 4 for list, 8 for union and 0 for
// none. DTD forms and the root simple type give 0.
int32_t QoXMLValidatorTypeDefinitionImpl::GetDerivationMethod() const
{
    const DecodedType d = DecodeTypeComponent();
    if (d.simple)
    {
        if (d.simple->IsAnySimpleType())
            return 0;
        switch (d.simple->GetVariety())
        {
        case VarietyList:
            // A type with list variety may either build the list itself (4) or restrict an
            // existing list type (2); the variety alone cannot tell them apart. Unions work the
            // same way with 8 and 2.
            return d.simple->derivedByRestriction ? 2 : 4;
        case VarietyUnion:
            return d.simple->derivedByRestriction ? 2 : 8;
        default:
            return 2;
        }
    }
    if (d.complex)
    {
        // Extension is tested first, so it wins if both flags are set.
        if (d.complex->GetDerivationMethod() & DerivationExtension)
            return 1;
        if (d.complex->GetDerivationMethod() & DerivationRestriction)
            return 2;
    }
    return 0;
}

QoXMLValidatorMetaData QoXMLValidatorTypeDefinitionImpl::GetBaseType() const
{
    const DecodedType d = DecodeTypeComponent();
    QoSymbol base;
    if (d.simple)
        base = d.simple->baseType;
    else if (d.complex)
        base = d.complex->GetBaseType();
    // A type that is its own base gives an empty handle. A caller that climbs by calling this
    // repeatedly therefore stops at the root instead of receiving the same type forever.
    if (!base.GetPointer() || base.GetPointer() == component.GetPointer())
        return QoXMLValidatorMetaData();
    return new QoXMLValidatorTypeDefinitionImpl(base, validator);
}

bool QoXMLValidatorTypeDefinitionImpl::AllowsText() const
{
    const DecodedType d = DecodeTypeComponent();
    switch (d.form)
    {
    case FormDTDElement:
        // The element case relies on IsMixed, so ANY allows text, while EMPTY and pure element
        // content do not.
        return IsMixed();
    case FormDTDAttribute:
    case FormSimpleType:
        return true;
    case FormComplexType:
        // Text is possible in two ways: between child elements in mixed content, or as the value
        // of simple content.
        return d.complex->IsMixed() || AsSimpleType(d.complex->contentType) != nullptr;
    default:
        return false;
    }
}

bool QoXMLValidatorTypeDefinitionImpl::IsGlobal() const
{
    const DecodedType d = DecodeTypeComponent();
    // DTD element declarations have no local scope, so they count as global. DTD attributes match
    // none of the tests and give false.
    if (d.form == FormDTDElement)
        return true;
    if (d.simple)
        return d.simple->IsGlobal();
    return d.complex && d.complex->IsGlobal();
}

bool QoXMLValidatorTypeDefinitionImpl::IsRedefinition() const
{
    const DecodedType d = DecodeTypeComponent();
    if (d.simple)
        return d.simple->redefined.GetPointer() != nullptr;
    return d.complex && d.complex->redefined.GetPointer() != nullptr;
}

bool QoXMLValidatorTypeDefinitionImpl::IsUserDefined() const
{
    const DecodedType d = DecodeTypeComponent();
    switch (d.form)
    {
    case FormDTDElement:
        return true;
    case FormDTDAttribute:
        // 48 is an enumeration and 21 a NOTATION type: in both the declaration itself lists the
        // permitted names, while the other attribute types are fixed by XML.
        return d.attribute->GetType() == 48 || d.attribute->GetType() == 21;
    case FormSimpleType:
        // The root simple type is tested on its own, so the answer for it does not depend on its
        // namespace text.
        return !d.simple->IsAnySimpleType() &&
               !IsSchemaNamespaceText(MetaView(d.simple->GetTargetNamespace()));
    case FormComplexType:
        return !IsSchemaNamespaceText(MetaView(d.complex->GetTargetNamespace()));
    default:
        // A component that could not be sorted out counts as user-defined.
        return true;
    }
}

size_t QoXMLValidatorTypeDefinitionImpl::GetMemberTypes(std::vector<QoXMLValidatorMetaData>& out) const
{
    // Simple content of a complex type is followed here, unlike in GetItemType, which accepts
    // simple types only. New entries are appended, and the returned count includes those already
    // in the list.
    const QoXMLVal_SimpleTypeDefinitionImpl* s = GetSimpleTypeOf(DecodeTypeComponent());
    if (s && s->GetVariety() == VarietyUnion)
        for (QoXMLVal_SimpleTypeDefinitionImpl* member : s->GetMemberTypeDefinitions())
            if (member)
                out.push_back(new QoXMLValidatorTypeDefinitionImpl(HoldSymbol(member), validator));
    return out.size();
}

QoXMLValidatorMetaData QoXMLValidatorTypeDefinitionImpl::GetItemType() const
{
    const DecodedType d = DecodeTypeComponent();
    if (!d.simple || d.simple->GetVariety() != VarietyList)
        return QoXMLValidatorMetaData();
    QoXMLVal_SimpleTypeDefinitionImpl* item = d.simple->GetItemTypeDefinition();
    return item ? new QoXMLValidatorTypeDefinitionImpl(HoldSymbol(item), validator)
                : QoXMLValidatorMetaData();
}

int32_t QoXMLValidatorTypeDefinitionImpl::GetContentModel() const
{
    const DecodedType d = DecodeTypeComponent();
    if (d.element)
        return d.element->GetParticle().GetGroupKind();
    if (!d.complex)
        return 0;
    // Missing content means an empty model and must be tested before the particle is looked up, so
    // that it gets its own code.
    if (!d.complex->contentType.GetPointer())
        return QoContentModelEmpty;
    const QoXMLVal_ParticleImpl* p = AsParticle(d.complex->contentType);
    // The group is null when the content is a simple type or when the particle's term is something
    // other than a model group, such as a wildcard.
    return ContentModelCodeOf(p ? AsModelGroup(p->term) : nullptr);
}

QoXMLValidatorMetaData QoXMLValidatorTypeDefinitionImpl::GetContentModelGroup() const
{
    const DecodedType d = DecodeTypeComponent();
    if (d.element)
    {
        const QoXMLVal_contentparticle particle = d.element->GetParticle();
        // An element declaration without a content particle yields an empty handle rather than a
        // group that wraps nothing.
        return particle.GetImpl() ? new QoXMLValidatorModelGroupImpl(particle, validator)
                                  : QoXMLValidatorMetaData();
    }
    if (d.complex && AsParticle(d.complex->contentType))
        return new QoXMLValidatorModelGroupImpl(d.complex->contentType, validator);
    return QoXMLValidatorMetaData();
}

// Tells whether a value may hold several items, which is narrower than having list variety: a list
// whose length is fixed at 0 or 1 gives false.
bool QoXMLValidatorTypeDefinitionImpl::IsList() const
{
    const DecodedType d = DecodeTypeComponent();
    // The three plural DTD types: NMTOKENS (26), IDREFS (31) and ENTITIES (33).
    if (d.attribute)
        return d.attribute->GetType() == 26 || d.attribute->GetType() == 31 || d.attribute->GetType() == 33;
    const QoXMLVal_SimpleTypeDefinitionImpl* s = GetSimpleTypeOf(d);
    if (!s)
        return false;
    // A union counts as a list if one of its members is a list. The first such member is chosen,
    // and the length test below looks at that member alone.
    const QoXMLVal_SimpleTypeDefinitionImpl* list = nullptr;
    if (s->GetVariety() == VarietyList)
        list = s;
    else if (s->GetVariety() == VarietyUnion)
        for (const QoXMLVal_SimpleTypeDefinitionImpl* member : s->GetMemberTypeDefinitions())
            if (member && member->GetVariety() == VarietyList)
            {
                list = member;
                break;
            }
    if (!list)
        return false;
    // A length of 0 or 1 leaves no room for a second item.
    std::vector<QoXMLVal_FacetImpl*> facets;
    list->CollectFacets(SingleValuedFacetMask, &facets);
    // The first length facet found decides the answer; without one the list is unbounded in this
    // respect and the result is true.
    for (const QoXMLVal_FacetImpl* f : facets)
        if (f && f->kind == FacetLength)
        {
            const std::u16string_view text = MetaView(f->value);
            uint64_t n = 0;
            for (char16_t c : text)
            {
                if (c < u'0' || c > u'9')
                    break;
                // Only "more than 1" matters, so the number is capped at 1000. The intermediate
                // value then never exceeds 10009, and a very long row of digits cannot overflow.
                // For example "12" gives 1, then 12, which is true; "1" gives false.
                n = std::min<uint64_t>(n * 10 + (c - u'0'), 1000);
            }
            return n > 1;
        }
    return true;
}

bool QoXMLValidatorTypeDefinitionImpl::IsDerivedFrom(QoXMLValidatorMetaData other) const
{
    // The handle is ours: it goes when this returns, whatever the answer.
    const QoXMLValidatorMetaData taken = std::move(other);
    if (taken.IsNull())
        return false;
    // This is a reference into the object held by the handle above, so that handle must live until
    // the comparison is finished.
    const QoSymbol& theirs = taken->GetComponent();
    // Simple and complex types are brought to their common base class so that one variable serves
    // both. If the other component is neither, the pointer is null and the answer is false.
    const QoXMLVal_SchemaComponentImpl* c =
        AsSimpleType(theirs) ? static_cast<QoXMLVal_SchemaComponentImpl*>(AsSimpleType(theirs))
                             : static_cast<QoXMLVal_SchemaComponentImpl*>(AsComplexType(theirs));
    if (!c)
        return false;
    const DecodedType d = DecodeTypeComponent();
    // The ancestor is looked up by name and namespace, not by object identity.
    if (d.simple)
        return d.simple->IsDerivedFrom(c->GetComponentName(), c->GetTargetNamespace());
    if (d.complex)
        return d.complex->IsDerivedFrom(c->GetComponentName(), c->GetTargetNamespace());
    return false;
}

bool QoXMLValidatorTypeDefinitionImpl::IsOfDatatype(int32_t code) const
{
    const DecodedType d = DecodeTypeComponent();
    if (!d.simple)
        return false;
    // A union has no single datatype of its own, so it matches only code 2, the code
    // GetBuiltInTypeCode gives for the root simple type.
    if (d.simple->GetVariety() == VarietyUnion)
        return code == 2;
    const QoXSDatatype* datatype = d.simple->GetDatatype();
    return datatype && datatype->GetTypeCode() == code;
}

QoXMLValidatorMetaData QoXMLValidatorTypeDefinitionImpl::GetSimpleContentType() const
{
    const DecodedType d = DecodeTypeComponent();
    // Both conditions must hold: the type declares simple content, and the content really is a
    // simple type that can be wrapped.
    if (!d.complex || d.complex->HasComplexContent() || !AsSimpleType(d.complex->contentType))
        return QoXMLValidatorMetaData();
    return new QoXMLValidatorTypeDefinitionImpl(d.complex->contentType, validator);
}

bool QoXMLValidatorTypeDefinitionImpl::IsAnyType() const
{
    const DecodedType d = DecodeTypeComponent();
    return d.complex && d.complex->IsAnyType();
}

// ---- facets ----

bool QoXMLValidatorTypeDefinitionImpl::HasFacetsOfKind(uint32_t kind) const
{
    const DecodedType d = DecodeTypeComponent();
    // The only facet-like data of a DTD attribute is its list of permitted tokens; every other
    // kind gives false.
    if (d.attribute)
        return kind == FacetEnumeration && !d.attribute->GetEnumerationInOrder().empty();
    const QoXMLVal_SimpleTypeDefinitionImpl* type = GetSimpleTypeOf(d);
    if (!type)
        return false;
    // Built-in types report no patterns.
    if (kind == FacetPattern && IsSchemaNamespaceText(MetaView(type->GetTargetNamespace())))
        return false;
    // Climbs the base types, since a facet set on an ancestor still restricts this type. The root
    // simple type ends the walk without being asked.
    for (int depth = 0; type && !type->IsAnySimpleType() && depth < kChainLimit; ++depth)
    {
        std::vector<QoXMLVal_FacetImpl*> found;
        type->CollectFacets(kind, &found);
        // The collected entries are checked against the requested kinds again, so an entry of
        // another kind does not count as a hit.
        for (const QoXMLVal_FacetImpl* f : found)
            if (f && (f->kind & kind))
                return true;
        const QoXMLVal_SimpleTypeDefinitionImpl* base = type->GetBaseType();
        if (base == type)
            break;
        type = base;
    }
    return false;
}

// Finds the enumeration that applies to a type: its own, else that of its item or member types,
// else that of the nearest base that has one. Results are appended. On success the count covers
// the whole list, earlier entries included; 0 means nothing was found.
size_t
QoXMLValidatorTypeDefinitionImpl::FindEffectiveEnumeration(const QoXMLVal_SimpleTypeDefinitionImpl* type,
                                                           std::vector<QoXMLVal_FacetImpl*>& out)
{
    for (int depth = 0; type && depth < kChainLimit; ++depth)
    {
        // The nearest enumeration ends the search, because a restriction that lists its values
        // replaces the longer list of its base. Going on would bring back values that the type has
        // excluded.
        if (!type->enumerations.empty())
        {
            type->CollectFacets(FacetEnumeration, &out);
            return out.size();
        }
        // The old size is kept because the list may already hold entries from an earlier union
        // member; only growth shows that this level contributed something.
        const size_t before = out.size();
        // The calls below recurse, and each member of a union adds its values. With members that
        // allow "a", "b" and "c", the first adds two, the second one, and three are returned. The
        // check against the type itself prevents endless recursion.
        if (type->GetVariety() == VarietyList)
            FindEffectiveEnumeration(type->GetItemTypeDefinition(), out);
        else if (type->GetVariety() == VarietyUnion)
            for (const QoXMLVal_SimpleTypeDefinitionImpl* member : type->GetMemberTypeDefinitions())
                if (member != type)
                    FindEffectiveEnumeration(member, out);
        // Values found through the item or member types also stop the climb to the base.
        if (out.size() > before)
            return out.size();
        const QoXMLVal_SimpleTypeDefinitionImpl* base = type->GetBaseType();
        if (base == type)
            break;
        type = base;
    }
    return 0;
}

size_t QoXMLValidatorTypeDefinitionImpl::GatherFacets(uint32_t kind, std::vector<QoXMLValidatorMetaData>& out,
                                                      bool allKinds) const
{
    out.clear();
    const DecodedType d = DecodeTypeComponent();
    if (d.form == FormDTDElement || d.form == FormDTDAttribute)
        return 0;
    const QoXMLVal_SimpleTypeDefinitionImpl* type = GetSimpleTypeOf(d);
    if (!type)
        return 0;
    std::vector<QoXMLVal_FacetImpl*> collected;
    // Collecting all kinds only widens what is fetched; the filter on the requested kind below
    // still applies. An enumeration asked for on its own goes through the search above instead,
    // which also looks into item and member types.
    if (allKinds)
        type->CollectFacets(AllFacetsMask, &collected);
    else if (kind != FacetEnumeration)
        type->CollectFacets(kind, &collected);
    else
        FindEffectiveEnumeration(type, collected);
    // Duplicates are recognised by object, which matters when two union members lead to the same
    // facet. Two different facets with equal values both stay, and the order of collection is
    // kept.
    std::set<const QoXMLVal_FacetImpl*> seen;
    for (QoXMLVal_FacetImpl* f : collected)
        if (f && (f->kind & kind) && seen.insert(f).second)
            out.push_back(new QoXMLValidatorFacetImpl(HoldSymbol(f), validator));
    return out.size();
}

size_t QoXMLValidatorTypeDefinitionImpl::GetEnumerations(std::vector<QoXMLValidatorMetaData>& out,
                                                         bool allKinds) const
{
    out.clear();
    const DecodedType d = DecodeTypeComponent();
    if (d.attribute)
    {
        // Each token becomes a facet object that shares the attribute's component and carries its
        // own value, so callers can handle DTD and schema enumerations alike. The flag for all
        // kinds has no effect here.
        for (const QoSymbol& value : d.attribute->GetEnumerationInOrder())
            out.push_back(new QoXMLValidatorFacetImpl(component, validator, value));
        return out.size();
    }
    if (d.simple || d.complex)
        GatherFacets(FacetEnumeration, out, allKinds);
    return out.size();
}

size_t QoXMLValidatorTypeDefinitionImpl::GetPatterns(std::vector<QoXMLValidatorMetaData>& out,
                                                     bool allKinds) const
{
    out.clear();
    const DecodedType d = DecodeTypeComponent();
    // DTD forms have no patterns and leave the list empty.
    if (d.simple || d.complex)
        GatherFacets(FacetPattern, out, allKinds);
    return out.size();
}

size_t QoXMLValidatorTypeDefinitionImpl::GetOtherFacets(std::vector<QoXMLValidatorMetaData>& out,
                                                        bool allKinds) const
{
    out.clear();
    const DecodedType d = DecodeTypeComponent();
    if (d.simple || d.complex)
        GatherFacets(SingleValuedFacetMask, out, allKinds);
    return out.size();
}

std::vector<QoString> QoXMLValidatorTypeDefinitionImpl::GetEnumerationValues() const
{
    std::vector<QoString> out;
    const DecodedType d = DecodeTypeComponent();
    std::vector<QoXMLVal_FacetImpl*> facets;
    // A null type, as for DTD forms, is accepted and finds nothing. The values keep the order of
    // collection, unsorted and with repeated values.
    FindEffectiveEnumeration(GetSimpleTypeOf(d), facets);
    for (const QoXMLVal_FacetImpl* f : facets)
        out.push_back(Text(MetaView(f->value)));
    return out;
}

// ---- proposals ----

namespace
{
// A symbol that is not an entity declaration gives false, so the caller can pass on components
// without checking them first.
bool IsUnparsedEntity(const QoSymbol& declaration)
{
    const QoXMLVal_EntityDeclImpl* e = GetEntityDecl(declaration);
    return e && !e->IsParsed();
}
} // namespace

// Chooses the proposals by type code, for DTD attributes and schema types alike. Code 4 clears the
// list first; the other branches append, so the count, and the escaping at the end, also cover
// entries the caller passed in. An empty list should be handed over.
size_t QoXMLValidatorTypeDefinitionImpl::GetValueProposals(bool escape, std::vector<QoString>& values) const
{
    const DecodedType d = DecodeTypeComponent();
    QoXMLValidatorInfoImpl* info = InfoOf(validator);
    switch (GetBuiltInTypeCode())
    {
    case 4:
        values.clear();
        values.push_back(QoString(u"true"));
        values.push_back(QoString(u"false"));
        break;
    case 21:
        if (info)
        {
            QoXMLValidatorMetaDataSet notations;
            info->GetNotations(notations);
            // A DTD attribute names a notation by its plain name, while a schema type takes a
            // qualified name, which the info object has to build.
            for (const QoXMLValidatorMetaData& n : notations)
                values.push_back(d.attribute ? Text(n->GetNameText()) : info->GetQualifiedName(n, false));
        }
        break;
    case 31:
        if (info)
            info->GetIDValues(&values);
        break;
    case 33:
        // Only an unparsed entity may be named by an ENTITIES value.
        if (info)
        {
            QoXMLValidatorMetaDataSet entities;
            info->GetGeneralEntities(entities);
            for (const QoXMLValidatorMetaData& e : entities)
                if (IsUnparsedEntity(e->GetComponent()))
                    values.push_back(Text(e->GetNameText()));
        }
        break;
    default:
        if (HasEnumeration())
        {
            std::vector<QoXMLValidatorMetaData> facets;
            GetEnumerations(facets, false);
            // The set removes repeated values and sorts by code unit, so capitals come before
            // small letters: "B" stands before "a".
            std::set<std::u16string> sorted;
            for (const QoXMLValidatorMetaData& f : facets)
                if (auto* facet = f.As<QoXMLValidatorFacetImpl>())
                    sorted.insert(std::u16string(facet->GetValue().View()));
            for (const std::u16string& v : sorted)
                values.push_back(QoString(v.c_str()));
        }
        break;
    }
    // Escaping comes last, so sorting and the removal of duplicates work on the real values.
    if (escape)
        for (QoString& v : values)
            v.EscapeXML(true);
    return values.size();
}

void QoXMLValidatorTypeDefinitionImpl::GetSampleValue(QoString& out) const
{
    // The result is cleared first so that no earlier text of the caller is left if the generator
    // writes nothing.
    out = QoString();
    QoXMLValidatorSampleXMLSettings settings;
    settings.placeholderText = QoString();
    GenerateSampleValue(settings, component, out);
}

// ---- description ----

void QoXMLValidatorTypeDefinitionImpl::GetInfo(std::vector<QoString>& labels,
                                               std::vector<QoString>& values) const
{
    // Labels and values are parallel lists: entry n of one belongs to entry n of the other.
    // Whatever is added here must keep them the same length, either through the row helper or by
    // pushing a value and then calling LabelWhenMissing.
    const DecodedType d = DecodeTypeComponent();
    auto row = [&](const char16_t* label, std::u16string_view value)
    {
        labels.push_back(QoString(label));
        values.push_back(Text(value));
    };
    // Adds a row only if text is left after trimming, so an annotation made of white space alone
    // does not show up as an empty row.
    auto annotationRow = [&]
    {
        const QoXMLValidatorMetaData annotation = GetAnnotation();
        auto* a = annotation.As<QoXMLValidatorAnnotationImpl>();
        QoString text = a ? a->GetText() : QoString();
        if (text.GetLength() == 0)
            return;
        text.TrimLeftChars(u"\t\n\r ");
        text.TrimRightChars(u"\t\n\r ");
        if (text.GetLength() != 0)
            row(u"Annotation", text.View());
    };
    switch (d.form)
    {
    case FormDTDAttribute:
    {
        row(u"Datatype", MetaView(d.attribute->GetNameSymbol()));
        const int32_t type = d.attribute->GetType();
        if (type == 48)
        {
            std::vector<std::u16string> tokens;
            for (const QoSymbol& t : d.attribute->GetEnumerationInOrder())
                tokens.emplace_back(MetaView(t));
            row(u"Enumeration", JoinSortedWithoutCase(tokens));
        }
        else if (const char16_t* name = AttributeTypeName(type))
        {
            // The value goes in first because LabelWhenMissing compares the lengths of the two
            // lists.
            values.push_back(QoString(name));
            LabelWhenMissing(labels, values, u"Type");
        }
        // The four kinds exclude each other, so at most one row is added: a required or implied
        // occurrence, or the fixed or default value itself.
        switch (d.attribute->GetDefaultKind())
        {
        case QoXMLVal_AttlistDeclImpl::DefaultRequired:
            row(u"Occurrence", u"REQUIRED");
            break;
        case QoXMLVal_AttlistDeclImpl::DefaultImplied:
            row(u"Occurrence", u"IMPLIED");
            break;
        case QoXMLVal_AttlistDeclImpl::DefaultFixed:
            row(u"Fixed", MetaView(d.attribute->GetDefaultValue()));
            break;
        case QoXMLVal_AttlistDeclImpl::DefaultValue:
            row(u"Default", MetaView(d.attribute->GetDefaultValue()));
            break;
        default:
            break;
        }
        return;
    }
    case FormSimpleType:
    {
        row(u"Datatype", NearestName(d.simple));
        if (d.simple->GetVariety() == VarietyUnion)
        {
            std::u16string text = u"(union of ";
            bool first = true;
            for (const QoXMLVal_SimpleTypeDefinitionImpl* m : d.simple->GetMemberTypeDefinitions())
            {
                text += (first ? u"" : u", ") + NearestName(m);
                first = false;
            }
            // The empty label makes this a continuation of the Datatype row while keeping the two
            // lists the same length. Two members a and b give "(union of a, b)".
            row(u"", text + u")");
        }
        std::vector<QoXMLValidatorMetaData> facets;
        // The facets are fetched once with all kinds; the sections below pick their own from this
        // list.
        GatherFacets(AllFacetsMask, facets, true);
        if (!facets.empty())
        {
            if (HasOtherFacets())
                for (const QoXMLValidatorMetaData& f : facets)
                    if (auto* facet = f.As<QoXMLValidatorFacetImpl>();
                        facet && (facet->GetFacetKind() & SingleValuedFacetMask))
                        row(GetFacetName(facet->GetFacetKind()), facet->GetValue().View());
            if (HasPatterns())
            {
                std::u16string joined;
                bool first = true;
                for (const QoXMLValidatorMetaData& f : facets)
                    if (auto* facet = f.As<QoXMLValidatorFacetImpl>();
                        facet && facet->GetFacetKind() == FacetPattern)
                    {
                        // Several patterns share one row, separated by line breaks, with no break
                        // before the first.
                        joined += (first ? u"" : u"\n") + std::u16string(facet->GetValue().View());
                        first = false;
                    }
                row(u"Pattern", joined);
            }
            std::vector<QoXMLVal_FacetImpl*> enumeration;
            // The enumeration is searched again instead of being picked from the list above, so
            // that values supplied only by item or member types appear too.
            if (FindEffectiveEnumeration(d.simple, enumeration) != 0)
            {
                // The set drops repeated values, and the join then reorders them without regard to
                // case.
                std::set<std::u16string> distinct;
                for (const QoXMLVal_FacetImpl* f : enumeration)
                    distinct.insert(std::u16string(MetaView(f->value)));
                row(u"Enumeration",
                    JoinSortedWithoutCase(std::vector<std::u16string>(distinct.begin(), distinct.end())));
            }
        }
        annotationRow();
        return;
    }
    case FormComplexType:
    {
        if (!d.complex->contentType.GetPointer())
            row(u"Model", u"empty");
        else if (const QoXMLVal_ParticleImpl* p = AsParticle(d.complex->contentType))
        {
            const QoXMLVal_ModelGroupImpl* g = AsModelGroup(p->term);
            const char16_t* model = nullptr;
            // Mixed content is tested first and hides the compositor: a mixed choice is shown as
            // "mixed", not as "choice".
            if (d.complex->IsMixed())
                model = u"mixed";
            else if (g && g->GetCompositor() == CompositorAll)
                model = u"all";
            else if (g && g->GetCompositor() == CompositorChoice)
                model = u"choice";
            else if (g && g->GetCompositor() == CompositorSequence)
                model = u"sequence";
            else if (AsWildcard(p->term))
                model = u"any";
            // A particle that fits none of the cases adds no value; the lists are then still
            // equally long, and the call below adds no label either.
            if (model)
                values.push_back(QoString(model));
            LabelWhenMissing(labels, values, u"Model");
        }
        else if (AsSimpleType(d.complex->contentType))
        {
            const QoXMLValidatorMetaData content(
                new QoXMLValidatorTypeDefinitionImpl(d.complex->contentType, validator));
            // The rows of the simple content type are appended to the same lists, its own
            // annotation included; the annotation of the complex type follows them.
            content.As<QoXMLValidatorTypeDefinitionImpl>()->GetInfo(labels, values);
        }
        // Types in the schema namespace, the built-in ones, are described without their
        // annotation.
        if (MetaView(d.complex->GetTargetNamespace()) != std::u16string_view(XMLSchemaNamespace))
            annotationRow();
        return;
    }
    case FormDTDElement:
    {
        const char16_t* model = nullptr;
        switch (d.element->GetContentType())
        {
        case QoXMLVal_contentspec::ContentEMPTY:
            model = u"EMPTY";
            break;
        case QoXMLVal_contentspec::ContentANY:
            model = u"ANY";
            break;
        case QoXMLVal_contentspec::ContentMixed:
            model = u"Mixed";
            break;
        default:
            // Pure element content is named after its outermost group. Any other model code gives
            // no name and therefore no row.
            model = GetContentModel() == QoContentModelChoice     ? u"choice"
                    : GetContentModel() == QoContentModelSequence ? u"sequence"
                                                                  : nullptr;
            break;
        }
        if (model)
            values.push_back(QoString(model));
        LabelWhenMissing(labels, values, u"Model");
        return;
    }
    default:
        return;
    }
}
