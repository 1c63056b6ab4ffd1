/*
 * Builds the unique, key and keyref components of a schema with their selector and field children,
 * links each keyref to the constraint it refers to, and checks them. Reading names a definition
 * and registers it with its owning schema, then creates the children, which OnAddChild sorts into
 * place. Resolving looks up a keyref's target among the registered definitions, so it has to
 * follow the reading and precede the checks, which treat an empty target as an error. Flags on
 * each component keep the resolve, mark and check passes from running twice.
 */
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_IdentityConstraintDefinition.h"

#include <set>
#include <string_view>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SymbolText.h"
#include "Libs/qocore/QoSymbolSetImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"

namespace
{
const char16_t* const idcUnit = u"libs\\qoxmlvalidator\\src\\schema1.0\\QoXMLVal_IdentityConstraintDefinition";

// Null and nodes other than elements are accepted and answer false, so callers can pass any child
// node.
bool IsIdcSchemaElement(const QoXMLData* element, const char16_t* localName)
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

QoXMLVal_SchemaImpl* OwningSchemaOf(const QoXMLVal_SchemaComponentImpl* component)
{
    return component ? QoXMLVal_SchemaImpl::From(component->GetSchema()) : nullptr;
}

// Empties the handle and releases the component it held; an empty handle or another class of
// symbol is merely dropped.
void ReleaseChild(QoSymbol& held, QoXMLVal_SchemaComponentImpl* requester)
{
    QoSymbol h;
    // Swapping first means that a release leading back to the owner finds the handle already
    // empty, while h holds the child until the call is over.
    std::swap(h, held);
    if (h.GetPointer() && h.IsKindOf(QoXMLVal_ValidationComponentImpl::GetSchemaComponentClass()))
        static_cast<QoXMLVal_SchemaComponentImpl*>(h.GetPointer())->ReleaseReferences(requester);
}

// The class test is what makes the cast valid; callers skip a null result, so empty handles need
// no test of their own.
QoXMLVal_SchemaComponentImpl* ComponentOf(const QoSymbol& held)
{
    return held.GetPointer() && held.IsKindOf(QoXMLVal_ValidationComponentImpl::GetSchemaComponentClass())
               ? static_cast<QoXMLVal_SchemaComponentImpl*>(held.GetPointer())
               : nullptr;
}
} // namespace

// ---- selector and field ----

QoXMLVal_XPathComponentImpl::QoXMLVal_XPathComponentImpl(QoXMLData* element,
                                                         QoXMLVal_SchemaComponentImpl* owningSchema,
                                                         QoXMLVal_SchemaValidator* schemaValidator, bool isSelector)
    : QoXMLVal_SchemaComponentImpl(element, owningSchema, schemaValidator)
{
    // Sets the kind at once, because ReadAttributes and the constraint check later ask the path
    // itself whether it is a selector.
    path.Init(isSelector);
}

QoXMLVal_XPathComponentImpl::~QoXMLVal_XPathComponentImpl() = default;

const QoSymbolImplClass* QoXMLVal_selectorImpl::GetSelectorClass()
{
    static const QoSymbolImplClass_T<QoXMLVal_selectorImpl, QoXMLVal_selectorImpl> record(
        QoXMLVal_ValidationComponentImpl::GetSchemaComponentClass(), u"selector");
    return &record;
}

const QoSymbolImplClass* QoXMLVal_fieldImpl::GetFieldClass()
{
    static const QoSymbolImplClass_T<QoXMLVal_fieldImpl, QoXMLVal_fieldImpl> record(
        QoXMLVal_ValidationComponentImpl::GetSchemaComponentClass(), u"field");
    return &record;
}

// The result is a reference into the component, so the caller must keep the component held while
// using it. Any other symbol gets a static empty path, which outlives the call; isSelector matters
// only for that fallback.
const QoXMLVal_XPathExpression& QoXMLVal_XPathComponentImpl::PathOf(const QoSymbol& component, bool isSelector)
{
    static const QoXMLVal_selectorImpl emptySelector;
    static const QoXMLVal_fieldImpl emptyField;
    if (component.GetPointer() &&
        (component.IsClass(QoXMLVal_selectorImpl::GetSelectorClass()) ||
         component.IsClass(QoXMLVal_fieldImpl::GetFieldClass())))
        return static_cast<const QoXMLVal_XPathComponentImpl*>(component.GetPointer())->path;
    return isSelector ? emptySelector.path : emptyField.path;
}

