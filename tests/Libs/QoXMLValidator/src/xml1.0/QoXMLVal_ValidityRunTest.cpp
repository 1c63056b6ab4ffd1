// Validity through the facade's run: documents written to files, loaded and validated by the
// facade with the XML 1.0 validator from the entity pool. A caller that asks for validity finds
// the strict DTD attempt's record in the error report; without it the tolerant attempt passes.
// The standalone rules need an external subset, so they are run here too.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ValidatorStartup.h"

namespace
{
// The caller's word of Validate, with validity asked for.
constexpr uint32_t kValidityRunWord = QoXMLValidator::RunValidate | 0x40;

struct ValidityRunCase
{
    const char* name;
    const char* document;
    const char* externalSubset; // written as ext.dtd beside the document; null for none
    int32_t kind;               // of the first record with validity asked for; 0 for none
    const char* clause;         // null: not compared
    int32_t tolerantKind = 0;   // of the record without validity asked for
};
} // namespace

class ValidityRunTest : public ::testing::Test
{
protected:
    ValidityRunTest() : storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance()) {}
    void SetUp() override { RestartValidatorWithXMLValidator(); }
    void TearDown() override { RestartValidator(); }

    // Writes the files of the case into a folder of its own (the storage keeps what it loaded by
    // location) and loads its document through the facade.
    QoXMLData* Load(QoXMLValidator& facade, const ValidityRunCase& test)
    {
        const std::filesystem::path place = folder / std::to_string(++loads);
        std::filesystem::create_directory(place);
        if (test.externalSubset != nullptr)
            std::ofstream(place / "ext.dtd", std::ios::binary) << test.externalSubset;
        const std::string path = (place / "doc.xml").string();
        std::ofstream(path, std::ios::binary) << test.document;
        const QoString location = QoString::FromUTF8(path);
        QoSymbol error;
        QoXMLData* node = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument,
                                              error, false, nullptr);
        EXPECT_NE(node, nullptr) << test.name;
        return node;
    }

    void Check(const ValidityRunCase* cases, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            const ValidityRunCase& test = cases[i];
            SCOPED_TRACE(test.name);
            {
                QoXMLValidator facade(&storage, 52);
                QoXMLData* node = Load(facade, test);
                ASSERT_NE(node, nullptr);
                EXPECT_EQ(facade.PrepareValidation(node, kValidityRunWord), test.kind == 0);
                QoXMLValidatorErrorReport report;
                facade.GetErrorReport(report, nullptr);
                // The report's kind is the last record's, its text names the first.
                EXPECT_EQ(report.kind, test.tolerantKind != 0 ? test.tolerantKind : test.kind)
                    << report.message.ToUTF8String();
                // One record for one fault (a failed strict declaration pass is not followed by
                // content checks against declarations read without validity); a fault that the
                // tolerant attempt finds too is recorded again by it.
                EXPECT_EQ(facade.GetErrorList().size(), test.kind == 0           ? 0u
                                                        : test.tolerantKind == 0 ? 1u
                                                                                 : 2u);
                if (test.kind != 0)
                {
                    ASSERT_FALSE(facade.GetErrorList().empty());
                    const QoXMLValidatorException& first = facade.GetErrorList().front();
                    EXPECT_EQ(first.kind, test.kind);
                    if (test.clause != nullptr)
                    {
                        EXPECT_EQ(QoString(first.clause ? first.clause : u"").ToUTF8String(), test.clause);
                    }
                    // The report explains the record, not the absence of errors.
                    EXPECT_NE(report.message.ToUTF8String(), "No error has been detected.");
                    EXPECT_EQ(report.message.ToUTF8String().find("INTERNAL ERROR"), std::string::npos)
                        << report.message.ToUTF8String();
                }
            }
            // Without validity asked for, the tolerant attempt replaces the strict one: the run
            // succeeds on a document that is only invalid.
            QoXMLValidator facade(&storage, 52);
            QoXMLData* node = Load(facade, test);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(facade.PrepareValidation(node, QoXMLValidator::RunValidate), test.tolerantKind == 0);
            EXPECT_EQ(facade.HasError() ? facade.GetCurrentException()->kind : 0, test.tolerantKind);
        }
    }

    TempFolder folder;
    int loads = 0;
    QoXMLFileStorage storage;
};

