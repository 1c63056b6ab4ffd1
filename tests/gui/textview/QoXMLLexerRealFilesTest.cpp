// The XML lexer on real files: every XML text of the conformance suite (the not-well-formed ones
// too) and the ontologies of the shared test data, coloured whole as the editor colours a loaded
// text. Judged three ways: the runs, by kind, against the XML lexer of Pygments (one Python process
// for the whole set), each difference put down to a cause listed here; the tag records against the
// element ranges of our own scanner; each fold header against an element that opens on its line and
// closes on a later one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "gui/textview/QoDocumentLists.h"
#include "gui/textview/lexers/QoXMLLexer.h"
#include "gui/textview/lexers/QoXMLContainerLexer.h"
#include "tests/gui/textview/MemoryLexerTarget.h"
#include "tests/gui/textview/ScintillaTestSupport.h"
#include "tests/support/DecodedTestFile.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/NodeHolder.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Utf8.h"

namespace fs = std::filesystem;

namespace
{
struct RealFile
{
    std::string name; // relative to the test data
    std::u16string text;
};

// Decoded once for all tests; files the input layer cannot decode are left out and counted.
struct RealFiles
{
    std::vector<RealFile> files;
    std::vector<std::string> undecodable;
};

const RealFiles& LoadRealFiles()
{
    static const RealFiles loaded = []
    {
        RealFiles out;
        const fs::path root = QO_TESTDATA_DIR;
        std::vector<fs::path> paths;
        const std::pair<const char*, std::set<std::string>> sets[] = {
            {"xmlconf", {".xml", ".dtd", ".ent"}},
            {"ontologies", {".rdf", ".rdfs", ".owl"}},
        };
        for (const auto& [folder, extensions] : sets)
        {
            if (!fs::is_directory(root / folder))
                continue;
            for (const auto& entry : fs::recursive_directory_iterator(root / folder))
                if (entry.is_regular_file() && extensions.count(entry.path().extension().string()))
                    paths.push_back(entry.path());
        }
        std::sort(paths.begin(), paths.end());
        for (const fs::path& path : paths)
        {
            RealFile file;
            file.name = fs::relative(path, root).string();
            if (QoDecodeTestFile(path, file.text))
                out.files.push_back(std::move(file));
            else
                out.undecodable.push_back(file.name);
        }
        return out;
    }();
    return loaded;
}

bool HaveRealFiles()
{
    return fs::is_directory(fs::path(QO_TESTDATA_DIR) / "xmlconf") &&
           fs::is_directory(fs::path(QO_TESTDATA_DIR) / "ontologies");
}

// ---- kinds, as both lexers can be compared ----
// T tag (names and punctuation), A attribute name and "=", V attribute value with its quotes,
// C comment, P processing instruction, declaration or CDATA section, X character data,
// S script block, E a unit the peer could not lex, _ white space the peer does not place.

char OurKind(int style, char16_t unit)
{
    switch (style)
    {
    case XML_STYLE_ELEMENT:
    case XML_STYLE_END_ELEMENT:
    case XML_STYLE_TAG:
    case XML_STYLE_END_TAG:
        return 'T';
    case XML_STYLE_ATTRIBUTE:
        return 'A';
    case XML_STYLE_ATTRIBUTE_VALUE:
        return 'V';
    case XML_STYLE_ATTRIBUTE_OP:
        return unit == u'"' || unit == u'\'' ? 'V' : 'A';
    case XML_STYLE_COMMENT_DELIM:
    case XML_STYLE_COMMENT:
        return 'C';
    case XML_STYLE_CDATA:
    case XML_STYLE_CDATA_DELIM:
    case XML_STYLE_PI:
    case XML_STYLE_DECLARATION:
        return 'P';
    case XML_STYLE_SCRIPT:
        return 'S';
    default:
        return 'X';
    }
}

const char peerProgram[] = R"PY(
from pygments.lexers.html import XmlLexer
from pygments.token import Token
kinds = [
    (Token.Text.Whitespace, '_'), (Token.Name.Tag, 'T'), (Token.Name.Attribute, 'A'),
    (Token.String, 'V'), (Token.Comment.Multiline, 'C'), (Token.Comment.Preproc, 'P'),
    (Token.Name.Entity, 'X'), (Token.Error, 'E'), (Token.Text, 'X'),
]
def kind(token):
    for t, k in kinds:
        if token in t:
            return k
    return '?'
lexer = XmlLexer()
for line in lines:
    text = units(line)
    out = []
    for _, token, value in lexer.get_tokens_unprocessed(text):
        k = kind(token)
        for ch in value:
            out.append(k * (2 if ord(ch) > 0xFFFF else 1))
    print(''.join(out))
)PY";

