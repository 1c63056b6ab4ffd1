#pragma once

// QoXMLScannerXMLDataBuilder: turns the scanner's events into a tree of QoXMLData nodes below a root
// that the caller supplies (a document, a DTD document, an entity document or an element whose
// content is parsed). Every node is made by a node initializer, so that other node classes can come
// from the same events. Names and texts are kept as written in the source and every node records the
// range of source text it came from; adjacent character data and references become one text. DTD
// declarations are broken down into declaration nodes; what cannot be broken down (conditional
// sections, parameter-entity references between declarations, declarations that relied on parameter
// entities) is kept as text.
//
// The builder keys its work on the scanner state: the last-match record, the top scope, the
// declaration state (a code only this builder reads and writes), the mark, the literal start, the
// pending text, the kept matches, the suppression and ignore depths and the flags 0x02, 0x04, 0x10.
// As nodes complete it moves the keep-from mark of the scan's history-keeping buffer past them, so
// that a streamed input is scanned in bounded memory.

#include <cstdint>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoFrameBufferCachedImpl.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

class QoXMLData;
class QoXMLDataInitializer;
struct QoXMLScannerMatch;

class QoXMLScannerXMLDataBuilder : public QoXMLScannerXMLBuilder
{
public:
    // Codes of the state's declaration state while a declaration is built.
    enum : int32_t
    {
        DeclOutside = 0,
        DeclElementName = 1,    // after "<!ELEMENT"
        DeclContentSpec = 2,    // element name seen
        DeclContentGroup = 3,   // content specification opened with "("
        DeclAttlistElement = 4, // after "<!ATTLIST"
        DeclAttributeName = 5,
        DeclAttributeType = 6,
        DeclAttributeValues = 7, // inside an enumeration or NOTATION type
        DeclAttributeDefault = 8,
        DeclNotationName = 10,
        DeclNotationID = 11,
        DeclNotationPublic = 12,
        DeclNotationSystem = 13,
        DeclEntityName = 14,
        DeclEntityValue = 15,
        DeclEntityPublic = 16,
        DeclEntitySystem = 17,
        DeclEntityNData = 18, // a general entity's external ID is complete
        DeclComplete = 20,
    };

    // current and result start at root; dropBlankText leaves out character data of white space only
    // that stands beside markup.
    QoXMLScannerXMLDataBuilder(QoXMLData* root, QoXMLDataInitializer* initializer, bool dropBlankText);
    QoXMLScannerXMLDataBuilder(const QoXMLScannerXMLDataBuilder&) = delete;
    QoXMLScannerXMLDataBuilder& operator=(const QoXMLScannerXMLDataBuilder&) = delete;
    // A result that was never taken (an exception left the run) loses the children built into it.
    ~QoXMLScannerXMLDataBuilder() override;

    void OnName(QoXMLScannerState* state, uint64_t* position) override;
    void OnNmtoken(QoXMLScannerState* state, uint64_t* position) override;
    void OnPITarget(QoXMLScannerState* state, uint64_t* position) override;
    void OnXMLDeclStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnTextDeclStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnDoctypeStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnPIStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnCommentStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnStartTagStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnCDataStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnAttributeStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnElementDeclStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnContentSpecStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnAttlistDeclStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnEnumerationStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnNotationTypeStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnDefaultDecl(QoXMLScannerState* state, uint64_t* position) override;
    void OnPEDeclStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnNotationDeclStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnExternalIDStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnEntityDeclStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnIncludeSectStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnIgnoreSectStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnXMLDeclEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnTextDeclEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnVersionInfo(QoXMLScannerState* state, uint64_t* position) override;
    void OnVersionNum(QoXMLScannerState* state, uint64_t* position) override;
    void OnEncodingDecl(QoXMLScannerState* state, uint64_t* position) override;
    void OnEncName(QoXMLScannerState* state, uint64_t* position) override;
    void OnStandalone(QoXMLScannerState* state, uint64_t* position) override;
    void OnDoctypeEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnExternalID(QoXMLScannerState* state, uint64_t* position) override;
    void OnPubidLiteral(QoXMLScannerState* state, uint64_t* position) override;
    void OnSystemLiteral(QoXMLScannerState* state, uint64_t* position) override;
    void OnPIEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnPIData(QoXMLScannerState* state, uint64_t* position) override;
    void OnCommentEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnCharData(QoXMLScannerState* state, uint64_t* position) override;
    void OnEndTagName(QoXMLScannerState* state, uint64_t* position) override;
    void OnEndTagEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnElementEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnReference(QoXMLScannerState* state, uint64_t* position) override;
    void OnCDataEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnCData(QoXMLScannerState* state, uint64_t* position) override;
    void OnAttributeEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnAttValueEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnElementDeclEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnContentSpecEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnMixedEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnCpEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnChildrenEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnSeqEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnChoiceEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnAttlistDeclEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnAttDefEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnStringType(QoXMLScannerState* state, uint64_t* position) override;
    void OnTokenizedType(QoXMLScannerState* state, uint64_t* position) override;
    void OnEnumeratedTypeEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnEntityDeclEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnEntityValue(QoXMLScannerState* state, uint64_t* position) override;
    void OnNDataDecl(QoXMLScannerState* state, uint64_t* position) override;
    void OnNotationDeclEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnPEReference(QoXMLScannerState* state, uint64_t* position) override;
    void OnIgnoreSectEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnIncludeSectEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnCpStart(QoXMLScannerState* state, uint64_t* position) override;
    // The pending character data becomes the current element's own text or a text node; beforeMarkup
    // is true when a node of another kind is about to be made.
    void OnFlushCharData(QoXMLScannerState* state, bool beforeMarkup) override;

