/*
 * Starts or reuses an automation server by its ProgID, drives it by member name through IDispatch
 * and runs a design in it to produce an output file. QoGlobalResourcesCOMRunner::Run builds the
 * client, silences it and calls RunFlowloomMapping or RunLayscapeDesign, which connect, open the
 * design, pass in the file entries, generate and import the messages. The client's state steers
 * this: connecting is tried only from NotConnected or Ready, and the run functions return the
 * state as their code. Failures travel either as a state set by the failing step or as a
 * QoCOMException, which Run turns into a result.
 */
#include "globalresources/QoCOMApplication.h"

#include <cstring>
#include <memory>
#include <string>

#include "globalresources/QoAppOutputImport.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Registry.h"
#include "resources/resource.h"

namespace
{
// Clears the old value first, so a variant can be set again. When the allocation fails, the
// variant is left empty and the exception carries E_OUTOFMEMORY as its code.
void SetText(VARIANT& variant, const QoString& text)
{
    VariantClear(&variant);
    variant.vt = VT_BSTR;
    variant.bstrVal = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.GetLength()));
    if (variant.bstrVal == nullptr)
    {
        variant.vt = VT_EMPTY;
        throw QoCOMApplicationBase::QoCOMException{static_cast<int>(E_OUTOFMEMORY), QoString()};
    }
}

void SetInteger(VARIANT& variant, int32_t number)
{
    VariantClear(&variant);
    variant.vt = VT_I4;
    variant.lVal = number;
}

// A property read or a method call whose answer must be an object that is there.
QoComPtr<IDispatch> GetObject(IDispatch* object, const char16_t* name, WORD kind, VARIANT* arguments = nullptr,
                              UINT count = 0, HRESULT* outcome = nullptr)
{
    // This variant drops its reference at the end of the function, so the returned pointer carries
    // the one that QoAutomationObject added. outcome lets a caller tell a failed call from an
    // answer that is no object, as both return an empty pointer.
    QoVariant result;
    const HRESULT called = QoAutomationCall(object, name, kind, arguments, count, result);
    if (outcome != nullptr)
        *outcome = called;
    if (FAILED(called))
        return QoComPtr<IDispatch>();
    return QoAutomationObject(result);
}

// text changes only on success; a property of another type than VT_BSTR counts as unreadable and
// is not converted.
bool GetText(IDispatch* object, const char16_t* name, QoString& text)
{
    QoVariant result;
    if (FAILED(QoAutomationCall(object, name, DISPATCH_PROPERTYGET, nullptr, 0, result)) || result.vt != VT_BSTR)
        return false;
    text = QoAutomationText(result);
    return true;
}

// Looks up the name's id without invoking the member. A null object knows no name.
bool Knows(IDispatch* object, const char16_t* name)
{
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<char16_t*>(name)};
    return object != nullptr && SUCCEEDED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
}

// object must not be null: unlike in QoAutomationCall, the name is looked up on it before any null
// check.
HRESULT PutByName(IDispatch* object, const char16_t* name, const VARIANT& value)
{
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<char16_t*>(name)};
    const HRESULT found = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(found))
        return found;
    return QoCOMApplicationBase::PutDispatchProperty(object, id, &value);
}

// The run's text in the application while it lasts, unless the application hides its window.
class ProgressText
{
public:
    // pushed is set only once the text is up, so the destructor takes back exactly what this
    // object put there, on early returns and exceptions too.
    explicit ProgressText(unsigned id)
    {
        QoGlobalResourcesHost* host = GetGlobalResourcesHost();
        if (host == nullptr || host->IsUIHidden())
            return;
        QoString text;
        text.LoadString(id);
        host->PushProgressText(text);
        pushed = host;
    }
    ~ProgressText()
    {
        if (pushed != nullptr)
            pushed->PopProgressText();
    }
    ProgressText(const ProgressText&) = delete;
    ProgressText& operator=(const ProgressText&) = delete;

private:
    QoGlobalResourcesHost* pushed = nullptr;
};

// The busy and not-responding dialogs are off for the run.
class DialogsOff
{
public:
    // Has to be made after the client is connected, because ConnectOnce turns both dialogs on
    // again when it is done. The destructor turns them on without regard to how they stood before.
    DialogsOff()
    {
        if (COleMessageFilter* filter = AfxOleGetMessageFilter())
        {
            filter->EnableBusyDialog(FALSE);
            filter->EnableNotRespondingDialog(FALSE);
        }
    }
    ~DialogsOff()
    {
        if (COleMessageFilter* filter = AfxOleGetMessageFilter())
        {
            filter->EnableBusyDialog(TRUE);
            filter->EnableNotRespondingDialog(TRUE);
        }
    }
    DialogsOff(const DialogsOff&) = delete;
    DialogsOff& operator=(const DialogsOff&) = delete;
};

// _wtoi: optional blanks and sign, then decimal digits up to the first other character.
int LeadingNumber(std::u16string_view text)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        negative = text[at++] == u'-';
    // Kept in 64 bits because the limit is tested before each step: the largest value let in is
    // 2147483646, which a further digit 9 takes to 21474836469. Anything above 2147483647 is then
    // cut to it, so "3000000000" gives 2147483647.
    int64_t number = 0;
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9' && number < 0x7FFFFFFF)
        number = number * 10 + (text[at++] - u'0');
    if (number > 0x7FFFFFFF)
        number = 0x7FFFFFFF;
    return static_cast<int>(negative ? -number : number);
}

