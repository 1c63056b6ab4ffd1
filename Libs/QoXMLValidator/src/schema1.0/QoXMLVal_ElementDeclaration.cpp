#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaNamespace.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SymbolText.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeString.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_IdentityConstraintDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/qocore/QoPointerSet.h"
#include "Libs/qocore/QoSymbolSetImpl.h"
#include "Libs/qocore/QoSymbolStringImpl_Copy.h"
#include "Libs/xmldata/src/QoInfoset_WrapperSymbolImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"

namespace
{
// An attribute's value in place when reading it as a collapsed value would change nothing: no
// expanded value, no reference or white space character; empty otherwise and for an empty value.
[[gnu::always_inline]] inline std::u16string_view PlainAttributeText(QoXMLData* attribute)
{
    if (!attribute || static_cast<QoXMLDataAttr*>(attribute)->GetExpandedValue())
        return {};
    const char16_t* text = attribute->GetText();
    if (!text)
        return {};
    const char16_t* p = text;
    for (; *p; ++p)
        if (*p == u'&' || *p == u' ' || *p == u'\t' || *p == u'\n' || *p == u'\r')
            return {};
    return {text, static_cast<size_t>(p - text)};
}

const char16_t* const elementDeclarationUnit = u"libs\\qoxmlvalidator\\src\\schema1.0\\QoXMLVal_ElementDeclaration";
const char16_t* const XBRLInstanceNamespace = u"http://www.xbrl.org/2003/instance";
// Walks along chains of heads or bases stop here at the latest, cycles or not.
constexpr size_t elementChainLimit = 1u << 22;

using qoschema::SameText;

bool IsSchemaNamespaceElement(QoXMLData* element, const char16_t* localName)
{
    return qoschema::IsSchemaElementNamed(element, localName);
}

QoXMLVal_SchemaValidator_1_0* Validator10(QoXMLVal_SchemaValidator* v)
{
    return AsSchemaValidator10(v);
}

QoXMLVal_SchemaImpl* AsSchemaImpl(QoXMLVal_SchemaComponentImpl* c)
{
    return QoXMLVal_SchemaImpl::From(c);
}

// Parses a block or final set. Returns false (bits untouched) when a token is not allowed.
bool ParseDerivationSet(const QoSymbol& text, bool allowSubstitution, uint32_t& bits)
{
    bits = 0;
    std::u16string_view whole(text.c_str() ? text.c_str() : u"");
    if (whole.empty())
        return true;
    if (whole == u"#all")
    {
        bits = DerivationSubstitution | DerivationExtension | DerivationRestriction;
        return true;
    }
    uint32_t out = 0;
    size_t at = 0;
    while (at < whole.size())
    {
        const size_t end = whole.find_first_of(u" \n\r\t", at);
        const std::u16string_view token = whole.substr(at, end == std::u16string_view::npos ? end : end - at);
        at = end == std::u16string_view::npos ? whole.size() : end + 1;
        if (token.empty())
            continue;
        if (token == u"extension")
            out |= DerivationExtension;
        else if (token == u"restriction")
            out |= DerivationRestriction;
        else if (token == u"substitution" && allowSubstitution)
            out |= DerivationSubstitution;
        else
            return false;
    }
    bits = out;
    return true;
}

QoSymbol SchemaText(QoXMLVal_SchemaComponentImpl* owner, QoSymbol QoXMLVal_SchemaImpl::*field)
{
    QoXMLVal_SchemaImpl* s = AsSchemaImpl(owner);
    return s ? s->*field : QoSymbol();
}

const QoSymbol& XSDNamespaceSymbol()
{
    static const QoSymbol ns(XMLSchemaNamespace);
    return ns;
}

QoXMLVal_SchemaImpl* ResolvingSchema(QoXMLVal_SchemaValidator* validator,
                                     QoXMLVal_SchemaComponentImpl* fallback)
{
    if (validator && validator->GetGrammar().GetPointer() &&
        validator->GetGrammar().IsKindOf(QoXMLVal_SchemaImpl::GetSchemaClass()))
        return static_cast<QoXMLVal_SchemaImpl*>(validator->GetGrammar().GetPointer());
    return AsSchemaImpl(fallback);
}

// The base type and derivation method of a type definition of either kind.
QoSymbol BaseTypeOf(const QoSymbol& type)
{
    if (QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(type))
        return c->GetBaseType();
    if (QoXMLVal_SimpleTypeDefinitionImpl* s = AsSimpleType(type))
        return s->baseType;
    return QoSymbol();
}

uint32_t DerivationMethodOf(const QoSymbol& type)
{
    if (QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(type))
        return c->GetDerivationMethod();
    if (QoXMLVal_SimpleTypeDefinitionImpl* s = AsSimpleType(type))
        return s->GetDerivationMethod();
    return 0;
}

bool IsAnyTypeSymbol(const QoSymbol& type)
{
    const QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(type);
    return c && c->IsAnyType();
}

// Particle Emptiable: no particle at all, or one whose effective total range starts at 0 (anyType's
// sequence around an optional wildcard is emptiable though the sequence itself is required).
bool ParticleIsEmptiable(const QoSymbol& particle)
{
    return !AsParticle(particle) || QoXMLVal_ParticleImpl::IsEmptiableByRange(particle);
}
} // namespace

// ---- reading helpers ----

