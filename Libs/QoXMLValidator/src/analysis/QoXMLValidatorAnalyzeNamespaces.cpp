// The analyser of the records of the namespace constraints: colons in names, the reserved xml
// prefixes, undeclared prefixes, QName and NCName productions, expanded attribute names and empty
// namespace names.

#include <iterator>

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisRows.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorErrorMsg.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"

namespace qoanalysis
{
namespace
{
// Singular name types (NOTATION, ID, IDREF, ENTITY) take the value first; the list types IDREFS and
// ENTITIES the definition first. Other type codes pass the record on.
const Row kNamespaceRows[] = {
    {k_XMLNC_NoColonInName,
     u"attribute_default",
     QO_MSG(XMLNC_NoColonInName_attribute_default),
     Subject::Keep,
     {Arg::Value, Arg::Component},
     When::NumberIsNameType},
    {k_XMLNC_NoColonInName,
     u"attribute_default",
     QO_MSG(XMLNC_NoColonInName_attribute_defaults),
     Subject::Keep,
     {Arg::Component, Arg::Value},
     When::NumberIsNamesType},
    {k_XMLNC_NoColonInName,
     u"attribute_value",
     QO_MSG(XMLNC_NoColonInName_attribute_value),
     Subject::Keep,
     {Arg::Value, Arg::Component},
     When::NumberIsNameType},
    {k_XMLNC_NoColonInName,
     u"attribute_value",
     QO_MSG(XMLNC_NoColonInName_attribute_values),
     Subject::Keep,
     {Arg::Component, Arg::Value},
     When::NumberIsNamesType},
    {k_XMLNC_NoColonInName, u"entity", QO_MSG(XMLNC_NoColonInName_entity), Subject::Keep, {Arg::Value}},
    {k_XMLNC_NoColonInName, u"notation", QO_MSG(XMLNC_NoColonInName_notation), Subject::Keep, {Arg::Value}},
    {k_XMLNC_NoColonInName, u"PI", QO_MSG(XMLNC_NoColonInName_PI), Subject::Keep, {Arg::Value}},
    {k_XMLNC_LeadingXML,
     u"xml_wrong_namespace",
     QO_MSG(XMLNC_LeadingXML_xml_wrong_namespace),
     Subject::Keep,
     {Arg::Owner, Arg::Value}},
    {k_XMLNC_LeadingXML,
     u"xml_wrong_prefix",
     QO_MSG(XMLNC_LeadingXML_xml_wrong_prefix),
     Subject::Keep,
     {Arg::Owner, Arg::Value}},
    {k_XMLNC_LeadingXML,
     u"xmlns_declared",
     QO_MSG(XMLNC_LeadingXML_xmlns_declared),
     Subject::Keep,
     {Arg::Owner}},
    {k_XMLNC_LeadingXML,
     u"xmlns_wrong_prefix",
     QO_MSG(XMLNC_LeadingXML_xmlns_wrong_prefix),
     Subject::ToItemValue,
     {Arg::Owner, Arg::GotoValueItem, Arg::Subject}},
    {k_XMLNC_PrefixDeclared,
     u"element",
     QO_MSG(XMLNC_PrefixDeclared_element),
     Subject::Keep,
     {Arg::WrapItem, Arg::Value}},
    {k_XMLNC_PrefixDeclared,
     u"attribute",
     QO_MSG(XMLNC_PrefixDeclared_attribute),
     Subject::Keep,
     {Arg::WrapItem, Arg::Value}},
    {k_XMLNC_NSProduction, u"NCName", QO_MSG(XMLNC_NSProduction_NCName), Subject::ToValue, {Arg::Value}},
    {k_XMLNC_NSProduction, u"QName", QO_MSG(XMLNC_NSProduction_QName), Subject::Keep, {Arg::Value}},
    {k_XMLNC_UniquenessOfAttributes,
     nullptr,
     QO_MSG(XMLNC_UniquenessOfAttributes),
     Subject::Keep,
     {Arg::Value, Arg::Detail, Arg::WrapItem, Arg::NamespaceOfValue},
     When::Always,
     0,
     Extra::HintUniqueness},
    {k_XMLNC_NoEmptyURI,
     nullptr,
     QO_MSG(XMLNC_NoEmptyURI),
     Subject::Keep,
     {Arg::Value},
     When::Always,
     0,
     Extra::HintEmptyURI},
};
} // namespace
} // namespace qoanalysis

// The kind range is tested first, then the rows of the table decide. True outside the range means
// the record is not one for this analyser and is passed on; inside the range the answer is
// whatever RunRows gives for the record.
bool QoXMLValidatorException::AnalyzeNamespaces(QoXMLValidatorAnalysisContext& context) const
{
    // The test leans on the numbering of the kinds: each namespace kind has to lie between these
    // two, both ends included. A new kind numbered outside the bounds would not reach its row,
    // even with a row in the table.
    if (kind < k_XMLNC_NoColonInName || kind > k_XMLNC_NoEmptyURI)
        return true;
    // The length comes from the array itself, so a row can be added or removed without touching
    // this call; std::size would not compile if kNamespaceRows became a pointer. Some rows share
    // both kind and clause, such as the two for "attribute_default". They are told apart by their
    // When condition, NumberIsNameType or NumberIsNamesType, and take Value and Component in
    // opposite orders. A further row for such a clause needs a condition of its own as well, or
    // two rows would fit the same record.
    return qoanalysis::RunRows(qoanalysis::kNamespaceRows, std::size(qoanalysis::kNamespaceRows), context,
                               *this);
}
