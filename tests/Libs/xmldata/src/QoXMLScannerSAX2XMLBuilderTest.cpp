// SAX2 events: prefix mappings around the elements that declare them, names resolved against the
// declarations in scope, character runs, comments and processing instructions, mismatched end tags;
// and the event stream of real documents against libxml2's SAX2 callbacks.

#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLSAX2ContentHandler.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/support/DecodedTestFile.h"
#include "tests/Libs/xmldata/src/WindowedTestBuffer.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XmlconfCases.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscannersax2xmlbuildertest
{
namespace
{
namespace fs = std::filesystem;

// The view need not end in a null, so its text is copied into a string whose c_str() can be handed
// to QoString.
std::string Utf8Of(std::u16string_view text)
{
    return QoString(std::u16string(text).c_str()).ToUTF8String();
}

// Records every event as one line.
class RecordingHandler : public QoXMLSAX2ContentHandler
{
public:
    void Characters(const QoXMLSAX2Text& text) override { lines.push_back("chars " + Utf8Of(text.View())); }
    void EndParse(bool result) override { lines.push_back(result ? "end-parse ok" : "end-parse failed"); }
    void EndDocument() override { lines.push_back("end-document"); }
    void EndElement(const QoXMLSAX2Text& uri, const QoXMLSAX2Text& localName,
                    const QoXMLSAX2Text& qualifiedName) override
    {
        lines.push_back("end {" + Utf8Of(uri.View()) + "}" + Utf8Of(localName.View()) + " " +
                        Utf8Of(qualifiedName.View()));
    }
    void EndPrefixMapping(const QoXMLSAX2Text& prefix) override
    {
        lines.push_back("unmap " + Utf8Of(prefix.View()));
    }
    void IgnorableWhitespace(const QoXMLSAX2Text& text) override
    {
        // Just the length is recorded, so a blank run holding a line feed still takes one line in
        // the joined output. LineEndHandler overrides this to show the characters.
        lines.push_back("blank " + std::to_string(text.length));
    }
    void ProcessingInstruction(const QoXMLSAX2Text& target, const QoXMLSAX2Text& data) override
    {
        lines.push_back("pi " + Utf8Of(target.View()) + " " + Utf8Of(data.View()));
    }
    void SkippedEntity(const QoXMLSAX2Text& reference) override
    {
        // The reference arrives as written, with its ampersand and semicolon, so the expected line
        // for an ampersand reference reads "ref &amp;".
        lines.push_back("ref " + Utf8Of(reference.View()));
    }
    void StartDocument() override { lines.push_back("start-document"); }
    void StartElement(const QoXMLSAX2Text& uri, const QoXMLSAX2Text& localName,
                      const QoXMLSAX2Text& qualifiedName, const QoXMLSAX2Attributes& attributes) override
    {
        std::string line = "start {" + Utf8Of(uri.View()) + "}" + Utf8Of(localName.View()) + " " +
                           Utf8Of(qualifiedName.View());
        // Values are recorded exactly as delivered, with their quotes, which is why the expected
        // lines show x='1' and not x=1. The attribute's qualified name is not recorded.
        for (long long i = 0; i < attributes.GetLength(); ++i)
            line += " @{" + Utf8Of(attributes.GetURI(i).View()) + "}" +
                    Utf8Of(attributes.GetLocalName(i).View()) + "=" + Utf8Of(attributes.GetValue(i).View());
        lines.push_back(line);
    }
    void StartPrefixMapping(const QoXMLSAX2Text& prefix, const QoXMLSAX2Text& uri) override
    {
        lines.push_back("map " + Utf8Of(prefix.View()) + "=" + Utf8Of(uri.View()));
    }
    void Comment(const QoXMLSAX2Text& text) override { lines.push_back("comment " + Utf8Of(text.View())); }

    // Public, so that tests read it directly and derived handlers append to the same list.
    std::vector<std::string> lines;
};

// One string with a line feed after each event lets a single EXPECT_EQ compare the whole sequence
// and print a readable diff.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}
} // namespace

// One small document covers scoping: p is bound to urn:p on a and bound again to urn:q on c, so
// p:b and p:e resolve differently. The default namespace applies to the elements a and c but not
// to the unprefixed attribute x, which keeps an empty namespace.
TEST(QoXMLScannerSAX2XMLBuilderTest, EventsOfADocument)
{
    RecordingHandler handler;
    QoXMLScannerDriver driver(false);
    ASSERT_TRUE(
        driver.ParseStringSAX2(&handler,
                               u"<?xml version='1.0' encoding='UTF-8'?><!DOCTYPE a><a xmlns:p='urn:p' "
                               u"xmlns='urn:d' x='1' p:y='2'> <p:b>t&amp;u</p:b>\n<!--c--><?t d?><c "
                               u"xmlns:p='urn:q'><p:e/></c ></a>",
                               89, false, false));
    // Mappings come before the start of the element that declares them and are undone after its
    // end, in reverse order: a maps p and then the default prefix, and unmaps the default prefix
    // and then p. The xmlns declarations do not appear among the attributes. The entity reference
    // splits "t&amp;u" into three events. The result of the parse is reported before the end of
    // the document.
    EXPECT_EQ(Joined(handler.lines), "start-document\n"
                                     "map p=urn:p\n"
                                     "map =urn:d\n"
                                     "start {urn:d}a a @{}x='1' @{urn:p}y='2'\n"
                                     "blank 1\n"
                                     "start {urn:p}b p:b\n"
                                     "chars t\n"
                                     "ref &amp;\n"
                                     "chars u\n"
                                     "end {urn:p}b p:b\n"
                                     "blank 1\n"
                                     "comment c\n"
                                     "pi t d\n"
                                     "map p=urn:q\n"
                                     "start {urn:d}c c\n"
                                     "start {urn:q}e p:e\n"
                                     "end {urn:q}e p:e\n"
                                     "end {urn:d}c c\n"
                                     "unmap p\n"
                                     "end {urn:d}a a\n"
                                     "unmap \n"
                                     "unmap p\n"
                                     "end-parse ok\n"
                                     "end-document\n");
    // The XML declaration and the document type declaration give no event of their own in the
    // list; their contents are read from fields of the handler after the parse.
    EXPECT_EQ(handler.version.ToUTF8String(), "1.0");
    EXPECT_EQ(handler.encoding.ToUTF8String(), "UTF-8");
    EXPECT_EQ(handler.doctypeDeclaration.ToUTF8String(), "a");
}

TEST(QoXMLScannerSAX2XMLBuilderTest, MismatchedEndTagAndStoppingHandler)
{
    {
        RecordingHandler handler;
        QoXMLScannerDriver driver(false);
        EXPECT_FALSE(driver.ParseStringSAX2(&handler, u"<a><b></c></a>", 89, false, false));
        EXPECT_EQ(driver.GetLastError().kind, QoXMLScannerError::KindTagMismatch);
        // Position 6 is the opening bracket of the wrong end tag: <a> takes 0 to 2 and <b> takes 3
        // to 5.
        EXPECT_EQ(driver.GetLastError().position, 6u);
        // The document is closed for the handler even when the parse fails, so a handler can rely
        // on this last event for its cleanup.
        EXPECT_EQ(handler.lines.back(), "end-document");
    }
    {
        // The syntax check without a target runs the same builder.
        QoXMLScannerDriver driver(false);
        // The length 14 is the count of characters in the text, 3 + 3 + 4 + 4, without the
        // terminating null.
        EXPECT_FALSE(driver.ParseBufferIntoXMLData(
            nullptr, QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(u"<a><b></c></a>", 14, false)),
            89, false, false, false));
        EXPECT_EQ(driver.GetLastError().kind, QoXMLScannerError::KindTagMismatch);
    }
    // Records the first start tag and then throws, to show that a handler can end a parse early by
    // an exception of the kind KindStoppedByHandler.
    struct Stopper : RecordingHandler
    {
        void StartElement(const QoXMLSAX2Text& uri, const QoXMLSAX2Text& localName,
                          const QoXMLSAX2Text& qualifiedName, const QoXMLSAX2Attributes& attributes) override
        {
            RecordingHandler::StartElement(uri, localName, qualifiedName, attributes);
            throw QoXMLScannerError(u"test", 0, 0, 0, QoXMLScannerError::KindStoppedByHandler, nullptr,
                                    nullptr);
        }
    } stopper;
    QoXMLScannerDriver driver(false);
    // The text breaks off inside its last end tag. A true result therefore shows both that a stop
    // by the handler counts as success and that the rest was not required to be well-formed.
    EXPECT_TRUE(driver.ParseStringSAX2(&stopper, u"<a><b/></a", 89, false, false));
    // Neither b nor an end of a is reported after the stop, yet the two closing events still
    // arrive, with the parse marked as ok.
    EXPECT_EQ(Joined(stopper.lines), "start-document\nstart {}a a\nend-parse ok\nend-document\n");
}

