// The integer range expressions that steer pattern samples into a type's bounds, against plain numeric
// comparison: every bound up to 10^4 and random bounds of 500 digits.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype_regexpImpl.h"
#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleXMLDataGenerator.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"

namespace
{
using RangeText = std::u16string;
using Gen = QoXMLValidatorSampleXMLDataGenerator;

struct Compiled
{
    explicit Compiled(const RangeText& pattern) : text(pattern)
    {
        symbol._SetImpl(new QoXSDatatype_regexpImpl());
        const char16_t* errorPos = nullptr;
        ok = CompileRegexpSymbol(symbol, QoSymbol(pattern), &errorPos, false);
    }
    bool Matches(const RangeText& s)
    {
        const char16_t* errorPos = nullptr;
        QoXMLRegexDFA* dfa = GetCompiledRegexp(symbol);
        return dfa && dfa->Match(s.c_str(), &errorPos);
    }
    RangeText text;
    QoSymbol symbol;
    bool ok = false;
};

RangeText Digits(const std::string& s)
{
    return RangeText(s.begin(), s.end());
}

std::string RangeNarrow(const RangeText& s)
{
    return std::string(s.begin(), s.end());
}

// Numeric order of unsigned digit strings with any leading zeros.
int CompareDigits(const RangeText& a, const RangeText& b)
{
    auto strip = [](const RangeText& s)
    {
        const size_t first = s.find_first_not_of(u'0');
        return first == RangeText::npos ? RangeText(u"0") : s.substr(first);
    };
    const RangeText x = strip(a), y = strip(b);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x < y ? -1 : (x == y ? 0 : 1);
}

RangeText PlusOne(RangeText s)
{
    for (size_t i = s.size(); i-- > 0;)
    {
        if (s[i] != u'9')
        {
            ++s[i];
            return s;
        }
        s[i] = u'0';
    }
    return u"1" + s;
}

RangeText MinusOne(RangeText s)
{
    for (size_t i = s.size(); i-- > 0;)
    {
        if (s[i] != u'0')
        {
            --s[i];
            break;
        }
        s[i] = u'9';
    }
    const size_t first = s.find_first_not_of(u'0');
    return first == RangeText::npos ? RangeText(u"0") : s.substr(first);
}

// Texts around the bound: its neighbours, the same with leading zeros, the longest shorter and the
// shortest longer numbers, and texts that are no number at all.
std::vector<RangeText> Probes(const RangeText& bound)
{
    std::vector<RangeText> out = {bound, u"0" + bound, u"000" + bound, PlusOne(bound), u"0", u"1", u"9", u""};
    if (bound != u"0")
        out.push_back(MinusOne(bound));
    out.push_back(RangeText(bound.size(), u'9'));
    out.push_back(u"1" + RangeText(bound.size(), u'0'));
    if (bound.size() > 1)
        out.push_back(RangeText(bound.size() - 1, u'9'));
    return out;
}

void CheckBound(const RangeText& bound)
{
    Compiled most(Gen::AtMostPattern(bound));
    Compiled least(Gen::AtLeastPattern(bound));
    ASSERT_TRUE(most.ok) << RangeNarrow(most.text);
    ASSERT_TRUE(least.ok) << RangeNarrow(least.text);
    for (const RangeText& probe : Probes(bound))
    {
        const bool number = !probe.empty();
        const int order = number ? CompareDigits(probe, bound) : 0;
        EXPECT_EQ(most.Matches(probe), number && order <= 0)
            << RangeNarrow(probe) << " against " << RangeNarrow(most.text);
        EXPECT_EQ(least.Matches(probe), number && order >= 0)
            << RangeNarrow(probe) << " against " << RangeNarrow(least.text);
    }
}

// Python's re over the expressions of the bounds, one process for all of them: each probe must match
// exactly when numeric comparison says it lies within the bound.
void JudgeByPython(const std::vector<RangeText>& bounds, bool withDigitChanges)
{
    if (!PythonPeer::Available())
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is missing";
    }
    std::vector<std::string> lines;
    for (const RangeText& bound : bounds)
    {
        std::vector<RangeText> probes = Probes(bound);
        // Differ from the bound in one digit, up and down.
        for (size_t at : {size_t(0), size_t(1), bound.size() / 3, bound.size() / 2, bound.size() - 1})
        {
            if (!withDigitChanges || at >= bound.size())
                continue;
            RangeText up = bound, down = bound;
            if (up[at] != u'9')
                ++up[at], probes.push_back(up);
            if (down[at] != u'0' && at > 0)
                --down[at], probes.push_back(down);
        }
        std::string list;
        for (const RangeText& p : probes)
            list += (list.empty() ? "" : ",") + (p.empty() ? std::string("-") : RangeNarrow(p));
        lines.push_back("most " + RangeNarrow(bound) + " " + RangeNarrow(Gen::AtMostPattern(bound)) + " " +
                        list);
        lines.push_back("least " + RangeNarrow(bound) + " " + RangeNarrow(Gen::AtLeastPattern(bound)) + " " +
                        list);
    }
    const std::vector<std::string> wrong = PythonPeer::Run(R"PY(
import re
for line in lines:
    kind, bound, pattern, probes = line.split(' ')
    compiled = re.compile(pattern)
    for p in probes.split(','):
        text = '' if p == '-' else p
        expected = text != '' and (int(text) <= int(bound) if kind == 'most' else int(text) >= int(bound))
        if (compiled.fullmatch(text) is not None) != expected:
            print(kind, bound[:12], 'probe', text[:12], 'expected', expected)
print('done', len(lines))
)PY",
                                                           lines);
    ASSERT_FALSE(wrong.empty());
    EXPECT_EQ(wrong.back(), "done " + std::to_string(lines.size()));
    for (size_t i = 0; i + 1 < wrong.size() && i < 20; ++i)
        ADD_FAILURE() << wrong[i];
}
} // namespace

