// The drop handler of shortcut files, loaded from libquillon.so as the shell loads it: its
// configuration from both hives, the choice of an advertised shortcut's product, the start of that
// product with the dropped files, and every other drag passed to the shell's own handler.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/com/ComObject.h"
#include "platform/shell/Installer.h"
#include "platform/shell/ShellRecord.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LnkInfoPeer.h"
#include "tests/support/ShellHarness.h"
#include "tests/support/ShellLinkWriter.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestRegistryHives.h"

namespace
{
// The same class id stands as text in the DropHandler value that Prepare writes and as a CLSID in
// the module test, so the three have to change together.
constexpr char16_t QuillonClassKey[] = u"Software\\Classes\\CLSID\\{5B2E7C41-9A3D-4F60-8E1B-C47D2A9F0E36}";
// Each of the two codes is used twice, packed inside the shortcut and as text in the installer's
// row. The handler finds the program only when both uses agree.
constexpr GUID ProductCode = {0xA1B2C3D4, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};
constexpr GUID ComponentCode = {0x0F1E2D3C, 0x4B5A, 0x6978, {0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF0}};

std::u16string U16(const std::string& text)
{
    return QoUTF8ToUTF16(text);
}

// How often the shell record holds a line that starts with the text.
int Count(const std::vector<std::u16string>& record, const std::u16string& start)
{
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // prefix test. "ShellLink.Drop" counts a line "ShellLink.Drop link=..." but not one that has
    // these words further on.
    int count = 0;
    for (const std::u16string& line : record)
        count += line.rfind(start, 0) == 0 ? 1 : 0;
    return count;
}

// One configuration of the handler, the installer's table and the shortcut.
struct DropSetup
{
    // Says where the Products entry and OriginalGUID go; the handler's own registration is in the
    // user's hive in any case. The default values of this struct together make a drag that the
    // product takes, so a test case names just what differs.
    enum Hive
    {
        User,
        Machine,
        Both,
    } hive = User;
    std::optional<std::u16string> originalGuid = std::nullopt;    // in the hive of the class key
    std::optional<std::u16string> userOriginalGuid = std::nullopt; // in the user's hive alone
    // Handed to the link writer as a flag. The packed product and component codes are set on the
    // link in either case.
    bool advertised = true;
    // Has to equal targetName to the letter. With "Ontoforge" here, or "OntoForge" as the target,
    // the handler does not even resolve the shortcut.
    std::u16string productName = u"ontoforge"; // the configured product's sub-key
    std::string targetName = "ontoforge";      // the file name of the shortcut's target
    bool installed = true;                     // the installer's table has the component
    // A state of -1 makes the handler leave the drag to the shell, while 0 is accepted like an
    // installed one.
    std::optional<DWORD> state = std::nullopt;                // its install state; by the file without
    // The installer's row still names the program, but the file is not created, so the drag is
    // taken and the start fails.
    bool programMissing = false;
    bool onlyRegistered = false;
    bool waitForDde = false;
    // Names relative to the folder "drop"; they may hold a sub-folder, as "notes.d/README" does.
    std::vector<std::string> dropped = {"a.rdf", "b b.owl"};
    std::optional<std::u16string> openWith = std::nullopt; // an extension more registered through its open-with list
};

class QuillonTest : public testing::Test
{
protected:
    // Runs before the members are destroyed, so the shortcuts copied into the temporary folder are
    // still there for lnkinfo.
    void TearDown() override
    {
        QoClearShellRecord();
        if (!links.empty())
            ExpectLnkInfoAgrees(links);
    }

