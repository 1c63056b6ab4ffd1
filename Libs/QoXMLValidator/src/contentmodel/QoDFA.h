#pragma once

// Content-model automata: a syntax tree of the model whose leaves are numbered positions, the
// first, last and follow positions computed over it, and a transition table made from them by
// subset construction. A cursor steps element names through one automaton or a chain of them.
//
// Every tree is a sequence whose last leaf is the end position: its token matches nothing, and a
// state that holds it may end the content. States: -1 before the first element, 0 dead.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Libs/QoXMLValidator/src/datatypes/QoDFABits.h"
#include "Libs/qocore/QoSymbol.h"

class QoDFA;
class QoXMLData;
class QoXMLVal_SchemaDFATokenBase;
struct QoXMLDataChildEntry;

// The counters a token enters or leaves, in the order they were registered. A token is in a few
// counted ranges at most as a rule: those are kept in place (in the room of the block pointer), and
// only a longer list takes a block.
class QoDFACounterList
{
public:
    QoDFACounterList() = default;
    QoDFACounterList(const QoDFACounterList&) = delete;
    QoDFACounterList& operator=(const QoDFACounterList&) = delete;
    ~QoDFACounterList()
    {
        if (capacity > inlineCount)
            delete[] heap;
    }

    void push_back(int32_t index)
    {
        if (count == capacity)
            Grow();
        (capacity > inlineCount ? heap : local)[count++] = index;
    }
    const int32_t* begin() const { return capacity > inlineCount ? heap : local; }
    const int32_t* end() const { return begin() + count; }
    bool empty() const { return count == 0; }
    size_t size() const { return count; }
    int32_t front() const { return *begin(); }

private:
    static constexpr uint32_t inlineCount = 4;
    void Grow()
    {
        const uint32_t wider = capacity * 2;
        auto* block = new int32_t[wider];
        std::copy(begin(), end(), block);
        if (capacity > inlineCount)
            delete[] heap;
        heap = block;
        capacity = wider;
    }

    union
    {
        int32_t local[inlineCount] = {};
        int32_t* heap;
    };
    uint32_t count = 0;
    uint32_t capacity = inlineCount;
};

// What a leaf stands for. Reference-counted: created with one reference, which the first handle
// adopts.
class QoDFATokenImpl
{
public:
    virtual ~QoDFATokenImpl() = default;
    // Empty for the end token.
    virtual std::u16string_view GetLocalName() const = 0;
    virtual std::u16string_view GetNamespace() const { return {}; }
    // 3 name-like, 4 wildcard.
    virtual int32_t GetKind() const { return 3; }
    virtual bool Matches(std::u16string_view localName, std::u16string_view ns) const = 0;
    virtual bool Overlaps(const QoDFATokenImpl& other) const;
    virtual void AddEnteredCounter(int32_t) {}
    virtual const QoDFACounterList* GetEnteredCounters() const { return nullptr; }
    virtual void AddExitCounter(int32_t) {}
    virtual const QoDFACounterList* GetExitCounters() const { return nullptr; }
    // The token as a schema automaton's, or null for a token of another kind: the answer of a
    // cast, without its walk through the class hierarchy.
    virtual QoXMLVal_SchemaDFATokenBase* AsSchemaToken() { return nullptr; }

    QoSymbol particle;
    int32_t index = 0;
    int32_t position = 0;
    int32_t compositor = 0;
    uint32_t references = 1;
};

// Handle on a token; a null handle answers empty values.
class QoDFAToken
{
public:
    QoDFAToken() = default;
    // Adopts the reference the token was created with.
    explicit QoDFAToken(QoDFATokenImpl* adopted) : impl(adopted) {}
    QoDFAToken(const QoDFAToken& other) : impl(other.impl)
    {
        if (impl)
            ++impl->references;
    }
    // A handle given the token it already holds changes no count: a content walk hands the same
    // few tokens to its children again and again.
    QoDFAToken& operator=(const QoDFAToken& other)
    {
        if (impl == other.impl)
            return *this;
        if (other.impl)
            ++other.impl->references;
        Release();
        impl = other.impl;
        return *this;
    }
    ~QoDFAToken() { Release(); }

