// tests/toolkit/support/LocalHttpServer.h — a small HTTP/1.1 server on 127.0.0.1 for the update checker's
// tests, scripted per request: status, headers, body, a delay, a stall, an endless body, a reset.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tessel2::test
{
using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest
{
    std::string method, target, version;
    HeaderList headers;

    /** The value of the first header of that name (letter case ignored), or empty. */
    std::string header (const std::string& name) const;
};

struct HttpReply
{
    enum class Ending
    {
        complete,           ///< the whole body with its Content-Length, then a normal close
        endless,            ///< the body repeated without end, until the client goes
        resetMidBody,       ///< half the declared body, then a connection reset
        stallBeforeHeaders, ///< nothing at all until the client goes or the test releases the stall
        stallMidBody        ///< half the declared body, then nothing until the client goes or a release
    };

    int status = 200;
    HeaderList headers; ///< sent after the server's own Content-Length and Connection headers
    std::string body;
    Ending ending = Ending::complete;
    int delayMs = 0; ///< a pause before the status line

    static HttpReply json (std::string body, int status = 200);
    static HttpReply redirect (std::string location, int status = 302);
};

class LocalHttpServer
{
public:
    /** Answers each request; the index counts requests from 0 over the server's life. */
    using Script = std::function<HttpReply (const HttpRequest&, int index)>;

    /** Listens on 127.0.0.1 at a port the system picks and serves one connection at a time; port() is 0
        when it could not listen. */
    explicit LocalHttpServer (Script script);
    ~LocalHttpServer();

    int port() const { return listeningPort; }

    /** "http://127.0.0.1:<port>" followed by the path. */
    std::string address (const std::string& path = "/api/updates") const;

    int connectionCount() const;
    std::vector<HttpRequest> requests() const;

    /** Waits until that many requests have arrived; false if they have not after a long safety limit. */
    bool waitForRequests (int count) const;

    /** Waits until that many replies have sent what they send before a stall and begun to wait. */
    bool waitForStalls (int count) const;

    /** Waits until the server has seen that many clients go away before their reply was done. */
    bool waitForClientsGone (int count) const;

    /** Ends every stall now and later; the connection then closes. */
    void releaseStalls();

    LocalHttpServer (const LocalHttpServer&) = delete;
    LocalHttpServer& operator= (const LocalHttpServer&) = delete;

private:
    void serve();
    void handle (int client);
    bool readHead (int client, std::string& head);
    bool sendAll (int client, const char* data, std::size_t size);
    bool pause (int ms);
    void waitForClientToGo (int client);
    void noteClientGone();

    Script script;
    int listener = -1;
    int stopPipe[2] = { -1, -1 };
    int releasePipe[2] = { -1, -1 };
    int listeningPort = 0;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    int connections = 0;
    int clientsGone = 0;
    int stalls = 0;
    bool stallsReleased = false;
    std::vector<HttpRequest> received;

    std::thread thread;
};
} // namespace tessel2::test
