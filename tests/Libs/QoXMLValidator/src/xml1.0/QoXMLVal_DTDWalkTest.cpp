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
} // namespace
