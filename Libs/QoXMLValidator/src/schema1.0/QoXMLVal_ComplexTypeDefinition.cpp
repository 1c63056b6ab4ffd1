#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"

#include <string>
#include <unordered_set>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeGroupDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeUse.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/qocore/QoSymbolSetImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"

namespace
{
const char16_t* const sourceUnit = u"libs\\qoxmlvalidator\\src\\schema1.0\\QoXMLVal_ComplexTypeDefinition";
constexpr size_t baseChainLimit = 1u << 22;

bool SameText(const QoSymbol& s, const char16_t* text)
{
    return std::u16string_view(s.c_str() ? s.c_str() : u"") == std::u16string_view(text ? text : u"");
}

bool IsSchemaElement(QoXMLData* element, const char16_t* localName)
{
    if (!element || !element->IsElement())
        return false;
    const char16_t* ns = element->GetNamespaceURI();
    const char16_t* local = element->GetLocalName();
    return ns && local && std::u16string_view(ns) == XMLSchemaNamespace &&
           std::u16string_view(local) == localName;
}

bool HasClassName(const QoSymbol& s, const char16_t* className)
{
    const QoSymbol::Class* cls = s.GetPointer() ? s.GetClass() : nullptr;
    return cls && cls->name && std::u16string_view(cls->name) == className;
}

QoXMLVal_SchemaComponentImpl* AsComponent(const QoSymbol& s)
{
    return s.GetPointer() && s.IsKindOf(QoXMLVal_SchemaComponentImpl::GetSchemaComponentClass())
               ? static_cast<QoXMLVal_SchemaComponentImpl*>(s.GetPointer())
               : nullptr;
}

uint32_t ReadTypeSet(const QoSymbol& text)
{
    const QoSymbol collapsed = NormalizeWhiteSpace(text, WhiteSpaceCollapse);
    std::u16string_view rest(collapsed.c_str() ? collapsed.c_str() : u"");
    uint32_t bits = 0;
    while (!rest.empty())
    {
        const size_t space = rest.find(u' ');
        const std::u16string_view token = rest.substr(0, space);
        if (token == u"#all")
            bits |= DerivationExtension | DerivationRestriction;
        else if (token == u"extension")
            bits |= DerivationExtension;
        else if (token == u"restriction")
            bits |= DerivationRestriction;
        rest = space == std::u16string_view::npos ? std::u16string_view() : rest.substr(space + 1);
    }
    return bits;
}

void ResolveComponent(const QoSymbol& s)
{
    if (QoXMLVal_SchemaComponentImpl* c = AsComponent(s))
        c->ResolveReferences();
}
} // namespace

const QoSymbolImplClass* QoXMLVal_ComplexTypeDefinitionImpl::GetComplexTypeClass()
{
    static const QoSymbolImplClass record(GetTypeDefinitionClass(), u"complexType");
    return &record;
}

QoXMLVal_ComplexTypeDefinitionImpl* AsComplexType(const QoSymbol& component)
{
    return component.GetPointer() &&
                   component.IsKindOf(QoXMLVal_ComplexTypeDefinitionImpl::GetComplexTypeClass())
               ? static_cast<QoXMLVal_ComplexTypeDefinitionImpl*>(component.GetPointer())
               : nullptr;
}

QoSymbol CreateComplexTypeDefinition(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                                     QoXMLVal_SchemaValidator_1_0* validator)
{
    QoSymbol handle;
    handle._SetImpl(new QoXMLVal_ComplexTypeDefinitionImpl(element, schema, validator));
    return handle;
}

QoXMLVal_ComplexTypeDefinitionImpl::QoXMLVal_ComplexTypeDefinitionImpl(
    QoXMLData* element, QoXMLVal_SchemaComponentImpl* owningSchema,
    QoXMLVal_SchemaValidator_1_0* schemaValidator)
    : QoXMLVal_TypeDefinitionImpl(element, owningSchema, schemaValidator)
{
}

