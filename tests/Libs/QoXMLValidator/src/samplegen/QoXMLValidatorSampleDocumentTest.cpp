// Sample documents from schemas: the two passes, their choices and costs, the depth and size bounds,
// names and namespaces, the finished document and the lines for what could not be made. Documents are
// judged by the project's validator and by libxml2 (what xmllint --schema runs).

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleXMLGenMsg.h"
#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleXMLGenerator.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/xmldata/src/QoXMLDataWriteOptions.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleJudges.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/Libs/QoXMLValidator/src/xml1.0/QoXMLValDTDTestSupport.h"

namespace
{
struct Sample
{
    bool ok = false;
    bool replayed = true;
    std::string xml;
    // The ids of the lines, children after their main line, as "id" or "id>child".
    std::vector<std::string> lines;
    // The bound's line: the name it gives and the bound.
    std::string boundName;
    uint64_t bound = 0;
};
} // namespace

class SampleDocumentTest : public SchemaFixture
{
protected:
    // The schema's text wrapped like LoadSchema does, and the path libxml2 reads it from.
    QoSymbol Schema(const std::string& body, const std::string& extra = "elementFormDefault='qualified'")
    {
        QoSymbol s = LoadSchema(body, nullptr, extra);
        schemaPath = folder / ("s" + std::to_string(counter) + ".xsd");
        return s;
    }

    // A whole schema document of the test's own; its path for libxml2 in schemaPath.
    QoSymbol SchemaDocument(const std::string& text)
    {
        const std::string name = "s" + std::to_string(++counter) + ".xsd";
        std::ofstream(folder / name, std::ios::binary) << text;
        schemaPath = folder / name;
        QoXMLData* document = Load(schemaPath);
        EXPECT_NE(document, nullptr);
        QoSymbol schema;
        try
        {
            validator->LoadSchemaDocument(schema, document, 0x800 | 0x2000 | 0x4000);
        }
        catch (const QoXMLValidatorException& e)
        {
            ADD_FAILURE() << "kind " << e.kind << " clause " << SchemaU8(e.clause);
        }
        return schema;
    }

    static QoSymbol Global(const QoSymbol& schema, int space, const char16_t* name)
    {
        auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
        return s ? s->Find(space, name) : QoSymbol();
    }

    static QoXMLValidatorSampleXMLSettings Defaults(int32_t optimization = 0)
    {
        QoXMLValidatorSampleXMLSettings s;
        s.optimization = optimization;
        s.schemaAssignment = 2;
        return s;
    }

    Sample Generate(const QoSymbol& root, QoXMLValidatorSampleXMLSettings settings)
    {
        Sample out;
        QoXMLData* document = QoXMLData::CreateNodeOfKind(QoXMLDataKind::XMLDocument, nullptr);
        documents.emplace_back(document);
        QoXMLValidatorSampleXMLMessageList lines;
        {
            QoXMLValidatorSampleXMLGeneratorImpl generator(settings, &lines);
            out.ok = generator.Generate(root, document);
            out.replayed = generator.DecisionsReplayed();
        }
        for (const QoXMLAppOutputMsgLineHandle& line : lines)
        {
            if (auto* b = dynamic_cast<QoXMLValidatorSampleXMLGenMsg_OutputBoundExceeded*>(line.GetPointer()))
            {
                QoSymbol name;
                b->GetMessageArgument().GetName(name);
                out.boundName = SchemaU8(name.c_str());
                out.bound = b->GetBound();
            }
            out.lines.push_back(std::to_string(line->GetMessageId(0)));
            for (const QoXMLAppOutputMsgLineHandle& child : line->GetChildLines())
                out.lines.push_back(std::to_string(line->GetMessageId(0)) + ">" +
                                    std::to_string(child->GetMessageId(0)));
        }
        if (QoXMLData* element = document->GetFirstChildElement())
        {
            QoXMLDataWriteOptions options(0, u"", true, false, u"", nullptr, false, true, 0, true);
            QoString text;
            long long position = 0;
            element->WriteXML(text, position, 0, &options);
            out.xml = text.ToUTF8String();
        }
        return out;
    }

    // The project's verdict on the document under the schema: empty when valid, else the clause.
    std::string ProjectVerdict(const QoSymbol& schema, const std::string& xml)
    {
        // A document of the test's own, gone before the schema: what validation hangs on it goes with it.
        QoXMLScannerDriver driver(false);
        QoXMLData* document =
            driver.ParseStringToEntityDocument(SchemaU16(xml).c_str(), 1, false, nullptr, false);
        if (!document)
            return "not well-formed";
        std::string verdict;
        validator->SetGrammar(schema);
        try
        {
            validator->ValidateDocument(document, 0x100000);
        }
        catch (const QoXMLValidatorException& e)
        {
            verdict = "kind " + std::to_string(e.kind) + " " + SchemaU8(e.clause);
        }
        facade.GetPendingRecords().clear();
        validator->SetGrammar(QoSymbol());
        // Validation leaves the document as the context of instance prefixes.
        validator->SetInstanceNamespaceContext(nullptr);
        document->DeleteSelf();
        return verdict;
    }

    bool Libxml2Accepts(const std::string& xml)
    {
        Libxml2Judge judge(schemaPath);
        EXPECT_TRUE(judge.Ready()) << schemaPath;
        return judge.Accepts(xml);
    }

    struct DocumentDeleter
    {
        void operator()(QoXMLData* d) const { delete d; }
    };
    Sample Generate(const QoSymbol& root) { return Generate(root, Defaults()); }

    std::vector<std::unique_ptr<QoXMLData, DocumentDeleter>> documents;
    std::string schemaPath;
};

