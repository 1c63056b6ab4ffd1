// The program's smaller lexers on real texts, judged by peers: the JSON lexer on every accepted
// file of the JSON test suite (its keys against the object keys jq lists, its runs against the
// JSON lexer of Pygments), the CSS lexer on installed style sheets against the CSS lexer of
// Pygments, and the XQuery and path lexers on the paths of the schema suite and the expressions of
// the DocBook style sheets against the XQuery lexer of Pygments. Every difference of kinds is put
// down to a cause listed here.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gui/textview/ScintillaKeywordLists.h"
#include "gui/textview/lexers/QoCSSLexer.h"
#include "gui/textview/lexers/QoJSONLexer.h"
#include "gui/textview/lexers/QoXPathLexers.h"
#include "gui/textview/lexers/QoXQueryLexer.h"
#include "tests/gui/textview/MemoryLexerTarget.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Utf8.h"

namespace fs = std::filesystem;

// Named apart from the other lexer tests, which share a unity batch with these.
namespace lexers_real_files_test
{
struct DiffRun
{
    size_t start, end; // units [start, end)
};

// Runs of neighbouring units whose kinds differ; units the peer leaves as white space ("_") are
// not compared.
std::vector<DiffRun> Differences(const std::string& ours, const std::string& theirs)
{
    std::vector<DiffRun> runs;
    bool open = false;
    for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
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

std::string Shown(const std::u16string& text, size_t start, size_t end)
{
    const size_t from = start > 20 ? start - 20 : 0;
    std::string out;
    for (char c : Utf8(text.substr(from, std::min(end + 20, text.size()) - from)))
        out += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
    return out;
}

struct Cause
{
    const char* name;
    std::function<bool(const std::u16string& text, const std::string& ours, const std::string& theirs,
                       const DiffRun& run)>
        explains;
    int items; // in how many texts it occurs
};

// Puts every difference of each text down to the first cause that explains it; fails on the
// others and on a cause whose count has changed.
struct Judge
{
    std::vector<Cause> causes;
    std::map<std::string, int> counts;
    std::vector<std::string> unexplained;

    void Compare(const std::string& name, const std::u16string& text, const std::string& ours,
                 const std::string& theirs)
    {
        ASSERT_EQ(ours.size(), theirs.size()) << name;
        std::set<std::string> seen;
        for (const DiffRun& run : Differences(ours, theirs))
        {
            auto cause = std::find_if(causes.begin(), causes.end(),
                                      [&](const Cause& c) { return c.explains(text, ours, theirs, run); });
            if (cause == causes.end())
            {
                if (unexplained.size() < 2000)
                    unexplained.push_back(
                        name + " @" + std::to_string(run.start) + " ours " +
                        ours.substr(run.start, std::min<size_t>(run.end - run.start, 40)) + " peer " +
                        theirs.substr(run.start, std::min<size_t>(run.end - run.start, 40)) + ": " +
                        Shown(text, run.start, run.end));
                continue;
            }
            if (seen.insert(cause->name).second)
                ++counts[cause->name];
        }
    }

    void Report()
    {
        for (const std::string& line : unexplained)
            ADD_FAILURE() << "a difference of no listed cause: " << line;
        for (const Cause& cause : causes)
        {
            EXPECT_EQ(counts[cause.name], cause.items) << cause.name;
            std::cout << "  " << cause.name << ": " << counts[cause.name] << "\n";
        }
    }
};

std::u16string_view At(const std::u16string& text, const DiffRun& run)
{
    return std::u16string_view(text).substr(run.start, run.end - run.start);
}

// ---- JSON ----

const char jsonPeer[] = R"PY(
import json, subprocess
from pygments.lexers import JsonLexer
from pygments.token import Token
kinds = [(Token.Name.Tag, 'K'), (Token.String, 'S'), (Token.Number, 'N'), (Token.Keyword, 'W'),
         (Token.Punctuation, 'P'), (Token.Text.Whitespace, '_'), (Token.Error, 'E')]
for line in lines:
    path = units(line)
    text = open(path, 'rb').read().decode('utf-8')
    out = []
    for _, token, value in JsonLexer().get_tokens_unprocessed(text):
        k = next((c for t, c in kinds if token in t), '?')
        for ch in value:
            out.append(k * (2 if ord(ch) > 0xFFFF else 1))
    keys = []
    listed = subprocess.run(['jq', '-c', 'paths', path], capture_output=True, text=True, check=True)
    for p in listed.stdout.splitlines():
        p = json.loads(p)
        if p and isinstance(p[-1], str):
            keys.append('k' + hexunits(p[-1]))
    print(hexunits(text) + ' ' + ''.join(out) + ' ' + ','.join(keys))
)PY";

char JsonKind(int style)
{
    return "_KSNWP"[std::clamp(style, 0, 5)];
}

// The value of a JSON string with its quotes.
std::u16string Unescaped(std::u16string_view quoted)
{
    std::u16string out;
    for (size_t i = 1; i + 1 < quoted.size(); ++i)
    {
        if (quoted[i] != u'\\' || i + 2 >= quoted.size())
        {
            out += quoted[i];
            continue;
        }
        const char16_t e = quoted[++i];
        switch (e)
        {
        case u'b':
            out += u'\b';
            break;
        case u'f':
            out += u'\f';
            break;
        case u'n':
            out += u'\n';
            break;
        case u'r':
            out += u'\r';
            break;
        case u't':
            out += u'\t';
            break;
        case u'u':
            out += static_cast<char16_t>(std::stoul(Utf8(quoted.substr(i + 1, 4)), nullptr, 16));
            i += 4;
            break;
        default:
            out += e;
        }
    }
    return out;
}

std::vector<std::string> Split(const std::string& s, char separator)
{
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at; (at = s.find(separator, from)) != std::string::npos; from = at + 1)
        out.push_back(s.substr(from, at - from));
    out.push_back(s.substr(from));
    return out;
}

