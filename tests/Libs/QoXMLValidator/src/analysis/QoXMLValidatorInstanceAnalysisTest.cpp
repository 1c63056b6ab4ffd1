// The analysers of the instance-document records: over hand-made records, for each kind and clause the
// class of the line, its arguments in order and its subject; then, over documents validated against
// small schemas, the cause, hint and annotation lines below a bad value or a wrong content, and the
// helpers that choose a wording.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <typeinfo>

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisContext.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorArgumentSymbols.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorErrorMsg.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorInstanceAnalysis.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_IdentityConstraintDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "tests/Libs/QoXMLValidator/src/analysis/AnalyserTestRecords.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"

using namespace qo_analyser_test;

namespace
{
// Sets the subject of a PartsRecord to its detail. That is why most rows of the table below expect
// "d" or "VS(d)" as the subject, and why a row with another subject shows that the analyser chose
// its own.
QoXMLValidatorException InstanceRecord(int32_t kind, const char16_t* clause)
{
    QoXMLValidatorException record = PartsRecord(kind, clause);
    record.subject = QoXMLValidatorException::SubjectDetail;
    return record;
}

// One row of the table: the kind and clause to feed in, then the class, stored arguments and
// subject expected of the resulting line.
struct InstanceCase
{
    int32_t kind;
    const char16_t* clause;
    // Compared with the dynamic type of the line, so a class derived from the expected one would
    // not pass.
    const std::type_info* line;
    // Reads a stored argument through the general line pointer; the reader is instantiated for the
    // concrete class, which lets rows of different classes share one array.
    StoredOf stored;
    size_t count;
    const char* arguments; // blank-separated
    const char* subject;
};

// The class name is written once in a row and used three times, for the type, the argument reader
// and the argument count, so the three cannot disagree.
#define QO_I(kind, clause, name, arguments, subject)                                                         \
    InstanceCase                                                                                             \
    {                                                                                                        \
        k_Schema_##kind, clause, &typeid(QoXMLValidatorErrorMsg##name), &Stored<QoXMLValidatorErrorMsg##name>, \
            QoXMLValidatorErrorMsg##name::StoredArguments, arguments, subject                                 \
    }

// Stored arguments are numbered from 1. Each slot is printed in turn with a blank between them,
// including those that a row expects as "-", so a missing argument cannot shift the later ones
// unnoticed.
std::string ArgumentsOf(const InstanceCase& c, QoXMLAppOutputMsgLine* line)
{
    std::string out;
    for (size_t k = 1; k <= c.count; ++k)
        out += (k > 1 ? " " : "") + Describe(c.stored(line, k));
    return out;
}

// Gives null both when there is no child at the index and when the child is of another class, so
// one null check in a test covers both.
template <class M> M* ChildAs(const QoXMLAppOutputMsgLine& line, size_t index)
{
    // GetChildLines is not callable on a const line; the cast serves that call alone, and the list
    // is only read.
    const auto& children = const_cast<QoXMLAppOutputMsgLine&>(line).GetChildLines();
    return index < children.size() ? dynamic_cast<M*>(children[index].GetPointer()) : nullptr;
}
} // namespace

