/*
 * Keeps the state a caller needs around XML validation: a registry of documents by location, a
 * stack of base locations, parsed fragments, kept errors and the root symbol space. Loading asks
 * the registry first and the file store second, and turns a file error into a text and an error
 * kind. Fragments are parsed from text and belong to the facade unless the caller takes them.
 * Caught exceptions go into a list and a current record, from which the error report is built on
 * demand and cached until the errors change. Reset empties most of this state, and the destructor
 * first cuts the links by which longer-lived objects could reach back.
 */
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"

#include <string>

#include "Libs/QoXMLValidator/src/facade/MarkwrightBaseURI.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorImpl.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorPath.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLineHelper.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataDTDDocStruct.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "io/store/QoXMLValidatorDocumentInfo.h"
#include "resources/resource.h"

// The symbol space is the first member declared, so it is created while the other members are
// still uninitialized; it receives the owner only as a pointer.
QoXMLValidator::QoXMLValidator(QoDependencies* graph, int32_t modeWord)
    : rootSymbolSpace(MakeRootSymbolSpace(this)), dependencies(graph), mode(modeWord)
{
}

// The loop ends because a validator that loses its owner takes itself off ownedValidators through
// ForgetValidator. Taking the last entry afresh each time avoids iterating over a vector that
// shrinks meanwhile.
QoXMLValidator::~QoXMLValidator()
{
    // Validators outlive the facade; none of them may reach it afterwards.
    while (!ownedValidators.empty())
        ownedValidators.back()->SetOwner(nullptr);
    // Covers the shared default object too, which Reset leaves alone and which lives on after this
    // facade. The comparison spares an object that another facade has taken over in the meantime.
    if (!info.IsNull() && info->GetValidator() == this)
        info->SetValidator(nullptr);
    // A full reset installs a fresh symbol space owned by this facade, so the owner can only be
    // cleared after this call, not before.
    Reset(true);
    // The symbol space outlives the facade when entities hold it; it no longer has an owner.
    if (!rootSymbolSpace.IsNull())
        rootSymbolSpace->SetOwner(nullptr);
}

void QoXMLValidator::NoteValidator(QoXMLValidatorImpl* validator)
{
    ownedValidators.push_back(validator);
}

void QoXMLValidator::ForgetValidator(QoXMLValidatorImpl* validator)
{
    // Erases every entry equal to the pointer, and does nothing when there is none.
    std::erase(ownedValidators, validator);
}

// Builds the set "/" holding two empty sets, "/unresolved" and "/entities", and wraps it in a
// space that points back to the owner without keeping it alive.
QoRefHandle<QoXMLValidatorSymbolSpaceImpl> QoXMLValidator::MakeRootSymbolSpace(QoXMLValidator* owner)
{
    QoSymbol root = QoSymbol::MakeSet(QoSymbol(u"/"));
    root.SetInsert(QoSymbol::MakeSet(QoSymbol(u"/unresolved")), false);
    root.SetInsert(QoSymbol::MakeSet(QoSymbol(u"/entities")), false);
    QoRefHandle<QoXMLValidatorSymbolSpaceImpl> space(new QoXMLValidatorSymbolSpaceImpl(root, owner));
    return space;
}

QoRefHandle<QoXMLValidatorSymbolSpaceImpl>& QoXMLValidator::GetRootSymbolSpace()
{
    if (rootSymbolSpace.IsNull())
        rootSymbolSpace = MakeRootSymbolSpace(this);
    return rootSymbolSpace;
}

// Both forms leave documentSet alone, so registered documents are still found afterwards. The full
// form also replaces the symbol space and goes back to the default information object.
void QoXMLValidator::Reset(bool full)
{
    warningList.Release();
    ClearExceptions();
    withdrawnEntities.Release();
    if (full)
    {
        // Entities may still hold the old space, so it is made ownerless before the handle lets go
        // of it.
        if (!rootSymbolSpace.IsNull())
            rootSymbolSpace->SetOwner(nullptr);
        rootSymbolSpace = MakeRootSymbolSpace(this);
    }
    baseLocationStack.Release();
    validatedNode = nullptr;
    validatedInfoset = QoInfoset_InformationItem();
    // The default object is shared by the whole process and is already what a reset would install,
    // so it is neither detached nor replaced here.
    if (full && info.GetPointer() != DefaultInfo())
    {
        // Editors may keep the replaced object; it must not reach this facade once it ends.
        if (!info.IsNull() && info->GetValidator() == this)
            info->SetValidator(nullptr);
        info = DefaultInfo();
    }
    DeleteFragments();
}

