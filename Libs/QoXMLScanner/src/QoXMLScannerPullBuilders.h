#pragma once

// The two builders of lazily scanned documents. The prolog builder is the data-tree builder with one
// change: the root element is the document's own pull element, and the scan stops (a kind-6 error)
// as soon as its start tag is complete. The children builder is installed for each pull step and
// makes at most one child: an element with its attributes (start tag only), a run of text, a comment,
// a CDATA section or a processing instruction; an end tag makes none and is remembered by name.

#include <cstdint>
#include <string_view>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"
#include "Libs/xmldata/src/QoXMLScannerXMLDataBuilder.h"

class QoXMLData;
class QoXMLScannerPullXMLDataAttr;
class QoXMLScannerPullXMLDataElement;
class QoXMLScannerPullXMLDataXMLDocStruct;
class QoXMLScannerState;

class QoXMLScannerPullChildrenXMLDataBuilder : public QoXMLScannerXMLBuilder
{
public:
    explicit QoXMLScannerPullChildrenXMLDataBuilder(QoXMLScannerPullXMLDataXMLDocStruct* document)
        : document(document)
    {
    }
    // A child that was never taken is deleted.
    ~QoXMLScannerPullChildrenXMLDataBuilder() override;
    // Ready for the next step: the document keeps one builder for all its steps.
    void Reset();

    void OnName(QoXMLScannerState* state, uint64_t* position) override;
    void OnPITarget(QoXMLScannerState* state, uint64_t* position) override;
    void OnPIStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnCDataStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnAttributeStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnPullContent(QoXMLScannerState* state, uint64_t* position) override;
    void OnEndTagStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnPIData(QoXMLScannerState* state, uint64_t* position) override;
    void OnCommentEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnCharData(QoXMLScannerState* state, uint64_t* position) override;
    void OnStartTagEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnEndTagEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnEmptyElementTagEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnReference(QoXMLScannerState* state, uint64_t* position) override;
    void OnCData(QoXMLScannerState* state, uint64_t* position) override;
    void OnAttributeEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnAttValueEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnPullCharData(QoXMLScannerState* state, uint64_t* position) override;

    // The child made by the step; the builder forgets it.
    QoXMLData* TakeChild();
    bool EndTagSeen() const { return endTag; }
    // The end tag's name, compared in the input and copied only for an error.
    bool EndTagNameIs(QoXMLScannerState* state, std::u16string_view name) const;
    QoString GetEndTagName(QoXMLScannerState* state) const;
    // The text of a run of white space only (which makes no child).
    void GetBlankText(QoXMLScannerState* state, QoString& out) const;
    bool SawBlankText() const { return sawBlank; }

private:
    // The step's child becomes node; one made before goes.
    void ReplaceChild(QoXMLData* node);

    QoXMLScannerPullXMLDataXMLDocStruct* document;
    QoXMLData* child = nullptr;   // the node made in this step
    QoXMLData* current = nullptr; // the node the events go to (the element or one of its attributes)
    // The element made by the step and the attribute being scanned: compared with current in place of
    // asking its kind.
    QoXMLScannerPullXMLDataElement* element = nullptr;
    QoXMLScannerPullXMLDataAttr* attr = nullptr;
    // An attribute between its start and its name, not yet in its element's list.
    QoXMLScannerPullXMLDataAttr* unlistedAttr = nullptr;
    QoXMLData* attrOwner = nullptr;
    uint64_t endTagNameFirst = 1; // the end tag's name: units [first, last]; empty while first > last
    uint64_t endTagNameLast = 0;
    QoString placeholder; // the run's text in placeholder mode
    QoString blankText;   // in placeholder mode
    uint64_t blankFirst = 1;
    uint64_t blankLast = 0;
    bool endTag = false;
    bool sawBlank = false;
};

class QoXMLScannerPullPrologXMLDataBuilder : public QoXMLScannerXMLDataBuilder
{
public:
    explicit QoXMLScannerPullPrologXMLDataBuilder(QoXMLScannerPullXMLDataXMLDocStruct* document);

    void OnStartTagStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnStartTagEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnEmptyElementTagEnd(QoXMLScannerState* state, uint64_t* position) override;

    // One past the root element's start tag, once the scan stopped there.
    uint64_t GetContentStart() const { return contentStart; }

private:
    void StopAfterRootTag(QoXMLScannerState* state, uint64_t position, bool emptyTag, uint64_t line);

    QoXMLScannerPullXMLDataXMLDocStruct* document;
    QoXMLScannerPullXMLDataElement* root = nullptr;
    uint64_t contentStart = 0;
};
