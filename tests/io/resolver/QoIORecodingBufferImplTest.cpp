#include "io/resolver/QoIORecodingBufferImpl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoIOError.h"
#include "io/resolver/QoIOFileBufferImpl.h"
#include "io/resolver/QoIOMessageLines.h"
#include "tests/io/resolver/RecodingTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoiorecodingbufferimpltest
{
using namespace RecodingTest;
// The recoding tests' handler, not the one of IOTestSupport.h that a batch neighbour includes.
using RecodingTest::RecordingHandler;

namespace
{
const uint64_t kWindowSizes[] = {1, 2, 3, 7, 65536};

bool HaveIconv()
{
    return std::system("iconv --version > /dev/null 2>&1") == 0;
}

// The bytes of UTF-8 text in another encoding, by iconv.
std::string Iconv(const TempFolder& folder, const std::string& utf8, const char* to)
{
    const std::string in = folder / "iconv-in.txt", out = folder / "iconv-out.bin";
    TempFolder::Write(in, utf8);
    const std::string command = std::string("iconv -f UTF-8 -t ") + to + " " + in + " > " + out;
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("iconv failed: " + command);
    return TempFolder::Read(out);
}

struct Generated
{
    const char* name;
    const char* iconvName;
    const char* declared; // null: no declaration
    std::string mark;     // bytes put in front
    const char* sample;   // UTF-8 text the encoding can hold
    const char16_t* encoding;
    int32_t family;
    int32_t byteOrder;
};

const char kWide[] =
    "Unicode: caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xF0\x9F\x98\x80 \xF0\x9D\x84\x9E";
const char kLatin1[] = "Latin-1: caf\xC3\xA9 na\xC3\xAFve fa\xC3\xA7"
                       "ade \xC3\x86r\xC3\xB8 \xC3\x9F \xC2\xBF\xC2\xA1";
const char kCp1252[] =
    "Windows: \xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x94 \xC5\x93 \xC5\xA0 \xE2\x84\xA2";
const char kJapanese[] =
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9"
    "\xE3\x83\x88\xE3\x80\x81\xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\xA8\xE3\x81\x8B\xE3\x81\xAA";
const char kEbcdic[] = "EBCDIC: caf\xC3\xA9 na\xC3\xAFve r\xC3\xA9sum\xC3\xA9 123";

const Generated kGenerated[] = {
    {"utf-8", "UTF-8", nullptr, "", kWide, u"UTF-8", 0, 0},
    {"utf-8 mark", "UTF-8", nullptr, "\xEF\xBB\xBF", kWide, u"UTF-8", 0, 0},
    {"utf-16le mark", "UTF-16LE", nullptr, "\xFF\xFE", kWide, u"UTF-16", 1, 1},
    {"utf-16be mark declared", "UTF-16BE", "UTF-16", "\xFE\xFF", kWide, u"UTF-16", 1, 2},
    {"utf-16le declared", "UTF-16LE", "UTF-16", "", kWide, u"UTF-16LE", 1, 1},
    {"utf-16be declared", "UTF-16BE", "UTF-16BE", "", kWide, u"UTF-16BE", 1, 2},
    {"utf-32le mark", "UTF-32LE", nullptr, std::string("\xFF\xFE\0\0", 4), kWide, u"UTF-32", 2, 1},
    {"utf-32be declared", "UTF-32BE", "UTF-32BE", "", kWide, u"UTF-32BE", 2, 2},
    {"latin-1", "ISO-8859-1", "ISO-8859-1", "", kLatin1, u"ISO-8859-1", 0, 0},
    {"windows-1252", "WINDOWS-1252", "windows-1252", "", kCp1252, u"windows-1252", 0, 0},
    {"shift_jis", "SHIFT_JIS", "Shift_JIS", "", kJapanese, u"Shift_JIS", 0, 0},
    {"euc-jp", "EUC-JP", "EUC-JP", "", kJapanese, u"EUC-JP", 0, 0},
    {"iso-2022-jp", "ISO-2022-JP", "ISO-2022-JP", "", kJapanese, u"ISO-2022-JP", 0, 0},
    {"ebcdic", "IBM037", "IBM037", "", kEbcdic, u"ebcdic-cp-us", 3, 0},
};

// An XML document of more than 64 KiB whose lines hold the sample; a line end now and then is CR LF.
std::string Document(const char* declared, const char* sample)
{
    std::string doc = "<?xml version=\"1.0\"";
    if (declared)
        doc += std::string(" encoding=\"") + declared + "\"";
    doc += "?>\n<doc>\n";
    for (int i = 0; doc.size() < 90000; ++i)
        doc += "  <p n=\"" + std::to_string(i) + "\">" + sample + "</p>" + (i % 5 == 4 ? "\r\n" : "\n");
    return doc + "</doc>\n";
}

TEST(QoIORecodingBufferImplTest, IconvEncodedDocumentsDecodeTheSameInWindowsOfAnySize)
{
    if (!HaveIconv())
        QO_SKIP_OR_FAIL_UNDER_CI() << "iconv is not installed";
    TempFolder folder;
    for (const Generated& g : kGenerated)
    {
        SCOPED_TRACE(g.name);
        const std::string doc = Document(g.declared, g.sample);
        const std::string bytes = g.mark + Iconv(folder, doc, g.iconvName);
        const std::u16string expected = FromUTF8(doc);
        for (uint64_t window : kWindowSizes)
        {
            SCOPED_TRACE(testing::Message() << "windows of " << window);
            RecordingHandler handler;
            const Decoded d = DecodeBytes(bytes, window, &handler);
            EXPECT_TRUE(d.text == expected)
                << "first difference at unit "
                << std::mismatch(d.text.begin(), d.text.end(), expected.begin(), expected.end()).first -
                       d.text.begin();
            EXPECT_EQ(U(d.encoding.name), std::u16string(g.encoding));
            EXPECT_EQ(d.encoding.family, g.family);
            EXPECT_EQ(d.encoding.byteOrder, g.byteOrder);
            EXPECT_EQ(d.encoding.hasBOM != 0, !g.mark.empty());
            EXPECT_EQ(d.lineEnd, u"\n");
            EXPECT_TRUE(handler.reported.empty());
        }
    }
}

TEST(QoIORecodingBufferImplTest, InvalidSequencesAreFoundWhereverTheWindowsCut)
{
    // Invalid bytes every few hundred bytes, cut sequences at the window edges of every size.
    std::string bytes = "<?xml version=\"1.0\"?><doc>";
    std::u16string expected = u"<?xml version=\"1.0\"?><doc>";
    const char* bad[] = {"\xC3(", "\xE2\x82(", "\xFF", "\xF0\x9F\x98(", "\xED\xA0\x80"};
    const std::u16string substituted[] = {u"\uFFFD(", u"\uFFFD(", u"\uFFFD", u"\uFFFD(",
                                          u"\uFFFD\uFFFD\uFFFD"};
    for (int i = 0; bytes.size() < 80000; ++i)
    {
        bytes += "text \xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80 ";
        expected += u"text \u00E9\u65E5\U0001F600 ";
        bytes += bad[i % 5];
        expected += substituted[i % 5];
    }
    bytes += "\xE6\x97"; // cut at the very end
    expected += u"\uFFFD";
    for (uint64_t window : kWindowSizes)
    {
        SCOPED_TRACE(testing::Message() << "windows of " << window);
        RecordingHandler handler;
        const Decoded d = DecodeBytes(bytes, window, &handler);
        EXPECT_TRUE(d.text == expected) << Hex(d.text.substr(d.text.size() - 8));
        auto mains = handler.Lines<QoIOMessageLineMain_DecodeInvalidCharSequence>();
        ASSERT_EQ(mains.size(), 1u);
        // C3, E2 82, FF, F0 9F 98, ED, A0, 80 and the cut E6 97.
        EXPECT_EQ(
            const_cast<QoIOMessageLineMain_DecodeInvalidCharSequence*>(mains[0])->GetChildLines().size(), 8u);
        EXPECT_EQ(mains[0]->GetCount(), 8u);
    }
}

TEST(QoIORecodingBufferImplTest, AnEmptySourceGivesNoWindow)
{
    RecordingHandler handler;
    QoIORecoder decoder;
    const Decoded d = DecodeBytes("", 65536, &handler, QoIODecoderOptions(), &decoder);
    EXPECT_TRUE(d.text.empty());
    EXPECT_EQ(d.windows, 0u);
    EXPECT_EQ(d.encoding.family, 5);
    EXPECT_TRUE(handler.reported.empty());
}

TEST(QoIORecodingBufferImplTest, WindowsLoadAndRestart)
{
    std::string bytes;
    std::u16string expected;
    for (int i = 0; bytes.size() < 200000; ++i)
    {
        bytes += "\xC3\xA9" + std::to_string(i) + "\n";
        expected += u"\u00E9" + FromUTF8(std::to_string(i)) + u"\n";
    }
    RecordingHandler handler;
    QoIORecoder decoder;
    CreateIODecoder(decoder, Location(), &handler, QoIODecoderOptions());
    auto* sliced = new SlicedByteBuffer(bytes, 65536);
    QoByteFrameBuffer source = sliced;
    QoRefHandle<QoIORecodingBufferImpl> buffer = new QoIORecodingBufferImpl(source, decoder);
    // The first window was decoded at construction.
    EXPECT_EQ(sliced->firstCalls, 1);
    EXPECT_EQ(buffer->windowStart, 0u);
    EXPECT_GT(buffer->windowEnd, 0u);
    EXPECT_EQ(buffer->GetSourceKind(), 8);
    EXPECT_EQ(buffer->GetByteSize(), static_cast<int64_t>(bytes.size() * 2));
    EXPECT_FALSE(buffer->CanSeekBack(0));

    const uint64_t last = expected.size() - 1;
    ASSERT_TRUE(buffer->Load(last));
    EXPECT_GT(buffer->windowStart, 0u);
    EXPECT_EQ(buffer->CharAt(last), expected[last]);
    EXPECT_FALSE(buffer->Load(expected.size()));
    // Going back reads the source from its start again.
    ASSERT_TRUE(buffer->Load(5));
    EXPECT_EQ(sliced->firstCalls, 2);
    EXPECT_EQ(buffer->CharAt(5), expected[5]);
    std::u16string copy(1000, u' ');
    buffer->CopyRange(copy.data(), 70000, 71000);
    EXPECT_EQ(copy, expected.substr(70000, 1000));

    QoMemoryRefCounted all;
    buffer->ReadAll(all);
    ASSERT_FALSE(all.IsNull());
    ASSERT_EQ(all->size, expected.size() * 2);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(all->data), expected.size()), expected);
    ASSERT_NE(buffer->Restart(), nullptr);
    EXPECT_EQ(buffer->windowStart, 0u);
}

