// The analysers of the XML Schema records, over hand-made records: for each kind and clause the class
// of the line, which of the record's parts become its arguments in which order, what the line's
// subject becomes, and the records that are passed on or claimed without a line.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <typeinfo>

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisContext.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorArgumentSymbols.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorErrorMsg.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/qocore/QoSymbolSetPairImpl.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoInfoset_WrapperSymbolImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/Libs/QoXMLValidator/src/analysis/AnalyserTestRecords.h"
#include "tests/support/TempFolder.h"

using namespace qo_analyser_test;

namespace
{
// The record; with a subject the detail is its subject.
QoXMLValidatorException SchemaRecord(int32_t kind, const char16_t* clause, bool withSubject = true)
{
    QoXMLValidatorException record = PartsRecord(kind, clause);
    record.subject =
        withSubject ? QoXMLValidatorException::SubjectDetail : QoXMLValidatorException::SubjectNone;
    return record;
}

struct SchemaCase
{
    int32_t kind;
    const char16_t* clause;
    const std::type_info* line;
    StoredOf stored;
    size_t count;
    const char* arguments; // blank-separated
    const char* subject;
};

#define QO_S(kind, clause, name, arguments, subject)                                                         \
    SchemaCase                                                                                               \
    {                                                                                                        \
        k_Schema_##kind, clause, &typeid(QoXMLValidatorErrorMsgSchema_##name),                               \
            &Stored<QoXMLValidatorErrorMsgSchema_##name>,                                                    \
            QoXMLValidatorErrorMsgSchema_##name::StoredArguments, arguments, subject                         \
    }

std::string ArgumentsOf(const SchemaCase& c, QoXMLAppOutputMsgLine* line)
{
    std::string out;
    for (size_t k = 1; k <= c.count; ++k)
        out += (k > 1 ? " " : "") + Describe(c.stored(line, k));
    return out;
}
} // namespace

