/*
 * Tests class lookup and object creation against a registry kept in a temporary folder. The
 * fixture points the registry at that folder, and Register writes the entries that lead from a
 * class id to a library and, if wanted, to a ProgID and back. Creation then runs through
 * CoCreateInstance into the plug-in library, whose live object count shows whether references were
 * balanced. Further tests cover class id texts, error texts and class objects that the process
 * registers itself, which take precedence over the registry.
 */
#include <dlfcn.h>
#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/com/Com.h"
#include "platform/com/ComObject.h"
#include "platform/win32/LastError.h"
#include "platform/win32/PathText.h"
#include "platform/win32/Registry.h"
#include "tests/platform/com/TestPlugIn.h"
#include "tests/support/ClassesDefault.h"
#include "tests/support/TempFolder.h"

namespace
{
class ComTest : public testing::Test
{
protected:
    ComTest()
    {
        // The variable is set before the hives are forgotten, so that the next registry access
        // reads from this test's folder.
        setenv("MORVANE_REGISTRY_DIR", folder.Path().c_str(), 1);
        QoRegistryForgetHives();
    }
    ~ComTest() override
    {
        // Runs before the members are destroyed, so the temporary folder still exists while the
        // hives are let go.
        QoRegistryForgetHives();
        unsetenv("MORVANE_REGISTRY_DIR");
    }
    // A class served by the library at path, with a ProgID when one is given.
    void Register(uint32_t key, const std::string& library, const std::u16string& progId = u"")
    {
        const std::u16string clsid = QoGuidText(TestPlugInClass(key));
        SetClassesDefault(u"CLSID\\" + clsid + u"\\InprocServer32", QoUTF8ToUTF16(library));
        // Both directions are written: ProgIDFromCLSID starts from the class id, and
        // CLSIDFromString starts from the ProgID.
        if (!progId.empty())
        {
            SetClassesDefault(u"CLSID\\" + clsid + u"\\ProgID", progId);
            SetClassesDefault(progId + u"\\CLSID", clsid);
        }
    }

