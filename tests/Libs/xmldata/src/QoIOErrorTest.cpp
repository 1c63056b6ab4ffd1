/*
 * Checks an I/O error value that carries a kind, a code, a resource and at most one message line,
 * from which its text is rendered. The tests follow ownership through the line's reference count
 * and through a flag that is set when the line is destroyed. Copies, assignments and thrown errors
 * each hold one more reference to the same line, and replacing or resetting the line gives the old
 * one up.
 */
#include "Libs/xmldata/src/QoIOError.h"

#include <gtest/gtest.h>

#include "platform/win32/ResourceModule.h"
#include "tests/Libs/xmldata/src/TestMessageLine.h"
#include "tests/xmlstack/TestResources.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoioerrortest
{
namespace
{
class QoIOErrorTest : public ::testing::Test
{
protected:
    // The message texts come from this resource table, so it has to be registered before a line is
    // rendered. One registration serves the whole suite.
    static void SetUpTestSuite() { module = QoRegisterResourceModule(QoXMLTestResourceTable); }
    static void TearDownTestSuite() { QoUnregisterResourceModule(module); }

    static inline HINSTANCE module = nullptr;
    const QoResourceIdentifier location{u"/data/a.xml"};
};

TEST_F(QoIOErrorTest, TheTextIsTheRenderedLine)
{
    QoIOError error(QoIOError::KindOpenInput, location, 3, nullptr);
    EXPECT_TRUE(error.GetMessageText().IsEmpty());
    EXPECT_TRUE(error.GetMessageLines().empty());
    EXPECT_EQ(error.GetKind(), 1);
    EXPECT_EQ(error.GetCode(), 3);
    EXPECT_EQ(error.GetResource(), location);

    error.SetMessageLine(new TestMessageLine(IDS_TEST_MSG_MAIN, u"one"));
    EXPECT_EQ(error.GetMessageText(), u"Main 'one'.");
    ASSERT_EQ(error.GetMessageLines().size(), 1u);

    // A new line replaces the old one.
    bool firstGone = false;
    // The flag is bound to the line 'two', so it reports the release made by
    // SetMessageLine(nullptr) below.
    error.SetMessageLine(new TestMessageLine(IDS_TEST_MSG_REASON, u"two", &firstGone));
    EXPECT_EQ(error.GetMessageText(), u"Reason 'two'.");
    EXPECT_EQ(error.GetMessageLines().size(), 1u);

    error.SetMessageLine(nullptr);
    EXPECT_TRUE(firstGone);
    EXPECT_TRUE(error.GetMessageText().IsEmpty());
    EXPECT_TRUE(error.GetMessageLines().empty());

    const QoIOError made(QoIOError::KindDecode, location, 0, new TestMessageLine(IDS_TEST_MSG_MAIN, u"x"));
    EXPECT_EQ(made.GetMessageText(), u"Main 'x'.");
}

TEST_F(QoIOErrorTest, SettingTheLineItAlreadyHoldsKeepsIt)
{
    bool gone = false;
    QoIOError error(QoIOError::KindRead, location, 1, new TestMessageLine(IDS_TEST_MSG_MAIN, u"kept", &gone));
    // The error holds the only reference to this line. If the setter released the old line before
    // taking the new one, it would destroy the very object it was given. The count must end at 1,
    // neither lost nor doubled.
    error.SetMessageLine(error.GetMessageLines()[0].GetPointer());
    EXPECT_FALSE(gone);
    EXPECT_EQ(error.GetMessageText(), u"Main 'kept'.");
    ASSERT_EQ(error.GetMessageLines().size(), 1u);
    EXPECT_EQ(error.GetMessageLines()[0].GetRefCount(), 1u);
}

TEST_F(QoIOErrorTest, CopiesShareTheLinesAndTheResource)
{
    bool gone = false;
    QoXMLAppOutputMsgLineHandle line(new TestMessageLine(IDS_TEST_MSG_MAIN, u"x", &gone));
    {
        const QoIOError error(QoIOError::KindWrite, location, 4, line.GetPointer());
        EXPECT_EQ(line.GetRefCount(), 2u);
        {
            QoIOError copy(error);
            EXPECT_EQ(line.GetRefCount(), 3u);
            EXPECT_EQ(copy.GetKind(), QoIOError::KindWrite);
            EXPECT_EQ(copy.GetCode(), 4);
            EXPECT_EQ(copy.GetMessageText(), error.GetMessageText());
            EXPECT_TRUE(copy.GetResource().IsSame(error.GetResource()));
            QoIOError assigned(QoIOError::KindNone, QoResourceIdentifier(), 0, nullptr);
            assigned = copy;
            // The four references are the local handle, error, copy and assigned. The last two go
            // at the end of the inner block, which brings the count back to 2.
            EXPECT_EQ(line.GetRefCount(), 4u);
            EXPECT_EQ(assigned.GetMessageText(), u"Main 'x'.");
        }
        EXPECT_EQ(line.GetRefCount(), 2u);
        // Caught by value.
        try
        {
            // Throwing copies error into the exception object, which adds the third reference. The
            // handler binds to that object by reference and adds none.
            throw error;
        }
        catch (const QoIOError& caught)
        {
            EXPECT_EQ(caught.GetCode(), 4);
            EXPECT_EQ(line.GetRefCount(), 3u);
        }
    }
    EXPECT_EQ(line.GetRefCount(), 1u);
    line.Release();
    EXPECT_TRUE(gone);
}

TEST_F(QoIOErrorTest, ResetReplacesEverything)
{
    QoIOError error(QoIOError::KindOpenInput, location, 3, new TestMessageLine(IDS_TEST_MSG_MAIN, u"a"));
    const QoResourceIdentifier other(u"ftp://host/b.xml");
    error.Reset(QoIOError::KindOpenOutput, other, 8, nullptr);
    EXPECT_EQ(error.GetKind(), QoIOError::KindOpenOutput);
    EXPECT_EQ(error.GetCode(), 8);
    EXPECT_EQ(error.GetResource(), other);
    EXPECT_TRUE(error.GetMessageText().IsEmpty());
    EXPECT_TRUE(error.GetMessageLines().empty());
    error.SetKind(QoIOError::KindEncode);
    error.SetCode(0);
    EXPECT_EQ(error.GetKind(), 6);
    EXPECT_FALSE(error.HasCode());
}

TEST_F(QoIOErrorTest, CodeGroups)
{
    // The range goes past the listed codes at both ends, so unlisted values must fall in neither
    // group. No code is in both, and HasCode is false for 0 alone: -1 still counts as a code.
    for (int32_t code = -1; code <= 25; ++code)
    {
        QoIOError error(QoIOError::KindOpenInput, location, 0, nullptr);
        error.SetCode(code);
        const bool notFound = code == 3 || code == 9 || code == 15 || code == 20;
        const bool refused = code == 4 || code == 7 || code == 8 || code == 10 || code == 18;
        EXPECT_EQ(error.IsNotFound(), notFound) << code;
        EXPECT_EQ(error.IsAccessRefused(), refused) << code;
        EXPECT_EQ(error.HasCode(), code != 0) << code;
    }
}
} // namespace

} // namespace qoioerrortest
