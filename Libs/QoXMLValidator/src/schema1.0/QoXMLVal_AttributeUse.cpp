/*
 * Pairs one attribute declaration with the use setting and value constraint that an xs:attribute
 * element adds to it. ReadAttributes takes use, default and fixed; ReadChildren then makes a
 * declaration on the same element or, where a ref is written, leaves it open for
 * ResolveReferences. Resolving also settles the value constraint, which the two check methods and
 * CheckFixedValue read afterwards, so they belong after it. Name, namespace, hash and equality are
 * taken from the declaration, so a use has no identity of its own until that declaration is known.
 */
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeUse.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaNamespace.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SymbolText.h"

#include <string>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"

namespace
{
const char16_t* const attributeUseUnit = u"libs\\qoxmlvalidator\\src\\schema1.0\\QoXMLVal_AttributeUse";
const char16_t* const XMLNamespace = u"http://www.w3.org/XML/1998/namespace";

bool UseSameText(const QoSymbol& s, const char16_t* text)
{
    return qoschema::SameText(s, text);
}

bool IsSchemaChild(QoXMLData* element, const char16_t* localName)
{
    return qoschema::IsSchemaElementNamed(element, localName);
}
} // namespace

// The record is a function-local static, made at the first call and shared by later ones. It names
// the schema component class as its parent, so a use also passes where any schema component is
// accepted.
const QoSymbolImplClass* QoXMLVal_AttributeUseImpl::GetAttributeUseClass()
{
    static const QoSymbolImplClass record(GetSchemaComponentClass(), u"attribute-use");
    return &record;
}

// The empty symbol is tested first because the class question is asked of the component behind it.
// The result is a bare pointer that holds nothing: the caller's symbol has to stay alive while it
// is used.
QoXMLVal_AttributeUseImpl* AsAttributeUse(const QoSymbol& component)
{
    return component.GetPointer() && component.IsKindOf(QoXMLVal_AttributeUseImpl::GetAttributeUseClass())
               ? static_cast<QoXMLVal_AttributeUseImpl*>(component.GetPointer())
               : nullptr;
}

QoSymbol CreateAttributeUse(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                            QoXMLVal_SchemaValidator* validator)
{
    QoSymbol handle;
    handle._SetImpl(new QoXMLVal_AttributeUseImpl(element, schema, validator));
    return handle;
}

QoXMLVal_AttributeUseImpl::QoXMLVal_AttributeUseImpl(QoXMLData* element,
                                                     QoXMLVal_SchemaComponentImpl* owningSchema,
                                                     QoXMLVal_SchemaValidator* schemaValidator)
    : QoXMLVal_SchemaComponentImpl(nullptr, owningSchema, schemaValidator)
{
    // The declaration checks the name; the use only stands on the element.
    node = element;
}

QoXMLVal_AttributeUseImpl::~QoXMLVal_AttributeUseImpl()
{
    ReleaseReferences(nullptr);
}

QoSymbol& QoXMLVal_AttributeUseImpl::GetName(QoSymbol& out) const
{
    // A use whose ref is still open has no declaration and answers with an empty name; the out
    // symbol is reset so that the caller's old value does not survive.
    if (QoXMLVal_AttributeDeclarationImpl* d = GetDeclaration())
        return d->GetName(out);
    out = QoSymbol();
    return out;
}

const QoSymbol& QoXMLVal_AttributeUseImpl::GetComponentName() const
{
    QoXMLVal_AttributeDeclarationImpl* d = GetDeclaration();
    return d ? d->GetComponentName() : QoSymbol::GetEmpty();
}

const QoSymbol& QoXMLVal_AttributeUseImpl::GetTargetNamespace() const
{
    QoXMLVal_AttributeDeclarationImpl* d = GetDeclaration();
    return d ? d->GetTargetNamespace() : QoSymbol::GetEmpty();
}

// Hashes the name without the namespace, so uses of the same name from two namespaces share a hash
// and Equals has to part them. The hash changes when a ref is resolved, from that of the empty
// name to that of the declaration's: a use must be resolved before it goes into a set, or it can
// no longer be found there.
uint64_t QoXMLVal_AttributeUseImpl::GetHash() const
{
    return GetComponentName().GetHash();
}

