#pragma once

// The symbols that analysers wrap message arguments in when an argument shows one thing and leads to
// another: a value read through a type, a component shown with a go-to-definition icon, a component
// shown at the place another one refers to it, a file reference and a particle shown in particle
// style. They are immutable once made, compare by what they wrap where that makes sense, and hash to
// 0; none of them has subclasses, so class tests on them are exact.

#include <cstdint>
#include <initializer_list>
#include <new>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"
#include "Libs/qocore/QoSymbolImpl.h"
#include "Libs/qocore/qocontainers.h"

class QoInfoset_InformationItem;
class QoXMLData;

// What the argument symbols share: no name and no value text of their own, hash 0, one member, no
// iterator, nothing taken over by CopyFrom; each equals nothing unless it says otherwise.
class QoXMLValidatorArgumentSymbolImpl : public QoSymbolImpl
{
public:
    void CopyFrom(const QoSymbolImpl&) override {}
    QoSymbol& GetName(QoSymbol& out) const override;
    QoXMLData* GetXMLData() const override { return nullptr; }
    uint64_t GetHash() const override { return 0; }
    bool Equals(const QoSymbol&) const override { return false; }
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }
    QoSymbol& GetValueText(QoSymbol& out) const override;
    uint64_t GetCount() const override { return 1; }
};

// A value shown as text: the value of an information item, a data node, a DTD attribute definition's
// default, a string ... read through the white-space rule of type, with an optional qualified name.
class QoXMLValidatorExceptionValueSymbolImpl final : public QoXMLValidatorArgumentSymbolImpl
{
public:
    QoXMLValidatorExceptionValueSymbolImpl() = default;

    const QoSymbolImplClass* GetClass() const override { return GetValueSymbolClass(); }
    // The node that a click on the value leads to.
    QoXMLData* GetXMLData() const override;
    // Equal to the symbol it wraps.
    bool Equals(const QoSymbol& other) const override { return value == other; }

    static const QoSymbolImplClass* GetValueSymbolClass();

    // The text of value, white-space processed by type when both are there.
    QoString GetShownValueText() const;
    bool IsValueSchemaComponent() const;

    QoSymbol value;
    QoSymbol name;
    QoSymbol namespaceName;
    QoSymbol type;
};

// A component shown without a link of its own: the text leads to linkValue (no link when it is
// empty), the icon to the definition of target.
class QoXMLValidatorExceptionGotoDefSymbolImpl final : public QoXMLValidatorArgumentSymbolImpl
{
public:
    QoXMLValidatorExceptionGotoDefSymbolImpl() = default;

    const QoSymbolImplClass* GetClass() const override { return GetGotoDefSymbolClass(); }
    bool Equals(const QoSymbol& other) const override { return target == other; }

    static const QoSymbolImplClass* GetGotoDefSymbolClass();

    QoSymbol target;
    QoSymbol linkValue;
};

// One step from a component's definition element to the attribute that holds a reference.
struct UsageLinkStep
{
    enum : int32_t
    {
        KindElement = 1,
        KindAttribute = 4,
    };

    QoString text;
    int32_t kind = KindElement;
};

// A component (shown) at the place where another (linkBase) refers to it: the click leads to the
// definition of linkBase followed by the steps.
class QoXMLValidatorExceptionUsageLinkRefSymbolImpl final : public QoXMLValidatorArgumentSymbolImpl
{
public:
    QoXMLValidatorExceptionUsageLinkRefSymbolImpl() = default;

    const QoSymbolImplClass* GetClass() const override { return GetUsageLinkRefSymbolClass(); }

    static const QoSymbolImplClass* GetUsageLinkRefSymbolClass();

    QoSymbol linkBase;
    QoSymbol shown;
    qovector<UsageLinkStep> steps;
};

// A file reference as written, with a second text from its builder.
class QoXMLValidatorExceptionFileURISymbolImpl final : public QoXMLValidatorArgumentSymbolImpl
{
public:
    QoXMLValidatorExceptionFileURISymbolImpl() = default;

