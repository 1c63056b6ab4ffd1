#pragma once

// Helpers of the resolver tests: a handler with scripted answers that records what it hears, fake
// streams, and guards that put the resolver hook and the remote factory back.

#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <exception>
#include <thread>
#include <string>
#include <typeinfo>
#include <vector>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoIOError.h"
#include "io/resolver/QoIOInput.h"
#include "io/resolver/QoIOOutput.h"
#include "io/resolver/QoIOResolver.h"
#include "tests/support/Utf8.h"

inline QoResourceIdentifier Location(const std::string& text)
{
    return QoResourceIdentifier(QoString::FromUTF8(text).c_str());
}

// Answers OnError from a script (0 when it runs out) and records every question and report.
class RecordingHandler : public QoIODefaultEventHandler
{
public:
    int32_t& OnError(int32_t& answer, const QoIOError& error) override
    {
        errorsAsked.push_back(error.GetCode());
        reportsBeforeQuestion.push_back(reported.size());
        answer = answers.empty() ? 0 : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    }
    void ReportMessage(const QoResourceIdentifier& resource, QoXMLAppOutputMsgLine* line) override
    {
        reported.push_back(line);
        reportedWhileEnabled.push_back(IsReportingEnabled());
        QoIODefaultEventHandler::ReportMessage(resource, line);
    }
    // The type of each reported line.
    std::vector<std::string> ReportedTypes() const
    {
        std::vector<std::string> types;
        for (const QoXMLAppOutputMsgLineHandle& line : reported)
        {
            const std::string name = typeid(*line).name();
            types.push_back(name.substr(name.find("QoIO")));
        }
        return types;
    }

    std::deque<int32_t> answers;
    std::vector<int32_t> errorsAsked;
    std::vector<size_t> reportsBeforeQuestion;
    std::vector<QoXMLAppOutputMsgLineHandle> reported;
    std::vector<bool> reportedWhileEnabled;
};

// Runs the call and returns the QoIOError it throws; fails the test when it throws none.
template <class Call> QoIOError CatchIOError(Call call)
{
    try
    {
        call();
    }
    catch (const QoIOError& error)
    {
        return error;
    }
    ADD_FAILURE() << "no QoIOError was thrown";
    return QoIOError(0, QoResourceIdentifier(), 0, nullptr);
}

// Puts the previous resolver hook back at the end of a test.
class ScopedResolver
{
public:
    explicit ScopedResolver(QoIOResolverHook hook) : previous(SetIOResolver(hook)) {}
    ~ScopedResolver() { SetIOResolver(previous); }
    ScopedResolver(const ScopedResolver&) = delete;
    ScopedResolver& operator=(const ScopedResolver&) = delete;
    QoIOResolverHook Previous() const { return previous; }

private:
    QoIOResolverHook previous;
};

class ScopedRemoteFactory
{
public:
    explicit ScopedRemoteFactory(QoIORemoteStreamFactory factory)
        : previous(SetIORemoteStreamFactory(factory))
    {
    }
    ~ScopedRemoteFactory() { SetIORemoteStreamFactory(previous); }
    ScopedRemoteFactory(const ScopedRemoteFactory&) = delete;
    ScopedRemoteFactory& operator=(const ScopedRemoteFactory&) = delete;

private:
    QoIORemoteStreamFactory previous;
};

// An input whose Open throws the given reason (0: opens), and whose data is a fixed text.
class FakeInput : public QoIOInput
{
public:
    FakeInput(QoIOEventHandler* handler, const QoResourceIdentifier& location, int32_t failReason,
              std::string data = "")
        : QoIOInput(handler, location), failReason(failReason), data(std::move(data))
    {
    }
    void Open() override
    {
        if (failReason != 0)
            throw QoIOError(QoIOError::KindOpenInput, location, failReason, nullptr);
        open = true;
    }
    void Close() override { open = false; }
    uint32_t Read(void* buffer, uint32_t count) override
    {
        const uint32_t n = open ? static_cast<uint32_t>(std::min<size_t>(count, data.size() - at)) : 0;
        data.copy(static_cast<char*>(buffer), n, at);
        at += n;
        return n;
    }

    int32_t failReason;
    std::string data;
    size_t at = 0;
    bool open = false;
};

// An output that records the calls made on it and the bytes written.
class FakeOutput : public QoIOOutput
{
public:
    explicit FakeOutput(QoIOEventHandler* handler = nullptr)
        : QoIOOutput(handler, QoResourceIdentifier(u"http://host/out.xml"))
    {
    }
    void Open() override { calls += "open "; }
    void Close() override
    {
        calls += "close ";
        if (failClose)
            throw QoIOError(QoIOError::KindWrite, location, 1, nullptr);
    }
    void Flush() override { calls += "flush "; }
    uint32_t Write(const void* data, uint32_t count) override
    {
        calls += "write ";
        bytes.append(static_cast<const char*>(data), count);
        return count;
    }

    std::string calls;
    std::string bytes;
    bool failClose = false;
};

// Runs the call on a thread of its own whose file-system identity is an unprivileged user when the
// tests run as root, so that the permissions of a folder hold for it. Failures of the call are
// rethrown here.
template <class Call> void RunUnprivileged(Call call)
{
    std::exception_ptr failure;
    std::thread worker(
        [&]
        {
            if (geteuid() == 0)
                setfsuid(65534);
            try
            {
                call();
            }
            catch (...)
            {
                failure = std::current_exception();
            }
        });
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}