// ---- loading ----

namespace qovalidator_detail
{
// Climbs the parent links to the topmost node, because the file store finds its records by the
// root of a tree. A null node gives null.
QoXMLData* DocumentRoot(QoXMLData* node)
{
    while (node != nullptr && node->GetParent() != nullptr)
        node = node->GetParent();
    return node;
}
} // namespace qovalidator_detail

QoXMLData* QoXMLValidator::LoadDocument(const char16_t* publicId, const char16_t* location, int32_t kind,
                                        QoSymbol& errorText, bool hold, QoXMLData* referencingNode,
                                        int* errorKind)
{
    int ignored = QoXMLFileError::KindNone;
    // Binding to a local when the caller passed no errorKind lets the code below write the kind
    // without testing for null.
    int& lastKind = errorKind ? *errorKind : ignored;
    lastKind = QoXMLFileError::KindNone;
    // Without a store, or with neither identifier, the answer is null and errorText keeps what the
    // caller had in it.
    if (dependencies == nullptr || (publicId == nullptr && location == nullptr))
        return nullptr;
    if (kind != KindAny)
        return LoadDocumentOfKind(publicId, location, kind, errorText, hold, referencingNode, lastKind);

    // A DTD or an entity is never a well-formed document, so a syntax error of one attempt does not
    // end the search; any other error (not found, no access) would end every attempt alike.
    QoSymbol firstError;
    for (const int32_t attempt : {KindXMLDocument, KindDTD, KindEntity})
    {
        QoSymbol attemptError;
        int attemptKind = QoXMLFileError::KindNone;
        if (QoXMLData* node = LoadDocumentOfKind(publicId, location, attempt, attemptError, hold,
                                                 referencingNode, attemptKind))
        {
            lastKind = QoXMLFileError::KindNone;
            return node;
        }
        // An attempt may fail without any text, for instance when the dependencies object is not a
        // file store; that neither ends the search nor counts as an error.
        if (attemptError.IsNull())
            continue;
        if (attemptKind != QoXMLFileError::KindScanner)
        {
            errorText = attemptError;
            lastKind = attemptKind;
            return nullptr;
        }
        // Only the first syntax error is kept. When all three attempts fail in the scanner, the
        // caller reads the message of the XML document attempt, not the one of the entity attempt.
        if (firstError.IsNull())
        {
            firstError = attemptError;
            lastKind = attemptKind;
        }
    }
    if (!firstError.IsNull())
        errorText = firstError;
    return nullptr;
}