namespace
{
// Every event with its texts, line ends shown.
class LineEndHandler : public RecordingHandler
{
public:
    void Characters(const QoXMLSAX2Text& text) override { lines.push_back("chars " + Utf8Of(text.View())); }
    void IgnorableWhitespace(const QoXMLSAX2Text& text) override
    {
        // The base class records a length here, which could not show whether a carriage return was
        // turned into a line feed.
        lines.push_back("blank " + Utf8Of(text.View()));
    }
    // Joins the events with a bar after each and spells out CR and LF, so that a carriage return
    // which slipped through shows up in the failure message instead of vanishing in the terminal.
    std::string Shown() const
    {
        std::string out;
        for (const std::string& line : lines)
        {
            // Each arm builds a std::string so that the nested conditional has one common type.
            for (char c : line)
                out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
            out += "|";
        }
        return out;
    }
};
} // namespace

// Each text is parsed once from a whole string and then from windowed streams, and every run must
// give the same events. A line end must not depend on where the input happens to be split.
TEST(QoXMLScannerSAX2XMLBuilderTest, LineEndsReachTheHandlerAsLineFeeds)
{
    struct Case
    {
        const char16_t* text;
        const char* events; // between start-document .. and end-parse ..
    };
    // A CR LF pair counts as one line end and a CR alone as one too. In the second case CR LF, CR,
    // CR LF therefore become three line feeds, not five. The other cases repeat the rule for
    // attribute values, processing instructions and comments, where the text is taken by other
    // events.
    const Case cases[] = {
        {u"<a>x\r\ny\rz\r</a>", "start {}a a|chars x\\ny\\nz\\n|end {}a a|"},
        {u"<a>\r\n\r\r\n<b/>\r</a>",
         "start {}a a|blank \\n\\n\\n|start {}b b|end {}b b|blank \\n|end {}a a|"},
        {u"<a b='1\r\n2\r3' c=\"\r\"/>", "start {}a a @{}b='1\\n2\\n3' @{}c=\"\\n\"|end {}a a|"},
        {u"<a><?t x\r\ny\r?></a>", "start {}a a|pi t x\\ny\\n|end {}a a|"},
        {u"<a><!--c\r\nd\r--></a>", "start {}a a|comment c\\nd\\n|end {}a a|"},
        // CDATA sections are no event; the text after one is read on its own.
        {u"<a><![CDATA[p\r\nq\r]]>r\r\ns</a>", "start {}a a|chars r\\ns|end {}a a|"},
        // A carriage return written as a reference is no line end.
        {u"<a>x&#13;\r\ny</a>", "start {}a a|chars x|ref &#13;|chars \\ny|end {}a a|"},
        // A long run that windows split, CR and LF in different windows.
        {u"<a>0123456789abcdef\r\n0123456789abcdef\r\r\n</a>",
         "start {}a a|chars 0123456789abcdef\\n0123456789abcdef\\n\\n|end {}a a|"},
    };
    for (const Case& test : cases)
    {
        const std::u16string text(test.text);
        const std::string expected =
            std::string("start-document|") + test.events + "end-parse ok|end-document|";
        {
            LineEndHandler handler;
            QoXMLScannerDriver driver(false);
            EXPECT_TRUE(driver.ParseStringSAX2(&handler, text.c_str(), 89, false, false));
            EXPECT_EQ(handler.Shown(), expected) << Utf8Of(text);
        }
        // A forward-only stream, so that a CR falls at the end of a window and its LF begins the next.
        for (uint64_t window : {1, 2, 3, 4, 5, 7, 16})
        {
            LineEndHandler handler;
            QoXMLScannerDriver driver(false);
            EXPECT_TRUE(driver.ParseSAX2(
                &handler, QoTextFrameBuffer(new WindowedTestBuffer<char16_t>(text, window, false)), 89, false,
                false));
            EXPECT_EQ(handler.Shown(), expected) << Utf8Of(text) << " in windows of " << window;
        }
    }
}

