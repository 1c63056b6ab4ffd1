/*
 * Lets the first process of a given name own a channel and later ones hand it their locations.
 * Ownership is an flock on a lock file; a Unix socket beside it carries the requests.
 * QoClaimSingleInstance tries Listen first and sends only when another process holds the lock. In
 * the owner, a listener thread runs ListenLoop and Serve, which put locations in a queue and call
 * the waker; RunQueuedCommands then passes them to the handler on its caller's thread. The queue,
 * its flags and both callbacks are shared between these threads under one mutex.
 */
#include "platform/shell/InstanceChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <dirent.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>

#include "platform/win32/Mutexes.h"
#include "platform/win32/PathText.h"

namespace
{
// A request larger than this is refused: locations are paths and URLs, not documents.
constexpr size_t MaxRequestBytes = 16u << 20;
constexpr size_t MaxLocationBytes = 1u << 20;
// How long a sender waits for an owner that holds the lock but does not listen yet, and for the
// acknowledgement; how long the owner waits for a sender that stops in the middle of its request.
constexpr auto StartWait = std::chrono::seconds(5);
constexpr int AckWaitSeconds = 10;
constexpr int RequestWaitSeconds = 5;

// Owns one file descriptor and closes it on destruction; a negative value means that it holds
// none. There is no move constructor, so ownership passes by assignment from a temporary or
// through release.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : fd(fd) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other)
        {
            if (fd >= 0)
                ::close(fd);
            fd = other.release();
        }
        return *this;
    }
    int get() const { return fd; }
    int release()
    {
        const int out = fd;
        fd = -1;
        return out;
    }

private:
    int fd;
};

// The name as one file name: anything but letters, digits, '.', '-' and '_' is written %XX.
std::string FileNameOf(const char16_t* name)
{
    std::string out;
    for (char c : QoPathToUTF8(name))
    {
        const auto u = static_cast<unsigned char>(c);
        // '%' is itself escaped, so two different names cannot meet in one file name. A leading
        // dot is escaped too, and a slash cannot leave the folder: "a/b" becomes "a%2Fb".
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '-' ||
            c == '_' || (c == '.' && !out.empty()))
            out += c;
        else
        {
            static const char digits[] = "0123456789ABCDEF";
            out += '%';
            out += digits[u >> 4];
            out += digits[u & 15];
        }
    }
    return out;
}

// The folder is kept open for the calls that work relative to it, while bind and connect need the
// full socketPath.
struct ChannelFiles
{
    Descriptor folder;
    std::string lockName;
    std::string socketName;
    std::string socketPath;
};

bool OpenChannelFiles(const char16_t* name, ChannelFiles& files)
{
    if (name == nullptr || name[0] == 0)
        return false;
    std::string folder;
    files.folder = Descriptor(QoOpenLockFolder(&folder));
    if (files.folder.get() < 0)
        return false;
    const std::string base = FileNameOf(name);
    files.lockName = base + ".instance";
    files.socketName = base + ".socket";
    files.socketPath = folder + "/" + files.socketName;
    // The strict comparison leaves room for the terminator that AddressOf copies along without a
    // check of its own.
    return files.socketPath.size() < sizeof(sockaddr_un{}.sun_path);
}

