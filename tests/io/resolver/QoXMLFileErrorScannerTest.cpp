/*
 * Checks how a file error record takes over a scanner error and how it becomes empty again. Both
 * tests pass errors through SetFromScannerError and read the result back through the getters, with
 * Mismatch supplying the one filled error they share.
 */
#include "io/resolver/QoXMLFileError.h"

#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScannerError.h"
#include "Libs/xmldata/src/QoIOError.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlfileerrorscannertest
{
namespace
{
std::u16string Str(const QoString& text)
{
    return std::u16string(text.View());
}

// Of the two names at the end, the first, 'b', is the one that the expected message quotes.
QoXMLScannerError Mismatch()
{
    return QoXMLScannerError(u"unit", 1, 40, 4, QoXMLScannerError::KindTagMismatch, u"b", u"a");
}

TEST(QoXMLFileErrorScannerTest, AScannerErrorGivesKindThreeWithItsTextAndLines)
{
    QoXMLFileError record;
    record.SetFromScannerError(Mismatch());
    EXPECT_EQ(record.GetKind(), QoXMLFileError::KindScanner);
    EXPECT_EQ(record.GetLevel(), 3);
    EXPECT_EQ(Str(record.GetMessage()), u"End tag must not have name 'b'");
    // An assertion that ends the test, since the next line indexes the first element.
    ASSERT_EQ(record.GetDetails().size(), 1u);
    EXPECT_EQ(record.GetDetails()[0]->GetChildLines().size(), 2u);

    // A copy shares the lines.
    const QoXMLFileError copy(record);
    ASSERT_EQ(copy.GetDetails().size(), 1u);
    EXPECT_TRUE(copy.GetDetails()[0].IsSame(record.GetDetails()[0]));
}

TEST(QoXMLFileErrorScannerTest, AnUnsetScannerErrorEmptiesTheRecord)
{
    QoXMLFileError record;
    record.SetFromIOError(
        QoIOError(QoIOError::KindOpenInput, QoResourceIdentifier(u"/data/a.xml"), 20, nullptr));
    ASSERT_EQ(record.GetKind(), QoXMLFileError::KindNotFound);
    record.SetFromScannerError(QoXMLScannerError());
    EXPECT_EQ(record.GetKind(), QoXMLFileError::KindNone);
    EXPECT_EQ(record.GetLevel(), 0);
    EXPECT_TRUE(record.GetMessage().IsEmpty());
    EXPECT_TRUE(record.GetDetails().empty());

    // The I/O error above carried no line, so its details were empty before the reset. This round
    // starts from a record that holds one and shows that lines are dropped too.
    record.SetFromScannerError(Mismatch());
    record.SetFromScannerError(QoXMLScannerError());
    EXPECT_EQ(record.GetKind(), QoXMLFileError::KindNone);
    EXPECT_TRUE(record.GetDetails().empty());
}
} // namespace

} // namespace qoxmlfileerrorscannertest
