// The validator message classes: every class rendered through the line renderer with marked
// arguments, and the classes whose arguments, extra parts or subject differ from the rest.

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorErrorMsg.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisContext.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionXMLDataSymbol.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLineHelper.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataLocationList.h"
#include "tests/Libs/QoXMLValidator/src/xml1.0/QoXMLValDTDTestSupport.h"
#include "tests/support/StringText.h"
#include "tests/support/Utf8.h"

namespace QoErrorMsgTest
{
// Searches depth first and tests a node before its children, so the outermost match in document
// order is returned. A null name matches on the kind alone, and null comes back when the subtree
// holds no match. The fixture finds the attribute n with the same walk, so attributes must be
// reachable through BeginChildren as elements are.
QoXMLData* FindNode(QoXMLData* node, int32_t kind, const char16_t* name)
{
    if (node == nullptr)
        return nullptr;
    if (node->GetKind() == kind && (name == nullptr || QoString(node->GetName()) == name))
        return node;
    // The walk ends at a null position or at the node's own end position, so both are tested
    // before pos->node is read.
    for (QoXMLDataChildPos pos = node->BeginChildren(); pos != nullptr && !node->IsEnd(pos); pos = pos->next)
        if (QoXMLData* found = FindNode(pos->node, kind, name))
            return found;
    return nullptr;
}

// Owns one location list for the life of a test: the constructor creates it and the destructor
// hands it back to Destroy. Copying is deleted because two owners would destroy the same list
// twice.
class Locations
{
public:
    Locations() : list(QoXMLDataLocationList::Create()) {}
    ~Locations() { QoXMLDataLocationList::Destroy(list); }
    Locations(const Locations&) = delete;
    Locations& operator=(const Locations&) = delete;

    QoXMLDataLocationList* list;
};

// The value that parameter j of a setter passes: "p1", "p2" ...; the constructor's list is "c".
QoSymbol Param(int j)
{
    // Builds the name from a single digit, so j has to stay within 0 to 9; 10 would give "p:"
    // instead of "p10".
    return QoSymbol(u"p" + std::u16string(1, static_cast<char16_t>(u'0' + j)));
}

// The setters by their number of parameters.
#define QO_SET_0(line)
// The Params column of the table is pasted onto QO_SET_ to pick one of these. Each brings its own
// semicolon, because the maker writes the return statement right after it and a class without a
// setter must expand to nothing. A row whose count has no macro here does not compile.
#define QO_SET_1(line) line->SetArguments(Param(1));
#define QO_SET_2(line) line->SetArguments(Param(1), Param(2));
#define QO_SET_3(line) line->SetArguments(Param(1), Param(2), Param(3));
#define QO_SET_4(line) line->SetArguments(Param(1), Param(2), Param(3), Param(4));
#define QO_SET_5(line) line->SetArguments(Param(1), Param(2), Param(3), Param(4), Param(5));
#define QO_SET_6(line) line->SetArguments(Param(1), Param(2), Param(3), Param(4), Param(5), Param(6));
#define QO_SET_8(line)                                                                                       \
    line->SetArguments(Param(1), Param(2), Param(3), Param(4), Param(5), Param(6), Param(7), Param(8));
#define QO_FIRST_ARG_0
// The leading comma belongs to the expansion: it lengthens the constructor call from (context,
// record) to (context, record, "c"), while the 0 variant leaves the call as it is.
#define QO_FIRST_ARG_1 , QoSymbol(u"c")

// What a maker hands back: the constructed line together with the facts of its table row, so that
// the test can compare the two. The handle keeps the line alive after the maker returns.
struct Built
{
    std::string name;
    QoXMLMsgKind kind;
    // True when the row's Node column is not 0; such a line is expected to link the record's node.
    bool node;
    QoXMLAppOutputMsgLineHandle line;
};

using Maker = std::function<Built(const QoXMLValidatorAnalysisContext&, const QoXMLValidatorException&)>;

// Every class of the table, constructed and given its arguments as an analyser does.
const std::vector<Maker>& Makers()
{
    // The table is included with QO_VALIDATOR_MSG defined as one lambda, so each row becomes one
    // maker, in table order, and the vector is filled once on the first call. Within a lambda the
    // handle takes the new line before the setter runs, and the concrete pointer is kept beside it
    // because SetArguments belongs to the concrete class.
    static const std::vector<Maker> makers = {
#define QO_VALIDATOR_MSG(Group, Kind, Node, Stored, First, Params, Ops, Map, Setter, ExtraKind, ShowSubject) \
    [](const QoXMLValidatorAnalysisContext& context, const QoXMLValidatorException& record)                  \
    {                                                                                                        \
        auto* line = new QoXMLValidatorErrorMsg##Group##_##Kind(context, record QO_FIRST_ARG_##First);       \
        QoXMLAppOutputMsgLineHandle handle(line);                                                            \
        QO_SET_##Params(line) return Built{#Group "_" #Kind, QoXMLMsgKind::Group##_##Kind, Node != 0,        \
                                           handle};                                                          \
    },
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorErrorMsgTable.inc"
#undef QO_VALIDATOR_MSG
    };
    return makers;
}

