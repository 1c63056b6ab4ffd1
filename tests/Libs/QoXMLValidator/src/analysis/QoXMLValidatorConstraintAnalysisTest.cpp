// The component-constraint analysers over hand-made records: for each kind and clause the class of the
// line and its arguments in order, the records passed on or claimed without a line, the part that
// repeated copies vary in, the place of the family in the chain, and the text of a flag set.

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <utility>

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisContext.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorArgumentSymbols.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorComponentConstraints.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorErrorMsg.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/qocore/QoSymbolSetImpl.h"
#include "Libs/qocore/QoSymbolSetPairImpl.h"
#include "Libs/xmldata/src/QoInfoset_WrapperSymbolImpl.h"
#include "tests/Libs/QoXMLValidator/src/analysis/AnalyserTestRecords.h"

using namespace qo_analyser_test;

namespace
{
// Starts the hand-made record that the tests below vary. With flags left at 0 it stands for a
// raised record; FlagMember and FlagCollected turn the same parts into a repeated or collected
// copy, which can lead to another line class or to no line.
QoXMLValidatorException Record(int32_t kind, const char16_t* clause, uint32_t flags = 0)
{
    QoXMLValidatorException record = PartsRecord(kind, clause);
    // The starting subject has to be known, because the analysers write the varying part back into
    // this field. PassedOn expects SubjectDetail to be still there after the call, while
    // CollectedAndRepeatedRecords expects it replaced, for instance by SubjectValue for
    // cos_particle_restrict clause 2.1.
    record.subject = QoXMLValidatorException::SubjectDetail;
    record.flags = flags;
    return record;
}

// One row of a table: the kind and clause to feed in, and the line class and argument text
// expected back. The accessor and the count must belong to the class in the line field, which is
// why rows are built through the macro below and not by hand.
struct Case
{
    int32_t kind;
    const char16_t* clause;
    // A pointer is used because std::type_info can't be copied. It stays valid, since the object
    // that typeid refers to lives until the program ends.
    const std::type_info* line;
    StoredOf stored;
    // Taken from the class's own StoredArguments, so a class that gains or loses an argument no
    // longer matches its text. The text "- v c1 -", for example, needs a count of 4.
    size_t count;
    const char* arguments;
};

// Builds a Case from one class name, so that the type, the accessor and the argument count can't
// drift apart. The class name is a parameter of its own because it can't be derived from the kind
// and clause: cos_particle_extend with clause 9.9 expects the class without a clause suffix, and
// cos_ct_extends with clause 1.4 expects the one ending in 1_4_2.
#define QO_C(kind, clause, name, arguments)                                                                  \
    Case                                                                                                     \
    {                                                                                                        \
        k_Schema_##kind, clause, &typeid(QoXMLValidatorErrorMsgSchema_##name),                               \
            &Stored<QoXMLValidatorErrorMsgSchema_##name>, QoXMLValidatorErrorMsgSchema_##name::StoredArguments, \
            arguments                                                                                        \
    }

// Joins the descriptions of the stored arguments with single spaces, in the order of their
// numbers, so one string comparison checks both content and order. Callers compare the typeid
// first, because the accessor was chosen for one particular class.
std::string ArgumentsOf(StoredOf stored, size_t count, QoXMLAppOutputMsgLine* line)
{
    std::string out;
    // Stored arguments are numbered from 1, so the loop runs up to and including count. The
    // separator goes before every argument but the first, which leaves no trailing space to upset
    // the comparison.
    for (size_t k = 1; k <= count; ++k)
        out += (k > 1 ? " " : "") + Describe(stored(line, k));
    return out;
}

// Label for failure messages, since one loop covers a whole table. Kind 147 with clause 1.1 reads
// as 147 '1.1'; the quotes keep an empty clause visible.
std::string Where(int32_t kind, const char16_t* clause)
{
    return std::to_string(kind) + " '" + QoString(clause).ToUTF8String() + "'";
}
} // namespace

