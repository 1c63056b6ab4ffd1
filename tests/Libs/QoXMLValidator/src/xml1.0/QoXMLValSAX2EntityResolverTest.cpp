// The validator as the resolver of a resolving SAX2 parse: the calls the parse makes and what the
// validator answers, as a table; the events that result; the records that end a parse; and the
// bounds of in-place scanning with the validator's replacement texts.

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLValSAX2EntityResolver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/xmldata/src/QoXMLSAX2ContentHandler.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/support/EntityBomb.h"

namespace valsax2
{
std::string SAX2Utf8(std::u16string_view text)
{
    return QoString(std::u16string(text).c_str()).ToUTF8String();
}

// Hands every call to the real resolver and records it with the answer, one line each.
class RecordingAdapter : public QoXMLSAX2EntityResolver
{
public:
    explicit RecordingAdapter(QoXMLSAX2EntityResolver* inner) : inner(inner) {}

    intptr_t Prepare(QoXMLSAX2ResolverContext* context, QoXMLData* dtdDocument) override
    {
        calls.push_back("prepare");
        return inner->Prepare(context, dtdDocument);
    }
    bool ResolveGeneralEntity(std::u16string_view name, int32_t mode, std::u16string& out) override
    {
        const bool resolved = inner->ResolveGeneralEntity(name, mode, out);
        calls.push_back("entity " + SAX2Utf8(name) + " " + std::to_string(mode) + " -> " +
                        (resolved ? SAX2Utf8(out) : "(none)"));
        return resolved;
    }
    bool ResolveCharRef(std::u16string_view reference, int32_t mode, std::u16string& out) override
    {
        const bool resolved = inner->ResolveCharRef(reference, mode, out);
        calls.push_back("charref " + SAX2Utf8(reference) + " " + std::to_string(mode) + " -> " +
                        (resolved ? SAX2Utf8(out) : "(none)"));
        return resolved;
    }
    bool ExpandAttributeValue(std::u16string_view value, int32_t mode, std::u16string& out) override
    {
        const bool resolved = inner->ExpandAttributeValue(value, mode, out);
        calls.push_back("value " + SAX2Utf8(value) + " " + std::to_string(mode) + " -> " +
                        (resolved ? SAX2Utf8(out) : "(none)"));
        return resolved;
    }
    void LoadExternalSubset(QoXMLData* dtdDocument, uint32_t flags) override
    {
        calls.push_back("load-subset");
        inner->LoadExternalSubset(dtdDocument, flags);
    }
    void SchemaLocationHint(QoXMLData* attribute, QoXMLSAX2ResolverContext* context) override
    {
        inner->SchemaLocationHint(attribute, context);
    }
    void NoNamespaceSchemaLocationHint(QoXMLData* attribute, QoXMLSAX2ResolverContext* context) override
    {
        inner->NoNamespaceSchemaLocationHint(attribute, context);
    }
    int32_t GetElementTypeCode(std::u16string_view qualifiedName) override
    {
        return inner->GetElementTypeCode(qualifiedName);
    }
    void GetAttributeCodes(std::u16string_view elementName, std::u16string_view attributeName, int32_t& first,
                           int32_t& second) override
    {
        inner->GetAttributeCodes(elementName, attributeName, first, second);
    }
    void GetDefaultedAttributes(std::u16string_view qualifiedName, std::vector<std::u16string>& names,
                                std::vector<std::u16string>& values,
                                const std::vector<std::u16string>& present) override
    {
        const size_t before = names.size();
        inner->GetDefaultedAttributes(qualifiedName, names, values, present);
        std::string line = "defaults " + SAX2Utf8(qualifiedName) + " ->";
        for (size_t i = before; i < names.size(); ++i)
            line += " " + SAX2Utf8(names[i]) + "=" + SAX2Utf8(values[i]);
        calls.push_back(line);
    }

    QoXMLSAX2EntityResolver* inner;
    std::vector<std::string> calls;
};

class EventLog : public QoXMLSAX2DefaultHandler
{
public:
    void Characters(const QoXMLSAX2Text& text) override
    {
        // An entity bomb sends millions of runs before the bound stops it: the first ones tell enough.
        if (events.size() < 1000)
            events.push_back("chars " + SAX2Utf8(text.View()));
    }
    void SkippedEntity(const QoXMLSAX2Text& reference) override
    {
        events.push_back("skipped " + SAX2Utf8(reference.View()));
    }
    void StartElement(const QoXMLSAX2Text& /*uri*/, const QoXMLSAX2Text& /*localName*/,
                      const QoXMLSAX2Text& qualifiedName, const QoXMLSAX2Attributes& attributes) override
    {
        std::string line = "start " + SAX2Utf8(qualifiedName.View());
        for (long long i = 0; i < attributes.GetLength(); ++i)
        {
            line += " @" + SAX2Utf8(attributes.GetQName(i).View()) + "=" +
                    SAX2Utf8(attributes.GetValue(i).View());
            if (attributes.GetFirstCode(i) != 0)
                line += "/" + std::to_string(attributes.GetFirstCode(i));
        }
        events.push_back(line);
    }
    void EndElement(const QoXMLSAX2Text& /*uri*/, const QoXMLSAX2Text& /*localName*/,
                    const QoXMLSAX2Text& qualifiedName) override
    {
        events.push_back("end " + SAX2Utf8(qualifiedName.View()));
    }

