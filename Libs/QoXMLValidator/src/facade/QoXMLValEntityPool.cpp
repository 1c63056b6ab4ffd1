/*
 * Keeps a map of schema document records keyed by comparable location, and one lazily made
 * validator per code that callers borrow in turn. Creating the pool publishes it to the store code
 * and registers a callback, through which an ending store makes the pool drop whatever was read
 * from that store's trees. A request for a validator goes from the document kind to a pool code,
 * then to the kept validator or the factory, and the result is rebound to the new owner before
 * use.
 */
#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"

#include <string_view>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorImpl.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/qocore/QoFixedBlockPool.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLValidatorDocumentInfo.h"

namespace qovalidator_detail
{
QoString ComparableLocation(const char16_t* text);

constexpr const char16_t* kPoolSourceUnit = u"Libs\\QoXMLValidator\\src\\QoXMLVal_EntityPool";
QoXMLVal_EntityPool* poolInstance = nullptr;

// A plain function, because the store's callback carries no pool pointer; the null test covers a
// store that ends when no pool exists.
void ForgetEndingStore(QoXMLFileStorage* store)
{
    if (poolInstance != nullptr)
        poolInstance->ForgetStore(store);
}

bool IsVersionOne(const QoSymbol& version)
{
    return version.c_str() != nullptr && std::u16string_view(version.c_str()) == u"1.0";
}
} // namespace qovalidator_detail

QoString MakeComparableLocation(const char16_t* location)
{
    return qovalidator_detail::ComparableLocation(location ? location : u"");
}

QoXMLVal_EntityPool::DocumentRecord::DocumentRecord(const char16_t* text, const char16_t* name, int kind)
    : location(MakeComparableLocation(text)), targetNamespace(name ? name : u""), validatorKind(kind)
{
}

const QoXMLVal_EntityPool::DocumentRecord& QoXMLVal_EntityPool::EmptyRecord()
{
    static const DocumentRecord empty;
    return empty;
}

QoXMLVal_EntityPool::QoXMLVal_EntityPool() : whiteSpaceName(u"whiteSpace")
{
    qovalidator_detail::poolInstance = this;
    SetValidatorEntityPool(this);
    SetStoreEndingHandler(&qovalidator_detail::ForgetEndingStore);
    // This is the one built-in record with a validator kind, so PrepareDocument has work for it
    // and returns false at once for the other three.
    AddDocument(DocumentRecord(u"morvane://ystream/XMLSchema.xsd", u"http://www.w3.org/2001/XMLSchema",
                               CodeSchemaValidator));
    AddDocument(DocumentRecord(u"morvane://ystream/XMLSchema-instance.xsd",
                               u"http://www.w3.org/2001/XMLSchema-instance", 0));
    AddDocument(DocumentRecord(u"morvane://ystream/xml.xsd", u"http://www.w3.org/XML/1998/namespace", 0));
    AddDocument(DocumentRecord(u"morvane://ystream/XInclude.xsd", u"http://www.w3.org/2001/XInclude", 0));
}

QoXMLVal_EntityPool::~QoXMLVal_EntityPool()
{
    // Entities first: their components may still point at the validators.
    for (auto& [key, record] : documents)
        record.entity.Release();
    documents.clear();
    validators.clear();
    QoXMLDataStore::ReleaseDefaultStoreObjects();
    QoFixedBlockPool::DestroyAllRegistered();
    // Published pointers are cleared only while they still name this pool, so destroying it does
    // not unhook another that has taken its place.
    if (GetValidatorEntityPool() == this)
    {
        SetValidatorEntityPool(nullptr);
        SetStoreEndingHandler(nullptr);
    }
    if (qovalidator_detail::poolInstance == this)
        qovalidator_detail::poolInstance = nullptr;
}

QoXMLVal_EntityPool* QoXMLVal_EntityPool::Instance()
{
    return qovalidator_detail::poolInstance;
}

void QoXMLVal_EntityPool::AddDocument(const DocumentRecord& record)
{
    // An existing record wins: its state and loaded entity are not overwritten by a second
    // insertion.
    documents.try_emplace(std::u16string(record.location.c_str()), record);
}

const QoXMLVal_EntityPool::DocumentRecord& QoXMLVal_EntityPool::FindByLocation(const char16_t* location) const
{
    if (location == nullptr || *location == 0)
        return EmptyRecord();
    const auto found = documents.find(std::u16string(MakeComparableLocation(location).c_str()));
    return found == documents.end() ? EmptyRecord() : found->second;
}

const QoXMLVal_EntityPool::DocumentRecord& QoXMLVal_EntityPool::FindByNamespace(const char16_t* name) const
{
    // A null name is looked up as the empty text, so it matches a record that has no target
    // namespace.
    const std::u16string_view wanted = name ? name : u"";
    for (const auto& [key, record] : documents)
        if (std::u16string_view(record.targetNamespace.c_str()) == wanted)
            return record;
    return EmptyRecord();
}

