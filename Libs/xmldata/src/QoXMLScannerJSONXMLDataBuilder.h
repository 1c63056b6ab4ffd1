#pragma once

// Builds the data tree of a JSON text: every value becomes an element named after its member's key,
// the items of an array become siblings named like the array's key (unnamed at document level), an
// array inside an array gets a wrapper element, and scalars keep their text as written. Strings
// whose content would read as a number or a literal keep a quotation mark at each end, so that
// writing the tree back tells them apart. An object at document level is an element "JSON", which
// the driver unwraps afterwards.

#include <cstdint>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLScannerJSONXMLBuilderBase.h"

class QoXMLData;
class QoXMLDataElement;
class QoXMLScannerState;

// One open array.
struct QoXMLScannerJSONArrayFrame
{
    QoString itemName;
    QoXMLData* parent = nullptr;
    QoXMLData* container = nullptr; // receives the items
    QoXMLDataChildPos lastChildBefore = nullptr;
    int64_t namePosition = 0;
};

class QoXMLScannerJSONXMLDataBuilder : public QoXMLScannerJSONXMLBuilderBase
{
public:
    enum ValueKind : int32_t
    {
        KindNone = 0,
        KindString = 1,
        KindNumber = 2,
        KindBoolean = 3,
        KindNull = 4,
    };

    // Everything is appended under document; convert turns keys into XML names and string escapes
    // into XML text.
    QoXMLScannerJSONXMLDataBuilder(QoXMLData* document, bool convert);

    // The element made for an object at document level ("JSON"); null when the text is an array.
    QoXMLData* GetRootObject() const { return rootObject; }

    void OnJSONObjectStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnJSONArrayStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnJSONObjectEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnJSONArrayEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnJSONBoolean(QoXMLScannerState* state, uint64_t* position) override;
    void OnJSONNull(QoXMLScannerState* state, uint64_t* position) override;
    void OnJSONNumber(QoXMLScannerState* state, uint64_t* position) override;
    void OnJSONString(QoXMLScannerState* state, uint64_t* position) override;

private:
    // The text of the last match. Strings that read as a number or a literal are quoted (quoted is
    // set); cleanUp makes a key a valid XML name when converting.
    void GetTokenText(QoXMLScannerState* state, ValueKind kind, QoString& text, int64_t& start, bool cleanUp,
                      bool& quoted);
    QoXMLDataElement* AddElement(QoXMLScannerState* state, int64_t position);
    void AddValueElement(ValueKind kind, QoXMLScannerState* state);
    // Whether the current node receives the items of the innermost open array.
    bool InArrayContainer() const;
    void KeepFrom(QoXMLScannerState* state, uint64_t position);

    QoXMLData* document;
    QoXMLData* current;
    QoXMLData* rootObject = nullptr;
    QoString pendingName;
    int64_t pendingNamePosition = 0;
    bool emptyKey = false;
    bool convert;
    std::vector<QoXMLScannerJSONArrayFrame> frames;
};
