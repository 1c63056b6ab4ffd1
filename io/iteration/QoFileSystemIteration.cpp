/*
 * Walks folders and containers as one depth-first sequence of elements. A single level is an
 * implementation behind a shared pointer, and the recursive walk keeps a stack of such levels,
 * pushing one for each folder or container it enters and popping it once exhausted. The recursive
 * factory also resolves paths that lie inside a container by walking to the named folder and
 * making it the root. The pluggable factory picks the first source that accepts a path and wraps
 * its elements, so that their children are requested from the same source.
 */
#include "io/iteration/QoFileSystemIteration.h"

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "Libs/qocore/QoCharCase.h"
#include "Libs/qocore/QoStringCharSet.h"
#include "Libs/qocore/qocontainers.h"

namespace
{
// The file-attribute bits in the order of the fields.
constexpr uint32_t kQoFileSystemAttributeBits[QoFileSystemAttributes::FieldCount] = {0x20, 0x800, 0x10, 0x2,
                                                                                     0x1,  0x4,   0x100};

// The empty check has to come first, because the implementation is dereferenced after it.
bool QoFileSystemElementIsDirectory(const QoFileSystemElement& element)
{
    return !element.IsEmpty() && element.GetImpl()->IsDirectory();
}
} // namespace

// Every field ends up Set or Clear, never Unknown. Bits 0x12, for example, set the fields at index
// 2 and 3, whose masks are 0x10 and 0x2, and clear the rest.
QoFileSystemAttributes QoFileSystemAttributes::FromAttributeBits(uint32_t bits)
{
    QoFileSystemAttributes attributes;
    for (int i = 0; i < FieldCount; ++i)
        attributes.m_fields[i] = (bits & kQoFileSystemAttributeBits[i]) != 0 ? Set : Clear;
    return attributes;
}

// Unknown is compared like any other state here and does not match Set or Clear.
bool QoFileSystemAttributes::operator==(const QoFileSystemAttributes& other) const
{
    for (int i = 0; i < FieldCount; ++i)
        if (m_fields[i] != other.m_fields[i])
            return false;
    return true;
}

bool QoFileSystemNamesEqualNoCase(const char16_t* a, const char16_t* b)
{
    for (;; ++a, ++b)
    {
        // A shorter name ends the loop here, as its terminator differs from the other's character,
        // so neither string is read past its end.
        if (*a != *b && QoCharToLower(*a) != QoCharToLower(*b))
            return false;
        if (*a == 0)
            return true;
    }
}

// ---- one level ----

QoFileSystemIteratorInternal::QoFileSystemIteratorInternal(
    boost::shared_ptr<QoAbstractFileSystemIteratorImpl> impl, bool throwOnFailure)
    : m_impl(std::move(impl)), m_throwOnFailure(throwOnFailure)
{
    // A source that failed to open is reported at construction, before the caller can use the
    // iterator.
    if (m_throwOnFailure && m_impl && m_impl->HasFailed())
        throw TException();
}

void QoFileSystemIteratorInternal::Next()
{
    if (!m_impl)
        return;
    m_impl->Next();
    if (m_throwOnFailure && m_impl->HasFailed())
        throw TException();
}

const QoFileSystemElement& QoFileSystemIteratorInternal::GetCurrentRef()
{
    // The element is stored in the iterator, so the returned reference shows a different element
    // after the next call of this method or GetCurrent.
    m_current = m_impl ? m_impl->GetCurrent() : QoFileSystemElement();
    return m_current;
}

QoFileSystemElement QoFileSystemIteratorInternal::GetCurrent()
{
    return GetCurrentRef();
}

bool QoFileSystemIteratorInternal::operator==(const QoFileSystemIteratorInternal& other) const
{
    if (!m_impl || !other.m_impl)
        return !m_impl && !other.m_impl;
    // Two exhausted iterators are equal whatever they listed, which makes comparison with an end
    // iterator work. Iterators that are still valid are equal only when they share one
    // implementation; positions are not compared.
    if (!m_impl->IsValid() && !other.m_impl->IsValid())
        return true;
    return m_impl == other.m_impl;
}

// ---- the walk ----