// What each mode makes of one content model, judged by both validators; the final pass replays exactly
// the trial pass's decisions.
TEST_F(SampleDocumentTest, ModesChooseAndReplay)
{
    const QoSymbol schema = Schema(R"(
        <xs:element name='equal'><xs:complexType><xs:choice>
          <xs:element name='a' type='xs:int'/><xs:element name='b' type='xs:int'/></xs:choice></xs:complexType></xs:element>
        <xs:element name='cheaper'><xs:complexType><xs:choice>
          <xs:sequence><xs:element name='a' type='xs:int'/><xs:element name='b' type='xs:int'/></xs:sequence>
          <xs:element name='c' type='xs:int'/></xs:choice></xs:complexType></xs:element>
        <xs:element name='optional'><xs:complexType><xs:sequence>
          <xs:element name='a' type='xs:int'/><xs:element name='o' type='xs:int' minOccurs='0'/></xs:sequence>
          <xs:attribute name='req' type='xs:boolean' use='required'/><xs:attribute name='opt' type='xs:int'/>
          </xs:complexType></xs:element>
        <xs:element name='counts'><xs:complexType><xs:sequence>
          <xs:element name='p' type='xs:int' maxOccurs='2'/>
          <xs:element name='q' type='xs:int' minOccurs='0' maxOccurs='unbounded'/>
          <xs:element name='r' type='xs:int' minOccurs='5' maxOccurs='10'/></xs:sequence></xs:complexType></xs:element>
        <xs:element name='mixedEmpty'><xs:complexType mixed='true'><xs:sequence>
          <xs:element name='m' minOccurs='0'/></xs:sequence></xs:complexType></xs:element>
        <xs:element name='mixedDefault' default='a &amp; b &lt; c'><xs:complexType mixed='true'><xs:sequence>
          <xs:element name='m' minOccurs='0'/></xs:sequence></xs:complexType></xs:element>
        <xs:element name='mixedFixed' fixed='part1 part2'><xs:complexType mixed='true'><xs:sequence>
          <xs:element name='m' minOccurs='0' maxOccurs='unbounded'/></xs:sequence>
          <xs:attribute name='a' type='xs:int'/></xs:complexType></xs:element>
        <xs:element name='nested'><xs:complexType><xs:sequence>
          <xs:element name='inner' type='t:innerType'/></xs:sequence></xs:complexType></xs:element>
        <xs:complexType name='innerType'><xs:choice minOccurs='0'>
          <xs:element name='x' type='xs:int'/><xs:element name='y' type='xs:int'/></xs:choice></xs:complexType>
    )");
    ASSERT_TRUE(schema.GetPointer());
    struct Case
    {
        const char16_t* root;
        int32_t optimization;
        uint32_t repeat;
        const char* xml;
    };
    const Case cases[] = {
        {u"equal", 0, 1, "<t:equal xmlns:t=\"urn:t\"><t:a>0</t:a></t:equal>"},
        {u"cheaper", 0, 1, "<t:cheaper xmlns:t=\"urn:t\"><t:c>0</t:c></t:cheaper>"},
        // Mandatory-only and generate-all take the first branch that works.
        {u"cheaper", 1, 1, "<t:cheaper xmlns:t=\"urn:t\"><t:a>0</t:a><t:b>0</t:b></t:cheaper>"},
        {u"cheaper", 2, 1, "<t:cheaper xmlns:t=\"urn:t\"><t:a>0</t:a><t:b>0</t:b></t:cheaper>"},
        {u"optional", 0, 1, "<t:optional req=\"true\" opt=\"0\" xmlns:t=\"urn:t\"><t:a>0</t:a></t:optional>"},
        {u"optional", 2, 1,
         "<t:optional req=\"true\" opt=\"0\" xmlns:t=\"urn:t\"><t:a>0</t:a><t:o>0</t:o></t:optional>"},
        {u"counts", 2, 3,
         "<t:counts xmlns:t=\"urn:t\"><t:p>0</t:p><t:p>0</t:p><t:q>0</t:q><t:q>0</t:q><t:q>0</t:q>"
         "<t:r>0</t:r><t:r>0</t:r><t:r>0</t:r><t:r>0</t:r><t:r>0</t:r></t:counts>"},
        {u"counts", 0, 3,
         "<t:counts xmlns:t=\"urn:t\"><t:p>0</t:p><t:p>0</t:p><t:r>0</t:r><t:r>0</t:r><t:r>0</t:r>"
         "<t:r>0</t:r><t:r>0</t:r></t:counts>"},
        // repeatCount 0: an optional particle is simulated not at all and made not at all.
        {u"counts", 2, 0,
         "<t:counts xmlns:t=\"urn:t\"><t:p>0</t:p><t:r>0</t:r><t:r>0</t:r><t:r>0</t:r><t:r>0</t:r>"
         "<t:r>0</t:r></t:counts>"},
        {u"mixedEmpty", 0, 1, "<t:mixedEmpty xmlns:t=\"urn:t\">text</t:mixedEmpty>"},
        // Mixed text is escaped like any value: the default keeps the document well-formed.
        {u"mixedDefault", 0, 1, "<t:mixedDefault xmlns:t=\"urn:t\">a &amp; b &lt; c</t:mixedDefault>"},
        // A fixed value is the whole text of mixed content: no element child even in generate-all.
        {u"mixedFixed", 2, 1, "<t:mixedFixed a=\"0\" xmlns:t=\"urn:t\">part1 part2</t:mixedFixed>"},
        {u"nested", 0, 1, "<t:nested xmlns:t=\"urn:t\"><t:inner/></t:nested>"},
        {u"nested", 2, 1, "<t:nested xmlns:t=\"urn:t\"><t:inner><t:x>0</t:x></t:inner></t:nested>"},
    };
    for (const Case& c : cases)
    {
        QoXMLValidatorSampleXMLSettings settings = Defaults(c.optimization);
        settings.repeatCount = c.repeat;
        const Sample s = Generate(Global(schema, SymbolSpaceElements, c.root), settings);
        SCOPED_TRACE(SchemaU8(c.root) + " mode " + std::to_string(c.optimization));
        EXPECT_TRUE(s.ok);
        EXPECT_TRUE(s.replayed);
        EXPECT_TRUE(s.lines.empty());
        EXPECT_EQ(s.xml, c.xml);
        EXPECT_EQ(ProjectVerdict(schema, s.xml), "");
        EXPECT_TRUE(Libxml2Accepts(s.xml)) << s.xml;
    }
}