struct DiffRun
{
    size_t start, end; // units [start, end)
};

struct Compared
{
    const RealFile* file;
    std::string ours, theirs;
};

std::string Excerpt(const std::u16string& text, size_t start, size_t end)
{
    const size_t from = start > 20 ? start - 20 : 0;
    std::u16string piece = text.substr(from, std::min<size_t>(end + 20, text.size()) - from);
    std::string out = Utf8(piece);
    std::string shown;
    for (char c : out)
        shown += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
    return shown;
}

// Runs of units next to each other where the kinds differ; units the peer leaves unplaced are not
// compared.
std::vector<DiffRun> Differences(const std::string& ours, const std::string& theirs)
{
    std::vector<DiffRun> runs;
    bool open = false;
    for (size_t i = 0; i < ours.size(); ++i)
    {
        const bool differ = theirs[i] != '_' && ours[i] != theirs[i];
        if (differ && open)
            runs.back().end = i + 1;
        else if (differ)
            runs.push_back({i, i + 1});
        open = differ;
    }
    return runs;
}

// What our scanner makes of a file: a well-formed one gives its tree, a rejected one the position
// where the scan stopped.
struct Scanned
{
    NodeHolder document;
    size_t errorPosition = 0;
};

// A text with an embedded 0 is cut there by the string parse: such a file counts as rejected.
Scanned Scan(const RealFile& f)
{
    // A document; an external subset (.dtd) or entity (.ent) as what it is.
    const std::string extension = fs::path(f.name).extension().string();
    const int32_t kind = extension == ".dtd" ? 0 : extension == ".ent" ? 2 : 1;
    Scanned out;
    if (f.text.find(u'\0') != std::u16string::npos)
        return out;
    QoXMLScannerDriver driver(false);
    out.document.reset(driver.ParseStringToEntityDocument(f.text.c_str(), kind, false, nullptr, false));
    if (!out.document)
        out.errorPosition =
            static_cast<size_t>(std::min<uint64_t>(driver.GetLastError().position, f.text.size()));
    return out;
}

// The peer ends a declaration at its first ">"; ours ends at the first one outside quoted literals.
// True when the position lies in a declaration of ours whose first ">" stands inside a literal.
bool AfterGtInDeclarationLiteral(const std::u16string& text, const std::string& ours, size_t position)
{
    size_t open = position;
    while (open > 0 && ours[open - 1] == 'P')
        --open;
    bool dq = false, sq = false;
    for (size_t i = open; i < position; ++i)
    {
        if (text[i] == u'"' && !sq)
            dq = !dq;
        else if (text[i] == u'\'' && !dq)
            sq = !sq;
        else if (text[i] == u'>')
            return dq || sq;
    }
    return false;
}

bool IsMarkupBreak(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'>' || c == u'=' || c == u'"' ||
           c == u'\'' || c == u'/';
}

struct Cause
{
    const char* name;
    // Whether the cause explains the run.
    std::function<bool(const std::u16string& text, const std::string& ours, const std::string& theirs,
                       const DiffRun& run, const Scanned& scanned)>
        explains;
    int files; // in how many files it occurs
};
} // namespace

