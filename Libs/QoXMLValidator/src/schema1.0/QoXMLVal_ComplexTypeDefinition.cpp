/*
 * Builds a complex type from its schema element, derives its content and attributes from its base,
 * checks the result and answers queries about it. Reading sorts the children by kind through
 * OnAddChild; ResolveReferences then resolves the base first and computes content, attribute uses
 * and wildcard from it; the check methods compare the outcome with the base; CompleteDefinition
 * makes the content automaton. Extensions with many attributes keep just their own uses and a link
 * to the base, so the whole set has to be asked of the accessors and not of attributeUses. Answers
 * to queries are kept together with the grammar generation, which each resolution advances.
 */
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaNamespace.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SymbolText.h"

#include <string>
#include <unordered_set>

#include "Libs/QoXMLValidator/src/contentmodel/QoDFA.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeGroupDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeUse.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ContentQueries.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaDFA.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "Libs/qocore/QoPointerSet.h"
#include "Libs/qocore/QoSymbolSetImpl.h"
#include "Libs/xmldata/src/QoInfoset_WrapperSymbolImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"

namespace
{
const char16_t* const complexTypeUnit = u"libs\\qoxmlvalidator\\src\\schema1.0\\QoXMLVal_ComplexTypeDefinition";
// Bounds the walks up the base types at 4194304 steps, in addition to the sets of types already
// seen that end circles.
constexpr size_t baseChainLimit = 1u << 22;
// Past this many effective attribute uses an extension shares its base's instead of copying them;
// below it every set is copied as it always was, in the same order.
constexpr size_t sharedUsesFrom = 64;

using qoschema::SameText;

// Accepts null and nodes that are not elements, so the loops over children may pass whatever node
// they stand on.
bool IsSchemaElement(QoXMLData* element, const char16_t* localName)
{
    if (!element || !element->IsElement())
        return false;
    // The local name first: the namespace is looked up through the scopes only for a match.
    const char16_t* local = element->GetLocalName();
    if (!local || !qoschema::SameZeroEndedText(local, localName))
        return false;
    const char16_t* ns = element->GetNamespaceURI();
    return ns && qoschema::SameZeroEndedText(ns, XMLSchemaNamespace);
}

// Compares the name in the class record itself, so a component of a derived class with another
// name does not match.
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

// Lenient counterpart of the reader in ResolveDerivationSets: unknown words are passed over,
// because a schema's default may hold words meant for other components. From "extension
// substitution" the first token sets DerivationExtension, the second sets nothing. Collapsing
// first guarantees single blanks between tokens and none at the ends.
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

// Looks at the local name alone; whether the attribute is in the schema instance namespace is for
// the caller to establish. Null answers false.
bool QoXMLVal_ComplexTypeDefinitionImpl::IsXSIAttributeName(const char16_t* localName)
{
    static const std::unordered_set<std::u16string> names{u"type", u"nil", u"schemaLocation",
                                                          u"noNamespaceSchemaLocation"};
    return localName && names.count(localName) != 0;
}

// An anonymous type shows itself under the name of its element, so messages have something to
// print.
QoSymbol& QoXMLVal_ComplexTypeDefinitionImpl::GetName(QoSymbol& out) const
{
    out = name.GetPointer() ? name : QoSymbol(u"complexType");
    return out;
}

// Both name and namespace must fit: a user's type called anyType in another namespace is an
// ordinary type.
bool QoXMLVal_ComplexTypeDefinitionImpl::IsAnyType() const
{
    return SameText(name, u"anyType") && qoschema::IsSchemaNamespace(GetTargetNamespace());
}

// Fills in what the errors of this type share: the type as the component concerned and, unless the
// caller gives a better place, its own element as the position.
void QoXMLVal_ComplexTypeDefinitionImpl::Raise(int32_t kind, const char16_t* clause, const QoSymbol& value,
                                               int line, QoXMLData* at, const QoSymbol& other) const
{
    RaiseValidationError(kind, complexTypeUnit, line, clause,
                         QoXMLValidatorExceptionValue::Make(value, QoSymbol()), validator, at ? at : node,
                         HoldSymbol(const_cast<QoXMLVal_ComplexTypeDefinitionImpl*>(this)), other);
}

void QoXMLVal_ComplexTypeDefinitionImpl::ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester)
{
    if (!CanReleaseReferences(requester))
        return;
    phaseFlags |= PhaseReleased;
    ReleaseRedefined();
    contentAutomaton.reset();
    // A copy shares its children with the type it was copied from: it only lets go of them.
    const bool sharesChildren = copySource && copySource != this;
    // The handle is swapped out of the member before the component is released, so a release that
    // leads back here meets an empty member. Left alone are globals, which may be in use
    // elsewhere, facets, this type itself, and the children of a copy, which are still the
    // source's.
    auto release = [this, sharesChildren](QoSymbol& held)
    {
        QoSymbol h;
        std::swap(h, held);
        QoXMLVal_SchemaComponentImpl* c = AsComponent(h);
        if (c && c != this && !sharesChildren && !c->IsGlobal() &&
            !h.IsClass(QoXMLVal_FacetImpl::GetFacetClass()))
            c->ReleaseReferences(schema);
    };
    // The base is a type in its own right, so it is let go of and not released.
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
    // These are derived from the lists above and from the base. Resetting the computed flag along
    // with them keeps an extension from sharing a set that is gone.
    attributeUses = QoSymbol();
    inheritedUses = QoSymbol();
    useIndex.reset();
    attributeUsesComputed = false;
    prohibitedUses = QoSymbol();
}

// Just abstract is read here. The block and final sets may come from the schema's defaults and
// wait for ResolveDerivationSets, while mixed may be overridden by complexContent.
void QoXMLVal_ComplexTypeDefinitionImpl::ReadAttributes()
{
    if (ReadBooleanAttribute(node, u"abstract", false))
        flags |= FlagAbstract;
}

void QoXMLVal_ComplexTypeDefinitionImpl::ReadChildren()
{
    auto* factory = AsSchemaValidator10(validator);
    if (!node || !factory)
        return;
    QoXMLVal_SchemaValidator::RegisterIdMetadata(validator, node, {this, nullptr}, {});
    // The position outlives this loop: the walk takes annotations and the two content wrappers and
    // stops at the first other element, where the search for the implicit form goes on.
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
                // With a sequence straight below the complexType, say, the type's own element
                // plays the part of the restriction. No base attribute is recorded, and
                // ResolveBaseType reads that as anyType.
                flags |= FlagComplexContent;
                ReadRestriction(node, true);
                return;
            }
    }
    // Nothing that starts a content was found: the type is an empty complex content restricting
    // anyType.
    derivationMethod = DerivationRestriction;
    flags |= FlagComplexContent;
}

void QoXMLVal_ComplexTypeDefinitionImpl::ReadComplexContent(QoXMLData* element)
{
    auto* factory = static_cast<QoXMLVal_SchemaValidator_1_0*>(validator);
    hasContentChild = true;
    QoXMLVal_SchemaValidator::RegisterIdMetadata(validator, element, {this, nullptr}, {8});
    flags |= FlagComplexContent;
    // Recorded here so that it takes precedence: ResolveReferences reads mixed from the
    // complexType element just when this left no text.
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
    // A redefinition must derive from the type it replaces, which it cannot do without a
    // restriction or extension.
    if (!derivation && redefined.GetPointer())
        Raise(k_Schema_src_redefine, u"5", QoSymbol(), __LINE__, element);
}

void QoXMLVal_ComplexTypeDefinitionImpl::ReadRestriction(QoXMLData* element, bool implicit)
{
    auto* factory = static_cast<QoXMLVal_SchemaValidator_1_0*>(validator);
    QoXMLVal_SchemaValidator::RegisterIdMetadata(validator, element, {this, nullptr}, {8, 0x4000000});
    // In the implicit form the member stays null, the sign for ResolveBaseType to use anyType.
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

// Serves complex and simple content alike. The callers set or clear FlagComplexContent before the
// call, and the metadata registration below depends on that.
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
    // Clears the flag that tells the two kinds of content apart; ComputeContentType and the checks
    // branch on it.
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
    // The restriction element doubles as an anonymous simple type that collects the facets. It has
    // to exist before the children are added, since OnAddChild hands each facet to it. What it
    // restricts is not known yet: RestrictSimpleContent supplies that once the base is resolved.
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
    // Uses and attribute groups go into one list, which keeps their document order for
    // CollectAttributeUsesInto. Prohibited uses are held apart, as they take attributes away
    // instead of adding them. A child of a kind not listed here is dropped.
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
        // Facets belong to the simple type made by ReadSimpleContentRestriction; where there is
        // none, the facet goes nowhere.
        if (auto* content = AsSimpleType(simpleContentType))
            content->AddChild(child);
    }
}

namespace
{
const char16_t* const XBRLInstanceNamespaceText = u"http://www.xbrl.org/2003/instance";

// The namespaces whose attributes a tuple's type must not use.
const char16_t* const XBRLTupleProhibitedNamespaces[] = {
    XBRLInstanceNamespaceText,
    u"http://www.xbrl.org/2003/linkbase",
    u"http://www.xbrl.org/2003/XLink",
    u"http://www.w3.org/1999/xlink",
};

const QoSymbol& XSDNamespaceOf()
{
    static const QoSymbol ns(XMLSchemaNamespace);
    return ns;
}

// The members of a set symbol, in its order; nothing for another value.
std::vector<QoSymbol> SetMembers(const QoSymbol& set)
{
    std::vector<QoSymbol> out;
    if (set.GetPointer() && set.IsKindOf(QoSymbolSetImpl::GetClassRecord()))
        for (const QoSymbol& member : *static_cast<const QoSymbolSetImpl*>(set.GetPointer()))
            out.push_back(member);
    return out;
}

bool IsXSDAnyType(const QoSymbol& type)
{
    const QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(type);
    return c && c->IsAnyType();
}

QoXMLData* NodeOf(const QoSymbol& component)
{
    const QoXMLVal_SchemaComponentImpl* c = AsComponent(component);
    return c ? c->node : nullptr;
}

// A particle's content is a model group of that compositor.
bool HasCompositor(const QoSymbol& particle, uint32_t compositor)
{
    // An empty particle or one whose term is not a model group has no compositor and answers
    // false.
    const QoXMLVal_ModelGroupImpl* g = AsModelGroup(QoXMLVal_Particle(particle).GetTerm());
    return g && g->GetCompositor() == compositor;
}

// The value constraint that counts for an attribute use: its own, else its declaration's.
QoSymbol EffectiveValueConstraint(const QoXMLVal_AttributeUseImpl* use)
{
    if (!use)
        return QoSymbol();
    if (use->valueConstraint.GetPointer())
        return use->valueConstraint;
    const QoXMLVal_AttributeDeclarationImpl* d = use->GetDeclaration();
    return d ? d->valueConstraint : QoSymbol();
}

// Used where the error is about two components, such as a type and its base. Being noreturn, it
// lets callers go on without a return after the failing branch.
[[noreturn]] void RaiseAbout(int32_t kind, const char16_t* clause, const QoSymbol& value,
                             const QoSymbol& detail, QoXMLVal_SchemaValidator* validator, QoXMLData* node,
                             const QoSymbol& context, const QoSymbol& second, int line)
{
    RaiseValidationError(kind, complexTypeUnit, line, clause, QoXMLValidatorExceptionValue::Make(value, detail),
                         validator, node, context, second);
}

// An XBRL record about a declaration: at its schema element, which is also the record's item, so that
// the line leads there.
[[noreturn]] void RaiseXBRL(int32_t kind, const QoSymbol& value, const QoSymbol& detail,
                            QoXMLVal_SchemaValidator* validator, QoXMLData* at, const QoSymbol& declaration,
                            int line)
{
    RaiseValidationError(kind, complexTypeUnit, line, nullptr, QoXMLValidatorExceptionValue::Make(value, detail),
                         validator, QoInfoset_InformationItem::FromElementNode(at), at, declaration);
}
} // namespace