// ---- against libxml2 ----

namespace
{
// The event stream compared: elements with their namespace, local and qualified names, attributes
// (namespace, local name, value), prefix mappings, merged character runs (blank runs left out),
// processing instructions and comments outside the document type declaration.
struct SAX2Stream
{
    std::vector<std::string> lines;
    // Character data collected since the last other event. Parsers may cut a run at different
    // places, so the pieces are compared merged: "t", "&" and "u" become the single line "T t&u".
    std::string text;
    int elements = 0;
    int attributes = 0;
    int declarations = 0;
    int errors = 0;
    std::string firstError; // libxml2's, as a cause of leaving a document out
    // Turns the pending text into a line, or drops it when it is blank. White space around other
    // text in the run is kept. It must also be called once after the parse, since no later event
    // would write out text that is still pending.
    void Flush()
    {
        if (text.find_first_not_of(" \t\r\n") != std::string::npos)
            lines.push_back("T " + text);
        text.clear();
    }
    // Pending text is flushed first, so that it stands before the event that ended the run.
    void Add(const std::string& line)
    {
        Flush();
        lines.push_back(line);
    }
};

// A null pointer, which libxml2 passes for an absent prefix, namespace or instruction data,
// becomes an empty string. A negative length means null-terminated text; character runs and
// attribute values are not terminated and need their length.
std::string LibxmlText(const xmlChar* text, int length = -1)
{
    if (text == nullptr)
        return {};
    return length < 0 ? std::string(reinterpret_cast<const char*>(text))
                      : std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
}

void LibxmlStart(void* user, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                 int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int /*nbDefaulted*/,
                 const xmlChar** attributes)
{
    auto* stream = static_cast<SAX2Stream*>(user);
    // libxml2 passes the declarations as pairs of prefix and namespace name. They are added before
    // the start line because our builder reports its mappings in that order.
    for (int i = 0; i < nbNamespaces; ++i)
        stream->Add("map " + LibxmlText(namespaces[2 * i]) + "=" + LibxmlText(namespaces[2 * i + 1]));
    const std::string qname =
        prefix != nullptr ? LibxmlText(prefix) + ":" + LibxmlText(localname) : LibxmlText(localname);
    std::string line = "start {" + LibxmlText(uri) + "}" + LibxmlText(localname) + " " + qname;
    for (int i = 0; i < nbAttributes; ++i)
    {
        // Each attribute takes five pointers: local name, prefix, namespace name, and the begin
        // and end of the value. The value's length is the difference of the last two. The prefix
        // is left out, as StreamHandler does not record it either.
        const xmlChar** a = attributes + 5 * i;
        line += " @{" + LibxmlText(a[2]) + "}" + LibxmlText(a[0]) + "=" +
                LibxmlText(a[3], static_cast<int>(a[4] - a[3]));
        ++stream->attributes;
    }
    ++stream->elements;
    stream->Add(line);
}

// Ends of prefix mappings have no callback in libxml2, so neither stream records them.
void LibxmlEnd(void* user, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri)
{
    const std::string qname =
        prefix != nullptr ? LibxmlText(prefix) + ":" + LibxmlText(localname) : LibxmlText(localname);
    static_cast<SAX2Stream*>(user)->Add("end {" + LibxmlText(uri) + "}" + LibxmlText(localname) + " " +
                                        qname);
}

void LibxmlCharacters(void* user, const xmlChar* text, int length)
{
    // Appended without a flush, since libxml2 may deliver one run in several calls.
    static_cast<SAX2Stream*>(user)->text += LibxmlText(text, length);
}

void LibxmlReference(void* user, const xmlChar* name)
{
    // The callback gets the bare name. The ampersand and semicolon are put back so that the text
    // matches what ExpandReference keeps for a reference it does not know.
    static_cast<SAX2Stream*>(user)->text += "&" + LibxmlText(name) + ";";
}

void LibxmlPI(void* user, const xmlChar* target, const xmlChar* data)
{
    // An instruction without data ends in a space after its target. StreamHandler builds the line
    // the same way, so both sides agree.
    static_cast<SAX2Stream*>(user)->Add("pi " + LibxmlText(target) + " " + LibxmlText(data));
}

void LibxmlComment(void* user, const xmlChar* text)
{
    static_cast<SAX2Stream*>(user)->Add("comment " + LibxmlText(text));
}

// Inside the document type declaration libxml2 reports comments and processing instructions too;
// the stream starts at the first element, as ours is compared from there.
bool LibxmlStream(const fs::path& file, SAX2Stream& stream)
{
    // The handler starts zeroed: callbacks that are not set below stay null, and libxml2 then
    // leaves those events out.
    xmlSAXHandler sax{};
    // Without this mark libxml2 does not use the namespace-aware element callbacks set below.
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = LibxmlStart;
    sax.endElementNs = LibxmlEnd;
    sax.characters = LibxmlCharacters;
    // Both kinds of character data go to the same run, so it makes no difference which white space
    // libxml2 regards as ignorable.
    sax.ignorableWhitespace = LibxmlCharacters;
    sax.reference = LibxmlReference;
    sax.processingInstruction = LibxmlPI;
    sax.comment = LibxmlComment;
    // CDATA sections are no SAX2 builder event here.
    sax.cdataBlock = [](void*, const xmlChar*, int) {};
    // Documents that libxml2 finds faulty (namespace errors it reports and goes on) are not compared.
    // Warnings (an unknown encoding name, a relative namespace name) leave the stream as it is.
    sax.serror = [](void* user, xmlError* error)
    {
        if (error != nullptr && error->level == XML_ERR_WARNING)
            return;
        auto* stream = static_cast<SAX2Stream*>(user);
        // Every error counts, but the first alone is kept as the reason, since later ones are
        // often consequences of it.
        if (stream->errors++ == 0 && error != nullptr)
            stream->firstError = error->domain == XML_FROM_NAMESPACE ? "namespace error"
                                                                     : "error " + std::to_string(error->code);
    };
    // The return value covers well-formedness; a namespace error can leave it at 0, so the error
    // count is tested as well.
    return xmlSAXUserParseFile(&sax, &stream, file.c_str()) == 0 && stream.errors == 0;
}

// The value of a reference as written: predefined entities and character references expanded,
// other references kept.
std::string ExpandReference(std::u16string_view reference)
{
    // Cuts off the ampersand and the semicolon, so the argument must hold both: "&amp;" has 5
    // characters, and the 3 from index 1 are "amp".
    const std::u16string_view body = reference.substr(1, reference.size() - 2);
    static const std::pair<std::u16string_view, const char*> predefined[] = {
        {u"amp", "&"}, {u"lt", "<"}, {u"gt", ">"}, {u"quot", "\""}, {u"apos", "'"}};
    for (const auto& [name, value] : predefined)
        if (body == name)
            return value;
    if (!body.empty() && body[0] == u'#')
    {
        // XML allows just the lower-case x for hexadecimal. "&#x26;" gives the digits "26" in base
        // 16, which is 38, the ampersand; "&#38;" gives the same in base 10.
        const bool hex = body.size() > 1 && body[1] == u'x';
        const std::string digits = Utf8Of(body.substr(hex ? 2 : 1));
        const unsigned long code = std::stoul(digits, nullptr, hex ? 16 : 10);
        std::u16string units;
        // Characters above 0xFFFF take two UTF-16 units. For 0x1F600 the offset is 0xF600: its
        // upper bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00.
        if (code > 0xFFFF)
        {
            units += char16_t(0xD800 + ((code - 0x10000) >> 10));
            units += char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
        else
            units += char16_t(code);
        return Utf8Of(units);
    }
    // A general entity is not expanded here, which matches the text that LibxmlReference puts
    // together.
    return Utf8Of(reference);
}

// An attribute value as libxml2 reports it without entity substitution: the quotes gone, white space
// characters written literally become spaces, then the predefined and character references expanded.
std::string NormalisedValue(std::u16string_view written)
{
    // Our builder delivers the value with its quotes, so it is at least two characters long, and
    // the first and last are dropped.
    std::u16string_view value = written.substr(1, written.size() - 2);
    std::string out;
    // The loop takes turns between a reference and the literal text up to the next one, and each
    // branch moves i itself. White space is replaced in the literal parts alone: a line feed typed
    // into the value becomes a space, while one written as "&#10;" stays a line feed.
    for (size_t i = 0; i < value.size();)
    {
        if (value[i] == u'&')
        {
            // Every ampersand in a value must begin a reference that a semicolon closes, as XML
            // requires; the step past the reference relies on that.
            const size_t end = value.find(u';', i);
            out += ExpandReference(value.substr(i, end + 1 - i));
            i = end + 1;
            continue;
        }
        size_t next = value.find(u'&', i);
        if (next == std::u16string_view::npos)
            next = value.size();
        std::u16string part(value.substr(i, next - i));
        // Carriage returns need no case here, because line ends reach the handler as line feeds.
        for (char16_t& c : part)
            if (c == u'\t' || c == u'\n')
                c = u' ';
        out += Utf8Of(part);
        i = next;
    }
    return out;
}

class StreamHandler : public QoXMLSAX2DefaultHandler
{
public:
    // The handler keeps a reference and writes straight into the caller's stream, which must
    // outlive it.
    explicit StreamHandler(SAX2Stream& stream) : stream(stream) {}
    void Characters(const QoXMLSAX2Text& text) override
    {
        // Anything before the first element is ignored, the counterpart of DropBeforeFirstElement
        // on the libxml2 side.
        if (inside)
            stream.text += Utf8Of(text.View());
    }
    // Blank runs join the surrounding text. "a", a reference and a blank thus stay one run, and
    // Flush drops a run that is blank as a whole.
    void IgnorableWhitespace(const QoXMLSAX2Text& text) override { Characters(text); }
    void SkippedEntity(const QoXMLSAX2Text& reference) override
    {
        stream.text += ExpandReference(reference.View());
    }
    void StartPrefixMapping(const QoXMLSAX2Text& prefix, const QoXMLSAX2Text& uri) override
    {
        // Mappings arrive before the start of their element, so the root's own declarations must
        // already count as inside.
        inside = true;
        // Counted before the "xml" case returns, because the total is compared with SAX2Count's,
        // which counts every declaration as an attribute.
        ++stream.declarations;
        // Design difference: a declaration that binds "xml" to its own namespace is reported like
        // any other; libxml2 leaves it out.
        if (prefix.View() == u"xml")
            return;
        stream.Add("map " + Utf8Of(prefix.View()) + "=" + Utf8Of(uri.View()));
    }
    void StartElement(const QoXMLSAX2Text& uri, const QoXMLSAX2Text& localName,
                      const QoXMLSAX2Text& qualifiedName, const QoXMLSAX2Attributes& attributes) override
    {
        inside = true;
        std::string line = "start {" + Utf8Of(uri.View()) + "}" + Utf8Of(localName.View()) + " " +
                           Utf8Of(qualifiedName.View());
        // The count moves with the index in the loop header. Values are normalised here because
        // our builder passes them as written, while libxml2 passes them processed.
        for (long long i = 0; i < attributes.GetLength(); ++i, ++stream.attributes)
            line += " @{" + Utf8Of(attributes.GetURI(i).View()) + "}" +
                    Utf8Of(attributes.GetLocalName(i).View()) + "=" +
                    NormalisedValue(attributes.GetValue(i).View());
        ++stream.elements;
        stream.Add(line);
    }
    void EndElement(const QoXMLSAX2Text& uri, const QoXMLSAX2Text& localName,
                    const QoXMLSAX2Text& qualifiedName) override
    {
        stream.Add("end {" + Utf8Of(uri.View()) + "}" + Utf8Of(localName.View()) + " " +
                   Utf8Of(qualifiedName.View()));
    }
    void ProcessingInstruction(const QoXMLSAX2Text& target, const QoXMLSAX2Text& data) override
    {
        if (inside)
            stream.Add("pi " + Utf8Of(target.View()) + " " + Utf8Of(data.View()));
    }
    void Comment(const QoXMLSAX2Text& text) override
    {
        if (inside)
            stream.Add("comment " + Utf8Of(text.View()));
    }

private:
    SAX2Stream& stream;
    // Set at the first mapping or start tag and not reset, so comments and instructions after the
    // root element are compared too.
    bool inside = false;
};

// Drops what libxml2 reports before the first element (prolog and document type declaration).
void DropBeforeFirstElement(SAX2Stream& stream)
{
    // Mappings count as the beginning as well, since the root's declarations precede its start
    // line. The test looks at the beginning of a line, so a comment that contains the word "start"
    // does not match. Without any element the whole stream is dropped.
    auto first = std::find_if(stream.lines.begin(), stream.lines.end(),
                              [](const std::string& line)
                              { return line.rfind("start ", 0) == 0 || line.rfind("map ", 0) == 0; });
    stream.lines.erase(stream.lines.begin(), first);
}
// Element and attribute counts of Xerces-C's SAX2Count (namespaces on, no validation); false when
// the program is not installed or does not read the file.
bool SAX2CountOf(const fs::path& file, long long& elements, long long& attributes)
{
    // The shell's "command -v" succeeds when the program is on the path, so a machine without
    // Xerces-C skips this check instead of failing it.
    if (std::system("command -v SAX2Count >/dev/null 2>&1") != 0)
        return false;
    // The quotes keep a path with spaces together as one argument.
    const std::string command = "SAX2Count -v=never -n '" + file.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    std::string output;
    char chunk[512];
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr)
        output += chunk;
    pclose(pipe);
    // The counts stand in the last parentheses of the output. Searching from the end passes over
    // parentheses in the file name printed before them.
    const size_t open = output.rfind('(');
    return open != std::string::npos &&
           std::sscanf(output.c_str() + open, "(%lld elems, %lld attrs", &elements, &attributes) == 2;
}
} // namespace