QoXMLVal_ComplexTypeDefinitionImpl::~QoXMLVal_ComplexTypeDefinitionImpl()
{
    ReleaseReferences(nullptr);
}

bool QoXMLVal_ComplexTypeDefinitionImpl::IsXSIAttributeName(const char16_t* localName)
{
    static const std::unordered_set<std::u16string> names{u"type", u"nil", u"schemaLocation",
                                                          u"noNamespaceSchemaLocation"};
    return localName && names.count(localName) != 0;
}

QoSymbol& QoXMLVal_ComplexTypeDefinitionImpl::GetName(QoSymbol& out) const
{
    out = name.GetPointer() ? name : QoSymbol(u"complexType");
    return out;
}

bool QoXMLVal_ComplexTypeDefinitionImpl::IsAnyType() const
{
    return SameText(name, u"anyType") && SameText(GetTargetNamespace(), XMLSchemaNamespace);
}

void QoXMLVal_ComplexTypeDefinitionImpl::Raise(int32_t kind, const char16_t* clause, const QoSymbol& value,
                                               int line, QoXMLData* at) const
{
    RaiseValidationError(kind, sourceUnit, line, clause,
                         QoXMLValidatorExceptionValue::Make(value, QoSymbol()), validator, at ? at : node,
                         HoldSymbol(const_cast<QoXMLVal_ComplexTypeDefinitionImpl*>(this)));
}

void QoXMLVal_ComplexTypeDefinitionImpl::ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester)
{
    if (!CanReleaseReferences(requester))
        return;
    phaseFlags |= PhaseReleased;
    ReleaseRedefined();
    auto release = [this](QoSymbol& held)
    {
        QoSymbol h;
        std::swap(h, held);
        QoXMLVal_SchemaComponentImpl* c = AsComponent(h);
        if (c && c != this && !c->IsGlobal() && !h.IsClass(QoXMLVal_FacetImpl::GetFacetClass()))
            c->ReleaseReferences(schema);
    };
    baseType = QoSymbol();
    for (QoSymbol* held : {&attributeWildcard, &localWildcard, &contentType, &explicitParticle,
                           &simpleTypeChild, &simpleContentType})
        release(*held);
    for (auto* list : {&annotations, &localAttributeUses, &prohibitedUseList})
    {
        for (QoSymbol& member : *list)
            release(member);
        list->clear();
    }
    attributeUses = QoSymbol();
    prohibitedUses = QoSymbol();
}

void QoXMLVal_ComplexTypeDefinitionImpl::ReadAttributes()
{
    if (ReadBooleanAttribute(node, u"abstract", false))
        flags |= FlagAbstract;
}

void QoXMLVal_ComplexTypeDefinitionImpl::ReadChildren()
{
    auto* factory = dynamic_cast<QoXMLVal_SchemaValidator_1_0*>(validator);
    if (!node || !factory)
        return;
    QoXMLVal_SchemaValidator::RegisterIdMetadata(validator, node, {this, nullptr}, {});
    QoXMLDataChildPos pos = node->BeginChildren();
    for (; !node->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (!child || !child->IsElement())
            continue;
        if (IsSchemaElement(child, u"complexContent"))
            ReadComplexContent(child);
        else if (IsSchemaElement(child, u"simpleContent"))
            ReadSimpleContent(child);
        else if (IsSchemaElement(child, u"annotation"))
            AddChild(factory->CreateComponent(child, GetSchema()));
        else
            break;
    }
    if (hasContentChild)
        return;
    // The implicit form: a particle or attributes straight below the complexType element restrict
    // anyType; the search goes on past elements that start neither.
    for (; !node->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (!child || !child->IsElement())
            continue;
        for (const char16_t* local :
             {u"group", u"all", u"choice", u"sequence", u"attribute", u"attributeGroup", u"anyAttribute"})
            if (IsSchemaElement(child, local))
            {
                flags |= FlagComplexContent;
                ReadRestriction(node, true);
                return;
            }
    }
    derivationMethod = DerivationRestriction;
    flags |= FlagComplexContent;
}

