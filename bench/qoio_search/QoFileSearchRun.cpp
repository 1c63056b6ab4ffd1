// One file search in a process of its own, timed by bench/search_compare.sh beside find with the same
// filter: every folder, and the files whose names match the wildcards (case ignored) and whose sizes
// lie within the limits. Prints the path of every element found, one a line.
//
// qoio_search <folder> <wildcards> <min size> [max size]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "io/iteration/QoFileSystemSearch.h"

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: %s <folder> <wildcards> <min size> [max size]\n", argv[0]);
        return 2;
    }
    QoFileSystemSearch search;
    search.m_useConstraints = true;
    search.m_constraints.m_includeFiles = QoString::FromUTF8(argv[2]);
    search.m_constraints.m_sizeFrom = {true, false, std::strtoull(argv[3], nullptr, 10), QoFileSizeBytes};
    if (argc > 4)
        search.m_constraints.m_sizeTill = {true, false, std::strtoull(argv[4], nullptr, 10), QoFileSizeBytes};
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    QoString path;
    for (QoFileSystemIterator it = search.Find(QoString::FromUTF8(argv[1])); it != search.End(); ++it)
    {
        (*it).GetPath(path);
        const std::string text = path.ToUTF8String();
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}
