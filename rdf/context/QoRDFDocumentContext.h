#pragma once

// The RDF side of one open document: its repository with the semantic hook that holds the language
// level, and its problem list. The RDF view owns one context per document and replaces it on every
// rebuild of the model from the text; loads, imports, checks and writing all start here.

#include <cstdint>
#include <memory>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"
#include "rdf/model/QoRDFProblem.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "rdf/readers/QoRDFNTLoader.h"
#include "rdf/readers/QoRDFXMLLoader.h"
#include "rdf/writers/QoRDFNTWriter.h"
#include "rdf/writers/QoRDFXMLWriter.h"

class QoDependencies;
class QoRDFSourceTree;
class QoRDFUndoStep;
class QoRDFView_SettingsNSImports;
class QoXMLFileStorage;

class QoRDFDocumentContext
{
public:
    // A fresh model: level OWL Full, the prefixes rdf, rdfs and owl, nothing changed.
    QoRDFDocumentContext();
    QoRDFDocumentContext(const QoRDFDocumentContext&) = delete;
    QoRDFDocumentContext& operator=(const QoRDFDocumentContext&) = delete;
    ~QoRDFDocumentContext();

    QoRDFLanguageLevel GetLanguageLevel() const { return hook->GetLanguageLevel(); }
    void SetLanguageLevel(QoRDFLanguageLevel level) { hook->SetLanguageLevel(level); }
    // Non-zero: full URIs are shown in place of prefixed names.
    int32_t GetExpandPrefixes() const { return hook->GetExpandPrefixes(); }
    void SetExpandPrefixes(int32_t flag) { hook->SetExpandPrefixes(flag); }
    const QoSymbol& GetMainBaseURI() const;
    const QoSymbol& GetEncoding() const;
    bool SetEncoding(const QoSymbol& encoding);
    QoRDFProblemList& GetProblems() { return problems; }
    QoRDFRepository* GetRepository() const { return repository.get(); }
    QoRDFSemanticRepositoryHook* GetHook() const { return hook.get(); }

    // Fronts over this context's repository and problem list, for the caller to keep.
    QoRDFXMLLoader MakeXMLLoader();
    QoRDFNTLoader MakeNTLoader();
    QoRDFXMLWriteContext MakeWriteContext();
    QoRDFNTWriterHolder MakeNTWriter();

    void ComputeTypeFlags();
    void ResetTypeFlags();
    // A null list reports nothing. The namespace list defaults to the program's.
    void LoadOwlImports(QoDependencies* dependencies, QoRDFProblemList* list,
                        const QoRDFView_SettingsNSImports* namespaceList = nullptr);
    void LoadNamespaceImports(QoDependencies* dependencies, QoRDFProblemList* list,
                              const QoRDFView_SettingsNSImports* namespaceList = nullptr);
    // Drops every imported document and loads the owl:imports again, into an emptied problem list.
    void ReloadImports(QoDependencies* dependencies,
                       const QoRDFView_SettingsNSImports* namespaceList = nullptr);

    // The abstract-syntax mapping alone, at OWL DL and OWL Lite; no summary.
    void CheckSyntaxOnLoad(QoRDFProblemList* list);
    // "Synta&x Check": true when the document is well-formed at its level; with a list, the problems
    // and a summary entry are appended.
    bool CheckSyntax(QoRDFProblemList* list);
    // "&Semantics Check": the syntax check, then at OWL DL and OWL Lite the check of every individual;
    // true when nothing but warnings was found.
    bool CheckConsistency(QoRDFProblemList* list);

    // The Base URI dialog: false, nothing changed, for a text that does not give a rooted URI.
    bool SetMainBaseURIFromText(const QoSymbol& text, QoRDFUndoStep* step);

    // Resource URIs that read as a prefixed name (prefix, colon, NCName), such as urn:x: of the
    // prefixes given, those that stand before the colon of at least one such URI.
    std::vector<QoSymbol> FindPrefixedNameSchemes(const std::vector<QoSymbol>& prefixes) const;
    // Renames every resource whose URI reads as a prefixed name with one of the prefixes to the URI
    // the prefix table expands it to; a name another resource already has is left alone. Answers
    // how many were renamed.
    size_t ExpandPrefixedNameResources(const std::vector<QoSymbol>& prefixes, QoRDFUndoStep* step);

    // Keeps the tree of a failed main-document read, so that the error entry's position stays valid
    // while the context lives.
    void KeepFailedTree(std::shared_ptr<QoRDFSourceTree> tree) { failedTree = std::move(tree); }

private:
    // Every individual, list nodes last, each with a reporter of its own on the list.
    void RunConsistencyCheck(QoRDFProblemList& list);

    // Declared in this order so that the repository goes before the hook it reports to.
    std::unique_ptr<QoRDFSemanticRepositoryHook> hook;
    std::unique_ptr<QoRDFRepository> repository;
    QoRDFProblemList problems;
    std::shared_ptr<QoRDFSourceTree> failedTree;
};

// The document notations that the RDF view edits.
enum class QoRDFNotation
{
    RDFXML,
    NTriples,
};

// What the RDF view hands to a rebuild of the model: where the document's text and tree are (the
// file store's record of the location) and the view settings that the load reads.
struct QoRDFLoadRequest
{
    QoXMLFileStorage* storage = nullptr;
    QoString location;
    QoRDFNotation notation = QoRDFNotation::RDFXML;
    // A new document that has no text yet: nothing is read, only the encoding is set.
    bool newDocument = false;
    // "OnOpenAction": 0 "Do Nothing", 1 "Resolve Imports", 2 "Resolve Imports and Validate".
    int32_t onOpenAction = 0;
    // The default encoding of new documents.
    QoSymbol defaultEncoding;
    // The abstract-syntax mapping at OWL DL and OWL Lite once the model is read.
    bool loadTimeCheck = true;
    // Null: the program's namespace-import list.
    const QoRDFView_SettingsNSImports* namespaceImports = nullptr;
};

struct QoRDFLoadOutcome
{
    bool loaded = false;
    // With "OnOpenAction" 2 after a load that did not fail: the semantics check ran, with this verdict.
    bool consistencyChecked = false;
    bool consistent = false;
};

// Rebuilds the model of a document in the order the RDF view follows: a new context that keeps the
// level and the expand-prefixes flag of the one it replaces (OWL Full and full URIs for the first),
// the main document, the imports that "OnOpenAction" asks for, the type flags, the load-time check
// and, for "Resolve Imports and Validate", the semantics check. The problems are in the new
// context's list.
QoRDFLoadOutcome LoadRDFDocument(std::unique_ptr<QoRDFDocumentContext>& context,
                                 const QoRDFLoadRequest& request);

// The level commands of the RDF view: the new level, the type flags computed afresh and the syntax
// check into the emptied problem list. Answers the syntax verdict.
bool ChangeRDFLanguageLevel(QoRDFDocumentContext& context, QoRDFLanguageLevel level);

// "Reload all &Imports": the owl:imports again, at RDF and RDFS the namespace imports of the declared
// namespaces, the type flags and the load-time check.
void ReloadAllRDFImports(QoRDFDocumentContext& context, QoDependencies* dependencies,
                         const QoRDFView_SettingsNSImports* namespaceImports = nullptr);
