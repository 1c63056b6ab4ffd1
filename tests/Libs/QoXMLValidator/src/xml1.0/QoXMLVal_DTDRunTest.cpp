// Documents with a document type declaration validated through the facade's run with the XML 1.0
// validator in the entity pool.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValStartup.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/support/TempFolder.h"

// Writes small XML files and DTDs to a temporary folder, loads each document through a facade and
// compares the first kept validation record with the expected kind and clause. SetUp restarts the
// library and then installs the XML 1.0 validator factory in the entity pool, so the factory has
// to be in place before Validate is called. Write must come before Validate, and a DTD that a
// document names by its system identifier must be in the folder before that document is loaded.
// The tests share the fixture's folder and storage between their documents, while each validation
// gets its own facade.
class DTDRunTest : public ::testing::Test
{
protected:
    DTDRunTest() : storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance()) {}
    void SetUp() override
    {
        QoXMLValStartup::Shutdown();
        QoXMLValStartup::Start();
        QoXMLVal_EntityPool::Instance()->SetValidatorFactory(MakeXMLValidator);
    }
    void TearDown() override
    {
        QoXMLValStartup::Shutdown();
        QoXMLValStartup::Start();
    }

    void Write(const std::string& name, const std::string& text)
    {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a later load reads it. Binary mode keeps the line ends as given.
        std::ofstream(folder / name, std::ios::binary) << text;
    }

    // The kind and clause of the first record the validation of the document kept; 0 for none.
    std::pair<int32_t, std::u16string> Validate(const std::string& name)
    {
        QoXMLValidator facade(&storage, 0);
        const std::string path = folder / name;
        // Each byte is widened to one UTF-16 unit, which gives the right location only for an
        // ASCII path.
        const std::u16string location(path.begin(), path.end());
        QoSymbol error;
        QoXMLData* node = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument,
                                              error, false, nullptr);
        // EXPECT is used because ASSERT needs a function that returns void. The kind -1 then keeps
        // a failed load distinct from 0, a document without a record.
        EXPECT_NE(node, nullptr) << name << ": " << QoString(error.c_str()).ToUTF8String();
        if (node == nullptr)
            return {-1, u""};
        if (node->GetStore() != nullptr)
            node->GetStore()->SetInfosetBuilt(false);
        facade.Validate(node, false, false, false);
        const QoXMLValidatorException* record = facade.GetCurrentException();
        if (record == nullptr || record->kind == 0)
            return {0, u""};
        // The clause is copied into the returned string, so the result does not depend on the
        // facade, which ends here. A null clause becomes an empty one, which the rows write as
        // u"".
        return {record->kind, record->clause != nullptr ? record->clause : u""};
    }

    TempFolder folder;
    QoXMLFileStorage storage;
};

