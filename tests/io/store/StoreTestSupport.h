#pragma once

// Helpers of the file-store tests: a temporary folder, a handler that
// keeps a file's byte-order mark as it was read, a document link and validator information that
// record what they are told. In a namespace of their own: the test program has other helpers of the
// same names.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoApplicationInterface.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "io/store/QoXMLValidatorDocumentInfo.h"
#include "tests/support/TempFolder.h"

namespace storetest
{
inline QoString U16(const std::string& text)
{
    return QoString::FromUTF8(text);
}

// The shared temporary folder with the names these tests use.
class StoreFolder : public ::TempFolder
{
public:
    std::string File(const std::string& name) const { return *this / name; }
    QoString Location(const std::string& name) const { return U16(File(name)); }
};

// Sets the modification time of a file as another program would.
inline void SetFileTime(const std::string& file, time_t seconds, long nanoseconds = 0)
{
    timespec times[2];
    times[0].tv_sec = seconds;
    times[0].tv_nsec = nanoseconds;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

inline std::string TextOf(const QoTextFrameBuffer& buffer)
{
    QoString text;
    if (buffer)
        for (const char16_t* window = buffer->First(); window != nullptr; window = buffer->Next())
            text.Append(window, static_cast<long long>(buffer->windowEnd - buffer->windowStart));
    return text.ToUTF8String();
}

// The default handler, except that a byte-order mark is written exactly when the file had one.
class KeepMarkHandler : public QoIODefaultEventHandler
{
public:
    bool ShouldWriteByteOrderMark(const QoResourceIdentifier&, bool, bool current) override
    {
        return current;
    }
    int32_t& QueryContinue(int32_t& answer, const QoResourceIdentifier&) override
    {
        ++continueQuestions;
        answer = refuseWrite ? 0 : 1;
        return answer;
    }

    int continueQuestions = 0;
    bool refuseWrite = false;
};

// A document as the store sees it; records what it is told.
class FakeDocument : public QoDocumentDependenciesElement
{
public:
    // The test owns the document; the graph only lets go of it.
    void Release() override {}
    bool Reload(QoXMLFileError&) override
    {
        ++reloads;
        return true;
    }
    void SetModified(bool on) override { modified = on; }
    void ClearModified() override { modified = false; }
    bool IsModified() const override { return modified; }
    void SetPathName(const QoString& path) override { pathName = path.ToUTF8String(); }
    void OnValidatorInfoReset(bool) override { ++validatorResets; }
    void OnEncodingChanged(const QoString& name) override { encodingChanges += name.ToUTF8String() + ";"; }
    bool AcceptsOutsideChanges() const override { return acceptsOutsideChanges; }
    void OnOutsideChange() override { ++outsideChanges; }
    void OnRecordRemoved() override { ++removals; }
    int removals = 0;

    bool modified = false;
    bool acceptsOutsideChanges = true;
    int reloads = 0;
    int validatorResets = 0;
    int outsideChanges = 0;
    std::string pathName;
    std::string encodingChanges;
};

// Validator information with a fixed state that counts its destructions.
class FakeValidatorInfo : public QoXMLValidatorDocumentInfo
{
public:
    FakeValidatorInfo(int state, int* destroyed) : state(state), destroyed(destroyed) {}
    ~FakeValidatorInfo() override { ++*destroyed; }
    int QueryState() override { return state; }

    int state;
    int* destroyed;
};

// A store whose CreateValidatorInfo hands out the next prepared object.
class ValidatorStore : public QoXMLFileStorage
{
public:
    explicit ValidatorStore(QoIOEventHandler* handler, QoApplicationInterface* application = nullptr)
        : QoXMLFileStorage(nullptr, application, nullptr, handler)
    {
    }
    QoXMLValidatorInfoRef CreateValidatorInfo(QoXMLFileStorageRecord*, int) override
    {
        QoXMLValidatorInfoRef made{next, owned};
        next = nullptr;
        return made;
    }

    QoXMLValidatorDocumentInfo* next = nullptr;
    bool owned = true;
};

class FakeApplication : public QoApplicationInterface
{
public:
    QoString GetProgramFolder() override { return QoString(u"/opt/ontoforge/"); }
    bool ConfirmReload(QoXMLFileStorageRecord*, QoString&) override
    {
        ++reloadQuestions;
        return confirmReload;
    }
    QoLoadedFilesDocument* GetCurrentDocument() override { return &document; }

    QoLoadedFilesDocument document;
    bool confirmReload = false;
    int reloadQuestions = 0;
};
} // namespace storetest
