/*
 * Checks the buffers that read a file through a sliding window, both as raw bytes and as text
 * behind a decoder. A buffer is opened on a path, First and Next move a window of at most 64 KiB
 * through the file, and windowStart and windowEnd give its place. The handler passed in hears of
 * each begin and end of reading, which lets the tests see when the file is opened again and that
 * it is closed. Reading needs an open buffer; before Open and after Close there is no window.
 */
#include "io/resolver/QoIOFileBufferImpl.h"

#include <gtest/gtest.h>

#include <string>

#include "Libs/xmldata/src/QoIOError.h"
#include "io/resolver/QoIOMessageLines.h"
#include "io/resolver/QoIORecodingBufferImpl.h"
#include "tests/io/resolver/RecodingTestSupport.h"
#include "tests/support/TempFolder.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoiofilebufferimpltest
{
using namespace RecodingTest;

namespace
{
// Counts the reads it hears about.
class ReadCountingHandler : public RecordingHandler
{
public:
    // Called once for each opening of the file, so a second begin shows that the buffer went back
    // by opening it again.
    void NotifyResource(const QoResourceIdentifier& /*resource*/) override { ++begins; }
    void EndRead(const QoResourceIdentifier& /*resource*/) override { ++ends; }
    int begins = 0;
    int ends = 0;
};

// The i / 251 term shifts the pattern, so that windows do not start alike: byte 0 is 'a' but byte
// 65536 is (458752 + 261) % 26 = 9, 'j'. A window read twice or skipped therefore changes the
// text.
std::string Content(size_t size)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return s;
}

// The buffer comes back already open, which is why the tests count one begin before they call
// First. A failure to open leaves here as a QoIOError.
QoByteFrameBuffer Open(const std::string& path, QoIOEventHandler* handler)
{
    QoByteFrameBuffer buffer;
    OpenIOFileBuffer(buffer, U16(path).c_str(), handler, QoIOAccessOptions());
    return buffer;
}

TEST(QoIOFileBufferImplTest, ReadsInWindowsOf64KiB)
{
    TempFolder folder;
    const std::string content = Content(200000);
    TempFolder::Write(folder / "a.bin", content);
    ReadCountingHandler handler;
    {
        QoByteFrameBuffer buffer = Open(folder / "a.bin", &handler);
        EXPECT_EQ(handler.begins, 1);
        std::string read;
        std::vector<uint64_t> starts;
        for (const unsigned char* w = buffer->First(); w; w = buffer->Next())
        {
            starts.push_back(buffer->windowStart);
            read.append(reinterpret_cast<const char*>(w), buffer->windowEnd - buffer->windowStart);
        }
        EXPECT_EQ(read, content);
        // 200000 is three full windows of 65536 and a last one of 3392 bytes, which starts at
        // 196608.
        EXPECT_EQ(starts, (std::vector<uint64_t>{0, 65536, 131072, 196608}));
        // Running off the end leaves an empty window at the file size, not the last one that held
        // data.
        EXPECT_EQ(buffer->windowStart, 200000u);
        EXPECT_EQ(buffer->windowEnd, 200000u);
        EXPECT_EQ(buffer->GetByteSize(), 200000);
        EXPECT_EQ(buffer->GetSourceKind(), 8);
        EXPECT_EQ(buffer->GetSourceObject(), nullptr);

        // First goes back to the start by reading the file again.
        ASSERT_NE(buffer->First(), nullptr);
        EXPECT_EQ(handler.begins, 2);
        EXPECT_EQ(handler.ends, 1);
        EXPECT_EQ(buffer->windowStart, 0u);
        // CharAt moves the window forward to the byte asked for. From here it starts at 196608,
        // which the checks on position 10 below depend on.
        EXPECT_EQ(buffer->CharAt(199999), static_cast<unsigned char>(content[199999]));
        // A position before the window answers true without reading again; its byte is gone.
        EXPECT_TRUE(buffer->Load(10));
        EXPECT_EQ(buffer->windowStart, 196608u);
        EXPECT_EQ(buffer->CharAt(10), 0);
        // Positions count from zero, so 199999 is the last byte and the size itself is already
        // outside.
        EXPECT_FALSE(buffer->Load(200000));

        QoMemoryRefCounted all;
        // The window is in the last part of the file at this point, yet ReadAll has to deliver the
        // content from the first byte.
        buffer->ReadAll(all);
        ASSERT_FALSE(all.IsNull());
        EXPECT_EQ(std::string(static_cast<const char*>(all->data), all->size), content);
        ASSERT_NE(buffer->Restart(), nullptr);
        EXPECT_EQ(buffer->windowEnd, 65536u);
    }
    // The buffer closes its input when it goes.
    EXPECT_EQ(handler.begins, handler.ends);
}

TEST(QoIOFileBufferImplTest, AnEmptyFileHasNoWindow)
{
    TempFolder folder;
    TempFolder::Write(folder / "empty.xml", "");
    RecordingHandler handler;
    QoByteFrameBuffer buffer = Open(folder / "empty.xml", &handler);
    EXPECT_EQ(buffer->First(), nullptr);
    EXPECT_EQ(buffer->Next(), nullptr);
    EXPECT_EQ(buffer->GetByteSize(), 0);

    // Through a decoder: detection sees nothing, the text is empty.
    QoIORecoder decoder;
    CreateIODecoder(decoder, Location(), &handler, QoIODecoderOptions());
    QoTextFrameBuffer text;
    CreateRecodingFileBuffer(text, decoder, U16(folder / "empty.xml").c_str(), &handler, QoIOAccessOptions());
    EXPECT_EQ(text->First(), nullptr);
    EXPECT_EQ(GetDecoderEncoding(decoder).family, 5);
    EXPECT_TRUE(handler.reported.empty());
}

TEST(QoIOFileBufferImplTest, AClosedBufferGivesNothing)
{
    TempFolder folder;
    TempFolder::Write(folder / "a.bin", "abc");
    RecordingHandler handler;
    // The constructor only takes the location and does not open the file, unlike the helper above;
    // that leaves the state before Open to be tested.
    QoRefHandle<QoIOFileBufferImpl> buffer = new QoIOFileBufferImpl(
        QoResourceIdentifier(U16(folder / "a.bin").c_str()), &handler, QoIOAccessOptions());
    EXPECT_FALSE(buffer->IsOpen());
    EXPECT_EQ(buffer->First(), nullptr);
    EXPECT_EQ(buffer->Next(), nullptr);
    EXPECT_FALSE(buffer->Load(0));
    buffer->Open();
    EXPECT_TRUE(buffer->IsOpen());
    ASSERT_NE(buffer->First(), nullptr);
    EXPECT_EQ(buffer->windowEnd, 3u);
    buffer->Close();
    EXPECT_EQ(buffer->Next(), nullptr);
}

TEST(QoIOFileBufferImplTest, OpenErrorsAreThrown)
{
    TempFolder folder;
    RecordingHandler handler;
    try
    {
        Open(folder / "missing.xml", &handler);
        // Without this line the test would pass if nothing were thrown, because the checks are all
        // inside the catch.
        ADD_FAILURE() << "no error";
    }
    catch (const QoIOError& e)
    {
        EXPECT_EQ(e.GetKind(), 1);
        EXPECT_EQ(e.GetCode(), 3);
    }
    EXPECT_EQ(handler.Lines<QoIOMessageLine_LocalFileNotFound>().size(), 1u);

    // An archive member is served by no layer here.
    EXPECT_THROW(Open(folder / "set.zip|zip/a.xml", &handler), QoIOError);
}

TEST(QoIOFileBufferImplTest, ADocumentLargerThanAWindowDecodesAcrossTheWindowEdges)
{
    // A three-byte character on each side of every 64 KiB edge.
    std::string bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<doc>";
    std::u16string expected = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<doc>";
    std::u16string normalised = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r<doc>";
    while (bytes.size() < 300000)
    {
        // Each group is six bytes after a 45-byte head, so the edges fall at different places in
        // it. The one at 65536 comes after the first byte of the character, and the one at 131072
        // between \r and \n, so both a split character and a split line end are covered.
        bytes += "\xE6\x97\xA5x\r\n";
        expected += u"\u65E5x\r\n";
        normalised += u"\u65E5x\r";
    }
    TempFolder folder;
    TempFolder::Write(folder / "big.xml", bytes);
    for (bool normalise : {false, true})
    {
        RecordingHandler handler;
        QoIODecoderOptions options;
        options.normaliseLineEnds = normalise;
        QoIORecoder decoder;
        CreateIODecoder(decoder, Location(), &handler, options);
        QoTextFrameBuffer text;
        CreateRecodingFileBuffer(text, decoder, U16(folder / "big.xml").c_str(), &handler,
                                 QoIOAccessOptions());
        std::u16string decoded;
        int windows = 0;
        for (const char16_t* w = text->First(); w; w = text->Next(), ++windows)
            decoded.append(w, text->windowEnd - text->windowStart);
        // Compared as a plain condition, so a failure does not print two texts of this length.
        EXPECT_TRUE(decoded == (normalise ? normalised : expected));
        EXPECT_GE(windows, 4);
        // The line end found in the source is kept even when the text handed out has been
        // normalised to \r alone.
        EXPECT_EQ(GetDecoderLineEnd(decoder), std::u16string(u"\r\n"));
        EXPECT_TRUE(handler.reported.empty());
    }
}
} // namespace

} // namespace qoiofilebufferimpltest
