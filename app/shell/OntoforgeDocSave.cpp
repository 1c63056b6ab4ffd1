// Saving, Save As, the save question on closing and the two export commands of the document.

#include <cwctype>

#include <sys/stat.h>
#include <unistd.h>

#include "app/shell/OntoforgeChildFrame.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/QoApplication.h"
#include "app/shell/QoSaveChangesDlg.h"
#include "app/shell/QoURLDlg.h"
#include "app/QoSettingsGroupInstance.h"
#include "io/resolver/QoIOAccessOptions.h"
#include "settings/QoSettingsGroups.h"
#include "app/shell/QoView.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoIOError.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "platform/mfc/CommandIds.h"
#include "app/shell/QoFileDialog.h"
#include "platform/mfc/FileDialog.h"
#include "platform/mfc/Frames.h"
#include "platform/mfc/MessageBox.h"
#include "resources/resource.h"

namespace
{
// Command ids used by the message map below, except kCloseAll, which DoSave posts to the main
// window.
constexpr UINT kExportXML = 32862;
constexpr UINT kExportNTriples = 32861;
constexpr UINT kNTriplesIndicator = 32847;
constexpr UINT kEncoding = 32850;
constexpr UINT kPrefixes = 32851;
constexpr UINT kPrint = 57607;
constexpr UINT kPrintPreview = 57609;
constexpr UINT kCloseAll = 32859;
constexpr UINT kCmdShowBlankNodes = 32840;
constexpr UINT kCmdShowComments = 23803;
constexpr UINT kCmdLevelCombo = 32841;
constexpr UINT kCmdSyntaxCheck = 32863;
constexpr UINT kCmdSemanticsCheck = 32864;
constexpr UINT kCmdReloadImports = 32856;

// Location kinds of a server (FTP, HTTP, HTTPS).
constexpr unsigned kRemoteKinds = 0x08 | 0x10 | 0x20;

// Lowers ASCII letters only; other characters pass through unchanged.
std::u16string Lower(std::u16string text)
{
    for (char16_t& c : text)
        if (c < 0x80)
            c = char16_t(std::towlower(wint_t(c)));
    return text;
}

// The extension of the file name (after its last dot), empty when there is none.
std::u16string ExtensionOf(const std::u16string& path)
{
    // A dot before the last slash belongs to a folder: "a.b/c" has no extension, while "a.b/c.nt"
    // gives "nt".
    const size_t slash = path.find_last_of(u"/\\");
    const size_t dot = path.rfind(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

QoString ResourceText(unsigned id)
{
    QoString text;
    text.LoadString(id);
    return text;
}

// A local file that exists and is marked read-only (no write permission at all) or that this user
// may not write.
bool IsReadOnlyLocalFile(const QoString& path)
{
    if (path.IsEmpty() || (QoResourceIdentifier(path.c_str()).GetKindFlags() & kRemoteKinds) != 0)
        return false;
    const std::string file = path.ToUTF8String();
    struct stat status
    {
    };
    // A file that does not exist yet, or a path that is not a regular file, does not count as
    // read-only.
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    // The mode bits are tested apart from access() because access() can grant writing to a
    // superuser even when no write bit is set.
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(file.c_str(), W_OK) != 0;
}

// Without an application object no box is shown, and the answer is the silent one for that box
// type.
int Ask(QoApplication* application, const QoString& text, unsigned type)
{
    if (application != nullptr)
        return application->MessageBox(text, type, 0, nullptr);
    return QoSilentMessageBoxAnswer(type);
}
} // namespace

// Counts lines from 1, taking CR, LF and CR LF as one line end each. In "a\r\nb" with offset 3,
// the CR raises the count to 2 and the LF after it is skipped, so the result is 2. An offset past
// the end is cut to the text's length.
int QoLineOfOffset(const std::u16string& text, size_t offset)
{
    int line = 1;
    const size_t end = std::min(offset, text.size());
    for (size_t i = 0; i < end; ++i)
        if (text[i] == u'\r' || (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')))
            ++line;
    return line;
}

// The first line end found decides for the whole text, so mixed line ends are not noticed. A text
// without one gets LF, and a CR as the very last character counts as a lone CR.
const char16_t* QoTextLineEnd(const std::u16string& text)
{
    const size_t at = text.find_first_of(u"\r\n");
    if (at == std::u16string::npos || text[at] == u'\n')
        return u"\n";
    return at + 1 < text.size() && text[at + 1] == u'\n' ? u"\r\n" : u"\r";
}

// Gives the filter index counted from 1, or 0 when the extension is empty or not listed. The
// filter alternates names and patterns separated by bars: in "A|*.rdf|B|*.owl||" three bars
// precede ".owl|", so 3 / 2 + 1 gives 2. As a bar must follow the extension, only the last pattern
// of an entry such as "*.a;*.b" can match.
unsigned QoFilterIndexForExtension(const std::u16string& filter, const std::u16string& extension)
{
    if (extension.empty())
        return 0;
    const size_t at = filter.find(u"." + extension + u"|");
    if (at == std::u16string::npos)
        return 0;
    size_t bars = 0;
    for (size_t i = 0; i < at; ++i)
        if (filter[i] == u'|')
            ++bars;
    return unsigned(bars / 2 + 1);
}

bool QoIsNTriplesPath(const std::u16string& path)
{
    // Only the extension "nt": the one of the triple files' filter.
    return Lower(ExtensionOf(path)) == u"nt";
}

// --- Document: title ---

bool OntoforgeDoc::IsNTriplesName() const
{
    return QoIsNTriplesPath(std::u16string(GetLocation().View()));
}

QoString OntoforgeDoc::GetFrameTitle() const
{
    std::u16string title = m_strTitle;
    if (m_bModified)
        title += u" *";
    return QoString(title.c_str());
}

void OntoforgeDoc::SetModifiedFlag(BOOL modified)
{
    // Done on each modifying call, even if the flag is already set, because every further edit
    // puts the other view out of date again.
    if (modified)
        MarkOtherViewStale();
    // The title depends on m_bModified, so it must be taken before the base class changes the
    // flag. The frame is then updated only when the title really differs.
    const QoString before = GetFrameTitle();
    CDocument::SetModifiedFlag(modified);
    if (childFrame != nullptr && GetFrameTitle() != before)
        static_cast<CFrameWnd*>(childFrame)->OnUpdateFrameTitle(TRUE);
}

// --- Document: saving ---

bool OntoforgeDoc::CollectText()
{
    // The model writes into the text unless the text is what the user edits; a model the writer
    // refuses saves nothing (its problems are shown).
    if (viewKind != 1 && modelLink != nullptr && !modelLink->UpdateText())
        return false;
    // Brings edits still pending in the active view into the document. Failure can come through
    // the return value or through the flag, so both are tested.
    if (QoXMLView* view = GetActiveView())
    {
        bool failed = false;
        if (!view->CommitToDocument(failed) || failed)
            return false;
    }
    return true;
}

// Writes the member text through the file record. With takeLocation the record also moves to the
// new location; without it the call writes a mere copy. On failure, error holds the message, which
// is empty when there is no record.
bool OntoforgeDoc::WriteTextTo(const QoString& location, bool takeLocation, QoString& error,
                               const QoIOAccessOptions* access)
{
    QoXMLFileStorageRecord* record = GetFileRecord();
    if (record == nullptr)
    {
        error = QoString();
        return false;
    }
    // The record writes what the document holds, with the line ends the text already uses.
    record->SetTextBuffer(QoSharedTextBuffer(text));
    record->SetLineEnd(QoTextLineEnd(text));
    QoResourceIdentifier target(location.c_str());
    QoIOError failure(QoIOError::KindNone, target, 0, nullptr);
    if (!record->SaveTo(target, failure, access, takeLocation))
    {
        error = failure.GetMessageText();
        return false;
    }
    // Reached only after a successful write, so a failed save does not change the record's
    // identifier here.
    if (takeLocation)
    {
        record->GetIdentifier() = target;
        record->SetIdentifierText(location.c_str());
    }
    return true;
}

bool OntoforgeDoc::SaveDocument(bool saveAs, bool toURL, const QoString& path)
{
    // A name of the other notation is not overwritten in place: the user chooses the file.
    if (!saveAs && IsNTriplesName() != nTriples)
        saveAs = true;
    return WriteDocument(saveAs, toURL, path) != 0;
}

// Does the work of every save and returns 1 when written, otherwise 0. Edits are collected first,
// then the text goes to a server, to a file chosen in the dialog, or straight to the known path.
// Only a successful write reaches OnSaved; a cancelled dialog returns 0 without an error message.
int OntoforgeDoc::WriteDocument(bool saveAs, bool toURL, const QoString& path)
{
    if (!CollectText())
        return 0;
    QoString target = path;
    // For a document that came from a server the path passed in is replaced by the document's own
    // path name.
    if (QoXMLFileStorageRecord* record = GetFileRecord();
        record != nullptr && (record->GetKindFlags() & kRemoteKinds) != 0)
        target = QoString(m_strPathName.c_str());
    bool needDialog = target.IsEmpty() || saveAs || newUntitled;
    // With the user interface hidden nobody could choose a name, so the save gives up instead of
    // opening a dialog.
    if (needDialog && application != nullptr && application->IsUIHidden(0))
        return 0;
    QoString error;
    bool failed = false;
    if (toURL)
    {
        // The URL dialog names the server location; it is written with the login typed there.
        QoURLDlg dialog(1, QoString(), false, AfxGetMainWnd());
        if (dialog.DoModal() != IDOK)
            return 0;
        // The dialog's input is read from the shared settings group, not from the dialog object,
        // so this must follow DoModal.
        const QoURLParams* params = QoGetSettingsGroupInstance<QoURLParams>();
        const QoString location = params->lastURL;
        QoIOAccessOptions access;
        access.user = params->userName;
        access.password = params->password;
        access.reload = params->noCache ? 1 : 0;
        if (!location.IsEmpty() && WriteTextTo(location, true, error, &access))
        {
            OnSaved(location);
            return 1;
        }
        // An empty location and a failed upload both end here. Yes goes on to the file dialog, any
        // other answer gives up the save.
        if (Ask(application, ResourceText(IDS_SAVE_URL_FAILED), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return 0;
        needDialog = true;
        // The server's error is dropped so that a later message speaks only of the file save.
        error = QoString();
    }
    if (needDialog)
    {
        QoString chosen = target;
        if (!AskFileName(chosen, saveAs, false, 2))
            return 0;
        // Brings the model up to the edited text. The result is not tested, so text that cannot be
        // read as a model can still be saved.
        if (modelLink != nullptr && viewKind == 1)
            modelLink->RebuildModelFromText(true);
        // Another open document of that path is closed first, or nothing is written.
        for (CDocument* other :
             GetDocTemplate() != nullptr ? GetDocTemplate()->QoGetDocuments() : std::vector<CDocument*>{})
        {
            auto* doc = dynamic_cast<OntoforgeDoc*>(other);
            if (doc == nullptr || doc == this || doc->GetPathName() != chosen)
                continue;
            if (Ask(application, ResourceText(IDS_SAVE_DUPLICATE_PATH), MB_YESNO | MB_ICONQUESTION) != IDYES)
                return 0;
            // The other document's unsaved changes are given up on purpose after the Yes: with the
            // flag cleared, AskToSave has nothing left to ask about.
            doc->SetModifiedFlag(FALSE);
            doc->OnCloseDocument();
            // Ends the walk once a document has been closed, so at most one is closed per save.
            break;
        }
        if (!WriteTextTo(chosen, true, error))
            failed = true;
        else if (!chosen.IsEmpty())
            OnSaved(chosen);
        // ReportSaveError below must name the file the user chose, not the earlier target.
        target = chosen;
    }
    else if (!WriteTextTo(target, true, error))
        failed = true;
    else
        OnSaved(target);
    if (failed)
    {
        ReportSaveError(target, error);
        return 0;
    }
    return 1;
}

// A null path becomes an empty one, which makes WriteDocument ask for a name. The second parameter
// is ignored.
BOOL OntoforgeDoc::DoSave(LPCWSTR path, BOOL)
{
    const int result = WriteDocument(false, false, QoString(path != nullptr ? path : u""));
    if (application != nullptr)
    {
        // The messages are posted, not sent, so closing goes on from the message loop after this
        // save has returned to its caller.
        if (application->closingAll)
            if (CWnd* main = AfxGetMainWnd())
                main->PostMessage(WM_COMMAND, kCloseAll, 0);
        if (application->closeAfterSave)
            if (CWnd* main = AfxGetMainWnd())
                main->PostMessage(WM_CLOSE, 0, 0);
    }
    return result != 0 ? TRUE : FALSE;
}

// A read-only file is never written in place here: after OK the user picks a name through Save As,
// and any other answer counts as not saved.
BOOL OntoforgeDoc::DoFileSave()
{
    const QoString path(m_strPathName.c_str());
    if (IsReadOnlyLocalFile(path))
    {
        if (Ask(application, ResourceText(IDS_SAVE_READ_ONLY), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
            return FALSE;
        return SaveDocument(true, false, path) ? TRUE : FALSE;
    }
    return DoSave(m_strPathName.c_str());
}

BOOL OntoforgeDoc::SaveModified()
{
    return AskToSave(true, false, nullptr) ? TRUE : FALSE;
}

// True means that the caller may go on, for instance to close: nothing was modified, the user
// answered No, or the save succeeded. False means stop: an edit could not be committed, the user
// cancelled, or the save failed.
bool OntoforgeDoc::AskToSave(bool showPrompt, bool promptOption, bool* optionResult)
{
    bool failed = false;
    // Must come before the m_bModified test, because committing a pending edit can be what
    // modifies the document.
    if (QoXMLView* view = GetActiveView(); view != nullptr && (!view->CommitToDocument(failed) || failed))
        return false;
    if (!m_bModified)
        return true;
    QoString name;
    // An untitled document is named by its title even if it has a path, since that path is not yet
    // a file the user chose.
    if (!newUntitled && !m_strPathName.empty())
        name = QoString(m_strPathName.c_str()).GetFileName();
    else if (!m_strTitle.empty())
        name = QoString(m_strTitle.c_str());
    else
        name = ResourceText(IDS_UNTITLED);
    if (!showPrompt)
        return DoFileSave() != FALSE;
    std::u16string question(ResourceText(IDS_SAVE_CHANGES).View());
    if (const size_t at = question.find(u"%1"); at != std::u16string::npos)
        question.replace(at, 2, name.View());
    INT_PTR answer = IDYES;
    // With the interface hidden, the silent answer for a Yes/No/Cancel box stands in for the
    // dialog.
    if (application != nullptr && application->IsUIHidden(0))
        answer = QoSilentMessageBoxAnswer(MB_YESNOCANCEL);
    else
    {
        QoSaveChangesDlg dialog(question, promptOption, AfxGetMainWnd());
        answer = dialog.DoModal();
    }
    // A negative result, such as the -1 of a dialog that could not be opened, is treated like
    // Cancel so that changes are not lost.
    if (answer == IDCANCEL || answer < 0)
        return false;
    if (answer == IDNO)
        return true;
    // Written only when the answer is Yes; on the other ways out the caller's value stays as it
    // was.
    if (optionResult != nullptr)
        *optionResult = QoSaveChangesDlg::YesToAll();
    return DoFileSave() != FALSE;
}

void OntoforgeDoc::PrepareFileDialog(CFileDialog& dialog, const QoString& path, bool saveAs, bool isExport,
                                     int exportKind) const
{
    (void)saveAs;
    // An export takes its filter from the requested kind (1 is N-Triples), a save from the
    // document's present notation.
    const bool triples = isExport ? exportKind == 1 : nTriples;
    std::u16string filter(ResourceText(triples ? IDS_FILTER_NTRIPLES : IDS_FILTER_RDFXML).View());
    filter += u"|*.*|*.*||";
    const std::u16string extension(GetExtension().View());
    // This assignment replaces the whole CFileDialog part of the caller's object, so the filter
    // index, title and folder must be set after it.
    dialog = CFileDialog(FALSE, extension.c_str(), path.c_str(),
                         OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST, filter.c_str(),
                         AfxGetMainWnd());
    dialog.m_nFilterIndex = QoFilterIndexForExtension(filter, extension);
    if (isExport)
        dialog.m_title = std::u16string(ResourceText(IDS_EXPORT_TITLE).View());
    // The chooser starts in the document's folder; the process's current folder stays where it is.
    QoXMLFileStorageRecord* record = GetFileRecord();
    const QoString own(m_strPathName.c_str());
    // The path of a document from a server gives no local folder to start in, so the dialog's
    // default stays.
    if (!own.IsEmpty() && (record == nullptr || (record->GetKindFlags() & kRemoteKinds) == 0))
        dialog.m_initialFolder = std::u16string(own.GetFolder(false).View());
}

INT_PTR OntoforgeDoc::RunFileDialog(CFileDialog& dialog, std::u16string& chosen)
{
    const INT_PTR result = dialog.DoModal();
    chosen = dialog.GetPathName();
    return result;
}

// On entry path is the suggested name. It is overwritten only when the user confirms a name, so a
// cancelled dialog leaves it unchanged.
bool OntoforgeDoc::AskFileName(QoString& path, bool saveAs, bool isExport, int exportKind)
{
    QoFileDialog dialog(false);
    PrepareFileDialog(dialog, path, saveAs, isExport, exportKind);
    std::u16string chosen;
    if (RunFileDialog(dialog, chosen) != IDOK || chosen.empty())
        return false;
    path = QoString(chosen.c_str());
    return true;
}

// Everything that follows a successful write: the document stops being untitled and modified, the
// undo manager notes the saved state, and the path and title are renewed.
void OntoforgeDoc::OnSaved(const QoString& path)
{
    newUntitled = false;
    SetModified(false);
    undoManager.MarkSaved();
    // The recent list setting is forced on just for SetPathName, so that a saved file is listed,
    // and then gets its former value back.
    const bool addToRecent = g_addToRecentList;
    g_addToRecentList = true;
    SetPathName(path);
    g_addToRecentList = addToRecent;
    if (childFrame != nullptr)
    {
        childFrame->RefreshViewChooser();
        static_cast<CFrameWnd*>(childFrame)->OnUpdateFrameTitle(TRUE);
    }
}

void OntoforgeDoc::ReportSaveError(const QoString& path, const QoString& error)
{
    QoString message;
    message.FormatResource(IDS_SAVE_ERROR, path.c_str(), error.c_str());
    Ask(application, message, MB_OK | MB_ICONEXCLAMATION);
}

bool OntoforgeDoc::Export(int kind)
{
    QoString chosen;
    if (!AskFileName(chosen, false, true, kind))
        return false;
    if (!CollectText())
        return false;
    // Stricter than saving: if the edited text cannot be read as a model, the export stops even
    // when only a copy of the text was wanted.
    if (modelLink != nullptr && viewKind == 1 && !modelLink->RebuildModelFromText(true))
    {
        Ask(application, ResourceText(IDS_EXPORT_FAILED), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    QoString error;
    bool written = false;
    // For a document in RDF/XML, kind 0 compares false with false and copies the text, while kind
    // 1 needs a conversion. For N-Triples it is the other way round.
    if ((kind == 1) == nTriples)
    {
        // The same notation: a copy of the text; the document keeps its own location.
        written = WriteTextTo(chosen, false, error);
    }
    else
    {
        std::u16string converted;
        if (modelLink == nullptr || !modelLink->WriteModelAs(kind == 1, converted))
        {
            Ask(application, ResourceText(IDS_EXPORT_FAILED), MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        // WriteTextTo takes its content from the member text, so the converted text stands there
        // during the write and the document's own text is put back afterwards, whether or not the
        // write succeeded.
        const QoSharedText own = std::exchange(text, QoSharedText());
        text = std::move(converted);
        written = WriteTextTo(chosen, false, error);
        text = own;
        // WriteTextTo left the converted text in the file record, so the record needs the
        // document's own text again.
        if (QoXMLFileStorageRecord* record = GetFileRecord())
            record->SetTextBuffer(QoSharedTextBuffer(text));
    }
    // A failed export says why, as a failed save does.
    if (!written)
        ReportSaveError(chosen, error);
    return written;
}

// --- Document: commands ---

BEGIN_MESSAGE_MAP(OntoforgeDoc, CDocument)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
ON_COMMAND(kExportXML, OnExportXML)
ON_COMMAND(kExportNTriples, OnExportNTriples)
ON_UPDATE_COMMAND_UI(kNTriplesIndicator, OnUpdateNTriples)
ON_COMMAND(kEncoding, OnEncoding)
ON_UPDATE_COMMAND_UI(kEncoding, OnUpdateEncoding)
ON_COMMAND(kPrefixes, OnPrefixes)
ON_UPDATE_COMMAND_UI(kPrefixes, OnUpdatePrefixes)
ON_UPDATE_COMMAND_UI(kPrint, OnUpdateDisabled)
ON_UPDATE_COMMAND_UI(kPrintPreview, OnUpdateDisabled)
ON_COMMAND(kCmdShowBlankNodes, OnShowBlankNodes)
ON_UPDATE_COMMAND_UI(kCmdShowBlankNodes, OnUpdateShowBlankNodes)
ON_COMMAND(kCmdShowComments, OnShowComments)
ON_UPDATE_COMMAND_UI(kCmdShowComments, OnUpdateShowComments)
ON_COMMAND(kCmdLevelCombo, OnLevelCombo)
ON_UPDATE_COMMAND_UI(kCmdLevelCombo, OnUpdateLevelCombo)
ON_COMMAND_RANGE(kLevelFirst, kLevelLast, OnLevel)
ON_UPDATE_COMMAND_UI_RANGE(kLevelFirst, kLevelLast, OnUpdateLevel)
ON_COMMAND(kCmdSyntaxCheck, OnSyntaxCheck)
ON_COMMAND(kCmdSemanticsCheck, OnSemanticsCheck)
ON_UPDATE_COMMAND_UI(kCmdSemanticsCheck, OnUpdateSemanticsCheck)
ON_COMMAND(kCmdReloadImports, OnReloadImports)
END_MESSAGE_MAP()

void OntoforgeDoc::OnFileSave()
{
    // Goes through SaveDocument, so a name whose extension does not fit the notation leads to the
    // file dialog. An empty path does so too.
    SaveDocument(false, false, QoString(m_strPathName.c_str()));
}

void OntoforgeDoc::OnFileSaveAs()
{
    // The current path serves only as the suggestion in the file dialog.
    SaveDocument(true, false, QoString(m_strPathName.c_str()));
}

void OntoforgeDoc::OnExportXML()
{
    Export(0);
}

void OntoforgeDoc::OnExportNTriples()
{
    Export(1);
}

void OntoforgeDoc::OnUpdateNTriples(CCmdUI* ui)
{
    ui->SetCheck(nTriples ? 1 : 0);
}

void OntoforgeDoc::OnUpdateDisabled(CCmdUI* ui)
{
    // The encoding, prefixes and printing commands come with their own work.
    ui->Enable(FALSE);
}
