#pragma once

// The older object library: a root object with a serial number and dependency notification, an
// array that owns its objects, index iterators over it, and the library's exception.

#include <cstdint>
#include <iosfwd>

// Thrown by value by the library: an error code, the line of the throwing statement and the file
// part of its source path.
class QoExcept
{
public:
    static constexpr int32_t NoObject = -1001;   // a null object, a failed allocation or clone
    static constexpr int32_t OutOfRange = -1011; // a position or count outside the list

    // path must outlive the exception (the library passes __FILE__).
    QoExcept(int32_t code, int32_t line, const char* path) noexcept;
    virtual ~QoExcept();

    // Formats into one buffer shared by all exceptions; the next call overwrites it.
    virtual const char16_t* GetMessage(bool withLocation) const;

    int32_t code;
    int32_t line;
    const char* file;
};

// The root of the library's classes. Every object made by a constructor gets the next serial number;
// copies keep the number of their original.
//
// Dependencies are records (source, dependent) in one process-wide list: a source's Notify tells its
// dependents, newest first, through their Invalidated. An object that is destroyed takes its records
// (as source and as dependent) out of the list, so that no notification reaches a dead object.
class QoObject
{
public:
    QoObject() noexcept;
    QoObject(const QoObject& other) noexcept = default;
    // An object keeps its own serial number when assigned to.
    QoObject& operator=(const QoObject&) noexcept { return *this; }
    virtual ~QoObject();

    // A plain QoObject with the same serial number, or null when memory runs out.
    virtual QoObject* Clone() const;
    virtual void Print(std::ostream& stream) const;
    // 0 when the record (this, dependent) was added; -1 for this object itself, -2 when the record
    // exists, -3 when the reverse record exists. A null dependent throws QoExcept::NoObject.
    virtual int AddDependency(QoObject* dependent);
    virtual bool RemoveDependency(QoObject* dependent);
    virtual void Notify(uint32_t code);
    // Told by a source this object depends on. The default writes a trace line to the standard
    // output and passes the notification on to this object's own dependents.
    virtual void Invalidated(QoObject* source, uint32_t code);
    // Indexes into the dependency list, or -1.
    virtual int FindDependency(const QoObject* source, const QoObject* dependent) const;
    virtual int CountDependencies(const QoObject* source) const;
    // The n-th record of the source in list order, counting from 1.
    virtual int FindNthDependency(const QoObject* source, int n) const;

protected:
    int32_t id;
};

// A record of the dependency list.
class QoDependency : public QoObject
{
public:
    QoDependency(QoObject* source, QoObject* dependent) noexcept : source(source), dependent(dependent) {}
    void Print(std::ostream& stream) const override;

    QoObject* source;
    QoObject* dependent;
    bool busy = false; // set while the dependent is being told, so that a cycle ends here
};

// A growable array of object pointers that owns its elements; null slots are allowed. Every failure
// throws QoExcept and leaves the list as it was.
class QoObjlist : public QoObject
{
public:
    QoObjlist() noexcept = default;
    // A new serial number and a clone of every element.
    QoObjlist(const QoObjlist& other);
    QoObjlist& operator=(const QoObjlist&) = delete;
    ~QoObjlist() override;

    QoObjlist* Clone() const override;
    // The elements, each through its own Print, separated by blanks; null slots are left out.
    void Print(std::ostream& stream) const override;

    virtual int32_t GetCount() const;
    virtual bool IsEmpty() const;
    // The first slot at or after start that holds this very object, or -1.
    virtual int32_t IndexOf(const QoObject* object, int32_t start) const;
    // The list takes the object; on failure the caller keeps it.
    virtual void InsertAt(QoObject* object, int32_t index);
    // Inserts clones of the other list's elements (the list may be this one).
    virtual void InsertListAt(const QoObjlist& list, int32_t index);
    // Takes the element out; the caller owns it.
    virtual QoObject* RemoveAt(int32_t index);
    virtual void DeleteRange(int32_t index, int32_t n);
    virtual void DeleteAll();
    // Makes room for n elements: grows by the grow step (or to n), shrinks by one step when n is
    // below the capacity minus two steps.
    virtual void SetSize(int32_t n);

    void Append(QoObject* object);
    QoObject*& At(int32_t index);

protected:
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t minCapacity = 0;
    int16_t growStep = 6;
    QoObject** items = nullptr;

private:
    int32_t NewCapacity(int32_t n) const;
};

// An index range [first, last] walked from first.
class QoIterator : public QoObject
{
public:
    QoIterator(int32_t first, int32_t last) noexcept : current(first), first(first), last(last) {}

    virtual int32_t Reset();
    virtual bool IsValid() const;
    virtual int32_t Advance();
    virtual bool AtEnd() const;
    virtual int32_t GetPosition() const;

protected:
    int32_t current;
    int32_t first;
    int32_t last;
};

// Walks the elements of a list (not owned). The range is fixed when the iterator is made.
class QoObjiterator : public QoIterator
{
public:
    // Over the whole list.
    explicit QoObjiterator(QoObjlist* list);
    // From start, 0 <= start < count, to the end.
    QoObjiterator(QoObjlist* list, int32_t start);

    // The element at first, or null for an empty range.
    virtual QoObject* First();
    // The element at the next position; the step past the last returns the last element and leaves
    // the iterator at its end; at the end already, null.
    virtual QoObject* Next();

protected:
    QoObjlist* list;
};