// Grammars without a finite instance along the way: the line that names why, false, and a target
// left as it was; optional and nillable ways out are taken instead.
TEST_F(SampleDocumentTest, FailuresAndWaysOut)
{
    const QoSymbol schema = Schema(R"(
        <xs:element name='head' abstract='true'/>
        <xs:element name='usesHead'><xs:complexType><xs:sequence><xs:element ref='t:head'/></xs:sequence></xs:complexType></xs:element>
        <xs:complexType name='loop'><xs:sequence><xs:element name='again' type='t:loop'/></xs:sequence></xs:complexType>
        <xs:element name='loops' type='t:loop'/>
        <xs:complexType name='optLoop'><xs:sequence><xs:element name='v' type='xs:int'/>
          <xs:element name='again' type='t:optLoop' minOccurs='0'/></xs:sequence></xs:complexType>
        <xs:element name='optLoops' type='t:optLoop'/>
        <xs:complexType name='nilLoop'><xs:sequence><xs:element name='again' type='t:nilLoop' nillable='true'/></xs:sequence></xs:complexType>
        <xs:element name='nilLoops' type='t:nilLoop'/>
        <xs:element name='badHead' abstract='true'/>
        <xs:element name='badMember' substitutionGroup='t:badHead' type='t:loop'/>
        <xs:element name='usesBadHead'><xs:complexType><xs:sequence><xs:element ref='t:badHead'/></xs:sequence></xs:complexType></xs:element>
        <xs:element name='goodHead' abstract='true'/>
        <xs:element name='goodMember' substitutionGroup='t:goodHead' type='xs:int'/>
        <xs:element name='usesGoodHead'><xs:complexType><xs:sequence><xs:element ref='t:goodHead'/></xs:sequence></xs:complexType></xs:element>
        <xs:element name='deadChoice'><xs:complexType><xs:choice>
          <xs:element ref='t:head'/><xs:element name='l' type='t:loop'/></xs:choice></xs:complexType></xs:element>
        <xs:element name='selfRef'><xs:complexType><xs:sequence><xs:element ref='t:selfRef'/></xs:sequence></xs:complexType></xs:element>
        <xs:element name='pingRef'><xs:complexType><xs:sequence><xs:element ref='t:pongRef'/></xs:sequence></xs:complexType></xs:element>
        <xs:element name='pongRef'><xs:complexType><xs:sequence><xs:element ref='t:pingRef' maxOccurs='2'/></xs:sequence></xs:complexType></xs:element>
    )");
    ASSERT_TRUE(schema.GetPointer());
    struct Case
    {
        const char16_t* root;
        bool ok;
        std::vector<std::string> lines;
        const char* xml;
    };
    const Case cases[] = {
        {u"usesHead", false, {"19385"}, ""},
        {u"loops", false, {"12424"}, ""},
        {u"optLoops", true, {}, "<t:optLoops xmlns:t=\"urn:t\"><t:v>0</t:v></t:optLoops>"},
        {u"nilLoops",
         true,
         {},
         "<t:nilLoops xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:t=\"urn:t\">"
         "<t:again xsi:nil=\"true\"/></t:nilLoops>"},
        {u"deadChoice", false, {"12423"}, ""},
        // Recursion through element declarations, directly and through a second one: the line names
        // the anonymous type that re-enters itself.
        {u"selfRef", false, {"12424"}, ""},
        {u"pingRef", false, {"12424"}, ""},
        {u"usesBadHead", false, {"12426"}, ""},
        {u"usesGoodHead",
         true,
         {},
         "<t:usesGoodHead xmlns:t=\"urn:t\"><t:goodMember>0</t:goodMember></t:usesGoodHead>"},
    };
    for (int32_t mode : {0, 1, 2})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(SchemaU8(c.root) + " mode " + std::to_string(mode));
            const Sample s = Generate(Global(schema, SymbolSpaceElements, c.root), Defaults(mode));
            EXPECT_EQ(s.ok, c.ok);
            std::vector<std::string> lines = s.lines;
            // Deep recursion in the other modes first falls back to mandatory-only.
            if (!lines.empty() && (lines.back() == "19885" || lines.back() == "19887"))
                lines.pop_back();
            EXPECT_EQ(lines, c.lines);
            if (mode == 2 && std::string(c.xml).find("nil") != std::string::npos)
                continue;
            EXPECT_EQ(s.xml, c.xml);
            if (c.ok)
            {
                EXPECT_EQ(ProjectVerdict(schema, s.xml), "");
                EXPECT_TRUE(Libxml2Accepts(s.xml)) << s.xml;
            }
        }
}