void QoXMLVal_ComplexTypeDefinitionImpl::ResolveBaseType()
{
    auto* schemaValidator = static_cast<QoXMLVal_SchemaValidator_1_0*>(validator);
    // A redefinition takes the replaced type directly: its base attribute bears its own name,
    // which is checked later in CheckRepresentationConstraints. The type anyType itself gets no
    // base and so ends the chains of bases.
    if (redefined.GetPointer())
        baseType = redefined;
    else if (IsAnyType())
        return;
    else if (!baseAttribute)
        baseType = schemaValidator->LookUpQName(GetSchema(), nullptr, QoSymbol(u"anyType"), XSDNamespaceOf(),
                                                SymbolSpaceTypes, true);
    else
    {
        const QoXSQNameParts q = ReadQNameAttribute(this, baseAttribute);
        baseType = schemaValidator->LookUpQName(GetSchema(), baseAttribute, q.localName, q.namespaceName,
                                                SymbolSpaceTypes, true);
        // Catches a type that names itself. Circles through other types are left to
        // CheckComponentConstraints.
        if (baseType.GetPointer() == this)
            Raise(k_Schema_ct_props_correct, u"3", name, __LINE__);
    }
    // The base has to be resolved before the type goes on, because content, attribute uses and
    // wildcard are all computed from the base's finished ones.
    ResolveComponent(baseType);
}

void QoXMLVal_ComplexTypeDefinitionImpl::ResolveBaseChain()
{
    // A long chain of named bases is resolved from its far end, so that no resolution nests deeper
    // than one step whatever the chain's length. The walk reads without raising and stops where
    // resolution would differ from the nested one (a redefinition, a type met again or already
    // begun); its types end in the order the nested resolution would end them.
    auto* schemaValidator = static_cast<QoXMLVal_SchemaValidator_1_0*>(validator);
    // Without a base attribute, or in a redefinition, there is no chain of names to follow.
    if (redefined.GetPointer() || !baseAttribute || !schemaValidator)
        return;
    // For D based on C, C on B and B on A, the chain becomes C, B, A. The loop below resolves A,
    // then B, each finding its base done, and leaves C at index 0 to ResolveBaseType. Recursion
    // thus stays shallow for chains of thousands of types.
    std::vector<QoXMLVal_ComplexTypeDefinitionImpl*> chain;
    QoPointerSet seen{this};
    for (QoXMLVal_ComplexTypeDefinitionImpl* at = this; chain.size() < baseChainLimit;)
    {
        QoSymbol local, ns;
        // A name that cannot be read or found ends the walk in silence; the type it belongs to
        // reports it when its own turn comes.
        if (!QoXMLVal_SchemaValidator_1_0::ResolveQNameValue(AttributeValueText(at->baseAttribute),
                                                             at->baseAttribute, local, ns))
            break;
        QoXMLVal_ComplexTypeDefinitionImpl* next = AsComplexType(schemaValidator->LookUpQName(
            at->GetSchema(), at->baseAttribute, local, ns, SymbolSpaceTypes, false));
        if (!next || (next->stateFlags & StateResolved) || next->redefined.GetPointer() ||
            !seen.insert(next).second)
            break;
        chain.push_back(next);
        // The link is kept before this test: it is the far end of the chain, having no named base
        // to go on to.
        if (next->IsAnyType() || !next->baseAttribute)
            break;
        at = next;
    }
    // The nearest link resolves through the nested path, its base done by then.
    for (size_t i = chain.size(); i-- > 1;)
    {
        try
        {
            chain[i]->ResolveReferences();
        }
        catch (...)
        {
            // Nested, every nearer type would have begun before the failure left it.
            for (size_t j = i; j-- > 0;)
                chain[j]->stateFlags |= StateResolved;
            throw;
        }
    }
}

void QoXMLVal_ComplexTypeDefinitionImpl::ResolveDerivationSets()
{
    // The type's own "block" and "final" must hold only these tokens ("#all" only as the whole
    // value); what the schema's defaults hold beyond them is not this type's fault.
    auto own = [this](const char16_t* attribute) -> uint32_t
    {
        const QoSymbol text = NormalizeWhiteSpace(ReadAttributeValue(node, attribute), WhiteSpaceCollapse);
        const std::u16string_view whole(text.c_str() ? text.c_str() : u"");
        // Strict where ReadTypeSet is lenient. In "extension #all" the whole value is not "#all",
        // so the tokens are read one by one: the first sets a bit, the second is unknown here and
        // raises clause "1.attribute-value".
        if (whole == u"#all")
            return DerivationExtension | DerivationRestriction;
        uint32_t bits = 0;
        std::u16string_view rest = whole;
        while (!rest.empty())
        {
            const size_t space = rest.find(u' ');
            const std::u16string_view token = rest.substr(0, space);
            if (token == u"extension")
                bits |= DerivationExtension;
            else if (token == u"restriction")
                bits |= DerivationRestriction;
            else
            {
                // The value names the attribute item, whose text the message shows.
                QoXMLData* stated = node->FindAttribute(attribute);
                QoSymbol wrapped;
                if (stated)
                    QoInfoset_WrapperSymbolImpl::Create(wrapped, QoInfoset_InformationItem::FromAttributeNode(stated));
                Raise(k_Schema_ct_props_correct, u"1.attribute-value", stated ? wrapped : text, __LINE__, stated);
            }
            rest = space == std::u16string_view::npos ? std::u16string_view() : rest.substr(space + 1);
        }
        return bits;
    };
    auto* owningSchema = QoXMLVal_SchemaImpl::From(schema);
    // The attribute's presence decides, not its content: block="" gives the empty set and so
    // switches the schema's blockDefault off for this type.
    if (node && node->FindAttribute(u"block"))
        block = own(u"block");
    else if (owningSchema && !IsAnyType())
    {
        const QoSymbol text = NormalizeWhiteSpace(owningSchema->blockDefault, WhiteSpaceCollapse);
        block = SameText(text, u"#all") ? DerivationExtension | DerivationRestriction : ReadTypeSet(text);
    }
    else
        block = 0;
    if (node && node->FindAttribute(u"final"))
        final = own(u"final");
    else if (owningSchema)
        final = owningSchema->finalDefault & (DerivationExtension | DerivationRestriction);
    else
        final = 0;
}

void QoXMLVal_ComplexTypeDefinitionImpl::ResolveReferences()
{
    if (stateFlags & StateResolved)
        return;
    // Set before the base is touched, so that a circle of bases returning to this type ends here.
    // The caller on the circle then sees the type as far as it has got.
    stateFlags |= StateResolved;
    // Answers kept from the grammar as it was are no longer sure.
    QoXMLVal_AdvanceGrammarGeneration();
    // Advances the generation a second time when the method is left, by return or by exception, so
    // that answers kept while the type was half resolved are not reused.
    struct AdvanceOnLeave
    {
        ~AdvanceOnLeave() { QoXMLVal_AdvanceGrammarGeneration(); }
    } advanceOnLeave;
    QoSymbol savedRedefined;
    if (redefined.GetPointer())
    {
        // While a redefinition resolves, the validator is told which component is being replaced;
        // the earlier one is saved, as resolutions can nest.
        savedRedefined = validator->GetRedefinedComponent();
        validator->SetRedefinedComponent(redefined);
    }
    // Puts the saved component back on every way out, exceptions included. It refers to
    // savedRedefined, which is declared before it and therefore outlives it.
    struct RestoreRedefined
    {
        QoXMLVal_ComplexTypeDefinitionImpl* type;
        const QoSymbol& saved;
        ~RestoreRedefined()
        {
            if (type->redefined.GetPointer())
                type->validator->SetRedefinedComponent(saved);
        }
    } restore{this, savedRedefined};
    ResolveBaseChain();
    ResolveBaseType();
    ResolveDerivationSets();
    if (!mixedText.GetPointer())
        mixedText = NormalizeWhiteSpace(ReadAttributeValue(node, u"mixed"), WhiteSpaceCollapse);

    // The children are resolved before anything is computed from them. This matters most for the
    // uses: they hash and compare by their declaration, which a ref has just after resolution.
    ResolveComponent(explicitParticle);
    ResolveComponent(simpleTypeChild);
    for (const QoSymbol& u : localAttributeUses)
        ResolveComponent(u);
    for (const QoSymbol& a : annotations)
        ResolveComponent(a);
    for (const QoSymbol& u : prohibitedUseList)
    {
        // Resolve, then insert: in the other order the use would be filed under the hash of an
        // empty name.
        ResolveComponent(u);
        prohibitedUses.SetInsert(u, true);
    }
    // The wildcard step needs the attribute groups resolved above, and the three steps read the
    // matching members of the base, which ResolveBaseType has finished.
    ComputeContentType();
    ComputeAttributeUses();
    ComputeAttributeWildcard();
}

bool QoXMLVal_ComplexTypeDefinitionImpl::HasEffectiveMixedText() const
{
    // The two spellings of true in XML Schema; other text, or none, means not mixed.
    return SameText(mixedText, u"true") || SameText(mixedText, u"1");
}

void QoXMLVal_ComplexTypeDefinitionImpl::ComputeContentType()
{
    QoXMLVal_ComplexTypeDefinitionImpl* base = AsComplexType(baseType);
    // A type that is its own base must not take its half-made members for inherited ones.
    if (base == this)
        base = nullptr;
    if (HasComplexContent())
        ComputeComplexContent(base);
    else
        ComputeSimpleContent(base);
    // The ur-type is mixed whatever its document says.
    if (IsAnyType())
        flags |= FlagMixed;
}

void QoXMLVal_ComplexTypeDefinitionImpl::ComputeComplexContent(QoXMLVal_ComplexTypeDefinitionImpl* base)
{
    // Complex content can be derived from a complex type alone; anyType is exempt because it has
    // no base.
    if (!AsComplexType(baseType) && !IsAnyType())
        Raise(k_Schema_src_ct, u"1", baseType, __LINE__, nullptr, baseType);
    const bool effectiveMixed = HasEffectiveMixedText();
    auto setMixed = [this](bool on)
    { flags = static_cast<uint8_t>(on ? (flags | FlagMixed) : (flags & ~FlagMixed)); };

    // The explicit content: the particle, unless it is an empty group that allows nothing but the
    // empty content (an empty choice that must occur can never be satisfied and stays).
    bool explicitEmpty = !explicitParticle.GetPointer();
    if (QoXMLVal_ModelGroupImpl* g = AsModelGroup(QoXMLVal_Particle(explicitParticle).GetTerm());
        g && g->GetParticles().empty())
        explicitEmpty =
            g->GetCompositor() != CompositorChoice || QoXMLVal_Particle(explicitParticle).GetMinOccurs() == 0;
    // An empty sequence counts as no content, and so does an empty choice with minOccurs 0. An
    // empty choice with minOccurs 1 does not: it stays as content that no element can satisfy.
    if (explicitEmpty)
    {
        setMixed(effectiveMixed);
        if (effectiveMixed)
        {
            // Mixed content without elements still allows text, so it needs a content type to
            // carry that: an empty sequence occurring once. A null contentType means truly empty.
            QoSymbol group = QoXMLVal_ModelGroupImpl::Create(CompositorSequence, validator);
            contentType = QoXMLVal_ParticleImpl::Create(group, 1, 1);
            if (QoXMLVal_SchemaComponentImpl* c = AsComponent(group))
                c->SetParent(HoldSymbol(this));
            if (QoXMLVal_SchemaComponentImpl* c = AsComponent(contentType))
                c->SetParent(HoldSymbol(this));
        }
        else
            contentType = QoSymbol();
    }
    else
        contentType = explicitParticle;

    // A restriction states its whole content itself, so nothing is taken from the base.
    if (derivationMethod != DerivationExtension)
    {
        if (contentType.GetPointer())
            setMixed(effectiveMixed);
        return;
    }
    if (!base)
        return;
    if (!contentType.GetPointer())
    {
        // An extension that adds no elements takes the base's particle itself, not a copy, and its
        // mixedness. When the base is empty too, the mixed flag set above stands.
        contentType = base->contentType;
        if (contentType.GetPointer())
            setMixed(base->IsMixed());
        return;
    }
    if (!base->contentType.GetPointer())
    {
        // The base contributes no elements, so the own particle is already the whole content.
        setMixed(effectiveMixed);
        return;
    }
    if (!AsParticle(base->contentType))
        return; // simple content below complex: cos-ct-extends "1.4" reports it
    setMixed(effectiveMixed);
    // Extended content is a new sequence occurring once, the base's content first: base (a, b)
    // extended by (c) gives ((a, b), (c)). The two particles are shared, not copied, so neither
    // may be altered through this type.
    QoSymbol group = QoXMLVal_ModelGroupImpl::Create(CompositorSequence, validator);
    auto* sequence = AsModelGroup(group);
    for (const QoSymbol* part : {&base->contentType, &contentType})
    {
        // An "all" group cannot be part of a larger model, whether it comes from the base or from
        // the extension.
        if (HasCompositor(*part, CompositorAll))
            RaiseAbout(k_Schema_cos_all_limited, u"1-extension", *part, QoSymbol(), validator,
                       NodeOf(explicitParticle) ? NodeOf(explicitParticle) : node, HoldSymbol(this), baseType,
                       __LINE__);
        if (HasCompositor(*part, CompositorChoice) || HasCompositor(*part, CompositorSequence))
            sequence->AppendParticle(*part);
    }
    contentType = QoXMLVal_ParticleImpl::Create(group, 1, 1);
    if (QoXMLVal_SchemaComponentImpl* c = AsComponent(contentType))
        c->SetParent(HoldSymbol(this));
}