    // The root with what was built into it; the builder forgets it. The driver calls it after every run.
    virtual QoXMLData* TakeResult();

    // Inputs shorter than this have the table of names and texts sized from their length alone, one
    // text per SmallInputUnitsPerText units, and leave it to grow from there as it fills.
    static constexpr uint64_t SizedTableUnits = uint64_t{1} << 20;
    static constexpr uint64_t SmallInputUnitsPerText = 128;
    // For an input of totalUnits: once a sample of it is read, the table of names and texts of the
    // root's store is sized from the rate of new texts in the sample, so that it is not rehashed at
    // every doubling while the rest of the input fills it; a short input's table is sized at once.
    void SizeTableFromSample(uint64_t totalUnits);

protected:
    // Makes node a child of the current node and the current node.
    void Open(QoXMLData* node);
    // Appends node to the current node; it stays the current node.
    bool Append(QoXMLData* node);
    // The current node gets the range of the last match; its parent becomes current.
    void Close(QoXMLScannerState* state);
    // One past the end of the last match becomes the history the buffer must keep.
    void AdvanceKeepFromMark(QoXMLScannerState* state);
    // The source range [first, last] of the input as the node's range, counted from the origin.
    static void SetRange(QoXMLData* node, const QoXMLScannerState* state, uint64_t first, uint64_t last);
    static void SetRangeFromMatch(QoXMLData* node, const QoXMLScannerState* state,
                                  const QoXMLScannerMatch& match);
    // Name or text of a node from the units [first, last] of the input; empty when last < first.
    void SetNameFromRange(QoXMLData* node, QoXMLScannerState* state, uint64_t first, uint64_t last);
    void SetTextFromRange(QoXMLData* node, QoXMLScannerState* state, uint64_t first, uint64_t last);
    // Narrows [first, last] to its part without white space at either end; false when nothing is left.
    static bool TrimRange(QoXMLScannerState* state, uint64_t& first, uint64_t& last);

    QoXMLData* openDefinition = nullptr;
    QoXMLData* current;
    QoXMLData* result;
    // The name of the element that the end tag being scanned closes, taken at its OnEndTagName for its
    // OnEndTagEnd, which sets it back to null.
    const char16_t* endTagElementName = nullptr;
    QoString scratchText;
    QoXMLDataInitializer* initializer;
    bool dropBlankText;

private:
    // An attribute definition of the open ATTLIST, named by the last match (or a parameter entity).
    void StartAttributeDefinition(QoXMLScannerState* state);
    // A piece of the open attribute definition with the type code; text and range from the units
    // [first, last] when withText, otherwise without text and with the range only when withRange.
    QoXMLData* AddAttlistPiece(QoXMLScannerState* state, int32_t typeCode, bool withText, bool withRange,
                               uint64_t first, uint64_t last);
    // The definition pieces of a resynchronised ATTLIST, split again from its raw text.
    void RebuildAttlistDefinitions(QoXMLScannerState* state);
    // The pending text takes in the last match; blank: the match is white space only.
    void ExtendPendingText(QoXMLScannerState* state, bool blank);
    // The declaration text of an entity or notation from one of the kept matches.
    void SetDeclarationText(QoXMLScannerState* state, const QoXMLScannerMatch& kept);

    void SizeTableNow(const QoXMLScannerState* state);
    // OnName for the current node of the given kind when it is neither an element nor an attribute:
    // the names of declarations, kept out of OnName so that the names of tags take a short call.
    [[gnu::noinline]] void OnDeclarationName(QoXMLScannerState* state, int32_t kind);
    // The error of an end tag whose name, the units [first, first + length), is not the open element's;
    // out of line, so that the comparison of every end tag that matches stays small.
    [[noreturn, gnu::noinline, gnu::cold]] void ThrowTagMismatch(QoXMLScannerState* state, uint64_t first,
                                                                 uint64_t length, const char16_t* name);
    // OnEndTagName for an end tag that does not close a named element (or comes where names are not
    // acted on): OnName, then the name for OnEndTagEnd. Out of line for the same reason.
    [[gnu::noinline]] void OnOtherEndTagName(QoXMLScannerState* state, uint64_t* position);
    // The units of the end-tag name [first, first + length) that agree with the name's, read one by one
    // from the buffer: the name is not all in the window.
    [[gnu::noinline]] static uint64_t CountAgreeingUnits(QoXMLScannerState* state, uint64_t first,
                                                         uint64_t length, const char16_t* name);

    // Input position at which the table is sized; past every position when it is not to be.
    uint64_t tableCheckAt = UINT64_MAX;
    uint64_t tableTotalUnits = 0;
    size_t tableCountAtStart = 0;
    // The buffer whose keep-from mark moves, found once per state buffer.
    QoFrameBufferImpl<char16_t>* seenBuffer = nullptr;
    QoFrameBufferCachedImpl<char16_t>* cachedBuffer = nullptr;
    // The pending text is white space only, known from the scans of its runs.
    bool pendingBlank = false;
};
