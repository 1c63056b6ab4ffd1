// Decoding a document to UTF-16 through the file buffer and the recoding buffer, as loading does.
// The files come from QO_BENCH_UTF8_FILE and QO_BENCH_LATIN1_FILE (bench/decode_compare.sh makes
// them); without those, documents of 32 MB are written to the temporary folder first.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/resolver/QoIODecoderICUImpl.h"
#include "io/resolver/QoIORecodingBufferImpl.h"

namespace
{
// Text of the kind the editor reads: markup, Latin text and, in the UTF-8 document, a little
// Greek, Japanese and a character outside the BMP.
std::string Paragraph(bool latin1)
{
    // Literals break after an escape such as \xA9 when the next letter is a to f: a hex escape
    // takes in as many hex digits as follow, so \xA9 and e in one literal would read as \xA9e.
    std::string p = "  <rdf:Description rdf:about=\"http://example.org/onto#Caf\xC3\xA9\">\n"
                    "    <rdfs:label xml:lang=\"fr\">Caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
                    "e, "
                    "na\xC3\xAFve fa\xC3\xA7"
                    "ade</rdfs:label>\n"
                    "    <rdfs:comment>The quick brown fox jumps over the lazy dog; \xC3\x86r\xC3\xB8 "
                    "\xC3\x9F\xC3\xBC\xC3\xB6\xC3\xA4.</rdfs:comment>\n";
    // These characters have no ISO-8859-1 form, and the loop below converts only pairs led by
    // 0xC3.
    if (!latin1)
        p += "    <rdfs:label xml:lang=\"el\">\xCE\xB1\xCE\xB2\xCE\xB3</rdfs:label>"
             "<rdfs:label xml:lang=\"ja\">\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E</rdfs:label> "
             "\xF0\x9F\x98\x80\n";
    p += "  </rdf:Description>\n";
    if (!latin1)
        return p;
    // The same paragraph in ISO-8859-1.
    std::string out;
    for (size_t i = 0; i < p.size(); ++i)
    {
        // Where char is signed, p[i] would be negative here and never equal 0xC3.
        const unsigned char c = static_cast<unsigned char>(p[i]);
        // A pair C3 xx encodes U+00C0 to U+00FF, whose Latin-1 byte is xx + 0x40: C3 A9 gives E9.
        // The ++i consumes the second byte.
        if (c == 0xC3)
            out += static_cast<char>(static_cast<unsigned char>(p[++i]) + 0x40);
        else
            out += p[i];
    }
    return out;
}

// Whole paragraphs are written until size is reached, so the file runs past it by the rest of the
// last paragraph and the surrounding tags.
std::string MakeDocument(bool latin1, uint64_t size)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / (latin1 ? "qo-bench-latin1.xml" : "qo-bench-utf8.xml"))
            .string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"" << (latin1 ? "ISO-8859-1" : "UTF-8") << "\"?>\n<rdf:RDF>\n";
    const std::string paragraph = Paragraph(latin1);
    for (uint64_t written = 0; written < size; written += paragraph.size())
        out << paragraph;
    out << "</rdf:RDF>\n";
    return path;
}

// Each path is settled once per process and kept, since the library may call a benchmark function
// several times while it picks an iteration count. An empty entry means not settled yet.
const std::string& Document(bool latin1)
{
    static std::string paths[2];
    std::string& path = paths[latin1 ? 1 : 0];
    if (path.empty())
    {
        const char* given = std::getenv(latin1 ? "QO_BENCH_LATIN1_FILE" : "QO_BENCH_UTF8_FILE");
        // A variable that is set but empty counts as unset.
        path = given && *given ? given : MakeDocument(latin1, 32u << 20);
    }
    return path;
}

void DecodeFile(benchmark::State& state, bool latin1)
{
    // Any generation of the file happens here, before the timed loop.
    const std::string& path = Document(latin1);
    const QoString location = QoString::FromUTF8(path);
    const uint64_t size = std::filesystem::file_size(path);
    uint64_t units = 0;
    for (auto _ : state)
    {
        // Decoder and buffer are built anew each iteration, so their setup is part of the time.
        QoIORecoder decoder;
        CreateIODecoder(decoder, QoResourceIdentifier(location), &QoIODefaultEventHandler::Instance(),
                        QoIODecoderOptions());
        QoTextFrameBuffer text;
        CreateRecodingFileBuffer(text, decoder, location, &QoIODefaultEventHandler::Instance(),
                                 QoIOAccessOptions());
        // Reset per pass, so the counter reports one decoding and not the sum.
        units = 0;
        char16_t check = 0;
        for (const char16_t* w = text->First(); w; w = text->Next())
        {
            units += text->windowEnd - text->windowStart;
            // One unit of each window feeds a value that DoNotOptimize keeps alive.
            check ^= w[0];
        }
        benchmark::DoNotOptimize(check);
    }
    // Throughput counts encoded bytes on disk, not UTF-16 output.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.counters["units"] = static_cast<double>(units);
}

void DecodeUTF8(benchmark::State& state)
{
    DecodeFile(state, false);
}

void DecodeLatin1(benchmark::State& state)
{
    DecodeFile(state, true);
}
} // namespace

// Wall-clock time includes waiting for file reads, which CPU time would leave out.
BENCHMARK(DecodeUTF8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DecodeLatin1)->Unit(benchmark::kMillisecond)->UseRealTime();
