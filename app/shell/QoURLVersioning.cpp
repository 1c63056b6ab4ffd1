/*
 * Checks a set of server files in (operation 0), out (1) or undoes their check-out (2).
 * RunVersioningOperation and the check-in dialog share the caller's set by reference: the dialog
 * erases the files left unselected, and what remains is sent file by file, each with its own
 * login. The SharePoint bit in a request's state selects the SharePoint or the WebDAV call.
 */
#include "app/shell/QoURLVersioning.h"

#include <algorithm>
#include <vector>

#include "app/shell/QoApplication.h"
#include "io/url/QoURLUtil.h"

namespace qo_url_versioning_detail
{
char16_t FoldKeyChar(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}

QoString KeyOf(const QoString& url)
{
    QoString key(url);
    for (char16_t* c = key.GetBuffer(); *c != 0; ++c)
        if (*c >= u'A' && *c <= u'Z')
            *c = char16_t(*c - u'A' + u'a');
        else if (*c == u'\\')
            *c = u'/';
    return key;
}

// The state the server now reports for the resource: the SharePoint query for a SharePoint
// document, else the WebDAV one.
int QueryState(QoURLUtil& util, const QoVersioningRequest& request)
{
    return (request.state & VS_SHAREPOINT) != 0 ? util.GetCheckoutState(request.url.c_str())
                                                : util.GetVersionState(request.url.c_str(), 1);
}
} // namespace qo_url_versioning_detail
using namespace qo_url_versioning_detail;

QoVersioningRequest::QoVersioningRequest(const QoString& location, const QoString& userName,
                                         const QoString& passwordText, int stateWord)
    : key(KeyOf(location)), url(location), user(userName), password(passwordText), state(stateWord)
{
}

// Neither of two keys differing only in ASCII case is less than the other, so they count as equal.
bool QoVersioningKeyLess::operator()(const std::u16string& a, const std::u16string& b) const
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (FoldKeyChar(a[i]) != FoldKeyChar(b[i]))
            return FoldKeyChar(a[i]) < FoldKeyChar(b[i]);
    return a.size() < b.size();
}

// The first request for a key stays; a second one, with its login and state, is dropped and false
// returned.
bool QoAddVersioningRequest(QoVersioningSet& set, const QoVersioningRequest& request)
{
    return set.emplace(std::u16string(request.key.View()), request).second;
}

void QoOnVersionStateChanged(const QoString& url, int state)
{
    // No part of this system follows the states of server files beyond the tree that asked.
    (void)url;
    (void)state;
}

// An empty set succeeds without a dialog. False means that the dialog was cancelled or at least
// one file failed.
bool RunVersioningOperation(int operation, QoVersioningSet& set)
{
    if (set.empty())
        return true;
    QoString comment;
    int checkinType = -1;
    if (operation == 0)
    {
        QoDeltaVCheckInDlg dialog(set);
        if (dialog.DoModal() != IDOK)
            return false;
        comment = dialog.GetComment();
        checkinType = dialog.m_nCheckinType;
    }
    QoApplication* application = QoApplication::Instance();
    QoXMLURLUtil util;
    util.SetShowMessages(application == nullptr || !application->IsUIHidden(0));
    bool all = true;
    for (auto& [key, request] : set)
    {
        util.SetCredentials(request.user.c_str(), request.password.c_str());
        const bool sharePoint = (request.state & VS_SHAREPOINT) != 0;
        bool ok = false;
        switch (operation)
        {
        case 0:
            // Without a selected type the dialog gives -1, which is raised to 0, the first type.
            if (sharePoint)
                ok = util.SharePointCheckIn(request.url.c_str(), comment.c_str(), std::max(checkinType, 0));
            else
                ok = (comment.IsEmpty() || util.SetComment(request.url.c_str(), comment.c_str())) &&
                     util.CheckIn(request.url.c_str());
            break;
        case 1:
            ok = sharePoint ? util.SharePointCheckOut(request.url.c_str())
                            : util.CheckOut(request.url.c_str());
            break;
        case 2:
            ok = sharePoint ? util.SharePointUndoCheckOut(request.url.c_str())
                            : util.UndoCheckOut(request.url.c_str());
            break;
        default:
            break;
        }
        // Asked while the util still holds this file's login.
        if (ok && application != nullptr)
            QoOnVersionStateChanged(request.url, QueryState(util, request));
        // A failure is remembered but does not stop the files after it.
        all = all && ok;
    }
    return all;
}

