#pragma once

// The progress of a search through many files: a dialog with the three steps (starting, searching,
// creating results) and a cancel button, and whether the user wants to go on. Beside it the small
// services of the same search: the application's resource list, the whole text of a frame buffer,
// and the project item of a path.

#include <cstdint>
#include <memory>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoFrameBufferImpl.h"
#include "platform/win32/WinTypes.h"

class QoProgressBar;

class QoFindInFilesCallback
{
public:
    virtual ~QoFindInFilesCallback() = default;
    // Each output flag "continue" becomes false once the user cancelled.
    virtual void OnStart(int files, bool& continueSearch) = 0;
    virtual void OnCreatingResults() = 0;
    virtual void OnSearchFile(const QoString& path, int index, int count, bool& continueSearch) = 0;
    virtual void OnProgress(int position, int length, int matches, bool& continueSearch) = 0;
};

class QoFindInFilesCallbackDefault : public QoFindInFilesCallback
{
public:
    QoFindInFilesCallbackDefault();
    ~QoFindInFilesCallbackDefault() override;

    void OnStart(int files, bool& continueSearch) override;
    void OnCreatingResults() override;
    void OnSearchFile(const QoString& path, int index, int count, bool& continueSearch) override;
    void OnProgress(int position, int length, int matches, bool& continueSearch) override;

    QoProgressBar* GetProgressBar() const { return progress.get(); }
    // 0 new, 1 starting, 2 searching, 3 creating results.
    int GetPhase() const { return phase; }
    // How often the dialog was moved on since the callback was made.
    int GetRefreshCount() const { return refreshes; }

private:
    bool HasWindow() const;
    void Refresh(int position, UINT statusId);

    std::unique_ptr<QoProgressBar> progress;
    int phase = 0;
    uint32_t progressCalls = 0;
    int refreshes = 0;
};

// A new callback with its dialog begun (range 1 to 3, caption "Find in files"); the caller owns it.
QoFindInFilesCallback* QoCreateFindInFilesCallback();

// The application's list of resources: kept empty, nothing fills it.
class QoResourceAccessor
{
public:
    virtual ~QoResourceAccessor() = default;

private:
    std::vector<void*> entries;
};

// Copies the buffer's windows in order into the output from the start index on (an index of 0 empties
// the output first); the index after the last character written.
uint64_t AppendFrameBufferText(const QoTextFrameBuffer& buffer, QoString& out, uint64_t start);

class QoProjectItem;
// This application has no project tree: always null.
QoProjectItem* FindProjectItemByPath(const QoString& path);