namespace
{
// Raises for a value that is not a QName or names an undeclared prefix; its name and namespace are
// resolved when asked (the one who does not ask has resolved the same value in the same place
// already).
template <bool resolve>
[[gnu::always_inline]] inline QoXSQNameParts ReadQName(const QoXMLVal_SchemaComponentImpl* component,
                                                       QoXMLData* attribute)
{
    QoXSQNameParts parts;
    QoXMLVal_SchemaValidator* validator = component ? component->validator : nullptr;
    // Nearly every QName has nothing to replace or collapse: it is read in place, and a symbol of its
    // text is made only for an error.
    QoSymbol text;
    std::u16string_view whole = PlainAttributeText(attribute);
    const bool inPlace = !whole.empty();
    if (!inPlace)
    {
        text = NormalizeWhiteSpace(AttributeValueText(attribute), WhiteSpaceCollapse);
        whole = text.c_str() ? text.c_str() : u"";
    }
    const auto textSymbol = [&]() { return inPlace ? QoSymbol(whole.data(), whole.size()) : text; };
    const size_t colon = whole.find(u':');
    const std::u16string_view prefix =
        colon == std::u16string_view::npos ? std::u16string_view() : whole.substr(0, colon);
    const std::u16string_view local = colon == std::u16string_view::npos ? whole : whole.substr(colon + 1);
    // A plain ASCII part, as nearly every one is, is known to be a name without the datatype.
    const auto isNCName = [](std::u16string_view part)
    {
        if (QoXSDatatype_NCName::IsPlainASCII(part.data(), part.size()))
            return true;
        QoXSDatatype_NCName check;
        return check.AssignLexical(QoSymbol(std::u16string(part)));
    };
    const bool wellFormed = (colon == std::u16string_view::npos || isNCName(prefix)) && isNCName(local);
    if (!wellFormed)
        RaiseValidationError(k_XMLNC_NSProduction, elementDeclarationUnit, __LINE__, u"QName",
                             QoXMLValidatorExceptionValue::Make(textSymbol(), QoSymbol()), validator, attribute);
    if constexpr (!resolve)
        return parts;
    // Resolved straight into the name returned: no symbol is copied and released on the way.
    if (!QoXMLVal_SchemaValidator_1_0::ResolveCollapsedQName(whole, attribute, parts.localName,
                                                             parts.namespaceName))
        RaiseValidationError(k_Schema_src_qname, elementDeclarationUnit, __LINE__, u"1.1",
                             QoXMLValidatorExceptionValue::Make(textSymbol(), QoSymbol()), validator, attribute);
    return parts;
}
} // namespace

QoXSQNameParts ReadQNameAttribute(const QoXMLVal_SchemaComponentImpl* component, QoXMLData* attribute)
{
    return ReadQName<true>(component, attribute);
}

QoSymbol ReadAttributeText(const QoXMLVal_SchemaComponentImpl*, QoXMLData* element, const char16_t* localName,
                           bool collapse)
{
    const QoSymbol text = ReadAttributeValue(element, localName);
    return collapse ? NormalizeWhiteSpace(text, WhiteSpaceCollapse) : text;
}

bool ReadBooleanAttribute(QoXMLData* element, const char16_t* localName, bool absent)
{
    return ReadBooleanValue(element ? element->FindAttribute(localName) : nullptr, absent);
}

bool ReadBooleanValue(QoXMLData* attribute, bool absent)
{
    if (!attribute)
        return absent;
    const QoSymbol text = NormalizeWhiteSpace(AttributeValueText(attribute), WhiteSpaceCollapse);
    return SameText(text, u"true") || SameText(text, u"1");
}

QoSymbol ValueConstraintValue(const QoSymbol& pair)
{
    return pair.GetPointer() ? pair.GetPairFirst() : QoSymbol();
}

QoSymbol ValueConstraintVariety(const QoSymbol& pair)
{
    return pair.GetPointer() ? pair.GetPairSecond() : QoSymbol();
}

bool IsFixedConstraint(const QoSymbol& pair)
{
    // Most declarations have no value constraint: asked for every element, that answer needs no text.
    return pair.GetPointer() && SameText(pair.GetPairSecond(), u"fixed");
}

// ---- type derivation ----

bool TypeIsValidlyDerivedFrom(const QoSymbol& derived, const QoSymbol& base, uint32_t blocking)
{
    if (!derived.GetPointer() || !base.GetPointer())
        return false;
    if (derived.GetPointer() == base.GetPointer())
        return true;
    if (QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(derived))
        return c->IsValidlyDerivedFrom(base, blocking);
    QoXMLVal_SimpleTypeDefinitionImpl* s = AsSimpleType(derived);
    if (!s)
        return false;
    // A simple type derives from the ur-type through anySimpleType.
    if (IsAnyTypeSymbol(base))
        return true;
    QoXMLVal_SimpleTypeDefinitionImpl* b = AsSimpleType(base);
    return b && s->IsValidlyDerivedFrom(b, blocking, false);
}

bool TypeIsDerivedFrom(const QoSymbol& type, const char16_t* localName)
{
    const QoSymbol wanted(localName);
    QoSymbol at = type;
    for (size_t steps = 0; at.GetPointer() && steps < elementChainLimit; ++steps)
    {
        if (QoXMLVal_SimpleTypeDefinitionImpl* s = AsSimpleType(at))
            return s->IsDerivedFrom(wanted, XSDNamespaceSymbol());
        const QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(at);
        if (!c)
            return false;
        if (c->name == wanted && c->GetTargetNamespace() == XSDNamespaceSymbol())
            return true;
        if (c->GetBaseType().GetPointer() == at.GetPointer())
            return false;
        at = c->GetBaseType();
    }
    return false;
}

// ---- the declaration ----

const QoSymbolImplClass* QoXMLVal_ElementDeclarationImpl::GetElementClass()
{
    static const QoSymbolImplClass_T<QoXMLVal_ElementDeclarationImpl, QoXMLVal_ElementDeclarationImpl> record(
        GetSchemaComponentClass(), u"element");
    return &record;
}