// The tables pin the argument order as well as the class: cvc_datatype_valid gives the value
// before the first component for 2.enumerations, but after it for 1.1. A nillable argument without
// a declaration reads 'false' and not "-", as the row for clause 3.2.1 shows, because it is a text
// made from a flag.
TEST(ConstraintAnalysis, ClassAndArgumentsOfEachClause)
{
    // Plain texts have no owner type, facet value or base type: those arguments are "-".
    const Case cases[] = {
        // Value checks of the built-in facets.
        QO_C(cvc_datatype_valid, u"2.enumerations", cvc_datatype_valid_2_enumerations, "v c1"),
        QO_C(cvc_datatype_valid, u"2.fixed_facets", cvc_datatype_valid_2_fixed_facets, "v c1"),
        QO_C(cvc_datatype_valid, u"1.1", cvc_datatype_valid_1_1, "c1 v"),
        QO_C(cvc_datatype_valid, u"1.2.1", cvc_datatype_valid_1_2_1, "c1 v -"),
        QO_C(cvc_datatype_valid, u"1.2.2", cvc_datatype_valid_1_2_2, "c1 v -"),
        QO_C(cvc_datatype_valid, u"1.2.3", cvc_datatype_valid_1_2_3, "c1 v -"),
        QO_C(cvc_enumeration_valid, u"", cvc_enumeration_valid, "v -"),
        QO_C(cvc_pattern_valid, u"any", cvc_pattern_valid, "v -"),
        QO_C(cvc_length_valid, u"1.1", cvc_length_valid_1_1, "- v c1 -"),
        QO_C(cvc_length_valid, u"1.3", cvc_length_valid_1_3, "- v c1 -"),
        QO_C(cvc_length_valid, u"2", cvc_length_valid_2, "- v c1 -"),
        QO_C(cvc_maxExclusive_valid, u"1", cvc_maxExclusive_valid_1, "- v c1 -"),
        QO_C(cvc_maxExclusive_valid, u"2", cvc_maxExclusive_valid_2, "- v c1 -"),
        QO_C(cvc_maxInclusive_valid, u"1", cvc_maxInclusive_valid_1, "- v c1 -"),
        QO_C(cvc_maxInclusive_valid, u"2", cvc_maxInclusive_valid_2, "- v c1 -"),
        QO_C(cvc_minExclusive_valid, u"1", cvc_minExclusive_valid_1, "- v c1 -"),
        QO_C(cvc_minExclusive_valid, u"2", cvc_minExclusive_valid_2, "- v c1 -"),
        QO_C(cvc_minInclusive_valid, u"1", cvc_minInclusive_valid_1, "- v c1 -"),
        QO_C(cvc_minInclusive_valid, u"2", cvc_minInclusive_valid_2, "- v c1 -"),
        QO_C(cvc_maxLength_valid, u"1", cvc_maxLength_valid_1, "v c1 VS(c1) -"),
        QO_C(cvc_maxLength_valid, u"2", cvc_maxLength_valid_2, "v c1 VS(c1) -"),
        QO_C(cvc_minLength_valid, u"1", cvc_minLength_valid_1, "v c1 VS(c1) -"),
        QO_C(cvc_minLength_valid, u"2", cvc_minLength_valid_2, "v c1 VS(c1) -"),
        QO_C(cvc_totalDigits_valid, u"1", cvc_totalDigits_valid_1, "- v - c1"),
        QO_C(cvc_fractionDigits_valid, u"1", cvc_fractionDigits_valid_1, "- v - c1"),
        // Particle derivation.
        QO_C(cos_particle_extend, u"", cos_particle_extend, "c1 c2"),
        QO_C(cos_particle_extend, u"9.9", cos_particle_extend, "c1 c2"),
        QO_C(rcase_RecurseAsIfGroup, u"", rcase_RecurseAsIfGroup, "c1 c2"),
        QO_C(cos_particle_restrict, u"2", cos_particle_restrict_2, "c1 c2"),
        QO_C(cos_particle_restrict, u"2.1", cos_particle_restrict_2_1, "c1"),
        QO_C(rcase_MapAndSum, u"1", rcase_MapAndSum_1, "c1 c2"),
        QO_C(rcase_MapAndSum, u"2", rcase_MapAndSum_2, "c1 c2"),
        QO_C(rcase_NSCompat, u"1", rcase_NSCompat_1, "c1 c2"),
        QO_C(rcase_NSCompat, u"2", rcase_NSCompat_2, "c1 c2"),
        QO_C(rcase_NSRecurseCheckCardinality, u"2", rcase_NSRecurseCheckCardinality_2, "c1 c2"),
        QO_C(rcase_NSSubset, u"1", rcase_NSSubset_1, "c1 c2"),
        QO_C(rcase_Recurse, u"1", rcase_Recurse_1, "c1 c2"),
        QO_C(rcase_RecurseLax, u"1", rcase_RecurseLax_1, "c1 c2"),
        QO_C(rcase_RecurseLax, u"2", rcase_RecurseLax_2, "c1 c2"),
        QO_C(rcase_RecurseUnordered, u"1", rcase_RecurseUnordered_1, "c1 c2"),
        QO_C(rcase_RecurseUnordered, u"2.1", rcase_RecurseUnordered_2_1_collected, "v c2"),
        QO_C(rcase_RecurseUnordered, u"2.2", rcase_RecurseUnordered_2_2, "v c1 d c2"),
        QO_C(rcase_RecurseUnordered, u"2.2.no_base", rcase_RecurseUnordered_2_2_no_base, "v c1 c2"),
        QO_C(rcase_RecurseUnordered, u"2.3", rcase_RecurseUnordered_2_3, "v c2 c1"),
        QO_C(rcase_RecurseUnordered, u"2.3.duplicate", rcase_RecurseUnordered_2_3_duplicate, "v c1 d c2"),
        QO_C(rcase_NameAndTypeOK, u"1", rcase_NameAndTypeOK_1, "c1 c2"),
        QO_C(rcase_NameAndTypeOK, u"2", rcase_NameAndTypeOK_2, "c1 c2"),
        QO_C(rcase_NameAndTypeOK, u"3.2.1", rcase_NameAndTypeOK_3_2_1, "c1 c2 - 'false' - 'false'"),
        QO_C(rcase_NameAndTypeOK, u"3.2.2", rcase_NameAndTypeOK_3_2_2, "c1 c2 - - - - - -"),
        QO_C(rcase_NameAndTypeOK, u"3.2.3", rcase_NameAndTypeOK_3_2_3, "c1 c2"),
        QO_C(rcase_NameAndTypeOK, u"3.2.4", rcase_NameAndTypeOK_3_2_4, "c1 c2 - - - -"),
        QO_C(rcase_NameAndTypeOK, u"3.2.5", rcase_NameAndTypeOK_3_2_5, "U(-,-) - U(-,-) -"),
    };
    // The ASSERT checks leave the test at the first row that fails them, as the later steps would
    // use a line that is missing or of another class. The comparison of the argument text is an
    // EXPECT, so the remaining rows still run after a mismatch there.
    for (const Case& c : cases)
    {
        const QoXMLValidatorException record = Record(c.kind, c.clause);
        QoXMLValidatorAnalysisContext context;
        const std::string where = Where(c.kind, c.clause);
        // False means that the family has claimed the record, true that it passes it on to the
        // next analyser. A claim alone doesn't promise a line, so the line is checked separately.
        ASSERT_FALSE(record.AnalyzeSchemaComponentConstraints(context)) << where;
        ASSERT_TRUE(context.line) << where;
        QoXMLAppOutputMsgLine* line = context.line.GetPointer();
        // With a dereferenced polymorphic object typeid gives the exact dynamic class. This is
        // stricter than a dynamic_cast, which would also accept a class derived from the expected
        // one.
        ASSERT_EQ(typeid(*line), *c.line) << where;
        EXPECT_EQ(ArgumentsOf(c.stored, c.count, line), c.arguments) << where;
    }
}

