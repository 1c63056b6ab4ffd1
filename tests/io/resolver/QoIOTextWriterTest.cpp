/*
 * Checks what a QoIOTextWriter hands to its output, with and without an encoder. FakeOutput and
 * CopyingEncoder log the calls they get, which shows the order: the constructor opens the output,
 * the encoder begins with the first text and recodes from then on, and Close or the destructor
 * flushes and closes. Other tests write real files and read them back; they keep the writer in an
 * inner scope, because its end closes the output.
 */
#include "io/resolver/QoIOTextWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "io/resolver/QoIOEncoderICUImpl.h"
#include "io/resolver/QoIOResolver.h"
#include "tests/io/resolver/IOTestSupport.h"
#include "tests/support/TempFolder.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoiotextwritertest
{
namespace
{
// Copies its input to an output area of a fixed small size, so that a call takes several passes;
// records Begin and Recode calls.
class CopyingEncoder : public QoIORecoderImpl
{
public:
    explicit CopyingEncoder(uint64_t area) : QoIORecoderImpl(QoResourceIdentifier(), nullptr), area(area) {}
    // The cursor needs its output area before Convert can ask for the room left. Converting at
    // once means that the first piece of input is used up when Begin returns.
    void Begin(QoIORecodeCursor& cursor, QoMemoryRefCounted& output) override
    {
        calls += "begin ";
        output.Allocate(area);
        cursor.SetOutput(static_cast<uint8_t*>(output->data), area);
        Convert(cursor);
    }
    int Recode(QoIORecodeCursor& cursor) override
    {
        calls += "recode ";
        return Convert(cursor);
    }
    void Reset() override {}
    uint64_t GetMaxOutputSize(uint64_t inputBytes) override { return inputBytes; }

    std::string calls;

private:
    // Copies what both sides allow and moves both positions by that count. RecodeOutputFull asks
    // the caller to empty the area and call Recode. With 20 bytes and an area of 10, Begin copies
    // 10 and one Recode copies the rest and reports done.
    int Convert(QoIORecodeCursor& cursor)
    {
        const uint64_t n = std::min(cursor.InputRemaining(), cursor.OutputRemaining());
        std::memcpy(cursor.outputCurrent, cursor.inputCurrent, n);
        cursor.inputCurrent += n;
        cursor.outputCurrent += n;
        return cursor.InputRemaining() ? RecodeOutputFull : RecodeDone;
    }
    uint64_t area;
};

std::string Bytes(const std::u16string& text)
{
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

TEST(QoIOTextWriterTest, WithoutAnEncoderTheUnitsGoOutLittleEndianWithoutAMark)
{
    FakeOutput output;
    {
        QoIOTextWriter writer(&output, QoIORecoder());
        EXPECT_EQ(output.calls, "open ");
        writer.WriteChars(u"ab", 2);
        writer.WriteText(u"\u20AC");
        // A null text adds nothing, even with a count of 3.
        writer.WriteChars(nullptr, 3);
    }
    // The length is given because the literal holds zero bytes, at which the string would
    // otherwise end.
    EXPECT_EQ(output.bytes, std::string("a\0b\0\xAC\x20", 6));
    // The last 12 characters are the two closing calls; the number of writes before them is left
    // open.
    EXPECT_EQ(output.calls.substr(output.calls.size() - 12), "flush close ");
}

TEST(QoIOTextWriterTest, TheEncoderBeginsOnceAndRecodesUntilTheInputIsUsedUp)
{
    FakeOutput output;
    auto* encoder = new CopyingEncoder(10);
    const QoIORecoder handle(encoder);
    QoIOTextWriter writer(&output, handle);
    writer.WriteChars(u"abcdefghij", 10); // 20 bytes through an area of 10
    EXPECT_EQ(encoder->calls, "begin recode ");
    writer.WriteText(u"klm");
    EXPECT_EQ(encoder->calls, "begin recode recode ");
    writer.Close();
    EXPECT_TRUE(output.bytes == Bytes(u"abcdefghijklm"));
    // Three writes: 10 and 10 bytes for the first text, 6 for the second.
    EXPECT_EQ(output.calls, "open write write write flush close ");
    // After Close the encoder would begin again.
}

TEST(QoIOTextWriterTest, AnEmptyFirstCallStillBeginsTheEncoder)
{
    TempFolder folder;
    RecordingHandler handler;
    QoIOEncoderOptions options;
    options.spec.name = u"UTF-16LE";
    options.spec.hasBOM = 1;
    const std::string file = folder / "empty.xml";
    QoIORecoder encoder;
    CreateIOEncoder(encoder, Location(file), &handler, options);
    std::unique_ptr<QoIOOutput> output(OpenIOOutput(Location(file), &handler, QoIOAccessOptions()));
    {
        QoIOTextWriter writer(output.get(), encoder);
        writer.WriteChars(u"", 0);
    }
    // Begin made its decision on the empty text: the mark is there.
    EXPECT_EQ(TempFolder::Read(file), "\xFF\xFE");
}

TEST(QoIOTextWriterTest, LongTextsPassTheOutputAreaSeveralTimes)
{
    TempFolder folder;
    RecordingHandler handler;
    std::u16string text(100000, u' ');
    // Runs through U+0020 to U+301F again and again: characters of one, two and three UTF-8 bytes
    // occur but no surrogates, so the loop below can encode each unit by itself.
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(0x20 + i % 0x3000);
    const struct
    {
        const char* encoding;
        std::string expected;
    } cases[] = {
        {"UTF-16LE", Bytes(text)},
        {"UTF-8",
         [&]
         {
             // Encodes by hand, to be independent of the encoder under test. U+20AC takes the last
             // branch and gives E2 82 AC.
             std::string utf8;
             for (char16_t c : text)
                 if (c < 0x80)
                     utf8 += static_cast<char>(c);
                 else if (c < 0x800)
                     utf8 += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
                 else
                     utf8 +=
                         {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                          static_cast<char>(0x80 | (c & 0x3F))};
             return utf8;
         }()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.encoding);
        const std::string file = folder / (std::string(c.encoding) + ".txt");
        QoIOEncoderOptions options;
        options.spec.name = QoString::FromUTF8(c.encoding);
        QoIORecoder encoder;
        CreateIOEncoder(encoder, Location(file), &handler, options);
        std::unique_ptr<QoIOOutput> output(OpenIOOutput(Location(file), &handler, QoIOAccessOptions()));
        {
            QoIOTextWriter writer(output.get(), encoder);
            writer.WriteChars(text.data(), 10);                    // the first call sizes the output area
            writer.WriteChars(text.data() + 10, text.size() - 10); // far more than fits at once
        }
        EXPECT_TRUE(TempFolder::Read(file) == c.expected);
    }
    EXPECT_TRUE(handler.reported.empty());
}

TEST(QoIOTextWriterTest, AnExceptionWhileWritingKeepsTheOldFile)
{
    TempFolder folder;
    const std::string file = folder / "doc.xml";
    TempFolder::Write(file, "old");
    RecordingHandler handler;
    std::unique_ptr<QoIOOutput> output(OpenIOOutput(Location(file), &handler, QoIOAccessOptions()));
    try
    {
        // The exception destroys the writer while the stack unwinds; its destructor must then give
        // up the new content instead of putting it in place.
        QoIOTextWriter writer(output.get(), QoIORecoder());
        writer.WriteText(u"new");
        throw std::runtime_error("the serialiser gave up");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(TempFolder::Read(file), "old");
    // The output object still exists here, so removing other files cannot be left to its
    // destructor.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.xml"});
}

TEST(QoIOTextWriterTest, AFailureToCloseReachesTheCallerFromTheDestructor)
{
    FakeOutput output;
    output.failClose = true;
    // A destructor is noexcept unless declared otherwise, so the writer's must be declared to
    // throw; without that the program would terminate here.
    EXPECT_THROW(
        {
            QoIOTextWriter writer(&output, QoIORecoder());
            writer.WriteText(u"x");
        },
        QoIOError);
    EXPECT_EQ(output.calls, "open write flush close ");
}
} // namespace

} // namespace qoiotextwritertest
