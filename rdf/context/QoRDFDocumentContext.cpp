/*
 * Builds and refreshes the RDF model of a document. LoadRDFDocument replaces the context, reads
 * the main document through a helper for its notation, adds imports, and only then computes type
 * flags and runs the checks, since these work on the finished repository. The loaders and writers
 * made here work on the repository that the context owns, and problems found along the way gather
 * in its one list. Steps that start over empty that list first, so their order decides which
 * entries survive.
 */
#include "rdf/context/QoRDFDocumentContext.h"

#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoXMLCharsAndTokens.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "rdf/model/QoRDFProblemReporter.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFSourceInfo.h"
#include "rdf/model/QoRDFURI.h"
#include "rdf/model/QoRDFVocabulary.h"
#include "rdf/readers/QoRDFImports.h"
#include "rdf/readers/QoRDFNTLoader.h"
#include "rdf/readers/QoRDFXMLLoader.h"
#include "rdf/writers/QoRDFNTWriter.h"
#include "rdf/writers/QoRDFXMLWriter.h"

// The repository is given the hook's raw pointer, so the hook has to be built first and outlive
// it.
QoRDFDocumentContext::QoRDFDocumentContext()
    : hook(std::make_unique<QoRDFSemanticRepositoryHook>()),
      repository(std::make_unique<QoRDFRepository>(hook.get()))
{
    // A fresh model declares the three vocabularies and still counts as unchanged.
    repository->AddPrefix(QoRDFPrefixEntry(QoSymbol(u"rdf"), QoSymbol(QO_RDF_NAMESPACE)));
    repository->SetRDFPrefixTouched(false);
    repository->AddPrefix(QoRDFPrefixEntry(QoSymbol(u"rdfs"), QoSymbol(QO_RDFS_NAMESPACE)));
    repository->AddPrefix(QoRDFPrefixEntry(QoSymbol(u"owl"), QoSymbol(QO_OWL_NAMESPACE)));
    // Cleared last, so that it covers all three declarations above.
    repository->SetPrefixesChanged(false);
}

QoRDFDocumentContext::~QoRDFDocumentContext()
{
    // The repository detaches itself from the hook as it goes, so it goes first.
    repository.reset();
    hook.reset();
}

const QoSymbol& QoRDFDocumentContext::GetMainBaseURI() const
{
    return repository->GetMainDocumentBaseURI();
}

const QoSymbol& QoRDFDocumentContext::GetEncoding() const
{
    return repository->GetEncoding();
}

bool QoRDFDocumentContext::SetEncoding(const QoSymbol& encoding)
{
    repository->SetEncoding(encoding);
    return true;
}

QoRDFXMLLoader QoRDFDocumentContext::MakeXMLLoader()
{
    // The loader is handed plain pointers to the repository and the problem list, so it must not
    // be used after the context is gone.
    QoRDFXMLLoader loader(repository.get(), &problems);
    loader.warningFlag = 0;
    // A document joined from files by xi:include is read whole; a save writes its xi:include
    // elements back.
    loader.resolveXIncludes = true;
    return loader;
}

QoRDFNTLoader QoRDFDocumentContext::MakeNTLoader()
{
    return QoRDFNTLoader(repository.get(), &problems);
}

QoRDFXMLWriteContext QoRDFDocumentContext::MakeWriteContext()
{
    QoRDFXMLWriteContext context;
    context.status = QoRDFXMLWriteContext::STATUS_WRITTEN;
    context.problems = &problems;
    context.repository = repository.get();
    return context;
}

QoRDFNTWriterHolder QoRDFDocumentContext::MakeNTWriter()
{
    return QoRDFNTWriterHolder(repository.get());
}

void QoRDFDocumentContext::ComputeTypeFlags()
{
    ComputeAllTypeFlags(repository.get());
}

void QoRDFDocumentContext::ResetTypeFlags()
{
    ResetAllTypeFlags(repository.get());
}

