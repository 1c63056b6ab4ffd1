#pragma once

// Helpers shared by the resource-identifier tests: UTF-8 in and out, a one-line picture of an
// identifier's parts, and an application stand-in for global-resource aliases.

#include <map>
#include <string>
#include <vector>

#include "Libs/qocore/QoApplicationLocationServices.h"
#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoString.h"

namespace ridtest
{
inline QoString U(const char* utf8)
{
    return QoString::FromUTF8(utf8 ? utf8 : "");
}

inline std::string Str(const QoString& text)
{
    return text.ToUTF8String();
}

inline std::string Str(const char16_t* text)
{
    return text ? QoString(text).ToUTF8String() : std::string("(null)");
}

inline QoResourceIdentifier Id(const char* text, int* error = nullptr,
                               unsigned long long* parseFlags = nullptr)
{
    return QoResourceIdentifier(U(text).c_str(), error, parseFlags);
}

inline std::string ToStr(const QoResourceIdentifier& id, bool normalised = true)
{
    QoString out;
    id.ToString(out, normalised);
    return Str(out);
}

inline std::string FilePath(const QoResourceIdentifier& id, bool skipEmptyArchivePaths = true)
{
    QoString out;
    id._GetFilePath(out, skipEmptyArchivePaths);
    return Str(out);
}

// "scheme ; authority ; path ; query ; archive paths ; fragment" with absent parts empty and the
// archive paths each written after "|zip" (a lone "|zip" for archive mode without paths).
inline std::string Parts(const char* scheme, const char* authority, const char* path, const char* query,
                         const char* archive, const char* fragment)
{
    return std::string(scheme) + " ; " + authority + " ; " + path + " ; " + query + " ; " + archive + " ; " +
           fragment;
}

inline std::string Parts(const QoResourceIdentifier& id)
{
    const QoResourceIdentifierImpl* impl = id.GetPointer();
    if (impl == nullptr)
        return "(null)";
    using I = QoResourceIdentifierImpl;
    auto part = [&](uint8_t flag, const QoString& text)
    { return impl->Has(flag) ? Str(text) : std::string(); };
    std::string archive;
    if (impl->Has(I::StateArchiveMode))
    {
        if (impl->archivePaths.empty())
            archive = "|zip";
        for (const QoString& p : impl->archivePaths)
            archive += "|zip" + Str(p);
    }
    return Parts(part(I::StateHasScheme, impl->scheme).c_str(),
                 part(I::StateHasAuthority, impl->authority).c_str(), Str(impl->path).c_str(),
                 part(I::StateHasQuery, impl->query).c_str(), archive.c_str(),
                 part(I::StateHasFragment, impl->fragment).c_str());
}

// Stands in for the application object: a table of alias translations and a fixed type extension.
class FakeApplication : public QoApplicationLocationServices
{
public:
    FakeApplication() { SetCurrent(this); }
    ~FakeApplication() { SetCurrent(nullptr); }
    FakeApplication(const FakeApplication&) = delete;
    FakeApplication& operator=(const FakeApplication&) = delete;

    QoString ResolveGlobalResourcePath(const QoString& text) override
    {
        resolveCalls.push_back(Str(text));
        auto it = aliases.find(Str(text));
        return it == aliases.end() ? text : U(it->second.c_str());
    }
    void GetTypeExtension(QoString& out, const QoString& location) override
    {
        typeExtensionCalls.push_back(Str(location));
        out = U(typeExtension.c_str());
    }

    std::map<std::string, std::string> aliases;
    std::string typeExtension = "xml";
    std::vector<std::string> resolveCalls;
    std::vector<std::string> typeExtensionCalls;
};
} // namespace ridtest