// The record has no item here: W wraps the null item, and its value shows as VS(W).
TEST(InstanceAnalysis, ClassArgumentsAndSubjectOfEachClause)
{
    // Rows can share a class and differ in the source of its arguments. A bad attribute value is
    // built from W and c1 for cvc_attribute, clauses 3 and 4, but from d and c2 for
    // cvc_complex_type, clause 3.1. Mixing up such sources gives the right class with wrong
    // arguments, which is why the arguments are spelled out.
    const InstanceCase cases[] = {
        QO_I(cvc_attribute, u"3", MAIN_attribute_badvalue, "VS(W) Pair(W,c1)", "VS(d)"),
        QO_I(cvc_attribute, u"4", MAIN_attribute_badvalue, "VS(W) Pair(W,c1)", "VS(d)"),
        QO_I(cvc_au, u"", Schema_cvc_au, "VS(W) G(c1) -", "VS(d)"),
        QO_I(cvc_complex_type, u"2.2.type", MAIN_element_badvalue, "VS(W) Pair(W,c1)", "VS(d)"),
        QO_I(cvc_complex_type, u"3.1", MAIN_attribute_badvalue, "VS(d) Pair(d,c2)", "VS(d)"),
        QO_I(cvc_complex_type, u"3.1.prohibited", MAIN_attribute_unexpected, "W v", "d"),
        QO_I(cvc_complex_type, u"3.2.1", MAIN_attribute_unexpected, "W v", "d"),
        QO_I(cvc_complex_type, u"4", MAIN_attribute_missing, "G(c2) v", "d"),
        QO_I(cvc_elt, u"1", Schema_cvc_elt_1, "W", "d"),
        QO_I(cvc_elt, u"2", Schema_cvc_elt_2, "v", "d"),
        QO_I(cvc_elt, u"3.1", Schema_cvc_elt_3_1, "v", "d"),
        QO_I(cvc_elt, u"3.2.1", Schema_cvc_elt_3_2_1, "v", "W"),
        QO_I(cvc_elt, u"3.2.2", Schema_cvc_elt_3_2_2, "v", "W"),
        QO_I(cvc_elt, u"4.2", Schema_cvc_elt_4_2, "W VS(W) v", "VS(d)"),
        QO_I(cvc_elt, u"4.3", Schema_cvc_elt_4_3, "c2 - v", "d"),
        QO_I(cvc_elt, u"5.1", Schema_cvc_elt_5_1, "- v c1", "d"),
        QO_I(cvc_elt, u"5.2.2", Schema_cvc_elt_5_2_2, "v -", "d"),
        QO_I(cvc_elt, u"5.2.2.2.1", Schema_cvc_elt_5_2_2_2_1, "v -", "d"),
        QO_I(cvc_elt, u"5.2.2.2.2", Schema_cvc_elt_5_2_2_2_2, "v -", "d"),
        QO_I(cvc_identity_constraint, u"1", Schema_cvc_identity_constraint_1, "- c1", "d"),
        QO_I(cvc_identity_constraint, u"3.simple_type", Schema_cvc_identity_constraint_3_simple_type, "c2 c1 v",
             "d"),
        QO_I(cvc_identity_constraint, u"3.more_than_one", Schema_cvc_identity_constraint_3_more_than_one,
             "c2 c1", "d"),
        QO_I(cvc_identity_constraint, u"4.1", Schema_cvc_identity_constraint_4_1, "v c1 W", "VS(d)"),
        QO_I(cvc_identity_constraint, u"4.2.2", Schema_cvc_identity_constraint_4_2_2, "v c1 W", "VS(d)"),
        QO_I(cvc_identity_constraint, u"4.2.3", Schema_cvc_identity_constraint_4_2_3, "G(v) c1 d", "d"),
        QO_I(cvc_identity_constraint, u"4.3-key-sequence-not-found",
             Schema_cvc_identity_constraint_4_3_key_sequence_not_found, "d c1 c2 W", "VS(d)"),
        QO_I(cvc_identity_constraint, u"4.3-referenced-key-not-found",
             Schema_cvc_identity_constraint_4_3_referenced_key_not_found, "c1 W v", "d"),
        QO_I(cvc_model_group, u"3.duplicate", MAIN_element_duplicate, "Pair(W,c2) Pair(v,-)", "d"),
        QO_I(cvc_model_group, u"3.missing", MAIN_element_missing, "Pair(W,-)", "d"),
        QO_I(cvc_model_group, u"3.unexpected", MAIN_element_unexpected, "W Pair(v,-)", "d"),
        QO_I(cvc_model_group, u"missing", MAIN_element_missing, "Pair(W,-)", "d"),
        QO_I(cvc_model_group, u"no_more", MAIN_element_unexpected, "W Pair(v,-)", "d"),
        QO_I(cvc_model_group, u"unexpected", MAIN_element_unexpected, "W Pair(v,-)", "d"),
        QO_I(cvc_type, u"1", Schema_cvc_type_1, "c1", "d"),
        QO_I(cvc_type, u"3.1.1", Schema_cvc_type_3_1_1, "c1 W", "d"),
        QO_I(cvc_type, u"3.1.2", Schema_cvc_type_3_1_2, "c1", "d"),
        QO_I(cvc_type, u"3.1.3", MAIN_element_badvalue, "VS(W) Pair(W,c1)", "VS(d)"),
        QO_I(cos_valid_default, u"1", MAIN_element_no_valid_default_value, "VS(c1) c1", "VS(c1)"),
        QO_I(cos_valid_default, u"2.2.1", MAIN_element_no_valid_default_value, "VS(c1) c1", "VS(c1)"),
    };
    for (const InstanceCase& c : cases)
    {
        const QoXMLValidatorException record = InstanceRecord(c.kind, c.clause);
        // A new context for each row, so a line found in it cannot come from an earlier row.
        QoXMLValidatorAnalysisContext context;
        const std::string where = std::to_string(c.kind) + " '" + QoString(c.clause).ToUTF8String() + "'";
        // False means that an analyser has claimed the record; the line it made is then in the
        // context. A record that nobody claims gives true, as the next test shows.
        ASSERT_FALSE(record.AnalyzeSchemaValidation(context)) << where;
        ASSERT_TRUE(context.line) << where;
        QoXMLAppOutputMsgLine* line = context.line.GetPointer();
        // Fatal on purpose of order: ArgumentsOf below reads the line as the class named in the
        // row, so the type has to be settled first.
        ASSERT_EQ(typeid(*line), *c.line) << where;
        EXPECT_EQ(ArgumentsOf(c, line), c.arguments) << where;
        // The subject is a member of the common message info and not of the general line type, so
        // the pointer is cast across to that base.
        EXPECT_EQ(Describe(dynamic_cast<QoXMLValidatorCommonMessageInfo*>(line)->Subject), c.subject) << where;
    }
}