TEST(SchemaAnalysis, ClassArgumentsAndSubjectOfEachClause)
{
    const SchemaCase cases[] = {
        // Instance validation (the record has no item here: W and IVS wrap the null item, IVS shows as
        // VS(W)).
        QO_S(cvc_assess_attr, u"1.2", cvc_assess_attr_1_2, "c1 W", "d"),
        QO_S(cvc_id, u"1", cvc_id_1, "VS(W) v", "VS(d)"),
        QO_S(cvc_id, u"2", cvc_id_2, "VS(W)", "VS(d)"),
        QO_S(cvc_particle, u"2.3.3", cvc_particle_2_3_3, "W", "d"),
        QO_S(cvc_resolve_instance, u"", cvc_resolve_instance, "W", "d"),
        QO_S(cvc_wildcard, u"2", cvc_wildcard_2, "c1 W v", "d"),
        QO_S(cvc_datatype_valid, u"", cvc_datatype_valid, "VS(v) c2", "VS(v)"),
        // Schema documents and their references.
        QO_S(schema_reference, u"4", schema_reference_4, "d v", "d"),
        QO_S(schema_reference, u"not_found", schema_reference_not_found, "v d", "d"),
        QO_S(schema_reference, u"namespace_mismatch", schema_reference_namespace_mismatch,
             "Pair(VS(-),-) - v", "d"),
        QO_S(schema_reference, u"s4s_not_found", schema_reference_s4s_not_found, "", "d"),
        QO_S(src_expredef, u"1.1", src_expredef, "c1 -", "d"),
        QO_S(src_expredef, u"anything", src_expredef, "c1 -", "d"),
        QO_S(src_import, u"1.1", src_import_1_1, "VS(v) W -", "VS(v)"),
        QO_S(src_import, u"1.2", src_import_1_2, "W", "d"),
        QO_S(src_import, u"3.1", src_import_3_1, "- VS(v) W", "VS(v)"),
        QO_S(src_import, u"3.1.empty", src_import_3_1_empty, "VS(v) W", "VS(v)"),
        QO_S(src_import, u"3.2", src_import_3_2, "- W", "d"),
        QO_S(src_include, u"1", src_include_1, "W", "d"),
        QO_S(src_include, u"1.2", src_include_1_2, "VS(v) W", "VS(v)"),
        QO_S(src_include, u"2.1", src_include_2_1, "VS(v) -", "VS(v)"),
        QO_S(src_qname, u"1.1", src_qname_1_1, "VS(W)", "VS(d)"),
        QO_S(src_redefine, u"1", src_redefine_1, "W", "d"),
        QO_S(src_redefine, u"2", src_redefine_2, "W VS(v)", "VS(v)"),
        QO_S(src_redefine, u"3.1", src_redefine_3_1, "VS(v) -", "d"),
        QO_S(src_redefine, u"5", src_redefine_5, "c1", "d"),
        QO_S(src_redefine, u"6.1.1", src_redefine_6_1_1, "c1", "d"),
        QO_S(src_redefine, u"6.1.2", src_redefine_6_1_2, "c1", "d"),
        QO_S(src_redefine, u"6.2.1", src_redefine_6_2_1, "c1", "d"),
        QO_S(src_redefine, u"6.2.2", src_redefine_6_2_2, "c1 c2", "d"),
        QO_S(src_redefine, u"7.1", src_redefine_7_1, "c1", "d"),
        QO_S(src_redefine, u"7.2.1", src_redefine_7_2_1, "c1", "d"),
        QO_S(src_redefine, u"7.2.2", src_redefine_7_2_2, "c1 c2", "d"),
        // A record with a subject shows the other declaration itself; the location of a plain
        // component is no resource of the program's.
        QO_S(sch_props_correct, u"2", sch_props_correct_2_uri, "c2 -", "d"),
        // Representation of components.
        QO_S(src_attribute, u"1", src_attribute_1, "c1", "d"),
        QO_S(src_attribute, u"2", src_attribute_2, "c1", "d"),
        QO_S(src_attribute, u"3.1", src_attribute_3_1, "", "d"),
        QO_S(src_attribute, u"3.2", src_attribute_3_2, "", "d"),
        QO_S(src_attribute, u"4", src_attribute_4, "c1", "d"),
        QO_S(src_attribute_group, u"2", src_attribute_group_2, "c1 c2", "d"),
        QO_S(src_attribute_group, u"3", src_attribute_group_3, "c1", "d"),
        QO_S(src_ct, u"1", src_ct_1, "c2 c1", "d"),
        QO_S(src_ct, u"2.1", src_ct_2_1, "c2 c1", "d"),
        QO_S(src_ct, u"2.1.2", src_ct_2_1_2, "c2 c1", "d"),
        QO_S(src_ct, u"2.1.3", src_ct_2_1_3, "c2 c1", "d"),
        QO_S(src_ct, u"2.2", src_ct_2_2, "c1", "d"),
        QO_S(src_ct, u"4", src_ct_4, "c1 c2", "d"),
        QO_S(src_element, u"1", src_element_1, "c1", "d"),
        QO_S(src_element, u"2.1", src_element_2_1, "", "d"),
        QO_S(src_element, u"2.2", src_element_2_2, "W", "d"),
        QO_S(src_element, u"3", src_element_3, "c1", "d"),
        // Properties of components.
        QO_S(a_props_correct, u"1", a_props_correct_1, "v c1", "d"),
        QO_S(a_props_correct, u"2", a_props_correct_2, "v c1 c2", "VS(c1)"),
        QO_S(a_props_correct, u"3", a_props_correct_3, "c2 c1 v", "VS(d)"),
        QO_S(cos_nonambig, u"anyType_extension", cos_nonambig_anyType_extension, "c1", "d"),
        QO_S(ct_props_correct, u"1", ct_props_correct_1, "c1", "d"),
        QO_S(ct_props_correct, u"1.attribute-value", ct_props_correct_1_attribute_value, "c1 VS(W) -", "d"),
        QO_S(ct_props_correct, u"1.simpleType", ct_props_correct_1_simpleType, "c1", "d"),
        QO_S(ct_props_correct, u"1.local_simple_type", ct_props_correct_1_local_simple_type, "c2 c1", "d"),
        QO_S(ct_props_correct, u"2", ct_props_correct_2, "c1 -", "d"),
        QO_S(ct_props_correct, u"3", ct_props_correct_3, "c1", "d"),
        QO_S(ct_props_correct, u"4", ct_props_correct_4, "c1 v", "d"),
        QO_S(ct_props_correct, u"5", ct_props_correct_5, "c1 v", "d"),
        QO_S(e_props_correct, u"1.attribute-value", e_props_correct_1_attribute_value, "c1 VS(W) -", "d"),
        QO_S(e_props_correct, u"3", e_props_correct_3, "c1", "d"),
        QO_S(e_props_correct, u"4", e_props_correct_4, "c1 U(c2,c1)", "d"),
        QO_S(e_props_correct, u"5", e_props_correct_5, "c1", "d"),
        QO_S(e_props_correct, u"6", e_props_correct_6, "c1", "d"),
        QO_S(mgd_props_correct, u"", mgd_props_correct, "", "d"),
        QO_S(mg_props_correct, u"2", mg_props_correct_2, "c1", "d"),
        QO_S(no_xmlns, u"", no_xmlns, "", "d"),
        QO_S(no_xsi, u"", no_xsi, "c1", "d"),
        QO_S(p_props_correct, u"1", p_props_correct_1, "", "d"),
        QO_S(p_props_correct, u"2.1", p_props_correct_2_1, "", "d"),
        QO_S(p_props_correct, u"2.2", p_props_correct_2_2, "", "d"),
        QO_S(cos_applicable_facets, u"", cos_applicable_facets, "c1 c2", "d"),
        QO_S(enumeration_required_notation, u"", enumeration_required_notation, "c1", "d"),
        QO_S(enumeration_required_notation, u"use", enumeration_required_notation_use, "", "d"),
        // Restriction of particles.
        QO_S(range_ok, u"1", range_ok_1, "v d", "d"),
        QO_S(range_ok, u"2.2", range_ok_2_2, "v d", "d"),
        QO_S(rcase_NSRecurseCheckCardinality, u"1", rcase_NSRecurseCheckCardinality_1, "", "d"),
        QO_S(rcase_Recurse, u"2.1", rcase_Recurse_2_1, "c1 c2", "d"),
        QO_S(rcase_Recurse, u"2.2", rcase_Recurse_2_2, "c2", "d"),
        // Facets: the patterns (plain components have no type definition: TD is "-").
        QO_S(fractionDigits_totalDigits, u"", fractionDigits_totalDigits, "c1 VS(c1) - c2 VS(c2) -",
             "VS(c1)"),
        QO_S(fractionDigits_valid_restriction, u"", fractionDigits_valid_restriction, "c1 VS(c1) - VS(c2) -",
             "VS(c1)"),
        QO_S(length_minLength_maxLength, u"1.1", length_minLength_maxLength_1_1, "c1 VS(c1) - c2 VS(c2)",
             "VS(d)"),
        QO_S(length_minLength_maxLength, u"1.2", length_minLength_maxLength_1_2, "c2 - VS(c2) c1", "d"),
        QO_S(length_minLength_maxLength, u"2.1", length_minLength_maxLength_2_1, "c1 VS(c1) - c2 VS(c2)",
             "VS(d)"),
        QO_S(length_minLength_maxLength, u"2.2", length_minLength_maxLength_2_2, "c2 - VS(c2) c1", "d"),
        QO_S(length_valid_restriction, u"", length_valid_restriction, "c1 VS(c1) - VS(c2) -", "VS(c1)"),
        QO_S(maxExclusive_valid_restriction, u"1", maxExclusive_valid_restriction_1, "c1 VS(c1) - VS(c2) -",
             "VS(c1)"),
        QO_S(maxExclusive_valid_restriction, u"2", maxExclusive_valid_restriction_2,
             "c1 VS(c1) - c2 VS(c2) -", "VS(c1)"),
        QO_S(maxExclusive_valid_restriction, u"3", maxExclusive_valid_restriction_3,
             "c1 VS(c1) - c2 VS(c2) -", "VS(c1)"),
        QO_S(maxExclusive_valid_restriction, u"4", maxExclusive_valid_restriction_4,
             "c1 VS(c1) - c2 VS(c2) -", "VS(c1)"),
        QO_S(maxInclusive_maxExclusive, u"", maxInclusive_maxExclusive, "c1 c2 -", "VS(c1)"),
        QO_S(maxInclusive_valid_restriction, u"1", maxInclusive_valid_restriction_1, "c1 VS(c1) - VS(c2) -",
             "VS(c1)"),
        QO_S(maxInclusive_valid_restriction, u"4", maxInclusive_valid_restriction_4,
             "c1 VS(c1) - c2 VS(c2) -", "VS(c1)"),
        QO_S(maxLength_valid_restriction, u"", maxLength_valid_restriction, "c1 VS(c1) - VS(c2) -", "VS(c1)"),
        QO_S(minExclusive_less_than_equal_to_maxExclusive, u"", minExclusive_less_than_equal_to_maxExclusive,
             "c1 VS(c1) - c2 VS(c2)", "VS(c1)"),
        QO_S(minExclusive_less_than_maxInclusive, u"", minExclusive_less_than_maxInclusive,
             "c1 VS(c1) - c2 VS(c2)", "VS(c1)"),
        QO_S(minExclusive_valid_restriction, u"1", minExclusive_valid_restriction_1,
             "c1 VS(c1) - c2 VS(c2) -", "VS(c1)"),
        QO_S(minExclusive_valid_restriction, u"3", minExclusive_valid_restriction_3,
             "c1 VS(c1) - c2 VS(c2) -", "VS(c1)"),
        QO_S(minInclusive_less_than_equal_to_maxInclusive, u"", minInclusive_less_than_equal_to_maxInclusive,
             "c1 VS(c1) - c2 VS(c2)", "VS(c1)"),
        QO_S(minInclusive_less_than_maxExclusive, u"", minInclusive_less_than_maxExclusive,
             "c1 VS(c1) - c2 VS(c2)", "VS(c1)"),
        QO_S(minInclusive_minExclusive, u"", minInclusive_minExclusive, "c1 c2 -", "VS(c1)"),
        QO_S(minInclusive_valid_restriction, u"1", minInclusive_valid_restriction_1, "c1 VS(c1) - VS(c2) -",
             "VS(c1)"),
        QO_S(minInclusive_valid_restriction, u"2", minInclusive_valid_restriction_2,
             "c1 VS(c1) - c2 VS(c2) -", "VS(c1)"),
        QO_S(minLength_less_than_equal_to_maxLength, u"", minLength_less_than_equal_to_maxLength,
             "c1 VS(c1) - c2 VS(c2)", "VS(c1)"),
        QO_S(minLength_valid_restriction, u"", minLength_valid_restriction, "c1 VS(c1) - VS(c2) -", "VS(c1)"),
        // Schema documents, simple types, attribute groups and model groups.
        QO_S(VersionNum, u"", VersionNum, "v", "d"),
        QO_S(invalidTargetNamespace, u"", valid_targetNamespace, "v", "d"),
        QO_S(schemaLocation, u"schema-loc.4", schemaLocation_schema_loc_4, "'schemaLocation'", "d"),
        QO_S(schemaLocation, u"pairs", schemaLocation_pairs, "v", "d"),
        QO_S(src_simple_type, u"2", src_simple_type_2, "c1", "d"),
        QO_S(src_simple_type, u"3", src_simple_type_3, "c1", "d"),
        QO_S(src_simple_type, u"4", src_simple_type_4, "G(c2) c1", "G(c2)"),
        QO_S(st_restrict_facets, u"1", st_restrict_facets_1, "c1 c2", "d"),
        QO_S(st_restrict_facets, u"2", st_restrict_facets_2, "c1 c2", "d"),
        QO_S(st_props_correct, u"1", st_props_correct_1, "c2 c1", "d"),
        QO_S(st_props_correct, u"2", st_props_correct_2, "U(c2,c1) c1", "U(c2,c1)"),
        QO_S(st_props_correct, u"2.list", st_props_correct_2_list, "U(c2,c1) c1", "U(c2,c1)"),
        QO_S(st_props_correct, u"3", st_props_correct_3, "- c1 c2", "d"),
        QO_S(src_pattern_valid, u"anything", src_pattern, "VS(c1)", "VS(c1)"),
        QO_S(src_single_facet_value, u"", src_single_facet_value, "c1 c2", "d"),
        QO_S(src_union_memberTypes_or_simpleTypes, u"", src_union_memberTypes_or_simpleTypes, "c1", "d"),
        QO_S(cos_list_of_atomic, u"", cos_list_of_atomic, "c1 U(-,c1)", "U(-,c1)"),
        QO_S(cos_no_circular_unions, u"", cos_no_circular_unions, "c1 U(v,c1)", "U(v,c1)"),
        QO_S(totalDigits_valid_restriction, u"", totalDigits_valid_restriction, "c1 VS(c1) - VS(c2) -",
             "VS(c1)"),
        QO_S(whiteSpace_valid_restriction, u"1", whiteSpace_valid_restriction_1, "c1 VS(c1) - VS(c2) -",
             "VS(c1)"),
        QO_S(whiteSpace_valid_restriction, u"2", whiteSpace_valid_restriction_2, "c1 VS(c1) - VS(c2) -",
             "VS(c1)"),
        QO_S(ag_props_correct, u"2", ag_props_correct_2, "v c1", "d"),
        QO_S(ag_props_correct, u"3", ag_props_correct_3, "v - c1", "d"),
        QO_S(cos_all_limited, u"1", cos_all_limited_1, "c1", "d"),
        QO_S(cos_all_limited, u"1-extension", cos_all_limited_1_extension, "c1 c2", "d"),
    };
    for (const SchemaCase& c : cases)
    {
        const QoXMLValidatorException record = SchemaRecord(c.kind, c.clause);
        QoXMLValidatorAnalysisContext context;
        ASSERT_FALSE(record.AnalyzeSchemaValidation(context))
            << c.kind << " " << QoString(c.clause).ToUTF8String();
        ASSERT_TRUE(context.line);
        QoXMLAppOutputMsgLine* line = context.line.GetPointer();
        const std::string where = std::to_string(c.kind) + " '" + QoString(c.clause).ToUTF8String() + "'";
        ASSERT_EQ(typeid(*line), *c.line) << where;
        EXPECT_EQ(ArgumentsOf(c, line), c.arguments) << where;
        EXPECT_EQ(Describe(dynamic_cast<QoXMLValidatorCommonMessageInfo*>(line)->Subject), c.subject)
            << where;
    }
}

