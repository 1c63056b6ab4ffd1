// The analyser of the XBRL taxonomy records and the lines it builds: each of the six kinds gets its
// own line whatever the record's clause, with the record's item shown as a value for its subject.

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisContext.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorArgumentSymbols.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorXBRLMsg.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/xmldata/src/QoInfoset_WrapperSymbolImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "resources/resource.h"

namespace
{
// Create fills the symbol through its first parameter. The symbol stands for the item itself and
// not for its text, which is why AnalyzeXBRL takes it for elements and turns to
// MakeItemValueSymbol for other items.
QoSymbol WrappedItem(const QoInfoset_InformationItem& item)
{
    QoSymbol out;
    QoInfoset_WrapperSymbolImpl::Create(out, item);
    return out;
}

// The namespaces that attributes of a tuple declaration must not come from, in the order shown.
const char16_t* const ProhibitedTupleNamespaces[] = {
    u"http://www.xbrl.org/2003/instance",
    u"http://www.xbrl.org/2003/linkbase",
    u"http://www.xbrl.org/2003/XLink",
    u"http://www.w3.org/1999/xlink",
};
} // namespace

// ---- the frame ----

QoXMLValidatorErrorMsgXBRL::QoXMLValidatorErrorMsgXBRL(const QoXMLValidatorAnalysisContext& holder,
                                                       const QoXMLValidatorException& record,
                                                       const QoSymbol& first, const QoSymbol& second,
                                                       const QoSymbol& third, size_t arguments)
    : stored{first, second, third}, count(arguments)
{
    // The arguments are in place from the initialiser list before Init runs. Subject is not among
    // the parameters: AnalyzeXBRL assigns it once the line exists, so ask for text and location
    // parts after that step.
    Init(holder, record, true);
}

QoXMLAppOutputMsgLocationRef QoXMLValidatorErrorMsgXBRL::GetSubjectPart(QoXMLDataLocationList* list) const
{
    return MakeLink(list, Subject);
}

void QoXMLValidatorErrorMsgXBRL::AppendLocationParts(QoXMLDataLocationList* list,
                                                     QoXMLAppOutputMsgLocationParts& parts) const
{
    AppendSubjectPath(list, parts);
}

void QoXMLValidatorErrorMsgXBRL::CollectArguments(int /*level*/, QoXMLDataLocationList* list,
                                                  QoXMLAppOutputMsgTextParts& parts) const
{
    // Adds a part for each argument in use and none for spare slots: the mixed_content line passes
    // a count of 2, so stored[0] and stored[1] are shown and the empty third symbol is skipped.
    // The count must not exceed the three slots that the constructor fills.
    for (size_t k = 0; k < count; ++k)
        MakeArgumentPart(parts.emplace_back(), list, stored[k]);
}

// Arguments are numbered from 1, the array from 0. With a count of 2, k = 2 gives stored[1], while
// k = 0 or k = 3 gives the empty symbol, which is static so that the returned reference stays
// valid.
const QoSymbol& QoXMLValidatorErrorMsgXBRL::GetStoredArgument(size_t k) const
{
    static const QoSymbol empty;
    return k >= 1 && k <= count ? stored[k - 1] : empty;
}

// ---- the six lines ----

QoXMLValidatorErrorMsgXBRL_prohibit_redefine::QoXMLValidatorErrorMsgXBRL_prohibit_redefine(
    const QoXMLValidatorAnalysisContext& holder, const QoXMLValidatorException& record)
    : QoXMLValidatorErrorMsgXBRL(holder, record, WrappedItem(record.item))
{
}

uint32_t QoXMLValidatorErrorMsgXBRL_prohibit_redefine::GetMessageId(int /*level*/) const
{
    return IDS_MSG_XBRL_prohibit_redefine;
}