// The name-and-type checks over real declarations: which particle and declaration each argument is,
// the call order of the eight-argument setter, the nillable and disallowed-substitutions texts, and
// the hint below clause 3.2.5 when the base element's type is anonymous.
TEST(ConstraintAnalysis, NameAndTypeOverDeclarations)
{
    // Makes an element declaration with just the properties that the name-and-type clauses read. A
    // null type leaves typeDefinition unset, which is how the last part of this test gets an
    // anonymous type.
    const auto declaration = [](const char16_t* type, bool nillable, uint32_t blocked, const char16_t* vcValue,
                                const char16_t* vcKind)
    {
        auto* e = new QoXMLVal_ElementDeclarationImpl();
        if (type != nullptr)
            e->typeDefinition = QoSymbol(type);
        e->nillable = nillable;
        e->disallowedSubstitutions = blocked;
        // The pair holds the value first and the kind second. The line for clause 3.2.2 shows them
        // the other way round, so 'a' and "fixed" stored here come back as 'fixed' 'a'.
        e->valueConstraint = QoSymbol::MakePair(QoSymbol(vcValue), QoSymbol(vcKind));
        // The cast to the base class picks the handle's pointer constructor. The object leaves the
        // lambda only inside the handle, and nothing here deletes it.
        return QoSymbol(static_cast<QoSymbolImpl*>(e));
    };
    // The two declarations differ in every property, so an argument taken from the wrong side
    // changes the expected text. The bits 0x30 read as "extension, restriction" and 0x8 as
    // "substitution".
    const QoSymbol e1 = declaration(u"T1", true, 0x30, u"a", u"fixed");
    const QoSymbol e2 = declaration(u"T2", false, 0x8, u"b", u"default");
    QoXMLValidatorException record = Record(k_Schema_rcase_NameAndTypeOK, u"3.2.2");
    // The first component takes the derived side and the second the base side. Both are particles
    // wrapped around the declarations, so an analyser has to unwrap them to reach E1 and E2, and
    // the test can tell a particle from its declaration.
    record.firstComponent = QoXMLVal_ParticleImpl::Create(e1, 1, 1);
    record.secondComponent = QoXMLVal_ParticleImpl::Create(e2, 1, 1);
    // Names an argument by identity and not by content: handles are compared by the object they
    // point to, so P1 and E1 stay distinct although one contains the other. What is none of the
    // four known objects falls through to Describe. The record is captured by reference, so its
    // components are read at the time of the call.
    const auto text = [&](const QoSymbol& s)
    {
        if (s.GetPointer() == record.firstComponent.GetPointer())
            return std::string("P1");
        if (s.GetPointer() == record.secondComponent.GetPointer())
            return std::string("P2");
        if (s.GetPointer() == e1.GetPointer())
            return std::string("E1");
        if (s.GetPointer() == e2.GetPointer())
            return std::string("E2");
        // A link has two halves that can go wrong separately, the text shown and the component it
        // leads to, so both are printed. For the derived side of clause 3.2.5 the result is
        // U('T1',E1).
        if (s.GetClass() == QoXMLValidatorExceptionUsageLinkRefSymbolImpl::GetUsageLinkRefSymbolClass())
        {
            // The static_cast relies on the class comparison just above it.
            auto* u = static_cast<QoXMLValidatorExceptionUsageLinkRefSymbolImpl*>(s.GetPointer());
            return "U(" + Describe(u->shown) + "," + (u->linkBase.GetPointer() == e1.GetPointer() ? "E1" : "E2") + ")";
        }
        return Describe(s);
    };
    // Runs one clause over the shared record and returns the arguments as text. The typed
    // parameter is a null pointer that only carries the expected class into the deduction of M; it
    // is not dereferenced. The return type is spelled out because one return gives a string
    // literal and the other a std::string, which would otherwise deduce differently.
    const auto run = [&](const char16_t* clause, size_t count, auto* typed) -> std::string
    {
        using M = std::remove_pointer_t<decltype(typed)>;
        // Overwrites the clause of the shared record, so the 3.2.2 given when it was built is just
        // a starting value and the components stay the same from run to run.
        record.clause = clause;
        QoXMLValidatorAnalysisContext context;
        // EXPECT is needed here, as gtest's fatal ASSERT macros only compile in functions that
        // return void.
        EXPECT_FALSE(record.AnalyzeSchemaComponentConstraints(context));
        auto* line = dynamic_cast<M*>(context.line.GetPointer());
        // Reached for a missing line as well, since dynamic_cast of a null pointer gives null. The
        // text then appears in the failed comparison at the caller.
        if (line == nullptr)
            return "wrong class";
        std::string out;
        for (size_t k = 1; k <= count; ++k)
            out += (k > 1 ? " " : "") + text(line->GetStoredArgument(k));
        return out;
    };
    // The declaration and its flag come in pairs, derived side first: E1 was made nillable and E2
    // was not.
    EXPECT_EQ(run(u"3.2.1", 6, static_cast<QoXMLValidatorErrorMsgSchema_rcase_NameAndTypeOK_3_2_1*>(nullptr)),
              "P1 P2 E1 'true' E2 'false'");
    // Eight arguments, two particles and then declaration, kind and value for each side. Kind and
    // value are both plain texts, so a swap in the setter call would compile and show only here.
    EXPECT_EQ(run(u"3.2.2", 8, static_cast<QoXMLValidatorErrorMsgSchema_rcase_NameAndTypeOK_3_2_2*>(nullptr)),
              "P1 P2 E1 'fixed' 'a' E2 'default' 'b'");
    EXPECT_EQ(run(u"3.2.4", 6, static_cast<QoXMLValidatorErrorMsgSchema_rcase_NameAndTypeOK_3_2_4*>(nullptr)),
              "P1 P2 E1 'extension, restriction' E2 'substitution'");
    // The types appear as links, each followed by its own declaration. The shown text is the
    // type's name, while the link leads to the element declaration that uses it.
    EXPECT_EQ(run(u"3.2.5", 4, static_cast<QoXMLValidatorErrorMsgSchema_rcase_NameAndTypeOK_3_2_5*>(nullptr)),
              "U('T1',E1) E1 U('T2',E2) E2");

    // The subject is the first argument; a named base type gives no hint, an anonymous one does.
    for (bool anonymous : {false, true})
    {
        QoXMLValidatorException r = Record(k_Schema_rcase_NameAndTypeOK, u"3.2.5");
        // A null type leaves the base element's type definition unset. The flags and constraint of
        // this declaration play no part in clause 3.2.5.
        const QoSymbol base = declaration(anonymous ? nullptr : u"T2", false, 0, u"", u"");
        r.firstComponent = QoXMLVal_ParticleImpl::Create(e1, 1, 1);
        r.secondComponent = QoXMLVal_ParticleImpl::Create(base, 1, 1);
        QoXMLValidatorAnalysisContext top;
        // Goes through CreateMessageLine and not the analyser alone, because the hint is checked
        // as a child of the finished line.
        const QoXMLAppOutputMsgLineHandle line = r.CreateMessageLine(top);
        auto* main = dynamic_cast<QoXMLValidatorErrorMsgSchema_rcase_NameAndTypeOK_3_2_5*>(line.GetPointer());
        ASSERT_NE(main, nullptr);
        // Compares the pointers, so the subject must be the very object stored as argument 1 and
        // not just an equal text.
        EXPECT_EQ(main->Subject.GetPointer(), main->GetStoredArgument(1).GetPointer());
        // The anonymous flag alone decides the number of children, one hint or none. The size is
        // asserted because the code below takes the child at index 0.
        ASSERT_EQ(line->GetChildLines().size(), anonymous ? 1u : 0u);
        if (!anonymous)
            continue;
        auto* hint = dynamic_cast<QoXMLValidatorErrorMsgHint_Schema_rcase_NameAndTypeOK_3_2_5*>(
            line->GetChildLines()[0].GetPointer());
        ASSERT_NE(hint, nullptr);
        // The hint points to the base declaration itself, as an anonymous type has no name that
        // could be shown. The other argument is the type of the derived element, T1 from e1.
        EXPECT_EQ(hint->GetStoredArgument(1).GetPointer(), base.GetPointer());
        EXPECT_EQ(Describe(hint->GetStoredArgument(2)), "'T1'");
    }
}

