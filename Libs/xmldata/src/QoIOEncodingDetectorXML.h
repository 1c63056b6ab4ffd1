#pragma once

// Reads the encoding pseudo-attribute of an XML declaration at the very start of a text that has
// been decoded provisionally.

#include "Libs/xmldata/src/QoIOEncodingDetector.h"

class QoIOEncodingDetectorXML : public QoIOEncodingDetector
{
public:
    bool Detect(const QoTextFrameBuffer& buffer, QoString& name) override;
};
