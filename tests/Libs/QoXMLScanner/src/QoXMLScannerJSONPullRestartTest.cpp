// Restarted containers of lazily scanned JSON texts: walks with random skips and restarts (fixed
// seeds) meet what the same walk meets on a fully built copy, over memory and over forward-only
// streams in small windows, whose restarts read the source again from its beginning.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "Libs/QoXMLScanner/src/QoXMLScannerJSONPullXMLData.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/Libs/QoXMLScanner/src/PullWalkSupport.h"
#include "tests/Libs/xmldata/src/WindowedTestBuffer.h"
#include "tests/support/NodeHolder.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscannerjsonpullrestarttest
{
namespace jsonrestart
{
struct DeleteDocument
{
    void operator()(QoXMLData* node) const { node->DeleteSelf(); }
};
using Document = std::unique_ptr<QoXMLScannerJSONPullXMLDataDocStruct, DeleteDocument>;

Document Open(const std::u16string& text, uint64_t window, WindowedTestBuffer<char16_t>** stream = nullptr)
{
    QoXMLScannerDriver driver(false);
    QoTextFrameBuffer buffer;
    if (window == 0)
        buffer = QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), true));
    else
    {
        auto* windowed = new WindowedTestBuffer<char16_t>(text, window, false);
        if (stream != nullptr)
            *stream = windowed;
        buffer = QoTextFrameBuffer(windowed);
    }
    return Document(driver.CreateJSONPullDocument(buffer));
}

// An ordinary copy of everything a complete walk meets: on it skips and restarts change nothing.
void CopyWhole(QoXMLData* from, QoXMLData* to)
{
    QoXMLDataInitializer& factory = QoXMLDataInitializer::Instance();
    QoXMLDataStore* store = to->GetStore();
    QoXMLDataChildPos pos = from->BeginChildren();
    if (from->IsElement() && from->GetText() != nullptr && *from->GetText() != 0)
        to->SetTextN(from->GetText(), QoXMLData::TextLength(from->GetText()));
    for (; !from->IsEnd(pos); QoXMLData::StepAfterVisit(pos))
    {
        QoXMLData* node = pos->node;
        QoXMLData* copy = nullptr;
        switch (node->GetKind())
        {
        case QoXMLDataKind::Attribute:
            copy = factory.CreateNamedAttr(node->GetName(), node->GetText(), store);
            to->AppendChild(copy);
            break;
        case QoXMLDataKind::Text:
            copy = factory.CreateTextWithText(node->GetText(), store);
            to->AppendChild(copy);
            break;
        case QoXMLDataKind::Element:
            copy = factory.CreateElement(store);
            to->AppendChild(copy);
            copy->SetNameN(node->GetName(), QoXMLData::TextLength(node->GetName()));
            CopyWhole(node, copy);
            break;
        default:
            break;
        }
    }
}

std::string Record(QoXMLData* document, std::mt19937* rng)
{
    std::u16string log;
    pullwalk::WalkChildren(document, log, rng, -1);
    return QoString(log.c_str()).ToUTF8String();
}

const char16_t* const Texts[] = {
    u"[1,[2,3,[4]],{\"a\":[5,6],\"b\":{\"c\":\"x\",\"d\":[]}},[],{},\"s\",[[[[7]]]],8]",
    u"{\"k\":[{\"x\":1,\"y\":[true,false,null]},{\"x\":2}],\"m\":{\"n\":{\"o\":[\"p\",\"q\"]}},\"z\":0}\n",
    u" [ {\"a\" : [ 1 , 2 ] } , [ \"\\u00e9\" , -1.5e3 ] , { } ] ",
};
} // namespace jsonrestart

TEST(QoXMLScannerJSONPullRestartTest, RandomSkipsAndRestartsMeetTheFullCopy)
{
    using namespace jsonrestart;
    for (const char16_t* text : Texts)
    {
        SCOPED_TRACE(QoString(text).ToUTF8String());
        Document source = Open(text, 0);
        ASSERT_NE(source, nullptr);
        NodeHolder full(QoXMLDataInitializer::Instance().CreateXMLDocStruct());
        CopyWhole(source.get(), full.get());
        bool restarted = false, skipped = false;
        for (uint32_t seed = 0; seed <= 12; ++seed)
        {
            std::mt19937 expectedRandom(seed);
            const std::string expected = Record(full.get(), seed == 0 ? nullptr : &expectedRandom);
            restarted = restarted || expected.find("restart") != std::string::npos;
            skipped = skipped || expected.find("skip") != std::string::npos;
            for (uint64_t window : {0, 7, 1})
            {
                std::mt19937 pulledRandom(seed);
                Document doc = Open(text, window);
                ASSERT_NE(doc, nullptr);
                EXPECT_EQ(Record(doc.get(), seed == 0 ? nullptr : &pulledRandom), expected)
                    << "seed " << seed << " window " << window;
            }
        }
        // The seeds take both paths.
        EXPECT_TRUE(restarted && skipped);
    }
}

// The root restarted after a complete walk reads the whole text again and is checked again at its
// end; over a stream whose history is gone the source is read from its beginning.
TEST(QoXMLScannerJSONPullRestartTest, RestartedRootRebuildsEqualOverAForwardOnlyStream)
{
    using namespace jsonrestart;
    std::u16string text = u"[";
    for (int i = 0; i < 60; ++i)
        text += (i == 0 ? u"" : u",") + std::u16string(u"{\"n\":[") + char16_t(u'0' + i % 10) + u"]}";
    text += u"]";
    for (uint64_t window : {0, 7})
    {
        WindowedTestBuffer<char16_t>* stream = nullptr;
        Document doc = Open(text, window, &stream);
        ASSERT_NE(doc, nullptr);
        const std::string first = Record(doc.get(), nullptr);
        const int restartsBefore = stream != nullptr ? stream->restarts : 0;
        doc->AttachScanContext(nullptr);
        EXPECT_EQ(Record(doc.get(), nullptr), first);
        if (stream != nullptr)
        {
            EXPECT_GT(stream->restarts, restartsBefore);
        }
    }
}

// A restart of an inner container while its parent is open goes on with the parent's next children.
TEST(QoXMLScannerJSONPullRestartTest, InnerRestartContinuesWithTheSiblings)
{
    using namespace jsonrestart;
    Document doc = Open(u"[[1,2,3],[4]]", 7);
    ASSERT_NE(doc, nullptr);
    QoXMLData* root = doc->GetRootElement();
    QoXMLDataChildPos first = root->BeginChildren();
    ASSERT_FALSE(root->IsEnd(first));
    QoXMLData* inner = first->node;
    QoXMLDataChildPos item = inner->BeginChildren();
    EXPECT_EQ(QoString(item->node->GetText()).ToUTF8String(), "1");
    QoXMLData::StepAfterVisit(item);
    EXPECT_EQ(QoString(item->node->GetText()).ToUTF8String(), "2");
    inner->AttachScanContext(nullptr);
    std::string items;
    for (QoXMLDataChildPos pos = inner->BeginChildren(); !inner->IsEnd(pos); QoXMLData::StepAfterVisit(pos))
        items += QoString(pos->node->GetText()).ToUTF8String();
    EXPECT_EQ(items, "123");
    QoXMLData::StepAfterVisit(first);
    ASSERT_FALSE(root->IsEnd(first));
    EXPECT_EQ(QoString(first->node->BeginChildren()->node->GetText()).ToUTF8String(), "4");
}

} // namespace qoxmlscannerjsonpullrestarttest
