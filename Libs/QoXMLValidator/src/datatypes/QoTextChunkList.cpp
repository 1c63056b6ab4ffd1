/*
 * Holds pieces of text by pointer or, below two characters, by value, and joins a run of them in
 * two passes: one adds up the lengths, the other copies into a single allocation.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoTextChunkList.h"

#include <cstring>

QoTextChunk::QoTextChunk(const char16_t* text, long long count)
{
    // A null text keeps length 0, whatever count says.
    if (text != nullptr)
    {
        if (count < 0)
        {
            count = 0;
            while (text[count])
                ++count;
        }
        length = static_cast<uint64_t>(count);
    }
    Store(text);
}

QoTextChunk::QoTextChunk(const QoTextChunk& other) : length(other.length)
{
    // A short piece is copied out of the other's inline buffer; a longer one shares the caller's
    // characters.
    Store(other.Chars());
}

QoTextChunk& QoTextChunk::operator=(const QoTextChunk& other)
{
    length = other.length;
    Store(other.Chars());
    return *this;
}

void QoTextChunk::Store(const char16_t* text)
{
    // Relies on length being set already. With length 0 the text is not read and may be null.
    if (length >= 2)
    {
        chars = text;
        return;
    }
    chars = nullptr;
    inlineChars[0] = length == 1 ? text[0] : 0;
    inlineChars[1] = 0;
}

QoSymbol& ConcatenateTextChunks(QoSymbol& out, QoTextChunkList::const_iterator first,
                                QoTextChunkList::const_iterator end)
{
    out = QoSymbol::GetEmpty();
    uint64_t total = 0;
    for (auto it = first; it != end; ++it)
        total += it->Length();
    if (total == 0)
        return out;
    char16_t* dest = out.AllocateChars(static_cast<size_t>(total));
    for (auto it = first; it != end; ++it)
    {
        std::memcpy(dest, it->Chars(), static_cast<size_t>(it->Length()) * sizeof(char16_t));
        dest += it->Length();
    }
    return out;
}