    bool IsNull() const { return impl == nullptr; }
    QoDFATokenImpl* Get() const { return impl; }
    std::u16string_view GetLocalName() const { return impl ? impl->GetLocalName() : std::u16string_view(); }
    std::u16string_view GetNamespace() const { return impl ? impl->GetNamespace() : std::u16string_view(); }
    int32_t GetKind() const { return impl ? impl->GetKind() : 0; }
    bool Matches(std::u16string_view localName, std::u16string_view ns) const
    {
        return impl && impl->Matches(localName, ns);
    }
    bool Overlaps(const QoDFAToken& other) const { return impl && other.impl && impl->Overlaps(*other.impl); }
    int32_t GetIndex() const { return impl ? impl->index : 0; }
    void SetIndex(int32_t value) { impl->index = value; }
    int32_t GetPosition() const { return impl ? impl->position : 0; }
    int32_t GetCompositor() const { return impl ? impl->compositor : 0; }
    void SetCompositor(int32_t value)
    {
        if (impl)
            impl->compositor = value;
    }
    QoSymbol GetParticle() const { return impl ? impl->particle : QoSymbol(); }
    void SetParticle(const QoSymbol& value)
    {
        if (impl)
            impl->particle = value;
    }
    void AddEnteredCounter(int32_t index)
    {
        if (impl)
            impl->AddEnteredCounter(index);
    }
    const QoDFACounterList* GetEnteredCounters() const
    {
        return impl ? impl->GetEnteredCounters() : nullptr;
    }

private:
    void Release()
    {
        if (impl && --impl->references == 0)
            delete impl;
        impl = nullptr;
    }
    QoDFATokenImpl* impl = nullptr;
};

// A vector for one walk of a model's compile, with the room that the thread's last walk of this kind
// left: a schema compiles its models one after another, and each walk's stack or table would take and
// give back a block of the heap. Room past keptItems goes back to the heap; the items always go when the
// walk ends, a thrown one included. Two walks of a kind at once each have their own.
template <typename T> class QoDFAScratch
{
public:
    static constexpr size_t keptItems = 4096;
    QoDFAScratch() : items(Take()) {}
    QoDFAScratch(const QoDFAScratch&) = delete;
    QoDFAScratch& operator=(const QoDFAScratch&) = delete;
    ~QoDFAScratch() { Give(items); }
    std::vector<T>& operator*() { return items; }
    std::vector<T>* operator->() { return &items; }

    // The thread's spare room, empty; no room where the thread has none.
    static std::vector<T> Take()
    {
        std::vector<T> taken(std::move(Spare()));
        Spare().clear();
        return taken;
    }
    // Empties used and leaves it no room: the room is kept for the next walk where that is more
    // than the spare's, and goes back to the heap otherwise.
    static void Give(std::vector<T>& used)
    {
        used.clear();
        std::vector<T>& spare = Spare();
        if (used.capacity() <= keptItems && used.capacity() > spare.capacity())
            spare.swap(used);
        std::vector<T>().swap(used);
    }
    // The room the thread keeps now for walks of this kind.
    static size_t SpareCapacity() { return Spare().capacity(); }

private:
    static std::vector<T>& Spare()
    {
        static thread_local std::vector<T> spare;
        return spare;
    }
    std::vector<T> items;
};

// ---- syntax tree ----