QoXMLVal_EntityPool::DocumentMap::iterator QoXMLVal_EntityPool::FindRecord(const DocumentRecord& record)
{
    return documents.find(std::u16string(record.location.c_str()));
}

void QoXMLVal_EntityPool::UpdateRecord(const DocumentRecord& record)
{
    const auto found = FindRecord(record);
    if (found != documents.end())
        found->second = record;
}

QoXMLValidatorImpl* QoXMLVal_EntityPool::NewValidator(int code, QoXMLValidator* owner, const QoSymbol& entity)
{
    if (code != CodeXMLValidator && code != CodeSchemaValidator)
        return nullptr;
    // No validator class is built in yet: without a factory every caller goes on without one.
    return factory ? factory(code, owner, entity) : nullptr;
}

QoXMLValidatorImpl* QoXMLVal_EntityPool::GetValidator(int code) const
{
    const auto found = validators.find(code);
    return found == validators.end() ? nullptr : found->second.GetPointer();
}

QoXMLValidatorImpl* QoXMLVal_EntityPool::ValidatorForCode(int code, QoXMLValidator* owner,
                                                          const QoSymbol& entity)
{
    if (QoXMLValidatorImpl* kept = GetValidator(code))
        return kept;
    QoXMLValidatorImpl* made = NewValidator(code, owner, entity);
    // A failed attempt is not stored, so the next request asks the factory again.
    if (made != nullptr)
        validators[code] = made;
    return made;
}

QoXMLValidatorImpl* QoXMLVal_EntityPool::CreateValidator(int kind, const QoSymbol& version,
                                                         QoXMLValidator* owner, const QoSymbol& entity,
                                                         QoXMLData* versionAttribute)
{
    // Code 0 stands for any other kind; NewValidator refuses it, so the result is null. Kind 16
    // becomes code 2 and kind 1 stays code 1. The version is checked before the look-up, so a
    // wrong one is reported even when no validator can be made.
    int code = 0;
    if (kind == 1 || kind == 16)
    {
        if (!qovalidator_detail::IsVersionOne(version))
            RaiseValidationError(
                kind == 1 ? k_XMLWFC_XMLProduction : k_Schema_VersionNum, qovalidator_detail::kPoolSourceUnit,
                __LINE__, kind == 1 ? u"VersionNum" : nullptr,
                QoXMLValidatorExceptionValue::Make(version, QoSymbol()), nullptr, versionAttribute);
        code = kind == 1 ? CodeXMLValidator : CodeSchemaValidator;
    }
    QoXMLValidatorImpl* validator = ValidatorForCode(code, owner, entity);
    if (validator == nullptr)
        return nullptr;
    // A kept validator is still bound to its previous borrower, so owner and entity are replaced
    // before Reset and before the caller sees it.
    validator->SetOwner(owner);
    validator->SetEntity(entity);
    validator->Reset();
    return validator;
}

bool QoXMLVal_EntityPool::PrepareDocument(const DocumentRecord& record, QoXMLValidator* owner, uint32_t flags)
{
    if (record.validatorKind == 0)
        return false;
    QoXMLValidatorImpl* validator = GetValidator(record.validatorKind);
    if (validator != nullptr)
    {
        validator->SetOwner(owner);
        validator->SetEntity(QoSymbol());
    }
    else
        validator = ValidatorForCode(record.validatorKind, owner, QoSymbol());
    // The kind is cleared in a copy and written back before Prepare runs. A later call with the
    // record looked up afresh therefore returns false, even if no validator could be made or
    // Prepare failed.
    DocumentRecord used = record;
    used.validatorKind = 0;
    UpdateRecord(used);
    return validator != nullptr && validator->Prepare(flags);
}

void QoXMLVal_EntityPool::ForgetStore(QoXMLFileStorage* store)
{
    if (store == nullptr)
        return;
    // Climbs from the node to the root of its tree, since the store is asked about whole trees; a
    // null node belongs to no store.
    const auto inStore = [store](QoXMLData* node)
    {
        while (node != nullptr && node->GetParent() != nullptr)
            node = node->GetParent();
        return node != nullptr && store->FindRecordByTree(node) != nullptr;
    };
    for (auto& [key, record] : documents)
    {
        const QoXMLVal_entityImpl* entity = QoXMLVal_entity(record.entity).GetImpl();
        if (record.state != StateLoaded || entity == nullptr || !inStore(entity->rootNode))
            continue;
        // Location and namespace stay, so look-ups still find the record; only the loaded content
        // is dropped and the state goes back to not loaded.
        record.entity.Release();
        record.loader = nullptr;
        record.state = StateNotLoaded;
    }
    // The cast also gives null when no schema validator is kept, so nothing is made just to be
    // told to forget.
    if (auto* schema = dynamic_cast<QoXMLVal_SchemaValidator_1_0*>(GetValidator(CodeSchemaValidator)))
        schema->ForgetTrees(inStore);
}

void QoXMLVal_EntityPool::SetValidatorFactory(ValidatorFactory made)
{
    // Without this, ValidatorForCode would go on returning validators made by the previous
    // factory.
    validators.clear();
    factory = std::move(made);
}