// Two uses are equal when their declarations are. A symbol that is not a use is handed to the
// declaration's own comparison, which lets a declaration serve as the probe in a set of uses.
bool QoXMLVal_AttributeUseImpl::Equals(const QoSymbol& other) const
{
    QoXMLVal_AttributeDeclarationImpl* mine = GetDeclaration();
    if (QoXMLVal_AttributeUseImpl* use = AsAttributeUse(other))
    {
        QoXMLVal_AttributeDeclarationImpl* theirs = use->GetDeclaration();
        if (use == this)
            return true;
        // With either declaration missing there is nothing to compare by, so an unresolved use
        // equals itself and no other use.
        if (!mine || !theirs)
            return false;
        return mine == theirs || mine->Equals(use->attributeDeclaration);
    }
    return mine && mine->Equals(other);
}

void QoXMLVal_AttributeUseImpl::ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester)
{
    if (!CanReleaseReferences(requester))
        return;
    phaseFlags |= PhaseReleased;
    // The member is emptied before the declaration is released, so a call that comes back here
    // finds nothing left to release. A global declaration is merely let go of, since other
    // references may name it; a local one was made by this use and is released in the name of the
    // parent, or of the schema when there is no parent.
    QoSymbol held;
    std::swap(held, attributeDeclaration);
    if (QoXMLVal_AttributeDeclarationImpl* d = AsAttributeDeclaration(held); d && !d->IsGlobal())
        d->ReleaseReferences(parent ? parent : schema);
}

void QoXMLVal_AttributeUseImpl::CopyTo(QoXMLVal_SchemaComponentImpl& target,
                                       QoXMLVal_SchemaComponentImpl* newSchema)
{
    QoXMLVal_SchemaComponentImpl::CopyTo(target, newSchema);
    if (auto* copy = dynamic_cast<QoXMLVal_AttributeUseImpl*>(&target))
    {
        // The copy names the same declaration component as its source; no second declaration is
        // made.
        copy->use = use;
        copy->valueConstraint = valueConstraint;
        copy->attributeDeclaration = attributeDeclaration;
    }
}

void QoXMLVal_AttributeUseImpl::ReadAttributes()
{
    if (!node)
        return;
    const QoSymbol useText = ReadAttributeText(this, node, u"use", true);
    // The presence test comes first, so a missing attribute means optional whatever text was read.
    // A text that is none of the three words leaves the member as it was.
    if (!node->FindAttribute(u"use") || UseSameText(useText, u"optional"))
        use = UseOptional;
    else if (UseSameText(useText, u"prohibited"))
        use = UseProhibited;
    else if (UseSameText(useText, u"required"))
        use = UseRequired;
    // The constraint is a pair of value and variety: default="5" becomes ("5", "default"). When
    // both attributes are written the default is taken here, and CheckRepresentationConstraints
    // reports the clash from the element itself.
    if (node->FindAttribute(u"default"))
        valueConstraint = QoSymbol::MakePair(ReadAttributeValue(node, u"default"), QoSymbol(u"default"));
    else if (node->FindAttribute(u"fixed"))
        valueConstraint = QoSymbol::MakePair(ReadAttributeValue(node, u"fixed"), QoSymbol(u"fixed"));
}

void QoXMLVal_AttributeUseImpl::ReadChildren()
{
    if (!node)
        return;
    // Without a ref the declaration is made on this very element and loaded at once, with the use
    // as its parent. The parent is set before Load so that it is already known while the
    // declaration reads. The rest of the method concerns references.
    if (!ReadAttributeText(this, node, u"ref", true).GetPointer())
    {
        attributeDeclaration = CreateAttributeDeclaration(node, schema, validator);
        auto* declaration = GetDeclaration();
        declaration->SetParent(HoldSymbol(this));
        declaration->Load();
        return;
    }
    const QoSymbol self = HoldSymbol(this);
    // A reference must leave the type and form to the declaration it names. They are looked for in
    // the order type, form, simpleType child, and the first one found is the node the error points
    // at.
    QoXMLData* offending = nullptr;
    if (QoXMLData* type = node->FindAttribute(u"type"); type && AttributeValueText(type).GetPointer())
        offending = type;
    else if (QoXMLData* form = node->FindAttribute(u"form"); form && AttributeValueText(form).GetPointer())
        offending = form;
    else
        for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos) && !offending; pos = pos->next)
            if (IsSchemaChild(pos->node, u"simpleType"))
                offending = pos->node;
    if (offending)
        RaiseValidationError(k_Schema_src_attribute, attributeUseUnit, __LINE__, u"3.2",
                             QoXMLValidatorExceptionValue::Make(QoSymbol(), QoSymbol()), validator, offending,
                             self);
    if (validator && (validator->GetFlags() & QoXMLVal_SchemaValidator::FlagRegisterMetadata))
    {
        // Metadata is registered just when the validator asks for it by flag. A validator that is
        // not a 1.0 one yields no factory, and the annotation loop then ends before its first
        // step.
        QoXMLVal_SchemaValidator::RegisterIdMetadata(validator, node, {this, nullptr}, {});
        auto* factory = AsSchemaValidator10(validator);
        for (QoXMLDataChildPos pos = node->BeginChildren(); factory && !node->IsEnd(pos); pos = pos->next)
            if (IsSchemaChild(pos->node, u"annotation"))
                QoXMLVal_SchemaValidator::RegisterAnnotationMetadata(
                    validator, factory->CreateComponent(pos->node, schema), {this, nullptr}, {});
    }
}

