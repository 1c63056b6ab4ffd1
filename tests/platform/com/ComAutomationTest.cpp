/*
 * Checks the project's COM layer: texts, variants, class lookup, and automation calls that travel
 * over a private D-Bus session bus to an echo server in another process. The fixture gives each
 * test its own registry folder, registers the echo class there, resolves its ProgID and then
 * starts the bus. StartEcho creates an instance of the server, and Call turns a member name into
 * its DISPID before invoking it. Tests that need the server begin with REQUIRE_BUS; the first one
 * works within the test process and does without it.
 */
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/com/Com.h"
#include "platform/com/ComObject.h"
#include "platform/win32/LastError.h"
#include "platform/win32/PathText.h"
#include "platform/win32/Registry.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ClassesDefault.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestSessionBus.h"

namespace
{
// Serves both as registry key and as the text expected from StringFromCLSID, so the braces and the
// upper-case digits matter.
const char16_t* const EchoClass = u"{3C0F5E2A-91B4-4A6D-8E27-5B1C9D0A7F31}";

// Counts its references, for the holders and variants that must keep them right.
class Counted final : public QoComObjectOf<QoComLife::Counted, QoComInterface<IDispatch, IID_IDispatch>>
{
public:
    // The automation methods give fixed refusals, since only the reference count is of interest.
    // The tests keep these objects on the stack, where the count starts at 1 and must be back at 1
    // once every holder is gone.
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
};

// A session bus of the test's own and the echo server registered in a registry of its own.
class ComAutomationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before the class keys are written, so that they land in the test's own
        // folder.
        setenv("MORVANE_REGISTRY_DIR", folder.Path().c_str(), 1);
        QoRegistryForgetHives();
        // Two keys lead to the server: the ProgID names the class, and the class names the program
        // to start.
        SetClassesDefault(u"Qo.Echo\\CLSID", EchoClass);
        SetClassesDefault(u"CLSID\\" + std::u16string(EchoClass) + u"\\LocalServer32",
                          QoUTF8ToUTF16(QO_TEST_ECHO_SERVER));
        // If this fails, SetUp returns before the bus is started. The test body is then skipped,
        // but TearDown still runs and calls Stop.
        ASSERT_EQ(S_OK, CLSIDFromProgID(u"Qo.Echo", &echoClass));
        bus.Start();
    }
    void TearDown() override
    {
        // Pointers held by a test body are locals and have been released by now, so their last
        // calls still had a running bus.
        bus.Stop();
        QoRegistryForgetHives();
        unsetenv("MORVANE_REGISTRY_DIR");
    }
    bool HaveBus() const { return TestSessionBus::IsThere(); }

    // Uses EXPECT because ASSERT cannot return from a function with a result. On failure the
    // returned pointer may be empty, so callers check it before use.
    QoComPtr<IDispatch> StartEcho()
    {
        QoComPtr<IDispatch> echo;
        EXPECT_EQ(S_OK, CoCreateInstance(echoClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                         reinterpret_cast<void**>(echo.Out())));
        return echo;
    }
    // Looks the name up and invokes it with positional arguments only. By the convention of
    // DISPPARAMS the vector holds the last argument first. argumentError, when given, receives the
    // index of an argument that was refused.
    static HRESULT Call(IDispatch* object, const char16_t* name, WORD kind, std::vector<VARIANT>& arguments,
                        VARIANT& result, UINT* argumentError = nullptr)
    {
        DISPID id = DISPID_UNKNOWN;
        LPOLESTR names[] = {const_cast<char16_t*>(name)};
        const HRESULT found = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        // A failed lookup is returned unchanged, so DISP_E_UNKNOWNNAME can reach the caller
        // without Invoke having run.
        if (FAILED(found))
            return found;
        DISPPARAMS parameters{arguments.data(), nullptr, UINT(arguments.size()), 0};
        return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &parameters, &result, nullptr, argumentError);
    }

    TempFolder folder;
    CLSID echoClass{};
    TestSessionBus bus;
};