class QoDFANode
{
public:
    enum : int32_t
    {
        KindChoice = 1,
        KindSequence = 2,
        KindName = 3,
        KindWildcard = 4,
        KindOccurrence = 5,
    };
    QoDFANode() = default;
    QoDFANode(const QoDFANode&) = delete;
    QoDFANode& operator=(const QoDFANode&) = delete;
    virtual ~QoDFANode() = default;
    // A schema's models make and drop their trees one after another, tens of nodes each: the blocks
    // of a dropped tree are kept by the thread for the next one instead of going back to the heap.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size) noexcept;
    // Blocks of each size the thread keeps at most; past it, a dropped node's block goes back to
    // the heap.
    static constexpr size_t keptBlocks = 1024;
    // The blocks the thread keeps now, of all sizes.
    static size_t KeptBlockCount();
    virtual QoDFANode* GetFirstChild() const { return nullptr; }
    virtual QoDFANode* GetLastChild() const { return nullptr; }
    virtual bool IsNullable() const = 0;
    virtual const QoDFABits& GetFirstPositions() const = 0;
    virtual const QoDFABits& GetLastPositions() const = 0;
    virtual int32_t GetKind() const = 0;
    virtual int32_t GetCompositor() const = 0;
    virtual void SetCompositor(int32_t) {}
    virtual void SetParticle(const QoSymbol&) {}
    virtual void AddChild(QoDFANode*) {}
    virtual void DeleteChildren() {}
    virtual QoDFAToken GetToken() const { return QoDFAToken(); }
    virtual int32_t GetPosition() const { return 0; }

    QoDFANode* next = nullptr;
};

class QoDFAUnaryNode : public QoDFANode
{
public:
    ~QoDFAUnaryNode() override { delete child; }
    QoDFANode* GetFirstChild() const override { return child; }
    QoDFANode* GetLastChild() const override { return child; }
    const QoDFABits& GetFirstPositions() const override
    {
        return child ? child->GetFirstPositions() : QoDFABits::GetEmpty();
    }
    const QoDFABits& GetLastPositions() const override
    {
        return child ? child->GetLastPositions() : QoDFABits::GetEmpty();
    }
    int32_t GetCompositor() const override { return child ? child->GetCompositor() : 0; }
    void SetCompositor(int32_t value) override
    {
        if (child)
            child->SetCompositor(value);
    }
    // A previous child is not released: callers set the child once.
    void AddChild(QoDFANode* node) override { child = node; }
    void DeleteChildren() override
    {
        delete child;
        child = nullptr;
    }

protected:
    QoDFANode* child = nullptr;
};

// An occurrence range around its child; maximum -1 is unbounded.
class QoDFACountedNode : public QoDFAUnaryNode
{
public:
    bool IsNullable() const override { return GetMin() == 0 || (child && child->IsNullable()); }
    int32_t GetKind() const override { return KindOccurrence; }
    virtual int32_t GetMin() const = 0;
    virtual int32_t GetMax() const = 0;
    virtual void SetEffectiveMin(int32_t) {}
    virtual void SetEffectiveMax(int32_t) {}
    virtual int32_t GetEffectiveMin() const { return 0; }
    virtual int32_t GetEffectiveMax() const { return 0; }
};

class QoDFAGroupNode : public QoDFANode
{
public:
    ~QoDFAGroupNode() override { QoDFAGroupNode::DeleteChildren(); }
    QoDFANode* GetFirstChild() const override { return head; }
    QoDFANode* GetLastChild() const override { return tail; }
    const QoDFABits& GetFirstPositions() const override { return first; }
    const QoDFABits& GetLastPositions() const override { return last; }
    void AddChild(QoDFANode* node) override;
    void DeleteChildren() override;

    // Filled by the automaton's construction.
    QoDFABits first;
    QoDFABits last;

private:
    QoDFANode* head = nullptr;
    QoDFANode* tail = nullptr;
};

class QoDFAOrNode : public QoDFAGroupNode
{
public:
    bool IsNullable() const override;
    int32_t GetKind() const override { return KindChoice; }
    int32_t GetCompositor() const override { return 2; }
};

class QoDFACatNode : public QoDFAGroupNode
{
public:
    bool IsNullable() const override;
    int32_t GetKind() const override { return KindSequence; }
    int32_t GetCompositor() const override { return 1; }
};

