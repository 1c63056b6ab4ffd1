// Handle operations on container symbols. A changing operation on a handle that holds a value of
// another class changes nothing; a look-up on one finds nothing.

#include "Libs/qocore/QoSymbolContainers.h"

#include <cstdarg>

#include "Libs/qocore/QoSymbolCharPtr.h"

namespace
{
// The implementation when the handle holds a value of Impl's class (or one derived from it).
template <class Impl> Impl* As(const QoSymbol& s)
{
    // IsKindOf answers true for a null handle, so null has to be ruled out separately or it would
    // pass for every class.
    if (s.IsNull() || !s.IsKindOf(Impl::GetClassRecord()))
        return nullptr;
    return static_cast<Impl*>(s.GetPointer());
}

// Callers must test the result for null, and must copy beforehand whatever they still need from
// the present implementation.
template <class Impl> Impl* Writable(QoSymbol& s, bool copyOnWrite)
{
    return static_cast<Impl*>(s.GetWritableImpl(*Impl::GetClassRecord(), copyOnWrite));
}

// A handle over an implementation that neither adds nor drops a reference.
class BorrowedSymbol : public QoSymbol
{
public:
    explicit BorrowedSymbol(QoSymbolImpl* impl) : QoSymbol(impl) {}
    BorrowedSymbol(const BorrowedSymbol&) = delete;
    BorrowedSymbol& operator=(const BorrowedSymbol&) = delete;
    // Clearing ptr before the base destructor runs keeps it from releasing a reference that this
    // handle never took.
    ~BorrowedSymbol() { ptr = nullptr; }
};

// A null pointer and an empty text both close a key list, so an empty text can never serve as a
// key in a path.
bool IsEndKey(const char16_t* key)
{
    return key == nullptr || key[0] == 0;
}

// Follows the keys through nested sets. Answers the element found, or null; holder receives the set
// that holds it.
const QoSymbol* WalkPath(const QoSymbol& start, const char16_t* key, va_list args, QoSymbolSetImpl*& holder)
{
    if (IsEndKey(key))
        return nullptr;
    const QoSymbol* current = &start;
    for (;;)
    {
        // Every value on the way must be a set; a path that leads through a string or a pair finds
        // nothing.
        QoSymbolSetImpl* set = As<QoSymbolSetImpl>(*current);
        if (set == nullptr)
            return nullptr;
        const QoSymbol& found = current->SetFindText(key);
        if (found.IsNull())
            return nullptr;
        // The next argument is read after each match, so callers must close the list with a null
        // or empty key. With the keys u"a", u"b", null, the start set yields the set named a, that
        // set yields b, and the null ends the walk with holder at a and b as the answer.
        const char16_t* next = va_arg(args, const char16_t*);
        if (IsEndKey(next))
        {
            holder = set;
            return &found;
        }
        current = &found;
        key = next;
    }
}

struct SameElement
{
    bool operator()(const QoSymbol* probe, const QoSymbol& stored) const { return probe->IsSame(stored); }
};

struct HashOfElement
{
    // Must agree with QoSymbol_hash, which placed the elements; a different value would send the
    // search to the wrong bucket.
    size_t operator()(const QoSymbol* s) const { return static_cast<size_t>(s->GetHash()); }
};
} // namespace

// --- vector ---

void QoSymbol::VectorAppend(const QoSymbol& item, bool copyOnWrite, bool skipNull)
{
    // With skipNull false, a null symbol is stored as an element like any other, which ListAppend
    // never does.
    if (item.IsNull() && skipNull)
        return;
    QoSymbol keep(item); // item may live in the vector that is about to grow or be replaced
    if (QoSymbolVectorImpl* vector = Writable<QoSymbolVectorImpl>(*this, copyOnWrite))
        vector->push_back(keep);
}

const QoSymbol& QoSymbol::VectorGetAt(size_t index) const
{
    const QoSymbolVectorImpl* vector = As<QoSymbolVectorImpl>(*this);
    if (vector == nullptr || index >= vector->size())
        return GetEmpty();
    return (*vector)[index];
}

QoSymbol& QoSymbol::VectorPopBack(QoSymbol& out, bool copyOnWrite)
{
    // A read-only look comes first, so a handle with nothing to pop is never asked for a writable
    // vector.
    QoSymbolVectorImpl* vector = As<QoSymbolVectorImpl>(*this);
    if (vector == nullptr || vector->empty())
    {
        out = GetEmpty();
        return out;
    }
    vector = Writable<QoSymbolVectorImpl>(*this, copyOnWrite);
    // The copy keeps the value alive through pop_back. out is assigned last because it may be the
    // very handle that holds the vector.
    QoSymbol last(vector->back());
    vector->pop_back();
    out = last;
    return out;
}

// --- linked list ---

void QoSymbol::ListAppend(const QoSymbol& item, bool copyOnWrite)
{
    if (item.IsNull())
        return;
    QoSymbol keep(item);
    if (QoSymbolListImpl* list = Writable<QoSymbolListImpl>(*this, copyOnWrite))
        list->push_back(keep);
}

// --- set ---

QoSymbol QoSymbol::MakeSet(const QoSymbol& name)
{
    QoSymbolSetImpl* set = new QoSymbolSetImpl();
    if (!name.IsNull())
        set->name = name;
    QoSymbol result;
    // The set is born with a count of 1, and result takes over that reference, so nothing is
    // released here.
    result._SetImpl(set);
    return result;
}

