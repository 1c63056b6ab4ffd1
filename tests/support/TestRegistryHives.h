#pragma once

// Both registry hives of a test in a folder of its own (MORVANE_REGISTRY_DIR). The machine hive is
// read-only to the registry calls, so its keys are written through them into the user hive of a
// staging folder, whose file then becomes the machine hive's file.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/LastError.h"
#include "platform/win32/Registry.h"

class TestRegistryHives
{
public:
    explicit TestRegistryHives(std::string folder) : folder(std::move(folder))
    {
        std::filesystem::create_directories(this->folder);
        Use(this->folder);
    }
    ~TestRegistryHives()
    {
        ::unsetenv("MORVANE_REGISTRY_DIR");
        QoRegistryForgetHives();
    }
    TestRegistryHives(const TestRegistryHives&) = delete;
    TestRegistryHives& operator=(const TestRegistryHives&) = delete;

    // A key (and its missing parents) with an optional value: REG_SZ text or REG_DWORD.
    void Text(HKEY root, const std::u16string& path, const char16_t* name, const std::u16string& text)
    {
        Entry entry{path, name != nullptr ? name : u"", name == nullptr, REG_SZ, {}};
        const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
        entry.data.assign(bytes, bytes + (text.size() + 1) * sizeof(char16_t));
        Add(root, std::move(entry));
    }
    void Dword(HKEY root, const std::u16string& path, const char16_t* name, DWORD value)
    {
        Entry entry{path, name, false, REG_DWORD, {}};
        const auto* bytes = reinterpret_cast<const BYTE*>(&value);
        entry.data.assign(bytes, bytes + sizeof value);
        Add(root, std::move(entry));
    }
    void Key(HKEY root, const std::u16string& path) { Add(root, Entry{path, u"", false, REG_NONE, {}, true}); }

    // Writes the machine hive's file from what was given for it so far.
    void CommitMachine()
    {
        const std::string staging = folder + "/staging";
        std::filesystem::remove_all(staging);
        std::filesystem::create_directories(staging);
        Use(staging);
        {
            // One replacement of the file for all of them.
            QoRegistryWriteBatch batch;
            for (const Entry& entry : machine)
                Write(entry);
        }
        std::filesystem::rename(staging + "/user.reg", folder + "/machine.reg");
        std::filesystem::remove_all(staging);
        Use(folder);
    }

private:
    struct Entry
    {
        std::u16string path;
        std::u16string name;
        bool unnamed = false;
        DWORD type = REG_NONE;
        std::vector<BYTE> data;
        bool keyOnly = false;
    };

    static void Use(const std::string& where)
    {
        ::setenv("MORVANE_REGISTRY_DIR", where.c_str(), 1);
        QoRegistryForgetHives();
    }
    void Add(HKEY root, Entry entry)
    {
        if (root == HKEY_LOCAL_MACHINE)
            machine.push_back(std::move(entry));
        else
            Write(entry);
    }
    static void Write(const Entry& entry)
    {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, entry.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            return;
        if (!entry.keyOnly)
            RegSetValueExW(key, entry.unnamed ? nullptr : entry.name.c_str(), 0, entry.type, entry.data.data(),
                           static_cast<DWORD>(entry.data.size()));
        RegCloseKey(key);
    }

    std::string folder;
    std::vector<Entry> machine;
};
