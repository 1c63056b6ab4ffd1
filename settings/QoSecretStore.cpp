#include "settings/QoSecretStore.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include <libsecret/secret.h>

namespace
{
// libsecret is opened when a secret is first kept or looked up with a session bus there, not linked:
// linked, it would be loaded and relocated at every start of the editor. Its headers give the types.
struct SecretFunctions
{
    decltype(&secret_password_store_sync) store = nullptr;
    decltype(&secret_password_lookup_sync) lookup = nullptr;
    decltype(&secret_password_clear_sync) clear = nullptr;
    decltype(&secret_password_free) free = nullptr;
    // glib's, found through libsecret, which brings it: a program that never keeps a secret does
    // not load glib for it either.
    decltype(&g_error_free) errorFree = nullptr;
};

constexpr const char* standardSecretLibrary = "libsecret-1.so.0";

struct SecretLoader
{
    std::mutex mutex;
    std::string name = standardSecretLibrary;
    bool tried = false;    // the current name was tried
    bool loaded = false;   // and could be opened
    bool resolved = false; // `functions` is filled; kept for the process, the library is never closed
    SecretFunctions functions;
};

SecretLoader& Loader()
{
    static SecretLoader loader;
    return loader;
}

// The library's functions; null when it cannot be loaded, and the store keeps secrets in memory.
const SecretFunctions* Secrets()
{
    SecretLoader& loader = Loader();
    const std::lock_guard lock(loader.mutex);
    if (!loader.tried)
    {
        loader.tried = true;
        loader.loaded = false;
        void* library = dlopen(loader.name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library != nullptr && loader.resolved)
        {
            dlclose(library); // the functions of an earlier load stay in use
            loader.loaded = true;
        }
        else if (library != nullptr)
        {
            SecretFunctions found;
            found.store =
                reinterpret_cast<decltype(found.store)>(dlsym(library, "secret_password_store_sync"));
            found.lookup =
                reinterpret_cast<decltype(found.lookup)>(dlsym(library, "secret_password_lookup_sync"));
            found.clear =
                reinterpret_cast<decltype(found.clear)>(dlsym(library, "secret_password_clear_sync"));
            found.free = reinterpret_cast<decltype(found.free)>(dlsym(library, "secret_password_free"));
            found.errorFree = reinterpret_cast<decltype(found.errorFree)>(dlsym(library, "g_error_free"));
            if (found.store != nullptr && found.lookup != nullptr && found.clear != nullptr &&
                found.free != nullptr && found.errorFree != nullptr)
            {
                loader.functions = found;
                loader.resolved = loader.loaded = true;
            }
            else
                dlclose(library);
        }
    }
    return loader.loaded ? &loader.functions : nullptr;
}

const SecretSchema* SettingsSecretSchema()
{
    static const SecretSchema schema = {"org.morvane.Settings",
                                        SECRET_SCHEMA_NONE,
                                        {
                                            {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"name", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        },
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

std::string Utf8(const char16_t* text)
{
    return QoString(text).ToUTF8String();
}
} // namespace

QoSecretStore& QoSecretStore::Instance()
{
    static QoSecretStore store;
    return store;
}

void QoSecretStore::SetLibraryName(const char* name)
{
    SecretLoader& loader = Loader();
    const std::lock_guard lock(loader.mutex);
    loader.name = name != nullptr ? name : standardSecretLibrary;
    loader.tried = false;
}

void QoSecretStore::Reset()
{
    memory.clear();
    desktopAnswered = false;
    desktopFailed = false;
}

bool QoSecretStore::DesktopAvailable() const
{
    // Without a session bus libsecret would only fail after a time-out.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return !desktopFailed && bus != nullptr && *bus != 0;
}

std::u16string QoSecretStore::MemoryKey(const QoString& keyPath, const char16_t* name)
{
    return std::u16string(keyPath.c_str()) + u'\n' + name;
}

bool QoSecretStore::Store(const QoString& keyPath, const char16_t* name, const QoString& secret)
{
    const SecretFunctions* secrets = DesktopAvailable() ? Secrets() : nullptr;
    if (secrets != nullptr)
    {
        const std::string key = keyPath.ToUTF8String(), valueName = Utf8(name), text = secret.ToUTF8String();
        const std::string label = "Morvane: " + key + " " + valueName;
        // The default collection first; a new session without one still has the session collection.
        for (const char* collection : {SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_SESSION})
        {
            GError* error = nullptr;
            const gboolean stored =
                secrets->store(SettingsSecretSchema(), collection, label.c_str(), text.c_str(), nullptr,
                               &error, "key", key.c_str(), "name", valueName.c_str(), nullptr);
            if (error)
                secrets->errorFree(error);
            if (stored)
            {
                desktopAnswered = true;
                memory.erase(MemoryKey(keyPath, name));
                return true;
            }
        }
        desktopFailed = true;
        desktopAnswered = false;
    }
    memory[MemoryKey(keyPath, name)] = secret;
    return true;
}

bool QoSecretStore::Lookup(const QoString& keyPath, const char16_t* name, QoString& secret)
{
    auto it = memory.find(MemoryKey(keyPath, name));
    if (it != memory.end())
    {
        secret = it->second;
        return true;
    }
    const SecretFunctions* secrets = DesktopAvailable() ? Secrets() : nullptr;
    if (secrets == nullptr)
        return false;
    GError* error = nullptr;
    gchar* found = secrets->lookup(SettingsSecretSchema(), nullptr, &error, "key",
                                   keyPath.ToUTF8String().c_str(), "name", Utf8(name).c_str(), nullptr);
    if (error)
    {
        secrets->errorFree(error);
        desktopFailed = true;
        return false;
    }
    desktopAnswered = true;
    if (found == nullptr)
        return false;
    secret = QoString::FromUTF8(found);
    secrets->free(found);
    return true;
}

void QoSecretStore::Remove(const QoString& keyPath, const char16_t* name)
{
    memory.erase(MemoryKey(keyPath, name));
    const SecretFunctions* secrets = DesktopAvailable() ? Secrets() : nullptr;
    if (secrets == nullptr)
        return;
    GError* error = nullptr;
    secrets->clear(SettingsSecretSchema(), nullptr, &error, "key", keyPath.ToUTF8String().c_str(), "name",
                   Utf8(name).c_str(), nullptr);
    if (error)
        secrets->errorFree(error);
}
