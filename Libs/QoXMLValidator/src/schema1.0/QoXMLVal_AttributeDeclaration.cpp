/*
 * Turns an attribute declaration of an XML Schema 1.0 document into a component, and checks both
 * the declaration and the instance attributes it governs. Data comes in through ReadAttributes and
 * OnAddChild; ResolveReferences then settles the type and normalises the default or fixed value,
 * and the constraint checks and CheckAttributeValue build on that result. SameValueOfType compares
 * two texts as values of a type, which the check of fixed values needs. The xsi declarations share
 * one process-wide record of types, which ResolveXSITypes must fill first.
 */
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SymbolText.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"

const char16_t* const XMLSchemaInstanceNamespaceText = u"http://www.w3.org/2001/XMLSchema-instance";

namespace
{
const char16_t* const attributeDeclarationUnit = u"libs\\qoxmlvalidator\\src\\schema1.0\\QoXMLVal_AttributeDeclaration";

using qoschema::SameText;

// True only for a direct child of the schema element in the XML Schema namespace. An attribute
// inside a complexType gives false, and so does a null element or one without a parent element.
bool IsTopLevelItem(QoXMLData* element)
{
    QoXMLData* parent = element ? element->GetParent() : nullptr;
    if (!parent || !parent->IsElement())
        return false;
    // The local name first: the namespace is looked up through the scopes only for a match.
    const char16_t* local = parent->GetLocalName();
    if (!local || !qoschema::SameZeroEndedText(local, u"schema"))
        return false;
    const char16_t* ns = parent->GetNamespaceURI();
    return ns && qoschema::SameZeroEndedText(ns, XMLSchemaNamespace);
}

// Gives null for an empty handle and for a symbol that is no schema component, so the loops below
// can pass their fields without testing them first.
QoXMLVal_SchemaComponentImpl* AttributeComponentOf(const QoSymbol& s)
{
    return s.GetPointer() && s.IsKindOf(QoXMLVal_SchemaComponentImpl::GetSchemaComponentClass())
               ? static_cast<QoXMLVal_SchemaComponentImpl*>(s.GetPointer())
               : nullptr;
}

// The built-in types the xsi declarations need; released at exit with the statics.
struct XSITypes
{
    QoSymbol qname;
    QoSymbol boolean;
    QoSymbol nilDeclaration;
};

XSITypes& TheXSITypes()
{
    static XSITypes types;
    return types;
}
} // namespace

namespace
{
// The first member type of a union that takes the text; null when none does.
QoXMLVal_SimpleTypeDefinitionImpl* MatchingMember(QoXMLVal_SimpleTypeDefinitionImpl* type, const QoSymbol& text)
{
    // Member order decides: with the members integer and string, the text "5" belongs to integer,
    // though string would take it too.
    for (QoXMLVal_SimpleTypeDefinitionImpl* member : type->GetMemberTypeDefinitions())
        if (member && member->ValidateValue(text, true, nullptr))
            return member;
    return nullptr;
}

// Splits at the four XML white space characters and drops empty pieces: " a  b " gives "a" and
// "b", while null or blank text gives no items.
std::vector<std::u16string> ListItems(const QoSymbol& text)
{
    std::vector<std::u16string> items;
    std::u16string item;
    for (char16_t c : std::u16string_view(text.c_str() ? text.c_str() : u""))
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
        {
            if (!item.empty())
                items.push_back(std::move(item));
            // A moved-from string has an unspecified content, so it is cleared before the next
            // item is built in it.
            item.clear();
        }
        else
            item += c;
    // The last item has no white space after it that would have closed it in the loop.
    if (!item.empty())
        items.push_back(std::move(item));
    return items;
}
} // namespace

namespace
{
bool SameValueOfTypeTried(QoXMLVal_SimpleTypeDefinitionImpl* type, const QoSymbol& a, const QoSymbol& b);
} // namespace

