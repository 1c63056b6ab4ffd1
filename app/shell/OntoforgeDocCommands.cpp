// The document's view commands: the language level (menu and toolbar combo box), blank nodes and
// comments, the syntax and semantics checks and the reload of the imports.

#include "app/shell/OntoforgeBars.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/OntoforgeQoRDFView.h"
#include "app/shell/QoXMLScintillaTextView.h"
#include "platform/mfc/Cursors.h"
#include "platform/mfc/ToolBar.h"
#include "rdf/context/QoRDFDocumentContext.h"

namespace
{
// The first combo box among the toolbar buttons of the level command.
CMFCToolBarComboBoxButton* LevelCombo()
{
    std::vector<CMFCToolBarButton*> buttons;
    CMFCToolBar::GetCommandButtons(OntoforgeToolbarRDFOWLLevelComboButton::kCommand, buttons);
    for (CMFCToolBarButton* button : buttons)
        if (auto* combo = dynamic_cast<CMFCToolBarComboBoxButton*>(button))
            return combo;
    return nullptr;
}
} // namespace

// Gives 0 both for level 0 and when there is no model view or context, so a caller that must tell
// these apart has to test modelView itself.
int OntoforgeDoc::GetModelLevel() const
{
    const QoRDFDocumentContext* context = modelView != nullptr ? modelView->GetDocumentContext() : nullptr;
    return context != nullptr ? int(context->GetLanguageLevel()) : 0;
}

// A model view can exist while the text view (viewKind 1) is in front, so both conditions count. A
// true result also guarantees that modelView may be dereferenced.
bool OntoforgeDoc::IsModelViewShown() const
{
    return modelView != nullptr && viewKind == 3;
}

// --- levels ---

void OntoforgeDoc::SetModelLevel(int level)
{
    if (modelView != nullptr)
        modelView->SetLanguageLevel(level);
}

void OntoforgeDoc::OnLevel(UINT id)
{
    // The menu ids run in level order from kLevelFirst, so the id kLevelFirst + 2 sets level 2.
    SetModelLevel(int(id - kLevelFirst));
}

void OntoforgeDoc::OnUpdateLevel(CCmdUI* ui)
{
    ui->Enable(TRUE);
    // Without the modelView test, the item of level 0 would be checked in a document that has no
    // model view.
    ui->SetCheck(modelView != nullptr && GetModelLevel() == int(ui->m_nID - kLevelFirst) ? 1 : 0);
}

// Turns the combo text into a level from 0 to 4 by exact comparison and ignores a text that
// matches none. From the text view it switches to view 3 and reads the text again; otherwise the
// model view just takes the level.
void OntoforgeDoc::ChooseLevelText(const std::u16string& text)
{
    if (modelView == nullptr)
        return;
    int level = -1;
    for (int n = 0; n < 5 && level < 0; ++n)
        if (text == OntoforgeToolbarRDFOWLLevelComboButton::LevelText(n))
            level = n;
    if (level < 0)
        return;
    if (viewKind == 1 && textView != nullptr)
    {
        // The text is read at the new level; the view takes the level only when it read.
        GetView(3, nullptr);
        // GetView may have changed modelView, so the test made on entry no longer counts.
        if (modelView == nullptr)
            return;
        // The context must have the level before RebuildModelFromText runs, since the text is to
        // be read at that level.
        if (QoRDFDocumentContext* context = modelView->GetDocumentContext())
            context->SetLanguageLevel(QoRDFLanguageLevel(level));
        if (RebuildModelFromText(true))
            modelView->SetLanguageLevel(level);
        return;
    }
    modelView->SetLanguageLevel(level);
}

void OntoforgeDoc::OnLevelCombo()
{
    CMFCToolBarComboBoxButton* combo = LevelCombo();
    // A negative selection index means that nothing is selected.
    if (combo == nullptr || combo->GetCurSel() < 0)
        return;
    const LPCWSTR text = combo->GetItem(combo->GetCurSel());
    if (text != nullptr)
        ChooseLevelText(text);
}

