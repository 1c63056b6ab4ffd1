/*
 * Provides global memory as heap objects that each own a byte vector. An HGLOBAL is the address of
 * that object, not of the bytes, so callers must go through GlobalLock to reach the data.
 * ReleaseStgMedium gives a medium's block back through GlobalFree.
 */
#include "platform/win32/OleData.h"

#include <new>
#include <vector>

namespace
{
struct GlobalBlock
{
    std::vector<unsigned char> bytes;
};
} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    auto* block = new (std::nothrow) GlobalBlock;
    if (block == nullptr)
        return nullptr;
    // The vector allocates separately and throws on failure, so both ways to run out of memory end
    // in null.
    try
    {
        // Zeroed in every case: GMEM_ZEROINIT costs nothing more here.
        (void)flags;
        block->bytes.assign(bytes, 0);
    }
    catch (const std::bad_alloc&)
    {
        delete block;
        return nullptr;
    }
    return block;
}

void* GlobalLock(HGLOBAL block)
{
    if (block == nullptr)
        return nullptr;
    // The vector is not resized after GlobalAlloc, so this address holds until GlobalFree.
    auto* b = static_cast<GlobalBlock*>(block);
    // A block of no bytes still has an address.
    return b->bytes.empty() ? static_cast<void*>(b) : static_cast<void*>(b->bytes.data());
}

BOOL GlobalUnlock(HGLOBAL block)
{
    (void)block;
    // No lock count is kept; on Windows, too, FALSE is the result once a block is no longer
    // locked.
    return FALSE;
}

SIZE_T GlobalSize(HGLOBAL block)
{
    return block == nullptr ? 0 : static_cast<GlobalBlock*>(block)->bytes.size();
}

HGLOBAL GlobalFree(HGLOBAL block)
{
    delete static_cast<GlobalBlock*>(block);
    return nullptr;
}

void ReleaseStgMedium(LPSTGMEDIUM medium)
{
    if (medium == nullptr)
        return;
    if (medium->tymed == TYMED_HGLOBAL && medium->hGlobal != nullptr)
        GlobalFree(medium->hGlobal);
    // Clearing the medium makes a second release do nothing.
    medium->tymed = TYMED_NULL;
    medium->hGlobal = nullptr;
    medium->pUnkForRelease = nullptr;
}
