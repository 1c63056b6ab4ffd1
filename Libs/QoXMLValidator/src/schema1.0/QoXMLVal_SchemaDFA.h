#pragma once

// The content automaton of a complex type: the content particle compiled into a syntax tree whose
// leaves are element declarations and wildcards, checked for Unique Particle Attribution inside the
// model and across the end of a base type's content and the start of an extension's, then stepped
// by the subset-construction table or, when occurrence ranges must be counted, by the counting
// position table of QoXMLVal_SchemaDFADtran.
//
// Models come from schemas of unknown origin, so every size that could grow past the model's own
// is bounded (QoXMLVal_SchemaDFALimits): past a limit the type is refused with a schema error that
// names the limit, never widened or accepted unchecked. Compiling walks the particles with a stack
// of its own, so nesting costs no machine stack.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Libs/QoXMLValidator/src/contentmodel/QoDFA.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLVal_SchemaValidator;
class QoXMLVal_SchemaDFA;
class QoXMLVal_ElementDeclarationImpl;

struct QoXMLVal_SchemaDFALimits
{
    // Leaves of the model, the end leaf included.
    uint32_t positions = 1000000;
    // Words of the follow sets together.
    size_t followEntries = size_t(1) << 24;
    // Substitution-group members added to the name sets of the checks, and names indexed for
    // matching members, together.
    size_t substitutionExpansions = size_t(1) << 22;
    // Occurrence records, and the entries of the tokens' entered and exit lists together.
    size_t counters = 1000000;
    size_t counterEntries = size_t(1) << 24;
    // Nesting of the syntax tree (after groups without a range merge into their parents), and of
    // the particles walked to make it.
    uint32_t treeDepth = 4096;
    size_t particleNesting = 1000000;
    // Tokens compared and inserted by the Unique Particle Attribution checks.
    size_t checkWork = size_t(1) << 26;
};

// The names a head's substitution group adds, indexed once per declaration and shared by every
// token of it.
// A name of the ambiguity checks' sets: views into the token that brought it (its declaration's
// name or its substitution group's member list), which the set holds as the value.
// The key carries its hash, worked out once where the name is first known (a token, a member), so
// that the sets' insertions, look-ups and rehashes do not hash the namespace and name again.
struct QoXMLVal_SchemaDFANameKey
{
    std::u16string_view ns;
    std::u16string_view localName;
    size_t hash = 0;

    static size_t HashOf(std::u16string_view ns, std::u16string_view localName) noexcept
    {
        const size_t a = std::hash<std::u16string_view>{}(ns);
        const size_t b = std::hash<std::u16string_view>{}(localName);
        return b ^ (a + 0x9e3779b97f4a7c15ull + (b << 6) + (b >> 2));
    }
    bool operator==(const QoXMLVal_SchemaDFANameKey& other) const
    {
        return hash == other.hash && localName == other.localName && ns == other.ns;
    }
};

struct QoXMLVal_SchemaDFANameKeyHash
{
    size_t operator()(const QoXMLVal_SchemaDFANameKey& key) const noexcept { return key.hash; }
};

using QoXMLVal_SchemaDFANameSet =
    std::unordered_map<QoXMLVal_SchemaDFANameKey, QoDFAToken, QoXMLVal_SchemaDFANameKeyHash>;

struct QoXMLVal_SchemaDFAMembers
{
    struct Member
    {
        std::u16string localName;
        std::u16string ns;
        QoSymbol declaration;
        size_t nameHash = 0; // QoXMLVal_SchemaDFANameKey::HashOf(ns, localName)
    };
    QoXMLVal_SchemaDFAMembers() = default;
    // The keys of byKey view the members' own texts.
    QoXMLVal_SchemaDFAMembers(const QoXMLVal_SchemaDFAMembers&) = delete;
    QoXMLVal_SchemaDFAMembers& operator=(const QoXMLVal_SchemaDFAMembers&) = delete;

