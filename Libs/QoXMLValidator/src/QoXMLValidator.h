#pragma once

// QoXMLValidator: the one object through which the program loads, checks and validates XML
// documents. A facade lives on its user's stack; the documents it loads belong to the file store,
// the fragments it parses belong to it unless the caller keeps them, and it keeps the records of
// the errors its operations caught.

#include <climits>
#include <cstdint>
#include <set>
#include <vector>

#include "Libs/QoXMLValidator/src/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/QoXMLValidatorSymbolSpace.h"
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

class QoXMLValidator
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
    virtual ~QoXMLValidator();

    // Empties the lists, errors, base locations and fragments; the full form also starts a new root
    // symbol space.
    void Reset(bool full);
    QoDependencies* GetDependencies() const noexcept { return dependencies; }
    int GetVersion() const noexcept { return 1; }
    int32_t GetMode() const noexcept { return mode; }
    bool IsXBRLMode() const noexcept { return (flags & FlagXBRL) != 0; }
    QoRefHandle<QoXMLValidatorSymbolSpaceImpl>& GetRootSymbolSpace();

    // --- loading ---
    // The document of the location (resolved with the public identifier through the file store and
    // its catalog), parsed as the kind says; kind 5 tries a document, a DTD and an entity in turn.
    // Null with the error text set when it cannot be loaded. The node belongs to the file store; with
    // hold the store keeps it for the entity pool.
    QoXMLData* LoadDocument(const char16_t* publicId, const char16_t* location, int32_t kind,
                            QoSymbol& errorText, bool hold, QoXMLData* referencingNode);

    // --- document registry ---
    void RegisterDocument(QoXMLData* node, const QoSymbol& location);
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
    // The text parsed with the production of the kind (0 DTD declarations, 1 document, 2 entity
    // text) into a new fragment root on the context node's store; null with the error text set when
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
                                              QoXMLDataLocationList* subjectContext);
    const std::vector<QoXMLValidatorException>& GetErrorList() const noexcept { return errorList; }
    std::vector<QoXMLValidatorException>& GetWarningRecords() noexcept { return warningRecords; }
    std::vector<QoXMLValidatorException>& GetPendingRecords() noexcept { return pendingRecords; }
    QoSymbol& GetWarningList() noexcept { return warningList; }
    QoSymbol& GetWithdrawnEntities() noexcept { return withdrawnEntities; }

    // Kept by the validators themselves as their owner changes; a facade that ends makes each one it
    // still owns ownerless.
    void NoteValidator(QoXMLValidatorImpl* validator);
    void ForgetValidator(QoXMLValidatorImpl* validator);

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
    QoString DescribeFirstRecord() const;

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
    std::vector<QoXMLValidatorImpl*> ownedValidators; // not owned: they belong to the entity pool
};
