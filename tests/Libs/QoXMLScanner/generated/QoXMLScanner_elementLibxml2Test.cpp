// The element production against libxml2 on the same texts: random elements with attributes,
// references, comments, PIs, CDATA sections and characters above U+FFFF, most of them damaged in a
// few places. Both must accept and refuse the same texts, apart from the constraints that builders
// and the validator check rather than the scanner (declared entities, legal characters of
// references, unique attributes); texts that touch those are left out of the comparison.

#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScanner_content.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_element.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "tests/Libs/QoXMLScanner/generated/ScannerTestSupport.h"
#include "tests/Libs/QoXMLScanner/generated/ScopeStackRecorder.h"
#include "tests/support/Libxml2Verdict.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_elementlibxml2test
{
using namespace scannertest;

namespace
{
// Tag checking as the data builders do it, and a note of a repeated attribute name.
class CheckingBuilder : public TagCheckingBuilder
{
public:
    void OnStartTagStart(QoXMLScannerState* s, uint64_t* p) override
    {
        TagCheckingBuilder::OnStartTagStart(s, p);
        attributes.clear();
    }
    void OnAttributeStart(QoXMLScannerState*, uint64_t*) override { nextIsAttribute = true; }
    void OnName(QoXMLScannerState* s, uint64_t* p) override
    {
        if (nextIsAttribute)
        {
            std::u16string name;
            for (uint64_t i = s->lastMatch.start; i <= s->lastMatch.end; ++i)
                name += s->CharAt(i);
            if (!attributes.insert(name).second)
                repeatedAttribute = true;
            nextIsAttribute = false;
        }
        TagCheckingBuilder::OnName(s, p);
    }

    bool repeatedAttribute = false;

private:
    std::set<std::u16string> attributes;
    bool nextIsAttribute = false;
};

std::u16string ToUTF16(const std::u32string& text)
{
    std::u16string out;
    for (char32_t c : text)
    {
        if (c >= 0x10000)
        {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        else
        {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string ToUTF8(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text)
    {
        if (c < 0x80)
        {
            out += static_cast<char>(c);
        }
        else if (c < 0x800)
        {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

class Generator
{
public:
    explicit Generator(uint32_t seed) : random(seed) {}

    std::u32string Element(int depth)
    {
        const std::u32string name = Name();
        std::u32string text = U"<" + name;
        std::set<std::u32string> used;
        for (int n = Pick(4); n > 0; --n)
        {
            std::u32string attribute = Name();
            if (!used.insert(attribute).second)
                continue;
            const char32_t quote = Pick(2) ? U'"' : U'\'';
            text += Blank() + attribute + (Pick(4) == 0 ? U" = " : U"=") + quote + Value(quote) + quote;
        }
        if (Pick(4) == 0)
            text += Blank();
        if (depth > 3 || Pick(5) == 0)
            return text + U"/>";
        text += U">";
        for (int n = Pick(5); n > 0; --n)
        {
            switch (Pick(7))
            {
            case 0:
                text += Element(depth + 1);
                break;
            case 1:
                text += U"<!--" + Text(U"-") + U"-->";
                break;
            case 2:
                text += U"<?" + Name() + (Pick(2) ? U"" : U" " + Text(U"?")) + U"?>";
                break;
            case 3:
                text += U"<![CDATA[" + Text(U"]<&") + U"]]>";
                break;
            case 4:
                text += Reference();
                break;
            default:
                text += Text(U"<&]");
                break;
            }
        }
        return text + U"</" + name + (Pick(5) == 0 ? U" >" : U">");
    }

    // A few characters inserted, removed or replaced, or none.
    std::u32string Damage(std::u32string text)
    {
        static const std::u32string pool = U"<>&;#x-!?[]/=\"' a1\x01\xE9\x4E2D\x10000\xFFFE";
        for (int n = Pick(4); n > 0 && !text.empty(); --n)
        {
            const size_t at = Pick(static_cast<int>(text.size()));
            const char32_t c = pool[Pick(static_cast<int>(pool.size()))];
            switch (Pick(3))
            {
            case 0:
                text.insert(text.begin() + at, c);
                break;
            case 1:
                text.erase(at, 1);
                break;
            default:
                text[at] = c;
                break;
            }
        }
        return text;
    }

private:
    int Pick(int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); }

    std::u32string Name()
    {
        static const std::u32string first = U"abcxyzAB_\xE9\x4E2D\x10000";
        static const std::u32string rest = U"abc09.-_\xB7\xE9\x10000";
        std::u32string name(1, first[Pick(static_cast<int>(first.size()))]);
        for (int n = Pick(3); n > 0; --n)
            name += rest[Pick(static_cast<int>(rest.size()))];
        return name;
    }
    std::u32string Blank()
    {
        static const std::u32string blanks = U" \t\r\n";
        std::u32string text(1, blanks[Pick(4)]);
        if (Pick(3) == 0)
            text += U' ';
        return text;
    }
    std::u32string Reference()
    {
        static const char32_t* const references[] = {
            U"&amp;", U"&lt;", U"&gt;", U"&quot;", U"&apos;", U"&#65;", U"&#x10FFFF;", U"&#x1F600;", U"&#9;"};
        return references[Pick(9)];
    }
    // Text of characters other than those left out; ']' only alone, so that no "]]>" comes about.
    std::u32string Text(const std::u32string& without)
    {
        static const std::u32string pool = U"ab >]-?\n\t\xE9\x4E2D\x1F600\x10FFFF\xFFFD";
        std::u32string text;
        for (int n = Pick(6); n > 0; --n)
        {
            const char32_t c = pool[Pick(static_cast<int>(pool.size()))];
            if (without.find(c) != std::u32string::npos || (!text.empty() && text.back() == c && c != U'a'))
                continue;
            text += c;
        }
        return text;
    }
    std::u32string Value(char32_t quote)
    {
        std::u32string text;
        for (int n = Pick(4); n > 0; --n)
            text += Pick(4) == 0 ? Reference() : Text(std::u32string(1, quote) + U"<&");
        return text;
    }

    std::mt19937 random;
};

bool IsXMLChar(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// References the scanner delimits and leaves to builders: undeclared entities and references to no
// character. A text holding one is not compared.
bool HoldsReferenceForBuilders(const std::u32string& text)
{
    static const std::set<std::u32string> predefined = {U"lt", U"gt", U"amp", U"quot", U"apos"};
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != U'&')
            continue;
        const size_t end = text.find(U';', i);
        if (end == std::u32string::npos)
            continue;
        const std::u32string body = text.substr(i + 1, end - i - 1);
        if (body.empty() || body.find_first_of(U"<&>'\" \t\r\n") != std::u32string::npos)
            continue;
        if (body[0] != U'#')
        {
            if (predefined.count(body) == 0)
                return true;
            continue;
        }
        const bool hex = body.size() > 1 && body[1] == U'x';
        uint64_t value = 0;
        bool digits = body.size() > (hex ? 2u : 1u);
        for (size_t k = hex ? 2 : 1; k < body.size() && digits; ++k)
        {
            const char32_t d = body[k];
            int v = -1;
            if (d >= U'0' && d <= U'9')
                v = static_cast<int>(d - U'0');
            else if (hex && d >= U'a' && d <= U'f')
                v = static_cast<int>(d - U'a' + 10);
            else if (hex && d >= U'A' && d <= U'F')
                v = static_cast<int>(d - U'A' + 10);
            if (v < 0)
                digits = false;
            else if (value < 0x1000000)
                value = value * (hex ? 16 : 10) + static_cast<uint64_t>(v);
        }
        if (digits && !IsXMLChar(static_cast<uint32_t>(value)))
            return true;
    }
    return false;
}

enum class Verdict
{
    Accepted,
    Refused,
    NotCompared,
};

Verdict OurVerdict(QoXMLScannerProductionFunction production, const std::u16string& text)
{
    CheckingBuilder builder;
    QoXMLScannerState state;
    state.Init(MakeInput(text, {0, false}), &builder);
    uint64_t position = 0;
    bool matched;
    try
    {
        matched = production(&position, &state) && position + 1 == text.size();
    }
    catch (const QoXMLScannerError& error)
    {
        EXPECT_EQ(error.kind, QoXMLScannerError::KindTagMismatch);
        matched = false;
    }
    if (builder.repeatedAttribute)
        return Verdict::NotCompared;
    return matched ? Verdict::Accepted : Verdict::Refused;
}

bool Libxml2Accepts(const std::string& utf8)
{
    return Libxml2Verdict::AcceptsBytes(utf8, "element.xml", "UTF-8");
}

std::string Show(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text)
    {
        if (c >= 0x20 && c < 0x7F)
            out += static_cast<char>(c);
        else
            out += "\\u{" + std::to_string(static_cast<uint32_t>(c)) + "}";
    }
    return out;
}

struct Comparison
{
    int compared = 0;
    int accepted = 0;
    int mismatches = 0;
};

// Our production over each text (content alone, or wrapped in an element) against libxml2 over the
// text wrapped in an element.
Comparison CompareWithLibxml2(QoXMLScannerProductionFunction production, bool wrapOurs, uint32_t seed)
{
    Generator generator(seed);
    Comparison result;
    for (int i = 0; i < 20000; ++i)
    {
        // Damage may fall before or after the generated element, so that there is content around it.
        const std::u32string inner = generator.Damage(generator.Element(0));
        const std::u32string wrapped = U"<r>" + inner + U"</r>";
        if (HoldsReferenceForBuilders(wrapped))
            continue;
        const Verdict ours = OurVerdict(production, ToUTF16(wrapOurs ? wrapped : inner));
        if (ours == Verdict::NotCompared)
            continue;
        const bool theirs = Libxml2Accepts(ToUTF8(wrapped));
        ++result.compared;
        result.accepted += theirs ? 1 : 0;
        if ((ours == Verdict::Accepted) != theirs && ++result.mismatches <= 10)
            ADD_FAILURE() << (theirs ? "libxml2 accepts, we refuse: " : "we accept, libxml2 refuses: ")
                          << Show(wrapped);
    }
    return result;
}

void ExpectAgreement(const Comparison& result)
{
    EXPECT_EQ(result.mismatches, 0);
    // Enough of both kinds for the comparison to mean something.
    EXPECT_GT(result.compared, 15000);
    EXPECT_GT(result.accepted, result.compared / 5);
    EXPECT_GT(result.compared - result.accepted, result.compared / 5);
}

TEST(QoXMLScanner_element, AcceptsAndRefusesWhatLibxml2Does)
{
    ExpectAgreement(CompareWithLibxml2(QoXMLScanner_element, true, 20261213));
}

// Content reads the same texts with its own item loop; it takes the whole text exactly when libxml2
// takes it as the content of an element.
TEST(QoXMLScanner_content, TakesWholeWhatLibxml2TakesAsContent)
{
    ExpectAgreement(CompareWithLibxml2(QoXMLScanner_content, false, 1213));
}
} // namespace

} // namespace qoxmlscanner_elementlibxml2test
