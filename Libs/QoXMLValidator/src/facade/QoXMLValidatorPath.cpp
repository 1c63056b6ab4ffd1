/*
 * Decides when two locations count as the same. Comparison and hashing both go through
 * ComparableLocation, which normalises the path and folds the case of built-in locations, so paths
 * that are equal also hash alike. The node plays no part in either.
 */
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorPath.h"

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbolStringImpl.h"

namespace qovalidator_detail
{
constexpr char16_t kBuiltInPrefix[] = u"morvane://ystream/";

bool IsBuiltInLocation(const QoString& normalised)
{
    // The array's size counts the terminating zero, which must not be compared.
    const size_t n = sizeof kBuiltInPrefix / sizeof kBuiltInPrefix[0] - 1;
    if (static_cast<size_t>(normalised.GetLength()) < n)
        return false;
    for (size_t i = 0; i < n; ++i)
    {
        char16_t c = normalised.c_str()[i];
        // Only the text's letters are folded, so kBuiltInPrefix has to stay in lower case to
        // match.
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != kBuiltInPrefix[i])
            return false;
    }
    return true;
}

// The form in which two locations are compared and hashed.
QoString ComparableLocation(const char16_t* text)
{
    QoString location(text);
    // Normalising comes first, because the prefix test and the folding work on the normalised
    // text.
    location.NormalizePath(true);
    if (IsBuiltInLocation(location))
    {
        // The resource layer finds built-in documents whatever the case of their names.
        char16_t* p = location.GetBuffer();
        // Folds A to Z only, in place, so the length stays the same.
        for (long long i = 0; i < location.GetLength(); ++i)
            if (p[i] >= u'A' && p[i] <= u'Z')
                p[i] = static_cast<char16_t>(p[i] - u'A' + u'a');
    }
    return location;
}
} // namespace qovalidator_detail

bool SameLocation(const char16_t* a, const char16_t* b)
{
    return qovalidator_detail::ComparableLocation(a) == qovalidator_detail::ComparableLocation(b);
}

const QoSymbolImplClass* QoXMLValidatorPath::Impl::GetPathClass()
{
    static const QoSymbolImplClass_T<Impl, QoSymbolImpl> record(QoSymbol::GetNullClass(), u"Path");
    return &record;
}

void QoXMLValidatorPath::Impl::CopyFrom(const QoSymbolImpl& source)
{
    // The source must be a path Impl, as the cast is unchecked. The node is copied as a pointer,
    // so both paths name the same document.
    const Impl& other = static_cast<const Impl&>(source);
    node = other.node;
    location = other.location;
}

QoSymbol& QoXMLValidatorPath::Impl::GetName(QoSymbol& out) const
{
    out = location;
    return out;
}

QoSymbol& QoXMLValidatorPath::Impl::GetValueText(QoSymbol& out) const
{
    out = location;
    return out;
}

uint64_t QoXMLValidatorPath::Impl::GetHash() const
{
    const QoString text = qovalidator_detail::ComparableLocation(location.c_str());
    return QoSymbolStringImpl::HashText(text.c_str(), static_cast<size_t>(text.GetLength()));
}

bool QoXMLValidatorPath::Impl::Equals(const QoSymbol& other) const
{
    // The other symbol is compared by its name text, so it need not be a path itself.
    QoSymbol name;
    other.GetNameText(name);
    return SameLocation(location.c_str(), name.c_str());
}

QoSymbol QoXMLValidatorPath::Make(const QoSymbol& location, QoXMLData* node)
{
    QoSymbol path;
    path._SetImpl(new Impl(location, node));
    return path;
}
