/*
 * Supplies the variable parts of the sample generator's message texts and checks at compile time
 * that the ids in the string table agree with those the line classes return. A warning line
 * contributes its count; the bound error line contributes its argument and then its bound.
 */
#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleXMLGenMsg.h"

#include <string>

#include "resources/resource.h"

// The ids of the string table are the ones the classes answer.
static_assert(IDS_SAMPLEGEN_ChoiceNotSatisfiable == 12423 && IDS_SAMPLEGEN_ComplexTypeRecursion == 12424 &&
              IDS_SAMPLEGEN_ElementTypeRecursion == 12425 &&
              IDS_SAMPLEGEN_SubstitutionGroupNotSatisfiable == 12426 &&
              IDS_SAMPLEGEN_UserMustProvideXSIType == 12427 &&
              IDS_SAMPLEGEN_CouldNotDetermineXSIType == 12485 &&
              IDS_SAMPLEGEN_CouldNotDetermineSampleValue == 19379 &&
              IDS_SAMPLEGEN_StrictWildcardProbablyNotSatisfied == 19380 &&
              IDS_SAMPLEGEN_CouldNotDetermineSampleValue_main == 19382 &&
              IDS_SAMPLEGEN_StrictWildcardProbablyNotSatisfied_main == 19383 &&
              IDS_SAMPLEGEN_UserMustProvideXSIType_main == 19384 &&
              IDS_SAMPLEGEN_EmptySubsitutionGroup == 19385 && IDS_SAMPLEGEN_UndeclaredElementType == 19386 &&
              IDS_SAMPLEGEN_WillNotGenerateAllElements == 19885 &&
              IDS_SAMPLEGEN_WillNotMinimizeElements == 19887 && IDS_SAMPLEGEN_OutputBoundExceeded == 12428);

template <uint32_t Id>
void QoXMLValidatorSampleXMLGenWarningMsg<Id>::CollectArguments(int /*level*/,
                                                                QoXMLDataLocationList* /*list*/,
                                                                QoXMLAppOutputMsgTextParts& parts) const
{
    // The digits are plain ASCII, so widening each char to char16_t keeps them as they are; a
    // count of 0 gives the text "0".
    const std::string digits = std::to_string(count);
    const std::u16string text(digits.begin(), digits.end());
    parts.push_back(QoXMLAppOutputMsgTextPart(text.c_str(), false, false));
}

// The member body stands here and not in the header, so each id used with the template needs an
// instantiation in this place, or linking fails.
template class QoXMLValidatorSampleXMLGenWarningMsg<19885>;
template class QoXMLValidatorSampleXMLGenWarningMsg<19887>;

void QoXMLValidatorSampleXMLGenMsg_OutputBoundExceeded::CollectArguments(
    int level, QoXMLDataLocationList* list, QoXMLAppOutputMsgTextParts& parts) const
{
    // The base adds the argument first, which makes the bound the second part; the message text
    // depends on that order.
    QoXMLValidatorSampleXMLGenErrorMsg::CollectArguments(level, list, parts);
    const std::string digits = std::to_string(bound);
    const std::u16string text(digits.begin(), digits.end());
    parts.push_back(QoXMLAppOutputMsgTextPart(text.c_str(), false, false));
}