// Clauses outside a kind's list pass on (only whole literals match); the wildcard kind claims only an
// attribute item.
TEST(InstanceAnalysis, PassedOn)
{
    struct Case
    {
        int32_t kind;
        const char16_t* clause;
    };
    const Case passed[] = {
        {k_Schema_cvc_attribute, u"2"},     {k_Schema_cvc_attribute, u"3.1"}, {k_Schema_cvc_au, u"1"},
        {k_Schema_cvc_complex_type, u"2.3"}, {k_Schema_cvc_complex_type, u"2.1"},
        {k_Schema_cvc_elt, u"5.2.2.1"},     {k_Schema_cvc_elt, u"5.2.1"},     {k_Schema_cvc_elt, u"1.1"},
        {k_Schema_cvc_identity_constraint, u"4.3"}, {k_Schema_cvc_model_group, u"3"},
        {k_Schema_cvc_type, u"3.1"},        {k_Schema_cvc_wildcard_namespace, u""},
        {k_Schema_cvc_wildcard_namespace, u"1"},
    };
    for (const Case& c : passed)
    {
        const QoXMLValidatorException record = InstanceRecord(c.kind, c.clause);
        QoXMLValidatorAnalysisContext context;
        // Passing on means more than the return value: neither a line nor a context symbol may be
        // left behind.
        EXPECT_TRUE(record.AnalyzeSchemaValidation(context))
            << c.kind << " '" << QoString(c.clause).ToUTF8String() << "'";
        EXPECT_FALSE(context.line) << c.kind;
        EXPECT_TRUE(context.contextSymbol.IsNull()) << c.kind;
    }
}

