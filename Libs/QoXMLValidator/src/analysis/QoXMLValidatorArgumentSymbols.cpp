/*
 * Builds small wrapper symbols around message arguments and reads them back. A builder allocates
 * one object, hands it to a handle and fills in its fields; the returned handle is the way to
 * reach it from then on. Every wrapper class has one static class record whose address serves as
 * its identity, and the As functions compare that address before they cast. The Is tests and the
 * two GetWrapped functions rest on those casts. For a value symbol, text and node are worked out
 * on demand from the class of the symbol it holds.
 */
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorArgumentSymbols.h"

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_AttlistDecl.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionXMLDataSymbol.h"
#include "Libs/qocore/QoSymbolImplClass.h"
#include "Libs/qocore/QoSymbolSetPairImpl.h"
#include "Libs/qocore/QoSymbolStringImpl.h"
#include "Libs/xmldata/src/QoInfoset_WrapperSymbolImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"

namespace qoargsymbol_detail
{
// Returns the same reference it was given, so the GetName and GetValueText overrides can empty the
// caller's symbol and return it in one expression.
QoSymbol& EmptyOut(QoSymbol& out)
{
    out = QoSymbol::GetEmpty();
    return out;
}

// The cast rests on the class comparison alone, so cls must be the record of Impl itself. A null
// handle is turned away before its class is asked for, and an object of a derived class would not
// match.
template <class Impl> const Impl* As(const QoSymbol& symbol, const QoSymbolImplClass* cls)
{
    return !symbol.IsNull() && symbol.GetClass() == cls ? static_cast<const Impl*>(symbol.GetPointer())
                                                        : nullptr;
}

// The text a value is shown with, by the class of the thing that holds it.
QoString OwnerText(const QoSymbol& value)
{
    // The first matching class settles the answer, even when the holder has no text: a data node
    // whose text is null yields an empty string and does not fall through to the later tests. A
    // symbol of none of these classes also ends up with an empty string.
    QoString text;
    if (value.IsNull())
        return text;
    if (const auto* wrapper = QoInfoset_WrapperSymbolImpl::From(value.GetPointer()))
    {
        text = wrapper->item.GetRawText();
        return text;
    }
    if (value.IsClass(QoXMLValidatorExceptionXMLDataSymbolImpl::GetXMLDataSymbolClass()))
    {
        // Both the node and its text may be null here; text then keeps its initial empty state and
        // no null pointer is assigned to it.
        if (const QoXMLData* node = value.GetXMLData())
            if (const char16_t* own = node->GetText())
                text = own;
        return text;
    }
    if (const QoXMLVal_AttlistDeclImpl* definition = GetAttlistDecl(value))
    {
        if (const char16_t* own = definition->GetDefaultValue().c_str())
            text = own;
        return text;
    }
    if (value.IsKindOf(QoSymbolStringImpl::GetStringClass()))
    {
        if (const char16_t* own = value.c_str())
            text = own;
        return text;
    }
    // Schema components and key sequences answer their value through their value text.
    if (value.IsKindOf(QoXMLVal_ValidationComponentImpl::GetSchemaComponentClass()))
    {
        // The pointer read from valueText below belongs to this local symbol, so the text has to
        // be taken over before the block ends.
        QoSymbol valueText;
        value.GetValueText(valueText);
        if (const char16_t* own = valueText.c_str())
            text = own;
    }
    return text;
}
} // namespace qoargsymbol_detail

namespace qad = qoargsymbol_detail;

QoSymbol& QoXMLValidatorArgumentSymbolImpl::GetName(QoSymbol& out) const
{
    return qad::EmptyOut(out);
}

QoSymbol& QoXMLValidatorArgumentSymbolImpl::GetValueText(QoSymbol& out) const
{
    return qad::EmptyOut(out);
}

// ---- value symbol ----

const QoSymbolImplClass* QoXMLValidatorExceptionValueSymbolImpl::GetValueSymbolClass()
{
    // Created on the first call and kept until the program ends; C++ makes this initialization
    // happen once even when threads race for it. The address must stay the same, because class
    // tests compare it. The other four class getters in this file work the same way.
    static const QoSymbolImplClass_T<QoXMLValidatorExceptionValueSymbolImpl, QoSymbolImpl> record(
        QoSymbol::GetNullClass(), u"Value-denoting exception symbol");
    return &record;
}

