/*
 * Feeds byte strings to the ICU-based decoder and checks the text, the encoding it settles on, the
 * line end it finds and the messages that reach a recording handler. Most tests go through
 * DecodeBytes, which takes the input, a window size and a handler, and can hand the decoder back
 * for a look at its state. The encoding is settled on the first chunk, and a trial read of it may
 * be thrown away on the way. Bad sequences become U+FFFD and are gathered under one main message.
 * Small windows check that characters cut between reads come out the same.
 */
#include "io/resolver/QoIODecoderICUImpl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include "Libs/xmldata/src/QoIOError.h"
#include "io/resolver/QoIOMessageLines.h"
#include "tests/io/resolver/RecodingTestSupport.h"
#include "tests/support/Utf8.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoiodecodericuimpltest
{
using namespace RecodingTest;
using testing::HasSubstr;

namespace
{
// Writes the low byte of each unit first, so U+4E9C becomes 9C 4E. No byte-order mark is added;
// the cases that want one put FF FE in front.
std::string Utf16LE(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
    {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

// The high byte goes first, so U+4E9C becomes 4E 9C. As above, a mark is left to the caller.
std::string Utf16BE(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
    {
        out += static_cast<char>(c >> 8);
        out += static_cast<char>(c & 0xFF);
    }
    return out;
}

// Holds for ASCII input alone: the upper three bytes are always written as zero, so 'a' becomes 61
// 00 00 00 and a character above U+00FF would lose its high byte.
std::string Utf32LE(const std::u16string& ascii)
{
    std::string out;
    for (char16_t c : ascii)
        out += std::string(1, static_cast<char>(c)) + std::string(3, '\0');
    return out;
}

// The handler's lists give out const lines while RenderAsText is called on a non-const one, hence
// the cast. The text is built at the time of the call, so a count that grows later is not in it.
QoString Render(const QoXMLAppOutputMsgLine* line)
{
    QoString text;
    const_cast<QoXMLAppOutputMsgLine*>(line)->RenderAsText(text, nullptr);
    return text;
}

// One decode from the first bytes to the encoding in use, the text and the warnings.
struct DecodeCase
{
    const char* name;
    // A std::string rather than a char pointer, because the UTF-16 and UTF-32 rows are full of
    // zero bytes.
    std::string bytes;
    std::u16string text;
    const char16_t* encoding;
    // In the rows below this is 0 for UTF-8 and the single-byte encodings, 1 for UTF-16, 2 for
    // UTF-32 and 3 for EBCDIC.
    int32_t family;
    // 1 is little-endian and 2 big-endian; rows without a byte order of two- or four-byte units
    // have 0.
    int32_t byteOrder;
    bool mark;
    int widthWarnings;
    int unknownWarnings;
};

const std::u16string kDecl = u"<?xml version=\"1.0\"?><a/>";

// FF FE alone is the UTF-16 mark, but FF FE 00 00 is the UTF-32 one, so the longer mark has to be
// tried before the shorter. With a mark the name stays the generic "UTF-16" and the order is kept
// in byteOrder; without one the order becomes part of the name, as in "UTF-16LE". Literals with
// zero bytes need an explicit length, or they would end at the first one.
const DecodeCase kDecodeCases[] = {
    // A UTF-8 mark: the marked encoding, the mark itself dropped from the text, no warning.
    {"utf8 mark", "\xEF\xBB\xBF<?xml version=\"1.0\"?><a>\xC3\xA9</a>",
     u"<?xml version=\"1.0\"?><a>\u00E9</a>", u"UTF-8", 0, 0, true, 0, 0},
    // A UTF-16 mark and a declaration of the same encoding: no switch.
    {"utf16 le mark declared", "\xFF\xFE" + Utf16LE(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>"),
     u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", u"UTF-16", 1, 1, true, 0, 0},
    {"utf16 be mark", "\xFE\xFF" + Utf16BE(u"<a>\u4E9C</a>"), u"<a>\u4E9C</a>", u"UTF-16", 1, 2, true, 0, 0},
    // The converter reads the mark itself: a second one is a character of the text.
    {"utf16 be two marks", "\xFE\xFF" + Utf16BE(u"\uFEFF<a/>"), u"\uFEFF<a/>", u"UTF-16", 1, 2, true, 0, 0},
    {"utf32 le mark", std::string("\xFF\xFE\0\0", 4) + Utf32LE(u"<a/>"), u"<a/>", u"UTF-32", 2, 1, true, 0,
     0},
    // Without a mark the declared generic name is read in the byte order that the first bytes show.
    {"utf16 le shape declared", Utf16LE(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>"),
     u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", u"UTF-16LE", 1, 1, false, 0, 0},
    {"utf32 le shape declared", Utf32LE(u"<?xml version=\"1.0\" encoding=\"UTF-32\"?><a/>"),
     u"<?xml version=\"1.0\" encoding=\"UTF-32\"?><a/>", u"UTF-32LE", 2, 1, false, 0, 0},
    // Big-endian without a mark does not fit a declared "UTF-16": warned, the detected order stays.
    {"utf16 be shape declared", Utf16BE(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>"),
     u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", u"UTF-16BE", 1, 2, false, 1, 0},
    // Plain ASCII shapes declaring a single-byte encoding: switched and decoded again.
    {"latin1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>",
     u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\u00E9</a>", u"ISO-8859-1", 0, 0, false, 0, 0},
    {"windows-1252 declared", "<?xml version='1.0' encoding='windows-1252'?><a>\x80\x93</a>",
     u"<?xml version='1.0' encoding='windows-1252'?><a>\u20AC\u201C</a>", u"windows-1252", 0, 0, false, 0, 0},
    // Neither mark nor declaration: the default encoding.
    {"utf8 default", "<a>\xE6\x97\xA5\xE6\x9C\xAC</a>", u"<a>\u65E5\u672C</a>", u"UTF-8", 0, 0, false, 0, 0},
    // An unknown declared name: warned, the default is used.
    {"bogus declared", "<?xml version=\"1.0\" encoding=\"bogus\"?><a>\xC3\xA9</a>",
     u"<?xml version=\"1.0\" encoding=\"bogus\"?><a>\u00E9</a>", u"UTF-8", 0, 0, false, 0, 1},
    // A declared wide encoding on single-byte shapes: warned, the default is used.
    {"utf16 declared on bytes", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>",
     u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", u"UTF-8", 0, 0, false, 1, 0},
    // The mark outweighs the declaration.
    {"utf8 mark declared utf16", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>\xC3\xA9</a>",
     u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>\u00E9</a>", u"UTF-8", 0, 0, true, 1, 0},
    // EBCDIC declaring an alias of the detected code page: no switch.
    {"ebcdic",
     "\x4C\x6F\xA7\x94\x93\x40\xA5\x85\x99\xA2\x89\x96\x95\x7E\x7F\xF1\x4B\xF0\x7F"
     "\x40\x85\x95\x83\x96\x84\x89\x95\x87\x7E\x7F\xC9\xC2\xD4\xF0\xF3\xF7\x7F"
     "\x6F\x6E\x4C\x81\x6E\x51\x4C\x61\x81\x6E",
     u"<?xml version=\"1.0\" encoding=\"IBM037\"?><a>\u00E9</a>", u"ebcdic-cp-us", 3, 0, false, 0, 0},
    // Without a declaration the default UTF-8 does not fit EBCDIC: warned, the code page stays.
    {"ebcdic undeclared",
     "\x4C\x6F\xA7\x94\x93\x40\xA5\x85\x99\xA2\x89\x96\x95\x7E\x7F\xF1\x4B\xF0\x7F\x6F\x6E",
     u"<?xml version=\"1.0\"?>", u"ebcdic-cp-us", 3, 0, false, 1, 0},
};

TEST(QoIODecoderICUImplTest, ChoosesTheEncodingAndDecodes)
{
    for (const DecodeCase& c : kDecodeCases)
    {
        SCOPED_TRACE(c.name);
        RecordingHandler handler;
        // The window is larger than any row, so this test is about the choice of encoding and not
        // about cut input.
        const Decoded d = DecodeBytes(c.bytes, 65536, &handler);
        EXPECT_EQ(d.text, c.text) << Hex(d.text);
        EXPECT_EQ(U(d.encoding.name), std::u16string(c.encoding));
        EXPECT_EQ(d.encoding.family, c.family);
        EXPECT_EQ(d.encoding.byteOrder, c.byteOrder);
        EXPECT_EQ(d.encoding.hasBOM != 0, c.mark);
        EXPECT_EQ(handler.Lines<QoIOMessageLine_DecodeEncodingCharWidthMismatch>().size(),
                  size_t(c.widthWarnings));
        EXPECT_EQ(handler.Lines<QoIOMessageLine_DecodeUnknownContentDeterminedEncoding>().size(),
                  size_t(c.unknownWarnings));
        // Rows such as "latin1 declared" hold bytes that are not ASCII, so this also shows that
        // nothing from a discarded trial read gets out.
        EXPECT_TRUE(handler.Lines<QoIOMessageLineMain_DecodeInvalidCharSequence>().empty());
        for (const QoXMLAppOutputMsgLineHandle& line : handler.reported)
            EXPECT_EQ(line->GetSeverity(), QoXMLAppOutputMsgLine::SeverityWarning);
    }
}

TEST(QoIODecoderICUImplTest, WarningsNameBothEncodings)
{
    {
        // The two blocks have a handler each, so that the size checks count the lines of one
        // decode.
        RecordingHandler handler;
        DecodeBytes("<?xml version=\"1.0\" encoding=\"bogus\"?><a/>", 65536, &handler);
        auto lines = handler.Lines<QoIOMessageLine_DecodeUnknownContentDeterminedEncoding>();
        ASSERT_EQ(lines.size(), 1u);
        const std::string text = Utf8(Render(lines[0]));
        EXPECT_THAT(text, HasSubstr("bogus"));
        EXPECT_THAT(text, HasSubstr("UTF-8"));
        // The name of the resource is not set in this test; it comes from the location that the
        // test support gives the decoder.
        EXPECT_THAT(text, HasSubstr("test.xml"));
    }
    {
        RecordingHandler handler;
        DecodeBytes(Utf16BE(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>"), 65536, &handler);
        auto lines = handler.Lines<QoIOMessageLine_DecodeEncodingCharWidthMismatch>();
        ASSERT_EQ(lines.size(), 1u);
        const std::string text = Utf8(Render(lines[0]));
        // The refused name comes first and the encoding really used second. The input is
        // big-endian without a mark, so the fallback names the byte order found.
        EXPECT_THAT(text, HasSubstr("decoded as 'UTF-16' - resorting to 'UTF-16BE'"));
    }
}

TEST(QoIODecoderICUImplTest, BinaryContentIsRefused)
{
    // The second literal has 13 characters; length 14 takes in its terminating NUL, which makes
    // seven whole little-endian units with a U+0000 in the middle. The third has zeros at offsets
    // 2, 4, 7, 9 and 12, both even and odd, so it fits no two-byte shape. Zero bytes alone do not
    // make content binary: "<a>\0x\0\0</a>" is decoded in a later test.
    for (const std::string& bytes :
         {std::string("abcd\0\0\0\0efgh", 12), std::string("a\0b\0c\0\0\0d\0e\0f", 14),
          std::string("\x01\x02\0\x03\0\x04\x05\0\x06\0\x07\x08\0\x09\x0A\x0B\x0C", 17)})
    {
        RecordingHandler handler;
        try
        {
            DecodeBytes(bytes, 65536, &handler);
            ADD_FAILURE() << "binary content was decoded";
        }
        catch (const QoIOError& e)
        {
            EXPECT_EQ(e.GetKind(), 7);
            EXPECT_EQ(e.GetCode(), 13);
            // The line is reported to the handler as well as being thrown as an error, so both
            // ways must carry it.
            EXPECT_EQ(handler.Lines<QoIOMessageLine_DecodeBinaryFile>().size(), 1u);
            EXPECT_THAT(Utf8(e.GetMessageText()), HasSubstr("Can't load binary file"));
        }
    }
}

TEST(QoIODecoderICUImplTest, AnEncodingICUCannotOpenIsRefused)
{
    QoIODecoderOptions options;
    // With detection off the first bytes cannot replace the configured name, so "bogus" reaches
    // the converter.
    options.detectFlags = 0;
    options.spec.name = u"bogus";
    RecordingHandler handler;
    // Nothing detected: a configured name that cannot decode anything is warned about, and without
    // a converter the content cannot be read.
    EXPECT_THROW(DecodeBytes("<a/>", 65536, &handler, options), QoIOError);
    // The warning comes before the failure, so the handler has it even though DecodeBytes never
    // returned.
    EXPECT_EQ(handler.Lines<QoIOMessageLine_DecodeEncodingCharWidthMismatch>().size(), 1u);
}

TEST(QoIODecoderICUImplTest, ConfiguredEncodingAndDetectFlags)
{
    struct Case
    {
        const char* name;
        // 15 and 7 differ in the bit of value 8, which is the one that lets the declaration be
        // read.
        uint64_t flags;
        const char16_t* configured;
        std::string bytes;
        std::u16string text;
        const char16_t* encoding;
    };
    // Byte 80 tells the two single-byte encodings apart: it is U+20AC in windows-1252 and U+0080
    // in ISO-8859-1. The last row has two marks in its bytes, one written by hand and one from
    // U+FEFF in the text; the first is dropped and the second stays as a character.
    const Case cases[] = {
        // A configured encoding stands in for the handler's default.
        {"configured latin1", 15, u"ISO-8859-1", "<a>\xE9</a>", u"<a>\u00E9</a>", u"ISO-8859-1"},
        // The declaration still wins over it.
        {"declared over configured", 15, u"ISO-8859-1", "<?xml version='1.0' encoding='windows-1252'?>\x80",
         u"<?xml version='1.0' encoding='windows-1252'?>\u20AC", u"windows-1252"},
        // Without the declaration flag the declaration is not read.
        {"declaration not asked", 7, u"ISO-8859-1", "<?xml version='1.0' encoding='windows-1252'?>\x80",
         u"<?xml version='1.0' encoding='windows-1252'?>\u0080", u"ISO-8859-1"},
        // Without it a mark decides at once.
        {"mark without declaration flag", 7, u"", "\xEF\xBB\xBF<a>\xC3\xA9</a>", u"<a>\u00E9</a>", u"UTF-8"},
        // No detection at all: the configured encoding, with its byte order.
        {"no detection", 0, u"UTF-16", Utf16BE(u"<a>\u4E9C</a>"), u"<a>\u4E9C</a>", u"UTF-16BE"},
        {"no detection default", 0, u"", "<a>\xC3\xA9</a>", u"<a>\u00E9</a>", u"UTF-8"},
        // A converter of one byte order leaves the mark in the text, where it is dropped.
        {"no detection marked", 0, u"UTF-16LE", "\xFF\xFE" + Utf16LE(u"\uFEFF<a/>"), u"\uFEFF<a/>",
         u"UTF-16LE"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QoIODecoderOptions options;
        options.detectFlags = c.flags;
        options.spec.name = c.configured;
        // The bytes of this row are big-endian and carry no mark, and with detection off nothing
        // else could tell the order. The generic name and order 2 together give "UTF-16BE".
        if (c.flags == 0 && std::u16string(c.configured) == u"UTF-16")
            options.spec.byteOrder = 2;
        RecordingHandler handler;
        const Decoded d = DecodeBytes(c.bytes, 65536, &handler, options);
        EXPECT_EQ(d.text, c.text) << Hex(d.text);
        EXPECT_EQ(U(d.encoding.name), std::u16string(c.encoding));
        // Holds even for the row whose declaration is not read: a declaration that was not asked
        // for causes no warning.
        EXPECT_TRUE(handler.reported.empty());
    }
}

TEST(QoIODecoderICUImplTest, WithoutAChoiceTheTrialRunStandsAndItsMessagesAreReported)
{
    RecordingHandler handler;
    // The handler then offers no default encoding, and the bytes have neither mark nor
    // declaration, so nothing replaces the US-ASCII of the trial.
    handler.declineDefault = true;
    const Decoded d = DecodeBytes("<a>\xE9\xE9</a>", 65536, &handler);
    EXPECT_EQ(d.text, u"<a>\uFFFD\uFFFD</a>");
    EXPECT_EQ(U(d.encoding.name), u"US-ASCII");
    auto mains = handler.Lines<QoIOMessageLineMain_DecodeInvalidCharSequence>();
    ASSERT_EQ(mains.size(), 1u);
    // One distinct sequence, met twice.
    EXPECT_EQ(mains[0]->GetCount(), 1u);
    // The trial's handler was asked, not ours.
    EXPECT_TRUE(handler.asked.empty());
}

TEST(QoIODecoderICUImplTest, TheMessagesOfADiscardedTrialAreDropped)
{
    // The trial decodes as US-ASCII and meets two invalid bytes; the default UTF-8 then reads them as
    // one character.
    RecordingHandler handler;
    const Decoded d = DecodeBytes("<a>\xC3\xA9</a>", 65536, &handler);
    // Had the trial stood, the two bytes C3 A9 would have given two U+FFFD, as in the test above.
    EXPECT_EQ(d.text, u"<a>\u00E9</a>");
    EXPECT_TRUE(handler.reported.empty());
}

// A first chunk of ASCII alone, the first byte past it outside ASCII: the encoding chosen from the
// declaration (or the default, or none) reads the rest.
TEST(QoIODecoderICUImplTest, AnASCIIFirstChunkLeavesTheRestToTheChosenEncoding)
{
    struct Case
    {
        const char* name;
        std::string declaration;
        std::string tail;
        std::u16string text;
        const char16_t* encoding;
        bool declineDefault;
        // The number of main lines, not of bad sequences: one line gathers all that a decode
        // meets.
        size_t invalid;
    };
    const Case cases[] = {
        {"utf8 declared", "<?xml version='1.0' encoding='UTF-8'?>", "\xC3\xA9", u"\u00E9", u"UTF-8", false,
         0},
        {"utf8 in lower case", "<?xml version='1.0' encoding='utf-8'?>", "\xC3\xA9", u"\u00E9", u"utf-8",
         false, 0},
        {"utf8 by default", "", "\xE6\x97\xA5", u"\u65E5", u"UTF-8", false, 0},
        {"latin1 declared", "<?xml version='1.0' encoding='ISO-8859-1'?>", "\xE9", u"\u00E9", u"ISO-8859-1",
         false, 0},
        {"windows-1252 declared", "<?xml version='1.0' encoding='windows-1252'?>", "\x80", u"\u20AC",
         u"windows-1252", false, 0},
        {"us-ascii declared", "<?xml version='1.0' encoding='US-ASCII'?>", "\xE9", u"\uFFFD", u"US-ASCII",
         false, 1},
        {"no default", "", "\xE9", u"\uFFFD", u"US-ASCII", true, 1},
    };
    // Longer than the first chunk of 64 KiB, so the tail is read after the encoding has been
    // settled and cannot influence the choice.
    const std::string filler(70000, 'a');
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingHandler handler;
        handler.declineDefault = c.declineDefault;
        const Decoded d = DecodeBytes(c.declaration + "<a>" + filler + c.tail + "</a>", 4096, &handler);
        EXPECT_GT(d.windows, 1u);
        // The declaration and the filler are widened byte by byte, which is right because they are
        // ASCII. The tail is not, so its expected text is given separately.
        EXPECT_EQ(d.text, std::u16string(c.declaration.begin(), c.declaration.end()) + u"<a>" +
                              std::u16string(filler.begin(), filler.end()) + c.text + u"</a>");
        // The name is kept as the document spells it: a declared "utf-8" is not turned into
        // "UTF-8".
        EXPECT_EQ(U(d.encoding.name), std::u16string(c.encoding));
        EXPECT_EQ(handler.Lines<QoIOMessageLineMain_DecodeInvalidCharSequence>().size(), c.invalid);
    }
}

TEST(QoIODecoderICUImplTest, InvalidSequencesAreSubstitutedAndReportedOncePerKind)
{
    RecordingHandler handler;
    // C3 28: a lead byte without its trail; FF: never valid; E2 82 28 cut short; C3 28 again.
    const Decoded d = DecodeBytes("<a>\xC3(\xFF\xE2\x82(\xC3(</a>", 65536, &handler);
    // E2 82 is one cut sequence and gives one U+FFFD, not two. The "(" that cuts a sequence is not
    // swallowed with it but decoded as itself. Four places are substituted, although the sequences
    // are three distinct ones.
    EXPECT_EQ(d.text, u"<a>\uFFFD(\uFFFD\uFFFD(\uFFFD(</a>");
    auto mains = handler.Lines<QoIOMessageLineMain_DecodeInvalidCharSequence>();
    ASSERT_EQ(mains.size(), 1u);
    // The handler is asked once, at the first bad sequence; its answer holds for the rest of the
    // decode. The line it was asked about is the same object that is reported, so its count and
    // details can still grow after the question.
    ASSERT_EQ(handler.asked.size(), 1u);
    EXPECT_EQ(handler.asked[0].GetPointer(), mains[0]);
    // Distinct sequences: C3, FF, E2 82; the repeated C3 is not counted again.
    EXPECT_EQ(mains[0]->GetCount(), 3u);
    const auto& details =
        const_cast<QoIOMessageLineMain_DecodeInvalidCharSequence*>(mains[0])->GetChildLines();
    // The details stand in the order in which the sequences were first met.
    ASSERT_EQ(details.size(), 3u);
    EXPECT_EQ(Utf8(Render(details[0].GetPointer())), "C3");
    EXPECT_EQ(Utf8(Render(details[1].GetPointer())), "FF");
    EXPECT_EQ(Utf8(Render(details[2].GetPointer())), "E2 82");
    const std::string main = Utf8(Render(mains[0]));
    EXPECT_THAT(main, HasSubstr("contains 3 character(s) which do not fit encoding"));
    EXPECT_THAT(main, HasSubstr("Unicode UTF-8"));
}

TEST(QoIODecoderICUImplTest, TheMainLineIsAskedAboutWithCountZero)
{
    struct CountingHandler : RecordingHandler
    {
        int32_t& OnWarning(int32_t& answer, const QoResourceIdentifier& resource,
                           QoXMLAppOutputMsgLine* line) override
        {
            auto* main = dynamic_cast<QoIOMessageLineMain_DecodeInvalidCharSequence*>(line);
            // Has to be read here, during the question, because the count of the same line goes up
            // afterwards. -1 means that a line of another type was asked about, and the initial -2
            // that no question came at all.
            countWhenAsked = main ? int(main->GetCount()) : -1;
            textWhenAsked = Render(line).ToUTF8String();
            // The base class still records the question and gives the answer, so the decode goes
            // on as with a plain recording handler.
            return RecordingHandler::OnWarning(answer, resource, line);
        }
        int countWhenAsked = -2;
        std::string textWhenAsked;
    } handler;
    DecodeBytes("<a>\xFF</a>", 65536, &handler);
    // The question comes before the sequence is counted. With a count of zero the text cannot name
    // a number and says "one or more" instead.
    EXPECT_EQ(handler.countWhenAsked, 0);
    EXPECT_THAT(handler.textWhenAsked, HasSubstr("one or more characters which do not fit encoding"));
}

TEST(QoIODecoderICUImplTest, AHandlerThatRefusesStopsTheDecoding)
{
    RecordingHandler handler;
    // The answer to the question then stops the decode at FF, the first bad byte.
    handler.refuseInvalidCharacters = true;
    try
    {
        DecodeBytes("<a>\xFF</a>", 65536, &handler);
        ADD_FAILURE() << "no error";
    }
    catch (const QoIOError& e)
    {
        EXPECT_EQ(e.GetKind(), 7);
        EXPECT_EQ(e.GetCode(), 1);
        // An ASSERT, because the next check reads the first element.
        ASSERT_EQ(e.GetMessageLines().size(), 1u);
        EXPECT_NE(dynamic_cast<const QoIOMessageLineMain_DecodeInvalidCharSequence*>(
                      e.GetMessageLines()[0].GetPointer()),
                  nullptr);
    }
    EXPECT_EQ(handler.asked.size(), 1u);
    // A refused line travels with the error and is not reported a second time to the handler.
    EXPECT_TRUE(handler.reported.empty());
}

TEST(QoIODecoderICUImplTest, AtMostAHundredSequencesAreKeptButAllAreCounted)
{
    // 150 distinct invalid sequences: a lone lead byte followed by different ASCII letters is one
    // sequence each time only when the bytes differ, so use two-byte cut sequences E0 xx.
    std::string bytes = "<a>";
    int distinct = 0;
    // Each pair is the start of a three-byte character, and the space after it cuts it, so the two
    // bytes form one sequence: E1 80, E1 81 and so on. Six leads with 25 trails, 80 to 98, give
    // 150 distinct ones. These leads take any trail from 80 to BF as their second byte; others,
    // such as E0, do not.
    for (int lead : {0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6})
        for (int trail = 0x80; trail < 0x80 + 25; ++trail)
        {
            bytes += static_cast<char>(lead);
            bytes += static_cast<char>(trail);
            bytes += ' ';
            ++distinct;
        }
    bytes += "</a>";
    // Guards the input itself: the numbers checked below are derived from 150.
    ASSERT_EQ(distinct, 150);
    RecordingHandler handler;
    const Decoded d = DecodeBytes(bytes, 65536, &handler);
    auto mains = handler.Lines<QoIOMessageLineMain_DecodeInvalidCharSequence>();
    ASSERT_EQ(mains.size(), 1u);
    // The count goes on past the limit of kept sequences, so the message tells the full number
    // while it lists 100 details.
    EXPECT_EQ(mains[0]->GetCount(), 150u);
    EXPECT_EQ(const_cast<QoIOMessageLineMain_DecodeInvalidCharSequence*>(mains[0])->GetChildLines().size(),
              100u);

    // Handed to DecodeBytes so that the decoder's own list can be looked at after the run.
    QoIORecoder decoder;
    DecodeBytes(bytes + bytes, 65536, &handler, QoIODecoderOptions(), &decoder);
    // Repeats are not counted while the list has room; once it is full everything counts.
    auto* icu = dynamic_cast<QoIORecoderICUImpl*>(decoder.GetPointer());
    ASSERT_NE(icu, nullptr);
    EXPECT_EQ(icu->GetInvalidBytes().size(), 100u);
    mains = handler.Lines<QoIOMessageLineMain_DecodeInvalidCharSequence>();
    // The handler is the same as in the first run and keeps its lines, so the second run's line is
    // at index 1.
    ASSERT_EQ(mains.size(), 2u);
    // In the first copy 100 sequences fill the list and the other 50 are counted without being
    // kept. In the second copy the list is full from the start, so all 150 count again, even the
    // 100 that are in it. That makes 300.
    EXPECT_EQ(mains[1]->GetCount(), 100u + 50u + 150u);
}

TEST(QoIODecoderICUImplTest, SequencesAreKeptToEightBytesAndComparedAsKept)
{
    // Makes the inherited RecordInvalidBytes public and takes over the constructors, so that the
    // recording can be tested with chosen bytes, without input that would produce them.
    struct Probe : QoIODecoderICUImpl
    {
        using QoIODecoderICUImpl::QoIODecoderICUImpl;
        using QoIORecoderICUImpl::RecordInvalidBytes;
    };
    RecordingHandler handler;
    QoRefHandle<Probe> probe = new Probe(Location(), &handler, QoIODecoderOptions());
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The cut to eight bytes comes before the comparison. The calls with 12, 9 and 8 bytes all
    // become 01 to 08 and are one sequence; the call with 2 bytes is a second one, although it is
    // a prefix of the first. So the count is 2.
    probe->RecordInvalidBytes(bytes, 12);
    probe->RecordInvalidBytes(bytes, 9); // the same eight bytes once cut
    probe->RecordInvalidBytes(bytes, 8);
    probe->RecordInvalidBytes(bytes, 2);
    // No decode has run or ended here: recording alone creates the main line, gets it to the
    // handler and keeps it up to date.
    auto mains = handler.Lines<QoIOMessageLineMain_DecodeInvalidCharSequence>();
    ASSERT_EQ(mains.size(), 1u);
    EXPECT_EQ(mains[0]->GetCount(), 2u);
    const auto& details =
        const_cast<QoIOMessageLineMain_DecodeInvalidCharSequence*>(mains[0])->GetChildLines();
    ASSERT_EQ(details.size(), 2u);
    EXPECT_EQ(Utf8(Render(details[0].GetPointer())), "01 02 03 04 05 06 07 08");
    EXPECT_EQ(Utf8(Render(details[1].GetPointer())), "01 02");
}

TEST(QoIODecoderICUImplTest, NulCharactersBecomeReplacementCharacters)
{
    RecordingHandler handler;
    const Decoded d = DecodeBytes(std::string("<a>\0x\0\0</a>", 11), 65536, &handler);
    EXPECT_EQ(d.text, u"<a>\uFFFDx\uFFFD\uFFFD</a>");
    auto mains = handler.Lines<QoIOMessageLineMain_DecodeInvalidCharSequence>();
    ASSERT_EQ(mains.size(), 1u);
    const auto& details =
        const_cast<QoIOMessageLineMain_DecodeInvalidCharSequence*>(mains[0])->GetChildLines();
    ASSERT_EQ(details.size(), 1u);
    // A zero is shown as two bytes, the width of a char16_t, though each one is a single byte in
    // this input. The three zeros are the same sequence, so they give one detail and a count of 1.
    EXPECT_EQ(Utf8(Render(details[0].GetPointer())), "00 00");
    EXPECT_EQ(mains[0]->GetCount(), 1u);
}

// Past the first chunk U+0000 is looked for only where the converter may have made one: in ASCII
// runs of every alignment, right after a multi-byte character and behind a malformed byte.
TEST(QoIODecoderICUImplTest, NulCharactersPastTheFirstChunkBecomeReplacementCharacters)
{
    struct Case
    {
        std::string bytes;
        std::u16string text;
    };
    // In the fourth case the literal is split after \xA9, because the digits that follow would
    // otherwise be read as part of the escape. Its length is 2 + 16 + 1 = 19: the character, a
    // full run of sixteen ASCII bytes and then the zero.
    const Case cases[] = {
        {std::string("\0", 1), u"\uFFFD"},
        {std::string("x\0y\0", 4), u"x\uFFFDy\uFFFD"},
        {std::string("\xC3\xA9\0", 3), u"\u00E9\uFFFD"},
        {std::string("\xC3\xA9"
                     "0123456789abcdef\0",
                     19),
         u"\u00E90123456789abcdef\uFFFD"},
        {std::string("\xFF\0", 2), u"\uFFFD\uFFFD"},
    };
    for (const Case& c : cases)
        for (size_t offset = 0; offset < 20; ++offset)
        {
            // 70000 puts the case behind the first chunk, and the twenty offsets move it through
            // every position of a block of sixteen bytes. The text after it makes sure that
            // decoding goes on properly behind the zero.
            const std::string before(70000 + offset, 'a');
            const std::string after(40, 'b');
            RecordingHandler handler;
            const Decoded d = DecodeBytes(before + c.bytes + after, 4096, &handler);
            EXPECT_EQ(d.text, std::u16string(before.begin(), before.end()) + c.text +
                                  std::u16string(after.begin(), after.end()))
                << offset;
            EXPECT_GT(d.windows, 2u);
        }
}

// A reader that refuses U+0000 where it stands keeps it: in the first chunk and past it, with line
// ends still counted and normalised around it, and nothing reported.
TEST(QoIODecoderICUImplTest, NulCharactersStayWhenKept)
{
    QoIODecoderOptions options;
    options.keepZeroUnits = 1;
    const std::string after(40, 'b');
    // With 0 the zeros are in the first chunk; with 70003 they are past it and not at the start of
    // a block of sixteen. The two ranges are handled differently, so both are needed.
    for (const size_t before : {size_t(0), size_t(70003)})
    {
        SCOPED_TRACE(before);
        RecordingHandler handler;
        // The length 14 is 4 for "<ab>", 5 for the zero, "x", CR, LF and zero, and 5 for "</ab>".
        const std::string bytes = std::string(before, 'a') + std::string("<ab>\0x\r\n\0</ab>", 14) + after;
        const Decoded d = DecodeBytes(bytes, 4096, &handler, options);
        EXPECT_EQ(d.text, std::u16string(before, u'a') + std::u16string(u"<ab>\0x\r\n\0</ab>", 14) +
                              std::u16string(after.begin(), after.end()));
        EXPECT_TRUE(handler.Lines<QoIOMessageLineMain_DecodeInvalidCharSequence>().empty());
    }
    // UTF-16: the converter makes the U+0000 itself.
    RecordingHandler handler;
    // The twelve bytes are the mark and five units: "<", "a", ">", U+0000 and "<".
    const Decoded d = DecodeBytes(std::string("\xFF\xFE<\0a\0>\0\0\0<\0", 12), 65536, &handler, options);
    EXPECT_EQ(d.text, std::u16string(u"<a>\0<", 5));
    EXPECT_TRUE(handler.Lines<QoIOMessageLineMain_DecodeInvalidCharSequence>().empty());
}

TEST(QoIODecoderICUImplTest, ASequenceCutOffAtTheEndIsSubstitutedAndReported)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char16_t* configured;
        std::u16string text;
        // The bytes left over at the end, in input order: the high surrogate D83D is 3D D8 in
        // little-endian input.
        const char* detail;
    };
    // In the odd-byte case 78 is the first half of a unit whose second half never comes. It must
    // not be read as an "x".
    const Case cases[] = {
        {"utf-8 two of three", "<a>x</a>\xE2\x82", u"", u"<a>x</a>\uFFFD", "E2 82"},
        {"utf-8 lead only", "<a>x</a>\xF0", u"", u"<a>x</a>\uFFFD", "F0"},
        {"utf-16 odd byte", std::string("\xFF\xFE<\0a\0>\0x", 9), u"", u"<a>\uFFFD", "78"},
        {"utf-16 high surrogate", std::string("\xFF\xFE<\0a\0>\0\x3D\xD8", 10), u"", u"<a>\uFFFD", "3D D8"},
        {"shift_jis lead", "<a>\x82", u"Shift_JIS", u"<a>\uFFFD", "82"},
    };
    // With a window of 1 the bytes of a sequence arrive one at a time. The decoder cannot tell
    // that E2 or E2 82 is cut off until the source ends, so it has to hold them back and then
    // report them together. Neither the substitute nor the detail may depend on the window.
    for (const Case& c : cases)
        for (uint64_t window : {1, 2, 3, 7, 65536})
        {
            SCOPED_TRACE(testing::Message() << c.name << ", windows of " << window);
            QoIODecoderOptions options;
            options.spec.name = c.configured;
            RecordingHandler handler;
            const Decoded d = DecodeBytes(c.bytes, window, &handler, options);
            EXPECT_EQ(d.text, c.text) << Hex(d.text);
            auto mains = handler.Lines<QoIOMessageLineMain_DecodeInvalidCharSequence>();
            ASSERT_EQ(mains.size(), 1u);
            EXPECT_EQ(mains[0]->GetCount(), 1u);
            const auto& details =
                const_cast<QoIOMessageLineMain_DecodeInvalidCharSequence*>(mains[0])->GetChildLines();
            ASSERT_EQ(details.size(), 1u);
            EXPECT_EQ(Utf8(Render(details[0].GetPointer())), c.detail);
        }
}

TEST(QoIODecoderICUImplTest, UnassignedCodesAreReportedToo)
{
    // 85 40 is well-formed Shift_JIS but maps to nothing.
    QoIODecoderOptions options;
    options.spec.name = u"Shift_JIS";
    RecordingHandler handler;
    const Decoded d = DecodeBytes("<a>\x85\x40</a>", 65536, &handler, options);
    // One U+FFFD stands for both bytes. The 40 belongs to the code as its trail, so no "@" appears
    // in the text.
    EXPECT_EQ(d.text, u"<a>\uFFFD</a>");
    auto mains = handler.Lines<QoIOMessageLineMain_DecodeInvalidCharSequence>();
    ASSERT_EQ(mains.size(), 1u);
    EXPECT_THAT(Utf8(Render(mains[0])), HasSubstr("Shift-JIS (Japanese)"));
}

TEST(QoIODecoderICUImplTest, ReportingCanBeSwitchedOff)
{
    QoIORecoder decoder;
    RecordingHandler handler;
    // The decoder is made here rather than by DecodeBytes, because reporting has to be switched
    // off before the first byte is read.
    CreateIODecoder(decoder, Location(), &handler, QoIODecoderOptions());
    SetRecoderReporting(decoder, false);
    SetRecoderReporting(QoIORecoder(), true); // ignored
    // Holds both kinds of replacement, a malformed byte and a zero; each becomes a U+FFFD below.
    // Switching reporting off changes the messages and not the text.
    QoByteFrameBuffer source = new SlicedByteBuffer(std::string("<a>\xFF\0</a>", 9), 65536);
    QoTextFrameBuffer text = new QoIORecodingBufferImpl(source, decoder);
    std::u16string all;
    for (const char16_t* w = text->First(); w; w = text->Next())
        all.append(w, text->windowEnd - text->windowStart);
    EXPECT_EQ(all, std::u16string(u"<a>\uFFFD\uFFFD</a>"));
    EXPECT_TRUE(handler.reported.empty());
    // Without a question the handler has no chance to refuse, so the decode runs to the end.
    EXPECT_TRUE(handler.asked.empty());
}

TEST(QoIODecoderICUImplTest, LineEndsAreCountedInTheFirstChunkAndOptionallyNormalised)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool normalise;
        std::u16string text;
        const char16_t* lineEnd;
    };
    // The most frequent line end wins. "mixed" has one of each kind, and the tie goes to LF, which
    // is also the result when there is none. In "cr cr lf" the pairs win by two to one LF; if the
    // first CRs counted too, CR would tie with them at two.
    const Case cases[] = {
        {"mixed", "a\r\nb\nc\rd", false, u"a\r\nb\nc\rd", u"\n"},
        {"mixed normalised", "a\r\nb\nc\rd", true, u"a\rb\rc\rd", u"\n"},
        {"crlf", "a\r\nb\r\nc\n", false, u"a\r\nb\r\nc\n", u"\r\n"},
        {"cr", "a\rb\rc\r\nd", false, u"a\rb\rc\r\nd", u"\r"},
        {"cr at the end", "a\rb\r", false, u"a\rb\r", u"\r"},
        {"cr normalised", "a\r\rb", true, u"a\r\rb", u"\r"},
        {"none", "abc", false, u"abc", u"\n"},
        {"lf", "a\nb", true, u"a\rb", u"\n"},
        // Two CRs before an LF: the first is not counted by itself.
        {"cr cr lf", "a\r\r\nb\r\r\nc\n", false, u"a\r\r\nb\r\r\nc\n", u"\r\n"},
    };
    for (const Case& c : cases)
        for (uint64_t window : {1, 3, 65536})
        {
            SCOPED_TRACE(testing::Message() << c.name << ", windows of " << window);
            QoIODecoderOptions options;
            // Normalising turns each line end into a single CR. The reported line end still tells
            // what the source used: "a\nb" is read as "a\rb" but reported as LF.
            options.normaliseLineEnds = c.normalise;
            RecordingHandler handler;
            const Decoded d = DecodeBytes(c.bytes, window, &handler, options);
            EXPECT_EQ(d.text, c.text) << Hex(d.text);
            // A window of 1 separates the CR from its LF, and a CR may also be the last byte of
            // all. The count must come out the same in these cases.
            EXPECT_EQ(d.lineEnd, std::u16string(c.lineEnd));
        }
}

TEST(QoIODecoderICUImplTest, OnlyTheFirstChunkDecidesTheLineEnd)
{
    // 64 KiB of LF lines first, then CR LF lines: the first chunk decides.
    std::string bytes;
    // Stops at exactly 70000 bytes, 14000 lines, so the first 64 KiB hold LF alone.
    while (bytes.size() < 70000)
        bytes += "line\n";
    // More than the 14000 LF lines, so a count over the whole text would have chosen CR LF.
    for (int i = 0; i < 20000; ++i)
        bytes += "line\r\n";
    RecordingHandler handler;
    const Decoded d = DecodeBytes(bytes, 65536, &handler);
    EXPECT_EQ(d.lineEnd, u"\n");
    EXPECT_GT(d.windows, 1u);
    // A byte-order mark character later in the text is text.
    const Decoded withMarks = DecodeBytes("\xEF\xBB\xBF\xEF\xBB\xBFx", 65536, &handler);
    EXPECT_EQ(withMarks.text, u"\uFEFFx");
}

TEST(QoIODecoderICUImplTest, ResetForgetsTheDetectionAndTheRecordedSequences)
{
    QoIORecoder decoder;
    RecordingHandler handler;
    DecodeBytes("\xEF\xBB\xBF<a>\xFF</a>", 65536, &handler, QoIODecoderOptions(), &decoder);
    auto* icu = dynamic_cast<QoIODecoderICUImpl*>(decoder.GetPointer());
    ASSERT_NE(icu, nullptr);
    // Checked before the reset as well, since an empty list afterwards proves nothing if it was
    // never filled.
    EXPECT_EQ(icu->GetInvalidBytes().size(), 1u);
    EXPECT_EQ(U(icu->GetDetected().name), u"UTF-8");
    decoder->Reset();
    EXPECT_TRUE(icu->GetInvalidBytes().empty());
    EXPECT_TRUE(icu->GetDetected().name.IsEmpty());
    // 5 is the family when nothing has been detected; it differs from the 0 that UTF-8 has.
    EXPECT_EQ(icu->GetDetected().family, 5);
}

TEST(QoIODecoderICUImplTest, NamesForMessages)
{
    struct Case
    {
        const char16_t* configured;
        std::string bytes;
        const char* shown;
    };
    // The shown name may add a description or differ from the configured one, as "Codepage 1252
    // (Western)" does, while KOI8-R is shown by its plain name.
    const Case cases[] = {
        {u"UTF-8", "<a/>", "Unicode UTF-8"},    {u"windows-1252", "<a/>", "Codepage 1252 (Western)"},
        {u"EUC-KR", "<a/>", "EUC-KR (Korean)"}, {u"EUC-JP", "<a/>", "EUC-JP (Japanese)"},
        {u"KOI8-R", "<a/>", "KOI8-R"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QoString(c.configured).ToUTF8String());
        QoIODecoderOptions options;
        // Keeps detection from replacing the configured name: "<a/>" alone would fit all of these
        // encodings.
        options.detectFlags = 0;
        options.spec.name = c.configured;
        RecordingHandler handler;
        QoIORecoder decoder;
        DecodeBytes(c.bytes, 65536, &handler, options, &decoder);
        QoString shown;
        GetEncodingNameForMessages(*dynamic_cast<QoIORecoderICUImpl*>(decoder.GetPointer()), shown);
        EXPECT_EQ(Utf8(shown), c.shown);
    }
}

TEST(QoIODecoderICUImplTest, MaxOutputSizeFollowsTheSmallestCharacter)
{
    QoIORecoder decoder;
    CreateIODecoder(decoder, Location(), nullptr, QoIODecoderOptions());
    // There is no handler in this test, so the decoder also has to work with a null one.
    DecodeBytes("<a/>", 65536, nullptr, QoIODecoderOptions(), &decoder);
    // A UTF-8 character can be as short as one byte and becomes a char16_t of two, so 1000 bytes
    // may grow to 2000.
    EXPECT_EQ(decoder->GetMaxOutputSize(1000), 2000u);
    DecodeBytes(std::string("\xFF\xFE<\0a\0/\0>\0", 10), 65536, nullptr, QoIODecoderOptions(), &decoder);
    // The smallest UTF-16 character has two bytes and stays at two, so the output is no larger
    // than the input.
    EXPECT_EQ(decoder->GetMaxOutputSize(1000), 1000u);
}
} // namespace

// UTF-8 is decoded without ICU where the input is well formed: the text and the reported sequences
// must stay what ICU's converter alone gives, wherever the windows cut the input.
TEST(QoIODecoderICUImplTest, UTF8DecodesAsICUDoesOverAnyWindows)
{
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const std::string ascii20 = "abcdefghijklmnopqrst";
    // The expected results are not written out but taken from ICU. In "cut between non-ASCII", C3
    // is cut by E2 82 A9, F0 9F is cut by C3 A9, and 80 stands alone. The text is U+FFFD, U+20A9,
    // U+FFFD, U+00E9, U+FFFD, U+65E5, and the sequences are C3, F0 9F and 80.
    const Case cases[] = {
        {"ascii only", "<a>" + ascii20 + ascii20 + "</a>"},
        {"two, three and four bytes", "<a>\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80x\xC2\x80\xDF\xBF</a>"},
        {"edges of the ranges",
         "\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        {"overlong and surrogate forms",
         "a\xC0\xAF b\xC1\xBF c\xE0\x9F\xBF d\xED\xA0\x80 e\xF0\x8F\xBF\xBF f"},
        {"beyond U+10FFFF and bad leads", "a\xF4\x90\x80\x80 b\xF5\x80 c\xF8\x88\x80\x80\x80 d\xFF\xFE e"},
        {"lone trails", "a\x80\xBF b\x80x"},
        {"cut before ASCII", "a\xC3 b\xE2\x82 c\xF0\x9F\x98 d"},
        {"cut between non-ASCII", "\xC3\xE2\x82\xA9\xF0\x9F\xC3\xA9\x80\xE6\x97\xA5"},
        {"cut at the end", "<a>" + ascii20 + "\xF0\x9F\x98"},
        // A non-ASCII byte at each place of a block of sixteen.
        {"runs", ascii20 + "\xC3\xA9" + ascii20.substr(0, 15) + "\xFF" + ascii20.substr(0, 14) +
                     "\xE6\x97\xA5" + ascii20},
    };

    struct Reference
    {
        std::u16string text;
        std::vector<std::string> sequences; // distinct, in order met
    };
    // Decodes the whole input in one call with a plain ICU converter, so no window can influence
    // the result that the decoder is measured against.
    const auto reference = [](const std::string& bytes)
    {
        // ICU takes a plain function pointer, which a capturing lambda cannot be, so a static
        // member is used and the list travels through the context pointer.
        struct Recorder
        {
            static void Call(const void* context, UConverterToUnicodeArgs* args, const char* units,
                             int32_t length, UConverterCallbackReason reason, UErrorCode* status)
            {
                auto* seen = static_cast<std::vector<std::string>*>(const_cast<void*>(context));
                // ICU also calls this when the converter is reset or closed. Those calls carry no
                // bad input and must not enter the list.
                if (reason == UCNV_ILLEGAL || reason == UCNV_UNASSIGNED || reason == UCNV_IRREGULAR)
                {
                    std::string hex;
                    for (int32_t i = 0; i < length; ++i)
                    {
                        // Room for a space, two hex digits and the terminating NUL. The format has
                        // to match the rendered details, as in "E2 82", because the strings are
                        // compared below.
                        char part[4];
                        std::snprintf(part, sizeof part, i ? " %02X" : "%02X",
                                      static_cast<unsigned char>(units[i]));
                        hex += part;
                    }
                    if (std::find(seen->begin(), seen->end(), hex) == seen->end())
                        seen->push_back(hex);
                }
                // Does the actual replacement by U+FFFD. Without it the bad bytes would leave no
                // trace in the reference text.
                UCNV_TO_U_CALLBACK_SUBSTITUTE(nullptr, args, units, length, reason, status);
            }
        };
        Reference out;
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open("UTF-8", &status);
        ucnv_setToUCallBack(converter, &Recorder::Call, &out.sequences, nullptr, nullptr, &status);
        // UTF-8 yields at most one unit for each byte, bad bytes included, so one call is enough
        // and the target never overflows.
        std::u16string target(bytes.size() * 2 + 4, u'\0');
        UChar* t = reinterpret_cast<UChar*>(target.data());
        const char* s = bytes.data();
        // The flush argument is true, since a sequence cut at the end is reported only when the
        // converter knows that no more input follows.
        ucnv_toUnicode(converter, &t, t + target.size(), &s, s + bytes.size(), nullptr, true, &status);
        target.resize(static_cast<size_t>(t - reinterpret_cast<UChar*>(target.data())));
        ucnv_close(converter);
        out.text = target;
        return out;
    };

    for (const Case& c : cases)
    {
        const Reference expected = reference(c.bytes);
        // The sizes 16 and 17 lie at and just past a block of sixteen bytes, and the small ones
        // cut every multi-byte character somewhere.
        for (uint64_t window : {1, 2, 3, 5, 16, 17, 65536})
        {
            SCOPED_TRACE(testing::Message() << c.name << ", windows of " << window);
            QoIODecoderOptions options;
            options.spec.name = u"UTF-8";
            // Detection is off so that UTF-8 is used from the first byte and no trial in another
            // encoding takes place.
            options.detectFlags = 0;
            RecordingHandler handler;
            const Decoded d = DecodeBytes(c.bytes, window, &handler, options);
            EXPECT_EQ(d.text, expected.text) << Hex(d.text);
            std::vector<std::string> reported;
            for (const auto* main : handler.Lines<QoIOMessageLineMain_DecodeInvalidCharSequence>())
                for (const auto& detail :
                     const_cast<QoIOMessageLineMain_DecodeInvalidCharSequence*>(main)->GetChildLines())
                    reported.push_back(Utf8(Render(detail.GetPointer())));
            // Compares the order as well as the content. A well-formed case has no main line, so
            // both lists are empty.
            EXPECT_EQ(reported, expected.sequences);
        }
    }
}

} // namespace qoiodecodericuimpltest
