// The resolving SAX2 parse with the validator as its resolver against libxml2's SAX2 parse with
// entities substituted and defaulted attributes added, over the standalone valid cases of the
// conformance suite (internal subsets full of entities and attribute defaults).

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLValSAX2EntityResolver.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/xmldata/src/QoXMLSAX2ContentHandler.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/support/DecodedTestFile.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XmlconfCases.h"

namespace valsax2peer
{
namespace fs = std::filesystem;

// Elements with their attributes sorted by name (the order of defaults is not the document's),
// character runs merged, processing instructions; from the first element on.
struct Stream
{
    // Finished events in document order; the test compares the two streams index by index, so both
    // sides must format a line alike.
    std::vector<std::string> lines;
    // The character run still being gathered. It becomes a line only at the next event or at a
    // final Flush.
    std::string text;
    // Set by the libxml2 callbacks only; Handler tells the same state from whether lines is empty.
    bool started = false;
    // Counts what libxml2 reports through serror; any count above zero makes LibxmlStream return
    // false.
    int errors = 0;

    // The two parsers may cut the same text at different places, so the pieces are joined first:
    // "x" and "FA" before an end tag give the one line "text xFA". An empty run leaves no line.
    void Flush()
    {
        if (!text.empty())
            lines.push_back("text " + text);
        text.clear();
    }
    // Flushing first keeps the text that came before this event ahead of it in lines.
    void Add(const std::string& line)
    {
        Flush();
        lines.push_back(line);
    }
};

// Attribute values compared with their white space collapsed: the resolver normalises every value
// with a reference as CDATA (it is not told the attribute), libxml2 by the declared type, and values
// without references come as written.
std::string Collapsed(const std::string& value)
{
    // A space is kept only after a non-space, so "  a\t\n b " grows to "a b " and the loop at the
    // end removes the last space.
    std::string out;
    for (char c : value)
    {
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
        if (c != ' ' || (!out.empty() && out.back() != ' '))
            out += c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::string Line(const std::string& name, std::vector<std::pair<std::string, std::string>> attributes)
{
    // Both sides build their start lines here, so the order in which attributes were reported has
    // no effect on the comparison.
    std::sort(attributes.begin(), attributes.end());
    std::string line = "start " + name;
    for (const auto& [attribute, value] : attributes)
        line += " @" + attribute + "=" + Collapsed(value);
    return line;
}

std::string Bytes(const xmlChar* text, int length = -1)
{
    // A processing instruction without data arrives with a null pointer and is shown as empty
    // data.
    if (text == nullptr)
        return std::string();
    const char* chars = reinterpret_cast<const char*>(text);
    // A negative length means the text ends at its zero byte; attribute values and character runs
    // have no such end and must pass their length.
    return length < 0 ? std::string(chars) : std::string(chars, static_cast<size_t>(length));
}

// libxml2 hands over prefix and local name apart, while Handler receives the qualified name whole.
std::string QName(const xmlChar* prefix, const xmlChar* localname)
{
    return prefix != nullptr ? Bytes(prefix) + ":" + Bytes(localname) : Bytes(localname);
}

// False means that libxml2 gives no usable reference for the file, and the caller then leaves the
// case out.
bool LibxmlStream(const fs::path& file, Stream& stream)
{
    xmlSAXHandler sax{};
    // Fills in the default SAX2 handlers, which still store the DTD's declarations. It must run
    // before the assignments below, as it would overwrite them.
    xmlSAXVersion(&sax, 2);
    sax.startElementNs = [](void* user, const xmlChar* localname, const xmlChar* prefix, const xmlChar*, int,
                            const xmlChar**, int nbAttributes, int, const xmlChar** attributes)
    {
        auto* s = static_cast<Stream*>(static_cast<xmlParserCtxt*>(user)->_private);
        s->started = true;
        std::vector<std::pair<std::string, std::string>> list;
        for (int i = 0; i < nbAttributes; ++i)
        {
            // Each attribute takes five pointers: local name, prefix, namespace URI, start of the
            // value and its end. The second attribute therefore starts at index 5.
            const xmlChar** a = attributes + 5 * i;
            list.emplace_back(QName(a[1], a[0]), Bytes(a[3], static_cast<int>(a[4] - a[3])));
        }
        s->Add(Line(QName(prefix, localname), std::move(list)));
    };
    sax.endElementNs = [](void* user, const xmlChar* localname, const xmlChar* prefix, const xmlChar*)
    {
        static_cast<Stream*>(static_cast<xmlParserCtxt*>(user)->_private)
            ->Add("end " + QName(prefix, localname));
    };
    sax.characters = [](void* user, const xmlChar* text, int length)
    {
        auto* s = static_cast<Stream*>(static_cast<xmlParserCtxt*>(user)->_private);
        if (s->started)
            s->text += Bytes(text, length);
    };
    // White space that the DTD makes ignorable still counts as text, as it does in Handler.
    sax.ignorableWhitespace = sax.characters;
    // CDATA sections are no SAX2 builder event here (a design difference).
    sax.cdataBlock = [](void*, const xmlChar*, int) {};
    sax.processingInstruction = [](void* user, const xmlChar* target, const xmlChar* data)
    {
        auto* s = static_cast<Stream*>(static_cast<xmlParserCtxt*>(user)->_private);
        if (s->started)
            s->Add("pi " + Bytes(target) + " " + Bytes(data));
    };
    sax.comment = nullptr;
    sax.serror = [](void* user, xmlError*)
    { ++static_cast<Stream*>(static_cast<xmlParserCtxt*>(user)->_private)->errors; };
    xmlParserCtxt* context = xmlNewParserCtxt();
    if (context == nullptr)
        return false;
    *context->sax = sax;
    // The parser context is itself the user argument of the callbacks, so they reach the stream
    // through this field. It has to be set before the read.
    context->_private = &stream;
    xmlDoc* doc = xmlCtxtReadFile(context, file.c_str(), nullptr,
                                  XML_PARSE_NOENT | XML_PARSE_DTDATTR | XML_PARSE_NONET);
    // Read now, because the context is freed below.
    const bool ok = context->wellFormed != 0 && stream.errors == 0;
    if (doc != nullptr)
        xmlFreeDoc(doc);
    // Freeing the context does not free the document, hence the separate call above.
    xmlFreeParserCtxt(context);
    stream.Flush();
    return ok;
}

// Line ends shown, as they are compared.
std::string Shown(const std::string& line)
{
    std::string out;
    for (char c : line)
        out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

std::string Utf8(std::u16string_view text)
{
    return QoString(std::u16string(text).c_str()).ToUTF8String();
}

class Handler : public QoXMLSAX2DefaultHandler
{
public:
    explicit Handler(Stream& stream) : stream(stream) {}
    void Characters(const QoXMLSAX2Text& text) override { stream.text += Utf8(text.View()); }
    void IgnorableWhitespace(const QoXMLSAX2Text& text) override { Characters(text); }
    // An entity left unresolved puts its reference, such as "&u;", into the text, so it shows up
    // as a difference where libxml2 substituted it.
    void SkippedEntity(const QoXMLSAX2Text& reference) override { stream.text += Utf8(reference.View()); }
    void StartElement(const QoXMLSAX2Text& /*uri*/, const QoXMLSAX2Text& /*localName*/,
                      const QoXMLSAX2Text& qualifiedName, const QoXMLSAX2Attributes& attributes) override
    {
        std::vector<std::pair<std::string, std::string>> list;
        for (long long i = 0; i < attributes.GetLength(); ++i)
        {
            // A quoted 'k' becomes k, as libxml2 reports it. The size check keeps a value that is
            // a single quote character from matching itself as a pair.
            std::string value = Utf8(attributes.GetValue(i).View());
            // The attribute view keeps the quotes.
            if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
                value = value.substr(1, value.size() - 2);
            list.emplace_back(Utf8(attributes.GetQName(i).View()), value);
        }
        stream.Add(Line(Utf8(qualifiedName.View()), std::move(list)));
    }
    void EndElement(const QoXMLSAX2Text& /*uri*/, const QoXMLSAX2Text& /*localName*/,
                    const QoXMLSAX2Text& qualifiedName) override
    {
        stream.Add("end " + Utf8(qualifiedName.View()));
    }
    void ProcessingInstruction(const QoXMLSAX2Text& target, const QoXMLSAX2Text& data) override
    {
        // Drops instructions ahead of the first element, since the first line is always a start
        // tag.
        if (!stream.lines.empty())
            stream.Add("pi " + Utf8(target.View()) + " " + Utf8(data.View()));
    }

private:
    // Not owned; the stream must outlive the handler.
    Stream& stream;
};
} // namespace valsax2peer

TEST(QoXMLValSAX2PeerTest, StandaloneValidCasesStreamAsLibxml2WithEntitiesSubstituted)
{
    using namespace valsax2peer;
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xmlconf";
    // A missing suite skips the test instead of failing it.
    if (!fs::exists(root / "xmlconf.xml"))
        GTEST_SKIP() << "the conformance suite is not at " << root;
    int compared = 0, differing = 0, knownDifferences = 0;
    for (const QoXmlconfCase& test : QoReadXmlconfCases(root, "xmltest"))
    {
        if (test.type != "valid" || test.file.string().find("/valid/sa/") == std::string::npos)
            continue;
        Stream peer;
        if (!LibxmlStream(test.file, peer))
            continue;
        std::u16string text;
        if (!QoDecodeTestFile(test.file, text))
            continue;
        Stream ours;
        Handler handler(ours);
        QoXMLValidator facade(nullptr, 52);
        QoXMLVal_XMLValidator_1_0 validator(&facade, QoSymbol());
        QoXMLValSAX2EntityResolver resolver(&validator);
        QoXMLScannerDriver driver(false);
        const bool parsed =
            driver.ParseStringResolving(&handler, text.c_str(), &resolver, nullptr, false, false);
        // Text after the last event would otherwise be missing from lines.
        ours.Flush();
        // Counts each case that both libxml2 and the decoder accepted, even if the parse then
        // failed.
        ++compared;
        if (!parsed)
        {
            ++differing;
            ADD_FAILURE() << test.file << ": not parsed, position " << driver.GetLastError().position;
            continue;
        }
        // Ends as the length of the common beginning, which is also the index of the first
        // difference. With 5 lines against 7 and the first 5 equal it is 5, and the message shows
        // "(end)" for the shorter side.
        size_t same = 0;
        while (same < ours.lines.size() && same < peer.lines.size() && ours.lines[same] == peer.lines[same])
            ++same;
        // libxml2 turns the carriage return that "&#13;" puts into an entity's replacement text into a
        // line feed; the suite's own output keeps it, as this parse does.
        if (test.file.filename() == "068.xml" && same < ours.lines.size() && ours.lines[same] == "text \r" &&
            same < peer.lines.size() && peer.lines[same] == "text \n")
        {
            ++knownDifferences;
            continue;
        }
        // The streams agree only if the common beginning covers both of them.
        if (same != ours.lines.size() || same != peer.lines.size())
        {
            ++differing;
            ADD_FAILURE() << test.file << ": event " << same << " differs\nours:    "
                          << (same < ours.lines.size() ? Shown(ours.lines[same]) : "(end)")
                          << "\nlibxml2: " << (same < peer.lines.size() ? Shown(peer.lines[same]) : "(end)");
        }
    }
    std::cout << "compared " << compared << " standalone valid cases with libxml2; " << differing
              << " differ, " << knownDifferences << " by libxml2's line end from a character reference\n";
    // Guards against a run that passes because nearly every case was filtered out or skipped; at
    // least 101 must be compared.
    EXPECT_GT(compared, 100);
}