// Goes through the holders in the order OwnerText uses, but stops after the attribute definition:
// a wrapped string or schema component has text to show and still gets a null node here.
QoXMLData* QoXMLValidatorExceptionValueSymbolImpl::GetXMLData() const
{
    if (value.IsNull())
        return nullptr;
    if (const auto* wrapper = QoInfoset_WrapperSymbolImpl::From(value.GetPointer()))
        return wrapper->item.GetOwnerNode();
    if (value.IsClass(QoXMLValidatorExceptionXMLDataSymbolImpl::GetXMLDataSymbolClass()))
        return value.GetXMLData();
    if (const QoXMLVal_AttlistDeclImpl* definition = GetAttlistDecl(value))
        return definition->GetXMLData();
    return nullptr;
}

QoString QoXMLValidatorExceptionValueSymbolImpl::GetShownValueText() const
{
    // The white-space rule of a simple type is the schema types' business; without one the value is
    // shown as written.
    return qad::OwnerText(value);
}

// Accepts any class derived from the schema component class, unlike the exact tests of the As
// functions. Locating depends on the answer: such a value is reached through its definition link,
// other values through their text.
bool QoXMLValidatorExceptionValueSymbolImpl::IsValueSchemaComponent() const
{
    return !value.IsNull() && value.IsKindOf(QoXMLVal_ValidationComponentImpl::GetSchemaComponentClass());
}

// ---- go-to-definition symbol ----

const QoSymbolImplClass* QoXMLValidatorExceptionGotoDefSymbolImpl::GetGotoDefSymbolClass()
{
    static const QoSymbolImplClass_T<QoXMLValidatorExceptionGotoDefSymbolImpl, QoSymbolImpl> record(
        QoSymbol::GetNullClass(), u"Unclickable exception symbol with goto-definition icon");
    return &record;
}

// ---- usage link ----

const QoSymbolImplClass* QoXMLValidatorExceptionUsageLinkRefSymbolImpl::GetUsageLinkRefSymbolClass()
{
    static const QoSymbolImplClass_T<QoXMLValidatorExceptionUsageLinkRefSymbolImpl, QoSymbolImpl> record(
        QoSymbol::GetNullClass(), u"Usage link/ref symbol");
    return &record;
}

// ---- file URI ----

const QoSymbolImplClass* QoXMLValidatorExceptionFileURISymbolImpl::GetFileURISymbolClass()
{
    static const QoSymbolImplClass_T<QoXMLValidatorExceptionFileURISymbolImpl, QoSymbolImpl> record(
        QoSymbol::GetNullClass(), u"File URI reference symbol");
    return &record;
}

// ---- particle ----

const QoSymbolImplClass* QoXMLValidatorExceptionParticleSymbolImpl::GetParticleSymbolClass()
{
    static const QoSymbolImplClass_T<QoXMLValidatorExceptionParticleSymbolImpl, QoSymbolImpl> record(
        QoSymbol::GetNullClass(), u"Particle-style display symbol");
    return &record;
}

// ---- builders ----

QoSymbol MakeValueSymbol(const QoSymbol& value, const QoSymbol& type, const QoSymbol& name,
                         const QoSymbol& namespaceName)
{
    // The handle receives the object before the fields are assigned, so the object already has a
    // holder if one of the assignments throws. The raw pointer remains usable because out lives
    // until the return. The other builders keep the same order.
    auto* impl = new QoXMLValidatorExceptionValueSymbolImpl();
    QoSymbol out;
    out._SetImpl(impl);
    impl->value = value;
    impl->name = name;
    impl->namespaceName = namespaceName;
    impl->type = type;
    return out;
}

QoSymbol MakeItemValueSymbol(const QoInfoset_InformationItem& item, const QoSymbol& type,
                             const QoSymbol& name, const QoSymbol& namespaceName)
{
    // Information items are not symbols, so the item is put into a wrapper symbol first. OwnerText
    // and GetXMLData recognise that wrapper in their first branch and read the raw text and the
    // owner node from the item.
    QoSymbol wrapped;
    QoInfoset_WrapperSymbolImpl::Create(wrapped, item);
    return MakeValueSymbol(wrapped, type, name, namespaceName);
}

