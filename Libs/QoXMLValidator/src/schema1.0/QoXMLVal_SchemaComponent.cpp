/*
 * Turns calls on a component handle into calls on the implementation object behind it. GetImpl
 * makes the class test that the component operations start from, so a null handle or a foreign
 * symbol ends there with a neutral answer. The handles hold no state of their own: flags, parent
 * and schema pointers live in the implementation, and copies of a handle see the same changes.
 * Type definitions choose a branch first, complex before simple, since the two implementations
 * have separate methods.
 */
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaComponent.h"

#include <unordered_set>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"

// The cast is unchecked, so the class test before it is what makes it valid.
QoXMLVal_SchemaComponentImpl* QoXMLVal_SchemaComponent::GetImpl() const
{
    return GetPointer() && IsKindOf(QoXMLVal_ValidationComponentImpl::GetSchemaComponentClass())
               ? static_cast<QoXMLVal_SchemaComponentImpl*>(GetPointer())
               : nullptr;
}

QoSymbol QoXMLVal_SchemaComponent::GetName() const
{
    QoSymbol out;
    if (QoXMLVal_SchemaComponentImpl* c = GetImpl())
        c->GetName(out);
    return out;
}

// The result is a reference, so the fallback has to be the shared empty symbol; a temporary would
// dangle.
const QoSymbol& QoXMLVal_SchemaComponent::GetTargetNamespace() const
{
    QoXMLVal_SchemaComponentImpl* c = GetImpl();
    return c ? c->GetTargetNamespace() : QoSymbol::GetEmpty();
}

QoSymbol QoXMLVal_SchemaComponent::GetParent() const
{
    QoXMLVal_SchemaComponentImpl* c = GetImpl();
    // Stays empty until the component is resolved, even if a parent is already set.
    return c ? c->GetParent() : QoSymbol();
}

QoSymbol QoXMLVal_SchemaComponent::GetSchema() const
{
    QoXMLVal_SchemaComponentImpl* c = GetImpl();
    // A resolved component finds its schema through the top of its parent chain, so this can
    // differ from GetOwnerSchema, which reads the stored field.
    return c ? HoldSymbol(c->GetSchema()) : QoSymbol();
}

QoSymbol QoXMLVal_SchemaComponent::GetOwnerSchema() const
{
    QoXMLVal_SchemaComponentImpl* c = GetImpl();
    return c ? HoldSymbol(c->schema) : QoSymbol();
}

QoXMLData* QoXMLVal_SchemaComponent::GetDefinitionItem() const
{
    QoXMLVal_SchemaComponentImpl* c = GetImpl();
    return c ? c->node : nullptr;
}

bool QoXMLVal_SchemaComponent::IsResolved() const
{
    QoXMLVal_SchemaComponentImpl* c = GetImpl();
    return c && (c->stateFlags & QoXMLVal_SchemaComponentImpl::StateResolved);
}

bool QoXMLVal_SchemaComponent::IsTopLevel() const
{
    QoXMLVal_SchemaComponentImpl* c = GetImpl();
    return c && c->IsGlobal();
}

// Changes this component alone; children already made keep their validator. ReadChildren creates
// children through it and makes none without it.
void QoXMLVal_SchemaComponent::SetSchemaValidator(QoXMLVal_SchemaValidator* validator) const
{
    if (QoXMLVal_SchemaComponentImpl* c = GetImpl())
        c->validator = validator;
}

bool QoXMLVal_SchemaComponent::HasParent() const
{
    QoXMLVal_SchemaComponentImpl* c = GetImpl();
    // Reads the field directly, so it can be true before resolution, while GetParent is still
    // empty. A component that is its own parent counts as having none.
    return c && c->parent && c->parent != c;
}

bool QoXMLVal_SchemaComponent::IsBelow(const QoSymbol& other) const
{
    QoXMLVal_SchemaComponentImpl* c = GetImpl();
    if (!c || !other.GetPointer())
        return false;
    // A chain that loops anywhere ends at the first component met twice.
    std::unordered_set<const QoXMLVal_SchemaComponentImpl*> seen{c};
    // Compares identity, not names, and a component is never below itself. With parents c to A to
    // B to A, the walk tests A and B, then fails to insert A again and answers false.
    for (QoXMLVal_SchemaComponentImpl* at = c->parent; at && at != c; at = at->parent)
    {
        if (at == other.GetPointer())
            return true;
        if (!seen.insert(at).second)
            return false;
    }
    return false;
}