TEST(QoLexersRealFilesTest, JsonKeysAndRunsAgainstJqAndPygments)
{
    const fs::path folder = fs::path(QO_TESTDATA_DIR) / "jsontestsuite" / "test_parsing";
    if (!fs::is_directory(folder))
        QO_SKIP_OR_FAIL_UNDER_CI() << "the JSON test suite is absent";
    if (!PythonPeer::Available() || access("/usr/bin/jq", X_OK) != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 or jq is missing";
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("y_"))
            paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> input;
    for (const fs::path& p : paths)
        input.push_back(PythonPeer::HexUnits(QoString::FromUTF8(p.string()).c_str()));
    std::vector<std::string> output;
    try
    {
        output = PythonPeer::Run(jsonPeer, input);
    }
    catch (const std::runtime_error& e)
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3-pygments is missing: " << e.what();
    }
    ASSERT_EQ(output.size(), paths.size());

    const QoLexerKeywords keywords{JsonWords};
    Judge judge;
    judge.causes = {
        // Our numbers are runs of digits: a sign, and the unit after a digit run, are not digits.
        {"sign of a number",
         [](const std::u16string& text, const std::string& ours, const std::string& theirs,
            const DiffRun& run)
         {
             const std::u16string_view units = At(text, run);
             return theirs[run.start] == 'N' &&
                    std::all_of(units.begin(), units.end(),
                                [](char16_t c) { return c == u'-' || c == u'+'; }) &&
                    ours[run.start] == '_';
         },
         12},
        // A string with nothing before it and nothing but white space after it is a key by the
        // forward test: the text ends before anything shows it to be a value.
        {"a string standing alone",
         [](const std::u16string& text, const std::string& ours, const std::string& theirs,
            const DiffRun& run)
         {
             const size_t last = text.find_last_not_of(u" \t\r\n");
             return run.start == text.find_first_not_of(u" \t\r\n") && last != std::u16string::npos &&
                    run.end == last + 1 && ours[run.start] == 'K' && theirs[run.start] == 'S';
         },
         3},
    };
    std::vector<std::string> keyDifferences;
    for (size_t n = 0; n < paths.size(); ++n)
    {
        const std::vector<std::string> parts = Split(output[n], ' ');
        ASSERT_EQ(parts.size(), 3u) << paths[n];
        const std::u16string text = PythonPeer::UnitsFromHex(parts[0]);
        MemoryLexerTarget target(text);
        QoJSONLexer::Lex(target, 0, target.GetLength(), keywords);
        std::string ours;
        std::vector<std::u16string> ourKeys;
        for (size_t i = 0; i < text.size(); ++i)
        {
            ours += JsonKind(target.styles[i]);
            if (target.styles[i] == JSON_STYLE_KEY && (i == 0 || target.styles[i - 1] != JSON_STYLE_KEY))
                ourKeys.emplace_back();
            if (target.styles[i] == JSON_STYLE_KEY)
                ourKeys.back() += text[i];
        }
        std::vector<std::u16string> theirKeys;
        if (!parts[2].empty())
            for (const std::string& k : Split(parts[2], ','))
                theirKeys.push_back(PythonPeer::UnitsFromHex(k.substr(1)));
        for (std::u16string& k : ourKeys)
            k = Unescaped(k);
        if (ourKeys != theirKeys)
            keyDifferences.push_back(paths[n].filename().string());
        judge.Compare(paths[n].filename().string(), text, ours, parts[1]);
    }
    // jq lists a key given twice once; a string standing alone is a key to our lexer, as nothing
    // follows it that would make it a value.
    EXPECT_EQ(keyDifferences,
              (std::vector<std::string>{"y_object_duplicated_key.json",
                                        "y_object_duplicated_key_and_value.json", "y_string_space.json",
                                        "y_structure_lonely_string.json", "y_structure_string_empty.json"}));
    judge.Report();
    std::cout << paths.size() << " files compared\n";
}

