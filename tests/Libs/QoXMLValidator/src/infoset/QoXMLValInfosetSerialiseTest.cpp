// The tree serialiser in information-set mode over what the validator built: characters that came
// from references survive a second read, and references that could not be expanded stay references.
// libxml2 judges: its canonical form of the source (entities substituted) must equal its canonical
// form of our output.

#include <gtest/gtest.h>

#include <libxml/c14n.h>
#include <libxml/parser.h>

#include <filesystem>
#include <string>

#include "Libs/xmldata/src/QoXMLDataFrameBufferImpl.h"
#include "Libs/xmldata/src/QoXMLDataTextOptions.h"
#include "tests/Libs/QoXMLValidator/src/infoset/QoXMLValInfosetCanonical.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"

namespace infosetserialisetest
{
// The document loaded and validated; validity errors do not matter here, only the information set.
QoXMLData* LoadValidated(QoXMLValidator& facade, const std::string& file)
{
    const QoString location = QoString::FromUTF8(file);
    QoSymbol error;
    QoXMLData* node = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument, error,
                                          false, nullptr);
    if (node != nullptr)
        facade.Validate(node, false, false, false);
    return node;
}

// The information-set text of the tree, with LF line breaks, as UTF-8.
std::string InfosetText(QoXMLData* node)
{
    QoXMLDataTextOptions options;
    options.flags |= QoXMLDataTextOptions::InfosetMode;
    options.lineBreak = u"\n";
    QoTextFrameBuffer buffer(new QoXMLDataFrameBufferImpl(node, options));
    QoString text;
    for (const char16_t* window = buffer->First(); window != nullptr; window = buffer->Next())
        text.Append(window, static_cast<long long>(buffer->windowEnd - buffer->windowStart));
    return text.ToUTF8String();
}

// libxml2's canonical form of the text with entities substituted; empty when it does not parse.
std::string Libxml2Canonical(const std::string& text)
{
    xmlDocPtr doc =
        xmlReadMemory(text.data(), static_cast<int>(text.size()), "doc.xml", nullptr,
                      XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr)
        return std::string();
    xmlChar* out = nullptr;
    const int length = xmlC14NDocDumpMemory(doc, nullptr, XML_C14N_1_0, nullptr, 0, &out);
    std::string canonical =
        length >= 0 ? std::string(reinterpret_cast<const char*>(out), length) : std::string();
    xmlFree(out);
    xmlFreeDoc(doc);
    return canonical;
}

TEST(InfosetSerialise, CharactersFromReferencesReadBackTheSame)
{
    const char* const documents[] = {
        "<a>p&#13;&#10;q</a>",
        "<a>one&#13;\r\ntwo\r\nthree&#xD;</a>",
        "<a b='x&#9;y&#10;z&#13;w' c='t\tl\nc\r\ne'><b>&#13;</b>tail&#13;<c/></a>",
        "<!DOCTYPE a [<!ENTITY crlf '&#38;#13;&#38;#10;'>]><a>p&crlf;q</a>",
    };
    for (const char* document : documents)
    {
        SCOPED_TRACE(document);
        TempFolder folder;
        const std::string file = folder / "doc.xml";
        TempFolder::Write(file, document);
        QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
        storage.SetKeepBlankText(true);
        QoXMLValidator facade(&storage, 52);
        QoXMLData* node = LoadValidated(facade, file);
        ASSERT_NE(node, nullptr);
        const std::string written = InfosetText(node);
        const std::string expected = Libxml2Canonical(document);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(Libxml2Canonical(written), expected) << written;
    }
}

// Where an external entity cannot be read, validation stops before the information set holds the
// text: its references are written as they stand, not as text.
TEST(InfosetSerialise, UnexpandedReferencesStayReferences)
{
    TempFolder folder;
    const std::string file = folder / "doc.xml";
    TempFolder::Write(file,
                      "<!DOCTYPE a [<!ELEMENT a ANY><!ELEMENT b ANY><!ENTITY ext SYSTEM 'missing.txt'>]>"
                      "<a k='&lt;&#9;\"'><b>&ext;</b>x&ext;y&lt;&#13;</a>");
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&storage, 52);
    QoXMLData* node = LoadValidated(facade, file);
    ASSERT_NE(node, nullptr);
    // The attribute's value was normalised before validation stopped: it is written from the value.
    EXPECT_EQ(InfosetText(node), "<a k=\"&lt;&#9;&quot;\"><b>&ext;</b>x&ext;y&lt;&#13;</a>\n");
}

// A stylesheet of the X.org documentation names its style sheet by an external entity. Beside the
// style sheet the entity is expanded as xmllint --noent expands it; alone, it stays the reference.
TEST(InfosetSerialise, ExternalEntityOfARealStylesheet)
{
    const std::filesystem::path xorg = "/usr/share/sgml/X11/xorg-xhtml.xsl";
    if (!std::filesystem::exists(xorg))
        QO_SKIP_OR_FAIL_UNDER_CI() << xorg << " is not installed";
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    storage.SetKeepBlankText(true);
    QoXMLValidator facade(&storage, 52);
    QoXMLData* beside = LoadValidated(facade, xorg.string());
    ASSERT_NE(beside, nullptr);
    xmlDocPtr doc = xmlReadFile(xorg.c_str(), nullptr, XML_PARSE_NOENT | XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    xmlChar* out = nullptr;
    const int length = xmlC14NDocDumpMemory(doc, nullptr, XML_C14N_1_0, nullptr, 0, &out);
    const std::string expected(reinterpret_cast<const char*>(out), length > 0 ? length : 0);
    xmlFree(out);
    xmlFreeDoc(doc);
    EXPECT_EQ(Libxml2Canonical(InfosetText(beside)), expected);

    TempFolder folder;
    const std::string alone = folder / "xorg-xhtml.xsl";
    std::filesystem::copy_file(xorg, alone);
    QoXMLData* stylesheet = LoadValidated(facade, alone);
    ASSERT_NE(stylesheet, nullptr);
    const std::string written = InfosetText(stylesheet);
    EXPECT_NE(written.find(">&xorgcss;</xsl:text>"), std::string::npos)
        << written.substr(written.find("xsl:text"), 120);
    EXPECT_EQ(written.find("&amp;xorgcss;"), std::string::npos);
}
} // namespace infosetserialisetest
