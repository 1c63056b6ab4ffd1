#pragma once

// A borrowed view of characters that belong to someone else, used on the stack to look text up
// without allocating. Releasing it never frees anything. A handle never holds an empty view.

#include "Libs/qocore/QoSymbolStringImpl.h"

class QoSymbolCharPtr : public QoSymbolStringImpl
{
public:
    QoSymbolCharPtr() noexcept = default;
    // Length counted up to the zero; 0 for a null or empty text.
    explicit QoSymbolCharPtr(const char16_t* text) noexcept;
    QoSymbolCharPtr(const char16_t* text, size_t length) noexcept : chars(text), length(length) {}
    QoSymbolCharPtr(const QoSymbolCharPtr& other) noexcept
        : QoSymbolStringImpl(other), chars(other.chars), length(other.length)
    {
    }
    // Copies pointer and length, never the count.
    QoSymbolCharPtr& operator=(const QoSymbolCharPtr& other) noexcept;
    ~QoSymbolCharPtr() override;

    // Re-points the view at a zero-terminated text.
    void Assign(const char16_t* text) noexcept;

    void DestroySelf() override {}
    void CopyFrom(const QoSymbolImpl&) override {}
    const QoSymbolImplClass* GetClass() const override;
    bool Equals(const QoSymbol& other) const override;
    uint64_t GetCount() const override { return length; }
    int Compare(const QoSymbol& other) const override;
    bool EqualsText(const char16_t* text) const override;
    const char16_t* CharPtrAt(size_t index) const override;
    // The pointer as stored: may be null, and is zero-terminated only where the viewed text is.
    const char16_t* c_str() const override { return chars; }
    void Truncate(size_t) override {}
    virtual bool IsEmpty() const { return length == 0; }

    // The shared empty view.
    static const QoSymbolCharPtr& GetEmpty();
    static const QoSymbolImplClass* GetClassRecord();

private:
    const char16_t* chars = nullptr; // not owned
    uint64_t length = 0;
};
