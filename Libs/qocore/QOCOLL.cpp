/*
 * Implements dependency notification between objects, the owning pointer array it is built on,
 * index iterators over such arrays and the exception raised on failure. Notification records are
 * themselves objects, held in one process-wide array that is made on first use. Notify reads that
 * array to find the dependents, and their default Invalidated calls Notify again, so a notice
 * travels on through the graph. Object destructors take their records back out. Insertions and
 * removals go through SetSize, which throws before it alters anything, so its callers can undo
 * their own steps.
 */
#include "Libs/qocore/QOCOLL.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Libs/qocore/QoUTF8.h"

// Has to stay a macro: __LINE__ and __FILE__ then name the throwing statement and not a helper.
#define QO_THROW(code) throw QoExcept((code), __LINE__, __FILE__)

// ---------------------------------------------------------------------------------------------------
// QoExcept

namespace
{
// Steps past each separator, so "a/b/c.cpp" gives "c.cpp". The result points into path and is not
// a copy, which is why the path has to outlive the exception.
const char* FilePart(const char* path)
{
    if (path == nullptr)
        return "";
    const char* file = path;
    for (const char* p = path; *p != 0; ++p)
    {
        if (*p == '\\' || *p == '/')
            file = p + 1;
    }
    return file;
}

constexpr size_t MessageUnits = 257;
char16_t messageBuffer[MessageUnits];
} // namespace

QoExcept::QoExcept(int32_t code, int32_t line, const char* path) noexcept
    : code(code), line(line), file(FilePart(path))
{
}

QoExcept::~QoExcept() = default;

const char16_t* QoExcept::GetMessage(bool withLocation) const
{
    // UTF-8 needs at most 3 bytes per UTF-16 unit, so 4 per unit cannot run out before the 256
    // units that are kept.
    std::string text(MessageUnits * 4, '\0');
    int n = withLocation ? std::snprintf(text.data(), text.size(),
                                         "An error has occurred in line %ld of file \"%s\". (%ld)",
                                         static_cast<long>(line), file, static_cast<long>(code))
                         : std::snprintf(text.data(), text.size(), "An error has occurred. (%ld)",
                                         static_cast<long>(code));
    // snprintf returns the length the whole text would have had, or a negative number on error;
    // both are brought back to what the buffer holds.
    text.resize(n < 0 ? 0 : std::min(static_cast<size_t>(n), text.size() - 1));
    std::u16string wide = QoUTF8::Decode(text);
    size_t units = std::min(wide.size(), MessageUnits - 1);
    // A long file name is cut; never between the halves of a surrogate pair.
    if (units > 0 && units < wide.size() && wide[units - 1] >= 0xD800 && wide[units - 1] <= 0xDBFF)
        --units;
    std::memcpy(messageBuffer, wide.data(), units * sizeof(char16_t));
    messageBuffer[units] = 0;
    return messageBuffer;
}

// ---------------------------------------------------------------------------------------------------
// The dependency list

