// Type metadata: a value or a piece of content checked against the type without validating the
// document. Errors the grammar raises end as false and, when the caller wants it, as a message; the
// validator's mode, namespace context and pending causes and the nodes' children are as before
// whichever way a check ends.

#include <string>
#include <string_view>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/infoset/QoXMLValInfoset_PSVI.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorMetaData.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_AttlistDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_elementdecl.h"
#include "Libs/qocore/QoStringText.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLineHelper.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLDataLocationList.h"
#include "resources/resource.h"

namespace
{
// Passed along with the line number when a validation error is raised here.
const char16_t kTypeChecksUnit[] = u"Libs\\QoXMLValidator\\src\\metadata\\QoXMLValidatorTypeDefinitionImpl";

QoXMLValidatorInfoImpl* InfoImplOf(QoXMLValidator* validator)
{
    return validator ? AsInfoImpl(validator->GetInfo().GetPointer()) : nullptr;
}

// The facade's pending causes, cut back to their count at construction when the scope ends.
class PendingScope
{
public:
    // A null facade is allowed and turns the scope into a no-op.
    explicit PendingScope(QoXMLValidator* facade)
        : facade(facade), count(facade ? facade->GetPendingRecords().size() : 0)
    {
    }
    ~PendingScope()
    {
        // Cuts only the records added at the end: with 2 at the start and 5 now, the first 2
        // remain. If the list has become shorter meanwhile it is left alone, since growing it
        // would add empty records.
        if (facade && facade->GetPendingRecords().size() > count)
            facade->GetPendingRecords().resize(count);
    }
    PendingScope(const PendingScope&) = delete;
    PendingScope& operator=(const PendingScope&) = delete;

private:
    QoXMLValidator* facade;
    size_t count;
};

// The schema validator's single-node setting for the node's document, put back when the scope ends.
class SingleNodeScope
{
public:
    SingleNodeScope(QoXMLVal_SchemaValidator_1_0* schema, QoXMLData* element) : schema(schema)
    {
        if (!schema)
            return;
        // Both settings are read before either is changed, so the destructor can put back exactly
        // what the caller had.
        mode = schema->GetAssessmentMode();
        context = schema->GetInstanceNamespaceContext();
        schema->SetAssessmentMode(1);
        schema->SetInstanceNamespaceContext(element);
    }
    ~SingleNodeScope()
    {
        // Runs during unwinding as well. Where the scope stands inside a try block, the old
        // settings are back before the catch handler builds its message.
        if (!schema)
            return;
        schema->SetAssessmentMode(mode);
        schema->SetInstanceNamespaceContext(context);
    }
    SingleNodeScope(const SingleNodeScope&) = delete;
    SingleNodeScope& operator=(const SingleNodeScope&) = delete;

private:
    QoXMLVal_SchemaValidator_1_0* schema;
    int mode = 0;
    QoXMLData* context = nullptr;
};

QoXMLVal_SchemaValidator_1_0* SchemaValidatorOf(const QoXMLVal_SchemaComponentImpl* c)
{
    // Null for a missing component and also for one whose validator is of another class; callers
    // have to expect both.
    return c ? dynamic_cast<QoXMLVal_SchemaValidator_1_0*>(c->validator) : nullptr;
}

// Exchanges the children of two nodes for as long as it lives.
class ChildSwap
{
public:
    // Swapping twice restores the start, so constructor and destructor run the same code. Both
    // nodes must outlive the object.
    ChildSwap(QoXMLData* a, QoXMLData* b) : a(a), b(b) { Swap(); }
    ~ChildSwap() { Swap(); }
    ChildSwap(const ChildSwap&) = delete;
    ChildSwap& operator=(const ChildSwap&) = delete;

private:
    static QoXMLDataChildEntry* End(QoXMLData* node)
    {
        // Gives the position behind the last entry, which is null when the list has no end entry.
        // It walks the whole list, so its cost grows with the number of children.
        QoXMLDataChildEntry* pos = node->BeginChildren();
        while (pos && !node->IsEnd(pos))
            pos = pos->next;
        return pos;
    }
    static bool IsEmpty(QoXMLData* node)
    {
        QoXMLDataChildEntry* first = node->BeginChildren();
        return !first || node->IsEnd(first);
    }
    // a's entries go behind b's, then b's own entries go to a: both keep their order.
    void Swap()
    {
        // Emptiness and first entry of b are read before anything moves, because afterwards b also
        // holds the entries of a. With a = 1, 2 and b = 3, b becomes 3, 1, 2 and moved stands at
        // 1; the range from 3 up to moved then goes to a, leaving a = 3 and b = 1, 2.
        const bool bEmpty = IsEmpty(b);
        QoXMLDataChildEntry* firstOfB = b->BeginChildren();
        QoXMLDataChildEntry* moved =
            IsEmpty(a) ? End(b) : b->MoveChildrenFrom(End(b), a, a->BeginChildren(), End(a), nullptr, false);
        // If b had no entries of its own there is nothing to hand back, and firstOfB would not
        // mark a usable range.
        if (!bEmpty)
            a->MoveChildrenFrom(End(a), b, firstOfB, moved, nullptr, false);
    }
    QoXMLData* a;
    QoXMLData* b;
};

bool IsNamespaceDeclaration(QoXMLData* attribute)
{
    const std::u16string_view name(attribute->GetName() ? attribute->GetName() : u"");
    // The colon belongs to the prefix, so "xmlns:p" matches and "xmlnsp" does not. A shorter name
    // is simply compared whole, and a missing name counts as empty.
    return name == u"xmlns" || name.substr(0, 6) == u"xmlns:";
}
} // namespace

