// The frame buffer whose windows are the XML text of a tree: window sequence, length, reading back,
// random access through the window helpers, and a new root.

#include <gtest/gtest.h>

#include <string>

#include "Libs/qocore/QoMemoryRefCounted.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataFrameBufferImpl.h"
#include "tests/Libs/xmldata/src/SerializerTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldataframebufferimpltest
{
using namespace serializertest;

namespace
{
constexpr uint64_t Window = QoXMLDataFrameBufferBaseImpl::WindowChars;

// A document whose text is the root element holding a text of the given length, written as
// "<a>" text "</a>" and the document's final line break.
NodeHolder DocumentOfLength(uint64_t length)
{
    NodeHolder doc(QoXMLDataInitializer::Instance().CreateXMLDocStruct());
    std::u16string text;
    for (uint64_t i = 0; text.size() + 8 < length; ++i)
        text += static_cast<char16_t>(u'a' + i % 26);
    doc->AppendNewElement(u"a", text.c_str());
    return doc;
}

std::u16string ReadWindows(QoXMLDataFrameBufferImpl& buffer)
{
    std::u16string out;
    for (const char16_t* data = buffer.First(); data != nullptr; data = buffer.Next())
        out.append(data, buffer.windowEnd - buffer.windowStart);
    return out;
}

TEST(QoXMLDataFrameBufferImpl, TextOfExactlyOneWindow)
{
    NodeHolder doc = DocumentOfLength(Window);
    QoRefHandle<QoXMLDataFrameBufferImpl> buffer(new QoXMLDataFrameBufferImpl(doc.get()));
    const char16_t* first = buffer->First();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(buffer->windowStart, 0u);
    EXPECT_EQ(buffer->windowEnd, Window);
    EXPECT_EQ(first[Window - 1], u'\r');
    EXPECT_EQ(buffer->Next(), nullptr);
    EXPECT_EQ(buffer->windowStart, buffer->windowEnd);
    EXPECT_EQ(CurrentWindow(*buffer), nullptr);
    ASSERT_NE(buffer->Restart(), nullptr);
    EXPECT_EQ(CurrentWindow(*buffer), buffer->window);
    EXPECT_EQ(buffer->GetByteSize(), static_cast<int64_t>(Window * 2));
}

TEST(QoXMLDataFrameBufferImpl, WindowsMakeTheGeneratedText)
{
    NodeHolder doc = DocumentOfLength(2 * Window + 1000);
    const std::u16string whole = Generate(doc.get(), 3 * Window);
    ASSERT_EQ(whole.size(), 2 * Window + 1000);
    QoRefHandle<QoXMLDataFrameBufferImpl> buffer(new QoXMLDataFrameBufferImpl(doc.get()));
    EXPECT_EQ(buffer->GetSourceObject(), doc.get());
    EXPECT_EQ(ReadWindows(*buffer), whole);

    // Once more from the start: going back to 0 produces the text again.
    EXPECT_EQ(ReadWindows(*buffer), whole);

    QoMemoryRefCounted all;
    buffer->ReadAll(all);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size, whole.size() * 2);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(all->data), whole.size()), whole);
}

TEST(QoXMLDataFrameBufferImpl, LengthOnlyFromTheFirstWindow)
{
    NodeHolder doc = DocumentOfLength(Window + 10);
    QoRefHandle<QoXMLDataFrameBufferImpl> buffer(new QoXMLDataFrameBufferImpl(doc.get()));
    ASSERT_NE(buffer->First(), nullptr);
    ASSERT_NE(buffer->Next(), nullptr);
    EXPECT_EQ(buffer->GetByteSize(), -1);
    // The reader keeps its place.
    EXPECT_EQ(buffer->windowStart, Window);
    ASSERT_NE(buffer->Restart(), nullptr);
    EXPECT_EQ(buffer->GetByteSize(), static_cast<int64_t>((Window + 10) * 2));
    EXPECT_EQ(buffer->windowStart, 0u);
    ASSERT_NE(buffer->Next(), nullptr);
    EXPECT_EQ(buffer->GetByteSize(), static_cast<int64_t>((Window + 10) * 2)) << "cached";
}

