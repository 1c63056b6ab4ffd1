// The sample generator's message lines: their texts with the argument, severities and levels, and which
// of them show and locate a subject.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleXMLGenMsg.h"
#include "Libs/xmldata/src/QoXMLDataLocationList.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"

namespace
{
// Rendering a line and asking for its subject or location both take a location list, so this guard
// ties one list to the scope of a test. The list is released through its own Destroy, and that
// also happens when a failed ASSERT leaves the test early.
class MsgLocations
{
public:
    MsgLocations() : list(QoXMLDataLocationList::Create()) {}
    ~MsgLocations() { QoXMLDataLocationList::Destroy(list); }
    // A copy would hold the same pointer, and both destructors would then destroy one list.
    MsgLocations(const MsgLocations&) = delete;
    MsgLocations& operator=(const MsgLocations&) = delete;
    QoXMLDataLocationList* list;
};

// Converts the rendered text to UTF-8 so that it can be compared by content with the plain
// literals in the tests.
std::string MsgText(QoXMLAppOutputMsgLine& line, QoXMLDataLocationList* list)
{
    QoString out;
    line.RenderAsText(out, list);
    return out.ToUTF8String();
}

// The flags the renderer asks, in the line's order.
std::string Flags(const QoXMLAppOutputMsgLine& line)
{
    std::string out;
    // A braced list is evaluated from left to right, so each digit keeps its place: "00100" means
    // that only IsContentMessage answered true. UsesShortWording is given the line itself as the
    // line to compare with.
    for (bool f : {line.IsSummaryPart(0), line.UsesShortWording(line), line.IsContentMessage(),
                   line.IsDerivationMessage(), line.HasSharedLineList()})
        out += f ? '1' : '0';
    return out;
}
} // namespace

class SampleXMLGenMsgTest : public SchemaFixture
{
protected:
    // With no argument the source carries a null subject, which is what the table test relies on
    // when it expects no link and no location.
    QoXMLValidatorSampleXMLGenMsgSource Source(const QoSymbol& subject = QoSymbol())
    {
        QoXMLValidatorSampleXMLGenMsgSource source;
        source.Init(&facade, u"samplegen", 1, subject, nullptr);
        return source;
    }
};