    TempFolder folder;
};

TEST_F(ComTest, ClassIdTextsReadAndWrite)
{
    struct Row
    {
        const char16_t* text;
        HRESULT result;
    } const rows[] = {
        {u"{6D1F0A52-3C4B-4E0D-9A77-1B2C3D4E5F60}", S_OK},
        {u"{6d1f0a52-3c4b-4e0d-9a77-1b2c3d4e5f60}", S_OK},
        {u"6D1F0A52-3C4B-4E0D-9A77-1B2C3D4E5F60", CO_E_CLASSSTRING},
        {u"{6D1F0A52-3C4B-4E0D-9A77-1B2C3D4E5F6}", CO_E_CLASSSTRING},
        {u"{6D1F0A52-3C4B-4E0D-9A77-1B2C3D4E5F6G}", CO_E_CLASSSTRING},
        {u"{6D1F0A52+3C4B-4E0D-9A77-1B2C3D4E5F60}", CO_E_CLASSSTRING},
        {u"{6D1F0A52-3C4B-4E0D-9A77-1B2C3D4E5F60}x", CO_E_CLASSSTRING},
        {u"", CO_E_CLASSSTRING},
        {u"Not.Registered", CO_E_CLASSSTRING},
    };
    for (const Row& row : rows)
    {
        CLSID clsid{};
        EXPECT_EQ(row.result, CLSIDFromString(row.text, &clsid)) << QoUTF16ToUTF8(row.text);
        if (row.result == S_OK)
        {
            // The accepted rows differ only in letter case and must give the same id.
            EXPECT_EQ(IID_ITestPlugIn, clsid);
        }
    }
    // The text has 38 characters, 32 digits, 4 hyphens and 2 braces, and the terminator makes 39.
    char16_t buffer[39];
    EXPECT_EQ(39, StringFromGUID2(IID_IOleControl, buffer, 39));
    EXPECT_EQ(std::u16string(u"{B196B288-BAB4-101A-B69C-00AA00341D07}"), buffer);
    EXPECT_EQ(0, StringFromGUID2(IID_IOleControl, buffer, 38)) << "no room for the terminator";
}

TEST_F(ComTest, ProgIdsBothWays)
{
    Register(1, QO_TEST_PLUGIN, u"Test.PlugIn.1");
    Register(3, QO_TEST_PLUGIN);
    LPOLESTR progId = nullptr;
    ASSERT_EQ(S_OK, ProgIDFromCLSID(TestPlugInClass(1), &progId));
    EXPECT_EQ(std::u16string(u"Test.PlugIn.1"), progId);
    CoTaskMemFree(progId);
    EXPECT_EQ(REGDB_E_CLASSNOTREG, ProgIDFromCLSID(TestPlugInClass(3), &progId)) << "registered without one";
    // progId still held the freed block from the first call, so null here shows that a failed call
    // clears the output.
    EXPECT_EQ(nullptr, progId);
    EXPECT_EQ(REGDB_E_CLASSNOTREG, ProgIDFromCLSID(TestPlugInClass(9), &progId));

    CLSID clsid{};
    // The same function also takes a ProgID when the text is no class id in braces.
    ASSERT_EQ(S_OK, CLSIDFromString(u"Test.PlugIn.1", &clsid));
    EXPECT_EQ(TestPlugInClass(1), clsid);
}

TEST_F(ComTest, CreatesInProcessObjectsAndRefusesWhatCannotServe)
{
    Register(1, QO_TEST_PLUGIN);
    Register(2, QO_TEST_PLUGIN);
    Register(5, QO_TEST_PLUGIN); // the library knows no class 5
    Register(6, QO_TEST_NOENTRY);
    Register(7, "/nonexistent/plugin.so");
    Register(8, "qo_test_plugin.so"); // not a full path

    void* object = nullptr;
    ASSERT_EQ(S_OK, CoCreateInstance(TestPlugInClass(1), nullptr, CLSCTX_SERVER, IID_IUnknown, &object));
    auto* unknown = static_cast<IUnknown*>(object);
    void* plugIn = nullptr;
    ASSERT_EQ(S_OK, unknown->QueryInterface(IID_ITestPlugIn, &plugIn));
    // Not null at first, so the check below proves that the refusal cleared it.
    void* control = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, unknown->QueryInterface(IID_IOleControl, &control));
    EXPECT_EQ(nullptr, control);

