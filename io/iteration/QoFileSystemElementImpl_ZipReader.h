#pragma once

// The archive reader of the file search: zip archives that are local files. A file counts as an
// archive when its name ends in ".zip" (case ignored) and it starts with a zip signature; members
// are addressed as the archive's path, "|zip\", then the member's folders and name.

#include "io/iteration/QoFileSystemElementImpl_Zip.h"

class QoZipArchiveReaderLocal : public QoZipArchiveReader
{
public:
    bool LoadZipInfo(QoZip::ZipInfo* tree, const char16_t* path, QoString* basePath) override;
    bool IsZipArchive(const char16_t* path) override;
};