void QoXMLVal_ComplexTypeDefinitionImpl::RestrictSimpleContent(const QoSymbol& restricted)
{
    // Completes the simple type that ReadSimpleContentRestriction began with the type it
    // restricts. Nothing happens without one of the two, and contentType then stays empty.
    QoXMLVal_SimpleTypeDefinitionImpl* content = AsSimpleType(simpleContentType);
    if (!content || !restricted.GetPointer())
        return;
    const bool facets =
        !content->singleFacets.empty() || !content->enumerations.empty() || !content->patterns.empty();
    if (restricted.GetPointer() == QoXMLVal_anySimpleTypeImpl::Get().GetPointer() && !facets)
    {
        // Content that is anySimpleType stays so when nothing restricts it further.
        contentType = QoXMLVal_anySimpleTypeImpl::Get();
        content->ReleaseReferences(nullptr);
        simpleContentType = QoSymbol();
        return;
    }
    // The reference read from the element names the complex base, which is no use to a simple
    // type. It is cleared, and the type to restrict is put at the front of childTypes instead.
    content->baseReference = QoSymbol();
    content->childTypes.insert(content->childTypes.begin(), restricted);
    // Set before resolving, because the error raised below reports it.
    contentType = simpleContentType;
    try
    {
        content->ResolveReferences();
    }
    catch (const QoXMLValidatorException& e)
    {
        // The cause found in the simple type is kept with the validator, and the error that leaves
        // here is the one about the complex type.
        validator->KeepException(e, true);
        RaiseAbout(k_Schema_ct_props_correct, u"1.local_simple_type", contentType, QoSymbol(), validator,
                   node, HoldSymbol(this), contentType, __LINE__);
    }
}

void QoXMLVal_ComplexTypeDefinitionImpl::ComputeSimpleContent(QoXMLVal_ComplexTypeDefinitionImpl* base)
{
    if (!base)
    {
        // Extending a simple type, typically to add attributes, leaves its values as they are: the
        // base itself is the content.
        if (AsSimpleType(baseType) && derivationMethod == DerivationExtension)
            contentType = baseType;
        return; // a restriction of a simple type: ct-props-correct "2"
    }
    const QoSymbol& baseContent = base->contentType;
    const bool baseSimpleOrEmpty = !baseContent.GetPointer() || AsSimpleType(baseContent);
    // A simpleType child narrows the content in place of the base's own. A combination that meets
    // none of these branches gets no contentType and is reported by
    // CheckRepresentationConstraints.
    if (baseSimpleOrEmpty && derivationMethod == DerivationRestriction)
        RestrictSimpleContent(simpleTypeChild.GetPointer() ? simpleTypeChild : baseContent);
    else if (base->IsMixed() && AsParticle(baseContent) &&
             QoXMLVal_ParticleImpl::IsEmptiableByRange(baseContent) &&
             derivationMethod == DerivationRestriction)
    {
        // Mixed content that may be empty of elements can be restricted to simple content, but it
        // offers no simple type to start from, so the child is required.
        if (!simpleTypeChild.GetPointer())
            Raise(k_Schema_ct_props_correct, u"1.simpleType", baseType, __LINE__);
        RestrictSimpleContent(simpleTypeChild);
    }
    else if (baseSimpleOrEmpty && derivationMethod == DerivationExtension)
        contentType = baseContent;
}

void QoXMLVal_ComplexTypeDefinitionImpl::ComputeAttributeUses()
{
    QoSymbol uses;
    const QoSymbol self = HoldSymbol(this);
    inheritedUses = QoSymbol();
    useIndex.reset();
    useDepth = 0;
    attributeUseCount = 0;
    // Everything worked out from an earlier set of uses is void once the set is computed anew,
    // including the per-link marks for marking, checking and ID search.
    attributeUsesComputed = attributeUsesMarked = attributeUsesChecked = idUsesKnown = false;
    idUses[0] = idUses[1] = nullptr;
    auto add = [&](const QoSymbol& u)
    {
        QoXMLVal_AttributeUseImpl* use = AsAttributeUse(u);
        if (!use)
            return;
        // Prohibited uses can also come in through attribute groups; they are filed with the
        // type's own, so that a restriction can drop the base's uses they match.
        if (use->use == UseProhibited)
        {
            prohibitedUses.SetInsert(u, true);
            return;
        }
        // Without a declaration the use has no name to be filed or compared under.
        if (!use->GetDeclaration())
            return;
        QoSymbol existing;
        // The same component met twice, say through a group referenced in two places, is no clash.
        // A different component with an equal declaration is, and breaks clause 4.
        if (!uses.SetTryInsert(u, existing, true) && existing.GetPointer() != u.GetPointer())
        {
            const QoXMLVal_AttributeUseImpl* present = AsAttributeUse(existing);
            RaiseAbout(k_Schema_ct_props_correct, u"4", present ? present->attributeDeclaration : existing,
                       QoSymbol(), validator, NodeOf(existing) ? NodeOf(existing) : node, self, QoSymbol(),
                       __LINE__);
        }
    };
    for (const QoSymbol& member : localAttributeUses)
    {
        if (QoXMLVal_AttributeGroupDefinitionImpl* g = AsAttributeGroup(member))
        {
            // A group adds the uses it resolved to, so references nested in it need no walk here.
            for (const QoSymbol& u : SetMembers(g->attributeUses))
                add(u);
        }
        else
            add(member);
    }
    // Sharing sets in for an extension when base and own uses together exceed sharedUsesFrom: 60
    // inherited and 5 own make 65 and are shared, 60 and 4 make 64 and are copied. Restrictions
    // are copied at any size, since they may drop or replace uses.
    QoXMLVal_ComplexTypeDefinitionImpl* base = AsComplexType(baseType);
    if (base == this)
        base = nullptr;
    // A base still being resolved (on a circle) is copied as far as it has got.
    if (base && derivationMethod == DerivationExtension && base->attributeUsesComputed &&
        base->GetAttributeUseCount() + (uses.GetPointer() ? uses.GetCount() : 0) > sharedUsesFrom)
    {
        // Each own use must be new to the base; one it has through the same group is the base's.
        for (const QoSymbol& u : SetMembers(uses))
        {
            const QoSymbol& present = base->FindAttributeUse(u);
            if (!present.GetPointer())
                continue;
            if (present.GetPointer() != u.GetPointer())
                RaiseAbout(k_Schema_ct_props_correct, u"4", AsAttributeUse(u)->attributeDeclaration,
                           QoSymbol(), validator, NodeOf(u) ? NodeOf(u) : node, self, QoSymbol(), __LINE__);
            // A use the base already has is taken out of the own set. Otherwise it would be listed
            // twice and counted twice in attributeUseCount.
            QoSymbol removed;
            uses.SetRemove(removed, u, true);
        }
        // The depth counts the sharing links below this type. In the index it tells which uses a
        // type may see: those whose depth is not above its own.
        useDepth = base->useDepth + 1;
        // The index can be taken over while the base was the last to add to it. If D1 and D2 both
        // extend B, D1 takes B's index and becomes its owner; D2 then finds another owner and
        // makes its own index from the entries up to B's depth, so D1's uses do not show in D2.
        if (base->useIndex && base->useIndex->owner == base)
            useIndex = base->useIndex;
        else
        {
            useIndex = std::make_shared<SharedUseIndex>();
            if (base->useIndex)
            {
                for (const auto& [u, depth] : base->useIndex->depths)
                    if (depth <= base->useDepth)
                        useIndex->depths.emplace(u, depth);
            }
            else
                for (const QoSymbol& u : base->GetAttributeUses())
                    useIndex->depths.emplace(u, 0);
        }
        useIndex->owner = this;
        for (const QoSymbol& u : SetMembers(uses))
            useIndex->depths.emplace(u, useDepth);
        // This link marks the type as sharing; the accessors test it to decide between the index
        // and the plain set.
        inheritedUses = baseType;
        attributeUseCount = base->GetAttributeUseCount() + (uses.GetPointer() ? uses.GetCount() : 0);
    }
    else if (base)
    {
        for (const QoSymbol& u : base->GetAttributeUses())
        {
            // An extension adds the base's uses with the duplicate test, a restriction inherits
            // those it neither prohibits nor redeclares.
            if (derivationMethod == DerivationExtension)
                add(u);
            else if (!prohibitedUses.GetPointer() || !prohibitedUses.SetFind(u).GetPointer())
                uses.SetInsert(u, true); // a redeclared use stays: the local one wins
        }
    }
    attributeUses = uses;
    attributeUsesComputed = true;
}

size_t QoXMLVal_ComplexTypeDefinitionImpl::GetAttributeUseCount() const
{
    // The stored count is kept up just for sharing types and includes the uses of the base.
    if (inheritedUses.GetPointer())
        return attributeUseCount;
    return attributeUses.GetPointer() ? size_t(attributeUses.GetCount()) : 0;
}

std::vector<QoSymbol> QoXMLVal_ComplexTypeDefinitionImpl::GetAttributeUses() const
{
    std::vector<QoSymbol> out;
    out.reserve(GetAttributeUseCount());
    // Lists the type's own uses first, then those of the bases it shares with, nearest first. A
    // copying type has its whole set in the first step and no link to follow.
    for (const QoXMLVal_ComplexTypeDefinitionImpl* t = this; t;
         t = t->inheritedUses.GetPointer() ? AsComplexType(t->inheritedUses) : nullptr)
        if (t->attributeUses.GetPointer() && t->attributeUses.IsKindOf(QoSymbolSetImpl::GetClassRecord()))
            for (const QoSymbol& u : *static_cast<const QoSymbolSetImpl*>(t->attributeUses.GetPointer()))
                out.push_back(u);
    return out;
}

const QoSymbol& QoXMLVal_ComplexTypeDefinitionImpl::FindAttributeUse(const QoSymbol& probe) const
{
    if (!inheritedUses.GetPointer())
        return attributeUses.GetPointer() ? attributeUses.SetFind(probe) : QoSymbol::GetEmpty();
    // The index may also hold uses added by types derived from this one, hence the comparison of
    // depths: an entry of depth 2 is found by the extension that added it but not by its base at
    // depth 1. The reference returned points into the index or the set and does not outlive it.
    const auto at = useIndex->depths.find(probe);
    return at != useIndex->depths.end() && at->second <= useDepth ? at->first : QoSymbol::GetEmpty();
}

QoSymbol QoXMLVal_ComplexTypeDefinitionImpl::GetAttributeUseSet() const
{
    // A plain set is returned as it is. For a sharing type a new set is filled at each call, at a
    // cost that grows with the number of uses, so FindAttributeUse is the better choice for single
    // questions.
    if (!inheritedUses.GetPointer())
        return attributeUses;
    QoSymbol set;
    for (const QoSymbol& u : GetAttributeUses())
        set.SetInsert(u, true);
    return set;
}

template <class Stop>
std::vector<QoXMLVal_ComplexTypeDefinitionImpl*> QoXMLVal_ComplexTypeDefinitionImpl::SharingLinks(Stop stop)
{
    // Collects this type and the bases it shares uses with, nearest first, up to the first one the
    // caller has already dealt with. The links beyond that one were dealt with along with it, so
    // work done link by link along a chain of extensions is done once for each link.
    std::vector<QoXMLVal_ComplexTypeDefinitionImpl*> links;
    for (QoXMLVal_ComplexTypeDefinitionImpl* t = this; t && !stop(t);
         t = t->inheritedUses.GetPointer() ? AsComplexType(t->inheritedUses) : nullptr)
        links.push_back(t);
    return links;
}