// ---- CSS ----

const char cssPeer[] = R"PY(
from pygments.lexers import CssLexer
from pygments.token import Token
kinds = [(Token.Comment.Preproc, 'V'), (Token.Comment, 'C'), (Token.String, 'S'),
         (Token.Keyword.Constant, 'V'), (Token.Keyword.Type, 'V'), (Token.Number, 'V'),
         (Token.Name.Builtin, 'V'), (Token.Name.Function, 'V'), (Token.Name.Other, 'V'),
         (Token.Keyword, 'K'), (Token.Name, 'L'), (Token.Punctuation, 'O'), (Token.Operator, 'O'),
         (Token.Text.Whitespace, '_'), (Token.Error, 'E'), (Token.Text, '_')]
for line in lines:
    path = units(line)
    text = open(path, 'rb').read().decode('utf-8', 'replace')
    out = []
    for _, token, value in CssLexer().get_tokens_unprocessed(text):
        k = next((c for t, c in kinds if token in t), '?')
        for ch in value:
            out.append(k * (2 if ord(ch) > 0xFFFF else 1))
    print(hexunits(text) + ' ' + ''.join(out))
)PY";

char CssKind(int style)
{
    switch (style)
    {
    case CSS_STYLE_DEFAULT:
        return 'W';
    case CSS_STYLE_OPERATOR:
        return 'O';
    case CSS_STYLE_PROPERTY:
    case CSS_STYLE_UNKNOWN_PROPERTY:
        return 'K';
    case CSS_STYLE_VALUE:
    case CSS_STYLE_IMPORTANT:
        return 'V';
    case CSS_STYLE_COMMENT:
        return 'C';
    case CSS_STYLE_DIRECTIVE:
        return 'D';
    case CSS_STYLE_DOUBLE_STRING:
    case CSS_STYLE_SINGLE_STRING:
        return 'S';
    default:
        return 'L';
    }
}