    // Writes the registry, the product's program and the shortcut; the shortcut's path.
    std::u16string Prepare(const DropSetup& setup)
    {
        // Each configuration from nothing: registry names compare ignoring case, so an earlier key
        // would stand for one that differs only in case.
        hives.reset();
        // The old hives object is gone by now, so nothing still holds the registry folder when it
        // is deleted and a new object is made on it.
        std::filesystem::remove_all(folder / "registry");
        std::filesystem::remove_all(folder / "bin");
        hives.emplace(folder / "registry");
        std::optional<QoRegistryWriteBatch> batch(std::in_place); // the user's keys in one write
        const std::u16string library = U16(QO_QUILLON_LIBRARY);
        hives->Text(HKEY_CURRENT_USER, u"Software\\Classes\\lnkfile\\shellex\\DropHandler", nullptr,
                    u"{5B2E7C41-9A3D-4F60-8E1B-C47D2A9F0E36}");
        hives->Text(HKEY_CURRENT_USER, std::u16string(QuillonClassKey) + u"\\InprocServer32", nullptr, library);
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        {
            // A hive is skipped when the setup names the other one, so Both writes the same entry
            // to each.
            if ((root == HKEY_CURRENT_USER && setup.hive == DropSetup::Machine) ||
                (root == HKEY_LOCAL_MACHINE && setup.hive == DropSetup::User))
                continue;
            const std::u16string product = std::u16string(QuillonClassKey) + u"\\Products\\" + setup.productName;
            // The bare key is enough to configure the product. A flag that is off is left out and
            // not written as 0.
            hives->Key(root, product);
            if (setup.waitForDde)
                hives->Dword(root, product, u"WaitForDDE", 1);
            if (setup.onlyRegistered)
                hives->Dword(root, product, u"OnlyRegistered", 1);
            if (setup.originalGuid)
                hives->Text(root, QuillonClassKey, u"OriginalGUID", *setup.originalGuid);
        }
        // Comes after the loop, so in the user's hive it replaces an originalGuid written there.
        // With hive Machine the two values end up in different hives, which is how one can be seen
        // to win over the other.
        if (setup.userOriginalGuid)
            hives->Text(HKEY_CURRENT_USER, QuillonClassKey, u"OriginalGUID", *setup.userOriginalGuid);
        // The types the product registered: .rdf through its open-with list, .owl through its command.
        hives->Key(HKEY_CURRENT_USER, u"Software\\Classes\\.rdf\\OpenWithList\\ontoforge");
        // The type's class is named by the extension followed by "file": .owl leads to "owlfile".
        // By the same rule an empty extension leads to "file", the key written next.
        hives->Text(HKEY_CURRENT_USER, u"Software\\Classes\\owlfile\\Shell\\Open\\command", nullptr,
                    u"\"" + U16(Program()) + u"\" \"%1\"");
        // The command a file without extension would find: never asked for.
        hives->Text(HKEY_CURRENT_USER, u"Software\\Classes\\file\\Shell\\Open\\command", nullptr,
                    u"\"" + U16(Program()) + u"\" \"%1\"");
        // The extension is given without its dot. An empty text makes the key
        // "Software\Classes\.\OpenWithList\ontoforge", the one asked for a file such as README.
        if (setup.openWith)
            hives->Key(HKEY_CURRENT_USER, u"Software\\Classes\\." + *setup.openWith + u"\\OpenWithList\\ontoforge");

        std::filesystem::create_directories(folder / "bin");
        std::filesystem::create_directories(folder / "work");
        if (!setup.programMissing)
        {
            // The product: writes its folder and its arguments, a line each.
            std::ofstream(Program()) << "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$0.tmp\""
                                        " && mv \"$0.tmp\" \"$0.out\"\n";
            ::chmod(Program().c_str(), 0755);
        }
        if (setup.installed)
        {
            // The row is found by component first and product second. Without it the handler tries
            // the product, gets no program and passes the drag on.
            const std::u16string row =
                u"Software\\Installer\\Components\\" + QoGuidText(ComponentCode) + u"\\" + QoGuidText(ProductCode);
            hives->Text(HKEY_LOCAL_MACHINE, row, u"Path", U16(Program()));
            if (setup.state)
                hives->Dword(HKEY_LOCAL_MACHINE, row, u"State", *setup.state);
        }
        // The user's batch ends here and the machine's hive is committed next. Both must be done
        // before a drop is played, because the handler, possibly in another process, reads its
        // configuration then.
        batch.reset();
        hives->CommitMachine();

        TestShellLink link;
        // Only the last part of this path counts for the match with the product's sub-key. The
        // program that gets started is the one named in the installer's row, which lies elsewhere.
        link.targetPath = "/opt/Morvane/Ontoforge/" + setup.targetName;
        link.description = u"Ontoforge";
        link.workingDirectory = U16(folder / "work");
        // The layout of an advertised shortcut's descriptor: the packed product code, the
        // feature's name, '>' and the packed component code.
        link.darwin = QoEncodePackedGuid(ProductCode) + u"Complete>" + QoEncodePackedGuid(ComponentCode);
        link.advertised = setup.advertised;
        WriteTestShellLink(folder / "Ontoforge.lnk", link);
        // Every shortcut written is read by lnkinfo too, when the test ends (each content once).
        const std::string bytes = BuildTestShellLink(link);
        if (std::find(linkBytes.begin(), linkBytes.end(), bytes) == linkBytes.end())
        {
            // The copy gets a number as its name, from 0.lnk on, because the next Prepare writes
            // over Ontoforge.lnk while lnkinfo reads the copies only at the end of the test.
            linkBytes.push_back(bytes);
            std::filesystem::create_directories(folder / "links");
            links.push_back(folder / ("links/" + std::to_string(links.size()) + ".lnk"));
            std::filesystem::copy_file(folder / "Ontoforge.lnk", links.back());
        }
        std::filesystem::create_directories(folder / "drop");
        return U16(folder / "Ontoforge.lnk");
    }