// Starts from 0, which is the answer for a text from which ParseInt32 stores nothing.
int ParseNumber(const QoString& text)
{
    int number = 0;
    QoString::ParseInt32(text.c_str(), &number);
    return number;
}

// The active output counts as an output as well, so a request may pick it too.
bool IsRunOutputEntry(const QoComApplication_AppExecFileEntry& entry)
{
    return entry.Kind == QoAppExecFileKindOutput || entry.Kind == QoAppExecFileKindActiveOutput;
}

// The component types that the mapping run hands files to and generates from; a component of
// another type is left alone.
bool IsGeneratingType(unsigned type)
{
    return type == 1 || type == 3 || type == 4 || type == 6;
}

// Connects a client that is not yet and checks the product's version; true when it is ready.
bool ReadyForRun(QoCOMApplicationBase& client)
{
    // Asks for a separate instance, so the run keeps away from one that the user works in. A
    // client that already failed, for instance with VersionTooOld, is not connected and falls
    // through to the final test, which answers false.
    if (client.GetState() == QoCOMApplicationBase::NotConnected)
    {
        bool startedNew = false;
        client.Connect(startedNew, true);
    }
    client.CheckVersion(10, 2);
    return client.GetState() == QoCOMApplicationBase::Ready;
}

// The design opened in the product; without a document the call failed.
QoComPtr<IDispatch> OpenDesign(QoCOMApplicationBase& client, const QoString& designFile)
{
    QoVariant design;
    SetText(design, designFile);
    QoComPtr<IDispatch> document =
        GetObject(client.GetDispatch(), u"OpenDocument", DISPATCH_METHOD, &design, 1);
    // The run functions test the state after this call, not the pointer, so the failure has to be
    // recorded here.
    if (!document)
        client.SetState(QoCOMApplicationBase::CallFailed);
    return document;
}

// Each item of a collection, from 1 to its "Count", until the visit answers false.
template <class Visit> void ForEachItem(QoCOMApplicationBase& client, IDispatch* items, const Visit& visit)
{
    // Count is read once, before the first item, and throws when it cannot be read. An index that
    // gives no object is passed over and the walk goes on with the next.
    const unsigned count = client.GetIntProperty(items, u"Count");
    for (unsigned i = 1; i <= count; ++i)
    {
        QoVariant index;
        SetInteger(index, int32_t(i));
        if (const QoComPtr<IDispatch> item = GetObject(items, u"Item", DISPATCH_PROPERTYGET, &index, 1))
            if (!visit(item.Get()))
                return;
    }
}

// The messages a generating method answered, when it answered some.
void ImportAnswer(const VARIANT& messages, QoAppOutputCore_LinePtrList& lines)
{
    // An answer of another type, such as an empty variant, adds no lines.
    if (messages.vt == VT_DISPATCH && messages.pdispVal != nullptr)
        ImportOutputLines(messages.pdispVal, lines);
}
} // namespace

// Looks the name up on each call and then invokes it. arguments holds the last argument first, as
// DISPPARAMS wants it, and stays the caller's. result is cleared before anything else, so a
// variant used for call after call gives up its old string or object and does not show a stale
// answer when the lookup fails.
HRESULT QoAutomationCall(IDispatch* object, const char16_t* name, WORD kind, VARIANT* arguments, UINT count,
                         VARIANT& result)
{
    VariantClear(&result);
    if (object == nullptr)
        return E_POINTER;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<char16_t*>(name)};
    const HRESULT found = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(found))
        return found;
    DISPPARAMS parameters{arguments, nullptr, count, 0};
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &parameters, &result, nullptr, nullptr);
}

// number is left as it was when the answer is false; floating-point values and strings are not
// converted. A true VT_BOOL gives -1, the value of VARIANT_TRUE, so callers compare with 0 and not
// with 1. The result has 64 bits so that an unsigned 4294967295 stays positive.
bool QoAutomationInteger(const VARIANT& value, int64_t& number, bool errorCodes)
{
    if (value.vt == VT_ERROR && !errorCodes)
        return false;
    switch (value.vt)
    {
    case VT_I2:
        number = value.iVal;
        return true;
    // lVal reads the error code too, which shares its place in the union.
    case VT_ERROR:
    case VT_I4:
    case VT_INT:
        number = value.lVal;
        return true;
    case VT_UI2:
        number = value.uiVal;
        return true;
    case VT_UI4:
    case VT_UINT:
        number = value.ulVal;
        return true;
    case VT_BOOL:
        number = value.boolVal;
        return true;
    default:
        return false;
    }
}

// value must hold a VT_BSTR, which has to be checked before the call. A null BSTR stands for the
// empty string. The length comes from the BSTR itself, so it also counts zero characters inside
// the text.
QoString QoAutomationText(const VARIANT& value)
{
    if (value.bstrVal == nullptr)
        return QoString();
    return QoString(value.bstrVal, static_cast<long long>(SysStringLen(value.bstrVal)));
}

