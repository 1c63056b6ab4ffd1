#pragma once

// QoSymbol: the program's polymorphic value, one pointer to a reference-counted QoSymbolImpl. A null
// handle is the empty value (class "Null"). Strings, vectors, lists, sets and pairs are symbols;
// changing a shared value goes through copy-on-write (GetWritableImpl).

#include <cstddef>
#include <cstdint>
#include <string>

#include "Libs/qocore/QoMetaClass.h"
#include "Libs/qocore/QoReferenceCounted.h"
#include "Libs/qocore/QoSymbolImpl.h"

class QoSymbolCharPtr;
class QoSymbolImplClass;
class QoXMLData;

class QoSymbol : public QoRefHandle<QoSymbolImpl>
{
public:
    class Class;
    class Iterator;

    // --- construction and assignment ---
    constexpr QoSymbol() noexcept = default;
    QoSymbol(const QoSymbol&) noexcept = default;
    // Null for a null or empty text; else a new copy string.
    QoSymbol(const char16_t* text);
    // Null for a null or empty text or a length of 0; a length of size_t(-1) means up to the zero.
    QoSymbol(const char16_t* text, size_t length);
    // Null when empty; else a copy string of all its units.
    QoSymbol(const std::u16string& text);
    // Wraps a borrowed view (QoSymbolCharPtr) without adding a reference; an empty view leaves the
    // handle null. Any other implementation is adopted as if by _SetImpl.
    explicit QoSymbol(QoSymbolImpl* impl);
    ~QoSymbol() = default;

    QoSymbol& operator=(const QoSymbol&) = default;
    // The text may point into the old value: the new string is made before the old one goes.
    QoSymbol& operator=(const char16_t* text);
    QoSymbol& operator=(const std::u16string& text);
    // The implementation gains a reference and replaces the old one.
    QoSymbol& operator=(QoSymbolImpl* impl);

    // Stores an implementation just made with count 1 without adding a reference.
    void _SetImpl(QoSymbolImpl* impl);
    // Copy-on-write: the held implementation when it may be changed here, else a new one of cls
    // (a copy of the held one). Null when the handle holds a value that is not of cls, or cls
    // has no empty form; the handle is then left unchanged.
    QoSymbolImpl* GetWritableImpl(const QoSymbolImplClass& cls, bool unshare);

    // --- classes ---
    static const QoSymbol& GetEmpty() noexcept;
    static const QoSymbolImplClass* GetNullClass();
    const QoSymbolImplClass* GetClass() const;
    bool IsClass(const Class* cls) const;
    // A null handle is a member of every class.
    bool IsKindOf(const Class* cls) const;

    // --- value ---
    uint64_t GetHash() const;
    // The left-hand value's Equals decides.
    bool operator==(const QoSymbol& other) const;
    // For string symbols: -1, 0 or 1.
    int Compare(const QoSymbol& other) const;
    uint64_t GetCount() const;
    QoXMLData* GetXMLData() const;
    QoSymbol& GetName(QoSymbol& out) const;
    // A string is its own value text and its own name text.
    QoSymbol& GetValueText(QoSymbol& out) const;
    QoSymbol& GetNameText(QoSymbol& out) const;
    QoSymbolIteratorImpl* NewIteratorImpl() const;

    // --- text (string symbols; other values answer as the null handle) ---
    bool EqualsText(const char16_t* text) const;
    const char16_t* c_str() const;
    const char16_t* CharPtrAt(size_t index) const;
    // The view borrows the symbol's characters, which must outlive it.
    QoSymbolCharPtr& GetSubstring(QoSymbolCharPtr& out, size_t start, size_t count) const;
    long long FindChar(char16_t ch) const;
    // Replaces the value by a new string of n units for the caller to fill; null and no buffer for 0.
    char16_t* AllocateChars(size_t n);
    // In place: every holder sees the shorter text. 0 makes this handle null.
    void Truncate(size_t n);

    // --- containers ---
    void VectorAppend(const QoSymbol& item, bool copyOnWrite, bool skipNull);
    const QoSymbol& VectorGetAt(size_t index) const;
    QoSymbol& VectorPopBack(QoSymbol& out, bool copyOnWrite);
    void ListAppend(const QoSymbol& item, bool copyOnWrite);
    // A new set with that name ("Set" when it is null).
    static QoSymbol MakeSet(const QoSymbol& name);
    // The newly stored element, or the empty symbol when an equal one was there.
    const QoSymbol& SetInsert(const QoSymbol& item, bool copyOnWrite);
    bool SetTryInsert(const QoSymbol& item, QoSymbol& existing, bool copyOnWrite);
    const QoSymbol& SetFind(const QoSymbol& item) const;
    // Looks up through a temporary handle that neither adds nor drops a reference.
    const QoSymbol& SetFindImpl(QoSymbolImpl* impl) const;
    // Looks the text up without allocating a string.
    const QoSymbol& SetFindText(const char16_t* text) const;
    QoSymbol& SetRemove(QoSymbol& out, const QoSymbol& item, bool copyOnWrite);
    void SetClear(bool copyOnWrite);
    // Key lists are texts ended by a null pointer or an empty text.
    const QoSymbol& SetFindPath(const char16_t* key, ...) const;
    const QoSymbol& SetInsertAtPath(const QoSymbol& item, const char16_t* key, ...);
    QoSymbol& SetRemovePath(QoSymbol& out, const char16_t* key, ...);
    static QoSymbol MakePair(const QoSymbol& first, const QoSymbol& second);
    const QoSymbol& GetPairFirst() const;
    const QoSymbol& GetPairSecond() const;
};

static_assert(sizeof(QoSymbol) == sizeof(void*), "a QoSymbol is exactly one pointer");

// The meta-class of symbol implementations; class tests take records of this type.
class QoSymbol::Class : public QoMetaClass
{
public:
    using QoMetaClass::QoMetaClass;
};

#include "Libs/qocore/QoSymbolIterator.h"
// Defines the class records, and with them the inline class tests.
#include "Libs/qocore/QoSymbolImplClass.h"