bool QoXMLValidatorTypeDefinitionImpl::ReportCaughtError(const QoXMLValidatorException& record,
                                                         QoString* message) const
{
    // The result is false on each path, so a catch handler can return this call directly. Without
    // a message to fill, or without a validator, the error is not recorded either.
    if (!message || !validator)
        return false;
    // Has to come before the lines are collected, because they are gathered from the validator and
    // not from the exception.
    validator->RecordException(record, false);
    QoXMLAppOutputMsgLineVector lines;
    CollectValidatorMessageLines(validator, lines, CollectErrorLines);
    QoXMLDataLocationList* locations = QoXMLDataLocationList::Create();
    QoString text = RenderMessageLinesAsText(lines, locations);
    QoXMLDataLocationList::Destroy(locations);
    message->MoveAssign(text);
    return false;
}

bool QoXMLValidatorTypeDefinitionImpl::CheckValue(const QoString& text, bool normalise, QoString* message,
                                                  int32_t flags) const
{
    const DecodedType d = DecodeTypeComponent();
    // Stands outside the try block, so the causes are still there when the handler renders them
    // and are cut back only on return.
    PendingScope pending(validator);
    // Attributes are checked with the text as given: normalise and flags have no effect on this
    // branch.
    if (d.attribute)
    {
        if (validator)
            validator->BindInfoValidators(nullptr, nullptr);
        try
        {
            return CheckAttributeValue(component, QoSymbol(text.c_str()), nullptr);
        }
        catch (const QoXMLValidatorException& record)
        {
            return ReportCaughtError(record, message);
        }
    }
    if (d.form == FormNone)
        return false;
    // Resolving changes the copy only; the message at the end still quotes the text the caller
    // passed in.
    QoString copy = text;
    if (normalise)
    {
        QoXMLValidatorInfoImpl* info = InfoImplOf(validator);
        // A failed resolution is a failed check, and message has been handed over for its reason.
        // Without an info object the text is checked unresolved.
        if (info && !info->ResolveValue(copy, flags, message))
            return false;
    }
    if (d.element)
    {
        // Only a content model of child elements restricts text; with the other content types any
        // text is accepted.
        if (d.element->GetContentType() != QoXMLVal_contentspec::ContentChildren)
            return true;
        for (char16_t c : copy.View())
            if (!QoStringText::IsWhiteSpace(c))
            {
                if (message)
                    message->LoadString(IDS_TYPE_TEXT_IN_ELEMENT_CONTENT);
                return false;
            }
        return true;
    }
    QoXMLVal_SimpleTypeDefinitionImpl* simple = d.simple;
    if (d.complex)
    {
        // Mixed content takes any text. Otherwise the type must have simple content, whose simple
        // type then does the check; a type without it refuses even an empty text.
        if (d.complex->IsMixed())
            return true;
        simple = AsSimpleType(d.complex->contentType);
        if (!simple)
        {
            if (message)
                message->LoadString(IDS_TYPE_CONTENT_NOT_SIMPLE);
            return false;
        }
    }
    // The copy supplies a terminating null, which the view does not promise.
    const QoSymbol value(std::u16string(copy.View()).c_str());
    const bool valid = simple->ValidateValue(value, true, nullptr);
    if (!valid && message)
    {
        // A temporary wrapper around the same component, needed because GetQualifiedName takes a
        // metadata object.
        const QoXMLValidatorMetaData named(new QoXMLValidatorTypeDefinitionImpl(component, validator));
        QoXMLValidatorInfoImpl* info = InfoImplOf(validator);
        const QoString name =
            info ? info->GetQualifiedName(named, false) : QoString(named->GetNameText().c_str());
        message->FormatResource(IDS_TYPE_VALUE_NOT_ALLOWED, text.c_str(), name.c_str());
    }
    return valid;
}