// Every class: its id, severity, level and flags, and its text with the argument in place.
TEST_F(SampleXMLGenMsgTest, EveryClassRendersItsText)
{
    // Element e is required and has the type that contains it, so no finite instance exists. The
    // generator is not run here, though: the type only supplies a named component, and its name
    // 't:loop' appears even in texts that speak of an element declaration or a wildcard.
    const QoSymbol schema = LoadSchema(
        "<xs:complexType name='loop'><xs:sequence><xs:element name='e' type='t:loop'/></xs:sequence>"
        "</xs:complexType>");
    ASSERT_TRUE(schema.GetPointer());
    // The cast is unchecked and the result is dereferenced at once, so the null check before it
    // has to stay an ASSERT.
    const QoSymbol type =
        static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer())->Find(SymbolSpaceTypes, u"loop");
    ASSERT_TRUE(type.GetPointer());
    MsgLocations locations;

    struct Row
    {
        // A factory rather than a finished line: each line is built inside the loop and freed at
        // the end of its pass. Deletion goes through the base class, which therefore needs a
        // virtual destructor.
        std::function<std::unique_ptr<QoXMLAppOutputMsgLine>()> make;
        uint32_t id;
        int severity;
        int level;
        const char* flags;
        const char* text;
    };
    // Takes ownership of a newly allocated line. The parameter is auto* so that the argument is
    // set through the concrete class before the pointer is narrowed to the base.
    auto with = [&](auto* line)
    {
        line->SetMessageArgument(type);
        return std::unique_ptr<QoXMLAppOutputMsgLine>(line);
    };
    // The factories capture this source by reference and run only in the loop below, so it must
    // stay in the same scope as the table.
    const QoXMLValidatorSampleXMLGenMsgSource s = Source();
    // Severity is 1 for the two lines that announce a fallback to mandatory-only mode and 2 for
    // the others. Level 3 occurs only on lines that name a component. Where a class has a _main
    // counterpart, the _main line has level 0 and flags "00100", while the detail line has level 3
    // and "00000".
    const Row rows[] = {
        {[&] { return std::make_unique<QoXMLValidatorSampleXMLGenMsg_ChoiceNotSatisfiable>(s); }, 12423, 2, 0,
         "00100", "No branch of the choice could be generated successfully."},
        {[&] { return with(new QoXMLValidatorSampleXMLGenMsg_SubstitutionGroupNotSatisfiable(s)); }, 12426, 2,
         0, "00100",
         "No substitution group member of element declaration 't:loop' could be generated successfully."},
        {[&] { return with(new QoXMLValidatorSampleXMLGenMsg_EmptySubsitutionGroup(s)); }, 19385, 2, 3,
         "00100", "Element declaration 't:loop' could not be generated due to its empty substitution group."},
        {[&] { return with(new QoXMLValidatorSampleXMLGenMsg_ComplexTypeRecursion(s)); }, 12424, 2, 3,
         "00100", "Complex type definition 't:loop' is inevitably re-entered recursively."},
        {[&] { return with(new QoXMLValidatorSampleXMLGenMsg_ElementTypeRecursion(s)); }, 12425, 2, 3,
         "00100", "Element type 't:loop' is inevitably re-entered recursively."},
        {[&] { return std::make_unique<QoXMLValidatorSampleXMLGenMsg_CouldNotDetermineSampleValue_main>(s); },
         19382, 2, 0, "00100", "Example text content could not be generated."},
        {[&] { return with(new QoXMLValidatorSampleXMLGenMsg_CouldNotDetermineSampleValue(s)); }, 19379, 2, 3,
         "00000", "No sample text could be determined for type definition 't:loop'."},
        {[&] {
             return std::make_unique<QoXMLValidatorSampleXMLGenMsg_StrictWildcardProbablyNotSatisfied_main>(
                 s);
         },
         19383, 2, 0, "00100", "Element names could not be generated for strict wildcards."},
        {[&] { return with(new QoXMLValidatorSampleXMLGenMsg_StrictWildcardProbablyNotSatisfied(s)); }, 19380,
         2, 3, "00000", "No element name could be determined for strict wildcard 't:loop'."},
        {[&] { return std::make_unique<QoXMLValidatorSampleXMLGenMsg_UserMustProvideXSIType_main>(s); },
         19384, 2, 0, "00100", "The value of one or more 'xsi:type' attributes requires user intervention."},
        {[&] { return with(new QoXMLValidatorSampleXMLGenMsg_UserMustProvideXSIType(s)); }, 12427, 2, 3,
         "00000", "The user must provide an 'xsi:type' value for instances of element declaration 't:loop'."},
        {[&] { return with(new QoXMLValidatorSampleXMLGenMsg_CouldNotDetermineXSIType(s)); }, 12485, 2, 3,
         "00000",
         "Generating a valid 'xsi:type' attribute was not possible for instances of element declaration "
         "'t:loop'."},
        {[&] { return with(new QoXMLValidatorSampleXMLGenMsg_UndeclaredElementType(s)); }, 19386, 2, 3,
         "00100", "No content could be generated for undeclared element type 't:loop'."},
        {[&]
         {
             auto* line = new QoXMLValidatorSampleXMLGenMsg_WillNotGenerateAllElements(s);
             // The expected text holds no number, so this row also shows that a count of 20 leaves
             // the wording unchanged.
             line->SetCount(20);
             return std::unique_ptr<QoXMLAppOutputMsgLine>(line);
         },
         19885, 1, 0, "00100",
         "The output of full element generation would be overly nested - resorting to mandatory-only mode."},
        {[&] { return std::make_unique<QoXMLValidatorSampleXMLGenMsg_WillNotMinimizeElements>(s); }, 19887, 1,
         0, "00100",
         "Minimizing the number of overly nested elements could be very slow - resorting to mandatory-only "
         "mode."},
    };
    for (const Row& row : rows)
    {
        std::unique_ptr<QoXMLAppOutputMsgLine> line = row.make();
        // All rows share the same checks, so the id is what tells which row failed.
        SCOPED_TRACE(row.id);
        EXPECT_EQ(line->GetMessageId(0), row.id);
        EXPECT_EQ(line->GetSeverity(), row.severity);
        EXPECT_EQ(line->GetLevel(), row.level);
        EXPECT_EQ(Flags(*line), row.flags);
        EXPECT_EQ(MsgText(*line, locations.list), row.text);
        // Made without a subject: no link, no location.
        QoXMLAppOutputMsgLocationParts path;
        line->AppendLocationParts(locations.list, path);
        EXPECT_TRUE(line->GetSubjectPart(locations.list).IsNull());
        EXPECT_TRUE(path.empty());
    }
}

// A subject set on an error line links and locates it; a warning line ignores the subject of its
// source. An empty element name shows as an empty quoted argument.
TEST_F(SampleXMLGenMsgTest, SubjectsAndEmptyArguments)
{
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // Load reads it.
    std::ofstream(folder / "d.xml") << "<root><child/></root>";
    QoXMLData* document = Load(folder / "d.xml");
    ASSERT_NE(document, nullptr);
    QoXMLData* child = document->GetFirstChildElement()->GetFirstChildElement();
    ASSERT_NE(child, nullptr);
    MsgLocations locations;

    QoXMLValidatorSampleXMLGenMsg_UndeclaredElementType line(Source());
    line.SetArgumentText(u"");
    EXPECT_EQ(MsgText(line, locations.list), "No content could be generated for undeclared element type ''.");
    line.SetSubjectNode(child, false);
    QoXMLAppOutputMsgLocationParts path;
    line.AppendLocationParts(locations.list, path);
    EXPECT_FALSE(line.GetSubjectPart(locations.list).IsNull());
    EXPECT_FALSE(path.empty());

    // The warning's source carries a subject it never shows.
    QoXMLValidatorSampleXMLGenMsg_UndeclaredElementType withSubject(Source());
    // This line is only a means to turn a node into a subject, which is then handed to the
    // warning's source.
    withSubject.SetSubjectNode(child, false);
    QoXMLValidatorSampleXMLGenMsg_WillNotMinimizeElements warning(Source(withSubject.Subject));
    warning.SetCount(15);
    QoXMLAppOutputMsgLocationParts none;
    warning.AppendLocationParts(locations.list, none);
    EXPECT_TRUE(warning.GetSubjectPart(locations.list).IsNull());
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(warning.GetCount(), 15u);
    QoXMLAppOutputMsgTextParts parts;
    // The count is still delivered as an argument, "15", although the text of this class does not
    // show it.
    warning.CollectArguments(0, locations.list, parts);
    // Must be an ASSERT, since parts[0] is read next.
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].text.ToUTF8String(), "15");
}
