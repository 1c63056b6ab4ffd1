#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/QoFuzzTargets.h"
#include "tests/support/TestPaths.h"

// Every input that a fuzzer once found a fault with is kept under tests/data/fuzz/<target>/ and runs
// again here, under the sanitizers, so that the fault cannot come back unseen.

namespace
{
std::vector<uint8_t> ReadFuzzInput(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Inputs at the edges of the decoding and of each grammar, run through every target.
const std::vector<std::string> fuzzEdgeInputs = {
    "",
    "<",
    "{",
    "[",
    "\xED\xA0\x80",     // a lone high surrogate
    "\xF0\x9F\x98\x80", // a character above U+FFFF
    "\xFF\xFE<\x00",    // bytes that are no UTF-8
    "<!DOCTYPE a [<!ENTITY % e '<!ENTITY x \"y\">'> %e;]><a>&x;</a>",
    "<!ENTITY % p \"<!ELEMENT\"> %p; a ANY>",
    "{\"a\":[1,[2,{\"b\":null}]],\"\\ud800\":\"\\udc00\"}",
};
} // namespace

TEST(QoFuzzDecodeInput, ReadsUTF8AndKeepsOtherBytes)
{
    const std::string bytes = "a\xC3\xA9\xF0\x9F\x98\x80\xED\xA0\x80\xFF";
    const std::u16string text =
        QoFuzzDecodeInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(text, std::u16string(u"a\u00E9\xD83D\xDE00\xD800\u00FF"));
}

TEST(QoFuzzCorpusReplay, EdgeInputsRunThroughEveryTarget)
{
    for (size_t t = 0; t < qoFuzzTargetCount; ++t)
        for (const std::string& input : fuzzEdgeInputs)
            EXPECT_EQ(qoFuzzTargets[t].run(reinterpret_cast<const uint8_t*>(input.data()), input.size()), 0)
                << qoFuzzTargets[t].name;
}

TEST(QoFuzzCorpusReplay, KeptFindingsRunAgain)
{
    const std::filesystem::path root = std::filesystem::path(QO_SOURCE_DIR) / "tests/data/fuzz";
    size_t replayed = 0;
    for (size_t t = 0; t < qoFuzzTargetCount; ++t)
    {
        const std::filesystem::path folder = root / qoFuzzTargets[t].name;
        if (!std::filesystem::is_directory(folder))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
        {
            if (!entry.is_regular_file())
                continue;
            const std::vector<uint8_t> bytes = ReadFuzzInput(entry.path());
            SCOPED_TRACE(entry.path().string());
            EXPECT_EQ(qoFuzzTargets[t].run(bytes.data(), bytes.size()), 0);
            ++replayed;
        }
    }
    RecordProperty("replayed", static_cast<int>(replayed));
}