// Only the annotation is let go; the compiled path and its text remain usable after the release.
void QoXMLVal_XPathComponentImpl::ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester)
{
    if (!CanReleaseReferences(requester))
        return;
    phaseFlags |= PhaseReleased;
    annotation = QoSymbol();
}

// Init runs again before compiling, so the kind is read from the path first and handed back. A
// missing xpath attribute is compiled as empty text. A bad expression is not reported here:
// CheckComponentConstraints asks the path later whether it is valid.
void QoXMLVal_XPathComponentImpl::ReadAttributes()
{
    if (!node)
        return;
    const bool isSelector = path.IsSelector();
    path.Init(isSelector);
    xpathText = ReadAttributeValue(node, u"xpath");
    path.Compile(xpathText.c_str() ? xpathText.c_str() : u"", node);
}

void QoXMLVal_XPathComponentImpl::ReadChildren()
{
    QoXMLVal_SchemaComponentImpl::ReadChildren();
}

// Takes the first annotation child only and passes over everything else.
void QoXMLVal_fieldImpl::ReadChildren()
{
    auto* factory = AsSchemaValidator10(validator);
    if (!node || !factory)
        return;
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        if (IsIdcSchemaElement(pos->node, u"annotation"))
        {
            AddChild(factory->CreateComponent(pos->node, GetSchema()));
            return;
        }
}

void QoXMLVal_XPathComponentImpl::OnAddChild(const QoSymbol& child)
{
    if (child.IsClass(QoXMLVal_AnnotationImpl::GetAnnotationClass()))
    {
        QoXMLVal_SchemaValidator::RegisterAnnotationMetadata(validator, child, {this, nullptr}, {});
        annotation = child;
    }
}

// The flag is set before the check, so a component whose check raised is not checked and reported
// again.
void QoXMLVal_XPathComponentImpl::CheckRepresentationConstraints()
{
    if (phaseFlags & PhaseChecked)
        return;
    phaseFlags |= PhaseChecked;
    CheckComponentConstraints();
}

// One check serves both kinds; the path's kind selects the error. The marker node stands in when
// the component has no element to report at.
void QoXMLVal_XPathComponentImpl::CheckComponentConstraints()
{
    if (path.IsValid())
        return;
    const bool isSelector = path.IsSelector();
    RaiseValidationError(isSelector ? k_Schema_c_selector_xpath : k_Schema_c_fields_xpaths, idcUnit, __LINE__,
                         u"2.1", QoXMLValidatorExceptionValue::Make(xpathText, QoSymbol()), validator,
                         node ? node : GetUnknownNodeMarker(), HoldSymbol(this));
}

// Compares the xpath text as written, not the compiled path: "a" and "./a" count as different
// fields. A missing text equals an empty one. Against a symbol that is not a field, only identity
// counts.
bool QoXMLVal_fieldImpl::IsSameField(const QoSymbol& other) const
{
    if (other.GetPointer() && other.IsClass(GetFieldClass()))
    {
        const QoSymbol& text = static_cast<const QoXMLVal_fieldImpl*>(other.GetPointer())->xpathText;
        return std::u16string_view(xpathText.c_str() ? xpathText.c_str() : u"") ==
               std::u16string_view(text.c_str() ? text.c_str() : u"");
    }
    return other.GetPointer() == this;
}

// ---- identity-constraint definitions ----

const QoSymbolImplClass* QoXMLVal_IdentityConstraintDefinitionImpl::GetIdentityConstraintClass()
{
    // The common parent of the unique, key and keyref records: an IsKindOf test against it accepts
    // all three, which AsIdentityConstraint relies on.
    static const QoSymbolImplClass record(QoXMLVal_ValidationComponentImpl::GetSchemaComponentClass(),
                                         u"identity-constraint");
    return &record;
}

const QoSymbolImplClass* QoXMLVal_uniqueImpl::GetUniqueClass()
{
    static const QoSymbolImplClass_T<QoXMLVal_uniqueImpl, QoXMLVal_uniqueImpl> record(
        GetIdentityConstraintClass(), u"unique");
    return &record;
}

const QoSymbolImplClass* QoXMLVal_keyImpl::GetKeyClass()
{
    static const QoSymbolImplClass_T<QoXMLVal_keyImpl, QoXMLVal_keyImpl> record(GetIdentityConstraintClass(),
                                                                              u"key");
    return &record;
}

const QoSymbolImplClass* QoXMLVal_keyrefImpl::GetKeyrefClass()
{
    static const QoSymbolImplClass_T<QoXMLVal_keyrefImpl, QoXMLVal_keyrefImpl> record(
        GetIdentityConstraintClass(), u"keyref");
    return &record;
}

