#pragma once

// QoXMLScannerSAX2XMLBuilder: turns the scanner's events into calls on a SAX2 content handler. Start
// and end tags become StartElement and EndElement with the names resolved against the namespace
// declarations in scope (the prefix "xml" is always bound), declarations become prefix mappings and
// leave the attribute list unless asked to stay, character data goes to Characters or, when it is
// white space only, IgnorableWhitespace; references in element content are reported unexpanded
// (SkippedEntity). An end tag that names another element than its start tag ends the scan with a
// kind-3 error.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoFrameBufferCachedImpl.h"
#include "Libs/xmldata/src/QoXMLSAX2ContentHandler.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

struct QoXMLScannerSAX2Options
{
    bool namespaces = true;        // resolve names and report prefix mappings
    bool keepDeclarations = false; // leave namespace declarations in the attribute list
};

class QoXMLScannerSAX2XMLBuilder : public QoXMLScannerXMLBuilder
{
public:
    QoXMLScannerSAX2XMLBuilder(QoXMLSAX2ContentHandler* handler, const QoXMLScannerSAX2Options* options);

    void OnPITarget(QoXMLScannerState* state, uint64_t* position) override;
    void OnPIData(QoXMLScannerState* state, uint64_t* position) override;
    void OnPIEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnCommentEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnStartTagStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnAttributeStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnAttValueEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnStartTagEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnEmptyElementTagEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnEndTagEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnElementEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnCharData(QoXMLScannerState* state, uint64_t* position) override;
    void OnReference(QoXMLScannerState* state, uint64_t* position) override;
    void OnVersionNum(QoXMLScannerState* state, uint64_t* position) override;
    void OnEncName(QoXMLScannerState* state, uint64_t* position) override;
    void OnDoctypeEnd(QoXMLScannerState* state, uint64_t* position) override;

    struct Item
    {
        std::u16string text;
        uint64_t start = 0;
        uint64_t end = 0; // one past the last character
    };
    struct Declaration
    {
        std::u16string prefix;
        std::u16string uri;
        uint64_t elementStart = 0;
    };
    struct Attribute
    {
        Item name;
        Item value; // as written, with its quotes
    };

    // The namespace bound to a prefix at this point ("" for none).
    const std::u16string* LookUp(std::u16string_view prefix) const;
    std::span<const Attribute> GetAttributes() const { return {attributes.data(), attributeCount}; }

    // What the attributes view of one start tag reads besides the attributes: the local name and the
    // namespace of each, as views into the builder's own texts.
    struct AttributeName
    {
        std::u16string_view local;
        const std::u16string* uri = nullptr;
    };

private:
    static constexpr size_t NoDeclaration = ~size_t(0);
    // The index of the declaration that binds a prefix at this point, or NoDeclaration.
    size_t LookUpIndex(std::u16string_view prefix) const;
    // Fills item with the units [first, last]; its text keeps its storage from event to event, so
    // that the run makes no allocation per event once the texts have grown to their size.
    static void RangeItem(QoXMLScannerState* state, uint64_t first, uint64_t last, Item& item);
    Item& PushElement();
    Attribute& PushAttribute();
    void ReportStartTag();
    // What has been reported need not stay readable: a streamed input is read in bounded memory.
    void AdvanceKeepFromMark(QoXMLScannerState* state);

    QoXMLSAX2ContentHandler* handler;
    QoXMLScannerSAX2Options options;
    // Names of the open elements, with the range of their start tags' '<': the first depth entries.
    // Entries above are kept for their storage, as are the attributes above attributeCount.
    std::vector<Item> elements;
    size_t depth = 0;
    std::vector<Attribute> attributes;
    size_t attributeCount = 0;
    std::vector<AttributeName> attributeNames;
    Item scratch; // a text reported at once (character data, comments, references)
    // The local name and namespace of each open element as its start tag resolved them.
    // Kept as offsets and indices: the texts and declarations move as the vectors grow.
    struct ResolvedName
    {
        uint64_t start = 0;
        size_t localOffset = 0;
        size_t declaration = 0; // index into declarations; NoDeclaration: no namespace
        bool valid = false;
    };
    std::vector<ResolvedName> resolved;
    std::vector<Declaration> declarations;
    size_t reported = 0;
    Item piTarget;
    Item piData;
    QoFrameBufferImpl<char16_t>* seenBuffer = nullptr;
    QoFrameBufferCachedImpl<char16_t>* cachedBuffer = nullptr;
};