class QoDFALeafNode : public QoDFANode
{
public:
    // The token's position is set to the leaf's.
    QoDFALeafNode(int32_t position, QoDFAToken token);
    bool IsNullable() const override { return false; }
    const QoDFABits& GetFirstPositions() const override { return positions; }
    const QoDFABits& GetLastPositions() const override { return positions; }
    int32_t GetKind() const override { return token.GetKind() == KindWildcard ? KindWildcard : KindName; }
    int32_t GetCompositor() const override { return token.GetCompositor(); }
    void SetCompositor(int32_t value) override { token.SetCompositor(value); }
    void SetParticle(const QoSymbol& particle) override { token.SetParticle(particle); }
    QoDFAToken GetToken() const override { return token; }
    int32_t GetPosition() const override { return token.GetPosition(); }

private:
    QoDFABits positions;
    QoDFAToken token;
};

// One occurrence node as the automaton records it; maximum 0xFFFFFFFF is unbounded.
struct QoDFACounter
{
    uint32_t minimum = 0;
    uint32_t count = 0;
    uint32_t maximum = 0;
    int32_t effectiveMinimum = 0;
    int32_t effectiveMaximum = 0;
    QoDFABits first;
    QoDFABits last;
    int32_t compositor = 0;
    QoDFA* owner = nullptr;
};

// ---- transition table ----

// How far the subset construction may go before the automaton steps by position sets instead: a
// model that is not deterministic can have exponentially many states.
struct QoDFATableLimits
{
    size_t states = size_t(1) << 14;
    // States times columns: the cells of a table whose every state has a transition.
    size_t cells = size_t(1) << 21;
    // Words of follow sets united, and of the sets found, while the states are found. A model that
    // needs more is stepped by position sets, at the same verdicts: a few kilobytes of model must
    // not buy seconds of construction.
    size_t work = size_t(1) << 22;
};

// Position sets as keys of hash tables: words without bits count as absent, as they do for Equals.
struct QoDFABitsHash
{
    size_t operator()(const QoDFABits& set) const;
    size_t operator()(const QoDFABits* set) const { return (*this)(*set); }
};
struct QoDFABitsEqual
{
    bool operator()(const QoDFABits& a, const QoDFABits& b) const { return a.Equals(b); }
    bool operator()(const QoDFABits* a, const QoDFABits* b) const { return a->Equals(*b); }
};

// Set numbers by 64-bit key, in one array probed in line: no node per entry. A key may be entered
// more than once (Find visits each of its entries in turn). Number 0 is never entered: it marks an
// empty slot.
class QoDFANumberTable
{
public:
    // A small array goes to the thread's spares, for the next table's first growth: two tables
    // are filled and emptied for every model compiled.
    void clear();
    // The first number entered with key that accept takes, else 0.
    template <typename Accept> uint32_t Find(uint64_t key, Accept&& accept) const
    {
        if (slots.empty())
            return 0;
        const size_t mask = slots.size() - 1;
        for (size_t at = Home(key, mask);; at = (at + 1) & mask)
        {
            const Slot& slot = slots[at];
            if (slot.number == 0)
                return 0;
            if (slot.key == key && accept(slot.number))
                return slot.number;
        }
    }
    uint32_t Find(uint64_t key) const
    {
        return Find(key, [](uint32_t) { return true; });
    }
    // Enters number under key beside any entries the key has.
    void Insert(uint64_t key, uint32_t number) { *FreeSlot(key, false) = Slot{key, number}; }
    // Enters number under key in place of the key's entry, if it has one.
    void Assign(uint64_t key, uint32_t number) { *FreeSlot(key, true) = Slot{key, number}; }

private:
    struct Slot
    {
        uint64_t key = 0;
        uint32_t number = 0;
    };
    static size_t Home(uint64_t key, size_t mask)
    {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    }
    Slot* FreeSlot(uint64_t key, bool same);
    void Grow();
    static std::vector<Slot>& Spare(size_t i);

    std::vector<Slot> slots;
    size_t count = 0;
};

// The follow sets of a model's positions, a set shared by the positions that have it. A loop gives
// all its last positions one and the same follow set (every member of a repeated choice of n names
// is followed by all n), so sets held per position would cost the square of the model's size: here
// the positions refer to numbered sets, and uniting a set into the sets of many positions that
// share one makes one set for them all. A set that one position alone refers to grows in place.
// Set 0 is the empty set.
class QoDFAFollowSets
{
public:
    QoDFAFollowSets() { Clear(); }

