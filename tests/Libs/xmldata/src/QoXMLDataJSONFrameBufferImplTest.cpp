#include "Libs/xmldata/src/QoXMLDataJSONFrameBufferImpl.h"

#include <gtest/gtest.h>

#include <string>

#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/Libs/xmldata/src/JSONTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldatajsonframebufferimpltest
{
namespace
{
using JSONTest::Narrow;

std::u16string ReadAll(QoFrameBufferImpl<char16_t>& buffer)
{
    std::u16string text;
    for (const char16_t* data = buffer.First(); data != nullptr; data = buffer.Next())
        text.append(data, buffer.windowEnd - buffer.windowStart);
    return text;
}

class JSONFrameBufferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QoXMLScannerDriver driver(false);
        ASSERT_TRUE(
            driver.ParseJSON(JSONTest::BufferOver(u"{\"a\":[1,2],\"b\":\"x\"}"), document.get(), false));
    }

    JSONTest::NodeHolder document = JSONTest::NewDocument();
};

TEST_F(JSONFrameBufferTest, ReadsTheTextAgainFromTheStartAfterTheEnd)
{
    QoRefHandle<QoXMLDataJSONFrameBufferImpl> buffer(new QoXMLDataJSONFrameBufferImpl(document.get(), 0, -1));
    const std::string expected = "{\r\t\"a\": [\r\t\t1, 2\r\t],\r\t\"b\": \"x\"\r}";
    EXPECT_EQ(Narrow(ReadAll(*buffer)), expected);
    EXPECT_EQ(Narrow(ReadAll(*buffer)), expected);
    ASSERT_NE(buffer->First(), nullptr);
    EXPECT_EQ(buffer->GetByteSize(), static_cast<int64_t>(expected.size() * 2));
    EXPECT_EQ(buffer->CharAt(1), u'\r');
    EXPECT_FALSE(buffer->Load(expected.size()));
}

TEST_F(JSONFrameBufferTest, ResetFollowsTheTreeAsItIsNow)
{
    QoRefHandle<QoXMLDataJSONFrameBufferImpl> buffer(new QoXMLDataJSONFrameBufferImpl(document.get(), 0, -1));
    ReadAll(*buffer);
    buffer->First();
    const int64_t before = buffer->GetByteSize();
    document->FindElementByName(u"b", false)->SetText(u"longer text");
    buffer->Reset(nullptr);
    EXPECT_NE(Narrow(ReadAll(*buffer)).find("\"longer text\""), std::string::npos);
    buffer->First();
    EXPECT_EQ(buffer->GetByteSize(), before + 20);

    // Another tree replaces the root.
    auto other = JSONTest::NewDocument();
    QoXMLScannerDriver driver(false);
    ASSERT_TRUE(driver.ParseJSON(JSONTest::BufferOver(u"[true,false]"), other.get(), false));
    buffer->Reset(other.get());
    EXPECT_EQ(Narrow(ReadAll(*buffer)), "[\r\ttrue, false\r]");
    EXPECT_EQ(buffer->GetSourceObject(), other.get());
}

TEST_F(JSONFrameBufferTest, ContinuationModeAnswersWhetherTheWriterHasWork)
{
    QoRefHandle<QoXMLDataJSONFrameBufferImpl> buffer(new QoXMLDataJSONFrameBufferImpl(document.get(), 0, -1));
    buffer->SetWriterOptions(true, 0);
    // Positions only: one load runs the whole tree and stores where each node would be written.
    EXPECT_FALSE(buffer->Load(0));
    const QoXMLData* b = document->FindElementByName(u"b", false);
    const std::string text = "{\r\t\"a\": [\r\t\t1, 2\r\t],\r\t\"b\": \"x\"\r}";
    EXPECT_EQ(b->GetSourceStart(), static_cast<int32_t>(text.find("\"b\"")));
    EXPECT_EQ(b->GetSourceEnd(), static_cast<int32_t>(text.find("\"x\"") + 3));
}
} // namespace

} // namespace qoxmldatajsonframebufferimpltest
