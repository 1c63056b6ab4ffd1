// The validator message classes: every class rendered through the line renderer with marked
// arguments, and the classes whose arguments, extra parts or subject differ from the rest.

#include "Libs/QoXMLValidator/src/QoXMLValidatorErrorMsg.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/QoXMLValidatorAnalysisContext.h"
#include "Libs/QoXMLValidator/src/QoXMLValidatorException.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLineHelper.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataLocationList.h"
#include "tests/Libs/QoXMLValidator/src/QoXMLValDTDTestSupport.h"
#include "tests/support/StringText.h"
#include "tests/support/Utf8.h"

namespace QoErrorMsgTest
{
// Searches depth first and tests a node before its children, so the result is the first match in
// document order. A null name accepts a node of the kind whatever it is called; null comes back
// when nothing matches or the node itself is null.
QoXMLData* FindNode(QoXMLData* node, int32_t kind, const char16_t* name)
{
    if (node == nullptr)
        return nullptr;
    if (node->GetKind() == kind && (name == nullptr || QoString(node->GetName()) == name))
        return node;
    // A child's subtree that holds no match gives null, and the loop goes on with the next
    // sibling; the first hit ends the search at each level of the recursion.
    for (QoXMLDataChildPos pos = node->BeginChildren(); pos != nullptr && !node->IsEnd(pos); pos = pos->next)
        if (QoXMLData* found = FindNode(pos->node, kind, name))
            return found;
    return nullptr;
}

// Owns one location list from Create to Destroy. Copying is deleted because two owners would
// destroy the same list twice.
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
    // The digit comes from adding j to the character 0, so j has to be a single digit: 3 gives p3,
    // while 10 would give p followed by a colon. The setters below need no more than 8.
    return QoSymbol(u"p" + std::u16string(1, static_cast<char16_t>(u'0' + j)));
}

// The setters by their number of parameters.
#define QO_SET_0(line)
// Makers pastes the parameter count of a table row onto QO_SET_, so a count without a macro here
// does not compile. The semicolon belongs to the macro because the expansion there stands directly
// before the return.
#define QO_SET_1(line) line->SetArguments(Param(1));
#define QO_SET_2(line) line->SetArguments(Param(1), Param(2));
#define QO_SET_3(line) line->SetArguments(Param(1), Param(2), Param(3));
#define QO_SET_4(line) line->SetArguments(Param(1), Param(2), Param(3), Param(4));
#define QO_SET_5(line) line->SetArguments(Param(1), Param(2), Param(3), Param(4), Param(5));
#define QO_SET_6(line) line->SetArguments(Param(1), Param(2), Param(3), Param(4), Param(5), Param(6));
#define QO_SET_8(line)                                                                                       \
    line->SetArguments(Param(1), Param(2), Param(3), Param(4), Param(5), Param(6), Param(7), Param(8));
#define QO_FIRST_ARG_0
// The leading comma is part of the expansion: the constructor call gets either two arguments or
// three without needing two forms of the call.
#define QO_FIRST_ARG_1 , QoSymbol(u"c")

struct Built
{
    std::string name;
    QoXMLMsgKind kind;
    bool node;
    QoXMLAppOutputMsgLineHandle line;
};

using Maker = std::function<Built(const QoXMLValidatorAnalysisContext&, const QoXMLValidatorException&)>;

// Every class of the table, constructed and given its arguments as an analyser does.
const std::vector<Maker>& Makers()
{
    // The table is included inside the initialiser, where each row expands to one lambda. A row
    // with group Schema and kind rcase_MapAndSum_1 creates that class and carries the name
    // Schema_rcase_MapAndSum_1, the form used as key in shownParameters. No line is created until
    // a maker is called.
    static const std::vector<Maker> makers = {
#define QO_VALIDATOR_MSG(Group, Kind, Node, Stored, First, Params, Ops, Map, Setter, ExtraKind, ShowSubject) \
    [](const QoXMLValidatorAnalysisContext& context, const QoXMLValidatorException& record)                  \
    {                                                                                                        \
        auto* line = new QoXMLValidatorErrorMsg##Group##_##Kind(context, record QO_FIRST_ARG_##First);       \
        QoXMLAppOutputMsgLineHandle handle(line);                                                            \
        QO_SET_##Params(line) return Built{#Group "_" #Kind, QoXMLMsgKind::Group##_##Kind, Node != 0,        \
                                           handle};                                                          \
    },
#include "Libs/QoXMLValidator/src/QoXMLValidatorErrorMsgTable.inc"
#undef QO_VALIDATOR_MSG
    };
    return makers;
}