    // Positions 0 to count - 1, each with the empty set. Counting, the sets are not made: only
    // GetWords is kept, as a bound of what they would take.
    void Assign(size_t count, bool counting = false);
    void Clear();
    size_t size() const { return of.size(); }
    bool empty() const { return of.empty(); }
    const QoDFABits& operator[](size_t position) const { return sets[of[position]].bits; }
    // The number of the set a position refers to: positions with the same number have equal sets.
    uint32_t SetOf(size_t position) const { return of[position]; }
    const QoDFABits& GetSet(uint32_t number) const { return sets[number].bits; }
    // A number for a set equal to the one given, which no position changes.
    uint32_t Intern(const QoDFABits& set);
    // Unites set number into the position's set.
    void Unite(size_t position, uint32_t number);
    // Gives the arrays that find interned sets and unions to the thread's spares once the sets are
    // made: they would stay with the automaton unread. A set interned or united later is made anew.
    void ReleaseTables()
    {
        index.clear();
        unions.clear();
    }
    // Words of the sets together.
    size_t GetWords() const { return words; }

private:
    struct Set
    {
        QoDFABits bits;
        // Its words; counting, a bound of them.
        size_t size = 0;
        // Positions that refer to it.
        uint32_t uses = 0;
        // Interned: never changed in place.
        bool shared = false;
        // Taken over by a set that grew from it: its number is no longer handed out.
        bool gone = false;
    };
    // Made in place, from the set given or its copy: a set moved in from a temporary costs its
    // words twice. In line: most unions and every interned set end here.
    template <typename Bits> uint32_t Add(Bits&& set, size_t size, bool shared)
    {
        const auto number = static_cast<uint32_t>(sets.size());
        words += size;
        sets.emplace_back(std::forward<Bits>(set), size, 0u, shared, false);
        return number;
    }

    std::vector<Set> sets;
    std::vector<uint32_t> of;
    // Interned sets by hash.
    QoDFANumberTable index;
    // By pair of set numbers (the position's, the one united into it): the union's number.
    QoDFANumberTable unions;
    size_t words = 0;
    bool counting = false;
};

// What the subset construction found: one column per distinct token, the states and every
// non-zero cell. Found before the table is made, so that its cells hold every state number.
struct QoDFASubsets
{
    static constexpr uint32_t noColumn = 0xFFFFFFFFu;
    struct Cell
    {
        uint32_t row;
        uint32_t column;
        uint32_t next;
    };

    // The columns and the first two states, then the rest of the states within the limits; false
    // when the limits stop it (the columns and the first two states stay).
    bool Run(const QoDFA& owner, const QoDFAFollowSets& follow, const QoDFANode* root,
             const QoDFATableLimits& limits);
    // The follow sets of the positions of state whose token counts for the column, united.
    static void Successor(const QoDFABits& state, uint32_t column, const std::vector<uint32_t>& columnOf,
                          const QoDFAFollowSets& follow, QoDFABits& out);

    std::vector<QoDFAToken> columns;
    // By position: the column that the position's token counts for, noColumn for none.
    std::vector<uint32_t> columnOf;
    std::vector<QoDFABits> states;
    std::vector<Cell> cells;
};