std::vector<fs::path> StyleSheets()
{
    std::vector<fs::path> out;
    for (const char* folder : {"/usr/share/xml/docbook/stylesheet/docbook-xsl", "/usr/share/doc/libsecret-1"})
        if (fs::is_directory(folder))
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                if (entry.is_regular_file() && entry.path().extension() == ".css")
                    out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(QoLexersRealFilesTest, CssRunsAgainstPygments)
{
    const std::vector<fs::path> paths = StyleSheets();
    if (paths.size() < 15)
        QO_SKIP_OR_FAIL_UNDER_CI() << "the style sheets of docbook-xsl and libsecret-1-dev are missing";
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is missing";
    std::vector<std::string> input;
    for (const fs::path& p : paths)
        input.push_back(PythonPeer::HexUnits(QoString::FromUTF8(p.string()).c_str()));
    std::vector<std::string> output;
    try
    {
        output = PythonPeer::Run(cssPeer, input);
    }
    catch (const std::runtime_error& e)
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3-pygments is missing: " << e.what();
    }
    ASSERT_EQ(output.size(), paths.size());
    QoLexerKeywords keywords;
    keywords.Set(0, std::u16string(CssProperties) + u" " + Css3Properties);
    keywords.Set(1, std::u16string(CssPseudoClasses) + u" " + Css3PseudoClasses);
    Judge judge;
    auto only = [](std::u16string_view units, std::u16string_view set)
    { return std::all_of(units.begin(), units.end(), [&](char16_t c) { return set.find(c) != set.npos; }); };
    judge.causes = {
        // The "." of a class, the "#" of an id, the ":" of a pseudo-class and the brackets of an
        // attribute selector belong to the selector's token for us; the peer makes them punctuation.
        {"selector punctuation",
         [&](const std::u16string& text, const std::string& ours, const std::string& theirs,
             const DiffRun& run) {
             return ours[run.start] == 'L' && theirs[run.start] == 'O' &&
                    only(At(text, run), u".#:[]=>+~*()");
         },
         13},
        // "@" and the directive's name are one token of ours; the peer splits them.
        {"directive",
         [&](const std::u16string&, const std::string& ours, const std::string&, const DiffRun& run)
         { return ours.find_first_not_of('D', run.start) >= run.end; },
         4},
        // Custom properties ("--name") are not in the property list: unknown properties to us.
        {"custom property",
         [&](const std::u16string& text, const std::string& ours, const std::string& theirs,
             const DiffRun& run) {
             return ours[run.start] == 'K' && theirs[run.start] == 'L' &&
                    text.compare(run.start, 2, u"--") == 0;
         },
         1},
        // A value is one kind to us; the peer tells function names, their brackets and commas,
        // quoted and unquoted addresses, font names and property names inside it apart (and
        // refuses the "=" of an old filter value).
        {"parts of a value",
         [&](const std::u16string&, const std::string& ours, const std::string& theirs, const DiffRun& run)
         {
             return ours.find_first_not_of('V', run.start) >= run.end &&
                    theirs.substr(run.start, run.end - run.start).find_first_not_of("OLSKE") ==
                        std::string::npos;
         },
         6},
        // Blocks do not nest for us: inside "@media { ... }" the first rule's selector is read as
        // a property, and the "}" that closes the directive's block as selector text.
        {"rule inside an @media block",
         [&](const std::u16string& text, const std::string& ours, const std::string& theirs,
             const DiffRun& run)
         {
             return text.rfind(u"@media", run.start) != std::u16string::npos &&
                    ((ours.find_first_not_of('K', run.start) >= run.end &&
                      theirs.substr(run.start, run.end - run.start).find_first_not_of("OL") ==
                          std::string::npos) ||
                     (ours[run.start] == 'L' && theirs[run.start] == 'O' && At(text, run) == u"}"));
         },
         3},
    };
    for (size_t n = 0; n < paths.size(); ++n)
    {
        const std::vector<std::string> parts = Split(output[n], ' ');
        ASSERT_EQ(parts.size(), 2u) << paths[n];
        const std::u16string text = PythonPeer::UnitsFromHex(parts[0]);
        MemoryLexerTarget target(text);
        QoCSSLexer::Lex(target, 0, target.GetLength(), 0, keywords);
        std::string ours;
        for (size_t i = 0; i < text.size(); ++i)
            ours += CssKind(target.styles[i]);
        judge.Compare(paths[n].string(), text, ours, parts[1]);
    }
    judge.Report();
    std::cout << paths.size() << " style sheets compared\n";
}