QoSymbol MakeGotoDefSymbol(const QoSymbol& target, const QoSymbol& linkValue)
{
    auto* impl = new QoXMLValidatorExceptionGotoDefSymbolImpl();
    QoSymbol out;
    out._SetImpl(impl);
    impl->target = target;
    impl->linkValue = linkValue;
    return out;
}

// Turns plain step texts into typed steps. With a base whose element is named xs:element, the
// steps "complexType" and "@type" become an element step "xs:complexType" followed by an attribute
// step "type".
QoSymbol MakeUsageLinkRefSymbol(const QoSymbol& shown, const QoSymbol& linkBase, const char16_t* const* steps)
{
    auto* impl = new QoXMLValidatorExceptionUsageLinkRefSymbolImpl();
    QoSymbol out;
    out._SetImpl(impl);
    impl->shown = shown;
    impl->linkBase = linkBase;
    // The element steps are written with the prefix under which linkBase's document writes its schema
    // elements, which its own element shows; a DTD or an unknown base has none.
    QoString prefix;
    if (!linkBase.IsNull() && linkBase.IsKindOf(QoXMLVal_ValidationComponentImpl::GetSchemaComponentClass()))
        if (const QoXMLData* node = linkBase.GetXMLData(); node != nullptr && node->GetName() != nullptr)
        {
            // A view into the node's own name, without a copy; it is used only within this block.
            const std::u16string_view qualified(node->GetName());
            // The colon is kept as part of the prefix: in "xs:element" it stands at index 2, so
            // the first 3 characters, "xs:", are taken. Without a colon the prefix stays empty and
            // element steps are written bare. The temporary string supplies the terminating zero
            // that a view does not have.
            if (const size_t colon = qualified.find(u':'); colon != std::u16string_view::npos)
                prefix = std::u16string(qualified.substr(0, colon + 1)).c_str();
        }
    // A null array is accepted and gives a usage link without steps, which then leads to the
    // definition of linkBase itself.
    for (const char16_t* const* step = steps; step != nullptr && *step != nullptr; ++step)
    {
        UsageLinkStep entry;
        if ((*step)[0] == u'@')
        {
            // The marker is dropped and no prefix is put in front, so "@ref" is stored as "ref"
            // and only the kind tells that it is an attribute.
            entry.text = *step + 1;
            entry.kind = UsageLinkStep::KindAttribute;
        }
        else
        {
            entry.text = prefix;
            entry.text += *step;
            entry.kind = UsageLinkStep::KindElement;
        }
        impl->steps.push_back(entry);
    }
    return out;
}

QoSymbol MakeUsageLinkRefSymbol(const QoSymbol& shown, const QoSymbol& linkBase,
                                std::initializer_list<const char16_t*> steps)
{
    // An initializer list carries no end marker, so the pointers are copied and a null is
    // appended: {"@type"} becomes {"@type", null}. The vector needs to live only for the call,
    // since the other overload builds its own step texts.
    qovector<const char16_t*> list(steps.begin(), steps.end());
    list.push_back(nullptr);
    return MakeUsageLinkRefSymbol(shown, linkBase, list.data());
}

QoSymbol MakeFileURISymbol(const QoSymbol& uri, const QoSymbol& uriDetail)
{
    auto* impl = new QoXMLValidatorExceptionFileURISymbolImpl();
    QoSymbol out;
    out._SetImpl(impl);
    impl->uri = uri;
    impl->uriDetail = uriDetail;
    return out;
}

QoSymbol MakeParticleSymbol(const QoSymbol& particle, const QoSymbol& display)
{
    auto* impl = new QoXMLValidatorExceptionParticleSymbolImpl();
    QoSymbol out;
    out._SetImpl(impl);
    impl->particle = particle;
    impl->display = display;
    return out;
}

// ---- handle operations ----

const QoXMLValidatorExceptionValueSymbolImpl* AsValueSymbol(const QoSymbol& symbol)
{
    return qad::As<QoXMLValidatorExceptionValueSymbolImpl>(
        symbol, QoXMLValidatorExceptionValueSymbolImpl::GetValueSymbolClass());
}

