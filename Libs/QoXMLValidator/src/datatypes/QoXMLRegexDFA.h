#pragma once

// A compiled pattern: its position automaton and the deterministic states built lazily from it
// while texts are matched, in a table of at most stateLimit states whose entries are replaced
// under a moving cursor when it is full. Steps take whole characters (code points).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Libs/QoXMLValidator/src/datatypes/QoDFABits.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexCharClass.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexTree.h"
#include "Libs/qocore/QoSymbol.h"

struct QoXMLRegexTransition
{
    QoXMLRegexCharClass charClass;
    int32_t target; // a state, or TargetUnknown
};

struct QoXMLRegexState
{
    QoDFABits positions;
    // Made on the state's first step by a character beyond ASCII; they then cover every character
    // that its positions accept.
    std::vector<QoXMLRegexTransition> transitions;
    bool transitionsKnown = false;
    // Per ASCII character the step once taken (a state, or TargetNone), TargetUnknown before; empty
    // until the first such step.
    std::vector<int32_t> ascii;
};

class QoXMLRegexDFA
{
public:
    static constexpr int32_t TargetNone = -1;
    static constexpr int32_t TargetUnknown = -2;
    static constexpr uint32_t compiledStateLimit = 1024;
    // Counted repetitions are built as copies of their operand, exactly; a pattern whose copies
    // would pass this many positions is refused rather than built loosely.
    static constexpr uint32_t maxPositions = 200000;
    // The other two things a pattern's size is made of: the 64-position words of all follow sets
    // together, and the ranges of its distinct classes (each class leaf's class is held once, however
    // often its group is repeated). Past either the pattern is refused like one with too many
    // positions.
    static constexpr uint64_t maxFollowWords = 8 * uint64_t(maxPositions);
    static constexpr uint64_t maxClassRanges = 1000000;

    explicit QoXMLRegexDFA(uint32_t stateLimit = compiledStateLimit) : stateLimit(stateLimit) {}
    virtual ~QoXMLRegexDFA() = default;
    QoXMLRegexDFA(const QoXMLRegexDFA&) = default;
    QoXMLRegexDFA& operator=(const QoXMLRegexDFA&) = default;

    // Compiles the pattern's characters up to its first U+0000. On failure *errorPos (when given)
    // points into PatternText() at the character where the scan stopped, every character counted
    // as one, or at the first character when the pattern is beyond the position budget.
    [[nodiscard]] bool Compile(const QoSymbol& pattern, const char16_t** errorPos);
    // How one of the last patterns compiled on this thread with the default budget ended: false when
    // the text is not among them; else stoppedAt is -1 for a pattern that compiled, or the offset of
    // the character where the scan stopped. A report that marks that place reads it here rather than
    // compile the pattern once more.
    static bool FindRecentCompile(std::u16string_view text, int64_t& stoppedAt);
    // The whole text against a compiled automaton, one character (a surrogate pair is one) per
    // step. On failure *errorPos points at the first code unit after the longest prefix that some
    // accepted text begins with, or at the terminating U+0000.
    [[nodiscard]] bool Match(const char16_t* text, const char16_t** errorPos);

    static constexpr uint32_t intersectionStateLimit = 10;

    // result accepts exactly the texts both accept (both compiled). Pairs of positions are
    // counted in 64 bits and kept to maxPositions, the links between them to maxFollowWords, both
    // checked as they grow; beyond that the result is false and result is left empty, never
    // approximated.
    [[nodiscard]] bool Intersect(QoXMLRegexDFA& result, const QoXMLRegexDFA& other) const;
    // A shortest accepted text, one readable character per position; false when none exists.
    [[nodiscard]] bool GenerateSample(std::u16string& out) const;

    // False when the pattern passes maxPositions, maxFollowWords or maxClassRanges; the automaton
    // is then empty.
    [[nodiscard]] bool BuildFromTree(const QoXMLRegexTree& tree);

    void ResetStates();
    uint32_t FindOrAddState(const QoDFABits& positions, uint32_t from);
    void InvalidateTransitions();
    void AddTransition(uint32_t state, const QoXMLRegexCharClass& cls, int32_t target);
    void InitTransitions(uint32_t state);
    int32_t Step(uint32_t state, char32_t c);
    bool IsAccepting(int32_t state) const;

