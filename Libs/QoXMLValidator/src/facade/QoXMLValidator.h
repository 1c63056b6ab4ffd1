#pragma once

// QoXMLValidator: the one object through which the program loads, checks and validates XML
// documents. A facade lives on its user's stack; the documents it loads belong to the file store,
// the fragments it parses belong to it unless the caller keeps them, and it keeps the records of
// the errors its operations caught.

#include <climits>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorInfo.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLValidatorSymbolSpace.h"
#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgTextPart.h"

class QoDependencies;
class QoXMLData;
class QoXMLDataLocationList;
class QoXMLValidatorImpl;

// The summary of a facade's first error.
struct QoXMLValidatorErrorReport
{
    int32_t kind = 0;
    QoString message;
    QoXMLData* node = nullptr;
    QoXMLAppOutputMsgLocationRef subject;
    int32_t firstPosition = 0;
    int32_t lastPosition = INT32_MAX;
    int32_t thirdNumber = 0;
};

// What reading schema documents records for the tools that show a schema: the raw id texts of schema
// elements and the annotation components, keyed by the (schema, referenced schema or none) pair they
// were read in, compared by object identity. The codes say where the item lay (inside an include,
// an import or a redefine).
struct QoXMLValMetadataEntry
{
    std::vector<uint32_t> codes;
    QoSymbol value;
};
using QoXMLValMetadataKey = std::pair<const void*, const void*>;
using QoXMLValMetadataRegistry = std::multimap<QoXMLValMetadataKey, QoXMLValMetadataEntry>;

// Told about the items that validation walks past without a governing declaration.
class QoXMLValPostValidationHook
{
public:
    virtual ~QoXMLValPostValidationHook() = default;
    virtual void OnElementStart(const QoInfoset_InformationItem& element, const QoSymbol& declaration) = 0;
    virtual void OnElementEnd(const QoInfoset_InformationItem& element, const QoSymbol& declaration) = 0;
    virtual void OnOtherNode(const QoInfoset_InformationItem& item) = 0;
};

// What callers outside the validator need of a facade.
class QoXMLValidatorInterface
{
public:
    virtual ~QoXMLValidatorInterface() = default;
    virtual QoXMLData* Validate(QoXMLData* node, bool withGrammarInfo, bool withHints, bool extraFlag) = 0;
    virtual QoXMLValidatorErrorReport& GetErrorReport(QoXMLValidatorErrorReport& out,
                                                      QoXMLDataLocationList* subjectContext) = 0;
    virtual QoDependencies* GetDependencies() const = 0;
    virtual void RegisterDocument(QoXMLData* node, const QoSymbol& location) = 0;
    virtual QoRefHandle<QoXMLValidatorInfoInterface>& GetInfo() = 0;
    virtual QoRefHandle<QoXMLValidatorSymbolSpaceImpl>& GetRootSymbolSpace() = 0;
    virtual void BindInfoValidators(QoXMLValidatorImpl** dtdValidator,
                                    QoXMLValidatorImpl** schemaValidator) = 0;
    virtual int GetVersion() const = 0;
};

class QoXMLValidator : public QoXMLValidatorInterface
{
public:
    // Document kinds of LoadDocument and ParseFragment.
    enum : int32_t
    {
        KindDTD = 0,
        KindXMLDocument = 1,
        KindEntity = 2,
        KindAny = 5,
    };

    QoXMLValidator(QoDependencies* graph, int32_t mode);
    QoXMLValidator(const QoXMLValidator&) = delete;
    QoXMLValidator& operator=(const QoXMLValidator&) = delete;
    ~QoXMLValidator() override;

    // Empties the lists, errors, base locations and fragments; the full form also starts a new root
    // symbol space.
    void Reset(bool full);
    QoDependencies* GetDependencies() const noexcept override { return dependencies; }
    int GetVersion() const noexcept override { return 1; }
    int32_t GetMode() const noexcept { return mode; }
    bool IsXBRLMode() const noexcept { return (flags & FlagXBRL) != 0; }
    QoRefHandle<QoXMLValidatorSymbolSpaceImpl>& GetRootSymbolSpace() override;

    // --- loading ---
    // The document of the location (resolved with the public identifier through the file store and
    // its catalog), parsed as the kind says; kind 5 tries a document, a DTD and an entity in turn.
    // Null with the error text set when it cannot be loaded, and errorKind, when given, the file error's
    // kind. The node belongs to the file store; with hold the store keeps it for the entity pool.
    QoXMLData* LoadDocument(const char16_t* publicId, const char16_t* location, int32_t kind,
                            QoSymbol& errorText, bool hold, QoXMLData* referencingNode,
                            int* errorKind = nullptr);

