/*
 * Builds a small DTD tree in memory and checks how an element-declaration node reads its stored
 * type code. The reading depends on the node's place: whether it has children, and whether its
 * parent is the DOCTYPE, another declaration or nothing. Texts and names follow that reading,
 * while the code's text form is checked through the stored values. The fixture's tree is the
 * shared state, and several tests add a further childless declaration beside it. The last test
 * normalises the whole DOCTYPE.
 */
#include "Libs/xmldata/src/QoXMLDataDefElement.h"

#include <gtest/gtest.h>

#include "Libs/xmldata/src/QoXMLDataDefDoctype.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldatadefelementtest
{
using namespace xmldatatest;

namespace
{
// A DOCTYPE holding one element declaration `decl` that holds a group `group` with one particle.
class DefElementTest : public ::testing::Test
{
protected:
    // Built from the top down, since each Add needs its parent. The casts rely on Add returning a
    // node of the requested kind.
    void SetUp() override
    {
        doctype = static_cast<QoXMLDataDefDoctype*>(Add(&doc, QoXMLDataKind::Doctype, u"root"));
        decl = static_cast<QoXMLDataDefElement*>(Add(doctype, QoXMLDataKind::DefElement, u"root"));
        group = static_cast<QoXMLDataDefElement*>(Add(decl, QoXMLDataKind::DefElement, u"group"));
        particle = static_cast<QoXMLDataDefElement*>(Add(group, QoXMLDataKind::DefElement, u"item"));
    }

    // Held by value as the root of the tree; the pointers below refer to nodes inside it and are
    // not deleted by the fixture.
    QoXMLDataXMLDocStruct doc;
    QoXMLDataDefDoctype* doctype;
    QoXMLDataDefElement* decl;
    QoXMLDataDefElement* group;
    QoXMLDataDefElement* particle;
};

TEST_F(DefElementTest, EffectiveTypeCodeTable)
{
    struct Row
    {
        const char* where;
        // Passed to SetTypeCode and expected back unchanged from GetEffectiveTypeCode(false); only
        // the true form takes the node's position into account.
        int32_t stored;
        int32_t effective;
    };
    const Row rows[] = {
        // A group with children: 1, 2, 3 stay, anything else is a sequence.
        {"group", 1, 1},
        {"group", 2, 2},
        {"group", 3, 3},
        {"group", 0, 2},
        {"group", 5, 2},
        {"group", 9, 2},
        // A childless node under an element declaration is a name particle.
        {"particle", 0, 7},
        {"particle", 4, 7},
        {"particle", 7, 7},
        // A childless declaration at the top: 0, 4, 5, 6 stay, the rest read as 0.
        {"top", 0, 0},
        {"top", 4, 4},
        {"top", 5, 5},
        {"top", 6, 6},
        {"top", 7, 0},
        {"top", 2, 0},
        {"top", -1, 0},
        {"top", 8, 0},
    };
    // Sits directly under the DOCTYPE and stays childless, unlike `decl`, so it reaches the
    // top-level rows of the table.
    QoXMLDataDefElement* top =
        static_cast<QoXMLDataDefElement*>(Add(doctype, QoXMLDataKind::DefElement, u"top"));
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.where) + " " + std::to_string(row.stored));
        QoXMLDataDefElement* node = std::string(row.where) == "group"      ? group
                                    : std::string(row.where) == "particle" ? particle
                                                                           : top;
        node->SetTypeCode(row.stored);
        EXPECT_EQ(node->GetEffectiveTypeCode(true), row.effective);
        EXPECT_EQ(node->GetEffectiveTypeCode(false), row.stored);
    }
    // Without a parent the stored code counts.
    QoXMLDataDefElement loose;
    loose.SetTypeCode(7);
    // The same 7 reads as 0 on the childless `top`, because that node has the DOCTYPE as parent.
    EXPECT_EQ(loose.GetEffectiveTypeCode(true), 7);
}

