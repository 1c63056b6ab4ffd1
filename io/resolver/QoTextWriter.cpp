#include "io/resolver/QoTextWriter.h"

#include <string>

void QoTextWriter::WriteChars(const char16_t* characters, uint64_t count)
{
    if (characters == nullptr)
        return;
    // Always a copy: the unit after the last one need not be readable.
    const std::u16string copy(characters, static_cast<size_t>(count));
    WriteText(copy.c_str());
}
