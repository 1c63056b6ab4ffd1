/*
 * Checks the problem reporter against a small repository built by the fixture: a report code plus
 * up to four symbols goes in, and the entries appended to the shared problem list are compared
 * with a table of message texts. A message is stored as alternating text and argument parts, so
 * the tests rebuild that alternation from the table row and compare arguments by identity rather
 * than by their printed form. The fixture also controls two things that outlive a single report:
 * the type flags on the repository's resources and the cache of display names. The remaining tests
 * cover the extra entries of code 2, shared subject names and the repository a symbol leads back
 * to.
 */
#include "rdf/model/QoRDFProblemReporter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "rdf/model/QoRDFVocabulary.h"
#include "tests/rdf/model/RDFModelTestSupport.h"

namespace
{

// Has to stay a plain string literal, because the tests build full names by literal concatenation:
// REPORT_NS u"s" becomes one literal at compile time.
#define REPORT_NS u"http://example.org/report#"

// An OWL Lite repository with ex:s ex:p "abc"^^xsd:integer, a typed resource and two more.
struct ReporterFixture : ::testing::Test
{
    // The repository gets this as a raw pointer and does not delete it. The destructor therefore
    // does so itself, after the repository is gone.
    QoRDFSemanticRepositoryHook* hook = new QoRDFSemanticRepositoryHook;
    std::unique_ptr<QoRDFRepository> repository = std::make_unique<QoRDFRepository>(hook);
    QoRDFStatement statement;
    QoRDFResource r, typed, a2, a3;
    QoSymbol a1;
    QoRDFProblemList problems;
    // Bound to the list declared just above, which must stay ahead of it because members are
    // initialised in declaration order. Tests clear and read that list directly between reports.
    QoRDFProblemReporter reporter{problems};

    ReporterFixture()
    {
        // This level is where the "OWL Lite" comes from that the tests expect in place of %s in
        // the messages.
        hook->SetLanguageLevel(4);
        repository->AddPrefix(QoRDFPrefixEntry(QoSymbol(u"ex"), QoSymbol(REPORT_NS)));
        statement.SetSubject(QoRDFResource(REPORT_NS u"s"));
        statement.SetPredicate(QoRDFResource(REPORT_NS u"p"));
        statement.SetObjectLiteral(
            QoRDFLiteral::Create(QoSymbol(u"abc"), QoSymbol(QO_XSD_DATATYPE_NAMESPACE u"integer"), {}));
        repository->AddStatement(statement);
        QoRDFStatement typing;
        typing.SetSubject(QoRDFResource(REPORT_NS u"typed"));
        typing.SetPredicate(QoRDFResource(QoRDFVocabularyRDF::psz_type));
        typing.SetObjectResource(QoRDFResource(QoRDFVocabularyOWL::psz_Class));
        repository->AddStatement(typing);
        // Looked up again instead of reusing the resource built for the statement: a resource from
        // the repository leads back to it, while a freshly constructed one has no repository, and
        // then the level name in a message would be empty.
        r = repository->FindResourceByText(REPORT_NS u"s");
        typed = repository->FindResourceByText(REPORT_NS u"typed");
        a2 = repository->RegisterResource(QoRDFResource(REPORT_NS u"a2"));
        a3 = repository->RegisterResource(QoRDFResource(REPORT_NS u"a3"));
        // Side 1 is the predicate, so a1 stands for ex:p as used in this statement and still gives
        // access to the statement's other sides. The slots S, SP, PP and OP rely on that.
        a1 = QoRDFStatementPart::Create(statement, 1);
        // Runs after the statements and registrations above, so that the flags take all of them
        // into account. Resources added later by a test are not covered by this pass.
        ComputeAllTypeFlags(repository.get());
        // The cache is reached through free functions and is not part of the repository, so names
        // left by an earlier test could otherwise be found here.
        ClearDisplayNameCache();
    }
    ~ReporterFixture() override
    {
        ClearDisplayNameCache();
        // The repository must go before the hook it was constructed with, otherwise it would hold
        // a dangling pointer during its own destruction.
        repository.reset();
        delete hook;
    }

