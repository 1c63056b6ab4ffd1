// qordfreaders_load: reads one RDF/XML or N-Triples file into an RDF repository as the editor reads
// a document, in a process of its own, so that bench/rdf_load_compare.sh can time it and read its
// peak memory beside rapper, serdi and rdflib on the same file.
//
// Usage: qordfreaders_load rdfxml|ntriples FILE
// Prints the number of statements and, on the error stream, the split of the time (tree, validation
// and model for RDF/XML; decoding and model for N-Triples). Exit status 1 when the read fails.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "Libs/QoXMLValidator/src/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/QoXMLValStartup.h"
#include "Libs/QoXMLValidator/src/QoXMLValidator.h"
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
    if (argc != 3 || (std::strcmp(argv[1], "rdfxml") != 0 && std::strcmp(argv[1], "ntriples") != 0))
    {
        std::fprintf(stderr, "usage: qordfreaders_load rdfxml|ntriples FILE\n");
        return 2;
    }
    const QoString location = QoString::FromUTF8(argv[2]);
    QoRDFRepository repository;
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
        QoRDFNTLoader loader(&repository, &problems);
        ok = loader.Load(source, false, true);
        std::fprintf(stderr, "open %.3f s, decoding and model %.3f s\n", decoded, Seconds(start) - decoded);
    }
    else
    {
        QoXMLValStartup::Start();
        QoXMLVal_EntityPool::Instance()->SetValidatorFactory(MakeXMLValidator);
        QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
        {
            // The tree alone: the reader finds it parsed in the store.
            QoXMLValidator facade(&storage, 52);
            QoSymbol error;
            facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument, error, false,
                                nullptr);
        }
        const double tree = Seconds(start);
        QoRDFXMLLoader loader(&repository, &problems);
        ok = loader.LoadFromLocation(&storage, location.c_str(), false);
        std::fprintf(stderr, "tree %.3f s, validation and model %.3f s\n", tree, Seconds(start) - tree);
        if (!ok)
            std::fprintf(stderr, "%s\n", loader.message.ToUTF8String().c_str());
    }
    std::printf("%zu\n", CountStatements(repository));
    return ok ? 0 : 1;
}
