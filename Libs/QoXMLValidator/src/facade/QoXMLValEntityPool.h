#pragma once

// The process-wide pool of the validator: the catalogue of schema documents by location and target
// namespace (starting with the four built-in ones), and the owner of the one validator of each kind
// that every facade borrows in turn. The pool is a member of the document graph, so that documents
// resting on a built-in grammar are marked changed with it; the graph never frees it: it lives from
// start-up to the ordered shutdown at exit.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "Libs/qocore/QoReferenceCounted.h"
#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"
#include "settings/QoDependencies.h"

class QoXMLData;
class QoXMLFileStorage;
class QoXMLValidator;
class QoXMLValidatorImpl;

class QoXMLVal_EntityPool : public QoDependenciesElement
{
public:
    // Validator codes of the pool.
    enum : int
    {
        CodeXMLValidator = 1,
        CodeSchemaValidator = 2,
    };
    // States of a document record.
    enum : int
    {
        StateNotLoaded = 0,
        StateNothingToLoad = 1,
        StateLoaded = 2,
    };

    struct DocumentRecord
    {
        DocumentRecord() = default;
        // The location is kept in its comparable form.
        DocumentRecord(const char16_t* location, const char16_t* targetNamespace, int validatorKind);

        QoString location;
        QoString targetNamespace;
        int state = StateNotLoaded;
        QoSymbol entity;
        QoXMLValidatorImpl* loader = nullptr; // not owned
        int validatorKind = 0;
    };
    using DocumentMap = std::map<std::u16string, DocumentRecord>;

    // Makes a validator for a code; null when there is none for it.
    using ValidatorFactory =
        std::function<QoXMLValidatorImpl*(int code, QoXMLValidator* owner, const QoSymbol& entity)>;

    // The pool with the four built-in documents; it publishes itself as the store's validator pool.
    QoXMLVal_EntityPool();
    QoXMLVal_EntityPool(const QoXMLVal_EntityPool&) = delete;
    QoXMLVal_EntityPool& operator=(const QoXMLVal_EntityPool&) = delete;
    ~QoXMLVal_EntityPool() override;

    // The graph does not own the pool: it only lets go of it.
    void Release() override {}

    // The pool made at start-up; null before start-up and after shutdown.
    static QoXMLVal_EntityPool* Instance();

    const QoSymbol& GetWhiteSpaceName() const noexcept { return whiteSpaceName; }

    // Inserts the record unless its location has one.
    void AddDocument(const DocumentRecord& record);
    // The record of the location (compared as the facade compares locations), or the empty record.
    const DocumentRecord& FindByLocation(const char16_t* location) const;
    // The first record in location order whose namespace is exactly the text, or the empty record.
    const DocumentRecord& FindByNamespace(const char16_t* targetNamespace) const;
    DocumentMap::iterator FindRecord(const DocumentRecord& record);
    DocumentMap::iterator End() { return documents.end(); }
    // Writes the record over the pool's record of its location, when there is one.
    void UpdateRecord(const DocumentRecord& record);
    const DocumentMap& GetDocuments() const noexcept { return documents; }
    // The record every failed look-up answers.
    static const DocumentRecord& EmptyRecord();

    // The validator of the document kind (1 XML/DTD, 16 XML Schema) for the version, rebound to the
    // owner and entity and reset. A version other than "1.0" raises; null when no validator of that
    // kind exists. The pool keeps the validator.
    QoXMLValidatorImpl* CreateValidator(int kind, const QoSymbol& version, QoXMLValidator* owner,
                                        const QoSymbol& entity, QoXMLData* versionAttribute);
    // Lets the validator of the record's kind prepare it once; false when there is nothing to do.
    bool PrepareDocument(const DocumentRecord& record, QoXMLValidator* owner, uint32_t flags);
    // A new validator for the code, or null.
    QoXMLValidatorImpl* NewValidator(int code, QoXMLValidator* owner, const QoSymbol& entity);
    // The validator kept for the code, or null.
    QoXMLValidatorImpl* GetValidator(int code) const;

    // The store is ending: the records of the built-in documents read through it are read again when
    // next asked for, and the kept validators let go of what they read from its trees.
    void ForgetStore(QoXMLFileStorage* store);

    // Replaces the way validators are made; the validators kept so far go.
    void SetValidatorFactory(ValidatorFactory factory);
    // Whether a validator of the code can be lent (it is made, without an owner, when not kept yet).
    bool LendsValidator(int code) { return ValidatorForCode(code, nullptr, QoSymbol()) != nullptr; }

private:
    QoXMLValidatorImpl* ValidatorForCode(int code, QoXMLValidator* owner, const QoSymbol& entity);

    QoSymbol whiteSpaceName;
    std::map<int, QoRefHandle<QoXMLValidatorImpl>> validators;
    DocumentMap documents;
    ValidatorFactory factory;
};

// The comparable form of a location text, as pool keys and SameLocation use it.
QoString MakeComparableLocation(const char16_t* location);
