#include <gtest/gtest.h>

#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"
#include "tests/Libs/QoXMLScanner/generated/TextScanTestSupport.h"
#include "tests/Libs/QoXMLScanner/src/ToleranceTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_morvaneattvaluetest
{
namespace
{
constexpr int32_t AttValue1 = 141;
constexpr int32_t AttValue2 = 142;

TEST(QoXMLScanner_MorvaneAttValue, WholeTextOrWhereItStopsBeingAValue)
{
    // Cases for the quotation mark; the apostrophe's are the same with the two quotes swapped.
    const tolerancetest::Case cases[] = {
        {"reference inside", u"x&amp;y", true},
        {"character references", u"&#9;&#x41;", true},
        {"empty", u"", true},
        {"the other quote", u"it's", true},
        {"a pair", u"\xD83D\xDE00", true},
        {"'<'", u"a<b", false, 1},
        {"own quote", u"a\"b", false, 1},
        {"own quote last", u"ab\"", false, 2},
        {"not a Char", u"\x01", false, 0},
        {"a lone half", u"a\xD83D", false, 1},
        {"broken reference inside", u"a&b c", false, 3},
        {"'&' then no name", u"a& b", false, 2},
        // A reference left open at the end of the text is no complete value either: the failure is
        // at the end, where the reference had to go on.
        {"reference open at the end", u"a&b", false, 3},
        {"character reference open at the end", u"x&#", false, 3},
        {"'&' alone", u"&", false, 1},
        {"open hexadecimal reference", u"ok&#x4", false, 6},
    };
    for (const tolerancetest::Case& c : cases)
    {
        tolerancetest::CheckByNumber(AttValue1, c);
        std::u16string swapped = c.text;
        for (char16_t& u : swapped)
            u = u == u'"' ? u'\'' : u == u'\'' ? u'"' : u;
        tolerancetest::CheckByNumber(AttValue2, {c.name, swapped, c.valid, c.failure});
    }
}

TEST(QoXMLScanner_MorvaneAttValue, EventsCarryQuotedPositionsAndTheOwnBufferComesBack)
{
    for (const scannertest::InputKind& kind : scannertest::AllInputKinds())
    {
        SCOPED_TRACE(scannertest::Describe(kind));
        textscantest::TextRecordingBuilder builder;
        QoXMLScannerState state;
        const QoTextFrameBuffer input = scannertest::MakeInput(u"x&lt;", kind);
        state.Init(input, &builder);
        uint64_t position = 7;
        EXPECT_TRUE(QoXMLScanner_MorvaneAttValue1(&position, &state));
        EXPECT_EQ(position, 4u);
        EXPECT_TRUE(state.buffer.IsSame(input));
        // Rewound, where the input can go back (a stream only reads on; its cache keeps what was read).
        if (!kind.stream)
        {
            EXPECT_EQ(state.buffer->windowStart, 0u);
        }
        EXPECT_EQ(state.failure.production, AttValue1);
        EXPECT_EQ(state.failure.sourceUnit, QoXMLScannerAdditionalScannersUnit);
        const std::vector<textscantest::TextEvent> expected = {
            {"AttValueStart", 0, 0, 0, 0}, {"ReferenceStart", 2, 0, 0, 0}, {"Name", 4, 90, 3, 4},
            {"EntityRef", 5, 79, 2, 5},    {"Reference", 5, 20, 2, 5},     {"AttValueEnd", 6, 71, 0, 6},
        };
        EXPECT_EQ(builder.events, expected);
    }
}

// A builder that stops the scan halfway.
class ThrowingBuilder : public textscantest::TextRecordingBuilder
{
public:
    void OnReferenceStart(QoXMLScannerState*, uint64_t* position) override
    {
        throw QoXMLScannerError(u"test", 1, *position, 0, QoXMLScannerError::KindStoppedByHandler, nullptr,
                                nullptr);
    }
};

TEST(QoXMLScanner_MorvaneAttValue, OwnBufferComesBackWhenABuilderThrows)
{
    ThrowingBuilder builder;
    QoXMLScannerState state;
    const QoTextFrameBuffer input = scannertest::MakeInput(u"a&b;", {0, false});
    state.Init(input, &builder);
    uint64_t position = 0;
    EXPECT_THROW(QoXMLScanner_MorvaneAttValue2(&position, &state), QoXMLScannerError);
    EXPECT_TRUE(state.buffer.IsSame(input));
}
} // namespace

} // namespace qoxmlscanner_morvaneattvaluetest
