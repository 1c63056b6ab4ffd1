/*
 * Finds strings and embedded files in resource tables built into the program. A module handle is
 * the address of a small struct pointing to a table: one static struct for the main table, and one
 * on the heap for each registered table, kept in a list under a mutex. Lookups in a given module
 * read its table without a lock. Searches across modules run those same lookups on the main
 * module, then on the list in registration order, and stop at the first hit.
 */
#include "platform/win32/ResourceModule.h"
#include "platform/win32/ResourceText.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Defined by the generated source of the `resources` target.
extern const QoResourceTable QoMainResourceTable;

struct HINSTANCE__
{
    const QoResourceTable* table;
};

namespace
{
HINSTANCE__ mainModule{&QoMainResourceTable};

// Each handle has its own allocation, so the pointers given out stay valid when the vector grows
// or other modules are erased.
struct ModuleList
{
    std::mutex lock;
    std::vector<std::unique_ptr<HINSTANCE__>> modules;
};

ModuleList& Registered()
{
    // Built on first use, so a registration during static initialization finds a ready list.
    static ModuleList list;
    return list;
}

char16_t FoldAscii(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool EqualNoCase(const char16_t* a, const char16_t* b)
{
    // The loop runs while the units match, so equal strings meet at their shared zero. "AB"
    // against "abc" stops at zero against c and is unequal.
    for (; FoldAscii(*a) == FoldAscii(*b); ++a, ++b)
        if (*a == 0)
            return true;
    return false;
}

// Searches the main module, then the registered ones, holding the list's lock throughout.
template <class Holds> HINSTANCE SearchModules(Holds holds)
{
    if (holds(&mainModule))
        return &mainModule;
    ModuleList& list = Registered();
    // The mutex is not recursive: a predicate that registers, unregisters or searches again would
    // deadlock here.
    std::lock_guard guard(list.lock);
    for (const auto& module : list.modules)
        if (holds(module.get()))
            return module.get();
    return nullptr;
}
} // namespace

HINSTANCE QoMainResourceModule()
{
    return &mainModule;
}

HINSTANCE QoRegisterResourceModule(const QoResourceTable& table)
{
    ModuleList& list = Registered();
    std::lock_guard guard(list.lock);
    list.modules.push_back(std::make_unique<HINSTANCE__>(HINSTANCE__{&table}));
    return list.modules.back().get();
}

void QoUnregisterResourceModule(HINSTANCE module)
{
    ModuleList& list = Registered();
    std::lock_guard guard(list.lock);
    // A handle that is not in the list, such as the main module's, removes nothing.
    std::erase_if(list.modules, [module](const auto& m) { return m.get() == module; });
}

const QoStringResourceEntry* QoFindStringResource(HINSTANCE module, UINT id)
{
    const QoResourceTable& table = *(module ? module : &mainModule)->table;
    const QoStringResourceEntry* end = table.strings + table.stringCount;
    // Binary search relies on the ids being sorted. With ids 10, 20 and 30, a search for 25 lands
    // on 30, and the id check below turns that into null.
    const QoStringResourceEntry* found = std::lower_bound(
        table.strings, end, id, [](const QoStringResourceEntry& e, UINT key) { return e.id < key; });
    return found != end && found->id == id ? found : nullptr;
}

// A numbered name or type is kept as "#number", the text form the system accepts for it too.
std::u16string QoResourceNameText(LPCWSTR name)
{
    if (!IS_INTRESOURCE(name))
        return name;
    // A numbered name carries its number in the pointer value itself, so 5 becomes "#5" and is
    // never dereferenced.
    std::string digits = "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name));
    return std::u16string(digits.begin(), digits.end());
}

const QoEmbeddedResourceEntry* QoFindEmbeddedResource(HINSTANCE module, LPCWSTR name, LPCWSTR type)
{
    // Number 0 names nothing, as MAKEINTRESOURCE(0) is a null pointer.
    if (name == nullptr || type == nullptr)
        return nullptr;
    // These two strings own the text that name and type point to below, so they must live until
    // the loop is done.
    const std::u16string nameText = QoResourceNameText(name);
    const std::u16string typeText = QoResourceNameText(type);
    name = nameText.c_str();
    type = typeText.c_str();
    const QoResourceTable& table = *(module ? module : &mainModule)->table;
    for (size_t i = 0; i < table.fileCount; ++i)
    {
        const QoEmbeddedResourceEntry& entry = table.files[i];
        if (EqualNoCase(entry.name, name) && EqualNoCase(entry.type, type))
            return &entry;
    }
    return nullptr;
}

HINSTANCE QoFindStringResourceModule(UINT id)
{
    return SearchModules([id](HINSTANCE m) { return QoFindStringResource(m, id) != nullptr; });
}

const QoStringResourceEntry* QoFindStringResourceEntry(UINT id)
{
    const QoStringResourceEntry* entry = nullptr;
    // The predicate stores each lookup's result, and the search stops at the first non-null one,
    // so entry ends as the hit or as null.
    SearchModules([id, &entry](HINSTANCE m) { return (entry = QoFindStringResource(m, id)) != nullptr; });
    return entry;
}

std::u16string_view QoStringResourceText(UINT id)
{
    const QoStringResourceEntry* entry = QoFindStringResourceEntry(id);
    if (entry == nullptr || entry->text == nullptr)
        return {};
    // The table's texts hold no zero unit: the length it keeps is the length up to the first one.
    return std::u16string_view(entry->text, entry->length);
}

HINSTANCE QoFindEmbeddedResourceModule(LPCWSTR name, LPCWSTR type)
{
    return SearchModules([name, type](HINSTANCE m)
                         { return QoFindEmbeddedResource(m, name, type) != nullptr; });
}
