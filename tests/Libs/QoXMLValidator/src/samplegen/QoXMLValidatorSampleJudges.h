#pragma once

// libxml2's schema validator (what xmllint --schema runs) in this process, as a judge of sample values:
// each value the content of an element of its type.

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <string>

// The document of one element with the value as its text; declarations are its namespace attributes.
inline std::string SampleElementDocument(const std::string& name, const std::string& declarations,
                                         const std::string& value)
{
    std::string text;
    for (char c : value)
        text += c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;") : std::string(1, c);
    return "<" + name + " " + declarations + ">" + text + "</" + name + ">";
}

inline void QuietLibxml2(void*, const char*, ...) {}

// libxml2 over one schema file: each value as the content of its element.
class Libxml2Judge
{
public:
    explicit Libxml2Judge(const std::string& path)
    {
        xmlSetGenericErrorFunc(nullptr, QuietLibxml2);
        parser = xmlSchemaNewParserCtxt(path.c_str());
        xmlSchemaSetParserErrors(parser, QuietLibxml2, QuietLibxml2, nullptr);
        schema = xmlSchemaParse(parser);
        valid = schema ? xmlSchemaNewValidCtxt(schema) : nullptr;
        if (valid)
            xmlSchemaSetValidErrors(valid, QuietLibxml2, QuietLibxml2, nullptr);
    }
    ~Libxml2Judge()
    {
        xmlSchemaFreeValidCtxt(valid);
        xmlSchemaFree(schema);
        xmlSchemaFreeParserCtxt(parser);
        xmlSetGenericErrorFunc(nullptr, nullptr);
    }
    bool Ready() const { return valid != nullptr; }
    bool Accepts(const std::string& document)
    {
        xmlDocPtr doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        const bool ok = doc && xmlSchemaValidateDoc(valid, doc) == 0;
        xmlFreeDoc(doc);
        return ok;
    }

private:
    xmlSchemaParserCtxtPtr parser = nullptr;
    xmlSchemaPtr schema = nullptr;
    xmlSchemaValidCtxtPtr valid = nullptr;
};
