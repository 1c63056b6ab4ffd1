#pragma once

// The RDF/XML reader: a recursive walk over the information set of one validated document that
// adds its statements to a repository, records for the main document where each resource and
// statement was written, and stops at the first syntax error (one error entry at its node).
// Warnings become entries of their own and the walk goes on.

#include <cstdint>
#include <memory>
#include <string>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"
#include "rdf/model/QoRDFModel.h"
#include "rdf/model/QoRDFProblem.h"
#include "rdf/model/QoRDFVocabulary.h"

class QoDependencies;
class QoRDFRepository;
class QoXMLData;

class QoRDFXMLLoader
{
public:
    QoRDFXMLLoader(QoRDFRepository* repository_, QoRDFProblemList* problems_)
        : problems(problems_), repository(repository_)
    {
    }

    // Reads a parsed document. A main document's tree is taken over: the repository's source-form
    // information keeps it after a read, the front after a failure (so that the problem's position
    // stays valid while the front lives). An imported tree stays the caller's.
    bool LoadFromTree(QoDependencies* dependencies, QoXMLData* document, bool isImport);
    // Parses the document at a location (a path or a URL, resolved through the store's catalogs) and
    // reads it; the tree stays the file store's.
    bool LoadFromLocation(QoDependencies* dependencies, const char16_t* location, bool isImport);

    QoString message;
    QoRDFProblemList* problems = nullptr;
    QoRDFRepository* repository = nullptr;
    int32_t warningFlag = 0;
    // Whether what xi:include elements name is read into the model. Off for the editor's documents:
    // a save writes the model back over the tree, and that does not yet keep the include elements.
    bool resolveXIncludes = false;
    // The node of the error that ended the last load, null when none.
    QoXMLData* errorNode = nullptr;
    // For a load from a location: the line (from 1) of the error in the document's text, 0 when
    // unknown. The problem entry points at it, since the file store's tree is not kept for it.
    uint32_t errorLine = 0;
    std::shared_ptr<class QoRDFSourceTree> failedTree;

private:
    friend class QoRDFXMLLoaderImpl;
    void AddFailure();
    bool Run(QoDependencies* dependencies, QoXMLData* document, const char16_t* location, bool isImport);
};

// The line (from 1) of the scanner's failure kept with a location's record in the store, 0 when the
// record holds none or its text is gone.
uint32_t GetStoredScannerErrorLine(QoDependencies* dependencies, const char16_t* location);

// Syntax terms of RDF/XML, by URI (the first four) or by local name.
bool IsForbiddenNodeElementURI(const char16_t* uri);
bool IsForbiddenPropertyElementURI(const char16_t* uri);
bool IsStandardRDFPropertyName(const char16_t* localName);
bool IsDeprecatedUnqualifiedAttribute(const char16_t* localName);
