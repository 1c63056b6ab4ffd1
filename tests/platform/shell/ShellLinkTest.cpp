// The shell's Shell Link class in process, its reader of shortcut files (compared with lnkinfo),
// the installer's shortcut queries, dropped-file lists and the start of a program for a shell
// extension.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include "platform/shell/DropFiles.h"
#include "platform/shell/Installer.h"
#include "platform/shell/ShellExecute.h"
#include "platform/shell/ShellLink.h"
#include "platform/shell/ShellLinkFile.h"
#include "platform/shell/ShellRecord.h"
#include "platform/win32/LastError.h"
#include "platform/win32/PathText.h"
#include "tests/support/LnkInfoPeer.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/ShellLinkWriter.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestRegistryHives.h"

namespace
{
constexpr GUID Product = {0xA1B2C3D4, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};
constexpr GUID Component = {0x0F1E2D3C, 0x4B5A, 0x6978, {0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF0}};

// A descriptor is the packed product code, the feature's name, '>' and the packed component code.
// With the default feature that is 20 + 8 + 1 + 20 = 49 characters.
std::u16string Descriptor(const std::u16string& feature = u"Complete")
{
    return QoEncodePackedGuid(Product) + feature + u">" + QoEncodePackedGuid(Component);
}

} // namespace

TEST(ShellLinkFileTest, TheReaderAgreesWithLnkinfo)
{
    if (!std::filesystem::exists("/usr/bin/lnkinfo"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "lnkinfo (liblnk-utils) is not installed";
    TempFolder folder;
    // The shortcuts the shell-extension tests write, and the fields each can hold.
    const std::vector<TestShellLink> links = {
        {"/opt/Morvane/Ontoforge/ontoforge", u"Ontoforge", u"/home/user/work", u"", Descriptor(), true},
        {"/opt/Morvane/Ontoforge/ontoforge", u"Ontoforge", u"/tmp/qo work", u"", Descriptor(), false},
        {"/opt/Morvane/Ontoforge/OntoForge", u"", u"", u"--new \"x y\"", u"", true},
        {"", u"Only a name \u00e9\u4e2d", u"/w", u"", Descriptor(u"Editor"), true},
    };
    std::vector<std::string> files;
    for (size_t i = 0; i < links.size(); ++i)
    {
        files.push_back(folder / ("link" + std::to_string(i) + ".lnk"));
        WriteTestShellLink(files.back(), links[i]);
    }
    ExpectLnkInfoAgrees(files);
    // lnkinfo does not show the Darwin block: the descriptor is checked against what was written.
    for (size_t i = 0; i < links.size(); ++i)
    {
        QoShellLinkFile read;
        ASSERT_TRUE(QoReadShellLinkFile(QoUTF8ToUTF16(files[i]).c_str(), read));
        EXPECT_EQ(read.hasDarwinBlock, !links[i].darwin.empty());
        EXPECT_EQ(read.darwinDescriptor, links[i].darwin);
        // The block and the flag are separate facts. The second link has a descriptor but is not
        // advertised, so its block is there and the flag is clear; the third is advertised without
        // a descriptor, so it has neither.
        EXPECT_EQ((read.linkFlags & SLDF_HAS_DARWINID) != 0, !links[i].darwin.empty() && links[i].advertised);
    }
}

TEST(ShellLinkFileTest, AFileThatBreaksTheFormIsRefusedWhole)
{
    const std::string good = BuildTestShellLink({"/opt/p/prog", u"Name", u"/w", u"", Descriptor(), true});
    QoShellLinkFile link;
    ASSERT_TRUE(QoParseShellLink(good, link));
    // The cuts follow the layout. The header takes 0x4C bytes, so 0x40 ends inside it and 0x60
    // ends 20 bytes into what follows. At the end, the terminal block takes 4 bytes and the Darwin
    // block 0x314 (788), 792 together: cutting 800 also takes the last 8 bytes of the string data,
    // and cutting 100 stops inside the Darwin block. The last row sets that block's size, its
    // first four bytes in little-endian order, to 65535.
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"short header", good.substr(0, 0x40)},
        {"another class", std::string(good).replace(4, 1, "\x02")},
        {"cut in the link information", good.substr(0, 0x60)},
        {"cut in the string data", good.substr(0, good.size() - 800)},
        {"cut in the Darwin block", good.substr(0, good.size() - 100)},
        {"a block size past the end", std::string(good).replace(good.size() - 0x314 - 4, 4, std::string("\xFF\xFF\0\0", 4))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(QoParseShellLink(c.bytes, link));
    }
}

// Every prefix of a file, and the file with any one length or offset field made huge, is read or
// refused without a byte read outside it (each copy is a heap block of its own size).
TEST(ShellLinkFileTest, NoCutOrBrokenFileIsReadPastItsEnd)
{
    const std::string good = BuildTestShellLink({"/opt/p/prog", u"Name", u"/w", u"-a", Descriptor(), true});
    const auto parse = [](const std::string& bytes)
    {
        std::unique_ptr<char[]> block(new char[bytes.size() + 1]);
        std::memcpy(block.get(), bytes.data(), bytes.size());
        QoShellLinkFile link;
        return QoParseShellLink(std::string_view(block.get(), bytes.size()), link);
    };
    // A file may end after any whole extra block, its terminal block cut or missing; a prefix that
    // ends inside a structure is refused.
    const size_t darwinStart = good.size() - 4 - 0x314;
    std::vector<size_t> accepted;
    for (size_t size = 0; size <= good.size(); ++size)
        if (parse(good.substr(0, size)))
            accepted.push_back(size);
    // The first size ends after the string data, with no extra block at all. The next has the
    // whole Darwin block but no terminal block, then come one, two and three bytes of the terminal
    // block, then the complete file. Equality with the whole list also proves that the other
    // prefixes are refused.
    EXPECT_EQ(accepted, (std::vector<size_t>{darwinStart, good.size() - 4, good.size() - 3, good.size() - 2,
                                             good.size() - 1, good.size()}));
    // The two bytes move over each offset, aligned or not, so a 16-bit length becomes 65535 and a
    // 32-bit one gets either half replaced: 0x314 becomes 0xFFFF0314 when its high half is hit.
    // The result is not checked, since a break inside plain text may still leave a readable file.
    for (size_t at = 0; at + 2 <= good.size(); ++at)
    {
        std::string broken = good;
        broken[at] = '\xFF';
        broken[at + 1] = '\xFF';
        parse(broken);
    }
}

TEST(InstallerTest, PackedCodesAndDescriptors)
{
    for (const GUID& guid : {Product, Component, GUID{}, GUID{0xFFFFFFFF, 0xFFFF, 0xFFFF, {255, 255, 255, 255, 255, 255, 255, 255}}})
    {
        const std::u16string packed = QoEncodePackedGuid(guid);
        // Sixteen bytes in twenty characters make five characters for each 32-bit word. Five
        // characters can express more than 32 bits, so some texts of the right length are still no
        // code, as the first refusal below shows.
        ASSERT_EQ(packed.size(), 20U);
        // The descriptor marks the end of the feature with '>', so a packed code that held this
        // character would make the split ambiguous.
        EXPECT_EQ(packed.find_first_of(u"<>\"#/:;\\|"), std::u16string::npos);
        GUID back{};
        ASSERT_TRUE(QoDecodePackedGuid(packed, back));
        EXPECT_EQ(back, guid);
    }
    GUID ignored{};
    EXPECT_FALSE(QoDecodePackedGuid(u"~~~~~~~~~~~~~~~~~~~~", ignored)) << "a word past 32 bits";
    EXPECT_FALSE(QoDecodePackedGuid(u"abcd<abcdeabcdeabcde", ignored));

    std::u16string product, feature, component;
    ASSERT_TRUE(QoParseDarwinDescriptor(Descriptor(), product, feature, component));
    EXPECT_EQ(product, u"{A1B2C3D4-1111-2222-3333-444455556666}");
    EXPECT_EQ(feature, u"Complete");
    EXPECT_EQ(component, u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
    // A descriptor as an installer writes it (its feature renamed): the codes come out as it knows them.
    ASSERT_TRUE(QoParseDarwinDescriptor(u"']gAVn-}f(ZXfeAR6.jiMainFiles>P`os,1@SW=P7v6GPl]Xh", product, feature,
                                        component));
    EXPECT_EQ(product, u"{90110409-6000-11D3-8CFE-0150048383C9}");
    EXPECT_EQ(feature, u"MainFiles");
    EXPECT_EQ(component, u"{1EBDE4BC-9A51-4630-B541-2561FA45CCC5}");
    // A '<' after the feature with no component code, one character too many at the end, and a
    // text shorter than one packed code are each refused.
    EXPECT_FALSE(QoParseDarwinDescriptor(QoEncodePackedGuid(Product) + u"Complete<", product, feature, component));
    EXPECT_FALSE(QoParseDarwinDescriptor(Descriptor() + u"x", product, feature, component));
    EXPECT_FALSE(QoParseDarwinDescriptor(u"short", product, feature, component));
}

TEST(InstallerTest, TheQueriesReadTheShortcutAndTheMachinesTable)
{
    TempFolder folder;
    TestRegistryHives hives(folder / "registry");
    const std::u16string row = u"Software\\Installer\\Components\\" + QoGuidText(Component) + u"\\" + QoGuidText(Product);
    std::ofstream(folder / "prog") << "x";
    hives.Text(HKEY_LOCAL_MACHINE, row, u"Path", QoUTF8ToUTF16(folder / "prog"));
    const GUID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    const std::u16string missing = u"Software\\Installer\\Components\\" + QoGuidText(other) + u"\\" + QoGuidText(Product);
    hives.Text(HKEY_LOCAL_MACHINE, missing, u"Path", u"/nowhere/prog");
    const std::u16string stated = u"Software\\Installer\\Components\\" + QoGuidText(Product) + u"\\" + QoGuidText(Product);
    hives.Text(HKEY_LOCAL_MACHINE, stated, u"Path", u"/nowhere/prog");
    // INSTALLSTATE_BADCONFIG is negative (-6), so it is stored as 0xFFFFFFFA and must come back as
    // the same state. The row's file is missing too, so the query can return this state only if
    // the stored one goes before the look at the file.
    hives.Dword(HKEY_LOCAL_MACHINE, stated, u"State", DWORD(INSTALLSTATE_BADCONFIG));
    // The user's hive is not the installer's.
    hives.Text(HKEY_CURRENT_USER, u"Software\\Installer\\Components\\" + QoGuidText(other) + u"\\" + QoGuidText(other),
               u"Path", QoUTF8ToUTF16(folder / "prog"));
    hives.CommitMachine();

    WriteTestShellLink(folder / "a.lnk", {"/p/prog", u"", u"", u"", Descriptor(), true});
    WriteTestShellLink(folder / "plain.lnk", {"/p/prog", u"", u"", u"", u"", true});
    char16_t productCode[39] = {}, feature[39] = {}, componentCode[39] = {};
    ASSERT_EQ(MsiGetShortcutTargetW(QoUTF8ToUTF16(folder / "a.lnk").c_str(), productCode, feature, componentCode),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(productCode), QoGuidText(Product));
    EXPECT_EQ(std::u16string(feature), u"Complete");
    EXPECT_EQ(std::u16string(componentCode), QoGuidText(Component));
    // This shortcut is well formed but has no descriptor, and it fails in the same way as one that
    // cannot be read. A null shortcut name is told apart as a bad parameter.
    EXPECT_EQ(MsiGetShortcutTargetW(QoUTF8ToUTF16(folder / "plain.lnk").c_str(), productCode, nullptr, nullptr),
              ERROR_FUNCTION_FAILED);
    EXPECT_EQ(MsiGetShortcutTargetW(u"/nowhere.lnk", productCode, nullptr, nullptr), ERROR_FUNCTION_FAILED);
    EXPECT_EQ(MsiGetShortcutTargetW(nullptr, productCode, nullptr, nullptr), ERROR_INVALID_PARAMETER);

    const std::u16string path = QoUTF8ToUTF16(folder / "prog");
    char16_t buffer[4096] = {};
    // On the way in the size is the buffer's room with the terminator, on the way out the path's
    // length without it.
    DWORD size = 4096;
    EXPECT_EQ(MsiGetComponentPathW(QoGuidText(Product).c_str(), QoGuidText(Component).c_str(), buffer, &size),
              INSTALLSTATE_LOCAL);
    EXPECT_EQ(std::u16string(buffer), path);
    EXPECT_EQ(size, path.size());
    // Room for five gives four characters and a terminator, while the size tells the full length,
    // so a caller can try again with size + 1.
    size = 5;
    EXPECT_EQ(MsiGetComponentPathW(QoGuidText(Product).c_str(), QoGuidText(Component).c_str(), buffer, &size),
              INSTALLSTATE_MOREDATA);
    EXPECT_EQ(size, path.size());
    EXPECT_EQ(std::u16string(buffer), path.substr(0, 4));
    // The call before left the path's length here, so the room is stated again.
    size = 4096;
    EXPECT_EQ(MsiGetComponentPathW(QoGuidText(Product).c_str(), QoGuidText(other).c_str(), buffer, &size),
              INSTALLSTATE_ABSENT);
    EXPECT_EQ(MsiGetComponentPathW(QoGuidText(Product).c_str(), QoGuidText(Product).c_str(), buffer, &size),
              INSTALLSTATE_BADCONFIG);
    EXPECT_EQ(MsiGetComponentPathW(QoGuidText(other).c_str(), QoGuidText(other).c_str(), buffer, &size),
              INSTALLSTATE_UNKNOWN);
    EXPECT_EQ(MsiGetComponentPathW(u"{nope}", QoGuidText(other).c_str(), buffer, &size), INSTALLSTATE_INVALIDARG);
}

TEST(DropFilesTest, TheListIsReadWholeOrCut)
{
    // The list mixes a plain path, one with a space and characters outside ASCII, and one of 5000
    // characters, far past MAX_PATH (260), which a fixed buffer of that size would cut.
    const std::vector<std::u16string> paths = {u"/a/b.rdf", u"/c d/\u00e9\u4e2d.owl", std::u16string(5000, u'x')};
    IDataObject* data = QoCreateFileDropData(paths);
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    FORMATETC text{13, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    EXPECT_EQ(data->QueryGetData(&text), DV_E_FORMATETC);
    ASSERT_EQ(data->QueryGetData(&format), S_OK);
    STGMEDIUM medium{};
    ASSERT_EQ(data->GetData(&format, &medium), S_OK);
    const auto drop = static_cast<HDROP>(medium.hGlobal);
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0), 3U);
    for (UINT i = 0; i < 3; ++i)
    {
        // With no buffer the call gives the length without the terminator, so the read needs room
        // for one character more. The resize takes the terminator off again before the comparison.
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        ASSERT_EQ(length, paths[i].size());
        std::u16string read(length + 1, u'\0');
        EXPECT_EQ(DragQueryFileW(drop, i, read.data(), length + 1), length);
        read.resize(length);
        EXPECT_EQ(read, paths[i]);
    }
    char16_t small[4] = {};
    // Room for four holds three characters and the terminator: "/a/b.rdf" is cut to "/a/", and the
    // count returned is what was copied, not the full length.
    EXPECT_EQ(DragQueryFileW(drop, 0, small, 4), 3U);
    EXPECT_EQ(std::u16string(small), u"/a/");
    EXPECT_EQ(DragQueryFileW(drop, 3, small, 4), 0U);
    ReleaseStgMedium(&medium);
    EXPECT_EQ(medium.hGlobal, nullptr);
    EXPECT_EQ(data->Release(), 0U);

    // A block whose list has no end is no list.
    HDROP broken = QoCreateDropFiles({u"/a"});
    auto* bytes = static_cast<unsigned char*>(GlobalLock(broken));
    // Everything after the header becomes 'x', so neither the end of the first name nor the empty
    // name that closes the list is left. Only the block's own size can stop the scan, and the
    // count must then be 0.
    std::memset(bytes + sizeof(DROPFILES), 'x', GlobalSize(broken) - sizeof(DROPFILES));
    EXPECT_EQ(DragQueryFileW(broken, 0xFFFFFFFFu, nullptr, 0), 0U);
    GlobalFree(broken);
}

TEST(ShellLinkTest, TheShellLinkClassReadsRecordsAndNeverWrites)
{
    TempFolder folder;
    ASSERT_TRUE(QoRegisterShellClasses());
    WriteTestShellLink(folder / "a.lnk", {"/opt/p/prog", u"Prog", u"/work", u"-x", Descriptor(), true});
    IShellLinkW* link = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    IPersistFile* file = nullptr;
    IShellLinkDataList* list = nullptr;
    IDropTarget* target = nullptr;
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    ASSERT_EQ(link->QueryInterface(IID_IShellLinkDataList, reinterpret_cast<void**>(&list)), S_OK);
    ASSERT_EQ(link->QueryInterface(IID_IDropTarget, reinterpret_cast<void**>(&target)), S_OK);
    char16_t buffer[260] = {};
    EXPECT_EQ(link->GetWorkingDirectory(buffer, 260), E_FAIL) << "nothing loaded yet";
    EXPECT_EQ(file->Load(u"/nowhere.lnk", 0), E_FAIL);
    const std::u16string path = QoUTF8ToUTF16(folder / "a.lnk");
    ASSERT_EQ(file->Load(path.c_str(), 0), S_OK);
    EXPECT_EQ(link->GetPath(buffer, 260, nullptr, 0), S_OK);
    EXPECT_EQ(std::u16string(buffer), u"/opt/p/prog");
    // A short buffer is no error here: room for five gives "/opt" and a terminator, and the call
    // still returns S_OK.
    EXPECT_EQ(link->GetPath(buffer, 5, nullptr, 0), S_OK);
    EXPECT_EQ(std::u16string(buffer), u"/opt");
    EXPECT_EQ(link->GetWorkingDirectory(buffer, 260), S_OK);
    EXPECT_EQ(std::u16string(buffer), u"/work");
    EXPECT_EQ(link->GetArguments(buffer, 260), S_OK);
    EXPECT_EQ(std::u16string(buffer), u"-x");
    DWORD flags = 0;
    EXPECT_EQ(list->GetFlags(&flags), S_OK);
    EXPECT_NE(flags & SLDF_HAS_DARWINID, 0U);
    EXPECT_EQ(link->SetPath(u"/other"), E_NOTIMPL);
    EXPECT_EQ(file->Save(path.c_str(), TRUE), E_NOTIMPL);

    QoClearShellRecord();
    EXPECT_EQ(link->Resolve(nullptr, SLR_INVOKE_MSI), S_OK);
    // The target takes copies only. Offered copy and move it answers copy; offered move alone it
    // answers none, still with S_OK.
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(target->DragEnter(nullptr, 1, POINTL{3, 4}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    effect = DROPEFFECT_MOVE;
    EXPECT_EQ(target->Drop(nullptr, 0, POINTL{5, 6}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    // The lines hold what the caller passed in, not what came out: flags=0x80 is SLR_INVOKE_MSI,
    // effect=3 is copy (1) and move (2) before DragEnter narrowed it, and effect=2 is the move
    // that Drop turned into none.
    EXPECT_EQ(QoShellRecord(), (std::vector<std::u16string>{
                                   u"ShellLink.Resolve link=" + path + u" window=0 flags=0x80",
                                   u"ShellLink.DragEnter link=" + path + u" keys=1 point=3,4 effect=3",
                                   u"ShellLink.Drop link=" + path + u" keys=0 point=5,6 effect=2",
                               }));
    QoClearShellRecord();
    target->Release();
    list->Release();
    file->Release();
    // The count reaches zero only because the three interfaces queried above have given back their
    // references first.
    EXPECT_EQ(link->Release(), 0U);
}

TEST(ShellExecuteTest, TheProgramGetsEachArgumentWholeInItsFolder)
{
    TempFolder folder;
    std::filesystem::create_directories(folder / "work dir");
    const std::string program = folder / "prog";
    // The script writes its folder and then one line for each argument to a .tmp file beside
    // itself, and renames that to .out at the end. The rename makes the result appear whole, so
    // the loop that waits for .out cannot read half of it.
    std::ofstream(program) << "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$0.tmp\""
                              " && mv \"$0.tmp\" \"$0.out\"\n";
    ::chmod(program.c_str(), 0755);
    const std::u16string file = QoUTF8ToUTF16(program);
    const std::u16string directory = QoUTF8ToUTF16(folder / "work dir");
    // The arguments break under different mistakes: quotes taken apart, a final backslash that
    // swallows a closing quote, text that a shell would run, and an empty argument that gets lost.
    const std::vector<std::u16string> arguments = {u"a \"b\" c", u"ends\\", u"$(id); `id`", u""};

    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_UNICODE;
    info.lpFile = file.c_str();
    // This text goes into the record; the program gets the separate argument list, as its output
    // shows.
    info.lpParameters = u"\"kept\" \"for the record\"";
    info.lpDirectory = directory.c_str();
    info.nShow = 5; // SW_SHOW
    QoClearShellRecord();
    ASSERT_TRUE(ShellExecuteExW(&info, arguments));
    // The started program runs on by itself, so its result is polled for, ten seconds at most.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(program + ".out") && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(program + ".out");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // The folder comes first, then the four arguments. The empty one is a line of its own, so
    // losing it would leave four lines in place of five.
    EXPECT_EQ(lines, (std::vector<std::string>{folder / "work dir", "a \"b\" c", "ends\\", "$(id); `id`", ""}));
    EXPECT_EQ(QoShellRecord().back(), u"ShellExecuteExW mask=0x4000 window=0 verb=(null) file=" + file +
                                          u" parameters=\"kept\" \"for the record\" directory=" + directory +
                                          u" show=5 arguments=[a \"b\" c][ends\\][$(id); `id`][] started");

    // A program is not searched for by its name, so "sh" alone is not found. The .out file was
    // made by the script's redirection, without execute permission, and gives the same error as a
    // missing program, while a missing folder has an error of its own.
    const struct
    {
        const char* name;
        std::u16string file;
        std::u16string directory;
        const char16_t* verb;
        DWORD error;
    } failures[] = {
        {"a missing program", u"/nowhere/prog", u"", nullptr, ERROR_FILE_NOT_FOUND},
        {"a program by its name alone", u"sh", u"", nullptr, ERROR_FILE_NOT_FOUND},
        {"a file that is not executable", QoUTF8ToUTF16(program + ".out"), u"", nullptr, ERROR_FILE_NOT_FOUND},
        {"a missing folder", file, u"/nowhere/folder", nullptr, ERROR_PATH_NOT_FOUND},
        {"another verb", file, u"", u"print", ERROR_NO_ASSOCIATION},
    };
    for (const auto& f : failures)
    {
        SCOPED_TRACE(f.name);
        SHELLEXECUTEINFOW bad{};
        bad.cbSize = sizeof bad;
        bad.lpFile = f.file.c_str();
        bad.lpDirectory = f.directory.c_str();
        bad.lpVerb = f.verb;
        EXPECT_FALSE(ShellExecuteExW(&bad, {}));
        EXPECT_EQ(GetLastError(), f.error);
        EXPECT_NE(QoShellRecord().back().find(u" failed"), std::u16string::npos);
    }
    SHELLEXECUTEINFOW wrongSize{};
    wrongSize.cbSize = 60;
    EXPECT_FALSE(ShellExecuteExW(&wrongSize, {}));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    QoClearShellRecord();
}