// Records that vary: the collected record of a group, its repetitions, and what part the copies vary in.
TEST(ConstraintAnalysis, CollectedAndRepeatedRecords)
{
    using E = QoXMLValidatorException;
    // One record and what its analysis must leave behind, in three places: the line in the
    // context, the varying part in the record's own subject, and the suppress mark in the context.
    struct Row
    {
        int32_t kind;
        const char16_t* clause;
        // Separate from the flags: grouped selects the collected class for the record that heads a
        // group, while FlagMember selects the related class for one of its repetitions.
        // cos_particle_restrict 2.1 has a row for each, and one with neither for the plain class.
        bool grouped;
        uint32_t flags;
        const std::type_info* line; // null: claimed without a line
        // Compared with record.subject after the call. Records start with SubjectDetail, so the
        // rows with SubjectValue or SubjectFirstComponent show that the analyser has written the
        // field.
        int32_t varyingPart;
        // Expected value of the context's suppressRepetitions. The enumeration and pattern rows
        // expect 1 even where the record is claimed without a line, so the mark doesn't depend on
        // a line being made.
        uint8_t suppress;
    };
    const Row rows[] = {
        {k_Schema_cos_particle_restrict, u"2.1", true, 0,
         &typeid(QoXMLValidatorErrorMsgSchema_cos_particle_restrict_2_1_collected), E::SubjectValue, 0},
        {k_Schema_cos_particle_restrict, u"2.1", false, E::FlagMember | E::FlagCollected,
         &typeid(QoXMLValidatorErrorMsgSchema_cos_particle_restrict_2_1_related), E::SubjectValue, 0},
        {k_Schema_cos_particle_restrict, u"2.1", false, 0,
         &typeid(QoXMLValidatorErrorMsgSchema_cos_particle_restrict_2_1), E::SubjectValue, 0},
        {k_Schema_rcase_RecurseUnordered, u"2.1", false, E::FlagMember,
         &typeid(QoXMLValidatorErrorMsgSchema_rcase_RecurseUnordered_2_1_related), E::SubjectDetail, 0},
        {k_Schema_rcase_NameAndTypeOK, u"1", false, E::FlagMember,
         &typeid(QoXMLValidatorErrorMsgSchema_rcase_NameAndTypeOK_1_related), E::SubjectDetail, 0},
        {k_Schema_rcase_NameAndTypeOK, u"1", true, 0,
         &typeid(QoXMLValidatorErrorMsgSchema_rcase_NameAndTypeOK_1_collected), E::SubjectDetail, 0},
        {k_Schema_cvc_enumeration_valid, u"", false, 0,
         &typeid(QoXMLValidatorErrorMsgSchema_cvc_enumeration_valid), E::SubjectFirstComponent, 1},
        {k_Schema_cvc_enumeration_valid, u"", false, E::FlagMember, nullptr, E::SubjectFirstComponent, 1},
        {k_Schema_cvc_pattern_valid, u"x", false, E::FlagMember, nullptr, E::SubjectFirstComponent, 1},
    };
    for (const Row& row : rows)
    {
        QoXMLValidatorException record = Record(row.kind, row.clause, row.flags);
        record.grouped = row.grouped;
        QoXMLValidatorAnalysisContext context;
        const std::string where = Where(row.kind, row.clause) + " flags " + std::to_string(row.flags);
        // Holds for the rows without a line too: a repeated enumeration or pattern record is
        // claimed, which keeps the later analysers from giving it a line of their own.
        ASSERT_FALSE(record.AnalyzeSchemaComponentConstraints(context)) << where;
        if (row.line == nullptr)
            EXPECT_FALSE(context.line) << where;
        else
        {
            ASSERT_TRUE(context.line) << where;
            EXPECT_EQ(typeid(*context.line.GetPointer()), *row.line) << where;
        }
        EXPECT_EQ(record.subject, row.varyingPart) << where;
        EXPECT_EQ(context.suppressRepetitions, row.suppress) << where;
        // Running again gives the same.
        QoXMLValidatorAnalysisContext again;
        // The second run starts from the subject that the first one left, for example
        // SubjectFirstComponent where Record had put SubjectDetail. The result must therefore
        // follow from kind and clause and not from the earlier value of the field.
        EXPECT_FALSE(record.AnalyzeSchemaComponentConstraints(again)) << where;
        EXPECT_EQ(record.subject, row.varyingPart) << where;
    }

    // A repetition whose value is a set, or has none, is about the particle itself.
    for (const QoSymbol& value : {QoSymbol(), QoSymbol::MakeSet(QoSymbol())})
    {
        // The same kind, clause and flags as the table row that expects the related class, so only
        // the value set below can account for the different result.
        QoXMLValidatorException record =
            Record(k_Schema_cos_particle_restrict, u"2.1", E::FlagMember | E::FlagCollected);
        record.value = value;
        QoXMLValidatorAnalysisContext context;
        ASSERT_FALSE(record.AnalyzeSchemaComponentConstraints(context));
        // With no single value to name, the line falls back to the plain 2_1 class, whose one
        // argument is the first component.
        auto* line = dynamic_cast<QoXMLValidatorErrorMsgSchema_cos_particle_restrict_2_1*>(context.line.GetPointer());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(Describe(line->GetStoredArgument(1)), "c1");
    }

    // The enumeration line's subject is a value of what the record was about.
    const QoXMLValidatorException record = Record(k_Schema_cvc_enumeration_valid, u"");
    QoXMLValidatorAnalysisContext context;
    ASSERT_FALSE(record.AnalyzeSchemaComponentConstraints(context));
    // The subject isn't a stored argument; it is kept in the common message info, which is reached
    // by a dynamic_cast from the line. The wrapper VS around d distinguishes the value from the
    // item itself, which would read just "d".
    EXPECT_EQ(Describe(dynamic_cast<QoXMLValidatorCommonMessageInfo*>(context.line.GetPointer())->Subject), "VS(d)");

    // A raised enumeration record keeps its repeated copies from giving lines of their own.
    QoXMLValidatorException raised = Record(k_Schema_cvc_enumeration_valid, u"");
    // The first nested record repeats the raised one, the second is of another kind. Having both
    // shows that the suppression is aimed at the repetitions and doesn't drop every nested record.
    raised.nested.push_back(Record(k_Schema_cvc_enumeration_valid, u"", E::FlagMember | E::FlagCollected));
    raised.nested.push_back(Record(k_Schema_rcase_MapAndSum, u"1", E::FlagCollected));
    QoXMLValidatorAnalysisContext top;
    const QoXMLAppOutputMsgLineHandle line = raised.CreateMessageLine(top);
    ASSERT_TRUE(line);
    // Two records were nested and one child line is left, which the next check identifies as the
    // one for rcase_MapAndSum.
    ASSERT_EQ(line->GetChildLines().size(), 1u);
    EXPECT_NE(dynamic_cast<QoXMLValidatorErrorMsgSchema_rcase_MapAndSum_1*>(line->GetChildLines()[0].GetPointer()),
              nullptr);
}

