#pragma once

// What the objects the program implements itself share: their IUnknown (QueryInterface over a list
// of the interfaces an object has, and its count of references) and the texts they hand out. Header
// only, so that a module that links none of the platform (such as a shell extension) can use it.
//
//     class DropData final : public QoComObject<QoComInterface<IDataObject, IID_IDataObject>> { ... };
//
// IUnknown is answered with the first interface of the list (the object's identity); every other
// id with the interface that lists it. Each answer adds one reference.

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "platform/com/Com.h"

// An interface of an object and the ids it is asked for by (an interface may stand for its base
// too, as IPersistFile for IPersist).
template <class Interface, const IID&... Ids> struct QoComInterface
{
    using Type = Interface;
    static bool Answers(REFIID iid) { return ((iid == Ids) || ...); }
};

// How an object's life follows its references.
enum class QoComLife
{
    Owned,   // deleted at its last release
    Counted, // counted only: something else owns it (a server's own object, a test's)
    Static,  // as long-lived as the process: nothing is counted
};

template <QoComLife Life, class First, class... Others>
class QoComObjectOf : public First::Type, public Others::Type...
{
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = Interface(iid);
        if (*object == nullptr)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override
    {
        if constexpr (Life == QoComLife::Static)
            return 2;
        else
            return ++references;
    }
    ULONG Release() override
    {
        if constexpr (Life == QoComLife::Static)
            return 1;
        else
        {
            const ULONG left = --references;
            if constexpr (Life == QoComLife::Owned)
                if (left == 0)
                    delete this;
            return left;
        }
    }

    // The count of references (0 for a static object).
    ULONG References() const { return Life == QoComLife::Static ? 0 : references.load(); }

protected:
    // An owned object starts with the reference its maker hands on; an object whose maker asks
    // it for its first interface starts with none.
    explicit QoComObjectOf(ULONG initial = 1) : references(initial) {}
    virtual ~QoComObjectOf() = default;
    QoComObjectOf(const QoComObjectOf&) = delete;
    QoComObjectOf& operator=(const QoComObjectOf&) = delete;

    // The interface asked for, without a reference added; null when the object has none of that id.
    // An object whose interfaces depend on its state narrows or widens the list here.
    virtual void* Interface(REFIID iid)
    {
        if (iid == IID_IUnknown || First::Answers(iid))
            return static_cast<typename First::Type*>(this);
        void* found = nullptr;
        ((found == nullptr && Others::Answers(iid) ? (found = static_cast<typename Others::Type*>(this))
                                                   : nullptr),
         ...);
        return found;
    }

private:
    std::atomic<ULONG> references;
};

template <class... Interfaces> using QoComObject = QoComObjectOf<QoComLife::Owned, Interfaces...>;

// A new owned object, made with the arguments and starting with no reference, asked for the
// interface: E_OUTOFMEMORY when it cannot be made. An object without the interface is released
// again, holding no reference, and so destroyed.
template <class Object, class... Arguments>
HRESULT QoComCreate(REFIID iid, void** object, Arguments&&... arguments)
{
    auto* made = new (std::nothrow) Object(std::forward<Arguments>(arguments)...);
    if (made == nullptr)
        return E_OUTOFMEMORY;
    made->AddRef();
    const HRESULT result = made->QueryInterface(iid, object);
    made->Release();
    return result;
}

// A copy of the text with its terminator in a block for CoTaskMemFree; null when the memory is not
// there.
inline LPOLESTR QoComTaskText(std::u16string_view text)
{
    auto* block = static_cast<char16_t*>(std::malloc((text.size() + 1) * sizeof(char16_t)));
    if (block != nullptr)
    {
        std::memcpy(block, text.data(), text.size() * sizeof(char16_t));
        block[text.size()] = 0;
    }
    return block;
}
