#pragma once

// Enumeration of hierarchies of named elements (folders and files, archive members, ...): the
// interfaces every source implements (an element, an iterator over one level, a factory of level
// iterators), the value types that hold them, and two generic factories: a depth-first walk over
// any single-level factory that also enters container files, and a chain of factories of which the
// first that accepts a path serves it. Implementation objects live in Boost shared pointers; the
// value types copy those pointers.

#include <cstdint>
#include <deque>
#include <stack>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Libs/qocore/QoDateTime.h"
#include "Libs/qocore/QoString.h"

// Seven tri-state attributes: Set, Clear, or Unknown (which matches anything).
class QoFileSystemAttributes
{
public:
    enum : int32_t
    {
        Set = 0,
        Clear = 1,
        Unknown = 2,
    };
    enum Field
    {
        Archive,
        Compressed,
        Directory,
        Hidden,
        ReadOnly,
        System,
        Temporary,
        FieldCount
    };

    // Every field Unknown.
    QoFileSystemAttributes() : QoFileSystemAttributes(Unknown) {}
    explicit QoFileSystemAttributes(int32_t all)
    {
        for (int32_t& field : m_fields)
            field = all;
    }
    // From the bits of a file-attribute word (FILE_ATTRIBUTE_ARCHIVE ...): Set or Clear each.
    static QoFileSystemAttributes FromAttributeBits(uint32_t bits);

    int32_t GetField(Field field) const { return m_fields[field]; }
    void SetField(Field field, int32_t value) { m_fields[field] = value; }
    bool operator==(const QoFileSystemAttributes& other) const;

private:
    int32_t m_fields[FieldCount];
};

// One element of a level.
class QoAbstractFileSystemElementImpl
{
public:
    virtual void GetName(QoString& out) const = 0;
    virtual void GetDisplayName(QoString& out) const = 0;
    // Empty when the element has no path.
    virtual void GetPath(QoString& out) const = 0;
    virtual uint64_t GetSize() const = 0;
    // True for anything whose children a factory lists through CreateChildIterator.
    virtual bool IsDirectory() const = 0;
    // Local date and time; all zero (not a valid date) when the element has none.
    virtual void GetModificationTime(QoDateTime& out) const = 0;
    virtual bool IsSkipped() const { return false; }
    virtual void GetAttributes(QoFileSystemAttributes& out) const { out = QoFileSystemAttributes(); }
    virtual ~QoAbstractFileSystemElementImpl() = default;
};

class QoFileSystemElement
{
public:
    QoFileSystemElement() = default;
    explicit QoFileSystemElement(boost::shared_ptr<QoAbstractFileSystemElementImpl> impl)
        : m_impl(std::move(impl))
    {
    }

    void GetName(QoString& out) const { m_impl->GetName(out); }
    void GetDisplayName(QoString& out) const { m_impl->GetDisplayName(out); }
    void GetPath(QoString& out) const { m_impl->GetPath(out); }
    const boost::shared_ptr<QoAbstractFileSystemElementImpl>& GetImpl() const { return m_impl; }
    bool IsEmpty() const { return !m_impl; }

private:
    boost::shared_ptr<QoAbstractFileSystemElementImpl> m_impl;
};

// An iterator over one level. A failed iterator is never valid.
class QoAbstractFileSystemIteratorImpl
{
public:
    // A new element for the one under the iterator (only while valid).
    virtual QoFileSystemElement GetCurrent() = 0;
    virtual void Next() = 0;
    virtual bool IsValid() const = 0;
    virtual bool HasFailed() const = 0;
    virtual ~QoAbstractFileSystemIteratorImpl() = default;
};

// One level. Copies share the position: advancing one advances all.
class QoFileSystemIteratorInternal
{
public:
    // Thrown by a level created with throwOnFailure when it fails.
    class TException
    {
    };

    QoFileSystemIteratorInternal() = default;
    QoFileSystemIteratorInternal(boost::shared_ptr<QoAbstractFileSystemIteratorImpl> impl,
                                 bool throwOnFailure);

    void Next();
    // Fetches the current element afresh on every call.
    const QoFileSystemElement& GetCurrentRef();
    QoFileSystemElement GetCurrent();
    bool IsValid() const { return m_impl && m_impl->IsValid(); }
    bool HasFailed() const { return m_impl && m_impl->HasFailed(); }
    const boost::shared_ptr<QoAbstractFileSystemIteratorImpl>& GetImpl() const { return m_impl; }
    void SetThrowOnFailure(bool throwOnFailure) { m_throwOnFailure = throwOnFailure; }