namespace
{
// Our stream of one document beside libxml2's: the first difference, empty when the streams are
// equal; false in compared when libxml2 refuses the document.
struct SAX2Comparison
{
    bool compared = false;
    std::string refusal; // libxml2's first error when it refused the document
    // Also holds the reason when our side could not decode or parse the document.
    std::string difference;
    SAX2Stream ours;
    // Kept so that the caller can look for a document type declaration without decoding the file
    // again.
    std::u16string text;
};

SAX2Comparison CompareWithLibxml2(const fs::path& file)
{
    SAX2Comparison result;
    SAX2Stream peer;
    // libxml2 goes first and decides whether the document takes part. Once it has accepted the
    // file, a failed parse on our side is a difference to report and no reason to leave the
    // document out.
    if (!LibxmlStream(file, peer))
    {
        // Not well-formed or not namespace-well-formed for libxml2.
        result.refusal = peer.firstError;
        return result;
    }
    peer.Flush();
    DropBeforeFirstElement(peer);
    if (!QoDecodeTestFile(file, result.text))
    {
        result.difference = "not decoded";
        return result;
    }
    result.compared = true;
    StreamHandler handler(result.ours);
    QoXMLScannerDriver driver(false);
    if (!driver.ParseStringSAX2(&handler, result.text.c_str(), 89, false, false))
    {
        result.difference = "not parsed, position " + std::to_string(driver.GetLastError().position);
        return result;
    }
    SAX2Stream& ours = result.ours;
    // Writes out text still pending at the end, as was done for the peer, so that both lists are
    // complete before they are compared.
    ours.Flush();
    // The first difference only: a diff of two long streams costs too much.
    size_t same = 0;
    // Stops at the first unequal line or at the end of the shorter list. If ours has 3 lines and
    // libxml2's has the same 3 and a fourth, same becomes 3 and our side is shown as "(end)".
    while (same < ours.lines.size() && same < peer.lines.size() && ours.lines[same] == peer.lines[same])
        ++same;
    if (same != ours.lines.size() || same != peer.lines.size())
        result.difference = "event " + std::to_string(same) +
                            " differs\nours:    " + (same < ours.lines.size() ? ours.lines[same] : "(end)") +
                            "\nlibxml2: " + (same < peer.lines.size() ? peer.lines[same] : "(end)");
    else if (ours.elements != peer.elements || ours.attributes != peer.attributes)
        result.difference = "counts differ";
    return result;
}

// Why a document's type declaration makes libxml2's stream another than this builder's, or null:
// this builder expands no entity and adds no default.
const char* DTDChangesContent(const std::u16string& text)
{
    // A plain text search, not a parse of the declaration. It is enough for sorting out test
    // documents, where a needless match merely leaves a document out of the comparison.
    const size_t doctype = text.find(u"<!DOCTYPE");
    if (doctype == std::u16string::npos)
        return nullptr;
    const size_t open = text.find(u'[', doctype);
    const size_t close = text.find(u">", doctype);
    // The head is the part before the internal subset, or before the closing bracket when there is
    // none. For "<!DOCTYPE a [" it is "<!DOCTYPE a ", so SYSTEM or PUBLIC inside an entity
    // declaration is not taken for an external subset.
    const std::u16string head =
        text.substr(doctype, (open != std::u16string::npos && open < close ? open : close) - doctype);
    if (head.find(u"SYSTEM") != std::u16string::npos || head.find(u"PUBLIC") != std::u16string::npos)
        return "external subset";
    // A square bracket after the first closing bracket belongs to later content, such as a CDATA
    // section, and not to an internal subset.
    if (open == std::u16string::npos || open > close)
        return nullptr;
    const size_t end = text.find(u"]>", open);
    const std::u16string subset = text.substr(open, end == std::u16string::npos ? end : end - open);
    // Entities are looked for before attribute lists, because the conformance test may still
    // accept a document whose cause is the attribute lists. One that also declares entities must
    // not get that cause.
    if (subset.find(u"<!ENTITY") != std::u16string::npos)
        return "entity declarations";
    if (subset.find(u"<!ATTLIST") != std::u16string::npos)
        return "attribute list declarations";
    if (subset.find(u"%") != std::u16string::npos)
        return "parameter entity references";
    return nullptr;
}
} // namespace

