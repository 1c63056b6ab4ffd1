/*
 * Checks the recursive walk, the single-level iterators beneath it and the factories that feed
 * them, against a small tree held in memory. A test builds the tree, hands it to
 * QoFileSystemIteratorFactory_Recursive through WalkOver and compares the paths the walk yields
 * with a list written in visiting order. Flags such as skipped and unreadable are set on the
 * shared tree before the walk starts. Further tests cover equality of levels, folders addressed
 * inside containers, a chain of several factories, and attribute fields that are set, clear or
 * unknown.
 */
#include "io/iteration/QoFileSystemIteration.h"

#include <gtest/gtest.h>

#include "tests/io/iteration/IterationTestSupport.h"

namespace
{
using Paths = std::vector<std::string>;

// x/ holds a/ (holding x and an empty folder e/), b, and the container z.zip holding folders
// p/ and p/q/ and the file r.
boost::shared_ptr<FakeFactory> SampleSource()
{
    // The outer list holds the children of the unnamed root, so x is root.children[0], a is its
    // child 0 and b its child 1. Tests below reach nodes by these indices, so reordering the tree
    // changes which node they flag.
    return boost::make_shared<FakeFactory>(std::vector<FakeNode>{FakeFolder(
        u"x",
        {FakeFolder(u"a", {FakeFile(u"x"), FakeFolder(u"e")}), FakeFile(u"b"),
         FakeContainer(u"z.zip", {FakeFolder(u"p", {FakeFolder(u"q", {FakeFile(u"deep")}), FakeFile(u"in")}),
                                  FakeFile(u"r")})})});
}

QoFileSystemIteratorFactory_Recursive WalkOver(const boost::shared_ptr<FakeFactory>& source)
{
    QoFileSystemIteratorFactory_Recursive factory;
    factory.SetFactory(source);
    return factory;
}

TEST(FileSystemWalkTest, ReportsFoldersBeforeTheirContentsAndEntersContainers)
{
    auto factory = WalkOver(SampleSource());
    EXPECT_EQ(PathsOf(factory.CreateIteratorRecursive(u"x", false)),
              (Paths{"x/a", "x/a/x", "x/a/e", "x/b", "x/z.zip", "x/z.zip/p", "x/z.zip/p/q",
                     "x/z.zip/p/q/deep", "x/z.zip/p/in", "x/z.zip/r"}));
}

// After a skip at x/a the walk goes straight to x/b, yet z.zip is still entered two steps later,
// which shows that the skip is used up by a single Next.
TEST(FileSystemWalkTest, SkipChildrenLastsForOneStepAndDepthFollowsTheLevels)
{
    auto factory = WalkOver(SampleSource());
    auto walk = factory.CreateIteratorRecursive(u"x", false);
    auto end = factory.CreateEndIteratorRecursive();
    Paths seen;
    std::vector<int> depths;
    while (walk != end)
    {
        QoString path;
        walk.GetCurrentRef().GetPath(path);
        seen.push_back(Utf8(path));
        depths.push_back(walk.GetDepth());
        if (path == u"x/a" || path == u"x/z.zip/p/q")
            walk.SkipChildren();
        walk.Next();
    }
    EXPECT_EQ(seen,
              (Paths{"x/a", "x/b", "x/z.zip", "x/z.zip/p", "x/z.zip/p/q", "x/z.zip/p/in", "x/z.zip/r"}));
    // Depth counts levels below the root of the walk: z.zip is at 0, p inside it at 1, q and in at
    // 2, and r drops back to 1 once p is finished.
    EXPECT_EQ(depths, (std::vector<int>{0, 0, 0, 1, 2, 2, 1}));
    EXPECT_EQ(walk.GetDepth(), 0) << "the exhausted root stays";
    EXPECT_FALSE(walk.HasFailed());
}

TEST(FileSystemWalkTest, NotRecursiveReportsTheRootLevelOnly)
{
    auto factory = WalkOver(SampleSource());
    auto walk = factory.CreateIteratorRecursive(u"x", false);
    walk.SetRecursive(false);
    EXPECT_EQ(PathsOf(walk), (Paths{"x/a", "x/b", "x/z.zip"}));
}

// In x/a the skipped file comes first, so the walk must already pass over it when it settles on
// its first element, not only when it advances.
TEST(FileSystemWalkTest, SkippedEntriesArePassedUnlessKept)
{
    auto source = SampleSource();
    FakeNode* a = &source->root.children[0].children[0];
    a->children[0].skipped = true;                       // x/a/x
    source->root.children[0].children[1].skipped = true; // x/b
    auto factory = WalkOver(source);
    auto walk = factory.CreateIteratorRecursive(u"x", false);
    walk.SetRecursive(false);
    EXPECT_EQ(PathsOf(walk), (Paths{"x/a", "x/z.zip"}));
    auto kept = factory.CreateIteratorRecursive(u"x/a", false);
    EXPECT_EQ(PathsOf(kept), (Paths{"x/a/e"}));
    // Keeping is switched on after creation but still takes effect, because x/b lies behind x/a,
    // where the new walk stands.
    auto keeping = factory.CreateIteratorRecursive(u"x", false);
    keeping.SetKeepSkipped(true);
    keeping.SetRecursive(false);
    EXPECT_EQ(PathsOf(keeping), (Paths{"x/a", "x/b", "x/z.zip"}));
}

TEST(FileSystemWalkTest, EmptyAndFailedRoots)
{
    auto source = SampleSource();
    // The indices lead to x/a/e. It has to be readable, since an empty folder and a failed one
    // both give a walk equal to the end and differ only in HasFailed.
    source->root.children[0].children[0].children[1].unreadable = false;
    auto factory = WalkOver(source);
    auto empty = factory.CreateIteratorRecursive(u"x/a/e", false);
    EXPECT_TRUE(empty == factory.CreateEndIteratorRecursive());
    EXPECT_EQ(empty.GetDepth(), 0);
    EXPECT_FALSE(empty.HasFailed());

    auto missing = factory.CreateIteratorRecursive(u"x/none", false);
    EXPECT_TRUE(missing.HasFailed());
    EXPECT_TRUE(missing == factory.CreateEndIteratorRecursive());
    // The second argument chooses how a failed root is reported: true throws, false returns a walk
    // marked as failed. An empty root is no failure, so it does not throw even with true.
    EXPECT_THROW(factory.CreateIteratorRecursive(u"x/none", true), QoFileSystemIteratorInternal::TException);
    EXPECT_NO_THROW(factory.CreateIteratorRecursive(u"x/a/e", true));
}

// The request to throw covers the root alone; a failure further down costs only that folder's
// contents. Of the ten elements x/a/x and x/a/e drop out, leaving eight, and x/a itself is still
// reported.
TEST(FileSystemWalkTest, UnreadableSubfoldersAreLeftOutSilently)
{
    auto source = SampleSource();
    source->root.children[0].children[0].unreadable = true; // x/a
    auto factory = WalkOver(source);
    auto walk = factory.CreateIteratorRecursive(u"x", true);
    walk.SetRecursive(true);
    Paths seen;
    EXPECT_NO_THROW(seen = PathsOf(walk));
    EXPECT_EQ(seen.size(), 8u);
    EXPECT_EQ(seen[0], "x/a");
    EXPECT_EQ(seen[1], "x/b");
}

TEST(FileSystemWalkTest, LevelsCompareByPositionOrExhaustion)
{
    auto source = SampleSource();
    auto levelA = source->CreateIterator(u"x", false);
    auto copy = levelA;
    auto levelB = source->CreateIterator(u"x", false);
    EXPECT_TRUE(levelA == copy);
    EXPECT_FALSE(levelA == levelB) << "valid levels are equal only when they share their implementation";
    // Advancing the copy moves levelA from x/a to x/b as well, so code that needs an independent
    // position has to create a second iterator.
    copy.Next();
    QoString path;
    levelA.GetCurrentRef().GetPath(path);
    EXPECT_EQ(Utf8(path), "x/b") << "copies share the position";
    auto exhausted = source->CreateIterator(u"x/a/e", false);
    EXPECT_TRUE(exhausted == source->CreateEndIterator())
        << "exhausted levels from unrelated sources are equal";
    // A default-constructed level is a kind of its own: it equals another such level but not one
    // that ran to its end.
    EXPECT_FALSE(QoFileSystemIteratorInternal() == exhausted);
    EXPECT_TRUE(QoFileSystemIteratorInternal() == QoFileSystemIteratorInternal());
}

TEST(FileSystemWalkTest, FindInContainerAddressesFoldersInsideArchives)
{
    auto factory = WalkOver(SampleSource());
    // The text after the bar names a folder inside the container. Letter case and blanks around
    // each part are ignored, so P finds p. A file, an unknown name, an absent inner path and an
    // outer file that is no container all count as not found.
    struct Case
    {
        const char16_t* path;
        bool found;
        Paths paths;
    } cases[] = {
        {u"x/z.zip|zip\\p\\q", true, {"x/z.zip/p/q/deep"}},
        {u"x/z.zip|zip\\P", true, {"x/z.zip/p/q", "x/z.zip/p/q/deep", "x/z.zip/p/in"}},
        {u"x/z.zip|zip\\ p \\ q \\", true, {"x/z.zip/p/q/deep"}},
        {u"x/z.zip|zip\\r", false, {}},
        {u"x/z.zip|zip\\missing", false, {}},
        {u"x/z.zip|zip", false, {}},
        {u"x/b|zip\\p", false, {}},
        {u"x/z.zip", false, {}},
    };
    for (const Case& c : cases)
    {
        // Starting from the opposite of the expected value proves that FindInContainer writes the
        // flag on success and on failure alike.
        bool found = !c.found;
        auto walk = factory.FindInContainer(c.path, found);
        EXPECT_EQ(found, c.found) << Utf8(c.path);
        // The walk stands on the folder's first element; as a root it ends with the folder.
        if (walk.IsValid())
            walk.MakeRoot();
        EXPECT_EQ(PathsOf(walk), c.paths) << Utf8(c.path);
    }
    // Through CreateIteratorRecursive the folder becomes the root of the walk.
    EXPECT_EQ(PathsOf(factory.CreateIteratorRecursive(u"x/z.zip|zip\\p", true)),
              (Paths{"x/z.zip/p/q", "x/z.zip/p/q/deep", "x/z.zip/p/in"}));
    // CanIterate resolves inner paths too, and says no to r because it is a file.
    EXPECT_TRUE(factory.CanIterate(u"x/z.zip|zip\\p\\q"));
    EXPECT_FALSE(factory.CanIterate(u"x/z.zip|zip\\r"));
    EXPECT_THROW(factory.CreateIteratorRecursive(u"x/z.zip|zip\\r", true),
                 QoFileSystemIteratorInternal::TException);
}

// The walk equals the end although the folder exists, so found is what tells an empty folder from
// a missing one.
TEST(FileSystemWalkTest, AnEmptyFolderInsideAContainerIsFoundAndEmpty)
{
    auto source = boost::make_shared<FakeFactory>(std::vector<FakeNode>{
        FakeContainer(u"c.zip", {FakeFolder(u"a", {FakeFolder(u"b")}), FakeFile(u"f")})});
    auto factory = WalkOver(source);
    bool found = false;
    auto walk = factory.FindInContainer(u"c.zip|zip\\a\\b", found);
    EXPECT_TRUE(found);
    EXPECT_TRUE(walk == factory.CreateEndIteratorRecursive());
    auto root = factory.CreateIteratorRecursive(u"c.zip|zip\\a\\b", true);
    EXPECT_FALSE(root.IsValid());
    EXPECT_FALSE(root.HasFailed());
}

TEST(FileSystemWalkTest, ThePluggableChainServesEachPathAndElementFromItsFactory)
{
    // The plain pointers stay at hand so that the call counters can be read while the factories
    // serve through the chain.
    auto first = new FakeFactory({FakeFolder(u"one", {FakeFile(u"f1")})});
    auto second = new FakeFactory({FakeFolder(u"two", {FakeFolder(u"sub", {FakeFile(u"f2")})})});
    auto chain = boost::make_shared<QoFileSystemIteratorFactory_Pluggable>();
    chain->AddFactory(first);
    chain->AddFactory(second);
    EXPECT_TRUE(chain->CanIterate(u"two/sub"));
    EXPECT_FALSE(chain->CanIterate(u"three"));
    auto none = chain->CreateIterator(u"three", false);
    EXPECT_TRUE(none.HasFailed());
    EXPECT_FALSE(none.IsValid());
    EXPECT_THROW(chain->CreateIterator(u"three", true), QoFileSystemIteratorInternal::TException);
    EXPECT_FALSE(chain->CreateEndIterator().HasFailed());

    QoFileSystemIteratorFactory_Recursive factory;
    factory.SetFactory(chain);
    EXPECT_EQ(PathsOf(factory.CreateIteratorRecursive(u"two", false)), (Paths{"two/sub", "two/sub/f2"}));
    // The walk over two meets a single folder, sub, so one child listing is counted, and the
    // factory that did not supply it is not asked.
    EXPECT_EQ(second->childCalls, 1) << "the element's own factory lists its children";
    EXPECT_EQ(first->childCalls, 0);
    auto level = chain->CreateIterator(u"one", false);
    // The chain wraps the elements it hands out; the cast gives null if the wrapper is lost.
    EXPECT_TRUE(
        boost::dynamic_pointer_cast<QoFileSystemElementImpl_Pluggable>(level.GetCurrentRef().GetImpl()));
}

// With no factory set, the walk reports a failure through the same flag as a missing root, instead
// of looking like an empty folder.
TEST(FileSystemWalkTest, AWalkWithoutASourceFails)
{
    QoFileSystemIteratorFactory_Recursive factory;
    EXPECT_FALSE(factory.CanIterate(u"x"));
    auto walk = factory.CreateIteratorRecursive(u"x", false);
    EXPECT_TRUE(walk.HasFailed());
    EXPECT_TRUE(walk == factory.CreateEndIteratorRecursive());
}

TEST(FileSystemAttributesTest, AttributeBitsBecomeSetOrClear)
{
    const auto attributes = QoFileSystemAttributes::FromAttributeBits(0x10 | 0x2 | 0x800);
    using A = QoFileSystemAttributes;
    // One entry per field, in the order of Field, because the loop indexes this list up to
    // FieldCount. Three bits go in and three fields come out Set; the rest become Clear rather
    // than Unknown.
    const int32_t expected[] = {A::Clear, A::Set, A::Set, A::Set, A::Clear, A::Clear, A::Clear};
    for (int i = 0; i < A::FieldCount; ++i)
        EXPECT_EQ(attributes.GetField(static_cast<A::Field>(i)), expected[i]) << i;
    // A default-constructed value has its fields Unknown, which the matching code treats as no
    // statement.
    EXPECT_TRUE(A() == A(A::Unknown));
    EXPECT_TRUE(QoFileSystemNamesEqualNoCase(u"ÄbC", u"äBc"));
    EXPECT_FALSE(QoFileSystemNamesEqualNoCase(u"abc", u"ab"));
}
} // namespace
