// What every schema component shares: the defining element, name, parent, phases and equality.

#include "Libs/QoXMLValidator/src/facade/QoXMLValRunValidators.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeString.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SymbolText.h"
#include "Libs/qocore/QoSymbolSetPairImpl.h"
#include "Libs/qocore/QoSymbolStringImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"

#include <string>

namespace
{
const char16_t* const componentUnit = u"libs\\qoxmlvalidator\\src\\schema1.0\\QoXMLVal_SchemaComponentImpl";

// Whether collapsing the white space of a name would change it; most names are written without any,
// and then the value read is the name itself.
bool NameNeedsCollapse(const char16_t* text)
{
    for (const char16_t* p = text; *p; ++p)
        if (*p == u' ' || *p == u'\t' || *p == u'\n' || *p == u'\r')
            return true;
    return false;
}

// The name of a component, white space collapsed, checked as an NCName; the value's own symbol
// when nothing is to collapse, so that no copy is made.
QoSymbol CheckedNCName(const QoXMLVal_SchemaComponentImpl* component, const QoSymbol& value,
                       QoXMLVal_SchemaValidator* validator, QoXMLData* attribute)
{
    const char16_t* text = value.GetPointer() ? value.c_str() : nullptr;
    if (!text || !*text)
        return QoSymbol();
    // A plain ASCII name, as most are, holds no white space: it is the value itself.
    if (QoXSDatatype_NCName::IsPlainASCII(text, std::char_traits<char16_t>::length(text)))
        return value;
    const QoSymbol collapsed =
        NameNeedsCollapse(text) ? NormalizeWhiteSpace(value, WhiteSpaceCollapse) : value;
    const char16_t* name = collapsed.c_str();
    if (QoXSDatatype_NCName::IsPlainASCII(name, std::char_traits<char16_t>::length(name)))
        return collapsed;
    QoXSDatatype_NCName checked;
    if (!checked.AssignLexical(collapsed))
    {
        // The component is still being constructed: the record names the attribute, not a handle to it.
        RaiseValidationError(k_XMLNC_NSProduction, componentUnit, 1161, u"NCName",
                             QoXMLValidatorExceptionValue::Make(collapsed, QoSymbol()),
                             component ? validator : nullptr, attribute);
    }
    return collapsed;
}

// The name a component's element gives. Names repeat across a schema's components (the local
// declarations of its types above all): the symbols of the plain ASCII names read lately are kept by
// their text in a few slots for the thread, so that a repeated name shares one symbol instead of a
// copy of its own that stays as long as its component. Such a name is read as it stands and is its
// own checked form; a symbol never changes once made, so a shared one is as good as a copy.
QoSymbol ReadComponentName(const QoXMLVal_SchemaComponentImpl* component, QoXMLDataAttr* attribute,
                           QoXMLVal_SchemaValidator* validator)
{
    constexpr size_t longestKept = 32;
    const char16_t* text = attribute->GetExpandedValue() ? nullptr : attribute->GetText();
    size_t length = 0;
    size_t hash = 0;
    if (text)
        for (; length <= longestKept && text[length]; ++length)
            hash = hash * 31 + text[length];
    if (!text || text[length] || !QoXSDatatype_NCName::IsPlainASCII(text, length))
        return CheckedNCName(component, AttributeValueText(attribute), validator, attribute);
    struct Slot
    {
        QoSymbol symbol;
        const char16_t* text = nullptr;
        size_t length = 0;
    };
    static thread_local Slot slots[64];
    Slot& slot = slots[(hash ^ (hash >> 6)) & 63];
    if (slot.length == length && std::char_traits<char16_t>::compare(slot.text, text, length) == 0)
        return slot.symbol;
    slot.symbol = QoSymbol(text, length);
    slot.text = slot.symbol.c_str();
    slot.length = length;
    return slot.symbol;
}
} // namespace

QoXMLVal_SchemaComponentImpl::QoXMLVal_SchemaComponentImpl(QoXMLData* element,
                                                           QoXMLVal_SchemaComponentImpl* owningSchema,
                                                           QoXMLVal_SchemaValidator* schemaValidator)
    : validator(schemaValidator), node(element), schema(owningSchema), definingSchema(owningSchema)
{
    if (!element)
        return;
    if (QoXMLDataAttr* attribute = element->FindAttribute(u"name"))
        name = ReadComponentName(this, attribute, validator);
}

QoXMLVal_SchemaComponentImpl::~QoXMLVal_SchemaComponentImpl()
{
    validator = nullptr;
    schema = definingSchema = parent = nullptr;
    node = nullptr;
}

QoSymbol QoXMLVal_SchemaComponentImpl::CheckNCName(const QoXMLVal_SchemaComponentImpl* component,
                                                   const char16_t* text, QoXMLData* attribute)
{
    if (!text || !*text)
        return QoSymbol();
    return CheckedNCName(component, QoSymbol(text), component ? component->validator : nullptr, attribute);
}

QoSymbol& QoXMLVal_SchemaComponentImpl::GetName(QoSymbol& out) const
{
    out = QoSymbol::GetEmpty();
    return out;
}

uint64_t QoXMLVal_SchemaComponentImpl::GetHash() const
{
    QoSymbol own;
    return GetName(own).GetHash();
}

