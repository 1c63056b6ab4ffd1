// Random patterns from a grammar of the pattern language and random texts, judged by Python's re
// on the translation python3-xmlschema uses (elementpath's translate_pattern) and by libxml2. Our
// verdicts must equal Python's under every state limit; libxml2's differences are counted as its
// own (it refuses some valid patterns and mishandles counted nullable groups).

#include <gtest/gtest.h>

#include <iostream>
#include <random>

#include <libxml/xmlregexp.h>

#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexDFA.h"
#include "Libs/qocore/QoUTF8.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"

namespace
{
// Draws patterns and texts from one random stream, so adding, dropping or reordering calls changes
// the cases that come after. Pattern, Branch, Piece and Atom call each other in that order, and
// Atom returns to Pattern for a group.
class QoRegexPatternGrammar
{
public:
    explicit QoRegexPatternGrammar(uint32_t seed) : random(seed) {}

    // A further branch follows with a chance of one in five. Branch can return nothing, so an
    // empty pattern or one such as "a|" comes up too.
    std::u16string Pattern(int depth = 0)
    {
        std::u16string out = Branch(depth);
        while (Pick(5) == 0)
            out += u"|" + Branch(depth);
        return out;
    }

    // Zero to six pieces; U+1D11E takes two UTF-16 units, so a text can reach twelve units.
    std::u16string Text()
    {
        static const std::u16string pieces[] = {u"a", u"b", u"c", u"1", u"A", u"\U0001D11E", u"-"};
        std::u16string out;
        for (int n = Pick(7); n > 0; --n)
            out += pieces[Pick(std::size(pieces))];
        return out;
    }

private:
    // Gives 0 to n - 1, so n must not be 0. The output of mt19937 is set by the C++ standard, and
    // a plain remainder keeps the sequence for a seed the same across standard libraries.
    int Pick(size_t n) { return int(random() % n); }

    std::u16string Branch(int depth)
    {
        std::u16string out;
        for (int n = Pick(4); n > 0; --n)
            out += Piece(depth);
        return out;
    }

    std::u16string Piece(int depth)
    {
        std::u16string atom = Atom(depth);
        static const std::u16string quantifiers[] = {u"",  u"",    u"",      u"?",     u"*",
                                                     u"+", u"{2}", u"{0,2}", u"{1,3}", u"{2,}"};
        return atom + quantifiers[Pick(std::size(quantifiers))];
    }

    // No \w: the translation leaves it as Python's own \w (letters, digits, '_'), so symbols such
    // as U+1D11E, which XML Schema's \w holds, would count as our faults; the Unicode data tests
    // judge \w.
    std::u16string Atom(int depth)
    {
        static const std::u16string atoms[] = {u"a",
                                               u"b",
                                               u"c",
                                               u".",
                                               u"[a-c]",
                                               u"[^a]",
                                               u"[a-c-[b]]",
                                               u"\\d",
                                               u"\\p{Ll}",
                                               u"\\P{L}",
                                               u"[\\-a]",
                                               u"\U0001D11E",
                                               u"[\U0001D11E-\U0001D120b]",
                                               u"\\p{IsMusicalSymbols}",
                                               u"[^\\p{IsBasicLatin}]"};
        // The depth test ends the recursion: Atom(0) may open a group with Pattern(1), Atom(1) one
        // with Pattern(2), and Atom(2) takes a plain atom, so groups nest at most two deep.
        if (depth < 2 && Pick(5) == 0)
            return u"(" + Pattern(depth + 1) + u")";
        return atoms[Pick(std::size(atoms))];
    }

