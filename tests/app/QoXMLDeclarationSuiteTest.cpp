// Every document of the XML conformance suite gets its declaration rewritten to three encodings and is
// written in that encoding; Python's expat must report the encoding from the declaration, and expat
// and xmllint must read the document, as they read the original.

#include <unicode/ucnv.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/QoXMLDeclarationEncoding.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;

namespace
{
const char* const Xmllint = "/usr/bin/xmllint";

// An encoding as the declaration names it, with the tag that selects the branch in Encode() and
// keeps the rewritten files of one document apart.
struct Target
{
    const char16_t* name; // written into the declaration
    const char* tag;      // in the file name
};
const Target Targets[] = {{u"UTF-8", "utf8"}, {u"ISO-8859-1", "latin1"}, {u"UTF-16", "utf16"}};

// Narrows each unit to one byte, so only text within ASCII survives; encoding names are ASCII.
std::string Ascii(const char16_t* text)
{
    std::string out;
    for (; *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

// The document's text as a reader of XML finds it: a byte-order mark or the pattern of "<?" in
// UTF-16, else the encoding of its declaration, else UTF-8. False when ICU cannot decode it.
bool Decode(const std::string& bytes, std::u16string& text)
{
    std::string name;
    size_t skip = 0;
    const auto starts = [&](std::string_view prefix) { return bytes.compare(0, prefix.size(), prefix) == 0; };
    if (starts("\xEF\xBB\xBF"))
        name = "UTF-8", skip = 3;
    else if (starts("\xFF\xFE"))
        name = "UTF-16LE", skip = 2;
    else if (starts("\xFE\xFF"))
        name = "UTF-16BE", skip = 2;
    else if (starts(std::string_view("<\0?\0", 4)))
        name = "UTF-16LE";
    else if (starts(std::string_view("\0<\0?", 4)))
        name = "UTF-16BE";
    else
    {
        // Each byte becomes one character, which is enough to read a declaration written in ASCII.
        // 200 bytes are more than the 100 characters the reader searches.
        std::u16string head;
        for (size_t i = 0; i < std::min<size_t>(bytes.size(), 200); ++i)
            head += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]));
        const QoString declared = EncodingFromXMLDeclaration(QoString(head.c_str()));
        name = declared.IsEmpty() ? "UTF-8" : Ascii(declared.c_str());
    }
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name.c_str(), &status);
    if (U_FAILURE(status))
        return false;
    // ICU would otherwise put a replacement character for malformed bytes and report success. With
    // the stop callback they end in a failure status, and the document counts as not decodable.
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // Two units for each byte is the most that a conversion can need, so the buffer is not
    // outgrown.
    text.assign(bytes.size() * 2 + 16, u'\0');
    const int32_t length =
        ucnv_toUChars(converter, text.data(), static_cast<int32_t>(text.size()), bytes.data() + skip,
                      static_cast<int32_t>(bytes.size() - skip), &status);
    // Closed before the status is looked at, so the converter is freed on failure too.
    ucnv_close(converter);
    if (U_FAILURE(status))
        return false;
    text.resize(static_cast<size_t>(length));
    if (!text.empty() && text[0] == 0xFEFF)
        text.erase(0, 1);
    return true;
}

