#pragma once

// What URL access asks the user: the message boxes of its failures and the login dialog after a
// server or proxy refused a request. Both go through one interface that the dialog layer installs
// with its windows; without one, every box answers OK and every login is cancelled.

#include "Libs/qocore/QoString.h"

class CPasswordDialog;

class QoURLPrompts
{
public:
    virtual ~QoURLPrompts() = default;
    // A message box with the text, its type (0 OK, 16 error icon) and help id; the button pressed.
    virtual int ShowMessageBox(const QoString& text, unsigned type, unsigned helpId) = 0;
    // The login dialog, modal: 1 (OK) after the user confirmed, with the members changed; any other
    // result is a cancel.
    virtual int ShowPasswordDialog(CPasswordDialog& dialog) = 0;
    // The wait cursor on or off around a command that waits for a server; nothing without windows.
    virtual void ShowWaitCursor(bool /*on*/) {}
};

// Makes prompts the current prompts (null: the default) and returns the previous ones.
QoURLPrompts* SetURLPrompts(QoURLPrompts* prompts);
QoURLPrompts& GetURLPrompts();

// The login dialog's data: the caller fills the members, shows it, and reads the user name and
// password back after OK. The password is shown as bullets and starts with the value it was given.
class CPasswordDialog
{
public:
    explicit CPasswordDialog(void* parent = nullptr, int proxy = 0) : m_bProxy(proxy) { (void)parent; }

    // The modal run through the current prompts; 1 for OK.
    int DoModal() { return GetURLPrompts().ShowPasswordDialog(*this); }
    // "Enter Proxy Authentication" in proxy mode, else "Enter Network Password".
    const char16_t* GetCaption() const;

    QoString m_strPassword;
    QoString m_strSite;
    QoString m_strUserName;
    QoString m_strObject;
    int m_bProxy = 0;
};
