// Mutated texts of every type (fixed seeds): no exception, crash or hang; an invalid value gives no
// value text; a valid value's canonical text reads back to a valid value with the same canonical text.

#include <gtest/gtest.h>

#include <random>

#include "tests/Libs/QoXMLValidator/src/datatypes/QoXSDatatypeTestSupport.h"

using namespace QoXSDatatypeTestSupport;

namespace
{
// Edits known texts at random and feeds them to a value of each datatype code from 3 to 46,
// checking what must hold whatever the text. A round takes a seed, applies one to three edits,
// builds a value and assigns the same text once more to learn the error position. An invalid value
// is checked for having no value text and left there; a valid one goes on to its canonical text, a
// clone and the step operations. The random numbers depend on the type code alone, so a failing
// text comes up again in the next run.
const std::vector<const char*> kExtraSeeds = {"2001-12-17T09:30:47.123-05:00",
                                              "-0001-01-01T00:00:00Z",
                                              "P1Y2M3DT4H5M6.7S",
                                              "-PT0.5S",
                                              "1.5E-3",
                                              "-INF",
                                              "12345678901234567890.0987654321",
                                              "QUJD QUJD",
                                              "0fA9",
                                              "en-US",
                                              "a:b",
                                              "--02-29Z",
                                              "---31+14:00",
                                              "24:00:00-14:00",
                                              "2000-02-29+12:30",
                                              "x\xF0\x9F\x98\x80y"};

TEST(QoXSDatatypeMutationTest, MutatedTextsNeverBreakAValue)
{
    // The null is appended as a char16_t because inside the literal it would end the string. The
    // two surrogates are separate entries, so an edit can leave half a pair.
    const std::u16string alphabet = std::u16string(u"0123456789-+.:TZPYMDHSeE= \t\nab/#") + char16_t(0) +
                                    char16_t(0xD83D) + char16_t(0xDE00) + char16_t(0xFFFF) + char16_t(0xF901);
    int valid = 0, total = 0;
    for (int code = 3; code <= 46; ++code)
    {
        std::unique_ptr<QoXSDatatype> probe(CreateDatatypeByCode(code));
        const std::string type = Narrow(probe->GetTypeName());
        // The type's own sample comes first, then the texts of other types: 17 seeds of 60 rounds
        // make 1020 texts for a type.
        std::vector<std::u16string> seeds = {probe->GetSampleText().c_str()};
        for (const char* extra : kExtraSeeds)
            seeds.push_back(Widen(extra));
        // Seeding inside the loop keeps a type's texts the same when codes are added or removed.
        // Plain remainders are used below because the standard fixes mt19937's output but not that
        // of its distributions.
        std::mt19937 random(static_cast<unsigned>(code) * 7919u);
        for (const std::u16string& seed : seeds)
            for (int round = 0; round < 60; ++round)
            {
                std::u16string text = seed;
                const int edits = 1 + static_cast<int>(random() % 3);
                for (int e = 0; e < edits; ++e)
                {
                    // The position may equal the length, so an insertion can append; erasing and
                    // replacing have to skip that case.
                    const size_t at = text.empty() ? 0 : random() % (text.size() + 1);
                    const char16_t c = alphabet[random() % alphabet.size()];
                    switch (random() % 4)
                    {
                    case 0:
                        text.insert(at, 1, c);
                        break;
                    case 1:
                        if (at < text.size())
                            text.erase(at, 1);
                        break;
                    case 2:
                        if (at < text.size())
                            text[at] = c;
                        break;
                    default:
                        text.insert(at, text.substr(0, std::min<size_t>(text.size(), 6)));
                    }
                }
                SCOPED_TRACE(type + " '" + Narrow(text.c_str()) + "'");
                ++total;
                auto value = Make(type.c_str(), text);
                const char16_t* at = nullptr;
                // The length is passed because a mutated text can hold a null character.
                value->AssignLexical(QoSymbol(text.c_str(), text.size()), &at);
                if (at != nullptr)
                {
                    // A reported position lies inside the lexical text or at its end.
                    EXPECT_GE(at, value->LexicalChars());
                    EXPECT_LE(at, value->LexicalChars() + value->GetLexicalText().GetCount());
                }
                if (!value->IsValid())
                {
                    EXPECT_TRUE(value->CachedValueText().IsNull());
                    continue;
                }
                ++valid;
                const QoSymbol canonical = value->CachedValueText();
                auto again = Make(type.c_str(), canonical.c_str());
                EXPECT_TRUE(again->IsValid()) << "canonical '" << Narrow(canonical) << "'";
                EXPECT_EQ(Narrow(again->CachedValueText()), Narrow(canonical));
                std::unique_ptr<QoXSDatatype> clone(value->Clone());
                EXPECT_EQ(clone->Compare(value.get()), QoXSEqual);
                // Results of the steps are ignored: the calls need only return, here with each
                // relation allowed and below with no other value and no relation.
                value->StepUp(again.get(), QoXSLess | QoXSEqual | QoXSGreater | QoXSIncomparable);
                value->StepDown(nullptr, 0);
                (void)value->CachedValueText();
            }
    }
    std::cout << "[ mutation ] " << total << " texts, " << valid << " valid\n";
}
} // namespace
