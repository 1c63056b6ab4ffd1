/*
 * Tests describe a tree of FakeNode values and hand it to FakeFactory, which hangs it under one
 * nameless root. The factory resolves a path to a node and wraps that node in a level; the level
 * makes an element for the child it stands on, and the element's path leads back through the
 * factory to the level below. Levels and elements keep plain pointers into the factory's tree, so
 * the factory must outlive them and its nodes must stay in place meanwhile. The functions at the
 * end collect paths into lists that tests can compare.
 */
#pragma once

// A source of elements held in memory for the iteration tests: folders, files, and files that are
// containers (listed like folders when named by path, as archives are). Paths join names with '/'.

#include <algorithm>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "io/iteration/QoFileSystemIteration.h"
#include "io/iteration/QoFileSystemMatch.h"
#include "tests/support/Utf8.h"

struct FakeNode
{
    std::u16string name;
    bool folder = false;
    std::vector<FakeNode> children;
    bool container = false;  // a file that CanIterate accepts
    bool unreadable = false; // listing it fails
    uint64_t size = 0;
    // Only handed on by the element's IsSkipped; levels and the factory ignore it, so a skipped
    // node is still listed.
    bool skipped = false;
};

inline FakeNode FakeFile(std::u16string name, uint64_t size = 0)
{
    FakeNode node;
    node.name = std::move(name);
    node.size = size;
    return node;
}

inline FakeNode FakeFolder(std::u16string name, std::vector<FakeNode> children = {})
{
    FakeNode node;
    node.name = std::move(name);
    node.folder = true;
    node.children = std::move(children);
    return node;
}

// The node stays a file, so IsDirectory is false for it, yet Find descends into its children and
// CreateIterator lists them.
inline FakeNode FakeContainer(std::u16string name, std::vector<FakeNode> children)
{
    FakeNode node = FakeFile(std::move(name));
    node.container = true;
    node.children = std::move(children);
    return node;
}

class FakeElement : public QoAbstractFileSystemElementImpl
{
public:
    FakeElement(const FakeNode* node, std::u16string path) : node(node), path(std::move(path)) {}
    void GetName(QoString& out) const override { out = node->name.c_str(); }
    void GetDisplayName(QoString& out) const override { out = node->name.c_str(); }
    void GetPath(QoString& out) const override { out = path.c_str(); }
    uint64_t GetSize() const override { return node->size; }
    bool IsDirectory() const override { return node->folder; }
    void GetModificationTime(QoDateTime& out) const override { out = QoDateTime(); }
    bool IsSkipped() const override { return node->skipped; }

    const FakeNode* node;
    std::u16string path;
};

class FakeLevel : public QoAbstractFileSystemIteratorImpl
{
public:
    // The prefix goes in front of each child's name unchanged, so it must be empty or end in '/'.
    // The folder may be null when failed is true.
    FakeLevel(const FakeNode* folder, std::u16string prefix, bool failed)
        : folder(folder), prefix(std::move(prefix)), failed(failed)
    {
    }
    // Call only while IsValid() holds: the position is not checked here, and a failed level may
    // have no folder to index.
    QoFileSystemElement GetCurrent() override
    {
        const FakeNode& node = folder->children[position];
        return QoFileSystemElement(boost::make_shared<FakeElement>(&node, prefix + node.name));
    }
    void Next() override
    {
        if (IsValid())
            ++position;
    }
    bool IsValid() const override
    {
        // The null test must come before the children are counted, because the factory passes no
        // folder for a failed level.
        return !failed && folder != nullptr && position < folder->children.size();
    }
    bool HasFailed() const override { return failed; }

private:
    const FakeNode* folder;
    std::u16string prefix;
    size_t position = 0;
    bool failed;
};

class FakeFactory : public QoAbstractFileSystemIteratorFactory
{
public:
    explicit FakeFactory(std::vector<FakeNode> top) { root = FakeFolder(u"", std::move(top)); }

    // Takes one name per turn. For "A/x.txt" the first turn finds "A" and moves start to 2, the
    // second finds "x.txt" and moves start to 7, the length, which ends the loop. An empty path
    // gives the root, and a trailing '/' is ignored.
    const FakeNode* Find(const std::u16string& path) const
    {
        const FakeNode* node = &root;
        size_t start = 0;
        while (start < path.size())
        {
            const size_t slash = path.find(u'/', start);
            const std::u16string name =
                path.substr(start, slash == std::u16string::npos ? std::u16string::npos : slash - start);
            const FakeNode* next = nullptr;
            // The search runs on after a match, so of two children with the same name the later
            // one is taken.
            for (const FakeNode& child : node->children)
                if (child.name == name)
                    next = &child;
            if (next == nullptr)
                return nullptr;
            node = next;
            start = slash == std::u16string::npos ? path.size() : slash + 1;
        }
        return node;
    }
    QoFileSystemIteratorInternal CreateChildIterator(const QoFileSystemElement& parent,
                                                     bool throwOnFailure) override
    {
        QoString path;
        parent.GetPath(path);
        ++childCalls;
        return CreateIterator(path, throwOnFailure);
    }
    QoFileSystemIteratorInternal CreateIterator(const QoString& path, bool throwOnFailure) override
    {
        const std::u16string text(path.View());
        const FakeNode* node = Find(text);
        // A missing path, a plain file and an unreadable node all end in a failed level.
        // CanIterate does not look at unreadable, so a path can be accepted there and still fail
        // here.
        const bool listable = node != nullptr && (node->folder || node->container) && !node->unreadable;
        return QoFileSystemIteratorInternal(boost::make_shared<FakeLevel>(listable ? node : nullptr,
                                                                          text.empty() ? text : text + u"/",
                                                                          !listable),
                                            throwOnFailure);
    }
    QoFileSystemIteratorInternal CreateEndIterator() override
    {
        return QoFileSystemIteratorInternal(boost::make_shared<QoFileSystemIteratorImpl_Empty>(false), false);
    }
    bool CanIterate(const QoString& path) override
    {
        const FakeNode* node = Find(std::u16string(path.View()));
        return node != nullptr && (node->folder || node->container);
    }

    FakeNode root;
    int childCalls = 0;
};

// The paths of a level or walk from its position to its end.
template <class L> std::vector<std::string> PathsOf(L level)
{
    // A failed level gives an empty list just as an empty folder does; HasFailed tells them apart.
    std::vector<std::string> paths;
    while (level.IsValid())
    {
        QoString path;
        level.GetCurrentRef().GetPath(path);
        paths.push_back(Utf8(path));
        level.Next();
    }
    return paths;
}

inline std::vector<std::string> Sorted(std::vector<std::string> paths)
{
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The paths a search iterator reports until its end.
inline std::vector<std::string> PathsFound(QoFileSystemIterator it)
{
    std::vector<std::string> paths;
    for (; it != QoFileSystemIterator(); ++it)
    {
        QoString path;
        (*it).GetPath(path);
        paths.push_back(Utf8(path));
    }
    return paths;
}
