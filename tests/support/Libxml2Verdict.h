#pragma once

// libxml2 as the judge of well-formedness: whether it reads a text as a document. Nothing is loaded
// from outside (no network, no external DTD) and nothing is reported.

#include <libxml/parser.h>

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
} // namespace Libxml2Verdict