QoXMLVal_ElementDeclarationImpl* AsElementDeclaration(const QoSymbol& component)
{
    return component.GetPointer() && component.IsKindOf(QoXMLVal_ElementDeclarationImpl::GetElementClass())
               ? static_cast<QoXMLVal_ElementDeclarationImpl*>(component.GetPointer())
               : nullptr;
}

QoSymbol CreateElementDeclaration(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                                  QoXMLVal_SchemaValidator* validator)
{
    QoSymbol handle;
    handle._SetImpl(new QoXMLVal_ElementDeclarationImpl(element, schema, validator));
    return handle;
}

QoXMLVal_ElementDeclarationImpl::QoXMLVal_ElementDeclarationImpl(QoXMLData* element,
                                                                 QoXMLVal_SchemaComponentImpl* owningSchema,
                                                                 QoXMLVal_SchemaValidator* schemaValidator)
    : QoXMLVal_SchemaComponentImpl(element, owningSchema, schemaValidator)
{
}

QoXMLVal_ElementDeclarationImpl::~QoXMLVal_ElementDeclarationImpl()
{
    ReleaseReferences(nullptr);
}

QoSymbol& QoXMLVal_ElementDeclarationImpl::GetName(QoSymbol& out) const
{
    out = name;
    return out;
}

const QoSymbol& QoXMLVal_ElementDeclarationImpl::GetTargetNamespace() const
{
    if (qoschema::IsQualifiedForm(form))
        return QoXMLVal_SchemaComponentImpl::GetTargetNamespace();
    return QoSymbol::GetEmpty();
}

uint64_t QoXMLVal_ElementDeclarationImpl::GetHash() const
{
    // Declarations are hashed at every insert into a set and again at each rehash; the text of a
    // copy string only ever loses units from its end, so its hash is worked out once for a length.
    if (hashedName.GetPointer() && hashedName.GetPointer() == name.GetPointer() &&
        name.GetCount() == hashedLength)
        return nameHash;
    nameHash = name.GetHash();
    hashedName =
        name.GetPointer() && name.IsClass(QoSymbolStringImpl_Copy::GetClassRecord()) ? name : QoSymbol();
    hashedLength = name.GetCount();
    return nameHash;
}

bool QoXMLVal_ElementDeclarationImpl::Equals(const QoSymbol& other) const
{
    const bool component = other.GetPointer() && other.IsKindOf(GetSchemaComponentClass());
    // Sets of declarations compare one with another at every insert: the same answer as the
    // component's comparison, without asking the other's kinds again.
    if (component && other.GetClass() == GetClass())
    {
        const auto* d = static_cast<const QoXMLVal_SchemaComponentImpl*>(other.GetPointer());
        return d->GetComponentName() == name && d->GetTargetNamespace() == GetTargetNamespace();
    }
    if (QoXMLData* item = other.GetPointer() && !component ? other.GetXMLData() : nullptr;
        item && item->IsElement())
    {
        const char16_t* ns = item->GetNamespaceURI();
        return SameText(name, item->GetLocalName()) && SameText(GetTargetNamespace(), ns);
    }
    return QoXMLVal_SchemaComponentImpl::Equals(other);
}

void QoXMLVal_ElementDeclarationImpl::ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester)
{
    if (!CanReleaseReferences(requester))
        return;
    phaseFlags |= PhaseReleased;
    auto release = [this](QoSymbol& held)
    {
        QoSymbol h;
        std::swap(h, held);
        if (!h.GetPointer() || !h.IsKindOf(GetSchemaComponentClass()) ||
            h.IsClass(QoXMLVal_FacetImpl::GetFacetClass()))
            return;
        auto* c = static_cast<QoXMLVal_SchemaComponentImpl*>(h.GetPointer());
        if (c && c != this && !c->IsGlobal())
            c->ReleaseReferences(parent ? parent : schema);
    };
    release(typeDefinition);
    release(localType);
    release(annotation);
    substitutionGroupAffiliation = QoSymbol();
    identityConstraints = QoSymbol();
    std::vector<QoSymbol> constraints;
    constraints.swap(identityConstraintList);
    for (const QoSymbol& c : constraints)
        if (auto* d = AsIdentityConstraint(c); d && (!copySource || copySource == this))
            d->ReleaseReferences(nullptr);
}

void QoXMLVal_ElementDeclarationImpl::CopyTo(QoXMLVal_SchemaComponentImpl& target,
                                             QoXMLVal_SchemaComponentImpl* newSchema)
{
    QoXMLVal_SchemaComponentImpl::CopyTo(target, newSchema);
    auto* copy = dynamic_cast<QoXMLVal_ElementDeclarationImpl*>(&target);
    if (!copy)
        return;
    copy->valueConstraint = valueConstraint;
    copy->nillable = nillable;
    copy->substitutionGroupExclusions = substitutionGroupExclusions;
    copy->disallowedSubstitutions = disallowedSubstitutions;
    copy->abstract = abstract;
    copy->form = form;
    // Of the node, which the copy shares.
    copy->statedForCheck = statedForCheck;
    copy->statedForCheckKnown = statedForCheckKnown;
    // The copy resolves its type and head again.
    copy->stateFlags &= static_cast<uint8_t>(~StateResolved);
    copy->localType = localType;
    copy->annotation = annotation;
    copy->identityConstraints = identityConstraints;
    copy->identityConstraintList = identityConstraintList;
}

void QoXMLVal_ElementDeclarationImpl::Raise(int32_t kind, const char16_t* clause, const QoSymbol& value,
                                            int line, QoXMLData* at, const QoSymbol& other) const
{
    RaiseValidationError(kind, elementDeclarationUnit, line, clause,
                         QoXMLValidatorExceptionValue::Make(value, QoSymbol()), validator, at ? at : node,
                         HoldSymbol(const_cast<QoXMLVal_ElementDeclarationImpl*>(this)), other);
}