QoComPtr<IDispatch> QoAutomationObject(const VARIANT& value)
{
    if (value.vt != VT_DISPATCH || value.pdispVal == nullptr)
        return QoComPtr<IDispatch>();
    // This reference belongs to the returned pointer; the one in value goes when the variant is
    // cleared.
    value.pdispVal->AddRef();
    return QoComPtr<IDispatch>(value.pdispVal);
}

// Looks only at what is registered; the product itself is started by Connect. A product that is
// not installed is not reported to the user here, while one that is too old is, unless the client
// is quiet. Either state makes ConnectOnce return without trying.
QoCOMApplicationBase::QoCOMApplicationBase(const QoString& productName, int minimumMajor, int minimumMinor,
                                           const QoString& minimumVersionText, bool quiet, bool skipVersionCheck)
    : quiet(quiet), productName(productName), minimumVersionText(minimumVersionText),
      progId(productName + u".Application")
{
    if (FAILED(CLSIDFromProgID(progId.c_str(), &clsid)))
    {
        state = NotInstalled;
        return;
    }
    if (!skipVersionCheck && !CheckTypeLibVersion(minimumMajor, minimumMinor))
    {
        state = VersionTooOld;
        Tell();
    }
}

QoCOMApplicationBase::~QoCOMApplicationBase()
{
    if (dispatch != nullptr)
        dispatch->Release();
    if (unknown != nullptr)
        unknown->Release();
}

// Only two states have a text here. For the others text comes back empty, whatever it held before.
void QoCOMApplicationBase::GetStatusText(QoString& text, int /*flags*/, const QoString& extra) const
{
    text = QoString();
    switch (state)
    {
    case VersionTooOld:
    {
        const QoString product = GetProductName();
        text.FormatResource(IDS_GLOBALRES_VERSION_TOO_OLD, product.c_str(), extra.c_str());
        break;
    }
    case CannotAccess:
    {
        const QoString product = GetProductName();
        text.FormatResource(IDS_GLOBALRES_CANNOT_ACCESS, product.c_str());
        break;
    }
    default:
        break;
    }
}

void QoCOMApplicationBase::GetStatusText(QoString& text, int flags) const
{
    GetStatusText(text, flags, minimumVersionText);
}

// Shows nothing for a quiet client, without a host or while the host hides its window. The text is
// chosen by the state, so the state has to be set before this call.
void QoCOMApplicationBase::Tell() const
{
    if (quiet)
        return;
    QoGlobalResourcesHost* host = GetGlobalResourcesHost();
    if (host == nullptr || host->IsUIHidden())
        return;
    QoString text;
    GetStatusText(text, 0);
    host->ShowMessage(text);
}

// Follows the class to its Typelib subkey, takes the library's id from there and picks the highest
// version listed under TypeLib. When a key is missing on the way the answer is 0.0, which fails
// any minimum above it.
void QoCOMApplicationBase::GetTypeLibVersion(int& major, int& minor) const
{
    major = 0;
    minor = 0;
    LPOLESTR braced = nullptr;
    if (FAILED(StringFromCLSID(clsid, &braced)))
        return;
    // Copied before the string is freed, since StringFromCLSID hands over memory that its caller
    // must release.
    const std::u16string classText = braced;
    CoTaskMemFree(braced);
    HKEY classKey = nullptr;
    // The registry store has one view; the second look is the one the 32-bit view would give.
    for (REGSAM view : {REGSAM(0), KEY_WOW64_32KEY})
    {
        HKEY classes = nullptr;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID", 0, KEY_READ | view, &classes) != ERROR_SUCCESS)
            continue;
        const LSTATUS opened = RegOpenKeyExW(classes, classText.c_str(), 0, KEY_READ | view, &classKey);
        RegCloseKey(classes);
        if (opened == ERROR_SUCCESS)
            break;
        classKey = nullptr;
    }
    if (classKey == nullptr)
        return;
    char16_t library[40] = {}; // 80 bytes
    HKEY typelibKey = nullptr;
    bool found = false;
    if (RegOpenKeyExW(classKey, u"Typelib", 0, KEY_READ, &typelibKey) == ERROR_SUCCESS)
    {
        DWORD type = 0;
        // One character less than the array holds, 78 of its 80 bytes. The last character stays
        // zero, so the text is terminated even if the stored value is not.
        DWORD size = sizeof library - sizeof(char16_t);
        found = RegQueryValueExW(typelibKey, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(library), &size) ==
                    ERROR_SUCCESS &&
                type == REG_SZ;
        RegCloseKey(typelibKey);
    }
    RegCloseKey(classKey);
    if (!found)
        return;
    HKEY versions = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, (u"TypeLib\\" + std::u16string(library)).c_str(), 0, KEY_READ,
                      &versions) != ERROR_SUCCESS)
        return;
    bool any = false;
    for (DWORD index = 0;; ++index)
    {
        char16_t name[81] = {};
        // Set anew on each turn, because RegEnumKeyExW replaces it with the length of the name it
        // found.
        DWORD length = 81;
        const LSTATUS listed =
            RegEnumKeyExW(versions, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (listed == ERROR_NO_MORE_ITEMS)
            break;
        if (listed != ERROR_SUCCESS)
            continue;
        const std::u16string_view text(name, length);
        const size_t dot = text.find(u'.');
        // The parts are compared as numbers and not as text: "1.10" gives 1 and 10 and beats
        // "1.9". In a name without a dot find returns npos, so substr takes the whole name as the
        // major number and the minor is 0.
        const int keyMajor = LeadingNumber(text.substr(0, dot));
        const int keyMinor = dot == std::u16string_view::npos ? 0 : LeadingNumber(text.substr(dot + 1));
        if (!any || keyMajor > major || (keyMajor == major && keyMinor > minor))
        {
            major = keyMajor;
            minor = keyMinor;
            any = true;
        }
    }
    RegCloseKey(versions);
}

