// Opens of one small local file: by its path, and through a file alias whose resource names it.
// Both sides pass the same chain (global resources, zip, default resolver), open, read and close.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "globalresources/QoGlobalResources.h"
#include "globalresources/QoGlobalResourcesIO.h"
#include "io/resolver/QoIOInput.h"
#include "io/resolver/QoIOResolver.h"
#include "io/zip/QoZipResolver.h"

namespace
{
// Times repeated rounds of creating, opening, reading and closing one small file, once named by
// its path and once by an alias. Both benchmarks get their fixture from TheSetup, whose first call
// writes the file, installs the hooks and registers the alias. They then pass an identifier to
// OpenAndRead, which holds the timed loop.
struct Setup
{
    Setup()
    {
        char pattern[] = "/tmp/qo-bench-gr-XXXXXX";
        folder = mkdtemp(pattern);
        // No configuration file of the user's is read.
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        file = folder + "/a.owl";
        if (FILE* out = std::fopen(file.c_str(), "w"))
        {
            std::fputs("<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'/>\n", out);
            std::fclose(out);
        }
        InstallZipIOHook();
        InstallGlobalResourcesIOHook();
        QoGlobalResources_Resource resource;
        resource.Alias = u"Onto";
        resource.defaultConfiguration.ContentKind = QoGlobalResourceKindFile;
        resource.defaultConfiguration.Location = QoString::FromUTF8(file);
        QoGlobalResources_Manager::Instance().resources.push_back(resource);
    }
    ~Setup()
    {
        // The file goes first, as rmdir removes only an empty folder.
        unlink(file.c_str());
        rmdir(folder.c_str());
    }
    std::string folder;
    std::string file;
};

Setup& TheSetup()
{
    // Built on the first call and shared by both benchmarks; its destructor runs at normal exit
    // and removes the file.
    static Setup setup;
    return setup;
}

void OpenAndRead(benchmark::State& state, const QoResourceIdentifier& location)
{
    char buffer[256];
    for (auto _ : state)
    {
        // Made anew in each iteration, so resolving the location is part of the measured time.
        std::unique_ptr<QoIOInput> input(
            OpenIOInput(location, &QoIODefaultEventHandler::Instance(), QoIOAccessOptions()));
        input->Open();
        // The 67 bytes of the file fit in one buffer.
        benchmark::DoNotOptimize(input->Read(buffer, sizeof buffer));
        input->Close();
    }
}

void BM_OpenByPath(benchmark::State& state)
{
    const QoResourceIdentifier location(QoString::FromUTF8(TheSetup().file).c_str());
    OpenAndRead(state, location);
}

void BM_OpenThroughFileAlias(benchmark::State& state)
{
    // Called only for its effect: the alias must be registered even when this benchmark runs
    // alone.
    TheSetup();
    const QoResourceIdentifier location(u"morvane://file_resource/Onto");
    OpenAndRead(state, location);
}
} // namespace

BENCHMARK(BM_OpenByPath)->Iterations(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenThroughFileAlias)->Iterations(100000)->Unit(benchmark::kMillisecond);
