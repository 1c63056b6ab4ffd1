#pragma once

// Resolution of a resource to a real file under the active configuration: file and folder
// resources give a path, execution resources run their product on the design file and give the
// file the run produced. The products themselves are reached through QoGlobalResourcesProductRunner;
// unless another one is set, through automation (QoGlobalResourcesCOMRunner), where a product that
// is not registered counts as not installed.

#include <cstdint>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIOError.h"
#include "globalresources/QoGlobalResources.h"
#include "settings/QoAppOutputCore_Line.h"

// What one run of a product gives back.
struct QoGlobalResourcesRunResult
{
    int32_t code = 0; // the run's state: 0 done
    bool produced = false;
    QoString statusText;
    QoAppOutputCore_LinePtrList lines; // the product's own lines
    bool linesHaveErrors = false;      // some line, at any depth, is an error
};

// The seam to the sibling products.
class QoGlobalResourcesProductRunner
{
public:
    virtual ~QoGlobalResourcesProductRunner() = default;
    virtual bool IsInstalled(int32_t application) = 0;
    // Runs the design with the prepared entries; subPath selects the output (empty for none).
    virtual QoGlobalResourcesRunResult Run(int32_t application, const QoString& designFile,
                                           QoAppExecFileEntries& entries, const QoString& subPath,
                                           const QoString& designFolder) = 0;
};
// Not owned; null puts the automation runner back.
void SetGlobalResourcesProductRunner(QoGlobalResourcesProductRunner* runner);
// Never null.
QoGlobalResourcesProductRunner* GetGlobalResourcesProductRunner();

// Resolves the resource for the active configuration. status arrives without failure and leaves
// either still without failure (filePath holds the file) or failed with the explaining line.
// subPath may be null; filePath may be null. A resolution that gives no file fails (kind 1, code
// 15, the 26113 line): an input must not read an empty document it could later save over the file.
void ResolveGlobalResource(QoGlobalResources_Resource& resource, QoIOError& status, const QoString& aliasPath,
                           const QoString* subPath, QoString* filePath);
// The result file of an execution resource; entries null uses the active configuration's.
QoString GetExecutionResultPath(QoGlobalResources_Resource& resource, const QoString* requestedOutput,
                                const QoAppExecFileEntries* entries, bool makeName);
QoAppExecFileEntries GetActiveFileEntries(QoGlobalResources_Resource& resource);
// A new file name in the user's temporary folder that no file has and that was not handed out
// before; recorded for DeleteTemporaryResults. Empty when there is no temporary folder.
QoString MakeTemporaryResultName(const char16_t* extension);
void DeleteTemporaryResults();
const std::vector<QoString>& GetTemporaryResultFiles();

// Code of the status record of a resolution that failed.
enum : int32_t
{
    QoGlobalResourceStatusKind = 8,
    QoGlobalResourceCodeFailed = 1,
    QoGlobalResourceCodeNotResolved = 15,
    QoGlobalResourceCodeCannotSave = 14,
};