// Cause lines that the record alone decides: a kept record gets none; the model-group causes follow
// the expected list; the key-sequence conflict appears only for a raised record with conflicting keys.
TEST(InstanceAnalysis, CauseLinesOfHandMadeRecords)
{
    // A record kept below another gets its main line only.
    {
        QoXMLValidatorException record = InstanceRecord(k_Schema_cvc_attribute, u"3");
        // The flag alone makes the difference. The nested maxLength record is of the kind that
        // yields a violated-facet line in the next block, where the outer record carries no such
        // flag.
        record.flags = QoXMLValidatorException::FlagCollected;
        record.nested.push_back(InstanceRecord(k_Schema_cvc_maxLength_valid, u""));
        QoXMLValidatorAnalysisContext context;
        EXPECT_FALSE(record.AnalyzeSchemaValidation(context));
        ASSERT_TRUE(context.line);
        EXPECT_TRUE(context.line->GetChildLines().empty());
    }
    // A facet check below (two levels down) is the violated facet, with the shown value first.
    {
        // Builds a chain of three: the type check, a datatype check, and the maxLength check at
        // the bottom. The search for the facet therefore has to go down through the middle record.
        QoXMLValidatorException record = InstanceRecord(k_Schema_cvc_type, u"3.1.3");
        // The record between names no value of its own.
        QoXMLValidatorException middle = InstanceRecord(k_Schema_cvc_datatype_valid, u"1");
        middle.subject = QoXMLValidatorException::SubjectNone;
        middle.nested.push_back(InstanceRecord(k_Schema_cvc_maxLength_valid, u""));
        record.nested.push_back(middle);
        QoXMLValidatorAnalysisContext context;
        EXPECT_FALSE(record.AnalyzeSchemaValidation(context));
        // The cause is expected as the first child of the main line; the helper gives null if
        // another class stands there.
        auto* cause = ChildAs<QoXMLValidatorErrorMsgMAINCAUSE_fixed_facet_violation>(*context.line, 0);
        ASSERT_NE(cause, nullptr);
        // Argument 2 is the offending value and equals the first argument of the main line for
        // this clause, VS(W). Argument 4 is the facet's value, taken from the maxLength record.
        // Argument 1 is the slot of the constructor's list.
        EXPECT_EQ(Describe(cause->GetStoredArgument(2)), "VS(W)");
        EXPECT_EQ(Describe(cause->GetStoredArgument(4)), "VS(c1)");
        // A repetition on the way stops the search.
        record.nested.front().flags = QoXMLValidatorException::FlagMember;
        // The flag was set on the middle record of the same chain, so a second analysis differs
        // from the first in that point only. It gets its own context to keep the first line out of
        // the result.
        QoXMLValidatorAnalysisContext again;
        EXPECT_FALSE(record.AnalyzeSchemaValidation(again));
        EXPECT_TRUE(again.line->GetChildLines().empty());
    }
    // Enumeration checks below: the facet met twice is listed once; a pattern check is not looked at.
    {
        QoXMLValidatorException record = InstanceRecord(k_Schema_cvc_attribute, u"3");
        record.nested.push_back(InstanceRecord(k_Schema_cvc_enumeration_valid, u""));
        // Both enumeration records come from the same helper call and so name the same facet; the
        // cause must merge them into one entry.
        record.nested.push_back(InstanceRecord(k_Schema_cvc_enumeration_valid, u""));
        QoXMLValidatorException pattern = InstanceRecord(k_Schema_cvc_pattern_valid, u"");
        // Gives the pattern check a component unlike the enumeration's, so that it would stand out
        // as a second entry or a second line if it were collected.
        pattern.firstComponent = QoSymbol(u"P");
        record.nested.push_back(pattern);
        QoXMLValidatorAnalysisContext context;
        EXPECT_FALSE(record.AnalyzeSchemaValidation(context));
        // One child in total: the enumeration cause is there and no cause for the pattern.
        ASSERT_EQ(context.line->GetChildLines().size(), 1u);
        auto* cause = ChildAs<QoXMLValidatorErrorMsgMAINCAUSE_enumerations>(*context.line, 0);
        ASSERT_NE(cause, nullptr);
        // Counts the facets in the list, not the records below: two records, one facet.
        EXPECT_EQ(cause->GetStoredArgument(1).GetCount(), 1u);
    }
    // The expected list decides the cause lines of the content kinds.
    struct ModelCase
    {
        // A row says whether the record carries an expected list and which child lines must
        // follow, in order.
        const char16_t* clause;
        bool withList;
        std::vector<const std::type_info*> children;
    };
    // A list with a single name is enough, since the rows ask only whether there is a list.
    QoSymbol list;
    list.VectorAppend(QoSymbol(u"a"), true, true);
    // The same list leads to different wording by clause: "3.unexpected" gives the plain elements
    // line and "unexpected" the one ending in "here". "no_more" says that nothing more is expected
    // even though a list is present. Without a list, "unexpected" gives two lines, a cause and
    // then a hint.
    const ModelCase models[] = {
        {u"3.duplicate", false, {&typeid(QoXMLValidatorErrorMsgMAINCAUSE_no_more_elements)}},
        {u"3.duplicate", true, {&typeid(QoXMLValidatorErrorMsgMAINCAUSE_elements_here)}},
        {u"3.unexpected", false, {&typeid(QoXMLValidatorErrorMsgMAINCAUSE_no_more_elements)}},
        {u"3.unexpected", true, {&typeid(QoXMLValidatorErrorMsgMAINCAUSE_elements)}},
        {u"no_more", true, {&typeid(QoXMLValidatorErrorMsgMAINCAUSE_no_more_elements)}},
        {u"unexpected", true, {&typeid(QoXMLValidatorErrorMsgMAINCAUSE_elements_here)}},
        {u"unexpected",
         false,
         {&typeid(QoXMLValidatorErrorMsgMAINCAUSE_unsatisfiable_here),
          &typeid(QoXMLValidatorErrorMsgMAINCAUSEHINT_empty_choice)}},
    };
    for (const ModelCase& m : models)
    {
        QoXMLValidatorException record = InstanceRecord(k_Schema_cvc_model_group, m.clause);
        // The detail is replaced in both cases, with an empty symbol standing for no list, because
        // the record from the helper already has a detail of its own.
        record.detail = m.withList ? list : QoSymbol();
        QoXMLValidatorAnalysisContext context;
        EXPECT_FALSE(record.AnalyzeSchemaValidation(context));
        const auto& children = context.line->GetChildLines();
        // The sizes must agree before the loop, which uses the index of the actual children to
        // read the expected ones.
        ASSERT_EQ(children.size(), m.children.size()) << QoString(m.clause).ToUTF8String();
        for (size_t k = 0; k < children.size(); ++k)
            EXPECT_EQ(typeid(*children[k].GetPointer()), *m.children[k]) << QoString(m.clause).ToUTF8String();
    }
    // The conflicting keys: only on a raised record whose value names them.
    for (const bool subordinate : {false, true})
        for (const bool withKeys : {false, true})
        {
            // All four combinations are tried, and only the one with keys on a record that is not
            // collected may give a child line.
            QoXMLValidatorException record =
                InstanceRecord(k_Schema_cvc_identity_constraint, u"4.3-key-sequence-not-found");
            record.flags = subordinate ? uint32_t{QoXMLValidatorException::FlagCollected} : 0u;
            // The two keys travel as one pair in the record's value; the cause takes it apart
            // again.
            record.value = withKeys ? QoSymbol::MakePair(QoSymbol(u"k1"), QoSymbol(u"k2")) : QoSymbol();
            QoXMLValidatorAnalysisContext context;
            EXPECT_FALSE(record.AnalyzeSchemaValidation(context));
            const bool expected = withKeys && !subordinate;
            // Prints both flags on failure, for example "01" for a raised record with keys.
            EXPECT_EQ(context.line->GetChildLines().size(), expected ? 1u : 0u) << subordinate << withKeys;
            if (expected)
            {
                auto* cause = ChildAs<
                    QoXMLValidatorErrorMsgSchema_cvc_identity_constraint_4_3_key_sequence_not_found_conflict_cause>(
                    *context.line, 0);
                ASSERT_NE(cause, nullptr);
                // First and second member of the pair become stored arguments 1 and 2; swapping
                // them would exchange the first and last conflicting key.
                EXPECT_EQ(Describe(cause->GetStoredArgument(1)) + " " + Describe(cause->GetStoredArgument(2)),
                          "'k1' 'k2'");
            }
        }
    // The element of a containing-element argument: the declaration of a trailing element check.
    {
        // The argument is the given value alone, or a pair of it and an element declaration. The
        // declaration comes from the first component of the element record nested last, and only
        // under the right clause.
        QoXMLValidatorException record = InstanceRecord(k_Schema_cvc_complex_type, u"4");
        QoXMLValidatorException element = InstanceRecord(k_Schema_cvc_elt, u"5.2.1");
        element.firstComponent = QoSymbol(u"E");
        record.nested.push_back(element);
        EXPECT_EQ(Describe(MakeContainingElementArgument(record.value, record)), "Pair(v,'E')");
        // The same nested record with another clause: its component is still there but no longer
        // used, so the value comes back unpaired.
        record.nested.back().clause = u"5.2.2";
        EXPECT_EQ(Describe(MakeContainingElementArgument(record.value, record)), "v");
    }
}