bool SameValueOfType(QoXMLVal_SimpleTypeDefinitionImpl* type, const QoSymbol& a, const QoSymbol& b)
{
    // Reading the two values tries the members that do not take them: those trials are no errors of
    // the document, and leave no record behind.
    QoXMLValidatorImpl* validator = type ? type->validator : nullptr;
    const std::vector<QoXMLValidatorException>* records = validator ? validator->GetExceptionList() : nullptr;
    // The count before the comparison marks where the trial records start. With 2 records before
    // and 3 after, the list is cut back to 2, and the earlier records stay.
    const size_t kept = records ? records->size() : 0;
    const bool same = SameValueOfTypeTried(type, a, b);
    if (records && records->size() > kept)
        validator->TruncateExceptionList(kept);
    return same;
}

namespace
{
bool SameValueOfTypeTried(QoXMLVal_SimpleTypeDefinitionImpl* type, const QoSymbol& a, const QoSymbol& b)
{
    // Without a type there is no value space to compare in, so the symbols themselves are
    // compared.
    if (!type)
        return a == b;
    // Both texts are normalised by the type first, since the member trials, the splitting into
    // items and the text comparisons below all work on the normalised form.
    const QoSymbol na = type->NormalizeValue(a, true);
    const QoSymbol nb = type->NormalizeValue(b, true);
    // A union's values are those of the member that takes each text; a list's, its items' in order.
    if (type->GetVariety() == VarietyUnion)
    {
        QoXMLVal_SimpleTypeDefinitionImpl* left = MatchingMember(type, na);
        QoXMLVal_SimpleTypeDefinitionImpl* right = MatchingMember(type, nb);
        // The member may itself be a union or a list, so the comparison starts again with the
        // member's own variety.
        if (left && left == right)
            return SameValueOfTypeTried(left, na, nb);
        // Members of one primitive share its values.
        if (left && right && left->GetPrimitiveTypeDefinition() &&
            left->GetPrimitiveTypeDefinition() == right->GetPrimitiveTypeDefinition())
            return SameValueOfTypeTried(left->GetPrimitiveTypeDefinition(), na, nb);
        // Reached when a text fits no member, or when the two members have no primitive type in
        // common; then only identical normalised texts count as equal.
        return SameText(na, nb.c_str());
    }
    if (type->GetVariety() == VarietyList)
    {
        QoXMLVal_SimpleTypeDefinitionImpl* item = type->GetItemTypeDefinition();
        const std::vector<std::u16string> left = ListItems(na), right = ListItems(nb);
        // Unequal item counts must not reach the loop, which indexes both lists by the size of the
        // left one. "1 2" against "1 2 3" ends here and differs as text.
        if (!item || left.size() != right.size())
            return SameText(na, nb.c_str());
        // Items are compared pairwise by value: with integer items "1 02" equals "01 2", but "1 2"
        // does not equal "2 1".
        for (size_t i = 0; i < left.size(); ++i)
            if (!SameValueOfTypeTried(item, QoSymbol(left[i].c_str()), QoSymbol(right[i].c_str())))
                return false;
        return true;
    }
    const QoXSDatatype* datatype = type->GetVariety() == VarietyAtomic ? type->GetDatatype() : nullptr;
    if (datatype)
    {
        // AssignLexical stores the value in the object it is called on, so each text gets its own
        // clone and the type's datatype stays unchanged. As decimals, "1.0" and "1.00" are equal
        // here although their texts differ.
        std::unique_ptr<QoXSDatatype> left(datatype->Clone());
        std::unique_ptr<QoXSDatatype> right(datatype->Clone());
        if (left->AssignLexical(na) && right->AssignLexical(nb))
            return left->Compare(right.get()) == QoXSEqual;
    }
    // The fallback for a type without a datatype, and for texts of which at least one could not be
    // read as a value.
    return SameText(na, nb.c_str());
}
} // namespace

// ---- the declaration ----

const QoSymbolImplClass* QoXMLVal_AttributeDeclarationImpl::GetAttributeClass()
{
    static const QoSymbolImplClass record(GetSchemaComponentClass(), u"attribute");
    return &record;
}