    // Its room is kept before the first member comes, so that no member moves once keyed.
    std::vector<Member> members;
    std::unordered_map<QoXMLVal_SchemaDFANameKey, size_t, QoXMLVal_SchemaDFANameKeyHash> byKey;

    const Member* Find(std::u16string_view localName, std::u16string_view ns) const;
    static std::u16string Key(std::u16string_view localName, std::u16string_view ns);
};

// What every token of a schema automaton keeps beside the core token.
class QoXMLVal_SchemaDFATokenBase : public QoDFATokenImpl
{
public:
    // The declaration, wildcard or nothing behind the token.
    virtual QoSymbol GetComponent() const { return QoSymbol(); }
    // Like Matches; on true, the component that accepts the name goes to component when given.
    virtual bool MatchesComponent(std::u16string_view localName, std::u16string_view ns,
                                  QoSymbol* component) const = 0;
    bool Matches(std::u16string_view localName, std::u16string_view ns) const override
    {
        return MatchesComponent(localName, ns, nullptr);
    }
    void AddEnteredCounter(int32_t index) final { entered.push_back(index); }
    const QoDFACounterList* GetEnteredCounters() const override { return entered.empty() ? nullptr : &entered; }
    void AddExitCounter(int32_t index) final { exits.push_back(index); }
    const QoDFACounterList* GetExitCounters() const override { return exits.empty() ? nullptr : &exits; }
    QoXMLVal_SchemaDFATokenBase* AsSchemaToken() override { return this; }
    // The positions that this token stands for; the empty set where a class keeps none.
    virtual const QoDFABits& GetPositions() const { return QoDFABits::GetEmpty(); }
    virtual void AddPosition(uint32_t) {}
    virtual bool IsImpossible() const { return false; }
    // The substitution group that a name token stands for besides its own name; none otherwise.
    virtual const QoXMLVal_SchemaDFAMembers* GetSubstitutionMembers() const { return nullptr; }

protected:
    QoDFACounterList entered;
    QoDFACounterList exits;
};

// An element declaration, or with none the end token.
class QoXMLVal_SchemaDFAQNameToken : public QoXMLVal_SchemaDFATokenBase
{
public:
    QoXMLVal_SchemaDFAQNameToken(const QoSymbol& declaration, const QoSymbol& particle,
                                 std::shared_ptr<const QoXMLVal_SchemaDFAMembers> members);
    // With the declaration's own object (null for none), already found by the caller.
    QoXMLVal_SchemaDFAQNameToken(const QoSymbol& declaration, const QoXMLVal_ElementDeclarationImpl* impl,
                                 const QoSymbol& particle, std::shared_ptr<const QoXMLVal_SchemaDFAMembers> members);
    std::u16string_view GetLocalName() const override { return localName; }
    std::u16string_view GetNamespace() const override { return ns; }
    QoSymbol GetComponent() const override { return declaration; }
    bool MatchesComponent(std::u16string_view name, std::u16string_view uri,
                          QoSymbol* component) const override;
    const QoDFABits& GetPositions() const override { return positions; }
    void AddPosition(uint32_t position) override { positions.Insert(position); }
    const QoXMLVal_SchemaDFAMembers* GetMembers() const { return members.get(); }
    // The name as a key of the checks' sets, its hash worked out when first asked (most tokens never
    // enter a set).
    QoXMLVal_SchemaDFANameKey GetNameKey() const
    {
        if (!nameHashed)
        {
            nameHash = QoXMLVal_SchemaDFANameKey::HashOf(ns, localName);
            nameHashed = true;
        }
        return {ns, localName, nameHash};
    }
    const QoXMLVal_SchemaDFAMembers* GetSubstitutionMembers() const override { return members.get(); }
    bool IsAbstract() const;

