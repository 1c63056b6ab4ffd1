// A second program for the settings tests: it saves and loads settings groups as a running
// instance would, so that tests can kill it in the middle of a save, run two at once or read what
// another process stored.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include <csignal>
#include <stdexcept>

#include "platform/win32/Mutexes.h"
#include "settings/QoCrashReport.h"
#include "settings/QoEnvironment.h"
#include "settings/QoSecretStore.h"
#include "settings/QoSettings.h"
#include "settings/QoSettingsGroups.h"
#include "settings/QoShellVariablesResolver.h"

namespace
{
// std::endl flushes every line. The parent reads them through a pipe, and unflushed output would
// stay in the buffer: a killed process would lose its last "saved" lines, and a parent waiting for
// "ready" could wait forever.
void Say(const std::string& line)
{
    std::cout << line << std::endl;
}

std::string Utf8(const QoString& text)
{
    return text.ToUTF8String();
}

QoString UrlOf(int i, int k)
{
    return QoString::FromUTF8("http://host/" + std::to_string(i) + "/" + std::to_string(k));
}

// Every member of the two groups follows i, so that a load shows whether one save came whole.
void Cycle(int first, int count)
{
    auto& settings = QoSettings::Instance();
    auto* generate = settings.AddGroup(new QoXMLGenerateXMLSettings);
    auto* url = settings.AddGroup(new QoURLParams);
    Say("ready");
    for (int i = first; i < first + count; ++i)
    {
        generate->repeatCount = generate->optimization = generate->schemaDTDAssignment = i;
        url->urls.clear();
        for (int k = 0; k < i % 7; ++k)
            url->urls.push_back(UrlOf(i, k));
        url->noCache = i % 2 != 0;
        settings.SaveSetting(nullptr);
        // Printed only once the save has returned, so the last number from a killed process is a
        // lower bound: the save after it may be on disk too.
        Say("saved " + std::to_string(i));
    }
}

// Adds just the group that is named, so the process can affect the other one only through the file
// both share.
void SaveOne(const std::string& which, int count)
{
    auto& settings = QoSettings::Instance();
    auto* generate = which == "generate" ? settings.AddGroup(new QoXMLGenerateXMLSettings) : nullptr;
    auto* append = which == "append" ? settings.AddGroup(new QoXMLAutoAppendXMLSettings) : nullptr;
    Say("ready");
    std::string go;
    // The group is loaded by now. Waiting here lets the parent bring two processes to this point
    // before either saves.
    std::getline(std::cin, go);
    for (int i = 1; i <= count; ++i)
    {
        if (generate)
            generate->repeatCount = i;
        // The offset keeps the two groups apart: a count of 40 ends at 40 in one and at 140 in the
        // other.
        if (append)
            append->optimization = 100 + i;
        settings.SaveSetting(nullptr);
    }
    Say("done");
}

// Reads the members straight after AddGroup, which has filled them from the stored settings.
// Callers count on four lines with the password on the last.
void Print()
{
    auto& settings = QoSettings::Instance();
    auto* generate = settings.AddGroup(new QoXMLGenerateXMLSettings);
    auto* append = settings.AddGroup(new QoXMLAutoAppendXMLSettings);
    auto* url = settings.AddGroup(new QoURLParams);
    std::string urls;
    for (const QoString& u : url->urls)
        urls += Utf8(u) + " ";
    Say("generate " + std::to_string(generate->repeatCount) + " " + std::to_string(generate->optimization) +
        " " + std::to_string(generate->schemaDTDAssignment));
    Say("append " + std::to_string(append->optimization));
    Say("url " + std::to_string(url->noCache) + " " + urls);
    Say("password " + Utf8(url->password) + " user " + Utf8(url->userName));
}

void SavePassword(const std::string& password)
{
    auto* url = QoSettings::Instance().AddGroup(new QoURLParams);
    url->savePassword = true;
    url->userName = u"someone";
    url->password = QoString::FromUTF8(password);
    QoSettings::Instance().SaveSetting(url);
    Say(QoSecretStore::Instance().UsesDesktopStore() ? "saved in the desktop store" : "saved in memory");
}

void HoldMutex()
{
    // FALSE creates the mutex without owning it; the wait below takes it. The name has to be the
    // one a settings save locks, or another instance would not be held off.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"Software/Morvane/Ontoforge");
    WaitForSingleObject(mutex, INFINITE);
    Say("locked");
    std::string line;
    // Blocks until a line or the end of the input. A parent that kills the process here leaves the
    // mutex with a dead owner.
    std::getline(std::cin, line);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

void SaveWhenTold()
{
    // The group is added before "ready", so a delay that the parent sees after its line comes from
    // the save.
    auto* alert = QoSettings::Instance().AddGroup(new QoUtilSettingFileAlert);
    Say("ready");
    std::string line;
    std::getline(std::cin, line);
    alert->watchForFileChanges = false;
    QoSettings::Instance().SaveSetting(alert);
    Say("saved");
}
[[noreturn]] void ThrowUnhandled()
{
    throw std::runtime_error("nobody catches this");
}

void Crash(const std::string& kind)
{
    InstallCrashHandler(QoString(u"5r2"));
    if (kind == "segv")
    {
        // An address no mapping covers (not null, which the sanitizers would catch first).
        volatile int* invalid = reinterpret_cast<volatile int*>(static_cast<uintptr_t>(16));
        *invalid = 1;
    }
    else if (kind == "abort")
        std::abort();
    else if (kind == "terminate")
    {
        // An exception that leaves a thread's function calls std::terminate, so join never
        // returns.
        std::thread([] { ThrowUnhandled(); }).join();
    }
    else if (kind == "path")
        Say(GetCrashReportPath());
}
// The shell variables of a fresh process: each argument expanded, one a line.
void Expand(int count, char** texts)
{
    for (int i = 0; i < count; ++i)
        Say(Utf8(QoShellVariablesResolver::Instance().Expand(QoString::FromUTF8(texts[i]))));
}
} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    // cycle, save, save-password and crash also check the argument count; with a wrong one they
    // match no branch and the process ends with status 2.
    if (command == "cycle" && argc == 4)
        Cycle(std::atoi(argv[2]), std::atoi(argv[3]));
    else if (command == "save" && argc == 4)
        SaveOne(argv[2], std::atoi(argv[3]));
    else if (command == "print")
        Print();
    else if (command == "save-password" && argc == 3)
        SavePassword(argv[2]);
    else if (command == "hold-mutex")
        HoldMutex();
    else if (command == "save-when-told")
        SaveWhenTold();
    else if (command == "expand")
        Expand(argc - 2, argv + 2);
    else if (command == "folders")
    {
        Say("[" + Utf8(GetModuleFolder()) + "]");
        Say("[" + Utf8(GetSiblingExeFolder()) + "]");
        Say("[" + Utf8(GetSiblingExeFolder()) + "]");
    }
    else if (command == "crash" && argc == 3)
        Crash(argv[2]);
    else
    {
        std::fprintf(stderr, "unknown command\n");
        return 2;
    }
    QoSettings::DestroyInstance();
    return 0;
}
