/*
 * Runs UTF-16 text through the ICU-based encoder and compares the resulting bytes, the questions
 * put to the event handler and the problems reported to it with fixed expectations. The tests pass
 * their options to Encode, which feeds the text in windows of a chosen size, drains the output
 * between calls and flushes at the end. A RecordingHandler supplies the answers and keeps the
 * message lines for the checks that follow. Several tests repeat the same text with different
 * window sizes, because the result must not depend on where the input is cut. The last test
 * compares with iconv and decodes the bytes again.
 */
#include "io/resolver/QoIOEncoderICUImpl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Libs/xmldata/src/QoIOError.h"
#include "io/resolver/QoIODecoderICUImpl.h"
#include "io/resolver/QoIOMessageLines.h"
#include "tests/io/resolver/RecodingTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoioencodericuimpltest
{
using namespace RecodingTest;
using testing::HasSubstr;

namespace
{
// The encoder is returned along with the bytes, so that a test can still ask it for its resolved
// name or its maximum output size once the text is done.
struct Encoded
{
    std::string bytes;
    QoIORecoder encoder;
};

// Encodes the text in windows of the given number of units; the converter is flushed at the end.
Encoded Encode(const std::u16string& text, const QoIOEncoderOptions& options, QoIOEventHandler* handler,
               size_t unitsPerWindow = 0)
{
    Encoded out;
    CreateIOEncoder(out.encoder, Location(), handler, options);
    // Zero stands for the whole text in one window. The size must not stay zero for a text with
    // content, or done would never advance and the loop below would not end.
    if (unitsPerWindow == 0)
        unitsPerWindow = text.size() ? text.size() : 1;
    QoIORecodeCursor cursor;
    QoMemoryRefCounted memory;
    size_t done = 0;
    // Points the cursor straight at the next units of the text, without a copy. Lengths are in
    // bytes, hence n * 2; the last window may be shorter than the others.
    auto setInput = [&]
    {
        const size_t n = std::min(unitsPerWindow, text.size() - done);
        cursor.SetInput(reinterpret_cast<const uint8_t*>(text.data() + done));
        cursor.SetInputLength(n * 2);
        done += n;
    };
    // Copies what has been produced and rewinds, so that the next call has the room again and no
    // byte is collected twice.
    auto takeOutput = [&]
    {
        out.bytes.append(reinterpret_cast<const char*>(cursor.outputBegin), cursor.OutputProduced());
        cursor.RewindOutput();
    };
    // The first window is set before Begin, so that the text is already there when the encoding is
    // to be taken from its declaration.
    setInput();
    out.encoder->Begin(cursor, memory);
    for (;;)
    {
        // Begin may already have written something, so the output is collected before the input is
        // looked at.
        takeOutput();
        // A call can stop with input left over. The same window is then continued; setting a new
        // one here would lose the remaining units.
        if (cursor.InputRemaining() != 0)
        {
            out.encoder->Recode(cursor);
            continue;
        }
        if (done == text.size())
            break;
        setInput();
        out.encoder->Recode(cursor);
    }
    // Only the flush tells the converter that no more text follows. A stateful encoding such as
    // ISO-2022-JP then returns to ASCII, and a lone surrogate at the very end can no longer be
    // waiting for its partner.
    cursor.flush = 1;
    // Flushing may take several calls when the output is full. The call that ends the loop can
    // have written bytes too, which is why the output is taken once more afterwards.
    while (out.encoder->Recode(cursor) == QoIORecoderImpl::RecodeOutputFull)
        takeOutput();
    takeOutput();
    return out;
}

// With ask set, the handler's answer about the mark outweighs bom: the tests expect no mark for
// UTF-8 even with both set. A byteOrder of 0 leaves a generic name such as UTF-16 as it is, 1
// makes it little-endian and 2 big-endian.
QoIOEncoderOptions Options(const char16_t* name, bool bom, bool ask, int32_t byteOrder = 0)
{
    QoIOEncoderOptions options;
    options.spec.name = name;
    options.spec.hasBOM = bom;
    options.spec.byteOrder = byteOrder;
    options.askHandler = ask;
    return options;
}

// Takes numbers instead of a literal because the UTF-16 and UTF-32 results contain zero bytes, at
// which a string built from a plain literal would end.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

QoString Render(const QoXMLAppOutputMsgLine* line)
{
    QoString text;
    // RenderAsText is not a const method, while the handler hands out its recorded lines as const
    // pointers.
    const_cast<QoXMLAppOutputMsgLine*>(line)->RenderAsText(text, nullptr);
    return text;
}

TEST(QoIOEncoderICUImplTest, ByteOrderMarks)
{
    struct Case
    {
        const char* name;
        QoIOEncoderOptions options;
        std::string bytes;
    };
    // The UTF-8 literal with a mark is split in two because a hex escape takes in every hex digit
    // that follows, and the letter a is one.
    const Case cases[] = {
        // The generic converters write their own mark; the default handler wants one except for UTF-8.
        {"utf-16 asked", Options(u"UTF-16", false, true), Bytes({0xFF, 0xFE, 'a', 0, 0xE9, 0})},
        {"utf-8 asked", Options(u"UTF-8", true, true), "a\xC3\xA9"},
        {"utf-16le marked", Options(u"UTF-16LE", true, false), Bytes({0xFF, 0xFE, 'a', 0, 0xE9, 0})},
        {"utf-16be asked", Options(u"UTF-16BE", false, true), Bytes({0xFE, 0xFF, 0, 'a', 0, 0xE9})},
        {"utf-8 marked", Options(u"UTF-8", true, false),
         "\xEF\xBB\xBF"
         "a\xC3\xA9"},
        {"utf-8 unmarked", Options(u"UTF-8", false, false), "a\xC3\xA9"},
        // A generic name without a wanted mark: the converter's own mark is spent beforehand.
        {"utf-16 unmarked", Options(u"UTF-16", false, false), Bytes({'a', 0, 0xE9, 0})},
        {"utf-32 asked", Options(u"UTF-32", false, true),
         Bytes({0xFF, 0xFE, 0, 0, 'a', 0, 0, 0, 0xE9, 0, 0, 0})},
        {"utf-32 unmarked", Options(u"UTF-32", false, false), Bytes({'a', 0, 0, 0, 0xE9, 0, 0, 0})},
        // The byte order resolves the generic name.
        {"utf-16 big-endian order", Options(u"UTF-16", false, false, 2), Bytes({0, 'a', 0, 0xE9})},
        {"utf-32 little-endian order marked", Options(u"UTF-32", true, false, 1),
         Bytes({0xFF, 0xFE, 0, 0, 'a', 0, 0, 0, 0xE9, 0, 0, 0})},
        // Marks belong to the Unicode encodings only.
        {"latin1 marked", Options(u"ISO-8859-1", true, true), "a\xE9"},
    };
    // With a window of 1 the two characters arrive in separate calls, which shows that the mark is
    // written once at the start and not again for each window.
    for (const Case& c : cases)
        for (size_t window : {0, 1})
        {
            SCOPED_TRACE(testing::Message() << c.name << ", window " << window);
            RecordingHandler handler;
            const Encoded e = Encode(u"a\u00E9", c.options, &handler, window);
            EXPECT_EQ(e.bytes, c.bytes);
            EXPECT_TRUE(handler.reported.empty());
        }
    // An empty text still gets the mark, and nothing of a spent one.
    RecordingHandler handler;
    EXPECT_EQ(Encode(u"", Options(u"UTF-32", false, false), &handler).bytes, "");
    EXPECT_EQ(Encode(u"", Options(u"UTF-16LE", true, false), &handler).bytes, Bytes({0xFF, 0xFE}));
}

TEST(QoIOEncoderICUImplTest, TheHandlerIsAskedAboutTheMarkOnlyForUnicodeTargets)
{
    RecordingHandler handler;
    Encode(u"a", Options(u"UTF-8", false, true), &handler);
    Encode(u"a", Options(u"UTF-16LE", false, true), &handler);
    Encode(u"a", Options(u"windows-1252", false, true), &handler);
    Encode(u"a", Options(u"UTF-16LE", false, false), &handler);
    // Two entries for four runs: true came from UTF-8 and false from UTF-16LE. Neither
    // windows-1252 nor the run with askHandler off led to a question.
    EXPECT_EQ(handler.bomQuestions, (std::vector<bool>{true, false}));
}

TEST(QoIOEncoderICUImplTest, TheHandlerChoosesTheEncodingFromTheText)
{
    struct Case
    {
        const char* name;
        std::u16string text;
        const char16_t* configured;
        const char16_t* resolved;
        std::string bytes;
    };
    const std::u16string declared = u"<?xml version=\"1.0\" encoding=\"windows-1252\"?>\u20AC";
    // A declaration in the text wins over the configured name, the configured name applies when
    // there is none, and UTF-8 is used when both are missing. The euro sign shows the first rule
    // in the bytes: it is the single byte 80 in windows-1252 but would take three bytes in UTF-8.
    const Case cases[] = {
        {"declared", declared, u"UTF-8", u"windows-1252",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\x80"},
        {"default", u"<a>\u00E9</a>", u"", u"UTF-8", "<a>\xC3\xA9</a>"},
        {"configured", u"<a>\u00E9</a>", u"ISO-8859-1", u"ISO-8859-1", "<a>\xE9</a>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingHandler handler;
        const Encoded e = Encode(c.text, Options(c.configured, false, true), &handler);
        EXPECT_EQ(e.bytes, c.bytes);
        EXPECT_EQ(U(dynamic_cast<QoIOEncoderICUImpl*>(e.encoder.GetPointer())->GetResolvedName()),
                  std::u16string(c.resolved));
    }
}

TEST(QoIOEncoderICUImplTest, UnknownEncodingsAreRefused)
{
    // The empty name fails here because askHandler is off; with it on, the previous test gets
    // UTF-8 for the same name.
    for (const char16_t* name : {u"bogus", u""})
    {
        RecordingHandler handler;
        try
        {
            Encode(u"<a/>", Options(name, false, false), &handler);
            ADD_FAILURE() << "no error for " << QoString(name);
        }
        catch (const QoIOError& e)
        {
            EXPECT_EQ(e.GetKind(), 6);
            EXPECT_EQ(e.GetCode(), 13);
            // The error is thrown and the handler also receives exactly one message line for it.
            ASSERT_EQ(handler.Lines<QoIOMessageLine_EncodeUnknownEncoding>().size(), 1u);
            EXPECT_THAT(Utf8(e.GetMessageText()), HasSubstr("Can't save file"));
        }
    }
}

TEST(QoIOEncoderICUImplTest, UnencodableCharactersBecomeTheEncodingsUnderscoreAndAreReported)
{
    struct Case
    {
        const char16_t* encoding;
        std::u16string text;
        std::string bytes;
        std::vector<std::string> details;
    };
    // The substitute is the target's own underscore, so EBCDIC gets 6D and not the ASCII 5F. A
    // surrogate pair counts as one character: two euro signs and an emoji give three underscores
    // but only two details, the second listing both units of the pair.
    const Case cases[] = {
        {u"ISO-8859-1", u"a\u20ACb", "a_b", {"20AC"}},
        {u"ISO-8859-1", u"\u20AC\u20AC\U0001F600", "___", {"20AC", "D83D DE00"}},
        {u"Shift_JIS", u"\u65E5\u00E9", "\x93\xFA_", {"00E9"}},
        {u"ebcdic-cp-us", u"a\u4E9C", "\x81\x6D", {"4E9C"}},
        // A lone surrogate fits no encoding; the UTF-16 '_' has no mark in front.
        {u"UTF-16",
         u"a\xD800"
         u"b",
         Bytes({'a', 0, '_', 0, 'b', 0}),
         {"D800"}},
        {u"UTF-8", u"a\xDC00", "a_", {"DC00"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QoString(c.encoding).ToUTF8String());
        RecordingHandler handler;
        const Encoded e = Encode(c.text, Options(c.encoding, false, false), &handler);
        EXPECT_EQ(e.bytes, c.bytes);
        auto mains = handler.Lines<QoIOMessageLineMain_EncodeInvalidCharSequence>();
        ASSERT_EQ(mains.size(), 1u);
        // The handler is asked once for the whole text, however many characters do not fit.
        ASSERT_EQ(handler.asked.size(), 1u);
        // The adjacent second euro sign adds neither a detail nor to the count, so 2 is expected
        // there. In the next test a repeat comes 150 characters later and is counted again.
        EXPECT_EQ(mains[0]->GetCount(), c.details.size());
        const auto& lines =
            const_cast<QoIOMessageLineMain_EncodeInvalidCharSequence*>(mains[0])->GetChildLines();
        ASSERT_EQ(lines.size(), c.details.size());
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(Utf8(Render(lines[i].GetPointer())), c.details[i]);
    }
    RecordingHandler handler;
    Encode(u"\u20AC", Options(u"ISO-8859-1", false, false), &handler);
    const std::string main = Utf8(Render(handler.Lines<QoIOMessageLineMain_EncodeInvalidCharSequence>()[0]));
    EXPECT_THAT(main, HasSubstr("because 1 character(s) do not fit target encoding"));
    EXPECT_THAT(main, HasSubstr("ISO 8859-1 (Latin-1/West European)"));
}

TEST(QoIOEncoderICUImplTest, AHundredDistinctCharactersAreKeptAndAllCounted)
{
    std::u16string text;
    for (char16_t c = 0x4E00; c < 0x4E00 + 150; ++c)
        text += c;
    text += text;
    RecordingHandler handler;
    // Windows of 7 units cut the 300 units into 43 pieces, so the single report has to be gathered
    // across calls. Of the 150 distinct characters 100 get a child line, while the count covers
    // all 300.
    const Encoded e = Encode(text, Options(u"ISO-8859-1", false, false), &handler, 7);
    EXPECT_EQ(e.bytes, std::string(300, '_'));
    auto mains = handler.Lines<QoIOMessageLineMain_EncodeInvalidCharSequence>();
    ASSERT_EQ(mains.size(), 1u);
    EXPECT_EQ(const_cast<QoIOMessageLineMain_EncodeInvalidCharSequence*>(mains[0])->GetChildLines().size(),
              100u);
    EXPECT_EQ(mains[0]->GetCount(), 300u);
}

TEST(QoIOEncoderICUImplTest, AHandlerThatRefusesStopsTheEncoding)
{
    RecordingHandler handler;
    handler.refuseInvalidCharacters = true;
    try
    {
        Encode(u"a\u20AC", Options(u"ISO-8859-1", false, false), &handler);
        ADD_FAILURE() << "no error";
    }
    catch (const QoIOError& e)
    {
        EXPECT_EQ(e.GetKind(), 6);
        EXPECT_EQ(e.GetCode(), 1);
    }
    // A refusal ends in the exception alone; no message line may have been delivered as well.
    EXPECT_TRUE(handler.reported.empty());
}

TEST(QoIOEncoderICUImplTest, ASurrogatePairSplitBetweenWindowsIsKept)
{
    RecordingHandler handler;
    const std::u16string text = u"a\U0001F600b\U0001F601";
    // The six units are a, a pair, b and a pair. A window of 1 splits both pairs, 2 splits only
    // the first, and 3 splits neither. A half that was not carried over to the next call would
    // come out as an underscore and be reported.
    for (size_t window = 1; window <= 3; ++window)
    {
        EXPECT_EQ(Encode(text, Options(u"UTF-8", false, false), &handler, window).bytes, "a\xF0\x9F\x98\x80"
                                                                                         "b\xF0\x9F\x98\x81");
        EXPECT_EQ(Encode(text, Options(u"UTF-32BE", false, false), &handler, window).bytes,
                  Bytes({0, 0, 0, 'a', 0, 1, 0xF6, 0, 0, 0, 0, 'b', 0, 1, 0xF6, 1}));
    }
    EXPECT_TRUE(handler.reported.empty());
}

TEST(QoIOEncoderICUImplTest, MaxOutputSizeFollowsTheLargestCharacter)
{
    RecordingHandler handler;
    Encoded e = Encode(u"a", Options(u"UTF-8", false, false), &handler);
    // The argument is in bytes, so 1000 means 500 UTF-16 units. At up to 3 bytes per unit in UTF-8
    // that makes 1500, plus 4. A surrogate pair needs 4 bytes for two units and stays within this.
    // Latin-1 needs 1 byte per unit, giving 504.
    EXPECT_EQ(e.encoder->GetMaxOutputSize(1000), 1000u * 3 / 2 + 4);
    e = Encode(u"a", Options(u"ISO-8859-1", false, false), &handler);
    EXPECT_EQ(e.encoder->GetMaxOutputSize(1000), 504u);
}

// The bytes agree with iconv's for the same text, and decode back to it.
TEST(QoIOEncoderICUImplTest, AgreesWithIconvAndRoundTrips)
{
    if (std::system("iconv --version > /dev/null 2>&1") != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "iconv is not installed";
    struct Case
    {
        const char16_t* encoding;
        const char* iconvName;
        std::string utf8;
    };
    // The Unicode names all state their byte order, because iconv puts a mark in front for the
    // generic ones. The ISO-2022-JP text ends in a Japanese character, so its last bytes are the
    // escape back to ASCII that appears only on flushing.
    const Case cases[] = {
        {u"UTF-8", "UTF-8", "x\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"},
        {u"UTF-16LE", "UTF-16LE", "x\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"},
        {u"UTF-16BE", "UTF-16BE", "x\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"},
        {u"UTF-32LE", "UTF-32LE", "x\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"},
        {u"ISO-8859-1", "ISO-8859-1", "caf\xC3\xA9 na\xC3\xAFve \xC3\x9F"},
        {u"windows-1252", "WINDOWS-1252", "\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D \xC5\x93"},
        {u"Shift_JIS", "SHIFT_JIS",
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xE3\x81\x8B\xE3\x81\xAA \xEF\xBD\xB6"},
        {u"EUC-JP", "EUC-JP", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xE3\x81\x8B\xE3\x81\xAA"},
        {u"ISO-2022-JP", "ISO-2022-JP", "ab \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E cd \xE3\x81\x8B"},
        {u"ebcdic-cp-us", "IBM037", "Hello, caf\xC3\xA9!\n"},
    };
    TempFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.iconvName);
        const std::string in = folder / "in.txt", out = folder / "out.bin";
        TempFolder::Write(in, c.utf8);
        const std::string command = std::string("iconv -f UTF-8 -t ") + c.iconvName + " " + in + " > " + out;
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::string expected = TempFolder::Read(out);
        const std::u16string text = FromUTF8(c.utf8);
        RecordingHandler handler;
        for (size_t window : {0, 1, 3})
            EXPECT_EQ(Encode(text, Options(c.encoding, false, false), &handler, window).bytes, expected);
        QoIODecoderOptions options;
        // The decoder is told the encoding by name, since the expected bytes begin with no mark
        // that would reveal it.
        options.spec.name = c.encoding;
        options.detectFlags = 0;
        EXPECT_EQ(DecodeBytes(expected, 65536, &handler, options).text, text);
        // The same handler served the encoding runs and the decoding, so this covers both
        // directions.
        EXPECT_TRUE(handler.reported.empty());
    }
}
} // namespace

} // namespace qoioencodericuimpltest