// What the family passes on: clauses none of its cases names, kinds of the range without an analyser,
// and kinds outside the range.
TEST(ConstraintAnalysis, PassedOn)
{
    // Many rows are near misses of clauses that the tables above do claim: 1.2 lies between 1.1
    // and 1.3 of cvc_length_valid, and 3.2 is the beginning of 3.2.1. Clauses must thus match as a
    // whole and not by prefix.
    struct Row
    {
        int32_t kind;
        const char16_t* clause;
    };
    const Row rows[] = {
        {k_Schema_cvc_length_valid, u"1.2"},
        {k_Schema_cvc_length_valid, u"1"},
        {k_Schema_cvc_minLength_valid, u"1.1"},
        {k_Schema_cvc_totalDigits_valid, u"2"},
        {k_Schema_cvc_datatype_valid, u""},
        {k_Schema_cvc_datatype_valid, u"1.2"},
        {k_Schema_rcase_NameAndTypeOK, u"7"},
        {k_Schema_rcase_NameAndTypeOK, u"3.2"},
        {k_Schema_cos_particle_restrict, u"1"},
        {k_Schema_rcase_RecurseUnordered, u"2"},
        {k_Schema_rcase_NSSubset, u"2"},
        {k_Schema_cvc_au, u""},
        {k_Schema_cos_ct_derived_ok, u""},
        {k_Schema_cvc_facet_valid, u""},
        {k_Schema_src_pattern_valid, u""},
        {k_Schema_cvc_assess_elt, u""},
        {58, u""},
        {192, u""},
        {k_XMLWFC_UniqueAttSpec, u""},
    };
    for (const Row& row : rows)
    {
        const QoXMLValidatorException record = Record(row.kind, row.clause);
        QoXMLValidatorAnalysisContext context;
        // True hands the record on. That isn't the end for it: cvc_datatype_valid with an empty
        // clause is passed on here, and PlaceInTheChain shows it getting its line from the schema
        // analyser.
        EXPECT_TRUE(record.AnalyzeSchemaComponentConstraints(context)) << Where(row.kind, row.clause);
        EXPECT_FALSE(context.line) << Where(row.kind, row.clause);
        // An analyser that declines must leave the record as it found it, because the next one in
        // the chain works on the same record.
        EXPECT_EQ(record.subject, QoXMLValidatorException::SubjectDetail) << Where(row.kind, row.clause);
    }
}

// The family's place in the chain: first for a collected copy, after the schema analysers for a
// raised record; what both decline ends with the general line.
TEST(ConstraintAnalysis, PlaceInTheChain)
{
    using E = QoXMLValidatorException;
    // Runs the whole chain with a fresh context for each record, so no state carries over between
    // the checks. The returned handle is a temporary at the call sites; it lasts to the end of the
    // full expression, long enough for the dynamic_cast to look at the line.
    const auto lineOf = [](const QoXMLValidatorException& record)
    {
        QoXMLValidatorAnalysisContext top;
        return record.CreateMessageLine(top);
    };
    // Kind 147 is known to both: the schema analyser takes the raised record's empty clause, this
    // family the clauses of a collected copy.
    EXPECT_NE(dynamic_cast<QoXMLValidatorErrorMsgSchema_cvc_datatype_valid*>(
                  lineOf(Record(k_Schema_cvc_datatype_valid, u"")).GetPointer()),
              nullptr);
    // Also a raised record, as no flags are given, but now with a clause of its own. The line has
    // the class that this family's table lists for 1.1, not the general one for the kind.
    EXPECT_NE(dynamic_cast<QoXMLValidatorErrorMsgSchema_cvc_datatype_valid_1_1*>(
                  lineOf(Record(k_Schema_cvc_datatype_valid, u"1.1")).GetPointer()),
              nullptr);
    // FlagCollected makes this a collected copy, for which this family is asked first. Clause 1 of
    // the kind is one that it claims.
    EXPECT_NE(dynamic_cast<QoXMLValidatorErrorMsgSchema_cvc_minLength_valid_1*>(
                  lineOf(Record(k_Schema_cvc_minLength_valid, u"1", E::FlagCollected)).GetPointer()),
              nullptr);
    // Kind 130 clause 1 on a raised record: the schema analyser declines, this family answers.
    EXPECT_NE(dynamic_cast<QoXMLValidatorErrorMsgSchema_rcase_NameAndTypeOK_1*>(
                  lineOf(Record(k_Schema_rcase_NameAndTypeOK, u"1")).GetPointer()),
              nullptr);
    // Kind 134 clause 1 belongs to this family; clause 2.1 to the schema analyser, also for a copy.
    EXPECT_NE(dynamic_cast<QoXMLValidatorErrorMsgSchema_rcase_Recurse_1*>(
                  lineOf(Record(k_Schema_rcase_Recurse, u"1")).GetPointer()),
              nullptr);
    // As a collected copy the record meets this family first, which must decline clause 2.1 for
    // the schema analyser to have its turn.
    EXPECT_NE(dynamic_cast<QoXMLValidatorErrorMsgSchema_rcase_Recurse_2_1*>(
                  lineOf(Record(k_Schema_rcase_Recurse, u"2.1", E::FlagCollected)).GetPointer()),
              nullptr);
    // Clause 7 of kind 130 is claimed without a line, raised or collected.
    EXPECT_FALSE(lineOf(Record(k_Schema_rcase_NameAndTypeOK, u"7")));
    // PassedOn shows that this family declines clause 7, so the empty handle comes from a claim
    // further along the chain. A record that nobody claims would have ended with the general line
    // instead, as the last check shows.
    EXPECT_FALSE(lineOf(Record(k_Schema_rcase_NameAndTypeOK, u"7", E::FlagCollected)));
    // Declined by every analyser.
    EXPECT_NE(dynamic_cast<QoXMLValidatorErrorMsgMETA_NoAnalyzerForException*>(
                  lineOf(Record(k_Schema_cvc_length_valid, u"1.2", E::FlagCollected)).GetPointer()),
              nullptr);
}