// False when the text has a character the encoding cannot hold (or a lone surrogate).
bool Encode(const std::u16string& text, const char* tag, std::string& bytes)
{
    bytes.clear();
    const std::string_view kind(tag);
    if (kind == "latin1")
    {
        // The first 256 code points of Unicode are the Latin-1 bytes themselves; a unit above
        // 0xFF, surrogates included, has no byte.
        for (char16_t c : text)
        {
            if (c > 0xFF)
                return false;
            bytes += static_cast<char>(c);
        }
        return true;
    }
    if (kind == "utf16")
    {
        // Little-endian with its byte-order mark in front; each unit goes out low byte first, so
        // U+20AC becomes AC 20.
        bytes = "\xFF\xFE";
        for (char16_t c : text)
        {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
        return true;
    }
    for (size_t i = 0; i < text.size(); ++i)
    {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDFFF)
        {
            // A high surrogate needs a low one right after it; a low one standing first or a high
            // one at the end is refused.
            if (c > 0xDBFF || i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The increment steps
            // over the low half, which is used up here.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        // The number of bytes grows with the code point, with six bits in each byte after the
        // first: U+00E9 becomes C3 A9.
        if (c < 0x80)
            bytes += static_cast<char>(c);
        else if (c < 0x800)
            bytes += static_cast<char>(0xC0 | (c >> 6)), bytes += static_cast<char>(0x80 | (c & 0x3F));
        else if (c < 0x10000)
            bytes += static_cast<char>(0xE0 | (c >> 12)),
                bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                bytes += static_cast<char>(0x80 | (c & 0x3F));
        else
            bytes += static_cast<char>(0xF0 | (c >> 18)),
                bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
    return true;
}

// Expat's verdict on each file: "OK <encoding of the declaration or ->" or "ERR <message>".
std::map<std::string, std::string> ExpatVerdicts(const std::vector<std::string>& files)
{
    // Each path must yield exactly one line, because the answers are matched to the files by
    // position. That is why a line break inside an error message is turned into a blank.
    static const char program[] = R"PY(
import xml.parsers.expat
for path in lines:
    declared = []
    parser = xml.parsers.expat.ParserCreate()
    parser.XmlDeclHandler = lambda version, encoding, standalone: declared.append(encoding)
    try:
        with open(path, 'rb') as f:
            parser.ParseFile(f)
        print('OK', declared[0] if declared and declared[0] else '-')
    except Exception as e:
        print('ERR', str(e).replace('\n', ' '))
)PY";
    const std::vector<std::string> out = PythonPeer::Run(program, files);
    std::map<std::string, std::string> verdicts;
    for (size_t i = 0; i < files.size() && i < out.size(); ++i)
        verdicts[files[i]] = out[i];
    return verdicts;
}

// The files for which xmllint --noout reports an error, run over batches of files.
std::set<std::string> XmllintFailures(const std::vector<std::string>& files, const TempFolder& temp)
{
    std::set<std::string> failed;
    const std::string errors = temp / "xmllint-errors.txt";
    for (size_t first = 0; first < files.size(); first += 400)
    {
        std::string command = std::string(Xmllint) + " --noout --nonet";
        for (size_t i = first; i < std::min(files.size(), first + 400); ++i)
            command += " " + files[i];
        // The error file is written anew for each batch, so it has to be read before the next
        // command runs.
        command += " 2> " + errors + " > /dev/null";
        (void)std::system(command.c_str());
        std::istringstream lines(TempFolder::Read(errors));
        for (std::string line; std::getline(lines, line);)
        {
            // "path:line: parser error : ..."; warnings do not count.
            const size_t colon = line.find(':');
            if (colon == std::string::npos || line.find("error") == std::string::npos)
                continue;
            // The path up to the first colon is the key, so it must be spelled as it was passed on
            // the command line. Several errors of one file make one entry.
            failed.insert(line.substr(0, colon));
        }
    }
    return failed;
}

TEST(QoXMLDeclarationSuiteTest, EveryDeclarationOfTheSuiteRewrittenReadsInItsNewEncoding)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xmlconf";
    if (!fs::is_directory(root))
        QO_SKIP_OR_FAIL_UNDER_CI() << "the XML conformance suite is not at " << root;
    if (!PythonPeer::Available() || access(Xmllint, X_OK) != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 or xmllint is missing";

    // The suite's files are linked into a folder of the test, so that the rewritten documents find
    // their entities and DTDs beside them.
    TempFolder temp;
    std::vector<std::string> originals;
    for (const auto& entry : fs::recursive_directory_iterator(root))
    {
        if (!entry.is_regular_file())
            continue;
        const fs::path relative = fs::relative(entry.path(), root);
        const fs::path link = temp.Path() / relative;
        // Folders are made for real and only the files are links, so documents written beside them
        // land in the temporary folder and not in the suite.
        fs::create_directories(link.parent_path());
        fs::create_symlink(entry.path(), link);
        if (relative.extension() == ".xml" && relative.string().find("/out/") == std::string::npos)
            originals.push_back(link.string());
    }
    std::sort(originals.begin(), originals.end());
    ASSERT_GT(originals.size(), 2000u);

    std::map<std::string, std::vector<std::pair<std::string, const Target*>>> rewritten;
    // The originals are judged together with the rewritten forms, as their verdicts decide which
    // documents count.
    std::vector<std::string> all = originals;
    size_t undecodable = 0, unrepresentable = 0;
    for (const std::string& original : originals)
    {
        std::u16string text;
        if (!Decode(TempFolder::Read(original), text))
        {
            ++undecodable;
            continue;
        }
        for (const Target& target : Targets)
        {
            const QoXMLDeclarationEdit edit = SetXMLDeclarationEncoding(QoString(text.c_str()), target.name);
            // Checked before the casts below, which would turn a negative index into a huge one.
            ASSERT_LE(0, edit.start);
            ASSERT_LE(edit.start, edit.end);
            ASSERT_LE(static_cast<size_t>(edit.end), text.size());
            std::u16string changed = text;
            changed.replace(static_cast<size_t>(edit.start), static_cast<size_t>(edit.end - edit.start),
                            edit.replacement.View());
            std::string bytes;
            if (!Encode(changed, target.tag, bytes))
            {
                // No fault of the rewrite: a Greek letter, say, has no Latin-1 form. The form is
                // counted and left out.
                ++unrepresentable;
                continue;
            }
            // The four characters cut off are the extension that each original has: a.xml becomes
            // a~utf8.xml in the same folder.
            const std::string file = original.substr(0, original.size() - 4) + "~" + target.tag + ".xml";
            TempFolder::Write(file, bytes);
            // The entry is made with the first form written, so a document without one is not in
            // the map. The pointer leads into the constant Targets table and stays valid.
            rewritten[original].push_back({file, &target});
            all.push_back(file);
        }
    }

    const std::map<std::string, std::string> expat = ExpatVerdicts(all);
    const std::set<std::string> xmllintFailed = XmllintFailures(all, temp);
    // Calling rfind() with position 0 tests only the start of the verdict. A file without a
    // verdict makes at() throw, so a gap in expat's output cannot pass unnoticed.
    const auto reads = [&](const std::string& file)
    { return expat.at(file).rfind("OK ", 0) == 0 && xmllintFailed.count(file) == 0; };

    size_t judged = 0, documents = 0;
    std::vector<std::string> failures;
    for (const auto& [original, files] : rewritten)
    {
        // Only what both peers read before the rewrite is judged.
        if (!reads(original))
            continue;
        ++documents;
        for (const auto& [file, target] : files)
        {
            ++judged;
            const std::string expected = std::string("OK ") + Ascii(target->name);
            std::string verdict = expat.at(file);
            // Makes the comparison caseless, as the expected names are in capitals; the message
            // below shows the verdict as expat gave it.
            std::transform(verdict.begin(), verdict.end(), verdict.begin(),
                           [](char c)
                           { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
            if (verdict != expected)
                failures.push_back(file + ": expat " + expat.at(file));
            else if (xmllintFailed.count(file) != 0)
                failures.push_back(file + ": xmllint reports an error");
        }
    }
    std::cout << "    " << originals.size() << " documents, " << documents << " read by both peers, "
              << judged << " rewritten forms judged; " << undecodable << " not decodable, " << unrepresentable
              << " forms not representable in the encoding\n";
    // About a third of the suite is not well-formed; the rest are judged.
    EXPECT_GT(documents, 800u);
    EXPECT_EQ(0u, failures.size());
    // The count above covers every failure; the messages stop at 20 to keep the log readable.
    for (size_t i = 0; i < std::min<size_t>(failures.size(), 20); ++i)
        ADD_FAILURE() << failures[i];
}
} // namespace