// The cases that depend on more than the clause: the subject of the record, the empty clause of the
// upa message, and the value symbol shared by an argument and the subject.
TEST(SchemaAnalysis, CasesBeyondTheClause)
{
    // Without a subject the other declaration is shown by a link to its definition.
    {
        const QoXMLValidatorException record = SchemaRecord(k_Schema_sch_props_correct, u"2", false);
        QoXMLValidatorAnalysisContext context;
        EXPECT_FALSE(record.AnalyzeSchemaValidation(context));
        auto* line =
            dynamic_cast<QoXMLValidatorErrorMsgSchema_sch_props_correct_2_uri*>(context.line.GetPointer());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(Describe(line->GetStoredArgument(1)), "Pair(G(c2),-)");
    }
    // Without the other declaration, the name of the empty handle: nothing.
    {
        QoXMLValidatorException record = SchemaRecord(k_Schema_sch_props_correct, u"2");
        record.secondComponent = QoSymbol();
        QoXMLValidatorAnalysisContext context;
        EXPECT_FALSE(record.AnalyzeSchemaValidation(context));
        auto* line =
            dynamic_cast<QoXMLValidatorErrorMsgSchema_sch_props_correct_2_uri*>(context.line.GetPointer());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(Describe(line->GetStoredArgument(1)), "Pair(-,-)");
    }
    // The empty clause of the ambiguity kind is the main message about the complex type.
    {
        const QoXMLValidatorException record = SchemaRecord(k_Schema_cos_nonambig, u"");
        QoXMLValidatorAnalysisContext context;
        EXPECT_FALSE(record.AnalyzeSchemaValidation(context));
        auto* line = dynamic_cast<QoXMLValidatorErrorMsgMAIN_UPA_violation_complex_type_definition*>(
            context.line.GetPointer());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(Describe(line->GetStoredArgument(1)), "c1");
        EXPECT_EQ(Describe(line->Subject), "c1");
    }
    // The subject is the very value symbol of the argument.
    for (int32_t kind : {k_Schema_cvc_datatype_valid, k_Schema_src_include})
    {
        const QoXMLValidatorException record =
            SchemaRecord(kind, kind == k_Schema_src_include ? u"1.2" : u"");
        QoXMLValidatorAnalysisContext context;
        EXPECT_FALSE(record.AnalyzeSchemaValidation(context));
        auto* info = dynamic_cast<QoXMLValidatorCommonMessageInfo*>(context.line.GetPointer());
        ASSERT_NE(info, nullptr);
        QoSymbol first;
        QoXMLAppOutputMsgLine* line = context.line.GetPointer();
        if (auto* d = dynamic_cast<QoXMLValidatorErrorMsgSchema_cvc_datatype_valid*>(line))
            first = d->GetStoredArgument(1);
        if (auto* i = dynamic_cast<QoXMLValidatorErrorMsgSchema_src_include_1_2*>(line))
            first = i->GetStoredArgument(1);
        EXPECT_EQ(info->Subject.GetPointer(), first.GetPointer()) << kind;
    }
}