bool QoXMLValidatorTypeDefinitionImpl::CheckNodeValue(QoXMLData* node, bool resultIfMissing,
                                                      QoString* message) const
{
    if (!node)
        return false;
    const DecodedType d = DecodeTypeComponent();
    // These types have no single text value to check, so the caller decides what that means. A
    // mixed complex type without a simple content type ends here too, although CheckValue would
    // accept its text.
    if (d.form == FormNone || d.element || (d.complex && !AsSimpleType(d.complex->contentType)))
        return resultIfMissing;
    if (d.attribute)
    {
        try
        {
            // Failure arrives as an exception, so getting past the call means the attribute is
            // valid.
            d.attribute->Validate(node);
            return true;
        }
        catch (const QoXMLValidatorException& record)
        {
            return ReportCaughtError(record, message);
        }
    }
    const char16_t* text = node->GetText();
    if (!text || !*text)
    {
        text = nullptr;
        QoXMLDataChildEntry* first = node->BeginChildren();
        // A node without text of its own may keep it in a child. Only the first entry is
        // considered, and only if it is a Text node; otherwise an empty string is checked, and the
        // type decides whether that is allowed.
        if (first && !node->IsEnd(first) && first->node && first->node->GetKind() == QoXMLDataKind::Text)
            text = first->node->GetText();
    }
    return CheckValue(QoString(text ? text : u""), true, message, node->IsAttribute() ? 3 : 2);
}

bool QoXMLValidatorTypeDefinitionImpl::ValidateAttributeNode(QoXMLData* attribute, QoString* message) const
{
    const DecodedType d = DecodeTypeComponent();
    if (!d.simple || !attribute)
        return false;
    PendingScope pending(validator);
    const QoInfoset_InformationItem item = QoInfoset_InformationItem::FromAttributeNode(attribute);
    QoXMLVal_SchemaValidator_1_0* schema = SchemaValidatorOf(d.simple);
    try
    {
        // The parent element becomes the namespace context, since an attribute carries no
        // declarations itself. The scope ends before the catch handler runs.
        SingleNodeScope single(schema, attribute->GetParent());
        const char16_t* raw = item.GetRawText();
        const QoSymbol value(raw ? raw : u"");
        // A plain false is turned into an exception, so that a refused value and an error raised
        // deeper down reach the same handler and the same message code.
        if (!d.simple->ValidateValue(value, true, nullptr))
            RaiseValidationError(k_Schema_cvc_attribute, kTypeChecksUnit, __LINE__, u"3",
                                 QoXMLValidatorExceptionValue::Make(value, QoSymbol()), schema, item,
                                 attribute);
        // Filled only after the value has passed and attached last, so a failed check leaves no
        // new record on the attribute.
        QoSymbol record;
        SetAttributePSVIProperty(record, QoXMLValInfoset_AttributePSVIImpl::PropertyTypeDefinition, component,
                                 item);
        // Stores the normalised value, not the raw text that was validated.
        SetAttributePSVIProperty(record, QoXMLValInfoset_AttributePSVIImpl::PropertyValue,
                                 d.simple->NormalizeValue(value, true), item);
        AttachPSVI(item, record);
        return true;
    }
    catch (const QoXMLValidatorException& record)
    {
        return ReportCaughtError(record, message);
    }
}