TEST(QoXMLLexerRealFilesTest, RunsAgainstPygments)
{
    if (!HaveRealFiles())
        QO_SKIP_OR_FAIL_UNDER_CI() << "the shared test data is absent";
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is missing";
    const RealFiles& real = LoadRealFiles();
    std::vector<std::string> input;
    for (const RealFile& f : real.files)
        input.push_back(PythonPeer::HexUnits(f.text));
    std::vector<std::string> output;
    try
    {
        output = PythonPeer::Run(peerProgram, input);
    }
    catch (const std::runtime_error& e)
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3-pygments is missing: " << e.what();
    }
    ASSERT_EQ(output.size(), real.files.size());

    auto at = [](const std::u16string& text, const DiffRun& run)
    { return std::u16string_view(text).substr(run.start, run.end - run.start); };
    std::vector<Cause> causes = {
        // Our lexer makes the "]>" that ends an internal subset a declaration; the peer leaves it text.
        {"end of the internal subset",
         [&](const std::u16string& text, const std::string& ours, const std::string& theirs,
             const DiffRun& run, const Scanned&)
         {
             return at(text, run) == u"]>" && ours.substr(run.start, 2) == "PP" &&
                    theirs.substr(run.start, 2) == "XX";
         },
         2071},
        // The peer ends a declaration at its first ">", also inside a quoted literal.
        {"'>' inside a literal of a declaration",
         [](const std::u16string& text, const std::string& ours, const std::string& theirs,
            const DiffRun& run, const Scanned&)
         {
             return ours[run.start] == 'P' && theirs[run.start] != 'P' &&
                    AfterGtInDeclarationLiteral(text, ours, run.start);
         },
         112},
        // After a start tag our lexer keeps a ">" of character data as tag punctuation.
        {"'>' in character data",
         [&](const std::u16string& text, const std::string& ours, const std::string& theirs,
             const DiffRun& run, const Scanned&)
         { return at(text, run) == u">" && ours[run.start] == 'T' && theirs[run.start] == 'X'; },
         15},
        // "]]>" outside a CDATA section (ending a conditional section, or in not-well-formed
        // character data) is a declaration end to our lexer.
        {"']]>' outside a CDATA section",
         [&](const std::u16string& text, const std::string& ours, const std::string&, const DiffRun& run,
             const Scanned&) { return at(text, run).substr(0, 3) == u"]]>" && ours[run.start] == 'P'; },
         71},
        // The peer's names are Python's \w with ".", ":" and "-": other name characters stop its tag.
        {"name character outside the peer's names",
         [](const std::u16string& text, const std::string& ours, const std::string& theirs,
            const DiffRun& run, const Scanned&)
         {
             size_t i = run.start;
             while (i < text.size() && (text[i] == u'<' || text[i] == u'/'))
                 ++i;
             bool outside = false;
             for (; i < text.size() && !IsMarkupBreak(text[i]); ++i)
                 outside = outside || text[i] >= 0x80;
             return outside && (ours[run.start] == 'T' || ours[run.start] == 'A') &&
                    (theirs[run.start] == 'E' || theirs[run.start] == 'X');
         },
         144},
        // The peer knows no "<%" blocks.
        {"script block",
         [](const std::u16string&, const std::string& ours, const std::string&, const DiffRun& run,
            const Scanned&) { return ours[run.start] == 'S'; },
         2},
        // In a file our scanner rejects, the two lexers recover from the faulty markup each in its
        // own way: from the "<" of the construct where the scan stopped on, or from the start of a
        // construct of ours that runs on to there (an unclosed literal, comment or instruction).
        {"recovery from the markup where our scanner stops",
         [](const std::u16string& text, const std::string& ours, const std::string&, const DiffRun& run,
            const Scanned& scanned)
         {
             if (scanned.document)
                 return false;
             const size_t error = scanned.errorPosition;
             const size_t open = text.rfind(u'<', error);
             if (run.start >= (open == std::u16string::npos ? 0 : open))
                 return true;
             return ours.find_first_not_of(ours[run.start], run.start) >= error;
         },
         112},
    };

    std::map<std::string, int> filesPerCause;
    std::vector<std::string> unexplained;
    for (size_t n = 0; n < real.files.size(); ++n)
    {
        const RealFile& f = real.files[n];
        MemoryLexerTarget target(f.text);
        target.LexAll(QoXMLLexerFolding);
        std::string ours;
        for (size_t i = 0; i < f.text.size(); ++i)
            ours += OurKind(target.styles[i], f.text[i]);
        ASSERT_EQ(output[n].size(), ours.size()) << f.name;
        const std::vector<DiffRun> runs = Differences(ours, output[n]);
        if (runs.empty())
            continue;
        const Scanned scanned = Scan(f);
        std::set<std::string> seen;
        for (const DiffRun& run : runs)
        {
            auto cause = std::find_if(causes.begin(), causes.end(),
                                      [&](const Cause& c)
                                      { return c.explains(f.text, ours, output[n], run, scanned); });
            if (cause == causes.end())
            {
                if (unexplained.size() < 300)
                    unexplained.push_back(
                        f.name + " @" + std::to_string(run.start) + " ours " +
                        ours.substr(run.start, std::min<size_t>(run.end - run.start, 40)) + " peer " +
                        output[n].substr(run.start, std::min<size_t>(run.end - run.start, 40)) + ": " +
                        Excerpt(f.text, run.start, run.end));
                continue;
            }
            if (seen.insert(cause->name).second)
                ++filesPerCause[cause->name];
        }
    }
    for (const std::string& line : unexplained)
        ADD_FAILURE() << "a difference of no listed cause: " << line;
    for (const Cause& cause : causes)
        EXPECT_EQ(filesPerCause[cause.name], cause.files) << cause.name;
    EXPECT_GT(real.files.size(), 3000u);
    std::cout << real.files.size() << " files compared, " << real.undecodable.size() << " not decodable\n";
}

