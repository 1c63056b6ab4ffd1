/*
 * Holds the resources built into the program against what they should be. One test walks a source
 * folder, compares each regular file with the resource of the same name, and then compares totals
 * so that the program carries no extras. The others look up dialog templates by name and by number
 * and pin the size and both ends of one schema document. A lookup gives a handle, and that handle
 * leads to both the size and the bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/win32/ResourceModule.h"
#include "platform/win32/Resources.h"
#include "resources/resource.h"
#include "tests/support/TestPaths.h"

namespace
{
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot open " << path;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Widens each char to one UTF-16 unit without decoding, so the file names must be plain ASCII; a
// multi-byte UTF-8 name would turn into a different resource name.
std::u16string ToU16(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

// The built-in documents are the files of resources/ystream, each under its own name.
TEST(YStreamTest, EveryFileOfTheFolderIsEmbeddedByteForByte)
{
    const fs::path folder = fs::path(QO_SOURCE_DIR) / "resources" / "ystream";
    size_t count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    {
        const std::string name = entry.path().filename().string();
        // Folders and dot files are passed over before the count, so they need no resource.
        if (!entry.is_regular_file() || name.starts_with("."))
            continue;
        ++count;
        const std::u16string name16 = ToU16(name);
        HRSRC found = FindResourceW(nullptr, name16.c_str(), u"YSTREAM");
        ASSERT_NE(found, nullptr) << name << " is not embedded";
        const DWORD size = SizeofResource(nullptr, found);
        const char* data = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
        ASSERT_NE(data, nullptr) << name;
        // The size is passed because the bytes may contain zeros and need no terminator. Comparing
        // inside EXPECT_TRUE keeps whole file contents out of a failure message.
        EXPECT_TRUE(std::string(data, size) == ReadFile(entry.path())) << name << " differs from the file";
    }
    size_t embedded = 0;
    for (size_t i = 0; i < QoMainResourceTable.fileCount; ++i)
        embedded += std::u16string(QoMainResourceTable.files[i].type) == u"YSTREAM" ? 1 : 0;
    // The loop has shown that each file has a resource, so equal totals rule out a surplus one: 12
    // files against 13 YSTREAM entries would fail here.
    EXPECT_EQ(count, embedded) << "the program carries files the folder does not have";
}

// The dialog templates of resources/dialogs, by name or by number.
TEST(YStreamTest, TheDialogTemplatesAreBuiltIn)
{
    const LPCWSTR names[] = {u"IDD_FILEALERT_DLG",
                             u"IDD_FILEALERT_DLG_WITHOUT_CHECKBOX",
                             reinterpret_cast<LPCWSTR>(ULONG_PTR(15509)),
                             reinterpret_cast<LPCWSTR>(ULONG_PTR(15574)),
                             reinterpret_cast<LPCWSTR>(ULONG_PTR(15573)),
                             reinterpret_cast<LPCWSTR>(ULONG_PTR(15553))};
    for (LPCWSTR name : names)
    {
        HRSRC found = FindResourceW(nullptr, name, RT_DIALOG);
        ASSERT_NE(found, nullptr) << QoResourceNameText(name).size();
        EXPECT_GT(SizeofResource(nullptr, found), 4u);
        // The type is part of the key, so a name known as a dialog must not turn up among the
        // YSTREAM entries.
        EXPECT_EQ(FindResourceW(nullptr, name, u"YSTREAM"), nullptr);
    }
    // Win32 also accepts a number written as text after "#": this is dialog 15509 with type 5,
    // which is RT_DIALOG.
    EXPECT_NE(FindResourceW(nullptr, u"#15509", u"#5"), nullptr);
    EXPECT_EQ(FindResourceW(nullptr, reinterpret_cast<LPCWSTR>(ULONG_PTR(15599)), RT_DIALOG), nullptr);
}

TEST(YStreamTest, TheSchemaInstanceDocumentIsBuiltIn)
{
    HRSRC found = FindResourceW(nullptr, u"XMLSCHEMA-INSTANCE.XSD", u"YSTREAM");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(SizeofResource(nullptr, found), 1215u);
    const std::string text(static_cast<const char*>(LockResource(LoadResource(nullptr, found))), 1215);
    EXPECT_TRUE(text.starts_with("<?xml version='1.0'?>\n"));
    EXPECT_TRUE(text.ends_with("</xs:schema>\n"));
}
} // namespace