void QoXMLVal_ComplexTypeDefinitionImpl::ReadComplexContent(QoXMLData* element)
{
    auto* factory = static_cast<QoXMLVal_SchemaValidator_1_0*>(validator);
    hasContentChild = true;
    QoXMLVal_SchemaValidator::RegisterIdMetadata(validator, element, {this, nullptr}, {8});
    flags |= FlagComplexContent;
    mixedText = NormalizeWhiteSpace(ReadAttributeValue(element, u"mixed"), WhiteSpaceCollapse);
    bool derivation = false;
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (IsSchemaElement(child, u"annotation"))
            AddChild(factory->CreateComponent(child, GetSchema()));
        else if (IsSchemaElement(child, u"restriction"))
        {
            ReadRestriction(child, false);
            derivation = true;
        }
        else if (IsSchemaElement(child, u"extension"))
        {
            ReadExtension(child);
            derivation = true;
        }
    }
    hasDerivationChild = hasDerivationChild || derivation;
    if (!derivation && redefined.GetPointer())
        Raise(k_Schema_src_redefine, u"5", QoSymbol(), __LINE__, element);
}

void QoXMLVal_ComplexTypeDefinitionImpl::ReadRestriction(QoXMLData* element, bool implicit)
{
    auto* factory = static_cast<QoXMLVal_SchemaValidator_1_0*>(validator);
    QoXMLVal_SchemaValidator::RegisterIdMetadata(validator, element, {this, nullptr}, {8, 0x4000000});
    if (!implicit)
        baseAttribute = element->FindAttribute(u"base");
    derivationMethod = DerivationRestriction;
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (!child || !child->IsElement())
            continue;
        if (IsSchemaElement(child, u"annotation") && implicit)
            continue; // the first walk filed the type's own annotations
        AddChild(factory->CreateComponent(child, GetSchema()));
    }
}

void QoXMLVal_ComplexTypeDefinitionImpl::ReadExtension(QoXMLData* element)
{
    auto* factory = static_cast<QoXMLVal_SchemaValidator_1_0*>(validator);
    QoXMLVal_SchemaValidator::RegisterIdMetadata(validator, element, {this, nullptr},
                                                 {HasComplexContent() ? 8u : 4u, 0x8000000});
    baseAttribute = element->FindAttribute(u"base");
    derivationMethod = DerivationExtension;
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
        if (pos->node && pos->node->IsElement())
            AddChild(factory->CreateComponent(pos->node, GetSchema()));
}

void QoXMLVal_ComplexTypeDefinitionImpl::ReadSimpleContent(QoXMLData* element)
{
    auto* factory = static_cast<QoXMLVal_SchemaValidator_1_0*>(validator);
    hasContentChild = true;
    QoXMLVal_SchemaValidator::RegisterIdMetadata(validator, element, {this, nullptr}, {4});
    flags &= static_cast<uint8_t>(~FlagComplexContent);
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (IsSchemaElement(child, u"annotation"))
            AddChild(factory->CreateComponent(child, GetSchema()));
        else if (IsSchemaElement(child, u"restriction"))
        {
            hasDerivationChild = true;
            ReadSimpleContentRestriction(child);
        }
        else if (IsSchemaElement(child, u"extension"))
        {
            hasDerivationChild = true;
            ReadExtension(child);
        }
    }
}

void QoXMLVal_ComplexTypeDefinitionImpl::ReadSimpleContentRestriction(QoXMLData* element)
{
    auto* factory = static_cast<QoXMLVal_SchemaValidator_1_0*>(validator);
    QoXMLVal_SchemaValidator::RegisterIdMetadata(validator, element, {this, nullptr}, {4, 0x4000000});
    simpleContentType = CreateSimpleTypeDefinition(element, GetSchema(), factory);
    QoXMLVal_SimpleTypeDefinitionImpl* content = AsSimpleType(simpleContentType);
    content->ReadAttributes();
    content->derivedByRestriction = true;
    content->SetParent(HoldSymbol(this));
    baseAttribute = element->FindAttribute(u"base");
    derivationMethod = DerivationRestriction;
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
        if (pos->node && pos->node->IsElement())
            AddChild(factory->CreateComponent(pos->node, GetSchema()));
}