// Field texts are joined by ", "; no field gives nothing.
TEST(InstanceAnalysis, JoinFieldXPaths)
{
    // An empty symbol in gives an empty symbol out, not an empty text.
    EXPECT_TRUE(JoinFieldXPaths(QoSymbol()).IsNull());
    // Three fields need two separators, which would show one too many at either end; "." is joined
    // like any other path.
    QoSymbol fields;
    for (const char16_t* f : {u"@a", u"b/c", u"."})
        fields.VectorAppend(QoSymbol(f), true, true);
    EXPECT_EQ(QoString(JoinFieldXPaths(fields).c_str()).ToUTF8String(), "@a, b/c, .");
}

namespace instance_messages_test
{
// Validates an instance against a schema text and keeps the lines of the raised record.
class InstanceMessages : public SchemaFixture
{
protected:
    // Writes the instance to a file, validates it, and turns the error raised into message lines,
    // of which the first is returned. The handle is empty when no line results, so callers assert
    // on it before use. Grammar and records are reset on the way out, which lets a test call this
    // more than once.
    QoXMLAppOutputMsgLineHandle FirstLine(const std::string& schemaBody, const std::string& instance)
    {
        const QoSymbol schema = LoadSchema(schemaBody);
        // The checks here are EXPECT because a fatal assertion needs a function returning void;
        // the return below does the stopping.
        EXPECT_FALSE(schema.IsNull());
        // The running counter gives each instance its own file name, so a second call in a test
        // does not read the first call's document.
        const std::string name = "i" + std::to_string(++counter) + ".xml";
        // The stream is a temporary that is destroyed at the end of this statement. The file is
        // thus flushed and closed before Load opens it.
        std::ofstream(folder / name, std::ios::binary) << instance;
        QoXMLData* document = Load(folder / name);
        EXPECT_NE(document, nullptr);
        if (schema.IsNull() || document == nullptr)
            return QoXMLAppOutputMsgLineHandle();
        // Sets the loaded schema as the grammar for this one validation; it is taken off again
        // below.
        validator->SetGrammar(schema);
        try
        {
            validator->ValidateDocument(document, 0x100000);
        }
        catch (const QoXMLValidatorException& e)
        {
            // The exception object ends with this handler, so it is recorded with the facade here;
            // the line collector reads it from there.
            facade.RecordException(e, false);
        }
        // Placed after the handler so that it runs whether or not the document was valid.
        validator->SetGrammar(QoSymbol());
        QoXMLAppOutputMsgLineVector lines;
        // Has to come before the two clearing calls, since the lines are made from the records
        // held by the facade.
        CollectValidatorMessageLines(&facade, lines, CollectErrorLines);
        facade.ClearExceptions();
        // Pending records are kept apart from the recorded exceptions and need their own clearing,
        // or they would still be there for the next document.
        facade.GetPendingRecords().clear();
        return lines.empty() ? QoXMLAppOutputMsgLineHandle() : lines.front();
    }

