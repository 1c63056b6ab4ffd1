/*
 * Parses a pattern by recursive descent while scanning it as a single token. NextToken enters
 * mREGEXP, which goes down through alternatives, branches and pieces to atoms; these rules return
 * node numbers of the shared tree, while the class rules fill a QoXMLRegexCharClass passed by
 * reference. A rule called with true leaves its text in returnedToken, which the caller reads
 * before calling another rule. Bracket expressions are scanned twice, first as balanced text and
 * then by ParseCharClassExpr. The counters and errorPosition are reset at the start of a pattern,
 * and failures leave by exception.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegex_ANTLR_Lexer.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexCharClassExpr.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexUnicode.h"

namespace
{
// The lexer's vocabulary is U+0000..U+FFFD. A set is either the listed characters or every
// character of the vocabulary but them: the words are filled at once and the few listed bits
// flipped, so that building the sets costs nothing next to reading the first pattern.
std::vector<uint32_t> QoRegexLexerSetWords(size_t words, std::u16string_view listed, bool allBut)
{
    // U+FFFE and U+FFFF stay outside the sets even when words has room for them: 4096 words hold
    // 131072 bits, yet bits is cut to 65534.
    constexpr size_t vocabulary = 0xFFFE;
    const size_t bits = std::min(vocabulary, 32 * words);
    std::vector<uint32_t> out(words, 0);
    if (allBut)
    {
        // Whole words first, then the remainder: 65534 bits are 2047 full words and 30 low bits of
        // word 2047. Words after that stay zero.
        std::fill(out.begin(), out.begin() + bits / 32, ~uint32_t(0));
        if (bits % 32)
            out[bits / 32] = (uint32_t(1) << (bits % 32)) - 1;
    }
    // The flip clears a bit when allBut filled it and sets it otherwise, so one loop serves both
    // forms. A character listed twice would flip back, so the lists must hold no duplicates.
    for (char16_t c : listed)
        if (c < bits)
            out[c / 32] ^= uint32_t(1) << (c % 32);
    return out;
}

bool QoRegexLexerIsOneOf(char16_t c, std::u16string_view chars)
{
    return chars.find(c) != std::u16string_view::npos;
}

// The lexer's character sets, built on the first pattern read rather than at every program start.
struct QoRegexLexerSets
{
    // The word vectors must stay declared above the bit sets: members are initialised in
    // declaration order, and the bit sets below take the vectors' data pointers.
    std::vector<uint32_t> atomStartWords = QoRegexLexerSetWords(4096, u")*+?]{|}", true);
    std::vector<uint32_t> quantifierStartWords = QoRegexLexerSetWords(2050, u"*+?{", false);
    // Differs from atomStart by also leaving out ( . [ and the backslash, which start an atom but
    // are not plain characters. ^ and - are plain outside brackets.
    std::vector<uint32_t> normalCharWords = QoRegexLexerSetWords(4096, u"()*+.?[\\]{|}", true);
    std::vector<uint32_t> singleCharEscWords = QoRegexLexerSetWords(2050, u"()*+-.?[\\]^nrt{|}", false);
    std::vector<uint32_t> multiCharEscWords = QoRegexLexerSetWords(2050, u"CDISWcdisw", false);
    std::vector<uint32_t> singleCharNoEscWords = QoRegexLexerSetWords(4096, u"[\\]", true);

    antlr::ConstBitSet atomStart{atomStartWords.data(), atomStartWords.size()};
    antlr::ConstBitSet quantifierStart{quantifierStartWords.data(), quantifierStartWords.size()};
    antlr::ConstBitSet normalChar{normalCharWords.data(), normalCharWords.size()};
    antlr::ConstBitSet singleCharEsc{singleCharEscWords.data(), singleCharEscWords.size()};
    antlr::ConstBitSet multiCharEsc{multiCharEscWords.data(), multiCharEscWords.size()};
    antlr::ConstBitSet singleCharNoEsc{singleCharNoEscWords.data(), singleCharNoEscWords.size()};
};

// The static is initialised once even when several threads read their first pattern together, and
// it is constant afterwards.
const QoRegexLexerSets& QoRegexLexerTables()
{
    static const QoRegexLexerSets sets;
    return sets;
}

// Takes the look-ahead value unnarrowed, so a negative value is simply no digit. ASCII digits
// alone count.
bool QoRegexLexerIsDigit(int32_t c)
{
    return c >= u'0' && c <= u'9';
}

bool QoRegexLexerIsHigh(int32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool QoRegexLexerIsLow(int32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

using QoRegexLexerKind = QoXMLRegexNodeKind;
} // namespace

QoXMLRegex_ANTLR_Lexer::QoXMLRegex_ANTLR_Lexer(antlr::CharInputStream& input)
    : QoXMLRegex_ANTLR_LexerBase(std::make_unique<antlr::CharBuffer>(input), true)
{
}

// Yields one token for the longest expression at the current position; text that cannot continue
// it, such as the ) in "a)", stays unread. The tree is complete only when this returns normally.
// Errors of the rules are rewrapped as token stream exceptions, so a caller catches that family
// alone.
antlr::TokenRef QoXMLRegex_ANTLR_Lexer::NextToken()
{
    try
    {
        BeginToken();
        mREGEXP(true);
        antlr::TokenRef token = returnedToken;
        token->SetType(LookUpLiteral(token->GetType()));
        return token;
    }
    catch (const antlr::RecognitionException& e)
    {
        throw antlr::TokenStreamRecognitionException(e);
    }
    catch (const antlr::CharStreamIOException& e)
    {
        throw antlr::TokenStreamIOException(e.cause);
    }
    catch (const antlr::CharStreamException& e)
    {
        throw antlr::TokenStreamException(e.GetMessage());
    }
}

// FailBack and NewLeaf record a position of their own. For other errors the count of consumed
// characters is already the offset of the character that did not fit.
int64_t QoXMLRegex_ANTLR_Lexer::ErrorPosition() const
{
    return errorPosition >= 0 ? errorPosition : ConsumedCount();
}

// The text of a rule is whatever was appended to text since the rule noted its size as start. With
// createToken false nothing changes, so returnedToken still holds the last token made by an inner
// rule.
void QoXMLRegex_ANTLR_Lexer::MakeToken(int32_t type, size_t textStart, bool createToken)
{
    if (!createToken)
        return;
    antlr::TokenRef token = CreateToken(type);
    token->SetText(text.substr(textStart));
    returnedToken = token;
}

void QoXMLRegex_ANTLR_Lexer::NoViableAlt()
{
    throw antlr::NoViableAltForCharException(LookAhead(1), GetFilename(), GetLine(), GetColumn());
}

// For errors noticed after the offending text was consumed. In \p{IsFoo} the unknown block is
// found after 8 characters with back 3, so the error points at offset 5, the F. A back of 0 means
// the character not yet consumed.
void QoXMLRegex_ANTLR_Lexer::FailBack(int64_t back, const char16_t* message)
{
    SetColumn(GetColumn() - back);
    errorPosition = ConsumedCount() - back;
    throw antlr::RecognitionException(message, GetFilename(), GetLine(), GetColumn());
}

// Counts a node already in the tree against both limits and returns it unchanged. The limit itself
// is allowed: leaf 200000 passes and leaf 200001 fails. The error is placed at offset 0 because it
// concerns the pattern as a whole.
int32_t QoXMLRegex_ANTLR_Lexer::NewLeaf(int32_t node)
{
    classRanges += tree.GetNode(node).charClass.Ranges().size();
    if (++leaves > maxLeaves || classRanges > maxClassRanges)
    {
        SetColumn(1);
        errorPosition = 0;
        throw antlr::RecognitionException(u"pattern too large", GetFilename(), GetLine(), GetColumn());
    }
    return node;
}

// Resets the state that the rules share, so an earlier failed scan, which leaves nesting raised,
// cannot affect this one.
void QoXMLRegex_ANTLR_Lexer::mREGEXP(bool createToken)
{
    const size_t start = text.size();
    tree.Init();
    nesting = 0;
    leaves = 0;
    classRanges = 0;
    errorPosition = -1;
    const int32_t expr = mRegExp(false);
    // The end marker is told from a literal # by its node kind. It is made without NewLeaf and so
    // takes nothing from the leaf limit. It becomes the right child of the root, behind the whole
    // expression.
    const int32_t end = tree.NewCharLeaf(QoRegexLexerKind::End, u'#');
    tree.SetRoot(tree.NewBinary(QoRegexLexerKind::Cat, expr, end));
    tree.SetEnd(end);
    MakeToken(REGEXP, start, createToken);
}

// Alternatives group to the left: a|b|c becomes Or(Or(a, b), c). Without a | the branch's node is
// returned as it is, not passed through Collapse.
int32_t QoXMLRegex_ANTLR_Lexer::mRegExp(bool createToken)
{
    const size_t start = text.size();
    int32_t result = mBranch(false);
    while (LookAhead(1) == u'|')
    {
        Match(u'|');
        const int32_t b = tree.Collapse(mBranch(false));
        result = tree.NewBinary(QoRegexLexerKind::Or, tree.Collapse(result), b);
    }
    MakeToken(RegExp, start, createToken);
    return result;
}

// Starts from a Cat node without children, so an empty branch, as after the | in "a|", is still a
// valid node. The loop ends at any character that cannot start an atom; the caller decides whether
// that character fits.
int32_t QoXMLRegex_ANTLR_Lexer::mBranch(bool createToken)
{
    const size_t start = text.size();
    int32_t result = tree.NewBinary(QoRegexLexerKind::Cat, -1, -1);
    while (QoRegexLexerTables().atomStart.Member(LookAhead(1)))
    {
        const int32_t piece = mPiece(false);
        result = tree.AppendChild(result, piece);
    }
    MakeToken(Branch, start, createToken);
    return result;
}

// Takes at most one quantifier. In "a**" the second * can start no atom, so it ends the branch
// instead of quantifying again.
int32_t QoXMLRegex_ANTLR_Lexer::mPiece(bool createToken)
{
    const size_t start = text.size();
    int32_t result = mAtom(false);
    if (QoRegexLexerTables().quantifierStart.Member(LookAhead(1)))
    {
        const QuantifierRecord q = mQuantifier(false);
        int32_t n = -1;
        switch (q.kind)
        {
        case 0:
            n = tree.NewNode(QoRegexLexerKind::OneOrMore);
            break;
        case 1:
            n = tree.NewNode(QoRegexLexerKind::ZeroOrMore);
            break;
        case 2:
            n = tree.NewNode(QoRegexLexerKind::ZeroOrOne);
            break;
        default:
            // The casts keep the values because mQuantifier has refused counts above maxCount. The
            // unbounded mark of all bits set becomes -1 in the tree.
            n = tree.NewCounted(int32_t(q.min), q.max == ~uint64_t(0) ? -1 : int32_t(q.max));
            break;
        }
        result = tree.SetChild(result, n);
    }
    MakeToken(Piece, start, createToken);
    return result;
}

// Turns a quantifier into a kind with bounds; the bounds matter just for kind 3. The counts are
// checked before the closing brace is consumed, so the error of a{3,2} points at the brace, offset
// 5.
QoXMLRegex_ANTLR_Lexer::QuantifierRecord QoXMLRegex_ANTLR_Lexer::mQuantifier(bool createToken)
{
    const size_t start = text.size();
    QuantifierRecord q;
    switch (LookAhead(1))
    {
    case u'*':
        Match(u'*');
        q.kind = 1;
        break;
    case u'+':
        Match(u'+');
        q.kind = 0;
        break;
    case u'?':
        Match(u'?');
        q.kind = 2;
        break;
    case u'{':
        Match(u'{');
        q = mQuantity(false);
        if (q.min > q.max)
            FailBack(0, u"invalid quantifier");
        // A count beyond the tree's signed 32-bit numbers would otherwise wrap into another
        // meaning (a{4294967295} read as unbounded).
        if (q.min > maxCount || (q.max != ~uint64_t(0) && q.max > maxCount))
            FailBack(0, u"quantifier too large");
        // Counts that mean the same as ?, * or + take their kind: {0,1}, {0,} and {1,} build the
        // same nodes as the short forms. Others, such as {0,0} and {1,1}, stay counted.
        if (q.min == 0 && q.max == 1)
            q.kind = 2;
        else if (q.min == 0 && q.max == ~uint64_t(0))
            q.kind = 1;
        else if (q.min == 1 && q.max == ~uint64_t(0))
            q.kind = 0;
        Match(u'}');
        break;
    default:
        NoViableAlt();
    }
    MakeToken(Quantifier, start, createToken);
    return q;
}

// Reads what stands between the braces and leaves the closing one to mQuantifier. {3} gives 3 and
// 3, {3,5} gives 3 and 5, and {3,} gives 3 and the unbounded mark. {,5} fails because a digit must
// come first.
QoXMLRegex_ANTLR_Lexer::QuantifierRecord QoXMLRegex_ANTLR_Lexer::mQuantity(bool createToken)
{
    const size_t start = text.size();
    QuantifierRecord q;
    q.kind = 3;
    q.min = q.max = mQuantValue(false);
    if (LookAhead(1) == u',')
    {
        Match(u',');
        q.max = ~uint64_t(0);
        if (QoRegexLexerIsDigit(LookAhead(1)))
            q.max = mQuantValue(false);
        else if (LookAhead(1) != u'}')
            NoViableAlt();
    }
    else if (LookAhead(1) != u'}')
        NoViableAlt();
    MakeToken(Quantity, start, createToken);
    return q;
}

// The digits come back through returnedToken, hence the true. Saturation keeps a long number from
// overflowing: 4294967296 becomes 4294967295, which is still above maxCount and still differs from
// the 64-bit unbounded mark, so mQuantifier rejects it as too large.
uint64_t QoXMLRegex_ANTLR_Lexer::mQuantValue(bool createToken)
{
    const size_t start = text.size();
    mQuantExact(true);
    // Decimal, saturating at the largest unsigned 32-bit number.
    uint64_t value = 0;
    for (char16_t c : returnedToken->GetText())
        value = std::min<uint64_t>(value * 10 + uint64_t(c - u'0'), 0xFFFFFFFF);
    MakeToken(QuantValue, start, createToken);
    return value;
}

// Needs at least one digit; leading zeros are accepted and do not alter the value.
void QoXMLRegex_ANTLR_Lexer::mQuantExact(bool createToken)
{
    const size_t start = text.size();
    if (!QoRegexLexerIsDigit(LookAhead(1)))
        NoViableAlt();
    while (QoRegexLexerIsDigit(LookAhead(1)))
        MatchRange(u'0', u'9');
    MakeToken(QuantExact, start, createToken);
}

// A group returns its inner node without a wrapper, while a class or a character becomes one
// counted leaf.
int32_t QoXMLRegex_ANTLR_Lexer::mAtom(bool createToken)
{
    const size_t start = text.size();
    int32_t n = -1;
    const int32_t c1 = LookAhead(1);
    if (c1 == u'(')
    {
        // Counted before the parenthesis is matched, so the error points at the one that goes too
        // deep: 256 open levels pass, the next fails. mBracketBody uses the same counter, so
        // groups and nested brackets add up.
        if (++nesting > maxNesting)
            FailBack(0, u"pattern nested too deeply");
        Match(u'(');
        n = mRegExp(false);
        Match(u')');
        --nesting;
    }
    else if (c1 == u'.' || c1 == u'[' || c1 == u'\\')
    {
        // The class rules rely on starting from an empty class, since a single escape adds to what
        // is there. U+0000 is taken out last, after any complement such as \S or \P{L} has brought
        // it in.
        QoXMLRegexCharClass cls;
        mCharClass(false, cls);
        cls.RemoveChar(0);
        n = NewLeaf(tree.NewClassLeaf(QoRegexLexerKind::Class, cls));
    }
    else if (QoRegexLexerTables().normalChar.Member(c1))
    {
        mNormalChar(true);
        const std::u16string t = returnedToken->GetText();
        // A text of two units is a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. An unpaired surrogate keeps its own value.
        char32_t c = t[0];
        if (t.size() == 2)
            c = 0x10000 + ((c - 0xD800) << 10) + (t[1] - 0xDC00);
        n = NewLeaf(tree.NewCharLeaf(QoRegexLexerKind::Char, c));
    }
    else
        NoViableAlt();
    MakeToken(Atom, start, createToken);
    return n;
}

void QoXMLRegex_ANTLR_Lexer::mNormalChar(bool createToken)
{
    const size_t start = text.size();
    const int32_t c1 = LookAhead(1);
    Match(QoRegexLexerTables().normalChar);
    // A surrogate pair is one character: a quantifier after it repeats the whole of it.
    if (QoRegexLexerIsHigh(c1) && QoRegexLexerIsLow(LookAhead(1)))
        Consume();
    MakeToken(NormalChar, start, createToken);
}

// Chooses the rule by the first character and leaves the resulting class in cls. A dot stands for
// every character but line feed and carriage return.
void QoXMLRegex_ANTLR_Lexer::mCharClass(bool createToken, QoXMLRegexCharClass& cls)
{
    const size_t start = text.size();
    switch (LookAhead(1))
    {
    case u'.':
        mWildcardEsc(false);
        cls = QoXMLRegexCharClass::FromRange(0, QoXMLRegexCharClass::maxChar);
        cls.RemoveChar(0x0A);
        cls.RemoveChar(0x0D);
        break;
    case u'[':
        mCharClassExpr(false, cls);
        break;
    case u'\\':
        mCharClassEsc(false, cls);
        break;
    default:
        NoViableAlt();
    }
    MakeToken(CharClass, start, createToken);
}

// The first pass finds the matching bracket and the second gives the text its meaning. By then the
// whole text is consumed, so the distance from the cursor to its end tells how far to go back: a
// stop at offset 2 of 6 units gives back 4.
void QoXMLRegex_ANTLR_Lexer::mCharClassExpr(bool createToken, QoXMLRegexCharClass& cls)
{
    const size_t start = text.size();
    mBracketText(true);
    const std::u16string bracket = returnedToken->GetText();
    const char16_t* cursor = bracket.c_str();
    if (!ParseCharClassExpr(cursor, cls))
        FailBack(int64_t(bracket.size()) - (cursor - bracket.c_str()), u"invalid CharClassExpr");
    MakeToken(CharClassExpr, start, createToken);
}

// The outermost bracket is not counted in nesting; mBracketBody counts those inside it.
void QoXMLRegex_ANTLR_Lexer::mBracketText(bool createToken)
{
    const size_t start = text.size();
    Match(u'[');
    mBracketBody(false);
    Match(u']');
    MakeToken(BracketText, start, createToken);
}

// Checks balance and the spelling of escapes, building no class; ^ and - are ordinary characters
// here. An escaped bracket goes through mEscText and so neither opens nor closes a level. An empty
// body, as in [], fails at the closing bracket.
void QoXMLRegex_ANTLR_Lexer::mBracketBody(bool createToken)
{
    const size_t start = text.size();
    int count = 0;
    for (;; ++count)
    {
        const int32_t c1 = LookAhead(1);
        if (c1 == u'[')
        {
            if (++nesting > maxNesting)
                FailBack(0, u"pattern nested too deeply");
            Match(u'[');
            mBracketBody(false);
            Match(u']');
            --nesting;
        }
        else if (c1 == u'\\')
            mEscText(false);
        else if (QoRegexLexerTables().singleCharNoEsc.Member(c1))
            mSingleCharNoEsc(false);
        else
            break;
    }
    if (count == 0)
        NoViableAlt();
    MakeToken(BracketBody, start, createToken);
}

void QoXMLRegex_ANTLR_Lexer::mSingleCharNoEsc(bool createToken)
{
    const size_t start = text.size();
    Match(QoRegexLexerTables().singleCharNoEsc);
    MakeToken(SingleCharNoEsc, start, createToken);
}

// Decides by the character after the backslash before consuming anything. The token text begins
// with the backslash, so index 1 is the letter that the look-ups need.
void QoXMLRegex_ANTLR_Lexer::mCharClassEsc(bool createToken, QoXMLRegexCharClass& cls)
{
    const size_t start = text.size();
    const int32_t c2 = LookAhead(1) == u'\\' ? LookAhead(2) : -1;
    if (QoRegexLexerTables().singleCharEsc.Member(c2))
    {
        mSingleCharEsc(true);
        cls.AddChar(GetSingleCharEscape(returnedToken->GetText()[1]));
    }
    else if (QoRegexLexerTables().multiCharEsc.Member(c2))
    {
        mMultiCharEsc(true);
        GetMultiCharEscapeClass(returnedToken->GetText().c_str() + 1, cls);
    }
    else if (c2 == u'p')
        mCatEsc(false, cls);
    else if (c2 == u'P')
        mComplEsc(false, cls);
    else
        NoViableAlt();
    MakeToken(CharClassEsc, start, createToken);
}

// Makes the same choice as mCharClassEsc but merely scans, for escapes inside brackets. The two
// must accept the same escapes.
void QoXMLRegex_ANTLR_Lexer::mEscText(bool createToken)
{
    const size_t start = text.size();
    const int32_t c2 = LookAhead(1) == u'\\' ? LookAhead(2) : -1;
    if (QoRegexLexerTables().singleCharEsc.Member(c2))
        mSingleCharEsc(false);
    else if (QoRegexLexerTables().multiCharEsc.Member(c2))
        mMultiCharEsc(false);
    else if (c2 == u'p' || c2 == u'P')
        mPropEscText(false, c2 == u'P');
    else
        NoViableAlt();
    MakeToken(EscText, start, createToken);
}

void QoXMLRegex_ANTLR_Lexer::mSingleCharEsc(bool createToken)
{
    const size_t start = text.size();
    Match(u'\\');
    if (!QoRegexLexerTables().singleCharEsc.Member(LookAhead(1)))
        NoViableAlt();
    Consume();
    MakeToken(SingleCharEsc, start, createToken);
}

void QoXMLRegex_ANTLR_Lexer::mMultiCharEsc(bool createToken)
{
    const size_t start = text.size();
    Match(u'\\');
    if (!QoRegexLexerTables().multiCharEsc.Member(LookAhead(1)))
        NoViableAlt();
    Consume();
    MakeToken(MultiCharEsc, start, createToken);
}

void QoXMLRegex_ANTLR_Lexer::mCatEsc(bool createToken, QoXMLRegexCharClass& cls)
{
    const size_t start = text.size();
    Match(u"\\p{");
    mCharProp(false, cls);
    Match(u'}');
    MakeToken(CatEsc, start, createToken);
}

// The complement is taken over the complete class that mCharProp stored in cls.
void QoXMLRegex_ANTLR_Lexer::mComplEsc(bool createToken, QoXMLRegexCharClass& cls)
{
    const size_t start = text.size();
    Match(u"\\P{");
    mCharProp(false, cls);
    cls.Complement();
    Match(u'}');
    MakeToken(ComplEsc, start, createToken);
}

// Checks the form of the property name without looking it up, so an unknown block passes this
// rule.
void QoXMLRegex_ANTLR_Lexer::mPropEscText(bool createToken, bool complement)
{
    const size_t start = text.size();
    Match(complement ? u"\\P{" : u"\\p{");
    mCharPropText(false);
    Match(u'}');
    MakeToken(complement ? ComplEscText : CatEscText, start, createToken);
}

// The first letter tells a category from a block. Both look-ups run after the name is consumed, so
// a failure steps back to the start of the category name or, for a block, to just behind "Is".
void QoXMLRegex_ANTLR_Lexer::mCharProp(bool createToken, QoXMLRegexCharClass& cls)
{
    const size_t start = text.size();
    const int32_t c1 = LookAhead(1);
    // The sign test comes before the cast, which would otherwise turn a negative look-ahead value
    // into a real code unit.
    if (c1 >= 0 && QoRegexLexerIsOneOf(char16_t(c1), u"CLMNPSZ"))
    {
        mIsCategory(true);
        const std::u16string name = returnedToken->GetText();
        if (!GetCategoryClass(name.c_str(), cls))
            FailBack(int64_t(name.size()), u"unknown category");
    }
    else if (c1 == u'I')
    {
        mIsBlock(true);
        const std::u16string name = returnedToken->GetText();
        // GetBlockClass expects the name without "Is", hence the offset of 2.
        if (!GetBlockClass(name.c_str() + 2, cls))
            FailBack(int64_t(name.size()) - 2, u"unknown block");
    }
    else
        NoViableAlt();
    MakeToken(CharProp, start, createToken);
}

void QoXMLRegex_ANTLR_Lexer::mCharPropText(bool createToken)
{
    const size_t start = text.size();
    const int32_t c1 = LookAhead(1);
    if (c1 >= 0 && QoRegexLexerIsOneOf(char16_t(c1), u"CLMNPSZ"))
        mIsCategory(false);
    else if (c1 == u'I')
        mIsBlock(false);
    else
        NoViableAlt();
    MakeToken(CharPropText, start, createToken);
}

// Lists the minor letters accepted after each major one. Cs is not among them, so \p{Cs} fails at
// the s.
void QoXMLRegex_ANTLR_Lexer::mIsCategory(bool createToken)
{
    const size_t start = text.size();
    switch (LookAhead(1))
    {
    case u'C':
        mCategoryRule(u'C', Others, u"cfno", false);
        break;
    case u'L':
        mCategoryRule(u'L', Letters, u"lmotu", false);
        break;
    case u'M':
        mCategoryRule(u'M', Marks, u"cen", false);
        break;
    case u'N':
        mCategoryRule(u'N', Numbers, u"dlo", false);
        break;
    case u'P':
        mCategoryRule(u'P', Punctuation, u"cdefios", false);
        break;
    case u'S':
        mCategoryRule(u'S', Symbols, u"ckmo", false);
        break;
    case u'Z':
        mCategoryRule(u'Z', Separators, u"lps", false);
        break;
    default:
        NoViableAlt();
    }
    MakeToken(IsCategory, start, createToken);
}

// Takes the major letter and at most one minor. Without a minor the closing brace must follow, but
// is left for the caller: \p{L} passes, while \p{Lx} fails at offset 4, the x.
void QoXMLRegex_ANTLR_Lexer::mCategoryRule(char16_t major, int32_t type, const char16_t* minors,
                                           bool createToken)
{
    const size_t start = text.size();
    Match(major);
    const int32_t c1 = LookAhead(1);
    if (c1 >= 0 && QoRegexLexerIsOneOf(char16_t(c1), minors))
        Match(c1);
    else if (c1 != u'}')
        NoViableAlt();
    MakeToken(type, start, createToken);
}

// Reads letters, digits and hyphens with their case kept, as the look-up is exact. At least one
// must follow "Is", so \p{Is} fails at the brace.
void QoXMLRegex_ANTLR_Lexer::mIsBlock(bool createToken)
{
    const size_t start = text.size();
    Match(u"Is");
    int count = 0;
    for (;; ++count)
    {
        const int32_t c1 = LookAhead(1);
        if (c1 == u'-')
            Match(u'-');
        else if (QoRegexLexerIsDigit(c1))
            MatchRange(u'0', u'9');
        else if ((c1 >= u'A' && c1 <= u'Z') || (c1 >= u'a' && c1 <= u'z'))
            Consume();
        else
            break;
    }
    if (count == 0)
        NoViableAlt();
    MakeToken(IsBlock, start, createToken);
}

void QoXMLRegex_ANTLR_Lexer::mWildcardEsc(bool createToken)
{
    const size_t start = text.size();
    Match(u'.');
    MakeToken(WildcardEsc, start, createToken);
}