sockaddr_un AddressOf(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// Close-on-exec matters here: an flock belongs to the open file, so a program started with a copy
// of the descriptor would keep the lock alive after the owner ended.
int OpenLockFile(const ChannelFiles& files)
{
    return ::openat(files.folder.get(), files.lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                    0600);
}

// Whether some process holds the lock now.
bool IsOwned(const ChannelFiles& files)
{
    Descriptor fd(OpenLockFile(files));
    // A lock file that cannot be opened counts as owned, so a sender goes on trying until its
    // deadline.
    if (fd.get() < 0)
        return true;
    // The test is to take the lock for a moment. As the file was opened anew, this also conflicts
    // with a lock held by the same process.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
    {
        ::flock(fd.get(), LOCK_UN);
        return false;
    }
    return true;
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a peer that has
        // gone into an error instead of a SIGPIPE that would end the process.
        const ssize_t wrote = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// Reads until the peer ends its half; false on an error, a time-out or too much text.
bool ReadAll(int fd, std::string& text)
{
    char chunk[4096];
    for (;;)
    {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR)
            continue;
        // A wait that exceeds the limit from SetTimeout also ends here, as a failed recv.
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        text.append(chunk, static_cast<size_t>(got));
        if (text.size() > MaxRequestBytes)
            return false;
    }
}

// The locations of a request; false when it breaks the form.
bool ParseRequest(const std::string& text, std::vector<std::u16string>& locations)
{
    // Each location is written as its length in UTF-8 bytes, a colon, the bytes and a newline, so
    // a path may itself contain newlines. For "6:/tmp/a\n", 9 bytes, the text starts at 2, the
    // newline is found at 8 and the loop ends at 9. An empty request is valid and gives no
    // locations.
    size_t at = 0;
    while (at < text.size())
    {
        size_t length = 0;
        size_t digits = 0;
        // Eight digits are enough for MaxLocationBytes, which has seven, and keep the sum far from
        // overflow. A ninth digit fails the test for the colon.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 8)
        {
            length = length * 10 + static_cast<size_t>(text[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || length == 0 || length > MaxLocationBytes || at >= text.size() || text[at] != ':')
            return false;
        ++at;
        // at is at most text.size() here, so the subtraction cannot wrap; the length is tested
        // before the newline is read.
        if (text.size() - at < length + 1 || text[at + length] != '\n')
            return false;
        locations.push_back(QoUTF8ToUTF16(std::string_view(text).substr(at, length)));
        at += length + 1;
    }
    return true;
}

void SetTimeout(int fd, int seconds)
{
    timeval limit{};
    limit.tv_sec = seconds;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}
} // namespace

QoInstanceServer::QoInstanceServer() : expectedUid(::geteuid()) {}

// The listener is woken and joined before the descriptors it polls are closed. The lock goes last:
// if it were freed before the unlink, a new owner could bind its socket and lose it here. The
// server must not be destroyed from the waker, because that runs on the listener thread, which
// cannot join itself.
QoInstanceServer::~QoInstanceServer()
{
    if (listener.joinable())
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t wrote = ::write(stopFd, &one, sizeof one);
        listener.join();
    }
    if (listenFd >= 0)
    {
        ::close(listenFd);
        // Still under the lock: the name is ours to remove.
        ::unlink(socketPath.c_str());
    }
    if (stopFd >= 0)
        ::close(stopFd);
    if (lockFd >= 0)
        ::close(lockFd);
}

// Succeeds at most once for each server; a later call gives Unavailable. Until all steps have
// succeeded the descriptors belong to locals, so an early return also gives the lock back.
QoInstanceServer::ListenResult QoInstanceServer::Listen(const char16_t* name)
{
    if (lockFd >= 0)
        return Unavailable;
    ChannelFiles files;
    if (!OpenChannelFiles(name, files))
        return Unavailable;
    Descriptor lockFile(OpenLockFile(files));
    if (lockFile.get() < 0)
        return Unavailable;
    if (::flock(lockFile.get(), LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? OwnedElsewhere : Unavailable;

    // A socket file here was left by an owner that died (the lock was free).
    ::unlinkat(files.folder.get(), files.socketName.c_str(), 0);
    Descriptor socketFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    Descriptor wake(::eventfd(0, EFD_CLOEXEC));
    if (socketFd.get() < 0 || wake.get() < 0)
        return Unavailable;
    const sockaddr_un address = AddressOf(files.socketPath);
    if (::bind(socketFd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return Unavailable;
    if (::listen(socketFd.get(), 16) != 0)
    {
        ::unlink(files.socketPath.c_str());
        return Unavailable;
    }
    socketPath = files.socketPath;
    lockFd = lockFile.release();
    listenFd = socketFd.release();
    stopFd = wake.release();
    // Started last, because the loop reads listenFd and stopFd without the mutex.
    listener = std::thread([this] { ListenLoop(); });
    return Listening;
}

void QoInstanceServer::SetHandler(Handler newHandler, Waker newWaker)
{
    std::lock_guard<std::mutex> guard(lock);
    handler = std::move(newHandler);
    waker = std::move(newWaker);
}

void QoInstanceServer::RunQueuedCommands()
{
    std::unique_lock<std::mutex> guard(lock);
    // A call made from inside the handler returns here, and the outer loop takes up whatever was
    // queued meanwhile.
    if (running)
        return;
    running = true;
    // While this flag is set Serve only queues; from now on it calls the waker as well.
    queueing = false;
    // Also cleared when the handler throws; locations not yet handed over stay queued.
    struct Running
    {
        // Declared after guard and so destroyed before it: the flag is cleared with the mutex
        // still held. The catch block below locks again before it rethrows, which keeps this true.
        bool& flag;
        ~Running() { flag = false; }
    } clear{running};
    while (!queue.empty())
    {
        std::vector<std::u16string> batch;
        batch.swap(queue);
        // The copy lets the handler run without the mutex, so Serve can go on queueing and the
        // handler may call SetHandler; a new handler takes effect with the next batch. A batch
        // taken without a handler is used up, so SetHandler has to come before the first run.
        const Handler run = handler;
        guard.unlock();
        for (size_t i = 0; i < batch.size(); ++i)
        {
            try
            {
                if (run)
                    run(batch[i]);
            }
            catch (...)
            {
                guard.lock();
                // What is left goes ahead of anything queued since, to keep the order. If the
                // second of a, b, c throws, c is put back and b is not tried again.
                queue.insert(queue.begin(), batch.begin() + static_cast<std::ptrdiff_t>(i) + 1, batch.end());
                throw;
            }
        }
        guard.lock();
    }
}

void QoInstanceServer::ListenLoop()
{
    for (;;)
    {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        // Looked at before the socket, so that a stop wins over a connection that is already
        // waiting.
        if (fds[1].revents != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        const int connection = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // Requests are served one at a time on this thread; other senders wait in the listen
        // backlog.
        Serve(connection);
        ::close(connection);
    }
}

void QoInstanceServer::Serve(int connection)
{
    // The folder already keeps other users out; the peer's user is checked all the same.
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer ||
        peer.uid != expectedUid.load())
        return;
    SetTimeout(connection, RequestWaitSeconds);
    std::string request;
    std::vector<std::u16string> locations;
    // No reply is sent for a bad request. The sender then reads an empty answer and reports
    // failure.
    if (!ReadAll(connection, request) || !ParseRequest(request, locations))
        return;
    Waker wake;
    {
        // One lock covers the whole request, so its locations stay together and in order. The
        // waker is copied here and called after the mutex is free, which allows it to call
        // RunQueuedCommands.
        std::lock_guard<std::mutex> guard(lock);
        queue.insert(queue.end(), locations.begin(), locations.end());
        if (!queueing && !locations.empty())
            wake = waker;
    }
    // OK means queued, not handled. The sender reads until the connection is closed, which
    // ListenLoop does only after the waker has returned, so a waker has to return well within
    // AckWaitSeconds.
    WriteAll(connection, "OK\n");
    if (wake)
        wake();
}

bool QoSendToInstance(const char16_t* name, const std::vector<std::u16string>& locations)
{
    ChannelFiles files;
    if (!OpenChannelFiles(name, files))
        return false;
    std::string request;
    for (const std::u16string& location : locations)
    {
        // ParseRequest refuses a length of zero and with it the whole request, so empty locations
        // are left out here.
        if (location.empty())
            continue;
        const std::string text = QoUTF16ToUTF8(location);
        request += std::to_string(text.size()) + ":" + text + "\n";
    }
    const sockaddr_un address = AddressOf(files.socketPath);
    const auto deadline = std::chrono::steady_clock::now() + StartWait;
    Descriptor connection;
    for (;;)
    {
        // Each attempt uses a new socket, since one whose connect failed cannot be relied on for
        // another try; the assignment closes the old one.
        connection = Descriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (connection.get() < 0)
            return false;
        if (::connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            break;
        // No listener (yet): the owner may be between taking the lock and listening, or gone.
        if ((errno != ENOENT && errno != ECONNREFUSED && errno != EAGAIN && errno != EINTR) ||
            !IsOwned(files) || std::chrono::steady_clock::now() >= deadline)
            return false;
        // At this pace an owner that is still starting gets at most about 250 attempts before the
        // deadline.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    SetTimeout(connection.get(), AckWaitSeconds);
    // Ending the write half tells the owner's ReadAll that the request is complete; without it
    // both sides would wait. The read half stays open for the answer.
    if (!WriteAll(connection.get(), request) || ::shutdown(connection.get(), SHUT_WR) != 0)
        return false;
    std::string reply;
    return ReadAll(connection.get(), reply) && reply == "OK\n";
}

// Resolves a relative path against this process's current folder, which need not be the owner's.
// In "/tmp", "a.txt" becomes "/tmp/a.txt".
std::u16string QoAbsoluteLocation(const std::u16string& location)
{
    if (location.empty() || location[0] == u'/')
        return location;
    size_t at = 0;
    auto isSchemeChar = [](char16_t c)
    {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'+' || c == u'-' || c == u'.';
    };
    while (at < location.size() && isSchemeChar(location[at]))
        ++at;
    const bool letterFirst =
        (location[0] >= u'a' && location[0] <= u'z') || (location[0] >= u'A' && location[0] <= u'Z');
    if (letterFirst && at >= 2 && location.compare(at, 3, u"://") == 0)
        return location;
    std::string folder(4096, '\0');
    // ERANGE means that the buffer is too small, so it is doubled; with another error the location
    // goes back unchanged.
    while (::getcwd(folder.data(), folder.size()) == nullptr)
    {
        if (errno != ERANGE)
            return location;
        folder.resize(folder.size() * 2);
    }
    folder.resize(std::strlen(folder.c_str()));
    std::u16string out = QoUTF8ToUTF16(folder);
    // The root folder already ends in a slash.
    if (out.empty() || out.back() != u'/')
        out += u'/';
    return out + location;
}

// Owner and Alone leave the locations with the caller, as nothing is queued for them; Forwarded
// means that the owner has acknowledged them.
QoInstanceStart QoClaimSingleInstance(QoInstanceServer& server, const char16_t* name,
                                      const std::vector<std::u16string>& locations)
{
    std::vector<std::u16string> absolute;
    for (const std::u16string& location : locations)
        absolute.push_back(QoAbsoluteLocation(location));
    // A second round covers an owner that ended while this start tried to reach it.
    for (int round = 0; round < 2; ++round)
    {
        switch (server.Listen(name))
        {
        case QoInstanceServer::Listening:
            return QoInstanceStart::Owner;
        case QoInstanceServer::Unavailable:
            return QoInstanceStart::Alone;
        case QoInstanceServer::OwnedElsewhere:
            // A start without locations is a window of its own, as a plain start is on Windows.
            if (absolute.empty())
                return QoInstanceStart::Alone;
            if (QoSendToInstance(name, absolute))
                return QoInstanceStart::Forwarded;
            // Leaves the switch, not the loop. If the owner has ended, Listen finds the lock free
            // in the next round and this process becomes the owner.
            break;
        }
    }
    return QoInstanceStart::Alone;
}

// Compares the inodes of the flocks that the kernel lists for pid with those of the lock files in
// the folder. The lock itself is not touched, so asking does not disturb an owner or a start in
// progress.
bool QoProcessOwnsInstanceChannel(pid_t pid)
{
    std::string folder;
    Descriptor folderFd(QoOpenLockFolder(&folder));
    if (folderFd.get() < 0)
        return false;
    // The locks the kernel knows, as "N: FLOCK ADVISORY WRITE <pid> <major>:<minor>:<inode> ...".
    std::string locks;
    {
        Descriptor fd(::open("/proc/locks", O_RDONLY | O_CLOEXEC));
        char chunk[4096];
        ssize_t got = 0;
        while (fd.get() >= 0 && (got = ::read(fd.get(), chunk, sizeof chunk)) > 0)
            locks.append(chunk, static_cast<size_t>(got));
    }
    std::vector<unsigned long long> heldInodes;
    size_t at = 0;
    while (at < locks.size())
    {
        size_t end = locks.find('\n', at);
        if (end == std::string::npos)
            end = locks.size();
        const std::string line = locks.substr(at, end - at);
        at = end + 1;
        char kind[16] = {}, mode[16] = {}, access[16] = {};
        long owner = 0;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        // Scanning starts after the running number. A waiting lock has "->" before its kind, which
        // shifts the fields so that the number for the owner fails to parse and the line is
        // skipped.
        const size_t colon = line.find(':');
        if (colon == std::string::npos ||
            std::sscanf(line.c_str() + colon + 1, "%15s %15s %15s %ld %x:%x:%llu", kind, mode, access, &owner, &major,
                        &minor, &inode) != 7)
            continue;
        if (std::strcmp(kind, "FLOCK") == 0 && owner == pid)
            heldInodes.push_back(inode);
    }
    if (heldInodes.empty())
        return false;
    // closedir also closes the descriptor given to fdopendir, so a duplicate is passed and
    // folderFd stays usable for fstatat.
    DIR* listing = ::fdopendir(::dup(folderFd.get()));
    if (listing == nullptr)
        return false;
    bool owns = false;
    while (!owns)
    {
        const dirent* entry = ::readdir(listing);
        if (entry == nullptr)
            break;
        const std::string name = entry->d_name;
        const std::string suffix = ".instance";
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        struct stat lockStatus{}, socketStatus{};
        // Same base name as in OpenChannelFiles: "app.instance" goes with "app.socket". A lock
        // file without a socket beside it does not count as a channel.
        const std::string socketName = name.substr(0, name.size() - suffix.size()) + ".socket";
        if (::fstatat(folderFd.get(), name.c_str(), &lockStatus, AT_SYMLINK_NOFOLLOW) != 0 ||
            ::fstatat(folderFd.get(), socketName.c_str(), &socketStatus, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISSOCK(socketStatus.st_mode))
            continue;
        for (unsigned long long inode : heldInodes)
            if (inode == static_cast<unsigned long long>(lockStatus.st_ino))
                owns = true;
    }
    ::closedir(listing);
    return owns;
}