QoXMLVal_AttributeDeclarationImpl* AsAttributeDeclaration(const QoSymbol& component)
{
    return component.GetPointer() &&
                   component.IsKindOf(QoXMLVal_AttributeDeclarationImpl::GetAttributeClass())
               ? static_cast<QoXMLVal_AttributeDeclarationImpl*>(component.GetPointer())
               : nullptr;
}

// The new component goes straight into a handle, so callers hold it through a QoSymbol and not by
// a raw pointer.
QoSymbol CreateAttributeDeclaration(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                                    QoXMLVal_SchemaValidator* validator)
{
    QoSymbol handle;
    handle._SetImpl(new QoXMLVal_AttributeDeclarationImpl(element, schema, validator));
    return handle;
}

QoXMLVal_AttributeDeclarationImpl::QoXMLVal_AttributeDeclarationImpl(
    QoXMLData* element, QoXMLVal_SchemaComponentImpl* owningSchema, QoXMLVal_SchemaValidator* schemaValidator)
    : QoXMLVal_SchemaComponentImpl(element, owningSchema, schemaValidator)
{
}

QoXMLVal_AttributeDeclarationImpl::~QoXMLVal_AttributeDeclarationImpl()
{
    // Within a destructor the call is bound to this class's own ReleaseReferences, not to an
    // override in a derived class.
    ReleaseReferences(nullptr);
}

QoSymbol& QoXMLVal_AttributeDeclarationImpl::GetName(QoSymbol& out) const
{
    out = name;
    return out;
}

// The namespace counts only while form is "qualified". ReadAttributes sets that for top-level
// declarations; a local one depends on its form attribute or the schema's default, and any other
// form gives the empty symbol.
const QoSymbol& QoXMLVal_AttributeDeclarationImpl::GetTargetNamespace() const
{
    if (SameText(form, u"qualified"))
        return QoXMLVal_SchemaComponentImpl::GetTargetNamespace();
    return QoSymbol::GetEmpty();
}

// Lets a declaration be matched directly against an attribute of a document, by local name and
// namespace. Schema components are kept out of this branch and go to the comparison of the base
// class.
bool QoXMLVal_AttributeDeclarationImpl::Equals(const QoSymbol& other) const
{
    if (QoXMLData* item =
            other.GetPointer() && !other.IsKindOf(GetSchemaComponentClass()) ? other.GetXMLData() : nullptr;
        item && item->IsAttribute())
        return SameText(name, item->GetLocalName()) &&
               SameText(GetTargetNamespace(), item->GetNamespaceURI());
    return QoXMLVal_SchemaComponentImpl::Equals(other);
}

void QoXMLVal_AttributeDeclarationImpl::ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester)
{
    if (!CanReleaseReferences(requester))
        return;
    phaseFlags |= PhaseReleased;
    for (QoSymbol* held : {&typeDefinition, &localType, &annotation})
    {
        // The field is emptied before anything is released, so a call that comes back here finds
        // nothing left to release, while the local handle keeps the component until the end of
        // this round.
        QoSymbol h;
        std::swap(h, *held);
        QoXMLVal_SchemaComponentImpl* c = AttributeComponentOf(h);
        // Only components local to this declaration are released along with it. A global type can
        // be in use by other declarations, so here just the handle to it is dropped.
        if (c && c != this && !c->IsGlobal() && !h.IsClass(QoXMLVal_FacetImpl::GetFacetClass()))
            c->ReleaseReferences(parent ? parent : schema);
    }
}

void QoXMLVal_AttributeDeclarationImpl::CopyTo(QoXMLVal_SchemaComponentImpl& target,
                                               QoXMLVal_SchemaComponentImpl* newSchema)
{
    QoXMLVal_SchemaComponentImpl::CopyTo(target, newSchema);
    // A target of another kind gets only what the base class copies.
    if (auto* copy = dynamic_cast<QoXMLVal_AttributeDeclarationImpl*>(&target))
    {
        copy->valueConstraint = valueConstraint;
        copy->use = use;
        copy->form = form;
        copy->localType = localType;
        copy->annotation = annotation;
        // With the flag cleared, ResolveReferences does its work again on the copy, so that a type
        // named by a QName is looked up from the copy's own schema.
        copy->stateFlags &= static_cast<uint8_t>(~StateResolved);
    }
}