    // The library is opened once: the test reaches the same copy the object lives in.
    void* library = dlopen(QO_TEST_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD gives null unless the library is already loaded, so this also shows that
    // creating the object opened it. The handle gained here is given back by dlclose.
    ASSERT_NE(nullptr, library);
    auto live = reinterpret_cast<TestPlugInLiveObjectsFn>(dlsym(library, "TestPlugInLiveObjects"));
    ASSERT_NE(nullptr, live);
    EXPECT_EQ(1, live());
    // One object carries two references, from the creation and from the query, and both must go
    // before the live count falls to 0.
    static_cast<IUnknown*>(plugIn)->Release();
    unknown->Release();
    EXPECT_EQ(0, live()) << "the references were counted";
    EXPECT_FALSE(QoFindLoadedModule(u"qo_test_plugin.so").empty());
    EXPECT_EQ(QoUTF8ToUTF16(QO_TEST_PLUGIN), QoFindLoadedModule(QoUTF8ToUTF16(QO_TEST_PLUGIN).c_str()));
    EXPECT_TRUE(QoFindLoadedModule(u"no_such_library.so").empty());
    dlclose(library);

    // The library does create an object for class 2, but it refuses ITestPlugIn and is dropped
    // again. The old pointer in object must be replaced by null.
    EXPECT_EQ(E_NOINTERFACE,
              CoCreateInstance(TestPlugInClass(2), nullptr, CLSCTX_SERVER, IID_ITestPlugIn, &object));
    EXPECT_EQ(nullptr, object);
    // Each row stops at a different stage: a context that is no in-process server, a class the
    // library refuses, a library without the entry, a path that cannot be opened or is not full,
    // and a class with no registration.
    struct Row
    {
        uint32_t key;
        DWORD context;
        HRESULT result;
    } const rows[] = {
        {1, CLSCTX_LOCAL_SERVER, CO_E_SERVER_EXEC_FAILURE},
        {1, CLSCTX_REMOTE_SERVER, CO_E_SERVER_EXEC_FAILURE},
        {5, CLSCTX_SERVER, CLASS_E_CLASSNOTAVAILABLE},
        {6, CLSCTX_SERVER, CO_E_ERRORINDLL},
        {7, CLSCTX_SERVER, CO_E_DLLNOTFOUND},
        {8, CLSCTX_SERVER, CO_E_DLLNOTFOUND},
        {9, CLSCTX_SERVER, REGDB_E_CLASSNOTREG},
    };
    for (const Row& row : rows)
    {
        object = reinterpret_cast<void*>(1);
        EXPECT_EQ(row.result,
                  CoCreateInstance(TestPlugInClass(row.key), nullptr, row.context, IID_IUnknown, &object))
            << row.key;
        EXPECT_EQ(nullptr, object);
    }
}

TEST_F(ComTest, ResultTexts)
{
    EXPECT_EQ(std::u16string(u"Class not registered."), QoComErrorText(REGDB_E_CLASSNOTREG));
    EXPECT_EQ(std::u16string(u"Invalid class string."), QoComErrorText(CO_E_CLASSSTRING));
    EXPECT_EQ(std::u16string(u"No such interface supported."), QoComErrorText(E_NOINTERFACE));
    // A code without a text of its own is shown as eight hexadecimal digits.
    EXPECT_EQ(std::u16string(u"Unknown error 0x8ABC0001"), QoComErrorText(static_cast<HRESULT>(0x8ABC0001u)));
}

// A class object the process serves itself; its objects are the factory's own count of creations.
class ServedFactory final
    : public QoComObjectOf<QoComLife::Counted, QoComInterface<IClassFactory, IID_IClassFactory>>
{
public:
    // Hands out the factory itself, so a created object is the same pointer as the class object.
    // The query adds a reference to the factory, which the caller must release.
    HRESULT CreateInstance(IUnknown*, REFIID iid, void** object) override
    {
        ++created;
        return QueryInterface(iid, object);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

    int created = 0;
};

TEST_F(ComTest, ClassObjectsOfTheProcessComeBeforeTheRegistry)
{
    // The class is also registered with a library: the process's own class object is asked first.
    Register(7, QO_TEST_PLUGIN);
    const CLSID clsid = TestPlugInClass(7);
    // Both factories live on the stack while a registration holds a reference to them, so each
    // registration has to be revoked before the test ends.
    ServedFactory served, later;
    DWORD cookie = 0, laterCookie = 0;
    EXPECT_EQ(CoRegisterClassObject(clsid, &served, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              E_INVALIDARG);
    ASSERT_EQ(CoRegisterClassObject(clsid, &served, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    // The registration holds one reference besides the factory's own.
    EXPECT_EQ(served.References(), 2U);
    IUnknown* object = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              S_OK);
    EXPECT_EQ(object, static_cast<IUnknown*>(&served));
    EXPECT_EQ(served.created, 1);
    object->Release();
    // A later registration of the class hides the earlier one until it is revoked.
    ASSERT_EQ(CoRegisterClassObject(clsid, &later, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &laterCookie),
              S_OK);
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              S_OK);
    EXPECT_EQ(later.created, 1);
    object->Release();
    EXPECT_EQ(CoRevokeClassObject(laterCookie), S_OK);
    // A cookie is good for one revocation; the second finds nothing registered.
    EXPECT_EQ(CoRevokeClassObject(laterCookie), CO_E_OBJNOTREG);
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    EXPECT_EQ(served.References(), 1U);
    EXPECT_EQ(later.References(), 1U);
    // Revoked, the class is asked of its library again, which serves no class of that key.
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
              CLASS_E_CLASSNOTAVAILABLE);
    // Still 1: after the revocation the request went to the library, which accepts keys 1 to 4 and
    // so refuses 7.
    EXPECT_EQ(served.created, 1);
}
} // namespace
