#pragma once

// A text named by reference: a pointer into characters someone else keeps, with its length. A text
// shorter than two units is held inline, terminated, so that it stays readable without its source.

#include <cstdint>
#include <string_view>

class QoWideStringKey
{
public:
    QoWideStringKey() = default;
    // Copies keep an inline text inline: Data() always points into the object that is read.
    QoWideStringKey(const QoWideStringKey& other) = default;
    QoWideStringKey& operator=(const QoWideStringKey& other) = default;

    const char16_t* Data() const { return length < 2 ? inlineChars : text; }
    uint64_t Length() const { return length; }
    bool IsEmpty() const { return length == 0; }
    bool IsInline() const { return length < 2; }
    std::u16string_view View() const { return std::u16string_view(Data(), static_cast<size_t>(length)); }

private:
    friend QoWideStringKey MakeWideStringKey(const char16_t* start, uint64_t length);

    const char16_t* text = nullptr;
    uint64_t length = 0;
    char16_t inlineChars[2] = {0, 0};
};

// The key of length units from start; an empty key for a null start or a length of 0.
inline QoWideStringKey MakeWideStringKey(const char16_t* start, uint64_t length)
{
    QoWideStringKey key;
    if (start == nullptr || length == 0)
        return key;
    key.length = length;
    if (length < 2)
        key.inlineChars[0] = start[0];
    else
        key.text = start;
    return key;
}