TEST(QoXMLScannerSAX2XMLBuilderTest, EventStreamsEqualLibxml2s)
{
    std::vector<fs::path> files;
    const fs::path testdata(QO_TESTDATA_DIR);
    for (const char* folder : {"xmlconf/eduni/namespaces/1.0", "ontologies"})
        if (fs::exists(testdata / folder))
            for (const fs::directory_entry& entry : fs::directory_iterator(testdata / folder))
                if (entry.path().extension() == ".xml" || entry.path().extension() == ".rdf" ||
                    entry.path().extension() == ".owl" || entry.path().extension() == ".rdfs")
                    files.push_back(entry.path());
    if (fs::exists("/usr/share/doc/docbook-xml/examples"))
        for (const fs::directory_entry& entry : fs::directory_iterator("/usr/share/doc/docbook-xml/examples"))
            if (entry.path().extension() == ".xml")
                files.push_back(entry.path());
    // The documents are optional test data, so their absence skips the test.
    if (files.empty())
        GTEST_SKIP() << "no documents to compare with";
    // Directory iteration has no fixed order; sorting makes the order of failures the same in each
    // run.
    std::sort(files.begin(), files.end());
    int compared = 0, countedByXerces = 0;
    long long elements = 0, attributes = 0;
    for (const fs::path& file : files)
    {
        const SAX2Comparison comparison = CompareWithLibxml2(file);
        if (!comparison.compared)
            continue;
        EXPECT_EQ(comparison.difference, "") << file;
        const SAX2Stream& ours = comparison.ours;
        long long xercesElements = 0, xercesAttributes = 0;
        if (SAX2CountOf(file, xercesElements, xercesAttributes))
        {
            EXPECT_EQ(ours.elements, xercesElements) << file << " (SAX2Count)";
            // SAX2Count counts namespace declarations as attributes, and adds the attributes a DTD
            // defaults (design difference: defaults are the resolving builder's, not this one's).
            if (comparison.text.find(u"<!DOCTYPE") == std::u16string::npos)
            {
                // Our builder counts declarations and attributes apart: for <a xmlns='urn:d'
                // x='1'> the sum 1 + 1 matches the 2 of SAX2Count.
                EXPECT_EQ(ours.attributes + ours.declarations, xercesAttributes) << file << " (SAX2Count)";
            }
            ++countedByXerces;
        }
        elements += ours.elements;
        attributes += ours.attributes;
        ++compared;
    }
    std::cout << "compared " << compared << " documents with libxml2's SAX2: " << elements << " elements, "
              << attributes << " attributes; element counts (attribute counts where no DTD defaults) of "
              << countedByXerces << " of them equal to SAX2Count's\n";
    // Refused documents are passed over silently, so without this check a run in which nothing was
    // compared would pass.
    EXPECT_GT(compared, 0);
}

