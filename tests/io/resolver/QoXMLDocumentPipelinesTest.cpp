/*
 * Runs saving, raw byte writing, trial encoding and loading as a caller would, and compares the
 * results with known bytes, Python's encoders or a reload. A save goes from a text buffer through
 * line-end conversion and the encoder to an output found by the resolver; a load goes from the
 * location through the decoder to the parser. PipelineHandler logs what the handler is told, so
 * that order can be checked as well as results. The failure tests look at whether the old file
 * stays, what the file error holds and whether the reporting switch returns to its former state.
 */
#include "io/resolver/QoXMLDocumentPipelines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoIOError.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataFrameBufferImpl.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataTextOptions.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "io/resolver/QoIODecoderICUImpl.h"
#include "io/resolver/QoIOEncoderICUImpl.h"
#include "io/resolver/QoIOMessageLines.h"
#include "io/resolver/QoIORecodingBufferImpl.h"
#include "io/resolver/QoIOResolver.h"
#include "io/resolver/QoXMLFileError.h"
#include "platform/win32/Files.h"
#include "platform/win32/SystemErrors.h"
#include "tests/io/resolver/IOTestSupport.h"
#include "tests/io/resolver/RecodingTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/TempFolder.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldocumentpipelinestest
{
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace
{
// Records, in order, what the pipelines tell the handler, and whether reporting was on when the
// layers below reported a line. Answers the invalid-characters question as told.
class PipelineHandler : public QoIODefaultEventHandler
{
public:
    void BeginWrite(const QoResourceIdentifier& resource) override
    {
        QoString text;
        resource.ToString(text);
        events.push_back("begin " + Utf8(text));
    }
    void EndWrite(const QoResourceIdentifier& /*resource*/, bool success) override
    {
        events.push_back(success ? "end ok" : "end failed");
    }
    void ReportMessage(const QoResourceIdentifier& resource, QoXMLAppOutputMsgLine* line) override
    {
        // The pipelines switch reporting off while they work, so a line that arrives with
        // reporting on gets its own event name; the failure tests count those and expect none.
        events.push_back(IsReportingEnabled() ? "report logged" : "report");
        QoIODefaultEventHandler::ReportMessage(resource, line);
    }
    // Logs the question, runs the hook and only then answers, so the hook sees the disk as it is
    // while the conversion waits. An answer of 0 refuses and stops the conversion; otherwise the
    // default handler decides.
    int32_t& OnWarning(int32_t& answer, const QoResourceIdentifier& resource,
                       QoXMLAppOutputMsgLine* line) override
    {
        events.push_back("invalid characters");
        if (atInvalidCharacters)
            atInvalidCharacters();
        if (refuseInvalidCharacters)
            return answer = 0;
        return QoIODefaultEventHandler::OnWarning(answer, resource, line);
    }
    // Can throw a std::runtime_error, which is no QoIOError, to show how an exception foreign to
    // the pipelines travels through them.
    bool DetectEncoding(const QoResourceIdentifier& resource, const char16_t* text, uint64_t length,
                        QoString& name) override
    {
        if (throwOnDetect)
            throw std::runtime_error("detection failed");
        return QoIODefaultEventHandler::DetectEncoding(resource, text, length, name);
    }
    bool ShouldWriteByteOrderMark(const QoResourceIdentifier& resource, bool isUTF8, bool current) override
    {
        events.push_back("mark question");
        return QoIODefaultEventHandler::ShouldWriteByteOrderMark(resource, isUTF8, current);
    }

    std::vector<std::string> events;
    bool refuseInvalidCharacters = false;
    bool throwOnDetect = false;
    std::function<void()> atInvalidCharacters;
};

// A text in windows of a fixed number of characters, each copied into the same block.
class SlicedTextBuffer : public QoFrameBufferImpl<char16_t>
{
public:
    SlicedTextBuffer(std::u16string content, uint64_t windowSize)
        : content(std::move(content)), windowSize(windowSize), block(windowSize)
    {
    }
    const char16_t* First() override
    {
        windowEnd = 0;
        return Next();
    }
    // Moves on by one window and returns null when none is left. With 14 characters and windows of
    // 4 the windows are 0-4, 4-8, 8-12 and 12-14; the next call finds start and end both at 14.
    // Empty content gives null at the first call.
    const char16_t* Next() override
    {
        // Here windowEnd is still the end of the previous window and so the start of the one asked
        // for. The throw comes before the window fields change.
        if (failAt != 0 && windowEnd >= failAt)
            throw std::bad_alloc();
        windowStart = windowEnd;
        windowEnd = std::min<uint64_t>(windowStart + windowSize, content.size());
        // Wipes the whole block first, so a reader that keeps a pointer into an earlier window, or
        // reads past a short last one, gets # characters that the comparisons then show.
        std::fill(block.begin(), block.end(), u'#');
        std::copy(content.begin() + static_cast<long>(windowStart),
                  content.begin() + static_cast<long>(windowEnd), block.begin());
        window = block.data();
        ++windows;
        return windowEnd > windowStart ? window : nullptr;
    }
    // Windows only move forward, so an earlier position means starting over. Returns false for a
    // position at or beyond the end of the text.
    bool Load(uint64_t position) override
    {
        if (position < windowStart)
            First();
        while (position >= windowEnd)
            if (Next() == nullptr)
                return false;
        return true;
    }
    int32_t GetSourceKind() override { return SourceInMemory; }
    int64_t GetByteSize() override { return static_cast<int64_t>(2 * content.size()); }
    const char16_t* Restart() override { return First(); }

    std::u16string content;
    uint64_t windowSize;
    std::vector<char16_t> block;
    uint64_t failAt = 0; // a window starting here throws (0: none)
    int windows = 0;
};

// The event BeginWrite gives for a local path.
std::string Begin(const std::string& path)
{
    return "begin file://" + path;
}

// Without a window size the whole text is one memory buffer; with one it is cut into pieces, to
// test what the pipelines carry over from window to window.
QoTextFrameBuffer Text(const std::u16string& text, uint64_t windowSize = 0)
{
    if (windowSize != 0)
        return new SlicedTextBuffer(text, windowSize);
    return new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), true);
}

