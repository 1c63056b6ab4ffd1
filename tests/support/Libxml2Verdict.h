#pragma once

// libxml2 as the judge of well-formedness: whether it reads a text as a document. Nothing is loaded
// from outside (no network, no external DTD) and nothing is reported.

#include <libxml/parser.h>
#include <libxml/valid.h>

#include <string>
#include <string_view>

namespace Libxml2Verdict
{
// The bytes as a document; `fourthEdition` reads names by the rules before the fifth edition.
inline bool AcceptsBytes(std::string_view bytes, const char* url = nullptr, const char* encoding = nullptr,
                         bool fourthEdition = false)
{
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    if (fourthEdition)
        options |= XML_PARSE_OLD10;
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), url, encoding, options);
    const bool accepted = doc != nullptr;
    xmlFreeDoc(doc);
    return accepted;
}

// A UTF-16 text, given to libxml2 as UTF-16LE behind a byte-order mark so that lone surrogates reach
// its decoder as they are.
inline bool AcceptsText(std::u16string_view text, bool fourthEdition = false)
{
    std::string bytes = "\xFF\xFE";
    bytes.reserve(2 + text.size() * 2);
    for (char16_t u : text)
    {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return AcceptsBytes(bytes, nullptr, nullptr, fourthEdition);
}
// Whether libxml2 finds the file valid against its DTD (loaded from files and catalogs, never from
// the network), quietly.
inline void QuietValidity(void*, const char*, ...) {}
inline bool ValidFile(const char* file)
{
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    context->vctxt.error = QuietValidity;
    context->vctxt.warning = QuietValidity;
    xmlDocPtr doc = xmlCtxtReadFile(context, file, nullptr,
                                    XML_PARSE_DTDVALID | XML_PARSE_DTDLOAD | XML_PARSE_NONET |
                                        XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    const bool valid = doc != nullptr && context->valid != 0;
    xmlFreeDoc(doc);
    xmlFreeParserCtxt(context);
    return valid;
}

// One DTD read once and the verdict of documents against it (xmllint --dtdvalid), quietly; documents
// are read without the network, their entities expanded.
class DTD
{
public:
    explicit DTD(const std::string& path)
    {
        xmlSetGenericErrorFunc(nullptr, QuietValidity);
        dtd = xmlParseDTD(nullptr, reinterpret_cast<const xmlChar*>(path.c_str()));
    }
    ~DTD()
    {
        xmlFreeDtd(dtd);
        xmlSetGenericErrorFunc(nullptr, nullptr);
    }
    DTD(const DTD&) = delete;
    DTD& operator=(const DTD&) = delete;

    bool Read() const { return dtd != nullptr; }
    bool AcceptsFile(const char* file) const
    {
        return Judge(xmlReadFile(file, nullptr, Options));
    }
    bool AcceptsBytes(std::string_view bytes) const
    {
        return Judge(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "instance.xml", nullptr, Options));
    }

private:
    static constexpr int Options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOENT;
    bool Judge(xmlDocPtr doc) const
    {
        xmlValidCtxtPtr context = xmlNewValidCtxt();
        context->error = QuietValidity;
        context->warning = QuietValidity;
        const bool ok = doc != nullptr && dtd != nullptr && xmlValidateDtd(context, doc, dtd) == 1;
        xmlFreeValidCtxt(context);
        xmlFreeDoc(doc);
        return ok;
    }
    xmlDtdPtr dtd = nullptr;
};
} // namespace Libxml2Verdict
