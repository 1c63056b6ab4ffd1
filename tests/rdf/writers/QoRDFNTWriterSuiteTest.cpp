/*
 * Reads N-Triples files, writes each model back and requires the text to be byte-identical or to
 * differ only for causes listed by file. NTSuiteCauses pairs the lines of both texts and sends a
 * differing pair through ntSuiteRules until the two forms agree; NTSuiteJoin turns the causes into
 * the text the expected table holds. The graphs are compared as well: the written text is read
 * again by the same reader and, where serdi is installed and takes the file, through serdi too. A
 * second test covers one character above U+FFFF.
 */
#include "rdf/writers/QoRDFNTWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "tests/rdf/writers/RDFWriterTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TestPaths.h"

namespace
{

// Why a written line may differ from the line it was read from. Each rule maps a line to a form in
// which that difference is gone; they apply in this order, cumulatively, and a line pair's cause is
// the first rule after which the two forms agree.
std::string NTSuiteStripLineEnd(std::string line)
{
    while (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// A line of white space alone becomes empty. The carriage returns have to be gone by now, as one
// at the end would shield the blanks before it: "x . \r" turns into "x . " and only then into "x
// .".
std::string NTSuiteTrim(const std::string& line)
{
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    const size_t last = line.find_last_not_of(" \t");
    return line.substr(first, last - first + 1);
}

// The literal escapes read as characters (UTF-8), so that "\u00E9", "\u00e9" and a raw é agree.
std::string NTSuiteDecodeEscapes(const std::string& line)
{
    std::string out;
    bool inLiteral = false;
    for (size_t i = 0; i < line.size(); ++i)
    {
        const char c = line[i];
        // Only quotes that open or close a literal get here, because an escaped quote is consumed
        // together with its backslash further down.
        if (c == '"')
            inLiteral = !inLiteral;
        if (inLiteral && c == '\\' && i + 1 < line.size())
        {
            const char e = line[i + 1];
            if (e == 'u' || e == 'U')
            {
                const size_t count = e == 'u' ? 4 : 8;
                unsigned long code = std::stoul(line.substr(i + 2, count), nullptr, 16);
                i += 1 + count;
                if (code >= 0xD800 && code <= 0xDBFF && line.compare(i + 1, 2, "\\u") == 0)
                {
                    const unsigned long low = std::stoul(line.substr(i + 3, 4), nullptr, 16);
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    i += 6;
                }
                AppendUtf8CodePoint(static_cast<uint32_t>(code), out);
                continue;
            }
            // Tab, line feed and carriage return as characters; the quote and the backslash
            // keep their escapes, which both forms share.
            if (e == 't' || e == 'n' || e == 'r')
                out += e == 't' ? '\t' : (e == 'n' ? '\n' : '\r');
            else
            {
                out += c;
                out += e;
            }
            // Steps over the escaped character so that it is not looked at again: the second
            // backslash of a pair cannot start an escape, and an escaped quote cannot end the
            // literal.
            ++i;
            continue;
        }
        out += c;
    }
    return out;
}

std::string NTSuiteBlankLabels(const std::string& line)
{
    std::string out;
    bool inLiteral = false;
    for (size_t i = 0; i < line.size(); ++i)
    {
        if (line[i] == '"' && (i == 0 || line[i - 1] != '\\'))
            inLiteral = !inLiteral;
        // Inside a literal "_:" is ordinary text and stays. Elsewhere the label is dropped, not
        // mapped, so this form cannot show whether a node kept one name throughout; the comparison
        // of the graphs does that.
        if (!inLiteral && line.compare(i, 2, "_:") == 0)
        {
            out += "_:";
            i += 2;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '.')
                ++i;
            // i stands on the character that ended the label; going back one lets the loop's own
            // step land on it, so that it is copied.
            --i;
            continue;
        }
        out += line[i];
    }
    return out;
}

// White space outside literals removed, and what follows the final full stop.
std::string NTSuiteTermsOnly(const std::string& line)
{
    std::string out;
    bool inLiteral = false;
    for (size_t i = 0; i < line.size(); ++i)
    {
        const char c = line[i];
        if (c == '"' && (i == 0 || line[i - 1] != '\\'))
            inLiteral = !inLiteral;
        // The blanks in a literal are part of its value and stay: "a  b"  .  #x becomes "a  b".#x
        // here, and the cut below leaves "a  b".
        if (!inLiteral && (c == ' ' || c == '\t'))
            continue;
        out += c;
    }
    // A line that is a comment is not cut, so a change in its text is not explained away.
    // Elsewhere the full stop itself stays and only what follows it goes.
    if (out.size() > 0 && out[0] != '#')
    {
        const size_t stop = out.rfind('.');
        if (stop != std::string::npos)
            out.erase(stop + 1);
    }
    return out;
}

struct NTSuiteRule
{
    // Ends up in the joined text, so expectedCauses has to spell it exactly like this.
    const char* cause;
    std::string (*apply)(const std::string&);
};

// A pair with two kinds of difference counts for the later rule only: a line read with a carriage
// return at its end and blanks in front is put down to white space around a line, as the forms
// still differ after the first rule. Two causes for one file therefore come from different lines
// or from the missing last line end.
const NTSuiteRule ntSuiteRules[] = {
    {"line ends other than LF", [](const std::string& l) { return NTSuiteStripLineEnd(l); }},
    {"white space around a line", [](const std::string& l) { return NTSuiteTrim(l); }},
    {"literal characters not in the escaped form",
     [](const std::string& l) { return NTSuiteDecodeEscapes(l); }},
    {"white space between terms or after the full stop",
     [](const std::string& l) { return NTSuiteTermsOnly(l); }},
    {"labels of blank nodes used once (renamed by the reader)",
     [](const std::string& l) { return NTSuiteBlankLabels(l); }},
};

// A line feed closes a line rather than opening a new one, so "a\nb\n" and "a\nb" both give two
// lines and an empty text gives none. Carriage returns stay on their lines for the first rule to
// find.
std::vector<std::string> NTSuiteSplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size())
    {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The causes that explain every difference between the file and the written text; "other" for a
// difference none explains.
std::set<std::string> NTSuiteCauses(const std::string& original, const std::string& written)
{
    std::set<std::string> causes;
    // Tested on the whole text, since the split gives the same lines with or without a final line
    // feed.
    if (!original.empty() && original.back() != '\n' && original.back() != '\r')
        causes.insert("no line end after the last line");
    const std::vector<std::string> from = NTSuiteSplitLines(original);
    const std::vector<std::string> to = NTSuiteSplitLines(written);
    // Lines are paired by position, which means nothing once the counts differ, so only the counts
    // are reported.
    if (from.size() != to.size())
    {
        causes.insert("other: " + std::to_string(from.size()) + " lines read, " + std::to_string(to.size()) +
                      " written");
        return causes;
    }
    for (size_t i = 0; i < from.size(); ++i)
    {
        // Copies that the rules change step by step; the untouched lines are still needed for the
        // message below.
        std::string a = from[i], b = to[i];
        if (a == b)
            continue;
        bool explained = false;
        for (const NTSuiteRule& rule : ntSuiteRules)
        {
            a = rule.apply(a);
            b = rule.apply(b);
            if (a == b)
            {
                causes.insert(rule.cause);
                explained = true;
                break;
            }
        }
        // No entry of expectedCauses contains "other", so such a line makes the final comparison
        // fail and show both texts, unless the file is one of readerDifferences.
        if (!explained)
            causes.insert("other: line " + std::to_string(i + 1) + ": " + from[i] + " | " + to[i]);
    }
    return causes;
}

// The set is sorted, so the causes come in alphabetical order whatever line they were found on.
// Entries with several causes in expectedCauses must keep that order, "labels" before "white
// space".
std::string NTSuiteJoin(const std::set<std::string>& causes)
{
    std::string out;
    for (const std::string& cause : causes)
        out += (out.empty() ? "" : "; ") + cause;
    return out;
}

// The graph of a repository with its blank nodes named canonically.
std::vector<std::string> NTSuiteCanonicalGraph(const QoRDFRepository& repository)
{
    return ReaderCanonicalLines(ReaderGraphLines(repository));
}

} // namespace

// Every N-Triples file of the shared test data that the reader accepts, read and written back:
// byte-identical, or different only for the listed causes; and serdi reads the written text as the
// graph of the model.
TEST(RDFNTWriterSuiteTest, SharedFilesComeBackAsTheyWereRead)
{
    const std::string root = QO_TESTDATA_DIR;
    if (!std::filesystem::is_directory(root + "/rdf-tests/rdf11/rdf-n-triples"))
        GTEST_SKIP() << "the shared test data is not in " << root;
    // Without serdi the test still runs, with the project's own reader as the only judge of the
    // graph.
    const bool haveSerdi = std::filesystem::exists("/usr/bin/serdi");

    // Files that cannot come back byte-identical, by cause (paths below the test data folder).
    const std::map<std::string, std::string> expectedCauses = {
        {"ontologies/skos.nt", "labels of blank nodes used once (renamed by the reader)"},
        {"rdf-tests/rdf11/rdf-n-triples/comment_following_triple.nt",
         "labels of blank nodes used once (renamed by the reader); white space between terms or after the "
         "full stop"},
        {"rdf-tests/rdf11/rdf-n-triples/literal_with_UTF8_boundaries.nt",
         "literal characters not in the escaped form"},
        {"rdf-tests/rdf11/rdf-n-triples/literal_with_numeric_escape4.nt",
         "literal characters not in the escaped form"},
        {"rdf-tests/rdf11/rdf-n-triples/literal_with_numeric_escape8.nt",
         "literal characters not in the escaped form"},
        {"rdf-tests/rdf11/rdf-n-triples/nt-syntax-bnode-01.nt",
         "white space between terms or after the full stop"},
        {"rdf-tests/rdf11/rdf-n-triples/nt-syntax-bnode-02.nt",
         "labels of blank nodes used once (renamed by the reader)"},
        {"rdf-tests/rdf11/rdf-n-triples/nt-syntax-str-esc-02.nt",
         "literal characters not in the escaped form"},
        {"rdf-tests/rdf11/rdf-n-triples/nt-syntax-str-esc-03.nt",
         "literal characters not in the escaped form"},
        {"rdf-tests/rdf11/rdf-n-triples/nt-syntax-subm-01.nt",
         "white space around a line; white space between terms or after the full stop"},
        {"rdf-tests/rdf11/rdf-xml/rdf-charmod-literals/test001.nt",
         "labels of blank nodes used once (renamed by the reader)"},
        {"rdf-tests/rdf11/rdf-xml/rdf-charmod-uris/test001.nt", "line ends other than LF"},
        {"rdf-tests/rdf11/rdf-xml/rdf-charmod-uris/test002.nt", "line ends other than LF"},
        {"rdf-tests/rdf11/rdf-xml/rdf-containers-syntax-vs-schema/test003.nt",
         "white space between terms or after the full stop"},
        {"rdf-tests/rdf11/rdf-xml/rdf-containers-syntax-vs-schema/test004.nt",
         "labels of blank nodes used once (renamed by the reader); white space around a line"},
        {"rdf-tests/rdf11/rdf-xml/rdf-containers-syntax-vs-schema/test006.nt",
         "white space between terms or after the full stop"},
        {"rdf-tests/rdf11/rdf-xml/rdf-containers-syntax-vs-schema/test007.nt",
         "labels of blank nodes used once (renamed by the reader)"},
        {"rdf-tests/rdf11/rdf-xml/rdf-containers-syntax-vs-schema/test008.nt", "line ends other than LF"},
        {"rdf-tests/rdf11/rdf-xml/rdf-ns-prefix-confusion/test0005.nt",
         "labels of blank nodes used once (renamed by the reader)"},
        {"rdf-tests/rdf11/rdf-xml/rdfms-empty-property-elements/test004.nt",
         "labels of blank nodes used once (renamed by the reader)"},
        {"rdf-tests/rdf11/rdf-xml/rdfms-empty-property-elements/test010.nt",
         "labels of blank nodes used once (renamed by the reader)"},
        {"rdf-tests/rdf11/rdf-xml/rdfms-empty-property-elements/test014.nt",
         "labels of blank nodes used once (renamed by the reader)"},
        {"rdf-tests/rdf11/rdf-xml/rdfms-empty-property-elements/test015.nt",
         "labels of blank nodes used once (renamed by the reader)"},
        {"rdf-tests/rdf11/rdf-xml/rdfms-not-id-and-resource-attr/test001.nt",
         "labels of blank nodes used once (renamed by the reader)"},
        {"rdf-tests/rdf11/rdf-xml/rdfms-not-id-and-resource-attr/test004.nt",
         "labels of blank nodes used once (renamed by the reader)"},
        {"rdf-tests/rdf11/rdf-xml/rdfms-not-id-and-resource-attr/test005.nt",
         "labels of blank nodes used once (renamed by the reader)"},
        {"rdf-tests/rdf11/rdf-xml/rdfms-seq-representation/test001.nt",
         "labels of blank nodes used once (renamed by the reader)"},
        {"rdf-tests/rdf11/rdf-xml/rdfms-seq-representation/test002.nt",
         "labels of blank nodes used once (renamed by the reader)"},
        {"rdf-tests/rdf11/rdf-xml/rdfms-syntax-incomplete/test001.nt",
         "labels of blank nodes used once (renamed by the reader)"},
        {"rdf-tests/rdf11/rdf-xml/rdfms-syntax-incomplete/test002.nt",
         "labels of blank nodes used once (renamed by the reader)"},
        {"rdf-tests/rdf11/rdf-xml/rdfms-syntax-incomplete/test004.nt",
         "labels of blank nodes used once (renamed by the reader); white space between terms or after the "
         "full stop"},
        {"rdf-tests/rdf11/rdf-xml/rdfms-xml-literal-namespaces/test001.nt",
         "white space between terms or after the full stop"},
        {"rdf-tests/rdf11/rdf-xml/rdfms-xml-literal-namespaces/test002.nt", "white space around a line"},
        {"rdf-tests/rdf11/rdf-xml/rdfs-domain-and-range/test001.nt",
         "line ends other than LF; white space around a line"},
        {"rdf-tests/rdf11/rdf-xml/rdfs-domain-and-range/test002.nt", "line ends other than LF"},
        {"rdf-tests/rdf11/rdf-xml/xmlbase/test004.nt",
         "labels of blank nodes used once (renamed by the reader)"},
    };

    // Differences the reader causes, not the writer: the model already differs from the file.
    const std::map<std::string, std::string> readerDifferences = {
        {"rdf-tests/rdf11/rdf-n-triples/literal_ascii_boundaries.nt",
         "a literal that starts with a raw U+0000 is read as empty"},
    };

    std::vector<std::string> paths;
    for (const auto& item : std::filesystem::recursive_directory_iterator(root))
        if (item.is_regular_file() && item.path().extension() == ".nt")
            paths.push_back(item.path().string());
    // Directory order is unspecified; sorting makes a failing ASSERT stop the run at the same file
    // each time.
    std::sort(paths.begin(), paths.end());

    TempFolder folder;
    int identical = 0, different = 0, refused = 0, peerChecked = 0;
    std::map<std::string, std::string> actualCauses;
    for (const std::string& path : paths)
    {
        // Cuts the root and the separator after it, so that the name matches the keys above: root
        // /d and path /d/ontologies/skos.nt leave ontologies/skos.nt.
        const std::string name = path.substr(root.size() + 1);
        std::string original;
        ASSERT_TRUE(ReaderReadFile(path, original)) << path;
        NTWriterModel model(original, QoString::FromUTF8(path).c_str());
        // A refused file is counted and passed over, as there is no model to write; it fails the
        // test only if one of the tables above lists it.
        if (!model.ok)
        {
            ++refused;
            continue;
        }
        const std::string written = model.Write();
        if (written == original)
            ++identical;
        else
        {
            ++different;
            actualCauses[name] = NTSuiteJoin(NTSuiteCauses(original, written));
        }

        // The written text is a graph isomorphic to the model's for our reader and for serdi.
        NTWriterModel again(written);
        ASSERT_TRUE(again.ok) << name;
        // Byte-identical files go through this comparison too. Canonical names are needed because
        // a second reading may label the blank nodes differently.
        const std::vector<std::string> graph = NTSuiteCanonicalGraph(model.repository);
        EXPECT_EQ(NTSuiteCanonicalGraph(again.repository), graph) << name;
        // The reader accepts some inputs that serdi refuses (unchecked language tags, IRIs only
        // tested for being rooted): serdi cannot judge their written form either.
        std::string peerOut;
        // This first run gets the original file and only its exit code counts. Once serdi has
        // accepted that, its refusal of the written text below is a failure.
        if (haveSerdi &&
            ReaderRunPeer("serdi -q -i ntriples -o ntriples " + ReaderQuote(path) + " >/dev/null 2>&1",
                          peerOut) == 0)
        {
            const std::string out = folder / "written.nt";
            // The stream is a temporary that closes at the end of the statement, so the file is
            // complete before serdi starts. Binary mode keeps the line ends as written.
            std::ofstream(out, std::ios::binary) << written;
            ASSERT_EQ(ReaderRunPeer("serdi -q -i ntriples -o ntriples " + ReaderQuote(out) + " 2>/dev/null",
                                    peerOut),
                      0)
                << name;
            NTWriterModel peer(ReaderUnescapeIRIs(peerOut));
            ASSERT_TRUE(peer.ok) << name;
            // The reader keeps escapes in IRIs as text; serdi reads them.
            std::vector<std::string> unescaped = ReaderGraphLines(model.repository);
            // The same unescaping is applied to serdi's output above, so both sides are compared
            // in one form. It has to come before the canonical naming, which works on the finished
            // lines.
            for (std::string& line : unescaped)
                line = ReaderUnescapeIRIs(line);
            EXPECT_EQ(NTSuiteCanonicalGraph(peer.repository), ReaderCanonicalLines(unescaped))
                << name << ": serdi";
            ++peerChecked;
        }
    }
    // Printed before the reader's own entries are taken out, so those are shown as well.
    for (const auto& [name, causes] : actualCauses)
        std::printf("  %s: %s\n", name.c_str(), causes.c_str());
    for (const auto& [name, cause] : readerDifferences)
    {
        // A listed file must still differ, though its cause text is not compared. The entry is
        // then removed because expectedCauses does not contain it.
        EXPECT_EQ(actualCauses.count(name), 1u) << name << " now comes back: drop it from the list";
        actualCauses.erase(name);
    }
    // Both maps must match exactly: this fails for a new difference, for a changed cause and for a
    // listed file that is now identical, refused or gone.
    EXPECT_EQ(actualCauses, expectedCauses);
    std::printf("%zu files: %d byte-identical, %d differing by the listed causes, %d refused by the reader, "
                "%d checked by serdi\n",
                paths.size(), identical, different, refused, peerChecked);
    EXPECT_GT(identical, 0);
}

// A character above U+FFFF is one character for the peers too: one \U escape, not two escaped
// surrogates that they take for two broken characters.
TEST(RDFNTWriterSuiteTest, CharacterAboveTheBasicPlaneReadsBackInThePeers)
{
    // The doubled backslash puts the escape itself, not the character, into the text that is read.
    NTWriterModel model("<http://a.example/s> <http://a.example/p> \"smile \\U0001F600!\" .\n");
    ASSERT_TRUE(model.ok);
    const std::string written = model.Write();
    EXPECT_EQ(written, "<http://a.example/s> <http://a.example/p> \"smile \\U0001F600!\" .\n");
    TempFolder folder;
    const std::string path = folder / "emoji.nt";
    std::ofstream(path, std::ios::binary) << written;
    // F0 9F 98 80 is U+1F600 in UTF-8. The graph lines hold the character itself and have no
    // closing full stop.
    const std::string expected = "<http://a.example/s> <http://a.example/p> \"smile \xF0\x9F\x98\x80!\"";
    int peers = 0;
    for (const char* command : {"serdi -q -i ntriples -o ntriples ", "rapper -q -i ntriples -o ntriples "})
    {
        // The text before the first blank, "serdi" or "rapper", serves both to find the program
        // and to name it in a failure.
        const std::string program = std::string(command).substr(0, std::string(command).find(' '));
        if (!std::filesystem::exists("/usr/bin/" + program))
            continue;
        std::string out;
        ASSERT_EQ(ReaderRunPeer(command + ReaderQuote(path) + " 2>/dev/null", out), 0) << program;
        NTWriterModel peer(out);
        ASSERT_TRUE(peer.ok) << program << ": " << out;
        // The triple has no blank nodes, so the lines are compared as they are, without canonical
        // names.
        EXPECT_EQ(ReaderGraphLines(peer.repository), std::vector<std::string>{expected})
            << program << ": " << out;
        ++peers;
    }
    // By now the writer's text has been checked, but not what a peer makes of it, so the test must
    // not simply pass.
    if (peers == 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "neither serdi nor rapper is installed";
}
