#pragma once

// Abstract base of the string symbols. A string symbol stands for exactly its GetCount units, so
// hash, order and equality agree between an owning copy and a borrowed view of the same text.

#include <cstddef>
#include <cstdint>

#include "Libs/qocore/QoSymbol.h"

class QoSymbolCharPtr;

class QoSymbolStringImpl : public QoSymbolImpl
{
public:
    const QoSymbolImplClass* GetClass() const override;
    uint64_t GetHash() const override;
    QoSymbolIteratorImpl* NewIterator() override;

    // -1, 0 or 1; a null or non-string other counts as an empty text.
    virtual int Compare(const QoSymbol& other) const = 0;
    virtual bool EqualsText(const char16_t* text) const = 0;
    // The character at index, or a constant empty text when index is not below the length.
    virtual const char16_t* CharPtrAt(size_t index) const = 0;
    virtual const char16_t* c_str() const = 0;
    // A view of at most count units from start; the static empty view when start is past the text.
    virtual QoSymbolCharPtr& Substring(QoSymbolCharPtr& out, size_t start, size_t count) const;
    // Shortens the text in place; the base does nothing.
    virtual void Truncate(size_t length);

    // ELF hash over the 16-bit units; 0 for a null or empty text.
    static uint64_t HashText(const char16_t* text, size_t length) noexcept;
    // The "String" record.
    static const QoSymbolImplClass* GetStringClass();
    static const QoSymbolImplClass* GetClassRecord() { return GetStringClass(); }

protected:
    // The order of two texts given by pointer and length.
    static int CompareUnits(const char16_t* text, size_t length, const char16_t* other,
                            size_t otherLength) noexcept;
    // The text of a symbol for Compare: a null or non-string value is the empty text.
    static void TextOf(const QoSymbol& symbol, const char16_t*& text, size_t& length);
    // True when the zero-terminated text has exactly the length units of chars.
    static bool SameAsTerminated(const char16_t* chars, size_t length, const char16_t* text) noexcept;
    static const char16_t EmptyText[1];
};