namespace
{
// The attributes that the representation check tests, in the order it reports those a reference
// must not have.
enum CheckedAttribute
{
    CheckedNillable,
    CheckedDefault,
    CheckedFixed,
    CheckedForm,
    CheckedBlock,
    CheckedType,
    CheckedRef,
    CheckedName,
    CheckedCount
};
constexpr const char16_t* checkedNames[CheckedCount] = {u"nillable", u"default", u"fixed", u"form",
                                                        u"block",    u"type",    u"ref",   u"name"};
} // namespace

void QoXMLVal_ElementDeclarationImpl::ReadAttributes()
{
    if (!node)
        return;
    // The attributes read here, with those the representation check tests, found in one walk.
    enum
    {
        Ref,
        Form,
        Nillable,
        Block,
        Final,
        Abstract,
        Default,
        Fixed,
        Type,
        Name,
        Count
    };
    static constexpr const char16_t* names[Count] = {u"ref",      u"form",    u"nillable", u"block", u"final",
                                                     u"abstract", u"default", u"fixed",    u"type",  u"name"};
    QoXMLData* stated[Count];
    static constexpr QoXSAttributeNames asked = QoXSAttributeNames::Of(names);
    FindAttributes(node, asked, stated);
    {
        const std::pair<int, int> checked[] = {{Nillable, CheckedNillable}, {Default, CheckedDefault},
                                               {Fixed, CheckedFixed},       {Form, CheckedForm},
                                               {Block, CheckedBlock},       {Type, CheckedType},
                                               {Ref, CheckedRef},           {Name, CheckedName}};
        statedForCheck = 0;
        for (const auto& [read, bit] : checked)
            if (stated[read])
                statedForCheck |= uint8_t(1u << bit);
        statedForCheckKnown = true;
    }
    QoXMLData* parentElement = node->GetParent();
    const bool topLevel = IsSchemaNamespaceElement(parentElement, u"schema");
    if (topLevel)
        form = qoschema::QualifiedFormSymbol();
    else if (!stated[Ref])
    {
        form = stated[Form] ? NormalizeWhiteSpace(AttributeValueText(stated[Form]), WhiteSpaceCollapse)
                            : SchemaText(schema, &QoXMLVal_SchemaImpl::elementFormDefault);
        if (qoschema::IsQualifiedForm(form))
            form = qoschema::QualifiedFormSymbol();
    }
    nillable = ReadBooleanValue(stated[Nillable], false);

    auto readSet = [this](QoXMLData* attribute, QoSymbol QoXMLVal_SchemaImpl::*fallback, bool substitution)
    {
        uint32_t bits = 0;
        if (attribute)
        {
            if (!ParseDerivationSet(AttributeValueText(attribute), substitution, bits))
            {
                // The value names the attribute item, whose text and name the message shows.
                QoSymbol wrapped;
                QoInfoset_WrapperSymbolImpl::Create(wrapped, QoInfoset_InformationItem::FromAttributeNode(attribute));
                Raise(k_Schema_e_props_correct, u"1.attribute-value", wrapped, __LINE__);
            }
        }
        else if (!ParseDerivationSet(SchemaText(schema, fallback), substitution, bits))
            bits = 0; // a bad token of the schema's default is passed over
        return bits;
    };
    disallowedSubstitutions = readSet(stated[Block], &QoXMLVal_SchemaImpl::blockDefault, true);
    substitutionGroupExclusions = readSet(stated[Final], &QoXMLVal_SchemaImpl::finalDefaultText, false);
    abstract = ReadBooleanValue(stated[Abstract], false);
    if (stated[Default])
        valueConstraint = QoSymbol::MakePair(AttributeValueText(stated[Default]), QoSymbol(u"default"));
    else if (stated[Fixed])
        valueConstraint = QoSymbol::MakePair(AttributeValueText(stated[Fixed]), QoSymbol(u"fixed"));
}

void QoXMLVal_ElementDeclarationImpl::ReadChildren()
{
    QoXMLVal_SchemaValidator::RegisterIdMetadata(validator, node, {this, nullptr}, {});
    QoXMLVal_SchemaComponentImpl::ReadChildren();
}

void QoXMLVal_ElementDeclarationImpl::OnAddChild(const QoSymbol& child)
{
    if (child.IsKindOf(QoXMLVal_TypeDefinitionImpl::GetTypeDefinitionClass()))
        localType = child;
    else if (child.IsClass(QoXMLVal_AnnotationImpl::GetAnnotationClass()))
    {
        QoXMLVal_SchemaValidator::RegisterAnnotationMetadata(validator, child, {this, nullptr}, {});
        annotation = child;
    }
    else if (AsIdentityConstraint(child))
    {
        // In document order; two definitions of one name are the schema's error, raised as they
        // register.
        if (!identityConstraints.GetPointer())
            identityConstraints = QoSymbol::MakeSet(QoSymbol());
        identityConstraints.SetInsert(child, true);
        identityConstraintList.push_back(child);
    }
}

void QoXMLVal_ElementDeclarationImpl::ForEachIdentityConstraint(void (QoXMLVal_SchemaComponentImpl::*step)())
{
    for (const QoSymbol& c : identityConstraintList)
        if (auto* d = AsIdentityConstraint(c))
            (d->*step)();
}

