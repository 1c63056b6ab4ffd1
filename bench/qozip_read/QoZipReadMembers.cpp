// qozip_read: reads every member of a zip archive through the resolver chain's zip layer, as the
// editor opens documents inside an archive - the archive pinned as the file store pins the archive
// of an open document, each member a location 'archive|zip/name' opened, read to its end and
// closed - and writes the bytes to standard output. Timed as a whole process by
// bench/zip_resolver_read_compare.sh against `unzip -p` on the same archive.
//
// Usage: qozip_read ARCHIVE
// Exit status 1 when a member cannot be read, 2 on wrong use.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoIOError.h"
#include "io/resolver/QoIOInput.h"
#include "io/resolver/QoIOResolver.h"
#include "io/zip/QoZip.h"
#include "io/zip/QoZipResolver.h"

namespace
{
// The member paths of the entry tree, in the tree's order.
void CollectNames(const QoZip::ZipFolder& folder, const QoString& prefix, std::vector<QoString>& names)
{
    for (const auto& [key, sub] : folder.subfolders)
    {
        QoString path(prefix);
        path.Append(sub->name);
        path.AppendChar(u'/');
        CollectNames(*sub, path, names);
    }
    for (const QoZip::ZipFile& file : folder.files)
    {
        QoString path(prefix);
        path.Append(file.name);
        names.push_back(path);
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: qozip_read ARCHIVE\n");
        return 2;
    }
    InstallZipIOHook();
    const QoString archive = QoString::FromUTF8(argv[1]);
    std::vector<QoString> names;
    {
        QoZip zip;
        QoZip::ZipInfo info;
        if (!zip.Open(archive.c_str(), 0) || !zip.GetZipInfo(info))
        {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return 1;
        }
        CollectNames(info, QoString(), names);
    }
    QoString prefix(archive);
    prefix.Append(u"|zip/");
    QoString first(prefix);
    first.Append(u"a");
    const QoResourceIdentifier pin(first.c_str());
    PinZipArchive(pin);
    std::vector<char> buffer(1 << 16);
    try
    {
        for (const QoString& name : names)
        {
            QoString location(prefix);
            location.Append(name);
            std::unique_ptr<QoIOInput> input(OpenIOInput(QoResourceIdentifier(location.c_str()),
                                                         &QoIODefaultEventHandler::Instance(), QoIOAccessOptions()));
            input->Open();
            for (uint32_t n; (n = input->Read(buffer.data(), static_cast<uint32_t>(buffer.size()))) > 0;)
                std::fwrite(buffer.data(), 1, n, stdout);
            input->Close();
        }
    }
    catch (const QoIOError& error)
    {
        std::fprintf(stderr, "%s\n", error.GetMessageText().ToUTF8String().c_str());
        return 1;
    }
    UnpinZipArchive(pin);
    return 0;
}