// The order of the symbols is the order in which CollectArguments emits them: here the component,
// then the value. The last symbol only fills the unused slot, and the 2 keeps it out of the text.
QoXMLValidatorErrorMsgXBRL_Item_complex_content::QoXMLValidatorErrorMsgXBRL_Item_complex_content(
    const QoXMLValidatorAnalysisContext& holder, const QoXMLValidatorException& record)
    : QoXMLValidatorErrorMsgXBRL(holder, record, record.firstComponent, record.value, QoSymbol(), 2)
{
}

uint32_t QoXMLValidatorErrorMsgXBRL_Item_complex_content::GetMessageId(int /*level*/) const
{
    return IDS_MSG_XBRL_Item_complex_content;
}

// Uses all three slots, value ahead of component and detail last. The namespaces that explain the
// error are not arguments; they come from the TReason child line.
QoXMLValidatorErrorMsgXBRL_Tuple_prohibited_attribute_reference::
    QoXMLValidatorErrorMsgXBRL_Tuple_prohibited_attribute_reference(const QoXMLValidatorAnalysisContext& holder,
                                                                    const QoXMLValidatorException& record)
    : QoXMLValidatorErrorMsgXBRL(holder, record, record.value, record.firstComponent, record.detail, 3)
{
}

uint32_t QoXMLValidatorErrorMsgXBRL_Tuple_prohibited_attribute_reference::GetMessageId(int /*level*/) const
{
    return IDS_MSG_XBRL_Tuple_prohibited_attribute_reference;
}

QoXMLValidatorErrorMsgXBRL_Tuple_mixed_content::QoXMLValidatorErrorMsgXBRL_Tuple_mixed_content(
    const QoXMLValidatorAnalysisContext& holder, const QoXMLValidatorException& record)
    : QoXMLValidatorErrorMsgXBRL(holder, record, record.firstComponent, record.value, QoSymbol(), 2)
{
}

uint32_t QoXMLValidatorErrorMsgXBRL_Tuple_mixed_content::GetMessageId(int /*level*/) const
{
    return IDS_MSG_XBRL_Tuple_mixed_content;
}

// The second argument is the record's detail, where the mixed_content line takes the value.
QoXMLValidatorErrorMsgXBRL_Tuple_simple_content::QoXMLValidatorErrorMsgXBRL_Tuple_simple_content(
    const QoXMLValidatorAnalysisContext& holder, const QoXMLValidatorException& record)
    : QoXMLValidatorErrorMsgXBRL(holder, record, record.firstComponent, record.detail, QoSymbol(), 2)
{
}

uint32_t QoXMLValidatorErrorMsgXBRL_Tuple_simple_content::GetMessageId(int /*level*/) const
{
    return IDS_MSG_XBRL_Tuple_simple_content;
}

// Value first and component second, the reverse of the mixed_content line; swapping them would
// swap the two arguments in the shown text.
QoXMLValidatorErrorMsgXBRL_Tuple_no_item_or_tuple::QoXMLValidatorErrorMsgXBRL_Tuple_no_item_or_tuple(
    const QoXMLValidatorAnalysisContext& holder, const QoXMLValidatorException& record)
    : QoXMLValidatorErrorMsgXBRL(holder, record, record.value, record.firstComponent, QoSymbol(), 2)
{
}

uint32_t QoXMLValidatorErrorMsgXBRL_Tuple_no_item_or_tuple::GetMessageId(int /*level*/) const
{
    return IDS_MSG_XBRL_Tuple_no_item_or_tuple;
}

// ---- the reason line ----

QoXMLValidatorErrorMsgXBRL_Tuple_prohibited_attribute_reference::TReason::TReason()
{
    // This constructor takes no holder or record, so the level is set by hand for a line that
    // AnalyzeXBRL pushes under the main one.
    SetLevel(1);
}

uint32_t QoXMLValidatorErrorMsgXBRL_Tuple_prohibited_attribute_reference::TReason::GetMessageId(int /*level*/) const
{
    return IDS_MSG_XBRL_Tuple_prohibited_attribute_reference_reason;
}

QoXMLAppOutputMsgLocationRef
QoXMLValidatorErrorMsgXBRL_Tuple_prohibited_attribute_reference::TReason::GetSubjectPart(
    QoXMLDataLocationList* /*list*/) const
{
    return {};
}

