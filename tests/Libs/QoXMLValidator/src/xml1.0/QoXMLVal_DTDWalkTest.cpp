// The DTD walks driven directly: a document, its DOCTYPE and its declarations validated with the
// flags words of DTD processing and instance validation.

#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLValidatorWarning.h"
#include "tests/Libs/QoXMLValidator/src/xml1.0/QoXMLValDTDTestSupport.h"

namespace
{
using V = QoXMLVal_XMLValidator_1_0;
constexpr uint32_t kDTDAndInstance = V::FlagDTD | V::FlagInstance;

class WalkFixture : public ::testing::Test
{
protected:
    WalkFixture() : facade(nullptr, 52), validator(&facade, QoSymbol()) {}

    QoDTDOutcome Walk(const std::u16string& text, uint32_t flags)
    {
        document = QoDTDParseDocument(text);
        validator.Reset();
        facade.GetWarningList() = QoSymbol();
        return QoDTDRun([&] { validator.ValidateNode(document.get(), flags); });
    }

    std::u16string EntityValue(const char16_t* reference)
    {
        const QoSymbol value = GetEntityValue(validator.FindEntity(reference, nullptr, false, false));
        return value.c_str() != nullptr ? value.c_str() : u"";
    }

    QoXMLValidator facade;
    V validator;
    NodeHolder document;
};

TEST_F(WalkFixture, DeclarationsAndReferences)
{
    struct Row
    {
        const char16_t* document;
        uint32_t flags;
        int32_t kind;
        const char16_t* clause;
    };
    const Row rows[] = {
        {u"<!DOCTYPE a [<!ENTITY e 'x'>]><a b='&e;'>&e;</a>", kDTDAndInstance, 0, u""},
        {u"<!DOCTYPE a [<!ENTITY e 'x'>]><a>&f;</a>", kDTDAndInstance, k_XMLWFC_EntityDeclared,
         u"intmarkup_declared"},
        {u"<!DOCTYPE a [<!ENTITY % p 'x'><!ENTITY e '%p;'>]><a/>", kDTDAndInstance,
         k_XMLWFC_PEsinInternalSubset, u""},
        // an undeclared parameter entity after one was used stops the declarations without an error
        {u"<!DOCTYPE a [<!ENTITY % p ''>%p;%undeclared;<!ENTITY e 'x'>]><a>&e;</a>", kDTDAndInstance, 0, u""},
        {u"<!DOCTYPE a [%undeclared;<!ENTITY e 'x'>]><a/>", kDTDAndInstance, k_XMLWFC_EntityDeclared,
         u"intmarkup_declared"},
        {u"<!DOCTYPE a [<!ENTITY % d '<!ENTITY e \"viaPE\">'>%d;]><a>&e;</a>", kDTDAndInstance, 0, u""},
        {u"<!DOCTYPE a [<!ENTITY amp '&#38;#38;'><!ENTITY gt '>'><!ENTITY apos \"'\">]><a/>", kDTDAndInstance,
         0, u""},
        {u"<!DOCTYPE a [<!ENTITY amp '&#38;'>]><a/>", kDTDAndInstance, k_XMLWFC_PredefinedEntity, u""},
        {u"<!DOCTYPE a [<!ENTITY quot 'x'>]><a/>", kDTDAndInstance, k_XMLWFC_PredefinedEntity, u""},
        {u"<!DOCTYPE a [<!NOTATION n SYSTEM 'x'><!NOTATION n SYSTEM 'y'>]><a/>", V::FlagDTD,
         k_XMLVC_UniqueNotationName, u""},
        {u"<!DOCTYPE a [<!ENTITY p SYSTEM 'p.gif' NDATA gif>]><a/>", V::FlagDTD | V::FlagValidity,
         k_XMLVC_NotationDeclared, u""},
        {u"<!DOCTYPE a [<!ENTITY p SYSTEM 'p.gif' NDATA gif>]><a/>", V::FlagDTD, 0, u""},
        {u"<!DOCTYPE a [<!ATTLIST a n NOTATION (gif) #IMPLIED>]><a/>", V::FlagDTD | V::FlagValidity,
         k_XMLVC_NotationAttributes, u"undeclared"},
        {u"<!DOCTYPE a [<!ELEMENT a EMPTY>]><a/>", V::FlagDTD | V::FlagValidity, 0, u""},
        {u"<!DOCTYPE a [<!ELEMENT a EMPTY>]><a>x</a>", kDTDAndInstance | V::FlagValidity,
         k_XMLVC_ElementValid, u"empty_content"},
        {u"<!DOCTYPE a [<!ELEMENT a EMPTY>]><a/>", kDTDAndInstance, 0, u""},
        {u"<!DOCTYPE b [<!ENTITY e 'x'>]><a/>", V::FlagDTD | V::FlagValidity, k_XMLVC_RootElementType,
         u"name"},
        {u"<a/>", V::FlagDTDRequired | V::FlagInstance, k_Other_NeedDTD, u""},
        {u"<a>]]&gt;</a>", kDTDAndInstance, 0, u""},
        {u"<!DOCTYPE a [<!ENTITY t 'x]]>y'>]><a>&t;</a>", kDTDAndInstance, 0, u""},
        {u"<?my-xml-tool x?><a/>", kDTDAndInstance, 0, u""},
        // Only an external entity may begin with a text declaration; in a replacement text it is
        // refused as the XML declaration is, in content of any kind.
        {u"<!DOCTYPE a [<!ENTITY e \"<?xml encoding='UTF-8'?>x\">]><a>&e;</a>", kDTDAndInstance,
         k_XMLWFC_XMLProduction, u"reparse"},
        {u"<!DOCTYPE a [<!ENTITY e \"<?xml version='1.0'?>x\">]><a>&e;</a>", kDTDAndInstance,
         k_XMLWFC_XMLProduction, u"reparse"},
        {u"<!DOCTYPE a [<!ELEMENT a (#PCDATA)><!ENTITY e \"<?xml encoding='UTF-8'?>\">]><a>&e;</a>",
         kDTDAndInstance, k_XMLWFC_XMLProduction, u"reparse"},
        {u"<!DOCTYPE a [<!ELEMENT a (b)><!ELEMENT b EMPTY><!ENTITY e \"<?xml encoding='UTF-8'?><b/>\">]>"
         u"<a>&e;</a>",
         kDTDAndInstance, k_XMLWFC_XMLProduction, u"reparse"},
        {u"<!DOCTYPE a [<!ENTITY e \"<?xml-stylesheet href='s'?><b/>\">]><a>&e;</a>", kDTDAndInstance, 0,
         u""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(QoString(row.document).ToUTF8String());
        const QoDTDOutcome outcome = Walk(row.document, row.flags);
        EXPECT_EQ(outcome.kind, row.kind);
        EXPECT_EQ(outcome.clause, row.clause);
        EXPECT_EQ(validator.GetMode(), V::ModeDocument) << "the mode is restored";
        EXPECT_EQ(validator.GetStateBits(), 0) << "the state bits are restored";
    }
}

TEST_F(WalkFixture, FirstDeclarationIsBindingWithOptionalWarnings)
{
    ASSERT_EQ(Walk(u"<!DOCTYPE a [<!ENTITY e 'first'><!ENTITY e 'second'><!ATTLIST a b CDATA 'one'>"
                   u"<!ATTLIST a b CDATA 'two'>]><a/>",
                   kDTDAndInstance)
                  .kind,
              0);
    EXPECT_EQ(EntityValue(u"&e;"), u"first");
    EXPECT_TRUE(facade.GetWarningList().IsNull()) << "warnings are optional";

    ASSERT_EQ(Walk(u"<!DOCTYPE a [<!ENTITY e 'first'><!ENTITY e 'second'><!ATTLIST a b CDATA 'one'>"
                   u"<!ATTLIST a b CDATA 'two'>]><a/>",
                   kDTDAndInstance | V::FlagOptionalWarnings)
                  .kind,
              0);
    const QoSymbol& warnings = facade.GetWarningList();
    ASSERT_EQ(warnings.GetCount(), 2u);
    EXPECT_TRUE(warnings.VectorGetAt(0) == QoSymbol(u"Entity already declared"));
    EXPECT_TRUE(warnings.VectorGetAt(1) == QoSymbol(u"duplicate attribute declaration ignored"));
    const QoSymbol definition =
        validator.GetDeclarationSpaces().SetFindPath(u"/AttlistDeclNoElement", u"a", u"b", nullptr);
    ASSERT_FALSE(definition.IsNull());
}

TEST_F(WalkFixture, NestingIsBoundedByTheDepthLimit)
{
    for (const int elements : {1499, 1500})
    {
        std::u16string text;
        for (int i = 0; i < elements; ++i)
            text += u"<e>";
        for (int i = 0; i < elements; ++i)
            text += u"</e>";
        const QoDTDOutcome outcome = Walk(text, V::FlagInstance);
        EXPECT_EQ(outcome.kind, elements == 1499 ? 0 : k_Other_RecursionLimitReached) << elements;
        EXPECT_EQ(validator.GetDepth(), 0u);
    }
}

TEST_F(WalkFixture, EntityBombInContentEndsQuickly)
{
    std::u16string text = u"<!DOCTYPE a [<!ENTITY b0 '<b>" + std::u16string(1000, u'x') + u"</b>'>";
    for (int i = 1; i <= 9; ++i)
    {
        text += u"<!ENTITY b" + std::u16string(1, char16_t(u'0' + i)) + u" '";
        for (int k = 0; k < 10; ++k)
            text += u"&b" + std::u16string(1, char16_t(u'0' + i - 1)) + u";";
        text += u"'>";
    }
    text += u"]><a>&b9;</a>";
    const QoDTDOutcome outcome = Walk(text, kDTDAndInstance);
    EXPECT_EQ(outcome.kind, k_Other_RecursionLimitReached);
    EXPECT_EQ(outcome.clause, u"entity_expansion_size");
}
// A prefix is in scope where the element itself or one above it declares it: declarations on a
// sibling's subtree, on a child, or of another prefix that starts alike do not count, and a child's
// own declaration does not leak to its siblings. The walk remembers what it found at each element
// whose children it goes over; the answers must be those of the walk up the tree every time, also
// after the tree is changed between walks.
TEST_F(WalkFixture, AttributesOfOneExpandedNameClashWhereverTheElementHasChildren)
{
    // The walk over an element's children counts its prefixed attributes for the clash test: elements
    // with children, text and attributes that come after other children must be judged as alone.
    constexpr uint32_t flags = V::FlagInstance | V::FlagNamespaces;
    struct Row
    {
        const char16_t* document;
        bool clash;
    };
    const Row rows[] = {
        {u"<r xmlns:a='u' xmlns:b='u'><e a:x='1' b:x='2'><c/>text<c/></e></r>", true},
        {u"<r xmlns:a='u' xmlns:b='u' a:x='1' b:x='2'><c><d/></c></r>", true},
        {u"<r xmlns:a='u' xmlns:b='u'><e a:x='1' b:y='2'><c a:x='1'/><c b:x='1'/></e></r>", false},
        {u"<r xmlns:a='u'><e xmlns:b='u' a:y='1' x='1' b:y='2'>text</e></r>", true},
        {u"<r xmlns:a='u' xmlns:b='v'><e a:x='1' b:x='2'><c/></e></r>", false},
        {u"<r xmlns:a='u' xmlns:b='u'><e a:x='1'><c b:x='2'/></e></r>", false},
        {u"<r xmlns:a='u' xmlns:b='u'><e xmlns:c='u' a:x='1'><f b:z='1'><g a:x='1' c:x='2'/></f></e></r>",
         true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(QoString(row.document).ToUTF8String());
        EXPECT_EQ(Walk(row.document, flags).kind, row.clash ? k_XMLNC_UniquenessOfAttributes : 0);
    }
    // An attribute linked after the element's children, as an edit may leave it.
    Walk(u"<r xmlns:a='u' xmlns:b='u'><e a:x='1'><c/></e></r>", flags);
    QoXMLData* e = document->GetFirstChildElement()->FindElementByName(u"e", false);
    ASSERT_NE(e, nullptr);
    e->AppendNewAttribute(u"b:x", u"2");
    validator.Reset();
    EXPECT_EQ(QoDTDRun([&] { validator.ValidateNode(document.get(), flags); }).kind,
              k_XMLNC_UniquenessOfAttributes);
}

TEST_F(WalkFixture, PrefixesInScopeFollowTheDeclarationsAbove)
{
    constexpr uint32_t flags = V::FlagInstance | V::FlagNamespaces;
    struct Row
    {
        const char16_t* document;
        // "" when every prefix is declared, else the clause and the prefix of the first one that is not.
        const char16_t* clause;
        const char16_t* prefix;
    };
    const Row rows[] = {
        {u"<r xmlns:p='u'><p:a p:b='1'><p:c/></p:a><p:d/></r>", u"", u""},
        {u"<r><a xmlns:p='u'><p:x/></a><b><p:y/></b></r>", u"element", u"p"},
        {u"<r><a xmlns:p='u'><p:x/></a><b p:y='1'/></r>", u"attribute", u"p"},
        {u"<r><a xmlns:p='u' p:y='1'/><a p:y='1'/></r>", u"attribute", u"p"},
        {u"<r><p:a xmlns:p='u'><b><p:c/></b></p:a><c/><p:d/></r>", u"element", u"p"},
        // a child that declares its own prefix, with an attribute under it
        {u"<r><p:a xmlns:p='u' p:b=''/><q:c/></r>", u"element", u"q"},
        {u"<r xmlns:q='v'><q:a xmlns:p='u' p:b=''/><p:c/></r>", u"element", u"p"},
        // redeclared on a child, then used by the child's siblings and below it
        {u"<r xmlns:p='u'><a xmlns:p='v'><p:b/></a><p:c><a xmlns:q='w'><q:d p:e='1'/></a><q:f/></p:c></r>",
         u"element", u"q"},
        // prefixes that share their first units, and ones longer than a word or two
        {u"<r xmlns:abcd='u'><a><abcd:x/><abcde:y/></a></r>", u"element", u"abcde"},
        {u"<r xmlns:abcde='u'><a><abcde:x/><abcd:y/></a></r>", u"element", u"abcd"},
        {u"<r xmlns:abcdefg='u'><a abcdefg:x=''><abcdefh:y/></a></r>", u"element", u"abcdefh"},
        {u"<r xmlns:abcdefgh='u'><a><abcdefgh:x/><abcdefghi:y/></a></r>", u"element", u"abcdefghi"},
        {u"<r xmlns:abcdefghij='u'><a><abcdefghij:x/><abcdefghi:y/></a></r>", u"element", u"abcdefghi"},
        // more prefixes than the walk keeps at one element, each asked for again
        {u"<r xmlns:a='1' xmlns:b='2' xmlns:c='3' xmlns:d='4' xmlns:e='5' xmlns:f='6'>"
         u"<x><a:x/><b:x/><c:x/><d:x/><e:x/><f:x/><a:x/><f:x/><b:x/><e:x/><c:x/><d:x/><g:x/></x></r>",
         u"element", u"g"},
        {u"<r xmlns:a='1' xmlns:b='2' xmlns:c='3' xmlns:d='4' xmlns:e='5' xmlns:f='6'>"
         u"<x a:a='' b:a='' c:a='' d:a='' e:a='' f:a=''><y a:b='' f:b='' c:b='' g:b=''/></x></r>",
         u"attribute", u"g"},
        // the reserved prefixes need no declaration; the default namespace is never missing
        {u"<r><a xml:lang='en'><b xml:space='preserve'/></a><c xmlns='u'><d/></c></r>", u"", u""},
        {u"<r><a><xml:b/></a></r>", u"", u""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(QoString(row.document).ToUTF8String());
        const QoDTDOutcome outcome = Walk(row.document, flags);
        EXPECT_EQ(outcome.kind, row.clause[0] != 0 ? k_XMLNC_PrefixDeclared : 0);
        EXPECT_EQ(outcome.clause, row.clause);
        EXPECT_EQ(outcome.value, row.prefix);
    }

    // The tree changed between walks: a declaration added below the element that lacked it, one taken
    // away, an element renamed to a prefix declared nowhere, and one moved under a declaration.
    Walk(u"<r><a xmlns:p='u'><p:x/></a><b><c><p:y/></c></b></r>", flags);
    QoXMLData* root = document->GetFirstChildElement();
    QoXMLData* a = root->FindElementByName(u"a", false);
    QoXMLData* b = root->FindElementByName(u"b", false);
    QoXMLData* c = b->FindElementByName(u"c", false);
    const auto again = [&]
    {
        validator.Reset();
        return QoDTDRun([&] { validator.ValidateNode(document.get(), flags); });
    };
    EXPECT_EQ(again().value, u"p");
    c->AppendNewAttribute(u"xmlns:p", u"v");
    EXPECT_EQ(again().kind, 0);
    c->EraseChild(c->FindAttributePosition(u"xmlns:p").pos);
    EXPECT_EQ(again().value, u"p");
    b->AppendNewAttribute(u"xmlns:p", u"v");
    EXPECT_EQ(again().kind, 0);
    c->FindElementByName(u"p:y", false)->SetName(u"q:y");
    EXPECT_EQ(again().value, u"q");
    a->AppendNewAttribute(u"xmlns:q", u"w");
    EXPECT_EQ(again().value, u"q");
    a->MoveChildFrom(a->EndChildren(), c, c->FindElementByName(u"q:y", false)->GetPositionInParent(), nullptr, false);
    EXPECT_EQ(again().kind, 0);
    a->EraseChild(a->FindAttributePosition(u"xmlns:p").pos);
    EXPECT_EQ(again().value, u"p");
}
} // namespace