void QoRDFDocumentContext::LoadOwlImports(QoDependencies* dependencies, QoRDFProblemList* list,
                                          const QoRDFView_SettingsNSImports* namespaceList)
{
    QoRDFProblemList unused;
    // The reporter needs a list to bind to even when the caller gave none. In that case a null
    // pointer is passed on instead of the reporter, and the local list only fills the reference.
    QoRDFProblemReporter reporter(list ? *list : unused);
    ResolveOwlImports(dependencies, repository.get(), list ? &reporter : nullptr, namespaceList);
}

void QoRDFDocumentContext::LoadNamespaceImports(QoDependencies* dependencies, QoRDFProblemList* list,
                                                const QoRDFView_SettingsNSImports* namespaceList)
{
    QoRDFProblemList unused;
    QoRDFProblemReporter reporter(list ? *list : unused);
    ResolveNamespaceImports(dependencies, repository.get(), list ? &reporter : nullptr, namespaceList);
}

void QoRDFDocumentContext::ReloadImports(QoDependencies* dependencies,
                                         const QoRDFView_SettingsNSImports* namespaceList)
{
    // The old imports go before the new ones are read, and the list is emptied before the load so
    // that the entries of this load stay in it. The type flags are only reset here; the caller has
    // to compute them again, as ReloadAllRDFImports does once the namespace imports are in too.
    repository->RemoveOtherDocuments();
    ResetAllTypeFlags(repository.get());
    problems.clear();
    LoadOwlImports(dependencies, &problems, namespaceList);
}

bool QoRDFDocumentContext::SetMainBaseURIFromText(const QoSymbol& text, QoRDFUndoStep* step)
{
    QoResourceIdentifier identifier;
    ParseURIFromSymbolLenient(identifier, text);
    if (!IsRootedURI(identifier))
        return false;
    // What is stored is the text written back from the parsed identifier, not the text as typed.
    repository->SetMainDocumentBaseURI(URIToText(identifier), step);
    return true;
}

namespace
{
// The prefix of a URI that reads as a prefixed name, or an empty view: the part before the first
// colon when the part after it is an NCName ("urn:x", not "http://host/" nor "urn:isbn:1").
std::u16string_view PrefixedNamePrefix(const QoRDFResource& resource)
{
    // A null text has to be turned away before the view below is built from it, as a string view
    // cannot be made from a null pointer.
    if (resource.GetKind() != QoRDFResource::KIND_URI || resource.GetURI().c_str() == nullptr)
        return {};
    const std::u16string_view uri(resource.GetURI().c_str());
    const size_t colon = uri.find(u':');
    // A colon at the start leaves no prefix and one at the end no local name: ":a" and "ex:" both
    // give an empty view.
    if (colon == std::u16string_view::npos || colon == 0 || colon + 1 == uri.size())
        return {};
    const std::u16string_view local = uri.substr(colon + 1);
    if (!QoXMLCharsAndTokens_1_0::GetInstance()->IsNCName(local.data(), static_cast<long long>(local.size()),
                                                           nullptr))
        return {};
    // This is a view into the URI's text, not a copy; whoever keeps it has to copy it, as
    // FindPrefixedNameSchemes does.
    return uri.substr(0, colon);
}

bool HasPrefix(const std::vector<QoSymbol>& prefixes, std::u16string_view prefix)
{
    for (const QoSymbol& candidate : prefixes)
        if (candidate.c_str() != nullptr && std::u16string_view(candidate.c_str()) == prefix)
            return true;
    return false;
}
} // namespace

std::vector<QoSymbol> QoRDFDocumentContext::FindPrefixedNameSchemes(const std::vector<QoSymbol>& prefixes) const
{
    std::vector<QoSymbol> found;
    if (prefixes.empty())
        return found;
    for (const QoRDFResource* resource : repository->GetResourceArray())
    {
        const std::u16string_view prefix = PrefixedNamePrefix(*resource);
        if (!prefix.empty() && HasPrefix(prefixes, prefix) && !HasPrefix(found, prefix))
            found.emplace_back(std::u16string(prefix));
    }
    return found;
}