void QoXMLVal_SchemaComponent::ReleaseReferences(const QoSymbol& requester) const
{
    // A requester that is no component arrives as null, which CanReleaseReferences reads as no
    // restriction by requester.
    if (QoXMLVal_SchemaComponentImpl* c = GetImpl())
        c->ReleaseReferences(QoXMLVal_SchemaComponent(requester).GetImpl());
}

void QoXMLVal_SchemaComponent::ReadAttributes() const
{
    if (QoXMLVal_SchemaComponentImpl* c = GetImpl())
        c->ReadAttributes();
}

void QoXMLVal_SchemaComponent::ResolveReferences() const
{
    if (QoXMLVal_SchemaComponentImpl* c = GetImpl())
        c->ResolveReferences();
}

void QoXMLVal_SchemaComponent::PropagateMark(bool mark) const
{
    if (QoXMLVal_SchemaComponentImpl* c = GetImpl())
        c->PropagateMark(mark);
}

void QoXMLVal_SchemaComponent::CheckRepresentationConstraints() const
{
    if (QoXMLVal_SchemaComponentImpl* c = GetImpl())
        c->CheckRepresentationConstraints();
}

void QoXMLVal_SchemaComponent::CompleteDefinition() const
{
    if (QoXMLVal_SchemaComponentImpl* c = GetImpl())
        c->CompleteDefinition();
}

void QoXMLVal_SchemaComponent::AddChild(const QoSymbol& child) const
{
    if (QoXMLVal_SchemaComponentImpl* c = GetImpl(); c && child.GetPointer())
        c->AddChild(child);
}

void QoXMLVal_SchemaComponent::SetContainer(const QoSymbol& container) const
{
    // Sets only the component's side of the link; unlike AddChild, it does not pass the component
    // to the container's OnAddChild. The guard keeps an empty container from clearing the parent.
    if (QoXMLVal_SchemaComponentImpl* c = GetImpl(); c && container.GetPointer())
        c->SetParent(container);
}

QoXMLVal_SimpleTypeDefinitionImpl* QoXMLVal_TypeDefinition::GetSimpleType() const
{
    return AsSimpleType(*this);
}

QoSymbol QoXMLVal_TypeDefinition::GetBaseType() const
{
    if (const QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(*this))
        return c->GetBaseType();
    QoXMLVal_SimpleTypeDefinitionImpl* t = GetSimpleType();
    return t ? HoldSymbol(t->GetBaseType()) : QoSymbol();
}

uint32_t QoXMLVal_TypeDefinition::GetFinal() const
{
    if (const QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(*this))
        return c->GetFinal();
    QoXMLVal_SimpleTypeDefinitionImpl* t = GetSimpleType();
    // 0 stands both for no type and for a type with no final flags.
    return t ? t->GetFinal() : 0;
}

bool QoXMLVal_TypeDefinition::IsDerivedFrom(const QoSymbol& localName, const QoSymbol& ns) const
{
    if (const QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(*this))
        return c->IsDerivedFrom(localName, ns);
    QoXMLVal_SimpleTypeDefinitionImpl* t = GetSimpleType();
    return t && t->IsDerivedFrom(localName, ns);
}

bool QoXMLVal_TypeDefinition::IsValidlyDerivedFrom(const QoSymbol& base, uint32_t blocked, bool raise) const
{
    if (const QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(*this))
        return c->IsValidlyDerivedFrom(base, blocked, raise);
    QoXMLVal_SimpleTypeDefinitionImpl* t = GetSimpleType();
    QoXMLVal_SimpleTypeDefinitionImpl* b = AsSimpleType(base);
    // Both sides must be simple here; otherwise the answer is false without a call, so raise has
    // no effect.
    return t && b && t->IsValidlyDerivedFrom(b, blocked, raise);
}