    // Makes the dropped files for real and returns their full paths in the order of setup.dropped,
    // which is also the order in which the product's arguments are checked.
    std::vector<std::u16string> Dropped(const DropSetup& setup)
    {
        std::vector<std::u16string> paths;
        for (const std::string& name : setup.dropped)
        {
            // A name with a sub-folder needs that folder first: "notes.d/README" makes
            // drop/notes.d.
            std::filesystem::create_directories(std::filesystem::path(folder / ("drop/" + name)).parent_path());
            std::ofstream(folder / ("drop/" + name)) << "<x/>";
            paths.push_back(U16(folder / ("drop/" + name)));
        }
        return paths;
    }

    // One path for three uses that must agree: the script written by Prepare, the Path in the
    // installer's row and the place where the output is looked for.
    std::string Program() const { return folder / "bin/ontoforge"; }

    // The product's lines (its folder, then its arguments) once it has written them.
    std::vector<std::string> Launched(int milliseconds = 10000)
    {
        // The product may still be running when the drop returns, so this polls for its output.
        // The script writes to a .tmp file and renames it to .out at the end, so a file that
        // exists is complete. When the time is up the result is empty and the caller's comparison
        // fails.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!std::filesystem::exists(Program() + ".out") && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> lines;
        std::ifstream in(Program() + ".out");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Declared first and so destroyed last, after the hives that live in it.
    TempFolder folder;
    std::optional<TestRegistryHives> hives;
    std::vector<std::string> links;
    // The contents of the shortcuts copied so far, one for each path in links; Prepare searches
    // them to skip a shortcut it has already kept.
    std::vector<std::string> linkBytes;
};

TEST_F(QuillonTest, TheConfigurationAndTheShortcutDecideWhoTakesTheDrop)
{
    const std::vector<std::string> twoFiles = {"a.rdf", "b b.owl"};
    const struct Case
    {
        const char* name;
        DropSetup setup;
        HRESULT enter;
        // Shows who took the drag: DROPEFFECT_MOVE stands for the product and DROPEFFECT_COPY is
        // the answer of the shell's own handler. The test derives from it whether a start must be
        // on record.
        DWORD enterEffect;
        // Differs from S_OK just for the missing program: the handler takes the drag without
        // looking for the file, so the failure shows up at the drop.
        HRESULT end;
        int resolves;      // shortcuts resolved through the installer: one per product tried
        bool wrappedEnter; // DragEnter and Drop reached the shell's own handler
        // The program really ran. With its file missing the start is still recorded, as failed,
        // and this is false.
        bool launched;
    } cases[] = {
        {"the user's configuration", {}, S_OK, DROPEFFECT_MOVE, S_OK, 1, false, true},
        {"the machine's configuration", {.hive = DropSetup::Machine}, S_OK, DROPEFFECT_MOVE, S_OK, 1, false, true},
        {"both hives: the first entry is taken", {.hive = DropSetup::Both}, S_OK, DROPEFFECT_MOVE, S_OK, 1, false, true},
        {"both hives, not installed: both entries are tried",
         {.hive = DropSetup::Both, .installed = false}, S_OK, DROPEFFECT_COPY, S_OK, 2, true, false},
        {"a plain shortcut", {.advertised = false}, S_OK, DROPEFFECT_COPY, S_OK, 0, true, false},
        {"the target's name in another case", {.targetName = "OntoForge"}, S_OK, DROPEFFECT_COPY, S_OK, 0, true,
         false},
        {"the product's name in another case", {.productName = u"Ontoforge"}, S_OK, DROPEFFECT_COPY, S_OK, 0, true,
         false},
        {"install state unknown", {.state = DWORD(-1)}, S_OK, DROPEFFECT_COPY, S_OK, 1, true, false},
        {"install state broken (not negative)", {.state = 0}, S_OK, DROPEFFECT_MOVE, S_OK, 1, false, true},
        {"absent, its program missing: the start fails",
         {.programMissing = true}, S_OK, DROPEFFECT_MOVE, E_FAIL, 1, false, false},
        {"only registered types: all registered", {.onlyRegistered = true}, S_OK, DROPEFFECT_MOVE, S_OK, 1, false,
         true},
        {"only registered types: one of three is not",
         {.onlyRegistered = true, .dropped = {"a.rdf", "notes.txt", "b b.owl"}}, S_OK, DROPEFFECT_COPY, S_OK, 1,
         true, false},
        {"only registered, nothing dropped", {.onlyRegistered = true, .dropped = {}}, S_OK, DROPEFFECT_MOVE, S_OK, 1,
         false, true},
        {"only registered: no extension, through the empty extension's open-with list",
         {.onlyRegistered = true, .dropped = {"README"}, .openWith = u""}, S_OK, DROPEFFECT_MOVE, S_OK, 1, false,
         true},
        {"only registered: no extension, and no open command is asked",
         {.onlyRegistered = true, .dropped = {"README"}}, S_OK, DROPEFFECT_COPY, S_OK, 1, true, false},
        {"only registered: the text after a folder's '.' is the extension",
         {.onlyRegistered = true, .dropped = {"notes.d/README"}, .openWith = u"d/README"}, S_OK, DROPEFFECT_MOVE,
         S_OK, 1, false, true},
        {"any types when the flag is clear", {.dropped = {"a.rdf", "notes.txt", "b b.owl"}}, S_OK, DROPEFFECT_MOVE,
         S_OK, 1, false, true},
        {"paths with a quote and a final backslash", {.dropped = {"say \"hi\".rdf", "end\\"}}, S_OK, DROPEFFECT_MOVE,
         S_OK, 1, false, true},
        {"the shell's class named as the original", {.originalGuid = u"{00021401-0000-0000-c000-000000000046}"},
         S_OK, DROPEFFECT_MOVE, S_OK, 1, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder / "drop");
        std::filesystem::remove(Program() + ".out");
        // The record grows from case to case, so it is emptied for the counts below to belong to
        // one drop.
        QoClearShellRecord();
        const std::u16string shortcut = Prepare(c.setup);
        const std::vector<std::u16string> files = Dropped(c.setup);
        // The registry, the shortcut and the files must be in place by now, since the handler
        // decides from them during this call.
        const ShellDropRun run = PlayShellDrop(shortcut, files);
        ASSERT_EQ(run.failure, "");
        EXPECT_EQ(run.load, S_OK);
        EXPECT_EQ(run.enter, c.enter);
        EXPECT_EQ(run.enterEffect, c.enterEffect);
        EXPECT_EQ(run.end, c.end);
        // The handler is let go and the module unloaded in every case.
        EXPECT_EQ(run.lastRelease, 0U);
        EXPECT_EQ(run.canUnload, S_OK);
        EXPECT_TRUE(run.unloaded);

        const std::vector<std::u16string> record = QoShellRecord();
        // A hive's entry that leads to no installed program does not end the search, so with both
        // hives and no installer row the shortcut is resolved twice. A name that does not match is
        // never resolved.
        EXPECT_EQ(Count(record, u"ShellLink.Resolve link=" + shortcut + u" window=0 flags=0x80"), c.resolves);
        EXPECT_EQ(Count(record, u"ShellLink.DragEnter"), c.wrappedEnter ? 1 : 0);
        EXPECT_EQ(Count(record, u"ShellLink.Drop"), c.wrappedEnter ? 1 : 0);
        // DragOver goes to the shell's handler also during a drag that the product takes.
        EXPECT_EQ(Count(record, u"ShellLink.DragOver link=" + shortcut + u" keys=1 point=11,21 effect=7"), 1);
        const bool started = c.enterEffect == DROPEFFECT_MOVE;
        EXPECT_EQ(Count(record, u"ShellExecuteExW"), started ? 1 : 0);
        if (started)
        {
            std::u16string parameters, arguments;
            for (const std::u16string& file : files)
            {
                // Each path is put in quotes with a space after it, the last one too. A quote
                // inside a name is not escaped in this text; the arguments, shown in brackets,
                // must nevertheless be the whole paths, as for the file named say "hi".rdf.
                parameters += u"\"" + file + u"\" ";
                arguments += u"[" + file + u"]";
            }
            const std::u16string program = c.setup.programMissing ? U16(Program()) : U16(Program());
            // The start is the last thing the shell is asked for, so it has to be the record's
            // last line. The directory is the one stored in the shortcut, not the program's own.
            EXPECT_EQ(record.back(), u"ShellExecuteExW mask=0x4000 window=0 verb=(null) file=" + program +
                                         u" parameters=" + parameters + u" directory=" + U16(folder / "work") +
                                         u" show=5 arguments=" + arguments +
                                         (c.launched ? u" started" : u" failed"));
        }
        if (c.launched)
        {
            // Started in the shortcut's folder, each dropped path one argument, whole.
            std::vector<std::string> expected = {folder / "work"};
            for (const std::string& name : c.setup.dropped)
                expected.push_back(folder / ("drop/" + name));
            EXPECT_EQ(Launched(), expected);
        }
    }
}

TEST_F(QuillonTest, WithoutAWrappedHandlerEveryCallThatIsNotTakenFails)
{
    // No shortcut here is advertised, so no product takes the drag and each answer depends on the
    // wrapped handler. None of these OriginalGUID values yields one.
    const struct
    {
        const char* name;
        DropSetup setup;
    } cases[] = {
        {"its own class in lower case", {.originalGuid = u"{5b2e7c41-9a3d-4f60-8e1b-c47d2a9f0e36}", .advertised = false}},
        {"a text that is no class", {.originalGuid = u"no class", .advertised = false}},
        {"a class that is not registered",
         {.originalGuid = u"{99999999-9999-9999-9999-999999999999}", .advertised = false}},
        {"the user's value wins over the machine's",
         {.hive = DropSetup::Machine,
          .originalGuid = u"{00021401-0000-0000-C000-000000000046}",
          .userOriginalGuid = u"garbage",
          .advertised = false}},
        // A ProgID that names the handler's own class would make each object make another.
        {"a ProgID of its own class", {.originalGuid = u"Quillon.DropHandler", .advertised = false}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        QoClearShellRecord();
        const std::u16string shortcut = Prepare(c.setup);
        // Has to follow Prepare, which starts the hives from nothing. It maps the ProgID to the
        // handler's own class, which matters for the last case.
        hives->Text(HKEY_CURRENT_USER, u"Software\\Classes\\Quillon.DropHandler\\CLSID", nullptr,
                    u"{5B2E7C41-9A3D-4F60-8E1B-C47D2A9F0E36}");
        ShellDropOptions leave;
        leave.drop = false;
        // Plays each setup twice, ended once by Drop and once by DragLeave; run.end holds the
        // answer of whichever came last.
        for (const ShellDropOptions& options : {ShellDropOptions{}, leave})
        {
            const ShellDropRun run = PlayShellDrop(shortcut, Dropped(c.setup), options);
            ASSERT_EQ(run.failure, "");
            EXPECT_EQ(run.load, E_FAIL);
            EXPECT_EQ(run.enter, E_FAIL);
            // A failed DragEnter leaves the effect as the shell passed it in, with all three bits
            // set: 1 | 2 | 4 = 7.
            EXPECT_EQ(run.enterEffect, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
            EXPECT_EQ(run.over, E_FAIL);
            EXPECT_EQ(run.end, E_FAIL);
            EXPECT_TRUE(run.unloaded);
        }
        // Nothing was resolved, started or passed on, so the handler gave up before it asked the
        // shell for anything.
        EXPECT_TRUE(QoShellRecord().empty());
    }
}

TEST_F(QuillonTest, DragLeaveAndDragOverReachTheShellsHandlerEvenForATakenDrag)
{
    const std::u16string shortcut = Prepare({});
    ShellDropOptions options;
    // Ends the drag with DragLeave instead of Drop.
    options.drop = false;
    const ShellDropRun run = PlayShellDrop(shortcut, Dropped({}), options);
    EXPECT_EQ(run.enter, S_OK);
    EXPECT_EQ(run.enterEffect, DROPEFFECT_MOVE);
    EXPECT_EQ(run.over, S_OK);
    // The product took the drag with MOVE, yet the effect while moving is COPY, the answer of the
    // shell's handler that DragOver is passed to.
    EXPECT_EQ(run.overEffect, DROPEFFECT_COPY);
    EXPECT_EQ(run.end, S_OK);
    const std::vector<std::u16string> record = QoShellRecord();
    EXPECT_EQ(Count(record, u"ShellLink.DragOver"), 1);
    EXPECT_EQ(Count(record, u"ShellLink.DragLeave link=" + shortcut), 1);
    // Taking the drag starts nothing by itself; the product is started by Drop.
    EXPECT_EQ(Count(record, u"ShellExecuteExW"), 0);
}

TEST_F(QuillonTest, QuillonDropPlaysTheShellFromTheCommandLine)
{
    const std::u16string shortcut = Prepare({});
    const std::vector<std::u16string> files = Dropped({});
    // The variable points the child process to the registry folder that Prepare has just filled.
    ChildProcess drop({QO_QUILLON_DROP, QoUTF16ToUTF8(shortcut), QoUTF16ToUTF8(files[0]), QoUTF16ToUTF8(files[1])},
                      {"MORVANE_REGISTRY_DIR=" + (folder / "registry")});
    std::vector<std::string> lines;
    for (std::string line; drop.ReadLine(line);)
        lines.push_back(line);
    // The output is read to its end first, since a child that fills the pipe would block and never
    // exit.
    const int status = drop.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Eight lines of answers, from "library" to "unloaded", and three from the shell's record.
    ASSERT_EQ(lines.size(), 11U);
    EXPECT_EQ(lines[0], std::string("library ") + QO_QUILLON_LIBRARY);
    EXPECT_EQ(lines[1], "Load 0x00000000");
    // Effect 2 is DROPEFFECT_MOVE from the product; the 1 after DragOver is DROPEFFECT_COPY from
    // the shell's handler.
    EXPECT_EQ(lines[2], "DragEnter 0x00000000 effect 2");
    EXPECT_EQ(lines[3], "DragOver 0x00000000 effect 1");
    // The product's drop leaves the effect as it was passed in, with all three bits set.
    EXPECT_EQ(lines[4], "Drop 0x00000000 effect 7");
    EXPECT_EQ(lines[5], "Release 0");
    EXPECT_EQ(lines[6], "DllCanUnloadNow 0x00000000");
    EXPECT_EQ(lines[7], "unloaded yes");
    // The record shows the order of work: the shortcut is resolved during DragEnter, DragOver goes
    // to the shell's handler, and the start comes with the drop.
    EXPECT_EQ(lines[8].rfind("shell ShellLink.Resolve ", 0), 0U) << lines[8];
    EXPECT_EQ(lines[9].rfind("shell ShellLink.DragOver ", 0), 0U) << lines[9];
    EXPECT_EQ(lines[10].rfind("shell ShellExecuteExW mask=0x4000 ", 0), 0U) << lines[10];
    EXPECT_EQ(Launched(), (std::vector<std::string>{folder / "work", QoUTF16ToUTF8(files[0]), QoUTF16ToUTF8(files[1])}));
}

// A data object that offers no file list.
class NoFilesData final
    : public QoComObjectOf<QoComLife::Static, QoComInterface<IDataObject, IID_IDataObject>>
{
public:
    // Counted together with QueryGetData, so a total of 1 shows that the handler did not ask for
    // the data after the query was refused.
    HRESULT GetData(FORMATETC*, STGMEDIUM*) override
    {
        ++asked;
        return DV_E_FORMATETC;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* format) override
    {
        ++asked;
        // The handler must ask for the shell's file list, and with index -1, which means the whole
        // of the data.
        EXPECT_EQ(format->cfFormat, CF_HDROP);
        EXPECT_EQ(format->lindex, -1);
        return DV_E_FORMATETC;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    int asked = 0;

private:
    // It answers no interface, IUnknown included.
    void* Interface(REFIID) override { return nullptr; }
};

TEST_F(QuillonTest, DataWithoutAFileListStartsTheProductWithoutArguments)
{
    // With no file list there is no type to refuse, so the flag for registered types must make no
    // difference.
    for (bool onlyRegistered : {false, true})
    {
        SCOPED_TRACE(onlyRegistered);
        std::filesystem::remove(Program() + ".out");
        const std::u16string shortcut = Prepare({.onlyRegistered = onlyRegistered, .waitForDde = true});
        // Lives on the stack and is handed over by address, so it must outlive the drop played
        // below.
        NoFilesData data;
        ShellDropOptions options;
        options.data = &data;
        const ShellDropRun run = PlayShellDrop(shortcut, {}, options);
        EXPECT_EQ(run.enter, S_OK);
        EXPECT_EQ(run.end, S_OK);
        EXPECT_EQ(data.asked, 1); // QueryGetData only, and only at DragEnter
        // WaitForDDE adds the wait to the mask; the program ended, which ends the wait.
        EXPECT_NE(QoShellRecord().back().find(u"mask=0x4100 "), std::u16string::npos);
        // Nothing stands between "parameters=" and the next field, so the product gets no
        // argument, not even an empty pair of quotes.
        EXPECT_NE(QoShellRecord().back().find(u" parameters= directory="), std::u16string::npos);
        // One line, the folder the program was started in, as there were no arguments to print.
        EXPECT_EQ(Launched(), std::vector<std::string>{folder / "work"});
    }
}

// The module's exports, factory and object, asked directly.
class QuillonModuleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // RTLD_LOCAL keeps the library's symbols out of the global scope, so the test reaches the
        // module through dlsym alone.
        module = dlopen(QO_QUILLON_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        getClassObject = reinterpret_cast<QoDllGetClassObjectFn>(dlsym(module, "DllGetClassObject"));
        canUnloadNow = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllCanUnloadNow"));
        // A failed assertion in SetUp skips the test's body, so the tests can call both pointers
        // without a check.
        ASSERT_NE(getClassObject, nullptr);
        ASSERT_NE(canUnloadNow, nullptr);
    }
    void TearDown() override
    {
        // TearDown runs after a failed SetUp as well, when there may be no module to close.
        if (module != nullptr)
            dlclose(module);
    }

    void* module = nullptr;
    // Both function pointers lead into the module and are valid until dlclose.
    QoDllGetClassObjectFn getClassObject = nullptr;
    HRESULT (*canUnloadNow)() = nullptr;
    TempFolder folder;
};

TEST_F(QuillonModuleTest, TheLibraryExportsItsTwoEntriesOnly)
{
    ChildProcess nm({"/usr/bin/nm", "-D", "--defined-only", QO_QUILLON_LIBRARY});
    std::vector<std::string> names;
    for (std::string line; nm.ReadLine(line);)
        names.push_back(line.substr(line.rfind(' ') + 1));
    EXPECT_EQ(names, (std::vector<std::string>{"DllCanUnloadNow", "DllGetClassObject"}));
}

TEST_F(QuillonModuleTest, TheFactoryAndTheObjectAnswerAsTheirInterfacesSay)
{
    // An empty registry: the object made below finds no class key and so has no handler to wrap.
    TestRegistryHives hives(folder / "registry");
    QoRegisterShellClasses();
    const CLSID quillon = {0x5B2E7C41, 0x9A3D, 0x4F60, {0x8E, 0x1B, 0xC4, 0x7D, 0x2A, 0x9F, 0x0E, 0x36}};
    // Starts as a pointer that is not null, so the check after the call shows that a failing call
    // clears it. The same is done before the later failures.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(getClassObject(IID_IUnknown, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    out = reinterpret_cast<void*>(1);
    EXPECT_EQ(getClassObject(quillon, IID_IDropTarget, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(canUnloadNow(), S_OK);

    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(quillon, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    // A factory that is still held keeps the module from being unloaded.
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    out = reinterpret_cast<void*>(1);
    // Any outer object will do to ask for aggregation, so the factory passes itself; the request
    // is refused.
    EXPECT_EQ(factory->CreateInstance(factory, IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &out), E_NOINTERFACE);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);

    IPersistFile* file = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    // Goes to 0 while the file object is alive, so the object holds no reference to its factory.
    EXPECT_EQ(factory->Release(), 0U);
    IDropTarget* target = nullptr;
    IUnknown* viaFile = nullptr;
    IUnknown* viaTarget = nullptr;
    ASSERT_EQ(file->QueryInterface(IID_IDropTarget, reinterpret_cast<void**>(&target)), S_OK);
    ASSERT_EQ(file->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaFile)), S_OK);
    ASSERT_EQ(target->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaTarget)), S_OK);
    // The identity rule of COM: asked for IUnknown, one object must give the same pointer through
    // each of its interfaces. Here that pointer is the one of its IPersistFile.
    EXPECT_EQ(viaFile, viaTarget);
    EXPECT_EQ(static_cast<void*>(viaFile), static_cast<void*>(file));
    // IPersistFile derives from IPersist, but the object answers only to the interfaces it lists,
    // and the base is not among them.
    EXPECT_EQ(file->QueryInterface(IID_IPersist, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    CLSID clsid{};
    EXPECT_EQ(file->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, quillon);
    EXPECT_EQ(file->IsDirty(), S_FALSE);
    // Saving is refused, and so is naming the current file: a drop handler has its shortcut loaded
    // and never writes it.
    EXPECT_EQ(file->Save(u"/tmp/x.lnk", TRUE), E_FAIL);
    EXPECT_EQ(file->SaveCompleted(u"/tmp/x.lnk"), E_FAIL);
    LPOLESTR current = nullptr;
    EXPECT_EQ(file->GetCurFile(&current), E_FAIL);
    // Without a class key the object wraps nothing: Load keeps the path and fails.
    EXPECT_EQ(file->Load(u"/nowhere/x.lnk", 0), E_FAIL);
    // Four references are held: file, target and the two for IUnknown. Three are let go here, so
    // the module still reports S_FALSE, and the last Release on file must give 0.
    viaFile->Release();
    viaTarget->Release();
    target->Release();
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    EXPECT_EQ(file->Release(), 0U);
    // LockServer kept nothing alive.
    EXPECT_EQ(canUnloadNow(), S_OK);
}

} // namespace