    const QoSymbolImplClass* GetClass() const override { return GetFileURISymbolClass(); }

    static const QoSymbolImplClass* GetFileURISymbolClass();

    QoSymbol uri;
    QoSymbol uriDetail;
};

// A particle (or content-model token) shown in particle style, with a symbol shown in its place when
// the particle gives no such text.
class QoXMLValidatorExceptionParticleSymbolImpl final : public QoXMLValidatorArgumentSymbolImpl
{
public:
    QoXMLValidatorExceptionParticleSymbolImpl() = default;

    const QoSymbolImplClass* GetClass() const override { return GetParticleSymbolClass(); }

    static const QoSymbolImplClass* GetParticleSymbolClass();

    QoSymbol particle;
    QoSymbol display;
};

// ---- builders: each returns a new symbol; the inputs gain a reference ----

QoSymbol MakeValueSymbol(const QoSymbol& value, const QoSymbol& type, const QoSymbol& name,
                         const QoSymbol& namespaceName);
// The item is wrapped as an information-item symbol first.
QoSymbol MakeItemValueSymbol(const QoInfoset_InformationItem& item, const QoSymbol& type,
                             const QoSymbol& name, const QoSymbol& namespaceName);
QoSymbol MakeGotoDefSymbol(const QoSymbol& target, const QoSymbol& linkValue);
// Step texts in order, ended by a null pointer: "@name" is an attribute step, anything else an element
// step written with the prefix under which linkBase's document writes its schema elements.
QoSymbol MakeUsageLinkRefSymbol(const QoSymbol& shown, const QoSymbol& linkBase,
                                const char16_t* const* steps);
QoSymbol MakeUsageLinkRefSymbol(const QoSymbol& shown, const QoSymbol& linkBase,
                                std::initializer_list<const char16_t*> steps);
QoSymbol MakeFileURISymbol(const QoSymbol& uri, const QoSymbol& uriDetail);
// A particle symbol; the analysers build none with content, the renderer still knows the class.
QoSymbol MakeParticleSymbol(const QoSymbol& particle, const QoSymbol& display);

// ---- handle operations ----

// Copy-constructs the handle into raw storage, adding a reference; returns the new handle.
template <class Handle> Handle& CopySymbolHandle(Handle* destination, const Handle& source)
{
    return *::new (static_cast<void*>(destination)) Handle(source);
}

// The first member of the object behind the handle (a value symbol's value, a go-to-definition
// symbol's target, a usage link's base, a file reference's URI, a particle symbol's particle, a
// pair's first member); the empty symbol for a null handle and for other classes. Never null.
const QoSymbol& GetWrappedSymbol(const QoSymbol& handle);
// The second member of the same objects (name, link value, shown symbol, detail, display, second).
const QoSymbol& GetWrappedSecondSymbol(const QoSymbol& handle);

// Class tests.
bool IsValueSymbol(const QoSymbol& symbol);
bool IsGotoDefSymbol(const QoSymbol& symbol);
bool IsUsageLinkRefSymbol(const QoSymbol& symbol);
bool IsFileURISymbol(const QoSymbol& symbol);
bool IsParticleSymbol(const QoSymbol& symbol);
// The object behind the handle when it is of that class, else null.
const QoXMLValidatorExceptionValueSymbolImpl* AsValueSymbol(const QoSymbol& symbol);
const QoXMLValidatorExceptionGotoDefSymbolImpl* AsGotoDefSymbol(const QoSymbol& symbol);
const QoXMLValidatorExceptionUsageLinkRefSymbolImpl* AsUsageLinkRefSymbol(const QoSymbol& symbol);
const QoXMLValidatorExceptionFileURISymbolImpl* AsFileURISymbol(const QoSymbol& symbol);
const QoXMLValidatorExceptionParticleSymbolImpl* AsParticleSymbol(const QoSymbol& symbol);