// Grammars that ask for more than any document can hold end quickly with a line naming the particle
// and the bound; minimise and generate-all first fall back to mandatory-only and say so.
TEST_F(SampleDocumentTest, HostileGrammarsMeetTheBound)
{
    std::string nested = "<xs:element name='deep'><xs:complexType><xs:sequence>";
    for (int i = 0; i < 3; ++i)
        nested += "<xs:sequence minOccurs='1000' maxOccurs='1000'>";
    nested += "<xs:element name='leaf' type='xs:int'/>";
    for (int i = 0; i < 3; ++i)
        nested += "</xs:sequence>";
    nested += "</xs:sequence></xs:complexType></xs:element>";
    // Ten-way choices ten deep, each branch but the last failing only at the bottom.
    std::string choices;
    for (int level = 0; level < 10; ++level)
    {
        choices += "<xs:complexType name='c" + std::to_string(level) + "'><xs:choice>";
        for (int b = 0; b < 10; ++b)
            choices += "<xs:element name='b" + std::to_string(b) + "' type='t:" +
                       (level == 9 ? std::string("leafType") : "c" + std::to_string(level + 1)) + "'/>";
        choices += "</xs:choice></xs:complexType>";
    }
    // A chain of thirty types, each with an optional next: no type recurs, yet the nesting is deep.
    std::string chain;
    for (int i = 0; i < 30; ++i)
        chain += "<xs:complexType name='k" + std::to_string(i) + "'><xs:sequence>" +
                 (i < 29 ? "<xs:element name='n' type='t:k" + std::to_string(i + 1) + "' minOccurs='0'/>"
                         : std::string()) +
                 "<xs:element name='v' type='xs:int'/></xs:sequence></xs:complexType>";
    chain += "<xs:element name='chain' type='t:k0'/>";
    choices += "<xs:simpleType name='leafType'><xs:restriction base='xs:int'/></xs:simpleType>"
               "<xs:element name='choices' type='t:c0'/>";
    const QoSymbol schema =
        Schema("<xs:element name='billion'><xs:complexType><xs:sequence>"
               "<xs:element name='x' type='xs:int' minOccurs='1000000000' maxOccurs='unbounded'/>"
               "</xs:sequence></xs:complexType></xs:element>" +
               nested + choices + chain +
               "<xs:complexType name='rec'><xs:sequence><xs:element name='r' type='t:rec' minOccurs='0'/>"
               "<xs:element name='v' type='xs:int'/></xs:sequence></xs:complexType><xs:element "
               "name='recursion' type='t:rec'/>");
    ASSERT_TRUE(schema.GetPointer());
    struct Case
    {
        const char16_t* root;
        int32_t mode;
        bool ok;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {u"billion", 1, false, {"12428"}},
        {u"billion", 0, false, {"12428", "19887"}},
        {u"billion", 2, false, {"12428", "19885"}},
        {u"deep", 1, false, {"12428"}},
        {u"deep", 2, false, {"12428", "19885"}},
        // Minimise would try 10^10 ways; mandatory-only takes the first that works.
        {u"choices", 0, true, {"19887"}},
        {u"choices", 1, true, {}},
        // Recursion through an optional element is left out at once.
        {u"recursion", 2, true, {}},
        {u"recursion", 0, true, {}},
        // Generate-all nests past the depth limit; minimise passes optional members over.
        {u"chain", 2, true, {"19885"}},
        {u"chain", 0, true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(SchemaU8(c.root) + " mode " + std::to_string(c.mode));
        QoXMLValidatorSampleXMLSettings settings = Defaults(c.mode);
        settings.maxTrialVisits = 100000;
        const Sample s = Generate(Global(schema, SymbolSpaceElements, c.root), settings);
        EXPECT_EQ(s.ok, c.ok);
        EXPECT_EQ(s.lines, c.lines);
        if (!c.ok)
        {
            EXPECT_EQ(s.xml, "");
            // The particle whose copies pass the bound, and the bound.
            EXPECT_EQ(s.boundName, SchemaU8(c.root) == "billion" ? "x" : "leaf");
            EXPECT_EQ(s.bound, settings.maxGeneratedElements);
        }
        else
        {
            EXPECT_EQ(ProjectVerdict(schema, s.xml), "");
            EXPECT_TRUE(Libxml2Accepts(s.xml)) << s.xml;
        }
    }
}

// Names: the most used namespace becomes the default one, no-namespace elements undeclare it, attributes
// are prefixed, and a document gets its schema location with the declarations it needs.
TEST_F(SampleDocumentTest, NamesAndTheFinishedDocument)
{
    const QoSymbol schema = SchemaDocument(
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns='urn:d' targetNamespace='urn:d' "
        "attributeFormDefault='qualified'>"
        "<xs:element name='root'><xs:complexType><xs:sequence>"
        "<xs:element ref='item'/><xs:element ref='item'/><xs:element ref='item'/>"
        "<xs:element name='local' type='localType'/>"
        "</xs:sequence></xs:complexType></xs:element>"
        "<xs:element name='item'><xs:complexType><xs:attribute name='q' type='xs:int' use='required'/>"
        "</xs:complexType></xs:element>"
        "<xs:complexType name='localType'><xs:sequence><xs:element name='inner' type='xs:int'/></xs:sequence>"
        "</xs:complexType></xs:schema>");
    ASSERT_TRUE(schema.GetPointer());
    struct Case
    {
        int32_t assignment;
        const char* xml;
    };
    const Case cases[] = {
        {2, "<root xmlns=\"urn:d\" xmlns:n1=\"urn:d\"><item n1:q=\"0\"/><item n1:q=\"0\"/><item n1:q=\"0\"/>"
            "<local xmlns=\"\"><inner>0</inner></local></root>"},
        {0, "<root xsi:schemaLocation=\"urn:d SCHEMA\" xmlns=\"urn:d\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:n1=\"urn:d\"><item "
            "n1:q=\"0\"/><item n1:q=\"0\"/>"
            "<item n1:q=\"0\"/><local xmlns=\"\"><inner>0</inner></local></root>"},
    };
    for (const Case& c : cases)
    {
        QoXMLValidatorSampleXMLSettings settings = Defaults();
        settings.schemaAssignment = c.assignment;
        settings.documentLocation = QoString(SchemaU16(std::string(folder / "doc.xml")).c_str());
        const Sample s = Generate(Global(schema, SymbolSpaceElements, u"root"), settings);
        EXPECT_TRUE(s.ok);
        EXPECT_TRUE(s.lines.empty());
        std::string expected = c.xml;
        // Relative to the document, which sits beside the schema.
        if (size_t at = expected.find("SCHEMA"); at != std::string::npos)
            expected.replace(at, 6, schemaPath.substr(schemaPath.rfind('/') + 1));
        EXPECT_EQ(s.xml, expected);
        EXPECT_EQ(ProjectVerdict(schema, s.xml), "");
        EXPECT_TRUE(Libxml2Accepts(s.xml)) << s.xml;
    }
}

// What had to be invented or left to the user: wildcard names, placeholders, xsi:type values, each
// reported once under its main line.
TEST_F(SampleDocumentTest, ProblemsBecomeGroupedLines)
{
    const QoSymbol schema = Schema(R"(
        <xs:element name='strict'><xs:complexType><xs:sequence>
          <xs:any namespace='##other'/><xs:any namespace='##other' minOccurs='0'/></xs:sequence></xs:complexType></xs:element>
        <xs:element name='lax'><xs:complexType><xs:sequence>
          <xs:any namespace='##other' processContents='lax'/><xs:any namespace='##local' processContents='skip'/>
          </xs:sequence></xs:complexType></xs:element>
        <xs:simpleType name='huge'><xs:restriction base='xs:string'><xs:length value='2000000000'/></xs:restriction></xs:simpleType>
        <xs:element name='placeholders'><xs:complexType><xs:sequence>
          <xs:element name='a' type='t:huge'/><xs:element name='b' type='t:huge'/></xs:sequence></xs:complexType></xs:element>
        <xs:complexType name='base' abstract='true'><xs:sequence><xs:element name='v' type='xs:int'/></xs:sequence></xs:complexType>
        <xs:complexType name='derived'><xs:complexContent><xs:extension base='t:base'><xs:sequence>
          <xs:element name='w' type='xs:int'/></xs:sequence></xs:extension></xs:complexContent></xs:complexType>
        <xs:complexType name='lonely' abstract='true'/>
        <xs:element name='typed' type='t:base'/>
        <xs:element name='untyped' type='t:lonely'/>
        <xs:element name='fixedAttr'><xs:complexType><xs:attribute name='f' type='xs:string' fixed='a&quot;&lt;b'/>
          </xs:complexType></xs:element>
    )");
    ASSERT_TRUE(schema.GetPointer());
    struct Case
    {
        const char16_t* root;
        bool tryTypes;
        std::vector<std::string> lines;
        const char* xml;
        bool valid;
    };
    const Case cases[] = {
        {u"strict",
         true,
         {"19383", "19383>19380"},
         "<t:strict xmlns:n1=\"http://sample-namespace-1.invalid/\" xmlns:t=\"urn:t\">"
         "<n1:probably_invalid_for_strict_wildcard/></t:strict>",
         false},
        {u"lax",
         true,
         {},
         "<t:lax xmlns:n1=\"http://sample-namespace-1.invalid/\" xmlns:t=\"urn:t\">"
         "<n1:auto-generated_for_wildcard/><auto-generated_for_wildcard/></t:lax>",
         true},
        {u"placeholders",
         true,
         {"19382", "19382>19379"},
         "<t:placeholders xmlns:t=\"urn:t\"><t:a>**** VALID TEXT REQUIRED ****</t:a>"
         "<t:b>**** VALID TEXT REQUIRED ****</t:b></t:placeholders>",
         false},
        {u"typed",
         true,
         {},
         "<t:typed xsi:type=\"t:derived\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xmlns:t=\"urn:t\">"
         "<t:v>0</t:v><t:w>0</t:w></t:typed>",
         true},
        {u"typed",
         false,
         {"19384", "19384>12427"},
         "<t:typed xsi:type=\"a type derived from t:base\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:t=\"urn:t\"/>",
         false},
        {u"untyped",
         true,
         {"19384", "19384>12485"},
         "<t:untyped xsi:type=\"a type derived from t:lonely\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:t=\"urn:t\"/>",
         false},
        // A fixed value is taken as it stands, escaped in the attribute.
        {u"fixedAttr", true, {}, "<t:fixedAttr f=\"a&quot;&lt;b\" xmlns:t=\"urn:t\"/>", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(SchemaU8(c.root));
        QoXMLValidatorSampleXMLSettings settings = Defaults();
        settings.tryNonAbstractTypes = c.tryTypes;
        settings.targetKind = 1;
        const Sample s = Generate(Global(schema, SymbolSpaceElements, c.root), settings);
        EXPECT_TRUE(s.ok);
        EXPECT_EQ(s.lines, c.lines);
        EXPECT_EQ(s.xml, c.xml);
        EXPECT_EQ(ProjectVerdict(schema, s.xml).empty(), c.valid) << s.xml;
        EXPECT_EQ(Libxml2Accepts(s.xml), c.valid) << s.xml;
    }
}

// Every global element of a fixed sample of suite schemas, in the three modes:
// each document is valid for the project and for libxml2, unless the generator said it left a part to
// the user (placeholder text, a strict wildcard's element, an xsi:type value).
TEST_F(SampleDocumentTest, SuiteSchemasGiveValidDocuments)
{
    const std::string shared = std::string(QO_SOURCE_DIR) + "/../shared";
    std::vector<std::string> paths = {
        shared + "/testdata/xsdtests/boeingData/ipo1/ipo.xsd",
        shared + "/testdata/xsdtests/boeingData/ipo3/ipo.xsd",
        shared + "/testdata/xsdtests/boeingData/ipo5/ipo.xsd",
        shared + "/testdata/xsdtests/boeingData/ipo6/ipo.xsd",
    };
    // Choices, substitution groups, nillable and abstract declarations, mixed content.
    for (const char* name :
         {"particles/particlesA006", "particles/particlesA010", "particles/particlesA014",
          "particles/particlesB002", "particles/particlesB009", "particles/particlesC002", "element/elemO006",
          "element/elemO012", "element/elemS002", "element/elemS007", "element/elemT016", "element/elemT025",
          "modelGroups/mgA014", "wildcards/wildG002"})
        paths.push_back(shared + "/testdata/xsdtests/msData/" + name + ".xsd");
    for (const std::string& path : paths)
        if (!std::ifstream(path))
        {
            QO_SKIP_OR_FAIL_UNDER_CI() << "the suite schemas are not here: " << path;
            return;
        }
    // The schema for schemas imports xml.xsd from the network: a copy beside its DTDs reads the local one.
    {
        std::ifstream in(shared + "/w3c/XMLSchema.xsd", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string remote = "http://www.w3.org/2001/xml.xsd";
        if (size_t at = text.find(remote); at != std::string::npos)
            text.replace(at, remote.size(), "file://" + shared + "/w3c/xml.xsd");
        std::ofstream(folder / "XMLSchema.xsd", std::ios::binary) << text;
        for (const char* dtd : {"XMLSchema.dtd", "datatypes.dtd"})
        {
            std::ifstream from(shared + "/w3c/" + dtd, std::ios::binary);
            std::ofstream(folder / dtd, std::ios::binary) << from.rdbuf();
        }
        paths.push_back(folder / "XMLSchema.xsd");
    }
    for (const std::string& path : paths)
    {
        SCOPED_TRACE(path);
        QoXMLData* document = Load(path);
        if (!document)
        {
            ADD_FAILURE() << "does not load";
            continue;
        }
        QoSymbol schema;
        try
        {
            validator->LoadSchemaDocument(schema, document, 0x800 | 0x2000 | 0x4000);
        }
        catch (const QoXMLValidatorException& e)
        {
            ADD_FAILURE() << "kind " << e.kind << " clause " << SchemaU8(e.clause);
            continue;
        }
        Libxml2Judge judge(path);
        if (!judge.Ready())
        {
            ADD_FAILURE() << "libxml2 does not read it";
            continue;
        }
        auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
        QoSymbol::Iterator it(s->GetSpace(SymbolSpaceElements).NewIteratorImpl());
        size_t documents = 0;
        size_t leftToUser = 0;
        for (it.First(); it.IsValid(); it.Next())
        {
            QoSymbol element = it.GetCurrent();
            if (!AsElementDeclaration(element) && element.GetPointer())
                element = element.GetPairSecond();
            if (!AsElementDeclaration(element))
                continue;
            const std::string name = SchemaU8(AsElementDeclaration(element)->GetComponentName().c_str());
            for (int32_t mode : {0, 1, 2})
            {
                SCOPED_TRACE(name + " mode " + std::to_string(mode));
                const Sample sample = Generate(element, Defaults(mode));
                ++documents;
                if (AsElementDeclaration(element)->IsAbstract())
                {
                    EXPECT_FALSE(sample.ok);
                    continue;
                }
                EXPECT_TRUE(sample.ok);
                EXPECT_TRUE(sample.replayed);
                bool userPart = false;
                for (const std::string& line : sample.lines)
                    userPart |= line == "19382" || line == "19383" || line == "19384";
                if (userPart)
                {
                    ++leftToUser;
                    continue;
                }
                EXPECT_EQ(ProjectVerdict(schema, sample.xml), "") << sample.xml;
                EXPECT_TRUE(judge.Accepts(sample.xml)) << sample.xml;
            }
        }
        EXPECT_GT(documents, 0u);
        std::cerr << path << ": " << documents << " documents, " << leftToUser
                  << " with parts left to the user\n";
    }
}

// Values with white space that a reader normalises: line feeds and tabs in attribute values and
// carriage returns are written as references, so that the document read back holds the value
// the pattern or the fixed value asks for.
TEST_F(SampleDocumentTest, WhiteSpaceInValuesSurvivesReading)
{
    const QoSymbol schema = Schema(R"(
        <xs:simpleType name='lines'><xs:restriction base='xs:string'><xs:pattern value='a\n\tb'/></xs:restriction></xs:simpleType>
        <xs:element name='e'><xs:complexType><xs:simpleContent><xs:extension base='t:lines'>
          <xs:attribute name='p' type='t:lines' use='required'/>
          <xs:attribute name='f' type='xs:string' fixed='x&#10;y&#13;z'/>
        </xs:extension></xs:simpleContent></xs:complexType></xs:element>
    )");
    ASSERT_TRUE(schema.GetPointer());
    const struct
    {
        const char16_t* root;
        const char* xml;
    } cases[] = {
        {u"e", "<t:e p=\"a&#10;&#9;b\" f=\"x&#10;y&#13;z\" xmlns:t=\"urn:t\">a\n\tb</t:e>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(SchemaU8(c.root));
        QoXMLValidatorSampleXMLSettings settings = Defaults(2);
        const Sample s = Generate(Global(schema, SymbolSpaceElements, c.root), settings);
        EXPECT_TRUE(s.ok);
        EXPECT_TRUE(s.lines.empty());
        EXPECT_EQ(s.xml, c.xml);
        EXPECT_EQ(ProjectVerdict(schema, s.xml), "");
        EXPECT_TRUE(Libxml2Accepts(s.xml)) << s.xml;
    }
}

// Into an existing element: its attributes and content, the default namespace in scope used, an
// xsi:type on it followed, and one that names no derived type refused before anything is made.
TEST_F(SampleDocumentTest, ElementTargets)
{
    const QoSymbol schema = Schema(R"(
        <xs:complexType name='base'><xs:sequence><xs:element name='v' type='xs:int'/></xs:sequence>
          <xs:attribute name='a' type='xs:boolean' use='required'/></xs:complexType>
        <xs:complexType name='derived'><xs:complexContent><xs:extension base='t:base'><xs:sequence>
          <xs:element name='w' type='xs:int'/></xs:sequence></xs:extension></xs:complexContent></xs:complexType>
        <xs:complexType name='other'/>
        <xs:element name='e' type='t:base'/>
    )");
    ASSERT_TRUE(schema.GetPointer());
    struct Case
    {
        const char* target;
        bool ok;
        const char* xml;
    };
    const Case cases[] = {
        {"<e xmlns='urn:t'/>", true, "<e xmlns=\"urn:t\" a=\"true\"><v>0</v></e>"},
        {"<p:e xmlns:p='urn:t'/>", true, "<p:e xmlns:p=\"urn:t\" a=\"true\"><p:v>0</p:v></p:e>"},
        {"<e xmlns='urn:t' xmlns:i='http://www.w3.org/2001/XMLSchema-instance' i:type='derived'/>", true,
         "<e xmlns=\"urn:t\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" i:type=\"derived\" "
         "a=\"true\"><v>0</v><w>0</w></e>"},
        {"<e xmlns='urn:t' xmlns:i='http://www.w3.org/2001/XMLSchema-instance' i:type='other'/>", false,
         "<e xmlns=\"urn:t\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" i:type=\"other\"/>"},
        {"<e xmlns='urn:t' xmlns:i='http://www.w3.org/2001/XMLSchema-instance' i:type='q:base'/>", false,
         "<e xmlns=\"urn:t\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" i:type=\"q:base\"/>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        QoXMLScannerDriver driver(false);
        QoXMLData* document =
            driver.ParseStringToEntityDocument(SchemaU16(c.target).c_str(), 1, false, nullptr, false);
        ASSERT_NE(document, nullptr);
        QoXMLData* element = document->GetFirstChildElement();
        QoXMLValidatorSampleXMLSettings settings;
        QoXMLValidatorSampleXMLMessageList lines;
        EXPECT_EQ(GenerateSampleXML(settings, Global(schema, SymbolSpaceElements, u"e"), element, &lines),
                  c.ok);
        EXPECT_TRUE(lines.empty());
        QoXMLDataWriteOptions options(0, u"", true, false, u"", nullptr, false, true, 0, true);
        QoString text;
        long long position = 0;
        element->WriteXML(text, position, 0, &options);
        EXPECT_EQ(text.ToUTF8String(), c.xml);
        if (c.ok)
        {
            EXPECT_EQ(ProjectVerdict(schema, text.ToUTF8String()), "");
            EXPECT_TRUE(Libxml2Accepts(text.ToUTF8String()));
        }
        document->DeleteSelf();
    }
}

namespace
{
// Whether libxml2 finds the document valid against its internal subset, as xmllint --valid does.
bool Libxml2ValidAgainstDTD(const std::string& document)
{
    xmlSetGenericErrorFunc(nullptr, QuietLibxml2);
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    xmlDocPtr doc =
        xmlCtxtReadMemory(context, document.data(), static_cast<int>(document.size()), nullptr, nullptr,
                          XML_PARSE_DTDVALID | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    const bool ok = doc && context->valid;
    xmlFreeDoc(doc);
    xmlFreeParserCtxt(context);
    xmlSetGenericErrorFunc(nullptr, nullptr);
    return ok;
}
} // namespace

// Element types of a DTD: sequences, mixed, ANY and EMPTY content, recursion, undeclared names and
// attributes; documents judged by the project's DTD validation and by libxml2.
TEST_F(SampleDocumentTest, DTDElementTypes)
{
    const std::string dtd = "<!ELEMENT a (b, c?)><!ELEMENT b (#PCDATA)><!ELEMENT c EMPTY>"
                            "<!ELEMENT m (#PCDATA | b)*><!ELEMENT any ANY><!ELEMENT empty EMPTY>"
                            "<!ELEMENT self (self)><!ELEMENT optSelf (optSelf?)><!ELEMENT lost (b, nowhere)>"
                            "<!ELEMENT dead (self | lost)><!ELEMENT pick (self | b)>"
                            "<!ELEMENT plus (b)+><!ELEMENT alt (b|c)+><!ELEMENT seqs (b, c)*>"
                            "<!ATTLIST empty req CDATA #REQUIRED dflt CDATA 'x &amp; y' opt (p|q) #IMPLIED>";
    QoDTDCheckedDocument grammar(SchemaU16("<!DOCTYPE a [" + dtd + "]><a><b/></a>"));
    ASSERT_EQ(grammar.outcome.kind, 0);
    struct Case
    {
        const char16_t* root;
        int32_t mode;
        bool onlyGiven;
        bool ok;
        std::vector<std::string> lines;
        const char* xml;
    };
    const Case cases[] = {
        {u"a", 0, false, true, {}, "<a><b>text</b></a>"},
        {u"a", 2, false, true, {}, "<a><b>text</b><c/></a>"},
        {u"m", 0, false, true, {}, "<m>text</m>"},
        {u"m", 2, false, true, {}, "<m><b>text</b></m>"},
        {u"any", 0, false, true, {}, "<any>text</any>"},
        {u"empty", 0, false, true, {}, "<empty req=\"text\" dflt=\"x &amp; y\" opt=\"p\"/>"},
        {u"empty", 0, true, true, {}, "<empty req=\"\" dflt=\"x &amp; y\" opt=\"\"/>"},
        {u"self", 0, false, false, {"12425"}, ""},
        {u"optSelf", 0, false, true, {}, "<optSelf/>"},
        {u"optSelf", 2, false, true, {}, "<optSelf/>"},
        {u"lost", 0, false, false, {"19386"}, ""},
        {u"dead", 1, false, false, {"12423"}, ""},
        {u"pick", 0, false, true, {}, "<pick><b>text</b></pick>"},
        // Groups with their own occurrence: one copy at least, each member as the group asks.
        {u"plus", 0, false, true, {}, "<plus><b>text</b></plus>"},
        {u"plus", 2, false, true, {}, "<plus><b>text</b></plus>"},
        {u"alt", 1, false, true, {}, "<alt><b>text</b></alt>"},
        {u"seqs", 0, false, true, {}, "<seqs/>"},
        {u"seqs", 2, false, true, {}, "<seqs><b>text</b><c/></seqs>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(SchemaU8(c.root) + " mode " + std::to_string(c.mode));
        QoXMLValidatorSampleXMLSettings settings = Defaults(c.mode);
        settings.onlyGivenAttributeValues = c.onlyGiven;
        const Sample s = Generate(grammar.Find(u"/elementdecl", c.root), settings);
        EXPECT_EQ(s.ok, c.ok);
        EXPECT_TRUE(s.replayed);
        EXPECT_EQ(s.lines, c.lines);
        EXPECT_EQ(s.xml, c.xml);
        if (!c.ok || c.onlyGiven)
            continue;
        const std::string document = "<!DOCTYPE " + SchemaU8(c.root) + " [" + dtd + "]>" + s.xml;
        QoDTDCheckedDocument checked(SchemaU16(document));
        EXPECT_EQ(checked.outcome.kind, 0) << document;
        EXPECT_TRUE(Libxml2ValidAgainstDTD(document)) << document;
    }
}

// ENTITY attributes name a declared unparsed entity; without one, an optional attribute is left out and
// a required one gets the placeholder with its line.
TEST_F(SampleDocumentTest, DTDEntityAttributesNameUnparsedEntities)
{
    const std::string declarations =
        "<!ELEMENT img EMPTY><!ATTLIST img src ENTITY #REQUIRED alt ENTITIES #IMPLIED>";
    const struct
    {
        std::string subset;
        std::vector<std::string> lines;
        const char* xml;
    } cases[] = {
        {"<!NOTATION png SYSTEM 'png'><!ENTITY pic SYSTEM 'p.png' NDATA png>" + declarations,
         {},
         "<img src=\"pic\" alt=\"pic\"/>"},
        {declarations, {"19382", "19382>19379"}, "<img src=\"**** VALID TEXT REQUIRED ****\"/>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.subset);
        QoDTDCheckedDocument grammar(SchemaU16("<!DOCTYPE img [" + c.subset + "]><img src='x'/>"));
        for (int32_t mode : {0, 2})
        {
            const Sample s = Generate(grammar.Find(u"/elementdecl", u"img"), Defaults(mode));
            EXPECT_TRUE(s.ok);
            EXPECT_EQ(s.lines, c.lines);
            EXPECT_EQ(s.xml, c.xml);
            if (!c.lines.empty())
                continue;
            const std::string document = "<!DOCTYPE img [" + c.subset + "]>" + s.xml;
            QoDTDCheckedDocument checked(SchemaU16(document));
            EXPECT_EQ(checked.outcome.kind, 0) << document;
            EXPECT_TRUE(Libxml2ValidAgainstDTD(document)) << document;
        }
    }
}

// A DTD grammar's document gets a DOCTYPE before its root element and no namespace declaration; with
// no assignment, nothing.
TEST_F(SampleDocumentTest, DTDDocumentGetsItsDoctype)
{
    QoDTDCheckedDocument grammar(u"<!DOCTYPE a [<!ELEMENT a (#PCDATA)>]><a/>");
    ASSERT_EQ(grammar.outcome.kind, 0);
    for (int32_t assignment : {1, 2})
    {
        QoXMLData* document = QoXMLData::CreateNodeOfKind(QoXMLDataKind::XMLDocument, nullptr);
        documents.emplace_back(document);
        QoXMLValidatorSampleXMLSettings settings;
        settings.schemaAssignment = assignment;
        ASSERT_TRUE(GenerateSampleXML(settings, grammar.Find(u"/elementdecl", u"a"), document, nullptr));
        std::vector<int32_t> kinds;
        for (QoXMLDataChildPos pos = document->BeginChildren(); !document->IsEnd(pos); pos = pos->next)
            kinds.push_back(pos->node->GetKind());
        if (assignment == 2)
        {
            EXPECT_EQ(kinds, std::vector<int32_t>({QoXMLDataKind::Element}));
            continue;
        }
        ASSERT_EQ(kinds, std::vector<int32_t>({QoXMLDataKind::Doctype, QoXMLDataKind::Element}));
        QoXMLData* doctype = document->BeginChildren()->node;
        EXPECT_EQ(SchemaU8(doctype->GetName()), "a");
        QoXMLData* external = doctype->BeginChildren()->node;
        EXPECT_EQ(external->GetKind(), QoXMLDataKind::ExternalID);
        EXPECT_EQ(SchemaU8(external->GetName()), "SYSTEM");
        EXPECT_EQ(SchemaU8(external->GetText()).front(), '"');
        EXPECT_EQ(document->GetFirstChildElement()->FindAttribute(u"xmlns"), nullptr);
    }
}

// A long chain of required, distinct types: the schema loads and mandatory-only, which has no depth
// limit, makes every level without recursion of its own; minimise falls back to it past the depth
// limit. Ten thousand levels: a walk or a load that nested once a level ran out of stack at a few
// thousand.
TEST_F(SampleDocumentTest, LongTypeChainIsWalkedWithoutRecursion)
{
    const int levels = 10000;
    std::string body;
    for (int i = 0; i < levels; ++i)
        body += "<xs:complexType name='k" + std::to_string(i) + "'><xs:sequence>" +
                (i + 1 < levels ? "<xs:element name='n' type='t:k" + std::to_string(i + 1) + "'/>"
                                : std::string("<xs:element name='v' type='xs:int'/>")) +
                "</xs:sequence></xs:complexType>";
    const QoSymbol schema = Schema(body + "<xs:element name='chain' type='t:k0'/>");
    ASSERT_TRUE(schema.GetPointer());
    for (int32_t mode : {1, 0})
    {
        SCOPED_TRACE(mode);
        const Sample s = Generate(Global(schema, SymbolSpaceElements, u"chain"), Defaults(mode));
        EXPECT_TRUE(s.ok);
        EXPECT_TRUE(s.replayed);
        EXPECT_EQ(s.lines, mode == 0 ? std::vector<std::string>{"19887"} : std::vector<std::string>{});
        size_t depth = 0;
        for (size_t at = s.xml.find("<t:n>"); at != std::string::npos; at = s.xml.find("<t:n>", at + 1))
            ++depth;
        EXPECT_EQ(depth, static_cast<size_t>(levels - 1));
        EXPECT_NE(s.xml.find("<t:v>0</t:v>"), std::string::npos);
    }
}

// The same of a DTD: ten thousand element types, each requiring the next, made whole in each mode (the
// walk's frames span many blocks), minimise and generate-all with their fall-back lines.
TEST_F(SampleDocumentTest, LongElementTypeChainIsWalkedWithoutRecursion)
{
    const int levels = 10000;
    std::string dtd;
    for (int i = 0; i < levels; ++i)
        dtd += "<!ELEMENT c" + std::to_string(i) + " " +
               (i + 1 < levels ? "(c" + std::to_string(i + 1) + ")" : std::string("(#PCDATA)")) + ">";
    QoDTDCheckedDocument grammar(SchemaU16("<!DOCTYPE c0 [" + dtd + "]><c0/>"));
    const QoSymbol root = grammar.Find(u"/elementdecl", u"c0");
    ASSERT_FALSE(root.IsNull());
    const struct
    {
        int32_t mode;
        std::vector<std::string> lines;
    } cases[] = {{1, {}}, {0, {"19887"}}, {2, {"19885"}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        const Sample s = Generate(root, Defaults(c.mode));
        EXPECT_TRUE(s.ok);
        EXPECT_TRUE(s.replayed);
        EXPECT_EQ(s.lines, c.lines);
        std::string expected;
        for (int i = 0; i < levels; ++i)
            expected += "<c" + std::to_string(i) + ">";
        expected += "text";
        for (int i = levels; i-- > 0;)
            expected += "</c" + std::to_string(i) + ">";
        EXPECT_EQ(s.xml, expected);
    }
}

// The walk's counts of components on its stack against a map, through pushes and pops in random
// order: components a megabyte apart (which meet in few slots, so that a removal must move the later
// members of a run back) and components next to each other.
TEST(SampleStackCounts, CountsMatchAMapThroughCollisionsAndRemovals)
{
    std::vector<const void*> keys;
    for (uintptr_t i = 1; i <= 300; ++i)
        keys.push_back(reinterpret_cast<const void*>(i << 20));
    for (uintptr_t i = 1; i <= 300; ++i)
        keys.push_back(reinterpret_cast<const void*>((uintptr_t{1} << 34) + 16 * i));
    QoXMLValidatorSampleXMLGeneratorImpl::StackCounts counts;
    std::map<const void*, uint32_t> expected;
    std::mt19937 random(63);
    for (int step = 0; step < 20000; ++step)
    {
        const void* key = keys[random() % keys.size()];
        if (random() % 3 != 0 || expected[key] == 0)
        {
            counts.Add(key);
            ++expected[key];
        }
        else
        {
            counts.Remove(key);
            --expected[key];
        }
        if (step % 97 == 0)
        {
            for (const void* k : keys)
                ASSERT_EQ(counts.Count(k), expected[k]) << "step " << step;
        }
    }
    counts.clear();
    for (const void* k : keys)
        EXPECT_EQ(counts.Count(k), 0u);
}

// Recursion found among thousands of element types on the stack, which is what the walk counts
// frames by: a chain whose foot requires a type half way up is refused in each mode with nothing
// made, and a chain each level of which may also go back to its head (on the stack all the way down)
// is made whole along the other branch, every level asking again while the counts come and go.
TEST_F(SampleDocumentTest, DeepElementTypeRecursionIsFound)
{
    const int levels = 3000;
    std::string loop, choice, expected;
    for (int i = 0; i < levels; ++i)
    {
        const std::string name = "c" + std::to_string(i);
        const std::string next = "c" + std::to_string(i + 1 < levels ? i + 1 : levels / 2);
        loop += "<!ELEMENT " + name + " (" + next + ")>";
        choice += "<!ELEMENT " + name + " " + (i + 1 < levels ? "(c0 | " + next + ")" : "(#PCDATA)") + ">";
        expected += "<" + name + ">";
    }
    expected += "text";
    for (int i = levels; i-- > 0;)
        expected += "</c" + std::to_string(i) + ">";
    QoDTDCheckedDocument looping(SchemaU16("<!DOCTYPE c0 [" + loop + "]><c0/>"));
    QoDTDCheckedDocument choosing(SchemaU16("<!DOCTYPE c0 [" + choice + "]><c0/>"));
    const QoSymbol loopRoot = looping.Find(u"/elementdecl", u"c0");
    const QoSymbol choiceRoot = choosing.Find(u"/elementdecl", u"c0");
    ASSERT_FALSE(loopRoot.IsNull());
    ASSERT_FALSE(choiceRoot.IsNull());
    const struct
    {
        int32_t mode;
        const char* fallBack;
    } cases[] = {{1, nullptr}, {0, "19887"}, {2, "19885"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        const std::vector<std::string> fallBack =
            c.fallBack ? std::vector<std::string>{c.fallBack} : std::vector<std::string>{};
        const Sample refused = Generate(loopRoot, Defaults(c.mode));
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.xml, "");
        std::vector<std::string> lines{"12425"};
        lines.insert(lines.end(), fallBack.begin(), fallBack.end());
        EXPECT_EQ(refused.lines, lines);
        const Sample made = Generate(choiceRoot, Defaults(c.mode));
        EXPECT_TRUE(made.ok);
        EXPECT_TRUE(made.replayed);
        EXPECT_EQ(made.lines, fallBack);
        EXPECT_EQ(made.xml, expected);
    }
}

// A chain of five thousand named groups, each a sequence of a reference to the next, the last of one
// required element: whether each level may be left empty is asked once a level, and used to walk the
// whole rest of the chain each time (10,000 levels took some ten seconds). The element is made in
// each mode.
TEST_F(SampleDocumentTest, LongGroupChainIsAskedOnce)
{
    const int levels = 5000;
    std::string body = "<xs:element name='chain'><xs:complexType><xs:group ref='t:g0'/></xs:complexType>"
                       "</xs:element>";
    for (int i = 0; i < levels; ++i)
        body += "<xs:group name='g" + std::to_string(i) + "'><xs:sequence>" +
                (i + 1 < levels ? "<xs:group ref='t:g" + std::to_string(i + 1) + "'/>"
                                : std::string("<xs:element name='v' type='xs:int'/>")) +
                "</xs:sequence></xs:group>";
    const QoSymbol schema = Schema(body);
    ASSERT_TRUE(schema.GetPointer());
    for (int32_t mode : {0, 1, 2})
    {
        SCOPED_TRACE(mode);
        const Sample s = Generate(Global(schema, SymbolSpaceElements, u"chain"), Defaults(mode));
        EXPECT_TRUE(s.ok);
        EXPECT_TRUE(s.replayed);
        EXPECT_EQ(s.lines, std::vector<std::string>{});
        EXPECT_NE(s.xml.find("<t:v>0</t:v>"), std::string::npos) << s.xml;
    }
}

// A fixed value or a pattern written over a line end of carriage return and line feed reads with one
// space there, as libxml2 reads it: the sample carries the value the schema means.
TEST_F(SampleDocumentTest, SchemaLineEndsReadAsOneSpace)
{
    const QoSymbol schema = SchemaDocument(
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>\r\n"
        "<xs:element name='fixedAttribute'><xs:complexType><xs:attribute name='a' type='xs:anySimpleType' "
        "fixed='x  \r\ny'/></xs:complexType></xs:element>\r\n"
        "<xs:element name='fixedText' type='xs:string' fixed='ab\r\n'/>\r\n"
        "<xs:element name='pattern'><xs:simpleType><xs:restriction base='xs:string'>"
        "<xs:pattern value='a\r\nb'/></xs:restriction></xs:simpleType></xs:element>\r\n"
        "</xs:schema>\r\n");
    ASSERT_TRUE(schema.GetPointer());
    struct Case
    {
        const char16_t* root;
        const char* xml;
    };
    const Case cases[] = {
        {u"fixedAttribute", "<fixedAttribute a=\"x   y\"/>"},
        {u"fixedText", "<fixedText>ab </fixedText>"},
        {u"pattern", "<pattern>a b</pattern>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(SchemaU8(c.root));
        const Sample s = Generate(Global(schema, SymbolSpaceElements, c.root));
        EXPECT_TRUE(s.ok);
        EXPECT_EQ(s.xml, c.xml);
        EXPECT_EQ(ProjectVerdict(schema, s.xml), "");
        EXPECT_TRUE(Libxml2Accepts(s.xml)) << s.xml;
    }
}

// A fixed value of a union or list type that holds QNames names them by the schema document's
// prefixes: the sample declares their namespaces, so that the value means there what it means in the
// schema.
TEST_F(SampleDocumentTest, FixedQNameWordsGetTheirNamespaces)
{
    const QoSymbol schema = SchemaDocument(
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:a='urn:a' xmlns:b='urn:b'>"
        "<xs:simpleType name='union'><xs:union memberTypes='xs:float xs:hexBinary xs:QName'/></xs:simpleType>"
        "<xs:element name='one' fixed='a:b'><xs:simpleType><xs:union memberTypes='xs:gMonth xs:QName'/>"
        "</xs:simpleType></xs:element>"
        "<xs:element name='list' fixed='12 abcdef a:a  b:b'><xs:simpleType><xs:list itemType='union'/>"
        "</xs:simpleType></xs:element>"
        "<xs:element name='plain' type='union' fixed='4.0'/>"
        "</xs:schema>");
    ASSERT_TRUE(schema.GetPointer());
    for (const char16_t* root : {u"one", u"list", u"plain"})
        for (int32_t mode : {0, 1, 2})
        {
            SCOPED_TRACE(SchemaU8(root) + " mode " + std::to_string(mode));
            const Sample s = Generate(Global(schema, SymbolSpaceElements, root), Defaults(mode));
            EXPECT_TRUE(s.ok);
            EXPECT_EQ(ProjectVerdict(schema, s.xml), "") << s.xml;
            EXPECT_TRUE(Libxml2Accepts(s.xml)) << s.xml;
            if (SchemaU8(root) == "plain")
            {
                EXPECT_EQ(s.xml, "<plain>4.0</plain>");
            }
        }
}
