#pragma once

// Other documents pulled into a repository: the documents that owl:imports statements name, and the
// files that the user's namespace-import list gives for the namespaces a document declares. Each
// document is read once (the reader skips a document the repository holds), so cycles end.

#include <vector>

#include "Libs/qocore/QoString.h"

class QoDependencies;
class QoRDFRepository;
class QoRDFProblemReporter;

// One entry of the namespace-import list: a namespace and the local file that holds it.
struct QoRDFView_SettingsNSImportsEntry
{
    QoString namespaceText;
    QoString importText;
};

// The program's namespace-import list, in the user's order; the imports read it and never change it.
class QoRDFView_SettingsNSImports
{
public:
    static QoRDFView_SettingsNSImports& Instance();

    std::vector<QoRDFView_SettingsNSImportsEntry> entries;
};

// Loads the documents named by owl:imports statements until a pass adds none. A failed import is
// reported (problem 33) once per resolution, beside the reader's own entry. The list defaults to
// the program's.
void ResolveOwlImports(QoDependencies* dependencies, QoRDFRepository* repository,
                       QoRDFProblemReporter* reporter, const QoRDFView_SettingsNSImports* list = nullptr);
// At the RDF and RDFS levels, loads the file of every namespace that the document declares and the
// list names; a failure is reported by the reader's entry only.
void ResolveNamespaceImports(QoDependencies* dependencies, QoRDFRepository* repository,
                             QoRDFProblemReporter* reporter,
                             const QoRDFView_SettingsNSImports* list = nullptr);