// Chooses the class by local name alone and leaves the namespace to the caller. Null, a node that
// is no element or any other name gives an empty handle. Load is not called here.
QoSymbol CreateIdentityConstraintDefinition(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                                            QoXMLVal_SchemaValidator* validator)
{
    if (!element || !element->IsElement() || !element->GetLocalName())
        return QoSymbol();
    const std::u16string_view local(element->GetLocalName());
    QoSymbol handle;
    if (local == u"unique")
        handle._SetImpl(new QoXMLVal_uniqueImpl(element, schema, validator));
    else if (local == u"key")
        handle._SetImpl(new QoXMLVal_keyImpl(element, schema, validator));
    else if (local == u"keyref")
        handle._SetImpl(new QoXMLVal_keyrefImpl(element, schema, validator));
    return handle;
}

QoXMLVal_IdentityConstraintDefinitionImpl* AsIdentityConstraint(const QoSymbol& component)
{
    return component.GetPointer() &&
                   component.IsKindOf(QoXMLVal_IdentityConstraintDefinitionImpl::GetIdentityConstraintClass())
               ? static_cast<QoXMLVal_IdentityConstraintDefinitionImpl*>(component.GetPointer())
               : nullptr;
}

// 0 means that the symbol is no identity constraint.
int32_t GetIdentityConstraintCategory(const QoSymbol& component)
{
    const QoXMLVal_IdentityConstraintDefinitionImpl* d = AsIdentityConstraint(component);
    return d ? d->GetCategory() : 0;
}

// Returned by reference, so anything that is not an identity constraint yields the shared empty
// symbol, not a temporary.
const QoSymbol& GetIdentityConstraintReferencedKey(const QoSymbol& component)
{
    const QoXMLVal_IdentityConstraintDefinitionImpl* d = AsIdentityConstraint(component);
    return d ? d->GetReferencedKey() : QoSymbol::GetEmpty();
}

const QoSymbol& GetIdentityConstraints(const QoSymbol& elementDeclaration)
{
    const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(elementDeclaration);
    return d ? d->identityConstraints : QoSymbol::GetEmpty();
}

QoXMLVal_IdentityConstraintDefinitionImpl::QoXMLVal_IdentityConstraintDefinitionImpl(
    QoXMLData* element, QoXMLVal_SchemaComponentImpl* owningSchema, QoXMLVal_SchemaValidator* schemaValidator)
    : QoXMLVal_SchemaComponentImpl(element, owningSchema, schemaValidator)
{
}

QoXMLVal_IdentityConstraintDefinitionImpl::~QoXMLVal_IdentityConstraintDefinitionImpl()
{
    annotation = QoSymbol();
    fields.clear();
    selector = QoSymbol();
}

QoSymbol& QoXMLVal_IdentityConstraintDefinitionImpl::GetName(QoSymbol& out) const
{
    out = name;
    return out;
}

// Selector and fields stay in place; only the annotation is released, with this definition as the
// requester.
void QoXMLVal_IdentityConstraintDefinitionImpl::ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester)
{
    if (!CanReleaseReferences(requester))
        return;
    phaseFlags |= PhaseReleased;
    ReleaseChild(annotation, this);
}

// The link to the referenced key is dropped on each call, even if the base method then declines
// the release.
void QoXMLVal_keyrefImpl::ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester)
{
    refer = QoSymbol();
    QoXMLVal_IdentityConstraintDefinitionImpl::ReleaseReferences(requester);
}

// The copy shares the selector, field and annotation components with its source; they are not
// duplicated. A target of another class gets only what the base method copies.
void QoXMLVal_IdentityConstraintDefinitionImpl::CopyTo(QoXMLVal_SchemaComponentImpl& target,
                                                       QoXMLVal_SchemaComponentImpl* newSchema)
{
    QoXMLVal_SchemaComponentImpl::CopyTo(target, newSchema);
    auto* copy = dynamic_cast<QoXMLVal_IdentityConstraintDefinitionImpl*>(&target);
    if (!copy)
        return;
    copy->selector = selector;
    copy->fields = fields;
    copy->annotation = annotation;
    // A copy resolves its refer again, in its own schema.
    copy->stateFlags &= static_cast<uint8_t>(~StateResolved);
    // Registration makes the copy visible to keyrefs of the schema it now belongs to. It follows
    // the base copy, which is given the new schema.
    if (QoXMLVal_SchemaImpl* s = OwningSchemaOf(copy))
        s->RegisterIdentityConstraint(HoldSymbol(copy));
}