TEST_F(ValidityRunTest, StrictRecordsReachTheErrorReport)
{
    const ValidityRunCase cases[] = {
        {"valid", "<!DOCTYPE r [<!ELEMENT r (a)><!ELEMENT a EMPTY>]><r><a/></r>", nullptr, 0, nullptr},
        {"element out of order",
         "<!DOCTYPE r [<!ELEMENT r (a, b)><!ELEMENT a EMPTY><!ELEMENT b EMPTY>]><r><b/><a/></r>", nullptr,
         k_XMLVC_ElementValid, "element"},
        {"undeclared element", "<!DOCTYPE r [<!ELEMENT r ANY>]><r><q/></r>", nullptr, k_XMLVC_ElementValid,
         "undeclared"},
        {"missing required attribute", "<!DOCTYPE r [<!ELEMENT r EMPTY><!ATTLIST r a CDATA #REQUIRED>]><r/>",
         nullptr, k_XMLVC_RequiredAttribute, nullptr},
        {"wrong fixed value", "<!DOCTYPE r [<!ELEMENT r EMPTY><!ATTLIST r a CDATA #FIXED 'x'>]><r a='y'/>",
         nullptr, k_XMLVC_FixedAttributeDefault, nullptr},
        {"IDREF to nothing", "<!DOCTYPE r [<!ELEMENT r EMPTY><!ATTLIST r a IDREF #IMPLIED>]><r a='n'/>",
         nullptr, k_XMLVC_IDREF, nullptr},
        {"root element type", "<!DOCTYPE q [<!ELEMENT r EMPTY>]><r/>", nullptr, k_XMLVC_RootElementType,
         nullptr},
        // The strict DTD attempt fails: its record comes first, though the content is valid.
        {"element declared twice", "<!DOCTYPE r [<!ELEMENT r EMPTY><!ELEMENT r EMPTY>]><r/>", nullptr,
         k_XMLVC_UniqueElementTypeDeclaration, nullptr},
        {"content from the external subset", "<!DOCTYPE r SYSTEM 'ext.dtd'><r><b/></r>",
         "<!ELEMENT r (a)><!ELEMENT a EMPTY><!ELEMENT b EMPTY>", k_XMLVC_ElementValid, "element"},
        // A group whose parameter entity brings in #PCDATA is mixed content.
        {"mixed content from a parameter entity", "<!DOCTYPE r SYSTEM 'ext.dtd'><r>x<a/>y</r>",
         "<!ENTITY % m '#PCDATA|a'><!ELEMENT r (%m;)*><!ELEMENT a EMPTY>", 0, nullptr},
        {"a name outside that mixed content", "<!DOCTYPE r SYSTEM 'ext.dtd'><r>x<b/></r>",
         "<!ENTITY % m '#PCDATA|a'><!ELEMENT r (%m;)*><!ELEMENT a EMPTY><!ELEMENT b EMPTY>",
         k_XMLVC_ElementValid, "mixed"},
        {"mixed content from two parameter entities", "<!DOCTYPE r SYSTEM 'ext.dtd'><r>x<b/>y<a/></r>",
         "<!ENTITY % m '#PCDATA|a'><!ENTITY % n 'b'><!ELEMENT r (%m;|%n;)*><!ELEMENT a EMPTY>"
         "<!ELEMENT b EMPTY>",
         0, nullptr},
        // Attribute definitions written after parameter-entity references in one list.
        {"definitions after a parameter entity", "<!DOCTYPE r SYSTEM 'ext.dtd'><r x='1' z='2'/>",
         "<!ENTITY % a 'x CDATA #IMPLIED'><!ELEMENT r EMPTY><!ATTLIST r %a; z CDATA '1'>", 0, nullptr},
        {"definitions after two parameter entities", "<!DOCTYPE r SYSTEM 'ext.dtd'><r y='q' z='2'/>",
         "<!ENTITY % a 'x CDATA #IMPLIED'><!ENTITY % b 'y (p|q) #IMPLIED'><!ELEMENT r EMPTY>"
         "<!ATTLIST r %a; %b; w CDATA #IMPLIED z CDATA '1'>",
         0, nullptr},
        {"three definitions after a parameter entity", "<!DOCTYPE r SYSTEM 'ext.dtd'><r b='x' w='2' z='1'/>",
         "<!ENTITY % a 'x CDATA #IMPLIED'><!ELEMENT r EMPTY>"
         "<!ATTLIST r %a; b CDATA #IMPLIED w CDATA \"1\" z CDATA \"1\">",
         0, nullptr},
        {"an undeclared attribute beside them", "<!DOCTYPE r SYSTEM 'ext.dtd'><r q='x'/>",
         "<!ENTITY % a 'x CDATA #IMPLIED'><!ELEMENT r EMPTY>"
         "<!ATTLIST r %a; b CDATA #IMPLIED w CDATA \"1\" z CDATA \"1\">",
         k_XMLVC_AttributeValueType, nullptr},
        {"definitions after an entity on lines of its own",
         "<!DOCTYPE r SYSTEM 'ext.dtd'><r y='q' w='2' z='3'/>",
         "<!ENTITY % b '\n y (p\n |q) #IMPLIED'><!ELEMENT r EMPTY>"
         "<!ATTLIST r\n  %b;\n  w CDATA #IMPLIED\n  z CDATA '1'>",
         0, nullptr},
    };
    Check(cases, std::size(cases));
}