    // --- document registry ---
    void RegisterDocument(QoXMLData* node, const QoSymbol& location) override;
    QoXMLData* FindDocument(const QoSymbol& location) const;
    // The location of the registry entry whose document is the node, else the source URL of the
    // node's store, else the null symbol.
    QoSymbol GetDocumentLocation(QoXMLData* node) const;
    // "Unknown-" and the next value of the process-wide document counter.
    static QoSymbol MakeUnknownLocation();

    // --- base locations of the entities being processed, innermost last ---
    void PushBaseLocation(const QoSymbol& location);
    void PopBaseLocation();
    bool IsAtDocumentLevel() const;
    const QoSymbol& GetCurrentBaseLocation() const noexcept { return currentBaseLocation; }
    bool IsBaseLocationOnStack(const QoSymbol& location) const;

    // --- fragments ---
    // The text parsed with the production of the kind (0 DTD declarations, 1 document, 2 the
    // replacement text of an internal entity: content without a text declaration) into a new
    // fragment root on the context node's store; null with the error text set when
    // it does not parse, null for kind 5 and for no text. Unless keepOut, the facade owns the root.
    QoXMLData* ParseFragment(const QoSymbol& text, int32_t kind, QoSymbol& errorText, QoXMLData* context,
                             bool keepOut);
    void DeleteFragments();
    size_t GetFragmentCount() const noexcept { return fragments.size(); }

    // --- errors ---
    // Keeps a caught record as the current exception and in the error list (emptied first unless
    // append). Kind 240 is never kept.
    void RecordException(const QoXMLValidatorException& record, bool append);
    bool HasError() const noexcept { return currentException.kind != 0; }
    const QoXMLValidatorException* GetCurrentException() const;
    void ClearExceptions();
    QoXMLValidatorErrorReport& GetErrorReport(QoXMLValidatorErrorReport& out,
                                              QoXMLDataLocationList* subjectContext) override;
    const std::vector<QoXMLValidatorException>& GetErrorList() const noexcept { return errorList; }
    std::vector<QoXMLValidatorException>& GetWarningRecords() noexcept { return warningRecords; }
    std::vector<QoXMLValidatorException>& GetPendingRecords() noexcept { return pendingRecords; }
    QoSymbol& GetWarningList() noexcept { return warningList; }
    QoSymbol& GetWithdrawnEntities() noexcept { return withdrawnEntities; }

    // Kept by the validators themselves as their owner changes; a facade that ends makes each one it
    // still owns ownerless.
    void NoteValidator(QoXMLValidatorImpl* validator);
    void ForgetValidator(QoXMLValidatorImpl* validator);

    // --- validation runs ---
    // Run flag words of the callers.
    enum : uint32_t
    {
        RunNested = 0x1,
        RunValidate = 0x6500184,
        RunValidateWithInfo = 0x16100184,
        RunWithHints = 0x1800000,
        RunExtra = 0x20,
        RunNestedSchemaLoad = 0x6517D01, // or-ed into the caller's word
        RunNestedXIncludeSchema = 0x4517D01,
        RunNestedQNameSchema = 0x6517D81,
        RunXIncludeFacade = 0x7500180,
    };
    // A schema document that a schema references, run nested from the word of the outer load.
    static uint32_t NestedReferencedSchemaFlags(uint32_t outer) { return (outer & 0x700E823E) | 0x6510D81; }

    // Whether the information sets this facade builds take in what xi:include elements name (on by
    // default). Off, an include element is an element like any other.
    void SetResolveXIncludes(bool resolve) { resolveXIncludes = resolve; }
    bool ResolvesXIncludes() const { return resolveXIncludes; }

    // Validates a loaded document and answers the document node of the infoset it built, or null.
    // Errors are kept as records, never thrown.
    QoXMLData* Validate(QoXMLData* node, bool withGrammarInfo, bool withHints, bool extraFlag) override;
    // The run every validation goes through; true when no error was kept.
    bool PrepareValidation(QoXMLData* node, uint32_t runFlags);
    bool ValidateAsSchemaDocument(QoXMLData* node, uint32_t runFlags);
    // A DTD, or a schema document; anything else is an error.
    bool ValidateDocumentOfAnyKind(QoXMLData* node, bool withInfo, uint32_t runFlags);
    struct BuiltInAnswer
    {
        bool handled = false;
        bool result = false;
    };
    // The run's part for a document of the entity pool (record is a copy of its pool record).
    BuiltInAnswer LoadBuiltInDocument(QoXMLVal_EntityPool::DocumentRecord& record, uint32_t runFlags);