void OntoforgeDoc::OnUpdateLevelCombo(CCmdUI* ui)
{
    CMFCToolBarComboBoxButton* combo = LevelCombo();
    if (combo == nullptr || modelView == nullptr)
        return;
    ui->Enable(TRUE);
    const char16_t* current = OntoforgeToolbarRDFOWLLevelComboButton::LevelText(GetModelLevel());
    const LPCWSTR shown = combo->GetCurSel() >= 0 ? combo->GetItem(combo->GetCurSel()) : nullptr;
    // The usual case in an update that runs again and again: the combo already shows the level, so
    // its selection is left alone.
    if (shown != nullptr && std::u16string_view(shown) == current)
        return;
    for (int i = 0; i < int(combo->GetCount()); ++i)
        if (std::u16string_view(combo->GetItem(i)) == current)
        {
            // FALSE suppresses the selection notification; otherwise showing the level would count
            // as the user choosing it.
            combo->SelectItem(i, FALSE);
            return;
        }
}

// --- blank nodes and comments ---

void OntoforgeDoc::OnShowBlankNodes()
{
    if (modelView == nullptr)
        return;
    modelView->SetShowBlankNodes(!modelView->GetShowBlankNodes());
    RefreshDetailsBar();
}

void OntoforgeDoc::OnUpdateShowBlankNodes(CCmdUI* ui)
{
    // IsModelViewShown comes first because it also shields the two calls after it from a null
    // modelView.
    ui->Enable(IsModelViewShown() && modelView->IsGlobalsMode() && !modelView->IsAllDifferentTab());
    ui->SetCheck(modelView != nullptr && modelView->GetShowBlankNodes() ? 1 : 0);
}

void OntoforgeDoc::OnShowComments()
{
    if (modelView != nullptr)
        modelView->SetShowComments(!modelView->GetShowComments());
}

void OntoforgeDoc::OnUpdateShowComments(CCmdUI* ui)
{
    ui->Enable(modelView != nullptr && !modelView->IsGlobalsMode());
    ui->SetCheck(modelView != nullptr && modelView->GetShowComments() ? 1 : 0);
}

// --- checks ---

bool OntoforgeDoc::RunCheck(bool semantics)
{
    CWaitCursor wait;
    // Problems of an earlier run are dropped before the rebuild, so that those the rebuild finds
    // stay in the list beside those of the check.
    if (modelView != nullptr && modelView->GetDocumentContext() != nullptr)
        modelView->GetDocumentContext()->GetProblems().clear();
    if (viewKind == 1 && textView != nullptr)
    {
        // The text as it stands now is what is checked.
        if (!RebuildModelFromText(false))
        {
            ReportLoadError();
            return false;
        }
    }
    if (modelView == nullptr)
        return false;
    // Fetched only after the rebuild, because the view and context seen at the top may no longer
    // be the current ones.
    QoRDFDocumentContext* context = modelView->GetDocumentContext();
    if (context == nullptr)
        return false;
    QoRDFProblemList& problems = context->GetProblems();
    const bool passed = semantics ? modelView->CheckSemantics(problems) : modelView->CheckSyntax(problems);
    if (QoRDFView_RDFMessageReceiver* receiver = GetProblemReceiver())
    {
        // The receiver gets the address of the context's own list, not a separate list made for
        // this run.
        receiver->SetMessages(this, &problems);
        receiver->ShowReceiver();
    }
    return passed;
}

void OntoforgeDoc::OnSyntaxCheck()
{
    RunCheck(false);
}

void OntoforgeDoc::OnSemanticsCheck()
{
    RunCheck(true);
}

void OntoforgeDoc::OnUpdateSemanticsCheck(CCmdUI* ui)
{
    const int level = GetModelLevel();
    // With no view or context GetModelLevel gives 0, which also leaves the command disabled.
    ui->Enable(modelView != nullptr && (level == 3 || level == 4));
}

// --- imports ---

void OntoforgeDoc::OnReloadImports()
{
    if (modelView == nullptr)
        return;
    CWaitCursor wait;
    modelView->ReloadAllImports();
    RefreshDetailsBar();
}