void QoXMLVal_AttributeDeclarationImpl::ReadAttributes()
{
    if (!node)
        return;
    const bool hasRef = ReadAttributeText(this, node, u"ref", true).GetPointer() != nullptr;
    if (IsTopLevelItem(node))
    {
        // The constraint is a pair of the value and the word "default" or "fixed"; default="5"
        // becomes ("5", "default"). If both attributes are present, default is taken here and
        // CheckRepresentationConstraints reports the clash as clause 1.
        if (node->FindAttribute(u"default"))
            valueConstraint = QoSymbol::MakePair(ReadAttributeValue(node, u"default"), QoSymbol(u"default"));
        else if (node->FindAttribute(u"fixed"))
            valueConstraint = QoSymbol::MakePair(ReadAttributeValue(node, u"fixed"), QoSymbol(u"fixed"));
        form = QoSymbol(u"qualified");
    }
    else if (!hasRef)
    {
        // A local declaration without a form attribute takes the attributeFormDefault of its
        // schema. One with a ref never gets here, and its form is left as it was.
        auto* s = QoXMLVal_SchemaImpl::From(schema);
        form = node->FindAttribute(u"form") ? ReadAttributeText(this, node, u"form", true)
                                            : (s ? s->attributeFormDefault : QoSymbol());
    }
    // An absent or unknown text leaves use at the value it already had.
    const QoSymbol useText = ReadAttributeText(this, node, u"use", true);
    if (SameText(useText, u"required"))
        use = UseRequired;
    else if (SameText(useText, u"prohibited"))
        use = UseProhibited;
    else if (SameText(useText, u"optional"))
        use = UseOptional;
}

void QoXMLVal_AttributeDeclarationImpl::ReadChildren()
{
    QoXMLVal_SchemaValidator::RegisterIdMetadata(validator, node, {this, nullptr}, {});
    QoXMLVal_SchemaComponentImpl::ReadChildren();
}

// The inline type is kept apart from typeDefinition, so that ResolveReferences can prefer it and
// CheckRepresentationConstraints can still tell that a type attribute stands beside it. A second
// child of the same kind replaces the first.
void QoXMLVal_AttributeDeclarationImpl::OnAddChild(const QoSymbol& child)
{
    if (child.IsClass(QoXMLVal_AnnotationImpl::GetAnnotationClass()))
    {
        QoXMLVal_SchemaValidator::RegisterAnnotationMetadata(validator, child, {this, nullptr}, {});
        annotation = child;
    }
    else if (child.IsClass(QoXMLVal_SimpleTypeDefinitionImpl::GetSimpleTypeClass()))
        localType = child;
}

// Serves declarations built without an XML element, such as the xsi ones. With no node and no
// inline type, ResolveReferences keeps the type given here.
void QoXMLVal_AttributeDeclarationImpl::SetNameAndType(const QoSymbol& newName, const QoSymbol& type)
{
    name = newName;
    typeDefinition = type;
    use = UseOptional;
}