TEST_F(DefElementTest, TextDescribesTheEffectiveCode)
{
    struct Row
    {
        int32_t code;
        int32_t occurrence;
        const char* text;
    };
    // A stored 1 on a childless top-level node reads as 0, hence plain "#PCDATA". Occurrence adds
    // no prefix to these texts.
    const Row topRows[] = {{0, 0, "#PCDATA"}, {1, 3, "#PCDATA"}, {4, 0, "EMPTY"}, {5, 2, "ANY"}};
    QoXMLDataDefElement* top =
        static_cast<QoXMLDataDefElement*>(Add(doctype, QoXMLDataKind::DefElement, u"top"));
    for (const Row& row : topRows)
    {
        top->SetTypeCode(row.code);
        top->SetOccurrence(row.occurrence);
        EXPECT_EQ(Utf8(top->GetText()), row.text) << row.code;
        // The qualified call names the QoXMLDataVarText version directly, so both routes must give
        // the same text.
        EXPECT_EQ(Utf8(top->GetText()), Utf8(top->QoXMLDataVarText::GetText()));
    }
    // Occurrences 1, 2 and 3 put a prefix before a sequence or choice, and 0 puts none. Code 1
    // takes no prefix even with occurrence 3.
    const Row groupRows[] = {{1, 3, "#PCDATA and any of"},
                             {2, 0, "sequence of"},
                             {2, 2, "1 or more sequence of"},
                             {3, 1, "0 or 1 choice of"},
                             {3, 3, "0 or more choice of"}};
    for (const Row& row : groupRows)
    {
        group->SetTypeCode(row.code);
        group->SetOccurrence(row.occurrence);
        EXPECT_EQ(Utf8(group->GetText()), row.text) << row.code << " " << row.occurrence;
    }
    // A particle's text is only the occurrence prefix, trailing space included. The stored 0
    // behaves like 7 here, because the node is childless under a declaration.
    const Row particleRows[] = {{7, 0, ""}, {7, 1, "0 or 1 "}, {0, 2, "1 or more "}, {7, 3, "0 or more "}};
    for (const Row& row : particleRows)
    {
        particle->SetTypeCode(row.code);
        particle->SetOccurrence(row.occurrence);
        EXPECT_EQ(Utf8(particle->GetText()), row.text) << row.occurrence;
    }
    // Content kept as text keeps its text.
    top->SetTypeCode(6);
    // Occurrence is still 2 from the last top row, yet the text comes back without a "1 or more"
    // prefix.
    top->SetText(u"(a|b)*");
    EXPECT_EQ(Utf8(top->GetText()), "(a|b)*");
    EXPECT_TRUE(top->HasText());
    EXPECT_FALSE(top->HasNoText());
}

TEST_F(DefElementTest, NamesAndEditability)
{
    // The node was added with the name "group", but with this code GetName gives an empty string.
    group->SetTypeCode(3);
    // A group particle has no name of its own; a name particle shows the referenced element.
    EXPECT_EQ(Utf8(group->GetName()), "");
    EXPECT_FALSE(group->IsNameEditable());
    EXPECT_EQ(Utf8(particle->GetName()), "item");
    EXPECT_TRUE(particle->IsNameEditable());
    EXPECT_EQ(Utf8(decl->GetName()), "root");
    EXPECT_TRUE(decl->IsNameEditable());
    EXPECT_TRUE(decl->CanContainKind(QoXMLDataKind::DefElement));
    EXPECT_FALSE(decl->CanContainKind(QoXMLDataKind::DefAttlist));
}

TEST_F(DefElementTest, TypeCodeText)
{
    QoXMLDataDefElement* top =
        static_cast<QoXMLDataDefElement*>(Add(doctype, QoXMLDataKind::DefElement, u"top"));
    // A top-level choice with "*" reads as a group only where it has children.
    group->SetTypeCode(3);
    group->SetOccurrence(3);
    QoString text;
    group->GetTypeCodeText(text);
    // First digit is the type code, second the occurrence.
    EXPECT_EQ(Utf8(text), "33");
    struct Row
    {
        const char16_t* input;
        int32_t type;
        int32_t occurrence;
    };
    // Rows run in order on one node, so values carry over: "4" leaves occurrence at 2, and the
    // empty text leaves 6 and 2 from the row before. In the last row the unusable first character
    // keeps the type at 6, and the "3" after it does not become the occurrence. Its literal is
    // split because "\x013" would be read as a single hex escape.
    const Row rows[] = {{u"4", 4, 2},
                        {u"52", 5, 2},
                        {u"6\x01", 6, 2},
                        {u"", 6, 2},
                        {u"\x01"
                         "3",
                         6, 2}};
    top->SetTypeCode(0);
    top->SetOccurrence(2);
    for (const Row& row : rows)
    {
        top->SetTypeCodeFromText(row.input);
        EXPECT_EQ(top->GetTypeCode(), row.type);
        EXPECT_EQ(top->GetOccurrence(), row.occurrence);
    }
    top->SetTypeCode(4);
    top->GetTypeCodeText(text);
    // SetTypeCode leaves the occurrence alone, so the 2 set before the loop is still written.
    EXPECT_EQ(Utf8(text), "42");
}

TEST_F(DefElementTest, DoctypeNormalisesExternalIDsFirstAndKeepsTexts)
{
    // Added after the declaration on purpose: Normalize must move it to the front, and join the
    // neighbouring texts "a" and "b" into one.
    Add(doctype, QoXMLDataKind::ExternalID, u"SYSTEM", u"\"x.dtd\"");
    AddText(doctype, u"a");
    AddText(doctype, u"b");
    doctype->Normalize(nullptr, nullptr);
    EXPECT_EQ(DescribeChildren(doctype), "#11:SYSTEM,#12:root(#12:(#12:item)),\"ab\"");
}
} // namespace

} // namespace qoxmldatadefelementtest
