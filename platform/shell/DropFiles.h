#pragma once

// Dropped-file lists: the DROPFILES block of the clipboard format CF_HDROP in a global memory
// block (platform/win32/OleData.h), read with DragQueryFileW, and a data object that carries one.

#include <string>
#include <vector>

#include "platform/com/ComDataObject.h"

struct DROPFILES
{
    DWORD pFiles; // offset of the file list from the start of the block
    LONG ptX;
    LONG ptY;
    BOOL fNC;
    BOOL fWide; // the list is UTF-16
};

using HDROP = HGLOBAL;

// A block of the paths: the DROPFILES header, then each path with its terminator, then one more
// terminator. Null when the memory is not there.
HDROP QoCreateDropFiles(const std::vector<std::u16string>& paths);

// With index 0xFFFFFFFF the number of files. Otherwise the length of the file's path without its
// terminator; with a buffer the path is copied, cut to size - 1 units, and the number of units
// copied returned. 0 for an index past the list, a block that breaks the form, or an ANSI list.
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT size);

// A data object offering the paths as CF_HDROP in a global memory block (DVASPECT_CONTENT,
// TYMED_HGLOBAL): GetData hands out a fresh block that the caller releases with ReleaseStgMedium.
// Returned with one reference.
IDataObject* QoCreateFileDropData(const std::vector<std::u16string>& paths);