TEST(ConstraintAnalysis, FlagSetText)
{
    // The chunk count includes the separators, so n names give 2n - 1 chunks: two names make 3,
    // and the 21 names of 0x1FFFFF make 41. Names follow the bits from low to high, whatever the
    // order in the expression, so 0x100000 | 0x1 reads "atomic, required". Bits above the low 21
    // have no name and add nothing.
    struct Row
    {
        uint32_t flags;
        const char* text;
        size_t chunks;
    };
    const Row rows[] = {
        {0, "", 0},
        {0x30, "extension, restriction", 3},
        {0x3000, "lax, skip", 3},
        {0x100000 | 0x1, "atomic, required", 3},
        {0x8, "substitution", 1},
        {0x1FFFFF, "atomic, list, union, substitution, extension, restriction, key, keyref, unique, all, choice, "
                   "sequence, lax, skip, strict, ##any, ##other, ##set, optional, prohibited, required",
         41},
        {0xFFE00000u, "", 0},
    };
    for (const Row& row : rows)
    {
        QoTextChunkList chunks;
        // The list is fresh for each row, so the returned count is that of the names and
        // separators alone.
        EXPECT_EQ(FormatComponentFlags(row.flags, chunks), row.chunks) << row.flags;
        QoSymbol joined;
        ConcatenateTextChunks(joined, chunks.begin(), chunks.end());
        // The conditional turns a null c_str() into an empty string, so that a row without names
        // can be compared with "" and no null pointer reaches QoString.
        EXPECT_EQ(joined.c_str() ? QoString(joined.c_str()).ToUTF8String() : std::string(), row.text) << row.flags;
    }
    // Appends to what the list holds and counts it all.
    QoTextChunkList chunks;
    chunks.emplace_back(u"x");
    // One chunk was there already, and 0x6 adds "list", a separator and "union", which makes 4. No
    // separator is put between the old chunk and the first name.
    EXPECT_EQ(FormatComponentFlags(0x6, chunks), 4u);

    // Of a declaration: nothing for an empty handle, another class or no flags.
    EXPECT_TRUE(GetDisallowedSubstitutionsText(QoSymbol()).IsNull());
    EXPECT_TRUE(GetDisallowedSubstitutionsText(QoSymbol(u"text")).IsNull());
    // The raw pointer is kept beside the handle so that the flags can be changed later. It is
    // usable as long as the handle keeps the declaration alive.
    auto* e = new QoXMLVal_ElementDeclarationImpl();
    const QoSymbol declaration(static_cast<QoSymbolImpl*>(e));
    // A new declaration has no flags set, and the answer is a null symbol and not an empty text,
    // the same as for a handle of the wrong class.
    EXPECT_TRUE(GetDisallowedSubstitutionsText(declaration).IsNull());
    // The handle refers to this same object, so the next call sees the change. 0x38 is 0x8, 0x10
    // and 0x20 together, one name for each bit.
    e->disallowedSubstitutions = 0x38;
    EXPECT_EQ(QoString(GetDisallowedSubstitutionsText(declaration).c_str()).ToUTF8String(),
              "substitution, extension, restriction");
}