void QoXMLVal_AttributeDeclarationImpl::ResolveReferences()
{
    if (stateFlags & StateResolved)
        return;
    // The flag is set before the type is followed, so a chain of references that leads back here
    // stops instead of recursing without end.
    stateFlags |= StateResolved;
    auto* schemaValidator = AsSchemaValidator10(validator);
    if (localType.GetPointer())
        typeDefinition = localType;
    else if (QoXMLData* typeAttribute = node && schemaValidator ? node->FindAttribute(u"type") : nullptr)
    {
        const QoXSQNameParts q = ReadQNameAttribute(this, typeAttribute);
        const QoSymbol found = schemaValidator->LookUpQName(GetSchema(), typeAttribute, q.localName,
                                                            q.namespaceName, SymbolSpaceTypes, true);
        if (!AsSimpleType(found))
            RaiseComponentError(k_Schema_a_props_correct, attributeDeclarationUnit, __LINE__, u"1",
                                QoXMLValidatorExceptionValue::Make(found, QoSymbol()), validator,
                                HoldSymbol(this), HoldSymbol(this));
        typeDefinition = found;
    }
    // The last choice, after the inline type and the type attribute: a declaration with neither
    // takes any simple type.
    if (!typeDefinition.GetPointer())
        typeDefinition = QoXMLVal_anySimpleTypeImpl::Get();
    for (const QoSymbol* held : {&annotation, &typeDefinition})
        if (QoXMLVal_SchemaComponentImpl* c = AttributeComponentOf(*held))
            c->ResolveReferences();
    // This comes after the type has resolved its own references, because normalising goes through
    // the type. If the type collapses white space, a fixed value " 5 " is kept as "5"; the second
    // half of the pair is carried over unchanged.
    if (use != UseProhibited && valueConstraint.GetPointer())
        if (QoXMLVal_SimpleTypeDefinitionImpl* type = GetType())
            valueConstraint =
                QoSymbol::MakePair(type->NormalizeValue(ValueConstraintValue(valueConstraint), true),
                                   ValueConstraintVariety(valueConstraint));
}

void QoXMLVal_AttributeDeclarationImpl::PropagateMark(bool mark)
{
    if (phaseFlags & PhaseMarked)
        return;
    phaseFlags |= PhaseMarked;
    for (const QoSymbol* held : {&annotation, &typeDefinition})
        if (QoXMLVal_SchemaComponentImpl* c = AttributeComponentOf(*held))
            c->PropagateMark(mark);
}

void QoXMLVal_AttributeDeclarationImpl::CheckRepresentationConstraints()
{
    if (phaseFlags & PhaseChecked)
        return;
    phaseFlags |= PhaseChecked;
    // A prohibited attribute does not have its type and annotation checked from here, and skips
    // the component constraints at the end, but clashes between its own XML attributes are still
    // reported.
    if (use != UseProhibited)
        for (const QoSymbol* held : {&annotation, &typeDefinition})
            if (QoXMLVal_SchemaComponentImpl* c = AttributeComponentOf(*held))
                c->CheckRepresentationConstraints();
    // The clauses below look at XML attributes, so a declaration built without an element ends
    // here.
    if (!node)
        return;
    const QoSymbol self = HoldSymbol(this);
    // The line is a parameter because __LINE__ inside the lambda would give the same number for
    // every clause.
    auto fail = [&](const char16_t* clause, int line)
    {
        RaiseComponentError(k_Schema_src_attribute, attributeDeclarationUnit, line, clause,
                            QoXMLValidatorExceptionValue::Make(name, QoSymbol()), validator, self, self);
    };
    if (node->FindAttribute(u"default") && node->FindAttribute(u"fixed"))
        fail(u"1", __LINE__);
    // A default only makes sense if the attribute may be left out: default="x" with use="required"
    // breaks clause 2.
    if (node->FindAttribute(u"default") && use != UseOptional)
        fail(u"2", __LINE__);
    if (localType.GetPointer() && node->FindAttribute(u"type"))
        fail(u"4", __LINE__);
    if (use != UseProhibited)
        CheckComponentConstraints();
}