// One attempt in three steps: the registry, then the store with the resolved location, then the
// translation of the file error into errorText and errorKind.
QoXMLData* QoXMLValidator::LoadDocumentOfKind(const char16_t* publicId, const char16_t* location,
                                              int32_t kind, QoSymbol& errorText, bool hold,
                                              QoXMLData* referencingNode, int& errorKind)
{
    if (location != nullptr)
    {
        // The lookup uses the location as given, before any resolving. A registered document is
        // answered whatever kind was asked for, and hold has no effect on it.
        if (QoXMLData* known = FindDocument(QoSymbol(location)))
            return known;
    }
    QoXMLFileStorage* storage = dynamic_cast<QoXMLFileStorage*>(dependencies);
    if (storage == nullptr)
        return nullptr;

    QoXMLFileError error;
    QoString absolute;
    storage->ResolveLocation(absolute, location, publicId);
    QoXMLData* node = nullptr;
    if (!absolute.IsEmpty())
    {
        // The record of the document that holds the referencing node, passed on so that the store
        // knows where the request came from; null when no node was given.
        QoXMLFileStorageRecord* referencing =
            referencingNode ? storage->FindRecordByTree(qovalidator_detail::DocumentRoot(referencingNode))
                            : nullptr;
        QoXMLFileStorageRecord* record = nullptr;
        node = storage->LoadDocument(absolute.c_str(), kind, error, &record, referencing, nullptr, nullptr,
                                     false);
        if (node != nullptr)
        {
            // Held documents change with the pool: marking the pool changed reaches each of them.
            if (hold && location != nullptr && record != nullptr)
            {
                // Keeping the record and linking it to the pool go together: the first keeps the
                // document loaded, the second lets a change of the pool reach it.
                record->Keep();
                if (QoDependenciesElement* pool = GetValidatorEntityPool())
                {
                    // The product's store starts with the pool; any other store takes it in now.
                    if (!pool->IsRegistered())
                        dependencies->AddElement(pool);
                    dependencies->Add(record, pool);
                }
            }
            else if (location != nullptr && record != nullptr)
            {
                // A built-in document that its pool record has not taken yet stays loaded for it.
                const QoXMLVal_EntityPool* pool = QoXMLVal_EntityPool::Instance();
                const QoXMLVal_EntityPool::DocumentRecord* known =
                    pool ? &pool->FindByLocation(absolute.c_str()) : nullptr;
                // An empty location in the pool's answer means that the pool does not know this
                // document, so only known documents that are not yet loaded are kept.
                if (known != nullptr && !known->location.IsEmpty() &&
                    known->state != QoXMLVal_EntityPool::StateLoaded)
                    record->Keep();
            }
            return node;
        }
    }
    errorKind = error.GetKind();
    // Syntax errors are wrapped in the well-formedness message; other file errors pass their own
    // text. An error without text clears errorText, which LoadDocument reads as no error to
    // report.
    if (error.GetKind() == QoXMLFileError::KindScanner)
    {
        QoString wrapped;
        wrapped.FormatResource(IDS_VALIDATOR_WELLFORMEDNESS_VIOLATION, error.GetMessage().c_str());
        errorText = wrapped.c_str();
    }
    else if (!error.GetMessage().IsEmpty())
        errorText = error.GetMessage().c_str();
    else
        errorText = QoSymbol();
    return nullptr;
}

// ---- document registry ----

void QoXMLValidator::RegisterDocument(QoXMLData* node, const QoSymbol& location)
{
    // Entries compare by location alone, so a probe without a node finds the entry whatever node
    // it carries.
    QoSymbol probe = QoXMLValidatorPath::Make(location, nullptr);
    const QoSymbol& found = documentSet.SetFind(probe);
    if (!found.IsNull())
    {
        // Registering a location again swaps the node inside the existing entry. This is possible
        // in place because the node plays no part in the lookup.
        static_cast<QoXMLValidatorPath::Impl*>(found.GetPointer())->SetNode(node);
        return;
    }
    if (documentSet.IsNull())
        documentSet = QoSymbol::MakeSet(QoSymbol());
    documentSet.SetInsert(QoXMLValidatorPath::Make(location, node), false);
}

QoXMLData* QoXMLValidator::FindDocument(const QoSymbol& location) const
{
    if (documentSet.IsNull() || location.IsNull())
        return nullptr;
    const QoSymbol& found = documentSet.SetFind(QoXMLValidatorPath::Make(location, nullptr));
    return found.IsNull() ? nullptr : found.GetXMLData();
}

// Asks three sources in turn: the file store, the registry, and the source URL of the node's own
// store. The first that knows the node wins.
QoSymbol QoXMLValidator::GetDocumentLocation(QoXMLData* node) const
{
    if (node == nullptr)
        return QoSymbol();
    if (QoXMLFileStorage* storage = dynamic_cast<QoXMLFileStorage*>(dependencies))
    {
        // The store is asked for the root of the tree, so a node deep inside a document gets the
        // document's location too.
        if (QoXMLFileStorageRecord* record =
                storage->FindRecordByTree(qovalidator_detail::DocumentRoot(node)))
            return QoSymbol(record->GetIdentifierText().c_str());
    }
    if (!documentSet.IsNull())
    {
        for (QoSymbol::Iterator it(documentSet.NewIteratorImpl()); it.IsValid(); it.Next())
        {
            // Unlike the store lookup, this compares the node itself, so a descendant of a
            // registered node does not match here.
            if (it.GetCurrent().GetXMLData() == node)
            {
                QoSymbol name;
                return it.GetCurrent().GetName(name);
            }
        }
    }
    QoXMLDataStore* store = node->GetStore();
    return QoSymbol(store ? store->GetSourceURL() : nullptr);
}