// Meant as a statement of its own at the start of a test: the bare if would capture an else that
// followed it.
#define REQUIRE_BUS()                                                                                        \
    if (!HaveBus())                                                                                          \
    QO_SKIP_OR_FAIL_UNDER_CI() << "dbus-daemon is not installed"

TEST_F(ComAutomationTest, TextsVariantsAndTheOtherHelpers)
{
    const char16_t withNull[] = {u'a', 0, u'b'};
    // The length is passed because the text contains a null: counting up to the first null would
    // keep 1 character instead of 3. The terminator at index 3 is added beyond the counted length.
    BSTR text = SysAllocStringLen(withNull, 3);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 3U);
    EXPECT_EQ(text[3], 0);
    // A null BSTR stands for the empty text, so it has length 0 and may be freed.
    EXPECT_EQ(SysStringLen(nullptr), 0U);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    SysFreeString(nullptr);

    // A copy owns its own text and its own reference.
    QoVariant original, copy;
    original.vt = VT_BSTR;
    // The variant takes over text, which is why no SysFreeString follows for it.
    original.bstrVal = text;
    ASSERT_EQ(S_OK, VariantCopy(&copy, &original));
    EXPECT_NE(copy.bstrVal, original.bstrVal);
    // Both sides are built with an explicit length, or the comparison would stop at the embedded
    // null.
    EXPECT_EQ(std::u16string(copy.bstrVal, SysStringLen(copy.bstrVal)), std::u16string(withNull, 3));
    Counted object;
    {
        QoVariant held, second;
        held.vt = VT_DISPATCH;
        held.pdispVal = &object;
        // Storing the raw pointer does not count a reference, so the one that held gives up at the
        // end of the scope is added by hand. With the object's own and the one from VariantCopy
        // that makes 3.
        object.AddRef();
        ASSERT_EQ(S_OK, VariantCopy(&second, &held));
        EXPECT_EQ(object.References(), 3U);
    }
    EXPECT_EQ(object.References(), 1U);
    VARIANT unknownType;
    VariantInit(&unknownType);
    unknownType.vt = 0x48;
    // An unknown type is refused and the variant stays as it was.
    EXPECT_EQ(DISP_E_BADVARTYPE, VariantClear(&unknownType));
    EXPECT_EQ(unknownType.vt, 0x48);

    // ProgIDs and class texts.
    LPOLESTR braced = nullptr;
    ASSERT_EQ(S_OK, StringFromCLSID(echoClass, &braced));
    EXPECT_EQ(std::u16string(braced), EchoClass);
    // StringFromCLSID allocates the text, and the caller has to free it.
    CoTaskMemFree(braced);
    CLSID none{};
    EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromProgID(u"Qo.Missing", &none));
    // The class is registered, but its braced text is not a ProgID and is refused like a missing
    // one.
    EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromProgID(EchoClass, &none));

    // The clock that tests put in place of the real one.
    static std::vector<DWORD> slept;
    // The vector is static so that the lambda can reach it without a capture.
    QoSetSleepClock([](DWORD milliseconds) { slept.push_back(milliseconds); });
    Sleep(300);
    QoSetSleepClock(nullptr);
    EXPECT_EQ(slept, std::vector<DWORD>{300});

    COleMessageFilter* filter = AfxOleGetMessageFilter();
    ASSERT_NE(filter, nullptr);
    // The filter is shared within the process, so calls recorded earlier are dropped before the
    // exact list is compared.
    filter->ClearCalls();
    filter->EnableBusyDialog(FALSE);
    filter->SetRetryReply(DWORD(-1));
    EXPECT_FALSE(filter->IsBusyDialogEnabled());
    // The reply passed as DWORD(-1) is recorded as -1, not as 4294967295.
    EXPECT_EQ(filter->GetCalls(), (std::vector<std::string>{"EnableBusyDialog(0)", "SetRetryReply(-1)"}));
    // Sets the shared filter to TRUE and 0 again, so the values tried above do not stay in force
    // for later tests.
    filter->EnableBusyDialog(TRUE);
    filter->SetRetryReply(0);
}