void QoXMLVal_ComplexTypeDefinitionImpl::OnAddChild(const QoSymbol& child)
{
    if (!child.GetPointer())
        return;
    if (child.IsClass(QoXMLVal_AnnotationImpl::GetAnnotationClass()))
        annotations.push_back(child);
    else if (QoXMLVal_AttributeUseImpl* use = AsAttributeUse(child))
    {
        if (use->use == UseProhibited)
            prohibitedUseList.push_back(child);
        else
            localAttributeUses.push_back(child);
    }
    else if (AsAttributeGroup(child))
        localAttributeUses.push_back(child);
    else if (HasClassName(child, u"wildcard"))
        attributeWildcard = localWildcard = child;
    else if (HasClassName(child, u"particle"))
        explicitParticle = child;
    else if (AsSimpleType(child))
        simpleTypeChild = child;
    else if (child.IsKindOf(QoXMLVal_FacetImpl::GetFacetClass()))
    {
        if (auto* content = AsSimpleType(simpleContentType))
            content->AddChild(child);
    }
}

void QoXMLVal_ComplexTypeDefinitionImpl::ResolveBaseType()
{
    auto* schemaValidator = static_cast<QoXMLVal_SchemaValidator_1_0*>(validator);
    if (redefined.GetPointer())
        baseType = redefined;
    else if (IsAnyType())
        return;
    else if (!baseAttribute)
        baseType = schemaValidator->LookUpQName(GetSchema(), nullptr, QoSymbol(u"anyType"),
                                                QoSymbol(XMLSchemaNamespace), SymbolSpaceTypes, true);
    else
    {
        const QoXSQNameParts q = ReadQNameAttribute(this, baseAttribute);
        baseType = schemaValidator->LookUpQName(GetSchema(), baseAttribute, q.localName, q.namespaceName,
                                                SymbolSpaceTypes, true);
        if (baseType.GetPointer() == this)
            Raise(k_Schema_ct_props_correct, u"3", name, __LINE__);
    }
    ResolveComponent(baseType);
}