bool QoXMLValidatorTypeDefinitionImpl::ValidateElementNode(QoXMLData* element, QoString* message) const
{
    const DecodedType d = DecodeTypeComponent();
    if ((!d.simple && !d.complex) || !element)
        return false;
    PendingScope pending(validator);
    const QoInfoset_InformationItem item = QoInfoset_InformationItem::FromElementNode(element);
    // The two pointers have different classes, so one is cast to the common base to give the
    // conditional a single type.
    const QoXMLVal_SchemaComponentImpl* owner =
        d.simple ? static_cast<const QoXMLVal_SchemaComponentImpl*>(d.simple) : d.complex;
    QoXMLVal_SchemaValidator_1_0* schema = SchemaValidatorOf(owner);
    // The schema validator does the work here and cannot be absent, whereas ValidateAttributeNode
    // can check a value without one.
    if (!schema)
        return false;
    try
    {
        SingleNodeScope single(schema, element);
        schema->ValidateElementItemAgainstType(element, component, false);
        QoSymbol record;
        SetElementPSVIProperty(record, QoXMLValInfoset_ElementPSVIImpl::PropertyTypeDefinition, component,
                               item);
        // Only a simple type gets a value in the record; for a complex type, even one with simple
        // content, just the type definition is stored.
        if (d.simple)
        {
            const char16_t* raw = item.GetRawText();
            SetElementPSVIProperty(record, QoXMLValInfoset_ElementPSVIImpl::PropertyValue,
                                   d.simple->NormalizeValue(QoSymbol(raw ? raw : u""), true), item);
        }
        AttachPSVI(item, record);
        return true;
    }
    catch (const QoXMLValidatorException& record)
    {
        return ReportCaughtError(record, message);
    }
}

bool QoXMLValidatorTypeDefinitionImpl::CheckContent(QoXMLData* element, QoXMLData* fragment,
                                                    bool complete) const
{
    const DecodedType d = DecodeTypeComponent();
    if (d.form == FormNone || !fragment)
        return false;
    // A DTD content model is checked on the fragment where it stands: element may be null, and
    // complete is not used.
    if (d.element)
    {
        const QoXMLVal_contentspec* spec = d.element->GetContentSpec();
        if (!spec)
            return false;
        QoXMLDataChildEntry* end = fragment->BeginChildren();
        while (end && !fragment->IsEnd(end))
            end = end->next;
        return spec->CheckChildRange(fragment->BeginChildren(), end, d.element->GetDTDValidator());
    }
    if (d.complex)
    {
        if (!element)
            return false;
        try
        {
            // The check runs on element, so the fragment's children are lent to it for the
            // duration. The destructor gives them back after the result is computed, and before
            // the handler runs if an error is raised.
            ChildSwap swap(element, fragment);
            QoXMLDataChildEntry* end = element->BeginChildren();
            while (end && !element->IsEnd(end))
                end = end->next;
            return d.complex->IsAcceptableContent(element->BeginChildren(), element->BeginChildren(), end,
                                                  complete);
        }
        catch (const QoXMLValidatorException& record)
        {
            if (validator)
                validator->RecordException(record, false);
            return false;
        }
    }
    // For a simple type only the kind of the nodes matters: the text is not compared with the
    // type, and an empty fragment passes.
    for (QoXMLDataChildEntry* pos = fragment->BeginChildren(); pos && !fragment->IsEnd(pos); pos = pos->next)
        if (!pos->node || pos->node->GetKind() != QoXMLDataKind::Text)
            return false;
    return true;
}

bool QoXMLValidatorTypeDefinitionImpl::CountMatchingChildren(QoXMLData* element, int32_t& count) const
{
    const DecodedType d = DecodeTypeComponent();
    if (d.form == FormNone || !element)
        return false;
    if (d.complex)
        return d.complex->IsAcceptableChildList(element, count);
    if (d.element)
    {
        const QoXMLVal_contentspec* spec = d.element->GetContentSpec();
        return spec && spec->CountMatchingChildren(element, d.element->GetDTDValidator(), count);
    }
    // This branch leaves count untouched, so a caller that reads it for a simple type must have
    // set it beforehand.
    for (QoXMLDataChildEntry* pos = element->BeginChildren(); pos && !element->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (!child)
            return false;
        if (child->IsAttribute())
        {
            // Attributes stand in the same list as the other children. Namespace declarations are
            // let through; another attribute makes the element unfit for a simple type.
            if (!IsNamespaceDeclaration(child))
                return false;
        }
        else if (child->GetKind() != QoXMLDataKind::Text && child->GetKind() != QoXMLDataKind::CData)
            return false;
    }
    return true;
}
