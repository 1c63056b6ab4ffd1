#pragma once

// What every analyser of a validation error record receives: the line it builds, the validator whose
// report is being built, the node that lines point at by default, and whether repeated records below
// the record are to give lines of their own.

#include <cstdint>
#include <memory>

#include "Libs/qocore/QoSymbol.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLine.h"

class QoXMLValidator;
class QoXMLValidatorLocationMemo;

struct QoXMLValidatorAnalysisContext
{
    // The line built for the record; null until an analyser claims the record with a line.
    QoXMLAppOutputMsgLineHandle line;
    // The facade whose report is built; every message keeps it to locate documents.
    QoXMLValidator* validator = nullptr;
    // Its data node is the default node a message points at; empty at top level. Child lines get a
    // copy of the value the record's analyser left here.
    QoSymbol contextSymbol;
    // The locations shared by the lines of one report (null: each line locates everything itself).
    std::shared_ptr<QoXMLValidatorLocationMemo> locations;
    // Set by an analyser: repeated records below the record give no child lines.
    uint8_t suppressRepetitions = 0;
};
