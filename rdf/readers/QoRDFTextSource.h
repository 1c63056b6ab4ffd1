#pragma once

// The text of a document as the N-Triples reader takes it: where it comes from and its characters,
// delivered in pieces by a frame buffer (the file store record's text in the program, any buffer in
// the tests).

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoFrameBufferImpl.h"

struct QoRDFTextSource
{
    QoString location;
    QoTextFrameBuffer text;
};