void QoXMLVal_AttributeUseImpl::ResolveReferences()
{
    if (stateFlags & StateResolved)
        return;
    // Set before the work starts, so that a path of references leading back here returns at once
    // instead of recursing.
    stateFlags |= StateResolved;
    auto* schemaValidator = AsSchemaValidator10(validator);
    if (!attributeDeclaration.GetPointer() && node && schemaValidator)
        if (QoXMLData* ref = node->FindAttribute(u"ref"))
        {
            const QoXSQNameParts q = ReadQNameAttribute(this, ref);
            // The schema for schemas refers to xml:lang of the namespace it imports; until imports
            // are read, that one reference stays open. Anywhere else an unknown name is an error.
            QoXMLVal_SchemaComponentImpl* owner = GetSchema();
            const bool fromSchemaForSchemas = owner &&
                                              UseSameText(owner->GetTargetNamespace(), XMLSchemaNamespace) &&
                                              UseSameText(q.namespaceName, XMLNamespace);
            attributeDeclaration = schemaValidator->LookUpQName(
                GetSchema(), ref, q.localName, q.namespaceName, SymbolSpaceAttributes, !fromSchemaForSchemas);
            unresolvedImport = !attributeDeclaration.GetPointer();
        }
    QoXMLVal_AttributeDeclarationImpl* declaration = GetDeclaration();
    if (!declaration)
        return;
    // The declaration goes first because its value constraint and its type are read just below.
    declaration->ResolveReferences();
    if (!valueConstraint.GetPointer())
    {
        // A use that writes no constraint takes over its declaration's. From here on the member
        // alone does not tell whose value it is; CheckComponentConstraints looks at the element
        // again to find out.
        valueConstraint = declaration->valueConstraint;
        return;
    }
    // The value is replaced by its normalized form and the variety is kept, so the later
    // comparisons see what the type sees. Without a type the text stays as written.
    if (QoXMLVal_SimpleTypeDefinitionImpl* type = declaration->GetType())
        valueConstraint =
            QoSymbol::MakePair(type->NormalizeValue(ValueConstraintValue(valueConstraint), true),
                               ValueConstraintVariety(valueConstraint));
}

void QoXMLVal_AttributeUseImpl::PropagateMark(bool mark)
{
    if (phaseFlags & PhaseMarked)
        return;
    // Marked before passing the mark on, which ends a circle that leads back to this use.
    phaseFlags |= PhaseMarked;
    if (QoXMLVal_AttributeDeclarationImpl* d = GetDeclaration())
        d->PropagateMark(mark);
}

void QoXMLVal_AttributeUseImpl::CheckRepresentationConstraints()
{
    if (phaseFlags & PhaseChecked)
        return;
    phaseFlags |= PhaseChecked;
    if (!node)
        return;
    const QoSymbol self = HoldSymbol(this);
    auto fail = [&](const char16_t* clause, int line)
    {
        RaiseComponentError(k_Schema_src_attribute, attributeUseUnit, line, clause,
                            QoXMLValidatorExceptionValue::Make(GetComponentName(), QoSymbol()), validator,
                            self, self);
    };
    // Read from the element and not from valueConstraint, which has room for one of the two.
    if (ReadAttributeText(this, node, u"default", true).GetPointer() &&
        ReadAttributeText(this, node, u"fixed", true).GetPointer())
        fail(u"1", __LINE__);
    QoXMLVal_AttributeDeclarationImpl* declaration = GetDeclaration();
    const QoSymbol& declared = declaration ? declaration->valueConstraint : QoSymbol::GetEmpty();
    if (valueConstraint.GetPointer() || declared.GetPointer())
    {
        // A default makes sense just where the attribute may be left out. With use="required"
        // default="x" the variety is "default" and use is not UseOptional, so clause 2 fails; the
        // same holds for a ref whose declaration brings the default.
        const bool isDefault = UseSameText(ValueConstraintVariety(valueConstraint), u"default") ||
                               UseSameText(ValueConstraintVariety(declared), u"default");
        if (isDefault && (use != UseOptional || (declaration && declaration->use != UseOptional)))
            fail(u"2", __LINE__);
    }
    const bool hasName = ReadAttributeText(this, node, u"name", true).GetPointer() != nullptr;
    const bool hasRef = ReadAttributeText(this, node, u"ref", true).GetPointer() != nullptr;
    // Equal flags mean that both attributes are written or neither is; exactly one of name and ref
    // must be there.
    if (hasName == hasRef)
        fail(u"3.1", __LINE__);
    if (declaration)
        declaration->CheckRepresentationConstraints();
    // A prohibited use contributes no attribute, so its value constraint is not judged.
    if (use != UseProhibited)
        CheckComponentConstraints();
}

