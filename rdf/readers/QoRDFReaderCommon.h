#pragma once

// What both readers share. The rooted test: a URI text with a scheme of its own and a path that begins with
// "/". The identifier parser also takes "/x" and "//host/x" as local paths and gives them a scheme,
// but in a document they are references, never absolute URIs.

#include <cstdint>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoSymbol.h"
#include "rdf/model/QoRDFModel.h"

class QoRDFRepository;

bool QoRDFHasSchemeText(const char16_t* text);
// Parses the text leniently (bad characters percent-encoded) into identifier; true when it is rooted.
bool QoRDFParseRootedURI(const QoSymbol& text, QoResourceIdentifier& identifier);

// The number that names the blank nodes of one imported document, drawn from the repository once
// per read, so that one label means one node in a document and never meets another document's.
class QoRDFImportScope
{
public:
    explicit QoRDFImportScope(QoRDFRepository* repository_) : repository(repository_) {}
    uint32_t Get();

private:
    QoRDFRepository* repository;
    uint32_t scope = 0;
    bool fetched = false;
};

// The blank node of a label: "qordfnode:" and the label in the main document, with the scope's
// number in an imported one.
QoRDFResource QoRDFMakeNamedBlankNode(const QoSymbol& label, bool isImport, QoRDFImportScope& scope);
