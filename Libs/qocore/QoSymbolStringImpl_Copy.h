#pragma once

// A string symbol that owns its characters: the object and its units (plus a terminating zero)
// are one block from the C heap. A copy string is never empty; an empty text is the null symbol.

#include "Libs/qocore/QoSymbolImplClass.h"
#include "Libs/qocore/QoSymbolStringImpl.h"

class QoSymbolStringImpl_Copy final : public QoSymbolStringImpl
{
public:
    QoSymbolStringImpl_Copy(const QoSymbolStringImpl_Copy&) = delete;
    QoSymbolStringImpl_Copy& operator=(const QoSymbolStringImpl_Copy&) = delete;

    // A new string with count 1, or null for a null or empty text or a length of 0; a length of
    // size_t(-1) means up to the terminating zero. Throws std::bad_alloc when the heap is exhausted.
    static QoSymbolStringImpl_Copy* Create(const char16_t* text, size_t length);
    // A new string of length units, all zero, for the caller to fill; null for 0.
    static QoSymbolStringImpl_Copy* CreateUninitialised(size_t length);
    // Exactly length units (at least 1) of text, whatever they are.
    static QoSymbolStringImpl_Copy* CreateExact(const char16_t* text, size_t length);

    // Runs the destructor and frees the single block.
    void DestroySelf() override;
    // A copy string is immutable: nothing to copy.
    void CopyFrom(const QoSymbolImpl&) override {}
    const QoSymbolImplClass* GetClass() const override;
    bool Equals(const QoSymbol& other) const override;
    uint64_t GetCount() const override { return length; }
    int Compare(const QoSymbol& other) const override;
    bool EqualsText(const char16_t* text) const override;
    const char16_t* CharPtrAt(size_t index) const override;
    const char16_t* c_str() const override;
    void Truncate(size_t n) override;

    // The characters, for the one who just made the string.
    char16_t* Chars() noexcept { return reinterpret_cast<char16_t*>(this + 1); }
    const char16_t* Chars() const noexcept { return reinterpret_cast<const char16_t*>(this + 1); }

    static const QoSymbolImplClass* GetClassRecord();

private:
    // The block for n units (at least 1) and the terminator, with the object made and the units
    // not written.
    static QoSymbolStringImpl_Copy* Allocate(size_t n);
    explicit QoSymbolStringImpl_Copy(size_t n) noexcept : length(n) {}
    ~QoSymbolStringImpl_Copy() override = default;

    uint64_t length;
    // The units follow the object in the same block.
};

// The "String@Copy" record: a copy string has no empty form.
class QoSymbolStringImpl_Copy_Class : public QoSymbolImplClass
{
public:
    using QoSymbolImplClass::QoSymbolImplClass;
    QoSymbolImpl* CreateImpl() const override { return nullptr; }
};
