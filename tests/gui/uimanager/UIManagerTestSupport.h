#pragma once

// Shared pieces of the UI manager tests: a registry of its own per test, a workspace over it, small
// UI descriptions parsed into a data tree, and text for messages.

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "gui/uimanager/QoUIRegistry.h"
#include "gui/uimanager/QoUIWorkspace.h"
#include "platform/win32/Registry.h"
#include "tests/support/NodeHolder.h"
#include "tests/support/TempFolder.h"

// A fresh registry folder for one test; the hives are read again from it.
class RegistrySandbox
{
public:
    RegistrySandbox()
    {
        setenv("MORVANE_REGISTRY_DIR", folder.Path().c_str(), 1);
        QoRegistryForgetHives();
    }
    ~RegistrySandbox()
    {
        QoRegistryForgetHives();
        unsetenv("MORVANE_REGISTRY_DIR");
    }
    // As after a restart of the program.
    static void Restart() { QoRegistryForgetHives(); }
    std::string UserFile() const { return folder / "user.reg"; }

    TempFolder folder;
};

// The program's workspace with its UI state under a section of the program's key; the test gives it
// its manager.
class TestUIWorkspace : public QoUIWorkspace
{
public:
    explicit TestUIWorkspace(const char16_t* section) : QoUIWorkspace(u"Ontoforge"), section(section)
    {
        m_pszRegistryKey = u"Morvane";
        SetRegistryBase(section);
    }
    QoUIManagerBCG* GetUIManager() override { return manager; }
    QoString GetUISectionName() override { return section; }

    QoUIManagerBCG* manager = nullptr;

private:
    QoString section;
};

// A parsed description whose root element is Root().
class Description
{
public:
    explicit Description(const char16_t* text) : document(NewDocument())
    {
        QoXMLScannerDriver driver(false);
        parsed = driver.ParseStringIntoXMLData(static_cast<QoXMLDataXMLDocStruct*>(document.get()), text,
                                               QoXMLScannerDriver::ProductionDocument, false,
                                               &QoXMLDataInitializer::Instance(), false, false);
    }
    const QoXMLData* Root() const { return parsed ? document->GetFirstChildElement() : nullptr; }

private:
    NodeHolder document;
    bool parsed = false;
};

inline std::string Narrow(const QoString& text)
{
    std::string out;
    for (char16_t c : text.View())
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Registry helpers of the tests, each on a key path under HKEY_CURRENT_USER.
inline void SetNumber(const QoString& path, const char16_t* name, DWORD value)
{
    QoUIRegistryKey key;
    ASSERT_TRUE(key.Create(path));
    ASSERT_TRUE(key.WriteNumber(name, value));
}

inline void SetText(const QoString& path, const char16_t* name, const char16_t* text)
{
    QoUIRegistryKey key;
    ASSERT_TRUE(key.Create(path));
    ASSERT_TRUE(key.WriteText(name, QoString(text)));
}

inline bool KeyExists(const QoString& path)
{
    QoUIRegistryKey key;
    return key.Open(path, false);
}