void QoXMLVal_ComplexTypeDefinitionImpl::FindIDUses()
{
    // Two are enough, as a second one already breaks the rule that a type has at most one ID
    // attribute. Links known from an earlier call are not searched again.
    const auto links =
        SharingLinks([](const QoXMLVal_ComplexTypeDefinitionImpl* t) { return t->idUsesKnown; });
    // From the far end: a link's first two are its own, then those of the link it inherits from.
    for (auto it = links.rbegin(); it != links.rend(); ++it)
    {
        QoXMLVal_ComplexTypeDefinitionImpl* t = *it;
        size_t found = 0;
        for (const QoSymbol& u : SetMembers(t->attributeUses))
        {
            const QoXMLVal_AttributeUseImpl* use = AsAttributeUse(u);
            const QoXMLVal_AttributeDeclarationImpl* d = use ? use->GetDeclaration() : nullptr;
            QoXMLVal_SimpleTypeDefinitionImpl* type = d ? d->GetType() : nullptr;
            if (type && type->IsDerivedFrom(QoSymbol(u"ID"), XSDNamespaceOf()))
                t->idUses[found++] = use;
            if (found == 2)
                break;
        }
        // With one ID attribute in the base and one in the extension, the own one fills slot 0 and
        // the base's slot 1, and CheckComponentConstraints sees the pair. The walk from the far
        // end ensures the base's slots are filled by now.
        if (const QoXMLVal_ComplexTypeDefinitionImpl* b =
                t->inheritedUses.GetPointer() ? AsComplexType(t->inheritedUses) : nullptr)
            for (size_t i = 0; i < 2 && found < 2; ++i)
                if (b->idUses[i])
                    t->idUses[found++] = b->idUses[i];
        t->idUsesKnown = true;
    }
}

void QoXMLVal_ComplexTypeDefinitionImpl::ComputeAttributeWildcard()
{
    ResolveComponent(localWildcard);
    std::vector<QoXMLVal_AttributeGroupDefinitionImpl*> groups;
    for (const QoSymbol& member : localAttributeUses)
        if (QoXMLVal_AttributeGroupDefinitionImpl* g = AsAttributeGroup(member))
            groups.push_back(g);
    const QoSymbol self = HoldSymbol(this);
    QoSymbol complete = localWildcard;
    if (!groups.empty())
    {
        // The starting wildcard is the type's own or, without one, that of the first group having
        // one. It supplies processContents for the result; the namespaces are narrowed by each
        // group in turn.
        const QoXMLVal_WildcardImpl* start = AsWildcard(localWildcard);
        for (size_t i = 0; !start && i < groups.size(); ++i)
            start = AsWildcard(groups[i]->attributeWildcard);
        if (start)
        {
            uint32_t kind = start->namespaceKind;
            QoSymbol set = start->namespaces;
            for (QoXMLVal_AttributeGroupDefinitionImpl* g : groups)
            {
                const QoXMLVal_WildcardImpl* w = AsWildcard(g->attributeWildcard);
                if (!w)
                    continue;
                uint32_t outKind = 0;
                QoSymbol outSet;
                // An intersection that no single wildcard can express is an error here, unlike the
                // union further down.
                if (!QoXMLVal_WildcardImpl::Intersect(kind, set, w->namespaceKind, w->namespaces, outKind,
                                                      outSet))
                    RaiseAbout(k_Schema_src_ct, u"4", g->attributeWildcard, QoSymbol(), validator,
                               w->node ? w->node : node, self, QoSymbol(), __LINE__);
                kind = outKind;
                set = outSet;
            }
            // A new component is made so that the written wildcards stay as they are. It carries
            // an annotation just when it started from the type's own wildcard.
            complete = QoXMLVal_WildcardImpl::Create(
                start->processContents, kind, set,
                start == AsWildcard(localWildcard) ? start->annotation : QoSymbol(), validator);
            if (QoXMLVal_SchemaComponentImpl* c = AsComponent(complete))
                c->SetParent(self);
        }
    }
    if (derivationMethod != DerivationExtension)
    {
        // A restriction has no wildcard but the one it states: the base's is not inherited.
        attributeWildcard = complete;
        return;
    }
    const QoXMLVal_ComplexTypeDefinitionImpl* base = AsComplexType(baseType);
    const QoSymbol baseWildcard = base && base != this ? base->attributeWildcard : QoSymbol();
    const QoXMLVal_WildcardImpl* own = AsWildcard(complete);
    const QoXMLVal_WildcardImpl* inherited = AsWildcard(baseWildcard);
    // An extension allows what it or its base allows. With one of the two missing the other is
    // used as it is; with both, the union takes processContents and annotation from the type's
    // own.
    if (!inherited)
        attributeWildcard = complete;
    else if (!own)
        attributeWildcard = baseWildcard;
    else
    {
        // A union that cannot be expressed is not reported: the merged wildcard allows nothing.
        uint32_t kind = 0;
        QoSymbol set;
        if (!QoXMLVal_WildcardImpl::Union(own->namespaceKind, own->namespaces, inherited->namespaceKind,
                                          inherited->namespaces, kind, set))
        {
            kind = 0;
            set = QoSymbol();
        }
        attributeWildcard =
            QoXMLVal_WildcardImpl::Create(own->processContents, kind, set, own->annotation, validator);
        if (QoXMLVal_SchemaComponentImpl* c = AsComponent(attributeWildcard))
            c->SetParent(self);
    }
}

void QoXMLVal_ComplexTypeDefinitionImpl::PropagateMark(bool mark)
{
    if (phaseFlags & PhaseMarked)
        return;
    // Set first, since content often leads back to the type, as in an element whose type contains
    // that element again.
    phaseFlags |= PhaseMarked;
    // What the type holds, gathered into one list of the right size before the marks go down. Of
    // a sharing chain's uses, those of the links not marked through it yet.
    std::vector<QoSymbol> uses;
    for (QoXMLVal_ComplexTypeDefinitionImpl* t :
         SharingLinks([](const QoXMLVal_ComplexTypeDefinitionImpl* t) { return t->attributeUsesMarked; }))
    {
        // The uses of a link are collected once for the whole chain: when several extensions share
        // a base, the first one marked brings the base's uses along and the others find the link
        // done.
        const std::vector<QoSymbol> own = SetMembers(t->attributeUses);
        uses.insert(uses.end(), own.begin(), own.end());
        t->attributeUsesMarked = true;
    }
    std::vector<QoSymbol> held;
    held.reserve(annotations.size() + uses.size() + localAttributeUses.size() + 5);
    held.insert(held.end(), annotations.begin(), annotations.end());
    held.insert(held.end(), uses.begin(), uses.end());
    held.insert(held.end(), localAttributeUses.begin(), localAttributeUses.end());
    // The five single members, for which the list reserved five more places.
    for (const QoSymbol* h :
         {&attributeWildcard, &contentType, &explicitParticle, &simpleTypeChild, &simpleContentType})
        held.push_back(*h);
    for (const QoSymbol& h : held)
        if (QoXMLVal_SchemaComponentImpl* c = AsComponent(h))
            c->PropagateMark(mark);
}

void QoXMLVal_ComplexTypeDefinitionImpl::CheckRepresentationConstraints()
{
    if (phaseFlags & PhaseChecked)
        return;
    // Set before descending, so that recursive content ends here and a type reached by many paths
    // is checked once.
    phaseFlags |= PhaseChecked;
    if (QoXMLVal_SchemaComponentImpl* c = AsComponent(simpleTypeChild))
        c->CheckRepresentationConstraints();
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
                if (!c || (held == &contentType && AsSimpleType(*held) &&
                           !AsSimpleType(*held)->baseType.GetPointer()))
                    continue;
                if (validator)
                    validator->SetOutermostParticle(*held);
                c->CheckRepresentationConstraints();
            }
        }
        catch (const QoXMLValidatorException& e)
        {
            // The saved particle is put back on this way out as well, so that a caller who handles
            // the error does not go on with this type's particle as the outermost.
            if (validator)
                validator->SetOutermostParticle(saved);
            const char16_t* local = e.node ? e.node->GetLocalName() : nullptr;
            // An inconsistency found deeper down is moved to this type's element. An error that
            // already stands at a complexType comes from an inner type and keeps its place.
            if (e.kind == k_Schema_cos_element_consistent && node &&
                !(local && std::u16string_view(local) == u"complexType"))
                RethrowForNode(e, validator, node);
            throw;
        }
        if (validator)
            validator->SetOutermostParticle(saved);
    }
    if (QoXMLVal_SchemaComponentImpl* c = AsComponent(attributeWildcard))
        c->CheckRepresentationConstraints();
    // Without groups or an inherited wildcard the two members hold the same component, which needs
    // no second visit.
    if (QoXMLVal_SchemaComponentImpl* c = AsComponent(localWildcard); c && localWildcard != attributeWildcard)
        c->CheckRepresentationConstraints();
    // A sharing chain's uses link by link, each link's once.
    for (QoXMLVal_ComplexTypeDefinitionImpl* t :
         SharingLinks([](const QoXMLVal_ComplexTypeDefinitionImpl* t) { return t->attributeUsesChecked; }))
    {
        for (const QoSymbol& u : SetMembers(t->attributeUses))
            if (QoXMLVal_SchemaComponentImpl* c = AsComponent(u))
                c->CheckRepresentationConstraints();
        t->attributeUsesChecked = true;
    }
    for (const QoSymbol& u : SetMembers(prohibitedUses))
        if (QoXMLVal_SchemaComponentImpl* c = AsComponent(u))
            c->CheckRepresentationConstraints();
    if (QoXMLVal_SchemaComponentImpl* c = AsComponent(simpleContentType))
        c->CheckRepresentationConstraints();

    QoXMLVal_ComplexTypeDefinitionImpl* base = AsComplexType(baseType);
    // Decides whether the kind of base suits the kind of content. Complex content needs a complex
    // base. Simple content may come from another type with simple content, from a mixed base by
    // restriction with a simpleType child, or from a simple type by extension; the remaining
    // branches raise for what is left.
    if (HasComplexContent())
    {
        if (!base && !IsAnyType())
            Raise(k_Schema_src_ct, u"1", baseType, __LINE__, nullptr, baseType);
    }
    else if (base && !base->HasComplexContent())
    {
        // simple content from simple content: allowed
    }
    else if (derivationMethod == DerivationRestriction && base && base->IsMixed() &&
             AsParticle(base->contentType))
    {
        // Restricting mixed content to plain text means leaving out its elements, which is
        // possible just when the particle allows none of them.
        if (!QoXMLVal_ParticleImpl::IsEmptiableByRange(base->contentType))
            Raise(k_Schema_src_ct, u"2.1.2", baseType, __LINE__, nullptr, baseType);
        if (!simpleTypeChild.GetPointer())
            Raise(k_Schema_src_ct, u"2.2", baseType, __LINE__, nullptr, baseType);
    }
    else if (derivationMethod == DerivationRestriction)
        Raise(k_Schema_src_ct, u"2.1", baseType, __LINE__, nullptr, baseType);
    else if (!AsSimpleType(baseType))
        Raise(k_Schema_src_ct, u"2.1.3", baseType, __LINE__, nullptr, baseType);

    CheckComponentConstraints();

    if (redefined.GetPointer())
    {
        // A redefinition derives from the type it replaces, named by its own name.
        bool selfBase = false;
        if (baseAttribute)
        {
            const QoXSQNameParts q = ReadQNameAttribute(this, baseAttribute);
            QoSymbol ns = q.namespaceName;
            // In a schema copied from another one, a base name without a prefix has no namespace
            // of its own and is taken to mean the copy's target namespace.
            if (!ns.GetPointer() && schema && schema->copySource && schema->copySource != schema)
                ns = schema->GetTargetNamespace();
            selfBase = q.localName == name && ns == GetTargetNamespace();
        }
        if (!selfBase)
            Raise(k_Schema_src_redefine, u"5", name, __LINE__);
    }
}

