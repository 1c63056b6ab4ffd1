#pragma once

// The receiving end of a SAX2 parse: a content handler gets the elements of a document with their
// names resolved against the namespace declarations in scope, the prefix mappings, character runs,
// processing instructions, comments and the references left unexpanded. Texts are given as
// (characters, length, source range) and stay valid for the one call only. A handler stops a parse
// by throwing QoXMLScannerError of kind 5, which the driver counts as success.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Libs/qocore/QoString.h"

// A text of one event with its source range [start, end). Line ends reach the handler as line feeds,
// so a text written with CR LF is shorter than its range.
struct QoXMLSAX2Text
{
    const char16_t* chars = u"";
    size_t length = 0;
    uint64_t start = 0;
    uint64_t end = 0;

    std::u16string_view View() const { return std::u16string_view(chars, length); }
};

// The attributes of one start tag, valid during StartElement only. An index out of range gives the
// empty text.
class QoXMLSAX2Attributes
{
public:
    virtual ~QoXMLSAX2Attributes() = default;
    virtual long long GetIndexOfQName(std::u16string_view /*qualifiedName*/) const { return -1; }
    virtual long long GetIndexOfName(std::u16string_view /*uri*/, std::u16string_view /*localName*/) const
    {
        return -1;
    }
    virtual long long GetLength() const = 0;
    // Resolved with the declarations in scope; an unprefixed attribute has no namespace.
    virtual QoXMLSAX2Text GetURI(long long index) const = 0;
    virtual QoXMLSAX2Text GetQName(long long index) const = 0;
    virtual QoXMLSAX2Text GetValueOfQName(std::u16string_view /*qualifiedName*/) const { return {}; }
    virtual QoXMLSAX2Text GetValueOfName(std::u16string_view /*uri*/, std::u16string_view /*localName*/) const
    {
        return {};
    }
    virtual int32_t GetFirstCode(long long /*index*/) const { return 0; }
    virtual QoXMLSAX2Text GetLocalName(long long index) const = 0;
    virtual QoXMLSAX2Text GetType(long long /*index*/) const { return {}; }
    virtual QoXMLSAX2Text GetTypeOfQName(std::u16string_view /*qualifiedName*/) const { return {}; }
    // The value as written, quotes included.
    virtual QoXMLSAX2Text GetValue(long long index) const = 0;
    virtual int32_t GetSecondCode(long long /*index*/) const { return 0; }
};

class QoXMLSAX2ContentHandler
{
public:
    virtual ~QoXMLSAX2ContentHandler() = default;

    // Character data that is not white space only.
    virtual void Characters(const QoXMLSAX2Text& text) = 0;
    // After a document-level parse, with its result.
    virtual void EndParse(bool /*result*/) {}
    virtual void EndDocument() = 0;
    virtual void EndElement(const QoXMLSAX2Text& uri, const QoXMLSAX2Text& localName,
                            const QoXMLSAX2Text& qualifiedName) = 0;
    // After EndElement, for each declaration the element made, the last declared first.
    virtual void EndPrefixMapping(const QoXMLSAX2Text& prefix) = 0;
    // Character data of white space only.
    virtual void IgnorableWhitespace(const QoXMLSAX2Text& text) = 0;
    virtual void ProcessingInstruction(const QoXMLSAX2Text& target, const QoXMLSAX2Text& data) = 0;
    virtual void Reserved() {}
    // A reference in element content, as written.
    virtual void SkippedEntity(const QoXMLSAX2Text& reference) = 0;
    virtual void StartDocument() = 0;
    virtual void StartElement(const QoXMLSAX2Text& uri, const QoXMLSAX2Text& localName,
                              const QoXMLSAX2Text& qualifiedName, const QoXMLSAX2Attributes& attributes) = 0;
    // Before StartElement, for each new namespace declaration.
    virtual void StartPrefixMapping(const QoXMLSAX2Text& prefix, const QoXMLSAX2Text& uri) = 0;
    // A comment without its delimiters.
    virtual void Comment(const QoXMLSAX2Text& text) = 0;
    virtual int32_t GetElementTypeCode() const { return elementTypeCode; }
    virtual void SetDoctypePublicID(const char16_t* text, size_t length);
    virtual void SetDoctypeSystemID(const char16_t* text, size_t length);
    // The declaration without "<" and ">"; stored without the keyword and trimmed.
    virtual void SetDoctypeDeclaration(const char16_t* text, size_t length);

    int32_t elementTypeCode = 0;
    QoString encoding;
    QoString version;
    QoString doctypePublicID;
    QoString doctypeSystemID;
    QoString doctypeDeclaration;
};

// Every event ignored: the handler of syntax checks, and the base of handlers that want a few.
class QoXMLSAX2DefaultHandler : public QoXMLSAX2ContentHandler
{
public:
    void Characters(const QoXMLSAX2Text& /*text*/) override {}
    void EndDocument() override {}
    void EndElement(const QoXMLSAX2Text& /*uri*/, const QoXMLSAX2Text& /*localName*/,
                    const QoXMLSAX2Text& /*qualifiedName*/) override
    {
    }
    void EndPrefixMapping(const QoXMLSAX2Text& /*prefix*/) override {}
    void IgnorableWhitespace(const QoXMLSAX2Text& /*text*/) override {}
    void ProcessingInstruction(const QoXMLSAX2Text& /*target*/, const QoXMLSAX2Text& /*data*/) override {}
    void SkippedEntity(const QoXMLSAX2Text& /*reference*/) override {}
    void StartDocument() override {}
    void StartElement(const QoXMLSAX2Text& /*uri*/, const QoXMLSAX2Text& /*localName*/,
                      const QoXMLSAX2Text& /*qualifiedName*/,
                      const QoXMLSAX2Attributes& /*attributes*/) override
    {
    }
    void StartPrefixMapping(const QoXMLSAX2Text& /*prefix*/, const QoXMLSAX2Text& /*uri*/) override {}
    void Comment(const QoXMLSAX2Text& /*text*/) override {}
};