TEST(SampleRangePattern, EveryBoundUpTo10000)
{
    std::vector<RangeText> bounds;
    for (int b = 0; b <= 10000; ++b)
        bounds.push_back(Digits(std::to_string(b)));
    JudgeByPython(bounds, false);
}

// The pattern engine that uses the expressions reads them as Python does: every bound of one to three
// digits and the last ones below 10^4, and the two five-digit ones around it.
TEST(SampleRangePattern, PatternEngineAgrees)
{
    for (int b = 0; b <= 10001; b = b == 1000 ? 9950 : b + 1)
    {
        SCOPED_TRACE(b);
        CheckBound(Digits(std::to_string(b)));
        if (HasFailure())
            return;
    }
}

// Expressions for bounds of hundreds of digits are longer than the pattern engine takes (the sample
// generator then does without them), so only Python judges them.
TEST(SampleRangePattern, RandomBoundsOf500Digits)
{
    std::mt19937 random(63);
    std::uniform_int_distribution<int> digit(0, 9);
    std::vector<RangeText> bounds;
    for (int round = 0; round < 12; ++round)
    {
        RangeText bound(1, static_cast<char16_t>(u'1' + digit(random) % 9));
        while (bound.size() < 500)
            bound += static_cast<char16_t>(u'0' + digit(random));
        // Runs of nines and zeros are where the alternatives turn.
        if (round % 4 == 1)
            bound.replace(100, 50, RangeText(50, u'9'));
        if (round % 4 == 2)
            bound.replace(200, 50, RangeText(50, u'0'));
        bounds.push_back(bound);
    }
    JudgeByPython(bounds, true);
    // From 512 digits on, and for no digits, no expression is written.
    EXPECT_EQ(Gen::AtMostPattern(RangeText(512, u'1')), u"");
    EXPECT_EQ(Gen::AtLeastPattern(RangeText()), u"");
    EXPECT_NE(Gen::AtLeastPattern(RangeText(511, u'1')), u"");
}

// Signed bounds: a text matches exactly when it is an integer within the bound. A sign alone never
// does, nor does an empty text.
TEST(SampleRangePattern, MinAndMaxValuePatternsOnSignedBounds)
{
    struct Case
    {
        const char16_t* bound;
        bool exclusive;
    };
    const Case cases[] = {{u"255", false}, {u"255", true},   {u"0", false},   {u"0", true},
                          {u"-1", false},  {u"-1", true},    {u"-10", false}, {u"+7", false},
                          {u"007", true},  {u"-0", false},   {u"2.5", false}, {u"-2.5", true},
                          {u"9", true},    {u"-0.5", false}, {u"-0.5", true}, {u"0.5", false}};
    auto value = [](const RangeText& text, long& out)
    {
        if (text.empty() || text == u"+" || text == u"-")
            return false;
        out = std::stol(RangeNarrow(text));
        return true;
    };
    const std::vector<RangeText> probes = {u"",    u"+",   u"-",    u"0",    u"-0",   u"+0",  u"1",
                                           u"-1",  u"6",   u"7",    u"8",    u"9",    u"10",  u"-9",
                                           u"-10", u"-11", u"2",    u"3",    u"-2",   u"-3",  u"254",
                                           u"255", u"256", u"+255", u"0255", u"-256", u"1000"};
    for (const Case& c : cases)
    {
        const double bound = std::stod(RangeNarrow(c.bound));
        Compiled max(Gen::MaxValuePattern(QoSymbol(c.bound), c.exclusive));
        Compiled min(Gen::MinValuePattern(QoSymbol(c.bound), c.exclusive));
        ASSERT_TRUE(max.ok && min.ok) << RangeNarrow(c.bound);
        for (const RangeText& p : probes)
        {
            long v = 0;
            const bool number = value(p, v);
            const bool withinMax = number && (c.exclusive ? v < bound : v <= bound);
            const bool withinMin = number && (c.exclusive ? v > bound : v >= bound);
            // "-0" is zero, yet a lower bound's expression need not take it: what matches must be
            // within the bound, and the usual forms must all match.
            if (p == u"-0")
            {
                EXPECT_TRUE(!max.Matches(p) || withinMax) << "max " << RangeNarrow(c.bound);
                EXPECT_TRUE(!min.Matches(p) || withinMin) << "min " << RangeNarrow(c.bound);
                continue;
            }
            EXPECT_EQ(max.Matches(p), withinMax) << "max " << RangeNarrow(c.bound) << " " << RangeNarrow(p);
            EXPECT_EQ(min.Matches(p), withinMin) << "min " << RangeNarrow(c.bound) << " " << RangeNarrow(p);
        }
    }
    EXPECT_EQ(Gen::MaxValuePattern(QoSymbol(u"abc"), false), u"");
    EXPECT_EQ(Gen::MinValuePattern(QoSymbol(), false), u"");
}