QoIOEncoderOptions Encoding(const char16_t* name, bool mark = false)
{
    QoIOEncoderOptions options;
    options.spec.name = name;
    options.spec.hasBOM = mark ? 1 : 0;
    return options;
}

// Switches the write seam of the file layer off at the end of a test.
struct WriteFault
{
    // The fault is set by a plain function and would outlast the test, so the destructor clears
    // it, also when a failed assertion or an exception leaves the scope early. Zero bytes with
    // ERROR_SUCCESS stands for no fault, so cases without one can use the same guard.
    WriteFault(uint64_t bytes, DWORD error) { QoSetWriteFileFault(bytes, error); }
    ~WriteFault() { QoSetWriteFileFault(0, ERROR_SUCCESS); }
};

bool Save(const std::string& path, const QoTextFrameBuffer& text, QoIOEventHandler* handler,
          QoXMLFileError& error, const QoIOEncoderOptions& encode, const char16_t* lineEnd = nullptr)
{
    return SaveBufferToLocation(text, U16(path).c_str(), handler, error, QoIOAccessOptions(), encode,
                                lineEnd);
}

struct Reread
{
    std::u16string text;
    QoIOEncodingSpec encoding;
    std::u16string lineEnd;
};

// Reads a location back as the file store does: detection, then the whole decoded text.
Reread ReadBack(const std::string& path)
{
    PipelineHandler handler;
    QoIORecoder decoder;
    CreateIODecoder(decoder, Location(path), &handler, QoIODecoderOptions());
    QoTextFrameBuffer text;
    CreateRecodingFileBuffer(text, decoder, U16(path).c_str(), &handler, QoIOAccessOptions());
    Reread out;
    // The decoder was created without any data and learns encoding and line end from what passes
    // through it, so this loop has to run before the two questions below. The length of a window
    // comes from its bounds, not from a closing zero.
    for (const char16_t* w = text->First(); w != nullptr; w = text->Next())
        out.text.append(w, text->windowEnd - text->windowStart);
    out.encoding = GetDecoderEncoding(decoder);
    out.lineEnd = GetDecoderLineEnd(decoder);
    return out;
}