// --- the check-in dialog ---

BEGIN_MESSAGE_MAP(QoDeltaVCheckInDlg, CDialog)
ON_BN_CLICKED(8648, OnSelectAll)
ON_LBN_SELCHANGE(8654, OnSelChange)
END_MESSAGE_MAP()

QoDeltaVCheckInDlg::QoDeltaVCheckInDlg(QoVersioningSet& set, CWnd* parent)
    : CDialog(8652u, parent), m_set(set)
{
}

BOOL QoDeltaVCheckInDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_pOK = dynamic_cast<CButton*>(GetDlgItem(IDOK));
    m_pCommentLabel = dynamic_cast<CStatic*>(GetDlgItem(8655));
    m_pComment = dynamic_cast<CEdit*>(GetDlgItem(8650));
    m_pFiles = dynamic_cast<CListBox*>(GetDlgItem(8654));
    m_pType = dynamic_cast<CComboBox*>(GetDlgItem(1065));
    if (m_pComment != nullptr)
        m_pComment->LimitText(1000);
    bool anySharePoint = false;
    // OnOK pairs list positions with positions in the set, so the list box must keep this
    // insertion order.
    for (const auto& [key, request] : m_set)
    {
        // The URLs as they are (the keys are lower case).
        if (m_pFiles != nullptr)
            m_pFiles->AddString(request.url.c_str());
        anySharePoint = anySharePoint || (request.state & VS_SHAREPOINT) != 0;
    }
    if (m_pType != nullptr)
    {
        // The position in this list is the check-in type sent to SharePoint; reordering the texts
        // changes what is sent.
        for (unsigned id : {12974u, 12973u, 12975u})
        {
            QoString text;
            text.LoadString(id);
            m_pType->AddString(text.c_str());
        }
        m_pType->EnableWindow(anySharePoint ? TRUE : FALSE);
        if (anySharePoint)
            m_pType->SetCurSel(0);
    }
    OnSelectAll();
    if (m_pComment != nullptr)
        m_pComment->SetFocus();
    // FALSE keeps the focus set above; TRUE would let the dialog manager move it to the first
    // control.
    return FALSE;
}

void QoDeltaVCheckInDlg::OnSelectAll()
{
    if (m_pFiles != nullptr)
    {
        const int count = m_pFiles->GetCount();
        // SelItemRange is not meant for a range of one item, so a single file is selected with
        // SetSel.
        if (count == 1)
            m_pFiles->SetSel(0, TRUE);
        else if (count > 1)
            m_pFiles->SelItemRange(TRUE, 0, count - 1);
    }
    // Selecting by code sends no selection message, so the OK button is updated by hand.
    OnSelChange();
}

void QoDeltaVCheckInDlg::OnSelChange()
{
    if (m_pOK != nullptr && m_pFiles != nullptr)
        m_pOK->EnableWindow(m_pFiles->GetSelCount() > 0 ? TRUE : FALSE);
}

void QoDeltaVCheckInDlg::OnOK()
{
    // The fields are copied now because the controls no longer exist once DoModal has returned.
    m_strComment = m_pComment != nullptr ? QoString(m_pComment->QoGetWindowText().c_str()) : QoString();
    m_nCheckinType = m_pType != nullptr ? m_pType->GetCurSel() : -1;
    if (m_pFiles != nullptr)
    {
        int index = 0;
        // The index advances after an erase too, since the list box still holds all rows: with the
        // second of three unselected, rows 0 and 2 stay.
        for (auto it = m_set.begin(); it != m_set.end(); ++index)
            if (m_pFiles->GetSel(index) <= 0)
                it = m_set.erase(it);
            else
                ++it;
    }
    CDialog::OnOK();
}