bool QoCOMApplicationBase::CheckTypeLibVersion(int minimumMajor, int minimumMinor) const
{
    int major = 0, minor = 0;
    GetTypeLibVersion(major, minor);
    // The minor number counts only when the majors are equal: for a minimum of 1.2, version 2.0 is
    // enough and 1.1 is not.
    return !(major < minimumMajor || (major == minimumMajor && minor < minimumMinor));
}

// Walks the running object table and counts the objects that answer GetInterfaceId and pass
// AcceptsRunningObject. first, when given, receives the first of them with a reference that the
// caller must release; it is null when none is found or the table cannot be read.
HRESULT QoCOMApplicationBase::CountRunningInstances(int& count, IUnknown** first)
{
    count = 0;
    if (first != nullptr)
        *first = nullptr;
    QoComPtr<IRunningObjectTable> table;
    HRESULT result = GetRunningObjectTable(0, table.Out());
    if (FAILED(result))
        return result;
    QoComPtr<IEnumMoniker> monikers;
    result = table->EnumRunning(monikers.Out());
    if (FAILED(result))
        return result;
    result = monikers->Reset();
    if (FAILED(result))
        return result;
    for (;;)
    {
        QoComPtr<IMoniker> moniker;
        ULONG fetched = 0;
        if (monikers->Next(1, moniker.Out(), &fetched) != S_OK || fetched != 1)
            break;
        QoComPtr<IUnknown> object;
        // An entry whose object cannot be had is passed over and does not fail the count, since a
        // program may end while the table is being walked.
        if (FAILED(table->GetObject(moniker.Get(), object.Out())) || !object)
            continue;
        QoComPtr<IUnknown> asked;
        if (FAILED(object->QueryInterface(GetInterfaceId(), reinterpret_cast<void**>(asked.Out()))) ||
            !AcceptsRunningObject(object.Get()))
            continue;
        if (++count == 1 && first != nullptr)
        {
            // object gives up its own reference at the end of this turn, so the caller's pointer
            // needs another.
            object->AddRef();
            *first = object.Get();
        }
    }
    return S_OK;
}

// Takes references of its own, so the caller may let go of instance afterwards. dispatch and
// unknown must be null on entry, because they are overwritten without a release; ConnectOnce
// disconnects first for that reason.
void QoCOMApplicationBase::AttachInstance(IUnknown* instance)
{
    if (instance != nullptr)
    {
        instance->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
        instance->AddRef();
        unknown = instance;
    }
    if (unknown != nullptr && dispatch != nullptr)
    {
        state = Ready;
        return;
    }
    // Gives back whichever of the two pointers was obtained. It also sets NotConnected, so the
    // failed state has to be set after it.
    Disconnect();
    state = CannotAccess;
}

// The pointers are nulled after their release, so a second call or the destructor does not release
// them again. The state it leaves is one from which Connect can try anew.
void QoCOMApplicationBase::Disconnect()
{
    if (dispatch != nullptr)
        dispatch->Release();
    if (unknown != nullptr)
        unknown->Release();
    dispatch = nullptr;
    unknown = nullptr;
    state = NotConnected;
}

int QoCOMApplicationBase::Connect(bool& startedNew, bool separateInstance)
{
    // An instance that its user works with is given back and another one asked for, a few times.
    for (int attempt = 0;; ++attempt)
    {
        bool again = false;
        const int result = ConnectOnce(startedNew, separateInstance, again);
        if (!again)
            return result;
        // There is one first try and up to MaxReconnects more: with a MaxReconnects of 3, the
        // fourth instance that has to be given back ends the attempts as CannotAccess.
        if (attempt == MaxReconnects)
        {
            state = CannotAccess;
            startedNew = false;
            Tell();
            return state;
        }
    }
}