void QoXMLVal_AttributeUseImpl::CheckComponentConstraints()
{
    QoXMLVal_AttributeDeclarationImpl* declaration = GetDeclaration();
    if (!valueConstraint.GetPointer() || !declaration)
        return;
    const QoSymbol self = HoldSymbol(this);
    QoXMLVal_SimpleTypeDefinitionImpl* type = declaration->GetType();
    const QoSymbol& declared = declaration->valueConstraint;
    // A fixed declaration admits only the same fixed value, compared as a value of the type.
    if (declared.GetPointer() && IsFixedConstraint(declared) &&
        (!IsFixedConstraint(valueConstraint) ||
         !SameValueOfType(type, ValueConstraintValue(valueConstraint), ValueConstraintValue(declared))))
        RaiseComponentError(
            k_Schema_au_props_correct, attributeUseUnit, __LINE__, u"2",
            QoXMLValidatorExceptionValue::Make(ValueConstraintValue(valueConstraint), QoSymbol()), validator,
            self, self, HoldSymbol(type));
    if (!type)
        return;
    auto* schemaValidator = AsSchemaValidator10(validator);
    // The value may hold prefixes that have to be looked up in the scopes of the use's own
    // element. The context is switched to it for this validation and the earlier one put back
    // after it.
    QoXMLData* saved = schemaValidator ? schemaValidator->GetInstanceNamespaceContext() : nullptr;
    if (schemaValidator)
        schemaValidator->SetInstanceNamespaceContext(node);
    const bool valid = type->ValidateSimpleValue(ValueConstraintValue(valueConstraint), true, nullptr);
    if (schemaValidator)
        schemaValidator->SetInstanceNamespaceContext(saved);
    // A value constraint the use does not write is its declaration's: the record is about the
    // declaration, whose element writes the value.
    const bool written = node && (node->FindAttribute(u"default") || node->FindAttribute(u"fixed"));
    const QoSymbol about = written ? self : HoldSymbol(declaration);
    if (!valid)
        RaiseComponentError(
            k_Schema_a_props_correct, attributeUseUnit, __LINE__, u"2",
            QoXMLValidatorExceptionValue::Make(ValueConstraintValue(valueConstraint), QoSymbol()), validator,
            about, about, HoldSymbol(type));
    // An ID must be unique in a document, which a default or fixed value repeated on several
    // elements could not be.
    if (type->IsDerivedFrom(QoSymbol(u"ID"), QoSymbol(XMLSchemaNamespace)))
        RaiseComponentError(
            k_Schema_a_props_correct, attributeUseUnit, __LINE__, u"3",
            QoXMLValidatorExceptionValue::Make(ValueConstraintVariety(valueConstraint), QoSymbol()),
            validator, about, about, HoldSymbol(type));
}

bool QoXMLVal_AttributeUseImpl::CheckFixedValue(QoXMLData* attribute)
{
    // Nothing is compared unless the use is fixed. The answer is true whenever the method returns,
    // since a mismatch leaves it by an exception.
    if (!IsFixedConstraint(valueConstraint))
        return true;
    QoXMLVal_AttributeDeclarationImpl* declaration = GetDeclaration();
    // Compared as values of the type: 1.0 is the fixed 1 of a decimal.
    if (!SameValueOfType(declaration ? declaration->GetType() : nullptr, AttributeValueText(attribute),
                         ValueConstraintValue(valueConstraint)))
        RaiseValidationError(k_Schema_cvc_au, attributeUseUnit, __LINE__, nullptr,
                             QoXMLValidatorExceptionValue::Make(AttributeValueText(attribute), QoSymbol()),
                             validator, attribute, HoldSymbol(this));
    return true;
}
