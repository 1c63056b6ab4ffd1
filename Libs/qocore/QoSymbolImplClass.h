#pragma once

// Class records of symbol implementations. Each class has exactly one record, a function-local
// static made on its first request (the parent's record first) and never destroyed; class
// identity is the record's address.

#include <type_traits>

#include "Libs/qocore/QoSymbol.h"

class QoSymbolImplClass : public QoSymbol::Class
{
public:
    using QoSymbol::Class::Class;

    // A new empty implementation with count 1, or null for classes without an empty form.
    virtual QoSymbolImpl* CreateImpl() const { return nullptr; }
};

// Inline: a test of kind is called for nearly every component a validation meets, and the record's
// ancestors answer it in one comparison.
inline bool QoSymbol::IsKindOf(const Class* cls) const
{
    return ptr == nullptr || ptr->GetClass()->IsKindOf(cls);
}

// The record of an implementation class whose empty form is a default-constructed object. Base is
// the implementation class it derives from.
template <class Impl, class Base> class QoSymbolImplClass_T : public QoSymbolImplClass
{
    static_assert(std::is_base_of_v<Base, Impl>, "Base must be a base of Impl");
    static_assert(std::is_base_of_v<QoSymbolImpl, Base>, "Base must be a symbol implementation");

public:
    using QoSymbolImplClass::QoSymbolImplClass;

    QoSymbolImpl* CreateImpl() const override { return new Impl(); }
};