    // Exhausted levels are all equal; valid levels only when they share their implementation.
    bool operator==(const QoFileSystemIteratorInternal& other) const;
    bool operator!=(const QoFileSystemIteratorInternal& other) const { return !(*this == other); }

protected:
    boost::shared_ptr<QoAbstractFileSystemIteratorImpl> m_impl;
    QoFileSystemElement m_current;
    bool m_throwOnFailure = false;
};

class QoAbstractFileSystemIteratorFactory
{
public:
    virtual QoFileSystemIteratorInternal CreateChildIterator(const QoFileSystemElement& parent,
                                                             bool throwOnFailure) = 0;
    virtual QoFileSystemIteratorInternal CreateIterator(const QoString& path, bool throwOnFailure) = 0;
    // Never valid: the end of a walk.
    virtual QoFileSystemIteratorInternal CreateEndIterator() = 0;
    // Whether CreateIterator lists something for the path (a folder or a container this factory reads).
    virtual bool CanIterate(const QoString& path) = 0;
    virtual ~QoAbstractFileSystemIteratorFactory() = default;
};

using QoFileSystemIteratorFactoryPtr = boost::shared_ptr<QoAbstractFileSystemIteratorFactory>;

// A level that lists nothing: at its end, or failed.
class QoFileSystemIteratorImpl_Empty : public QoAbstractFileSystemIteratorImpl
{
public:
    explicit QoFileSystemIteratorImpl_Empty(bool failed) : m_failed(failed) {}
    QoFileSystemElement GetCurrent() override { return QoFileSystemElement(); }
    void Next() override {}
    bool IsValid() const override { return false; }
    bool HasFailed() const override { return m_failed; }

private:
    bool m_failed;
};

// The state of a depth-first walk: one level per open folder or container.
class QoFileSystemIteratorImpl_Recursive : public QoAbstractFileSystemIteratorImpl
{
public:
    using Stack = std::stack<QoFileSystemIteratorInternal, std::deque<QoFileSystemIteratorInternal>>;

    QoFileSystemIteratorImpl_Recursive(QoFileSystemIteratorFactoryPtr factory, const QoString& path);
    QoFileSystemIteratorImpl_Recursive(QoFileSystemIteratorFactoryPtr factory,
                                       const QoFileSystemElement& element);
    // The end of a walk.
    explicit QoFileSystemIteratorImpl_Recursive(QoFileSystemIteratorFactoryPtr factory);

    QoFileSystemElement GetCurrent() override;
    void Next() override;
    bool IsValid() const override { return m_stack->top().IsValid(); }
    bool HasFailed() const override { return m_stack->top().HasFailed(); }

    void SetRecursive(bool recursive) { m_recursive = recursive; }
    void SetKeepSkipped(bool keepSkipped) { m_keepSkipped = keepSkipped; }
    void SkipChildren() { m_skipChildren = true; }
    int GetDepth() const { return static_cast<int>(m_stack->size()) - 1; }
    // The walk ends when the current level is exhausted.
    void MakeRoot();

private:
    void Push(const QoFileSystemIteratorInternal& level);
    void PassSkipped(QoFileSystemIteratorInternal& level);

    QoFileSystemIteratorFactoryPtr m_factory;
    boost::shared_ptr<Stack> m_stack;
    bool m_skipChildren = false;
    bool m_recursive = true;
    bool m_keepSkipped = false;
};

// A level whose implementation is a walk, with the walk's own operations.
class QoFileSystemIteratorInternal_Recursive : public QoFileSystemIteratorInternal
{
public:
    QoFileSystemIteratorInternal_Recursive() = default;
    QoFileSystemIteratorInternal_Recursive(boost::shared_ptr<QoFileSystemIteratorImpl_Recursive> walk,
                                           bool throwOnFailure);

    void SetRecursive(bool recursive) { m_walk->SetRecursive(recursive); }
    void SetKeepSkipped(bool keepSkipped) { m_walk->SetKeepSkipped(keepSkipped); }
    void SkipChildren() { m_walk->SkipChildren(); }
    int GetDepth() const { return m_walk->GetDepth(); }
    void MakeRoot() { m_walk->MakeRoot(); }

private:
    boost::shared_ptr<QoFileSystemIteratorImpl_Recursive> m_walk;
};

// Turns a single-level factory into depth-first walks that also enter container files.
class QoFileSystemIteratorFactory_Recursive : public QoAbstractFileSystemIteratorFactory
{
public:
    void SetFactory(QoFileSystemIteratorFactoryPtr factory) { m_factory = std::move(factory); }
    const QoFileSystemIteratorFactoryPtr& GetFactory() const { return m_factory; }

