/*
 * Checks how a file error record is filled from an I/O error: a table fixes the kind and level for
 * pairs of operation and code, and a second test follows one message line through record, copy and
 * replacement. The line's reference count shows there who still holds it.
 */
#include "io/resolver/QoXMLFileError.h"

#include <gtest/gtest.h>

#include "Libs/xmldata/src/QoIOError.h"
#include "io/resolver/QoIOMessageLines.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlfileerrortest
{
namespace
{
const QoResourceIdentifier Location(u"/data/a.xml");

TEST(QoXMLFileErrorTest, KindAndLevelFollowTheOperationAndTheCode)
{
    struct Case
    {
        int32_t operation;
        int32_t code;
        int kind;
        int level;
    };
    // The operation is decisive for encoding and decoding, the code for the other rows. Code 3
    // gives kind 5 at level 1 when opening input, but kind 2 at level 2 when encoding; code 20
    // likewise gives 5 or, when decoding, 1.
    const Case cases[] = {
        {QoIOError::KindOpenInput, 20, 5, 1},
        {QoIOError::KindOpenInput, 3, 5, 1},
        {QoIOError::KindOpenOutput, 9, 5, 1},
        {QoIOError::KindRead, 15, 5, 1},
        {QoIOError::KindOpenInput, 4, 6, 1},
        {QoIOError::KindOpenOutput, 7, 6, 1},
        {QoIOError::KindOpenInput, 8, 6, 1},
        {QoIOError::KindOpenInput, 10, 6, 1},
        {QoIOError::KindRead, 18, 6, 1},
        {QoIOError::KindOpenInput, 2, 4, 1},
        {QoIOError::KindOpenInput, 1, 7, 1},
        {QoIOError::KindWrite, 0, 7, 1},
        {QoIOError::KindOpenInput, 12, 7, 1},
        {QoIOError::KindNone, 5, 7, 1},
        // Encoding and decoding failures whatever their code.
        {QoIOError::KindEncode, 0, 2, 2},
        {QoIOError::KindEncode, 3, 2, 2},
        {QoIOError::KindEncode, 4, 2, 2},
        {QoIOError::KindDecode, 0, 1, 2},
        {QoIOError::KindDecode, 20, 1, 2},
        {QoIOError::KindDecode, 2, 1, 2},
    };
    for (const Case& c : cases)
    {
        QoXMLFileError record;
        record.SetFromIOError(QoIOError(c.operation, Location, c.code, nullptr));
        // The operation and code are printed on failure, because the loop would not otherwise tell
        // which row failed.
        EXPECT_EQ(record.GetKind(), c.kind) << c.operation << "/" << c.code;
        EXPECT_EQ(record.GetLevel(), c.level) << c.operation << "/" << c.code;
    }
}

TEST(QoXMLFileErrorTest, TheMessageAndTheLinesComeFromTheError)
{
    QoXMLFileError record;
    EXPECT_EQ(record.GetKind(), 0);
    EXPECT_EQ(record.GetLevel(), 0);
    EXPECT_TRUE(record.GetMessage().IsEmpty());
    EXPECT_TRUE(record.GetDetails().empty());

    QoXMLAppOutputMsgLineHandle line(new QoIOMessageLine_LocalFileNotFound(Location));
    {
        // The error lives only in this block, so the checks after it prove that the record keeps
        // the line without the error.
        const QoIOError error(QoIOError::KindOpenInput, Location, 3, line.GetPointer());
        record.SetFromIOError(error);
    }
    EXPECT_EQ(record.GetMessage(), u"Local file '/data/a.xml' was not found.");
    ASSERT_EQ(record.GetDetails().size(), 1u);
    EXPECT_TRUE(record.GetDetails()[0].IsSame(line));
    // One reference is the local handle's, the other the record's.
    EXPECT_EQ(line.GetRefCount(), 2u);

    const QoXMLFileError copy(record);
    EXPECT_EQ(copy.GetKind(), 5);
    EXPECT_EQ(copy.GetLevel(), 1);
    EXPECT_EQ(copy.GetMessage(), record.GetMessage());
    // Copying the record adds a reference to the same line instead of duplicating it.
    EXPECT_EQ(line.GetRefCount(), 3u);

    // A later failure replaces everything, also with an error that has no line.
    record.SetFromIOError(QoIOError(QoIOError::KindDecode, Location, 0, nullptr));
    EXPECT_EQ(record.GetKind(), 1);
    EXPECT_EQ(record.GetLevel(), 2);
    EXPECT_TRUE(record.GetMessage().IsEmpty());
    EXPECT_TRUE(record.GetDetails().empty());
    // The record has released its reference; the local handle and the copy, which the replacement
    // leaves untouched, hold the remaining two.
    EXPECT_EQ(line.GetRefCount(), 2u);
}
} // namespace

} // namespace qoxmlfileerrortest