const QoXMLValidatorExceptionGotoDefSymbolImpl* AsGotoDefSymbol(const QoSymbol& symbol)
{
    return qad::As<QoXMLValidatorExceptionGotoDefSymbolImpl>(
        symbol, QoXMLValidatorExceptionGotoDefSymbolImpl::GetGotoDefSymbolClass());
}

const QoXMLValidatorExceptionUsageLinkRefSymbolImpl* AsUsageLinkRefSymbol(const QoSymbol& symbol)
{
    return qad::As<QoXMLValidatorExceptionUsageLinkRefSymbolImpl>(
        symbol, QoXMLValidatorExceptionUsageLinkRefSymbolImpl::GetUsageLinkRefSymbolClass());
}

const QoXMLValidatorExceptionFileURISymbolImpl* AsFileURISymbol(const QoSymbol& symbol)
{
    return qad::As<QoXMLValidatorExceptionFileURISymbolImpl>(
        symbol, QoXMLValidatorExceptionFileURISymbolImpl::GetFileURISymbolClass());
}

const QoXMLValidatorExceptionParticleSymbolImpl* AsParticleSymbol(const QoSymbol& symbol)
{
    return qad::As<QoXMLValidatorExceptionParticleSymbolImpl>(
        symbol, QoXMLValidatorExceptionParticleSymbolImpl::GetParticleSymbolClass());
}

bool IsValueSymbol(const QoSymbol& symbol)
{
    return AsValueSymbol(symbol) != nullptr;
}

bool IsGotoDefSymbol(const QoSymbol& symbol)
{
    return AsGotoDefSymbol(symbol) != nullptr;
}

bool IsUsageLinkRefSymbol(const QoSymbol& symbol)
{
    return AsUsageLinkRefSymbol(symbol) != nullptr;
}

bool IsFileURISymbol(const QoSymbol& symbol)
{
    return AsFileURISymbol(symbol) != nullptr;
}

bool IsParticleSymbol(const QoSymbol& symbol)
{
    return AsParticleSymbol(symbol) != nullptr;
}

// The result refers to a field inside the object behind the handle, so it must not be used after
// that object is gone. The tested classes exclude one another, which means the order of the tests
// does not affect the result.
const QoSymbol& GetWrappedSymbol(const QoSymbol& handle)
{
    if (const auto* value = AsValueSymbol(handle))
        return value->value;
    if (const auto* gotoDef = AsGotoDefSymbol(handle))
        return gotoDef->target;
    // The first member is linkBase, although MakeUsageLinkRefSymbol takes shown as its first
    // parameter; GetWrappedSecondSymbol returns shown.
    if (const auto* usage = AsUsageLinkRefSymbol(handle))
        return usage->linkBase;
    if (const auto* file = AsFileURISymbol(handle))
        return file->uri;
    if (const auto* particle = AsParticleSymbol(handle))
        return particle->particle;
    // Pairs have no As function here, so the null test has to stand before GetClass.
    if (!handle.IsNull() && handle.GetClass() == QoSymbolSetPairImpl::GetClassRecord())
        return handle.GetPairFirst();
    return QoSymbol::GetEmpty();
}

// Mirrors GetWrappedSymbol for the second field, with the same limit on how long the reference
// lives. For a value symbol this is the name; its type and namespace name can be read only through
// AsValueSymbol.
const QoSymbol& GetWrappedSecondSymbol(const QoSymbol& handle)
{
    if (const auto* value = AsValueSymbol(handle))
        return value->name;
    if (const auto* gotoDef = AsGotoDefSymbol(handle))
        return gotoDef->linkValue;
    if (const auto* usage = AsUsageLinkRefSymbol(handle))
        return usage->shown;
    if (const auto* file = AsFileURISymbol(handle))
        return file->uriDetail;
    if (const auto* particle = AsParticleSymbol(handle))
        return particle->display;
    if (!handle.IsNull() && handle.GetClass() == QoSymbolSetPairImpl::GetClassRecord())
        return handle.GetPairSecond();
    return QoSymbol::GetEmpty();
}