QoFileSystemIteratorImpl_Recursive::QoFileSystemIteratorImpl_Recursive(QoFileSystemIteratorFactoryPtr factory,
                                                                       const QoString& path)
    : m_factory(std::move(factory)), m_stack(boost::make_shared<Stack>())
{
    // The root level is opened without throwing, so that FinishRoot can see the failure and look
    // inside a container before the caller's choice about throwing applies.
    Push(m_factory
             ? m_factory->CreateIterator(path, false)
             : QoFileSystemIteratorInternal(boost::make_shared<QoFileSystemIteratorImpl_Empty>(true), false));
}

QoFileSystemIteratorImpl_Recursive::QoFileSystemIteratorImpl_Recursive(QoFileSystemIteratorFactoryPtr factory,
                                                                       const QoFileSystemElement& element)
    : m_factory(std::move(factory)), m_stack(boost::make_shared<Stack>())
{
    Push(m_factory
             ? m_factory->CreateChildIterator(element, false)
             : QoFileSystemIteratorInternal(boost::make_shared<QoFileSystemIteratorImpl_Empty>(true), false));
}

QoFileSystemIteratorImpl_Recursive::QoFileSystemIteratorImpl_Recursive(QoFileSystemIteratorFactoryPtr factory)
    : m_factory(std::move(factory)), m_stack(boost::make_shared<Stack>())
{
    Push(m_factory ? m_factory->CreateEndIterator()
                   : QoFileSystemIteratorInternal(boost::make_shared<QoFileSystemIteratorImpl_Empty>(false),
                                                  false));
}

QoFileSystemElement QoFileSystemIteratorImpl_Recursive::GetCurrent()
{
    // The stack is never empty: each constructor pushes a level, and Next leaves the last one in
    // place.
    return m_stack->top().GetCurrent();
}

void QoFileSystemIteratorImpl_Recursive::PassSkipped(QoFileSystemIteratorInternal& level)
{
    if (m_keepSkipped)
        return;
    // Runs of skipped elements are passed in one go, possibly to the end of the level. As they
    // never become current, Next does not enter them either.
    while (level.IsValid())
    {
        const QoFileSystemElement& element = level.GetCurrentRef();
        if (element.IsEmpty() || !element.GetImpl()->IsSkipped())
            break;
        level.Next();
    }
}

void QoFileSystemIteratorImpl_Recursive::Push(const QoFileSystemIteratorInternal& level)
{
    // The level is stacked first and then moved to its first element that is not skipped, so a
    // pushed level may already be exhausted; Next removes it in that case.
    m_stack->push(level);
    PassSkipped(m_stack->top());
}

void QoFileSystemIteratorImpl_Recursive::Next()
{
    // A copy shares the level's position; it stays usable while levels are pushed.
    QoFileSystemIteratorInternal parent = m_stack->top();
    if (parent.IsValid())
    {
        // Children are looked up while the parent still stands on the current element. Folders are
        // entered through the element itself, anything else only if the factory accepts its path,
        // which is how an archive file opens like a folder.
        if (m_recursive && !m_skipChildren && m_factory)
        {
            const QoFileSystemElement element = parent.GetCurrent();
            if (QoFileSystemElementIsDirectory(element))
                Push(m_factory->CreateChildIterator(element, false));
            else if (!element.IsEmpty())
            {
                QoString path;
                element.GetPath(path);
                if (!path.IsEmpty() && m_factory->CanIterate(path))
                    Push(m_factory->CreateIterator(path, false));
            }
        }
        // The parent moves on even when a child level was pushed, so it already stands on the next
        // sibling when that child is popped. For a folder a holding x, followed by b, the first
        // step shows x and leaves the parent on b; the next step exhausts the child and shows b.
        parent.Next();
        PassSkipped(parent);
    }
    // Several levels can end at once, and an empty folder's level goes right after being pushed.
    // The root stays even when exhausted, so that top() remains usable and the walk reports its
    // end.
    while (!m_stack->top().IsValid() && m_stack->size() > 1)
        m_stack->pop();
    // A request to skip children holds for one step only.
    m_skipChildren = false;
}

void QoFileSystemIteratorImpl_Recursive::MakeRoot()
{
    // Only the current level is kept, so the walk ends with it instead of returning to the
    // enclosing levels. The old stack object is replaced, not emptied.
    auto fresh = boost::make_shared<Stack>();
    fresh->push(m_stack->top());
    m_stack = fresh;
}

