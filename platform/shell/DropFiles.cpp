/*
 * Packs file paths into one global memory block and reads them back. QoCreateDropFiles lays the
 * block out, and ListOf walks the same layout to check it and find the paths from which
 * DragQueryFileW answers. The data object keeps its own list of paths and has QoCreateDropFiles
 * build a new block for each GetData that succeeds, so a block handed out shares nothing with the
 * object.
 */
#include "platform/shell/DropFiles.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/com/ComObject.h"

namespace
{
class FileDropData final : public QoComObject<QoComInterface<IDataObject, IID_IDataObject>>
{
public:
    explicit FileDropData(std::vector<std::u16string> paths) : paths(std::move(paths)) {}

    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (medium == nullptr)
            return E_INVALIDARG;
        // Cleared first so that a refused format or a failed allocation leaves an empty medium. It
        // also leaves pUnkForRelease null, which makes ReleaseStgMedium free the block itself.
        std::memset(medium, 0, sizeof *medium);
        const HRESULT offered = QueryGetData(format);
        if (offered != S_OK)
            return offered;
        medium->hGlobal = QoCreateDropFiles(paths);
        if (medium->hGlobal == nullptr)
            return E_OUTOFMEMORY;
        medium->tymed = TYMED_HGLOBAL;
        return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* format) override
    {
        if (format == nullptr)
            return E_INVALIDARG;
        // tymed is a set of bits, so a caller that accepts several media passes as long as
        // TYMED_HGLOBAL is among them.
        if (format->cfFormat != CF_HDROP || format->dwAspect != DVASPECT_CONTENT ||
            (format->tymed & TYMED_HGLOBAL) == 0 || (format->lindex != -1 && format->lindex != 0))
            return DV_E_FORMATETC;
        return S_OK;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        if (out != nullptr)
            out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC** formats) override
    {
        if (formats != nullptr)
            *formats = nullptr;
        return E_NOTIMPL;
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    // Private, so the object cannot live on the stack or be deleted from outside the class.
    ~FileDropData() override = default;

    std::vector<std::u16string> paths;
};

// The paths of the block, each as its start and length; false when the block breaks the form.
bool ListOf(HDROP drop, std::vector<std::pair<const char16_t*, size_t>>& files)
{
    const SIZE_T size = GlobalSize(drop);
    if (drop == nullptr || size < sizeof(DROPFILES))
        return false;
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(drop));
    DROPFILES header;
    std::memcpy(&header, bytes, sizeof header);
    // The bounds keep the subtraction below from wrapping, and the even offset keeps the char16_t
    // reads aligned.
    if (!header.fWide || header.pFiles < sizeof(DROPFILES) || header.pFiles > size || header.pFiles % 2 != 0)
        return false;
    const auto* text = reinterpret_cast<const char16_t*>(bytes + header.pFiles);
    const size_t units = (size - header.pFiles) / 2;
    size_t at = 0;
    // A zero where a path would start ends the list, so a block with only the closing terminator
    // is valid and gives no files.
    while (at < units && text[at] != 0)
    {
        size_t end = at;
        while (end < units && text[end] != 0)
            ++end;
        if (end == units)
            return false; // not terminated inside the block
        files.emplace_back(text + at, end - at);
        at = end + 1;
    }
    return at < units;
}
} // namespace

HDROP QoCreateDropFiles(const std::vector<std::u16string>& paths)
{
    // Starts at one for the closing terminator: "/a" and "/b" take 1 + 3 + 3 = 7 units.
    size_t units = 1;
    for (const std::u16string& path : paths)
        units += path.size() + 1;
    // GHND zeroes the block, and the terminators depend on it: the loop below writes only the
    // units of the paths and steps over one more each time.
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + units * sizeof(char16_t));
    if (block == nullptr)
        return nullptr;
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    DROPFILES header{sizeof(DROPFILES), 0, 0, FALSE, TRUE};
    std::memcpy(bytes, &header, sizeof header);
    size_t at = sizeof(DROPFILES);
    for (const std::u16string& path : paths)
    {
        std::memcpy(bytes + at, path.data(), path.size() * sizeof(char16_t));
        at += (path.size() + 1) * sizeof(char16_t);
    }
    GlobalUnlock(block);
    return block;
}

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT size)
{
    std::vector<std::pair<const char16_t*, size_t>> files;
    if (!ListOf(drop, files))
        return 0;
    if (index == 0xFFFFFFFFu)
        return static_cast<UINT>(files.size());
    if (index >= files.size())
        return 0;
    const auto& [text, length] = files[index];
    if (file == nullptr)
        return static_cast<UINT>(length);
    if (size == 0)
        return 0;
    // One unit is kept for the terminator: a path of 10 units in a buffer of 5 gives 4 units, a
    // zero at file[4] and a return of 4. With a size of 0 the subtraction would wrap, hence the
    // test above.
    const size_t count = std::min<size_t>(length, size - 1);
    std::memcpy(file, text, count * sizeof(char16_t));
    file[count] = 0;
    return static_cast<UINT>(count);
}

IDataObject* QoCreateFileDropData(const std::vector<std::u16string>& paths)
{
    return new (std::nothrow) FileDropData(paths);
}