std::u16string Replace(std::u16string text, const std::u16string& from, const std::u16string& to)
{
    // Continues behind the inserted text, because that may contain the searched one. Turning LF
    // into CR LF in a, LF, b finds the LF at 1 and goes on at 3; going on at 2 would find the same
    // LF again without end.
    for (size_t at = 0; (at = text.find(from, at)) != std::u16string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// Python's encoding of a text, with the mark the codec writes or the one asked for.
std::string PythonEncode(const std::u16string& text, const std::string& codec, const std::string& mark)
{
    // Text and mark travel as hex, so no quoting or console encoding can change them. The mark is
    // put in front by hand because the codecs used here write none themselves. No answer from
    // Python gives an empty string, which cannot equal the bytes of a saved document.
    const auto lines =
        PythonPeer::Run("print((bytes.fromhex(lines[2]) + units(lines[0]).encode(lines[1])).hex())",
                        {PythonPeer::HexUnits(text), codec, PythonPeer::HexBytes(mark)});
    return lines.empty() ? std::string() : PythonPeer::BytesFromHex(lines[0]);
}

// Frees a loaded document through DeleteSelf at the end of the scope, and accepts null since
// failed loads return it. Copying is deleted because two owners would free the same document
// twice.
struct Owned
{
    explicit Owned(QoXMLData* document) : document(document) {}
    ~Owned()
    {
        if (document)
            document->DeleteSelf();
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    QoXMLData* document;
};

// --- saving: encodings, marks and line ends -----------------------------------------------------

struct RoundTripCase
{
    const char* title;
    const char16_t* encoding; // empty: the text's declaration decides
    bool mark;
    const char16_t* lineEnd;
    const char* codec; // Python's name
    std::string markBytes;
    const char16_t* detected; // what a reload finds
};

// The text has LF line ends; the save gives it the line end of the case.
const std::u16string kDocument =
    u"<?xml version=\"1.0\" encoding=\"ENC\"?>\n<r a=\"\u00E9\">caf\u00E9\n\u00FC\u00DF\n</r>\n";

TEST(QoXMLDocumentPipelinesTest, SaveAndReloadKeepEncodingMarkAndLineEnds)
{
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is not installed; it judges the saved bytes";
    const RoundTripCase cases[] = {
        {"utf-8 lf", u"UTF-8", false, u"\n", "utf-8", "", u"UTF-8"},
        {"utf-8 mark crlf", u"UTF-8", true, u"\r\n", "utf-8", "\xEF\xBB\xBF", u"UTF-8"},
        {"utf-16le mark crlf", u"UTF-16LE", true, u"\r\n", "utf-16-le", "\xFF\xFE", u"UTF-16LE"},
        {"utf-16be mark cr", u"UTF-16BE", true, u"\r", "utf-16-be", "\xFE\xFF", u"UTF-16BE"},
        {"latin-1 cr", u"ISO-8859-1", false, u"\r", "latin-1", "", u"ISO-8859-1"},
        {"declared latin-1 crlf", u"", false, u"\r\n", "latin-1", "", u"ISO-8859-1"},
    };
    for (const RoundTripCase& c : cases)
    {
        SCOPED_TRACE(c.title);
        TempFolder folder;
        const std::string path = folder / "doc.xml";
        TempFolder::Write(path, "old content");
        // The text must declare the encoding it is saved in, since a reload of the Latin-1 cases
        // has no mark to go by. The accented letters in kDocument all exist in Latin-1, so no case
        // meets an invalid character.
        const std::u16string declared =
            *c.encoding ? std::u16string(c.encoding) : std::u16string(u"ISO-8859-1");
        const std::u16string text = Replace(kDocument, u"ENC", declared);
        QoIOEncoderOptions encode = Encoding(c.encoding, c.mark);
        // Only the case without a name leaves the choice to the handler, so its encoding has to
        // come from the declaration.
        encode.askHandler = *c.encoding == 0;

        PipelineHandler handler;
        QoXMLFileError error;
        ASSERT_TRUE(Save(path, Text(text), &handler, error, encode, c.lineEnd)) << Utf8(error.GetMessage());
        EXPECT_THAT(handler.events, ElementsAre(Begin(path), "end ok"));
        const std::string saved = TempFolder::Read(path);
        // This plain replacement is right only because the text has no CR; an existing CR LF would
        // become CR CR LF.
        const std::u16string written = Replace(text, u"\n", c.lineEnd);
        EXPECT_EQ(PythonPeer::HexBytes(saved),
                  PythonPeer::HexBytes(PythonEncode(written, c.codec, c.markBytes)));

        // What the file store learns on reload, handed back to the next save, writes the same bytes.
        const Reread again = ReadBack(path);
        EXPECT_EQ(again.text, written);
        EXPECT_EQ(Utf8(QoString(again.encoding.GetResolvedName())), Utf8(QoString(c.detected)));
        EXPECT_EQ(again.encoding.hasBOM != 0, c.mark);
        EXPECT_EQ(again.lineEnd, std::u16string(c.lineEnd));
        QoIOEncoderOptions reencode;
        reencode.spec = again.encoding;
        // The reread text already has the line ends of the case, so this conversion must take CR
        // LF as one line end; treating its halves apart would double them and change the bytes.
        ASSERT_TRUE(Save(path, Text(again.text), &handler, error, reencode, again.lineEnd.c_str()));
        EXPECT_EQ(PythonPeer::HexBytes(TempFolder::Read(path)), PythonPeer::HexBytes(saved));
        EXPECT_THAT(folder.Names(), ElementsAre("doc.xml"));
    }
}

TEST(QoXMLDocumentPipelinesTest, LineEndsAreKeptOrConvertedAcrossWindows)
{
    struct Case
    {
        const char* title;
        const char16_t* lineEnd;
        std::string expected;
    };
    // A CR LF pair cut by the window boundary (windows of 4) is still one line end.
    const std::u16string text = u"ab\rc\nd\r\n\r\ne\n\rf";
    // LF followed by CR is two line ends, also across a boundary: the LF at index 11 closes the
    // third window and the CR at 12 opens the fourth, so the crlf case has two CR LF between e and
    // f. The text holds six line ends, and so does each converted result.
    const Case cases[] = {
        {"kept", nullptr, "ab\rc\nd\r\n\r\ne\n\rf"},
        {"crlf", u"\r\n", "ab\r\nc\r\nd\r\n\r\ne\r\n\r\nf"},
        {"lf", u"\n", "ab\nc\nd\n\ne\n\nf"},
        {"cr", u"\r", "ab\rc\rd\r\re\r\rf"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        TempFolder folder;
        PipelineHandler handler;
        QoXMLFileError error;
        ASSERT_TRUE(Save(folder / "t.txt", Text(text, 4), &handler, error, Encoding(u"UTF-8"), c.lineEnd));
        EXPECT_EQ(TempFolder::Read(folder / "t.txt"), c.expected);
    }
}

TEST(QoXMLDocumentPipelinesTest, EmptyTextLeavesZeroBytesWithoutMark)
{
    TempFolder folder;
    const std::string path = folder / "empty.xml";
    TempFolder::Write(path, "<old/>");
    for (const char16_t* lineEnd : {static_cast<const char16_t*>(nullptr), u"\r\n"})
    {
        PipelineHandler handler;
        QoXMLFileError error;
        // A mark is requested, yet the file ends up with zero bytes. The first pass also shows
        // that saving nothing still replaces the old content; the second starts from the emptied
        // file.
        ASSERT_TRUE(Save(path, Text(u""), &handler, error, Encoding(u"UTF-16LE", true), lineEnd));
        EXPECT_EQ(TempFolder::Read(path), "");
        EXPECT_THAT(handler.events, ElementsAre(Begin(path), "end ok"));
    }
}

TEST(QoXMLDocumentPipelinesTest, SurrogatePairCutByWindowsIsWrittenWhole)
{
    TempFolder folder;
    PipelineHandler handler;
    QoXMLFileError error;
    // Windows of 3: the pair of U+1F600 falls on the boundary between the first two.
    const std::u16string text = u"ab\U0001F600cd\U00010348";
    ASSERT_TRUE(Save(folder / "pair.txt", Text(text, 3), &handler, error, Encoding(u"UTF-8")));
    // The literal is split because c and d are hex digits and would otherwise be read as part of
    // the escape before them. The second pair lies whole in the third window.
    EXPECT_EQ(TempFolder::Read(folder / "pair.txt"), "ab\xF0\x9F\x98\x80"
                                                     "cd\xF0\x90\x8D\x88");
    EXPECT_THAT(handler.events, ElementsAre(Begin(folder / "pair.txt"), "end ok"));
}

// --- saving: failures ----------------------------------------------------------------------------

TEST(QoXMLDocumentPipelinesTest, SaveToInvalidLocationOpensNothing)
{
    for (bool logging : {true, false})
    {
        SCOPED_TRACE(logging ? "logging on" : "logging off");
        PipelineHandler handler;
        // Both settings are tried because the save changes the switch while it works: the event
        // below must read "report" even when logging was on, and the former value must be back
        // afterwards.
        handler.SetReportingEnabled(logging);
        QoXMLFileError error;
        EXPECT_FALSE(SaveBufferToLocation(Text(u"<a/>"), u"http://host/a|b.xml", &handler, error,
                                          QoIOAccessOptions(), Encoding(u"UTF-8"), u"\r\n"));
        EXPECT_EQ(error.GetKind(), QoXMLFileError::KindInvalidLocation);
        EXPECT_EQ(error.GetLevel(), 1);
        EXPECT_FALSE(error.GetMessage().IsEmpty());
        // One line, heard with logging off; no write begun.
        EXPECT_THAT(handler.events, ElementsAre("report"));
        EXPECT_EQ(handler.IsReportingEnabled(), logging);
    }
}

TEST(QoXMLDocumentPipelinesTest, EmptyOrNullLocationFailsWithoutWriting)
{
    for (const char16_t* location : {u"", static_cast<const char16_t*>(nullptr)})
    {
        SCOPED_TRACE(location ? "empty" : "null");
        PipelineHandler handler;
        QoXMLFileError error;
        EXPECT_FALSE(SaveBufferToLocation(Text(u"<a/>"), location, &handler, error, QoIOAccessOptions(),
                                          Encoding(u"UTF-8"), nullptr));
        // Which kind of failure it is stays open, and a begin event would be allowed, as long as
        // no write ends as a success.
        EXPECT_NE(error.GetKind(), QoXMLFileError::KindNone);
        EXPECT_EQ(std::count(handler.events.begin(), handler.events.end(), "end ok"), 0);
        QoXMLFileError loadError;
        EXPECT_EQ(Owned(LoadXMLDocumentFromLocation(location, 1, &handler, loadError, QoIOAccessOptions(),
                                                    QoIODecoderOptions()))
                      .document,
                  nullptr);
        EXPECT_NE(loadError.GetKind(), QoXMLFileError::KindNone);
        EXPECT_TRUE(handler.IsReportingEnabled());
    }
}

TEST(QoXMLDocumentPipelinesTest, SaveToBuiltInLocationFailsBeforeWriting)
{
    PipelineHandler handler;
    QoXMLFileError error;
    // The built-in store cannot be opened for writing. The failure comes before BeginWrite, so the
    // handler hears neither a begin nor an end, and SaveBufferToLocation turns it into a file
    // error of a general kind.
    EXPECT_FALSE(SaveBufferToLocation(Text(u"<a/>"), u"morvane://ystream/xml.xsd", &handler, error,
                                      QoIOAccessOptions(), Encoding(u"UTF-8"), nullptr));
    EXPECT_EQ(error.GetKind(), QoXMLFileError::KindOtherIO);
    EXPECT_EQ(error.GetLevel(), 1);
    EXPECT_TRUE(handler.events.empty());
    EXPECT_TRUE(handler.IsReportingEnabled());

    // The layer below lets the same error pass on, also before BeginWrite.
    const QoIOError thrown = CatchIOError(
        [&]
        {
            // WriteBytesToLocation does not translate the error, so the caller sees
            // KindOpenOutput, which the save above reported as KindOtherIO.
            WriteBytesToLocation(QoByteFrameBuffer(new RecodingTest::SlicedByteBuffer("x", 1)),
                                 Location("morvane://ystream/xml.xsd"), &handler, QoIOAccessOptions());
        });
    EXPECT_EQ(thrown.GetKind(), QoIOError::KindOpenOutput);
    EXPECT_EQ(thrown.GetCode(), 1);
    EXPECT_TRUE(handler.events.empty());
}

// A long text whose only character that Latin-1 cannot hold lies in a late window.
std::u16string LongTextWithBadCharacterAt(size_t size, size_t at)
{
    // Puts an LF after each 80 letters, at 80, 161, 242 and so on; a size of 200000 makes 2469 of
    // them, the last at 199988. The bad character is set afterwards and replaces what is there, so
    // it must not hit an LF or the count would be one less; 199000 lies between the ones at 198935
    // and 199016.
    std::u16string text(size, u'x');
    for (size_t i = 80; i < size; i += 81)
        text[i] = u'\n';
    text[at] = u'\u4E2D';
    return text;
}

// Each failure is run with and without an old file; afterwards the folder must hold exactly what
// it held before the save.
TEST(QoXMLDocumentPipelinesTest, FailedSaveLeavesOldFileAndNoTemporaryFile)
{
    struct Case
    {
        const char* title;
        bool refuse;         // the handler stops the encoder at the bad character
        uint64_t faultAfter; // a write error after so many bytes (0: none)
        int kind;            // of the file error
        int level;
    };
    // The bad character at 199000 lies in the fourth window of 65536 characters, since three
    // windows end at 196608. The 2456 CR added before it move it to 201456, still below the fourth
    // window's end at 262144. A limit of 100000 bytes falls between the ends of the first and
    // second window, at 65536 and 131072.
    const Case cases[] = {
        {"encoding stopped in the fourth window", true, 0, QoXMLFileError::KindEncode, 2},
        {"disk full after 100000 bytes", false, 100000, QoXMLFileError::KindOtherIO, 1},
        {"disk full at once", false, 1, QoXMLFileError::KindOtherIO, 1},
    };
    const std::u16string text = LongTextWithBadCharacterAt(200000, 199000);
    for (const Case& c : cases)
    {
        for (bool exists : {true, false})
        {
            SCOPED_TRACE(std::string(c.title) + (exists ? ", file exists" : ", new file"));
            TempFolder folder;
            const std::string path = folder / "data.xml";
            const std::string old = "<?xml version=\"1.0\"?>\r\n<old>\u00e9</old>\r\n";
            if (exists)
                TempFolder::Write(path, old);
            PipelineHandler handler;
            handler.refuseInvalidCharacters = c.refuse;
            // When the encoder stops, the earlier windows are already in a new file beside the old.
            uintmax_t writtenBeside = 0;
            handler.atInvalidCharacters = [&]
            {
                // Counts the bytes of whatever stands beside data.xml at the moment of the
                // question, which is where the new content is kept until the save succeeds.
                for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
                    if (entry.path().filename() != "data.xml")
                        writtenBeside += entry.file_size();
            };
            QoXMLFileError error;
            bool saved;
            {
                // The inner block ends the fault before the checks and before the next round,
                // which writes its old file anew.
                const WriteFault fault(c.faultAfter, c.faultAfter ? ERROR_DISK_FULL : ERROR_SUCCESS);
                saved = Save(path, Text(text), &handler, error, Encoding(u"ISO-8859-1"), u"\r\n");
            }
            EXPECT_FALSE(saved);
            // Three full windows at one Latin-1 byte per character make 196608 bytes. The
            // disk-full cases skip this, since their hook need not have run.
            if (c.refuse)
            {
                EXPECT_GE(writtenBeside, 3u * 65536u);
            }
            EXPECT_EQ(error.GetKind(), c.kind);
            EXPECT_EQ(error.GetLevel(), c.level);
            EXPECT_FALSE(error.GetMessage().IsEmpty());
            // The question and unlogged reports may lie between the two, so only the first and the
            // last event are fixed.
            EXPECT_EQ(handler.events.front(), Begin(path));
            EXPECT_EQ(handler.events.back(), "end failed");
            EXPECT_EQ(std::count(handler.events.begin(), handler.events.end(), "end ok"), 0);
            EXPECT_EQ(std::count(handler.events.begin(), handler.events.end(), "report logged"), 0);
            EXPECT_TRUE(handler.IsReportingEnabled());
            if (exists)
            {
                EXPECT_EQ(TempFolder::Read(path), old);
                EXPECT_THAT(folder.Names(), ElementsAre("data.xml"));
            }
            else
            {
                EXPECT_TRUE(folder.Names().empty());
            }
        }
    }
}

TEST(QoXMLDocumentPipelinesTest, AcceptedBadCharactersAreWrittenAsUnderscore)
{
    TempFolder folder;
    const std::string path = folder / "data.xml";
    PipelineHandler handler;
    QoXMLFileError error;
    ASSERT_TRUE(Save(path, Text(LongTextWithBadCharacterAt(200000, 199000)), &handler, error,
                     Encoding(u"ISO-8859-1"), u"\r\n"));
    // Latin-1 takes one byte per character and the replacement is a single underscore, so only the
    // added CR characters enlarge the file.
    const std::string saved = TempFolder::Read(path);
    // Every LF became CR LF: 200000 characters, 2469 of them line ends.
    EXPECT_EQ(saved.size(), 200000u + 2469u);
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '_'), 1);
    EXPECT_EQ(std::count(handler.events.begin(), handler.events.end(), "invalid characters"), 1);
}

TEST(QoXMLDocumentPipelinesTest, OtherExceptionsPassThroughWithLoggingRestored)
{
    for (bool logging : {true, false})
    {
        SCOPED_TRACE(logging ? "logging on" : "logging off");
        TempFolder folder;
        const std::string path = folder / "data.xml";
        TempFolder::Write(path, "<old/>");
        // The raw pointer is kept to set failAt before the handle takes the buffer. Windows start
        // at 0, 100 and 200, so two are delivered before the third throws in the middle of the
        // save.
        auto* sliced = new SlicedTextBuffer(std::u16string(300, u'a'), 100);
        sliced->failAt = 200;
        const QoTextFrameBuffer text(sliced);
        PipelineHandler handler;
        handler.SetReportingEnabled(logging);
        QoXMLFileError error;
        EXPECT_THROW(Save(path, text, &handler, error, Encoding(u"UTF-8"), nullptr), std::bad_alloc);
        EXPECT_EQ(handler.IsReportingEnabled(), logging);
        // A foreign exception is not translated, so the file error stays empty; the handler still
        // hears the failed end and the old file is kept.
        EXPECT_EQ(error.GetKind(), QoXMLFileError::KindNone);
        EXPECT_THAT(handler.events, ElementsAre(Begin(path), "end failed"));
        EXPECT_EQ(TempFolder::Read(path), "<old/>");
        EXPECT_THAT(folder.Names(), ElementsAre("data.xml"));

        // The load comes last because in.xml would upset the check of the folder's names above.
        handler.throwOnDetect = true;
        TempFolder::Write(folder / "in.xml", "<a/>");
        EXPECT_THROW(LoadXMLDocumentFromLocation(U16(folder / "in.xml").c_str(), 1, &handler, error,
                                                 QoIOAccessOptions(), QoIODecoderOptions()),
                     std::runtime_error);
        EXPECT_EQ(handler.IsReportingEnabled(), logging);
    }
}

// An output of the resolver chain that keeps what it is given and may fail when it is closed,
// as a remote upload does when it sends its data.
struct UploadRecord
{
    std::string calls;
    std::string bytes;
    std::vector<uint32_t> writes;
    bool failClose = false;
};
// The resolver is a plain function and carries no data, so the outputs it creates find their
// record here. It must be set before a save and stay valid until the save returns; the outputs use
// it without a check for null.
UploadRecord* upload = nullptr;

class UploadOutput : public QoIOOutput
{
public:
    using QoIOOutput::QoIOOutput;
    void Open() override { upload->calls += "open "; }
    void Flush() override { upload->calls += "flush "; }
    void Close() override
    {
        upload->calls += "close ";
        if (upload->failClose)
            throw QoIOError(QoIOError::KindWrite, location, 1, nullptr);
    }
    uint32_t Write(const void* data, uint32_t count) override
    {
        upload->writes.push_back(count);
        upload->bytes.append(static_cast<const char*>(data), count);
        return count;
    }
};

// Serves output requests only; null leaves the others to the rest of the chain.
void* UploadResolver(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                     const QoIOAccessOptions&, int32_t requestKind)
{
    return requestKind == QoIORequestOutput ? new UploadOutput(handler, location) : nullptr;
}

TEST(QoXMLDocumentPipelinesTest, UploadFailingAtCloseIsAFailedWrite)
{
    const ScopedResolver resolver(&UploadResolver);
    for (bool failClose : {false, true})
    {
        SCOPED_TRACE(failClose ? "close fails" : "close succeeds");
        UploadRecord record;
        record.failClose = failClose;
        upload = &record;
        PipelineHandler handler;
        QoXMLFileError error;
        // The data is handed over completely and only Close fails, so the save may tell the
        // handler of success only after the output was closed.
        const bool saved = SaveBufferToLocation(Text(u"<a>\u00E9</a>"), u"http://host/a.xml", &handler, error,
                                                QoIOAccessOptions(), Encoding(u"UTF-8"), nullptr);
        // The record is local to this round, so the pointer is cleared before the record dies.
        upload = nullptr;
        EXPECT_EQ(saved, !failClose);
        EXPECT_EQ(record.calls, "open flush close ");
        EXPECT_EQ(record.bytes, "<a>\xC3\xA9</a>");
        EXPECT_THAT(handler.events,
                    ElementsAre("begin http://host/a.xml", failClose ? "end failed" : "end ok"));
        EXPECT_EQ(error.GetKind(), failClose ? QoXMLFileError::KindOtherIO : QoXMLFileError::KindNone);
    }
}

TEST(QoXMLDocumentPipelinesTest, LongTextIsWrittenInWindowsOfTheLineEndConverter)
{
    const ScopedResolver resolver(&UploadResolver);
    UploadRecord record;
    upload = &record;
    PipelineHandler handler;
    QoXMLFileError error;
    // Without line ends the conversion adds nothing, so the text stays at 200000 bytes: three
    // windows of 65536 make 196608, and a fourth is needed for the last 3392.
    const std::u16string text(200000, u'z');
    ASSERT_TRUE(SaveBufferToLocation(Text(text), u"http://host/long.xml", &handler, error,
                                     QoIOAccessOptions(), Encoding(u"UTF-8"), u"\r\n"));
    upload = nullptr;
    EXPECT_EQ(record.bytes, std::string(200000, 'z'));
    // ASCII text: one write of at most one window's characters each.
    ASSERT_EQ(record.writes.size(), 4u);
    for (uint32_t n : record.writes)
        EXPECT_LE(n, 65536u);
}

// --- byte buffers ---------------------------------------------------------------------------------

TEST(QoXMLDocumentPipelinesTest, BytesAreCopiedUnchanged)
{
    TempFolder folder;
    const std::string path = folder / "raw.bin";
    std::string bytes;
    // 31 is odd, so a run of 256 bytes contains every byte value, zero, CR and LF among them,
    // which a text conversion could alter. Windows of 4097 bytes cut the data at uneven places, 18
    // windows for 70000 bytes.
    for (int i = 0; i < 70000; ++i)
        bytes += static_cast<char>((i * 31) & 0xFF);
    PipelineHandler handler;
    WriteBytesToLocation(QoByteFrameBuffer(new RecodingTest::SlicedByteBuffer(bytes, 4097)), Location(path),
                         &handler, QoIOAccessOptions());
    EXPECT_EQ(TempFolder::Read(path), bytes);
    EXPECT_THAT(handler.events, ElementsAre(Begin(path), "end ok"));

    // A write error: the old bytes stay, the error passes on after EndWrite(false).
    PipelineHandler failing;
    // Stays in force to the end of the test, which only reads after the failed write. The limit of
    // 10000 lies in the third window, bytes 8192 to 12288, so the write breaks off midway.
    const WriteFault fault(10000, ERROR_DISK_FULL);
    const QoIOError error = CatchIOError(
        [&]
        {
            WriteBytesToLocation(
                QoByteFrameBuffer(new RecodingTest::SlicedByteBuffer(std::string(50000, 'q'), 4096)),
                Location(path), &failing, QoIOAccessOptions());
        });
    EXPECT_EQ(error.GetKind(), QoIOError::KindWrite);
    EXPECT_EQ(failing.events.front(), Begin(path));
    EXPECT_EQ(failing.events.back(), "end failed");
    EXPECT_EQ(TempFolder::Read(path), bytes);
    EXPECT_THAT(folder.Names(), ElementsAre("raw.bin"));
}

TEST(QoXMLDocumentPipelinesTest, BufferWritersOpenWriteAndClose)
{
    FakeOutput output;
    // Seven bytes in windows of 3 give three writes, of 3, 3 and 1 bytes.
    WriteBufferBytes(QoByteFrameBuffer(new RecodingTest::SlicedByteBuffer("abcdefg", 3)), output);
    EXPECT_EQ(output.bytes, "abcdefg");
    EXPECT_EQ(output.calls, "open write write write flush close ");

    // Without an encoder the text goes out as UTF-16 units, little endian, no mark.
    FakeOutput text;
    WriteBufferText(Text(u"a\u00E9", 1), text, QoIORecoder());
    EXPECT_EQ(text.bytes, std::string("a\0\xE9\0", 4));
    EXPECT_THAT(text.calls, HasSubstr("close"));

    FakeOutput nothing;
    // A null buffer counts as an empty text: the output is still opened and closed, with no write
    // between.
    WriteBufferText(QoTextFrameBuffer(), nothing, QoIORecoder());
    EXPECT_EQ(nothing.calls, "open flush close ");
}

// --- trial encoding ---------------------------------------------------------------------------------

TEST(QoXMLDocumentPipelinesTest, CheckEncodableRunsOverEveryWindow)
{
    PipelineHandler handler;
    QoIORecoder encoder;
    CreateIOEncoder(encoder, Location("/x/a.xml"), &handler, Encoding(u"ISO-8859-1"));
    // Three different characters Latin-1 cannot hold, in the first, a middle and the last window;
    // the pair of U+1F600 is cut by a window boundary and counts once.
    const std::u16string text = u"\u4E2Dabcdefg\u0100hij\U0001F600k";
    CheckEncodable(Text(text, 4), encoder);
    // Three characters but one question: the findings of all windows are gathered in one message
    // line.
    EXPECT_EQ(std::count(handler.events.begin(), handler.events.end(), "invalid characters"), 1);
    // The line is found under the location given to the encoder. The cast gives null for another
    // type of line, which the assertion catches before GetCount is called.
    const auto* line = dynamic_cast<const QoIOMessageLineMain_EncodeInvalidCharSequence*>(
        handler.GetMessages(Location("/x/a.xml"))->front().GetPointer());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetCount(), 3u);

    // Reset, the same encoder writes the text.
    encoder->Reset();
    FakeOutput output;
    // Without the Reset above, this write would go on from the state of the finished trial.
    WriteBufferText(Text(u"caf\u00E9"), output, encoder);
    EXPECT_EQ(output.bytes, "caf\xE9");
}

TEST(QoXMLDocumentPipelinesTest, CheckEncodableStoppedByTheHandler)
{
    PipelineHandler handler;
    handler.refuseInvalidCharacters = true;
    QoIORecoder encoder;
    CreateIOEncoder(encoder, Location("/x/a.xml"), &handler, Encoding(u"ISO-8859-1"));
    // The bad character is the last of 11 and lies in the fourth window. The refusal leaves
    // CheckEncodable as an exception, since there is no file error to fill at this level.
    const QoIOError error = CatchIOError([&] { CheckEncodable(Text(u"abcdefghij\u4E2D", 3), encoder); });
    EXPECT_EQ(error.GetKind(), QoIOError::KindEncode);

    PipelineHandler quiet;
    QoIORecoder fits;
    CreateIOEncoder(fits, Location("/x/a.xml"), &quiet, Encoding(u"UTF-16BE"));
    // Windows of 1 split the pair into its halves. UTF-16BE can hold both characters, so an event
    // here would mean that a lone half was judged before its partner arrived.
    CheckEncodable(Text(u"\u4E2D\U0001F600", 1), fits);
    EXPECT_TRUE(quiet.events.empty());
}

TEST(QoXMLDocumentPipelinesTest, CheckEncodableOfEmptyTextOnlyBegins)
{
    PipelineHandler handler;
    QoIOEncoderOptions options = Encoding(u"UTF-8", true);
    options.askHandler = 1;
    QoIORecoder encoder;
    CreateIOEncoder(encoder, Location("/x/a.xml"), &handler, options);
    // The empty text gives nothing to convert, but the encoder still begins, as the question and
    // the resolved name show.
    CheckEncodable(Text(u""), encoder);
    // The mark is decided when the encoder begins.
    EXPECT_THAT(handler.events, ElementsAre("mark question"));
    EXPECT_EQ(Utf8(static_cast<QoIOEncoderICUImpl*>(encoder.GetPointer())->GetResolvedName()), "UTF-8");

    // Without an encoder, or without a buffer as well, there is nothing to try; the two calls pass
    // by returning without an exception.
    CheckEncodable(Text(u"abc"), QoIORecoder());
    CheckEncodable(QoTextFrameBuffer(), QoIORecoder());
}

// --- loading ----------------------------------------------------------------------------------------

QoXMLData* Load(const std::string& location, int mode, QoIOEventHandler* handler, QoXMLFileError& error)
{
    return LoadXMLDocumentFromLocation(U16(location).c_str(), mode, handler, error, QoIOAccessOptions(),
                                       QoIODecoderOptions());
}

// Records the parse modes it chooses.
class ModeHandler : public PipelineHandler
{
public:
    // Keeps the default choice and hands it on unchanged, so the test can tell a mode that was
    // asked for from one the caller fixed.
    int QueryResourceKind(const QoResourceIdentifier& resource) override
    {
        chosen.push_back(PipelineHandler::QueryResourceKind(resource));
        return chosen.back();
    }
    std::vector<int> chosen;
};

TEST(QoXMLDocumentPipelinesTest, ModeFromLocationChoosesDTDOrDocument)
{
    TempFolder folder;
    TempFolder::Write(folder / "catalog.DTD",
                      "<!ELEMENT catalog (#PCDATA)>\n<!ATTLIST catalog id ID #IMPLIED>\n");
    TempFolder::Write(folder / "catalog.xml", "<?xml version=\"1.0\"?>\n<catalog id=\"c\">text</catalog>\n");
    struct Case
    {
        std::string location;
        int mode;
        std::vector<int> chosen;
        int kind;
    };
    // Mode 5 lets the handler choose by location, 0 for a DTD and 1 for a document; modes 0 and 1
    // given directly ask nothing, hence the empty lists. The extension in capitals must choose
    // like the one in small letters.
    const Case cases[] = {
        {folder / "catalog.DTD", 5, {0}, QoXMLDataKind::DTDDocument},
        {folder / "catalog.xml", 5, {1}, QoXMLDataKind::XMLDocument},
        {folder / "catalog.DTD", 0, {}, QoXMLDataKind::DTDDocument},
        {folder / "catalog.xml", 1, {}, QoXMLDataKind::XMLDocument},
        {"morvane://ystream/datatypes.dtd", 5, {0}, QoXMLDataKind::DTDDocument},
        {"morvane://ystream/ValidatorCatalog.xml", 5, {1}, QoXMLDataKind::XMLDocument},
    };
    // The table of generated parsers may lack the one for external subsets. The DTD cases then
    // expect a scanner error in place of a document, while the choice of mode is checked either
    // way.
    const bool dtdParser = GetProductionFunction(QoXMLScannerDriver::ProductionExternalSubset) != nullptr;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.location);
        ModeHandler handler;
        QoXMLFileError error;
        const Owned loaded(Load(c.location, c.mode, &handler, error));
        EXPECT_EQ(handler.chosen, c.chosen);
        EXPECT_TRUE(handler.IsReportingEnabled());
        if (c.kind == QoXMLDataKind::DTDDocument && !dtdParser)
        {
            // Without the DTD parser the load fails, and says so.
            EXPECT_EQ(loaded.document, nullptr);
            EXPECT_EQ(error.GetKind(), QoXMLFileError::KindScanner);
            continue;
        }
        ASSERT_NE(loaded.document, nullptr) << Utf8(error.GetMessage());
        EXPECT_EQ(loaded.document->GetKind(), c.kind);
        // The store keeps a local path as its URL.
        EXPECT_EQ(Utf8(QoString(loaded.document->GetStore()->GetSourceURL())),
                  c.location[0] == '/' ? "file://" + c.location : c.location);
        EXPECT_EQ(error.GetKind(), QoXMLFileError::KindNone);
    }
}

