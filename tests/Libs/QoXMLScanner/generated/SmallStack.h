#pragma once

// Runs a function on a thread of its own whose stack is a given size, so that a test shows that deep
// input ends a recursive production with its error long before a worker thread's stack would run out.

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <stdexcept>

namespace scannertest
{
inline void RunWithStack(size_t stackBytes, const std::function<void()>& work)
{
    struct Call
    {
        const std::function<void()>* work;
        static void* Run(void* self)
        {
            (*static_cast<Call*>(self)->work)();
            return nullptr;
        }
    } call{&work};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    const int started = pthread_create(&thread, &attributes, &Call::Run, &call);
    pthread_attr_destroy(&attributes);
    if (started != 0)
        throw std::runtime_error("no thread");
    pthread_join(thread, nullptr);
}
} // namespace scannertest
