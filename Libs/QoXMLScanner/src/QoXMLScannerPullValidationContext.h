#pragma once

// What a lazily scanned document tells a validator attached to it (AttachScanContext): each start tag
// once its attributes are complete, and each run of character data, as the walk brings them in. An
// element whose content is scanned again after a restart is told again. The context may check and
// normalise the texts it is given; the tests it performs are its own.

#include <vector>

class QoXMLData;
class QoXMLDataAttr;
class QoXMLDataElement;

class QoXMLScannerPullValidationContext
{
public:
    virtual ~QoXMLScannerPullValidationContext() = default;
    // A start tag is complete. Asking the element for its children would scan its content, so its
    // attributes come as a list.
    virtual void StartTag(QoXMLDataElement* element, const std::vector<QoXMLDataAttr*>& attributes) = 0;
    // A text or CDATA child has been scanned, before it joins its parent (a text that turns out to be
    // an element's simple content passes here first).
    virtual void Text(QoXMLData* node) = 0;
};