    uint32_t PositionCount() const { return positionCount; }
    const QoDFABits& FollowPositions(uint32_t p) const
    {
        return p < followPositions.size() ? followPositions[p] : QoDFABits::GetEmpty();
    }
    const QoXMLRegexCharClass& PositionClass(uint32_t p) const { return classes[positionClasses[p]]; }
    // The distinct classes the positions refer to.
    size_t ClassCount() const { return classes.size(); }
    const QoDFABits& FirstPositions() const { return firstPositions; }
    const QoDFABits& FinalPositions() const { return finalPositions; }
    const std::vector<QoXMLRegexState>& States() const { return states; }
    uint32_t StateLimit() const { return stateLimit; }
    void SetStateLimit(uint32_t limit) { stateLimit = limit; }
    const QoSymbol& PatternText() const { return patternText; }
    // States added or replaced since the automaton was built.
    uint64_t StatesMade() const { return statesMade; }
    void SetPatternText(const QoSymbol& text) { patternText = text; }

private:
    struct Sets
    {
        QoDFABits first;
        QoDFABits last;
        bool nullable = true;
    };

    bool ComputePositions(const QoXMLRegexTree& tree, int32_t node, Sets& out);
    // out becomes out followed by next; next's last set is taken over.
    void Concatenate(Sets& out, Sets& next);
    bool ComputeCounted(const QoXMLRegexTree& tree, const QoXMLRegexNode& n, Sets& out);
    bool NewPosition(uint32_t classIndex, Sets& out);
    // The class of a leaf of the tree, added on the leaf's first position and shared by the others.
    bool LeafClass(int32_t node, const QoXMLRegexCharClass& cls, uint32_t& classIndex);
    // Past maxFollowWords it stops adding and sets overBudget.
    void AddFollow(uint32_t position, const QoDFABits& set);
    bool IsLive(uint32_t state) const;
    // The state that the positions of state whose classes hold c lead to, or TargetNone. With alike
    // (the whole range on entry) it also narrows that to the characters that behave like c there;
    // without it no class is built or split.
    int32_t StepByPositions(uint32_t state, char32_t c, QoXMLRegexCharClass* alike);
    // True for the first position of its class in the current pass over a state.
    bool FirstOfClass(uint32_t p);
    // What stepping by positions needs besides the follow sets, made on first use and shared by
    // copies of the automaton.
    struct PositionSteps
    {
        size_t words = 0;
        std::vector<int64_t> distances;           // follow distances many positions share
        std::vector<std::vector<uint64_t>> takes; // per distance, the positions that have it
        std::vector<uint64_t> others;             // positions with other follow positions
        bool byMasks = false;
        // Per word of positions, the classes met in it with their positions there: wordStarts[w]
        // to wordStarts[w + 1] in wordClasses.
        std::vector<uint32_t> wordStarts;
        std::vector<std::pair<uint32_t, uint64_t>> wordClasses;
    };
    const PositionSteps& GetPositionSteps();
    // The rest of a text from the positions of a state, one set of positions per step and no
    // states built; the same verdict and error position as Match.
    bool MatchPositions(const PositionSteps& steps, const QoDFABits& from, const char16_t* p,
                        const char16_t** errorPos) const;
    static uint64_t HashPositions(const QoDFABits& positions);

    std::vector<QoDFABits> followPositions;
    // Per position, the index of its class in classes.
    std::vector<uint32_t> positionClasses;
    std::vector<QoXMLRegexCharClass> classes;
    // While a tree is built: per node, the index of a leaf's class plus one (0: none yet).
    std::vector<uint32_t> leafClasses;
    // Per class, the pass over a state that last met it.
    std::vector<uint64_t> classStamps;
    uint64_t classPass = 0;
    uint64_t followWords = 0;
    uint64_t classRanges = 0;
    bool overBudget = false;
    std::vector<QoXMLRegexState> states;
    // States by the hash of their positions, so that finding a state does not scan the table.
    std::unordered_multimap<uint64_t, uint32_t> stateIndex;
    bool evictUpward = true;
    uint32_t evictCursor = 0;
    uint64_t statesMade = 0;
    std::shared_ptr<const PositionSteps> positionSteps;
    uint32_t stateLimit;
    QoDFABits firstPositions;
    QoDFABits finalPositions;
    uint32_t positionCount = 0;
    QoSymbol patternText;
};
