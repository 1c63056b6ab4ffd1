/*
 * Tests how DTD text holding parameter-entity references is turned into plain declarations and
 * parsed again. The fixture fills a validator with a few parameter entities, lets the facade scan
 * DTD text into nodes, and hands those nodes to the validator's reparse handler. The handler
 * decides whether a node needs the step and rebuilds its text with the references expanded;
 * ReparseNode then gives back fresh nodes, or the same node when nothing had to change.
 * Conditional sections take a path of their own and are checked on bare strings. Errors arrive as
 * raised records, whose kind and clause the tables compare.
 */
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_ReparseHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataDTDDocStruct.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "tests/Libs/QoXMLValidator/src/xml1.0/QoXMLValDTDTestSupport.h"
#include "tests/support/NodeHolder.h"

namespace
{
class ReparseFixture : public ::testing::Test
{
protected:
    ReparseFixture()
        : facade(nullptr, 52), validator(&facade, QoSymbol()),
          dtd(QoXMLDataInitializer::Instance().CreateDTDDocStruct())
    {
        // The DTD texts here count as external markup, where XML allows parameter-entity
        // references inside declarations; the internal subset allows them only between
        // declarations.
        validator.SetOnlyInternalMarkup(false);
        validator.SetMode(QoXMLVal_XMLValidator_1_0::ModeDTD);
        DeclarePE(u"yes", u"INCLUDE");
        DeclarePE(u"no", u"IGNORE");
        // This value brings the opening bracket along with the keyword, so the section's start
        // would lie partly inside the entity. The flattening test expects a nesting error for it.
        DeclarePE(u"broken", u"INCLUDE[");
        DeclarePE(u"content", u"(a|b)*");
        DeclarePE(u"atts", u"a CDATA #IMPLIED b (x|y) 'x'");
        DeclarePE(u"decl", u"<!ELEMENT c EMPTY>");
        // An empty replacement still leaves its two padding spaces in rebuilt text, which the
        // expected strings below count on.
        DeclarePE(u"nothing", u"");
        DeclarePE(u"mix", u"#PCDATA|b|c");
    }

    // Registers the entity without a declaration node: the value is handed over directly, so no
    // declaration text has to be loaded before a reference to it can be expanded.
    void DeclarePE(const char16_t* name, const char16_t* value)
    {
        QoSymbol entity;
        CreatePEDecl(entity, QoSymbol(name), nullptr, &validator, QoSymbol(value));
        validator.EnsureDeclarationSpaces().SetInsertAtPath(entity, u"/PEDecl", nullptr);
    }

    // Runs the handler on a bare string, with no node or tree involved. The handler delivers its
    // result in pieces, which are joined for the comparison; a raise comes back as the outcome's
    // kind and clause.
    QoDTDOutcome Flatten(const std::u16string& text)
    {
        return QoDTDRun(
            [&]
            {
                QoXMLValTextPieces pieces;
                validator.GetReparseHandler()->WriteConditionalSection(text, pieces);
                std::u16string joined;
                for (const std::u16string& piece : pieces)
                    joined += piece;
                return joined;
            });
    }

    // The DTD text parsed as external markup; its first declaration node.
    QoXMLData* ParseDTD(const std::u16string& text)
    {
        QoSymbol error;
        QoXMLData* fragment =
            facade.ParseFragment(QoSymbol(text), QoXMLValidator::KindDTD, error, dtd.get(), false);
        // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used
        // in a function that returns one. The null fragment is therefore handled again on the next
        // line.
        EXPECT_NE(fragment, nullptr) << QoString(error.c_str()).ToUTF8String();
        // An empty but well-formed fragment also gives null, without a failure recorded here, so
        // callers have to assert on the result.
        return fragment != nullptr && fragment->HasChildren() ? fragment->BeginChildren()->node : nullptr;
    }

    // The declarations of the DTD text, conditional sections flattened by reparsing them.
    std::vector<QoXMLData*> Declarations(const std::u16string& text)
    {
        QoSymbol error;
        QoXMLData* fragment =
            facade.ParseFragment(QoSymbol(text), QoXMLValidator::KindDTD, error, dtd.get(), false);
        EXPECT_NE(fragment, nullptr) << QoString(error.c_str()).ToUTF8String();
        std::vector<QoXMLData*> out;
        CollectDeclarations(fragment, out);
        return out;
    }

