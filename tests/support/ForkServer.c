// qo_fork_server: preloaded into a peer program (LD_PRELOAD, with QO_FORK_SERVER set), it runs the
// program's main once per request in a fork of the loaded process, so that a suite asking a peer
// about hundreds of files pays for the program's libraries loading and relocating (LD_BIND_NOW) once
// instead of once per file. Each run is the program as it would run alone: fresh main, its own
// exit, standard output captured, standard input and error on /dev/null.
//
// Requests on standard input, one a line: an argument appended to the server's own arguments.
// Answers on standard output: a line "STATUS LENGTH" (STATUS as waitpid gives it), then LENGTH
// bytes of what the run printed. QO_FORK_SERVER_LIMIT_KB bounds each run's address space
// (ulimit -v) and QO_FORK_SERVER_SECONDS its time; a run past its time is killed by SIGALRM.
// With QO_FORK_SERVER_TABS set, a request's tabs part it into several arguments; with
// QO_FORK_SERVER_STDERR set, what a run writes to its standard error is captured with its output
// (for a peer that reports its findings there).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

typedef int (*MainFunction)(int, char**, char**);
typedef int (*StartFunction)(MainFunction, int, char**, void (*)(void), void (*)(void), void (*)(void),
                             void*);

static int WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        data += n;
        size -= (size_t)n;
    }
    return 0;
}

int __libc_start_main(MainFunction main, int argc, char** argv, void (*init)(void), void (*fini)(void),
                      void (*rtldFini)(void), void* stackEnd)
{
    const StartFunction start = (StartFunction)dlsym(RTLD_NEXT, "__libc_start_main");
    if (!getenv("QO_FORK_SERVER"))
        return start(main, argc, argv, init, fini, rtldFini, stackEnd);
    const char* limitText = getenv("QO_FORK_SERVER_LIMIT_KB");
    const char* secondsText = getenv("QO_FORK_SERVER_SECONDS");
    const unsigned long long limitKb = limitText ? strtoull(limitText, NULL, 10) : 0;
    const unsigned seconds = secondsText ? (unsigned)strtoul(secondsText, NULL, 10) : 0;
    const int tabs = getenv("QO_FORK_SERVER_TABS") != NULL;
    const int captureErrors = getenv("QO_FORK_SERVER_STDERR") != NULL;
    unsetenv("QO_FORK_SERVER");
    unsetenv("LD_PRELOAD");

    // The answers keep the server's standard output; the runs write to a file of their own.
    const int answers = dup(1);
    const int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
    FILE* requests = fdopen(dup(0), "r");
    if (answers < 0 || devnull < 0 || !requests)
        _exit(127);
    fcntl(answers, F_SETFD, FD_CLOEXEC);
    fcntl(fileno(requests), F_SETFD, FD_CLOEXEC);

    char* line = NULL;
    size_t capacity = 0;
    ssize_t length;
    while ((length = getline(&line, &capacity, requests)) >= 0)
    {
        while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
            line[--length] = '\0';
        const int output = memfd_create("qo_fork_server", MFD_CLOEXEC);
        if (output < 0)
            _exit(127);
        fflush(NULL);
        const pid_t child = fork();
        if (child < 0)
            _exit(127);
        if (child == 0)
        {
            dup2(devnull, 0);
            dup2(output, 1);
            dup2(captureErrors ? output : devnull, 2);
            if (limitKb > 0)
            {
                const struct rlimit limit = {limitKb * 1024, limitKb * 1024};
                setrlimit(RLIMIT_AS, &limit);
            }
            if (seconds > 0)
                alarm(seconds);
            // The server's own arguments, then the request's.
            size_t count = (size_t)argc + 1;
            if (tabs)
                for (const char* c = line; *c; ++c)
                    count += *c == '\t';
            char** args = calloc(count + 1, sizeof(char*));
            if (!args)
                _exit(127);
            memcpy(args, argv, (size_t)argc * sizeof(char*));
            size_t n = (size_t)argc;
            args[n++] = line;
            if (tabs)
                for (char* c = line; *c; ++c)
                    if (*c == '\t')
                    {
                        *c = '\0';
                        args[n++] = c + 1;
                    }
            args[n] = NULL;
            return start(main, (int)n, args, init, fini, rtldFini, stackEnd);
        }
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
        const off_t size = lseek(output, 0, SEEK_END);
        char header[64];
        const int headerSize = snprintf(header, sizeof header, "%d %lld\n", status, (long long)size);
        if (WriteAll(answers, header, (size_t)headerSize) != 0)
            _exit(127);
        char buffer[65536];
        off_t at = 0;
        while (at < size)
        {
            const ssize_t n = pread(output, buffer, sizeof buffer, at);
            if (n <= 0 || WriteAll(answers, buffer, (size_t)n) != 0)
                _exit(127);
            at += n;
        }
        close(output);
    }
    // _start has nothing to return to.
    _exit(0);
}