namespace
{
struct ElementRange
{
    int32_t depth;
    size_t start, end; // from its "<" to after the ">" of its end tag
};

void CollectElements(const QoXMLData* node, int32_t depth, std::vector<ElementRange>& out)
{
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        const QoXMLData* child = pos->node;
        if (!child->IsElement())
            continue;
        if (child->GetSourceStart() >= 0 && child->GetSourceEnd() > child->GetSourceStart())
            out.push_back({depth, static_cast<size_t>(child->GetSourceStart()),
                           static_cast<size_t>(child->GetSourceEnd())});
        CollectElements(child, depth + 1, out);
    }
}

// The ">" that ends the start tag at start: the first outside quoted values.
size_t StartTagEnd(const std::u16string& text, size_t start)
{
    char16_t quote = 0;
    for (size_t i = start + 1; i < text.size(); ++i)
    {
        if (quote != 0)
            quote = text[i] == quote ? 0 : quote;
        else if (text[i] == u'"' || text[i] == u'\'')
            quote = text[i];
        else if (text[i] == u'>')
            return i;
    }
    return text.size();
}

// The tag records that the scanner's elements stand for, in text order.
std::deque<TagEntry> ExpectedTags(const std::u16string& text, const std::vector<ElementRange>& elements)
{
    std::deque<TagEntry> out;
    std::vector<TagEntry> open; // end tags waiting for their element's content
    for (const ElementRange& e : elements)
    {
        while (!open.empty() && static_cast<size_t>(open.back().start) < e.start)
        {
            out.push_back(open.back());
            open.pop_back();
        }
        TagEntry start;
        start.kind = 0;
        start.depth = e.depth;
        start.start = static_cast<long long>(e.start);
        start.end = static_cast<long long>(StartTagEnd(text, e.start));
        start.selfClosing = text[static_cast<size_t>(start.end) - 1] == u'/';
        out.push_back(start);
        if (!start.selfClosing)
        {
            TagEntry end;
            end.kind = 1;
            end.depth = e.depth;
            end.start = static_cast<long long>(text.rfind(u"</", e.end - 1));
            end.end = static_cast<long long>(e.end - 1);
            open.push_back(end);
        }
    }
    while (!open.empty())
    {
        out.push_back(open.back());
        open.pop_back();
    }
    return out;
}

std::string Show(const TagEntry& t)
{
    return std::string(t.kind == 0 ? "<" : "</") + " depth " + std::to_string(t.depth) + " [" +
           std::to_string(t.start) + "," + std::to_string(t.end) + "]" +
           (t.selfClosing ? " self-closing" : "");
}
} // namespace