// ---- XQuery and paths ----

// Prints "x" for a selector or field path of the schema suite, "d" for a select or test expression
// of the DocBook style sheets, then the expression and the peer's kind of each unit: W keyword or
// operator word, F function name, v the "$" of a variable, V its name, @ the "@" of an attribute
// name, A the rest of it, N another name or a number, S string, C comment, O punctuation or
// operator, _ white space, E a unit the peer refuses.
const char pathsPeer[] = R"PY(
import os
import xml.etree.ElementTree as ET
from pygments.lexers import XQueryLexer
from pygments.token import Token
def expressions(folder, extension, wanted, names):
    found = set()
    for root, _, files in os.walk(folder):
        for f in files:
            if not f.endswith(extension):
                continue
            try:
                for el in ET.parse(os.path.join(root, f)).iter():
                    if wanted(el.tag):
                        for a in names:
                            if el.get(a) is not None:
                                found.add(el.get(a))
            except ET.ParseError:
                pass
    return sorted(found)
kinds = [(Token.Keyword, 'W'), (Token.Operator.Word, 'W'), (Token.Name.Function, 'F'),
         (Token.Name.Variable, 'v'), (Token.Name.Attribute, 'A'), (Token.Name, 'N'), (Token.Number, 'N'),
         (Token.String, 'S'), (Token.Comment, 'C'), (Token.Punctuation, 'O'), (Token.Operator, 'O'),
         (Token.Text.Whitespace, '_'), (Token.Error, 'E'), (Token.Text, '_')]
def peer(text):
    out = []
    after_dollar = False
    for _, token, value in XQueryLexer().get_tokens_unprocessed(text):
        k = next((c for t, c in kinds if token in t), '?')
        if after_dollar and k == 'N':
            k = 'V'
        after_dollar = k == 'v'
        for i, ch in enumerate(value):
            c = '@' if k == 'A' and i == 0 and ch == '@' else k
            out.append(c * (2 if ord(ch) > 0xFFFF else 1))
    return ''.join(out)
sets = [('x', expressions(units(lines[0]), '.xsd', lambda t: t.endswith('}selector') or t.endswith('}field'), ['xpath'])),
        ('d', expressions(units(lines[1]), '.xsl', lambda t: True, ['select', 'test']))]
for name, found in sets:
    for text in found:
        print(name + ' ' + hexunits(text) + ' ' + peer(text))
)PY";

struct PathExpression
{
    bool schema; // a selector or field path (else an expression of the style sheets)
    std::u16string text;
    std::string peer;
};

std::vector<PathExpression> PathExpressions()
{
    const fs::path schemas = fs::path(QO_TESTDATA_DIR) / "xsdtests";
    const fs::path sheets = "/usr/share/xml/docbook/stylesheet/docbook-xsl";
    if (!fs::is_directory(schemas) || !fs::is_directory(sheets) || !PythonPeer::Available())
        return {};
    std::vector<std::string> output;
    try
    {
        output =
            PythonPeer::Run(pathsPeer, {PythonPeer::HexUnits(QoString::FromUTF8(schemas.string()).c_str()),
                                        PythonPeer::HexUnits(QoString::FromUTF8(sheets.string()).c_str())});
    }
    catch (const std::runtime_error& e)
    {
        std::cerr << e.what() << "\n";
        return {};
    }
    std::vector<PathExpression> out;
    for (const std::string& line : output)
    {
        const std::vector<std::string> parts = Split(line, ' ');
        if (parts.size() == 3)
            out.push_back({parts[0] == "x", PythonPeer::UnitsFromHex(parts[1]), parts[2]});
    }
    return out;
}