void QoXMLVal_ComplexTypeDefinitionImpl::CheckComponentConstraints()
{
    QoXMLVal_ComplexTypeDefinitionImpl* base = AsComplexType(baseType);
    // Mixed content is held as a particle, so a mixed type whose content is something else
    // contradicts itself.
    if (IsMixed() && contentType.GetPointer() && !AsParticle(contentType))
        Raise(k_Schema_ct_props_correct, u"1", contentType, __LINE__);
    if (AsSimpleType(baseType) && derivationMethod == DerivationRestriction)
        Raise(k_Schema_ct_props_correct, u"2", baseType, __LINE__);
    // For D based on A, A on B and B on A, the walk from D meets A a second time, stops and leaves
    // the chain unmarked; the walk from A comes back to A itself and raises. For a chain D, C, B,
    // A without a circle the walk from D marks all four, and the later checks of C, B and A skip
    // it.
    if (!baseChainEnds)
    {
        // A circle through this type is its own fault; one elsewhere on the chain is reported by
        // the types on it, so the walk stops at the first type met again. A walk that reaches the
        // end, or a type whose chain is known to end, marks every type it passed: a chain of n
        // types costs n steps in all, not n for each.
        QoPointerSet seen{this};
        std::vector<QoXMLVal_ComplexTypeDefinitionImpl*> passed{this};
        bool ends = true;
        for (QoXMLVal_ComplexTypeDefinitionImpl* at = base; at && !at->baseChainEnds;
             at = AsComplexType(at->baseType))
        {
            if (at == this)
                Raise(k_Schema_ct_props_correct, u"3", name, __LINE__);
            if (!seen.insert(at).second || seen.size() >= baseChainLimit)
            {
                ends = false;
                break;
            }
            passed.push_back(at);
        }
        if (ends)
            for (QoXMLVal_ComplexTypeDefinitionImpl* t : passed)
                t->baseChainEnds = true;
    }
    FindIDUses();
    // The second slot is filled just when the type has more than one attribute of type ID,
    // inherited ones included.
    if (idUses[1])
        Raise(k_Schema_ct_props_correct, u"5", idUses[1]->attributeDeclaration, __LINE__);
    // The built-in types are not judged; a user's type named anyType is.
    if (GetTargetNamespace() == XSDNamespaceOf())
        return;
    if (derivationMethod == DerivationExtension)
    {
        if (base)
            CheckExtension(base);
        else if (QoXMLVal_SimpleTypeDefinitionImpl* simple = AsSimpleType(baseType))
        {
            // Extending a simple type may add attributes but must leave the content the very same
            // component.
            if (contentType.GetPointer() != simple)
                Raise(k_Schema_cos_ct_extends, u"2.1", baseType, __LINE__);
            if (simple->GetFinal() & DerivationExtension)
                Raise(k_Schema_cos_ct_extends, u"2.2", baseType, __LINE__);
        }
    }
    else if (baseType.GetPointer())
        CheckRestricts(baseType);
}

void QoXMLVal_ComplexTypeDefinitionImpl::CheckExtension(QoXMLVal_ComplexTypeDefinitionImpl* base)
{
    const QoSymbol self = HoldSymbol(this);
    // The base's final set forbids this kind of derivation, whatever the extension adds.
    if (base->final & DerivationExtension)
        Raise(k_Schema_cos_ct_extends, u"1.1", baseType, __LINE__);
    // A type that shares its base's uses has every one of them.
    if (inheritedUses.GetPointer() != base)
        for (const QoSymbol& u : base->GetAttributeUses())
            if (!FindAttributeUse(u).GetPointer())
                Raise(k_Schema_cos_ct_extends, u"1.2", u, __LINE__);
    if (const QoXMLVal_WildcardImpl* baseWildcard = AsWildcard(base->attributeWildcard))
    {
        // An extension may widen what the base allows and must not narrow it, so the base's
        // wildcard has to lie within the own one. The error points at the own wildcard's element
        // where it has one and otherwise at the wildcard as written.
        const QoXMLVal_WildcardImpl* own = AsWildcard(attributeWildcard);
        if (!own || !baseWildcard->IsSubsetOf(own))
            Raise(k_Schema_cos_ct_extends, u"1.3", base->attributeWildcard, __LINE__,
                  own && own->node ? own->node
                                   : (AsWildcard(localWildcard) ? NodeOf(localWildcard) : nullptr));
    }
    const QoSymbol& baseContent = base->contentType;
    // Simple content carried over unchanged and content empty on both sides are fine as they are;
    // from here on the type must have a particle.
    if (AsSimpleType(contentType) && contentType == baseContent)
        return;
    if (!contentType.GetPointer() && !baseContent.GetPointer())
        return;
    if (!AsParticle(contentType))
        Raise(k_Schema_cos_ct_extends, u"1.4.3.1", contentType, __LINE__);
    // Extending an empty base may add any particle, so there is nothing to compare it with.
    if (!baseContent.GetPointer())
        return;
    if (base->IsMixed() != IsMixed())
        Raise(k_Schema_cos_ct_extends, u"1.4.3.2.2.1", baseType, __LINE__);
    if (!AsParticle(baseContent))
        Raise(k_Schema_cos_ct_extends, u"1.4", baseType, __LINE__);
    QoXMLData* at = NodeOf(explicitParticle) ? NodeOf(explicitParticle) : node;
    bool extends = false;
    try
    {
        extends = QoXMLVal_ParticleImpl::IsValidExtension(contentType, baseContent);
    }
    catch (const QoXMLValidatorException& e)
    {
        // An error raised during the comparison is kept as a detail and counts as a failed one, so
        // what leaves the method is the error about the extension as a whole.
        validator->KeepException(e, true);
    }
    if (!extends)
        RaiseAbout(k_Schema_cos_ct_extends, u"1.4.3.2.2.2", contentType, baseContent, validator, at, self,
                   baseType, __LINE__);
}

bool QoXMLVal_ComplexTypeDefinitionImpl::CheckRestricts(const QoSymbol& b)
{
    // Returns true or raises; false does not occur. Passing the type itself counts as an empty
    // derivation.
    if (b.GetPointer() == this)
        return true;
    const QoSymbol self = HoldSymbol(this);
    if (derivationMethod != DerivationRestriction)
        RaiseAbout(k_Schema_derivation_ok_restriction, nullptr, b, QoSymbol(), validator, node, self, b,
                   __LINE__);
    // The type may be judged against an ancestor and not just its direct base. It must then be
    // derived from that ancestor by name and namespace.
    if (b.GetPointer() != baseType.GetPointer())
    {
        QoSymbol baseName;
        if (const QoXMLVal_SchemaComponentImpl* c = AsComponent(b))
            baseName = c->GetComponentName();
        const QoXMLVal_SchemaComponentImpl* c = AsComponent(b);
        if (!c || !IsDerivedFrom(baseName, c->GetTargetNamespace()))
            RaiseAbout(k_Schema_derivation_ok_restriction, nullptr, b, QoSymbol(), validator, node, self, b,
                       __LINE__);
    }
    QoXMLVal_ComplexTypeDefinitionImpl* base = AsComplexType(b);
    if (!base)
        RaiseAbout(k_Schema_derivation_ok_restriction, u"1.complex", b, QoSymbol(), validator, node, self, b,
                   __LINE__);
    if (base->final & DerivationRestriction)
        RaiseAbout(k_Schema_derivation_ok_restriction, u"1.final", b, QoSymbol(), validator, node, self, b,
                   __LINE__);
    // Needs the complete sets of both sides, so sharing types have theirs built here. The
    // prohibited uses go along because a required attribute must not vanish through one.
    CheckAttributeUsesRestriction(GetAttributeUseSet(), prohibitedUses, base->GetAttributeUseSet(),
                                  base->attributeWildcard, validator, self, self, b, true);
    if (const QoXMLVal_WildcardImpl* own = AsWildcard(attributeWildcard))
        own->CheckAttributeWildcardRestriction(AsWildcard(base->attributeWildcard), base->IsAnyType(), self,
                                               b, true);
    // Every content restricts anyType, so the comparison of contents is left out.
    if (base->IsAnyType())
        return true;
    const QoSymbol& baseContent = base->contentType;
    // Such a base may be restricted to any simple content, as the elements can all be left out and
    // the text remains.
    const bool baseEmptiableMixed =
        base->IsMixed() && AsParticle(baseContent) && QoXMLVal_ParticleImpl::IsEmptiableByRange(baseContent);
    if (AsSimpleType(contentType))
    {
        // Simple content must be validly derived from the base's simple content, unless the base
        // is mixed and can do without elements.
        const bool derived =
            AsSimpleType(baseContent) && TypeIsValidlyDerivedFrom(contentType, baseContent, 0);
        if (!derived && !baseEmptiableMixed)
            RaiseAbout(k_Schema_derivation_ok_restriction, u"5.2", contentType, baseContent, validator, node,
                       self, b, __LINE__);
    }
    else if (!contentType.GetPointer())
    {
        // An empty type restricts a base that is empty itself or whose particle allows no
        // elements.
        if (baseContent.GetPointer() &&
            !(AsParticle(baseContent) && QoXMLVal_ParticleImpl::IsEmptiableByRange(baseContent)))
            RaiseAbout(k_Schema_derivation_ok_restriction, u"5.3", contentType, baseContent, validator, node,
                       self, b, __LINE__);
    }
    else
    {
        // Text cannot be allowed where the base forbids it; the opposite, leaving mixed out, is a
        // proper restriction.
        if (IsMixed() && !base->IsMixed())
            RaiseAbout(k_Schema_derivation_ok_restriction, u"5.4.1.2", contentType, baseContent, validator,
                       node, self, b, __LINE__);
        if (!AsParticle(baseContent) ||
            !QoXMLVal_ParticleImpl::IsValidRestriction(contentType, baseContent, true))
            RaiseAbout(k_Schema_derivation_ok_restriction, u"5.4", contentType, baseContent, validator, node,
                       self, b, __LINE__);
    }
    return true;
}

bool CheckAttributeUsesRestriction(const QoSymbol& derivedUses, const QoSymbol& derivedProhibited,
                                   const QoSymbol& baseUses, const QoSymbol& baseWildcard,
                                   QoXMLVal_SchemaValidator* validator, const QoSymbol& derived,
                                   const QoSymbol& context, const QoSymbol& base, bool raise)
{
    // With raise unset the function is a mere question and answers false at the first rule broken;
    // with it set the same spot raises.
    auto fail = [&](const char16_t* clause, const QoSymbol& value, const QoSymbol& detail, int line)
    {
        if (raise)
            RaiseAbout(k_Schema_derivation_ok_restriction, clause, value, detail, validator, NodeOf(derived),
                       context, base, line);
        return false;
    };
    for (const QoSymbol& u : SetMembers(derivedUses))
    {
        const QoXMLVal_AttributeUseImpl* use = AsAttributeUse(u);
        const QoXMLVal_AttributeDeclarationImpl* d = use ? use->GetDeclaration() : nullptr;
        if (!d)
            continue;
        const QoSymbol& found = baseUses.GetPointer() ? baseUses.SetFind(u) : QoSymbol::GetEmpty();
        const QoXMLVal_AttributeUseImpl* v = AsAttributeUse(found);
        if (!v)
        {
            // An attribute the base does not have is new to it, so the base's wildcard must allow
            // its namespace.
            if (!QoXMLVal_Wildcard(baseWildcard).AllowsNamespace(d->GetTargetNamespace()))
                return fail(u"2.2", u, baseWildcard, __LINE__);
            continue;
        }
        // The same component on both sides was inherited unchanged and needs no comparison.
        if (v == use)
            continue;
        // Judges a redeclared use against the base's: required stays required, the type is validly
        // derived, and a fixed value stays fixed to the same value. Values are compared in the
        // base's type.
        if (v->IsRequired() && !use->IsRequired())
            return fail(u"2.1.1", u, found, __LINE__);
        const QoXMLVal_AttributeDeclarationImpl* vd = v->GetDeclaration();
        if (vd && !TypeIsValidlyDerivedFrom(d->typeDefinition, vd->typeDefinition, 0))
            return fail(u"2.1.2", u, found, __LINE__);
        const QoSymbol baseConstraint = EffectiveValueConstraint(v);
        if (baseConstraint.GetPointer() && IsFixedConstraint(baseConstraint))
        {
            const QoSymbol own = EffectiveValueConstraint(use);
            if (!IsFixedConstraint(own) ||
                !SameValueOfType(vd ? vd->GetType() : nullptr, ValueConstraintValue(own),
                                 ValueConstraintValue(baseConstraint)))
                return fail(u"2.1.3", u, found, __LINE__);
        }
    }
    for (const QoSymbol& vs : SetMembers(baseUses))
    {
        const QoXMLVal_AttributeUseImpl* v = AsAttributeUse(vs);
        if (!v || !v->IsRequired())
            continue;
        // The other direction: what the base requires must still be required. If the type sets a
        // required attribute to prohibited, it is missing from the derived uses, is found among
        // the prohibited ones, is not required there and fails clause 3. Without any match the
        // error names the derived type instead.
        QoSymbol found = derivedUses.GetPointer() ? derivedUses.SetFind(vs) : QoSymbol();
        if (!found.GetPointer() && derivedProhibited.GetPointer())
            found = derivedProhibited.SetFind(vs);
        const QoXMLVal_AttributeUseImpl* u = AsAttributeUse(found);
        if (!u || !u->IsRequired())
            return fail(u"3", found.GetPointer() ? found : derived, vs, __LINE__);
    }
    return true;
}

