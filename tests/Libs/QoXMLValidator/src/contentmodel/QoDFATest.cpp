// Content-model automata: position sets through the tree, follow sets, the subset-construction
// table, the stepping by position sets past its limits, the DTD element-content automaton and its
// cursor, checked against tables of cases, against std::regex over every short name sequence, and
// against models built to blow up the construction.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Libs/QoXMLValidator/src/contentmodel/QoDFA.h"
#include "Libs/QoXMLValidator/src/contentmodel/QoXMLVal_childrenDFA.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_elementdecl.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "tests/Libs/QoXMLValidator/src/xml1.0/QoXMLValDTDTestSupport.h"

namespace
{
std::u16string DFAText(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

std::string DFANarrow(std::u16string_view text)
{
    return std::string(text.begin(), text.end());
}

// The one element declaration of <!ELEMENT r model>, whose node is also its top group.
class DFAModel
{
public:
    explicit DFAModel(const std::string& model)
        : document(QoDTDParseDocument(DFAText("<!DOCTYPE r [<!ELEMENT r " + model + ">]><r/>")))
    {
        QoXMLData* doctype = nullptr;
        for (QoXMLDataChildPos pos = document->BeginChildren(); !document->IsEnd(pos); pos = pos->next)
            if (pos->node->GetKind() == QoXMLDataKind::Doctype)
                doctype = pos->node;
        if (doctype == nullptr)
            return;
        for (QoXMLDataChildPos pos = doctype->BeginChildren(); !doctype->IsEnd(pos); pos = pos->next)
            if (pos->node->GetKind() == QoXMLDataKind::DefElement && pos->node->HasChildren())
                particle = pos->node; // the declaration is the top group
        automaton = std::make_unique<QoXMLVal_childrenDFA>(particle);
        automaton->Build();
    }

    // The table of the subset construction, or with byPositionSets stepping by position sets, as
    // a model past the construction's limits is stepped.
    void Compile(bool byPositionSets = false)
    {
        if (byPositionSets)
            automaton->SetTableLimits({1, 1, 1});
        automaton->CompileTable(true);
    }

    NodeHolder document;
    QoXMLData* particle = nullptr;
    std::unique_ptr<QoXMLVal_childrenDFA> automaton;
};

// (a | b)*, a, then k times (a | b): the states remember the last k + 1 names, so there are
// 2^(k+1) of them for 2k + 4 positions.
std::string DFALastButK(int k)
{
    std::string model = "((a | b)*, a";
    for (int i = 0; i < k; ++i)
        model += ", (a | b)";
    return model + ")";
}

enum class DFAVerdict
{
    Accepted,
    NeedsMore,
    Rejected,
};

// Steps every name; the expected tokens are read where the walk stopped.
DFAVerdict DFAWalk(QoDFA& automaton, const std::vector<std::string>& names, std::string* expected = nullptr)
{
    QoDFACursor cursor = automaton.NewCursor();
    bool ok = true;
    for (const std::string& name : names)
        if (!(ok = cursor.StepName(DFAText(name), u"")))
            break;
    if (expected != nullptr)
    {
        std::vector<QoDFAToken> tokens;
        cursor.GetExpectedTokens(tokens);
        expected->clear();
        for (const QoDFAToken& token : tokens)
            *expected += (expected->empty() ? "" : " ") + DFANarrow(token.GetLocalName());
    }
    if (!ok)
        return DFAVerdict::Rejected;
    return cursor.IsIncomplete() ? DFAVerdict::NeedsMore : DFAVerdict::Accepted;
}

std::vector<int32_t> DFAEntered(const QoDFA& automaton, uint32_t position)
{
    const QoDFACounterList* list = automaton.GetTokenAt(position).GetEnteredCounters();
    return list ? std::vector<int32_t>(list->begin(), list->end()) : std::vector<int32_t>();
}

std::vector<uint32_t> DFAMembers(const QoDFABits& set)
{
    std::vector<uint32_t> members;
    set.ForEach([&](uint32_t p) { members.push_back(p); });
    return members;
}
} // namespace

TEST(QoDFAConstruction, PositionsFollowSetsAndEnteredCounters)
{
    DFAModel model("(a, b*, c?)");
    ASSERT_NE(model.particle, nullptr);
    QoXMLVal_childrenDFA& dfa = *model.automaton;
    EXPECT_EQ(dfa.GetEndPosition(), 4u);
    EXPECT_EQ(DFAMembers(dfa.GetRoot()->GetFirstPositions()), (std::vector<uint32_t>{1}));
    EXPECT_EQ(DFAMembers(dfa.GetFollowPositions()[1]), (std::vector<uint32_t>{2, 3, 4}));
    EXPECT_EQ(DFAMembers(dfa.GetFollowPositions()[2]), (std::vector<uint32_t>{2, 3, 4}));
    EXPECT_EQ(DFAMembers(dfa.GetFollowPositions()[3]), (std::vector<uint32_t>{4}));
    EXPECT_TRUE(dfa.GetFollowPositions()[4].IsEmpty());
    EXPECT_EQ(DFAEntered(dfa, 2), (std::vector<int32_t>{1}));
    EXPECT_EQ(DFAEntered(dfa, 3), (std::vector<int32_t>{0}));
    EXPECT_FALSE(dfa.IsNullable());

    DFAModel optional("(a?, b)");
    EXPECT_EQ(DFAMembers(optional.automaton->GetRoot()->GetFirstPositions()), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(DFAMembers(optional.automaton->GetFollowPositions()[1]), (std::vector<uint32_t>{2}));

    DFAModel nested("((a | b)+, c)");
    EXPECT_EQ(DFAEntered(*nested.automaton, 1), (std::vector<int32_t>{3}));
    EXPECT_EQ(DFAEntered(*nested.automaton, 2), (std::vector<int32_t>{3}));
    // A name inside more ranges than its list keeps in place: every one of them, in order, past the
    // list's growth.
    DFAModel deep("(((((((((a*)+)?)*)+)?)*)+)?)");
    EXPECT_EQ(DFAEntered(*deep.automaton, 1), (std::vector<int32_t>{1, 3, 0, 1, 3, 0, 1, 3, 0}));
    nested.automaton->CompileTable(true);
    EXPECT_EQ(nested.automaton->GetUniqueTokens().size(), 3u);
    EXPECT_EQ(nested.automaton->GetRoot(), nullptr);

    DFAModel nullable("(a*, b?)");
    EXPECT_TRUE(nullable.automaton->IsNullable());
    QoDFABits initial;
    nullable.automaton->GetInitialPositions(initial);
    EXPECT_EQ(DFAMembers(initial), (std::vector<uint32_t>{1, 2}));
}

namespace
{
// A leaf of at least Size bytes, to reach each step of the kept node blocks.
template <size_t Size> class DFASizedNode : public QoDFALeafNode
{
public:
    DFASizedNode() : QoDFALeafNode(1, QoDFAToken()) { pad[0] = 1; }
    unsigned char pad[Size > sizeof(QoDFALeafNode) ? Size - sizeof(QoDFALeafNode) : 1];
};
} // namespace

// Dropped nodes' blocks are kept by the thread and handed to the next node of their size step, up
// to a bound per step; nodes too large for a step, and nodes dropped as a thread ends, go to the heap.
TEST(QoDFANodeBlocks, ReuseBySizeStepBoundAndThreads)
{
    using Small = DFASizedNode<64>;
    using SameStep = DFASizedNode<60>;
    using Larger = DFASizedNode<100>;
    using Huge = DFASizedNode<400>;
    static_assert(sizeof(Small) > 48 && sizeof(Small) <= 64 && sizeof(SameStep) > 48);
    static_assert(sizeof(Larger) > 64 && sizeof(Huge) > 128);

    // The block of a dropped node comes back to the next node of its step, last dropped first.
    QoDFANode* first = new Small();
    QoDFANode* second = new Small();
    const void* firstBlock = first;
    const void* secondBlock = second;
    delete first;
    delete second;
    const size_t kept = QoDFANode::KeptBlockCount();
    std::unique_ptr<QoDFANode> again(new SameStep());
    EXPECT_EQ(static_cast<const void*>(again.get()), secondBlock);
    std::unique_ptr<QoDFANode> larger(new Larger());
    EXPECT_NE(static_cast<const void*>(larger.get()), firstBlock);
    std::unique_ptr<QoDFANode> third(new Small());
    EXPECT_EQ(static_cast<const void*>(third.get()), firstBlock);
    EXPECT_EQ(QoDFANode::KeptBlockCount(), kept - 2);

    // Huge nodes are not kept.
    const size_t before = QoDFANode::KeptBlockCount();
    delete new Huge();
    EXPECT_EQ(QoDFANode::KeptBlockCount(), before);

    // Past the bound of a step, blocks go back to the heap: the count stops at the bound.
    std::vector<QoDFANode*> many;
    for (size_t i = 0; i < QoDFANode::keptBlocks + 40; ++i)
        many.push_back(new Larger());
    for (QoDFANode* node : many)
        delete node;
    const size_t full = QoDFANode::KeptBlockCount();
    delete new Larger();
    delete larger.release();
    EXPECT_EQ(QoDFANode::KeptBlockCount(), full);
    many.clear();
    for (size_t i = 0; i < QoDFANode::keptBlocks; ++i)
        many.push_back(new Larger());
    EXPECT_EQ(QoDFANode::KeptBlockCount(), full - QoDFANode::keptBlocks);
    for (QoDFANode* node : many)
        delete node;

    // A node made on one thread may be dropped on another, whose kept blocks go to the heap when
    // it ends (a leak or a double release shows under the sanitizers).
    QoDFANode* crossing = new Small();
    std::thread(
        [&]
        {
            delete crossing;
            EXPECT_EQ(QoDFANode::KeptBlockCount(), 1u);
            std::vector<std::unique_ptr<QoDFANode>> local;
            for (int i = 0; i < 100; ++i)
                local.emplace_back(new Small());
        })
        .join();

    // A model's tree reuses the blocks of the tree dropped before it.
    {
        DFAModel model("((a | b)+, c, (d, e)*)");
        ASSERT_NE(model.automaton->GetRoot(), nullptr);
    }
    const size_t afterTree = QoDFANode::KeptBlockCount();
    DFAModel model("((a | b)+, c, (d, e)*)");
    EXPECT_LT(QoDFANode::KeptBlockCount(), afterTree);
    model.Compile();
    EXPECT_EQ(DFAWalk(*model.automaton, {"a", "b", "c", "d", "e"}), DFAVerdict::Accepted);
}

// Handles count their token's references: assigning the token a handle already holds, or the
// handle itself, changes no count, and the token goes with its last handle.
TEST(QoDFATokenHandle, AssignmentKeepsTheCountsAndTheLastHandleDeletesTheToken)
{
    struct Counted : QoDFATokenImpl
    {
        explicit Counted(int& deleted) : deleted(deleted) {}
        ~Counted() override { ++deleted; }
        std::u16string_view GetLocalName() const override { return u"a"; }
        bool Matches(std::u16string_view, std::u16string_view) const override { return false; }
        int& deleted;
    };
    int deleted = 0;
    auto* a = new Counted(deleted);
    auto* b = new Counted(deleted);
    {
        QoDFAToken first(a);
        QoDFAToken second(first);
        EXPECT_EQ(a->references, 2u);
        second = first;
        const QoDFAToken& same = second;
        second = same;
        EXPECT_EQ(a->references, 2u);
        QoDFAToken other(b);
        second = other;
        EXPECT_EQ(a->references, 1u);
        EXPECT_EQ(b->references, 2u);
        first = QoDFAToken();
        EXPECT_EQ(deleted, 1);
        other = second;
        EXPECT_EQ(b->references, 2u);
        second = QoDFAToken();
        EXPECT_EQ(b->references, 1u);
        EXPECT_EQ(deleted, 1);
    }
    EXPECT_EQ(deleted, 2);
}

TEST(QoDFANumberTable, EntriesOfAKeyReplacementAndGrowth)
{
    QoDFANumberTable table;
    EXPECT_EQ(table.Find(7), 0u) << "an empty table";
    // Several numbers under one key (as sets of one hash): each is found through the test.
    table.Insert(7, 1);
    table.Insert(7, 2);
    table.Insert(7, 3);
    EXPECT_EQ(table.Find(7, [](uint32_t n) { return n == 2; }), 2u);
    EXPECT_EQ(table.Find(7, [](uint32_t n) { return n == 3; }), 3u);
    EXPECT_EQ(table.Find(7, [](uint32_t n) { return n == 4; }), 0u);
    // Key 0 is a key like any other; Assign replaces the key's entry rather than adding one.
    table.Assign(0, 5);
    table.Assign(0, 6);
    EXPECT_EQ(table.Find(0), 6u);
    EXPECT_EQ(table.Find(0, [](uint32_t n) { return n == 5; }), 0u);
    // Keys that differ only in their high words, past many doublings.
    for (uint32_t i = 1; i <= 5000; ++i)
        table.Assign((uint64_t(i) << 32) | 9, i + 10);
    bool all = true;
    for (uint32_t i = 1; i <= 5000; ++i)
        all = all && table.Find((uint64_t(i) << 32) | 9) == i + 10;
    EXPECT_TRUE(all);
    EXPECT_EQ(table.Find(7, [](uint32_t n) { return n == 1; }), 1u) << "kept through the growth";
    EXPECT_EQ(table.Find(0), 6u);
    table.clear();
    EXPECT_EQ(table.Find(7), 0u);
    EXPECT_EQ(table.Find((uint64_t(3) << 32) | 9), 0u);
}

// Small tables emptied hand their arrays to the next tables of the thread: what a table took before
// must never be found in the one that takes its array, whichever size it had.
TEST(QoDFANumberTable, ArraysOfEmptiedTablesCarryNothingOver)
{
    for (uint32_t entries : {1u, 11u, 40u, 200u})
    {
        SCOPED_TRACE(entries);
        std::vector<QoDFANumberTable> tables(6);
        for (QoDFANumberTable& table : tables)
            for (uint32_t i = 1; i <= entries; ++i)
                table.Insert(i, i);
        for (QoDFANumberTable& table : tables)
            table.clear();
        for (size_t t = 0; t < tables.size(); ++t)
        {
            QoDFANumberTable& table = tables[t];
            EXPECT_EQ(table.Find(1), 0u);
            // Keys of the earlier entries under other numbers, and keys they never had.
            table.Assign(1, 1000);
            table.Insert(3, 1001);
            for (uint32_t i = 1; i <= entries; ++i)
            {
                const uint32_t want = i == 1 ? 1000 : i == 3 ? 1001 : 0;
                ASSERT_EQ(table.Find(i), want) << "key " << i << " of table " << t;
            }
            table.clear();
        }
    }
}

namespace
{
// An item that holds a count, so that a test sees when the items of a walk go.
struct DFAScratchItem
{
    std::shared_ptr<int> held;
};
using DFAItems = QoDFAScratch<DFAScratchItem>;
} // namespace

// A walk's vector takes the room the thread's last walk of its kind left, never its items; a walk
// under way while another runs keeps its own; too much room is not kept, nor another thread's.
TEST(QoDFAScratch, RoomGoesToTheNextWalkAndItemsGoWithTheirs)
{
    const auto held = std::make_shared<int>(0);
    const DFAScratchItem* room = nullptr;
    {
        DFAItems walk;
        for (int i = 0; i < 100; ++i)
            walk->push_back({held});
        room = walk->data();
    }
    EXPECT_EQ(held.use_count(), 1) << "the items go when the walk ends";
    EXPECT_GE(DFAItems::SpareCapacity(), 100u);
    {
        DFAItems next;
        EXPECT_TRUE(next->empty());
        EXPECT_EQ(next->data(), room) << "the room of the walk before";
        EXPECT_EQ(DFAItems::SpareCapacity(), 0u);
        DFAItems inner;
        EXPECT_EQ(inner->capacity(), 0u) << "a walk inside another has room of its own";
        inner->push_back({held});
        next->push_back({held});
        EXPECT_NE(inner->data(), next->data());
    }
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_GE(DFAItems::SpareCapacity(), 100u) << "the larger room is kept";

    // A walk that throws gives its items back all the same.
    EXPECT_THROW(
        {
            DFAItems thrown;
            thrown->push_back({held});
            throw std::runtime_error("limit");
        },
        std::runtime_error);
    EXPECT_EQ(held.use_count(), 1);

    // Room past the bound goes back to the heap, with the room that the walk took.
    {
        DFAItems huge;
        huge->resize(DFAItems::keptItems + 1, DFAScratchItem{held});
    }
    EXPECT_EQ(DFAItems::SpareCapacity(), 0u);
    EXPECT_EQ(held.use_count(), 1);

    // A vector given back keeps no room: the thread takes it where it has less, else the heap does.
    std::vector<DFAScratchItem> small(2, DFAScratchItem{held});
    DFAItems::Give(small);
    EXPECT_EQ(small.capacity(), 0u);
    EXPECT_EQ(DFAItems::SpareCapacity(), 2u);
    {
        DFAItems wider;
        wider->resize(100, DFAScratchItem{held});
    }
    const size_t kept = DFAItems::SpareCapacity();
    EXPECT_GE(kept, 100u);
    small.assign(2, DFAScratchItem{held});
    DFAItems::Give(small);
    EXPECT_EQ(small.capacity(), 0u);
    EXPECT_EQ(DFAItems::SpareCapacity(), kept) << "a smaller room is not kept";
    std::vector<DFAScratchItem> taken = DFAItems::Take();
    EXPECT_TRUE(taken.empty());
    EXPECT_EQ(taken.capacity(), kept);
    taken.push_back({held});
    DFAItems::Give(taken);
    EXPECT_EQ(taken.capacity(), 0u);
    EXPECT_EQ(DFAItems::SpareCapacity(), kept);
    EXPECT_EQ(held.use_count(), 1);

    // Another thread starts with no room of this one's.
    std::thread([] { EXPECT_EQ(DFAItems::SpareCapacity(), 0u); }).join();
}

// Once the follow sets are made, the tables that find equal sets and unions go: sets interned and
// united after that are right, only made anew.
TEST(QoDFAFollowSets, SetsStayRightAfterTheirTablesGo)
{
    const auto bits = [](std::initializer_list<uint32_t> members)
    {
        QoDFABits set;
        for (const uint32_t p : members)
            set.Insert(p);
        return set;
    };
    QoDFAFollowSets follow;
    follow.Assign(6);
    const uint32_t loop = follow.Intern(bits({1, 2}));
    const uint32_t exit = follow.Intern(bits({3, 200}));
    for (const size_t p : {1, 2})
    {
        follow.Unite(p, loop);
        follow.Unite(p, exit);
    }
    EXPECT_EQ(follow.SetOf(1), follow.SetOf(2)) << "one union for both";
    follow.ReleaseTables();
    EXPECT_EQ(DFAMembers(follow[1]), (std::vector<uint32_t>{1, 2, 3, 200}));
    const uint32_t again = follow.Intern(bits({1, 2}));
    EXPECT_TRUE(follow.GetSet(again).Equals(follow.GetSet(loop)));
    for (const size_t p : {3, 4})
    {
        follow.Unite(p, again);
        follow.Unite(p, exit);
    }
    follow.Unite(5, exit);
    follow.Unite(5, follow.Intern(bits({4})));
    for (const size_t p : {1, 2, 3, 4})
        EXPECT_EQ(DFAMembers(follow[p]), (std::vector<uint32_t>{1, 2, 3, 200})) << p;
    EXPECT_EQ(DFAMembers(follow[5]), (std::vector<uint32_t>{3, 4, 200}));
    EXPECT_TRUE(follow[0].IsEmpty());
}

TEST(QoDFATable, RepeatedNamesShareAColumnAndCellWidthFollowsTheEndPosition)
{
    DFAModel repeated("(a, a)");
    repeated.automaton->CompileTable(true);
    EXPECT_EQ(repeated.automaton->GetUniqueTokens().size(), 1u);
    EXPECT_EQ(DFAWalk(*repeated.automaton, {"a", "a"}), DFAVerdict::Accepted);
    EXPECT_EQ(DFAWalk(*repeated.automaton, {"a"}), DFAVerdict::NeedsMore);

    EXPECT_EQ(repeated.automaton->GetTable()->GetCellWidth(), 1u);
    auto model = [](int names)
    {
        std::string text = "(e0";
        for (int i = 1; i < names; ++i)
            text += ", e" + std::to_string(i);
        return text + ")";
    };
    DFAModel narrow(model(254)); // end position 255
    narrow.automaton->CompileTable(true);
    EXPECT_EQ(narrow.automaton->GetTable()->GetCellWidth(), 1u);
    DFAModel wide(model(299)); // end position 300
    wide.automaton->CompileTable(true);
    EXPECT_EQ(wide.automaton->GetTable()->GetCellWidth(), 2u);
    std::vector<std::string> all;
    for (int i = 0; i < 299; ++i)
        all.push_back("e" + std::to_string(i));
    EXPECT_EQ(DFAWalk(*wide.automaton, all), DFAVerdict::Accepted);

    QoDFADtran* table = narrow.automaton->GetTable();
    EXPECT_TRUE(table->IsIncomplete(0));
    EXPECT_TRUE(table->IsIncomplete(-1));
    std::vector<QoDFAToken> none;
    table->GetTokensAt(none, 0);
    EXPECT_TRUE(none.empty());
}

TEST(QoDFATable, CellsHoldEveryStateOfAModelThatIsNotDeterministic)
{
    // 18 positions but 256 states besides the dead one: one-byte cells would write state 256 as 0.
    DFAModel model(DFALastButK(7));
    model.Compile();
    const QoDFADtran* table = model.automaton->GetTable();
    EXPECT_EQ(model.automaton->GetEndPosition(), 18u);
    EXPECT_EQ(table->GetStateCount(), 257u);
    EXPECT_EQ(table->GetCellWidth(), 2u);
    EXPECT_NE(table->GetRowCount(), 0u);

    std::vector<std::string> names{"b", "b", "b", "a"};
    names.insert(names.end(), 7, "b");
    EXPECT_EQ(DFAWalk(*model.automaton, names), DFAVerdict::Accepted);
    names.back() = "a";
    EXPECT_EQ(DFAWalk(*model.automaton, names), DFAVerdict::Accepted);
    names.erase(names.begin() + 3); // no a eight from the end
    names.push_back("b");
    EXPECT_EQ(DFAWalk(*model.automaton, names), DFAVerdict::NeedsMore);
    names.push_back("c");
    EXPECT_EQ(DFAWalk(*model.automaton, names), DFAVerdict::Rejected);
}

TEST(QoDFACursorTable, VerdictsAndExpectedTokens)
{
    struct Case
    {
        const char* model;
        std::vector<std::string> names;
        DFAVerdict verdict;
        const char* expected;
    };
    const Case cases[] = {
        {"(a, b*, c?)", {}, DFAVerdict::NeedsMore, "a"},
        {"(a, b*, c?)", {"a"}, DFAVerdict::Accepted, "b c"},
        {"(a, b*, c?)", {"a", "b", "b", "c"}, DFAVerdict::Accepted, ""},
        {"(a, b*, c?)", {"a", "c", "b"}, DFAVerdict::Rejected, ""},
        {"(a, b*, c?)", {"b"}, DFAVerdict::Rejected, "a"},
        {"((a | b)+, c)", {"a", "b", "a"}, DFAVerdict::NeedsMore, "a b c"},
        {"((a | b)+, c)", {"b", "c"}, DFAVerdict::Accepted, ""},
        {"((a | b)+, c)", {"c"}, DFAVerdict::Rejected, "a b"},
        // Not deterministic in XML 1.0's sense, accepted all the same.
        {"((a, b) | (a, c))", {"a"}, DFAVerdict::NeedsMore, "b c"},
        {"((a, b) | (a, c))", {"a", "c"}, DFAVerdict::Accepted, ""},
        {"((a, b) | (a, c))", {"a", "a"}, DFAVerdict::Rejected, "b c"},
        {"(a?, b)", {}, DFAVerdict::NeedsMore, "a b"},
        {"(a?, b)", {"b", "b"}, DFAVerdict::Rejected, ""},
        {"(a*)", {}, DFAVerdict::Accepted, "a"},
        {"(a | b)*", {"b", "a", "b"}, DFAVerdict::Accepted, "a b"},
        {"(a+)", {}, DFAVerdict::NeedsMore, "a"},
        {"((a, b)+)", {"a", "b", "a"}, DFAVerdict::NeedsMore, "b"},
        {"(x, (y | z)?, x+)", {"x", "x", "x"}, DFAVerdict::Accepted, "x"},
    };
    for (const Case& c : cases)
    {
        DFAModel model(c.model);
        model.automaton->CompileTable(true);
        std::string expected;
        std::string walk;
        for (const std::string& name : c.names)
            walk += name + " ";
        EXPECT_EQ(DFAWalk(*model.automaton, c.names, &expected), c.verdict) << c.model << " over " << walk;
        EXPECT_EQ(expected, c.expected) << c.model << " over " << walk;
    }
}

TEST(QoDFACursorChain, NextAutomatonTakesOverWhereTheCurrentMayEnd)
{
    DFAModel a("(x?)"), b("(y)"), c("(z)");
    for (DFAModel* m : {&a, &b, &c})
        m->automaton->CompileTable(true);
    QoDFACursor cursor(a.automaton.get());
    cursor.Append(b.automaton.get());
    cursor.Append(c.automaton.get());
    cursor.Reset();
    std::vector<QoDFAToken> tokens;
    cursor.GetExpectedTokens(tokens);
    // x, then the first of the next automaton; z only after y, which may not be left out.
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[1].GetLocalName(), u"y");
    EXPECT_TRUE(cursor.IsIncomplete());
    EXPECT_TRUE(cursor.StepName(u"y", u""));
    EXPECT_EQ(cursor.GetIndex(), 1u);
    EXPECT_TRUE(cursor.StepName(u"z", u""));
    EXPECT_FALSE(cursor.IsIncomplete());

    QoDFACursor empty;
    EXPECT_FALSE(empty.StepName(u"x", u""));
    EXPECT_FALSE(empty.IsIncomplete());
    tokens.clear();
    empty.GetExpectedTokens(tokens);
    EXPECT_TRUE(tokens.empty());
}

TEST(QoDFACursorInsertable, ModesDecideWhatMayGoBeforeTheFollowingNames)
{
    DFAModel model("(a?, b)");
    model.automaton->CompileTable(true);
    auto insertable = [&](std::vector<std::pair<std::u16string, std::u16string>> names, int32_t mode)
    {
        QoDFACursor cursor = model.automaton->NewCursor();
        std::vector<QoDFAToken> out;
        EXPECT_TRUE(cursor.GetInsertableTokens(names, mode, out));
        EXPECT_EQ(cursor.GetState(), -1); // put back
        std::string text;
        for (const QoDFAToken& token : out)
            text += DFANarrow(token.GetLocalName());
        return text;
    };
    EXPECT_EQ(insertable({{u"b", u""}}, 1), "a");
    EXPECT_EQ(insertable({{u"b", u""}}, 0), "ab");
    EXPECT_EQ(insertable({{u"b", u""}}, 2), "ab");
    EXPECT_EQ(insertable({{u"q", u""}}, 1), "ab");
}

// The verdicts on the following names are kept by automaton and state: x and y are each the first
// position of their automaton of the chain, and only x may go before y, z.
TEST(QoDFACursorInsertable, ChainedAutomataKeepTheirOwnVerdicts)
{
    DFAModel a("(x?)"), b("(y?, z)");
    for (DFAModel* m : {&a, &b})
        m->automaton->CompileTable(true);
    QoDFACursor cursor(a.automaton.get());
    cursor.Append(b.automaton.get());
    cursor.Reset();
    std::vector<QoDFAToken> out;
    EXPECT_TRUE(cursor.GetInsertableTokens({{u"y", u""}, {u"z", u""}}, 1, out));
    std::string text;
    for (const QoDFAToken& token : out)
        text += DFANarrow(token.GetLocalName());
    EXPECT_EQ(text, "x");
}

// A model that is not deterministic numbers its states beyond its positions: each such state keeps
// its own verdict on the names that follow, on both roads.
TEST(QoDFACursorInsertable, StatesBeyondThePositionsKeepTheirOwnVerdicts)
{
    std::vector<std::string> words{""};
    for (size_t begin = 0; words.back().size() < 5;)
    {
        const size_t end = words.size();
        for (size_t w = begin; w < end; ++w)
            for (const char* letter : {"a", "b"})
                words.push_back(words[w] + letter);
        begin = end;
    }
    for (const bool byPositionSets : {false, true})
    {
        DFAModel model("(((a | b)*, a, (a | b), (a | b), (a | b)), c)");
        model.Compile(byPositionSets);
        for (const std::string& prefix : words)
            for (const std::vector<std::string>& following :
                 std::vector<std::vector<std::string>>{{"c"}, {"a", "c"}, {"b", "b", "c"}})
            {
                QoDFACursor cursor = model.automaton->NewCursor();
                for (char letter : prefix)
                    ASSERT_TRUE(cursor.StepName(std::u16string(1, char16_t(letter)), u""));
                std::vector<std::pair<std::u16string, std::u16string>> names;
                for (const std::string& name : following)
                    names.emplace_back(DFAText(name), u"");
                // What may go before the names: each expected name after which they all step.
                std::set<std::string> wanted;
                std::vector<QoDFAToken> expected;
                cursor.GetExpectedTokens(expected);
                for (const QoDFAToken& token : expected)
                {
                    QoDFACursor trial = cursor;
                    bool ok = trial.StepName(token.GetLocalName(), u"");
                    for (size_t i = 0; ok && i < names.size(); ++i)
                        ok = trial.StepName(names[i].first, u"");
                    if (ok)
                        wanted.insert(DFANarrow(token.GetLocalName()));
                }
                std::vector<QoDFAToken> out;
                cursor.GetInsertableTokens(names, 1, out);
                std::set<std::string> got;
                for (const QoDFAToken& token : out)
                    got.insert(DFANarrow(token.GetLocalName()));
                if (QoDFACursor first = cursor; !first.StepName(names[0].first, u""))
                    continue; // the first name does not fit here: every expected name is offered
                EXPECT_EQ(got, wanted) << "after \"" << prefix << "\" before " << following.size() << " names"
                                       << (byPositionSets ? " by position sets" : "");
            }
        EXPECT_GT(model.automaton->GetTable()->GetStateCount(), model.automaton->GetEndPosition() + 1u);
    }
}

TEST(QoDFACompletion, InsertedElementsAroundTheChildren)
{
    DFAModel model("(a, b, c)");
    model.automaton->CompileTable(true);
    struct Case
    {
        const char* children;
        bool textAllowed;
        bool result;
        int32_t count;
    };
    const Case cases[] = {
        {"<c/>", false, true, 3},  {"<d/>", false, false, 0},    {" \n ", false, true, 0},
        {"text", false, false, 0}, {"<a/><c/>", false, true, 3}, {"<a/>text<b/>", true, true, 2},
    };
    for (const Case& c : cases)
    {
        NodeHolder document = QoDTDParseDocument(DFAText(std::string("<r>") + c.children + "</r>"));
        QoXMLData* element = document->GetFirstChildElement();
        ASSERT_NE(element, nullptr);
        QoDFACursor cursor = model.automaton->NewCursor();
        QoDFACompletionSearch search(&cursor, true, c.textAllowed);
        int32_t count = -1;
        EXPECT_EQ(search.Run(element, count), c.result) << c.children;
        EXPECT_EQ(count, c.count) << c.children;
    }
}

// Content models over three names up to depth three, checked on every name sequence up to length
// six against std::regex and against end sets computed from the model text. Depth three is sampled.
namespace
{
struct DFAGenerated
{
    std::string dtd;
    std::string regex;
};

const char* const DFAOccurrences[] = {"", "?", "*", "+"};

std::vector<DFAGenerated> DFAModelsOfDepth(int depth, const std::vector<DFAGenerated>& inner)
{
    std::vector<DFAGenerated> out;
    if (depth == 1)
    {
        for (const char* name : {"a", "b", "c"})
            for (const char* occurrence : DFAOccurrences)
                out.push_back({std::string(name) + occurrence, std::string("(?:") + name + ")" + occurrence});
        return out;
    }
    // Groups of one or two members of the depth below, each with an occurrence indicator.
    for (size_t i = 0; i < inner.size(); ++i)
        for (size_t j = 0; j <= inner.size(); ++j)
            for (int choice = 0; choice < 2; ++choice)
                for (const char* occurrence : DFAOccurrences)
                {
                    if (j == inner.size() && choice == 1)
                        continue;
                    std::string dtd = "(" + inner[i].dtd;
                    std::string regex = "(?:" + inner[i].regex;
                    if (j < inner.size())
                    {
                        dtd += std::string(choice ? " | " : ", ") + inner[j].dtd;
                        regex += std::string(choice ? "|" : "") + inner[j].regex;
                    }
                    out.push_back({dtd + ")" + occurrence, regex + ")" + occurrence});
                }
    return out;
}

// A second oracle that cannot backtrack: the set of word positions where a model can end, read
// straight off the model text. std::regex takes minutes on nested quantifiers at depth three.
class DFAEndSets
{
public:
    DFAEndSets(const std::string& model, const std::string& word) : model(model), word(word) {}
    bool Matches()
    {
        at = 0;
        std::set<size_t> ends = Particle({0});
        return ends.count(word.size()) != 0;
    }

private:
    std::set<size_t> Particle(const std::set<size_t>& starts)
    {
        while (model[at] == ' ')
            ++at;
        const size_t begin = at;
        std::set<size_t> ends = Body(starts);
        const char occurrence = model[at];
        if (occurrence != '?' && occurrence != '*' && occurrence != '+')
            return ends;
        ++at;
        if (occurrence != '?')
        {
            // Repeat the body from every end found until nothing new appears.
            const size_t after = at;
            for (std::set<size_t> frontier = ends; !frontier.empty();)
            {
                at = begin;
                std::set<size_t> found = Body(frontier), fresh;
                for (size_t i : found)
                    if (ends.insert(i).second)
                        fresh.insert(i);
                frontier = fresh;
            }
            at = after;
        }
        if (occurrence != '+')
            ends.insert(starts.begin(), starts.end());
        return ends;
    }