    // Inserts the token, then a token for every member of its substitution group (with the token's
    // particle), into names. With clash given, the first name already present stops it: the token
    // there goes to *clash and the answer is false. Every member added is charged to owner.
    static bool AddTokenAndSubstitutes(QoXMLVal_SchemaDFANameSet& names,
                                       const QoDFAToken& token, QoDFAToken* clash, QoXMLVal_SchemaDFA& owner);

private:
    QoSymbol declaration;
    // The declaration's name and namespace, held so that the views into their texts stay valid: no
    // leaf copies a name.
    QoSymbol nameText;
    QoSymbol nsText;
    std::u16string_view localName;
    std::u16string_view ns;
    mutable size_t nameHash = 0;
    mutable bool nameHashed = false;
    QoDFABits positions;
    std::shared_ptr<const QoXMLVal_SchemaDFAMembers> members;
};

class QoXMLVal_SchemaDFAanyToken : public QoXMLVal_SchemaDFATokenBase
{
public:
    QoXMLVal_SchemaDFAanyToken(const QoSymbol& wildcard, int32_t position, const QoSymbol& particle);
    // Its position in decimal: every wildcard position is a token of its own.
    std::u16string_view GetLocalName() const override { return name; }
    int32_t GetKind() const override { return 4; }
    QoSymbol GetComponent() const override { return wildcard; }
    bool MatchesComponent(std::u16string_view name, std::u16string_view uri,
                          QoSymbol* component) const override;
    bool Overlaps(const QoDFATokenImpl& other) const override;

private:
    std::u16string name;
    QoSymbol wildcard;
};

// The token of an empty choice: no name is accepted, so the content can never be complete.
class QoXMLVal_SchemaDFATokenImpossible : public QoXMLVal_SchemaDFATokenBase
{
public:
    explicit QoXMLVal_SchemaDFATokenImpossible(const QoSymbol& particle) { this->particle = particle; }
    std::u16string_view GetLocalName() const override { return {}; }
    bool MatchesComponent(std::u16string_view, std::u16string_view, QoSymbol*) const override
    {
        return false;
    }
    bool Overlaps(const QoDFATokenImpl& other) const override { return &other == this; }
    const QoDFABits& GetPositions() const override { return positions; }
    void AddPosition(uint32_t position) override { positions.Insert(position); }
    bool IsImpossible() const override { return true; }

private:
    QoDFABits positions;
};

// ---- syntax-tree nodes ----
// Groups and occurrence nodes keep their nullability, found once after the tree is made, so that
// asking it never walks the tree again.

class QoXMLVal_SchemaDFAOrNode : public QoDFAOrNode
{
public:
    bool IsNullable() const override { return nullable; }
    bool nullable = false;
};

class QoXMLVal_SchemaDFACatNode : public QoDFACatNode
{
public:
    bool IsNullable() const override { return nullable; }
    bool nullable = true;
};

class QoXMLVal_SchemaDFACountedNode : public QoDFACountedNode
{
public:
    // -1 is unbounded.
    QoXMLVal_SchemaDFACountedNode(int32_t minimum, int32_t maximum)
        : minimum(minimum), maximum(maximum), effectiveMinimum(minimum), effectiveMaximum(maximum)
    {
    }
    bool IsNullable() const override { return nullable; }
    int32_t GetMin() const override { return minimum; }
    int32_t GetMax() const override { return maximum; }
    void SetEffectiveMin(int32_t value) override { effectiveMinimum = value; }
    void SetEffectiveMax(int32_t value) override { effectiveMaximum = value; }
    int32_t GetEffectiveMin() const override { return effectiveMinimum; }
    int32_t GetEffectiveMax() const override { return effectiveMaximum; }
    bool nullable = false;

private:
    int32_t minimum;
    int32_t maximum;
    int32_t effectiveMinimum;
    int32_t effectiveMaximum;
};

class QoXMLVal_SchemaDFAZeroOrOneNode : public QoXMLVal_SchemaDFACountedNode
{
public:
    QoXMLVal_SchemaDFAZeroOrOneNode() : QoXMLVal_SchemaDFACountedNode(0, 1) {}
};

