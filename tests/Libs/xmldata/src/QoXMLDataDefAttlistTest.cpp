#include "Libs/xmldata/src/QoXMLDataDefAttlist.h"

#include <gtest/gtest.h>

#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldatadefattlisttest
{
using namespace xmldatatest;

namespace
{
TEST(QoXMLDataDefAttlist, TypeCodeTable)
{
    struct Row
    {
        int32_t code;
        const char* name;
        const char* text;
        bool nameEditable;
        bool hasText;
    };
    // Name and text of the node are "attname" and "value"; codes that carry them show them.
    const Row rows[] = {
        {0, "attname", "value", true, true},         {1, "Name", "value", false, true},
        {2, "Type", "CDATA", false, false},          {3, "Type", "ID", false, false},
        {4, "Type", "IDREF", false, false},          {5, "Type", "IDREFS", false, false},
        {6, "Type", "ENTITY", false, false},         {7, "Type", "ENTITIES", false, false},
        {8, "Type", "NMTOKEN", false, false},        {9, "Type", "NMTOKENS", false, false},
        {10, "Type", "NOTATION", false, false},      {11, "Type", "Choice", false, false},
        {12, "Type", "value", false, true},          {13, "Values", "value", false, true},
        {14, "Presence", "#REQUIRED", false, false}, {15, "Presence", "#IMPLIED", false, false},
        {16, "Presence", "#FIXED", false, false},    {17, "Default", "value", false, true},
        {18, "attname", "value", true, true},
    };
    QoXMLDataDefAttlist node;
    node.SetName(u"attname");
    node.SetText(u"value");
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.code);
        node.SetTypeCode(row.code);
        EXPECT_EQ(Utf8(node.GetName()), row.name);
        EXPECT_EQ(Utf8(node.GetText()), row.text);
        EXPECT_EQ(node.IsNameEditable(), row.nameEditable);
        EXPECT_EQ(node.HasText(), row.hasText);
        EXPECT_EQ(node.HasNoText(), !row.hasText);
        EXPECT_FALSE(node.CanContainKind(QoXMLDataKind::DefAttlist));
        // The code text round-trips, codes above 9 included.
        QoString text;
        node.GetTypeCodeText(text);
        EXPECT_EQ(text.GetLength(), 1);
        QoXMLDataDefAttlist other;
        other.SetTypeCodeFromText(text);
        EXPECT_EQ(other.GetTypeCode(), row.code);
    }
    node.SetTypeCodeFromText(u"");
    EXPECT_EQ(node.GetTypeCode(), 18);
}

} // namespace

} // namespace qoxmldatadefattlisttest