// The type-derivation, component and instance rules. Plain texts have no base type, content, owner or
// defining element: the base is "-", a missing "final" attribute the null item's symbol W, and the
// link to the base attribute shows the base and leads into the derived type's definition.
TEST(ConstraintAnalysis, RulesOfTypesAndInstances)
{
    struct Row
    {
        Case c;
        const char* subject;
    };
    const Row rows[] = {
        {QO_C(cos_ct_extends, u"1.1", cos_ct_extends_1_1, "W"), "d"},
        {QO_C(cos_ct_extends, u"1.2", cos_ct_extends_1_2, "U(-,c1) c1"), "d"},
        {QO_C(cos_ct_extends, u"1.3", cos_ct_extends_1_3, "- -"), "d"},
        {QO_C(cos_ct_extends, u"1.4", cos_ct_extends_1_4_2, "c1 U(-,c1)"), "d"},
        {QO_C(cos_ct_extends, u"1.4.3.1", cos_ct_extends_1_4_3_1, "c1"), "d"},
        {QO_C(cos_ct_extends, u"1.4.3.2.2.1", cos_ct_extends_1_4_3_2_2_1, "c1 U(-,c1)"), "d"},
        {QO_C(cos_ct_extends, u"1.4.3.2.2.2", cos_ct_extends_1_4_3_2_2_2, "c1"), "d"},
        {QO_C(cos_ct_extends, u"2.1", cos_ct_extends_2_1, "c1 U(-,c1)"), "d"},
        {QO_C(cos_ct_extends, u"2.2", cos_ct_extends_2_2, "W"), "d"},
        {QO_C(derivation_ok_restriction, u"", derivation_ok_restriction, "c1 c2"), "d"},
        {QO_C(derivation_ok_restriction, u"1.complex", derivation_ok_restriction_1_complex, "U(c2,c1) c1"), "d"},
        {QO_C(derivation_ok_restriction, u"1.final", derivation_ok_restriction_1_final, "W"), "d"},
        {QO_C(derivation_ok_restriction, u"2.1.1", derivation_ok_restriction_2_1_1, "v d"), "d"},
        {QO_C(derivation_ok_restriction, u"2.1.2", derivation_ok_restriction_2_1_2, "- v -"), "d"},
        {QO_C(derivation_ok_restriction, u"2.1.3", derivation_ok_restriction_2_1_3, "v d VS(d)"), "d"},
        {QO_C(derivation_ok_restriction, u"2.2", derivation_ok_restriction_2_2, "v U(c2,c1)"), "d"},
        {QO_C(derivation_ok_restriction, u"3", derivation_ok_restriction_3, "d c1"), "d"},
        {QO_C(derivation_ok_restriction, u"4.1", derivation_ok_restriction_4_1, "U(c2,c1) c1 v"), "d"},
        {QO_C(derivation_ok_restriction, u"4.2", derivation_ok_restriction_4_2, "v d"), "d"},
        {QO_C(derivation_ok_restriction, u"4.3", derivation_ok_restriction_4_3, "'?\?\?' '?\?\?'"), "d"},
        {QO_C(derivation_ok_restriction, u"5", derivation_ok_restriction_5, "U(c2,c1)"), "d"},
        {QO_C(derivation_ok_restriction, u"5.2", derivation_ok_restriction_5_2, "- -"), "d"},
        {QO_C(derivation_ok_restriction, u"5.3", derivation_ok_restriction_5_3, "-"), "d"},
        {QO_C(derivation_ok_restriction, u"5.4", derivation_ok_restriction_5_4, "- -"), "d"},
        {QO_C(derivation_ok_restriction, u"5.4.1.2", derivation_ok_restriction_5_4_1_2, "c1 U(c2,c1)"), "d"},
        {QO_C(cos_st_restricts, u"1.1", cos_st_restricts_1_1, "c2"), "d"},
        {QO_C(cos_st_restricts, u"1.2", cos_st_restricts_1_2, "W"), "d"},
        {QO_C(cos_st_restricts, u"1.3.1", cos_st_restricts_1_3_1, "v c1"), "d"},
        {QO_C(cos_st_restricts, u"1.3.2", cos_st_restricts_1_3_2, "VS(v) VS(d)"), "d"},
        {QO_C(cos_st_restricts, u"2.1", cos_st_restricts_2_1, "- c1"), "d"},
        {QO_C(cos_st_restricts, u"2.3.1.1", cos_st_restricts_2_3_1_1, "W v"), "d"},
        {QO_C(cos_st_restricts, u"2.3.1.2", cos_st_restricts_2_3_1_2, "c1 v"), "d"},
        {QO_C(cos_st_restricts, u"2.3.2.1", cos_st_restricts_2_3_2_1, "c2"), "d"},
        {QO_C(cos_st_restricts, u"2.3.2.2", cos_st_restricts_2_3_2_2, "W"), "d"},
        {QO_C(cos_st_restricts, u"2.3.2.3", cos_st_restricts_2_3_2_3, "v d"), "d"},
        {QO_C(cos_st_restricts, u"2.3.2.4", cos_st_restricts_2_3_2_4, "v d"), "d"},
        {QO_C(cos_st_restricts, u"3.1", cos_st_restricts_3_1, "v"), "d"},
        {QO_C(cos_st_restricts, u"3.3.1.1", cos_st_restricts_3_3_1_1, "W"), "d"},
        {QO_C(cos_st_restricts, u"3.3.1.2", cos_st_restricts_3_3_1_2, "v"), "d"},
        {QO_C(cos_st_restricts, u"3.3.2.1", cos_st_restricts_3_3_2_1, "c2"), "d"},
        {QO_C(cos_st_restricts, u"3.3.2.2", cos_st_restricts_3_3_2_2, "W"), "d"},
        {QO_C(cos_st_restricts, u"3.3.2.3", cos_st_restricts_3_3_2_3, "v d"), "d"},
        {QO_C(cos_st_restricts, u"3.3.2.4", cos_st_restricts_3_3_2_4, "v d"), "d"},
        {QO_C(cos_st_restricts, u"anySimpleType_restriction", cos_st_restricts_anySimpleType_restriction, "c1"),
         "d"},
        {QO_C(cos_st_restricts, u"fixed_facet_value", cos_st_restricts_fixed_facet_value, "VS(v) v VS(d) W d"),
         "d"},
        {QO_C(cos_valid_default, u"1", cos_valid_default_1, "VS(c1) -"), "d"},
        {QO_C(cos_valid_default, u"2.1", cos_valid_default_2_1, "- -"), "d"},
        {QO_C(cos_valid_default, u"2.2.1", cos_valid_default_2_2_1, "VS(c1) -"), "d"},
        {QO_C(cos_valid_default, u"2.2.2", cos_valid_default_2_2_2, "- -"), "d"},
        {QO_C(cos_element_consistent, u"1", cos_element_consistent_1, "- -"), "d"},
        {QO_C(cos_element_consistent, u"2", cos_element_consistent_2, "- -"), "d"},
        {QO_C(cos_element_consistent, u"3", cos_element_consistent_3, "- -"), "d"},
        {QO_C(cos_nonambig, u"", cos_nonambig, "v d"), "d"},
        {QO_C(cvc_simple_type, u"1", cvc_simple_type_1, "c1 v"), "d"},
        {QO_C(cvc_wildcard_namespace, u"", cvc_wildcard_namespace, "c1 W"), "d"},
        {QO_C(cvc_type, u"3.1.3", cvc_type_3_1_3, "VS(W) c2"), "VS(d)"},
        {QO_C(src_resolve, u"1", src_resolve_1, "v"), "d"},
        {QO_C(src_resolve, u"4.1", src_resolve_4_1, "v"), "d"},
        {QO_C(src_resolve, u"4.2", src_resolve_4_2, "v"), "d"},
        {QO_C(src_resolve, u"s4s_component_unavailable", src_resolve_s4s_component_unavailable, "v"), "d"},
        {QO_C(cvc_attribute, u"2", cvc_attribute_2, "W"), "d"},
        {QO_C(cvc_attribute, u"3", cvc_attribute_3, "VS(W) Pair(W,c1) c2"), "VS(d)"},
        {QO_C(cvc_attribute, u"4", cvc_attribute_4, "VS(W) Pair(W,c1) -"), "VS(d)"},
        {QO_C(cvc_complex_type, u"1", cvc_complex_type_1, "c1"), "d"},
        {QO_C(cvc_complex_type, u"2.1", cvc_complex_type_2_1, "c1 W"), "d"},
        {QO_C(cvc_complex_type, u"2.2", cvc_complex_type_2_2, "c1 W"), "d"},
        {QO_C(cvc_complex_type, u"2.2.type", cvc_complex_type_2_2_type, "W c1"), "d"},
        {QO_C(cvc_complex_type, u"3.1", cvc_complex_type_3_1, "c2 c1"), "d"},
        {QO_C(cvc_complex_type, u"3.1.prohibited", cvc_complex_type_3_1_prohibited, "W v c1"), "d"},
        {QO_C(cvc_complex_type, u"3.2.1", cvc_complex_type_3_2_1, "c1 v W"), "d"},
        {QO_C(cvc_complex_type, u"4", cvc_complex_type_4, "c2 v"), "d"},
        {QO_C(cvc_elt, u"1", cvc_elt_1, "W"), "d"},
        {QO_C(cvc_elt, u"2", cvc_elt_2, "v"), "d"},
        {QO_C(cvc_elt, u"3.1", cvc_elt_3_1, "v"), "d"},
        {QO_C(cvc_elt, u"3.2.1", cvc_elt_3_2_1, "v"), "d"},
        {QO_C(cvc_elt, u"3.2.2", cvc_elt_3_2_2, "v"), "d"},
        {QO_C(cvc_elt, u"4.2", cvc_elt_4_2, "W VS(W) v"), "VS(d)"},
        {QO_C(cvc_elt, u"4.3", cvc_elt_4_3, "c2 - v"), "d"},
        {QO_C(cvc_elt, u"5.1", cvc_elt_5_1, "- v c1"), "d"},
        {QO_C(cvc_elt, u"5.2.2", cvc_elt_5_2_2, "v -"), "d"},
        {QO_C(cvc_elt, u"5.2.2.2.1", cvc_elt_5_2_2_2_1, "v -"), "d"},
        {QO_C(cvc_elt, u"5.2.2.2.2", cvc_elt_5_2_2_2_2, "v -"), "d"},
        {QO_C(cvc_elt, u"5.1.2", cvc_elt_5_1_2, "v - - c2"), "d"},
        {QO_C(cvc_elt, u"5.2.1", cvc_elt_5_2_1, "v c2"), "d"},
        {QO_C(cvc_model_group, u"3.duplicate", cvc_model_group_3_duplicate, "Pair(W,c2) v"), "d"},
        {QO_C(cvc_model_group, u"3.missing", cvc_model_group_3_missing, "W v"), "d"},
        {QO_C(cvc_model_group, u"3.unexpected", cvc_model_group_3_unexpected, "W v"), "d"},
        {QO_C(cvc_model_group, u"missing", cvc_model_group_missing, "W"), "d"},
        {QO_C(cvc_model_group, u"no_more", cvc_model_group_no_more, "W v"), "d"},
        {QO_C(cvc_model_group, u"unexpected", cvc_model_group_unexpected, "W c1 v"), "d"},
    };
    // The same steps as in the first table test, with the subject checked on top. The order
    // matters here too: claim, line present, exact class, and only then the arguments.
    for (const Row& row : rows)
    {
        const Case& c = row.c;
        const QoXMLValidatorException record = Record(c.kind, c.clause);
        QoXMLValidatorAnalysisContext context;
        const std::string where = Where(c.kind, c.clause);
        ASSERT_FALSE(record.AnalyzeSchemaComponentConstraints(context)) << where;
        ASSERT_TRUE(context.line) << where;
        QoXMLAppOutputMsgLine* line = context.line.GetPointer();
        ASSERT_EQ(typeid(*line), *c.line) << where;
        EXPECT_EQ(ArgumentsOf(c.stored, c.count, line), c.arguments) << where;
        // The subject sits in the common message info and not in the line's base class, so it
        // takes a dynamic_cast to get from one to the other.
        EXPECT_EQ(Describe(dynamic_cast<QoXMLValidatorCommonMessageInfo*>(line)->Subject), row.subject) << where;
    }

    // Clauses none of these kinds names.
    for (const auto& [kind, clause] : {std::pair{k_Schema_cos_nonambig, u"1"}, std::pair{k_Schema_cvc_type, u"3.1"},
                                       std::pair{k_Schema_cvc_elt, u"5"}, std::pair{k_Schema_src_resolve, u"2"},
                                       std::pair{k_Schema_cos_ct_extends, u"1"},
                                       std::pair{k_Schema_cvc_complex_type, u"2"}})
    {
        // Most of these clauses are the beginning of ones that are claimed, such as 3.1 of 3.1.3.
        // cos_nonambig knows the empty clause only, unlike cos_particle_extend, which answers to
        // 9.9 as well.
        const QoXMLValidatorException record = Record(kind, clause);
        QoXMLValidatorAnalysisContext context;
        EXPECT_TRUE(record.AnalyzeSchemaComponentConstraints(context)) << Where(kind, clause);
        EXPECT_FALSE(context.line);
    }
}