// Registration comes last, so that the name is set when the schema takes the definition: a keyref
// finds it by local name and namespace. Without a name attribute the definition is registered all
// the same.
void QoXMLVal_IdentityConstraintDefinitionImpl::ReadAttributes()
{
    if (!node)
        return;
    if (QoXMLData* attribute = node->FindAttribute(u"name"))
        name = CheckNCName(this, ReadAttributeText(this, node, u"name", true).c_str(), attribute);
    if (QoXMLVal_SchemaImpl* s = OwningSchemaOf(this))
        s->RegisterIdentityConstraint(HoldSymbol(this));
}

// Child elements with other names are passed over silently, as are nodes that are not elements.
// Without a node or a 1.0 validator nothing is read.
void QoXMLVal_IdentityConstraintDefinitionImpl::ReadChildren()
{
    auto* factory = AsSchemaValidator10(validator);
    if (!node || !factory)
        return;
    QoXMLVal_SchemaValidator::RegisterIdMetadata(validator, node, {this, nullptr}, {});
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (!child || !child->IsElement() || !child->GetLocalName())
            continue;
        const std::u16string_view local(child->GetLocalName());
        if (local == u"annotation")
            AddChild(factory->CreateComponent(child, GetSchema()));
        else if (local == u"selector" || local == u"field")
        {
            QoSymbol component;
            if (local == u"selector")
                component._SetImpl(new QoXMLVal_selectorImpl(child, GetSchema(), validator));
            else
                component._SetImpl(new QoXMLVal_fieldImpl(child, GetSchema(), validator));
            // Selector and field are created directly and not through the factory, so they are
            // loaded here, before OnAddChild receives them.
            static_cast<QoXMLVal_SchemaComponentImpl*>(component.GetPointer())->Load();
            AddChild(component);
        }
    }
}

// Fields are collected in document order; for selector and annotation the last one added is kept.
void QoXMLVal_IdentityConstraintDefinitionImpl::OnAddChild(const QoSymbol& child)
{
    if (child.IsClass(QoXMLVal_AnnotationImpl::GetAnnotationClass()))
    {
        QoXMLVal_SchemaValidator::RegisterAnnotationMetadata(validator, child, {this, nullptr}, {});
        annotation = child;
    }
    else if (child.IsClass(QoXMLVal_selectorImpl::GetSelectorClass()))
        selector = child;
    else if (child.IsClass(QoXMLVal_fieldImpl::GetFieldClass()))
        fields.push_back(child);
}

void QoXMLVal_IdentityConstraintDefinitionImpl::ResolveCommon()
{
    for (const QoSymbol* held : {&annotation, &selector})
        if (QoXMLVal_SchemaComponentImpl* c = ComponentOf(*held))
            c->ResolveReferences();
    for (const QoSymbol& f : fields)
        if (QoXMLVal_SchemaComponentImpl* c = ComponentOf(f))
            c->ResolveReferences();
}

void QoXMLVal_IdentityConstraintDefinitionImpl::ResolveReferences()
{
    if (stateFlags & StateResolved)
        return;
    // Set before descending, so that a call arriving during the walk returns at once.
    stateFlags |= StateResolved;
    ResolveCommon();
}

// Calls ResolveCommon and not the base method, which would return immediately because the flag is
// already set. Each early exit leaves refer empty; the method raises nothing for it itself, as
// CheckComponentConstraints reports the empty link later.
void QoXMLVal_keyrefImpl::ResolveReferences()
{
    if (stateFlags & StateResolved)
        return;
    stateFlags |= StateResolved;
    ResolveCommon();
    QoXMLVal_SchemaImpl* s = OwningSchemaOf(this);
    if (!s || !node)
        return;
    QoSymbol visible;
    // Carries the schemas already walked through the collection, so that schemas reaching one
    // another need not be gathered twice.
    std::set<const QoXMLVal_SchemaImpl*> visited;
    s->CollectIdentityConstraints(visible, visited);
    if (!visible.GetPointer() || visible.GetCount() == 0)
        return;
    QoXMLData* attribute = node->FindAttribute(u"refer");
    if (!attribute)
        return;
    QoSymbol local, ns;
    if (!QoXMLVal_SchemaValidator_1_0::ResolveQNameValue(AttributeValueText(attribute), attribute, local, ns))
        return;
    // A chameleon document names its own definitions without a prefix in its includer's namespace.
    if (!ns.GetPointer() && s->GetTargetNamespace().GetPointer() && s->node &&
        !s->node->FindAttribute(u"targetNamespace"))
        ns = s->GetTargetNamespace();
    // The key is the pair of local name and namespace: refer="p:k" with p bound to namespace N
    // looks for (k, N). An unprefixed name without a default namespace takes the schema's target
    // namespace only if the schema element has no targetNamespace attribute of its own.
    refer = visible.SetFind(QoSymbol::MakePair(local, ns));
}