void QoXMLVal_AttributeDeclarationImpl::CheckComponentConstraints()
{
    const QoSymbol self = HoldSymbol(this);
    QoXMLVal_SimpleTypeDefinitionImpl* type = GetType();
    if (valueConstraint.GetPointer() && type)
    {
        auto* schemaValidator = AsSchemaValidator10(validator);
        // Prefixes in a value such as a QName are to be read with the namespaces in scope at the
        // declaration. The validator's context is therefore switched to this node for the check
        // and put back before an error is raised.
        QoXMLData* saved = schemaValidator ? schemaValidator->GetInstanceNamespaceContext() : nullptr;
        if (schemaValidator)
            schemaValidator->SetInstanceNamespaceContext(node);
        const bool valid = type->ValidateSimpleValue(ValueConstraintValue(valueConstraint), true, nullptr);
        if (schemaValidator)
            schemaValidator->SetInstanceNamespaceContext(saved);
        if (!valid)
            RaiseComponentError(
                k_Schema_a_props_correct, attributeDeclarationUnit, __LINE__, u"2",
                QoXMLValidatorExceptionValue::Make(ValueConstraintValue(valueConstraint), QoSymbol()),
                validator, self, self, HoldSymbol(type));
        // An ID has to be unique in its document, which a value supplied by the schema could not
        // be if it were used twice, so a default or fixed value is refused even when it is valid
        // as text.
        if (type->IsDerivedFrom(QoSymbol(u"ID"), QoSymbol(XMLSchemaNamespace)))
            RaiseComponentError(
                k_Schema_a_props_correct, attributeDeclarationUnit, __LINE__, u"3",
                QoXMLValidatorExceptionValue::Make(ValueConstraintVariety(valueConstraint), QoSymbol()),
                validator, self, self, HoldSymbol(type));
    }
    // Only NOTATION itself is caught, by name and namespace; a type derived from it under another
    // name passes. The error points at the type attribute if the declaration has one.
    if (type && SameText(type->name, u"NOTATION") && SameText(type->GetTargetNamespace(), XMLSchemaNamespace))
        RaiseValidationError(k_Schema_enumeration_required_notation, attributeDeclarationUnit, __LINE__, u"use",
                             QoXMLValidatorExceptionValue::Make(name, QoSymbol()), validator,
                             node ? node->FindAttribute(u"type") : nullptr, self);
    if (SameText(name, u"xmlns"))
        RaiseComponentError(k_Schema_no_xmlns, attributeDeclarationUnit, __LINE__, nullptr,
                            QoXMLValidatorExceptionValue::Make(name, QoSymbol()), validator, self, self);
    // Of the names in the xsi namespace only the four that XML Schema defines are let through; a
    // declaration of, say, "foo" there is refused.
    if (SameText(GetTargetNamespace(), XMLSchemaInstanceNamespaceText) && !SameText(name, u"type") &&
        !SameText(name, u"nil") && !SameText(name, u"schemaLocation") &&
        !SameText(name, u"noNamespaceSchemaLocation"))
        RaiseComponentError(k_Schema_no_xsi, attributeDeclarationUnit, __LINE__, nullptr,
                            QoXMLValidatorExceptionValue::Make(name, QoSymbol()), validator, self, self);
}

bool QoXMLVal_AttributeDeclarationImpl::CheckAttributeValue(QoXMLData* attribute)
{
    return CheckAttributeValue(attribute, AttributeValueText(attribute));
}

// Clause 2 stands for a missing type, clause 3 for a text the type does not take, and clause 4 for
// a value that differs from the fixed one. Failures are reported through fail; the return value
// does not tell them apart, as the only return gives true.
bool QoXMLVal_AttributeDeclarationImpl::CheckAttributeValue(QoXMLData* attribute, const QoSymbol& text)
{
    const QoSymbol self = HoldSymbol(this);
    auto fail = [&](const char16_t* clause, int line, const QoSymbol& detail)
    {
        RaiseValidationError(k_Schema_cvc_attribute, attributeDeclarationUnit, line, clause,
                             QoXMLValidatorExceptionValue::Make(text, QoSymbol()), validator, attribute, self,
                             detail);
    };
    QoXMLVal_SimpleTypeDefinitionImpl* type = GetType();
    if (!type)
        fail(u"2", __LINE__, QoSymbol());
    if (!type->ValidateSimpleValue(text, true, nullptr))
        fail(u"3", __LINE__, typeDefinition);
    // The fixed value is compared as a value of the type, so that white space the type collapses, or
    // another lexical form of the same number, does not refuse a valid document.
    if (IsFixedConstraint(valueConstraint) &&
        !SameValueOfType(type, text, ValueConstraintValue(valueConstraint)))
        fail(u"4", __LINE__, typeDefinition);
    return true;
}

// ---- the xsi declarations ----