    // The classes of the line's first children, by their distinct types.
    static std::vector<const std::type_info*> ChildTypes(const QoXMLAppOutputMsgLineHandle& line)
    {
        // Gives one entry for each child, in order; a class that occurs twice is listed twice.
        std::vector<const std::type_info*> out;
        for (const QoXMLAppOutputMsgLineHandle& child : line->GetChildLines())
            out.push_back(&typeid(*child.GetPointer()));
        return out;
    }
};

// A value failing enumerations lists each enumeration facet once; failing patterns lists the patterns;
// failing a length facet names that facet; failing a type without facets shows an example value.
TEST_F(InstanceMessages, CauseLinesBelowABadAttributeValue)
{
    // One attribute for each kind of failure, all optional, so an instance can set a single
    // attribute and fail for a single reason.
    const std::string schema =
        "<xs:simpleType name='colour'><xs:restriction base='xs:string'>"
        "<xs:enumeration value='red'/><xs:enumeration value='green'/></xs:restriction></xs:simpleType>"
        "<xs:simpleType name='code'><xs:restriction base='xs:string'>"
        "<xs:pattern value='[A-Z]{3}'/></xs:restriction></xs:simpleType>"
        "<xs:simpleType name='short'><xs:restriction base='xs:string'>"
        "<xs:maxLength value='2'/></xs:restriction></xs:simpleType>"
        "<xs:element name='r'><xs:complexType>"
        "<xs:attribute name='c' type='t:colour'/><xs:attribute name='p' type='t:code'/>"
        "<xs:attribute name='s' type='t:short'/><xs:attribute name='n' type='xs:int'/>"
        "</xs:complexType></xs:element>";
    struct Case
    {
        const char* attribute;
        const std::type_info* cause;
    };
    // The values fail in turn because "blue" is not enumerated, "abc" is lower case where three
    // capitals are asked for, "long" has four characters against a maximum of two, and "x" is not
    // an integer. The last has no facet in this schema to blame and gets a hint in place of a
    // cause.
    const Case cases[] = {
        {"c='blue'", &typeid(QoXMLValidatorErrorMsgMAINCAUSE_enumerations)},
        {"p='abc'", &typeid(QoXMLValidatorErrorMsgMAINCAUSE_patterns)},
        {"s='long'", &typeid(QoXMLValidatorErrorMsgMAINCAUSE_fixed_facet_violation)},
        {"n='x'", &typeid(QoXMLValidatorErrorMsgMAINHINT_example_values)},
    };
    for (const Case& c : cases)
    {
        // The attribute is spliced into an otherwise valid root element, so the first line is
        // about that attribute.
        const QoXMLAppOutputMsgLineHandle line =
            FirstLine(schema, std::string("<t:r xmlns:t='urn:t' ") + c.attribute + "/>");
        ASSERT_TRUE(line) << c.attribute;
        ASSERT_NE(dynamic_cast<QoXMLValidatorErrorMsgMAIN_attribute_badvalue*>(line.GetPointer()), nullptr)
            << c.attribute;
        const auto types = ChildTypes(line);
        ASSERT_FALSE(types.empty()) << c.attribute;
        // Only the first child is pinned; further lines may follow it.
        EXPECT_EQ(*types.front(), *c.cause) << c.attribute;
        if (auto* e = ChildAs<QoXMLValidatorErrorMsgMAINCAUSE_enumerations>(*line, 0))
        {
            // Red and green are two separate facets and both are listed, unlike the repeated facet
            // in the test on hand-made records.
            EXPECT_EQ(e->GetStoredArgument(1).GetCount(), 2u);
        }
        if (auto* f = ChildAs<QoXMLValidatorErrorMsgMAINCAUSE_fixed_facet_violation>(*line, 0))
        {
            // Argument 3 is the facet's name, between the offending value in 2 and the facet's
            // value in 4.
            EXPECT_EQ(QoString(f->GetStoredArgument(3).c_str()).ToUTF8String(), "maxLength");
        }
        if (auto* h = ChildAs<QoXMLValidatorErrorMsgMAINHINT_example_values>(*line, 0))
        {
            // The example value itself is not fixed here, only that one was found.
            EXPECT_FALSE(h->GetStoredArgument(1).IsNull());
        }
        // Nothing the example attempt collected stays pending.
        EXPECT_TRUE(facade.GetPendingRecords().empty()) << c.attribute;
    }
}

// A bad element value of an annotated type: the cause line, then the annotation line about the type.
TEST_F(InstanceMessages, AnnotationLineAfterTheCause)
{
    // 12 is a proper integer but exceeds the maximum of 9, so the failure lies in the facet of the
    // annotated type and not in its base.
    const QoXMLAppOutputMsgLineHandle line = FirstLine(
        "<xs:simpleType name='small'><xs:annotation><xs:documentation>At most nine.</xs:documentation>"
        "</xs:annotation><xs:restriction base='xs:int'><xs:maxInclusive value='9'/></xs:restriction>"
        "</xs:simpleType><xs:element name='v' type='t:small'/>",
        "<t:v xmlns:t='urn:t'>12</t:v>");
    ASSERT_TRUE(line);
    ASSERT_NE(dynamic_cast<QoXMLValidatorErrorMsgMAIN_element_badvalue*>(line.GetPointer()), nullptr);
    ASSERT_NE(ChildAs<QoXMLValidatorErrorMsgMAINCAUSE_fixed_facet_violation>(*line, 0), nullptr);
    // The annotation line comes second, after the cause at index 0.
    auto* annotation = ChildAs<QoXMLValidatorErrorMsgSchema_Annotation_Type>(*line, 1);
    ASSERT_NE(annotation, nullptr);
    // The list passed to the constructor is argument 1, with the type's single annotation; the
    // type itself follows as argument 2.
    EXPECT_EQ(annotation->GetStoredArgument(1).GetCount(), 1u);
    EXPECT_FALSE(annotation->GetStoredArgument(2).IsNull());
    // The same type without its annotation gives no annotation line.
    const QoXMLAppOutputMsgLineHandle plain = FirstLine(
        "<xs:simpleType name='small'><xs:restriction base='xs:int'><xs:maxInclusive value='9'/>"
        "</xs:restriction></xs:simpleType><xs:element name='v' type='t:small'/>",
        "<t:v xmlns:t='urn:t'>12</t:v>");
    ASSERT_TRUE(plain);
    // Looks at all children instead of index 1, so an annotation line in any position would be
    // noticed.
    for (const QoXMLAppOutputMsgLineHandle& child : plain->GetChildLines())
        EXPECT_EQ(dynamic_cast<QoXMLValidatorErrorMsgSchema_Annotation_Type*>(child.GetPointer()), nullptr);
}

// A missing element after the second of three element children (text between them): the subject is
// that child and the cause names what may follow it.
TEST_F(InstanceMessages, MissingElementPointsAfterTheLastGoodChild)
{
    // The content a, a, b is right as far as it goes and c is what is missing. The letters between
    // the elements are allowed by the mixed type and must be skipped when the last good child is
    // looked for.
    const QoXMLAppOutputMsgLineHandle line = FirstLine(
        "<xs:element name='r'><xs:complexType mixed='true'><xs:sequence>"
        "<xs:element name='a' maxOccurs='2'/><xs:element name='b'/><xs:element name='c'/>"
        "</xs:sequence></xs:complexType></xs:element>",
        "<t:r xmlns:t='urn:t'>x<a/>y<a/>z<b/></t:r>");
    ASSERT_TRUE(line);
    auto* missing = dynamic_cast<QoXMLValidatorErrorMsgMAIN_element_missing*>(line.GetPointer());
    ASSERT_NE(missing, nullptr);
    // The subject is stored as a symbol and has to be turned back into an item before its name can
    // be read.
    const QoInfoset_InformationItem subject = QoInfoset_InformationItem::FromSymbol(missing->Subject);
    ASSERT_FALSE(subject.IsNull());
    // The subject is b, the child after which the content breaks off, and not the parent r.
    EXPECT_EQ(QoString(subject.GetLocalName()).ToUTF8String(), "b");
    // The wording is "after" rather than "here", to match a subject that is itself valid.
    EXPECT_NE(ChildAs<QoXMLValidatorErrorMsgMAINCAUSE_elements_after>(*line, 0), nullptr);
}

// An element the content model names elsewhere is unexpected "here"; one it never names is unexpected.
TEST_F(InstanceMessages, UnexpectedElementWording)
{
    // The sequence names a and b in a fixed order, so an element can be wrong by its place or by
    // its name; the two instances below try one each.
    const std::string schema = "<xs:element name='r'><xs:complexType><xs:sequence>"
                               "<xs:element name='a'/><xs:element name='b'/>"
                               "</xs:sequence></xs:complexType></xs:element>";
    // Here b stands where a is due. The model does name b, only later, which selects the "here"
    // class.
    const QoXMLAppOutputMsgLineHandle named = FirstLine(schema, "<t:r xmlns:t='urn:t'><b/><a/></t:r>");
    ASSERT_TRUE(named);
    EXPECT_NE(dynamic_cast<QoXMLValidatorErrorMsgMAIN_element_unexpected_here*>(named.GetPointer()), nullptr);
    // No part of the model names z, so the class without "here" is chosen.
    const QoXMLAppOutputMsgLineHandle other = FirstLine(schema, "<t:r xmlns:t='urn:t'><z/></t:r>");
    ASSERT_TRUE(other);
    EXPECT_NE(dynamic_cast<QoXMLValidatorErrorMsgMAIN_element_unexpected*>(other.GetPointer()), nullptr);
    // The built-in anyType admits every element; no type admits an element for an empty handle.
    auto* builtIn = static_cast<QoXMLVal_SchemaImpl*>(validator->GetBuiltInSchema().GetPointer());
    ASSERT_NE(builtIn, nullptr);
    // Looked up in the symbol space of types, since a schema may use the same name for an element
    // and a type.
    const QoSymbol& anyType = builtIn->Find(SymbolSpaceTypes, u"anyType");
    // The line points at the unexpected element.
    QoXMLData* zNode = dynamic_cast<QoXMLValidatorCommonMessageInfo*>(other.GetPointer())->ContextNode;
    ASSERT_NE(zNode, nullptr);
    const QoInfoset_InformationItem z = QoInfoset_InformationItem::FromElementNode(zNode);
    ASSERT_FALSE(z.IsNull());
    // The name z is declared nowhere in this schema; anyType still admits it, which shows that the
    // helper does not look for declared names alone.
    EXPECT_TRUE(TypeAdmitsElement(anyType, z));
    EXPECT_FALSE(TypeAdmitsElement(QoSymbol(), z));
}

// An attribute of a namespace the attribute wildcard does not admit: the unexpected-attribute line and
// the hint naming the wildcard.
TEST_F(InstanceMessages, AttributeOutsideTheWildcardNamespaces)
{
    // "##local" admits attributes without a namespace. The attribute o:x belongs to urn:o, so the
    // wildcard is present but does not match, and that is the case the hint describes.
    const QoXMLAppOutputMsgLineHandle line = FirstLine(
        "<xs:element name='r'><xs:complexType><xs:anyAttribute namespace='##local' processContents='lax'/>"
        "</xs:complexType></xs:element>",
        "<t:r xmlns:t='urn:t' xmlns:o='urn:o' o:x='1'/>");
    ASSERT_TRUE(line);
    EXPECT_NE(dynamic_cast<QoXMLValidatorErrorMsgMAIN_attribute_unexpected*>(line.GetPointer()), nullptr);
    // The hint's first stored argument is the wildcard, which the next check uses.
    auto* hint = ChildAs<QoXMLValidatorErrorMsgMAINHINT_unmatched_by_wildcard>(*line, 0);
    ASSERT_NE(hint, nullptr);
    // The wildcard's own processContents attribute is shown through its value.
    EXPECT_TRUE(IsGotoDefSymbol(GetProcessContentsSymbol(hint->GetStoredArgument(1))));
    EXPECT_EQ(QoString(GetProcessContentsSymbol(QoSymbol(u"x")).c_str()).ToUTF8String(), "???");
}
} // namespace instance_messages_test