namespace
{
int32_t lastObjectId = 0;

// True while the process-wide dependency list exists. Objects destroyed after it (at exit) have no
// records to drop.
bool dependencyListAlive = false;

// The flag is cleared in this destructor's body, before the base destructor deletes the records.
// Each record is a QoObject too, and its destructor must not walk the list that is being torn
// down.
class DependencyList : public QoObjlist
{
public:
    DependencyList() noexcept { dependencyListAlive = true; }
    // The base destructor then deletes every record.
    ~DependencyList() override { dependencyListAlive = false; }
};

// Made on first use, so that objects made during static initialisation can already use it.
QoObjlist& Dependencies()
{
    static DependencyList list;
    return list;
}

// The cast relies on AddDependency being the only place that inserts here, and it inserts nothing
// but QoDependency records.
QoDependency* RecordAt(int index)
{
    return static_cast<QoDependency*>(Dependencies().At(index));
}

// Takes out every record that names the object. Runs in destructors, so it must not throw: a record
// that cannot be taken out (the list failed to shrink) is emptied in place and matches nothing.
void DropRecordsOf(const QoObject* object) noexcept
{
    QoObjlist& list = Dependencies();
    // Goes from the back because RemoveAt shifts only the slots above i, which have been visited
    // already.
    for (int32_t i = list.GetCount() - 1; i >= 0; --i)
    {
        QoDependency* record = static_cast<QoDependency*>(list.At(i));
        if (record->source != object && record->dependent != object)
            continue;
        try
        {
            // The record leaves the list before it is deleted: its own destructor comes back into
            // DropRecordsOf and must not meet itself there.
            delete list.RemoveAt(i);
        }
        catch (const QoExcept&)
        {
            record->source = nullptr;
            record->dependent = nullptr;
        }
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// QoObject

QoObject::QoObject() noexcept : id(++lastObjectId) {}

QoObject::~QoObject()
{
    if (dependencyListAlive)
        DropRecordsOf(this);
}

QoObject* QoObject::Clone() const
{
    return new (std::nothrow) QoObject(*this);
}

void QoObject::Print(std::ostream& stream) const
{
    stream << id;
}

int QoObject::AddDependency(QoObject* dependent)
{
    if (dependent == nullptr)
        QO_THROW(QoExcept::NoObject);
    if (dependent == this)
        return -1;
    if (FindDependency(this, dependent) != -1)
        return -2;
    // Only the direct reverse is refused. A longer ring, such as A to B, B to C and C to A, can be
    // recorded; the busy flag in Notify stops it.
    if (FindDependency(dependent, this) != -1)
        return -3;
    std::unique_ptr<QoDependency> record(new (std::nothrow) QoDependency(this, dependent));
    if (!record)
        QO_THROW(QoExcept::NoObject);
    // Inserting at the front makes list order newest first, the order in which Notify collects
    // dependents. The unique_ptr holds the record until the insertion has succeeded, since a
    // failed one leaves it with the caller.
    Dependencies().InsertAt(record.get(), 0);
    record.release();
    return 0;
}

bool QoObject::RemoveDependency(QoObject* dependent)
{
    int index = FindDependency(this, dependent);
    if (index == -1)
        return false;
    Dependencies().DeleteRange(index, 1);
    return true;
}

// In the ring A to B, B to C, C to A, with the default Invalidated, A.Notify marks (A, B) busy and
// tells B. The notice comes round to A, whose nested Notify finds (A, B) busy and skips it.
void QoObject::Notify(uint32_t code)
{
    int n = CountDependencies(this);
    if (n < 1)
        return;
    // The dependents are taken first, newest first: a dependent that adds or removes records while
    // it is told must not make the walk skip or repeat the others.
    std::vector<QoObject*> dependents;
    dependents.reserve(static_cast<size_t>(n));
    for (int k = 1; k <= n; ++k)
    {
        int index = FindNthDependency(this, k);
        if (index != -1)
            dependents.push_back(RecordAt(index)->dependent);
    }
    for (QoObject* dependent : dependents)
    {
        // An earlier call may have removed this record or destroyed the dependent, so the
        // collected pointer is used only if its record is still found.
        int index = FindDependency(this, dependent);
        if (index == -1 || RecordAt(index)->busy)
            continue;
        RecordAt(index)->busy = true;
        // The record may be gone when the call returns: find it again instead of keeping the pointer.
        struct ClearBusy
        {
            QoObject* source;
            QoObject* dependent;
            // Runs when Invalidated throws as well; a flag left set would keep this dependent from
            // being told again.
            ~ClearBusy()
            {
                int again = source->FindDependency(source, dependent);
                if (again != -1)
                    RecordAt(again)->busy = false;
            }
        } clearBusy{this, dependent};
        dependent->Invalidated(this, code);
    }
}

void QoObject::Invalidated(QoObject* source, uint32_t code)
{
    // Through the C library's standard output, which the standard streams share: a program that
    // never traces does not set the streams up (their locale and buffers) at its start.
    const auto address = [](const void* p, char (&text)[24])
    {
        // As a stream writes a pointer: "0" for none, else its hexadecimal value after "0x".
        if (p == nullptr)
            std::snprintf(text, sizeof text, "0");
        else
            std::snprintf(text, sizeof text, "%#" PRIxPTR, reinterpret_cast<uintptr_t>(p));
        return text;
    };
    char self[24], from[24];
    std::fprintf(stdout, "Object (%s).Invalidated form (%s)\n", address(this, self), address(source, from));
    // Flushed before the notice is passed on, so the trace shows this object ahead of its own
    // dependents.
    std::fflush(stdout);
    Notify(code);
}

// AddDependency refuses duplicates, so a pair has at most one record. The index holds only until
// the list next changes.
int QoObject::FindDependency(const QoObject* source, const QoObject* dependent) const
{
    QoObjlist& list = Dependencies();
    for (int32_t i = 0, n = list.GetCount(); i < n; ++i)
    {
        const QoDependency* record = RecordAt(i);
        if (record->source == source && record->dependent == dependent)
            return i;
    }
    return -1;
}

int QoObject::CountDependencies(const QoObject* source) const
{
    QoObjlist& list = Dependencies();
    int found = 0;
    for (int32_t i = 0, n = list.GetCount(); i < n; ++i)
    {
        if (RecordAt(i)->source == source)
            ++found;
    }
    return found;
}

// found is raised only for records of this source, because the source test comes first. An n below
// 1 or above the number of matches gives -1.
int QoObject::FindNthDependency(const QoObject* source, int n) const
{
    QoObjlist& list = Dependencies();
    int found = 0;
    for (int32_t i = 0, count = list.GetCount(); i < count; ++i)
    {
        if (RecordAt(i)->source == source && ++found == n)
            return i;
    }
    return -1;
}

void QoDependency::Print(std::ostream& stream) const
{
    stream << static_cast<const void*>(source) << ' ' << static_cast<const void*>(dependent) << ' ' << busy;
}

// ---------------------------------------------------------------------------------------------------
// QoObjlist

namespace
{
// An array of n pointers, or an exception.
std::unique_ptr<QoObject* []> NewItems(int32_t n)
{
    // The slots start uninitialised; callers fill a slot before they read it.
    std::unique_ptr<QoObject*[]> items(new (std::nothrow) QoObject*[static_cast<size_t>(n)]);
    if (!items)
        QO_THROW(QoExcept::NoObject);
    return items;
}

// Source and target overlap when a gap is opened or closed within one array, hence memmove. The
// test on n keeps the null pointers of a list without a block away from it.
void MoveItems(QoObject** to, QoObject** from, int32_t n)
{
    if (n > 0)
        std::memmove(to, from, static_cast<size_t>(n) * sizeof(QoObject*));
}
} // namespace

QoObjlist::QoObjlist(const QoObjlist& other)
    : QoObject(), minCapacity(other.minCapacity), growStep(other.growStep)
{
    std::unique_ptr<QoObject*[]> copy;
    if (other.capacity > 0)
        copy = NewItems(other.capacity);
    int32_t made = 0;
    try
    {
        for (; made < other.count; ++made)
        {
            QoObject* element = other.items[made];
            copy[made] = element ? element->Clone() : nullptr;
            // A null slot is copied as null, so only a null clone of a real element counts as a
            // failure.
            if (element && !copy[made])
                QO_THROW(QoExcept::NoObject);
        }
    }
    catch (...)
    {
        // The destructor does not run when the constructor throws, so the clones made so far are
        // deleted here; the unique_ptr frees the array but not the elements.
        for (int32_t i = 0; i < made; ++i)
            delete copy[i];
        throw;
    }
    items = copy.release();
    capacity = other.capacity;
    count = other.count;
}

QoObjlist::~QoObjlist()
{
    for (int32_t i = 0; i < count; ++i)
        delete items[i];
    delete[] items;
}

QoObjlist* QoObjlist::Clone() const
{
    // The nothrow covers only the memory of the list object; a failed element clone still comes
    // out as a QoExcept from the copy constructor.
    return new (std::nothrow) QoObjlist(*this);
}

void QoObjlist::Print(std::ostream& stream) const
{
    // A flag and not i > 0, because leading null slots must not produce a blank.
    bool first = true;
    for (int32_t i = 0; i < count; ++i)
    {
        if (items[i] == nullptr)
            continue;
        if (!first)
            stream << ' ';
        items[i]->Print(stream);
        first = false;
    }
}

int32_t QoObjlist::GetCount() const
{
    return count;
}

bool QoObjlist::IsEmpty() const
{
    return count == 0;
}

// A start equal to count is accepted and gives -1, so a search can go on after a match in the last
// slot.
int32_t QoObjlist::IndexOf(const QoObject* object, int32_t start) const
{
    if (object == nullptr)
        QO_THROW(QoExcept::NoObject);
    if (start < 0 || start > count)
        QO_THROW(QoExcept::OutOfRange);
    for (int32_t i = start; i < count; ++i)
    {
        if (items[i] == object)
            return i;
    }
    return -1;
}

void QoObjlist::InsertAt(QoObject* object, int32_t index)
{
    if (object == nullptr)
        QO_THROW(QoExcept::NoObject);
    if (index < 0 || index > count)
        QO_THROW(QoExcept::OutOfRange);
    // Runs while count still has its old value, because SetSize carries over count pointers. With
    // count 4 and index 1, slots 1 to 3 then move to 2 to 4 and slot 1 is free.
    SetSize(count + 1);
    MoveItems(items + index + 1, items + index, count - index);
    items[index] = object;
    ++count;
}

void QoObjlist::InsertListAt(const QoObjlist& list, int32_t index)
{
    if (index < 0 || index > count)
        QO_THROW(QoExcept::OutOfRange);
    const int32_t n = list.count;
    if (n == 0)
    {
        // Nothing is inserted, but the call can still give back a step of spare capacity.
        SetSize(count);
        return;
    }
    // All clones are made before the list changes: a failed clone leaves it as it was, and the
    // other list may be this one.
    std::unique_ptr<QoObject*[]> clones = NewItems(n);
    int32_t made = 0;
    try
    {
        for (; made < n; ++made)
        {
            QoObject* element = list.items[made];
            clones[made] = element ? element->Clone() : nullptr;
            if (element && !clones[made])
                QO_THROW(QoExcept::NoObject);
        }
        // Inside the try because the clones have no other owner yet if this throws.
        SetSize(count + n);
    }
    catch (...)
    {
        for (int32_t i = 0; i < made; ++i)
            delete clones[i];
        throw;
    }
    // With count 4, index 1 and n 2, slots 1 to 3 move to 3 to 5, the clones fill 1 and 2, and
    // count becomes 6.
    MoveItems(items + index + n, items + index, count - index);
    MoveItems(items + index, clones.get(), n);
    count += n;
}

QoObject* QoObjlist::RemoveAt(int32_t index)
{
    if (index < 0 || index >= count)
        QO_THROW(QoExcept::OutOfRange);
    QoObject* object = items[index];
    MoveItems(items + index, items + index + 1, count - index - 1);
    // Lowered before SetSize, which refuses a size below count.
    --count;
    try
    {
        SetSize(count);
    }
    catch (...)
    {
        // The old array is still in place: put the element back.
        MoveItems(items + index + 1, items + index, count - index);
        items[index] = object;
        ++count;
        throw;
    }
    return object;
}

void QoObjlist::DeleteRange(int32_t index, int32_t n)
{
    // Added in 64 bits, so that a large index and a large n cannot wrap round and pass the test.
    if (index < 0 || n < 0 || static_cast<int64_t>(index) + n > count)
        QO_THROW(QoExcept::OutOfRange);
    if (n == 0)
    {
        SetSize(count);
        return;
    }
    // The elements are deleted only once the list has its new size, so that a failure changes
    // nothing and an element's destructor sees a consistent list.
    std::unique_ptr<QoObject*[]> doomed = NewItems(n);
    MoveItems(doomed.get(), items + index, n);
    MoveItems(items + index, items + index + n, count - index - n);
    count -= n;
    try
    {
        SetSize(count);
    }
    catch (...)
    {
        // count is already reduced here, so count - index is the length of the tail that has to
        // move back up.
        MoveItems(items + index + n, items + index, count - index);
        MoveItems(items + index, doomed.get(), n);
        count += n;
        throw;
    }
    for (int32_t i = 0; i < n; ++i)
        delete doomed[i];
}

void QoObjlist::DeleteAll()
{
    DeleteRange(0, count);
}

// With a grow step of 6 and no minimum, capacity 6 becomes 12 for n = 7 but 20 for n = 20.
// Capacity 18 drops to 12 only when n is below 6, and then grows again only at 13, so changes
// around one size do not reallocate each time. An n within the minimum never shrinks the block:
// with minimum 0, an emptied list keeps its capacity.
int32_t QoObjlist::NewCapacity(int32_t n) const
{
    if (n <= minCapacity)
        return n > capacity ? minCapacity : capacity;
    if (n > capacity)
    {
        int64_t grown = static_cast<int64_t>(capacity) + growStep;
        return grown < n ? n : static_cast<int32_t>(std::min<int64_t>(grown, INT32_MAX));
    }
    if (n < static_cast<int64_t>(capacity) - 2 * growStep)
        return capacity - growStep;
    return capacity;
}

void QoObjlist::SetSize(int32_t n)
{
    if (n < count)
        QO_THROW(QoExcept::OutOfRange);
    int32_t newCapacity = NewCapacity(n);
    if (newCapacity == capacity)
        return;
    // The new array exists before the old one is freed, so a failed allocation leaves the list
    // untouched. Only pointers move; the elements stay where they are.
    std::unique_ptr<QoObject*[]> newItems;
    if (newCapacity > 0)
        newItems = NewItems(newCapacity);
    MoveItems(newItems.get(), items, count);
    delete[] items;
    items = newItems.release();
    capacity = newCapacity;
}

void QoObjlist::Append(QoObject* object)
{
    InsertAt(object, count);
}

QoObject*& QoObjlist::At(int32_t index)
{
    if (index < 0 || index >= count)
        QO_THROW(QoExcept::OutOfRange);
    // A reference to the slot itself: writing through it replaces the pointer without deleting the
    // old element, and a reallocation makes it dangle.
    return items[index];
}

// ---------------------------------------------------------------------------------------------------
// QoIterator, QoObjiterator

int32_t QoIterator::Reset()
{
    current = first;
    return current;
}

bool QoIterator::IsValid() const
{
    return !AtEnd();
}

int32_t QoIterator::Advance()
{
    // Stops at last + 1, so further calls cannot run past the end or overflow.
    if (current <= last)
        ++current;
    return current;
}

bool QoIterator::AtEnd() const
{
    return current > last;
}

int32_t QoIterator::GetPosition() const
{
    return current;
}

namespace
{
// Lets the constructors test the pointer within the base initialiser, which already calls GetCount
// on it. An empty list gives last = -1, an iterator that is at its end from the start.
QoObjlist* CheckedList(QoObjlist* list)
{
    if (list == nullptr)
        QO_THROW(QoExcept::NoObject);
    return list;
}
} // namespace

QoObjiterator::QoObjiterator(QoObjlist* list) : QoIterator(0, CheckedList(list)->GetCount() - 1), list(list)
{
}

QoObjiterator::QoObjiterator(QoObjlist* list, int32_t start)
    : QoIterator(start, CheckedList(list)->GetCount() - 1), list(list)
{
    if (start < 0 || start >= list->GetCount())
        QO_THROW(QoExcept::OutOfRange);
}

QoObject* QoObjiterator::First()
{
    current = first;
    // At tests against the list's present count, so it throws if the list has since shrunk below
    // this position.
    return first > last ? nullptr : list->At(first);
}

// Over three elements from position 0, the calls return elements 1, 2 and 2 again, then null. A
// loop that stops on null therefore sees the last element twice; AtEnd tells the two apart.
QoObject* QoObjiterator::Next()
{
    if (AtEnd())
        return nullptr;
    int32_t left = current;
    Advance();
    return list->At(AtEnd() ? left : current);
}