// What the analysers pass on: a clause that is none of the kind's literals, the kinds of the range
// without an analyser here, and the kinds outside the range; clause 7 of the name-and-type check is
// claimed without a line.
TEST(SchemaAnalysis, PassedOnAndClaimedWithoutALine)
{
    struct Case
    {
        int32_t kind;
        const char16_t* clause;
    };
    const Case passed[] = {
        {k_Schema_a_props_correct, u"4"},
        {k_Schema_src_ct, u"1.1"},
        {k_Schema_src_attribute, u"3"},
        {k_Schema_cos_nonambig, u"x"},
        {k_Schema_cvc_resolve_instance, u"1"},
        {k_Schema_mgd_props_correct, u"1"},
        {k_Schema_maxExclusive_valid_restriction, u""},
        {k_Schema_maxExclusive_valid_restriction, u"5"},
        {k_Schema_length_minLength_maxLength, u"1"},
        {k_Schema_rcase_NameAndTypeOK, u"3.2.5"},
        {k_Schema_cvc_id, u"1 "},
        // Kinds of the range whose analysers are elsewhere, or that have none.
        {k_Schema_cvc_assess_elt, u""},
        {k_Schema_cvc_attribute, u"2"},
        {k_Schema_src_resolve, u"4.1"}, // number 0: no kind of component
        {k_Schema_cvc_pattern_valid, u""},
        {k_Schema_whiteSpace_valid_restriction, u""},
        // Outside the range.
        {k_Schema_cvc_assess_attr - 1, u"1.2"},
        {k_Schema_whiteSpace_valid_restriction + 1, u""},
        {k_XMLWFC_UniqueAttSpec, u""},
    };
    for (const Case& c : passed)
    {
        const QoXMLValidatorException record = SchemaRecord(c.kind, c.clause);
        QoXMLValidatorAnalysisContext context;
        EXPECT_TRUE(record.AnalyzeSchemaValidation(context))
            << c.kind << " '" << QoString(c.clause).ToUTF8String() << "'";
        EXPECT_FALSE(context.line) << c.kind;
        EXPECT_TRUE(context.contextSymbol.IsNull()) << c.kind;
    }

    // A declined clause of a kind that no other analyser knows ends with the general line.
    {
        const QoXMLValidatorException record = SchemaRecord(k_Schema_a_props_correct, u"4");
        QoXMLValidatorAnalysisContext top;
        const QoXMLAppOutputMsgLineHandle line = record.CreateMessageLine(top);
        EXPECT_NE(dynamic_cast<QoXMLValidatorErrorMsgMETA_NoAnalyzerForException*>(line.GetPointer()),
                  nullptr);
    }
    // Clause 7: no line, and its nested records are not visited.
    {
        QoXMLValidatorException record = SchemaRecord(k_Schema_rcase_NameAndTypeOK, u"7");
        record.nested.push_back(SchemaRecord(k_Schema_range_ok, u"1"));
        QoXMLValidatorAnalysisContext context;
        EXPECT_FALSE(record.AnalyzeSchemaValidation(context));
        EXPECT_FALSE(context.line);
        QoXMLValidatorAnalysisContext top;
        EXPECT_FALSE(record.CreateMessageLine(top));
    }
}