TEST_F(ComAutomationTest, LocalServersStartOrFailAndRunningOnesAreListed)
{
    REQUIRE_BUS();
    const std::u16string localKey = u"CLSID\\" + std::u16string(EchoClass) + u"\\LocalServer32";
    // The first three programs cannot be started: a bare name without a path, a path that does not
    // exist, and a folder. /bin/true does start but ends without serving the class. The last row
    // has the right program but asks for an in-process server.
    const struct
    {
        const char* program;
        DWORD context;
        HRESULT result;
    } failures[] = {
        {"qo_test_echo_server", CLSCTX_LOCAL_SERVER, CO_E_APPNOTFOUND},
        {"/nonexistent/server", CLSCTX_LOCAL_SERVER, CO_E_APPNOTFOUND},
        {"/tmp", CLSCTX_LOCAL_SERVER, CO_E_APPNOTFOUND},
        {"/bin/true", CLSCTX_LOCAL_SERVER, CO_E_SERVER_EXEC_FAILURE},
        {QO_TEST_ECHO_SERVER, CLSCTX_INPROC_SERVER, CO_E_SERVER_EXEC_FAILURE},
    };
    for (const auto& f : failures)
    {
        SCOPED_TRACE(f.program);
        SetClassesDefault(localKey, QoUTF8ToUTF16(f.program));
        // Starts as a non-null value, never used as an object, so that the check below proves a
        // failed call sets the pointer to null.
        IUnknown* object = reinterpret_cast<IUnknown*>(1);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(f.result, CoCreateInstance(echoClass, nullptr, f.context, IID_IUnknown,
                                             reinterpret_cast<void**>(&object)));
        EXPECT_EQ(object, nullptr);
        // A program that ends is noticed at once, not after the whole wait.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    }
    // Names the working server whatever the last row of the table left behind, so rows can be
    // added or reordered freely.
    SetClassesDefault(localKey, QoUTF8ToUTF16(QO_TEST_ECHO_SERVER));

    QoComPtr<IDispatch> first = StartEcho();
    QoComPtr<IDispatch> second = StartEcho();
    ASSERT_TRUE(first && second);
    // Each creation gives an instance of its own, and both must stay alive for the count in the
    // running object table below.
    EXPECT_NE(first.Get(), second.Get());
    // The stand-in hands out no interface whose slots it lacks, even one the object has; a declared
    // one when the object has it.
    const IID claimed = {0x3C0F5E2B, 0x91B4, 0x4A6D, {0x8E, 0x27, 0x5B, 0x1C, 0x9D, 0x0A, 0x7F, 0x32}};
    const IID notClaimed = {0x3C0F5E2C, 0x91B4, 0x4A6D, {0x8E, 0x27, 0x5B, 0x1C, 0x9D, 0x0A, 0x7F, 0x33}};
    QoComPtr<IUnknown> other;
    // The echo object does have this interface, as the second attempt shows; the refusal lasts
    // until the client has declared it.
    EXPECT_EQ(E_NOINTERFACE, first->QueryInterface(claimed, reinterpret_cast<void**>(other.Out())));
    QoComAllowDispatchInterface(claimed);
    QoComAllowDispatchInterface(notClaimed);
    EXPECT_EQ(S_OK, first->QueryInterface(claimed, reinterpret_cast<void**>(other.Out())));
    // The declared interface is served by the same client-side object, not by a second one.
    EXPECT_EQ(static_cast<void*>(other.Get()), static_cast<void*>(first.Get()));
    // Declaring an interface is not enough: the server's object has to answer for it as well.
    EXPECT_EQ(E_NOINTERFACE, first->QueryInterface(notClaimed, reinterpret_cast<void**>(other.Out())));
    EXPECT_EQ(E_NOINTERFACE, first->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(other.Out())));

    QoComPtr<IRunningObjectTable> table;
    ASSERT_EQ(S_OK, GetRunningObjectTable(0, table.Out()));
    QoComPtr<IEnumMoniker> monikers;
    ASSERT_EQ(S_OK, table->EnumRunning(monikers.Out()));
    std::vector<std::string> names;
    std::vector<IDispatch*> objects;
    for (;;)
    {
        QoComPtr<IMoniker> moniker;
        ULONG fetched = 0;
        if (monikers->Next(1, moniker.Out(), &fetched) != S_OK)
            break;
        LPOLESTR name = nullptr;
        ASSERT_EQ(S_OK, moniker->GetDisplayName(nullptr, nullptr, &name));
        names.push_back(QoUTF16ToUTF8(name));
        CoTaskMemFree(name);
        QoComPtr<IUnknown> object;
        ASSERT_EQ(S_OK, table->GetObject(moniker.Get(), object.Out()));
        // Only the address is kept. The reference ends with object at the close of this pass, so
        // the list serves for comparison and not for calls. The pointer goes through void because
        // the table hands out the same address under the IUnknown type.
        objects.push_back(static_cast<IDispatch*>(static_cast<void*>(object.Get())));
    }
    ASSERT_EQ(names.size(), 2U);
    // Each name starts with the class prefix, "I" and the id of this process, the client that
    // asked for the instance. rfind with position 0 can match only at the beginning, which makes
    // it a test for a prefix.
    for (const std::string& name : names)
        EXPECT_EQ(name.rfind(QoComClassBusPrefix(echoClass) + "I" + std::to_string(getpid()) + "_", 0), 0U) << name;
    // The table gives the very objects the client holds.
    EXPECT_TRUE((objects[0] == first.Get() && objects[1] == second.Get()) ||
                (objects[0] == second.Get() && objects[1] == first.Get()));

    // An instance that ends is gone from the table; calls on it fail.
    std::vector<VARIANT> none;
    QoVariant result;
    // Quit itself reports the lost connection, and so does the Echo call made on the same pointer
    // afterwards.
    EXPECT_EQ(RPC_E_DISCONNECTED, Call(first.Get(), u"Quit", DISPATCH_METHOD, none, result));
    EXPECT_EQ(RPC_E_DISCONNECTED, Call(first.Get(), u"Echo", DISPATCH_METHOD, none, result));
    // The enumerator was made while two instances ran. After Reset it gives one, the second
    // instance, and then S_FALSE for the end.
    ASSERT_EQ(S_OK, monikers->Reset());
    ULONG fetched = 0;
    QoComPtr<IMoniker> moniker;
    EXPECT_EQ(S_OK, monikers->Next(1, moniker.Out(), &fetched));
    EXPECT_EQ(S_FALSE, monikers->Next(1, moniker.Out(), &fetched));
}

