/*
 * Splits a string into tokens by keeping a start position and a token length over the string's own
 * characters. A new iterator has no token yet: Reset, or a first Next, finds one. For " ab c",
 * Reset gives position 1 and length 2, Next gives 4 and 1, and another Next reaches 5, the end.
 */
#include "Libs/qocore/QoSymbolStringIteratorImpl.h"

#include "Libs/qocore/QoSymbolStringImpl.h"
#include "Libs/qocore/QoSymbolStringImpl_Copy.h"

namespace
{
bool IsSeparator(char16_t c) noexcept
{
    return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t';
}

// The token symbol that every string iterator shares.
QoSymbol& SharedToken()
{
    static QoSymbol token;
    return token;
}
} // namespace

QoSymbolStringIteratorImpl::QoSymbolStringIteratorImpl(QoSymbolStringImpl* s)
    : string(s), chars(s->c_str()), length(s->GetCount())
{
    // The chars pointer refers to the string's own text, so the string must outlive the iterator.
    string->AddRef();
}

QoSymbolStringIteratorImpl::~QoSymbolStringIteratorImpl()
{
    QoSymbolStringImpl* s = string;
    string = nullptr;
    s->ReleaseRef();
}

void QoSymbolStringIteratorImpl::Reset()
{
    if (length == 0)
        return;
    position = 0;
    tokenLength = 0;
    Next();
}

void QoSymbolStringIteratorImpl::Next()
{
    if (position == length)
        return;
    position += tokenLength;
    tokenLength = 0;
    // Trailing separators are skipped too, so the position lands exactly on length when no token
    // is left.
    while (position < length && IsSeparator(chars[position]))
        ++position;
    while (position + tokenLength < length && !IsSeparator(chars[position + tokenLength]))
        ++tokenLength;
}

const QoSymbol& QoSymbolStringIteratorImpl::GetCurrent() const
{
    if (tokenLength == 0)
        return QoSymbol::GetEmpty();
    QoSymbol& token = SharedToken();
    // CreateExact keeps zero units inside a token, which Create could reject.
    token._SetImpl(QoSymbolStringImpl_Copy::CreateExact(chars + position, tokenLength));
    return token;
}

QoSymbol& QoSymbolStringIteratorImpl::GetContainer(QoSymbol& out) const
{
    out = QoSymbol::GetEmpty();
    return out;
}