size_t QoRDFDocumentContext::ExpandPrefixedNameResources(const std::vector<QoSymbol>& prefixes,
                                                         QoRDFUndoStep* step)
{
    // Gathered first: every rename takes the resource out of the registry and puts it back.
    std::vector<QoRDFResource> named;
    for (const QoRDFResource* resource : repository->GetResourceArray())
    {
        const std::u16string_view prefix = PrefixedNamePrefix(*resource);
        if (!prefix.empty() && HasPrefix(prefixes, prefix))
            named.push_back(*resource);
    }
    size_t renamed = 0;
    for (QoRDFResource& resource : named)
    {
        const QoSymbol expanded = repository->Expand(resource.GetURI());
        if (expanded.IsNull() || expanded == resource.GetURI())
            continue;
        // Looked up again for each rename, so names taken earlier in this loop count as well: when
        // two resources expand to the same URI, the first gets it and the second keeps its old
        // name.
        if (repository->FindResourceByURI(expanded).IsNull() && resource.SetURISymbol(expanded, step))
            ++renamed;
    }
    return renamed;
}

namespace qordfcontext_detail
{
// A document that the store could not hand over fails the load with the store's account of why.
bool AddStoreFailure(QoRDFDocumentContext& context, const QoRDFLoadRequest& request,
                     const QoXMLFileError& error)
{
    // The location stands in for an empty message, so that the entry still says which document
    // failed.
    QoString text = error.GetMessage();
    if (text.IsEmpty())
        text = request.location;
    // A document that is not well-formed points at the scanner's line, as an import's failure does.
    const uint32_t line = request.notation == QoRDFNotation::RDFXML
                              ? GetStoredScannerErrorLine(request.storage, request.location.c_str())
                              : 0;
    QoRDFProblemEntry entry(line ? MakeLoaderProblemPosition(line) : QoSymbol(request.location.c_str()),
                            QoRDFProblemEntry::KIND_ERROR);
    FillMessageTemplate(entry, text.c_str(), {});
    context.GetProblems().push_back(entry);
    // Always false, so that a reader can report the failure and return in one statement.
    return false;
}

// Reads the main document from the file store's record of its location; false when it cannot be
// read, with the reader's entry or the store's message in the list.
bool ReadMainRDFXML(QoRDFDocumentContext& context, const QoRDFLoadRequest& request)
{
    QoXMLFileError error;
    QoXMLFileStorageRecord* record = nullptr;
    QoXMLData* stored =
        request.storage->LoadDocument(request.location.c_str(), QoXMLFileStorageRecord::KindXML, error,
                                      &record, nullptr, nullptr, nullptr, false);
    QoRDFXMLLoader loader = context.MakeXMLLoader();
    if (!stored)
        return AddStoreFailure(context, request, error);
    // The reader takes its tree over and records it for the writer; the location becomes the base.
    if (QoXMLDataStore* store = stored->GetStore())
    {
        // The record's own identifier is preferred to the location asked for. The base is set
        // before the tree is taken or cloned, and so before the loader reads it.
        const QoString& where = record ? record->GetIdentifierText() : request.location;
        store->SetBaseURI(QoString::PathToFileURL(where.c_str()).c_str());
    }
    // The record's tree is taken, not copied: a copy doubles the largest structure of an open, and
    // the record parses its text again when it is asked for a tree later.
    QoXMLData* tree =
        record && record->PeekDocument() == stored ? record->TakeDocument() : stored->Clone(false);
    // The tree is the record's own only if the record still holds the one that LoadDocument
    // returned; otherwise it is a clone, and the stored tree stays where it is.
    const bool read = loader.LoadFromTree(request.storage, tree, false);
    if (!read)
        context.KeepFailedTree(loader.failedTree);
    return read;
}

bool ReadMainNTriples(QoRDFDocumentContext& context, const QoRDFLoadRequest& request)
{
    QoXMLFileError error;
    QoXMLFileStorageRecord* record = nullptr;
    QoRDFTextSource source;
    source.location = request.location;
    request.storage->LoadTextBuffer(source.text, request.location.c_str(), error, &record, nullptr, nullptr,
                                    nullptr);
    // Success is judged by the record and the text buffer both being there; the error object only
    // supplies the message.
    if (!record || !source.text)
        return AddStoreFailure(context, request, error);
    QoRDFNTLoader loader = context.MakeNTLoader();
    return loader.Load(source, false, true);
}
} // namespace qordfcontext_detail

