/*
 * Keeps settings as one flat text of tokens, each a marker from 1 to 4 followed by characters from
 * 5 up. Marker 1 is a value's name, 2 its text, 3 a child's start with its name and 4 a child's
 * end. Writing and reading move the same position, and a malformed text sets failed, which stops
 * both until ResetText.
 */
#include "settings/ToInternalStringFormatT.h"

#include <algorithm>

#include "settings/ToClearAllT.h"

namespace morvane::serialize
{
template class ToClearAllT<Serializer>;

template <class S> void ToInternalStringFormatT<S>::ResetText()
{
    // Clearing comes before measuring: a write starts at length 0, while a read keeps the text and
    // takes its length once.
    if (target && this->IsWriting())
        target->Clear();
    position = tokenStart = 0;
    length = target ? target->GetLength() : 0;
    tokenText.Clear();
    failed = false;
    childStarts.clear();
    savedPositions.clear();
}

template <class S> void ToInternalStringFormatT<S>::Grow(long long need)
{
    if (target->GetCapacity() >= need)
        return;
    // Without a growth step the room doubles, with a floor of 1024: a need of 100 reserves 1024, a
    // need of 3000 reserves 6000.
    const long long capacity = growthStep > 0 ? need + growthStep : std::max(2 * need, 1024LL);
    target->_Reserve(capacity, QoString::ReserveKeep);
}

// The text must hold no character below 5, or ReadToken would end the token there.
template <class S> void ToInternalStringFormatT<S>::AppendToken(char16_t marker, const char16_t* text)
{
    if (failed || target == nullptr)
        return;
    // Appends at the position: the text behind it (a dropped child) is cut off.
    target->Truncate(position);
    Grow(position + 1);
    target->AppendChar(marker);
    ++position;
    if (text)
    {
        long long n = 0;
        while (text[n])
            ++n;
        Grow(position + n);
        target->Append(text, n);
        position += n;
    }
}

template <class S> void ToInternalStringFormatT<S>::EndChild()
{
    const long long start = childStarts.empty() ? -1 : childStarts.back();
    // Nothing was added since the child began. With child C open in B, the position drops from 4
    // to 2; if B also began at 2, it is now empty and goes at its own EndChild.
    if (this->GetOptions().dropEmptyChildren && start == position && target)
    {
        // Cut the child's own name token.
        long long cut = position - 1;
        while (cut > 0 && target->c_str()[cut] != u'\x03')
            --cut;
        position = std::max(cut, 0LL);
        target->Truncate(position);
    }
    else
        AppendToken(u'\x04', nullptr);
    if (!childStarts.empty())
        childStarts.pop_back();
}

// A result of 0 leaves the position alone. The token's text lasts only until the next call, which
// reuses tokenText.
template <class S> char16_t ToInternalStringFormatT<S>::ReadToken()
{
    if (failed || target == nullptr || position >= length)
        return 0;
    const char16_t* text = target->c_str();
    const char16_t marker = text[position];
    if (marker < u'\x01' || marker > u'\x04')
        return 0;
    tokenStart = position++;
    while (position < length && text[position] >= u'\x05')
        ++position;
    tokenText.Assign(text + tokenStart + 1, position - tokenStart - 1);
    this->currentText = tokenText.c_str();
    return marker;
}

// Another name puts the position back, so members must be read in the order they were written.
template <class S> void ToInternalStringFormatT<S>::ReadValue(const char16_t* name)
{
    this->missing = 1;
    const long long start = position;
    if (ReadToken() == u'\x01' && tokenText == name)
    {
        if (ReadToken() == u'\x02')
        {
            this->missing = 0;
            return;
        }
        failed = true;
        this->ReportError(0, name, nullptr);
        this->currentText = nullptr;
        return;
    }
    position = start;
    this->currentText = nullptr;
}

template <class S> const char16_t* ToInternalStringFormatT<S>::GetCurrentChildName()
{
    const long long start = position;
    if (ReadToken() == u'\x03')
        return tokenText.c_str();
    position = start;
    return nullptr;
}

template <class S> bool ToInternalStringFormatT<S>::LeaveCurrentChild()
{
    // Members the reader did not ask for are skipped up to the end of the child.
    int depth = 0;
    // Nested children are counted: after an unread child start, the first end marker brings depth
    // back to 0 and the second closes this child.
    for (char16_t marker; (marker = ReadToken()) != 0;)
    {
        if (marker == u'\x03')
            ++depth;
        else if (marker == u'\x04' && depth-- == 0)
            return true;
    }
    failed = true;
    this->ReportError(0, nullptr, nullptr);
    return false;
}

// Looks ahead from the position up to the first token that is not a value's name, then returns to
// where it began.
template <class S> void ToInternalStringFormatT<S>::ListValueNames(qovector<QoString>& names)
{
    names.clear();
    const long long start = position;
    while (!failed)
    {
        const long long before = position;
        if (ReadToken() != u'\x01')
        {
            position = before;
            break;
        }
        names.push_back(tokenText);
        if (ReadToken() != u'\x02')
        {
            failed = true;
            this->ReportError(0, names.back().c_str(), nullptr);
        }
    }
    position = start;
}

template class ToInternalStringFormatT<Serializer>;
} // namespace morvane::serialize