class QoXMLVal_SchemaDFAZeroOrMoreNode : public QoXMLVal_SchemaDFACountedNode
{
public:
    QoXMLVal_SchemaDFAZeroOrMoreNode() : QoXMLVal_SchemaDFACountedNode(0, -1) {}
};

class QoXMLVal_SchemaDFAOneOrMoreNode : public QoXMLVal_SchemaDFACountedNode
{
public:
    QoXMLVal_SchemaDFAOneOrMoreNode() : QoXMLVal_SchemaDFACountedNode(1, -1) {}
};

// A name token (a declaration or the end marker) or the impossible token.
class QoXMLVal_SchemaDFALeafNode : public QoDFALeafNode
{
public:
    QoXMLVal_SchemaDFALeafNode(int32_t position, QoDFAToken token) : QoDFALeafNode(position, std::move(token))
    {
    }
};

class QoXMLVal_SchemaDFAanyNode : public QoDFALeafNode
{
public:
    QoXMLVal_SchemaDFAanyNode(int32_t position, QoDFAToken token) : QoDFALeafNode(position, std::move(token))
    {
    }
};

// ---- the automaton ----

class QoXMLVal_SchemaDFA : public QoDFA
{
public:
    // The particle is the content type's particle; the validator owns the components and is the
    // context of every error raised here.
    QoXMLVal_SchemaDFA(QoXMLVal_SchemaValidator* validator, const QoSymbol& particle,
                       const QoXMLVal_SchemaDFALimits& limits = QoXMLVal_SchemaDFALimits());
    ~QoXMLVal_SchemaDFA() override;

    // Final: the counting table asks for the counters at every step, and reaches them without a
    // virtual call.
    std::vector<QoDFACounter>* GetCounters() final { return &counters; }
    void SetCounters(const std::vector<QoDFACounter>& value) override { counters = value; }
    void ResetCounts() override;
    void SaveCounters() override { savedCounters = counters; }
    void RestoreCounters() override;
    void CreateTable(const QoDFAFollowSets& follow, const QoDFANode* root) override;
    // Final: the counters reach the tokens it makes as its own classes.
    QoDFANode* BuildTree() final;
    bool Check(QoDFANode* root, const QoDFAFollowSets& follow) override;
    void RegisterCounter(QoDFACounter&& counter) override;
    // Unique Particle Attribution across the end of this automaton's content and the start of
    // next's, which follows it in a derived type. Must run before either table is compiled.
    virtual bool CheckSuccessor(QoXMLVal_SchemaDFA* next);

    // The node of a particle, model group, element declaration or wildcard; none for what compiles
    // to nothing. The context is the particle that leaves record; empty, the component is its own.
    QoDFANode* CompileParticle(const QoSymbol& component, int32_t& counter, const QoSymbol& context);

    bool NeedsCounters() const { return needsCounters; }
    // The owner may ask for the counting table after the build and before the table is compiled.
    void SetNeedsCounters(bool value) { needsCounters = value; }
    const QoSymbol& GetContentParticle() const { return particle; }
    QoXMLVal_SchemaValidator* GetValidator() const { return validator; }
    const QoDFABits& GetBoundaryPositions() const { return boundary; }
    const QoXMLVal_SchemaDFALimits& GetLimits() const { return limits; }

    // The component behind a token of a schema automaton (a declaration or wildcard); empty
    // otherwise.
    static QoSymbol GetTokenComponent(const QoDFAToken& token);

    // Charged by the checks; each raises the limit error once its total passes the limit.
    void ChargeSubstitutions(size_t count);
    void ChargeCheckWork(size_t count);

protected:
    void FollowLimitReached(size_t limit) override;

private:
    using NameSet = QoXMLVal_SchemaDFANameSet;

