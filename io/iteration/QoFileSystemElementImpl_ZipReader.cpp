#include "io/iteration/QoFileSystemElementImpl_ZipReader.h"

#include <cstring>

#include "platform/win32/Files.h"

bool QoZipArchiveReaderLocal::LoadZipInfo(QoZip::ZipInfo* tree, const char16_t* path, QoString* basePath)
{
    if (tree == nullptr || path == nullptr || basePath == nullptr)
        return false;
    QoZip zip;
    if (!zip.Open(path, 0) || !zip.GetZipInfo(*tree))
        return false;
    *basePath = path;
    basePath->Append(u"|zip\\");
    return true;
}

bool QoZipArchiveReaderLocal::IsZipArchive(const char16_t* path)
{
    const QoString text(path != nullptr ? path : u"");
    const long long length = text.GetLength();
    if (length < 4 || !QoStringBase::StringStartsWith(text.c_str() + length - 4, u".zip", true))
        return false;
    // Members of archives are no local files: the open fails for them.
    HANDLE file = CreateFileW(text.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    unsigned char head[4] = {};
    DWORD read = 0;
    const bool ok = ReadFile(file, head, sizeof head, &read, nullptr) && read == sizeof head;
    CloseHandle(file);
    // A local file header starts a filled archive, the end record an empty one.
    return ok && head[0] == 'P' && head[1] == 'K' &&
           ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6));
}