class QoDFADtran
{
public:
    explicit QoDFADtran(QoDFA* owner) : owner(owner) {}
    QoDFADtran(const QoDFADtran&) = delete;
    QoDFADtran& operator=(const QoDFADtran&) = delete;
    virtual ~QoDFADtran() = default;
    // False when the owner's limits stop the construction or a state number does not fit the cells.
    virtual bool Build(const QoDFAFollowSets& follow, const QoDFANode* root);
    // The next state, 0 for none; on a transition the token taken is written to tokenOut when given.
    virtual int32_t Next(int32_t state, std::u16string_view localName, std::u16string_view ns,
                         QoDFAToken* tokenOut) const;
    virtual const QoDFABits& GetStateSet(int32_t state) const;
    // The tokens of the state's positions in ascending order, without the end token.
    virtual void GetTokensAt(std::vector<QoDFAToken>& out, int32_t state) const;
    // Like GetTokensAt but with the end token.
    virtual void GetAllTokensAt(std::vector<QoDFAToken>& out, int32_t state) const;
    // The content cannot end in this state.
    virtual bool IsIncomplete(int32_t state) const;
    virtual void SetCounterMode(int32_t) {}
    virtual size_t GetRowCount() const { return 0; }
    virtual void SetCell(size_t, size_t, uint32_t) {}
    virtual uint32_t GetCell(size_t, size_t) const { return 0; }
    // Bytes per cell.
    virtual size_t GetCellWidth() const { return 0; }
    virtual size_t GetStateCount() const { return Dstates.size(); }

    // Takes over what a construction found and writes its cells; false when a state number does not
    // fit the cells.
    bool Adopt(QoDFASubsets&& found);
    // -1 or a state of this table.
    bool HasState(int32_t state) const
    {
        return state == -1 || (state >= 0 && static_cast<size_t>(state) < GetStateCount());
    }
    const std::vector<QoDFAToken>& GetUniqueTokens() const { return uniqueTokens; }

protected:
    // Names are looked up as views: a step makes no strings. The names a content walk offers through
    // the thread's column memo are looked up once per table for the run.
    const QoDFAToken* FindUnique(std::u16string_view localName, std::u16string_view ns) const;
    const QoDFAToken* FindColumn(std::u16string_view localName, std::u16string_view ns) const;
    void AdoptColumns(std::vector<QoDFAToken>&& columns);

    std::vector<QoDFABits> Dstates;
    // One token per distinct (local name, namespace), in column order.
    std::vector<QoDFAToken> uniqueTokens;
    // The columns by name in open addressing: a look-up hashes the local name alone (most names of a
    // model share their namespace) and compares texts as bytes; the views are the columns' own texts.
    struct ColumnSlot
    {
        std::u16string_view localName;
        std::u16string_view ns;
        uint32_t column = UINT32_MAX;
    };
    std::vector<ColumnSlot> columnSlots;
    std::vector<QoDFAToken> wildcards;
    QoDFA* owner;
};

// What one run's content walk found in each table for the names of its children, by the addresses of the
// tables and texts: while the memo is in force the tables stay as they are, and the names that the walk
// offers are texts of the instance that stay where they are. Other names are looked up as they come.
struct QoDFAColumnMemo
{
    static constexpr size_t slotCount = 2048;
    struct Slot
    {
        const QoDFADtran* table = nullptr;
        const char16_t* localName = nullptr;
        const char16_t* ns = nullptr;
        size_t localSize = 0;
        size_t nsSize = 0;
        const QoDFAToken* column = nullptr;
    };
    Slot slots[slotCount];
    // The names of the step under way.
    std::u16string_view offeredLocalName;
    std::u16string_view offeredNamespace;
};
// The thread's memo in force, or null.
QoDFAColumnMemo*& QoDFACurrentColumnMemo();

template <typename Cell> class Dtran_T : public QoDFADtran
{
public:
    using QoDFADtran::QoDFADtran;
    size_t GetRowCount() const override { return rows.size(); }
    size_t GetCellWidth() const override { return sizeof(Cell); }
    void SetCell(size_t row, size_t column, uint32_t value) override
    {
        if (value == 0)
            return;
        if (row >= rows.size())
            rows.resize(row + 1);
        if (!rows[row])
            rows[row] = std::make_unique<Cell[]>(uniqueTokens.size());
        rows[row][column] = static_cast<Cell>(value);
    }
    uint32_t GetCell(size_t row, size_t column) const override
    {
        return row < rows.size() && rows[row] ? rows[row][column] : 0;
    }

private:
    std::vector<std::unique_ptr<Cell[]>> rows;
};