// Fixture holding one small parsed document, a location list, and the context and record that the
// line constructors take. The record points at the element, so a line that shows its subject has a
// real node to link.
class ErrorMsgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // One element and one attribute with different names give two distinct nodes, which the
        // conflict-cause test needs to tell two links apart.
        document = QoDTDParseDocument(u"<r><a n='v'>text</a></r>");
        element = FindNode(document.get(), QoXMLDataKind::Element, u"a");
        attribute = FindNode(document.get(), QoXMLDataKind::Attribute, u"n");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use both
        // pointers without checking them again.
        ASSERT_NE(element, nullptr);
        ASSERT_NE(attribute, nullptr);
        record.node = element;
    }

    std::u16string Render(QoXMLAppOutputMsgLine& line)
    {
        // The buffer is new on each call, so nothing from an earlier rendering can show up in a
        // later comparison.
        QoString out;
        line.RenderAsText(out, locations.list);
        return Text(out);
    }

    // How the renderer shows a text argument.
    std::u16string Shown(const QoSymbol& value)
    {
        // The part is made by MakeArgumentPart from the same context and record as the lines, and
        // quotes are added only if the part asks for them. With a quoted part, "p1" becomes 'p1'
        // in the expected text.
        QoXMLValidatorCommonMessageInfo info;
        info.Init(context, record, false);
        QoXMLAppOutputMsgTextPart part;
        info.MakeArgumentPart(part, locations.list, value);
        const std::u16string text(part.text.View());
        return part.IsQuoted() ? u"'" + text + u"'" : text;
    }

    NodeHolder document;
    QoXMLData* element = nullptr;
    QoXMLData* attribute = nullptr;
    Locations locations;
    QoXMLValidatorAnalysisContext context;
    QoXMLValidatorException record;
};

