/*
 * Reports a file search to the user through a progress bar dialog and passes cancellation back to
 * the search. QoCreateFindInFilesCallback begins the dialog with the range 1 to 3, and the
 * callbacks move it to 1, 2 and 3 as the search starts, reads files and builds results. Without a
 * window they leave the caller's continue flag as it was. AppendFrameBufferText separately joins a
 * buffer's windows into one string.
 */
#include "app/shell/QoFindInFilesCallback.h"

#include <string>

#include "gui/controls/QoProgressBar.h"
#include "platform/mfc/Wnd.h"
#include "resources/resource.h"

namespace
{
QoString FindInFilesText(UINT id)
{
    QoString text;
    text.LoadString(id);
    return text;
}
} // namespace

QoFindInFilesCallbackDefault::QoFindInFilesCallbackDefault()
    : progress(std::make_unique<QoProgressBar>(nullptr, true, 2000, false, 100, QoString(), QoString(), 150,
                                               false, true, u"IDD_PROGRESS_DIALOG"))
{
}

QoFindInFilesCallbackDefault::~QoFindInFilesCallbackDefault() = default;

bool QoFindInFilesCallbackDefault::HasWindow() const
{
    return progress != nullptr && progress->GetSafeHwnd() != nullptr && IsWindow(progress->GetSafeHwnd());
}

void QoFindInFilesCallbackDefault::Refresh(int position, UINT statusId)
{
    ++refreshes;
    if (statusId != 0)
        progress->SetPos(position, FindInFilesText(statusId).c_str());
    else
        progress->SetPos(position);
}

void QoFindInFilesCallbackDefault::OnStart(int, bool& continueSearch)
{
    if (!HasWindow())
        return;
    Refresh(1, IDS_FINDINFILES_STARTING);
    phase = 1;
    continueSearch = !progress->IsCancelled();
}

void QoFindInFilesCallbackDefault::OnCreatingResults()
{
    if (!HasWindow())
        return;
    Refresh(3, IDS_FINDINFILES_CREATING_RESULTS);
    phase = 3;
}

void QoFindInFilesCallbackDefault::OnSearchFile(const QoString&, int, int, bool& continueSearch)
{
    // Reset before the window test, so the next OnProgress call counts as the first one for this
    // file.
    progressCalls = 0;
    if (!HasWindow())
        return;
    // The text changes once, with the first file.
    if (phase < 2)
    {
        Refresh(2, IDS_FINDINFILES_SEARCHING);
        phase = 2;
    }
    else
        Refresh(2, 0);
    continueSearch = !progress->IsCancelled();
}

void QoFindInFilesCallbackDefault::OnProgress(int, int, int, bool& continueSearch)
{
    if (!HasWindow())
        return;
    // The dialog moves on the first call after a file and every hundredth after it.
    if (progressCalls++ % 100 == 0)
        Refresh(2, 0);
    // Cancellation is read on each call, even when the dialog is not moved: calls 1, 101 and 201
    // refresh, the ones between just read the flag.
    continueSearch = !progress->IsCancelled();
}

QoFindInFilesCallback* QoCreateFindInFilesCallback()
{
    auto callback = std::make_unique<QoFindInFilesCallbackDefault>();
    if (QoProgressBar* bar = callback->GetProgressBar())
        bar->Begin(1, 3, 0, nullptr, FindInFilesText(IDS_FINDINFILES_CAPTION).c_str(), nullptr, 0);
    // Ownership passes to the caller here; until then the unique_ptr frees the callback if
    // beginning the dialog throws.
    return callback.release();
}

// With "abcdef", start 3 and the windows "XY" and "Z", the output becomes "abcXYZ" and the result
// is 6. A null buffer or no first window returns start, and for a start other than 0 the output
// stays untouched.
uint64_t AppendFrameBufferText(const QoTextFrameBuffer& buffer, QoString& out, uint64_t start)
{
    std::u16string text = start == 0 ? std::u16string() : std::u16string(out.c_str());
    if (start == 0)
        out = QoString();
    if (!buffer)
        return start;
    const char16_t* window = buffer->First();
    if (window == nullptr)
        return start;
    // Characters after the start index are written over; a text shorter than it is padded.
    text.resize(size_t(start), u' ');
    while (window != nullptr)
    {
        // The size belongs to the current window, so it is read before Next moves the buffer on.
        text.append(window, size_t(GetFrameBufferWindowSize(buffer)));
        window = buffer->Next();
    }
    out = QoString(text.c_str());
    return text.size();
}

QoProjectItem* FindProjectItemByPath(const QoString&)
{
    return nullptr;
}
