/*
 * Loads further documents into a repository through one shared helper around the RDF/XML loader.
 * One resolution follows owl:imports statements in passes, because each loaded document may bring
 * new ones; the other walks the declared prefixes once and loads the files listed for their
 * namespaces. Both read the program's static list of namespaces and local files unless the caller
 * passes its own.
 */
#include "rdf/readers/QoRDFImports.h"

#include "rdf/model/QoRDFAbbreviator.h"
#include "rdf/model/QoRDFProblemReporter.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "rdf/model/QoRDFVocabulary.h"
#include "rdf/readers/QoRDFXMLLoader.h"

namespace QoRDFImportsDetail
{
// The word of an object that a resolution tried to load and that did not type itself.
constexpr uint32_t TriedMark = 256;

bool LoadImport(QoDependencies* dependencies, QoRDFRepository* repository, QoRDFProblemReporter* reporter,
                const char16_t* location)
{
    // Without a list to report to, the reader's entries are dropped.
    QoRDFProblemList scratch;
    // The loader is given the address of its problem list, so scratch is declared first and
    // outlives it.
    QoRDFXMLLoader loader(repository, reporter ? &reporter->entries : &scratch);
    return loader.LoadFromLocation(dependencies, location, true);
}
} // namespace QoRDFImportsDetail

QoRDFView_SettingsNSImports& QoRDFView_SettingsNSImports::Instance()
{
    static QoRDFView_SettingsNSImports list;
    return list;
}

void QoRDFView_SettingsNSImportsEntry::Serialize(morvane::serialize::Serializer& serializer)
{
    serializer.SerializeString(u"namespace", &namespaceText, u"", morvane::serialize::NoCheckers());
    serializer.SerializeString(u"import", &importText, u"", morvane::serialize::NoCheckers());
}

void QoRDFView_SettingsNSImports::Serialize(morvane::serialize::Serializer& serializer)
{
    morvane::serialize::ClassToNameFix names(u"Namespaceimports");
    morvane::serialize::ClassContainerArr<std::vector<QoRDFView_SettingsNSImportsEntry>> container(&entries);
    serializer.SerializeObjects(names, container, nullptr);
}

// Progress is kept in the type flags: an object with nonzero flags is done, either because it has
// been typed or because it carries TriedMark. Each import that is tried leaves its object with
// nonzero flags, so no later pass tries it again.
void ResolveOwlImports(QoDependencies* dependencies, QoRDFRepository* repository,
                       QoRDFProblemReporter* reporter, const QoRDFView_SettingsNSImports* list)
{
    if (!repository)
        return;
    if (!list)
        list = &QoRDFView_SettingsNSImports::Instance();
    const QoRDFResource imports(QoRDFVocabularyOWL::psz_imports);
    bool again = true;
    while (again)
    {
        again = false;
        // The statements of this pass: a load adds statements to the index while the pass runs.
        std::vector<QoRDFStatement> statements;
        repository->CollectStatementsWithPredicate(imports, statements);
        bool restart = false;
        for (const QoRDFStatement& statement : statements)
        {
            const QoRDFResource object = statement.GetObjectIfResource();
            if (object.IsNull())
                continue;
            const QoRDFResource subject = statement.GetSubject();
            // The importing ontology counts as done, so a document that imports it back does not
            // load it again.
            if (subject.GetTypeFlags() == 0)
                ComputeTypeFlags(subject);
            if (object.GetTypeFlags() != 0)
                continue;
            // With no matching entry the document is loaded from its own URI; with several, the
            // first in the list wins.
            QoString location(object.GetURI().c_str());
            for (const QoRDFView_SettingsNSImportsEntry& entry : list->entries)
            {
                if (entry.namespaceText == location)
                {
                    location = entry.importText;
                    break;
                }
            }
            if (QoRDFImportsDetail::LoadImport(dependencies, repository, reporter, location.c_str()))
            {
                ComputeTypeFlags(object);
                if (object.GetTypeFlags() != 0)
                {
                    // The object is now typed, so the pass starts over with a fresh list of
                    // statements, which takes in the imports that the new document brought.
                    restart = true;
                    break;
                }
                // The object stayed untyped, but its document may still have brought imports: this
                // pass runs on and another one follows.
                again = true;
            }
            else if (reporter)
                reporter->Report(33, QoRDFStatementPart::Create(statement, 2));
            // Reached after a failure as well as after an untyped load. Without the mark the next
            // pass would try the same location again and report it again.
            QoRDFResource(object).SetTypeFlags(QoRDFImportsDetail::TriedMark);
        }
        again = again || restart;
    }
}

void ResolveNamespaceImports(QoDependencies* dependencies, QoRDFRepository* repository,
                             QoRDFProblemReporter* reporter, const QoRDFView_SettingsNSImports* list)
{
    if (!repository)
        return;
    auto* hook = dynamic_cast<QoRDFSemanticRepositoryHook*>(repository->GetHook());
    // Without a semantic hook the level counts as 2, which the next test turns away.
    const QoRDFLanguageLevel level = hook ? hook->GetLanguageLevel() : 2;
    if (level != 0 && level != 1)
        return;
    if (!list)
        list = &QoRDFView_SettingsNSImports::Instance();
    // Loading may declare further prefixes: the walk goes over the declarations as they were.
    const QoRDFAbbreviator snapshot(static_cast<const QoRDFAbbreviator&>(*repository));
    for (const QoRDFPrefixEntry& declaration : snapshot.GetPrefixes())
    {
        for (const QoRDFView_SettingsNSImportsEntry& entry : list->entries)
        {
            // There is no break here: when several entries name the same namespace, each of their
            // files is loaded.
            if (declaration.namespaceURI.EqualsText(entry.namespaceText.c_str()))
                QoRDFImportsDetail::LoadImport(dependencies, repository, reporter, entry.importText.c_str());
        }
    }
}
