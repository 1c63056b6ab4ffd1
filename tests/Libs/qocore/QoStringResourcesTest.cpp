/*
 * Tests loading strings from a resource table that is registered as a module once for the whole
 * suite and unregistered after its last test. The tests load texts of known length and compare
 * content, length and capacity, then check what replacing, appending and formatting do when the id
 * does not exist.
 */
#include "Libs/qocore/QoString.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/ResourceModule.h"
#include "tests/Libs/qocore/TestResources.h"

namespace
{
constexpr unsigned MissingId = 60999;

// The text of IDS_TEST_LENGTH_n: a to z over and over, then a final Z, so a cut text shows.
std::u16string Pattern(size_t n)
{
    // The length n includes the final Z: Pattern(3) gives "abZ". Writing the bound as i + 1 < n
    // avoids n - 1, which would wrap around for an unsigned 0.
    std::u16string text;
    for (size_t i = 0; i + 1 < n; ++i)
        text += static_cast<char16_t>(u'a' + i % 26);
    return text + u'Z';
}

class QoStringResourcesTest : public ::testing::Test
{
protected:
    // The module has to be registered before the first load, since the ids are looked up in its
    // table.
    static void SetUpTestSuite() { module = QoRegisterResourceModule(QoCoreTestResourceTable); }
    static void TearDownTestSuite() { QoUnregisterResourceModule(module); }

    static inline HINSTANCE module = nullptr;
};

TEST_F(QoStringResourcesTest, LoadStringGrowsInStepsOf256UntilTheTextEndsTwoBeforeTheBuffer)
{
    struct Case
    {
        unsigned id;
        size_t length;
        long long capacity;
    };
    const Case cases[] = {
        {IDS_TEST_LENGTH_253, 253, 256}, {IDS_TEST_LENGTH_254, 254, 512}, {IDS_TEST_LENGTH_255, 255, 512},
        {IDS_TEST_LENGTH_300, 300, 512}, {IDS_TEST_LENGTH_509, 509, 512}, {IDS_TEST_LENGTH_510, 510, 768},
    };
    // A text is accepted when its length plus 2 is below the capacity. For 253 that is 255 < 256,
    // so the first step is enough; 254 gives 256, which forces 512. The same edge returns at 509
    // (511 < 512) and 510, which needs 768.
    for (const Case& c : cases)
    {
        QoString s;
        ASSERT_TRUE(s.LoadString(c.id)) << c.length;
        EXPECT_EQ(s.GetLength(), static_cast<long long>(c.length));
        EXPECT_TRUE(s.View() == Pattern(c.length)) << c.length;
        EXPECT_EQ(s.GetCapacity(), c.capacity) << c.length;
    }
}

TEST_F(QoStringResourcesTest, LoadStringReplacesTheText)
{
    QoString s(u"a previous text that is longer than the resource");
    ASSERT_TRUE(s.LoadString(IDS_TEST_HELLO));
    EXPECT_EQ(s, u"Hello");
    EXPECT_EQ(s.GetLength(), 5);

    // An inline buffer that is large enough is used as it is.
    QoStringBuffer<300> inlineText(u"old");
    ASSERT_TRUE(inlineText.LoadString(IDS_TEST_LENGTH_253));
    EXPECT_TRUE(inlineText.View() == Pattern(253));
    // The 253 characters fit the inline 300, so neither the capacity nor the flags may change; a
    // move to the heap would drop FlagNotOwned.
    EXPECT_EQ(inlineText.GetCapacity(), 300);
    EXPECT_EQ(inlineText.GetFlags(), QoString::FlagHasInlineBuffer | QoString::FlagNotOwned);
}

TEST_F(QoStringResourcesTest, LoadStringOfAMissingIdLeavesTheString)
{
    QoString s(u"kept");
    EXPECT_FALSE(s.LoadString(MissingId));
    EXPECT_EQ(s, u"kept");

    QoString empty;
    // A failed load into an empty string must not leave an allocated block behind.
    EXPECT_FALSE(empty.LoadString(MissingId));
    EXPECT_TRUE(empty.IsNullData());
}

TEST_F(QoStringResourcesTest, LoadStringOrClearWithAMissingIdLeavesTheSharedEmptyString)
{
    QoString s(u"some text");
    EXPECT_FALSE(s.LoadStringOrClear(MissingId));
    // Unlike LoadString, this form drops the old text on failure.
    EXPECT_TRUE(s.IsNullData());
    EXPECT_EQ(s.GetLength(), 0);

    EXPECT_TRUE(s.LoadStringOrClear(IDS_TEST_HELLO));
    EXPECT_EQ(s, u"Hello");
}

TEST_F(QoStringResourcesTest, AppendResourceStringAppendsOnlyAFoundText)
{
    QoString s(u"Say: ");
    s.AppendResourceString(IDS_TEST_HELLO);
    EXPECT_EQ(s, u"Say: Hello");
    s.AppendResourceString(MissingId);
    EXPECT_EQ(s, u"Say: Hello");
    // At 300 characters the text is longer than the first loading step of 256, so appending has to
    // cope with more than one step.
    s.AppendResourceString(IDS_TEST_LENGTH_300);
    EXPECT_TRUE(s.View() == u"Say: Hello" + Pattern(300));
}

TEST_F(QoStringResourcesTest, FormatResourceFormatsTheLoadedText)
{
    QoString s(u"old");
    s.FormatResource(IDS_TEST_FORMAT, u"The list", 3);
    EXPECT_EQ(s, u"The list has 3 items");

    // A missing text formats as an empty format.
    s.FormatResource(MissingId, u"ignored", 1);
    EXPECT_TRUE(s.IsEmpty());
}
} // namespace
