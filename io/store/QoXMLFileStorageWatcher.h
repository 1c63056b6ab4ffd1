#pragma once

// QoXMLFileStorageWatcher: the file store's watch over the folders of its local files. A worker
// thread waits on one change notification per folder; once a changed folder has been quiet for
// QuietPeriod ms it posts the target command to the target window or, with no target, sets the
// changed event that the application polls when idle. The GUI thread then asks the store which
// records changed.
//
// No thread ever waits for the other: the GUI thread changes the folder list under a short lock
// and wakes the worker, which takes a copy of the list before each wait; the worker posts its
// notice and never sends it. The folder list is only ever changed on the GUI thread.

#include <cstddef>
#include <functional>
#include <memory>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoString.h"
#include "platform/win32/Handles.h"
#include "platform/win32/WindowMessages.h"

class QoXMLFileStorageWatcher
{
public:
    // The wait of one pass covers the wake event and every folder within 64 handles.
    static constexpr size_t MaxWatchedFolders = 62;
    static constexpr DWORD QuietPeriod = 200;
    static constexpr DWORD ShutdownTimeout = 10000;
    static constexpr DWORD NotifyFilter = 0x19; // file names, size, last write

    // Answers whether a record other than the one leaving still lives in the folder.
    using FolderInUse = std::function<bool(const QoString& folder)>;

    QoXMLFileStorageWatcher();
    // Stops the worker, then closes every folder's notification.
    ~QoXMLFileStorageWatcher();
    QoXMLFileStorageWatcher(const QoXMLFileStorageWatcher&) = delete;
    QoXMLFileStorageWatcher& operator=(const QoXMLFileStorageWatcher&) = delete;

    // Starts the worker; true when it runs (also when it already ran).
    bool StartWatcher();
    // Sets the window that receives the notice as WM_COMMAND with command as its WPARAM;
    // (null, 0) removes it.
    void SetWatchTarget(HWND window, int command);
    // Mode 0 watches the identifier's folder, mode 1 drops it unless inUse says another record
    // still lives there; other modes and locations that are not local files do nothing.
    void UpdateWatchedFolder(const QoResourceIdentifier& identifier, int mode, const FolderInUse& inUse);
    // Sets the stop flag and wakes the worker; waits at most ShutdownTimeout ms for it to end.
    // Also run by the destructor.
    void StopWatcher();

    bool IsRunning() const { return thread != nullptr; }
    // Set by the worker when a change arrives while no target window is registered; auto-reset,
    // so a zero wait on it consumes the notice. Null until StartWatcher succeeds.
    HANDLE GetChangedEvent() const;

    size_t GetWatchedFolderCount() const;
    bool IsFolderWatched(const QoString& folder) const;

    // The folder an identifier is watched under: its file path up to and including the last
    // separator, or empty when the location is not a local file. Local paths keep their case.
    static void GetWatchedFolderPath(QoString& out, const QoResourceIdentifier& identifier);

private:
    struct Shared;

    static DWORD WatcherThreadFunction(LPVOID parameter);
    static void WatcherThreadProc(Shared& shared);
    static void Notify(Shared& shared);

    // Shared with the worker, which keeps it alive for as long as it runs.
    std::shared_ptr<Shared> shared;
    HANDLE thread = nullptr;
};