    // What a slot name of the table stands for, checked against one argument part.
    bool SlotMatches(const std::string& slot, const QoSymbol& part, const QoSymbol& rUsed,
                     const QoSymbol& a1Used)
    {
        // Matches a part by its statement's identity and its side number: 0 is the subject, 1 the
        // predicate, 2 the object.
        auto isPart = [&](const QoRDFStatement& of, int side) {
            return QoRDFStatementPart::GetStatement(part).IsSame(of) &&
                   QoRDFStatementPart::GetSide(part) == side;
        };
        if (slot == "R")
            return part.IsSame(rUsed);
        if (slot == "A1")
            return part.IsSame(a1Used);
        if (slot == "A2")
            return part.IsSame(a2);
        if (slot == "A3")
            return part.IsSame(a3);
        if (slot == "S")
            return part.IsSame(statement);
        if (slot == "SP")
            return isPart(statement, 0);
        if (slot == "PP")
            return isPart(statement, 1);
        // Both names mean the object side of the fixture's statement. ROP is used by code 33,
        // where the statement part is passed as the resource and not as the first argument.
        if (slot == "OP" || slot == "ROP")
            return isPart(statement, 2);
        // The object symbol itself, here the literal "abc", as opposed to OP, which is a statement
        // part that refers to the object's side.
        if (slot == "O")
            return part.IsSame(statement.GetObject());
        return false;
    }
};

struct ReporterCase
{
    int code;
    // Tells apart two texts of the same code. It is not passed to the reporter; the test picks
    // arguments that lead to the wanted text, which concerns codes 9 and 41.
    int form;
    const char16_t* text;
    int kind;
    // Comma-separated slot names in the order of the $@$ markers, one name for each marker. An
    // empty string means the text takes no arguments.
    const char* slots;
};

// Every code with its text as it stands (typos and double blanks kept), kind and slots in order.
const ReporterCase ReporterCases[] = {
    {2, 0, u"Invalid %s syntax in $@$: $@$ $@$ $@$", 2, "S,SP,PP,OP"},
    {3, 0, u"Missing Statement: expected 'owl:onProperty'", 2, ""},
    {4, 0,
     u"Missing or incomplete Statement: expected one of 'owl:cardinality', 'owl:minCardinality', "
     u"'owl:maxCardinality', 'owl:allValuesFrom', 'owl:someValuesFrom', 'owl:hasValue'",
     2, ""},
    {5, 0, u"The value of $@$ must be W3C Schema 'nonNegativeInteger'.", 2, "A1"},
    {6, 0, u"In 'OWL Lite' the value of $@$ must be '0' or '1'.", 2, "A1"},
    {7, 0, u"In '%s' the combination of the 'rdf:type' statements used for $@$ is not allowed.", 2, "R"},
    {8, 0,
     u"Unknown Resource $@$. In %s a type for every individual is mandatory (beside 'owl:DeprecatedClass' or "
     u"'owl:DeprecatedProperty').",
     2, "R"},
    {9, 0, u"The resource $@$ uses an incomplete type or the type is not allowed in this context.", 2, "R"},
    {9, 1,
     u"The resource $@$ does not use an allowed OWL type (beside 'owl:DeprecatedClass' or "
     u"'owl:DeprecatedProperty').",
     2, "R"},
    {10, 0, u"The use of resource $@$ is not allowed here. $@$ can only be used as class ID.", 2, "R,R"},
    {11, 0, u"The use of resource $@$ is not allowed here. $@$ can only be used as datatype ID.", 2, "R,R"},
    {12, 0,
     u"The use of resource $@$ is not allowed here. $@$ can only be used as datavaluedProperty ID, "
     u"individualvaluedProperty ID or annotationProperty ID.",
     2, "R,R"},
    {13, 0, u"The use of resource $@$ is not allowed here. $@$ can only be used as class ID.", 2, "R,R"},
    {14, 0, u"The use of resource $@$ is not allowed here. $@$ can only be used as datatype ID.", 2, "R,R"},
    {15, 0, u"The use of resource $@$ is not allowed here. $@$ can only be used as annotationProperty ID.", 2,
     "R,R"},
    {16, 0, u"The use of resource $@$ is not allowed here. $@$ can only be used as ontologyProperty ID.", 2,
     "R,R"},
    {17, 0, u"The use of literal $@$ is not allowed here. $@$ can only be used in data ranges.", 2, "R,R"},
    {18, 0, u"Unexpected list value $@$.", 2, "A2"},
    {19, 0, u"The use of resource $@$ is not allowed here.", 2, "R"},
    {20, 0, u"In %s a class name is expected in $@$ instead of $@$.", 2, "S,A1"},
    {21, 0, u"In %s a class name is expected in $@$ instead of $@$.", 2, "S,A1"},
    {22, 0, u"In %s a list was expected for $@$ instead of $@$.", 2, "PP,A1"},
    {23, 0, u"In %s the size of the list for $@$ must be greater than one.", 2, "PP"},
    {24, 0, u"In %s the use of $@$ is forbidden in $@$ $@$ $@$.", 2, "S,SP,A1,OP"},
    {25, 0, u"A resource was expected instead of $@$.", 2, "R"},
    {26, 0, u"A class description is expected instead of $@$.", 2, "A1"},
    {27, 0, u"An individual is expected instead of $@$.", 2, "A1"},
    {28, 0, u"A datatype is expected instead of $@$.", 2, "A1"},
    {29, 0, u"Value $@$ is not valid for datatype '%s'  in a statement with subject $@$.", 2, "A1,R"},
    {30, 0, u"A blank node is expected for 'owl:Restriction' instead of $@$.", 2, "R"},
    {33, 0, u"Can't import ontology from $@$.", 2, "ROP"},
    {34, 0, u"In %s the complex property $@$ cannot be specified as being transitive.", 2, "R"},
    {35, 0, u"$@$ is the sameAs and differentFrom/AllDifferent to $@$.", 2, "A2,A3"},
    {36, 0,
     u"The class description $@$ is disjointWith from another class description used by this individual.", 2,
     "A2"},
    {37, 0, u"$@$ cannot be a member of the class $@$ and it's complement at $@$.", 2, "R,A2,O"},
    {38, 0,
     u"The maxCardinality constraint $@$ does not hold beause individual $@$ has $@$ occurrences of $@$ "
     u"instead of $@$.",
     9, "A1,R,A2,A1,A3"},
    {39, 0, u"Only one unique value is allowed for functional property $@$ but we have $@$.", 2, "A2,A3"},
    {40, 0,
     u"$@$ must be the only individual for  inverseFunctional property $@$ but there is at least one other: "
     u"$@$.",
     2, "R,A3,A1"},
    {41, 0, u"Recursion within rdf:List.", 2, ""},
    {41, 1, u"Recursion within rdf:List at $@$.", 2, "A1"},
    {42, 0, u"List of lists at $@$.", 2, "A1"},
    {43, 0, u"Missing 'rdf:first' at $@$.", 2, "A2"},
    {44, 0, u"Missing 'rdf:nil' at $@$.", 2, "A1"},
    {45, 0, u"Unknown object of 'rdf:rest' at $@$.", 2, "A1"},
    {46, 0, u"Missing 'rdf:rest' at $@$.", 2, "A2"},
    {47, 0, u"Wrong 'rdf:type' $@$ for list.", 2, "A1"},
    {48, 0, u"$@$ must be oneOf the individuals in $@$.", 2, "R,A2"},
    {50, 0, u"$@$ is not a member of class description $@$.", 9, "R,A1"},
    {51, 0,
     u"The individual $@$ is no instance of the class description $@$. $@$ is declared to be an $@$ of $@$.",
     9, "R,A1,A2,A3,A1"},
    {52, 0, u"The class decscription $@$ is declared to be an $@$ of $@$ but the statement does not hold.", 9,
     "A2,A1,A3"},
    {53, 0, u"The individual $@$ is no instance of the domain class description $@$ of property $@$.", 9,
     "R,A1,A2"},
    {54, 0, u"The value $@$ of property $@$ is no instance of the range class description $@$.", 9,
     "A3,A2,A1"},
    {55, 0, u"The allValuesFrom restriction for $@$ does not hold for $@$ and value $@$", 9, "A1,A2,A3"},
    {56, 0,
     u"The someValuesFrom restriction for $@$ does not hold because $@$ has no such property with at least "
     u"one value that is an instance of $@$.",
     9, "A1,R,A2"},
    {57, 0,
     u"The hasValue constraint for property $@$ does not hold because there is no such property with value "
     u"$@$.",
     9, "A1,A2"},
    {58, 0,
     u"The cardinality constraint $@$ does not hold beause individual $@$ has $@$ occurrences of $@$ instead "
     u"of $@$.",
     9, "A1,R,A2,A1,A3"},
    {59, 0,
     u"The minCardinality constraint $@$ does not hold beause individual $@$ has $@$ occurrences of $@$ "
     u"instead of $@$.",
     9, "A1,R,A2,A1,A3"},
    {60, 0,
     u"The property $@$ is declared to be a subPropertyOf $@$ but the statement does not hold when using "
     u"this individual.",
     9, "A2,A1"},
    {61, 0,
     u"The property $@$ is declared to be equivalent to $@$ but the statement does not hold when using this "
     u"property.",
     9, "A2,A3"},
    {62, 0,
     u"The property $@$ is declared to be inverse to $@$ but the statement does not hold when using this "
     u"property (with domain and range exchanged).",
     9, "A2,A3"},
    {63, 0,
     u"The property $@$ is declared to be a symmetric property, but the statement does not hold when domain "
     u"and range are exchanged.",
     9, "A2"},
};

// Gives one piece more than there are separators and keeps empty pieces: "R,R" yields two pieces,
// and a text that ends in $@$ yields an empty last one. An empty text yields one empty piece. The
// separator must not be empty, since the search position would then never advance.
std::vector<std::string> ReporterSplit(const std::string& text, const std::string& by)
{
    std::vector<std::string> out;
    size_t at = 0;
    for (size_t found; (found = text.find(by, at)) != std::string::npos; at = found + by.size())
        out.push_back(text.substr(at, found - at));
    out.push_back(text.substr(at));
    return out;
}

TEST_F(ReporterFixture, EveryCodeWithItsTextKindAndSlots)
{
    // Types for every side, so that code 2 adds no entries of its own here.
    for (const QoRDFResource& resource : repository->GetResources())
    {
        // The loop variable is const, but a copy refers to the same underlying resource, so flags
        // set through the copy are seen by the reporter.
        QoRDFResource writable = resource;
        // Flags that were already computed stay untouched. The resource "typed" needs its own
        // flags to get the first text of code 9, while r, marked as a plain individual, gets the
        // second.
        if (writable.GetTypeFlags() == 0)
            writable.SetTypeFlags(TF_INDIVIDUAL);
    }
    // Mirrors the reporter's counter through both loops below, so each call has to raise it by
    // exactly one, with or without a text.
    uint64_t reports = 0;
    for (const ReporterCase& c : ReporterCases)
    {
        SCOPED_TRACE("code " + std::to_string(c.code) + " form " + std::to_string(c.form));
        // Code 33 takes a statement part as its resource, and code 9 chooses its text by the
        // resource's type, so form 0 needs the typed one.
        const QoSymbol rUsed = c.code == 33 ? a1 : c.code == 9 && c.form == 0 ? QoSymbol(typed) : QoSymbol(r);
        // A null first argument makes code 41 use the text without a position; with a1 it names
        // the place.
        const QoSymbol a1Used = c.code == 41 && c.form == 0 ? QoSymbol() : a1;
        // The reporter appends to this list, so without clearing it, problems[0] would still be
        // the entry of the previous row.
        problems.clear();
        reporter.Report(c.code, rUsed, a1Used, a2, a3);
        EXPECT_EQ(reporter.count, ++reports);
        ASSERT_EQ(problems.size(), 1u);
        const QoRDFProblemEntry& entry = problems[0];
        EXPECT_EQ(entry.kind, c.kind);
        // For these codes the entry's subject is the resource's display name as text; for the
        // other rows it is the very symbol that was passed in.
        if (c.code >= 20 && c.code <= 24)
            EXPECT_TRUE(entry.subject.EqualsText(u"ex:s"));
        else
            EXPECT_TRUE(entry.subject.IsSame(rUsed));

        std::string expected = RDFNarrow(QoSymbol(c.text));
        // Code 29 fills %s with the datatype of the literal in the statement behind a1, written as
        // a full URI. The other texts with %s take the name of the language level.
        const std::string level = c.code == 29 ? "http://www.w3.org/2001/XMLSchema#integer" : "OWL Lite";
        if (size_t at = expected.find("%s"); at != std::string::npos)
            expected.replace(at, 2, level);
        // The pieces are the texts around the arguments. For code 35 they are an empty text, the
        // middle text and ".", so with two arguments the entry must hold five parts: "", A2, the
        // middle text, A3, ".".
        const std::vector<std::string> pieces = ReporterSplit(expected, "$@$");
        // Splitting an empty string would give one empty slot, so rows without arguments need this
        // separate case.
        const std::vector<std::string> slots =
            *c.slots ? ReporterSplit(c.slots, ",") : std::vector<std::string>();
        // Guards the table itself: a row whose slot names do not match its markers stops here,
        // before the loop uses both lists with one index.
        ASSERT_EQ(pieces.size(), slots.size() + 1);
        size_t part = 0;
        for (size_t i = 0; i < slots.size(); ++i)
        {
            // Each round reads two parts, the text and the argument after it, so both must exist.
            ASSERT_LT(part + 1, entry.parts.size());
            EXPECT_EQ(RDFNarrow(entry.parts[part++]), pieces[i]);
            EXPECT_TRUE(SlotMatches(slots[i], entry.parts[part++], rUsed, a1Used))
                << "slot " << i << " " << slots[i];
        }
        // A message that ends with an argument, as code 55 does, gets no empty part at its end,
        // whereas an empty text before a leading argument is kept.
        if (!pieces.back().empty())
        {
            ASSERT_LT(part, entry.parts.size());
            EXPECT_EQ(RDFNarrow(entry.parts[part++]), pieces.back());
        }
        EXPECT_EQ(part, entry.parts.size());
    }
    // Codes without a text: nothing appended, still counted.
    for (int code : {0, 1, 31, 32, 49, 64, 65, 200, -1})
    {
        // The values cover the gaps in the table (31, 32, 49), the codes below and above its
        // range, and a negative one.
        problems.clear();
        reporter.Report(code, r);
        EXPECT_TRUE(problems.empty()) << code;
        EXPECT_EQ(reporter.count, ++reports);
    }
}

TEST_F(ReporterFixture, InvalidSyntaxNamesEachUntypedSideOnce)
{
    QoRDFStatement untyped;
    untyped.SetSubject(QoRDFResource(REPORT_NS u"u1"));
    untyped.SetPredicate(QoRDFResource(REPORT_NS u"u2"));
    untyped.SetObjectResource(QoRDFResource(REPORT_NS u"a2"));
    repository->AddStatement(untyped);
    QoRDFResource object = untyped.GetObjectResource();
    // The flags reach the object stored in the statement, because both refer to the same resource.
    // That leaves only u1 and u2 untyped.
    object.SetTypeFlags(TF_INDIVIDUAL);
    reporter.Report(2, r, QoRDFStatementPart::Create(untyped, 0));
    // The entries that code 2 adds for untyped sides belong to the same report: one call counts
    // once although three entries appear.
    EXPECT_EQ(reporter.count, 1u);
    ASSERT_EQ(problems.size(), 3u) << "the statement, then its untyped subject and predicate";
    for (size_t i = 1; i < 3; ++i)
    {
        EXPECT_EQ(problems[i].kind, 2);
        // The added entries keep the resource given to the report as their subject; the untyped
        // side they are about appears among their parts.
        EXPECT_TRUE(problems[i].subject.IsSame(r));
        QoString text;
        // Text parts are appended as they are, since the formatter would put them in quotes. The
        // other parts go through the formatter, which turns u1 into ex:u1.
        for (const QoSymbol& part : problems[i].parts)
            part.IsKindOf(QoSymbol(u"x").GetClass()) ? text.Append(part.c_str())
                                                     : FormatProblemSymbol(text, part);
        EXPECT_EQ(text.ToUTF8String(), "Unknown Resource " + std::string(i == 1 ? "ex:u1" : "ex:u2") +
                                           ". In OWL Lite a type for every individual is mandatory (beside "
                                           "'owl:DeprecatedClass' or 'owl:DeprecatedProperty').");
    }
    // Without a statement part: the untyped individual itself.
    problems.clear();
    reporter.Report(2, r);
    ASSERT_EQ(problems.size(), 1u);
    // Part 0 is the text before the first marker, so part 1 is the first argument.
    EXPECT_TRUE(problems[0].parts[1].IsSame(r));
}

TEST_F(ReporterFixture, ProblemsAboutOnePredicateShareTheirSubject)
{
    // Codes 20 and 23 both use the display name as subject. Comparing with IsSame shows that the
    // two entries hold one cached symbol and not two equal texts.
    reporter.Report(20, a2, a1);
    reporter.Report(23, a2, a1);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_TRUE(problems[0].subject.IsSame(problems[1].subject));
    EXPECT_TRUE(problems[0].subject.EqualsText(u"ex:a2"));
    EXPECT_TRUE(GetCachedDisplayName(a2).IsSame(problems[0].subject));
    ClearDisplayNameCache();
    // After clearing, the name is built anew as a different symbol. The entry keeps its old one,
    // so clearing the cache does not disturb problems already reported.
    EXPECT_FALSE(GetCachedDisplayName(a2).IsSame(problems[0].subject));
}

TEST_F(ReporterFixture, RepositoryOfSymbols)
{
    EXPECT_EQ(GetRepositoryOfSymbol(r), repository.get());
    EXPECT_EQ(GetRepositoryOfSymbol(statement), repository.get());
    // A statement part has no repository of its own and is resolved through its statement.
    EXPECT_EQ(GetRepositoryOfSymbol(a1), repository.get());
    // A literal leads to no repository, even though the statement that holds it does.
    EXPECT_EQ(GetRepositoryOfSymbol(statement.GetObject()), nullptr);
    EXPECT_EQ(GetRepositoryOfSymbol(QoRDFResource(REPORT_NS u"loose")), nullptr);
    // A symbol without repository reports with an empty level name.
    reporter.Report(7, QoRDFResource(REPORT_NS u"loose"));
    ASSERT_EQ(problems.size(), 1u);
    // The first part ends where the marker for the resource begins, so only the beginning of the
    // message is compared here.
    EXPECT_EQ(RDFNarrow(problems[0].parts[0]),
              "In '' the combination of the 'rdf:type' statements used for ");
}

#undef REPORT_NS

} // namespace
