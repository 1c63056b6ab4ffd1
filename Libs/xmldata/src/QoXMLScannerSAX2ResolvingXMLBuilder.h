#pragma once

// QoXMLScannerSAX2ResolvingXMLBuilder: the SAX2 builder of a validating reader. The document type
// declaration is built into a DTD document of its own, whose external subset the resolver then
// loads; entity references in content are replaced by their replacement texts, scanned in place so
// that their markup gives the ordinary events; character references become characters; attribute
// values holding references take the resolver's expansion; the resolver adds defaulted attributes
// and, when asked, hears of schema-location hints and gives the type codes of elements and
// attributes.
//
// Replacement texts can nest and multiply ("billion laughs"), so their scanning is bounded like the
// data tree's expansion: in the units produced and in nesting depth. Crossing a bound, an entity
// that refers to itself, or a fault inside a replacement text ends the scan with an error at the
// reference in the document.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoXMLDataEntityExpansion.h"
#include "Libs/xmldata/src/QoXMLSAX2EntityResolver.h"
#include "Libs/xmldata/src/QoXMLScannerSAX2XMLBuilder.h"
#include "Libs/xmldata/src/QoXMLScannerXMLDataBuilder.h"

class QoXMLDataXMLDocStruct;

class QoXMLScannerSAX2ResolvingXMLBuilder : public QoXMLScannerSAX2XMLBuilder
{
public:
    // Builds the document type declaration under the DTD document and hands the scan back to its
    // owner at the declaration's end.
    class DTDBuilder : public QoXMLScannerXMLDataBuilder
    {
    public:
        DTDBuilder(QoXMLScannerSAX2ResolvingXMLBuilder* owner, QoXMLData* document);
        void OnNotationDeclStart(QoXMLScannerState* state, uint64_t* position) override;
        void OnEntityDeclStart(QoXMLScannerState* state, uint64_t* position) override;
        void OnPubidLiteral(QoXMLScannerState* state, uint64_t* position) override;
        void OnSystemLiteral(QoXMLScannerState* state, uint64_t* position) override;
        void OnDoctypeEnd(QoXMLScannerState* state, uint64_t* position) override;

    private:
        QoXMLScannerSAX2ResolvingXMLBuilder* owner;
        // The literals of the DOCTYPE itself, not those of its declarations, are its public and system IDs.
        bool reportLiterals = true;
    };

    QoXMLScannerSAX2ResolvingXMLBuilder(QoXMLSAX2ContentHandler* handler,
                                        const QoXMLScannerSAX2Options* options,
                                        QoXMLSAX2EntityResolver* resolver, QoXMLSAX2ResolverContext* context,
                                        bool reportSchemaLocations);
    QoXMLScannerSAX2ResolvingXMLBuilder(const QoXMLScannerSAX2ResolvingXMLBuilder&) = delete;
    QoXMLScannerSAX2ResolvingXMLBuilder& operator=(const QoXMLScannerSAX2ResolvingXMLBuilder&) = delete;
    ~QoXMLScannerSAX2ResolvingXMLBuilder() override;

    void OnDoctypeStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnDoctypeEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnAttValueStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnAttValueEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnEntityRef(QoXMLScannerState* state, uint64_t* position) override;
    void OnCharRef(QoXMLScannerState* state, uint64_t* position) override;
    void OnStartTagEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnEmptyElementTagEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnReference(QoXMLScannerState* state, uint64_t* position) override;

    // The inner builder's result (the DTD document); it stays owned by this builder.
    QoXMLData* TakeResult();
    QoXMLData* GetDTDDocument() const;
    intptr_t GetPrepared() const { return prepared; }

    // Bounds of in-place scanning; the data tree's expansion limits by default.
    void SetLimits(const QoXMLDataEntityLimits& newLimits) { limits = newLimits; }

private:
    void ReportResolvedStartTag();
    void ScanReplacement(QoXMLScannerState* state, const std::u16string& name, const std::u16string& text,
                         uint64_t start, uint64_t end);
    [[noreturn]] void ThrowAtReference(uint64_t line, int32_t kind, const std::u16string& name,
                                       const QoXMLScannerError* inner) const;

    QoXMLSAX2EntityResolver* resolver;
    QoXMLSAX2ResolverContext* context;
    bool reportSchemaLocations;
    QoXMLDataXMLDocStruct* dtdDocument;
    DTDBuilder dtdBuilder;
    intptr_t prepared = 0;
    int32_t mode = QoXMLSAX2EntityResolver::ModeContent;
    bool valueHasReference = false;
    // Attribute values the resolver gave: the attribute list's texts are read from them.
    std::deque<std::u16string> resolvedValues;
    Item written; // an attribute value as written, for the resolver
    QoXMLDataEntityLimits limits;
    // Entities being scanned, outermost first; the outermost reference's range in the document.
    std::vector<std::u16string> open;
    uint64_t referenceStart = 0;
    uint64_t referenceEnd = 0;
    uint64_t produced = 0;
};
