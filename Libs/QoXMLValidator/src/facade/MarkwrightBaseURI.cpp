/*
 * Wraps one location symbol as a symbol implementation, so that a base location travels in an
 * ordinary QoSymbol handle while its text and comparison come from the wrapped location.
 */
#include "Libs/QoXMLValidator/src/facade/MarkwrightBaseURI.h"

void MarkwrightBaseURIImpl::CopyFrom(const QoSymbolImpl& source)
{
    location = static_cast<const MarkwrightBaseURIImpl&>(source).location;
}

bool MarkwrightBaseURIImpl::Equals(const QoSymbol& other) const
{
    QoSymbol otherName;
    other.GetNameText(otherName);
    return location == otherName;
}

QoSymbol& MarkwrightBaseURIImpl::GetValueText(QoSymbol& out) const
{
    out = location;
    return out;
}

QoSymbol MarkwrightBaseURIImpl::Make(const QoSymbol& baseLocation)
{
    QoSymbol entry;
    entry._SetImpl(new MarkwrightBaseURIImpl(baseLocation));
    return entry;
}

const QoSymbolImplClass* MarkwrightBaseURIImpl::GetBaseURIClass()
{
    // Built on the first call; later calls return the same address.
    static const QoSymbolImplClass_T<MarkwrightBaseURIImpl, QoSymbolImpl> record(QoSymbol::GetNullClass(),
                                                                                 u"BaseURI");
    return &record;
}