QoSymbol QoXMLValidator::MakeUnknownLocation()
{
    // With a counter value of 7 the result is "Unknown-7". The digits are plain ASCII, so copying
    // them char by char into UTF-16 is exact.
    const std::string number = std::to_string(QoXMLValidatorSymbolSpaceImpl::NextDocumentNumber());
    std::u16string text = u"Unknown-";
    text.append(number.begin(), number.end());
    return QoSymbol(text);
}

// ---- base locations ----

void QoXMLValidator::PushBaseLocation(const QoSymbol& location)
{
    // The location is kept twice: as the current one for quick access, and on the stack so that
    // PopBaseLocation can restore it. Each push needs its pop.
    currentBaseLocation = location;
    baseLocationStack.VectorAppend(MarkwrightBaseURIImpl::Make(location), true, false);
}

void QoXMLValidator::PopBaseLocation()
{
    QoSymbol removed;
    baseLocationStack.VectorPopBack(removed, true);
    // The count is taken after the removal, so the last entry is now the enclosing entity. After
    // pushing A and then B, a pop makes A current again.
    const uint64_t count = baseLocationStack.GetCount();
    if (count > 0)
    {
        const QoSymbol& last = baseLocationStack.VectorGetAt(count - 1);
        currentBaseLocation = static_cast<const MarkwrightBaseURIImpl*>(last.GetPointer())->GetLocation();
    }
}

bool QoXMLValidator::IsAtDocumentLevel() const
{
    // The document itself accounts for one entry, so a count of 0 or 1 is document level and 2 or
    // more means inside a nested entity.
    return baseLocationStack.GetCount() < 2;
}

bool QoXMLValidator::IsBaseLocationOnStack(const QoSymbol& location) const
{
    // Looks through every level, not just the innermost, so an entity that leads back to one still
    // being processed is recognized at any depth.
    const uint64_t count = baseLocationStack.GetCount();
    for (uint64_t i = 0; i < count; ++i)
    {
        const QoSymbol& entry = baseLocationStack.VectorGetAt(i);
        if (static_cast<const MarkwrightBaseURIImpl*>(entry.GetPointer())->GetLocation() == location)
            return true;
    }
    return false;
}

// ---- fragments ----

QoXMLData* QoXMLValidator::ParseFragment(const QoSymbol& text, int32_t kind, QoSymbol& errorText,
                                         QoXMLData* context, bool keepOut)
{
    if (text.IsNull())
        return nullptr;
    // Without a context node the fragment root is created with a null store.
    QoXMLDataStore* store = context ? context->GetStore() : nullptr;
    QoXMLData* root = nullptr;
    if (kind == KindDTD)
        root = new QoXMLDataDTDDocStructFragment(store);
    else if (kind == KindXMLDocument || kind == KindEntity)
        root = new QoXMLDataXMLDocStructFragment(store);
    else
        return nullptr;

    // Replacement texts keep blank text as the documents they stand in do.
    const QoXMLFileStorage* storage = dynamic_cast<const QoXMLFileStorage*>(dependencies);
    // Without a file store to ask, blank text is dropped.
    const bool dropBlankText = storage == nullptr || !storage->KeepsBlankText();
    QoXMLScannerDriver driver(false);
    // Entity text is the replacement text of an internal entity: content, which, unlike an external
    // entity, may not begin with a text declaration.
    const bool parsed =
        kind == KindEntity
            ? driver.ParseStringIntoXMLData(root, text.c_str(), QoXMLScannerDriver::ProductionContent, false,
                                            &QoXMLDataInitializer::Instance(), false, dropBlankText)
            : driver.ParseStringIntoXMLDataByKind(root, text.c_str(), kind, &QoXMLDataInitializer::Instance(),
                                                  false, dropBlankText);
    // The root is not in the fragments set yet and the caller gets null, so it has to be deleted
    // here.
    if (!parsed)
    {
        QoString message;
        driver.GetLastError().GetMessageText(message);
        QoString wrapped;
        wrapped.FormatResource(IDS_VALIDATOR_WELLFORMEDNESS_VIOLATION, message.c_str());
        errorText = wrapped.c_str();
        root->DeleteSelf();
        root = nullptr;
    }
    // A failed parse leaves nothing to own.
    if (!keepOut && root != nullptr)
        fragments.insert(root);
    return root;
}