bool QoXMLVal_ComplexTypeDefinitionImpl::IsDerivedFrom(const QoSymbol& localName, const QoSymbol& ns) const
{
    // All types derive from anyType, so the chain is not walked for it.
    if (SameText(localName, u"anyType") && ns == XSDNamespaceOf())
        return true;
    QoSymbol at = HoldSymbol(const_cast<QoXMLVal_ComplexTypeDefinitionImpl*>(this));
    QoPointerSet seen;
    while (at.GetPointer() && seen.insert(at.GetPointer()).second && seen.size() < baseChainLimit)
    {
        // Follows the bases by name, starting with the type itself, so a type counts as derived
        // from itself. Where the chain reaches a simple type, that type answers for the rest; a
        // circle ends at the first type met again, with false.
        if (QoXMLVal_SimpleTypeDefinitionImpl* s = AsSimpleType(at))
            return s->IsDerivedFrom(localName, ns);
        const QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(at);
        if (!c)
            return false;
        if (c->name == localName && c->GetTargetNamespace() == ns)
            return true;
        at = c->baseType;
    }
    return false;
}

bool QoXMLVal_ComplexTypeDefinitionImpl::IsValidlyDerivedFrom(const QoSymbol& b, uint32_t blocking,
                                                              bool raise) const
{
    if (b.GetPointer() == this)
        return true;
    const QoSymbol self = HoldSymbol(const_cast<QoXMLVal_ComplexTypeDefinitionImpl*>(this));
    auto fail = [&](const char16_t* clause, int line)
    {
        if (raise)
            RaiseAbout(k_Schema_cos_ct_derived_ok, clause, b, QoSymbol(), validator, node, self, b, line);
        return false;
    };
    // Tests the type's own step. The steps of its ancestors are tested in the walk below.
    if (derivationMethod & blocking)
        return fail(u"1", __LINE__);
    if (baseType.GetPointer() == b.GetPointer())
        return true;
    // The chain ends at anyType, and b is neither the type nor its base, so it can no longer turn
    // up.
    if (IsXSDAnyType(baseType))
        return fail(u"2.3.1", __LINE__);
    // The rest of the chain, without raising: a walk, so that long chains cost no recursion.
    QoPointerSet seen{this};
    // Each further step must be free of the blocked methods too. If D extends C and C restricts A,
    // then asking for A with restriction blocked passes D's own step but stops at C, and the
    // answer is clause 2. With extension blocked it fails at once with clause 1.
    for (QoSymbol at = baseType; at.GetPointer() && seen.size() < baseChainLimit;)
    {
        if (at.GetPointer() == b.GetPointer())
            return true;
        if (!AsComplexType(at))
            return TypeIsValidlyDerivedFrom(at, b, blocking) ? true : fail(u"2", __LINE__);
        const QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(at);
        if (!seen.insert(c).second || (c->derivationMethod & blocking))
            break;
        if (c->baseType.GetPointer() == b.GetPointer())
            return true;
        if (IsXSDAnyType(c->baseType))
            break;
        at = c->baseType;
    }
    return fail(u"2", __LINE__);
}

bool QoXMLVal_ComplexTypeDefinitionImpl::CheckXBRLItemType(const QoSymbol& declaration, bool raise)
{
    // A plain question is answered from the two flags after the first time. With raise set the
    // work is done again, because the error needs the declaration at hand.
    if (!raise && (flags & FlagXBRLItemTypeChecked))
        return (flags & FlagXBRLItemTypeValid) != 0;
    // Marked as checked and not valid from the start, so that leaving early, by return or by
    // exception, keeps the right answer.
    flags = static_cast<uint8_t>((flags | FlagXBRLItemTypeChecked) & ~FlagXBRLItemTypeValid);
    // An item needs simple or empty content. The exception is a restriction of the fraction item
    // type, which has elements for numerator and denominator.
    const bool valid = !contentType.GetPointer() || AsSimpleType(contentType) ||
                       (derivationMethod == DerivationRestriction &&
                        IsDerivedFrom(QoSymbol(u"fractionItemType"), QoSymbol(XBRLInstanceNamespaceText)));
    if (!valid)
    {
        if (!raise)
            return false;
        RaiseXBRL(k_XBRL_Item_complex_content, HoldSymbol(this), QoSymbol(), validator,
                  NodeOf(declaration) ? NodeOf(declaration) : node, declaration, __LINE__);
    }
    flags |= FlagXBRLItemTypeValid;
    return true;
}

bool QoXMLVal_ComplexTypeDefinitionImpl::CheckXBRLTupleType(const QoSymbol& declaration, bool raise)
{
    // Keeps its answer in the same way as CheckXBRLItemType, in a pair of flags of its own.
    if (!raise && (flags & FlagXBRLTupleTypeChecked))
        return (flags & FlagXBRLTupleTypeValid) != 0;
    flags = static_cast<uint8_t>((flags | FlagXBRLTupleTypeChecked) & ~FlagXBRLTupleTypeValid);
    QoXMLData* at = NodeOf(declaration) ? NodeOf(declaration) : node;
    for (const QoSymbol& u : GetAttributeUses())
    {
        const QoXMLVal_AttributeUseImpl* use = AsAttributeUse(u);
        if (!use)
            continue;
        // The namespace is that of the use's declaration, so attributes brought in by ref are
        // recognized as well as local ones.
        const QoSymbol& ns = use->GetTargetNamespace();
        for (const char16_t* prohibited : XBRLTupleProhibitedNamespaces)
            if (SameText(ns, prohibited))
            {
                if (!raise)
                    return false;
                RaiseXBRL(k_XBRL_Tuple_prohibited_attribute_reference, u, ns, validator, at, declaration,
                          __LINE__);
            }
    }
    const bool isMixed = (flags & FlagMixed) != 0;
    // A tuple holds other facts and no text. Mixedness is asked first because a mixed type is
    // reported under its own kind.
    if (isMixed || AsSimpleType(contentType))
    {
        if (!raise)
            return false;
        RaiseXBRL(isMixed ? k_XBRL_Tuple_mixed_content : k_XBRL_Tuple_simple_content, HoldSymbol(this),
                  contentType, validator, at, declaration, __LINE__);
    }
    for (const QoSymbol& p : CollectElementParticles(*this, true, false, false))
    {
        const QoSymbol& term = QoXMLVal_Particle(p).GetTerm();
        const QoXMLVal_ElementDeclarationImpl* element = AsElementDeclaration(term);
        // Each element in a tuple must belong to the substitution group of an item or a tuple;
        // terms that are no element declarations are passed over.
        if (!element || element->HasItemHead() || element->HasTupleHead())
            continue;
        if (!raise)
            return false;
        // The line names the particle's element: a particle shows no name of its own.
        RaiseXBRL(k_XBRL_Tuple_no_item_or_tuple, term, QoSymbol(), validator, at, declaration, __LINE__);
    }
    flags |= FlagXBRLTupleTypeValid;
    return true;
}

void QoXMLVal_ComplexTypeDefinitionImpl::CompleteDefinition()
{
    // CompleteOwnContent answers true just once for a type, on its first completion, so the local
    // types below are walked once as well.
    if (CompleteOwnContent())
        CompleteLocalTypes(explicitParticle);
}

void CompleteLocalTypes(const QoSymbol& particle)
{
    // The anonymous types of the local element declarations below the particle, however deeply
    // they nest, each on this one stack: referenced groups and declarations are globals that their
    // own schema completes.
    std::vector<const QoXMLVal_ParticleImpl*> stack;
    if (const QoXMLVal_ParticleImpl* p = AsParticle(particle))
        stack.push_back(p);
    while (!stack.empty())
    {
        const QoXMLVal_ParticleImpl* p = stack.back();
        stack.pop_back();
        if (p->IsReference())
            continue;
        if (const QoXMLVal_ModelGroupImpl* g = AsModelGroup(p->term))
        {
            for (const QoSymbol& member : g->GetParticles())
                if (const QoXMLVal_ParticleImpl* inner = AsParticle(member))
                    stack.push_back(inner);
        }
        else if (const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(p->term))
        {
            QoXMLVal_ComplexTypeDefinitionImpl* local = AsComplexType(d->localType);
            // A type that was already completed answers false and is not entered again, which also
            // ends recursion among local types.
            if (local && local->CompleteOwnContent())
                if (const QoXMLVal_ParticleImpl* inner = AsParticle(local->explicitParticle))
                    stack.push_back(inner);
        }
    }
}

namespace
{
// Whether a schema document is one of the built-in documents the pool lists. The types of one
// document ask in a row, so the last answer is kept with what it depends on: the pool, how many
// documents it lists (it only ever adds) and the location's text.
bool IsBuiltInDocument(const QoSymbol& location)
{
    const QoXMLVal_EntityPool* pool = QoXMLVal_EntityPool::Instance();
    const char16_t* text = location.c_str();
    if (!pool || !text)
        return false;
    // Kept for each thread, so the answer needs no lock. The text is compared last, when pool and
    // document count already agree.
    thread_local struct
    {
        const QoXMLVal_EntityPool* pool = nullptr;
        size_t documents = 0;
        std::u16string location;
        bool builtin = false;
    } last;
    const size_t documents = pool->GetDocuments().size();
    if (last.pool != pool || last.documents != documents || last.location != text)
    {
        last.pool = pool;
        last.documents = documents;
        last.location = text;
        last.builtin = !pool->FindByLocation(text).location.IsEmpty();
    }
    return last.builtin;
}
} // namespace

bool QoXMLVal_ComplexTypeDefinitionImpl::CompleteOwnContent()
{
    // An unresolved type is left unmarked and can be completed later; one already completed is not
    // done again.
    if (!(stateFlags & StateResolved) || (phaseFlags & PhaseCompletedBase))
        return false;
    phaseFlags |= PhaseCompletedBase;
    // The replaced type is the base of this one and is completed first, as its automaton may be
    // needed for the check against the successor below.
    if (QoXMLVal_ComplexTypeDefinitionImpl* old = AsComplexType(redefined); old && old != this)
        old->CompleteDefinition();
    // Nothing to build, yet the answer is true: the type did complete now, and the caller may go
    // on to its local types.
    if (contentAutomaton || !HasComplexContent() || !explicitParticle.GetPointer())
        return true;
    // "all" groups are validated through their element table, without an automaton.
    if (QoXMLVal_ModelGroupImpl* g = AsModelGroup(QoXMLVal_Particle(explicitParticle).GetTerm());
        g && g->GetCompositor() == CompositorAll)
    {
        g->CompleteDefinition();
        return true;
    }
    try
    {
        auto* automaton = new QoXMLVal_SchemaDFA(validator, explicitParticle);
        // Ownership passes to the type before Build runs, so an automaton whose construction
        // raises is still freed with it.
        contentAutomaton.reset(automaton);
        QoDFANode* root = automaton->Build();
        if (!automaton->NeedsCounters())
        {
            // A full table only for the built-in schema documents; every other type's automaton
            // steps by positions with counters.
            if (!IsBuiltInDocument(GetDocumentURI()))
                automaton->SetNeedsCounters(true);
        }
        // With counters the automaton steps by positions and does without the nodes below its
        // root, which are dropped.
        if (root && automaton->NeedsCounters())
            root->DeleteChildren();
        if (derivationMethod != DerivationExtension)
            return true;
        // Unique particle attribution across the boundary: the nearest base up the extension chain
        // with an automaton of its own checks this type's as its successor.
        QoPointerSet seen{this};
        // If C extends B and B extends A, and B adds no particle, B has no automaton; the walk
        // goes on to A, whose automaton checks C's. It stops at the first base that has one, since
        // that base was checked against its own predecessors when it was completed.
        for (const QoXMLVal_ComplexTypeDefinitionImpl* last = this;
             last->derivationMethod == DerivationExtension;)
        {
            QoXMLVal_ComplexTypeDefinitionImpl* base = AsComplexType(last->baseType);
            if (!base || !seen.insert(base).second || seen.size() > baseChainLimit)
                break;
            // The content of anyType ends in a wildcard that accepts any element, so elements
            // added after it can never be told apart from it.
            if (base->IsAnyType() && root)
                Raise(k_Schema_cos_nonambig, u"anyType_extension", explicitParticle, __LINE__,
                      NodeOf(explicitParticle));
            base->CompleteDefinition();
            if (base->contentAutomaton)
            {
                // Every complex type's automaton is made here, so the base's is a schema one.
                static_cast<QoXMLVal_SchemaDFA*>(base->contentAutomaton.get())->CheckSuccessor(automaton);
                break;
            }
            last = base;
        }
    }
    catch (const QoXMLValidatorException& e)
    {
        // Only ambiguity errors without a clause are reworked here. Others leave unchanged, among
        // them the one raised above for anyType, which has a clause.
        if (e.kind != k_Schema_cos_nonambig || (e.clause && *e.clause))
            throw;
        // The caught exception is const, so a copy is changed and thrown: it names this type as
        // the component.
        QoXMLValidatorException copy = e;
        copy.component = HoldSymbol(this);
        // The report names the two competing terms; a particle has no name to show.
        auto nameTerms = [](QoXMLValidatorException& record)
        {
            for (QoSymbol* part : {&record.value, &record.detail})
                if (AsParticle(*part) && AsElementDeclaration(QoXMLVal_Particle(*part).GetTerm()))
                    *part = QoXMLVal_Particle(*part).GetTerm();
        };
        nameTerms(copy);
        for (QoXMLValidatorException& nested : copy.nested)
            if (nested.kind == k_Schema_cos_nonambig)
                nameTerms(nested);
        throw copy;
    }
    return true;
}