QoFileSystemIteratorInternal_Recursive::QoFileSystemIteratorInternal_Recursive(
    boost::shared_ptr<QoFileSystemIteratorImpl_Recursive> walk, bool throwOnFailure)
    : QoFileSystemIteratorInternal(walk, throwOnFailure), m_walk(std::move(walk))
{
}

// ---- the recursive factory ----

QoFileSystemIteratorInternal_Recursive QoFileSystemIteratorFactory_Recursive::FinishRoot(
    const boost::shared_ptr<QoFileSystemIteratorImpl_Recursive>& walk, const QoString& path,
    bool throwOnFailure)
{
    // A path such as "a.zip|zip\docs" may be unknown to the factory as a whole, so a failed open
    // is retried as a folder within a container. If that finds nothing usable, the original failed
    // walk is returned and throws if the caller asked for it.
    if (walk->HasFailed())
    {
        bool found = false;
        QoFileSystemIteratorInternal_Recursive inside = FindInContainer(path, found);
        if (found)
        {
            QoFileSystemIteratorInternal_Recursive end = CreateEndIteratorRecursive();
            // The folder exists but has nothing to list, which is an end and not a failure.
            if (inside == end)
                return end;
            if (!inside.HasFailed())
            {
                inside.MakeRoot();
                // The lookup ran with throwing off; the caller's choice takes effect from here.
                inside.SetThrowOnFailure(throwOnFailure);
                return inside;
            }
        }
    }
    return QoFileSystemIteratorInternal_Recursive(walk, throwOnFailure);
}

QoFileSystemIteratorInternal_Recursive
QoFileSystemIteratorFactory_Recursive::CreateIteratorRecursive(const QoString& path, bool throwOnFailure)
{
    return FinishRoot(boost::make_shared<QoFileSystemIteratorImpl_Recursive>(m_factory, path), path,
                      throwOnFailure);
}

QoFileSystemIteratorInternal_Recursive
QoFileSystemIteratorFactory_Recursive::CreateChildIteratorRecursive(const QoFileSystemElement& element,
                                                                    bool throwOnFailure)
{
    QoString path;
    if (!element.IsEmpty())
        element.GetPath(path);
    // Elements that are not folders go by path, which lets a container file become the root of a
    // walk. For folders the path is only needed for the retry in FinishRoot.
    if (!QoFileSystemElementIsDirectory(element))
        return CreateIteratorRecursive(path, throwOnFailure);
    return FinishRoot(boost::make_shared<QoFileSystemIteratorImpl_Recursive>(m_factory, element), path,
                      throwOnFailure);
}

QoFileSystemIteratorInternal_Recursive QoFileSystemIteratorFactory_Recursive::CreateEndIteratorRecursive()
{
    return QoFileSystemIteratorInternal_Recursive(
        boost::make_shared<QoFileSystemIteratorImpl_Recursive>(m_factory), false);
}

QoFileSystemIteratorInternal_Recursive
QoFileSystemIteratorFactory_Recursive::FindInContainer(const QoString& path, bool& found)
{
    found = false;
    // The last bar is used, so for "a.zip|zip\b.zip|zip\docs" the container is "a.zip|zip\b.zip"
    // and only "docs" is looked up in it.
    const size_t barAt = path.View().rfind(u'|');
    if (barAt == std::u16string_view::npos || m_factory == nullptr)
        return CreateEndIteratorRecursive();
    const char16_t* bar = path.c_str() + barAt;
    const QoString prefix(path.c_str(), static_cast<long long>(barAt));
    if (prefix.IsEmpty() || !m_factory->CanIterate(prefix))
        return CreateEndIteratorRecursive();
    // The marker word after the bar is not checked.
    const char16_t* rest = bar + 1;
    while (*rest != 0 && *rest != u'\\')
        ++rest;
    if (*rest == u'\\')
        ++rest;
    qovector<QoString> components;
    QoStringBase::SplitAtChars(rest, components, QoStringCharSet(u'\\'), true, true, false);
    if (components.empty())
        return CreateEndIteratorRecursive();

    // This can come back here through FinishRoot, but each time with a prefix that has one bar
    // fewer, so the recursion ends.
    QoFileSystemIteratorInternal_Recursive walk = CreateIteratorRecursive(prefix, false);
    int depth = 0;
    for (const QoString& component : components)
    {
        bool matched = false;
        bool isFolder = false;
        QoString name;
        while (walk.IsValid())
        {
            const QoFileSystemElement& element = walk.GetCurrentRef();
            element.GetName(name);
            if (QoFileSystemNamesEqualNoCase(name.c_str(), component.c_str()))
            {
                matched = true;
                isFolder = QoFileSystemElementIsDirectory(element);
                break;
            }
            // Nothing that does not match is entered, neither folders nor containers.
            walk.SkipChildren();
            if (walk.GetDepth() != depth)
                return CreateEndIteratorRecursive();
            walk.Next();
        }
        if (!matched || !isFolder)
            return CreateEndIteratorRecursive();
        // Stepping from the matched folder enters it. If the folder has no elements to show, Next
        // has already popped its level and the depth does not rise.
        const int before = walk.GetDepth();
        walk.Next();
        if (!walk.IsValid() || walk.GetDepth() <= before)
        {
            found = true;
            return CreateEndIteratorRecursive();
        }
        ++depth;
    }
    // The walk now stands on the first element of the last named folder, with the enclosing levels
    // still below it; FinishRoot drops those through MakeRoot.
    found = true;
    return walk;
}

