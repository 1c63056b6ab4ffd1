/*
 * Turns a location that names a global resource into the file behind it and passes the reads or
 * writes on to a second stream opened on that file. The resolver hook creates an unopened input or
 * output for such locations and hands other requests to the layer it replaced. Open does the real
 * work: it finds the resource, works out the target and opens the inner stream, asking the event
 * handler whether to retry when resolution fails. Inputs also share a count of open passes, which
 * decides when temporary results may be deleted.
 */
#include "globalresources/QoGlobalResourcesIO.h"

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoIOError.h"
#include "globalresources/QoGlobalResourceExecution.h"
#include "globalresources/QoGlobalResourceMessages.h"
#include "globalresources/QoGlobalResourcePaths.h"
#include "globalresources/QoGlobalResources.h"
#include "resources/resource.h"

namespace
{
QoIOResolverHook g_previousLayer = nullptr;
// Shared by all inputs: Open raises it, Close lowers it, and the Close that brings it to zero may
// delete the temporary results.
int32_t g_openInputs = 0;
// Resources whose location is an alias again open through this layer once more; a circle of
// them ends here instead of in the stack.
int g_nesting = 0;
// The outermost Open runs at depth 0, so depths 0 to 15 look up their resource; at depth 16 the
// lookup is skipped and the location is reported as not resolved.
constexpr int MaxNesting = 16;

// Holds one level of depth while an inner stream is created and opened; the destructor gives it
// back even when that Open throws.
struct NestingScope
{
    NestingScope() { ++g_nesting; }
    ~NestingScope() { --g_nesting; }
    NestingScope(const NestingScope&) = delete;
    NestingScope& operator=(const NestingScope&) = delete;
};

// A null handler is replaced here because the Open methods call the stored one without a check.
QoIOEventHandler* OrDefault(QoIOEventHandler* handler)
{
    return handler ? handler : &QoIODefaultEventHandler::Instance();
}

QoString PathOf(const QoResourceIdentifier& location)
{
    QoString path;
    location.ToString(path, true);
    return path;
}

// A text shorter than the prefix is simply unequal, since substr stops at the end of the text.
bool PathStartsWith(const QoString& text, std::u16string_view prefix)
{
    return text.View().substr(0, prefix.size()) == prefix;
}

QoXMLAppOutputMsgLineHandle TextLine(uint32_t id, const QoString& path)
{
    QoString text;
    text.FormatResource(id, path.c_str());
    return QoXMLAppOutputMsgLineHandle(new QoGlobalResourceMessageLine(text.c_str()));
}

// The resource of the path and the part of the path after its alias.
QoGlobalResources_Resource* FindResourceAndSubName(const QoString& path, QoString& subName)
{
    subName.Clear();
    if (PathStartsWith(path, QoGlobalResourceProjectFilePrefix))
    {
        QoGlobalResourcesHost* host = GetGlobalResourcesHost();
        return host ? host->FindProjectFileResource(StripProjectFilePrefix(path), subName) : nullptr;
    }
    QoGlobalResources_Resource* resource = FindGlobalResourceForPath(path);
    if (resource == nullptr)
        return nullptr;
    const QoString aliasPath = resource->GetAliasPath();
    const long long n = aliasPath.GetLength();
    // With an alias path of 12 characters, a '/' at index 12 is dropped and the sub-name starts at
    // 13, while a '|' at index 12 is kept, so that "|zip" can still be recognised in the sub-name.
    // A path with just one character after the alias gives an empty sub-name.
    if (path.GetLength() > n + 1 && PathStartsWith(path, aliasPath.View()))
        subName = path.Mid(path.c_str()[n] == u'|' ? n : n + 1);
    return resource;
}

// Reports the status's lines under the location and asks the handler; throws unless it says retry.
void ReportAndAsk(QoIOEventHandler* handler, const QoResourceIdentifier& location, const QoIOError& status)
{
    for (const QoXMLAppOutputMsgLineHandle& line : status.GetMessageLines())
        handler->ReportMessage(location, line.GetPointer());
    int32_t answer = 0;
    // Only the return value decides: zero throws, anything else sends the caller round its loop
    // again. The answer itself is not used.
    if (handler->OnError(answer, status) == 0)
        throw status;
}
} // namespace

