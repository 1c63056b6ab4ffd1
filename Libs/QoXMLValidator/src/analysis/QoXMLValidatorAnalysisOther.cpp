// The last analyser of the chain: the loading, content and internal kinds, and the line that says
// that no analyser explained a record.

#include <string_view>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisRows.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorErrorMsg.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"

namespace qoanalysis
{
namespace
{
// The attribute of that local name in no namespace, as written; the empty symbol without one.
QoSymbol qoanalysisUnqualifiedAttributeText(const QoInfoset_InformationItem& item, const char16_t* name)
{
    const QoInfoset_InformationItem element = QoInfoset_InformationItem::ToElementItem(item);
    if (element.GetNode() == nullptr)
        return QoSymbol();
    const QoInfoset_InformationItem attribute = element.FindAttribute(name, nullptr);
    if (attribute.GetNode() == nullptr)
        return QoSymbol();
    return QoSymbol(attribute.GetText());
}
} // namespace
} // namespace qoanalysis

bool QoXMLValidatorException::AnalyzeOther(QoXMLValidatorAnalysisContext& context) const
{
    using namespace qoanalysis;
    switch (kind)
    {
    case k_Load_UnableToDetermineReferencedSchema:
        MakeLine<QoXMLValidatorErrorMsgLoad_UnableToDetermineReferencedSchema>(context, *this);
        break;
    case k_Load_UnableToDetermineSchemaKind:
        MakeLine<QoXMLValidatorErrorMsgLoad_UnableToDetermineSchemaKind>(context, *this);
        break;
    case k_Load_UnableToResolveSchemaLocation:
    {
        BuiltLine built = MakeLine<QoXMLValidatorErrorMsgLoad_UnableToResolveSchemaLocation>(context, *this);
        const QoSymbol arguments[] = {qoanalysisUnqualifiedAttributeText(item, u"namespace"),
                                      qoanalysisUnqualifiedAttributeText(item, u"schemaLocation")};
        built.setArguments(built.line, arguments, 2);
        break;
    }
    case k_Content_UnexpectedParentElement:
    {
        BuiltLine built = MakeLine<QoXMLValidatorErrorMsgContent_UnexpectedParentElement>(context, *this);
        QoSymbol text;
        value.GetValueText(text);
        built.setArguments(built.line, &text, 1);
        break;
    }
    case k_Other_InternalError:
    {
        BuiltLine built =
            MakeLine<QoXMLValidatorErrorMsgOther_InternalError_Unhandled_kind_of_XML_data>(context, *this);
        const QoSymbol arguments[] = {QoSymbol(clause), value};
        built.setArguments(built.line, arguments, 2);
        break;
    }
    case k_Other_RecursionLimitReached:
    {
        BuiltLine built = MakeLine<QoXMLValidatorErrorMsgOther_RecursionLimitReached>(context, *this);
        // Inclusions past their bounds stop at an include element, which the record carries as its item.
        if (std::u16string_view(clause != nullptr ? clause : u"").starts_with(u"xinclude_") &&
            node == nullptr && !item.IsNull())
            built.info->Subject = Wrap(item);
        // A stop by the entity expansion limits says which entity it stopped, not that end tags may
        // be missing.
        if (std::u16string_view(clause != nullptr ? clause : u"").starts_with(u"entity_expansion"))
        {
            const QoSymbol entity = GetEntityDecl(ComponentOf(*this)) != nullptr ? ComponentOf(*this) : value;
            AppendChildLine<QoXMLValidatorErrorMsgXMLWFC_XMLProduction_reparse>(context, *this)
                ->SetMessageArgument(entity);
        }
        // A content model past its limits, or inclusions past theirs, are no matter of missing end
        // tags: the record names the type or the include element, the limit and its size.
        else if (!std::u16string_view(clause != nullptr ? clause : u"").starts_with(u"content_model_") &&
                 !std::u16string_view(clause != nullptr ? clause : u"").starts_with(u"xinclude_"))
            AppendChildLine<QoXMLValidatorErrorMsgOther_Hint_RecursionLimitReached>(context, *this);
        break;
    }
    default:
    {
        BuiltLine built = MakeLine<QoXMLValidatorErrorMsgMETA_NoAnalyzerForException>(context, *this);
        const QoSymbol key(GetKindKey().c_str());
        built.setArguments(built.line, &key, 1);
        break;
    }
    }
    return false;
}