TEST_F(ComAutomationTest, ValuesObjectsAndByReferenceArgumentsTravel)
{
    REQUIRE_BUS();
    QoComPtr<IDispatch> echo = StartEcho();
    ASSERT_TRUE(echo);
    // Every scalar and text comes back as it went.
    const char16_t odd[] = {u'a', 0, 0xD800, u'\u00E9'};
    // The numbers sit at the edges where a wrong width or sign would show: the lowest 32-bit
    // value, the highest unsigned ones of 16 and 32 bits, and small negatives.
    std::vector<VARIANT> values(11);
    for (VARIANT& value : values)
        VariantInit(&value);
    values[0].vt = VT_I2, values[0].iVal = -5;
    values[1].vt = VT_I4, values[1].lVal = INT32_MIN;
    values[2].vt = VT_UI2, values[2].uiVal = 65535;
    values[3].vt = VT_UI4, values[3].ulVal = 0xFFFFFFFFu;
    values[4].vt = VT_INT, values[4].intVal = -1;
    values[5].vt = VT_UINT, values[5].uintVal = 7;
    values[6].vt = VT_BOOL, values[6].boolVal = VARIANT_TRUE;
    // The text holds a null and 0xD800, half of a surrogate pair. It comes back equal only if the
    // length travels along and the units are not passed through a strict conversion to UTF-8.
    values[7].vt = VT_BSTR, values[7].bstrVal = SysAllocStringLen(odd, 4);
    values[8].vt = VT_BSTR, values[8].bstrVal = SysAllocStringLen(u"", 0);
    values[9].vt = VT_NULL;
    values[10].vt = VT_ERROR, values[10].scode = DISP_E_PARAMNOTFOUND;
    for (VARIANT& value : values)
    {
        SCOPED_TRACE(value.vt);
        // Copies the variant bit by bit, so a text still belongs to value. It is freed once, by
        // VariantClear at the end of the pass, and argument must not be cleared.
        std::vector<VARIANT> argument = {value};
        QoVariant back;
        ASSERT_EQ(S_OK, Call(echo.Get(), u"Echo", DISPATCH_METHOD, argument, back));
        // The type has to agree before a union member is read, hence ASSERT.
        ASSERT_EQ(back.vt, value.vt);
        if (value.vt == VT_BSTR)
        {
            EXPECT_EQ(std::u16string(back.bstrVal, SysStringLen(back.bstrVal)),
                      std::u16string(value.bstrVal, SysStringLen(value.bstrVal)));
        }
        else if (value.vt == VT_I2 || value.vt == VT_UI2 || value.vt == VT_BOOL)
        {
            // Only 16 bits carry the value for these types. The -5 is compared as 65531 on both
            // sides.
            EXPECT_EQ(back.uiVal, value.uiVal);
        }
        else
        {
            EXPECT_EQ(back.ulVal, value.ulVal);
        }
        VariantClear(&value);
    }

    // By-reference arguments come back changed; what they held before is freed.
    int16_t shortNumber = 1;
    int32_t number = 41;
    VARIANT_BOOL flag = VARIANT_FALSE;
    BSTR text = SysAllocString(u"abc");
    QoVariant inner;
    // The variant holds a text when the call is made and a number afterwards, so the old text has
    // to be freed on the way back.
    inner.vt = VT_BSTR;
    inner.bstrVal = SysAllocString(u"replaced");
    IDispatch* handedBack = nullptr;
    // The elements point at the locals above and own nothing, so they need no clearing, but the
    // locals must live until the call returns.
    std::vector<VARIANT> references(6);
    references[0].vt = VT_BYREF | VT_DISPATCH, references[0].ppdispVal = &handedBack;
    references[1].vt = VT_BYREF | VT_VARIANT, references[1].pvarVal = &inner;
    references[2].vt = VT_BYREF | VT_BSTR, references[2].pbstrVal = &text;
    references[3].vt = VT_BYREF | VT_BOOL, references[3].pboolVal = &flag;
    references[4].vt = VT_BYREF | VT_I4, references[4].plVal = &number;
    references[5].vt = VT_BYREF | VT_I2, references[5].piVal = &shortNumber;
    QoVariant count;
    ASSERT_EQ(S_OK, Call(echo.Get(), u"Bump", DISPATCH_METHOD, references, count));
    // Bump counts its arguments and changes each one: 1 to 2, 41 to 42, false to true, "abc" to
    // "abc!", the inner text to the number 42, and the null object pointer to a child object.
    EXPECT_EQ(count.lVal, 6);
    EXPECT_EQ(shortNumber, 2);
    EXPECT_EQ(number, 42);
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_EQ(std::u16string(text, SysStringLen(text)), u"abc!");
    // The new text belongs to the caller, like the one it replaced.
    SysFreeString(text);
    EXPECT_EQ(inner.vt, VT_I4);
    EXPECT_EQ(inner.lVal, 42);
    ASSERT_NE(handedBack, nullptr);

    // One object is one stand-in: handed out twice, it is the same pointer, and it goes back as
    // the object it is.
    std::vector<VARIANT> none;
    QoVariant child;
    ASSERT_EQ(S_OK, Call(echo.Get(), u"Child", DISPATCH_PROPERTYGET, none, child));
    ASSERT_EQ(child.vt, VT_DISPATCH);
    // The pointer is the same, but child and handedBack each hold a reference of their own, and
    // both are given up below.
    EXPECT_EQ(child.pdispVal, handedBack);
    QoVariant value;
    ASSERT_EQ(S_OK, Call(child.pdispVal, u"Value", DISPATCH_PROPERTYGET, none, value));
    EXPECT_EQ(value.lVal, 7);
    std::vector<VARIANT> argument(1);
    // Lends the pointer without counting a reference, so this element is not cleared after the
    // call.
    argument[0].vt = VT_DISPATCH, argument[0].pdispVal = child.pdispVal;
    QoVariant same;
    ASSERT_EQ(S_OK, Call(echo.Get(), u"IsChild", DISPATCH_METHOD, argument, same));
    EXPECT_EQ(same.boolVal, VARIANT_TRUE);
    // The server lets go of its references once the client has released every one.
    QoVariant held;
    ASSERT_EQ(S_OK, Call(echo.Get(), u"ChildReferences", DISPATCH_PROPERTYGET, none, held));
    EXPECT_GT(held.lVal, 1);
    handedBack->Release();
    VariantClear(&child);
    // The server may learn of the release only after the client has gone on, so the count is asked
    // for repeatedly, up to 200 times with 5 ms between, about one second. The loop ends early
    // once only the server's own reference is left.
    for (int wait = 0; wait < 200 && held.lVal != 1; ++wait)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(S_OK, Call(echo.Get(), u"ChildReferences", DISPATCH_PROPERTYGET, none, held));
    }
    EXPECT_EQ(held.lVal, 1);

    // An object of this process cannot travel; the argument's index says which.
    Counted local;
    std::vector<VARIANT> localArgument(2);
    VariantInit(&localArgument[0]);
    localArgument[1].vt = VT_DISPATCH, localArgument[1].pdispVal = &local;
    // Starts at a value that is no valid index here, so the 1 below must have been written by the
    // call.
    UINT wrong = 99;
    QoVariant ignored;
    EXPECT_EQ(DISP_E_TYPEMISMATCH, Call(echo.Get(), u"Echo", DISPATCH_METHOD, localArgument, ignored, &wrong));
    EXPECT_EQ(wrong, 1U);
    // The refused object was not kept: its count is still the initial 1.
    EXPECT_EQ(local.References(), 1U);
    // The object's own failures and unknown names come back as they are.
    EXPECT_EQ(DISP_E_EXCEPTION, Call(echo.Get(), u"Fail", DISPATCH_METHOD, none, ignored));
    EXPECT_EQ(DISP_E_UNKNOWNNAME, Call(echo.Get(), u"Nothing", DISPATCH_METHOD, none, ignored));
    // A property write names its argument DISPID_PROPERTYPUT.
    DISPID id = 0;
    LPOLESTR name[] = {const_cast<char16_t*>(u"Named")};
    ASSERT_EQ(S_OK, echo->GetIDsOfNames(IID_NULL, name, 1, LOCALE_USER_DEFAULT, &id));
    // Call passes no named arguments, so the write is put together by hand: one value, and one
    // named id that marks it as the new value of the property. A write has no result, so the
    // result pointer may be null.
    QoVariant put;
    put.vt = VT_I4;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{&put, &named, 1, 1};
    EXPECT_EQ(S_OK, echo->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &parameters, nullptr,
                                 nullptr, nullptr));
}
} // namespace