TEST(QoXMLScannerSAX2XMLBuilderTest, ConformanceSuiteValidCasesStreamAsLibxml2)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xmlconf";
    if (!fs::exists(root / "xmlconf.xml"))
        GTEST_SKIP() << "the conformance suite is not at " << root;
    // Counts the cases left out by cause, for the summary printed at the end.
    std::map<std::string, int> left;
    int compared = 0;
    for (const char* folder : {"xmltest", "sun", "oasis", "ibm", "japanese", "eduni"})
        for (const QoXmlconfCase& test : QoReadXmlconfCases(root, folder))
        {
            if (test.type != "valid")
                continue;
            std::u16string text;
            ASSERT_TRUE(QoDecodeTestFile(test.file, text)) << test.file;
            const char* cause = DTDChangesContent(text);
            const SAX2Comparison comparison = CompareWithLibxml2(test.file);
            if (!comparison.compared)
            {
                // A cause found in the document type declaration is preferred; libxml2's own error
                // is named when there is none.
                ++left[cause != nullptr ? cause : "refused by libxml2 (" + comparison.refusal + ")"];
                continue;
            }
            // An attribute list declaration changes the stream only when it defaults an attribute or
            // gives one a tokenized type: equal streams are counted, others left out.
            if (cause != nullptr &&
                (std::string(cause) != "attribute list declarations" || comparison.difference != ""))
            {
                ++left[cause];
                continue;
            }
            // Reached by cases without a cause and by those with attribute lists whose streams
            // turned out equal, so a failure here is a difference that the declaration does not
            // explain.
            EXPECT_EQ(comparison.difference, "") << test.file;
            ++compared;
        }
    std::cout << "compared " << compared << " valid cases with libxml2's SAX2; left out:";
    for (const auto& [cause, count] : left)
        std::cout << " " << cause << " " << count << ";";
    std::cout << "\n";
    // The lower bound catches a change that makes most cases fall under some cause, which would
    // otherwise leave the test passing with little compared.
    EXPECT_GT(compared, 100);
}

} // namespace qoxmlscannersax2xmlbuildertest
