// The element-type declaration against libxml2 on the same texts: random declarations with EMPTY,
// ANY, mixed and nested children content models, many of them damaged in a place or two. A text is
// accepted when elementdecl matches all of it; libxml2 reads it as the internal subset of a small
// document. Both must accept and refuse the same texts.

#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <cstdint>
#include <random>
#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_elementdecl.h"
#include "tests/Libs/QoXMLScanner/generated/ScannerTestSupport.h"
#include "tests/support/Libxml2Verdict.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_elementdecllibxml2test
{
using namespace scannertest;

namespace
{
class Generator
{
public:
    explicit Generator(uint32_t seed) : random(seed) {}

    std::string Declaration()
    {
        return "<!ELEMENT" + Blank(true) + Name() + Blank(true) + ContentSpec() + Blank(false) + ">";
    }

    // One to three edits: a character from the grammar's alphabet inserted or put in place of
    // another, or a character taken out.
    std::string Damage(std::string text)
    {
        static const std::string alphabet = "()|,?*+ #PCDATAEMPTYNabx>\t";
        const int edits = Pick(3) + 1;
        for (int i = 0; i < edits && !text.empty(); ++i)
        {
            const size_t at = static_cast<size_t>(Pick(static_cast<int>(text.size())));
            const char c = alphabet[static_cast<size_t>(Pick(static_cast<int>(alphabet.size())))];
            switch (Pick(3))
            {
            case 0:
                text.insert(at, 1, c);
                break;
            case 1:
                text[at] = c;
                break;
            default:
                text.erase(at, 1);
                break;
            }
        }
        return text;
    }

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

private:
    std::string Blank(bool required)
    {
        static const char* blanks[] = {" ", "  ", "\t", "\n", " \r\n "};
        if (!required && Pick(2) == 0)
            return "";
        return blanks[Pick(5)];
    }
    std::string Name()
    {
        static const char* names[] = {"a", "b", "item", "x.y", "_z", "ns:e", "a-1"};
        return names[Pick(7)];
    }
    std::string Indicator()
    {
        static const char* indicators[] = {"", "", "?", "*", "+"};
        return indicators[Pick(5)];
    }
    std::string ContentSpec()
    {
        switch (Pick(6))
        {
        case 0:
            return "EMPTY";
        case 1:
            return "ANY";
        case 2:
        {
            std::string mixed = "(" + Blank(false) + "#PCDATA";
            const int names = Pick(4);
            for (int i = 0; i < names; ++i)
                mixed += Blank(false) + "|" + Blank(false) + Name();
            mixed += Blank(false) + ")";
            if (names > 0 || Pick(2) == 0)
                mixed += "*";
            return mixed;
        }
        default:
            return Group(0) + Indicator();
        }
    }
    std::string Particle(int depth) { return depth < 4 && Pick(3) == 0 ? Group(depth + 1) : Name(); }
    std::string Group(int depth)
    {
        const char* connector = Pick(2) == 0 ? "," : "|";
        std::string group = "(" + Blank(false) + Particle(depth) + Indicator();
        const int more = Pick(4);
        for (int i = 0; i < more; ++i)
            group += Blank(false) + connector + Blank(false) + Particle(depth) + Indicator();
        return group + Blank(false) + ")" + Indicator();
    }

    std::mt19937 random;
};

// White space around a declaration belongs to the subset, not to the declaration.
std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool ScannerAccepts(const std::string& declaration)
{
    const std::u16string text(declaration.begin(), declaration.end());
    QoXMLScannerState state;
    state.Init(MakeInput(text, {0, false}), nullptr);
    uint64_t position = 0;
    return QoXMLScanner_elementdecl(&position, &state) && position + 1 == text.size();
}

bool Libxml2Accepts(const std::string& declaration)
{
    return Libxml2Verdict::AcceptsBytes("<!DOCTYPE r [" + declaration + "]><r/>", "decl.xml");
}

TEST(QoXMLScanner_elementdeclLibxml2, SameDeclarationsAcceptedAndRefused)
{
    Generator generator(20261213);
    int accepted = 0;
    int refused = 0;
    for (int i = 0; i < 6000; ++i)
    {
        std::string declaration = generator.Declaration();
        if (generator.Pick(3) != 0)
            declaration = Trim(generator.Damage(declaration));
        const bool ours = ScannerAccepts(declaration);
        EXPECT_EQ(ours, Libxml2Accepts(declaration)) << declaration;
        (ours ? accepted : refused)++;
    }
    // Both outcomes must be well represented for the comparison to mean something.
    EXPECT_GT(accepted, 1500);
    EXPECT_GT(refused, 1500);
}
} // namespace

} // namespace qoxmlscanner_elementdecllibxml2test