const QoSymbol& QoSymbol::SetInsert(const QoSymbol& item, bool copyOnWrite)
{
    if (item.IsNull())
        return GetEmpty();
    QoSymbol keep(item);
    QoSymbolSetImpl* set = Writable<QoSymbolSetImpl>(*this, copyOnWrite);
    if (set == nullptr)
        return GetEmpty();
    auto [position, inserted] = set->insert(keep);
    // When an equal element is already present the set keeps it and the answer is the empty
    // symbol, the same as for a null item or a handle of another class. SetTryInsert is the call
    // that hands back the element already there.
    return inserted ? *position : GetEmpty();
}

bool QoSymbol::SetTryInsert(const QoSymbol& item, QoSymbol& existing, bool copyOnWrite)
{
    if (item.IsNull())
        return false;
    QoSymbol keep(item);
    QoSymbolSetImpl* set = Writable<QoSymbolSetImpl>(*this, copyOnWrite);
    if (set == nullptr)
        return false;
    auto [position, inserted] = set->insert(keep);
    // existing is written only when an equal element was found. A null item or a handle of another
    // class also answers false but leaves existing as it was, so callers that need to tell these
    // apart must clear it first.
    if (!inserted)
        existing = *position;
    return inserted;
}

const QoSymbol& QoSymbol::SetFind(const QoSymbol& item) const
{
    const QoSymbolSetImpl* set = As<QoSymbolSetImpl>(*this);
    if (set == nullptr || set->empty())
        return GetEmpty();
    auto position = set->find(item);
    return position != set->end() ? *position : GetEmpty();
}

const QoSymbol& QoSymbol::SetFindImpl(QoSymbolImpl* impl) const
{
    // The caller keeps ownership of impl, which only has to live until the search returns.
    BorrowedSymbol probe(impl);
    return SetFind(probe);
}

const QoSymbol& QoSymbol::SetFindText(const char16_t* text) const
{
    // The view sits on the stack and is hashed like any string, then each candidate's own Equals
    // is asked about it. The answer refers to an element of the set, never to the view, so it
    // outlasts this call.
    QoSymbolCharPtr view(text);
    return SetFindImpl(&view);
}

QoSymbol& QoSymbol::SetRemove(QoSymbol& out, const QoSymbol& item, bool copyOnWrite)
{
    QoSymbolSetImpl* set = ptr ? Writable<QoSymbolSetImpl>(*this, copyOnWrite) : nullptr;
    auto position = set ? set->find(item) : QoSymbolSetImpl::Elements::iterator();
    // set must be tested first: without one, position is a default iterator that cannot be
    // compared with the end of any set.
    if (set == nullptr || position == set->end())
    {
        out = GetEmpty();
        return out;
    }
    // Copied before erase destroys the element; item may be a reference to that same element and
    // is not used after this point.
    QoSymbol removed(*position);
    set->erase(position);
    out = removed;
    return out;
}

void QoSymbol::SetClear(bool copyOnWrite)
{
    if (ptr == nullptr)
        return;
    if (QoSymbolSetImpl* set = Writable<QoSymbolSetImpl>(*this, copyOnWrite))
        set->clear();
}

const QoSymbol& QoSymbol::SetFindPath(const char16_t* key, ...) const
{
    va_list args;
    va_start(args, key);
    QoSymbolSetImpl* holder = nullptr;
    // found points at the element inside its set rather than at a copy, so the reference returned
    // is good only while that element stays there.
    const QoSymbol* found = WalkPath(*this, key, args, holder);
    va_end(args);
    return found ? *found : GetEmpty();
}

const QoSymbol& QoSymbol::SetInsertAtPath(const QoSymbol& item, const char16_t* key, ...)
{
    if (item.IsNull())
        return GetEmpty();
    va_list args;
    va_start(args, key);
    QoSymbolSetImpl* holder = nullptr;
    const QoSymbol* found = WalkPath(*this, key, args, holder);
    va_end(args);
    // The last key must itself lead to a set. The nested set is changed in place, without
    // copy-on-write, so other handles that share it see the new item as well.
    QoSymbolSetImpl* target = found ? As<QoSymbolSetImpl>(*found) : nullptr;
    if (target == nullptr)
        return GetEmpty();
    QoSymbol keep(item);
    auto [position, inserted] = target->insert(keep);
    return inserted ? *position : GetEmpty();
}

QoSymbol& QoSymbol::SetRemovePath(QoSymbol& out, const char16_t* key, ...)
{
    va_list args;
    va_start(args, key);
    QoSymbolSetImpl* holder = nullptr;
    const QoSymbol* found = WalkPath(*this, key, args, holder);
    va_end(args);
    if (found == nullptr)
    {
        out = GetEmpty();
        return out;
    }
    // Remove exactly the element found, not another one that merely compares equal to it.
    auto position = holder->find(found, HashOfElement(), SameElement());
    // found refers to the element about to be erased, so the value is copied first and found is
    // not read again.
    QoSymbol removed(*position);
    holder->erase(position);
    out = removed;
    return out;
}

// --- pair ---

QoSymbol QoSymbol::MakePair(const QoSymbol& first, const QoSymbol& second)
{
    QoSymbol result;
    result._SetImpl(new QoSymbolSetPairImpl(first, second));
    return result;
}

const QoSymbol& QoSymbol::GetPairFirst() const
{
    const QoSymbolSetPairImpl* pair = As<QoSymbolSetPairImpl>(*this);
    // The reference points into the pair and lasts only as long as the pair does.
    return pair ? pair->first : GetEmpty();
}

const QoSymbol& QoSymbol::GetPairSecond() const
{
    const QoSymbolSetPairImpl* pair = As<QoSymbolSetPairImpl>(*this);
    return pair ? pair->second : GetEmpty();
}