// The XML conformance suite's documents in other encodings: the encoding that XML's rules give
// (a mark, else the declaration, else UTF-8), decoded by Python's codecs, must equal our text.
TEST(QoIORecodingBufferImplTest, ConformanceSuiteDocumentsAgreeWithPython)
{
    const std::filesystem::path root = std::filesystem::path(QO_TESTDATA_DIR) / "xmlconf";
    if (!std::filesystem::is_directory(root))
        GTEST_SKIP() << "the XML conformance suite is not in " << root;
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "no /usr/bin/python3 to compare with";

    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".xml" || ext == ".ent" || ext == ".dtd"))
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 1000u);

    static const char program[] = R"PY(
import re, codecs
# The declaration as XML's grammar has it: white space is space, tab, CR and LF only.
decl = re.compile(r'^<\?xml(?:[ \t\r\n]+version[ \t\r\n]*=[ \t\r\n]*(["\'])[^"\']*\1)?[ \t\r\n]+'
                  r'encoding[ \t\r\n]*=[ \t\r\n]*(["\'])([A-Za-z][A-Za-z0-9._-]*)\2')
def declared(b, base):
    m = decl.match(b[:300].decode(base, 'replace'))
    if not m: return None
    try: return codecs.lookup(m.group(3)).name
    except LookupError: return '?'
