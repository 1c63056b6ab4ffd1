#include "Libs/qocore/QoStringConcat.h"

#include <cstring>

void QoStringConcat::_SetText(Part& p, const char16_t* text, long long count) noexcept
{
    p.next = nullptr;
    if (text == nullptr || count <= 0)
    {
        p.length = 0;
        p.kind = KindEmpty;
        p.text = nullptr;
        return;
    }
    p.length = count;
    p.kind = KindText;
    p.text = text;
}

void QoStringConcat::_SetChar(Part& p, char16_t ch) noexcept
{
    p.next = nullptr;
    p.length = 1;
    p.kind = KindChar;
    p.ch = ch;
}

QoStringConcat::QoStringConcat(const char16_t* l, long long lCount, const char16_t* r, long long rCount) noexcept
    : first(&left), last(&right)
{
    _SetText(left, l, lCount);
    _SetText(right, r, rCount);
    left.next = &right;
}

QoStringConcat::QoStringConcat(const char16_t* l, long long lCount, char16_t r) noexcept
    : first(&left), last(&right)
{
    _SetText(left, l, lCount);
    _SetChar(right, r);
    left.next = &right;
}

QoStringConcat::QoStringConcat(char16_t l, const char16_t* r, long long rCount) noexcept
    : first(&left), last(&right)
{
    _SetChar(left, l);
    _SetText(right, r, rCount);
    left.next = &right;
}

QoStringConcat::QoStringConcat(const QoStringConcat& l, const char16_t* r, long long rCount) noexcept
    : first(l.first), last(&right)
{
    _SetText(left, nullptr, 0);
    _SetText(right, r, rCount);
    l.last->next = &right;
}

QoStringConcat::QoStringConcat(const QoStringConcat& l, char16_t r) noexcept : first(l.first), last(&right)
{
    _SetText(left, nullptr, 0);
    _SetChar(right, r);
    l.last->next = &right;
}

long long QoStringConcat::GetTotalLength() const noexcept
{
    if (IsEvaluated())
        return cache.GetLength();
    long long total = 0;
    // The chain ends at this expression's own last part: a later '+' on it links further parts
    // behind it that are not ours.
    for (const Part* p = first; p != nullptr; p = p == last ? nullptr : p->next)
        total += p->length;
    return total;
}

void QoStringConcat::WriteParts(char16_t* dest) const noexcept
{
    if (IsEvaluated())
    {
        const long long n = cache.GetLength();
        std::memcpy(dest, cache.c_str(), static_cast<size_t>(n + 1) * sizeof(char16_t));
        return;
    }
    for (const Part* p = first; p != nullptr; p = p == last ? nullptr : p->next)
    {
        if (p->length == 0)
            continue;
        if (p->kind == KindText)
        {
            std::memcpy(dest, p->text, static_cast<size_t>(p->length) * sizeof(char16_t));
            dest += p->length;
        }
        else
            *dest++ = p->ch;
    }
    *dest = 0;
}

bool QoStringConcat::PointsInto(const char16_t* begin, const char16_t* end) const noexcept
{
    for (const Part* p = first; p != nullptr; p = p == last ? nullptr : p->next)
        if (p->kind == KindText && p->length > 0 && p->text >= begin && p->text <= end)
            return true;
    return false;
}

void QoStringConcat::Evaluate() const
{
    if (IsEvaluated())
        return;
    const long long total = GetTotalLength();
    if (total > 0)
    {
        QoString block;
        block._AllocateStorage(total);
        WriteParts(block.chars);
        block._SetStringEnd(total);
        cache.MoveAssign(block);
    }
    else
    {
        // An empty result still needs a block of its own, or it would not count as evaluated.
        cache._Reserve(1, QoString::ReserveTerminate);
        cache._SetStringEnd(0);
    }
}

// --- consumers on QoString ---

QoString::QoString(const QoStringConcat& e) : QoString()
{
    const long long total = e.GetTotalLength();
    if (total <= 0)
        return;
    _AllocateStorage(total);
    e.WriteParts(chars);
    _SetStringEnd(total);
}

QoString& QoString::operator=(const QoStringConcat& e)
{
    if (!e.IsEvaluated() && e.PointsInto(chars, chars + GetCapacity()))
        e.Evaluate();
    const long long total = e.GetTotalLength();
    if (GetCapacity() < total)
        _Reserve(total, 0);
    if (IsNullData())
        return *this; // total is 0: the shared empty string stays as it is
    e.WriteParts(chars);
    _SetStringEnd(total);
    return *this;
}

QoString& QoString::operator+=(const QoStringConcat& e)
{
    const long long old = GetLength();
    if (!e.IsEvaluated() && e.PointsInto(chars, chars + GetCapacity()))
        e.Evaluate();
    const long long total = old + e.GetTotalLength();
    if (GetCapacity() < total)
        _Reserve(total, ReserveKeep);
    if (IsNullData())
        return *this;
    e.WriteParts(chars + old);
    _SetStringEnd(total);
    return *this;
}