TEST_F(DTDRunTest, DocumentsWithEntitiesAndDeclarations)
{
    // The parameter entity turns the first section into INCLUDE, so inc is declared there, and the
    // IGNORE section adds nothing. The row external.xml needs owl in an attribute and inc in
    // content.
    Write("ns.dtd", "<!ENTITY owl 'http://www.w3.org/2002/07/owl#'>\n"
                    "<!ENTITY % on 'INCLUDE'>\n<![%on;[<!ENTITY inc 'included'>]]>\n"
                    "<![IGNORE[<!ENTITY inc 'ignored'>]]>\n");
    // Each level refers ten times to the one below, so l9 stands for 10^9 copies of l0 although
    // the document holds only 90 such references in its declarations.
    std::string laughs = "<!DOCTYPE a [<!ENTITY l0 'llllllllllllllllllllllllllllllllllllllll'>";
    for (int i = 1; i <= 9; ++i)
    {
        laughs += "<!ENTITY l" + std::to_string(i) + " '";
        for (int k = 0; k < 10; ++k)
            laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "'>";
    }
    laughs += "]><a>&l9;</a>";
    // Two rows share this DTD: the undeclared entity in the default value is passed over normally
    // but is an error with standalone='yes'.
    Write("undeclared.dtd", "<!ATTLIST a v CDATA '&nope;'>\n");
    // The row for this DTD refers only to the entity declared ahead of the undeclared parameter
    // entity reference.
    Write("undeclaredpe.dtd", "<!ENTITY before 'B'>\n%nope;\n<!ENTITY after 'A'>\n");
    struct Row
    {
        const char* name;
        std::string text;
        int32_t kind;
        const char16_t* clause;
    };
    // Character references in an entity value are expanded at its declaration: '&#60;' leaves a
    // bare < and is refused for lt, while '&#38;#60;' leaves '&#60;' and is accepted. The IDREF
    // row expects 0 although no ID matches, because this run reports no validity errors.
    const Row rows[] = {
        {"ontology.xml",
         "<!DOCTYPE rdf:RDF [<!ENTITY rdf 'http://www.w3.org/1999/02/22-rdf-syntax-ns#'>]>"
         "<rdf:RDF xmlns:rdf='&rdf;'><rdf:Description rdf:about='&rdf;x'>a &rdf; "
         "b</rdf:Description></rdf:RDF>",
         0, u""},
        {"external.xml", "<!DOCTYPE a SYSTEM 'ns.dtd'><a b='&owl;Thing'>&inc;</a>", 0, u""},
        {"markup.xml", "<!DOCTYPE a [<!ENTITY m '<b>&#60;c/></b>'>]><a>&m;</a>", 0, u""},
        {"undeclared.xml", "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&nope;</a>", k_XMLWFC_EntityDeclared,
         u"intmarkup_declared"},
        {"extundeclared.xml", "<!DOCTYPE a SYSTEM 'undeclared.dtd'><a v='x'/>", 0, u""},
        {"extundeclaredpe.xml", "<!DOCTYPE a SYSTEM 'undeclaredpe.dtd'><a>&before;</a>", 0, u""},
        {"extundeclaredstandalone.xml",
         "<?xml version='1.0' standalone='yes'?><!DOCTYPE a SYSTEM 'undeclared.dtd'><a v='x'/>",
         k_XMLWFC_EntityDeclared, u"declared_standalone"},
        {"idref.xml", "<!DOCTYPE a [<!ELEMENT a ANY><!ATTLIST a r IDREF #IMPLIED>]><a r='none'/>", 0, u""},
        {"ltbad.xml", "<!DOCTYPE a [<!ENTITY lt '&#60;'>]><a/>", k_XMLWFC_PredefinedEntity, u""},
        {"ltgood.xml", "<!DOCTYPE a [<!ENTITY lt '&#38;#60;'><!ENTITY gt '>'>]><a>&lt;&gt;</a>", 0, u""},
        {"laughs.xml", laughs, k_Other_RecursionLimitReached, u"entity_expansion_size"},
        {"recursive.xml", "<!DOCTYPE a [<!ENTITY x '&y;'><!ENTITY y '&x;'>]><a>&x;</a>", k_XMLWFC_NoRecursion,
         u"internal"},
        {"ltattr.xml", "<!DOCTYPE a [<!ENTITY t 'a&#60;b'>]><a v='&t;'/>", k_XMLWFC_NoLTinAttributeValues,
         u""},
        {"ndata.xml",
         "<!DOCTYPE a [<!NOTATION gif SYSTEM 'v'><!ENTITY p SYSTEM 'p.gif' NDATA gif>]><a>&p;</a>",
         k_XMLWFC_ParsedEntity, u""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Write(row.name, row.text);
        const auto [kind, clause] = Validate(row.name);
        EXPECT_EQ(kind, row.kind);
        EXPECT_EQ(clause, row.clause);
    }
}

// A content model whose subset construction would hold the run for hours ((a | b)*, a, then 30
// times (a | b)): the run that the RDF/XML reader makes builds the declaration's automaton though it
// reports no validity error, and must end.
TEST_F(DTDRunTest, ContentModelThatExplodesTheTableEnds)
{
    // A deterministic automaton for this model must remember which of the last 31 children were a,
    // which takes about 2^31 states.
    std::string model = "((a | b)*, a";
    std::string thirty;
    for (int i = 0; i < 30; ++i)
    {
        model += ", (a | b)";
        thirty += "<b/>";
    }
    const std::string dtd = "<!DOCTYPE r [<!ELEMENT r " + model + ")><!ELEMENT a EMPTY><!ELEMENT b EMPTY>]>";
    Write("valid.xml", dtd + "<r><b/><a/>" + thirty + "</r>");
    // Dropping the first four characters removes one <b/>, leaving 30 children where the model
    // needs at least 31. The document is therefore invalid, yet 0 is expected, as for the valid
    // one.
    Write("short.xml", dtd + "<r><a/>" + thirty.substr(4) + "</r>");
    EXPECT_EQ(Validate("valid.xml"), std::make_pair(0, std::u16string()));
    EXPECT_EQ(Validate("short.xml"), std::make_pair(0, std::u16string()));
}