// The text that may not stand in element-only content shows tabs and line ends as spaces; the model
// group's repetitions give no lines, and its records name the part their copies vary in.
TEST(ConstraintAnalysis, ContentTextAndModelGroupRepetitions)
{
    {
        QoXMLValidatorException record = Record(k_Schema_cvc_complex_type, u"2.3");
        // One of each character that has to be replaced. Each becomes a single space, so a tab, a
        // line feed and a carriage return between four letters give 'a b c d'.
        record.value = QoSymbol(u"a\tb\nc\rd");
        QoXMLValidatorAnalysisContext context;
        ASSERT_FALSE(record.AnalyzeSchemaComponentConstraints(context));
        auto* line = dynamic_cast<QoXMLValidatorErrorMsgSchema_cvc_complex_type_2_3*>(context.line.GetPointer());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(Describe(line->GetStoredArgument(1)), "'a b c d'");
    }
    using E = QoXMLValidatorException;
    // Only the clause "missing" expects SubjectValue; the other five keep the SubjectDetail that
    // the record starts with.
    struct Row
    {
        const char16_t* clause;
        int32_t varyingPart;
    };
    for (const Row& row : {Row{u"3.duplicate", E::SubjectDetail}, Row{u"3.unexpected", E::SubjectDetail},
                           Row{u"unexpected", E::SubjectDetail}, Row{u"missing", E::SubjectValue},
                           Row{u"no_more", E::SubjectDetail}, Row{u"3.missing", E::SubjectDetail}})
    {
        QoXMLValidatorException record = Record(k_Schema_cvc_model_group, row.clause);
        QoXMLValidatorAnalysisContext context;
        EXPECT_FALSE(record.AnalyzeSchemaComponentConstraints(context));
        // Set by the first record of each clause, so that its repeated copies give no child lines,
        // as for the enumeration records above.
        EXPECT_EQ(context.suppressRepetitions, 1);
        EXPECT_EQ(record.subject, row.varyingPart) << QoString(row.clause).ToUTF8String();

        // The same clause as a repeated copy, with a context of its own so that the mark and the
        // line of the first call can't be mistaken for its result.
        QoXMLValidatorException repetition = Record(k_Schema_cvc_model_group, row.clause, E::FlagMember);
        QoXMLValidatorAnalysisContext scratch;
        // A repetition is passed on here, whereas a repeated enumeration record is claimed without
        // a line. Neither leaves a line in the context.
        EXPECT_TRUE(repetition.AnalyzeSchemaComponentConstraints(scratch));
        EXPECT_FALSE(scratch.line);
        // The mark is set although the call returns true, so declining a record doesn't mean that
        // the context was left untouched.
        EXPECT_EQ(scratch.suppressRepetitions, 1);
    }
}
