#include "io/resolver/QoIOLogMessageCacheEventHandler.h"

#include <gtest/gtest.h>

#include "Libs/xmldata/src/QoIOError.h"
#include "io/resolver/QoIOMessageLines.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoiologmessagecacheeventhandlertest
{
namespace
{
const QoResourceIdentifier Location(u"/data/a.xml");

TEST(QoIOLogMessageCacheEventHandlerTest, CollectsEveryReportedLineWhateverTheSwitchSays)
{
    QoIOLogMessageCacheEventHandler handler;
    QoXMLAppOutputMsgLineHandle first(new QoIOMessageLine_DecodeBinaryFile(Location));
    QoXMLAppOutputMsgLineHandle second(
        new QoIOMessageLineMain_DecodeInvalidCharSequence(Location, 0, u"UTF-8"));
    QoXMLAppOutputMsgLineHandle third(
        new QoIOMessageLine_DecodeBinaryFile(QoResourceIdentifier(u"/other.xml")));

    handler.ReportMessage(Location, first.GetPointer());
    handler.SetReportingEnabled(false);
    // Lines of invalid characters met during a trial reach the cache through OnWarning, which goes on.
    int32_t answer = 0;
    EXPECT_EQ(handler.OnWarning(answer, Location, second.GetPointer()), 1);
    handler.ReportMessage(QoResourceIdentifier(u"/other.xml"), third.GetPointer());

    ASSERT_EQ(handler.GetCachedLines().size(), 3u);
    EXPECT_TRUE(handler.GetCachedLines()[0].IsSame(first));
    EXPECT_TRUE(handler.GetCachedLines()[1].IsSame(second));
    EXPECT_TRUE(handler.GetCachedLines()[2].IsSame(third));

    // Nothing is kept per location, and the per-location operations leave the cache alone.
    EXPECT_EQ(handler.GetMessages(Location), nullptr);
    EXPECT_EQ(handler.EraseMessages(Location), 0u);
    handler.ClearMessages();
    EXPECT_EQ(handler.GetCachedLines().size(), 3u);
    EXPECT_EQ(first.GetRefCount(), 2u);
}

TEST(QoIOLogMessageCacheEventHandlerTest, AnswersLikeTheDefaultHandlerOtherwise)
{
    QoIOLogMessageCacheEventHandler handler;
    const QoIOError error(QoIOError::KindOpenInput, Location, 3, nullptr);
    int32_t answer = 1;
    EXPECT_EQ(handler.OnError(answer, error), 0);
    QoString name;
    EXPECT_TRUE(handler.GetDefaultEncoding(Location, name));
    EXPECT_EQ(name, u"UTF-8");
    EXPECT_EQ(handler.QueryResourceKind(QoResourceIdentifier(u"/a.dtd")), 0);
}

TEST(QoIOLogMessageCacheEventHandlerTest, ReleasesItsLinesWhenItGoes)
{
    QoXMLAppOutputMsgLineHandle line(new QoIOMessageLine_DecodeBinaryFile(Location));
    {
        QoIOLogMessageCacheEventHandler handler;
        handler.ReportMessage(Location, line.GetPointer());
        EXPECT_EQ(line.GetRefCount(), 2u);
    }
    EXPECT_EQ(line.GetRefCount(), 1u);
}
} // namespace

} // namespace qoiologmessagecacheeventhandlertest