void QoXMLVal_ComplexTypeDefinitionImpl::ResolveReferences()
{
    if (stateFlags & StateResolved)
        return;
    stateFlags |= StateResolved;
    QoSymbol savedRedefined;
    if (redefined.GetPointer())
    {
        savedRedefined = validator->GetRedefinedComponent();
        validator->SetRedefinedComponent(redefined);
    }
    ResolveBaseType();
    const QoSymbol blockText = node && node->FindAttribute(u"block")
                                   ? ReadAttributeValue(node, u"block")
                                   : (dynamic_cast<QoXMLVal_SchemaImpl*>(schema)
                                          ? static_cast<QoXMLVal_SchemaImpl*>(schema)->blockDefault
                                          : QoSymbol());
    block = ReadTypeSet(blockText);
    if (node && node->FindAttribute(u"final"))
        final = ReadTypeSet(ReadAttributeValue(node, u"final"));
    else if (auto* s = dynamic_cast<QoXMLVal_SchemaImpl*>(schema))
        final = s->finalDefault & (DerivationExtension | DerivationRestriction);
    if (!mixedText.GetPointer())
        mixedText = NormalizeWhiteSpace(ReadAttributeValue(node, u"mixed"), WhiteSpaceCollapse);
    if (SameText(mixedText, u"true") || SameText(mixedText, u"1"))
        flags |= FlagMixed;

    for (const QoSymbol& a : annotations)
        ResolveComponent(a);
    for (const QoSymbol& u : localAttributeUses)
        ResolveComponent(u);
    for (const QoSymbol& u : prohibitedUseList)
        ResolveComponent(u);
    ResolveComponent(localWildcard);
    ResolveComponent(explicitParticle);
    ResolveComponent(simpleTypeChild);
    ComputeContentType();

    // The effective attribute uses as far as declarations go: the own ones, those of the groups
    // referenced, and for an extension the base's.
    QoSymbol uses;
    for (const QoSymbol& member : localAttributeUses)
    {
        if (AsAttributeUse(member))
            uses.SetInsert(member, true);
        else if (QoXMLVal_AttributeGroupDefinitionImpl* g = AsAttributeGroup(member))
            if (g->attributeUses.GetPointer() && g->attributeUses.IsKindOf(QoSymbolSetImpl::GetClassRecord()))
                for (const QoSymbol& u : *static_cast<const QoSymbolSetImpl*>(g->attributeUses.GetPointer()))
                    uses.SetInsert(u, true);
    }
    for (const QoSymbol& u : prohibitedUseList)
        prohibitedUses.SetInsert(u, true);
    if (derivationMethod == DerivationExtension)
        if (QoXMLVal_ComplexTypeDefinitionImpl* base = AsComplexType(baseType);
            base && base != this && base->attributeUses.GetPointer() &&
            base->attributeUses.IsKindOf(QoSymbolSetImpl::GetClassRecord()))
            for (const QoSymbol& u : *static_cast<const QoSymbolSetImpl*>(base->attributeUses.GetPointer()))
                uses.SetInsert(u, true);
    attributeUses = uses;
    if (redefined.GetPointer())
        validator->SetRedefinedComponent(savedRedefined);
}

void QoXMLVal_ComplexTypeDefinitionImpl::ComputeContentType()
{
    QoXMLVal_ComplexTypeDefinitionImpl* base = AsComplexType(baseType);
    if (!HasComplexContent())
    {
        if (auto* content = AsSimpleType(simpleContentType))
        {
            // The restricted simple type is the base's content type, or the simpleType child.
            QoSymbol restricted = simpleTypeChild;
            if (!restricted.GetPointer())
                restricted =
                    base ? (AsSimpleType(base->contentType) ? base->contentType : QoSymbol()) : baseType;
            if (!restricted.GetPointer())
                restricted = QoXMLVal_anySimpleTypeImpl::Get();
            const bool facets = !content->singleFacets.empty() || !content->enumerations.empty() ||
                                !content->patterns.empty();
            if (restricted.GetPointer() == QoXMLVal_anySimpleTypeImpl::Get().GetPointer() && !facets)
            {
                // Content that is anySimpleType stays so when nothing restricts it further.
                contentType = QoXMLVal_anySimpleTypeImpl::Get();
                content->ReleaseReferences(nullptr);
                simpleContentType = QoSymbol();
                return;
            }
            content->baseReference = QoSymbol();
            content->childTypes.insert(content->childTypes.begin(), restricted);
            content->ResolveReferences();
            contentType = simpleContentType;
        }
        else if (AsSimpleType(baseType))
            contentType = baseType;
        else if (base && AsSimpleType(base->contentType))
            contentType = base->contentType;
        return;
    }
    contentType = explicitParticle;
    if (!contentType.GetPointer() && derivationMethod == DerivationExtension && base && base != this)
        contentType = base->contentType;
    if (IsAnyType())
        flags |= FlagMixed;
}

void QoXMLVal_ComplexTypeDefinitionImpl::PropagateMark(bool mark)
{
    if (phaseFlags & PhaseMarked)
        return;
    phaseFlags |= PhaseMarked;
    for (const QoSymbol& a : annotations)
        if (QoXMLVal_SchemaComponentImpl* c = AsComponent(a))
            c->PropagateMark(mark);
    for (const QoSymbol* held :
         {&attributeWildcard, &contentType, &explicitParticle, &simpleTypeChild, &simpleContentType})
        if (QoXMLVal_SchemaComponentImpl* c = AsComponent(*held))
            c->PropagateMark(mark);
    for (const QoSymbol& u : localAttributeUses)
        if (QoXMLVal_SchemaComponentImpl* c = AsComponent(u))
            c->PropagateMark(mark);
}

