/*
 * Implements the handle side of the symbol values: it creates, replaces and shares the
 * implementation behind the pointer and forwards questions about the value to it. Each forwarding
 * method answers for a null handle itself, since there is no object to call. Replacement goes
 * through _SetImpl, which takes over a reference, or through assignment from an implementation
 * pointer, which adds one. Code that wants to change a value gets the object from GetWritableImpl
 * first, because the implementation may be shared.
 */
#include "Libs/qocore/QoSymbol.h"

#include "Libs/qocore/QoSymbolCharPtr.h"
#include "Libs/qocore/QoSymbolImplClass.h"
#include "Libs/qocore/QoSymbolStringImpl_Copy.h"

// Program-wide singletons (start-up constants) are function-local statics made on first use, each
// beside the code that uses it; the core's one is the shared empty symbol below.

namespace
{
bool ImplIsKindOf(const QoSymbolImpl* impl, const QoMetaClass* cls)
{
    return impl->GetClass()->IsKindOf(cls);
}

// Constant-initialised and never destroyed, so that static destructors that run late at exit may
// still hand it out.
union EmptySymbolStorage
{
    QoSymbol symbol;
    constexpr EmptySymbolStorage() : symbol() {}
    ~EmptySymbolStorage() {}
};
} // namespace

const QoSymbol& QoSymbol::GetEmpty() noexcept
{
    // Constant initialisation means the symbol is ready before any constructor of a static object
    // runs, so such constructors may call this too.
    static constinit EmptySymbolStorage storage;
    return storage.symbol;
}

// --- construction and assignment ---

QoSymbol::QoSymbol(const char16_t* text)
{
    ptr = QoSymbolStringImpl_Copy::Create(text, static_cast<size_t>(-1));
}

QoSymbol::QoSymbol(const char16_t* text, size_t length)
{
    ptr = QoSymbolStringImpl_Copy::Create(text, length);
}

QoSymbol::QoSymbol(const std::u16string& text)
{
    if (!text.empty())
        ptr = QoSymbolStringImpl_Copy::CreateExact(text.data(), text.size());
}

QoSymbol::QoSymbol(QoSymbolImpl* impl)
{
    // The class is tested before the cast, since IsEmpty is called on the view type.
    if (impl != nullptr && ImplIsKindOf(impl, QoSymbolCharPtr::GetClassRecord()) &&
        static_cast<QoSymbolCharPtr*>(impl)->IsEmpty())
        return;
    ptr = impl;
}

QoSymbol& QoSymbol::operator=(const char16_t* text)
{
    _SetImpl(QoSymbolStringImpl_Copy::Create(text, static_cast<size_t>(-1)));
    return *this;
}

QoSymbol& QoSymbol::operator=(const std::u16string& text)
{
    _SetImpl(text.empty() ? nullptr : QoSymbolStringImpl_Copy::CreateExact(text.data(), text.size()));
    return *this;
}

QoSymbol& QoSymbol::operator=(QoSymbolImpl* impl)
{
    QoRefHandle<QoSymbolImpl>::operator=(impl);
    return *this;
}

void QoSymbol::_SetImpl(QoSymbolImpl* impl)
{
    if (impl == ptr)
        return;
    QoSymbolImpl* old = ptr;
    // The handle already holds the new value when the old one is released, so code run by that
    // release does not meet a dying object through it.
    ptr = impl;
    if (old != nullptr)
        old->ReleaseRef();
}

QoSymbolImpl* QoSymbol::GetWritableImpl(const QoSymbolImplClass& cls, bool unshare)
{
    if (ptr != nullptr)
    {
        // Changing a value of another class through cls would reach the wrong object.
        if (!IsKindOf(&cls))
            return nullptr;
        // With unshare false even a shared object is handed out, and a change then shows in every
        // handle that holds it.
        if (!unshare || ptr->refCount <= 1)
            return ptr;
    }
    QoSymbolImpl* impl = cls.CreateImpl();
    if (impl == nullptr)
        return nullptr;
    // The contents are copied before _SetImpl gives up this handle's reference to the old object.
    // With two holders, the other one keeps the old value alone. A null handle just gets the empty
    // form.
    if (ptr != nullptr)
        impl->CopyFrom(*ptr);
    _SetImpl(impl);
    return ptr;
}

// --- classes ---

const QoSymbolImplClass* QoSymbol::GetClass() const
{
    return ptr ? ptr->GetClass() : GetNullClass();
}

bool QoSymbol::IsClass(const Class* cls) const
{
    // Matches the exact class only; IsKindOf is the test that accepts derived classes.
    return GetClass() == cls;
}

// --- value ---

uint64_t QoSymbol::GetHash() const
{
    return ptr ? ptr->GetHash() : 0;
}

bool QoSymbol::operator==(const QoSymbol& other) const
{
    if (ptr == other.ptr)
        return true;
    // Both being null was settled above, so a null handle equals only another null handle.
    if (ptr == nullptr || other.ptr == nullptr)
        return false;
    return ptr->Equals(other);
}

uint64_t QoSymbol::GetCount() const
{
    return ptr ? ptr->GetCount() : 0;
}

QoXMLData* QoSymbol::GetXMLData() const
{
    return ptr ? ptr->GetXMLData() : nullptr;
}

QoSymbol& QoSymbol::GetName(QoSymbol& out) const
{
    if (ptr == nullptr)
    {
        out = GetEmpty();
        return out;
    }
    return ptr->GetName(out);
}

QoSymbol& QoSymbol::GetValueText(QoSymbol& out) const
{
    if (ptr == nullptr || IsKindOf(QoSymbolStringImpl::GetStringClass()))
    {
        out = *this;
        return out;
    }
    return ptr->GetValueText(out);
}

QoSymbol& QoSymbol::GetNameText(QoSymbol& out) const
{
    if (ptr == nullptr || IsKindOf(QoSymbolStringImpl::GetStringClass()))
    {
        out = *this;
        return out;
    }
    return ptr->GetName(out);
}

QoSymbolIteratorImpl* QoSymbol::NewIteratorImpl() const
{
    return ptr ? ptr->NewIterator() : nullptr;
}
