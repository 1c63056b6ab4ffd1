#pragma once

// One running instance per user: what the shell's DDE conversation with a starting program does on
// Windows. The first start takes a lock and listens on a Unix-domain socket, both in the user's
// private lock folder (platform/win32/Mutexes.h); a later start finds the lock taken, sends its
// locations over the socket and, once they are acknowledged, ends. The owner keeps what arrives
// until the application declares itself ready, then hands it over in arrival order on the thread
// that runs RunQueuedCommands.
//
// Request: for each location "<byte count>:<UTF-8 text>\n", then the end of the sender's half of
// the connection. Reply: "OK\n" once every location of the request is queued. A request from
// another user, or one that breaks the form, is closed without reply and queues nothing.

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QoInstanceServer
{
public:
    using Handler = std::function<void(const std::u16string& location)>;
    // Called on the listener thread when locations arrived after the first RunQueuedCommands; the
    // application posts a call of RunQueuedCommands to its GUI thread.
    using Waker = std::function<void()>;

    enum ListenResult
    {
        Listening,
        OwnedElsewhere, // another process holds the lock
        Unavailable,    // no private folder, or the socket cannot be made
    };

    QoInstanceServer();
    ~QoInstanceServer();
    QoInstanceServer(const QoInstanceServer&) = delete;
    QoInstanceServer& operator=(const QoInstanceServer&) = delete;

    // Takes the lock of the name and listens. A socket file left by an instance that died is
    // replaced: whoever holds the lock owns the socket's name.
    ListenResult Listen(const char16_t* name);
    void SetHandler(Handler handler, Waker waker);
    // Hands every queued location to the handler, in arrival order; the first call ends queueing.
    // A call from inside the handler returns at once.
    void RunQueuedCommands();
    // The user a peer must run as; this process's user unless a test says otherwise.
    void SetExpectedPeerUid(uid_t uid) { expectedUid = uid; }

private:
    void ListenLoop();
    void Serve(int connection);

    int lockFd = -1;
    int listenFd = -1;
    int stopFd = -1;
    std::string socketPath;
    std::thread listener;
    std::atomic<uid_t> expectedUid;

    std::mutex lock;
    std::vector<std::u16string> queue;
    bool queueing = true;
    bool running = false;
    Handler handler;
    Waker waker;
};

// Sends the locations to the instance that owns the name and waits for its acknowledgement. An
// owner that holds the lock but does not listen yet is given a few seconds to start. False when no
// owner acknowledged.
bool QoSendToInstance(const char16_t* name, const std::vector<std::u16string>& locations);

// A command-line location as the owner must see it: a path relative to this process's current
// folder joined to it; absolute paths and URLs ("scheme://...") unchanged.
std::u16string QoAbsoluteLocation(const std::u16string& location);

enum class QoInstanceStart
{
    Owner,     // this process owns the channel: the server queues what others send
    Forwarded, // the running instance took the locations; this process ends with 0
    Alone,     // neither: this process runs without the channel
};

// What a start does: listens, or hands its locations (made absolute) to the running instance. A
// start without locations while another instance runs goes on alone.
QoInstanceStart QoClaimSingleInstance(QoInstanceServer& server, const char16_t* name,
                                      const std::vector<std::u16string>& locations);

// Whether the process owns a single-instance channel: it holds the lock of a name in the private
// lock folder and that name's socket is there. For a starter that waits until a program it started
// can take its requests.
bool QoProcessOwnsInstanceChannel(pid_t pid);