TEST(QoXMLDocumentPipelinesTest, LoadInAModeNoParserServesFails)
{
    TempFolder folder;
    TempFolder::Write(folder / "a.xml", "<a/>");
    PipelineHandler handler;
    QoXMLFileError error;
    // The file itself is well-formed, so the failure comes from the mode; it counts as a scanner
    // error, as broken markup does.
    EXPECT_EQ(Owned(Load(folder / "a.xml", 3, &handler, error)).document, nullptr);
    EXPECT_EQ(error.GetKind(), QoXMLFileError::KindScanner);
    EXPECT_EQ(error.GetLevel(), 3);
}

TEST(QoXMLDocumentPipelinesTest, FailedLoadsFillTheFileError)
{
    TempFolder folder;
    TempFolder::Write(folder / "broken.xml", "<?xml version=\"1.0\"?>\n<a><b></a>\n");
    // In UTF-8 a C3 must be followed by a continuation byte, which 28 is not, and FF never occurs.
    // The decoder therefore asks the handler, whose refusal makes this a decoding error.
    TempFolder::Write(folder / "bad-utf8.xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\xC3\x28\xFF</a>\n");
    struct Case
    {
        const char* title;
        std::string location;
        bool refuse;
        int kind;
        int level;
    };
    // The level follows the stage that failed: 1 while the source is located or opened, 2 in
    // decoding and 3 in the parser.
    const Case cases[] = {
        {"not well-formed", folder / "broken.xml", false, QoXMLFileError::KindScanner, 3},
        {"missing file", folder / "missing.xml", false, QoXMLFileError::KindNotFound, 1},
        // The built-in store's own reason is not one of the not-found reasons.
        {"missing built-in", "morvane://ystream/missing.xml", false, QoXMLFileError::KindOtherIO, 1},
        {"invalid location", "http://host/a|b.xml", false, QoXMLFileError::KindInvalidLocation, 1},
        {"decoding stopped", folder / "bad-utf8.xml", true, QoXMLFileError::KindDecode, 2},
    };
    for (const Case& c : cases)
    {
        for (bool logging : {true, false})
        {
            SCOPED_TRACE(std::string(c.title) + (logging ? ", logging on" : ", logging off"));
            PipelineHandler handler;
            handler.SetReportingEnabled(logging);
            handler.refuseInvalidCharacters = c.refuse;
            QoXMLFileError error;
            const Owned loaded(Load(c.location, 1, &handler, error));
            EXPECT_EQ(loaded.document, nullptr);
            EXPECT_EQ(error.GetKind(), c.kind);
            EXPECT_EQ(error.GetLevel(), c.level);
            EXPECT_FALSE(error.GetMessage().IsEmpty());
            EXPECT_EQ(handler.IsReportingEnabled(), logging);
            EXPECT_EQ(std::count(handler.events.begin(), handler.events.end(), "report logged"), 0);
        }
    }
}