// --- input ---

QoGlobalResources_QoIOInput::QoGlobalResources_QoIOInput(const QoResourceIdentifier& location,
                                                         QoIOEventHandler* handler,
                                                         const QoIOAccessOptions& options)
    : QoIOInput(OrDefault(handler), location), forward(OrDefault(handler), location), options(options)
{
}

// Also covers an Open that threw: the pass it had counted is still marked and is taken back here.
QoGlobalResources_QoIOInput::~QoGlobalResources_QoIOInput()
{
    Close();
}

void QoGlobalResources_QoIOInput::Open()
{
    const QoString path = PathOf(location);
    for (;;)
    {
        // Counted before resolving, so that another input closing in the meantime does not see
        // zero and delete temporary results this one is about to use.
        ++g_openInputs;
        passOpen = true;
        QoString subName;
        resource = g_nesting < MaxNesting ? FindResourceAndSubName(path, subName) : nullptr;
        QoIOError status(QoIOError::KindNone, QoResourceIdentifier(), 0, nullptr);
        if (resource != nullptr)
        {
            QoString result;
            ResolveGlobalResource(*resource, status, path, subName.IsEmpty() ? nullptr : &subName, &result);
            if (!status.HasCode())
            {
                QoResourceIdentifier target;
                ParseIOLocation(target, result.c_str(), &forward, QoIOError::KindOpenInput);
                // From here on errors leave Open directly; the retry question covers only the
                // resolution of the resource.
                NestingScope nesting;
                inner.reset(OpenIOInput(target, &forward, options));
                inner->Open();
                return;
            }
            status.SetKind(QoIOError::KindOpenInput);
        }
        else
        {
            const QoXMLAppOutputMsgLineHandle line = TextLine(IDS_GLOBALRES_NOT_RESOLVED, path);
            status.Reset(QoIOError::KindOpenInput, location, QoGlobalResourceCodeNotResolved,
                         line.GetPointer());
        }
        ReportAndAsk(handler, location, status);
        // Takes back the count of the failed try, since the next round counts again and looks the
        // resource up afresh.
        Close();
    }
}

// May be called repeatedly: each part clears its own mark, so the destructor can follow an
// explicit Close without lowering the count twice.
void QoGlobalResources_QoIOInput::Close()
{
    if (passOpen)
    {
        passOpen = false;
        --g_openInputs;
    }
    if (resource != nullptr)
    {
        // When an alias leads to another alias, both inputs are counted: the outer Close goes from
        // 2 to 1 and deletes nothing, then the inner one reaches 0 and deletes.
        if (g_openInputs == 0)
            DeleteTemporaryResults();
        resource = nullptr;
    }
    if (inner)
    {
        inner->Close();
        inner.reset();
    }
}

uint32_t QoGlobalResources_QoIOInput::Read(void* buffer, uint32_t count)
{
    // Without an open inner stream this returns 0, just as at the end of the data.
    return inner ? static_cast<uint32_t>(inner->ReadFully(buffer, count)) : 0;
}

// --- output ---

QoGlobalResources_QoIOOutput::QoGlobalResources_QoIOOutput(const QoResourceIdentifier& location,
                                                           QoIOEventHandler* handler,
                                                           const QoIOAccessOptions& options)
    : QoIOOutput(OrDefault(handler), location), forward(OrDefault(handler), location), options(options)
{
}

QoGlobalResources_QoIOOutput::~QoGlobalResources_QoIOOutput()
{
    Close();
}