// A claimed record below another keeps its own line; a record of this family below a raised one
// hangs its line under the raised record's.
TEST(SchemaAnalysis, NestedRecordsGiveChildLines)
{
    QoXMLValidatorException record = SchemaRecord(k_Schema_src_ct, u"2.2");
    record.nested.push_back(SchemaRecord(k_Schema_range_ok, u"2.2"));
    record.nested.push_back(SchemaRecord(k_Schema_rcase_NameAndTypeOK, u"7"));
    QoXMLValidatorAnalysisContext top;
    const QoXMLAppOutputMsgLineHandle line = record.CreateMessageLine(top);
    ASSERT_NE(dynamic_cast<QoXMLValidatorErrorMsgSchema_src_ct_2_2*>(line.GetPointer()), nullptr);
    ASSERT_EQ(line->GetChildLines().size(), 1u);
    EXPECT_NE(dynamic_cast<QoXMLValidatorErrorMsgSchema_range_ok_2_2*>(line->GetChildLines()[0].GetPointer()),
              nullptr);
}

// The instance analysers point their line and the lines below it at the record's item; a record raised
// about a node only is pointed at the node's item. Other analysers leave the pointing as it was.
TEST(SchemaAnalysis, InstanceLinesPointAtTheItem)
{
    TempFolder folder;
    const std::string path = folder / "doc.xml";
    std::ofstream(path, std::ios::binary) << "<r><a id='x'/><b/></r>";
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&storage, 52);
    QoSymbol error;
    QoXMLData* document = facade.LoadDocument(nullptr, QoString::FromUTF8(path).c_str(),
                                              QoXMLValidator::KindXMLDocument, error, false, nullptr);
    ASSERT_NE(document, nullptr);
    QoXMLData* root = document->GetFirstChildElement();
    ASSERT_NE(root, nullptr);
    QoXMLData* a = root->GetFirstChildElement();
    ASSERT_NE(a, nullptr);
    QoXMLData* attribute = a->FindAttribute(u"id");
    ASSERT_NE(attribute, nullptr);

    for (bool itemGiven : {true, false})
    {
        QoXMLValidatorException record = SchemaRecord(k_Schema_cvc_id, u"2");
        if (itemGiven)
            record.item = QoInfoset_InformationItem::FromAttributeNode(attribute);
        else
            record.node = attribute;
        record.nested.push_back(SchemaRecord(k_Schema_src_ct, u"2.2"));
        QoXMLValidatorAnalysisContext top;
        const QoXMLAppOutputMsgLineHandle line = record.CreateMessageLine(top);
        auto* id = dynamic_cast<QoXMLValidatorErrorMsgSchema_cvc_id_2*>(line.GetPointer());
        ASSERT_NE(id, nullptr) << itemGiven;
        EXPECT_EQ(id->ContextNode, attribute) << itemGiven;
        EXPECT_EQ(Describe(id->GetStoredArgument(1)).substr(0, 3), "VS(") << itemGiven;
        EXPECT_EQ(Describe(id->Subject), "VS(d)") << itemGiven;
        ASSERT_EQ(line->GetChildLines().size(), 1u);
        // The child's analyser does not point: it keeps the node its parent left.
        auto* child =
            dynamic_cast<QoXMLValidatorErrorMsgSchema_src_ct_2_2*>(line->GetChildLines()[0].GetPointer());
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->ContextNode, attribute) << itemGiven;
    }
    // A schema-document analyser leaves the context's node alone.
    QoXMLValidatorException record = SchemaRecord(k_Schema_src_ct, u"2.2");
    record.node = attribute;
    QoXMLValidatorAnalysisContext context;
    EXPECT_FALSE(record.AnalyzeSchemaValidation(context));
    EXPECT_TRUE(context.contextSymbol.IsNull());
}