    // Walks siblings in document order and goes down only through text nodes that need a reparse,
    // such as a conditional section; comments and plain white space are passed over. Each level of
    // recursion works on the fragment that the reparse returned, so sections within sections come
    // out in order too.
    void CollectDeclarations(QoXMLData* parent, std::vector<QoXMLData*>& out)
    {
        // Covers both a failed parse in Declarations and a reparse that returned nothing.
        if (parent == nullptr)
            return;
        for (QoXMLDataChildPos pos = parent->BeginChildren(); !parent->IsEnd(pos); pos = pos->next)
        {
            QoXMLData* node = pos->node;
            if (node->GetKind() == QoXMLDataKind::DefElement || node->GetKind() == QoXMLDataKind::DefAttlist)
                out.push_back(node);
            else if (node->GetKind() == QoXMLDataKind::Text &&
                     validator.GetReparseHandler()->NeedsDTDReparse(node))
                CollectDeclarations(validator.ReparseNode(node), out);
        }
    }

    std::u16string Rebuilt(QoXMLData* node)
    {
        std::u16string out;
        validator.GetReparseHandler()->BuildDeclarationText(out, node);
        return out;
    }

    // The validator is given the facade's address in the constructor, so the facade is declared
    // first: it is built before the validator and destroyed after it.
    QoXMLValidator facade;
    QoXMLVal_XMLValidator_1_0 validator;
    NodeHolder dtd;
};

TEST_F(ReparseFixture, ConditionalSectionsAreFlattened)
{
    // A kind of 0 stands for no error. The expected text is compared in that case alone, so
    // failing rows leave it empty.
    struct Row
    {
        const char16_t* text;
        const char16_t* expected;
        int32_t kind;
        const char16_t* clause;
    };
    // In an included section a ]]> inside a quoted literal or a comment does not close it, so an
    // unclosed quote is an error there. An ignored section skips quotes and counts just section
    // starts and ends: in the row ending in rest, the first ]]> closes the inner INCLUDE, the
    // second the outer IGNORE, and rest is left. One call strips one level: an IGNORE inside an
    // INCLUDE stays in the output for a later pass.
    const Row rows[] = {
        {u"<![INCLUDE[<!ENTITY e 'x'>]]>", u"<!ENTITY e 'x'>", 0, u""},
        {u"<![IGNORE[<!ENTITY e 'x'>]]>", u"", 0, u""},
        {u"<![ INCLUDE [a]]>after", u"aafter", 0, u""},
        {u"<![%yes;[kept]]>", u"kept", 0, u""},
        {u"<![%no;[dropped]]>", u"", 0, u""},
        {u"<![%broken;[x]]>", u"", k_XMLVC_ProperConditionalSection_PENesting, u""},
        {u"<![INCLUDE[ <!ENTITY e 'x]]>'> ]]>", u" <!ENTITY e 'x]]>'> ", 0, u""},
        {u"<![INCLUDE[ <!ENTITY e \"x]]>\"> ]]>", u" <!ENTITY e \"x]]>\"> ", 0, u""},
        {u"<![INCLUDE[<!-- ]]> -->]]>", u"<!-- ]]> -->", 0, u""},
        {u"<![INCLUDE[ <![IGNORE[ x ]]> ]]>", u" <![IGNORE[ x ]]> ", 0, u""},
        {u"<![IGNORE[ <![INCLUDE[ x ]]> ]]>rest", u"rest", 0, u""},
        {u"<![IGNORE[ don't \" ]]>", u"", 0, u""},
        {u"<![FOO[ ]]>", u"", k_XMLWFC_XMLProduction, u"conditionalSect"},
        {u"<![INC[ ]]>", u"", k_XMLWFC_XMLProduction, u"conditionalSect"},
        {u"<![INCLUDE[ <!ENTITY e 'x'> ", u"", k_XMLWFC_XMLProduction, u"conditionalSect"},
        {u"<![INCLUDE[ 'open ]]>", u"", k_XMLWFC_XMLProduction, u"conditionalSect"},
        {u"<![<!-- c -->INCLUDE[ ]]>", u"", k_XMLWFC_XMLProduction, u"conditionalSect"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(QoString(row.text).ToUTF8String());
        const QoDTDOutcome outcome = Flatten(row.text);
        EXPECT_EQ(outcome.kind, row.kind);
        EXPECT_EQ(outcome.clause, row.clause);
        if (row.kind == 0)
        {
            EXPECT_EQ(outcome.text, row.expected);
        }
    }
}

TEST_F(ReparseFixture, DeclarationsWithParameterEntitiesAreRebuilt)
{
    // With needed false the rebuilt text is not looked at; with needed true a null means that the
    // text is not compared, though the reparse still has to succeed.
    struct Row
    {
        const char16_t* dtd;
        bool needed;
        const char16_t* rebuilt;
    };
    // A replacement text is set between two spaces. For the first row the source's own space, the
    // padding and the value give two spaces before (a|b)* and one after it. An empty entity adds
    // just its padding: in the %nothing; row one source space, two padding spaces and another
    // source space make the four before b.
    const Row rows[] = {
        {u"<!ELEMENT doc %content;>", true, u"<!ELEMENT doc  (a|b)* >"},
        {u"<!ELEMENT doc (a|b)*>", false, u""},
        // A reference as the only particle of the outermost group, or of a group inside it.
        {u"<!ELEMENT doc (%mix;)*>", true, u"<!ELEMENT doc ( #PCDATA|b|c )*>"},
        {u"<!ELEMENT doc (a, (%content;))+>", true, u"<!ELEMENT doc (a,( (a|b)* ))+>"},
        {u"<!ELEMENT doc (a | %nothing; b)?>", true, u"<!ELEMENT doc (a |    b)?>"},
        {u"<!ATTLIST x %atts;>", true, nullptr},
        {u"<!ATTLIST x a CDATA #IMPLIED>", false, u""},
        {u"%decl;", true, u" <!ELEMENT c EMPTY> "},
        {u"<![%yes;[<!ELEMENT c EMPTY>]]>", true, u"<!ELEMENT c EMPTY>"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(QoString(row.dtd).ToUTF8String());
        QoXMLData* node = ParseDTD(row.dtd);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(validator.GetReparseHandler()->NeedsDTDReparse(node), row.needed)
            << QoString(node->GetKindName()).ToUTF8String();
        if (!row.needed)
        {
            // With nothing to expand the very same node comes back, so the pointer tells whether
            // the node was replaced.
            EXPECT_EQ(validator.ReparseNode(node), node);
            continue;
        }
        const std::u16string text = Rebuilt(node);
        if (row.rebuilt != nullptr)
        {
            EXPECT_EQ(text, row.rebuilt);
        }
        QoXMLData* fresh = validator.ReparseNode(node);
        ASSERT_NE(fresh, nullptr) << QoString(text.c_str()).ToUTF8String();
        EXPECT_NE(fresh, node);
        // One validator serves the whole table, so a bit left set by one reparse would carry over
        // into the next row.
        EXPECT_EQ(validator.GetStateBits(), 0) << "the declaration bits are taken away again";
    }
}

// A content specification or attribute definitions kept as text after a parameter-entity reference
// start where the declaration's own text does: neither markup before the declaration (a comment, an
// earlier declaration, an included section's start) nor a definition's type joins them.
TEST_F(ReparseFixture, DeclarationsKeptAsTextHoldOnlyTheirOwnText)
{
    struct Row
    {
        const char* name;
        const char16_t* dtd;
        // The rebuilt text of each element and attribute-list declaration, in order.
        std::vector<std::u16string> rebuilt;
    };
    // The four spaces are one from the source, two around the empty value of %nothing; and one
    // more from the source. Inside the group, %content; adds one space on either side of (a|b)*.
    const std::u16string title = u"<!ELEMENT title    ( (a|b)* )>";
    // The last row shows how one list is split. The reference and the definition of r stay
    // together in the first node, while c gets a node of its own; the loop below expects both to
    // ask for a reparse, although the second holds no reference.
    const Row rows[] = {
        {"content after a reference", u"<!ELEMENT title %nothing; (%content;)>", {title}},
        {"after a comment", u"<!-- doc:title -->\n<!ELEMENT title %nothing; (%content;)>", {title}},
        {"after a declaration", u"<!ENTITY % x ''>\n<!ELEMENT title %nothing; (%content;)>", {title}},
        {"in an included section after a comment",
         u"<![%yes;[\n<!--doc:The title.-->\n<!ELEMENT title %nothing; (%content;)>\n<!--end-->]]>",
         {title}},
        {"definitions after a reference",
         u"<!ATTLIST td %atts; r CDATA \"1\" c CDATA \"2\">",
         {u"<!ATTLIST td  a CDATA #IMPLIED b (x|y) 'x'  r CDATA \"1\">", u"<!ATTLIST td c CDATA \"2\">"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::vector<QoXMLData*> declarations = Declarations(row.dtd);
        // Fatal, because the loop uses one index for both lists.
        ASSERT_EQ(declarations.size(), row.rebuilt.size());
        for (size_t i = 0; i < declarations.size(); ++i)
        {
            EXPECT_TRUE(validator.GetReparseHandler()->NeedsDTDReparse(declarations[i]));
            const std::u16string text = Rebuilt(declarations[i]);
            EXPECT_EQ(QoString(text.c_str()).ToUTF8String(), QoString(row.rebuilt[i].c_str()).ToUTF8String());
            EXPECT_NE(validator.ReparseNode(declarations[i]), nullptr);
        }
    }
}

TEST_F(ReparseFixture, AttributeListRebuiltWithItsDefinitions)
{
    QoXMLData* node = ParseDTD(u"<!ATTLIST x %atts;>");
    ASSERT_NE(node, nullptr);
    QoXMLData* fresh = validator.ReparseNode(node);
    ASSERT_NE(fresh, nullptr);
    int definitions = 0;
    // Reparsing a list gives a parent with one DefAttlist child per definition. %atts; defines a
    // and b, hence the two expected below.
    for (QoXMLDataChildPos pos = fresh->BeginChildren(); !fresh->IsEnd(pos); pos = pos->next)
        definitions += pos->node->GetKind() == QoXMLDataKind::DefAttlist;
    EXPECT_EQ(definitions, 2);
}

TEST_F(ReparseFixture, ContentIsNotReparsedAndOtherModesPassNodes)
{
    QoXMLData* node = ParseDTD(u"<!ELEMENT doc %content;>");
    ASSERT_NE(node, nullptr);
    // The same text is replaced in DTD mode, as the rebuild test shows. In the other two modes the
    // node has to pass through untouched, though it still holds the reference.
    validator.SetMode(QoXMLVal_XMLValidator_1_0::ModeContent);
    EXPECT_EQ(validator.ReparseNode(node), node);
    validator.SetMode(QoXMLVal_XMLValidator_1_0::ModeDocument);
    EXPECT_EQ(validator.ReparseNode(node), node);
}

TEST_F(ReparseFixture, ScannerFailureIsARecord)
{
    validator.SetMode(QoXMLVal_XMLValidator_1_0::ModeDTD);
    try
    {
        validator.ReparseText(QoSymbol(u"<!ELEMENT"), dtd.get(), false);
        // Reached only when the unfinished declaration was accepted; without this line a missing
        // raise would let the test pass unnoticed.
        ADD_FAILURE() << "nothing raised";
    }
    catch (const QoXMLValidatorException& record)
    {
        EXPECT_EQ(record.kind, k_XMLWFC_XMLProduction);
        EXPECT_EQ(std::u16string(record.clause), u"reparse");
        EXPECT_FALSE(record.value.IsNull());
    }
    // A null text is no error: it gives a null result and raises nothing, unlike the unfinished
    // declaration above.
    EXPECT_EQ(validator.ReparseText(QoSymbol(), dtd.get(), false), nullptr);
}
} // namespace
