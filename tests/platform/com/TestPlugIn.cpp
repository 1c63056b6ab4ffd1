// A plug-in library for the tests: an in-process server with the entry "DllGetClassObject".

#include <map>
#include <string>

#include "platform/com/ComObject.h"
#include "tests/platform/com/TestPlugIn.h"

namespace
{
// The defaults let a class that no test has configured answer S_OK with empty texts.
struct Answers
{
    std::u16string description;
    HRESULT descriptionResult = S_OK;
    std::u16string modifications;
    HRESULT modificationsResult = S_OK;
    uint32_t lastCommand = 0;
};

// Keyed by the first field of the class id. The answers belong to the class and not to an object,
// so they can be set before creation, and the last command can be read after the object is gone.
std::map<uint32_t, Answers> g_answers;
// Counts PlugIn objects only; factories do not appear in it.
int g_live = 0;

class PlugIn final : public QoComObject<QoComInterface<ITestPlugIn, IID_ITestPlugIn>>
{
public:
    // Starts without a reference, because QoComCreate's query takes the first one.
    explicit PlugIn(uint32_t key) : QoComObjectOf(0), key(key) { ++g_live; }
    ~PlugIn() override { --g_live; }

    // On success the caller gets a fresh block to free; with a failing result the text is null.
    HRESULT GetPluginDescription(char16_t** text) override
    {
        const Answers& answers = g_answers[key];
        *text = SUCCEEDED(answers.descriptionResult) ? QoComTaskText(answers.description) : nullptr;
        return answers.descriptionResult;
    }
    HRESULT GetUIModifications(char16_t** text) override
    {
        const Answers& answers = g_answers[key];
        *text = SUCCEEDED(answers.modificationsResult) ? QoComTaskText(answers.modifications) : nullptr;
        return answers.modificationsResult;
    }
    HRESULT OnCommand(UINT localId) override
    {
        g_answers[key].lastCommand = localId;
        return S_OK;
    }

private:
    // Class 2 has no plug-in interface.
    void* Interface(REFIID iid) override
    {
        // Other ids still reach the base, so class 2 can be created as IUnknown but not as
        // ITestPlugIn.
        return iid == IID_ITestPlugIn && key == 2 ? nullptr : QoComObjectOf::Interface(iid);
    }
    uint32_t key;
};

class Factory final : public QoComObject<QoComInterface<IClassFactory, IID_IClassFactory>>
{
public:
    explicit Factory(uint32_t key) : QoComObjectOf(0), key(key) {}
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        // The key passes from the class id through the factory to the object. If the object lacks
        // the interface asked for, QoComCreate destroys it again.
        return QoComCreate<PlugIn>(iid, object, key);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    uint32_t key;
};
} // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid,
                                                                            void** object)
{
    *object = nullptr;
    // Rebuilds the whole id from its first field, so an id that shares only that field with a test
    // class is refused. Data1 = 5 passes the comparison but fails the range.
    CLSID known = TestPlugInClass(clsid.Data1);
    if (!(known == clsid) || clsid.Data1 < 1 || clsid.Data1 > 4)
        return CLASS_E_CLASSNOTAVAILABLE;
    return QoComCreate<Factory>(iid, object, clsid.Data1);
}

extern "C" __attribute__((visibility("default"))) void
TestPlugInConfigure(uint32_t key, const char16_t* description, HRESULT descriptionResult,
                    const char16_t* modifications, HRESULT modificationsResult)
{
    // Creates the entry if the key is new. The texts are copied, so the caller's buffers need not
    // outlive the call, and null becomes an empty text.
    Answers& answers = g_answers[key];
    answers.description = description != nullptr ? description : u"";
    answers.descriptionResult = descriptionResult;
    answers.modifications = modifications != nullptr ? modifications : u"";
    answers.modificationsResult = modificationsResult;
}

extern "C" __attribute__((visibility("default"))) uint32_t TestPlugInLastCommand(uint32_t key)
{
    // Gives 0 until a command has arrived for this class.
    return g_answers[key].lastCommand;
}

extern "C" __attribute__((visibility("default"))) int TestPlugInLiveObjects()
{
    return g_live;
}
