#pragma once

// The application's error pane as the RDF/OWL view and the document use it.

#include "rdf/model/QoRDFProblem.h"

class QoDocument;

class QoRDFView_RDFMessageReceiver
{
public:
    virtual ~QoRDFView_RDFMessageReceiver() = default;
    // The document whose problems the pane lists; null when none.
    virtual QoDocument* GetDocument() const = 0;
    // Lists the problems of a document, replacing what the pane listed; no document and an empty
    // list empty the pane.
    virtual void SetMessages(QoDocument* document, const QoRDFProblemList* problems) = 0;
    // Shows the pane in the main window.
    virtual void ShowReceiver() = 0;
};
