#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoframebuffermemoryimpltest
{
namespace
{
using TextBuffer = QoFrameBufferMemoryImpl<char16_t>;
using ByteBuffer = QoFrameBufferMemoryImpl<unsigned char>;

std::u16string WindowText(const TextBuffer& buffer)
{
    if (buffer.window == nullptr)
        return u"<null>";
    return std::u16string(buffer.window, buffer.windowEnd - buffer.windowStart);
}

std::vector<unsigned char> Bytes(size_t count, unsigned char first)
{
    std::vector<unsigned char> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(first + i * 7);
    return bytes;
}

TEST(QoFrameBufferMemoryImplTest, ATextIsOneWindowThatEndsAtItsLength)
{
    for (bool copy : {false, true})
    {
        const std::u16string text = u"abcde";
        TextBuffer buffer(text.data(), 5, copy);
        // Loaded at construction.
        EXPECT_EQ(WindowText(buffer), u"abcde");
        EXPECT_EQ(buffer.window == text.data(), !copy);
        for (uint64_t position : {0u, 2u, 4u})
        {
            ASSERT_TRUE(buffer.Load(position)) << position;
            EXPECT_EQ(buffer.windowStart, 0u);
            EXPECT_EQ(buffer.windowEnd, 5u);
            EXPECT_EQ(WindowText(buffer), u"abcde");
        }
        for (uint64_t position : {5u, 6u, 1000u})
        {
            EXPECT_FALSE(buffer.Load(position)) << position;
            EXPECT_EQ(buffer.windowStart, 5u);
            EXPECT_EQ(buffer.windowEnd, 5u);
            EXPECT_EQ(buffer.window, nullptr);
        }
        // Any position can be loaded again.
        EXPECT_TRUE(buffer.CanSeekBack(0));
        EXPECT_EQ(buffer.CharAt(1), u'b');
        EXPECT_EQ(buffer.CharAt(5), 0);
        EXPECT_EQ(buffer.CharAt(0), u'a');
        EXPECT_EQ(buffer.First(), buffer.window);
        EXPECT_EQ(buffer.Next(), nullptr);
        EXPECT_EQ(buffer.Restart(), buffer.window);
        EXPECT_EQ(buffer.GetByteSize(), 10);
        EXPECT_EQ(buffer.GetSourceKind(), 1);
        EXPECT_EQ(buffer.CharBefore(0), 0);
    }
}

TEST(QoFrameBufferMemoryImplTest, ACopiedTextNoLongerDependsOnTheCallersMemory)
{
    std::u16string text = u"abc";
    TextBuffer copied(text.data(), 3, true);
    TextBuffer borrowed(text.data(), 3, false);
    text[1] = u'X';
    EXPECT_EQ(copied.CharAt(1), u'b');
    EXPECT_EQ(borrowed.CharAt(1), u'X');
}

TEST(QoFrameBufferMemoryImplTest, AnEmptyTextGivesABufferWhoseFirstLoadFails)
{
    for (bool copy : {false, true})
    {
        TextBuffer buffer(copy ? u"" : nullptr, 0, copy);
        EXPECT_EQ(buffer.window, nullptr);
        EXPECT_FALSE(buffer.Load(0));
        EXPECT_EQ(buffer.First(), nullptr);
        EXPECT_EQ(buffer.CharAt(0), 0);
        QoMemoryRefCounted block;
        buffer.ReadAll(block);
        ASSERT_TRUE(block);
        EXPECT_EQ(block->size, 0u);
    }
}

TEST(QoFrameBufferMemoryImplTest, ReadAllGivesTwoBytesPerUnitEqualToTheText)
{
    std::u16string text;
    for (int i = 0; i < 1000; ++i)
        text += static_cast<char16_t>(0x20 + i * 37 % 0xD000);
    TextBuffer buffer(text.data(), text.size(), false);
    buffer.Load(999);
    QoMemoryRefCounted block;
    buffer.ReadAll(block);
    ASSERT_TRUE(block);
    ASSERT_EQ(block->size, 2000u);
    EXPECT_EQ(std::memcmp(block->data, text.data(), 2000), 0);
}

TEST(QoFrameBufferMemoryImplTest, TheFirstAppendFixesTheBlockSizeAtTheCountOr4096)
{
    struct Case
    {
        std::vector<size_t> appends;
        std::vector<size_t> windowEnds; // the window of every block, from First on
    };
    const Case cases[] = {
        {{10}, {10}},
        {{10, 4086}, {4096}},
        {{10, 4087}, {4096, 4097}}, // a full block starts a new one
        {{5000}, {5000}},           // one block of the whole first append
        {{5000, 3}, {5000, 5003}},  // 3 bytes after a full block: a new block
        {{4096, 4096, 1}, {4096, 8192, 8193}},
        {{1, 1, 1, 9000}, {4096, 8192, 9003}},
    };
    for (const Case& c : cases)
    {
        ByteBuffer buffer;
        std::vector<unsigned char> all;
        for (size_t count : c.appends)
        {
            const std::vector<unsigned char> bytes = Bytes(count, static_cast<unsigned char>(all.size()));
            buffer.Append(bytes.data(), count);
            all.insert(all.end(), bytes.begin(), bytes.end());
        }
        EXPECT_EQ(buffer.GetByteSize(), static_cast<int64_t>(all.size()));
        std::vector<size_t> ends;
        uint64_t expectedStart = 0;
        for (const unsigned char* window = buffer.First(); window; window = buffer.Next())
        {
            EXPECT_EQ(buffer.windowStart, expectedStart);
            EXPECT_EQ(
                std::memcmp(window, all.data() + buffer.windowStart, buffer.windowEnd - buffer.windowStart),
                0);
            ends.push_back(buffer.windowEnd);
            expectedStart = buffer.windowEnd;
        }
        EXPECT_EQ(ends, c.windowEnds) << c.appends.size() << " appends, first " << c.appends[0];
        for (size_t position : {size_t(0), all.size() / 2, all.size() - 1})
            EXPECT_EQ(buffer.CharAt(position), all[position]) << position;
        QoMemoryRefCounted block;
        buffer.ReadAll(block);
        ASSERT_TRUE(block);
        ASSERT_EQ(block->size, all.size());
        EXPECT_EQ(std::memcmp(block->data, all.data(), all.size()), 0);
    }
}

TEST(QoFrameBufferMemoryImplTest, TheWindowOnTheLastBlockGrowsWithAppends)
{
    ByteBuffer buffer;
    const std::vector<unsigned char> bytes = Bytes(5000, 1);
    // An empty buffer's window starts on the first block when it comes.
    buffer.Append(bytes.data(), 10);
    EXPECT_EQ(buffer.window, buffer.First());
    EXPECT_EQ(buffer.windowEnd, 10u);
    buffer.Append(bytes.data() + 10, 20);
    EXPECT_EQ(buffer.windowStart, 0u);
    EXPECT_EQ(buffer.windowEnd, 30u);
    EXPECT_EQ(buffer.CharAt(29), bytes[29]);
    // Spilling into a second block: the window keeps the first block whole.
    buffer.Append(bytes.data() + 30, 4970);
    EXPECT_EQ(buffer.windowEnd, 4096u);
    // A window at the end stays empty until it is loaded again.
    EXPECT_EQ(buffer.Next(), buffer.window);
    EXPECT_EQ(buffer.windowEnd, 5000u);
    EXPECT_EQ(buffer.Next(), nullptr);
    const unsigned char more[2] = {0xAB, 0xCD};
    buffer.Append(more, 2);
    EXPECT_EQ(buffer.windowStart, 5000u);
    EXPECT_EQ(buffer.CharAt(5001), 0xCD);
}

TEST(QoFrameBufferMemoryImplTest, ClearEmptiesTheBufferAndKeepsTheBlockSize)
{
    ByteBuffer buffer;
    const std::vector<unsigned char> bytes = Bytes(7000, 3);
    buffer.Append(bytes.data(), 6000);
    buffer.Clear();
    EXPECT_EQ(buffer.GetByteSize(), 0);
    EXPECT_EQ(buffer.window, nullptr);
    EXPECT_EQ(buffer.windowEnd, 0u);
    EXPECT_EQ(buffer.First(), nullptr);
    buffer.Append(bytes.data(), 7000);
    // The block size stays 6000.
    buffer.First();
    EXPECT_EQ(buffer.windowEnd, 6000u);
    buffer.Next();
    EXPECT_EQ(buffer.windowEnd, 7000u);
}

TEST(QoFrameBufferMemoryImplTest, AppendingToATextKeepsTheTextAndOwnsEveryChunk)
{
    // A borrowed text is copied before anything is appended, so nothing is written into the caller's
    // memory and every chunk is freed with the buffer (the sanitizer checks the latter).
    for (bool copy : {false, true})
    {
        std::u16string text = u"abc";
        TextBuffer buffer(text.data(), 3, copy);
        buffer.Append(u"defg", 4);
        text[0] = u'X';
        std::u16string all;
        for (uint64_t i = 0; i < 7; ++i)
            all += buffer.CharAt(i);
        EXPECT_EQ(all, u"abcdefg");
        EXPECT_EQ(buffer.GetByteSize(), 14);
    }
    // A zero-length text has no room: the first append sets up chunks of its own.
    TextBuffer empty(nullptr, 0, false);
    empty.Append(u"xyz", 3);
    EXPECT_EQ(empty.CharAt(2), u'z');
    EXPECT_EQ(empty.GetByteSize(), 6);
}

TEST(QoFrameBufferMemoryImplTest, AnEmptyAppendDoesNothing)
{
    ByteBuffer buffer;
    buffer.Append(nullptr, 0);
    EXPECT_EQ(buffer.GetByteSize(), 0);
    EXPECT_EQ(buffer.First(), nullptr);
    const unsigned char one = 1;
    buffer.Append(&one, 1);
    // The block size was fixed by the first non-empty append.
    std::vector<unsigned char> bytes = Bytes(4095, 0);
    buffer.Append(bytes.data(), bytes.size());
    buffer.First();
    EXPECT_EQ(buffer.windowEnd, 4096u);
}
} // namespace

} // namespace qoframebuffermemoryimpltest