const QoSymbol& QoXMLVal_XSIAttributeDeclarationImpl::GetTargetNamespace() const
{
    // The xsi declarations get no form from SetNameAndType, so the rule of the base class would
    // give an empty namespace; this override does not look at form at all.
    static const QoSymbol ns(XMLSchemaInstanceNamespaceText);
    return ns;
}

const QoSymbolImplClass* QoXMLVal_XSITypeQNameImpl::GetXSITypeQNameClass()
{
    static const QoSymbolImplClass record(GetSimpleTypeClass(), u"QName");
    return &record;
}

QoXMLVal_XSITypeQNameImpl::QoXMLVal_XSITypeQNameImpl(QoXMLVal_SchemaValidator_1_0* schemaValidator,
                                                     const QoSymbol& qnameType)
{
    validator = schemaValidator;
    name = QoSymbol(u"QName");
    // This type has no XML element to read references from, so it is marked as resolved from the
    // start.
    stateFlags |= uint8_t(StateResolved) | uint8_t(ResolutionStarted);
    // If the schema for schemas has not supplied QName yet, the handle is empty and the base type,
    // variety and primitive type are not set here.
    if (QoXMLVal_SimpleTypeDefinitionImpl* base = AsSimpleType(qnameType))
    {
        baseType = qnameType;
        variety = VarietyAtomic;
        derivedByRestriction = true;
        // Taking over the primitive type of the base keeps this type in the value space of QName,
        // although it is a separate object tied to one validator.
        itemOrPrimitiveType = base->itemOrPrimitiveType;
    }
}

void ResolveXSITypes(const QoSymbol& schemaForSchemas)
{
    auto* s =
        schemaForSchemas.GetPointer() && schemaForSchemas.IsKindOf(QoXMLVal_SchemaImpl::GetSchemaClass())
            ? static_cast<QoXMLVal_SchemaImpl*>(schemaForSchemas.GetPointer())
            : nullptr;
    // A symbol that is no schema leaves the types of the last successful call in place.
    if (!s)
        return;
    // Each validator reads its own schema for schemas and releases it with itself: the newest one's
    // types stand, so that no handle outlives the schema its type hangs in.
    XSITypes& types = TheXSITypes();
    const QoSymbol& boolean = s->Find(SymbolSpaceTypes, u"boolean");
    types.qname = s->Find(SymbolSpaceTypes, u"QName");
    // The nil declaration holds the boolean type it was built with, so it is dropped when another
    // boolean arrives, and GetXSINilDeclaration builds a new one. The test has to come before the
    // assignment below, which would make both sides equal.
    if (boolean.GetPointer() != types.boolean.GetPointer())
        types.nilDeclaration = QoSymbol();
    types.boolean = boolean;
}

// One declaration is built on first demand and then shared by all callers. Until ResolveXSITypes
// has supplied boolean, the result is an empty handle, which callers must expect.
QoSymbol GetXSINilDeclaration()
{
    XSITypes& types = TheXSITypes();
    if (!types.nilDeclaration.GetPointer() && types.boolean.GetPointer())
    {
        auto* nil = new QoXMLVal_XSIAttributeDeclarationImpl();
        nil->SetNameAndType(QoSymbol(u"nil"), types.boolean);
        nil->phaseFlags |= QoXMLVal_SchemaComponentImpl::PhaseGlobal;
        types.nilDeclaration._SetImpl(nil);
    }
    return types.nilDeclaration;
}

// Unlike the nil declaration, this one is made anew on each call, because both the declaration and
// its QName type carry the pointer to the given validator. Call ResolveXSITypes first, or the type
// is left without its base.
QoSymbol CreateXSITypeDeclaration(QoXMLVal_SchemaValidator_1_0* validator)
{
    XSITypes& types = TheXSITypes();
    QoSymbol type;
    type._SetImpl(new QoXMLVal_XSITypeQNameImpl(validator, types.qname));
    auto* declaration = new QoXMLVal_XSIAttributeDeclarationImpl();
    declaration->validator = validator;
    declaration->SetNameAndType(QoSymbol(u"type"), type);
    QoSymbol handle;
    handle._SetImpl(declaration);
    return handle;
}