// ---- content queries ----

namespace
{
bool DeclarationHasName(const QoXMLVal_ElementDeclarationImpl* d, const QoSymbol& localName,
                        const QoSymbol& ns)
{
    return d && d->name == localName && d->GetTargetNamespace() == ns;
}

// The particles from top down to the first (depth first, in order) whose term is a declaration of
// that name or a wildcard allowing the namespace; empty when there is none.
std::vector<const QoXMLVal_ParticleImpl*> FindMatchingPath(const QoSymbol& top, const QoSymbol& localName,
                                                           const QoSymbol& ns)
{
    struct Frame
    {
        const QoXMLVal_ParticleImpl* particle;
        size_t next;
    };
    std::vector<Frame> path;
    // Holds the groups on the current path and not all groups met, so a group used in two places
    // is searched in both.
    QoPointerSet onPath;
    if (const QoXMLVal_ParticleImpl* p = AsParticle(top))
        path.push_back({p, 0});
    while (!path.empty())
    {
        Frame& frame = path.back();
        const QoSymbol& term = frame.particle->term;
        // The counter is still 0 when a particle is looked at for the first time; coming back from
        // a child it is higher, and the term is not tested again.
        if (frame.next == 0)
        {
            const bool matches = DeclarationHasName(AsElementDeclaration(term), localName, ns) ||
                                 (AsWildcard(term) && AsWildcard(term)->AllowsNamespace(ns));
            if (matches)
            {
                std::vector<const QoXMLVal_ParticleImpl*> out;
                for (const Frame& f : path)
                    out.push_back(f.particle);
                return out;
            }
        }
        const QoXMLVal_ModelGroupImpl* g = AsModelGroup(term);
        // A group that contains itself is walked once along a path.
        if (!g || frame.next >= g->GetParticles().size() || (frame.next == 0 && !onPath.insert(g).second))
        {
            // A frame takes its group off the path just if it put it there. One turned away at
            // counter 0 because the group was already on the path must leave the outer frame's
            // entry alone.
            if (g && frame.next > 0)
                onPath.erase(g);
            path.pop_back();
            continue;
        }
        // The counter is advanced before the push, which may move the frames in memory and leave
        // the reference to this one dangling.
        const QoXMLVal_ParticleImpl* child = AsParticle(g->GetParticles()[frame.next++]);
        if (child)
            path.push_back({child, 0});
    }
    return {};
}
} // namespace

bool QoXMLVal_ComplexTypeDefinitionImpl::IsRepeatableChild(const QoSymbol& localName,
                                                           const QoSymbol& ns) const
{
    if (!AsParticle(contentType) || HasCompositor(contentType, CompositorAll))
        return false;
    const std::vector<const QoXMLVal_ParticleImpl*> path = FindMatchingPath(contentType, localName, ns);
    // Goes from the element outwards and asks whether it can be repeated on its own. In (a)* the
    // group has one member and repeats, so a qualifies; in (a, b)* the group of two ends the walk
    // with false, as repeating it would bring b along. An element with maxOccurs 5 and minOccurs 1
    // qualifies at the first step, one with both at 3 does not.
    for (auto it = path.rbegin(); it != path.rend(); ++it)
    {
        const QoXMLVal_ModelGroupImpl* g = AsModelGroup((*it)->term);
        if (g && g->GetParticles().size() >= 2)
            return false;
        if ((*it)->maxOccurs > 1 && (*it)->maxOccurs > (*it)->minOccurs)
            return true;
    }
    return false;
}

bool QoXMLVal_ComplexTypeDefinitionImpl::FindElementDeclaration(const QoSymbol& localName, const QoSymbol& ns,
                                                                QoSymbol& declaration) const
{
    declaration = QoSymbol();
    if (!AsParticle(contentType))
        return false;
    const DeclarationAnswer& answer = KeptDeclarationAnswer(localName, ns);
    // Found with an empty declaration means that just a wildcard admits the name; callers have to
    // look at both results.
    if (answer.declaration)
        declaration = HoldSymbol(answer.declaration);
    return answer.found;
}

bool QoXMLVal_ComplexTypeDefinitionImpl::HasSeveralParticlesFor(const QoSymbol& localName,
                                                                const QoSymbol& ns) const
{
    // True when the name alone does not settle which particle an element belongs to: two different
    // declarations, or a declaration beside a wildcard.
    return AsParticle(contentType) && KeptDeclarationAnswer(localName, ns).several;
}

const QoXMLVal_ComplexTypeDefinitionImpl::DeclarationAnswer&
QoXMLVal_ComplexTypeDefinitionImpl::KeptDeclarationAnswer(const QoSymbol& localName, const QoSymbol& ns) const
{
    const uint64_t generation = QoXMLVal_GrammarGeneration();
    QueryAnswers& kept = Answers();
    auto& declarationAnswers = kept.declarationAnswers;
    // Answers hold for one grammar generation and one content particle. When either differs, the
    // answers and the index they came from are dropped together.
    if (kept.declarationAnswersGeneration != generation || kept.declarationAnswersContent != contentType.GetPointer())
    {
        declarationAnswers.clear();
        kept.declarationIndex = DeclarationIndex();
        kept.declarationAnswersGeneration = generation;
        kept.declarationAnswersContent = contentType.GetPointer();
    }
    const auto view = [](const QoSymbol& s)
    { return s.GetPointer() && s.c_str() ? std::u16string_view(s.c_str()) : std::u16string_view(); };
    // The key consists of views into the caller's symbols, good for the lookup alone; when the
    // answer is stored, the text is copied. The reference returned is to the kept entry, which a
    // later call may clear.
    const std::pair<std::u16string_view, std::u16string_view> key{view(ns), view(localName)};
    if (const auto at = declarationAnswers.find(key); at != declarationAnswers.end())
        return at->second;
    QoSymbol declaration;
    bool several = false;
    const bool found = SearchElementDeclaration(localName, ns, declaration, several);
    return declarationAnswers
        .emplace(std::pair<std::u16string, std::u16string>(key.first, key.second),
                 DeclarationAnswer{declaration.GetPointer(), found, several})
        .first->second;
}

void QoXMLVal_ComplexTypeDefinitionImpl::AppendNameKey(std::u16string& key, const QoSymbol& name)
{
    const char16_t* text = name.GetPointer() ? name.c_str() : nullptr;
    // Tells an absent name from an empty one: null gives "0", empty text gives "1", and the name a
    // gives "1a".
    if (text == nullptr)
    {
        key.push_back(u'0');
        return;
    }
    key.push_back(u'1');
    key.append(text);
}

void QoXMLVal_ComplexTypeDefinitionImpl::BuildDeclarationIndex() const
{
    DeclarationIndex& index = Answers().declarationIndex;
    index = DeclarationIndex();
    // Set even when there is no particle, so that a type without element content is not indexed
    // again at each question.
    index.built = true;
    if (!AsParticle(contentType))
        return;
    const auto keyOf = [](const QoXMLVal_ElementDeclarationImpl* d)
    {
        // Namespace, a zero character, then local name. No XML name contains the zero, so two
        // different pairs cannot run together into one key. SearchElementDeclaration must build
        // its keys the same way.
        std::u16string key;
        AppendNameKey(key, d->GetTargetNamespace());
        key.push_back(u'\0');
        AppendNameKey(key, d->name);
        return key;
    };
    // The first declaration of a name is its answer; a second, different one makes the name's
    // particle a matter of place.
    const auto met = [&](std::u16string&& key, const QoSymbol& d)
    {
        // The first meeting stores the answer, later ones can just raise the several flag. The
        // same declaration met again, as in (a, b, a), changes nothing.
        auto [at, added] =
            index.byName.try_emplace(std::move(key), DeclarationAnswer{d.GetPointer(), true, false});
        if (!added && at->second.declaration != d.GetPointer())
            at->second.several = true;
    };
    // A walk with its own stack over the whole content, in document order. A group met again off
    // the path meets the same declarations in the same order, which changes no answer: each group
    // is walked once.
    std::vector<std::pair<const QoXMLVal_ModelGroupImpl*, size_t>> stack;
    QoPointerSet walked;
    QoPointerSet wildcards;
    std::unordered_set<std::u16string> particleNames;
    const auto visit = [&](const QoXMLVal_ParticleImpl* p)
    {
        if (!p)
            return;
        if (QoXMLVal_ModelGroupImpl* g = AsModelGroup(p->term))
        {
            // Entering the group in the set before pushing it ends recursion as well as repeats.
            if (walked.insert(g).second)
                stack.push_back({g, 0});
            return;
        }
        if (const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(p->term))
        {
            // The particle takes its declaration's name (an abstract one is never the answer), and
            // each other name of its substitution group for the first member that has it.
            std::u16string own = keyOf(d);
            // An element that may be replaced through its substitution group also answers to the
            // members' names. For head h with members m1 and m2 the index gets h, unless it is
            // abstract, and both members, each with its own declaration.
            const QoSymbol group = d->GetSubstitutionGroup(false);
            const std::vector<QoSymbol> members = SetMembers(group);
            particleNames.clear();
            if (!d->IsAbstract())
            {
                // The own name is put in the set of this particle's names just when there are
                // members to compare with it, because a member of the same name must not make the
                // name ambiguous.
                if (!members.empty())
                    particleNames.insert(own);
                met(std::move(own), p->term);
            }
            for (const QoSymbol& member : members)
                if (const QoXMLVal_ElementDeclarationImpl* m = AsElementDeclaration(member))
                    if (std::u16string key = keyOf(m); particleNames.insert(key).second)
                        met(std::move(key), member);
            return;
        }
        if (const QoXMLVal_WildcardImpl* w = AsWildcard(p->term); w && wildcards.insert(w).second)
            index.wildcards.push_back(w);
    };
    visit(AsParticle(contentType));
    while (!stack.empty())
    {
        auto& [group, next] = stack.back();
        if (next >= group->GetParticles().size())
        {
            stack.pop_back();
            continue;
        }
        // The argument is worked out and the counter advanced before visit runs. That order
        // matters, because visit may push a group and move the pair the references point to.
        visit(AsParticle(group->GetParticles()[next++]));
    }
}

bool QoXMLVal_ComplexTypeDefinitionImpl::SearchElementDeclaration(const QoSymbol& localName,
                                                                  const QoSymbol& ns, QoSymbol& declaration,
                                                                  bool& several) const
{
    declaration = QoSymbol();
    several = false;
    if (!AsParticle(contentType))
        return false;
    DeclarationIndex& declarationIndex = Answers().declarationIndex;
    // Built at the first question and reused until KeptDeclarationAnswer finds the grammar or the
    // content changed.
    if (!declarationIndex.built)
        BuildDeclarationIndex();
    std::u16string key;
    AppendNameKey(key, ns);
    bool wildcardMatched = false;
    if (!declarationIndex.wildcards.empty())
    {
        // The part of the key made so far is the namespace alone, which is all a wildcard looks
        // at. Its answer is kept for that namespace, so further names from it need no pass over
        // the wildcards.
        auto [at, added] = declarationIndex.admits.try_emplace(key, false);
        if (added)
            for (const QoXMLVal_WildcardImpl* w : declarationIndex.wildcards)
                if (w->AllowsNamespace(ns))
                {
                    at->second = true;
                    break;
                }
        wildcardMatched = at->second;
    }
    // The same string is now completed with the local name into the key that BuildDeclarationIndex
    // uses.
    key.push_back(u'\0');
    AppendNameKey(key, localName);
    if (const auto at = declarationIndex.byName.find(key); at != declarationIndex.byName.end())
    {
        declaration = HoldSymbol(at->second.declaration);
        several = at->second.several;
    }
    // A wildcard beside a declaration of the name makes its particle a matter of place as well.
    if (declaration.GetPointer() && wildcardMatched)
        several = true;
    // A wildcard match counts as found while the declaration stays empty.
    return declaration.GetPointer() || wildcardMatched;
}