void QoXMLVal_ElementDeclarationImpl::ResolveReferences()
{
    if (stateFlags & StateResolved)
        return;
    auto* schemaValidator = Validator10(validator);
    if (!schemaValidator || !node)
    {
        stateFlags |= StateResolved;
        return;
    }
    static constexpr const char16_t* names[2] = {u"type", u"substitutionGroup"};
    QoXMLData* stated[2];
    static constexpr QoXSAttributeNames asked = QoXSAttributeNames::Of(names);
    FindAttributes(node, asked, stated);
    // The head this declaration names, as the walk below found it: its value is read again further
    // down for the checks that raise, and neither resolved nor looked up a second time.
    QoSymbol walkedHead;
    // A long chain of heads is resolved from its far end, so that no resolution nests deeper than
    // one step whatever the chain's length; the walk ends where it meets a declaration again. A
    // declaration that names no head has no chain to walk.
    if (!stated[1])
        stateFlags |= StateResolved;
    else
    {
        std::vector<QoXMLVal_ElementDeclarationImpl*> chain;
        QoPointerSet seen{this};
        QoXMLVal_ElementDeclarationImpl* at = this;
        while (chain.size() < elementChainLimit)
        {
            QoXMLData* attribute = at == this ? stated[1]
                                   : at->node ? at->node->FindAttribute(u"substitutionGroup")
                                              : nullptr;
            QoSymbol local, ns;
            if (!attribute || !QoXMLVal_SchemaValidator_1_0::ResolveQNameValue(AttributeValueText(attribute),
                                                                               attribute, local, ns))
                break;
            const QoSymbol found = schemaValidator->LookUpQName(at->GetSchema(), attribute, local, ns,
                                                                SymbolSpaceElements, false);
            QoXMLVal_ElementDeclarationImpl* next = AsElementDeclaration(found);
            if (!next)
                break;
            if (at == this)
                walkedHead = found;
            // A chain that runs into a circle, through this declaration or beside it, fails on the
            // circle's own declarations; nothing on it joins a substitution group, which keeps
            // registration from growing with the square of the chain.
            const bool circle = !seen.insert(next).second;
            if (circle || (next->stateFlags & StateResolved))
            {
                if (circle || next->reachesHeadCircle)
                {
                    reachesHeadCircle = true;
                    for (QoXMLVal_ElementDeclarationImpl* d : chain)
                        d->reachesHeadCircle = true;
                }
                break;
            }
            chain.push_back(next);
            at = next;
        }
        // Started first: a chain that comes back here stops at this declaration.
        stateFlags |= StateResolved;
        for (size_t i = chain.size(); i-- > 1;)
            chain[i]->ResolveReferences();
    }

    auto lookUp = [&](QoXMLData* attribute, int space)
    {
        if (space == SymbolSpaceElements && walkedHead.GetPointer())
        {
            ReadQName<false>(this, attribute);
            return walkedHead;
        }
        const QoXSQNameParts q = ReadQNameAttribute(this, attribute);
        return schemaValidator->LookUpQName(GetSchema(), attribute, q.localName, q.namespaceName, space,
                                            true);
    };
    if (localType.GetPointer())
        typeDefinition = localType;
    else if (QoXMLData* typeAttribute = stated[0])
        typeDefinition = lookUp(typeAttribute, SymbolSpaceTypes);
    QoXMLVal_ElementDeclarationImpl* head = nullptr;
    if (QoXMLData* headAttribute = stated[1])
    {
        substitutionGroupAffiliation = lookUp(headAttribute, SymbolSpaceElements);
        head = AsElementDeclaration(substitutionGroupAffiliation);
        if (head)
        {
            head->ResolveReferences();
            if (!typeDefinition.GetPointer())
                typeDefinition = head->typeDefinition;
        }
    }
    if (!typeDefinition.GetPointer())
        typeDefinition = schemaValidator->LookUpQName(GetSchema(), node, QoSymbol(u"anyType"),
                                                      XSDNamespaceSymbol(), SymbolSpaceTypes, true);
    // A named type is resolved by the schema's own pass over its globals: resolving it from here
    // nests once per element of the next type, and a chain of types whose content names an element of
    // the next type ran out of stack.
    for (const QoSymbol* held : {&annotation, &typeDefinition})
        if (held->GetPointer() && held->IsKindOf(GetSchemaComponentClass()))
        {
            auto* c = static_cast<QoXMLVal_SchemaComponentImpl*>(held->GetPointer());
            if (held != &typeDefinition || !c->IsGlobal())
                c->ResolveReferences();
        }
    if (head && !reachesHeadCircle)
        head->RegisterSubstitutionMember(this);
    ForEachIdentityConstraint(&QoXMLVal_SchemaComponentImpl::ResolveReferences);
}

void QoXMLVal_ElementDeclarationImpl::PropagateMark(bool mark)
{
    if (phaseFlags & PhaseMarked)
        return;
    phaseFlags |= PhaseMarked;
    // A named type is marked by the schema's pass over its globals, as in the resolution.
    for (const QoSymbol* held : {&annotation, &localType, &typeDefinition})
        if (held->GetPointer() && held->IsKindOf(GetSchemaComponentClass()))
        {
            auto* c = static_cast<QoXMLVal_SchemaComponentImpl*>(held->GetPointer());
            if (held != &typeDefinition || !c->IsGlobal())
                c->PropagateMark(mark);
        }
    for (const QoSymbol& c : identityConstraintList)
        if (auto* d = AsIdentityConstraint(c))
            d->PropagateMark(mark);
}