// Makes one try at connecting. again is set only when a separate instance turned out to be
// visible; the client is then disconnected, and Connect decides whether to go on.
int QoCOMApplicationBase::ConnectOnce(bool& startedNew, bool separateInstance, bool& again)
{
    startedNew = false;
    if (state != Ready && state != NotConnected)
        return state;
    // Stays 0 for a separate instance, for which the count is skipped, and so leads to
    // CoCreateInstance further down.
    int running = 0;
    QoComPtr<IUnknown> runningInstance;
    if (!separateInstance && FAILED(CountRunningInstances(running, runningInstance.Out())))
    {
        state = CannotAccess;
        Tell();
        return state;
    }
    // No dialog should come up while the product starts. With the busy dialog off, the retry reply
    // of -1 gives up a rejected call instead of repeating it. The dialogs and the reply of 0 are
    // put back before the status is polled.
    COleMessageFilter* filter = AfxOleGetMessageFilter();
    if (filter != nullptr)
    {
        filter->SetMessagePendingDelay(5000);
        filter->EnableBusyDialog(FALSE);
        filter->EnableNotRespondingDialog(FALSE);
        filter->SetRetryReply(static_cast<DWORD>(-1));
    }
    if (dispatch != nullptr || unknown != nullptr)
        Disconnect();
    if (ReuseRunningInstance() && running > 0)
        AttachInstance(runningInstance.Get());
    else
    {
        QoComPtr<IUnknown> made;
        // The first request leaves the kind of server to COM; only when it fails does a second one
        // ask for a 32-bit server.
        HRESULT created = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(made.Out()));
        if (FAILED(created))
            created = CoCreateInstance(clsid, nullptr, CLSCTX_ALL | CLSCTX_ACTIVATE_32_BIT_SERVER, IID_IUnknown,
                                       reinterpret_cast<void**>(made.Out()));
        // Set even when nothing could be created; the test for CannotAccess further down takes it
        // back.
        startedNew = true;
        if (FAILED(created))
            state = CannotAccess;
        else
            AttachInstance(made.Get());
    }
    if (filter != nullptr)
    {
        filter->SetMessagePendingDelay(5000);
        filter->EnableNotRespondingDialog(TRUE);
        filter->EnableBusyDialog(TRUE);
        filter->SetRetryReply(0);
    }
    if (state == Ready)
    {
        // A product with a Status property is ready once that reads 0. One without it only has to
        // answer Visible, whose value does not matter at this point.
        if (Knows(dispatch, u"Status"))
        {
            // Assumed until a 0 is read, so running out of reads, a failed read and a value that
            // is no integer all end as CannotAccess. If GetMaxStatusPolls gave 2, there would be
            // three reads with two pauses of 300 ms, as none follows the last read.
            state = CannotAccess;
            const int reads = GetMaxStatusPolls() + 1;
            for (int read = 0; read < reads; ++read)
            {
                QoVariant status;
                int64_t number = 0;
                if (FAILED(QoAutomationCall(dispatch, u"Status", DISPATCH_PROPERTYGET, nullptr, 0, status)) ||
                    !QoAutomationInteger(status, number, false))
                    break;
                if (number == 0)
                {
                    state = Ready;
                    break;
                }
                if (read + 1 < reads)
                    Sleep(300);
            }
        }
        else
        {
            QoVariant visible;
            if (FAILED(QoAutomationCall(dispatch, u"Visible", DISPATCH_PROPERTYGET, nullptr, 0, visible)))
                state = CannotAccess;
        }
    }
    if (state == CannotAccess)
        startedNew = false;
    if (state == Ready && separateInstance)
    {
        QoVariant visible;
        if (FAILED(QoAutomationCall(dispatch, u"Visible", DISPATCH_PROPERTYGET, nullptr, 0, visible)))
            state = CannotAccess;
        else if (visible.vt == VT_BOOL && visible.boolVal == VARIANT_TRUE)
        {
            // Disconnect leaves NotConnected, from which the next try can start. Nothing is told
            // to the user here, since that try may succeed.
            Disconnect();
            again = true;
            return state;
        }
    }
    if (state != Ready)
        Tell();
    return state;
}

// Compares the numbers that the running product gives, where CheckTypeLibVersion goes by the
// registry. For 10 and 2, a product at 11.0 or 10.2 passes and one at 10.1 does not. A client not
// yet connected is connected here, and may then attach to a running instance.
bool QoCOMApplicationBase::CheckVersion(int major, int minor)
{
    if (state == NotConnected)
    {
        bool startedNew = false;
        Connect(startedNew, false);
    }
    if (state != Ready)
        return false;
    try
    {
        const unsigned productMajor = GetIntProperty(dispatch, u"MajorVersion");
        const unsigned productMinor = GetIntProperty(dispatch, u"MinorVersion");
        return productMajor > unsigned(major) || (productMajor == unsigned(major) && productMinor >= unsigned(minor));
    }
    catch (const QoCOMException&)
    {
        // GetIntProperty has left CallFailed behind. A product that does not tell its version
        // merely fails the check, and the client stays usable.
        state = Ready;
        return false;
    }
}

// Throws when there is no integer to return, so a caller cannot mistake a failure for a value.
// Negative numbers wrap: a VT_I2 of -1 becomes 4294967295. VT_BOOL is refused here, unlike in
// QoAutomationInteger.
unsigned QoCOMApplicationBase::GetIntProperty(IDispatch* object, const char16_t* name)
{
    QoVariant value;
    if (FAILED(QoAutomationCall(object, name, DISPATCH_PROPERTYGET, nullptr, 0, value)))
    {
        // Set before the text is made, since GetStatusText reads the state.
        state = CallFailed;
        QoString text;
        GetStatusText(text, 0);
        throw QoCOMException{CallFailed, text};
    }
    switch (value.vt)
    {
    case VT_I2:
        return static_cast<unsigned>(static_cast<int32_t>(value.iVal));
    case VT_I4:
    case VT_INT:
        return static_cast<unsigned>(value.lVal);
    case VT_UI2:
        return value.uiVal;
    case VT_UI4:
    case VT_UINT:
        return value.ulVal;
    default:
        ThrowCOMError(CallFailed);
        return 0;
    }
}