// Gives each test a small parsed document and a record whose node is the element a, so that a line
// with a subject has a node to link and a location to show.
class ErrorMsgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        document = QoDTDParseDocument(u"<r><a n='v'>text</a></r>");
        element = FindNode(document.get(), QoXMLDataKind::Element, u"a");
        attribute = FindNode(document.get(), QoXMLDataKind::Attribute, u"n");
        // A failed search stops here, before a null element can become the record's node.
        ASSERT_NE(element, nullptr);
        ASSERT_NE(attribute, nullptr);
        record.node = element;
    }

    std::u16string Render(QoXMLAppOutputMsgLine& line)
    {
        QoString out;
        line.RenderAsText(out, locations.list);
        return Text(out);
    }

    // How the renderer shows a text argument.
    std::u16string Shown(const QoSymbol& value)
    {
        // The value goes through the argument conversion with the test's context and record, so
        // the expected text takes its quoting from the part itself and not from a rule repeated in
        // the test.
        QoXMLValidatorCommonMessageInfo info;
        info.Init(context, record, false);
        QoXMLAppOutputMsgTextPart part;
        info.MakeArgumentPart(part, locations.list, value);
        const std::u16string text(part.text.View());
        return part.IsQuoted() ? u"'" + text + u"'" : text;
    }

    NodeHolder document;
    // Both pointers lead into the tree held by document and are valid only as long as it is.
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
        // Only a percent sign followed by 1 to 9 is a placeholder; a lone or final percent sign is
        // copied as it stands.
        if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9')
        {
            const size_t index = static_cast<size_t>(text[i + 1] - u'1');
            // With the order 2, 1 the placeholder %1 reads order[0] and shows parameter 2. A
            // placeholder beyond the order becomes question marks, which the test rejects
            // separately.
            out += index < order.size() ? shown(order[index]) : u"???";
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

TEST_F(ErrorMsgTest, EveryClassShowsEachArgumentWhereItsPlaceholderStands)
{
    // The count is tied to the table: adding or removing a row means changing this number too.
    ASSERT_EQ(Makers().size(), 475u);
    size_t withArguments = 0;
    for (const Maker& make : Makers())
    {
        Built built = make(context, record);
        SCOPED_TRACE(built.name);
        QoXMLAppOutputMsgLine& line = *built.line;
        QoString text;
        ASSERT_TRUE(text.LoadString(line.GetMessageId(line.GetLevel())));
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
        // Needed besides the comparison, since question marks on both sides would compare equal.
        EXPECT_EQ(rendered.find(u"???"), std::u16string::npos);
        withArguments += rendered.find(u"p1") != std::u16string::npos;

        // A line with a subject links the record's node and shows where it is.
        QoXMLAppOutputMsgLocationParts path;
        line.AppendLocationParts(locations.list, path);
        const bool linked = !line.GetSubjectPart(locations.list).IsNull();
        // This one class is expected to have neither a subject link nor a location, even if its
        // table row asks for a node.
        const bool conflict =
            built.kind ==
            QoXMLMsgKind::Schema_cvc_identity_constraint_4_3_key_sequence_not_found_conflict_cause;
        EXPECT_EQ(linked, built.node && !conflict);
        EXPECT_EQ(!path.empty(), built.node && !conflict);
        // Starts with text so that the check proves GetSourceText empties the string and does not
        // merely leave it alone.
        QoString source(u"x");
        line.GetSourceText(source);
        EXPECT_TRUE(source.IsEmpty());
    }
    // Texts without placeholders would match trivially, so a minimum number of lines must really
    // show their first argument.
    EXPECT_GT(withArguments, 400u);
}

TEST_F(ErrorMsgTest, AttributeValueMainLine)
{
    auto* made = new QoXMLValidatorErrorMsgMAIN_attribute_badvalue(context, record);
    QoXMLAppOutputMsgLineHandle handle(made);
    auto& line = *made;
    line.SetArguments(QoSymbol(u"12x"), QoSymbol(u"width"));
    EXPECT_EQ(Render(line), u"Value '12x' is not allowed for attribute 'width'.");
    EXPECT_EQ(line.GetSeverity(), 3);
    EXPECT_EQ(line.GetLevel(), 3);
    // Starts with one part, so an empty result shows that CollectListParts cleared the list.
    QoXMLAppOutputMsgTextParts parts(1);
    line.CollectListParts(locations.list, parts);
    EXPECT_TRUE(parts.empty());
}
} // namespace QoErrorMsgTest
