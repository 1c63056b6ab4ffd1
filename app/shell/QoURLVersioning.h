#pragma once

// Check-out, check-in and undo of documents on WebDAV servers with in-place versioning and on
// SharePoint document libraries, for a set of resources; and the dialog that asks for the
// check-in's comment and type and for the files to check in.

#include <map>
#include <string>

#include "Libs/qocore/QoString.h"
#include "platform/mfc/Dialog.h"

// One resource of a check-in set.
struct QoVersioningRequest
{
    QoString key; // the URL, A-Z as a-z and '\' as '/'
    QoString url;
    QoString user;
    QoString password;
    int state = 0; // the versioning state word

    QoVersioningRequest() = default;
    QoVersioningRequest(const QoString& location, const QoString& userName, const QoString& passwordText,
                        int stateWord);
};

// Keys ordered without regard to case.
struct QoVersioningKeyLess
{
    bool operator()(const std::u16string& a, const std::u16string& b) const;
};
using QoVersioningSet = std::map<std::u16string, QoVersioningRequest, QoVersioningKeyLess>;

// Adds the request under its key; a second request with an equal key is not added.
bool QoAddVersioningRequest(QoVersioningSet& set, const QoVersioningRequest& request);

// Operation 0 checks in (after the check-in dialog), 1 checks out, 2 undoes the check-out; any
// other makes every resource fail. Every resource is tried; true when all succeeded. An empty set
// succeeds at once; a cancelled check-in dialog sends nothing and answers false.
bool RunVersioningOperation(int operation, QoVersioningSet& set);

// The file's state word after a request (the application's hook for changed versioning states;
// this system does nothing with it).
void QoOnVersionStateChanged(const QoString& url, int state);

class QoDeltaVCheckInDlg : public CDialog
{
public:
    explicit QoDeltaVCheckInDlg(QoVersioningSet& set, CWnd* parent = nullptr);

    QoString GetComment() const { return m_strComment; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSelectAll();
    void OnSelChange();

    CButton* m_pOK = nullptr;
    CStatic* m_pCommentLabel = nullptr;
    CEdit* m_pComment = nullptr;
    CListBox* m_pFiles = nullptr;
    CComboBox* m_pType = nullptr;
    int m_nCheckinType = -1;
    QoString m_strComment;
    QoVersioningSet& m_set;

protected:
    DECLARE_MESSAGE_MAP()
};