// Automation wants the value of a property put as a named argument with the id DISPID_PROPERTYPUT,
// hence the single named argument. Objects, arrays and references are first offered as a put by
// reference; if that is refused, the plain put follows and its result is the answer.
HRESULT QoCOMApplicationBase::PutDispatchProperty(IDispatch* object, DISPID id, const VARIANT* value)
{
    if (value == nullptr)
        return E_POINTER;
    if (object == nullptr)
        return E_INVALIDARG;
    VARIANT argument = *value; // the callee does not take it over
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{&argument, &named, 1, 1};
    const VARTYPE type = value->vt;
    if (type == VT_DISPATCH || type == VT_UNKNOWN || (type & (VT_ARRAY | VT_BYREF)) != 0)
    {
        if (SUCCEEDED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUTREF, &parameters,
                                     nullptr, nullptr, nullptr)))
            return S_OK;
    }
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &parameters, nullptr, nullptr,
                          nullptr);
}

// The state takes the code in either case. A code of 0 only sets it and returns; another one
// throws, with the status text that belongs to it.
void QoCOMApplicationBase::ThrowCOMError(int code)
{
    state = code;
    if (code == 0)
        return;
    QoString text;
    GetStatusText(text, 0);
    throw QoCOMException{code, text};
}

// quiet is passed twice, the second time to skip the version check, so a quiet client does not end
// as VersionTooOld on account of its type library.
QoCOMApplicationFlowloom::QoCOMApplicationFlowloom(bool quiet)
    : QoCOMApplicationBase(u"Flowloom", 1, 0, u"Flowloom 2004 Release 4", quiet, quiet)
{
    QoComAllowDispatchInterface(IID_QoFlowloomApplication);
}

// CountRunningInstances asks for this interface to pick the product's own objects out of the
// running object table.
const IID& QoCOMApplicationFlowloom::GetInterfaceId() const
{
    return IID_QoFlowloomApplication;
}

QoCOMApplicationLayscape::QoCOMApplicationLayscape(bool quiet)
    : QoCOMApplicationBase(u"Layscape", 1, 0, u"Layscape 2004 Release 4", quiet, quiet)
{
    QoComAllowDispatchInterface(IID_QoLayscapeApplication);
}

const IID& QoCOMApplicationLayscape::GetInterfaceId() const
{
    return IID_QoLayscapeApplication;
}

// Hands the entries' files to their components, then generates from one of them. produced becomes
// true only when GenerateOutput succeeds and its error flag stays false. Having no component to
// generate from is not a failure: the function then returns Ready with produced false and no
// lines.
int RunFlowloomMapping(QoCOMApplicationBase& client, const QoString& designFile, QoAppExecFileEntries& entries,
                       bool& produced, QoAppOutputCore_LinePtrList& lines, const QoString* requestedOutput,
                       const QoString& designFolder)
{
    const ProgressText progress(IDS_GLOBALRES_FLOWLOOM_TRANSFORMING);
    produced = false;
    if (!ReadyForRun(client))
        return client.GetState();
    const DialogsOff dialogs;
    IDispatch* application = client.GetDispatch();
    const QoComPtr<IDispatch> document = OpenDesign(client, designFile);
    if (client.GetState() != QoCOMApplicationBase::Ready)
        return client.GetState();

    const auto findComponent = [&](int id)
    {
        QoVariant argument;
        SetInteger(argument, id);
        return GetObject(document.Get(), u"FindComponentByID", DISPATCH_METHOD, &argument, 1);
    };
    // -1 means that there is nothing to generate. If several entries are marked as the active
    // output, the last one wins.
    int active = -1;
    for (const QoComApplication_AppExecFileEntry& entry : entries)
    {
        const int id = ParseNumber(entry.InternalID);
        if (entry.Kind == QoAppExecFileKindActiveOutput)
            active = id;
        const QoComPtr<IDispatch> component = findComponent(id);
        if (!component || !IsGeneratingType(client.GetIntProperty(component.Get(), u"Type")))
            continue;
        QoVariant file;
        SetText(file, entry.File);
        // A component may know one of these names, both or neither, so each is asked for before it
        // is set.
        for (const char16_t* name : {u"OutputInstanceFile", u"InputInstanceFile"})
            if (Knows(component.Get(), name))
                PutByName(component.Get(), name, file);
    }
    // A request matches by name or by id and overrides the active output. One that matches nothing
    // leaves the active output in force.
    if (requestedOutput != nullptr)
        for (const QoComApplication_AppExecFileEntry& entry : entries)
            if (IsRunOutputEntry(entry) && (entry.Name == *requestedOutput || entry.InternalID == *requestedOutput))
                active = ParseNumber(entry.InternalID);
    if (active < 0)
        return client.GetState();
    const QoComPtr<IDispatch> component = findComponent(active);
    if (!component || !IsGeneratingType(client.GetIntProperty(component.Get(), u"Type")))
        return client.GetState();

    // The product writes its default output into the design's folder for the run.
    QoVariant kept;
    bool keptRead = false;
    if (const QoComPtr<IDispatch> options = GetObject(application, u"Options", DISPATCH_PROPERTYGET))
    {
        QoVariant folder;
        SetText(folder, designFolder);
        // The old folder is read before the new one is put, so that it can be restored. If it
        // cannot be read, the option is left untouched. Either failure is recorded in the state,
        // but the generation still goes ahead.
        keptRead = SUCCEEDED(
            QoAutomationCall(options.Get(), u"CodeDefaultOutputDirectory", DISPATCH_PROPERTYGET, nullptr, 0, kept));
        if (!keptRead || FAILED(PutByName(options.Get(), u"CodeDefaultOutputDirectory", folder)))
            client.SetState(QoCOMApplicationBase::InvocationFailed);
    }
    // The method reports errors through a reference to this variable, which therefore has to live
    // as long as the call. The messages are imported whether or not it gets set.
    VARIANT_BOOL errors = VARIANT_FALSE;
    QoVariant flag;
    flag.vt = VT_BYREF | VT_BOOL;
    flag.pboolVal = &errors;
    QoVariant messages;
    if (FAILED(QoAutomationCall(component.Get(), u"GenerateOutput", DISPATCH_METHOD, &flag, 1, messages)))
        client.SetState(QoCOMApplicationBase::InvocationFailed);
    else
    {
        ImportAnswer(messages, lines);
        if (errors == VARIANT_FALSE)
            produced = true;
    }
    // Takes the pointer to errors out of the variant once the call is over.
    flag.vt = VT_EMPTY;
    // Runs after a failed GenerateOutput as well, so the product's option does not keep the folder
    // of this run.
    if (keptRead)
    {
        const QoComPtr<IDispatch> options = GetObject(application, u"Options", DISPATCH_PROPERTYGET);
        if (!options || FAILED(PutByName(options.Get(), u"CodeDefaultOutputDirectory", kept)))
            client.SetState(QoCOMApplicationBase::InvocationFailed);
    }
    return client.GetState();
}