// Needs ResolveReferences to have run. A missing refer, a name that was not found and a target
// that is itself a keyref all fail with clause 1.
void QoXMLVal_keyrefImpl::CheckComponentConstraints()
{
    const QoSymbol self = HoldSymbol(this);
    const QoXMLVal_IdentityConstraintDefinitionImpl* referenced = AsIdentityConstraint(refer);
    QoXMLData* at = node ? node : GetUnknownNodeMarker();
    if (!referenced || referenced->GetCategory() == CategoryKeyref)
        RaiseValidationError(k_Schema_c_props_correct, idcUnit, __LINE__, u"1",
                             QoXMLValidatorExceptionValue::Make(ReadAttributeValue(node, u"refer"), QoSymbol()),
                             validator, at, self, refer);
    // Relies on the raise above not returning, since referenced may be null there. Only the number
    // of fields is compared: a keyref with one field against a key with two fails with clause 2.
    if (referenced->GetFields().size() != fields.size())
        RaiseValidationError(k_Schema_c_props_correct, idcUnit, __LINE__, u"2",
                             QoXMLValidatorExceptionValue::Make(name, QoSymbol()), validator, at, self, refer);
}

// The first call decides: the flag is set whatever mark says, so a later call with the other value
// changes nothing. The constraint a keyref refers to is not marked through it.
void QoXMLVal_IdentityConstraintDefinitionImpl::PropagateMark(bool mark)
{
    if (phaseFlags & PhaseMarked)
        return;
    phaseFlags |= PhaseMarked;
    for (const QoSymbol* held : {&annotation, &selector})
        if (QoXMLVal_SchemaComponentImpl* c = ComponentOf(*held))
            c->PropagateMark(mark);
    for (const QoSymbol& f : fields)
        if (QoXMLVal_SchemaComponentImpl* c = ComponentOf(f))
            c->PropagateMark(mark);
}

// Selector and fields are checked before the definition itself, so a bad path is met before a bad
// keyref link. The call to CheckComponentConstraints reaches the override of a keyref.
void QoXMLVal_IdentityConstraintDefinitionImpl::CheckRepresentationConstraints()
{
    if (phaseFlags & PhaseChecked)
        return;
    phaseFlags |= PhaseChecked;
    if (QoXMLVal_SchemaComponentImpl* c = ComponentOf(selector))
        c->CheckRepresentationConstraints();
    for (const QoSymbol& f : fields)
        if (QoXMLVal_SchemaComponentImpl* c = ComponentOf(f))
            c->CheckRepresentationConstraints();
    CheckComponentConstraints();
    if (QoXMLVal_SchemaComponentImpl* c = ComponentOf(annotation))
        c->CheckRepresentationConstraints();
}

// Category, selector text and fields decide; the name plays no part. Fields are matched in any
// order, so (@a, @b) equals (@b, @a).
bool QoXMLVal_IdentityConstraintDefinitionImpl::IsSame(const QoSymbol& other) const
{
    const QoXMLVal_IdentityConstraintDefinitionImpl* o = AsIdentityConstraint(other);
    if (!o || o->GetCategory() != GetCategory())
        return false;
    // The cast holds because OnAddChild puts nothing but selector components into this handle. A
    // missing selector is compared as empty text.
    const auto* mine = static_cast<const QoXMLVal_XPathComponentImpl*>(ComponentOf(selector));
    const auto* theirs = static_cast<const QoXMLVal_XPathComponentImpl*>(ComponentOf(o->selector));
    const std::u16string_view a(mine && mine->GetXPathText().c_str() ? mine->GetXPathText().c_str() : u"");
    const std::u16string_view b(theirs && theirs->GetXPathText().c_str() ? theirs->GetXPathText().c_str() : u"");
    if (a != b)
        return false;
    for (const QoSymbol& f : fields)
    {
        // An entry that is not a field leaves this null, so nothing matches it and the answer is
        // false.
        const auto* field = f.IsClass(QoXMLVal_fieldImpl::GetFieldClass())
                                ? static_cast<const QoXMLVal_fieldImpl*>(f.GetPointer())
                                : nullptr;
        bool found = false;
        for (const QoSymbol& g : o->fields)
            found = found || (field && field->IsSameField(g));
        if (!found)
            return false;
    }
    return true;
}
