#include "Libs/qocore/QoCharsetConversion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include <unicode/ucnv.h>

#include "Libs/qocore/QoString.h"

namespace
{
// Owns a converter for the length of one call.
class Converter
{
public:
    explicit Converter(const char16_t* name)
    {
        UErrorCode status = U_ZERO_ERROR;
        cnv = ucnv_openU(name, &status);
        if (U_FAILURE(status))
        {
            // ICU may hand out a converter even with an error.
            if (cnv)
                ucnv_close(cnv);
            cnv = nullptr;
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter()
    {
        if (cnv)
            ucnv_close(cnv);
    }

    bool IsOpen() const { return cnv != nullptr; }

    int32_t FromUnicode(char* dest, int32_t capacity, const char16_t* text, int32_t length)
    {
        ucnv_resetFromUnicode(cnv);
        UErrorCode status = U_ZERO_ERROR;
        return ucnv_fromUChars(cnv, dest, capacity, text, length, &status);
    }

    int32_t ToUnicode(char16_t* dest, int32_t capacity, const char* bytes, int32_t length)
    {
        ucnv_resetToUnicode(cnv);
        UErrorCode status = U_ZERO_ERROR;
        return ucnv_toUChars(cnv, dest, capacity, bytes, length, &status);
    }

    UConverter* cnv = nullptr;
};

int32_t ClampCapacity(long long n)
{
    const long long limit = std::numeric_limits<int32_t>::max() - 1;
    return static_cast<int32_t>(std::min(n, limit));
}
} // namespace

int ConvertWideToBytesNew(const char16_t* text, int length, char** out, const char16_t* converterName)
{
    if (length < 0 || text == nullptr)
        length = 0;
    Converter converter(converterName);
    if (!converter.IsOpen())
        return -1;
    // ICU's bound for a whole string, which also leaves room for the escape sequences of stateful
    // encodings and for a byte-order mark: length x max-char-size alone can be too small for them.
    const int maxCharSize = ucnv_getMaxCharSize(converter.cnv);
    int32_t capacity = ClampCapacity(
        static_cast<long long>(UCNV_GET_MAX_BYTES_FOR_STRING(static_cast<long long>(length), maxCharSize)));
    char* buffer = new char[static_cast<size_t>(capacity) + 1];
    int32_t n = converter.FromUnicode(buffer, capacity, text, length);
    if (n > capacity)
    {
        delete[] buffer;
        capacity = n;
        buffer = new char[static_cast<size_t>(capacity) + 1];
        n = converter.FromUnicode(buffer, capacity, text, length);
    }
    n = std::clamp(n, 0, capacity);
    buffer[n] = 0;
    *out = buffer;
    return n;
}

int ConvertWideToBytes(const char16_t* text, char** out, const char16_t* converterName)
{
    const size_t length = text ? std::char_traits<char16_t>::length(text) : 0;
    return ConvertWideToBytesNew(text, ClampCapacity(static_cast<long long>(length)), out, converterName);
}

int ConvertBytesToWide(const char* bytes, int length, char16_t* dest, int capacity,
                       const char16_t* converterName)
{
    if (length < 0 || bytes == nullptr)
        length = 0;
    if (capacity < 0 || dest == nullptr)
        capacity = 0;
    Converter converter(converterName);
    if (!converter.IsOpen())
        return -1;
    return converter.ToUnicode(dest, capacity, bytes, length);
}

int ConvertBytesToWideNew(const char* bytes, int length, char16_t** out, const char16_t* converterName)
{
    if (length < 0 || bytes == nullptr)
        length = 0;
    Converter converter(converterName);
    if (!converter.IsOpen())
        return -1;
    int32_t capacity = ClampCapacity(static_cast<long long>(length) + 1);
    char16_t* buffer = new char16_t[static_cast<size_t>(capacity)];
    int32_t n = converter.ToUnicode(buffer, capacity, bytes, length);
    if (n >= capacity)
    {
        // A byte can decode to more than one unit (a window of a compressing encoding that lies
        // beyond the BMP, for one): convert again with room for the text and its zero.
        delete[] buffer;
        capacity = ClampCapacity(static_cast<long long>(n) + 1);
        buffer = new char16_t[static_cast<size_t>(capacity)];
        n = converter.ToUnicode(buffer, capacity, bytes, length);
    }
    n = std::clamp(n, 0, capacity - 1);
    buffer[n] = 0;
    *out = buffer;
    return n;
}

int ConvertStringToWideNew(const char* text, char16_t** out, const char16_t* converterName)
{
    const size_t length = text ? std::strlen(text) : 0;
    return ConvertBytesToWideNew(text, ClampCapacity(static_cast<long long>(length)), out, converterName);
}

int ConvertBytesToQoString(const char* bytes, int length, QoString& out, const char16_t* converterName)
{
    if (length < 0 || bytes == nullptr)
        length = 0;
    out.Resize(length);
    Converter converter(converterName);
    if (!converter.IsOpen())
        return -1;
    // No bytes, no text: Resize has emptied the string, and the shared empty string is never written.
    if (length == 0)
        return 0;
    int32_t n = converter.ToUnicode(out.GetBuffer(), length + 1, bytes, length);
    if (n > length)
    {
        // Without room for the zero unit the text would run on past its block.
        out.PrepareBuffer(n);
        n = converter.ToUnicode(out.GetBuffer(), n + 1, bytes, length);
    }
    return n;
}
