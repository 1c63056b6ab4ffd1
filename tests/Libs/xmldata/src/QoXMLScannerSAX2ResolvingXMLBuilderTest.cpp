// The resolving SAX2 builder: what it asks the resolver and when, how replacement texts become
// ordinary events, defaulted attributes, schema-location hints and type codes, and the bounds of
// in-place scanning (nesting, size, self-reference) with errors placed at the reference.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLSAX2ContentHandler.h"
#include "Libs/xmldata/src/QoXMLSAX2EntityResolver.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscannersax2resolvingxmlbuildertest
{
namespace
{
// The view need not end in a null character, so it is copied into a string before c_str() is
// taken. Text behind an embedded null would be lost on the way.
std::string ResolvingUtf8(std::u16string_view text)
{
    return QoString(std::u16string(text).c_str()).ToUTF8String();
}

// Widens char by char, which is right only for ASCII: a character of two UTF-8 bytes would become
// two wrong code units.
std::u16string ResolvingAscii(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// Answers from tables and records every call as one line.
class RecordingResolver : public QoXMLSAX2EntityResolver
{
public:
    // Records only which pointers were given, so a test can tell a parse with a context ("prepare
    // context dtd") from one without ("prepare dtd").
    intptr_t Prepare(QoXMLSAX2ResolverContext* context, QoXMLData* dtdDocument) override
    {
        calls.push_back(std::string("prepare") + (context != nullptr ? " context" : "") +
                        (dtdDocument != nullptr ? " dtd" : ""));
        return 7;
    }
    // Looks the name up without its & and ;. False means unknown and leaves out untouched; the
    // handler then gets the reference as a skipped entity, as "&u;" does in the first test.
    bool ResolveGeneralEntity(std::u16string_view name, int32_t mode, std::u16string& out) override
    {
        calls.push_back("entity " + ResolvingUtf8(name) + " " + std::to_string(mode));
        const auto found = entities.find(std::u16string(name));
        if (found == entities.end())
            return false;
        out = found->second;
        return true;
    }
    // Knows just &#65;. Any other reference is recorded and refused, which lets a test see a
    // character reference arrive as skipped.
    bool ResolveCharRef(std::u16string_view reference, int32_t mode, std::u16string& out) override
    {
        calls.push_back("charref " + ResolvingUtf8(reference) + " " + std::to_string(mode));
        if (reference == u"&#65;")
            out = u"A";
        return reference == u"&#65;";
    }
    // The value arrives with its quotes, as in "value '1&amp;2' 3". The fixed answer makes it
    // plain in the events that the resolver's text, not the document's, reached the handler.
    bool ExpandAttributeValue(std::u16string_view value, int32_t mode, std::u16string& out) override
    {
        calls.push_back("value " + ResolvingUtf8(value) + " " + std::to_string(mode));
        out = u"expanded";
        return true;
    }
    void LoadExternalSubset(QoXMLData* dtdDocument, uint32_t flags) override
    {
        std::string line = "load-subset " + std::to_string(flags);
        // The declaration has been built into the DTD document by now.
        if (dtdDocument != nullptr && dtdDocument->HasChildren())
            line += " built";
        calls.push_back(line);
    }
    void SchemaLocationHint(QoXMLData* attribute, QoXMLSAX2ResolverContext* /*context*/) override
    {
        calls.push_back("schema-location " + ResolvingUtf8(attribute->GetText()));
    }
    void NoNamespaceSchemaLocationHint(QoXMLData* attribute, QoXMLSAX2ResolverContext* /*context*/) override
    {
        calls.push_back("no-namespace-schema-location " + ResolvingUtf8(attribute->GetText()));
    }
    int32_t GetElementTypeCode(std::u16string_view qualifiedName) override
    {
        calls.push_back("element-code " + ResolvingUtf8(qualifiedName));
        return qualifiedName == u"a" ? 12 : 0;
    }
    // Second is 3 for every attribute and first is 29 for id alone, so the events show id as /29,3
    // and the others as /0,3. A swap of the two codes or of two attributes would show.
    void GetAttributeCodes(std::u16string_view elementName, std::u16string_view attributeName, int32_t& first,
                           int32_t& second) override
    {
        calls.push_back("attribute-codes " + ResolvingUtf8(elementName) + " " + ResolvingUtf8(attributeName));
        first = attributeName == u"id" ? 29 : 0;
        second = 3;
    }
    // The names already present go into the recorded line, so tests can check what the builder
    // reports. Names and values are filled in step: the entry at one index of names belongs to the
    // same index of values.
    void GetDefaultedAttributes(std::u16string_view qualifiedName, std::vector<std::u16string>& names,
                                std::vector<std::u16string>& values,
                                const std::vector<std::u16string>& present) override
    {
        std::string line = "defaults " + ResolvingUtf8(qualifiedName);
        for (const std::u16string& name : present)
            line += " " + ResolvingUtf8(name);
        calls.push_back(line);
        const auto found = defaults.find(std::u16string(qualifiedName));
        if (found == defaults.end())
            return;
        for (const auto& [name, value] : found->second)
        {
            names.push_back(name);
            values.push_back(value);
        }
    }

    std::map<std::u16string, std::u16string> entities;
    // Each element maps to a vector of pairs rather than a map, so that defaults are handed over
    // in the order the test lists them.
    std::map<std::u16string, std::vector<std::pair<std::u16string, std::u16string>>> defaults;
    std::vector<std::string> calls;
};

// Turns each callback it overrides into one line of text, so a test compares a whole parse with a
// list of strings. Callbacks it leaves to the base class, such as the end of a prefix mapping, do
// not show up in events.
class ResolvingHandler : public QoXMLSAX2DefaultHandler
{
public:
    void Characters(const QoXMLSAX2Text& text) override
    {
        events.push_back("chars " + ResolvingUtf8(text.View()));
    }
    void SkippedEntity(const QoXMLSAX2Text& reference) override
    {
        events.push_back("skipped " + ResolvingUtf8(reference.View()));
    }
    void StartElement(const QoXMLSAX2Text& uri, const QoXMLSAX2Text& /*localName*/,
                      const QoXMLSAX2Text& qualifiedName, const QoXMLSAX2Attributes& attributes) override
    {
        std::string line = "start {" + ResolvingUtf8(uri.View()) + "}" + ResolvingUtf8(qualifiedName.View());
        // A code of 0 is left out, so tests that ask for no codes can expect plain lines such as
        // "start {}b".
        if (GetElementTypeCode() != 0)
            line += " code " + std::to_string(GetElementTypeCode());
        for (long long i = 0; i < attributes.GetLength(); ++i)
        {
            // Values are printed as delivered, quotes included. Those written in the document keep
            // their own quotes, while expanded and defaulted ones come in double quotes.
            line += " @" + ResolvingUtf8(attributes.GetQName(i).View()) + "=" +
                    ResolvingUtf8(attributes.GetValue(i).View());
            if (attributes.GetFirstCode(i) != 0 || attributes.GetSecondCode(i) != 0)
                line += "/" + std::to_string(attributes.GetFirstCode(i)) + "," +
                        std::to_string(attributes.GetSecondCode(i));
        }
        events.push_back(line);
    }
    void EndElement(const QoXMLSAX2Text& /*uri*/, const QoXMLSAX2Text& /*localName*/,
                    const QoXMLSAX2Text& qualifiedName) override
    {
        events.push_back("end " + ResolvingUtf8(qualifiedName.View()));
    }
    void StartPrefixMapping(const QoXMLSAX2Text& prefix, const QoXMLSAX2Text& uri) override
    {
        events.push_back("map " + ResolvingUtf8(prefix.View()) + "=" + ResolvingUtf8(uri.View()));
    }

    std::vector<std::string> events;
};

// Adds nothing; it exists so that a test has a context object whose address can be passed and seen
// by Prepare.
class ResolvingContext : public QoXMLSAX2ResolverContext
{
};

TEST(QoXMLScannerSAX2ResolvingXMLBuilderTest, ResolverCallsAndEventsOfADocument)
{
    RecordingResolver resolver;
    // Mixes markup and text, so its expansion must give start b, chars x, end b and chars y, just
    // as if it stood in the document.
    resolver.entities[u"e"] = u"<b>x</b>y";
    ResolvingHandler handler;
    ResolvingContext context;
    QoXMLScannerDriver driver(false);
    ASSERT_TRUE(
        driver.ParseStringResolving(&handler,
                                    u"<!DOCTYPE a PUBLIC \"-//P\" \"a.dtd\" [<!ENTITY e SYSTEM \"s\">]>"
                                    u"<a v='1&amp;2' w='plain'>&e;&#65;&#66;&u;</a>",
                                    &resolver, &context, false, false))
        << driver.GetLastError().position;
    // The order matters. Prepare comes first, and the external subset is asked for once the
    // DOCTYPE has been built. Attribute values are expanded before the defaults of their element
    // are requested; w='plain' holds no reference and causes no call. "defaults b" falls between
    // the calls for &e; and &#65;, since the replacement text is scanned on the spot. The mode is
    // 3 in attribute values and 2 in content.
    const std::vector<std::string> calls = {
        "prepare context dtd", "load-subset 2097152 built",
        "value '1&amp;2' 3",   "defaults a v w",
        "entity e 2",          "defaults b",
        "charref &#65; 2",     "charref &#66; 2",
        "entity u 2",
    };
    EXPECT_EQ(resolver.calls, calls);
    const std::vector<std::string> events = {
        "start {}a @v=\"expanded\" @w='plain'",
        "start {}b",
        "chars x",
        "end b",
        "chars y",
        "chars A",
        "skipped &#66;",
        "skipped &u;",
        "end a",
    };
    EXPECT_EQ(handler.events, events);
    // The DOCTYPE's own literals, not those of the entity declaration.
    EXPECT_EQ(handler.doctypePublicID.ToUTF8String(), "-//P");
    EXPECT_EQ(handler.doctypeSystemID.ToUTF8String(), "a.dtd");
}

// This is the one parse with true as its fifth argument, and the one whose expected calls contain
// element and attribute codes.
TEST(QoXMLScannerSAX2ResolvingXMLBuilderTest, DefaultsHintsAndCodes)
{
    RecordingResolver resolver;
    // One default is a namespace declaration and must work like a written one: it binds p, so the
    // child p:b resolves to {urn:p}. The other, d, is an ordinary attribute and follows the
    // written ones.
    resolver.defaults[u"a"] = {{u"xmlns:p", u"urn:p"}, {u"d", u"1"}};
    ResolvingHandler handler;
    QoXMLScannerDriver driver(false);
    ASSERT_TRUE(driver.ParseStringResolving(
        &handler,
        u"<a xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:schemaLocation='urn:s s.xsd' id='i'>"
        u"<p:b xsi:noNamespaceSchemaLocation='n.xsd'/></a>",
        &resolver, nullptr, true, false));
    // A DTD document is passed to Prepare even though the text has no DOCTYPE. For each element
    // the defaults come first, then the schema hint, the attribute codes and last the element
    // code. Namespace declarations, written or defaulted, are neither listed as present nor asked
    // for codes.
    const std::vector<std::string> calls = {
        "prepare dtd",
        "defaults a xsi:schemaLocation id",
        "schema-location urn:s s.xsd",
        "attribute-codes a xsi:schemaLocation",
        "attribute-codes a id",
        "attribute-codes a d",
        "element-code a",
        "defaults p:b xsi:noNamespaceSchemaLocation",
        "no-namespace-schema-location n.xsd",
        "attribute-codes p:b xsi:noNamespaceSchemaLocation",
        "element-code p:b",
    };
    EXPECT_EQ(resolver.calls, calls);
    // Mappings are reported before the start of the element that declares them, and the xmlns
    // attributes do not appear again among its attributes.
    const std::vector<std::string> events = {
        "map xsi=http://www.w3.org/2001/XMLSchema-instance",
        "map p=urn:p",
        "start {}a code 12 @xsi:schemaLocation='urn:s s.xsd'/0,3 @id='i'/29,3 @d=\"1\"/0,3",
        "start {urn:p}p:b @xsi:noNamespaceSchemaLocation='n.xsd'/0,3",
        "end p:b",
        "end a",
    };
    EXPECT_EQ(handler.events, events);
    // The code is the element's only during its StartElement.
    EXPECT_EQ(handler.GetElementTypeCode(), 0);
}

// Prefixes must follow element nesting across the border of a replacement text. The inner p:c uses
// p from the document and declares q; the end of d must leave q for q:f, and after the entity p
// must still resolve for p:g.
TEST(QoXMLScannerSAX2ResolvingXMLBuilderTest, DeclarationsScopedByNestingInReplacementTexts)
{
    RecordingResolver resolver;
    // b stands at position 0 of the text, as a does in the document: b's end must not end a's p.
    resolver.entities[u"e"] = u"<b/><p:c xmlns:q='v'><d/><q:f/></p:c>";
    ResolvingHandler handler;
    QoXMLScannerDriver driver(false);
    ASSERT_TRUE(driver.ParseStringResolving(&handler, u"<a xmlns:p='u'>&e;<p:g/></a>", &resolver, nullptr,
                                            false, false));
    const std::vector<std::string> events = {
        "map p=u", "start {}a",    "start {}b", "end b",   "map q=v",      "start {u}p:c", "start {}d",
        "end d",   "start {v}q:f", "end q:f",   "end p:c", "start {u}p:g", "end p:g",      "end a",
    };
    EXPECT_EQ(handler.events, events);
}

// One parse and its expected outcome. Rows that succeed put 0 in kind and position, which are then
// not compared.
struct BoundCase
{
    const char* what;
    std::map<std::u16string, std::u16string> entities;
    const char16_t* document;
    bool ok;
    int32_t kind;      // of the failure
    uint64_t position; // of the failure: the reference in the document
};

// Nine levels of ten: a billion characters from a few hundred.
std::map<std::u16string, std::u16string> Laughs()
{
    std::map<std::u16string, std::u16string> entities{{u"lol0", u"lol"}};
    // Each level refers ten times to the one below, so lol3 expands to 1,000 copies of "lol", or
    // 3,000 characters, while lol9 would need 1,000,000,000 copies. The first must parse and the
    // second must be stopped.
    for (int level = 1; level <= 9; ++level)
    {
        std::u16string text;
        for (int i = 0; i < 10; ++i)
            text += ResolvingAscii("&lol" + std::to_string(level - 1) + ";");
        entities[ResolvingAscii("lol" + std::to_string(level))] = text;
    }
    return entities;
}

// Builds e0 to e(length-1), each holding only a reference to the next, with "end" in the last.
// Chain(3) gives e0 = "&e1;", e1 = "&e2;" and e2 = "end", so resolving e0 nests exactly length
// texts.
std::map<std::u16string, std::u16string> Chain(int length)
{
    std::map<std::u16string, std::u16string> entities;
    for (int i = 0; i < length; ++i)
    {
        const std::string next = i + 1 < length ? "&e" + std::to_string(i + 1) + ";" : "end";
        entities[ResolvingAscii("e" + std::to_string(i))] = ResolvingAscii(next);
    }
    return entities;
}

// The two chains pin the nesting bound from both sides: 40 texts pass and 41 fail. Expansion that
// is too large, too deep or circular is reported as KindRecursionLimit, whereas markup that does
// not balance within its replacement text keeps its syntax or tag mismatch kind.
TEST(QoXMLScannerSAX2ResolvingXMLBuilderTest, BoundsAndErrorsAtTheReference)
{
    const BoundCase cases[] = {
        {"billion laughs", Laughs(), u"<a>ok &lol9;</a>", false, QoXMLScannerError::KindRecursionLimit, 6},
        {"a few laughs", Laughs(), u"<a>&lol3;</a>", true, 0, 0},
        {"self reference", {{u"e", u"x&e;"}}, u"<a>&e;</a>", false, QoXMLScannerError::KindRecursionLimit, 3},
        {"mutual reference",
         {{u"e", u"&f;"}, {u"f", u"<b>&e;</b>"}},
         u"<a> &e;</a>",
         false,
         QoXMLScannerError::KindRecursionLimit,
         4},
        {"nesting 40 deep", Chain(40), u"<a>&e0;</a>", true, 0, 0},
        {"nesting 41 deep", Chain(41), u"<a>&e0;</a>", false, QoXMLScannerError::KindRecursionLimit, 3},
        {"unclosed element", {{u"e", u"<b>"}}, u"<a>xy&e;</a>", false, QoXMLScannerError::KindSyntax, 5},
        {"mismatched end tag",
         {{u"e", u"<b></c>"}},
         u"<a>&e;</a>",
         false,
         QoXMLScannerError::KindTagMismatch,
         3},
        {"an end tag alone", {{u"e", u"</a>"}}, u"<a>&e;</a>", false, QoXMLScannerError::KindSyntax, 3},
        {"fault two levels down",
         {{u"e", u"<b>&f;</b>"}, {u"f", u"a<"}},
         u"<a>\n&e;</a>",
         false,
         QoXMLScannerError::KindSyntax,
         4},
    };
    for (const BoundCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingResolver resolver;
        resolver.entities = c.entities;
        QoXMLSAX2DefaultHandler handler;
        // Resolver, handler and driver are new for each case, so no error or recorded call carries
        // over from the one before.
        QoXMLScannerDriver driver(false);
        const bool ok = driver.ParseStringResolving(&handler, c.document, &resolver, nullptr, false, false);
        EXPECT_EQ(ok, c.ok);
        // The details are compared only when a failure was both expected and seen; a wrong outcome
        // has already been reported by the check above.
        if (ok || c.ok)
            continue;
        const QoXMLScannerError& error = driver.GetLastError();
        EXPECT_EQ(error.kind, c.kind);
        // Positions count from 0 in the document, not in the replacement text. In "<a>ok
        // &lol9;</a>" the ampersand is at 6. In the case with a fault two levels down it is at 4,
        // that of the outer &e;, although the bad text is in f.
        EXPECT_EQ(error.position, c.position);
        // The character must match the position: it is the ampersand of the reference, even where
        // the fault itself lies at a < inside the entity.
        EXPECT_EQ(error.character, u'&');
    }
}

TEST(QoXMLScannerSAX2ResolvingXMLBuilderTest, HandlerStopIsSuccess)
{
    // Ends the parse from its first text callback by throwing a record of kind
    // KindStoppedByHandler, which the driver catches and turns into success.
    class Stopper : public QoXMLSAX2DefaultHandler
    {
    public:
        void Characters(const QoXMLSAX2Text& /*text*/) override
        {
            throw QoXMLScannerError(u"test", 1, 0, 0, QoXMLScannerError::KindStoppedByHandler, nullptr,
                                    nullptr);
        }
    };
    RecordingResolver resolver;
    resolver.entities[u"e"] = u"<b>stop</b>";
    Stopper stopper;
    QoXMLScannerDriver driver(false);
    // The stop comes from inside a replacement text and still counts as success.
    EXPECT_TRUE(driver.ParseStringResolving(&stopper, u"<a>&e;</a", &resolver, nullptr, false, false));
}
} // namespace

// Line ends are read before anything else: the resolver gets attribute values with line feeds, the
// handler text with line feeds; a carriage return that a replacement text holds came from a
// character reference and stays.
TEST(QoXMLScannerSAX2ResolvingXMLBuilderTest, LineEndsAreReadExceptInReplacementTexts)
{
    // Covers both forms in the document: \r\n becomes one line feed and a lone \r becomes one too,
    // so "z\r" arrives as "z\n". The \r in the entity comes from the resolver and must reach the
    // handler unchanged.
    RecordingResolver resolver;
    resolver.entities[u"e"] = u"p\rq";
    ResolvingHandler handler;
    QoXMLScannerDriver driver(false);
    ASSERT_TRUE(driver.ParseStringResolving(&handler, u"<a v='1&amp;\r\n2\r3'>x\r\ny&e;z\r</a>", &resolver,
                                            nullptr, false, false))
        << driver.GetLastError().position;
    // Entry 0 is the Prepare call; without a DOCTYPE there is no subset call in between. Only the
    // line ends have changed at this point, and &amp; is still left for the resolver to expand.
    EXPECT_EQ(resolver.calls[1], "value '1&amp;\n2\n3' 3");
    // Text is delivered in pieces split at the reference, so the replacement text has a line of
    // its own between the document's two.
    const std::vector<std::string> events = {
        "start {}a @v=\"expanded\"", "chars x\ny", "chars p\rq", "chars z\n", "end a",
    };
    EXPECT_EQ(handler.events, events);
}

} // namespace qoxmlscannersax2resolvingxmlbuildertest