TEST(QoXMLDocumentPipelinesTest, LoadWithCallersDecoderUsesItsOptions)
{
    TempFolder folder;
    // No declaration and no mark: only the decoder's configured encoding tells Latin-1; read as
    // UTF-8 the text holds an invalid sequence, which the handler refuses.
    const std::string path = folder / "latin.xml";
    // E9 opens a three-byte sequence in UTF-8 and the less-than sign cannot continue it; in
    // Latin-1 the same byte is a complete character.
    TempFolder::Write(path, "<a>caf\xE9</a>");
    PipelineHandler handler;
    handler.refuseInvalidCharacters = true;
    QoXMLFileError error;
    EXPECT_EQ(Owned(Load(path, 1, &handler, error)).document, nullptr);
    EXPECT_EQ(error.GetKind(), QoXMLFileError::KindDecode);

    QoIODecoderOptions options;
    options.spec.name = u"ISO-8859-1";
    QoIORecoder decoder;
    CreateIODecoder(decoder, Location(path), &handler, options);
    QoXMLFileError none;
    // The handler still refuses invalid characters, so a document here means that none were met.
    // The caller keeps the decoder and can ask it afterwards which encoding was used.
    const Owned loaded(LoadXMLDocument(decoder, U16(path).c_str(), 1, &handler, none, QoIOAccessOptions()));
    ASSERT_NE(loaded.document, nullptr) << Utf8(none.GetMessage());
    EXPECT_EQ(Utf8(QoString(GetDecoderEncoding(decoder).name)), "ISO-8859-1");
}
// --- trees -----------------------------------------------------------------------------------------