QoRDFLoadOutcome LoadRDFDocument(std::unique_ptr<QoRDFDocumentContext>& context,
                                 const QoRDFLoadRequest& request)
{
    const bool firstBuild = context == nullptr;
    // The level and the flag are read before the reset below destroys the old context. A first
    // build has nothing to carry over and starts at level 2 with expanded prefixes.
    const QoRDFLanguageLevel level = firstBuild ? 2 : context->GetLanguageLevel();
    const int32_t expandPrefixes = firstBuild ? 1 : context->GetExpandPrefixes();
    // The old context goes before the new one is made, so two models of the document never exist
    // side by side. Pointers into the old repository or problem list end here.
    context.reset();
    context = std::make_unique<QoRDFDocumentContext>();
    context->SetLanguageLevel(level);
    context->SetExpandPrefixes(expandPrefixes);

    QoRDFLoadOutcome outcome;
    // Round trips need the blank text between elements that the recorded tree keeps.
    if (request.storage)
        request.storage->SetKeepBlankText(true);
    const bool resolveImports = request.onOpenAction == 1 || request.onOpenAction == 2;
    if (request.newDocument)
    {
        // A new document resolves no imports, whatever onOpenAction says.
        context->SetEncoding(request.defaultEncoding);
        outcome.loaded = true;
    }
    else if (request.notation == QoRDFNotation::RDFXML)
    {
        // Without a storage nothing is read and the load counts as failed.
        outcome.loaded = request.storage && qordfcontext_detail::ReadMainRDFXML(*context, request);
        // This does not depend on the main document having been read. The owl:imports come before
        // the namespace imports; the N-Triples branch below resolves the owl:imports alone.
        if (resolveImports)
        {
            context->LoadOwlImports(request.storage, &context->GetProblems(), request.namespaceImports);
            context->LoadNamespaceImports(request.storage, &context->GetProblems(), request.namespaceImports);
        }
    }
    else
    {
        outcome.loaded = request.storage && qordfcontext_detail::ReadMainNTriples(*context, request);
        if (resolveImports)
            context->LoadOwlImports(request.storage, &context->GetProblems(), request.namespaceImports);
    }

    // Skipped only when a first build fails. A failed rebuild still gets its flags and its
    // load-time check.
    if (outcome.loaded || !firstBuild)
    {
        context->ComputeTypeFlags();
        if (request.loadTimeCheck && (context->GetLanguageLevel() == 3 || context->GetLanguageLevel() == 4))
            context->CheckSyntaxOnLoad(&context->GetProblems());
    }
    // Needs the type flags computed above, because the check sorts list nodes from other
    // individuals by them. The consistencyChecked flag lets the caller tell a negative verdict
    // from a check that never ran.
    if (request.onOpenAction == 2 && outcome.loaded && !request.newDocument)
    {
        outcome.consistencyChecked = true;
        outcome.consistent = context->CheckConsistency(&context->GetProblems());
    }
    return outcome;
}

bool ChangeRDFLanguageLevel(QoRDFDocumentContext& context, QoRDFLanguageLevel level)
{
    // The level is set first because CheckSyntax reads it from the context. Clearing the list
    // before the check leaves only the findings for the new level and their summary.
    context.SetLanguageLevel(level);
    context.GetProblems().clear();
    context.ResetTypeFlags();
    context.ComputeTypeFlags();
    return context.CheckSyntax(&context.GetProblems());
}

void ReloadAllRDFImports(QoRDFDocumentContext& context, QoDependencies* dependencies,
                         const QoRDFView_SettingsNSImports* namespaceImports)
{
    // This has to come first, as it empties the problem list and drops the imported documents; the
    // namespace imports then add to both. The flags wait until all imports are in, and the final
    // check does nothing at levels other than 3 and 4.
    context.ReloadImports(dependencies, namespaceImports);
    context.LoadNamespaceImports(dependencies, &context.GetProblems(), namespaceImports);
    context.ComputeTypeFlags();
    context.CheckSyntaxOnLoad(&context.GetProblems());
}