    std::set<size_t> Body(const std::set<size_t>& starts)
    {
        std::set<size_t> ends;
        if (model[at] == '(')
        {
            ++at;
            ends = Particle(starts);
            for (;;)
            {
                while (model[at] == ' ')
                    ++at;
                const char separator = model[at++];
                if (separator == ')')
                    break;
                if (separator == ',')
                    ends = Particle(ends);
                else
                {
                    std::set<size_t> more = Particle(starts);
                    ends.insert(more.begin(), more.end());
                }
            }
        }
        else
        {
            const char name = model[at++];
            for (size_t i : starts)
                if (i < word.size() && word[i] == name)
                    ends.insert(i + 1);
        }
        return ends;
    }

    const std::string& model;
    const std::string& word;
    size_t at = 0;
};

// Every model is checked on both roads: the table of the subset construction and the stepping by
// position sets, which must agree on every verdict and every list of expected names.
void DFACheckAgainstOracle(const std::vector<DFAGenerated>& models, size_t step, bool useRegex,
                           const std::string& alphabet = "abc", size_t longest = 6)
{
    std::vector<std::string> words{""};
    for (size_t begin = 0, length = 1; length <= longest; ++length)
    {
        const size_t end = words.size();
        for (size_t w = begin; w < end; ++w)
            for (char letter : alphabet)
                words.push_back(words[w] + letter);
        begin = end;
    }
    std::vector<std::vector<std::string>> wordNames;
    for (const std::string& word : words)
    {
        wordNames.emplace_back();
        for (char letter : word)
            wordNames.back().emplace_back(1, letter);
    }
    size_t checked = 0;
    for (size_t m = 0; m < models.size(); m += step)
    {
        const DFAGenerated& generated = models[m];
        const std::string dtd = generated.dtd[0] == '(' ? generated.dtd : "(" + generated.dtd + ")";
        DFAModel model(dtd), stepped(dtd);
        ASSERT_NE(model.particle, nullptr) << dtd;
        model.Compile();
        stepped.Compile(true);
        ASSERT_EQ(stepped.automaton->GetTable()->GetRowCount(), 0u) << dtd;
        const std::regex oracle(useRegex ? generated.regex : std::string(), std::regex::optimize);
        for (size_t w = 0; w < words.size(); ++w)
        {
            const std::string& word = words[w];
            const std::vector<std::string>& names = wordNames[w];
            std::string expected, steppedExpected;
            const DFAVerdict verdict = DFAWalk(*model.automaton, names, &expected);
            const bool accepted = verdict == DFAVerdict::Accepted;
            const bool matches = useRegex ? std::regex_match(word, oracle) : DFAEndSets(dtd, word).Matches();
            ASSERT_EQ(accepted, matches) << dtd << " over \"" << word << "\"";
            ASSERT_EQ(DFAWalk(*stepped.automaton, names, &steppedExpected), verdict)
                << dtd << " by position sets over \"" << word << "\"";
            ASSERT_EQ(steppedExpected, expected) << dtd << " by position sets over \"" << word << "\"";
        }
        ++checked;
    }
    EXPECT_GT(checked, 0u);
}
} // namespace

TEST(QoDFARegexOracle, DepthOneAndTwo)
{
    const std::vector<DFAGenerated> one = DFAModelsOfDepth(1, {});
    DFACheckAgainstOracle(one, 1, true);
    // Depth two: every seventh of the 12 x 13 x 2 x 4 groups (less the one-member choices) against
    // std::regex, every one against the end sets.
    const std::vector<DFAGenerated> two = DFAModelsOfDepth(2, one);
    DFACheckAgainstOracle(two, 7, true);
    DFACheckAgainstOracle(two, 1, false);
}

TEST(QoDFARegexOracle, DepthThreeSampled)
{
    const std::vector<DFAGenerated> one = DFAModelsOfDepth(1, {});
    std::vector<DFAGenerated> two = DFAModelsOfDepth(2, one);
    // A spread of depth-two members keeps the depth-three set within reach.
    std::vector<DFAGenerated> some;
    for (size_t i = 0; i < two.size(); i += 61)
        some.push_back(two[i]);
    DFACheckAgainstOracle(DFAModelsOfDepth(3, some), 29, false);
}

// Models with far more states than positions, the kind whose state numbers outgrew one-byte cells
// and whose subset construction explodes, against std::regex over every word of a and b up to
// twelve names.
TEST(QoDFARegexOracle, ModelsWithMoreStatesThanPositions)
{
    std::vector<DFAGenerated> models;
    for (int k = 0; k <= 9; ++k)
        models.push_back({DFALastButK(k), "(?:a|b)*a(?:a|b){" + std::to_string(k) + "}"});
    models.push_back({"((a | b)*, a, (a | b), (a | b)?, (a | b)?, b)", "(?:a|b)*a(?:a|b)(?:a|b)?(?:a|b)?b"});
    models.push_back({"(((a | b)*, a, (a | b), (a | b), (a | b))+)", "(?:(?:a|b)*a(?:a|b)(?:a|b)(?:a|b))+"});
    models.push_back({"((a, (a | b)*) | (b, (a | b)*, a, b, (a | b), (a | b), (a | b)))",
                      "a(?:a|b)*|b(?:a|b)*ab(?:a|b)(?:a|b)(?:a|b)"});
    DFACheckAgainstOracle(models, 1, true, "ab", 12);
    DFAModel widest(DFALastButK(9));
    widest.Compile();
    EXPECT_GT(widest.automaton->GetTable()->GetStateCount(), 1024u);
}

// Content models built to blow up the subset construction: each must compile within the table's
// limits (or step by position sets past them) and give the right verdict, stepped directly or
// validated in a document.
namespace
{
std::u16string HostileText(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

std::string HostileLastButK(int k, const std::string& letters = "a | b")
{
    std::string model = "((" + letters + ")*, a";
    for (int i = 0; i < k; ++i)
        model += ", (" + letters + ")";
    return model + ")";
}

std::string HostileSequence(int names, const char* separator)
{
    std::string model = "(e0";
    for (int i = 1; i < names; ++i)
        model += separator + std::string("e") + std::to_string(i);
    return model + ")";
}

std::vector<std::string> HostileNames(const std::string& first, int repeat, const std::string& name)
{
    std::vector<std::string> names;
    for (size_t at = 0; at < first.size(); ++at)
        names.emplace_back(1, first[at]);
    names.insert(names.end(), static_cast<size_t>(repeat), name);
    return names;
}

std::vector<std::string> HostileNumbered(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("e" + std::to_string(i));
    return names;
}

// The automaton of <!ELEMENT r model>, compiled as the declaration compiles it.
struct HostileModel
{
    explicit HostileModel(const std::string& model)
        : document(QoDTDParseDocument(HostileText("<!DOCTYPE r [<!ELEMENT r " + model + ">]><r/>")))
    {
        QoXMLData* declaration = QoDTDFindNode(document.get(), QoXMLDataKind::DefElement);
        if (declaration == nullptr)
            return;
        automaton = std::make_unique<QoXMLVal_childrenDFA>(declaration);
        if (automaton->Build() != nullptr)
            automaton->CompileTable(true);
    }

    NodeHolder document;
    std::unique_ptr<QoXMLVal_childrenDFA> automaton;
};

enum class HostileVerdict
{
    Accepted,
    NeedsMore,
    Rejected,
};

HostileVerdict HostileWalk(QoDFA& automaton, const std::vector<std::string>& names)
{
    QoDFACursor cursor = automaton.NewCursor();
    for (const std::string& name : names)
        if (!cursor.StepName(HostileText(name), u""))
            return HostileVerdict::Rejected;
    return cursor.IsIncomplete() ? HostileVerdict::NeedsMore : HostileVerdict::Accepted;
}

struct HostileContent
{
    std::vector<std::string> names;
    HostileVerdict verdict;
};

struct HostileCase
{
    const char* what;
    std::string model;
    bool byPositionSets; // past the limits of the subset construction
    std::vector<HostileContent> contents;
};

std::vector<HostileCase> HostileCases()
{
    return {
        {"k = 22, 42 s and 1.75 GB without a limit",
         HostileLastButK(22),
         true,
         {{HostileNames("bba", 22, "b"), HostileVerdict::Accepted},
          {HostileNames("ba", 21, "b"), HostileVerdict::NeedsMore}}},
        {"k = 30",
         HostileLastButK(30),
         true,
         {{HostileNames("bba", 30, "b"), HostileVerdict::Accepted},
          {HostileNames("a", 30, "a"), HostileVerdict::Accepted},
          {HostileNames("a", 29, "b"), HostileVerdict::NeedsMore},
          {HostileNames("ab", 40, "c"), HostileVerdict::Rejected}}},
        {"k = 60 over three names",
         HostileLastButK(60, "a | b | c"),
         true,
         {{HostileNames("ccca", 60, "c"), HostileVerdict::Accepted},
          {HostileNames("ccc", 61, "c"), HostileVerdict::NeedsMore},
          {HostileNames("a", 60, "d"), HostileVerdict::Rejected}}},
        {"repeated k = 20",
         "(" + HostileLastButK(20) + "+)",
         true,
         {{HostileNames("a", 20, "b"), HostileVerdict::Accepted},
          {HostileNames("aa", 20, "b"), HostileVerdict::Accepted},
          {HostileNames("b", 20, "a"), HostileVerdict::NeedsMore}}},
        // Deterministic, but a full row of cells for each of 5,001 states.
        {"a sequence of 5,000 names",
         HostileSequence(5000, ", "),
         true,
         {{HostileNumbered(5000), HostileVerdict::Accepted},
          {HostileNumbered(4999), HostileVerdict::NeedsMore},
          {{"e1"}, HostileVerdict::Rejected}}},
        // Every state is nearly every position: the follow sets to unite pass the work limit.
        {"2,000 optional names",
         "(" + HostileSequence(2000, "?, ").substr(1) + "?",
         true,
         {{{"e0", "e1", "e1999"}, HostileVerdict::Accepted}, {{"e1", "e0"}, HostileVerdict::Rejected}}},
        // Every name is followed by every name: one follow set shared by all the positions (it was
        // 100,000 sets of 100,001 positions, 5 GB and 40 s to validate a document).
        {"a repeated choice of 100,000 names",
         HostileSequence(100000, " | ") + "*",
         false,
         {{HostileNumbered(100000), HostileVerdict::Accepted},
          {{}, HostileVerdict::Accepted},
          {{"e99999", "e0", "e99999"}, HostileVerdict::Accepted},
          {{"e5", "e100000"}, HostileVerdict::Rejected}}},
        // A wide choice is small for the table: its states are few.
        {"a repeated choice of 3,000 names",
         "(" + HostileSequence(3000, " | ") + "+)",
         false,
         {{{"e2999", "e0", "e17"}, HostileVerdict::Accepted},
          {{}, HostileVerdict::NeedsMore},
          {{"e3000"}, HostileVerdict::Rejected}}},
    };
}
} // namespace

TEST(QoDFAHostileModels, CompileWithinTheLimitsAndGiveTheRightVerdicts)
{
    const QoDFATableLimits limits;
    for (const HostileCase& c : HostileCases())
    {
        SCOPED_TRACE(c.what);
        HostileModel model(c.model);
        ASSERT_NE(model.automaton, nullptr);
        const QoDFADtran* table = model.automaton->GetTable();
        ASSERT_NE(table, nullptr);
        const size_t columns = model.automaton->GetUniqueTokens().size();
        if (c.byPositionSets)
        {
            EXPECT_EQ(table->GetRowCount(), 0u);
            EXPECT_EQ(table->GetStateCount(), 2u); // nothing kept of the construction but the start
        }
        else
        {
            EXPECT_NE(table->GetRowCount(), 0u);
            EXPECT_LE(table->GetStateCount(), limits.states + columns);
            EXPECT_LE(table->GetStateCount() * columns, limits.cells);
        }
        size_t steps = 0;
        for (const HostileContent& content : c.contents)
        {
            EXPECT_EQ(HostileWalk(*model.automaton, content.names), content.verdict)
                << content.names.size() << " names";
            steps += content.names.size();
        }
        // Stepping by position sets keeps a state only for a set that content reached.
        if (c.byPositionSets)
        {
            EXPECT_LE(table->GetStateCount(), 2 + steps);
        }
    }
}

namespace
{
// Checks the document whose root element r has the hostile model: valid when clause is null, else
// refused with a content record of that clause; r's table within the given number of states.
void ExpectRootContentChecked(const std::u16string& text, const char16_t* clause, size_t maxStates)
{
    QoDTDCheckedDocument checked(text);
    if (clause == nullptr)
    {
        EXPECT_EQ(checked.outcome.kind, 0)
            << std::string(checked.outcome.clause.begin(), checked.outcome.clause.end());
    }
    else
    {
        EXPECT_EQ(checked.outcome.kind, k_XMLVC_ElementValid);
        EXPECT_EQ(checked.outcome.clause, clause);
    }
    const QoXMLVal_elementdeclImpl* declaration = GetElementDecl(checked.Find(u"/elementdecl", u"r"));
    ASSERT_NE(declaration, nullptr);
    const auto* model = dynamic_cast<const QoXMLVal_children*>(declaration->GetContentSpec());
    ASSERT_NE(model, nullptr);
    EXPECT_LE(model->GetAutomaton()->GetTable()->GetStateCount(), maxStates);
}
} // namespace

// The same models in documents, validated against their internal subset.
TEST(QoDFAHostileModels, DocumentsValidateWithTheirVerdicts)
{
    struct Case
    {
        std::string model;
        std::string content;
        const char16_t* clause; // of the record raised, none when the content is valid
    };
    std::string thirtyB;
    for (int i = 0; i < 30; ++i)
        thirtyB += "<b/>";
    const Case cases[] = {
        {HostileLastButK(30), "<b/><b/><a/>" + thirtyB, nullptr},
        {HostileLastButK(30), "<a/>" + thirtyB.substr(4), u"element_missing"},
        {HostileLastButK(30), "<a/>" + thirtyB + "<a/>", u"element_missing"},
        {HostileLastButK(30), "<a/><b/><c/>", u"element"},
        // The fault of one-byte cells: state 256 was read as no transition.
        {HostileLastButK(7), "<b/><b/><b/><a/>" + thirtyB.substr(0, 7 * 4), nullptr},
        {HostileLastButK(7), "<b/><b/><b/><a/>" + thirtyB.substr(0, 6 * 4), u"element_missing"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.model + " over " + c.content);
        const std::string text = "<!DOCTYPE r [<!ELEMENT r " + c.model +
                                 "><!ELEMENT a EMPTY><!ELEMENT b EMPTY><!ELEMENT c EMPTY>]><r>" + c.content +
                                 "</r>";
        ExpectRootContentChecked(HostileText(text), c.clause, QoDFATableLimits().states);
    }
}

// A document under a repeated choice of 40,000 declared names: each child steps the shared table
// (it was 40,000 follow sets of 40,001 positions).
TEST(QoDFAHostileModels, WideRepeatedChoiceValidatesItsDocuments)
{
    const int count = 40000;
    std::string subset = "<!ELEMENT r " + HostileSequence(count, " | ") + "*><!ELEMENT x EMPTY>";
    std::string children;
    for (int i = 0; i < count; ++i)
    {
        subset += "<!ELEMENT e" + std::to_string(i) + " EMPTY>";
        children += "<e" + std::to_string(count - 1 - i) + "/>";
    }
    struct Case
    {
        std::string content;
        const char16_t* clause; // of the record raised, none when the content is valid
    };
    const Case cases[] = {
        {children, nullptr},
        {"", nullptr},
        {"<e7/><x/><e8/>", u"element"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.content.substr(0, 40));
        ExpectRootContentChecked(HostileText("<!DOCTYPE r [" + subset + "]><r>" + c.content + "</r>"),
                                 c.clause, 3);
    }
}
