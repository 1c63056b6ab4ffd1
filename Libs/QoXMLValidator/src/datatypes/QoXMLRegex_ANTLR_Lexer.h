#pragma once

// The lexer of the pattern language. Although a lexer, it does the whole parse: one token covers
// the longest prefix of the pattern that forms an expression, and its rules build the syntax tree
// as they scan. A pattern that goes wrong raises an exception of the run time; ErrorPosition then
// gives the offset, in code units, of the offending character.

#include <cstdint>

#include "Libs/QoXMLValidator/src/datatypes/QoANTLRCharScanner.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexCharClass.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexTree.h"

struct QoXMLRegex_ANTLR_LexerTokenTypes
{
    static constexpr int32_t REGEXP = 4;
    static constexpr int32_t RegExp = 5;
    static constexpr int32_t Branch = 6;
    static constexpr int32_t Piece = 7;
    static constexpr int32_t Quantifier = 8;
    static constexpr int32_t Quantity = 9;
    static constexpr int32_t QuantValue = 10;
    static constexpr int32_t QuantExact = 11;
    static constexpr int32_t Atom = 12;
    static constexpr int32_t NormalChar = 13;
    static constexpr int32_t CharClass = 14;
    static constexpr int32_t CharClassExpr = 15;
    static constexpr int32_t BracketText = 16;
    static constexpr int32_t BracketBody = 17;
    static constexpr int32_t SingleCharNoEsc = 19;
    static constexpr int32_t CharClassEsc = 20;
    static constexpr int32_t EscText = 21;
    static constexpr int32_t SingleCharEsc = 22;
    static constexpr int32_t CatEsc = 23;
    static constexpr int32_t CatEscText = 24;
    static constexpr int32_t ComplEsc = 25;
    static constexpr int32_t ComplEscText = 26;
    static constexpr int32_t CharProp = 27;
    static constexpr int32_t CharPropText = 28;
    static constexpr int32_t IsCategory = 29;
    static constexpr int32_t Letters = 30;
    static constexpr int32_t Marks = 31;
    static constexpr int32_t Numbers = 32;
    static constexpr int32_t Punctuation = 33;
    static constexpr int32_t Separators = 34;
    static constexpr int32_t Symbols = 35;
    static constexpr int32_t Others = 36;
    static constexpr int32_t IsBlock = 37;
    static constexpr int32_t BlockLetter = 38;
    static constexpr int32_t MultiCharEsc = 40;
    static constexpr int32_t WildcardEsc = 41;
};

class QoXMLRegex_ANTLR_LexerBase : public antlr::CharScanner
{
public:
    using antlr::CharScanner::CharScanner;
    const QoXMLRegexTree& GetTree() const { return tree; }

protected:
    QoXMLRegexTree tree;
};

class QoXMLRegex_ANTLR_Lexer : public QoXMLRegex_ANTLR_LexerBase, public QoXMLRegex_ANTLR_LexerTokenTypes
{
public:
    // Groups and nested brackets deeper than this fail: the rules recurse once per level.
    static constexpr int maxNesting = 256;
    // Counts are kept as signed 32-bit numbers; a larger one fails rather than wrap.
    static constexpr uint64_t maxCount = 0x7FFFFFFF;
    // Characters and classes a pattern may hold: each takes a position of the automaton unless it
    // is repeated zero times, so more than its position budget fails at once, at the first
    // character, before the tree of a huge pattern is built.
    static constexpr uint32_t maxLeaves = 200000;
    // The ranges of all the classes of those leaves together: a category or a complement has
    // hundreds, and the tree holds one class per leaf.
    static constexpr uint64_t maxClassRanges = 1000000;

    explicit QoXMLRegex_ANTLR_Lexer(antlr::CharInputStream& input);

    antlr::TokenRef NextToken() override;
    bool GetLiteralsCaseSensitive() const override { return true; }

    // After a failed scan: the offset of the offending character, tabs counted as one.
    int64_t ErrorPosition() const;

private:
    struct QuantifierRecord
    {
        int32_t kind = 2; // 0 one or more, 1 zero or more, 2 zero or one, 3 counted
        uint64_t min = ~uint64_t(0);
        uint64_t max = ~uint64_t(0); // all bits set: unbounded
    };

    void mREGEXP(bool createToken);
    int32_t mRegExp(bool createToken);
    int32_t mBranch(bool createToken);
    int32_t mPiece(bool createToken);
    QuantifierRecord mQuantifier(bool createToken);
    QuantifierRecord mQuantity(bool createToken);
    uint64_t mQuantValue(bool createToken);
    void mQuantExact(bool createToken);
    int32_t mAtom(bool createToken);
    void mNormalChar(bool createToken);
    void mCharClass(bool createToken, QoXMLRegexCharClass& cls);
    void mCharClassExpr(bool createToken, QoXMLRegexCharClass& cls);
    void mBracketText(bool createToken);
    void mBracketBody(bool createToken);
    void mSingleCharNoEsc(bool createToken);
    void mCharClassEsc(bool createToken, QoXMLRegexCharClass& cls);
    void mEscText(bool createToken);
    void mSingleCharEsc(bool createToken);
    void mMultiCharEsc(bool createToken);
    void mCatEsc(bool createToken, QoXMLRegexCharClass& cls);
    void mComplEsc(bool createToken, QoXMLRegexCharClass& cls);
    void mPropEscText(bool createToken, bool complement);
    void mCharProp(bool createToken, QoXMLRegexCharClass& cls);
    void mCharPropText(bool createToken);
    void mIsCategory(bool createToken);
    void mCategoryRule(char16_t major, int32_t type, const char16_t* minors, bool createToken);
    void mIsBlock(bool createToken);
    void mWildcardEsc(bool createToken);

    void MakeToken(int32_t type, size_t textStart, bool createToken);
    [[noreturn]] void NoViableAlt();
    // Raises an error of the lexer's own at the character back characters before the current one.
    [[noreturn]] void FailBack(int64_t back, const char16_t* message);
    int64_t ConsumedCount() const { return GetInputState()->position; }

    int32_t NewLeaf(int32_t node);

    int nesting = 0;
    uint32_t leaves = 0;
    uint64_t classRanges = 0;
    int64_t errorPosition = -1;
};