def rules(b):
    for mark, enc in ((b'\xef\xbb\xbf', 'utf-8'), (b'\xff\xfe\x00\x00', 'utf-32-le'), (b'\x00\x00\xfe\xff', 'utf-32-be'),
                      (b'\xff\xfe', 'utf-16-le'), (b'\xfe\xff', 'utf-16-be')):
        if b.startswith(mark):
            found = declared(b[len(mark):], enc)
            # A declaration that contradicts the mark is an error of the document.
            if found is not None and not found.startswith(enc[:6]): return None, b
            return enc, b[len(mark):]
    if b[:4] == b'<\x00?\x00': base = 'utf-16-le'
    elif b[:4] == b'\x00<\x00?': base = 'utf-16-be'
    elif b[:4] == b'\x4c\x6f\xa7\x94': base = 'cp037'
    else: base = 'utf-8'
    found = declared(b, base)
    if found is None: return base, b
    if found == '?': return None, b
    if base != 'utf-8':
        return (base if found.startswith(base[:6]) or base == 'cp037' else None), b
    return found, b
for path in lines:
    b = open(path, 'rb').read()
    enc, body = rules(b)
    if enc is None:
        print('SKIP'); continue
    try: text = body.decode(enc)
    except UnicodeDecodeError:
        print('SKIP'); continue
    print(enc + ' ' + hexunits(text.replace('\0', '\ufffd')))
)PY";
    const std::vector<std::string> answers = PythonPeer::Run(program, files);
    ASSERT_EQ(answers.size(), files.size());

    std::map<std::string, int> compared;
    int skipped = 0;
    for (size_t i = 0; i < files.size(); ++i)
    {
        SCOPED_TRACE(files[i]);
        if (answers[i] == "SKIP")
        {
            ++skipped;
            continue;
        }
        const size_t space = answers[i].find(' ');
        const std::string encoding = answers[i].substr(0, space);
        const std::u16string expected = PythonPeer::UnitsFromHex(answers[i].substr(space + 1));

        RecordingHandler handler;
        QoTextFrameBuffer text;
        QoIORecoder decoder;
        CreateIODecoder(decoder, Location(), &handler, QoIODecoderOptions());
        try
        {
            CreateRecodingFileBuffer(text, decoder, U16(files[i]).c_str(), &handler, QoIOAccessOptions());
        }
        catch (const QoIOError& e)
        {
            // Python decoded it: we must not refuse it.
            ADD_FAILURE() << "refused: " << e.GetMessageText();
            continue;
        }
        std::u16string decoded;
        for (const char16_t* w = text->First(); w; w = text->Next())
            decoded.append(w, text->windowEnd - text->windowStart);
        // Disagreements with the declaration are warned about; they are the decoder's own tests.
        if (!handler.Lines<QoIOMessageLine_DecodeEncodingCharWidthMismatch>().empty() ||
            !handler.Lines<QoIOMessageLine_DecodeUnknownContentDeterminedEncoding>().empty())
        {
            ++skipped;
            continue;
        }
        EXPECT_TRUE(decoded == expected)
            << "as " << encoding << ": " << Hex(decoded, 40) << "\n vs " << Hex(expected, 40);
        // Windows of a few bytes give the same text.
        RecordingHandler again;
        QoIODecoderOptions options;
        const Decoded small = DecodeBytes(TempFolder::Read(files[i]), 7, &again, options);
        EXPECT_TRUE(small.text == decoded);
        ++compared[encoding];
    }
    int total = 0;
    for (const auto& [encoding, count] : compared)
        total += count;
    EXPECT_GT(total, 1500);
    for (const char* encoding :
         {"utf-8", "utf-16-le", "utf-16-be", "iso8859-1", "shift_jis", "euc_jp", "iso2022_jp"})
        EXPECT_GT(compared[encoding], 0) << "no document compared as " << encoding;
    RecordProperty("documents_compared", total);
    RecordProperty("documents_skipped", skipped);
    for (const auto& [encoding, count] : compared)
        RecordProperty("compared_as_" + encoding, count);
}
} // namespace

} // namespace qoiorecodingbufferimpltest
