#pragma once

// The interface of the tests' plug-in library (TestPlugIn.cpp, a shared library opened through the
// COM stand-in) and the entries through which a test sets what its classes answer. Classes are told
// apart by the first field of their class id:
//   1, 3, 4: plug-ins answering the texts set with TestPlugInConfigure;
//   2: an object without the plug-in interface.

#include "platform/com/Com.h"

// {6D1F0A52-3C4B-4E0D-9A77-1B2C3D4E5F60}
inline constexpr IID IID_ITestPlugIn = {
    0x6D1F0A52, 0x3C4B, 0x4E0D, {0x9A, 0x77, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x60}};

class ITestPlugIn : public IUnknown
{
public:
    // The texts are blocks for CoTaskMemFree.
    virtual HRESULT GetPluginDescription(char16_t** text) = 0;
    virtual HRESULT GetUIModifications(char16_t** text) = 0;
    // A command of the plug-in's own ids was chosen.
    virtual HRESULT OnCommand(UINT localId) = 0;

protected:
    ~ITestPlugIn() = default;
};

// The class id of a test class: {0000000N-7E57-4A11-8B00-0000000000C0}.
inline CLSID TestPlugInClass(uint32_t key)
{
    return CLSID{key, 0x7E57, 0x4A11, {0x8B, 0x00, 0, 0, 0, 0, 0, 0xC0}};
}

extern "C"
{
    using TestPlugInConfigureFn = void (*)(uint32_t key, const char16_t* description,
                                           HRESULT descriptionResult, const char16_t* modifications,
                                           HRESULT modificationsResult);
    using TestPlugInLastCommandFn = uint32_t (*)(uint32_t key);
    using TestPlugInLiveObjectsFn = int (*)();
}
