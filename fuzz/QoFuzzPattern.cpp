#include "fuzz/QoFuzzTargets.h"

#include <algorithm>
#include <cstdlib>

#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexDFA.h"

int QoFuzzPattern(const uint8_t* data, size_t size)
{
    const uint8_t* split = std::find(data, data + size, uint8_t(0));
    const std::u16string pattern = QoFuzzDecodeInput(data, size_t(split - data));
    const std::u16string text = split == data + size
                                    ? std::u16string()
                                    : QoFuzzDecodeInput(split + 1, size_t(data + size - split - 1));
    QoXMLRegexDFA dfa;
    const char16_t* at = nullptr;
    if (!dfa.Compile(QoSymbol(pattern), &at))
        return 0;
    // Matching costs the text's length times the live positions' span by design (a word of 64
    // positions per step): past this product the run would only time that bound under the
    // sanitizers, which are fifty times slower than a release build, not find a fault.
    const auto affordable = [&](size_t length)
    { return uint64_t(length) * (uint64_t(dfa.PositionCount()) / 64 + 1) <= (uint64_t(1) << 22); };
    // A table of three states turns over on most texts, so the text is also stepped by positions;
    // both must give the same verdict at the same place.
    QoXMLRegexDFA narrow = dfa;
    narrow.SetStateLimit(3);
    narrow.ResetStates();
    const char16_t* wideAt = nullptr;
    const char16_t* narrowAt = nullptr;
    if (!affordable(text.size()))
        return 0;
    const bool wide = dfa.Match(text.c_str(), &wideAt);
    if (narrow.Match(text.c_str(), &narrowAt) != wide || (!wide && narrowAt != wideAt))
        abort();
    // A shortest accepted text is accepted (unless it holds surrogates, which the text reads as pairs
    // where the pattern may have taken them one by one).
    std::u16string sample;
    if (dfa.GenerateSample(sample) && affordable(sample.size()) &&
        std::none_of(sample.begin(), sample.end(), [](char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }) &&
        !dfa.Match(sample.c_str(), nullptr))
        abort();
    return 0;
}