// The table of a model whose subset construction went past its limits: no cells; each step unites
// the follow sets of the state's positions that take the name, and the set found becomes a state
// when it is new. A step costs what the model's size does, and the states kept are only those that
// content has reached.
class QoDFAPositionDtran : public QoDFADtran
{
public:
    QoDFAPositionDtran(QoDFA* owner, QoDFASubsets&& found, const QoDFAFollowSets& follow);
    int32_t Next(int32_t state, std::u16string_view localName, std::u16string_view ns,
                 QoDFAToken* tokenOut) const override;
    const QoDFABits& GetStateSet(int32_t state) const override;
    size_t GetStateCount() const override { return states.size(); }

private:
    int32_t Intern(QoDFABits&& set) const;

    std::vector<uint32_t> columnOf;
    QoDFAFollowSets follow;
    // Found while stepping; a deque, so that a set handed out stays in place as more are found.
    mutable std::deque<QoDFABits> states;
    mutable std::unordered_map<const QoDFABits*, int32_t, QoDFABitsHash, QoDFABitsEqual> known;
};

// ---- the automaton ----

class QoDFACursor;

class QoDFA
{
public:
    QoDFA() = default;
    QoDFA(const QoDFA&) = delete;
    QoDFA& operator=(const QoDFA&) = delete;
    virtual ~QoDFA();

    virtual std::vector<QoDFACounter>* GetCounters() = 0;
    virtual void SetCounters(const std::vector<QoDFACounter>&) {}
    virtual void ResetCounts() = 0;
    virtual void SaveCounters() = 0;
    virtual void RestoreCounters() = 0;
    virtual void CreateTable(const QoDFAFollowSets& follow, const QoDFANode* root);
    virtual QoDFANode* BuildTree() = 0;
    virtual bool Check(QoDFANode* root, const QoDFAFollowSets& follow) = 0;
    // The counter is the caller's to give away: a subclass that keeps it takes its position sets.
    virtual void RegisterCounter(QoDFACounter&& counter) = 0;

    // Builds the tree and its positions; raises what Check raises, after the tree is gone.
    QoDFANode* Build();
    // Makes the table from the follow sets; the tree goes when asked.
    void CompileTable(bool deleteTree);
    bool IsNullable() const;
    void GetInitialPositions(QoDFABits& out) const;
    // Empty without a table.
    const std::vector<QoDFAToken>& GetUniqueTokens() const;
    void SetTable(QoDFADtran* value) { table.reset(value); }
    void SetCounterMode(int32_t mode)
    {
        if (table)
            table->SetCounterMode(mode);
    }
    QoDFACursor NewCursor();
    // Content walks under way that step this automaton, each from its own cursor.
    uint32_t walks = 0;
    // How far CreateTable's subset construction may go.
    const QoDFATableLimits& GetTableLimits() const { return limits; }
    void SetTableLimits(const QoDFATableLimits& value) { limits = value; }

    QoDFADtran* GetTable() const { return table.get(); }
    uint32_t GetEndPosition() const { return endPosition; }
    // A step asks for the token it took: the look-up stays inline.
    const QoDFAToken& GetTokenAt(uint32_t position) const
    {
        return position < tokens.size() ? tokens[position] : NullToken();
    }
    const QoDFAFollowSets& GetFollowPositions() const { return follow; }
    const QoDFANode* GetRoot() const { return root.get(); }
    // How many entries (words of the distinct follow sets) the follow sets may take; past it the
    // build calls FollowLimitReached. Unlimited unless a subclass whose models come from outside sets it.
    void SetFollowEntryLimit(size_t value) { followEntryLimit = value; }

protected:
    void ComputePositions(QoDFANode* node);
    void ComputeFollowPositions(QoDFANode* node);
    // Every position of positions is followed by set: the set is kept once, whatever their number.
    void AddFollow(const QoDFABits& positions, const QoDFABits& set);
    // The follow sets, or with counting only the bound of their words.
    void FindFollowPositions(QoDFANode* root, bool counting);
    // Called once when the follow sets would pass their limit; a subclass raises. When it returns,
    // the build stops without a tree.
    virtual void FollowLimitReached(size_t) {}
    // The follow sets themselves, so that a table may take them over instead of copying them while
    // CompileTable empties them anyway.
    QoDFAFollowSets& MutableFollowPositions() { return follow; }

private:
    static const QoDFAToken& NullToken();

