#include "settings/QoSecretStore.h"

#include <cstdlib>

#include <libsecret/secret.h>

namespace
{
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
    if (DesktopAvailable())
    {
        const std::string key = keyPath.ToUTF8String(), valueName = Utf8(name), text = secret.ToUTF8String();
        const std::string label = "Morvane: " + key + " " + valueName;
        // The default collection first; a new session without one still has the session collection.
        for (const char* collection : {SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_SESSION})
        {
            GError* error = nullptr;
            const gboolean stored = secret_password_store_sync(
                SettingsSecretSchema(), collection, label.c_str(), text.c_str(), nullptr, &error, "key",
                key.c_str(), "name", valueName.c_str(), nullptr);
            if (error)
                g_error_free(error);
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
    if (!DesktopAvailable())
        return false;
    GError* error = nullptr;
    gchar* found =
        secret_password_lookup_sync(SettingsSecretSchema(), nullptr, &error, "key",
                                    keyPath.ToUTF8String().c_str(), "name", Utf8(name).c_str(), nullptr);
    if (error)
    {
        g_error_free(error);
        desktopFailed = true;
        return false;
    }
    desktopAnswered = true;
    if (found == nullptr)
        return false;
    secret = QoString::FromUTF8(found);
    secret_password_free(found);
    return true;
}

void QoSecretStore::Remove(const QoString& keyPath, const char16_t* name)
{
    memory.erase(MemoryKey(keyPath, name));
    if (!DesktopAvailable())
        return;
    GError* error = nullptr;
    secret_password_clear_sync(SettingsSecretSchema(), nullptr, &error, "key", keyPath.ToUTF8String().c_str(),
                               "name", Utf8(name).c_str(), nullptr);
    if (error)
        g_error_free(error);
}