// The text with %i replaced by what parameter order[i] of the setter renders as.
std::u16string Expected(const std::u16string& text, const std::vector<int>& order,
                        const std::function<std::u16string(int)>& shown)
{
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Only a percent sign followed by 1 to 9 is a placeholder. One at the end of the text, or
        // before another character, is copied unchanged; the length test keeps the look-ahead
        // inside the string.
        if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9')
        {
            const size_t index = static_cast<size_t>(text[i + 1] - u'1');
            out += index < order.size() ? shown(order[index]) : u"???";
            // Steps over the digit; the loop's own increment then moves on to the character after
            // it.
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

// The placeholders that do not show the setter's parameters in order: for %1, %2 ... the parameter
// shown. The permuted setters of three classes undo the order in which they keep their arguments, so
// only the texts that repeat or swap their arguments remain.
const std::map<std::string, std::vector<int>> shownParameters = {
    {"Schema_cvc_fractionDigits_valid_1", {1, 2, 3, 4, 3}},
    {"Schema_cvc_totalDigits_valid_1", {1, 2, 3, 3, 4, 3}},
    {"Schema_length_minLength_maxLength_1_2", {1, 2, 2, 1, 3, 4}},
    {"Schema_length_minLength_maxLength_2_2", {1, 2, 2, 1, 3, 4}},
    {"Schema_rcase_MapAndSum_1", {1, 2, 1, 2}},
    {"Schema_rcase_MapAndSum_2", {1, 1, 2}},
    {"Schema_rcase_NameAndTypeOK_3_2_1", {2, 1, 5, 6, 3, 4}},
};

// Runs over the whole table and compares each rendering with the line's own message text after
// replacing the placeholders, so a setter that stores an argument in the wrong slot shows up as a
// swapped "p" name.
TEST_F(ErrorMsgTest, EveryClassShowsEachArgumentWhereItsPlaceholderStands)
{
    // Pins the number of rows: adding or removing a class in the table means changing this figure
    // too.
    ASSERT_EQ(Makers().size(), 475u);
    size_t withArguments = 0;
    for (const Maker& make : Makers())
    {
        Built built = make(context, record);
        // Adds the class name to each failure message of this pass; without it a failure in the
        // loop would not tell which row caused it.
        SCOPED_TRACE(built.name);
        QoXMLAppOutputMsgLine& line = *built.line;
        QoString text;
        // The expected text is looked up under the message id for the line's own level. An id
        // without a string ends the whole test, as there would be nothing to compare.
        ASSERT_TRUE(text.LoadString(line.GetMessageId(line.GetLevel())));
        // Without an entry in shownParameters the order is 1 to 8, which is enough for the largest
        // setter, QO_SET_8.
        std::vector<int> order;
        if (auto found = shownParameters.find(built.name); found != shownParameters.end())
            order = found->second;
        else
            for (int i = 1; i <= 8; ++i)
                order.push_back(i);
        const std::u16string rendered = Render(line);
        EXPECT_EQ(Utf8(rendered.c_str()),
                  Utf8(Expected(std::u16string(text.View()), order, [&](int j) { return Shown(Param(j)); })
                           .c_str()));
        EXPECT_EQ(rendered.find(u"???"), std::u16string::npos);
        // Adds 1 for each line whose text shows the first parameter; the total is checked after
        // the loop.
        withArguments += rendered.find(u"p1") != std::u16string::npos;

        // A line with a subject links the record's node and shows where it is.
        QoXMLAppOutputMsgLocationParts path;
        line.AppendLocationParts(locations.list, path);
        const bool linked = !line.GetSubjectPart(locations.list).IsNull();
        // This class has the node in its table row and still shows neither link nor path, so it is
        // taken out of the rule that the Node column decides both.
        const bool conflict =
            built.kind ==
            QoXMLMsgKind::Schema_cvc_identity_constraint_4_3_key_sequence_not_found_conflict_cause;
        EXPECT_EQ(linked, built.node && !conflict);
        EXPECT_EQ(!path.empty(), built.node && !conflict);
        // Starts with a text of its own, so that an empty result proves GetSourceText cleared the
        // string and did not merely leave it alone.
        QoString source(u"x");
        line.GetSourceText(source);
        EXPECT_TRUE(source.IsEmpty());
    }
    // Guards the loop against passing on texts that show no argument at all; more than 400 of the
    // 475 classes must render "p1".
    EXPECT_GT(withArguments, 400u);
}

TEST_F(ErrorMsgTest, AttributeValueMainLine)
{
    // The typed pointer is for SetArguments, which the general line type does not offer; the
    // handle on the next line is what owns the object.
    auto* made = new QoXMLValidatorErrorMsgMAIN_attribute_badvalue(context, record);
    QoXMLAppOutputMsgLineHandle handle(made);
    auto& line = *made;
    line.SetArguments(QoSymbol(u"12x"), QoSymbol(u"width"));
    EXPECT_EQ(Render(line), u"Value '12x' is not allowed for attribute 'width'.");
    EXPECT_EQ(line.GetSeverity(), 3);
    EXPECT_EQ(line.GetLevel(), 3);
    // Begins with one blank part, so an empty vector afterwards means that a line without a list
    // clears what it is given.
    QoXMLAppOutputMsgTextParts parts(1);
    line.CollectListParts(locations.list, parts);
    EXPECT_TRUE(parts.empty());
}
} // namespace QoErrorMsgTest

namespace QoErrorMsgTest
{
// Appends one name after another to an initially empty symbol. The order is kept, and the tests
// below rely on it when they compare the members.
QoSymbol Names(std::initializer_list<const char16_t*> names)
{
    QoSymbol list;
    for (const char16_t* name : names)
        list.VectorAppend(QoSymbol(name), true, false);
    return list;
}

// Reduces parts to their bare texts: quoting, shortening and links are dropped and must be checked
// on the parts themselves.
std::vector<std::u16string> PartTexts(const QoXMLAppOutputMsgTextParts& parts)
{
    std::vector<std::u16string> texts;
    for (const QoXMLAppOutputMsgTextPart& part : parts)
        texts.emplace_back(part.text.View());
    return texts;
}

// For these classes the list is the constructor's extra argument. The rendered sentence does not
// mention the members; they are reached through CollectListParts only.
TEST_F(ErrorMsgTest, ListCauseLinesShowTheirMembersAsExtraParts)
{
    QoXMLAppOutputMsgLineHandle line(
        new QoXMLValidatorErrorMsgMAINCAUSE_elements(context, record, Names({u"x", u"y", u"z"})));
    EXPECT_EQ(Render(*line), u"The following elements are expected");
    EXPECT_EQ(line->GetLevel(), 1);
    EXPECT_TRUE(line->GetSubjectPart(locations.list).IsNull());

    QoXMLAppOutputMsgTextParts parts;
    line->CollectListParts(locations.list, parts);
    const std::vector<std::u16string> members = {u"x", u"y", u"z"};
    EXPECT_EQ(PartTexts(parts), members);
    // Asked again, the same parts, not twice as many.
    line->CollectListParts(locations.list, parts);
    EXPECT_EQ(PartTexts(parts), members);

    // An empty collection empties the list it is given.
    QoXMLAppOutputMsgLineHandle none(
        new QoXMLValidatorErrorMsgMAINCAUSE_no_more_elements(context, record, QoSymbol()));
    // The vector still holds x, y and z from the calls above, which is what makes the emptiness
    // check meaningful.
    none->CollectListParts(locations.list, parts);
    EXPECT_TRUE(parts.empty());
    EXPECT_EQ(Render(*none), u"No more elements expected.");
}

TEST_F(ErrorMsgTest, FixedFacetCauseShowsTheArgumentsAfterItsList)
{
    auto* cause = new QoXMLValidatorErrorMsgMAINCAUSE_fixed_facet_violation(context, record, QoSymbol());
    QoXMLAppOutputMsgLineHandle handle(cause);
    // The constructor's list occupies stored argument 1, here empty, so the three parameters land
    // in 2 to 4. The message nevertheless counts from the first parameter: its first placeholder
    // shows '7', which is stored argument 2.
    cause->SetArguments(QoSymbol(u"7"), QoSymbol(u"maxInclusive"), QoSymbol(u"5"));
    EXPECT_EQ(Render(*cause), u"Value '7' violates 'maxInclusive' facet value '5'.");
    EXPECT_TRUE(cause->GetStoredArgument(1).IsNull());
    EXPECT_TRUE(cause->GetStoredArgument(2).EqualsText(u"7"));
    EXPECT_TRUE(cause->GetStoredArgument(4).EqualsText(u"5"));
    QoXMLAppOutputMsgTextParts parts(2);
    cause->CollectListParts(locations.list, parts);
    EXPECT_TRUE(parts.empty());
}

TEST_F(ErrorMsgTest, AnnotationLinesShowTheirTypeAndItsAnnotations)
{
    auto* line = new QoXMLValidatorErrorMsgSchema_Annotation_Type(context, record,
                                                                  Names({u"first note", u"second note"}));
    QoXMLAppOutputMsgLineHandle handle(line);
    // The text shows the type given here, not the annotations passed to the constructor; those
    // come back as the extra parts checked at the end.
    line->SetArguments(QoSymbol(u"T"));
    EXPECT_EQ(Render(*line), u"Annotations of type 'T'");
    EXPECT_EQ(line->GetLevel(), 2);
    EXPECT_TRUE(line->GetSubjectPart(locations.list).IsNull());
    QoXMLAppOutputMsgTextParts parts;
    line->CollectListParts(locations.list, parts);
    EXPECT_EQ(PartTexts(parts), (std::vector<std::u16string>{u"first note", u"second note"}));
}

TEST_F(ErrorMsgTest, PermutedSettersShowTheirParametersInOrder)
{
    // The parameters go in as B, R, the group starting with "bd", then the group starting with
    // "rd". Storage turns both pairs round, so R is argument 1 and "bd" moves from parameter 3 to
    // argument 6, yet the text still shows the parameters in the order given.
    auto* line = new QoXMLValidatorErrorMsgSchema_rcase_NameAndTypeOK_3_2_2(context, record);
    QoXMLAppOutputMsgLineHandle handle(line);
    line->SetArguments(QoSymbol(u"B"), QoSymbol(u"R"), QoSymbol(u"bd"), QoSymbol(u"fixed"), QoSymbol(u"1"),
                       QoSymbol(u"rd"), QoSymbol(u"default"), QoSymbol(u"2"));
    EXPECT_EQ(Render(*line),
              u"Either the {value constraint} of 'B' is not absent, or it is fixed but the {value "
              u"constraint} of 'R' is not fixed with the same value. ('bd'['fixed']='1', "
              u"'rd'['default']='2')");
    // It keeps the restriction first.
    EXPECT_TRUE(line->GetStoredArgument(1).EqualsText(u"R"));
    EXPECT_TRUE(line->GetStoredArgument(2).EqualsText(u"B"));
    EXPECT_TRUE(line->GetStoredArgument(3).EqualsText(u"rd"));
    EXPECT_TRUE(line->GetStoredArgument(6).EqualsText(u"bd"));

    // Here the message text does the swapping: its first placeholder shows the second parameter,
    // 'B', and its third shows the fifth, 'bd'. This is the order {2, 1, 5, 6, 3, 4} listed in
    // shownParameters.
    auto* swapped = new QoXMLValidatorErrorMsgSchema_rcase_NameAndTypeOK_3_2_1(context, record);
    QoXMLAppOutputMsgLineHandle swappedHandle(swapped);
    swapped->SetArguments(QoSymbol(u"R"), QoSymbol(u"B"), QoSymbol(u"rd"), QoSymbol(u"true"), QoSymbol(u"bd"),
                          QoSymbol(u"false"));
    EXPECT_EQ(Render(*swapped),
              u"Neither 'B' {nillable} is true nor 'R' {nillable} is false. ('bd'[nillable]='false', "
              u"'rd'[nillable]='true')");
}

TEST_F(ErrorMsgTest, ConflictCauseLinksTheFirstAndLastKey)
{
    auto* line =
        new QoXMLValidatorErrorMsgSchema_cvc_identity_constraint_4_3_key_sequence_not_found_conflict_cause(
            context, record);
    QoXMLAppOutputMsgLineHandle handle(line);
    EXPECT_EQ(Render(*line), u"multiple occurrences across different scopes had to be dropped as conflicts");

    // Without a first key nothing is added, whatever the list held.
    QoXMLAppOutputMsgTextParts parts(1);
    // Differs from the list classes above, which empty the vector: this class adds to what is
    // there, so the one blank part survives.
    line->CollectListParts(locations.list, parts);
    EXPECT_EQ(parts.size(), 1u);

    QoSymbol firstKey;
    // The keys are symbols wrapping document nodes rather than texts, because the parts made from
    // them have to link somewhere. Two different nodes are used so that the links can be compared.
    QoXMLValidatorExceptionXMLDataSymbolImpl::Create(firstKey, element);
    QoSymbol lastKey;
    QoXMLValidatorExceptionXMLDataSymbolImpl::Create(lastKey, attribute);
    line->SetArguments(firstKey, lastKey);
    line->CollectListParts(locations.list, parts);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(Text(parts[1].text), u"first conflicting key");
    EXPECT_EQ(Text(parts[2].text), u"last conflicting key");
    // Starts at 1 because index 0 is still the blank part from before the keys were set.
    for (size_t i = 1; i < 3; ++i)
    {
        EXPECT_FALSE(parts[i].IsQuoted());
        EXPECT_TRUE(parts[i].IsShortened());
        EXPECT_FALSE(parts[i].link.IsNull());
    }
    EXPECT_NE(parts[1].link.entry, parts[2].link.entry);
    // The record's node is kept but not shown.
    EXPECT_FALSE(line->Subject.IsNull());
    EXPECT_TRUE(line->GetSubjectPart(locations.list).IsNull());
    QoXMLAppOutputMsgLocationParts path;
    line->AppendLocationParts(locations.list, path);
    EXPECT_TRUE(path.empty());
}

TEST_F(ErrorMsgTest, AListOfSevenNamesShowsFiveAndAnEllipsis)
{
    auto* line = new QoXMLValidatorErrorMsgSchema_cvc_model_group(context, record);
    QoXMLAppOutputMsgLineHandle handle(line);
    line->SetArguments(QoSymbol(u"q"), QoSymbol(u"r"),
                       Names({u"n1", u"n2", u"n3", u"n4", u"n5", u"n6", u"n7"}));
    const std::u16string text = Render(*line);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind(u"Unexpected element 'q' in element 'r'. Expected: ", 0), 0u) << Utf8(text.c_str());
    EXPECT_NE(text.find(u"n5"), std::u16string::npos) << Utf8(text.c_str());
    EXPECT_EQ(text.find(u"n6"), std::u16string::npos) << Utf8(text.c_str());
    // The fifth name is followed by a comma and the dots with no blank between them, while the
    // names themselves are separated by a comma and a blank.
    EXPECT_NE(text.find(u"Expected: 'n1', 'n2', 'n3', 'n4', 'n5',..."), std::u16string::npos)
        << Utf8(text.c_str());
}

TEST_F(ErrorMsgTest, StoredArgumentsAreHeldAndReleasedWithTheLine)
{
    // Each local symbol holds one reference of its own, so a count above 1 is what the line holds.
    QoSymbol value(u"kept value");
    QoSymbol replaced(u"replaced");
    {
        auto* line = new QoXMLValidatorErrorMsgXMLNC_UniquenessOfAttributes(context, record);
        QoXMLAppOutputMsgLineHandle handle(line);
        line->SetArguments(replaced, value, QoSymbol(), value);
        // The value fills two of the four slots, giving 1 + 2 = 3, and the other symbol fills one,
        // giving 1 + 1 = 2.
        EXPECT_EQ(value.GetRefCount(), 3u);
        EXPECT_EQ(replaced.GetRefCount(), 2u);
        // A second call must release all four old arguments before or while storing the new ones:
        // one symbol drops back to 1, the other to 1 + 1 = 2.
        line->SetArguments(value, QoSymbol(), QoSymbol(), QoSymbol());
        EXPECT_EQ(replaced.GetRefCount(), 1u);
        EXPECT_EQ(value.GetRefCount(), 2u);
        // An empty stored argument renders as an empty value; the line is still shown.
        EXPECT_EQ(Render(*line).find(u"???"), std::u16string::npos);
    }
    // The handle has left its block, so the line and its last stored reference are gone.
    EXPECT_EQ(value.GetRefCount(), 1u);
}

TEST_F(ErrorMsgTest, RecursionLimitLineAndItsHint)
{
    QoXMLAppOutputMsgLineHandle main(new QoXMLValidatorErrorMsgOther_RecursionLimitReached(context, record));
    QoXMLAppOutputMsgLineHandle hint(
        new QoXMLValidatorErrorMsgOther_Hint_RecursionLimitReached(context, record));
    main->GetChildLines().push_back(hint);
    // Render covers a single line; the hint attached as a child does not appear in its parent's
    // text.
    EXPECT_EQ(Render(*main), u"Validator recursion limit reached.");
    EXPECT_EQ(Render(*hint), u"Maybe some end tags are missing.");
    EXPECT_EQ(main->GetSeverity(), 3);
    EXPECT_EQ(main->GetLevel(), 3);
    EXPECT_EQ(hint->GetSeverity(), 0);
    EXPECT_EQ(hint->GetLevel(), 4);
    QoXMLSpecBaseURLs urls;
    // A base address is supplied so that the empty links below come from the classes having no
    // specification reference, not from a missing base.
    urls.urls[QoXMLSpecBaseURLs::XML10] = u"X/";
    for (QoXMLAppOutputMsgLine* line : {main.GetPointer(), hint.GetPointer()})
    {
        const auto [section, link] = line->GetSpecReference(urls);
        EXPECT_TRUE(section.IsEmpty());
        EXPECT_TRUE(link.IsEmpty());
        QoXMLAppOutputMsgTextParts parts;
        line->CollectArguments(line->GetLevel(), locations.list, parts);
        EXPECT_TRUE(parts.empty());
        EXPECT_FALSE(line->GetSubjectPart(locations.list).IsNull());
    }
    QoXMLAppOutputMsgLineVector lines{main};
    // The hint is a child of the line passed in, and the joined text still holds the main sentence
    // alone.
    EXPECT_EQ(Text(RenderMessageLinesAsText(lines, locations.list)), u"Validator recursion limit reached.");
}

TEST_F(ErrorMsgTest, NamespaceDuplicatesWithTheirHint)
{
    auto* line = new QoXMLValidatorErrorMsgXMLNC_UniquenessOfAttributes(context, record);
    QoXMLAppOutputMsgLineHandle handle(line);
    line->SetArguments(QoSymbol(u"a:x"), QoSymbol(u"b:x"), QoSymbol(u"e"), QoSymbol(u"urn:n"));
    // The raw pointer is turned into a handle by the child list, which then owns the hint.
    line->GetChildLines().push_back(
        new QoXMLValidatorErrorMsgHint_XMLNC_UniquenessOfAttributes(context, record));
    EXPECT_EQ(Render(*line),
              u"Attributes 'a:x' and 'b:x' on element 'e' are duplicates in namespace 'urn:n'.");
    QoXMLAppOutputMsgLine& hint = *line->GetChildLines().front();
    EXPECT_EQ(Render(hint),
              u"The namespace of one attribute could be pointed to another URI or the attribute could "
              u"be prefixed differently.");
    EXPECT_EQ(hint.GetSeverity(), 0);
    // Unlike the recursion hint in the test above, this hint shows no subject even though the
    // record has a node.
    EXPECT_TRUE(hint.GetSubjectPart(locations.list).IsNull());
    QoXMLSpecBaseURLs urls;
    urls.urls[QoXMLSpecBaseURLs::Namespaces] = u"N/";
    // The link is the base address stored under Namespaces followed by the section's anchor: "N/"
    // and "#uniqAttrs".
    EXPECT_EQ(Text(line->GetSpecReference(urls).second), u"N/#uniqAttrs");
    EXPECT_EQ(Text(line->GetSpecReference(urls).first), u"Uniqueness of Attributes");
}
} // namespace QoErrorMsgTest
