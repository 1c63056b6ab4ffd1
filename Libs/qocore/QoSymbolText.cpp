// Text operations of the symbol handle. They act on string symbols; a null handle and any other
// value answer as an empty text.

#include "Libs/qocore/QoSymbol.h"

#include "Libs/qocore/QoSymbolCharPtr.h"
#include "Libs/qocore/QoSymbolStringImpl_Copy.h"

namespace
{
// The class record of copy strings, asked for once.
const QoSymbolImplClass* CopyClass()
{
    static const QoSymbolImplClass* const record = QoSymbolStringImpl_Copy::GetClassRecord();
    return record;
}

const QoSymbolStringImpl* AsString(const QoSymbol& s)
{
    if (s.IsNull())
        return nullptr;
    // Nearly every text is a copy string: its class is known without a test of its ancestry.
    const QoSymbolImplClass* cls = s.GetPointer()->GetClass();
    if (cls != CopyClass() && !cls->IsKindOf(QoSymbolStringImpl::GetStringClass()))
        return nullptr;
    return static_cast<const QoSymbolStringImpl*>(s.GetPointer());
}
} // namespace

int QoSymbol::Compare(const QoSymbol& other) const
{
    if (ptr == other.ptr)
        return 0;
    if (ptr == nullptr)
        return -1;
    if (const QoSymbolStringImpl* s = AsString(*this))
        return s->Compare(other);
    // Not a string: compared as an empty text.
    return QoSymbolCharPtr().Compare(other);
}

bool QoSymbol::EqualsText(const char16_t* text) const
{
    if (text == nullptr || text[0] == 0)
        return ptr == nullptr;
    const QoSymbolStringImpl* s = AsString(*this);
    return s != nullptr && s->EqualsText(text);
}

const char16_t* QoSymbol::c_str() const
{
    if (ptr != nullptr && ptr->GetClass() == CopyClass())
        return static_cast<const QoSymbolStringImpl_Copy*>(ptr)->QoSymbolStringImpl_Copy::c_str();
    const QoSymbolStringImpl* s = AsString(*this);
    const char16_t* text = s ? s->c_str() : nullptr;
    return text ? text : u"";
}

const char16_t* QoSymbol::CharPtrAt(size_t index) const
{
    const QoSymbolStringImpl* s = AsString(*this);
    if (s == nullptr || index >= s->GetCount())
        return u"";
    return s->CharPtrAt(index);
}

QoSymbolCharPtr& QoSymbol::GetSubstring(QoSymbolCharPtr& out, size_t start, size_t count) const
{
    const QoSymbolStringImpl* s = AsString(*this);
    if (s == nullptr)
    {
        out = QoSymbolCharPtr::GetEmpty();
        return out;
    }
    return s->Substring(out, start, count);
}

long long QoSymbol::FindChar(char16_t ch) const
{
    const QoSymbolStringImpl* s = AsString(*this);
    if (s == nullptr || ch == 0)
        return -1;
    const char16_t* text = s->c_str();
    const uint64_t n = s->GetCount();
    for (uint64_t i = 0; i < n; ++i)
    {
        if (text[i] == ch)
            return static_cast<long long>(i);
    }
    return -1;
}

char16_t* QoSymbol::AllocateChars(size_t n)
{
    QoSymbolStringImpl_Copy* s = QoSymbolStringImpl_Copy::CreateUninitialised(n);
    _SetImpl(s);
    return s ? s->Chars() : nullptr;
}

void QoSymbol::Truncate(size_t n)
{
    if (n == 0)
    {
        Release();
        return;
    }
    if (AsString(*this) != nullptr)
        static_cast<QoSymbolStringImpl*>(ptr)->Truncate(n);
}