bool QoFileSystemIteratorFactory_Recursive::CanIterate(const QoString& path)
{
    if (!m_factory)
        return false;
    if (m_factory->CanIterate(path))
        return true;
    // This is a real lookup that opens the container and walks down to the folder, so it runs only
    // after the factory has declined the path.
    bool found = false;
    FindInContainer(path, found);
    return found;
}

// ---- the chain ----

QoFileSystemIteratorInternal QoFileSystemIteratorFactory_Pluggable::CreateIterator(const QoString& path,
                                                                                   bool throwOnFailure)
{
    // The order of the factories matters, as the first to accept the path gets it and later ones
    // are not tried even if opening fails.
    for (const auto& factory : m_factories)
        if (factory->CanIterate(path))
            return QoFileSystemIteratorInternal(
                boost::make_shared<QoFileSystemIteratorImpl_Pluggable>(factory->CreateIterator(path, false),
                                                                       true, false, factory),
                throwOnFailure);
    return QoFileSystemIteratorInternal(
        boost::make_shared<QoFileSystemIteratorImpl_Pluggable>(QoFileSystemIteratorInternal(), false, true,
                                                               QoFileSystemIteratorFactoryPtr()),
        throwOnFailure);
}

QoFileSystemIteratorInternal
QoFileSystemIteratorFactory_Pluggable::CreateChildIterator(const QoFileSystemElement& parent,
                                                           bool throwOnFailure)
{
    // The inner element is handed over, not the wrapper, because a source recognizes its own
    // elements by type: the zip factory, for one, would fail its cast on a wrapper and fall back
    // to the path.
    auto chained = boost::dynamic_pointer_cast<QoFileSystemElementImpl_Pluggable>(parent.GetImpl());
    if (chained && chained->GetFactory())
        return QoFileSystemIteratorInternal(
            boost::make_shared<QoFileSystemIteratorImpl_Pluggable>(
                chained->GetFactory()->CreateChildIterator(chained->GetElement(), false), true, false,
                chained->GetFactory()),
            throwOnFailure);
    // An element without a known source is opened by its path; an empty one leaves the path empty.
    QoString path;
    if (!parent.IsEmpty())
        parent.GetPath(path);
    return CreateIterator(path, throwOnFailure);
}

QoFileSystemIteratorInternal QoFileSystemIteratorFactory_Pluggable::CreateEndIterator()
{
    return QoFileSystemIteratorInternal(
        boost::make_shared<QoFileSystemIteratorImpl_Pluggable>(QoFileSystemIteratorInternal(), false, false,
                                                               QoFileSystemIteratorFactoryPtr()),
        false);
}

bool QoFileSystemIteratorFactory_Pluggable::CanIterate(const QoString& path)
{
    for (const auto& factory : m_factories)
        if (factory->CanIterate(path))
            return true;
    return false;
}

QoFileSystemElement QoFileSystemIteratorImpl_Pluggable::GetCurrent()
{
    // The source's factory travels with each element, which is what CreateChildIterator needs to
    // continue in the same source.
    return QoFileSystemElement(
        boost::make_shared<QoFileSystemElementImpl_Pluggable>(m_factory, m_current.GetCurrent()));
}