// Defaulted attributes, entities and normalised values that come from external markup in a
// document that says it stands alone.
TEST_F(ValidityRunTest, StandaloneRules)
{
    const ValidityRunCase cases[] = {
        {"defaulted attribute from the external subset",
         "<?xml version='1.0' standalone='yes'?><!DOCTYPE r SYSTEM 'ext.dtd'><r/>",
         "<!ELEMENT r EMPTY><!ATTLIST r a CDATA 'd'>", k_XMLVC_StandaloneDocumentDeclaration,
         "missing_default_attribute"},
        {"the attribute given",
         "<?xml version='1.0' standalone='yes'?><!DOCTYPE r SYSTEM 'ext.dtd'><r a='x'/>",
         "<!ELEMENT r EMPTY><!ATTLIST r a CDATA 'd'>", 0, nullptr},
        {"not standalone", "<?xml version='1.0' standalone='no'?><!DOCTYPE r SYSTEM 'ext.dtd'><r/>",
         "<!ELEMENT r EMPTY><!ATTLIST r a CDATA 'd'>", 0, nullptr},
        {"default from the internal subset",
         "<?xml version='1.0' standalone='yes'?><!DOCTYPE r SYSTEM 'ext.dtd' [<!ATTLIST r a CDATA 'd'>]><r/>",
         "<!ELEMENT r EMPTY>", 0, nullptr},
        {"#IMPLIED needs no default",
         "<?xml version='1.0' standalone='yes'?><!DOCTYPE r SYSTEM 'ext.dtd'><r/>",
         "<!ELEMENT r EMPTY><!ATTLIST r a CDATA #IMPLIED>", 0, nullptr},
        {"entity from the external subset",
         "<?xml version='1.0' standalone='yes'?><!DOCTYPE r SYSTEM 'ext.dtd'><r>&e;</r>",
         "<!ELEMENT r (#PCDATA)><!ENTITY e 'text'>", k_XMLVC_StandaloneDocumentDeclaration,
         "entity_extmarkup", k_XMLWFC_EntityDeclared},
        {"token value that normalisation changes",
         "<?xml version='1.0' standalone='yes'?><!DOCTYPE r SYSTEM 'ext.dtd'><r a=' t '/>",
         "<!ELEMENT r EMPTY><!ATTLIST r a NMTOKEN #IMPLIED>", k_XMLVC_StandaloneDocumentDeclaration,
         "attribute_normalization"},
        {"enumerated value that normalisation changes",
         "<?xml version='1.0' standalone='yes'?><!DOCTYPE r SYSTEM 'ext.dtd'><r a=' p '/>",
         "<!ELEMENT r EMPTY><!ATTLIST r a (p|q) #IMPLIED>", k_XMLVC_StandaloneDocumentDeclaration,
         "attribute_normalization"},
        {"NOTATION value that normalisation changes",
         "<?xml version='1.0' standalone='yes'?><!DOCTYPE r SYSTEM 'ext.dtd'><r a=' n '/>",
         "<!NOTATION n SYSTEM 'n'><!ELEMENT r ANY><!ATTLIST r a NOTATION (n) #IMPLIED>",
         k_XMLVC_StandaloneDocumentDeclaration, "attribute_normalization"},
        {"CDATA value with spaces",
         "<?xml version='1.0' standalone='yes'?><!DOCTYPE r SYSTEM 'ext.dtd'><r a=' p '/>",
         "<!ELEMENT r EMPTY><!ATTLIST r a CDATA #IMPLIED>", 0, nullptr},
        {"enumeration declared in the internal subset",
         "<?xml version='1.0' standalone='yes'?><!DOCTYPE r SYSTEM 'ext.dtd' [<!ATTLIST r a (p|q) "
         "#IMPLIED>]><r a=' p '/>",
         "<!ELEMENT r EMPTY>", 0, nullptr},
        {"token value already normal",
         "<?xml version='1.0' standalone='yes'?><!DOCTYPE r SYSTEM 'ext.dtd'><r a='t'/>",
         "<!ELEMENT r EMPTY><!ATTLIST r a NMTOKEN #IMPLIED>", 0, nullptr},
    };
    Check(cases, std::size(cases));
}