// Puts input files and parameter values into the design, then saves one output with the method
// that belongs to its kind. A kind that is not in the table generates nothing: produced stays
// false, and the state is not changed for it.
int RunLayscapeDesign(QoCOMApplicationBase& client, const QoString& designFile, QoAppExecFileEntries& entries,
                      bool& produced, QoAppOutputCore_LinePtrList& lines, const QoString* requestedOutput)
{
    const ProgressText progress(IDS_GLOBALRES_LAYSCAPE_TRANSFORMING);
    produced = false;
    if (!ReadyForRun(client))
        return client.GetState();
    const DialogsOff dialogs;

    // Whether the user has the design open already: then it stays open.
    bool wasOpen = false;
    // This has to come before OpenDesign, after which the design would be among the open documents
    // in any case.
    if (const QoComPtr<IDispatch> documents =
            GetObject(client.GetDispatch(), u"Documents", DISPATCH_PROPERTYGET))
        ForEachItem(client, documents.Get(),
                    [&](IDispatch* open)
                    {
                        QoString name;
                        wasOpen = GetText(open, u"FullName", name) && name == designFile;
                        // Ends the walk at the match; otherwise the next document would overwrite
                        // wasOpen with false.
                        return !wasOpen;
                    });
    const QoComPtr<IDispatch> document = OpenDesign(client, designFile);
    if (client.GetState() != QoCOMApplicationBase::Ready)
        return client.GetState();

    // Each item of a collection of the document.
    const auto forEachItem = [&](const char16_t* collection, const auto& visit)
    {
        // A document without the collection is passed over. The visits have no answer of their
        // own, so the walk goes on to the last item.
        if (const QoComPtr<IDispatch> items = GetObject(document.Get(), collection, DISPATCH_PROPERTYGET))
            ForEachItem(client, items.Get(),
                        [&](IDispatch* item)
                        {
                            visit(item);
                            return true;
                        });
    };
    forEachItem(u"SchemaSources",
                [&](IDispatch* source)
                {
                    // Only a source of type 0, 4 or 5 with a readable name is matched, by
                    // comparing that name with the InternalID of the entries.
                    const unsigned type = client.GetIntProperty(source, u"Type");
                    QoString name;
                    if ((type != 0 && type != 4 && type != 5) || !GetText(source, u"Name", name))
                        return;
                    for (const QoComApplication_AppExecFileEntry& entry : entries)
                    {
                        if (entry.Kind != QoAppExecFileKindInput || entry.SubKind != QoAppExecFileSubKindLSInput ||
                            entry.InternalID != name)
                            continue;
                        QoString working;
                        // Written only where the property can be read and differs, so a source
                        // that already has the right file is left alone.
                        if (GetText(source, u"WorkingXMLFileName", working) && working != entry.File)
                        {
                            QoVariant file;
                            SetText(file, entry.File);
                            PutByName(source, u"WorkingXMLFileName", file);
                        }
                    }
                });
    forEachItem(u"Parameters",
                [&](IDispatch* parameter)
                {
                    QoString name;
                    if (!GetText(parameter, u"Name", name))
                        return;
                    for (const QoComApplication_AppExecFileEntry& entry : entries)
                        if (entry.Kind == QoAppExecFileKindInput && entry.SubKind == QoAppExecFileSubKindLSParam &&
                            entry.InternalID == name)
                        {
                            // The value of a parameter travels in the File member of its entry.
                            QoVariant value;
                            SetText(value, entry.File);
                            PutByName(parameter, u"Value", value);
                        }
                });

    QoString kind;
    for (const QoComApplication_AppExecFileEntry& entry : entries)
        if (entry.Kind == QoAppExecFileKindActiveOutput)
            kind = entry.InternalID;
    if (requestedOutput != nullptr)
        kind = *requestedOutput;
    QoString outputFile;
    // Without a request the active output gives the file. With one, the active output is passed
    // over unless its id matches: when "PDF" is requested while "HTML" is active, the file comes
    // from the output entry whose InternalID is "PDF".
    for (const QoComApplication_AppExecFileEntry& entry : entries)
        if ((entry.Kind == QoAppExecFileKindActiveOutput && requestedOutput == nullptr) ||
            (IsRunOutputEntry(entry) && entry.InternalID == kind))
            outputFile = entry.File;
    static constexpr std::pair<const char16_t*, const char16_t*> Methods[] = {
        {u"HTML", u"SaveGeneratedHTMLFileEx"},       {u"XSLTHTML", u"SaveGeneratedXSLTHTMLFileEx"},
        {u"RTF", u"SaveGeneratedRTFFileEx"},         {u"XSLTRTF", u"SaveGeneratedXSLTRTFFileEx"},
        {u"FOF", u"SaveGeneratedFOFileEx"},          {u"XSLTFOF", u"SaveGeneratedXSLTFOFileEx"},
        {u"PDF", u"SaveGeneratedPDFFileEx"},         {u"WORDML", u"SaveGeneratedWord2007FileEx"},
    };
    const char16_t* method = nullptr;
    for (const auto& [name, called] : Methods)
        if (!kind.IsEmpty() && kind == name)
            method = called;
    if (method != nullptr)
    {
        // The file is the method's first argument and the error flag its second, so they stand at
        // 1 and 0. errorFlag is declared before the array that points to it and is therefore
        // destroyed after it.
        QoVariant errorFlag;
        QoVariant arguments[2];
        arguments[0].vt = VT_BYREF | VT_VARIANT;
        arguments[0].pvarVal = &errorFlag;
        SetText(arguments[1], outputFile);
        QoVariant messages;
        const HRESULT called = QoAutomationCall(document.Get(), method, DISPATCH_METHOD, arguments, 2, messages);
        arguments[0].vt = VT_EMPTY;
        if (FAILED(called))
            client.SetState(QoCOMApplicationBase::InvocationFailed);
        else
        {
            ImportAnswer(messages, lines);
            int64_t flagValue = 0;
            // A flag that was left empty or is no integer counts as no error. A true VT_BOOL reads
            // as -1, which is not 0, and so keeps produced false.
            if (!QoAutomationInteger(errorFlag, flagValue, false) || flagValue == 0)
                produced = true;
        }
    }
    if (!wasOpen)
    {
        // The answer is dropped, so a close that fails does not change the outcome of the run.
        QoVariant ignored;
        QoAutomationCall(document.Get(), u"Close", DISPATCH_METHOD, nullptr, 0, ignored);
    }
    return client.GetState();
}