TEST(QoXMLDataFrameBufferImpl, CharacterAccess)
{
    NodeHolder doc = DocumentOfLength(Window + 100);
    const std::u16string whole = Generate(doc.get(), 2 * Window);
    QoRefHandle<QoXMLDataFrameBufferImpl> buffer(new QoXMLDataFrameBufferImpl(doc.get()));
    const QoTextFrameBuffer handle(buffer.GetPointer());
    for (uint64_t position : {uint64_t(0), uint64_t(5), Window - 1, Window, Window + 99})
        EXPECT_EQ(GetFrameBufferChar(handle, position), whole[position]) << position;
    EXPECT_EQ(GetFrameBufferWindowSize(handle), 100u);
    // Behind the window nothing is kept; beyond the end there is nothing.
    EXPECT_EQ(GetFrameBufferChar(handle, 5), u'\0');
    EXPECT_EQ(GetFrameBufferChar(handle, Window + 100), u'\0');
    EXPECT_EQ(GetFrameBufferChar(QoTextFrameBuffer(), 0), u'\0');
    EXPECT_EQ(GetFrameBufferWindowSize(QoTextFrameBuffer()), 0u);

    // Going back takes a new start from position 0, after which every position can be read again.
    EXPECT_EQ(GetFrameBufferChar(handle, 0), u'\0');
    ASSERT_NE(buffer->First(), nullptr);
    EXPECT_EQ(GetFrameBufferChar(handle, 0), u'<');
    std::u16string copy(whole.size(), u'\0');
    buffer->CopyRange(copy.data(), 0, whole.size());
    EXPECT_EQ(copy, whole);
}

TEST(QoXMLDataFrameBufferImpl, EmptyTree)
{
    NodeHolder doc(QoXMLDataInitializer::Instance().CreateXMLDocStruct());
    QoRefHandle<QoXMLDataFrameBufferImpl> buffer(new QoXMLDataFrameBufferImpl(doc.get()));
    EXPECT_EQ(buffer->First(), nullptr);
    EXPECT_EQ(buffer->Next(), nullptr);
    EXPECT_EQ(buffer->GetByteSize(), 0);
    QoMemoryRefCounted all;
    buffer->ReadAll(all);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size, 0u);
}

// A new root gives the new tree's text, and its length: a length kept from the old tree would be
// wrong.
TEST(QoXMLDataFrameBufferImpl, NewRoot)
{
    NodeHolder first = ParseDocument(u"<a><b/></a>");
    NodeHolder second = ParseDocument(u"<long-name-of-a-root/>");
    ASSERT_TRUE(first && second);
    QoRefHandle<QoXMLDataFrameBufferImpl> buffer(new QoXMLDataFrameBufferImpl(first.get()));
    EXPECT_EQ(buffer->GetByteSize(), 2 * 15);
    buffer->Reset(second.get());
    EXPECT_EQ(buffer->windowStart, 0u);
    EXPECT_EQ(buffer->windowEnd, 0u);
    EXPECT_EQ(buffer->GetSourceObject(), second.get());
    EXPECT_EQ(Shown(ReadWindows(*buffer)), Shown(u"<long-name-of-a-root/>\r"));
    buffer->Restart();
    EXPECT_EQ(buffer->GetByteSize(), 2 * 23);
    buffer->Reset(nullptr);
    EXPECT_EQ(buffer->GetSourceObject(), second.get());
    buffer->SetWriterOptions(true, 5); // has no effect on XML output
    EXPECT_EQ(Shown(ReadWindows(*buffer)), Shown(u"<long-name-of-a-root/>\r"));
}

TEST(QoXMLDataFrameBufferImpl, SettingsAreUsed)
{
    NodeHolder doc = ParseDocument(u"<a><b/></a>");
    ASSERT_TRUE(doc);
    QoXMLDataTextOptions settings;
    settings.indentation = u"  ";
    settings.lineBreak = u"\n";
    settings.flags |= QoXMLDataTextOptions::SpaceBeforeSlash;
    QoRefHandle<QoXMLDataFrameBufferImpl> buffer(new QoXMLDataFrameBufferImpl(doc.get(), settings));
    settings.indentation = u"changed after construction";
    EXPECT_EQ(Shown(ReadWindows(*buffer)), Shown(u"<a>\n  <b />\n</a>\n"));
}
} // namespace

} // namespace qoxmldataframebufferimpltest
