// qordfreaders_load: reads one RDF/XML or N-Triples file into an RDF repository as the editor reads
// a document, in a process of its own, so that bench/rdf_load_compare.sh can time it and read its
// peak memory beside rapper, serdi and rdflib on the same file.
//
// Usage: qordfreaders_load rdfxml|ntriples FILE [--free]
// Prints the number of statements and, on the error stream, the split of the time (tree, validation
// and model for RDF/XML; decoding and model for N-Triples). Exit status 1 when the read fails.
// The process ends with the model in memory, as the editor holds it, and leaves the memory to the
// system; with --free it tears the model and the tree down first and prints the time that takes.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Libs/qocore/QoHugePageChunks.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValStartup.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/resolver/QoIODecoderICUImpl.h"
#include "io/resolver/QoIORecodingBufferImpl.h"
#include "io/store/QoXMLFileStorage.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/readers/QoRDFNTLoader.h"
#include "rdf/readers/QoRDFXMLLoader.h"

namespace
{
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

size_t CountStatements(const QoRDFRepository& repository)
{
    size_t n = 0;
    for (const QoRDFResource& resource : repository.GetResources())
        n += resource.GetStatements().size();
    return n;
}
} // namespace

int main(int argc, char** argv)
{
    // A model of millions of small objects: its heap on huge pages.
    QoHugePageChunks::UseForHeap(argv);
    const bool free = argc == 4 && std::strcmp(argv[3], "--free") == 0;
    if ((argc != 3 && !free) ||
        (std::strcmp(argv[1], "rdfxml") != 0 && std::strcmp(argv[1], "ntriples") != 0))
    {
        std::fprintf(stderr, "usage: qordfreaders_load rdfxml|ntriples FILE [--free]\n");
        return 2;
    }
    const QoString location = QoString::FromUTF8(argv[2]);
    auto repository = std::make_unique<QoRDFRepository>();
    std::unique_ptr<QoXMLFileStorage> storage;
    QoRDFProblemList problems;
    bool ok = false;
    const Clock::time_point start = Clock::now();
    if (std::strcmp(argv[1], "ntriples") == 0)
    {
        // The text as the file store hands it to the reader: decoded window by window while read.
        QoRDFTextSource source;
        source.location = location;
        QoIORecoder decoder;
        CreateIODecoder(decoder, QoResourceIdentifier(location), &QoIODefaultEventHandler::Instance(),
                        QoIODecoderOptions());
        CreateRecodingFileBuffer(source.text, decoder, location, &QoIODefaultEventHandler::Instance(),
                                 QoIOAccessOptions());
        const double decoded = Seconds(start);
        QoRDFNTLoader loader(repository.get(), &problems);
        ok = loader.Load(source, false, true);
        std::fprintf(stderr, "open %.3f s, decoding and model %.3f s\n", decoded, Seconds(start) - decoded);
    }
    else
    {
        QoXMLValStartup::Start();
        QoXMLVal_EntityPool::Instance()->SetValidatorFactory(MakeXMLValidator);
        storage = std::make_unique<QoXMLFileStorage>(nullptr, nullptr, nullptr,
                                                     &QoIODefaultEventHandler::Instance());
        {
            // The tree alone: the reader finds it parsed in the store.
            QoXMLValidator facade(storage.get(), 52);
            QoSymbol error;
            facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument, error, false,
                                nullptr);
        }
        const double tree = Seconds(start);
        QoRDFXMLLoader loader(repository.get(), &problems);
        ok = loader.LoadFromLocation(storage.get(), location.c_str(), false);
        std::fprintf(stderr, "tree %.3f s, validation and model %.3f s\n", tree, Seconds(start) - tree);
        if (!ok)
            std::fprintf(stderr, "%s\n", loader.message.ToUTF8String().c_str());
    }
    std::printf("%zu\n", CountStatements(*repository));
    if (!free)
    {
        std::fflush(nullptr);
        std::_Exit(ok ? 0 : 1);
    }
    const Clock::time_point teardown = Clock::now();
    repository.reset();
    storage.reset();
    std::fprintf(stderr, "teardown %.3f s\n", Seconds(teardown));
    return ok ? 0 : 1;
}
