// A plug-in library for the tests: an in-process server with the entry "DllGetClassObject".

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "tests/platform/com/TestPlugIn.h"

namespace
{
struct Answers
{
    std::u16string description;
    HRESULT descriptionResult = S_OK;
    std::u16string modifications;
    HRESULT modificationsResult = S_OK;
    uint32_t lastCommand = 0;
};

std::map<uint32_t, Answers> g_answers;
int g_live = 0;

char16_t* Block(const std::u16string& text)
{
    auto* block = static_cast<char16_t*>(std::malloc((text.size() + 1) * sizeof(char16_t)));
    std::memcpy(block, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    return block;
}

// An object of the library: its count of references, deleted at the last release, and the
// interfaces it answers, IUnknown and those that Speaks names.
template <class Interface> class Counted : public Interface
{
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (iid == IID_IUnknown || Speaks(iid))
        {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override
    {
        const ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~Counted() = default;
    virtual bool Speaks(REFIID iid) const = 0;

private:
    ULONG references = 1;
};

class PlugIn final : public Counted<ITestPlugIn>
{
public:
    explicit PlugIn(uint32_t key) : key(key) { ++g_live; }
    ~PlugIn() override { --g_live; }

    HRESULT GetPluginDescription(char16_t** text) override
    {
        const Answers& answers = g_answers[key];
        *text = SUCCEEDED(answers.descriptionResult) ? Block(answers.description) : nullptr;
        return answers.descriptionResult;
    }
    HRESULT GetUIModifications(char16_t** text) override
    {
        const Answers& answers = g_answers[key];
        *text = SUCCEEDED(answers.modificationsResult) ? Block(answers.modifications) : nullptr;
        return answers.modificationsResult;
    }
    HRESULT OnCommand(UINT localId) override
    {
        g_answers[key].lastCommand = localId;
        return S_OK;
    }

private:
    bool Speaks(REFIID iid) const override { return iid == IID_ITestPlugIn && key != 2; }
    uint32_t key;
};

class Factory final : public Counted<IClassFactory>
{
public:
    explicit Factory(uint32_t key) : key(key) {}
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        auto* plugIn = new PlugIn(key);
        const HRESULT result = plugIn->QueryInterface(iid, object);
        plugIn->Release();
        return result;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    bool Speaks(REFIID iid) const override { return iid == IID_IClassFactory; }
    uint32_t key;
};
} // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid,
                                                                            void** object)
{
    *object = nullptr;
    CLSID known = TestPlugInClass(clsid.Data1);
    if (!(known == clsid) || clsid.Data1 < 1 || clsid.Data1 > 4)
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new Factory(clsid.Data1);
    const HRESULT result = factory->QueryInterface(iid, object);
    factory->Release();
    return result;
}

extern "C" __attribute__((visibility("default"))) void
TestPlugInConfigure(uint32_t key, const char16_t* description, HRESULT descriptionResult,
                    const char16_t* modifications, HRESULT modificationsResult)
{
    Answers& answers = g_answers[key];
    answers.description = description != nullptr ? description : u"";
    answers.descriptionResult = descriptionResult;
    answers.modifications = modifications != nullptr ? modifications : u"";
    answers.modificationsResult = modificationsResult;
}

extern "C" __attribute__((visibility("default"))) uint32_t TestPlugInLastCommand(uint32_t key)
{
    return g_answers[key].lastCommand;
}

extern "C" __attribute__((visibility("default"))) int TestPlugInLiveObjects()
{
    return g_live;
}