// The whole text a tree serialises to with the settings.
std::u16string TreeText(QoXMLData* tree, const QoXMLDataTextOptions& settings)
{
    const QoTextFrameBuffer text(new QoXMLDataFrameBufferImpl(tree, settings));
    std::u16string out;
    for (const char16_t* w = text->First(); w != nullptr; w = text->Next())
        out.append(w, text->windowEnd - text->windowStart);
    return out;
}

TEST(QoXMLDocumentPipelinesTest, TreeSavedAndReloadedSerialisesTheSame)
{
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is not installed; it judges the saved bytes";
    TempFolder folder;
    const std::string source = folder / "source.xml";
    TempFolder::Write(source, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- note -->\n<catalog id=\"c\">"
                              "<entry name=\"caf\xC3\xA9\">text &amp; more</entry><empty></empty>"
                              "<?pi data?></catalog>\n");
    PipelineHandler handler;
    QoXMLFileError error;
    const Owned first(Load(source, 1, &handler, error));
    ASSERT_NE(first.document, nullptr) << Utf8(error.GetMessage());
    const QoXMLDataTextOptions settings;
    // This text and not the source file is the measure from here on, since the serialiser may
    // write the same tree in another form, with CR as its line break for example.
    const std::u16string text = TreeText(first.document, settings);
    // Makes sure there is something to compare, since two empty texts would be equal too.
    ASSERT_THAT(Utf8(QoString(text.c_str())), HasSubstr("caf\xC3\xA9"));

    const std::string saved = folder / "saved.xml";
    TempFolder::Write(saved, "old");
    ASSERT_TRUE(SaveXMLDataToLocation(first.document, U16(saved).c_str(), &handler, error,
                                      QoIOAccessOptions(), Encoding(u"UTF-16LE", true), settings, u"\r\n"))
        << Utf8(error.GetMessage());
    EXPECT_THAT(handler.events, ElementsAre(Begin(saved), "end ok"));
    // The serialiser's line breaks (CR) went out as CR LF.
    EXPECT_EQ(PythonPeer::HexBytes(TempFolder::Read(saved)),
              PythonPeer::HexBytes(PythonEncode(Replace(text, u"\r", u"\r\n"), "utf-16-le", "\xFF\xFE")));

    const Owned second(Load(saved, 1, &handler, error));
    ASSERT_NE(second.document, nullptr) << Utf8(error.GetMessage());
    // The saved file has CR LF where the first text has CR, so equality means that the reload took
    // each CR LF as one line break.
    EXPECT_EQ(TreeText(second.document, settings), text);

    // A failed tree save leaves the tree and the file alone.
    EXPECT_FALSE(SaveXMLDataToLocation(first.document, u"morvane://ystream/saved.xml", &handler, error,
                                       QoIOAccessOptions(), Encoding(u"UTF-8"), settings, nullptr));
    EXPECT_EQ(error.GetKind(), QoXMLFileError::KindOtherIO);
    // Serialised anew, so a change that the failed save left in the tree would show.
    EXPECT_EQ(TreeText(first.document, settings), text);
}
} // namespace

} // namespace qoxmldocumentpipelinestest