void QoXMLVal_ElementDeclarationImpl::CheckRepresentationConstraints()
{
    if (phaseFlags & PhaseChecked)
        return;
    phaseFlags |= PhaseChecked;
    if (!node)
        return;
    // The attributes tested here, found in one walk; those a reference must not have come first, in
    // the order they are reported. What ReadAttributes learnt of them tells when nothing here can
    // fail (a name, no reference, not both value constraints, no type beside a local one), and then
    // they are not walked again.
    const auto has = [this](int bit) { return (statedForCheck >> bit) & 1; };
    const bool passes = statedForCheckKnown && has(CheckedName) && !has(CheckedRef) &&
                        !(has(CheckedDefault) && has(CheckedFixed)) &&
                        !(localType.GetPointer() && has(CheckedType));
    if (!passes)
    {
        QoXMLData* stated[CheckedCount];
        static constexpr QoXSAttributeNames asked = QoXSAttributeNames::Of(checkedNames);
        FindAttributes(node, asked, stated);
        if (stated[CheckedDefault] && stated[CheckedFixed])
            Raise(k_Schema_src_element, u"1", QoSymbol(), __LINE__);
        if (!stated[CheckedRef])
        {
            if (!stated[CheckedName])
                Raise(k_Schema_src_element, u"2.1", QoSymbol(), __LINE__);
        }
        else
        {
            if (typeDefinition.GetPointer())
                Raise(k_Schema_src_element, u"2.2", QoSymbol(u"ref"), __LINE__, stated[CheckedRef]);
            for (int i = CheckedNillable; i <= CheckedType; ++i)
                if (stated[i])
                    Raise(k_Schema_src_element, u"2.2", QoSymbol(checkedNames[i]), __LINE__, stated[i]);
        }
        if (localType.GetPointer() && stated[CheckedType])
            Raise(k_Schema_src_element, u"3", QoSymbol(), __LINE__);
    }
    CheckComponentConstraints();
    // A named type is checked by the schema's pass over its globals, as in the resolution.
    for (const QoSymbol* held : {&typeDefinition, &annotation})
        if (held->GetPointer() && held->IsKindOf(GetSchemaComponentClass()))
        {
            auto* c = static_cast<QoXMLVal_SchemaComponentImpl*>(held->GetPointer());
            if (held != &typeDefinition || !c->IsGlobal())
                c->CheckRepresentationConstraints();
        }
    ForEachIdentityConstraint(&QoXMLVal_SchemaComponentImpl::CheckRepresentationConstraints);
    // A taxonomy's items and tuples need types fit for them.
    if (validator && validator->GetOwner() && validator->GetOwner()->IsXBRLMode())
        if (const QoXMLVal_ComplexTypeDefinition type(typeDefinition); type.GetComplexType())
        {
            const QoSymbol self = HoldSymbol(this);
            if (HasItemHead())
                type.CheckXBRLItemType(self, true);
            if (HasTupleHead())
                type.CheckXBRLTupleType(self, true);
        }
}

void QoXMLVal_ElementDeclarationImpl::CheckComponentConstraints()
{
    if (valueConstraint.GetPointer())
        CheckValidDefault(this, typeDefinition, ValueConstraintValue(valueConstraint), nullptr);
    QoXMLVal_ElementDeclarationImpl* head = AsElementDeclaration(substitutionGroupAffiliation);
    if (head)
    {
        if (!IsGlobal())
            Raise(k_Schema_e_props_correct, u"3", QoSymbol(), __LINE__);
        if (!TypeIsValidlyDerivedFrom(typeDefinition, head->typeDefinition,
                                      head->substitutionGroupExclusions))
            Raise(k_Schema_e_props_correct, u"4", HoldSymbol(head), __LINE__, nullptr, HoldSymbol(head));
    }
    if (valueConstraint.GetPointer() && TypeIsDerivedFrom(typeDefinition, u"ID"))
    {
        QoXMLData* at = node ? node->FindAttribute(u"default") : nullptr;
        if (!at && node)
            at = node->FindAttribute(u"fixed");
        Raise(k_Schema_e_props_correct, u"5", ValueConstraintValue(valueConstraint), __LINE__, at);
    }
    if (const auto* type = static_cast<const QoXMLVal_SchemaComponentImpl*>(
            typeDefinition.GetPointer() && typeDefinition.IsKindOf(GetSchemaComponentClass())
                ? typeDefinition.GetPointer()
                : nullptr);
        type && SameText(type->GetComponentName(), u"NOTATION") &&
        type->GetTargetNamespace() == XSDNamespaceSymbol())
        Raise(k_Schema_enumeration_required_notation, u"use", QoSymbol(), __LINE__,
              node ? node->FindAttribute(u"type") : nullptr);
    // A chain of heads that comes back to this declaration's name is circular; one that runs into a
    // cycle elsewhere stops there, and the declarations on that cycle report it themselves. A chain
    // that reaches no circle ends without meeting this declaration: only one that does is walked, so
    // that a long chain is not walked again from every declaration on it.
    QoPointerSet seen;
    for (QoXMLVal_ElementDeclarationImpl* r = reachesHeadCircle ? head : nullptr;
         r && seen.insert(r).second && seen.size() < elementChainLimit;
         r = AsElementDeclaration(r->substitutionGroupAffiliation))
        if (r->name == name && r->GetTargetNamespace() == GetTargetNamespace())
            Raise(k_Schema_e_props_correct, u"6", name, __LINE__);
}

void QoXMLVal_ElementDeclarationImpl::CompleteDefinition()
{
    if (phaseFlags & PhaseCompletedBase)
        return;
    phaseFlags |= PhaseCompletedBase;
    // The declaration's own anonymous type, whether or not it joins a substitution group.
    if (QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(localType))
        c->CompleteDefinition();
}