// Every well-formed file: the tag records are the scanner's elements (a ">" of character data
// after a start tag, which the lexer records as a tag of its own, aside); each line is a fold
// header exactly when an element opens on it and closes (its end tag begins) on a later line.
TEST(QoXMLLexerRealFilesTest, TagRecordsAndFoldHeadersFollowTheScannersElements)
{
    if (!HaveRealFiles())
        QO_SKIP_OR_FAIL_UNDER_CI() << "the shared test data is absent";
    const RealFiles& real = LoadRealFiles();
    size_t checked = 0, strayGt = 0, headers = 0;
    for (const RealFile& f : real.files)
    {
        const Scanned scanned = Scan(f);
        if (!scanned.document)
            continue;
        ++checked;
        std::vector<ElementRange> elements;
        CollectElements(scanned.document.get(), 0, elements);

        MemoryLexerTarget target(f.text);
        target.LexAll(QoXMLLexerFolding);
        std::deque<TagEntry> tags;
        for (const TagEntry& t : target.lists.Tags())
        {
            if (t.start == t.end && f.text[static_cast<size_t>(t.start)] == u'>')
                ++strayGt;
            else
                tags.push_back(t);
        }
        const std::deque<TagEntry> expected = ExpectedTags(f.text, elements);
        const auto [ours, theirs] = std::mismatch(tags.begin(), tags.end(), expected.begin(), expected.end());
        if (ours != tags.end() || theirs != expected.end())
        {
            ADD_FAILURE() << f.name << ": tag record " << (ours - tags.begin()) << " is "
                          << (ours != tags.end() ? Show(*ours) : "missing") << ", the scanner says "
                          << (theirs != expected.end() ? Show(*theirs) : "none");
            continue;
        }

        // An element closes where its end tag begins, or at the "/" of its empty-element tag: the
        // first end tag of its depth after it. The end tags of one depth stand in text order.
        std::map<int32_t, std::vector<long long>> endsAtDepth;
        for (const TagEntry& e : expected)
            if (e.kind == 1)
                endsAtDepth[e.depth].push_back(e.start);
        for (const auto& [depth, starts] : endsAtDepth)
            ASSERT_TRUE(std::is_sorted(starts.begin(), starts.end()))
                << f.name << ": end tags of depth " << depth;
        std::vector<bool> opensFold(target.folds.size(), false);
        for (const TagEntry& t : expected)
        {
            if (t.kind != 0)
                continue;
            const long long first = target.GetLineOfPosition(t.start);
            long long close = t.end - 1;
            if (!t.selfClosing)
            {
                const std::vector<long long>& ends = endsAtDepth[t.depth];
                close = *std::upper_bound(ends.begin(), ends.end(), t.start);
            }
            if (target.GetLineOfPosition(close) > first)
                opensFold[static_cast<size_t>(first)] = true;
        }
        for (size_t line = 0; line < target.folds.size(); ++line)
        {
            const bool header = (target.folds[line] & QoFoldLevelHeaderFlag) != 0;
            headers += header;
            if (header != opensFold[line])
            {
                ADD_FAILURE() << f.name << ": line " << line + 1 << (header ? " is" : " is not")
                              << " a fold header, but an element "
                              << (opensFold[line] ? "opens there and closes later" : "does not open there");
                break;
            }
        }
    }
    EXPECT_GT(checked, 1500u);
    EXPECT_GT(headers, 10000u);
    // Character data with ">" after a start tag does occur in the suites.
    EXPECT_GT(strayGt, 0u);
    std::cout << checked << " well-formed files, " << headers << " fold headers, " << strayGt
              << " '>' of character data\n";
}

// The same files in the real component: the container lexer leaves per unit the styles, and in
// the document's lists the tags, that the runs and records above were judged on.
TEST(QoXMLLexerRealFilesTest, TheComponentIsStyledAsTheTextIs)
{
    if (!HaveRealFiles())
        QO_SKIP_OR_FAIL_UNDER_CI() << "the shared test data is absent";
    const RealFiles& real = LoadRealFiles();
    ScintillaTestWindow window;
    size_t compared = 0, withNul = 0;
    for (const RealFile& f : real.files)
    {
        // The text goes in as a terminated string.
        if (f.text.find(u'\0') != std::u16string::npos)
        {
            ++withNul;
            continue;
        }
        QoDocumentLists lists;
        window.accessor.SetText(f.text.c_str());
        QoXMLContainerLexer lexer(window.accessor, QoXMLLexerFolding, &lists);
        window.accessor.Colourise(0, -1);
        ASSERT_EQ(lexer.GetLength(), static_cast<long long>(f.text.size())) << f.name;
        std::vector<unsigned char> styles(f.text.size());
        lexer.GetStyles(0, lexer.GetLength(), styles.data());

        MemoryLexerTarget memory(f.text);
        memory.LexAll(QoXMLLexerFolding);
        const auto diverge = std::mismatch(styles.begin(), styles.end(), memory.styles.begin());
        EXPECT_TRUE(diverge.first == styles.end())
            << f.name << ": the component's style differs at unit " << (diverge.first - styles.begin());
        EXPECT_TRUE(lists.Tags() == memory.lists.Tags()) << f.name;
        for (size_t line = 0; line < memory.folds.size(); ++line)
            if (window.Control()->GetFoldLevel(int(line)) != memory.folds[line])
            {
                ADD_FAILURE() << f.name << ": fold word of line " << line + 1;
                break;
            }
        ++compared;
    }
    EXPECT_GT(compared, 3000u);
    std::cout << compared << " files in the component, " << withNul << " with a 0 unit left out\n";
}
