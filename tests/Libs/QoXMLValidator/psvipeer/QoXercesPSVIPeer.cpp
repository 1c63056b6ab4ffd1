// qo_xerces_psvi_peer: the post-validation records Xerces-C gives, for the suite tests to compare
// with the project's. Reads a list of instance files (one path a line) and validates each with the
// SAX2 reader (namespaces, schemas through the instances' hints, full checking), printing per file
//   F <path>
//   E <element> <type> <member type> <normalized value>
//   A <element> <attribute> <type> <member type> <normalized value> <S specified | D defaulted>
//   V <1 valid | 0 not>
// Elements are numbered in document order from 1; a type is "{namespace}name", "{namespace}#anon"
// for an anonymous one, "-" for none; a value is "-" when there is none, else its text with
// backslash, tab, line feed and carriage return escaped. Fields are separated by tabs.
//
// Usage: qo_xerces_psvi_peer LISTFILE

#include <xercesc/framework/psvi/PSVIAttribute.hpp>
#include <xercesc/framework/psvi/PSVIAttributeList.hpp>
#include <xercesc/framework/psvi/PSVIElement.hpp>
#include <xercesc/framework/psvi/PSVIHandler.hpp>
#include <xercesc/framework/psvi/XSSimpleTypeDefinition.hpp>
#include <xercesc/framework/psvi/XSTypeDefinition.hpp>
#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

using namespace XERCES_CPP_NAMESPACE;

namespace
{
std::string Utf8(const XMLCh* text)
{
    if (text == nullptr)
        return std::string();
    TranscodeToStr out(text, "UTF-8");
    return std::string(reinterpret_cast<const char*>(out.str()), out.length());
}

std::string Escaped(const XMLCh* text)
{
    if (text == nullptr)
        return "-";
    std::string out;
    for (char c : Utf8(text))
        out += c == '\\' ? "\\\\" : c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
    return out;
}

std::string TypeText(XSTypeDefinition* type)
{
    if (type == nullptr)
        return "-";
    return "{" + Utf8(type->getNamespace()) + "}" + (type->getAnonymous() ? "#anon" : Utf8(type->getName()));
}

class Handler : public DefaultHandler, public PSVIHandler
{
public:
    void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const, const Attributes&) override
    {
        open.push_back(++count);
    }
    void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const) override
    {
        if (!open.empty())
            open.pop_back();
    }
    void handleElementPSVI(const XMLCh* const, const XMLCh* const, PSVIElement* info) override
    {
        if (info == nullptr || open.empty())
            return;
        std::printf("E\t%zu\t%s\t%s\t%s\n", open.back(), TypeText(info->getTypeDefinition()).c_str(),
                    TypeText(info->getMemberTypeDefinition()).c_str(),
                    Escaped(info->getSchemaNormalizedValue()).c_str());
    }
    void handleAttributesPSVI(const XMLCh* const, const XMLCh* const, PSVIAttributeList* list) override
    {
        // Reported after the element's start.
        for (XMLSize_t i = 0; list && i < list->getLength(); ++i)
        {
            PSVIAttribute* a = list->getAttributePSVIAtIndex(i);
            if (a == nullptr)
                continue;
            const std::string line = "{" + Utf8(list->getAttributeNamespaceAtIndex(i)) + "}" +
                                        Utf8(list->getAttributeNameAtIndex(i)) + "\t" +
                                        TypeText(a->getTypeDefinition()) + "\t" +
                                        TypeText(a->getMemberTypeDefinition()) + "\t" +
                                        Escaped(a->getSchemaNormalizedValue()) + "\t" +
                                     (a->getIsSchemaSpecified() ? "D" : "S");
            std::printf("A\t%zu\t%s\n", open.empty() ? size_t(0) : open.back(), line.c_str());
        }
    }
    void error(const SAXParseException&) override { ++errors; }
    void fatalError(const SAXParseException&) override { ++errors; }

    void Reset()
    {
        count = 0;
        errors = 0;
        open.clear();
    }

    size_t count = 0;
    size_t errors = 0;
    std::vector<size_t> open;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: qo_xerces_psvi_peer LISTFILE\n");
        return 2;
    }
    XMLPlatformUtils::Initialize();
    {
        SAX2XMLReaderImpl* reader = new SAX2XMLReaderImpl();
        reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
        reader->setFeature(XMLUni::fgXercesSchema, true);
        reader->setFeature(XMLUni::fgXercesSchemaFullChecking, true);
        reader->setFeature(XMLUni::fgSAX2CoreValidation, true);
        reader->setFeature(XMLUni::fgXercesDynamic, false);
        Handler handler;
        reader->setContentHandler(&handler);
        reader->setErrorHandler(&handler);
        reader->setPSVIHandler(&handler);
        std::ifstream list(argv[1]);
        std::string path;
        while (std::getline(list, path))
        {
            if (path.empty())
                continue;
            handler.Reset();
            std::printf("F\t%s\n", path.c_str());
            try
            {
                reader->parse(path.c_str());
            }
            catch (...)
            {
                ++handler.errors;
            }
            std::printf("V\t%d\n", handler.errors == 0 ? 1 : 0);
            std::fflush(stdout);
        }
        delete reader;
    }
    XMLPlatformUtils::Terminate();
    return 0;
}