    std::vector<std::string> events;
};

// A validator of its own for each parse, as a validation run makes one.
struct Parse
{
    Parse() : facade(nullptr, 52), validator(&facade, QoSymbol()), adapter(&validator), recording(&adapter) {}

    bool Run(const std::u16string& text)
    {
        return driver.ParseStringResolving(&log, text.c_str(), &recording, nullptr, false, false);
    }

    QoXMLValidator facade;
    QoXMLVal_XMLValidator_1_0 validator;
    QoXMLValSAX2EntityResolver adapter;
    RecordingAdapter recording;
    EventLog log;
    QoXMLScannerDriver driver{false};
};
} // namespace valsax2

TEST(QoXMLValSAX2EntityResolverTest, DeclaredEntitiesAreResolvedByTheValidator)
{
    using namespace valsax2;
    Parse parse;
    ASSERT_TRUE(parse.Run(u"<!DOCTYPE a [\n"
                          u"<!ENTITY e '<b>x&f;</b>'>\n"
                          u"<!ENTITY f 'F&#65;'>\n"
                          u"<!ENTITY v 'V'>\n"
                          u"<!ATTLIST a d CDATA 'dv' w CDATA #IMPLIED i ID #IMPLIED>\n"
                          u"]>\n"
                          u"<a w='1&v;\t2' i='k'>&e;&#66;&u;&lt;&#x1F600;</a>"))
        << parse.driver.GetLastError().position;
    const std::vector<std::string> calls = {
        "prepare",
        "load-subset",
        "value '1&v;\t2' 3 -> 1V 2",
        "defaults a -> d=dv",
        "entity e 2 -> <b>x&f;</b>",
        "defaults b ->",
        // the replacement text: character references decoded as the entity was declared
        "entity f 2 -> FA",
        "charref &#66; 2 -> B",
        "entity u 2 -> (none)",
        "entity lt 2 -> &#60;",
        "charref &#60; 2 -> <",
        "charref &#x1F600; 2 -> \xF0\x9F\x98\x80",
    };
    EXPECT_EQ(parse.recording.calls, calls);
    const std::vector<std::string> events = {
        "start a @w=\"1V 2\" @i='k' @d=\"dv\"",
        "start b",
        "chars x",
        "chars FA",
        "end b",
        "chars B",
        "skipped &u;",
        "chars <",
        "chars \xF0\x9F\x98\x80",
        "end a",
    };
    EXPECT_EQ(parse.log.events, events);
    EXPECT_TRUE(parse.adapter.GetRecords().empty());
}

// Well-formedness errors of attribute values end the parse with the validator's record; an entity
// bomb or a cycle of the validator's replacement texts is stopped by the scan's bounds at the reference.
TEST(QoXMLValSAX2EntityResolverTest, RecordsAndBoundsEndTheParse)
{
    using namespace valsax2;
    const std::u16string laughs = u"<!DOCTYPE a [" + QoEntityBombDeclarations(u"l", u"lol") + u"]>";
    struct Case
    {
        std::u16string text;
        int32_t kind;
        const char* firstText;    // the start of the error's first text
        std::u16string reference; // where the error stands; empty: no position
        bool record;              // the validator raised
    };
    const Case cases[] = {
        {u"<!DOCTYPE a [<!ENTITY x SYSTEM 'x.xml'>]><a v='&x;'/>", QoXMLScannerError::KindSyntax, "", u"",
         true},
        {u"<!DOCTYPE a [<!ENTITY m 'a<b'>]><a v='&m;'/>", QoXMLScannerError::KindSyntax, "", u"", true},
        {laughs + u"<a>ok &l9;</a>", QoXMLScannerError::KindRecursionLimit, "l", u"&l9;", false},
        {u"<!DOCTYPE a [<!ENTITY p '&q;'><!ENTITY q '<b>&p;</b>'>]><a>&p;</a>",
         QoXMLScannerError::KindRecursionLimit, "k_XMLWFC_NoRecursion", u"&p;", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(SAX2Utf8(c.text));
        Parse parse;
        EXPECT_FALSE(parse.Run(c.text));
        const QoXMLScannerError& error = parse.driver.GetLastError();
        EXPECT_EQ(error.kind, c.kind);
        EXPECT_EQ(error.firstText.ToUTF8String().rfind(c.firstText, 0), 0u) << error.firstText.ToUTF8String();
        if (!c.reference.empty())
        {
            EXPECT_EQ(error.position, c.text.rfind(c.reference));
        }
        EXPECT_EQ(!parse.adapter.GetRecords().empty(), c.record);
    }
}

// One validator serves parse after parse: the declarations of one do not leak into the next.
TEST(QoXMLValSAX2EntityResolverTest, EachParseHasItsOwnDeclarations)
{
    using namespace valsax2;
    Parse parse;
    ASSERT_TRUE(parse.Run(u"<!DOCTYPE a [<!ENTITY e 'one'>]><a>&e;</a>"));
    parse.log.events.clear();
    ASSERT_TRUE(parse.Run(u"<a>&e;</a>"));
    const std::vector<std::string> events = {"start a", "skipped &e;", "end a"};
    EXPECT_EQ(parse.log.events, events);
}