    void CheckLoops(const QoDFAFollowSets& follow);
    void CheckLoop(const QoDFABits& first, const QoDFABits& last, const QoDFAFollowSets& follow);
    // What the checks ask of the token at a position, found once per position: whether they pass
    // it by (none, or the token of an empty choice), whether it is a wildcard, and for a name its
    // name and substitution group.
    struct TokenFacts
    {
        const QoDFATokenImpl* impl = nullptr;
        QoXMLVal_SchemaDFATokenBase* schema = nullptr;
        bool passed = true;
        bool wildcard = false;
        std::u16string_view ns;
        std::u16string_view localName;
        const QoXMLVal_SchemaDFAMembers* members = nullptr;
    };
    // The facts found before stay in line: the checks ask each position many times.
    const TokenFacts& FactsAt(uint32_t position)
    {
        if (position < tokenFacts.size() && tokenFacts[position].impl == GetTokenAt(position).Get())
            return tokenFacts[position];
        return FindFactsAt(position);
    }
    const TokenFacts& FindFactsAt(uint32_t position);
    // The loop check for the usual case, with no name sets made: true when it settled that the loop
    // is not ambiguous, false (nothing charged or changed) when the full check must run.
    bool CheckLoopWithoutSets(const QoDFABits& first, uint32_t lo, uint32_t hi, uint32_t some,
                              const QoDFAFollowSets& follow);
    void CheckTree(QoDFANode* root, const QoDFAFollowSets& follow);
    void CheckFirstSet(const QoDFABits& set, uint32_t skip);
    // The first-set check for a few names without wildcards or substitution groups, with no name
    // set made: false (nothing charged) when the full check must run.
    bool CheckFirstSetWithoutSets(const QoDFABits& set, uint32_t skip);
    void CheckTokenGroups(const NameSet& aNames, const std::vector<QoDFAToken>& aWildcards,
                          const NameSet& bNames, const std::vector<QoDFAToken>& bWildcards);
    void CollectTokens(const QoDFABits& positions, NameSet& names, std::vector<QoDFAToken>& wildcards);
    void CollectBoundaryTokens();
    void FinishTree(QoDFANode* root);
    std::shared_ptr<const QoXMLVal_SchemaDFAMembers> MembersOf(const QoXMLVal_ElementDeclarationImpl* d);
    // impl is the declaration's object, null for the end token.
    QoDFAToken NewNameToken(const QoSymbol& declaration, const QoXMLVal_ElementDeclarationImpl* impl,
                            const QoSymbol& particle);
    [[noreturn]] void RaiseAmbiguity(const QoDFAToken& value, const QoDFAToken& detail) const;
    [[noreturn]] void RaiseLimit(const char16_t* what, uint64_t limit) const;

    QoXMLVal_SchemaValidator* validator;
    QoSymbol particle;
    std::vector<QoDFACounter> counters;
    std::vector<QoDFACounter> savedCounters;
    bool needsCounters = false;
    QoDFABits boundary;
    // The tokens that may end a content, linked to those of the bases before it where the content
    // after them may be empty. Never changed once made and shared along an extension chain, so
    // that passing a boundary on costs no copy; a link grown past a few steps is made flat again.
    struct BoundaryTokens
    {
        NameSet names;
        std::vector<QoDFAToken> wildcards;
        std::shared_ptr<const BoundaryTokens> before;
        size_t depth = 0;
    };
    static constexpr size_t boundaryDepthLimit = 32;
    std::shared_ptr<const BoundaryTokens> boundaryTokens; // made on the first successor check
    std::shared_ptr<const BoundaryTokens> precedingTokens;

    QoXMLVal_SchemaDFALimits limits;
    size_t substitutions = 0;
    size_t checkWork = 0;
    size_t counterEntries = 0;
    std::unordered_map<const void*, std::shared_ptr<const QoXMLVal_SchemaDFAMembers>> memberIndex;
    std::vector<TokenFacts> tokenFacts; // by position
};