void QoGlobalResources_QoIOOutput::Open()
{
    const QoString path = PathOf(location);
    QoGlobalResources_Resource* resource = nullptr;
    QoString target;
    for (;;)
    {
        QoString subName;
        resource = g_nesting < MaxNesting ? FindResourceAndSubName(path, subName) : nullptr;
        if (resource != nullptr)
        {
            const QoGlobalResource_Configuration* configuration =
                resource->GetConfiguration(QoGlobalResources_Manager::Instance().activeConfiguration.c_str());
            const int32_t kind = configuration->ContentKind;
            // Results that are generated or come from a database have no file to save into. Asking
            // again could not help, so the message is reported and the error thrown without
            // calling OnError.
            if (kind == QoGlobalResourceKindDataSource || kind == QoGlobalResourceKindExecution)
            {
                const QoXMLAppOutputMsgLineHandle line =
                    TextLine(kind == QoGlobalResourceKindDataSource ? IDS_GLOBALRES_SAVE_TO_DATABASE
                                                                    : IDS_GLOBALRES_SAVE_TO_GENERATED,
                             path);
                const QoIOError status(QoIOError::KindOpenOutput, location, QoGlobalResourceCodeCannotSave,
                                       line.GetPointer());
                handler->ReportMessage(location, line.GetPointer());
                throw status;
            }
            // The save goes where an input of the same path reads: the file, a member of it, or
            // the file under the folder.
            if (kind == QoGlobalResourceKindFile)
            {
                // With the location "/a/b.zip", an empty sub-name gives the file itself and
                // "|zip/c.xml" gives "/a/b.zip|zip/c.xml". Any other sub-name leaves the target
                // empty, which ends in the not-resolved error below.
                if (subName.IsEmpty())
                    target = configuration->Location;
                else if (subName.Find(u"|zip") != nullptr && !configuration->Location.IsEmpty())
                    target = configuration->Location + subName;
            }
            else if (resource->GetKind() == QoGlobalResourceKindFolder)
                target = ResolveFolderPath(path);
            if (!target.IsEmpty())
                break;
        }
        const QoXMLAppOutputMsgLineHandle line = TextLine(IDS_GLOBALRES_NOT_RESOLVED, path);
        const QoIOError status(QoIOError::KindOpenOutput, location, QoGlobalResourceCodeNotResolved,
                               line.GetPointer());
        ReportAndAsk(handler, location, status);
        Close();
    }
    // Reached only through the break above, so the target is not empty here.
    QoResourceIdentifier targetLocation;
    ParseIOLocation(targetLocation, target.c_str(), &forward, QoIOError::KindOpenOutput);
    NestingScope nesting;
    inner.reset(OpenIOOutput(targetLocation, &forward, options));
    inner->Open();
}

void QoGlobalResources_QoIOOutput::Close()
{
    if (inner)
    {
        inner->Close();
        inner.reset();
    }
}

void QoGlobalResources_QoIOOutput::Flush()
{
    if (inner)
        inner->Flush();
}

uint32_t QoGlobalResources_QoIOOutput::Write(const void* data, uint32_t count)
{
    return inner ? static_cast<uint32_t>(inner->WriteFully(data, count)) : 0;
}

// --- the layer ---

void* GlobalResourcesIOResolver(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                                const QoIOAccessOptions& options, int32_t requestKind)
{
    // The pointer is cast to the stream's base class before it becomes void*, so the caller must
    // cast it back to exactly that base. The caller also takes ownership and has to call Open.
    if (location.GetKindFlags() == QoURLKindGlobalResource)
    {
        if (requestKind == QoIORequestInput)
            return static_cast<QoIOInput*>(new QoGlobalResources_QoIOInput(location, handler, options));
        if (requestKind == QoIORequestOutput)
            return static_cast<QoIOOutput*>(new QoGlobalResources_QoIOOutput(location, handler, options));
    }
    return g_previousLayer ? g_previousLayer(location, handler, options, requestKind) : nullptr;
}

void InstallGlobalResourcesIOHook()
{
    if (g_previousLayer == nullptr)
        g_previousLayer = SetIOResolver(&GlobalResourcesIOResolver);
}

// An alias that leads to another alias counts once for each input in the chain.
int32_t GetOpenGlobalResourceInputs()
{
    return g_openInputs;
}
