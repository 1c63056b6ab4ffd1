// Sample values of DTD attribute definitions: defaults, enumerations and plain text, and IDs and
// IDREFs that stay consistent whichever comes first.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleXMLGenerator.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_AttlistDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "tests/Libs/QoXMLValidator/src/xml1.0/QoXMLValDTDTestSupport.h"

namespace
{
// The attribute definitions of the document's internal subset by attribute name, each loaded.
class DTDDefinitions
{
public:
    explicit DTDDefinitions(const std::u16string& subset)
        : facade(nullptr, 52), validator(&facade, QoSymbol()),
          document(QoDTDParseDocument(u"<!DOCTYPE r [" + subset + u"]><r/>"))
    {
        validator.SetMode(QoXMLVal_XMLValidator_1_0::ModeDTD);
        validator.SetFlags(QoXMLVal_XMLValidator_1_0::FlagValidity);
        for (QoXMLDataChildPos pos = document->BeginChildren(); !document->IsEnd(pos); pos = pos->next)
            if (pos->node->GetKind() == QoXMLDataKind::Doctype)
                for (QoXMLDataChildPos d = pos->node->BeginChildren(); !pos->node->IsEnd(d); d = d->next)
                    if (d->node->GetKind() == QoXMLDataKind::DefAttlist)
                    {
                        // One definition a declaration: its first child is the attribute's name.
                        const std::u16string name = d->node->BeginChildren()->node->GetText();
                        QoSymbol handle;
                        CreateAttlistDecl(handle, QoSymbol(name), d->node, &validator);
                        EXPECT_EQ(QoDTDRun([&] { GetAttlistDecl(handle)->InitializeDeclaration(); }).kind, 0)
                            << QoString(name.c_str()).ToUTF8String();
                        definitions[name] = handle;
                    }
    }

    QoXMLValidator facade;
    QoXMLVal_XMLValidator_1_0 validator;
    NodeHolder document;
    std::map<std::u16string, QoSymbol> definitions;
};
} // namespace

TEST(SampleDTDValue, DefaultsEnumerationsAndText)
{
    DTDDefinitions dtd(u"<!ATTLIST r fixed CDATA #FIXED 'f v'><!ATTLIST r plain CDATA 'dflt'>"
                       u"<!ATTLIST r choice (b|a) #IMPLIED><!ATTLIST r free CDATA #IMPLIED>"
                       u"<!ATTLIST r token NMTOKEN #REQUIRED><!ATTLIST r chosen (b|a) 'a'>");
    const std::map<std::u16string, const char*> expected = {{u"fixed", "f v"},  {u"plain", "dflt"},
                                                            {u"choice", "b"},   {u"free", "text"},
                                                            {u"token", "text"}, {u"chosen", "a"}};
    for (const auto& [name, value] : expected)
    {
        QoString text;
        ASSERT_TRUE(dtd.definitions.count(name));
        EXPECT_TRUE(GenerateSampleValue(QoXMLValidatorSampleXMLSettings(), dtd.definitions[name], text));
        EXPECT_EQ(text.ToUTF8String(), value) << QoString(name.c_str()).ToUTF8String();
    }
}

TEST(SampleDTDValue, IDsTakeWaitingIDREFsFirst)
{
    DTDDefinitions dtd(
        u"<!ATTLIST r id1 ID #IMPLIED><!ATTLIST r id2 ID #IMPLIED><!ATTLIST r ref IDREF #IMPLIED>"
        u"<!ATTLIST r refs IDREFS #IMPLIED><!ATTLIST r fixedRef IDREF #FIXED 'given'>");
    QoXMLValidatorSampleXMLGeneratorImpl run{QoXMLValidatorSampleXMLSettings()};
    QoXMLValidatorSampleXMLDataGenerator& data = run.GetDataGenerator();
    auto sample = [&](const char16_t* name)
    {
        QoSymbol out;
        EXPECT_TRUE(
            data.AssignSample(dtd.definitions[name], out, run.GetNoValue(), QoSymbol(), false, false));
        return QoString(out.c_str() ? out.c_str() : u"").ToUTF8String();
    };
    // The IDREF first: a new value that waits; the first ID takes it, the second a new one.
    EXPECT_EQ(sample(u"ref"), "ID_1");
    EXPECT_EQ(sample(u"id1"), "ID_1");
    EXPECT_EQ(sample(u"id2"), "ID_2");
    // Later IDREFs name an ID that exists.
    EXPECT_EQ(sample(u"refs"), "ID_1");
    // A fixed IDREF value waits for an ID, which takes it next.
    EXPECT_EQ(sample(u"fixedRef"), "given");
    EXPECT_EQ(sample(u"id1"), "given");
    EXPECT_EQ(sample(u"id2"), "ID_3");
    EXPECT_TRUE(data.GetPendingIDREFs().empty());
}