void QoXMLValidator::DeleteFragments()
{
    // The member set is emptied before the first deletion, so it never lists a root that is
    // already gone. Roots that ParseFragment returned without keepOut are dead after this call,
    // and so after any Reset.
    std::set<QoXMLData*> doomed;
    doomed.swap(fragments);
    for (QoXMLData* fragment : doomed)
        fragment->DeleteSelf();
}

// ---- errors ----

void QoXMLValidator::ResetReport(QoXMLValidatorErrorReport& report)
{
    // The default report has kind 0, which GetErrorReport takes as not built yet.
    report = QoXMLValidatorErrorReport();
}

void QoXMLValidator::RecordException(const QoXMLValidatorException& record, bool append)
{
    // An internal abort leaves everything as it was: the current exception, the list and the
    // cached report.
    if (record.kind == k_Internal_Abort)
        return;
    // The cached report describes the previous state, so it is dropped and built again on the next
    // request.
    ResetReport(cachedReport);
    // The newest record becomes current even when appending: after A and then an appended B, the
    // list holds A and B while the current exception is B.
    currentException = record;
    if (!append)
        errorList.clear();
    errorList.push_back(record);
    if (record.validator != nullptr)
        record.validator->WithdrawUnmarkedEntitiesOfOwner(this);
}

const QoXMLValidatorException* QoXMLValidator::GetCurrentException() const
{
    // Kind 0 marks the empty record. The pointer leads to the member itself, so a later
    // RecordException or ClearExceptions changes what the caller sees through it.
    return currentException.kind != 0 ? &currentException : nullptr;
}

// The warning list and the withdrawn entities are not touched here; Reset releases those itself.
void QoXMLValidator::ClearExceptions()
{
    currentException = QoXMLValidatorException();
    errorList.clear();
    warningRecords.clear();
    pendingRecords.clear();
    ResetReport(cachedReport);
}

QoXMLValidatorErrorReport& QoXMLValidator::GetErrorReport(QoXMLValidatorErrorReport& out,
                                                          QoXMLDataLocationList* subjectContext)
{
    // A report with a nonzero kind is reused until the errors change, so subjectContext counts
    // only in the call that builds it. With no error the kind stays 0 and each call builds the
    // report anew.
    if (cachedReport.kind == 0)
    {
        ResetReport(cachedReport);
        cachedReport.kind = currentException.kind;
        QoXMLAppOutputMsgLineVector lines;
        CollectValidatorMessageLines(this, lines, CollectErrorLines);
        if (lines.empty())
            cachedReport.message.LoadString(IDS_VALIDATOR_NO_ERROR);
        else
        {
            cachedReport.message = RenderMessageLinesAsText(lines);
            // A stop by the entity expansion limits is one line whose detail, the entity stopped,
            // is its child: a report of one line would not say what the limit stopped.
            if (currentException.kind == k_Other_RecursionLimitReached &&
                !lines.front()->GetChildLines().empty())
            {
                // The detail is added after a space, so a line "L" with the child "C" reads "L C".
                // An empty detail adds nothing, not even the space.
                const QoString detail = RenderMessageLinesAsText(lines.front()->GetChildLines());
                if (!detail.IsEmpty())
                    cachedReport.message += (u" " + std::u16string(detail.c_str())).c_str();
            }
        }
        cachedReport.node = currentException.node;
        // The subject comes from the first message line, and only when the caller supplied a
        // context to locate it in.
        if (subjectContext != nullptr && !lines.empty())
            cachedReport.subject = lines.front()->GetSubjectPart(subjectContext);
    }
    // The caller gets a copy, so its report keeps its values when the cached one is reset later.
    out = cachedReport;
    return out;
}