void QoXMLVal_ComplexTypeDefinitionImpl::CollectAttributeUsesInto(std::vector<QoSymbol>& out,
                                                                  QoSymbol& listed,
                                                                  const QoSymbol& effective) const
{
    for (const QoSymbol& member : localAttributeUses)
    {
        if (QoXMLVal_AttributeGroupDefinitionImpl* g = AsAttributeGroup(member))
        {
            QoXMLVal_AttributeGroupDefinitionImpl::CollectAttributeUses(g, out, listed, effective);
            continue;
        }
        // The local member serves as the probe, and what is listed is the equal use from the
        // effective set. A use redeclared by the derived type thus shows in the derived form at
        // the place the base gave it, and one the derived type prohibits is not found and left
        // out.
        const QoSymbol& found = effective.GetPointer() ? effective.SetFind(member) : QoSymbol::GetEmpty();
        if (found.GetPointer() && !listed.SetFindImpl(found.GetPointer()).GetPointer())
        {
            listed.SetInsert(found, true);
            out.push_back(found);
        }
    }
}

size_t QoXMLVal_ComplexTypeDefinitionImpl::CollectAttributeUses(std::vector<QoSymbol>& out,
                                                                bool withBase) const
{
    // The answer for the type as it stands is kept: editors ask it at every element.
    AttributeUsesAnswer& kept = attributeUsesAnswers[withBase ? 1 : 0];
    const uint64_t generation = QoXMLVal_GrammarGeneration();
    // Beside the generation, the set of uses and the base must be the same components as when the
    // answer was stored.
    if (kept.generation == generation && kept.uses == attributeUses.GetPointer() &&
        kept.base == baseType.GetPointer())
    {
        for (QoSymbolImpl* u : kept.answer)
            out.push_back(HoldSymbol(u));
        // The size of the whole list, including what the caller had in it before.
        return out.size();
    }
    const size_t before = out.size();
    CollectAttributeUsesFresh(out, withBase);
    kept.answer.clear();
    // Just the part added by this call is kept, as plain pointers; they are turned back into
    // symbols while the conditions above still hold.
    for (size_t i = before; i < out.size(); ++i)
        kept.answer.push_back(out[i].GetPointer());
    kept.generation = generation;
    kept.uses = attributeUses.GetPointer();
    kept.base = baseType.GetPointer();
    // A list that did not start empty is not the type's answer alone.
    if (before != 0)
        kept.generation = 0;
    return out.size();
}

size_t QoXMLVal_ComplexTypeDefinitionImpl::CollectAttributeUsesFresh(std::vector<QoSymbol>& out,
                                                                     bool withBase) const
{
    QoSymbol listed;
    // The bases first, outermost first; a chain that comes back on itself is walked once.
    std::vector<const QoXMLVal_ComplexTypeDefinitionImpl*> chain{this};
    QoPointerSet seen{this};
    if (withBase)
        for (const QoXMLVal_ComplexTypeDefinitionImpl* b = AsComplexType(baseType);
             b && !SameText(b->name, u"anyType") && seen.insert(b).second && seen.size() < baseChainLimit;
             b = AsComplexType(b->baseType))
            chain.push_back(b);
    const QoSymbol effective = GetAttributeUseSet();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->CollectAttributeUsesInto(out, listed, effective);
    return out.size();
}

std::vector<QoSymbol> QoXMLVal_ComplexTypeDefinitionImpl::CollectElementWildcards(bool withContentType) const
{
    // Returns the particles that hold the wildcards, so the caller can see their occurrence as
    // well. A wildcard shared by several particles is listed once, for the first of them in
    // document order.
    std::vector<QoSymbol> out;
    if (!HasComplexContent())
        return out;
    // The content type of an extension includes the base's elements, the explicit particle just
    // what this type writes.
    const QoSymbol& start = withContentType ? contentType : explicitParticle;
    if (!AsParticle(start))
        return out;
    QoPointerSet wildcards, groups;
    std::vector<std::pair<const QoXMLVal_ModelGroupImpl*, size_t>> stack;
    auto visit = [&](const QoSymbol& particle)
    {
        const QoXMLVal_ParticleImpl* p = AsParticle(particle);
        if (!p)
            return;
        if (const QoXMLVal_ModelGroupImpl* g = AsModelGroup(p->term))
        {
            if (groups.insert(g).second)
                stack.push_back({g, 0});
        }
        else if (AsWildcard(p->term) && wildcards.insert(p->term.GetPointer()).second)
            out.push_back(particle);
    };
    visit(start);
    while (!stack.empty())
    {
        auto& [group, next] = stack.back();
        if (next >= group->GetParticles().size())
        {
            stack.pop_back();
            continue;
        }
        visit(group->GetParticles()[next++]);
    }
    return out;
}

QoSymbol QoXMLVal_ComplexTypeDefinitionImpl::GetAutomatonTokens() const
{
    QoSymbol out;
    // Empty for a type that has no automaton, such as one not completed yet or one whose content
    // is an "all" group.
    if (!contentAutomaton)
        return out;
    for (const QoDFAToken& token : contentAutomaton->GetUniqueTokens())
        out.SetInsert(QoSymbol::MakePair(QoSymbol(std::u16string(token.GetLocalName())),
                                         QoSymbol(std::u16string(token.GetNamespace()))),
                      true);
    return out;
}

// ---- copies ----

void QoXMLVal_ComplexTypeDefinitionImpl::CopyTo(QoXMLVal_SchemaComponentImpl& target,
                                                QoXMLVal_SchemaComponentImpl* newSchema)
{
    QoXMLVal_RedefinableImpl::CopyTo(target, newSchema);
    auto* copy = dynamic_cast<QoXMLVal_ComplexTypeDefinitionImpl*>(&target);
    if (!copy)
        return;
    // The copy resolves, checks and completes on its own.
    copy->stateFlags = 0;
    // Just the global mark survives. Released, marked, checked and completed belong to the
    // source's life and would make the copy skip its own phases.
    copy->phaseFlags &= static_cast<uint8_t>(PhaseGlobal);
    copy->baseAttribute = baseAttribute;
    copy->final = final;
    copy->derivationMethod = derivationMethod;
    // Abstract and complex content come from reading the element, which is not repeated for the
    // copy. Mixed and the XBRL answers are worked out later and have to start clear.
    copy->flags = static_cast<uint8_t>(flags & (FlagAbstract | FlagComplexContent));
    copy->localAttributeUses = localAttributeUses;
    copy->prohibitedUseList = prohibitedUseList;
    copy->annotations = annotations;
    copy->localWildcard = localWildcard;
    // Taken from the wildcard as written, because the source's own attributeWildcard may already
    // include its groups and its base.
    copy->attributeWildcard = localWildcard;
    copy->explicitParticle = explicitParticle;
    copy->simpleTypeChild = simpleTypeChild;
    copy->simpleContentType = simpleContentType;
    copy->block = block;
    copy->prohibitedUses = prohibitedUses;
    copy->mixedText = mixedText;
    copy->hasContentChild = hasContentChild;
    copy->hasDerivationChild = hasDerivationChild;
}

QoSymbol CopyComplexTypeDefinition(const QoSymbol& type, QoXMLVal_SchemaComponentImpl* newSchema)
{
    QoXMLVal_ComplexTypeDefinitionImpl* source = AsComplexType(type);
    if (!source)
        return QoSymbol();
    // The copy starts without element or schema and gets them through CopyTo. The base type,
    // content type and attribute uses are not handed over here, so the copy has to be resolved
    // before use.
    auto* copy = new QoXMLVal_ComplexTypeDefinitionImpl();
    QoSymbol handle;
    handle._SetImpl(copy);
    source->CopyTo(*copy, newSchema);
    return handle;
}

// ---- the handle ----

bool QoXMLVal_ComplexTypeDefinition::IsAbstract() const
{
    // The handle may stand on something that is not a complex type, or on nothing. Its methods
    // then give a neutral answer instead of failing.
    const QoXMLVal_ComplexTypeDefinitionImpl* c = GetComplexType();
    return c && c->IsAbstract();
}

bool QoXMLVal_ComplexTypeDefinition::HasComplexContent() const
{
    const QoXMLVal_ComplexTypeDefinitionImpl* c = GetComplexType();
    // The one question whose answer without a complex type is true, so a true here does not prove
    // that there is one.
    return !c || c->HasComplexContent();
}

bool QoXMLVal_ComplexTypeDefinition::IsMixed() const
{
    const QoXMLVal_ComplexTypeDefinitionImpl* c = GetComplexType();
    return c && c->IsMixed();
}

uint32_t QoXMLVal_ComplexTypeDefinition::GetBlock() const
{
    const QoXMLVal_ComplexTypeDefinitionImpl* c = GetComplexType();
    return c ? c->GetBlock() : 0;
}

std::vector<QoSymbol> QoXMLVal_ComplexTypeDefinition::GetAnnotations() const
{
    const QoXMLVal_ComplexTypeDefinitionImpl* c = GetComplexType();
    // Returned by value: changing the list does not affect the type.
    return c ? c->annotations : std::vector<QoSymbol>();
}

std::vector<QoSymbol> QoXMLVal_ComplexTypeDefinition::GetProhibitedAttributeUses() const
{
    const QoXMLVal_ComplexTypeDefinitionImpl* c = GetComplexType();
    return c ? c->prohibitedUseList : std::vector<QoSymbol>();
}

std::vector<QoSymbol> QoXMLVal_ComplexTypeDefinition::GetLocalAttributeUses() const
{
    const QoXMLVal_ComplexTypeDefinitionImpl* c = GetComplexType();
    return c ? c->localAttributeUses : std::vector<QoSymbol>();
}

bool QoXMLVal_ComplexTypeDefinition::CheckXBRLItemType(const QoSymbol& declaration, bool raise) const
{
    QoXMLVal_ComplexTypeDefinitionImpl* c = GetComplexType();
    return c && c->CheckXBRLItemType(declaration, raise);
}

bool QoXMLVal_ComplexTypeDefinition::CheckXBRLTupleType(const QoSymbol& declaration, bool raise) const
{
    QoXMLVal_ComplexTypeDefinitionImpl* c = GetComplexType();
    return c && c->CheckXBRLTupleType(declaration, raise);
}

QoSymbol QoXMLVal_ComplexTypeDefinition::GetAutomatonTokens() const
{
    const QoXMLVal_ComplexTypeDefinitionImpl* c = GetComplexType();
    return c ? c->GetAutomatonTokens() : QoSymbol();
}

bool QoXMLVal_ComplexTypeDefinition::IsRepeatableChild(const QoSymbol& localName, const QoSymbol& ns) const
{
    const QoXMLVal_ComplexTypeDefinitionImpl* c = GetComplexType();
    return c && c->IsRepeatableChild(localName, ns);
}

bool QoXMLVal_ComplexTypeDefinition::FindElementDeclaration(const QoSymbol& localName, const QoSymbol& ns,
                                                            QoSymbol& declaration) const
{
    const QoXMLVal_ComplexTypeDefinitionImpl* c = GetComplexType();
    if (!c)
    {
        // Cleared here as well, so the caller finds an empty declaration whenever the answer is
        // false.
        declaration = QoSymbol();
        return false;
    }
    return c->FindElementDeclaration(localName, ns, declaration);
}

size_t QoXMLVal_ComplexTypeDefinition::CollectAttributeUses(std::vector<QoSymbol>& out, bool withBase) const
{
    const QoXMLVal_ComplexTypeDefinitionImpl* c = GetComplexType();
    // Without a complex type the list is left untouched and the answer is 0, even if the list
    // already had members.
    return c ? c->CollectAttributeUses(out, withBase) : 0;
}

std::vector<QoSymbol> QoXMLVal_ComplexTypeDefinition::CollectElementWildcards(bool withContentType) const
{
    const QoXMLVal_ComplexTypeDefinitionImpl* c = GetComplexType();
    return c ? c->CollectElementWildcards(withContentType) : std::vector<QoSymbol>();
}