    QoFileSystemIteratorInternal_Recursive CreateIteratorRecursive(const QoString& path, bool throwOnFailure);
    QoFileSystemIteratorInternal_Recursive CreateChildIteratorRecursive(const QoFileSystemElement& element,
                                                                        bool throwOnFailure);
    QoFileSystemIteratorInternal_Recursive CreateEndIteratorRecursive();
    // A folder inside a container, addressed as "<container>|zip\<folder>\<folder>": a walk standing
    // on the folder's first element. found tells whether the folder exists (the end iterator with
    // found true: it is empty).
    QoFileSystemIteratorInternal_Recursive FindInContainer(const QoString& path, bool& found);

    QoFileSystemIteratorInternal CreateChildIterator(const QoFileSystemElement& parent,
                                                     bool throwOnFailure) override
    {
        return CreateChildIteratorRecursive(parent, throwOnFailure);
    }
    QoFileSystemIteratorInternal CreateIterator(const QoString& path, bool throwOnFailure) override
    {
        return CreateIteratorRecursive(path, throwOnFailure);
    }
    QoFileSystemIteratorInternal CreateEndIterator() override { return CreateEndIteratorRecursive(); }
    bool CanIterate(const QoString& path) override;

private:
    QoFileSystemIteratorInternal_Recursive
    FinishRoot(const boost::shared_ptr<QoFileSystemIteratorImpl_Recursive>& walk, const QoString& path,
               bool throwOnFailure);

    QoFileSystemIteratorFactoryPtr m_factory;
};

// A chain of factories: the first that can iterate a path serves it, and the children of its
// elements.
class QoFileSystemIteratorFactory_Pluggable : public QoAbstractFileSystemIteratorFactory
{
public:
    // Takes ownership.
    void AddFactory(QoAbstractFileSystemIteratorFactory* factory) { m_factories.emplace_back(factory); }
    size_t GetFactoryCount() const { return m_factories.size(); }

    QoFileSystemIteratorInternal CreateChildIterator(const QoFileSystemElement& parent,
                                                     bool throwOnFailure) override;
    QoFileSystemIteratorInternal CreateIterator(const QoString& path, bool throwOnFailure) override;
    QoFileSystemIteratorInternal CreateEndIterator() override;
    bool CanIterate(const QoString& path) override;

private:
    std::vector<QoFileSystemIteratorFactoryPtr> m_factories;
};

class QoFileSystemIteratorImpl_Pluggable : public QoAbstractFileSystemIteratorImpl
{
public:
    QoFileSystemIteratorImpl_Pluggable(QoFileSystemIteratorInternal current, bool active, bool failed,
                                       QoFileSystemIteratorFactoryPtr factory)
        : m_current(std::move(current)), m_active(active), m_failed(failed), m_factory(std::move(factory))
    {
    }
    QoFileSystemElement GetCurrent() override;
    void Next() override { m_current.Next(); }
    bool IsValid() const override { return m_active && m_current.IsValid(); }
    bool HasFailed() const override { return m_failed || (m_active && m_current.HasFailed()); }

private:
    QoFileSystemIteratorInternal m_current;
    bool m_active;
    bool m_failed;
    QoFileSystemIteratorFactoryPtr m_factory;
};

// An element of a chained factory, remembering which factory lists its children.
class QoFileSystemElementImpl_Pluggable : public QoAbstractFileSystemElementImpl
{
public:
    QoFileSystemElementImpl_Pluggable(QoFileSystemIteratorFactoryPtr factory, QoFileSystemElement element)
        : m_factory(std::move(factory)), m_element(std::move(element))
    {
    }
    void GetName(QoString& out) const override { m_element.GetName(out); }
    void GetDisplayName(QoString& out) const override { m_element.GetDisplayName(out); }
    void GetPath(QoString& out) const override { m_element.GetPath(out); }
    uint64_t GetSize() const override { return m_element.GetImpl()->GetSize(); }
    bool IsDirectory() const override { return m_element.GetImpl()->IsDirectory(); }
    void GetModificationTime(QoDateTime& out) const override
    {
        m_element.GetImpl()->GetModificationTime(out);
    }
    bool IsSkipped() const override { return m_element.GetImpl()->IsSkipped(); }
    void GetAttributes(QoFileSystemAttributes& out) const override
    {
        m_element.GetImpl()->GetAttributes(out);
    }

    const QoFileSystemIteratorFactoryPtr& GetFactory() const { return m_factory; }
    const QoFileSystemElement& GetElement() const { return m_element; }

private:
    QoFileSystemIteratorFactoryPtr m_factory;
    QoFileSystemElement m_element;
};

// Two names equal without regard to case, compared unit by unit.
bool QoFileSystemNamesEqualNoCase(const char16_t* a, const char16_t* b);