void QoXMLVal_ComplexTypeDefinitionImpl::CheckRepresentationConstraints()
{
    if (phaseFlags & PhaseChecked)
        return;
    phaseFlags |= PhaseChecked;
    for (const QoSymbol& a : annotations)
        if (QoXMLVal_SchemaComponentImpl* c = AsComponent(a))
            c->CheckRepresentationConstraints();
    for (const auto* list : {&localAttributeUses, &prohibitedUseList})
        for (const QoSymbol& u : *list)
            if (QoXMLVal_SchemaComponentImpl* c = AsComponent(u))
                c->CheckRepresentationConstraints();
    {
        // The content particle is the one place where an "all" group may stand; an inconsistent
        // pair of element declarations is reported at the type.
        const QoSymbol saved = validator ? validator->GetOutermostParticle() : QoSymbol();
        try
        {
            for (const QoSymbol* held : {&contentType, &explicitParticle})
            {
                QoXMLVal_SchemaComponentImpl* c = AsComponent(*held);
                if (!c || (AsSimpleType(*held) && held == &contentType))
                    continue;
                if (validator)
                    validator->SetOutermostParticle(*held);
                c->CheckRepresentationConstraints();
            }
        }
        catch (const QoXMLValidatorException& e)
        {
            if (validator)
                validator->SetOutermostParticle(saved);
            const char16_t* local = e.node ? e.node->GetLocalName() : nullptr;
            if (e.kind == k_Schema_cos_element_consistent && node &&
                !(local && std::u16string_view(local) == u"complexType"))
                RethrowForNode(e, validator, node);
            throw;
        }
        if (validator)
            validator->SetOutermostParticle(saved);
    }
    for (const QoSymbol* held : {&localWildcard, &simpleTypeChild, &simpleContentType})
        if (QoXMLVal_SchemaComponentImpl* c = AsComponent(*held))
            c->CheckRepresentationConstraints();
}

void QoXMLVal_ComplexTypeDefinitionImpl::CompleteDefinition()
{
    if (!(stateFlags & StateResolved) || (phaseFlags & PhaseCompletedBase))
        return;
    phaseFlags |= PhaseCompletedBase;
    if (QoXMLVal_ComplexTypeDefinitionImpl* old = AsComplexType(redefined); old && old != this)
        old->CompleteDefinition();
    if (!HasComplexContent())
        return;
    // "all" groups are validated through their element table, without an automaton.
    if (QoXMLVal_ModelGroupImpl* g = AsModelGroup(QoXMLVal_Particle(explicitParticle).GetTerm());
        g && g->GetCompositor() == CompositorAll)
        g->CompleteDefinition();
}

bool QoXMLVal_ComplexTypeDefinitionImpl::IsValidlyDerivedFrom(const QoSymbol& base, uint32_t blocking) const
{
    const QoXMLVal_ComplexTypeDefinitionImpl* d = this;
    std::unordered_set<const void*> seen;
    for (size_t steps = 0; d && steps < baseChainLimit && seen.insert(d).second; ++steps)
    {
        if (d == base.GetPointer())
            return true;
        if (blocking & d->derivationMethod)
            return false;
        const QoSymbol& next = d->baseType;
        if (!next.GetPointer())
            return false;
        if (next.GetPointer() == base.GetPointer())
            return true;
        if (QoXMLVal_SimpleTypeDefinitionImpl* simple = AsSimpleType(next))
            return TypeIsValidlyDerivedFrom(HoldSymbol(simple), base, blocking);
        d = AsComplexType(next);
    }
    return false;
}
