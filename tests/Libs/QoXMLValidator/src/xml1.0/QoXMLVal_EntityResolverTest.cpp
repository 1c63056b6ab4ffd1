/*
 * Checks how references in XML text are replaced: character references, general entities and
 * parameter entities, under the rules of the place where they stand. The fixture declares a small
 * set of entities in a validator, and the tests expand short texts through that validator's
 * resolver. Full joins the pieces of a complete expansion and turns a raised error into an outcome
 * record, so tables can list good and failing input side by side. State bits, flags, mode and the
 * expansion budget live on the validator and carry over between calls within one test. The
 * splitting test stands apart: it needs no entities and compares two ways of cutting a text into
 * tokens.
 */
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityResolver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLTokenList.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "tests/Libs/QoXMLValidator/src/xml1.0/QoXMLValDTDTestSupport.h"
#include "tests/support/NodeHolder.h"

namespace
{
// Widening char by char is enough here because std::to_string yields ASCII digits and a minus sign
// for an int.
std::u16string ResolverNumber(int n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// The resolver delivers its result in pieces. Joining them keeps the tests independent of where
// the pieces are cut.
std::u16string Joined(const QoXMLValTextPieces& pieces)
{
    std::u16string out;
    for (const std::u16string& piece : pieces)
        out += piece;
    return out;
}

// A validator with a DTD of internal, external, unparsed and parameter entities.
class ResolverFixture : public ::testing::Test
{
protected:
    // The entities cover separate cases: lt2 brings in a raw '<', nest holds both an entity and a
    // character reference and so needs a second round, and open starts a group it does not close.
    // The document node must be created before DeclareWithText runs, since that appends to it.
    ResolverFixture() : facade(nullptr, 52), validator(&facade, QoSymbol())
    {
        validator.SetOnlyInternalMarkup(false);
        Declare(u"e", u"x");
        Declare(u"lt2", u"a<b");
        Declare(u"nest", u"[&e;&#66;]");
        DeclarePE(u"pe", u"(a|b)");
        DeclarePE(u"open", u"(a|b");
        declarations.reset(QoXMLData::CreateNodeOfKind(QoXMLDataKind::DTDDocument, nullptr));
        DeclareWithText(u"ext", u"SYSTEM \"ext.xml\"");
        DeclareWithText(u"pic", u"SYSTEM \"pic.gif\" NDATA gif");
    }

    // Registers a general entity whose replacement text is given directly, without a declaration
    // node. The value is stored as written, so references inside it stay unexpanded until the
    // entity is used.
    QoXMLVal_EntityDeclImpl* Declare(const char16_t* name, const std::u16string& value)
    {
        QoSymbol entity;
        CreateGEDecl(entity, QoSymbol(name), nullptr, &validator, QoSymbol(value), false);
        validator.EnsureDeclarationSpaces().SetInsertAtPath(entity, u"/GEDecl", nullptr);
        return GetEntityDecl(entity);
    }

    // Parameter entities go under their own path, /PEDecl, apart from /GEDecl, as XML keeps the
    // two kinds of names separate.
    void DeclarePE(const char16_t* name, const std::u16string& value)
    {
        QoSymbol entity;
        CreatePEDecl(entity, QoSymbol(name), nullptr, &validator, QoSymbol(value));
        validator.EnsureDeclarationSpaces().SetInsertAtPath(entity, u"/PEDecl", nullptr);
    }

    // Takes the text of a declaration instead of a finished value, which is how an external
    // identifier or an NDATA part gets in. The node needs its text before InitializeDeclaration
    // reads it. ASSERT_TRUE returns from this helper alone, so an entity that fails to initialize
    // is not inserted.
    void DeclareWithText(const char16_t* name, const char16_t* text)
    {
        QoXMLData* node = QoXMLData::CreateNodeOfKind(QoXMLDataKind::DefEntity, nullptr);
        declarations->AppendChild(node);
        node->SetText(text);
        QoSymbol entity;
        CreateGEDecl(entity, QoSymbol(name), node, &validator, QoSymbol(), false);
        ASSERT_TRUE(GetEntityDecl(entity)->InitializeDeclaration());
        validator.EnsureDeclarationSpaces().SetInsertAtPath(entity, u"/GEDecl", nullptr);
    }

    // Expands text until no further level is due and returns either the joined text or the error's
    // kind and clause. A kind of 0 means no error was raised. The length -1 has the text measured
    // to its zero unit. With report false, several faulty references are left as they stand
    // instead of raising an error.
    QoDTDOutcome Full(int32_t context, const std::u16string& text, bool report)
    {
        return QoDTDRun(
            [&]
            {
                QoXMLValTextPieces pieces;
                resolver()->ExpandFully(context, text.c_str(), -1, report, pieces);
                return Joined(pieces);
            });
    }

    QoXMLVal_EntityResolver_1_0* resolver() { return validator.GetEntityResolver(); }

    // The facade stands before the validator because members are built in declaration order and
    // the validator takes the facade's address.
    QoXMLValidator facade;
    QoXMLVal_XMLValidator_1_0 validator;
    NodeHolder declarations;
};

// Runs one table over the six contexts, often giving the same reference in several of them or with
// reporting on and off. For example, %pe; stays as it is in context 2, becomes (a|b) in context 5,
// and gets a space on each side in context 6.
TEST_F(ResolverFixture, ReferencesByContext)
{
    struct Row
    {
        int32_t context;
        const char16_t* text;
        bool report;
        std::u16string expected;
        int32_t kind;
        const char16_t* clause;
    };
    // U+1F600 lies above the 16-bit range: 0x1F600 - 0x10000 = 0xF600, whose upper ten bits 0x3D
    // give 0xD83D and lower ten bits 0x200 give 0xDE00.
    const std::u16string smile = u"\xD83D\xDE00";
    // The numeric rows probe the edges. 1114111 is 0x10FFFF, the last code point, and gives the
    // pair DBFF DFFF; D800 is a surrogate and no character; 99999999999 does not fit in 32 bits
    // and must end as an illegal character; 6a has a hex digit in a decimal reference and gets a
    // clause of its own.
    const Row rows[] = {
        // elsewhere: everything stays
        {1, u"&#65;&e;%pe;", true, u"&#65;&e;%pe;", 0, u""},
        // content
        {2, u"&#65;&#x41;", true, u"AA", 0, u""},
        {2, u"&#x1F600;", true, smile, 0, u""},
        {2, u"&#1114111;", true, u"\xDBFF\xDFFF", 0, u""},
        {2, u"&e;&amp;&lt;", true, u"x&<", 0, u""},
        {2, u"&nest;", true, u"[xB]", 0, u""},
        {2, u"%pe;", true, u"%pe;", 0, u""},
        {2, u"&#xD800;", true, u"", k_XMLWFC_LegalCharacter, u"charref"},
        {2, u"&#xD800;", false, u"&#xD800;", 0, u""},
        {2, u"&#6a;", true, u"", k_XMLWFC_LegalCharacter, u"charref_badnumber"},
        {2, u"&#99999999999;", true, u"", k_XMLWFC_LegalCharacter, u"charref"},
        {2, u"&nope;", false, u"&nope;", 0, u""},
        {2, u"&pic;", true, u"", k_XMLWFC_ParsedEntity, u""},
        // in an attribute value
        {3, u"AT&amp;T", true, u"AT&T", 0, u""},
        {3, u"AT&T", true, u"", k_XMLWFC_XMLProduction, u"AttValue_OpenRef"},
        {3, u"AT&T", false, u"AT&T", 0, u""},
        {3, u"&ext;", true, u"", k_XMLWFC_NoExternalEnityReferences, u""},
        {3, u"&lt2;", true, u"", k_XMLWFC_NoLTinAttributeValues, u""},
        {3, u"&lt2;", false, u"a<b", 0, u""},
        // as an attribute value
        {4, u"&e;", true, u"", k_XMLWFC_NoGeneralEntityReferences, u"AttValueName"},
        {4, u"&e;&#65;", false, u"&e;&#65;", 0, u""},
        // in an entity value
        {5, u"&e;%pe;&#65;", true, u"&e;(a|b)A", 0, u""},
        // in the DTD
        {6, u"%pe;", true, u" (a|b) ", 0, u""},
        {6, u"&e;", true, u"", k_XMLWFC_NoGeneralEntityReferences, u"DTD"},
        {6, u"&#65;", true, u"", k_XMLWFC_XMLProduction, u"CharInDTD"},
        {6, u"&#65;", false, u"&#65;", 0, u""},
    };
    for (const Row& row : rows)
    {
        // The range constructor narrows each unit to a char, which keeps the text readable because
        // the rows' input is plain ASCII.
        SCOPED_TRACE(std::string(row.text, row.text + std::u16string_view(row.text).size()) + " in context " +
                     std::to_string(row.context));
        const QoDTDOutcome outcome = Full(row.context, row.text, row.report);
        EXPECT_EQ(outcome.kind, row.kind);
        EXPECT_EQ(outcome.clause, row.clause);
        // A failing row has no result text to compare, so its expected column is just a filler.
        if (row.kind == 0)
        {
            EXPECT_EQ(outcome.text, row.expected);
        }
    }
}

TEST_F(ResolverFixture, IllegalCharacterReferenceCarriesItsCode)
{
    const QoDTDOutcome outcome = Full(2, u"&#xD800;", true);
    // 0xD800 is 13 * 4096 + 8 * 256 = 55296. The code travels in the record's number, separate
    // from kind and clause.
    EXPECT_EQ(outcome.number, 55296u);
}

// One step replaces the references in the given text and leaves those in the replacement alone:
// &nest; becomes [&e;&#66;], where full expansion goes on to [xB]. The context still decides about
// the padding of %pe;, and text without references comes back unchanged.
TEST_F(ResolverFixture, ExpandOnceReplacesOneLevel)
{
    struct Row
    {
        int32_t context;
        const char16_t* text;
        const char16_t* expected;
    };
    const Row rows[] = {
        {2, u"&nest;", u"[&e;&#66;]"},      {2, u"a &nest; b", u"a [&e;&#66;] b"},
        {6, u"%pe;", u" (a|b) "},           {5, u"%pe;", u"(a|b)"},
        {2, u"plain text", u"plain text"},  {6, u"Name", u"Name"},
        {3, u"&#x1F600;", u"\xD83D\xDE00"},
    };
    for (const Row& row : rows)
    {
        std::u16string out;
        resolver()->ExpandOnceToText(out, row.context, row.text, -1, true);
        EXPECT_EQ(out, row.expected);
    }
}

TEST_F(ResolverFixture, CharacterReferencesOnly)
{
    QoSymbol out;
    bool isCharRef = false;
    // Sets a mode other than the default handling of the call, so the later check can show that
    // the call leaves the validator's mode as it found it.
    validator.SetMode(6);
    resolver()->ResolveCharRefsOnly(out, u"&#38;#60;", isCharRef, -1);
    // Two rounds are needed: &#38; gives '&', which together with the following #60; forms &#60;,
    // and that gives '<'.
    EXPECT_TRUE(out.EqualsText(u"<"));
    EXPECT_TRUE(isCharRef);
    EXPECT_EQ(validator.GetMode(), 6);
    // In mixed text the character reference is replaced, 66 being 'B', while the entity reference
    // stays. The flag still holds true from the first call, so the false expected below also shows
    // that it is written on each call.
    resolver()->ResolveCharRefsOnly(out, u"a&#66;&e;", isCharRef, -1);
    EXPECT_TRUE(out.EqualsText(u"aB&e;"));
    EXPECT_FALSE(isCharRef);
}

TEST_F(ResolverFixture, ParameterEntitiesInsideDeclarationsAndGroups)
{
    // With these two bits set, a parameter entity reference counts as standing inside a
    // declaration of the internal subset. That is an error when reporting, while the silent run
    // expands it as usual.
    validator.SetStateBits(QoXMLVal_XMLValidator_1_0::StateInternalSubset |
                           QoXMLVal_XMLValidator_1_0::StateLoadingDeclaration);
    EXPECT_EQ(Full(6, u"%pe;", true).kind, k_XMLWFC_PEsinInternalSubset);
    EXPECT_EQ(Full(6, u"%pe;", false).text, u" (a|b) ");

    // The result 0 expected next relies on the two earlier bits no longer being in force, as they
    // would raise the internal subset error first.
    validator.SetStateBits(QoXMLVal_XMLValidator_1_0::StateGroupNesting);
    EXPECT_EQ(Full(6, u"%open;", true).kind, 0) << "group nesting is a validity check";
    // With validity checking on, the replacement (a|b fails because it opens a group that it does
    // not close, while the balanced (a|b) passes under the same state.
    validator.SetFlags(QoXMLVal_XMLValidator_1_0::FlagValidity);
    EXPECT_EQ(Full(6, u"%open;", true).kind, k_XMLVC_ProperGroup_PENesting);
    EXPECT_EQ(Full(6, u"%pe;", true).kind, 0);
}

// Declaring the loops raises nothing; the error comes when expansion reaches an entity that is
// still being expanded. Here &a; leads to &b; and back to &a;, while self refers to itself
// directly.
TEST_F(ResolverFixture, SelfReferenceIsStoppedByTheDeclaration)
{
    Declare(u"a", u"-&b;-");
    Declare(u"b", u"+&a;+");
    Declare(u"self", u"&self;");
    for (const char16_t* text : {u"&a;", u"&self;"})
    {
        const QoDTDOutcome outcome = Full(2, text, true);
        EXPECT_EQ(outcome.kind, k_XMLWFC_NoRecursion);
        EXPECT_EQ(outcome.clause, u"internal");
    }
}

// Entity expansion is bounded in size and depth: every attack ends with a record naming an entity
// before the memory goes.
TEST_F(ResolverFixture, ExpansionBombsEndWithAnErrorNamingTheEntity)
{
    // billion laughs with general entities (in content and in attribute values) and with parameter
    // entities (in entity values): ten levels of ten references each
    for (const bool parameter : {false, true})
    {
        // The lead is the start of a reference and the stem is the same without its first unit, so
        // "&lol" gives references such as &lol3; and the entity name lol3.
        const std::u16string lead = parameter ? u"%p" : u"&lol";
        const std::u16string stem = lead.substr(1);
        for (int i = 0; i <= 9; ++i)
        {
            // Level 0 holds 1024 units and each higher level refers ten times to the one below.
            // Level 9 would therefore come to 1024 * 10^9 units, about two terabytes in UTF-16,
            // which is why the limit has to act during expansion and not on the finished text.
            std::u16string value = i == 0 ? std::u16string(1024, u'l') : std::u16string();
            for (int k = 0; i > 0 && k < 10; ++k)
                value += lead + ResolverNumber(i - 1) + u";";
            if (parameter)
                DeclarePE((stem + ResolverNumber(i)).c_str(), value);
            else
                Declare((stem + ResolverNumber(i)).c_str(), value);
        }
    }
    // quadratic blow-up: one large entity referred to many times
    Declare(u"big", std::u16string(100000, u'b'));
    // 200 references to 100000 units make 20000000 units with no nesting at all, so only a limit
    // on the total size can stop this one.
    std::u16string manyBig;
    for (int i = 0; i < 200; ++i)
        manyBig += u"&big;";
    // a chain of references deeper than the nesting limit
    for (int i = 0; i < 60; ++i)
        Declare((u"d" + ResolverNumber(i)).c_str(), i == 59 ? u"end" : u"&d" + ResolverNumber(i + 1) + u";");

    struct Row
    {
        int32_t context;
        std::u16string text;
        const char16_t* clause;
    };
    // The chain from d0 to d59 ends in just three characters, so it can trip the depth limit but
    // not the size limit. The other three rows stay shallow and must trip on size.
    const Row rows[] = {
        {2, u"<&lol9;>", u"entity_expansion_size"},
        {5, u"%p9;", u"entity_expansion_size"},
        {2, manyBig, u"entity_expansion_size"},
        {2, u"&d0;", u"entity_expansion_depth"},
    };
    for (const Row& row : rows)
    {
        // Unlike the faults that a silent run leaves in place, the limits must raise an error with
        // reporting off too.
        for (bool report : {true, false})
        {
            // The budget is kept on the validator across calls. Without the reset, what one row
            // had used up would count against the next, and the depth row could end with the size
            // clause.
            validator.ResetExpansionBudget();
            const QoDTDOutcome outcome = Full(row.context, row.text, report);
            // The message shows at most 40 units of input and output, since the full texts here
            // can run to millions.
            EXPECT_EQ(outcome.kind, k_Other_RecursionLimitReached)
                << QoString(row.text.substr(0, 40).c_str()).ToUTF8String() << " report " << report << " gave "
                << QoString(outcome.text.substr(0, 40).c_str()).ToUTF8String();
            EXPECT_EQ(outcome.clause, row.clause);
            EXPECT_FALSE(outcome.value.empty()) << "the record names the entity";
        }
    }
    // attribute values share the budget
    validator.ResetExpansionBudget();
    // Takes the route through attribute normalization instead of ExpandFully. The lambda returns
    // an empty text because only the raised record matters.
    const QoDTDOutcome attribute = QoDTDRun(
        [&]
        {
            QoSymbol out;
            validator.NormalizeAttributeValue(out, u"&lol9;", 3, QoXMLVal_XMLValidator_1_0::TypeCDATA);
            return std::u16string();
        });
    EXPECT_EQ(attribute.kind, k_Other_RecursionLimitReached);
    // Only the stem is compared, because the level at which the size limit is hit depends on the
    // limit's value.
    EXPECT_EQ(attribute.value.substr(0, 4), u"&lol");
}

// The counterpart to the cases above: 100 references of 1000 units give 100000 units, which must
// pass, whereas 20000000 must not. GoogleTest builds a new fixture for each test, so the budget
// starts unused.
TEST_F(ResolverFixture, ExpansionWithinTheLimitsPasses)
{
    Declare(u"ten", std::u16string(1000, u't'));
    std::u16string text;
    for (int i = 0; i < 100; ++i)
        text += u"&ten;";
    EXPECT_EQ(Full(2, text, true).text.size(), 100000u);
}
// The split is the one a token list over the reference delimiters makes, for well-formed and broken
// references alike: unterminated ones, a '%' or '&' inside a reference, ';' in plain text, a zero
// unit within the given length, and texts measured to their zero unit.
TEST(SplitReferences, EqualsTheTokenListOverReferenceDelimiters)
{
    // The reference result: a general token list is given the reference delimiters and its tokens
    // are copied out. Empty tokens are dropped because SplitReferences does not deliver them.
    const auto byList = [](const char16_t* text, long long length)
    {
        std::vector<std::u16string> tokens;
        QoXMLTokenList list(QoXMLCharsAndTokens_1_0::GetInstance(), text, length, 0, 52);
        StoreShortName(&list, GetReferenceDelimiters());
        for (QoXMLTokenIterator it(&list, false); it != list.end; it.Next())
            if (it.tokenLength != 0)
                tokens.emplace_back(it.position, static_cast<size_t>(it.tokenLength));
        return tokens;
    };
    // The length is passed because the constructor would otherwise stop at the embedded zero. The
    // 13 units are a, the four of &lt;, the zero, b, the five of &amp; and c.
    const std::u16string withZero(u"a&lt;\0b&amp;c", 13);
    // A '%' or '&' starts a new token even inside an open reference, and a ';' ends a token only
    // if a reference is open. So &a&b;; splits into &a, &b; and a lone ;.
    const struct
    {
        std::u16string text;
        std::vector<std::u16string> expected;
    } rows[] = {
        {u"", {}},
        {u"plain text; no reference", {u"plain text; no reference"}},
        {u"if (a &lt; b) x = y &amp;&amp; z;", {u"if (a ", u"&lt;", u" b) x = y ", u"&amp;", u"&amp;", u" z;"}},
        {u"&#60;&#x3C;%pe;", {u"&#60;", u"&#x3C;", u"%pe;"}},
        {u"a & b", {u"a ", u"& b"}},
        {u"&lt", {u"&lt"}},
        {u"&a&b;;", {u"&a", u"&b;", u";"}},
        {u"x%y&", {u"x", u"%y", u"&"}},
        {u";;&;", {u";;", u"&;"}},
        {u"& spaced name ;tail", {u"& spaced name ;", u"tail"}},
        {withZero, {u"a", u"&lt;", std::u16string(u"\0b", 2), u"&amp;", u"c"}},
    };
    for (const auto& row : rows)
    {
        // Each text is split once with its real length and once with -1. The two differ for the
        // text with a zero unit: measured to that unit, it ends after &lt;, so the hand-written
        // tokens are compared for the real length only.
        for (const long long length : {static_cast<long long>(row.text.size()), -1LL})
        {
            std::vector<std::u16string> tokens;
            QoXMLVal_EntityResolver_1_0::SplitReferences(tokens, row.text.c_str(), length);
            const std::vector<std::u16string> expected = byList(row.text.c_str(), length);
            EXPECT_EQ(tokens, expected) << QoString(row.text.c_str()).ToUTF8String() << " length " << length;
            if (length >= 0)
            {
                EXPECT_EQ(tokens, row.expected) << QoString(row.text.c_str()).ToUTF8String();
                // The walk gives those tokens as adjacent views into the text, with nothing left after.
                std::u16string_view rest = row.text;
                // Follows the address where the next token should begin. Comparing it with the
                // view's data pointer shows that tokens point into the original text and leave no
                // gaps, which equal contents alone would not show.
                const char16_t* at = row.text.data();
                std::vector<std::u16string> walked;
                while (!rest.empty())
                {
                    const std::u16string_view next = QoXMLVal_EntityResolver_1_0::NextReferenceToken(rest);
                    EXPECT_EQ(next.data(), at);
                    at += next.size();
                    walked.emplace_back(next);
                }
                EXPECT_EQ(walked, tokens);
                // An exhausted text gives an empty token, not an error.
                EXPECT_TRUE(QoXMLVal_EntityResolver_1_0::NextReferenceToken(rest).empty());
            }
        }
    }
    std::vector<std::u16string> none;
    // A null text and a length of 0 both add nothing. One vector serves both calls, so a token
    // from either would show.
    QoXMLVal_EntityResolver_1_0::SplitReferences(none, nullptr, -1);
    QoXMLVal_EntityResolver_1_0::SplitReferences(none, u"&lt;", 0);
    EXPECT_TRUE(none.empty());
}

} // namespace