bool QoXMLVal_SchemaComponentImpl::Equals(const QoSymbol& other) const
{
    if (!other.GetPointer())
        return false;
    if (other.IsKindOf(QoSymbolStringImpl::GetStringClass()))
    {
        QoSymbol own;
        GetName(own);
        const char16_t* a = own.c_str();
        const char16_t* b = other.c_str();
        return qoschema::SameZeroEndedText(a ? a : u"", b ? b : u"");
    }
    if (other.IsKindOf(QoSymbolSetPairImpl::GetClassRecord()))
        return other.GetPairFirst() == GetComponentName() && other.GetPairSecond() == GetTargetNamespace();
    if (other.GetClass() != GetClass())
        return false;
    const auto* component = static_cast<const QoXMLVal_SchemaComponentImpl*>(other.GetPointer());
    return component->GetComponentName() == GetComponentName() &&
           component->GetTargetNamespace() == GetTargetNamespace();
}

QoXMLVal_ValidationComponentImpl* QoXMLVal_SchemaComponentImpl::SetEntity(const QoSymbol& newEntity)
{
    QoXMLVal_SchemaComponentImpl* owner = GetSchema();
    if (owner && owner != this)
        return owner->SetEntity(newEntity);
    // Only a schema keeps an entity: a component outside any schema stands for its own.
    return QoXMLVal_ValidationComponentImpl::SetEntity(newEntity);
}

QoXMLVal_ValidationComponentImpl* QoXMLVal_SchemaComponentImpl::GetEntity() const
{
    QoXMLVal_SchemaComponentImpl* owner = GetSchema();
    if (owner && owner != this)
        return owner->GetEntity();
    return QoXMLVal_ValidationComponentImpl::GetEntity();
}

bool QoXMLVal_SchemaComponentImpl::GenerateXMLSchema(QoXMLDataNodeVector& out, QoXMLData*, QoXMLData*)
{
    if (!node)
        return false;
    QoXMLData* clone = node->Clone(true);
    if (!clone)
        return false;
    out.push_back(clone);
    return true;
}

bool QoXMLVal_SchemaComponentImpl::CanReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) const
{
    if (phaseFlags & PhaseReleased)
        return false;
    if (!requester)
        return true;
    if (copySource && copySource != this)
        return true;
    return requester == schema;
}

void QoXMLVal_SchemaComponentImpl::CopyTo(QoXMLVal_SchemaComponentImpl& target,
                                          QoXMLVal_SchemaComponentImpl* newSchema)
{
    target.validator = validator;
    target.node = node;
    target.name = name;
    target.parent = parent;
    target.stateFlags = stateFlags;
    target.phaseFlags = phaseFlags;
    target.schema = newSchema;
    target.definingSchema = definingSchema ? definingSchema : schema;
    target.copySource = this;
    target.SetEntity(HoldSymbol(GetEntity()));
    if (!copySource)
        copySource = this;
}

void QoXMLVal_SchemaComponentImpl::Load()
{
    ReadAttributes();
    ReadChildren();
    stateFlags &= static_cast<uint8_t>(~StateResolved);
    phaseFlags &= static_cast<uint8_t>(~PhaseMarked);
}

void QoXMLVal_SchemaComponentImpl::ReadChildren()
{
    auto* factory = AsSchemaValidator10(validator);
    if (!node || !factory)
        return;
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        if (pos->node && pos->node->IsElement())
            AddChild(factory->CreateComponent(pos->node, GetSchema()));
    }
}

void QoXMLVal_SchemaComponentImpl::AddChild(const QoSymbol& child)
{
    if (!child.GetPointer())
        return;
    OnAddChild(child);
    if (child.IsKindOf(GetSchemaComponentClass()))
        static_cast<QoXMLVal_SchemaComponentImpl*>(child.GetPointer())->SetParent(HoldSymbol(this));
}

QoSymbol QoXMLVal_SchemaComponentImpl::GetParent() const
{
    if (!(stateFlags & StateResolved) || !parent)
        return QoSymbol();
    return HoldSymbol(parent);
}

void QoXMLVal_SchemaComponentImpl::SetParent(const QoSymbol& parentComponent)
{
    if (parentComponent.GetPointer() && parentComponent.GetClass() == QoXMLVal_SchemaImpl::GetSchemaClass())
        phaseFlags |= PhaseGlobal;
    parent = parentComponent.IsKindOf(GetSchemaComponentClass())
                 ? static_cast<QoXMLVal_SchemaComponentImpl*>(parentComponent.GetPointer())
                 : nullptr;
}

QoXMLVal_SchemaComponentImpl* QoXMLVal_SchemaComponentImpl::GetSchema() const
{
    if (!(stateFlags & StateResolved) || !parent || parent == this)
        return schema;
    // Parents form a tree within one schema; the walk is iterative so that deep nesting costs no stack.
    const QoXMLVal_SchemaComponentImpl* at = this;
    for (size_t steps = 0; steps < 1u << 20; ++steps)
    {
        if (!(at->stateFlags & StateResolved) || !at->parent || at->parent == at)
            return at == this ? schema : at->GetSchema();
        at = at->parent;
    }
    return schema;
}

const QoSymbol& QoXMLVal_SchemaComponentImpl::GetTargetNamespace() const
{
    QoXMLVal_SchemaComponentImpl* owner = GetSchema();
    if (owner && owner != this)
        return owner->GetTargetNamespace();
    return QoSymbol::GetEmpty();
}

const QoSymbol& QoXMLVal_SchemaComponentImpl::GetDocumentURI() const
{
    QoXMLVal_SchemaComponentImpl* owner = GetSchema();
    if (owner && owner != this)
        return owner->GetDocumentURI();
    return QoSymbol::GetEmpty();
}
