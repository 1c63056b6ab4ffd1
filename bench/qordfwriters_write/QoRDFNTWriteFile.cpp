// qordfwriters_write: reads one N-Triples file into a repository as the editor reads a document, then
// writes the model back as N-Triples through the frame buffer (the save command's window of 256
// characters) into a file, in a process of its own, so that bench/nt_write_compare.sh can set the
// write beside serdi's whole run on the same file.
//
// Usage: qordfwriters_write FILE OUT
// Prints the number of statements; on the error stream the time of the read and of the write.

#include <chrono>
#include <cstdio>
#include <string>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/resolver/QoIODecoderICUImpl.h"
#include "io/resolver/QoIORecodingBufferImpl.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/readers/QoRDFNTLoader.h"
#include "rdf/writers/QoRDFNTWriter.h"

namespace
{
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: qordfwriters_write FILE OUT\n");
        return 2;
    }
    const QoString location = QoString::FromUTF8(argv[1]);
    QoRDFRepository repository;
    QoRDFProblemList problems;
    Clock::time_point start = Clock::now();
    QoRDFTextSource source;
    source.location = location;
    QoIORecoder decoder;
    CreateIODecoder(decoder, QoResourceIdentifier(location), &QoIODefaultEventHandler::Instance(),
                    QoIODecoderOptions());
    CreateRecodingFileBuffer(source.text, decoder, location, &QoIODefaultEventHandler::Instance(),
                             QoIOAccessOptions());
    QoRDFNTLoader loader(&repository, &problems);
    if (!loader.Load(source, false, true))
    {
        std::fprintf(stderr, "%s\n", loader.message.ToUTF8String().c_str());
        return 1;
    }
    const double read = Seconds(start);

    start = Clock::now();
    FILE* out = std::fopen(argv[2], "wb");
    if (!out)
        return 1;
    size_t lines = 0;
    std::u16string text;
    QoRefHandle<QoFrameBufferImpl<char16_t>> buffer(new QoRDFSerializingToNTBufferImpl(&repository, 256));
    for (const char16_t* window = buffer->First(); window != nullptr; window = buffer->Next())
    {
        text.append(window, static_cast<size_t>(buffer->windowEnd - buffer->windowStart));
        // A URI is written as it stands, so a window may end between the two halves of a pair.
        const bool split = text.back() >= 0xD800 && text.back() <= 0xDBFF;
        const size_t whole = text.size() - (split ? 1 : 0);
        const std::string utf8 = QoString(text.data(), static_cast<long long>(whole)).ToUTF8String();
        std::fwrite(utf8.data(), 1, utf8.size(), out);
        for (size_t i = 0; i < whole; ++i)
            lines += text[i] == u'\n';
        text.erase(0, whole);
    }
    std::fclose(out);
    std::fprintf(stderr, "read %.3f s, write %.3f s\n", read, Seconds(start));
    std::printf("%zu\n", lines);
    return 0;
}