// An unresolved name: the number chooses the main message, the name (the value, as the record has no
// item) is argument and subject; another number passes on.
TEST(SchemaAnalysis, UnresolvedNamesByNumber)
{
    const std::type_info* classes[] = {
        &typeid(QoXMLValidatorErrorMsgMAIN_undefined_type),
        &typeid(QoXMLValidatorErrorMsgMAIN_undefined_attribute),
        &typeid(QoXMLValidatorErrorMsgMAIN_undefined_element),
        &typeid(QoXMLValidatorErrorMsgMAIN_undefined_attribute_group),
        &typeid(QoXMLValidatorErrorMsgMAIN_undefined_model_group_definition),
    };
    for (uint64_t number = 0; number <= 6; ++number)
    {
        QoXMLValidatorException record = SchemaRecord(k_Schema_src_resolve, u"4.1");
        record.number = number;
        QoXMLValidatorAnalysisContext context;
        const bool passed = record.AnalyzeSchemaValidation(context);
        if (number == 0 || number == 6)
        {
            EXPECT_TRUE(passed) << number;
            continue;
        }
        ASSERT_FALSE(passed) << number;
        QoXMLAppOutputMsgLine* line = context.line.GetPointer();
        ASSERT_EQ(typeid(*line), *classes[number - 1]) << number;
        EXPECT_EQ(Describe(dynamic_cast<QoXMLValidatorCommonMessageInfo*>(line)->Subject), "v") << number;
    }
    const QoXMLValidatorException consistent = SchemaRecord(k_Schema_cos_element_consistent, u"any");
    QoXMLValidatorAnalysisContext context;
    EXPECT_FALSE(consistent.AnalyzeSchemaValidation(context));
    auto* line =
        dynamic_cast<QoXMLValidatorErrorMsgMAIN_element_declarations_consistent*>(context.line.GetPointer());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(Describe(line->GetStoredArgument(1)) + " " + Describe(line->GetStoredArgument(2)), "v d");
}