void QoXMLValidatorErrorMsgXBRL_Tuple_prohibited_attribute_reference::TReason::AppendLocationParts(
    QoXMLDataLocationList* /*list*/, QoXMLAppOutputMsgLocationParts& /*parts*/) const
{
}

void QoXMLValidatorErrorMsgXBRL_Tuple_prohibited_attribute_reference::TReason::CollectArguments(
    int /*level*/, QoXMLDataLocationList* /*list*/, QoXMLAppOutputMsgTextParts& /*parts*/) const
{
}

// The namespaces go out as list parts and not as arguments, so CollectArguments above adds
// nothing. An entry added to the table shows up here without a further edit.
void QoXMLValidatorErrorMsgXBRL_Tuple_prohibited_attribute_reference::TReason::CollectListParts(
    void* /*context*/, QoXMLAppOutputMsgTextParts& parts) const
{
    // Added after whatever the list holds already.
    for (const char16_t* name : ProhibitedTupleNamespaces)
        InitMsgLineTextPart(parts.emplace_back(), name, true, true);
}

// ---- the analyser ----

namespace
{
// Returns the new line as a pointer to the common base, so that one variable in the switch below
// can hold any of the line classes. The caller passes the pointer on to context.line.
template <class M> QoXMLValidatorErrorMsgXBRL* MakeXBRLLine(QoXMLValidatorAnalysisContext& context,
                                                            const QoXMLValidatorException& record)
{
    return new M(context, record);
}
} // namespace

// Returns false once a line has been built for the record, and true for a kind that is not handled
// here, in which case context.line is left as it was.
bool QoXMLValidatorException::AnalyzeXBRL(QoXMLValidatorAnalysisContext& context) const
{
    QoXMLValidatorErrorMsgXBRL* line = nullptr;
    switch (kind)
    {
    case k_XBRL_prohibit_redefine:
        line = MakeXBRLLine<QoXMLValidatorErrorMsgXBRL_prohibit_redefine>(context, *this);
        break;
    case k_XBRL_Item_complex_content:
        line = MakeXBRLLine<QoXMLValidatorErrorMsgXBRL_Item_complex_content>(context, *this);
        break;
    case k_XBRL_Tuple_prohibited_attribute_reference:
        line = MakeXBRLLine<QoXMLValidatorErrorMsgXBRL_Tuple_prohibited_attribute_reference>(context, *this);
        break;
    case k_XBRL_Tuple_mixed_content:
        line = MakeXBRLLine<QoXMLValidatorErrorMsgXBRL_Tuple_mixed_content>(context, *this);
        break;
    case k_XBRL_Tuple_simple_content:
        line = MakeXBRLLine<QoXMLValidatorErrorMsgXBRL_Tuple_simple_content>(context, *this);
        break;
    case k_XBRL_Tuple_no_item_or_tuple:
        line = MakeXBRLLine<QoXMLValidatorErrorMsgXBRL_Tuple_no_item_or_tuple>(context, *this);
        break;
    default:
        return true;
    }
    // The context receives the line before it is finished; subject and child lines are then filled
    // through the local pointer to the same object. An item without a node takes the value branch
    // below, as does a node that is not an element.
    context.line = line;
    // The record's item as a value; an element of a schema document has no text to show as one, so
    // the line leads to the element itself.
    if (item.GetNode() != nullptr && item.GetNode()->IsElement())
        line->Subject = WrappedItem(item);
    else
        line->Subject = MakeItemValueSymbol(item, QoSymbol(), QoSymbol(), QoSymbol());
    // A group of repeated records shows the reason once, under its first record.
    if (kind == k_XBRL_Tuple_prohibited_attribute_reference && (flags & FlagMember) == 0)
        line->GetChildLines().push_back(
            new QoXMLValidatorErrorMsgXBRL_Tuple_prohibited_attribute_reference::TReason());
    return false;
}