char XQueryKind(int style)
{
    switch (style)
    {
    case XML_STYLE_DEFAULT:
        return '_';
    case XQUERY_STYLE_KEYWORD:
        return 'W';
    case XQUERY_STYLE_FUNCTION:
        return 'F';
    case XQUERY_STYLE_VARIABLE:
        return 'V';
    case XQUERY_STYLE_STRING:
        return 'S';
    case XQUERY_STYLE_COMMENT:
        return 'C';
    case XQUERY_STYLE_CONTENTS:
        return 'N';
    case XQUERY_STYLE_OPERATOR:
        return 'O';
    case XQUERY_STYLE_PRAGMA:
        return 'P';
    default:
        return 'X'; // the XML styles of a constructor
    }
}

TEST(QoLexersRealFilesTest, PathsAndExpressionsAgainstPygments)
{
    const std::vector<PathExpression> expressions = PathExpressions();
    if (expressions.size() < 5000)
        QO_SKIP_OR_FAIL_UNDER_CI() << "the schema suite, docbook-xsl or python3-pygments is missing";
    const QoLexerKeywords xquery{XQueryKeywords, XQueryFunctions};
    auto only = [](std::u16string_view units, std::u16string_view set)
    { return std::all_of(units.begin(), units.end(), [&](char16_t c) { return set.find(c) != set.npos; }); };
    auto nameUnit = [](char16_t c)
    { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'; };
    Judge judge57;
    judge57.causes = {
        // "*" is an operator unit to us, a name test to the peer; ":" is a name unit to us.
        {"wildcard and prefix colon",
         [&](const std::u16string& text, const std::string&, const std::string&, const DiffRun& run)
         { return only(At(text, run), u"*:"); },
         454},
        // Our names hold no ".": "$admon.type" is a variable, an operator and a name (or keyword).
        {"'.' inside a name",
         [&](const std::u16string& text, const std::string&, const std::string&, const DiffRun& run)
         { return text[run.start] == u'.' && run.start > 0 && nameUnit(text[run.start - 1]); },
         1812},
        // "@" is an operator to us and the name after it is looked up in the lists like any name;
        // the peer makes "@name" one attribute name.
        {"'@' and the attribute name after it",
         [&](const std::u16string& text, const std::string&, const std::string&, const DiffRun& run)
         { return text[run.start] == u'@'; },
         1284},
        // ":" is a name unit for us, so an axis step ("self::x") is one name.
        {"axis step read as one name",
         [&](const std::u16string& text, const std::string& ours, const std::string&, const DiffRun& run)
         {
             const size_t axis = text.find(u"::", run.start);
             return ours[run.start] == 'N' && axis != std::u16string::npos && axis < run.end;
         },
         871},
        // A word of our keyword list followed by "(" is a function call to the peer ("node()").
        {"keyword used as a function name",
         [&](const std::u16string&, const std::string& ours, const std::string& theirs, const DiffRun& run)
         { return ours[run.start] == 'W' && theirs[run.start] == 'F'; },
         155},
        // A call of a function that is not in our list (the style sheets' own XSLT functions).
        {"function outside the function list",
         [&](const std::u16string& text, const std::string& ours, const std::string& theirs,
             const DiffRun& run)
         {
             const size_t next = text.find_first_not_of(u" \t\r\n", run.end);
             return ours[run.start] == 'N' && theirs[run.start] == 'F' && next != std::u16string::npos &&
                    text[next] == u'(';
         },
         404},
        // Words of our lists used as name tests ("div", "document", "number").
        {"keyword or function name used as a name test",
         [&](const std::u16string&, const std::string& ours, const std::string& theirs, const DiffRun& run)
         { return (ours[run.start] == 'W' || ours[run.start] == 'F') && theirs[run.start] == 'N'; },
         15},
        // "-" is a name unit for us: a minus between names, or alone, is part of a name.
        {"'-' is a name unit",
         [&](const std::u16string& text, const std::string& ours, const std::string&, const DiffRun& run)
         {
             const std::u16string_view units = At(text, run);
             return ours[run.start] == 'N' && units.find(u'-') != units.npos;
         },
         56},
        // "<" before a letter or digit opens a direct constructor ("$level<3").
        {"'<' before a name unit opens a constructor",
         [&](const std::u16string& text, const std::string& ours, const std::string&, const DiffRun& run)
         { return ours[run.start] == 'X' && text[run.start] == u'<'; },
         3},
        // The peer refuses "&" in a string and a union's "|" at the start.
        {"unit the peer refuses",
         [&](const std::u16string&, const std::string&, const std::string& theirs, const DiffRun& run)
         { return theirs.substr(run.start, run.end - run.start).find('E') != std::string::npos; },
         10},
    };
    Judge judge66;
    judge66.causes = {
        // Identifier units of lexer 66 are letters, digits and "-": ":" and "_" end an attribute
        // name.
        {"':' or '_' in an attribute name",
         [&](const std::u16string& text, const std::string&, const std::string& theirs, const DiffRun& run)
         {
             return theirs[run.start] == 'A' &&
                    (text[run.start] == u':' || text[run.start] == u'_' ||
                     (run.start > 0 && (text[run.start - 1] == u':' || text[run.start - 1] == u'_')));
         },
         30},
    };
    Judge judge67;
    judge67.causes = {
        // The peer refuses a union's "|" at the start of a path.
        {"'|' at the start",
         [&](const std::u16string& text, const std::string&, const std::string&, const DiffRun& run)
         { return run.start == 0 && text[0] == u'|'; },
         3},
    };
    size_t schemaPaths = 0;
    for (const PathExpression& e : expressions)
    {
        const std::string name = Utf8(e.text);
        // The peer's "$" and "@" belong to the name after them.
        std::string peer = e.peer;
        for (char& k : peer)
            k = k == 'v' ? 'V' : k == '@' || k == 'A' ? 'N' : k;
        MemoryLexerTarget target(e.text);
        QoXQueryLexer::Colourise(target, 0, target.GetLength(), 0, xquery);
        std::string ours;
        for (unsigned char s : target.styles)
            ours += XQueryKind(s);
        judge57.Compare(name, e.text, ours, peer);
        if (!e.schema)
            continue;
        ++schemaPaths;
        // Lexer 66 without lists: attribute and variable names, brackets and comments.
        MemoryLexerTarget path2(e.text);
        QoXPathLexers::ColouriseXPath2(path2, 0, path2.GetLength(), 0, QoLexerKeywords());
        std::string ours66, peer66;
        for (size_t i = 0; i < e.text.size(); ++i)
        {
            ours66 += "xxxPCVA"[std::min<int>(path2.styles[i], 6)];
            const char k = e.peer[i];
            peer66 += k == 'A'                                               ? 'A'
                      : k == 'V'                                             ? 'V'
                      : k == 'C'                                             ? 'C'
                      : k == '_'                                             ? '_'
                      : k == 'O' && (e.text[i] == u'(' || e.text[i] == u')') ? 'P'
                                                                             : 'x';
        }
        judge66.Compare(name, e.text, ours66, peer66);
        // Lexer 67: the separators of the path.
        MemoryLexerTarget idc(e.text);
        QoXPathLexers::ColouriseIdentityPath(idc, 0, idc.GetLength(), 0);
        std::string ours67, peer67;
        for (size_t i = 0; i < e.text.size(); ++i)
        {
            ours67 += idc.styles[i] == 1 ? 'S' : 'x';
            peer67 += e.peer[i] == '_'                                               ? '_'
                      : e.peer[i] == 'O' && (e.text[i] == u'/' || e.text[i] == u'|') ? 'S'
                                                                                     : 'x';
        }
        judge67.Compare(name, e.text, ours67, peer67);
    }
    std::cout << "lexer 57:\n";
    judge57.Report();
    std::cout << "lexer 66:\n";
    judge66.Report();
    std::cout << "lexer 67:\n";
    judge67.Report();
    std::cout << expressions.size() << " expressions compared, " << schemaPaths << " of them schema paths\n";
}
} // namespace lexers_real_files_test