// The analysers of broken schema components over hand-made records: the class, the arguments in
// order and the subject for each clause; the kinds whose line names a derivation claim every clause.
TEST(SchemaAnalysis, ComponentAnalysersByClause)
{
#define QO_MAIN(kind, clause, name, arguments, subject)                                                      \
    SchemaCase                                                                                               \
    {                                                                                                        \
        k_Schema_##kind, clause, &typeid(QoXMLValidatorErrorMsgMAIN_##name),                                 \
            &Stored<QoXMLValidatorErrorMsgMAIN_##name>, QoXMLValidatorErrorMsgMAIN_##name::StoredArguments,  \
            arguments, subject                                                                               \
    }
    const SchemaCase cases[] = {
        // Plain components: no use, declaration or constraint behind them, so what they refer to is
        // nothing; an XPath that is no text shows as an empty value.
        QO_S(au_props_correct, u"2", au_props_correct_2, "- - - - -", "d"),
        QO_S(c_fields_xpaths, u"2.1", c_fields_xpaths_2_1, "VS(-)", "d"),
        QO_S(c_selector_xpath, u"2.1", c_selector_xpath_2_1, "VS(-)", "d"),
        QO_S(c_props_correct, u"1", c_props_correct_1, "VS(W)", "VS(W)"),
        QO_S(c_props_correct, u"2", c_props_correct_2, "c1 - '0'", "d"),
        // Clause 1 names the derivation and the direct base, the others the type tested against.
        QO_S(cos_ct_derived_ok, u"1", cos_ct_derived_ok_1, "c1 'extension' -", "d"),
        QO_S(cos_ct_derived_ok, u"2", cos_ct_derived_ok_2, "c1 c2", "d"),
        QO_S(cos_ct_derived_ok, u"2.3.1", cos_ct_derived_ok_2_3_1, "c1 c2", "d"),
        QO_MAIN(cos_ct_extends, u"1.4.3.1", no_valid_extension, "c1 U(-,c1)", "U(-,c1)"),
        QO_MAIN(cos_ct_extends, u"anything", no_valid_extension, "c1 U(-,c1)", "U(-,c1)"),
        QO_MAIN(derivation_ok_restriction, u"", no_valid_restriction, "c1 U(c2,c1)", "U(c2,c1)"),
        QO_MAIN(derivation_ok_restriction, u"5.4", no_valid_restriction, "c1 U(c2,c1)", "U(c2,c1)"),
        // A derivation method none of list, union and restriction keeps the subject as the argument;
        // a subject that leads nowhere then gives way to the derived type.
        QO_MAIN(cos_st_restricts, u"1.1", no_valid_restriction, "c1 d", "c1"),
        QO_S(cos_st_derived_ok, u"2", cos_st_derived_ok_2, "c1 c2", "d"),
        QO_S(cos_st_derived_ok, u"2.1", cos_st_derived_ok_2_1, "W", "d"),
        QO_S(cos_st_derived_ok, u"2.2", cos_st_derived_ok_2_2, "c1 c2", "d"),
        QO_S(cos_st_derived_ok, u"2.2.4", cos_st_derived_ok_2_2_4, "c1", "d"),
        QO_S(cos_equiv_derived_ok_rec, u"2.1", cos_equiv_derived_ok_rec_2_1, "W", "d"),
        QO_S(cos_equiv_derived_ok_rec, u"2.2", cos_equiv_derived_ok_rec_2_2, "c2 c1", "d"),
        QO_S(cos_equiv_derived_ok_rec, u"2.3", cos_equiv_derived_ok_rec_2_3, "- c2 c1", "d"),
        // The value is the derived wildcard, the detail the base's; a symbol that is no wildcard has
        // no processContents. The class's setter keeps the base wildcard before its processContents.
        QO_S(rcase_NSSubset, u"2", rcase_NSSubset_2, "v d", "d"),
        QO_S(rcase_NSSubset, u"3", rcase_NSSubset_3, "v '\?\?\?' d '\?\?\?'", "d"),
        QO_S(enumeration_valid_restriction, u"", enumeration_valid_restriction, "VS(c1) -", "VS(c1)"),
    };
#undef QO_MAIN
    for (const SchemaCase& c : cases)
    {
        const QoXMLValidatorException record = SchemaRecord(c.kind, c.clause);
        QoXMLValidatorAnalysisContext context;
        const std::string where = std::to_string(c.kind) + " '" + QoString(c.clause).ToUTF8String() + "'";
        ASSERT_FALSE(record.AnalyzeSchemaValidation(context)) << where;
        ASSERT_TRUE(context.line) << where;
        QoXMLAppOutputMsgLine* line = context.line.GetPointer();
        ASSERT_EQ(typeid(*line), *c.line) << where;
        EXPECT_EQ(ArgumentsOf(c, line), c.arguments) << where;
        EXPECT_EQ(Describe(dynamic_cast<QoXMLValidatorCommonMessageInfo*>(line)->Subject), c.subject)
            << where;
        // Only the enumeration points the lines below it at its facet.
        EXPECT_EQ(Describe(context.contextSymbol),
                  c.kind == k_Schema_enumeration_valid_restriction ? "c1" : "-")
            << where;
    }

    // Clauses that are none of a kind's literals pass on; the wildcard's first clause is the
    // component-constraint analyser's.
    struct Passed
    {
        int32_t kind;
        const char16_t* clause;
    };
    const Passed passed[] = {
        {k_Schema_au_props_correct, u"1"},
        {k_Schema_c_fields_xpaths, u"2"},
        {k_Schema_c_selector_xpath, u"2.2"},
        {k_Schema_c_props_correct, u"3"},
        {k_Schema_cos_ct_derived_ok, u"2.3"},
        {k_Schema_cos_st_derived_ok, u"1"},
        {k_Schema_cos_equiv_derived_ok_rec, u"2"},
        {k_Schema_rcase_NSSubset, u"1"},
        {k_Schema_enumeration_valid_restriction, u"1"},
    };
    for (const Passed& p : passed)
    {
        const QoXMLValidatorException record = SchemaRecord(p.kind, p.clause);
        QoXMLValidatorAnalysisContext context;
        EXPECT_TRUE(record.AnalyzeSchemaValidation(context))
            << p.kind << " " << QoString(p.clause).ToUTF8String();
        EXPECT_FALSE(context.line) << p.kind;
    }
}
