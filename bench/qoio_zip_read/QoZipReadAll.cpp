// Reads every member of an archive through QoZip and writes its bytes to standard output, as
// `unzip -p` does: qoio_zip_read ARCHIVE [NAMES]. With a file of member names (one a line, UTF-8)
// each member is looked up by name; without, the names come from the archive's entry tree.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Libs/qocore/QoUTF8.h"
#include "io/zip/QoZip.h"

namespace
{
void CollectNames(const QoZip::ZipFolder& folder, const std::u16string& prefix,
                  std::vector<std::u16string>& names)
{
    for (const QoZip::ZipFile& file : folder.files)
        names.push_back(prefix + std::u16string(file.name.View()));
    for (const auto& [key, sub] : folder.subfolders)
        CollectNames(*sub, prefix + std::u16string(sub->name.View()) + u"/", names);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: qoio_zip_read ARCHIVE [NAMES]\n");
        return 2;
    }
    QoZip zip;
    const std::u16string archive = QoUTF8::Decode(argv[1]);
    if (!zip.Open(archive.c_str(), 0))
    {
        fprintf(stderr, "cannot open %s: %d\n", argv[1], zip.GetErrorCode());
        return 1;
    }
    std::vector<std::u16string> names;
    if (argc > 2)
    {
        std::ifstream list(argv[2]);
        for (std::string line; std::getline(list, line);)
            if (!line.empty())
                names.push_back(QoUTF8::Decode(line));
    }
    else
    {
        QoZip::ZipInfo info;
        if (!zip.GetZipInfo(info))
        {
            fprintf(stderr, "cannot list %s: %d\n", argv[1], zip.GetErrorCode());
            return 1;
        }
        CollectNames(info, u"", names);
    }
    static char buffer[1 << 16];
    for (const std::u16string& name : names)
    {
        if (!zip.OpenEntry(name.c_str()))
        {
            fprintf(stderr, "cannot open member %s: %d\n", QoUTF8::Encode(name).c_str(), zip.GetErrorCode());
            return 1;
        }
        int count;
        while ((count = zip.ReadEntry(buffer, sizeof buffer)) > 0)
            fwrite(buffer, 1, static_cast<size_t>(count), stdout);
        if (count < 0 || !zip.CloseEntry())
        {
            fprintf(stderr, "cannot read member %s: %d\n", QoUTF8::Encode(name).c_str(), zip.GetErrorCode());
            return 1;
        }
    }
    return fflush(stdout) == 0 ? 0 : 1;
}