    QoInfoset_InformationItem GetValidatedInfoset() const { return validatedInfoset; }
    QoXMLData* GetValidatedNode() const noexcept { return validatedNode; }

    // --- schema metadata: emptied when a run that is not nested starts ---
    QoXMLValMetadataRegistry& GetIdRegistry() noexcept { return idRegistry; }
    QoXMLValMetadataRegistry& GetAnnotationRegistry() noexcept { return annotationRegistry; }
    // Not owned; null when none.
    QoXMLValPostValidationHook* GetPostValidationHook() const noexcept { return postValidationHook; }
    void SetPostValidationHook(QoXMLValPostValidationHook* hook) noexcept { postValidationHook = hook; }

    // --- grammar information ---
    // The installed information object, owned by this facade while it is handed out.
    QoRefHandle<QoXMLValidatorInfoInterface>& GetInfo() override;
    // Installs the object (a null one too) and answers what GetInfo answers through the handle.
    void SetInfo(QoRefHandle<QoXMLValidatorInfoInterface>& info);
    // Borrows the pool's validators for the information object's grammar; null where there is none.
    void BindInfoValidators(QoXMLValidatorImpl** dtdValidator, QoXMLValidatorImpl** schemaValidator) override;

protected:
    // Schema-location hints of the document element and its descendants, and the loading of their
    // schemas: true when a schema was taken from them (or, without run flag 0x800000, when the
    // document's entity already references some). A failing hint raises.
    virtual bool FindSchemaLocationHints(QoXMLData* element);
    virtual bool LoadSchemasFromHints(QoXMLData* element, uint32_t runFlags);

private:
    enum : uint8_t
    {
        FlagXBRL = 2,
    };

    static QoRefHandle<QoXMLValidatorSymbolSpaceImpl> MakeRootSymbolSpace(QoXMLValidator* owner);
    // One attempt of one kind; errorKind receives the file error's kind on failure.
    QoXMLData* LoadDocumentOfKind(const char16_t* publicId, const char16_t* location, int32_t kind,
                                  QoSymbol& errorText, bool hold, QoXMLData* referencingNode, int& errorKind);
    static void ResetReport(QoXMLValidatorErrorReport& report);
    // The report's text when no record yields a message line.

    QoRefHandle<QoXMLValidatorSymbolSpaceImpl> rootSymbolSpace;
    QoDependencies* dependencies;
    QoSymbol documentSet;
    QoSymbol warningList;
    QoXMLValidatorException currentException;
    QoSymbol baseLocationStack;
    QoSymbol currentBaseLocation;
    QoXMLData* validatedNode = nullptr;
    int32_t mode;
    std::set<QoXMLData*> fragments;
    std::vector<QoXMLValidatorException> errorList;
    std::vector<QoXMLValidatorException> warningRecords;
    QoSymbol withdrawnEntities;
    std::vector<QoXMLValidatorException> pendingRecords;
    QoXMLValidatorErrorReport cachedReport;
    uint8_t flags = 0;
    bool resolveXIncludes = true;
    std::vector<QoXMLValidatorImpl*> ownedValidators; // not owned: they belong to the entity pool
    QoInfoset_InformationItem validatedInfoset;
    QoXMLValMetadataRegistry idRegistry;
    QoXMLValMetadataRegistry annotationRegistry;
    QoXMLValPostValidationHook* postValidationHook = nullptr;
    QoRefHandle<QoXMLValidatorInfoInterface> info = DefaultInfo();

    // The process-wide default information object; starts the validator's objects when needed.
    static QoXMLValidatorInfoInterface* DefaultInfo();
    // A run's last step: a new entry object over the document's entity (with run flag 0x8 over an
    // entity that joins the installed grammar and the document's); none with 0x4 alone.
    void InstallRunInfo(QoXMLData* node, uint32_t runFlags, const QoSymbol& location,
                        const QoSymbol& documentEntity);
    // The steps of a run after the built-in documents; throws the records it meets.
    bool RunPasses(QoXMLData* node, uint32_t runFlags, const QoSymbol& location,
                   QoXMLVal_EntityPool::DocumentRecord& record);
};