    std::mt19937 random;
};

// Returns false both for a mismatch and for a refused pattern, so the caller must look at compiled
// first. An error code from xmlRegexpExec is not 1 and thus counts as no match. The encoded
// strings are temporaries that live just until the end of each call's statement.
bool RegexDifferentialLibxml2(const std::u16string& pattern, const std::u16string& text, bool& compiled)
{
    xmlRegexpPtr re = xmlRegexpCompile(reinterpret_cast<const xmlChar*>(QoUTF8::Encode(pattern).c_str()));
    compiled = re != nullptr;
    if (!re)
        return false;
    const bool matches =
        xmlRegexpExec(re, reinterpret_cast<const xmlChar*>(QoUTF8::Encode(text).c_str())) == 1;
    xmlRegFreeRegexp(re);
    return matches;
}

TEST(QoXMLRegexDifferentialTest, RandomPatternsAgreeWithPythonsTranslation)
{
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "no " << PythonPeer::Interpreter();
    QoRegexPatternGrammar grammar(25);
    struct Case
    {
        std::u16string pattern, text;
    };
    std::vector<Case> cases;
    // Makes 300 * 8 = 2400 cases. The eight cases of a pattern stand side by side, which the
    // intersection loop below relies on when it steps by 8.
    for (int p = 0; p < 300; ++p)
    {
        const std::u16string pattern = grammar.Pattern();
        for (int t = 0; t < 8; ++t)
            cases.push_back({pattern, grammar.Text()});
    }
    std::vector<std::string> input;
    // The script's split(' ') keeps empty fields, so an empty text still arrives as a second
    // field.
    for (const Case& c : cases)
        input.push_back(PythonPeer::HexUnits(c.pattern) + " " + PythonPeer::HexUnits(c.text) + " ");
    std::vector<std::string> verdicts;
    try
    {
        // The script prints one line for each case, 'E' included, because verdicts are paired with
        // cases by index. It uses fullmatch since an XML Schema pattern must cover the whole text.
        verdicts = PythonPeer::Run("import re\n"
                                   "from elementpath.regex import translate_pattern\n"
                                   "for line in lines:\n"
                                   "    p, t = line.split(' ')[:2]\n"
                                   "    try:\n"
                                   "        rx = translate_pattern(units(p), xsd_version='1.0')\n"
                                   "    except Exception:\n"
                                   "        print('E'); continue\n"
                                   "    print('1' if re.fullmatch(rx, units(t)) else '0')\n",
                                   input);
    }
    catch (const std::exception& e)
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3-xmlschema's translation is not at hand: " << e.what();
    }
    ASSERT_EQ(verdicts.size(), cases.size());
    int libxml2Differs = 0, libxml2Refused = 0, checked = 0;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        const std::string where = QoUTF8::Encode(c.pattern) + " on \"" + QoUTF8::Encode(c.text) + "\"";
        for (uint32_t limit : {3u, 10u, 1024u, 1000000u})
        {
            QoXMLRegexDFA dfa(limit);
            const bool compiled = dfa.Compile(QoSymbol(c.pattern), nullptr);
            // A pattern that the translation refuses must be refused by us under each limit too;
            // the same test after this loop then keeps the case away from libxml2.
            if (verdicts[i] == "E")
            {
                EXPECT_FALSE(compiled) << where;
                continue;
            }
            ASSERT_TRUE(compiled) << where;
            EXPECT_EQ(dfa.Match(c.text.c_str(), nullptr), verdicts[i] == "1") << where << " limit " << limit;
        }
        if (verdicts[i] == "E")
            continue;
        ++checked;
        bool libxml2Compiled = false;
        const bool libxml2 = RegexDifferentialLibxml2(c.pattern, c.text, libxml2Compiled);
        libxml2Refused += libxml2Compiled ? 0 : 1;
        if (libxml2Compiled && libxml2 != (verdicts[i] == "1"))
        {
            ++libxml2Differs;
            std::cout << "  libxml2 says " << (libxml2 ? "match" : "no match") << ": " << where << "\n";
        }
    }
    // Intersections of neighbouring patterns accept exactly what both accept; every sample matches.
    for (size_t i = 0; i + 8 < cases.size(); i += 8)
    {
        QoXMLRegexDFA a, b, both;
        if (!a.Compile(QoSymbol(cases[i].pattern), nullptr) ||
            !b.Compile(QoSymbol(cases[i + 8].pattern), nullptr))
            continue;
        ASSERT_TRUE(a.Intersect(both, b));
        // The sixteen texts are the eight drawn for each of the two patterns. The outer loop stops
        // before the last pattern, which has no neighbour, so t stays within cases.
        for (size_t t = i; t < i + 16; ++t)
        {
            const char16_t* text = cases[t].text.c_str();
            const bool inBoth = a.Match(text, nullptr) && b.Match(text, nullptr);
            EXPECT_EQ(both.Match(text, nullptr), inBoth)
                << QoUTF8::Encode(cases[i].pattern) << " & " << QoUTF8::Encode(cases[i + 8].pattern) << " on "
                << QoUTF8::Encode(cases[t].text);
        }
        for (QoXMLRegexDFA* dfa : {&a, &both})
        {
            std::u16string sample;
            // An intersection may accept nothing, as that of "a" and "b", so getting no sample is
            // not a failure.
            if (dfa->GenerateSample(sample))
            {
                EXPECT_TRUE(dfa->Match(sample.c_str(), nullptr)) << QoUTF8::Encode(cases[i].pattern);
            }
        }
    }
    std::cout << checked << " cases; libxml2 refused " << libxml2Refused << " valid patterns and differed on "
              << libxml2Differs << " verdicts\n";
    // Keeps the test from passing with hardly anything compared. A refusal costs all eight cases
    // of a pattern: 49 refused patterns leave 2008 cases and pass, 50 leave 2000 and fail.
    EXPECT_GT(checked, 2000);
}
} // namespace