// Only looks up the ProgID and does not start the product. An application that is neither of the
// two counts as not installed.
bool QoGlobalResourcesCOMRunner::IsInstalled(int32_t application)
{
    CLSID clsid{};
    const char16_t* progId = application == QoGlobalResourceApplicationFlowloom   ? u"Flowloom.Application"
                             : application == QoGlobalResourceApplicationLayscape ? u"Layscape.Application"
                                                                                  : nullptr;
    return progId != nullptr && SUCCEEDED(CLSIDFromProgID(progId, &clsid));
}

QoGlobalResourcesRunResult QoGlobalResourcesCOMRunner::Run(int32_t application, const QoString& designFile,
                                                           QoAppExecFileEntries& entries, const QoString& subPath,
                                                           const QoString& designFolder)
{
    QoGlobalResourcesRunResult result;
    // An empty subPath means that no particular output is requested, and the active output among
    // the entries is used.
    const QoString* requested = subPath.IsEmpty() ? nullptr : &subPath;
    try
    {
        // Constructed as the user sees it (a version too old is told), then quiet for the run.
        std::unique_ptr<QoCOMApplicationBase> client;
        // Any application other than Flowloom is run as Layscape.
        if (application == QoGlobalResourceApplicationFlowloom)
            client = std::make_unique<QoCOMApplicationFlowloom>(false);
        else
            client = std::make_unique<QoCOMApplicationLayscape>(false);
        if (client->GetState() == QoCOMApplicationBase::NotInstalled)
        {
            result.code = QoCOMApplicationBase::NotInstalled;
            return result;
        }
        // From here on Tell shows nothing; what it would have said reaches the caller in
        // statusText.
        client->SetQuiet(true);
        if (application == QoGlobalResourceApplicationFlowloom)
            result.code = RunFlowloomMapping(*client, designFile, entries, result.produced, result.lines, requested,
                                             designFolder);
        else
            result.code = RunLayscapeDesign(*client, designFile, entries, result.produced, result.lines, requested);
        client->GetStatusText(result.statusText, 0);
    }
    catch (const QoCOMApplicationBase::QoCOMException& failure)
    {
        // Starts over with a fresh result, so lines imported before the failure are not handed out
        // along with its code.
        result = QoGlobalResourcesRunResult();
        result.code = failure.code;
        result.statusText = failure.statusText;
        return result;
    }
    // The kind of an imported line is the severity number that ImportOutputLine read from the
    // product.
    result.linesHaveErrors = result.lines.ContainsKind(2);
    return result;
}
