// Reads one remote location through the resolver chain and throws the bytes away, in a process of
// its own, so that a script can time it and read its peak memory beside curl (remote_read_compare.sh).

#include <cstdio>
#include <memory>
#include <vector>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoIOError.h"
#include "io/resolver/QoIOInput.h"
#include "io/resolver/QoIOResolver.h"
#include "io/url/QoIORemoteStreams.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: qoio_remote_read <location>\n");
        return 2;
    }
    InstallIORemoteStreams();
    const QoResourceIdentifier location(QoString::FromUTF8(argv[1]).c_str());
    QoIOAccessOptions options;
    unsigned long long total = 0;
    try
    {
        std::unique_ptr<QoIOInput> input(
            OpenIOInput(location, &QoIODefaultEventHandler::Instance(), options));
        input->Open();
        std::vector<char> buffer(64 * 1024);
        while (const uint32_t n = input->Read(buffer.data(), static_cast<uint32_t>(buffer.size())))
            total += n;
        input->Close();
    }
    catch (const QoIOError& error)
    {
        std::fprintf(stderr, "%s\n", error.GetMessageText().ToUTF8String().c_str());
        return 1;
    }
    std::printf("%llu\n", total);
    return 0;
}