bool CheckValidDefault(QoXMLVal_ElementDeclarationImpl* declaration, const QoSymbol& type,
                       const QoSymbol& value, QoXMLData* reportAt)
{
    QoXMLVal_SchemaValidator* validator = declaration ? declaration->validator : nullptr;
    QoXMLData* at = reportAt ? reportAt : (declaration ? declaration->node : nullptr);
    const QoSymbol context = HoldSymbol(declaration);
    auto fail = [&](const char16_t* clause, int line)
    {
        RaiseValidationError(k_Schema_cos_valid_default, elementDeclarationUnit, line, clause,
                             QoXMLValidatorExceptionValue::Make(value, QoSymbol()), validator, at, context,
                             type);
    };
    auto validates = [&](QoXMLVal_SimpleTypeDefinitionImpl* simple)
    {
        auto* v = Validator10(validator);
        QoXMLData* saved = v ? v->GetInstanceNamespaceContext() : nullptr;
        if (v)
            v->SetInstanceNamespaceContext(declaration ? declaration->node : nullptr);
        const bool ok = simple->ValidateSimpleValue(value, true, nullptr);
        if (v)
            v->SetInstanceNamespaceContext(saved);
        return ok;
    };
    if (QoXMLVal_SimpleTypeDefinitionImpl* simple = AsSimpleType(type))
    {
        if (!validates(simple))
            fail(u"1", __LINE__);
        return true;
    }
    if (QoXMLVal_ComplexTypeDefinitionImpl* complex = AsComplexType(type))
    {
        if (QoXMLVal_SimpleTypeDefinitionImpl* content = AsSimpleType(complex->contentType))
        {
            if (!validates(content))
                fail(u"2.2.1", __LINE__);
        }
        else if (!complex->IsMixed())
            fail(u"2.1", __LINE__);
        else if (!ParticleIsEmptiable(complex->contentType))
            fail(u"2.2.2", __LINE__);
    }
    return true;
}

// ---- substitution groups ----

bool QoXMLVal_ElementDeclarationImpl::HasHead(const QoXMLVal_ElementDeclarationImpl* wanted) const
{
    return FindOnHeadChain([wanted](const QoXMLVal_ElementDeclarationImpl* r) { return r == wanted; });
}

template <class Test> bool QoXMLVal_ElementDeclarationImpl::FindOnHeadChain(Test test) const
{
    // A chain that reaches no circle ends by itself: only one that does keeps the declarations met.
    QoPointerSet seen;
    size_t steps = 0;
    for (const QoXMLVal_ElementDeclarationImpl* r = AsElementDeclaration(substitutionGroupAffiliation);
         r && (reachesHeadCircle ? seen.insert(r).second && seen.size() < elementChainLimit : ++steps < elementChainLimit);
         r = AsElementDeclaration(r->substitutionGroupAffiliation))
        if (test(r))
            return true;
    return false;
}

QoSymbol QoXMLVal_ElementDeclarationImpl::GetSubstitutionGroup(bool includeSelf) const
{
    const bool withSelf = includeSelf && !abstract;
    const QoSymbol self = HoldSymbol(const_cast<QoXMLVal_ElementDeclarationImpl*>(this));
    // The resolving schema keeps the group, with its head too when asked, so that a large group is
    // not copied at every question.
    if (QoXMLVal_SchemaImpl* resolving = IsGlobal() ? ResolvingSchema(validator, GetSchema()) : nullptr)
        if (const QoSymbol& members = resolving->FindSubstitutionGroup(self, withSelf); members.GetPointer())
            return members;
    QoSymbol result;
    if (withSelf)
        result.SetInsert(self, true);
    return result;
}

bool QoXMLVal_ElementDeclarationImpl::HasSubstitutionMembers() const
{
    if (!IsGlobal())
        return false;
    QoXMLVal_SchemaImpl* resolving = ResolvingSchema(validator, GetSchema());
    return resolving &&
           resolving->FindSubstitutionGroup(HoldSymbol(const_cast<QoXMLVal_ElementDeclarationImpl*>(this)))
               .GetPointer();
}

void QoXMLVal_ElementDeclarationImpl::RegisterSubstitutionMember(QoXMLVal_ElementDeclarationImpl* member)
{
    if (!member || member->abstract)
        return;
    // Membership follows derivation, so the member's type is resolved first (a named type is
    // otherwise left to the schema's pass over its globals); the heads' types are resolved when a
    // group is gathered.
    if (member->typeDefinition.GetPointer() && member->typeDefinition.IsKindOf(GetSchemaComponentClass()))
        static_cast<QoXMLVal_SchemaComponentImpl*>(member->typeDefinition.GetPointer())->ResolveReferences();
    // Each schema links the member under its own head only; the groups of the heads above are
    // gathered from the links when asked, so a chain of heads costs its length, not its square.
    const QoSymbol held = HoldSymbol(member);
    QoXMLVal_SchemaImpl* own = AsSchemaImpl(member->GetSchema());
    QoXMLVal_SchemaImpl* resolving = ResolvingSchema(member->validator, member->GetSchema());
    QoXMLVal_AdvanceGrammarGeneration();
    if (own)
        own->RegisterSubstitutionMember(held);
    if (resolving && resolving != own)
        resolving->RegisterSubstitutionMember(held);
}