    uint32_t endPosition = 0;
    std::unique_ptr<QoDFADtran> table;
    std::vector<QoDFAToken> tokens;
    QoDFAFollowSets follow;
    std::unique_ptr<QoDFANode> root;
    QoDFATableLimits limits;
    size_t followEntryLimit = SIZE_MAX;
    bool followOverflow = false;
};

// ---- the cursor ----

class QoDFACursor
{
public:
    QoDFACursor() = default;
    explicit QoDFACursor(QoDFA* automaton);

    void Append(QoDFA* automaton) { automata.push_back(automaton); }
    // Forgets the automata, keeping the room they took: a cursor used for one element after another.
    void Clear() { automata.clear(); }
    void Reset();
    // Consumes one element name; the token that took it goes to tokenOut when given.
    bool Step(std::u16string_view localName, std::u16string_view ns, QoDFAToken* tokenOut);
    bool StepName(std::u16string_view localName, std::u16string_view ns)
    {
        return Step(localName, ns, nullptr);
    }
    // The content may not end here.
    bool IsIncomplete() const;
    // The tokens of the current state (the failed state after a refused step), end token included.
    void GetStateTokens(std::vector<QoDFAToken>& out) const;
    void GetExpectedTokens(std::vector<QoDFAToken>& out) const;
    // What may be inserted here before the following names (mode 0: whatever is expected; 1: the
    // names must still follow; 2: the candidate takes the first name's place). Appends to out.
    bool GetInsertableTokens(const std::vector<std::pair<std::u16string, std::u16string>>& names,
                             int32_t mode, std::vector<QoDFAToken>& out);

    const std::vector<QoDFA*>& GetAutomata() const { return automata; }
    uint32_t GetIndex() const { return index; }
    int32_t GetState() const { return state; }
    int32_t GetFailedState() const { return failedState; }
    // Puts the cursor on a state of an automaton of the chain.
    void MoveTo(uint32_t automatonIndex, int32_t value)
    {
        index = automatonIndex;
        state = value;
    }

private:
    QoDFADtran* CurrentTable() const;
    void Restore();

    std::vector<QoDFA*> automata;
    uint32_t index = 0xFFFFFFFFu;
    int32_t state = -1;
    int32_t failedState = -1;
    int32_t savedState = -1;
    uint32_t savedIndex = 0;
};

// Whether an element's children can be matched in order when expected elements may be inserted
// around them: a best-first search over (state, automaton, children consumed).
class QoDFACompletionSearch
{
public:
    QoDFACompletionSearch(QoDFACursor* cursor, bool verify, bool textAllowed)
        : cursor(cursor), verify(verify), textAllowed(textAllowed)
    {
    }
    // On true, count is the length of the path found: children matched plus elements inserted.
    bool Run(QoXMLData* element, int32_t& count);

private:
    struct Step
    {
        int32_t state;
        uint32_t index;
        std::u16string localName;
        std::u16string ns;
        QoXMLDataChildEntry* child; // the first child not yet consumed
        int32_t consumed;
        int32_t depth;
        const Step* parent;
    };
    bool Expand(const Step* from, QoXMLData* element, QoXMLDataChildEntry* child);
    bool MarkVisited(int32_t state, uint32_t index, int32_t consumed);
    bool Verify(const Step* last);
    bool SkipNonElements(QoXMLData* element, QoXMLDataChildEntry*& child) const;
    void PlaceCursor(const Step* from);
    void Clear();

    QoDFACursor* cursor;
    bool verify;
    bool textAllowed;
    std::map<std::pair<int32_t, uint32_t>, std::vector<int32_t>> visited;
    std::vector<const Step*> heap;
    std::vector<std::unique_ptr<Step>> steps;
};
