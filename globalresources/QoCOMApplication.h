#pragma once

// The automation client of the two sibling products: finding a product's registration and its type
// library's version, starting or attaching to an instance and waiting until it is ready, reading and
// writing properties by name, and the two runs that make a product write its output
// (RunFlowloomMapping, RunLayscapeDesign). Everything runs on the GUI thread, one call at a time.

#include <cstdint>

#include "Libs/qocore/QoString.h"
#include "globalresources/QoGlobalResourceExecution.h"
#include "globalresources/QoGlobalResources.h"
#include "platform/com/Com.h"
#include "settings/QoAppOutputCore_Line.h"

class QoCOMApplicationBase
{
public:
    enum ClientState : int
    {
        Ready = 0,
        NotConnected = 1,
        NotInstalled = 2,
        VersionTooOld = 3,
        CannotAccess = 4,
        CallFailed = 7,
        InvalidParameter = 8,
        InvocationFailed = 9,
    };

    // Thrown by value, caught by reference.
    struct QoCOMException
    {
        int code;
        QoString statusText;
    };

    // How often a product that answers it is asked whether it is visible to its user before the
    // client gives up on getting an instance of its own.
    static constexpr int MaxReconnects = 3;

    QoCOMApplicationBase(const QoString& productName, int minimumMajor, int minimumMinor,
                         const QoString& minimumVersionText, bool quiet, bool skipVersionCheck);
    QoCOMApplicationBase(const QoCOMApplicationBase&) = delete;
    QoCOMApplicationBase& operator=(const QoCOMApplicationBase&) = delete;
    virtual ~QoCOMApplicationBase();

    // The message of the current state; the flags change nothing.
    virtual void GetStatusText(QoString& text, int flags, const QoString& extra) const;
    virtual void GetStatusText(QoString& text, int flags) const;
    virtual const IID& GetInterfaceId() const = 0;
    virtual bool ReuseRunningInstance() const { return false; }
    virtual QoString GetProductName() const { return productName; }
    virtual int GetMaxStatusPolls() const { return 100; }
    virtual bool AcceptsRunningObject(IUnknown* /*object*/) const { return true; }

    // The state after the attempt (Ready when connected); startedNew tells whether this call made
    // the instance.
    int Connect(bool& startedNew, bool separateInstance);
    void Disconnect();
    // Connects first when not connected; never throws.
    bool CheckVersion(int major, int minor);
    // A failure sets CallFailed and throws QoCOMException (7).
    unsigned GetIntProperty(IDispatch* object, const char16_t* name);
    static HRESULT PutDispatchProperty(IDispatch* object, DISPID id, const VARIANT* value);
    // Sets the state; a code other than 0 is thrown with the state's text.
    void ThrowCOMError(int code);

    // The registered type library's highest version, 0.0 when there is none.
    void GetTypeLibVersion(int& major, int& minor) const;
    bool CheckTypeLibVersion(int minimumMajor, int minimumMinor) const;

    int GetState() const { return state; }
    void SetState(int value) { state = value; }
    bool IsQuiet() const { return quiet; }
    void SetQuiet(bool value) { quiet = value; }
    const QoString& GetProgID() const { return progId; }
    const CLSID& GetCLSID() const { return clsid; }
    IDispatch* GetDispatch() const { return dispatch; }

protected:
    HRESULT CountRunningInstances(int& count, IUnknown** first);
    void AttachInstance(IUnknown* instance);

private:
    int ConnectOnce(bool& startedNew, bool separateInstance, bool& again);
    void Tell() const;

    int state = NotConnected;
    bool quiet;
    QoString productName;
    QoString minimumVersionText;
    QoString progId;
    CLSID clsid{};
    IUnknown* unknown = nullptr;
    IDispatch* dispatch = nullptr;
};

class QoCOMApplicationFlowloom : public QoCOMApplicationBase
{
public:
    // The flag is both quiet and skip-version-check.
    explicit QoCOMApplicationFlowloom(bool quiet);
    const IID& GetInterfaceId() const override;
    bool ReuseRunningInstance() const override { return true; }
};

class QoCOMApplicationLayscape : public QoCOMApplicationBase
{
public:
    explicit QoCOMApplicationLayscape(bool quiet);
    const IID& GetInterfaceId() const override;
    bool ReuseRunningInstance() const override { return true; }
};

// The interfaces of the products' application objects.
// {5E3A0C71-2B64-4F1D-9C0E-7A1B2C3D4F01}
inline constexpr IID IID_QoFlowloomApplication = {
    0x5E3A0C71, 0x2B64, 0x4F1D, {0x9C, 0x0E, 0x7A, 0x1B, 0x2C, 0x3D, 0x4F, 0x01}};
// {5E3A0C72-2B64-4F1D-9C0E-7A1B2C3D4F02}
inline constexpr IID IID_QoLayscapeApplication = {
    0x5E3A0C72, 0x2B64, 0x4F1D, {0x9C, 0x0E, 0x7A, 0x1B, 0x2C, 0x3D, 0x4F, 0x02}};

// The two runs: each returns the client's state at the end (0 done). requestedOutput may be null.
// A failed integer read throws QoCOMApplicationBase::QoCOMException.
int RunFlowloomMapping(QoCOMApplicationBase& client, const QoString& designFile, QoAppExecFileEntries& entries,
                       bool& produced, QoAppOutputCore_LinePtrList& lines, const QoString* requestedOutput,
                       const QoString& designFolder);
int RunLayscapeDesign(QoCOMApplicationBase& client, const QoString& designFile, QoAppExecFileEntries& entries,
                      bool& produced, QoAppOutputCore_LinePtrList& lines, const QoString* requestedOutput);

// Calls a member by name: one name to GetIDsOfNames, then Invoke of the kind with the arguments in
// automation order (the member's last parameter first). result receives the answer.
HRESULT QoAutomationCall(IDispatch* object, const char16_t* name, WORD kind, VARIANT* arguments, UINT count,
                         VARIANT& result);

// What the answers of a call carry:
// the number of the integer types (VT_I2, VT_I4, VT_INT, VT_UI2, VT_UI4, VT_UINT, VT_BOOL, and
// VT_ERROR when errorCodes is true); false for any other type;
bool QoAutomationInteger(const VARIANT& value, int64_t& number, bool errorCodes);
// the text of a VT_BSTR (empty for a null one);
QoString QoAutomationText(const VARIANT& value);
// the object of a VT_DISPATCH that is there, with a reference of its own; empty otherwise.
QoComPtr<IDispatch> QoAutomationObject(const VARIANT& value);

// The products through automation: a product is installed when its ProgID is registered. The
// execution resources use it unless another runner is set.
class QoGlobalResourcesCOMRunner : public QoGlobalResourcesProductRunner
{
public:
    bool IsInstalled(int32_t application) override;
    QoGlobalResourcesRunResult Run(int32_t application, const QoString& designFile, QoAppExecFileEntries& entries,
                                   const QoString& subPath, const QoString& designFolder) override;
};
