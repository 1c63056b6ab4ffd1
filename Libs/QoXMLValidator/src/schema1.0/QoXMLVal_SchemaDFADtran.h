#pragma once

// The counting position table of a content automaton: its state is the position matched last (-1
// before the first element, 0 after a refused one), which is enough because the model passed the
// Unique Particle Attribution checks, and its steps count the iterations of every occurrence range
// in the automaton's counter records, refusing to pass a maximum or to leave a range below its
// minimum.
//
// Counter modes: 0 counts nothing, 1 counts and enforces maxima only, 2 (validation) enforces both.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "Libs/QoXMLValidator/src/contentmodel/QoDFA.h"

class QoXMLVal_SchemaDFA;
class QoXMLVal_SchemaDFATokenBase;

class QoXMLVal_SchemaDFADtran : public QoDFADtran
{
public:
    explicit QoXMLVal_SchemaDFADtran(QoXMLVal_SchemaDFA* owner);

    // Copies the follow sets and the root's first positions; true.
    bool Build(const QoDFAFollowSets& follow, const QoDFANode* root) override;
    // As Build, taking the follow sets over.
    void AdoptFollowSets(QoDFAFollowSets&& follow, const QoDFANode* root);

    // On a transition the token taken goes to tokenOut: for a substitution-group member, a token of
    // the member's declaration at the head's position.
    int32_t Next(int32_t state, std::u16string_view localName, std::u16string_view ns,
                 QoDFAToken* tokenOut) const override;
    const QoDFABits& GetStateSet(int32_t state) const override;
    // What may come next: exact except where a range's count decides between staying in it and
    // leaving it (then the range's first tokens, or those and what follows it).
    void GetTokensAt(std::vector<QoDFAToken>& out, int32_t state) const override;
    bool IsIncomplete(int32_t state) const override;
    void SetCounterMode(int32_t value) override { mode = value; }
    int32_t GetCounterMode() const { return mode; }
    // States are positions below the end position.
    size_t GetStateCount() const override;

    bool IsOutsideLoop(int32_t position, size_t counter) const;
    bool IsNewIteration(int32_t from, int32_t to, size_t counter, int32_t compositor) const;
    bool CheckCounters(int32_t from, int32_t to, const QoDFAToken& token) const;
    void ResetNestedCounts(int32_t to, size_t counter) const;
    bool CheckLeave(int32_t from, int32_t to) const;
    void AddExpandedToken(const QoDFAToken& token, std::vector<QoDFAToken>& out) const;

private:
    void Setup(const QoDFANode* root);
    const QoDFAToken& TokenAt(int32_t position) const;
    // The schema token behind a position or a column; null for a token of another class.
    const QoXMLVal_SchemaDFATokenBase* SchemaTokenAt(int32_t position) const;
    const QoXMLVal_SchemaDFATokenBase* SchemaColumn(const QoDFAToken* column) const;
    // The inner ranges entered at the range's first positions, as (first position, inner range).
    const std::vector<std::pair<uint32_t, int32_t>>& InnerEntries(size_t counter) const
    {
        return innerKnown[counter] ? inner[counter] : FindInnerEntries(counter);
    }
    const std::vector<std::pair<uint32_t, int32_t>>& FindInnerEntries(size_t counter) const;
    // Whether the range's iterations can make its minimum: an inner range that is the whole body
    // takes its repetitions greedily, and they may as well be iterations of this range.
    bool ReachesMinimum(size_t counter) const;

    QoXMLVal_SchemaDFA* schemaOwner;
    QoDFABits initial;
    QoDFAFollowSets follow;
    int32_t mode = 2;
    // Positions whose token takes names other than its own: wildcards and heads of substitution
    // groups.
    QoDFABits broad;
    // By counter: the smallest first and the largest last position.
    std::vector<uint32_t> low;
    std::vector<uint32_t> high;
    mutable std::vector<std::vector<std::pair<uint32_t, int32_t>>> inner;
    mutable std::vector<bool> innerKnown;
    // The tokens never change after the build: their schema class is looked up once, by position and
    // by column, not at every step.
    std::vector<const QoXMLVal_SchemaDFATokenBase*> positionTokens;
    std::vector<const QoXMLVal_SchemaDFATokenBase*> columnTokens;
};
