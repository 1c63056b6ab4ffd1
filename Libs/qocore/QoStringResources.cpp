#include "Libs/qocore/QoString.h"

#include <cstdarg>

#include "platform/win32/Resources.h"

bool QoString::LoadString(unsigned id)
{
    HINSTANCE module = AfxFindStringResourceHandle(id);
    if (module == nullptr)
        return false;
    // Grow in steps of 256 until the text ends at least two characters before the buffer does,
    // since the loader silently cuts a text that does not fit.
    long long capacity = 0;
    for (;;)
    {
        capacity += 256;
        PrepareBuffer(capacity);
        char16_t* buffer = GetBuffer();
        buffer[0] = 0;
        const int count = LoadStringW(module, id, buffer, static_cast<int>(capacity));
        if (count == 0)
            return false;
        if (count < capacity - 2)
            return true;
    }
}

bool QoString::LoadStringOrClear(unsigned id)
{
    if (LoadString(id))
        return true;
    Clear();
    return false;
}

void QoString::AppendResourceString(unsigned id)
{
    QoString text;
    if (text.LoadString(id))
        Append(text);
}

void QoString::FormatResource(unsigned id, ...)
{
    QoString format;
    format.LoadString(id);
    va_list args;
    va_start(args, id);
    FormatV(format.c_str(), args);
    va_end(args);
}
