/*
 * Registers one or two small test tables as resource modules and checks which module answers a
 * lookup by string id or by file name. The lookups that take no module handle search the
 * registered modules, so registration order decides their result and every registration here is
 * paired with an unregistration. A table left registered would still answer for its ids in later
 * tests of the same process.
 */
#include "platform/win32/ResourceModule.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/win32/ResourceText.h"
#include "platform/win32/Resources.h"
#include "tests/platform/win32/TestResources.h"
#include "tests/platform/win32/TestResources2.h"

namespace
{
// Reads a string through the copying call so that it can be compared with the in-place lookups. At
// most 63 characters come back, as the 64th place is for the terminator; an id the module lacks
// gives an empty string.
std::u16string Text(HINSTANCE module, UINT id)
{
    char16_t buffer[64];
    LoadStringW(module, id, buffer, 64);
    return buffer;
}

TEST(ResourceModuleTest, ModulesAreSearchedInRegistrationOrder)
{
    // Only an id held by both tables can show which module is asked first.
    static_assert(IDS_TEST_SHARED == IDS_TEST2_SHARED, "the two test tables share this id");
    HINSTANCE first = QoRegisterResourceModule(QoPlatformTestResourceTable);
    HINSTANCE second = QoRegisterResourceModule(QoPlatformTestResourceTable2);
    ASSERT_NE(first, second);

    EXPECT_EQ(AfxFindStringResourceHandle(IDS_TEST_SHARED), first);
    EXPECT_EQ(Text(AfxFindStringResourceHandle(IDS_TEST_SHARED), IDS_TEST_SHARED), u"first module");
    EXPECT_EQ(AfxFindStringResourceHandle(IDS_TEST2_ONLY), second);
    EXPECT_EQ(Text(second, IDS_TEST2_SHARED), u"second module");

    // With the first module gone the shared id falls through to the second, while the ids and
    // files that only the first one held are no longer found.
    QoUnregisterResourceModule(first);
    EXPECT_EQ(AfxFindStringResourceHandle(IDS_TEST_SHARED), second);
    EXPECT_EQ(AfxFindStringResourceHandle(IDS_TEST_HELLO), nullptr);
    EXPECT_EQ(AfxFindResourceHandle(u"AllBytes.bin", u"YSTREAM"), nullptr);

    QoUnregisterResourceModule(second);
    EXPECT_EQ(AfxFindStringResourceHandle(IDS_TEST2_ONLY), nullptr);
}

TEST(ResourceModuleTest, StringLookupFindsEveryIdOfASortedTable)
{
    const QoResourceTable& table = QoPlatformTestResourceTable;
    HINSTANCE module = QoRegisterResourceModule(table);
    ASSERT_GE(table.stringCount, 3u);
    for (size_t i = 0; i < table.stringCount; ++i)
    {
        const QoStringResourceEntry* entry = QoFindStringResource(module, table.strings[i].id);
        ASSERT_NE(entry, nullptr) << table.strings[i].id;
        // Comparing addresses shows that the lookup returns the table's own entry and not a copy.
        EXPECT_EQ(entry, &table.strings[i]);
        EXPECT_EQ(std::char_traits<char16_t>::length(entry->text), entry->length);
        // Ids on either side of an entry that the table does not hold.
        for (UINT near : {entry->id - 1, entry->id + 1})
        {
            // A neighbour may itself be an entry: with ids 10 and 11, the id after 10 is held. The
            // plain scan finds this out without relying on the lookup under test.
            bool held = false;
            for (size_t j = 0; j < table.stringCount; ++j)
                held = held || table.strings[j].id == near;
            EXPECT_EQ(QoFindStringResource(module, near) != nullptr, held) << near;
        }
    }
    QoUnregisterResourceModule(module);
}
TEST(ResourceModuleTest, TextsAreReadInPlaceAsLoadStringCopiesThem)
{
    HINSTANCE first = QoRegisterResourceModule(QoPlatformTestResourceTable);
    HINSTANCE second = QoRegisterResourceModule(QoPlatformTestResourceTable2);
    for (const QoResourceTable* table : {&QoPlatformTestResourceTable, &QoPlatformTestResourceTable2})
        for (size_t i = 0; i < table->stringCount; ++i)
        {
            const UINT id = table->strings[i].id;
            const std::u16string_view text = QoStringResourceText(id);
            // Both sides search by id again, so the shared id met in the second table compares the
            // first module's text on either side.
            EXPECT_EQ(std::u16string(text), Text(AfxFindStringResourceHandle(id), id)) << id;
            EXPECT_EQ(QoFindStringResourceEntry(id), QoFindStringResource(AfxFindStringResourceHandle(id), id));
        }
    // The first module in search order answers for an id that both hold.
    EXPECT_EQ(QoStringResourceText(IDS_TEST_SHARED), u"first module");
    // An id that no module holds has the empty text.
    UINT missing = 1;
    // Counts up from 1 to the first id that no registered module answers for, so the test needs no
    // fixed id known to be free.
    while (AfxFindStringResourceHandle(missing) != nullptr)
        ++missing;
    EXPECT_TRUE(QoStringResourceText(missing).empty());
    EXPECT_EQ(QoFindStringResourceEntry(missing), nullptr);
    QoUnregisterResourceModule(first);
    EXPECT_EQ(QoStringResourceText(IDS_TEST_SHARED), u"second module");
    QoUnregisterResourceModule(second);
}
} // namespace