QoSymbol GatherSubstitutionGroup(const QoXMLVal_SchemaImpl& schema, QoXMLVal_ElementDeclarationImpl* head)
{
    QoSymbol result;
    if (!head)
        return result;
    if (head->typeDefinition.GetPointer() &&
        head->typeDefinition.IsKindOf(QoXMLVal_SchemaComponentImpl::GetSchemaComponentClass()))
        static_cast<QoXMLVal_SchemaComponentImpl*>(head->typeDefinition.GetPointer())->ResolveReferences();
    const bool blocked = head->disallowedSubstitutions & DerivationSubstitution;
    // Every declaration below the head, walked with a work list; a member may stand for the head when
    // the head allows substitution and the member's type derives from the head's by methods it allows,
    // whatever the heads between them block.
    std::vector<std::pair<uint64_t, QoXMLVal_ElementDeclarationImpl*>> members;
    // A declaration is linked under one head's name only, so a name's links walked once meet each
    // declaration once: the names walked are kept, not every declaration met.
    std::vector<const QoXMLVal_ElementDeclarationImpl*> work{head};
    QoPointerSet walked;
    const auto view = [](const QoSymbol& t)
    { return t.GetPointer() && t.c_str() ? std::u16string_view(t.c_str()) : std::u16string_view(); };
    while (!work.empty())
    {
        const QoXMLVal_ElementDeclarationImpl* at = work.back();
        work.pop_back();
        if (!schema.substitutionHeadHashes.count(at->GetHash()))
            continue;
        const auto found = schema.substitutionGroups.find(std::pair<std::u16string_view, std::u16string_view>{
            view(at->GetTargetNamespace()), view(at->GetComponentName())});
        if (found == schema.substitutionGroups.end() || !walked.insert(&found->second).second)
            continue;
        for (const QoXMLVal_SchemaImpl::SubstitutionLink& link : found->second)
        {
            QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(link.declaration);
            if (!d || d == head)
                continue;
            work.push_back(d);
            if (link.memberOrder && !blocked &&
                QoXMLVal_ElementDeclarationImpl::IsDerivationAllowed(d->typeDefinition, head->typeDefinition,
                                                                     head->disallowedSubstitutions, 0))
                members.emplace_back(link.memberOrder, d);
        }
    }
    // In the order the members registered, which is nearly always the order they were walked in.
    if (!std::is_sorted(members.begin(), members.end()))
        std::sort(members.begin(), members.end());
    for (const auto& m : members)
        result.SetInsert(HoldSymbol(m.second), true);
    return result;
}

bool QoXMLVal_ElementDeclarationImpl::CheckSubstitutable(QoXMLVal_ElementDeclarationImpl* member, bool raise)
{
    auto no = [&](const char16_t* clause, int line)
    {
        if (raise)
            RaiseComponentError(
                k_Schema_cos_equiv_derived_ok_rec, elementDeclarationUnit, line, clause,
                QoXMLValidatorExceptionValue::Make(member ? member->name : QoSymbol(), QoSymbol()), validator,
                HoldSymbol(this), HoldSymbol(this), HoldSymbol(member));
        return false;
    };
    if (member == this)
        return true;
    if (!member)
        return no(u"2.2", __LINE__);
    if (disallowedSubstitutions & DerivationSubstitution)
        return no(u"2.1", __LINE__);
    if (!member->HasHead(this))
        return no(u"2.2", __LINE__);
    if (!IsDerivationAllowed(member->typeDefinition, typeDefinition, disallowedSubstitutions, 0))
        return no(u"2.3", __LINE__);
    return true;
}

bool QoXMLVal_ElementDeclarationImpl::IsDerivationAllowed(const QoSymbol& derived, const QoSymbol& base,
                                                          uint32_t blocking, uint32_t methods)
{
    if (IsDerivationAllowedAlongBases(derived, base, blocking, methods))
        return true;
    // A simple type derives from a union when it derives from one of the union's member types, and so
    // on through members that are unions themselves (Type Derivation OK (Simple), clause 2.2.4).
    const QoXMLVal_SimpleTypeDefinitionImpl* b = AsSimpleType(base);
    if (!AsSimpleType(derived) || !b || b->GetVariety() != VarietyUnion)
        return false;
    std::vector<QoXMLVal_SimpleTypeDefinitionImpl*> unions{const_cast<QoXMLVal_SimpleTypeDefinitionImpl*>(b)};
    QoPointerSet seen{b};
    for (size_t next = 0; next < unions.size() && seen.size() < elementChainLimit; ++next)
        for (QoXMLVal_SimpleTypeDefinitionImpl* m : unions[next]->memberTypes)
        {
            if (!m || !seen.insert(m).second)
                continue;
            if (IsDerivationAllowedAlongBases(derived, HoldSymbol(m), blocking, methods))
                return true;
            if (m->GetVariety() == VarietyUnion)
                unions.push_back(m);
        }
    return false;
}

bool QoXMLVal_ElementDeclarationImpl::IsDerivationAllowedAlongBases(const QoSymbol& derived,
                                                                    const QoSymbol& base, uint32_t blocking,
                                                                    uint32_t methods)
{
    QoSymbol t = derived;
    QoPointerSet seen;
    for (size_t steps = 0; steps < elementChainLimit; ++steps)
    {
        if (!t.GetPointer() || !base.GetPointer())
            return false;
        if (t.GetPointer() == base.GetPointer())
            return true;
        if (t.GetPointer() == QoXMLVal_anySimpleTypeImpl::Get().GetPointer() && IsAnyTypeSymbol(base))
            return true;
        // A base chain that comes back on itself never reaches base.
        if (!seen.insert(t.GetPointer()).second)
            return false;
        methods |= DerivationMethodOf(t);
        if (blocking & methods)
            return false;
        const QoSymbol p = BaseTypeOf(t);
        if (const QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(p); c && (methods & c->GetBlock()))
            return false;
        // anySimpleType stands below anyType.
        t = p.GetPointer() || !AsSimpleType(t) ? p : QoXMLVal_anySimpleTypeImpl::Get();
    }
    return false;
}

bool QoXMLVal_ElementDeclarationImpl::HasHeadNamed(const char16_t* localName) const
{
    return FindOnHeadChain(
        [localName](const QoXMLVal_ElementDeclarationImpl* r)
        { return SameText(r->name, localName) && SameText(r->GetTargetNamespace(), XBRLInstanceNamespace); });
}

bool QoXMLVal_ElementDeclarationImpl::HasItemHead() const
{
    return HasHeadNamed(u"item");
}

bool QoXMLVal_ElementDeclarationImpl::HasTupleHead() const
{
    return HasHeadNamed(u"tuple");
}
