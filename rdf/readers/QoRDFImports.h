#pragma once

// Other documents pulled into a repository: the documents that owl:imports statements name, and the
// files that the user's namespace-import list gives for the namespaces a document declares. Each
// document is read once (the reader skips a document the repository holds), so cycles end.

#include <vector>

#include "Libs/qocore/QoString.h"
#include "settings/SerializeClasses.h"

class QoDependencies;
class QoRDFRepository;
class QoRDFProblemReporter;

// One entry of the namespace-import list: a namespace and the local file that holds it.
class QoRDFView_SettingsNSImportsEntry : public morvane::serialize::Class
{
public:
    QoRDFView_SettingsNSImportsEntry() = default;
    QoRDFView_SettingsNSImportsEntry(QoString namespaceText, QoString importText)
        : namespaceText(std::move(namespaceText)), importText(std::move(importText))
    {
    }
    void Serialize(morvane::serialize::Serializer& serializer) override;

    QoString namespaceText;
    QoString importText;
};

// The program's namespace-import list, in the user's order; the imports read it and never change it.
// Stored as one "Namespaceimports" element per entry.
class QoRDFView_SettingsNSImports : public morvane::serialize::Class
{
public:
    static QoRDFView_SettingsNSImports& Instance();
    void Serialize(morvane::serialize::Serializer& serializer) override;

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
