// tests/toolkit/support/LocalHttpServer.cpp — the scripted local HTTP/1.1 server, on POSIX sockets.
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace tessel2::test
{
namespace
{
// Every wait of a test on this server ends long before this unless something is broken.
constexpr auto safetyLimit = std::chrono::seconds (60);

// An endless body stops here even if a client keeps reading, so the server always ends by itself.
constexpr std::size_t endlessLimitBytes = std::size_t (64) << 20;

// Lowercases byte by byte through unsigned char, because passing a negative char to std::tolower
// is undefined. It is used to compare header names without letter case.
std::string lower (std::string text)
{
    std::transform (text.begin(), text.end(), text.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
    return text;
}

// Drops spaces and tabs at both ends. An all-blank text gives empty, so the length below is never
// computed from npos. Example: " ab\t" has first 1 and last 2, which gives length 2 and the text
// "ab".
std::string trim (const std::string& text)
{
    const auto first = text.find_first_not_of (" \t");
    if (first == std::string::npos)
        return {};
    return text.substr (first, text.find_last_not_of (" \t") - first + 1);
}

// Gives the reason phrase for the status line; any status not listed here gets the word Status.
const char* reason (int status)
{
    switch (status)
    {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Splits the head at each CRLF, and an empty line ends it. The first line gives method, target and
// version around its first two spaces; a request line with fewer than two spaces returns a request
// with every field empty. Each later line with a colon becomes a header with a trimmed value, and
// a line without a colon is skipped.
HttpRequest parseHead (const std::string& head)
{
    HttpRequest request;
    std::size_t lineStart = 0;
    bool first = true;
    while (lineStart < head.size())
    {
        auto lineEnd = head.find ("\r\n", lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = head.size();
        const auto line = head.substr (lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        if (line.empty())
            break;
        if (first)
        {
            first = false;
            const auto a = line.find (' ');
            // When no first space exists, the search starts from npos rather than npos + 1, which
            // keeps the start from wrapping round to 0.
            const auto b = line.find (' ', a == std::string::npos ? a : a + 1);
            if (a == std::string::npos || b == std::string::npos)
                return request;
            request.method = line.substr (0, a);
            request.target = line.substr (a + 1, b - a - 1);
            request.version = line.substr (b + 1);
            continue;
        }
        const auto colon = line.find (':');
        if (colon != std::string::npos)
            request.headers.emplace_back (line.substr (0, colon), trim (line.substr (colon + 1)));
    }
    return request;
}
} // namespace

// Lowercases both names on every comparison and scans in arrival order, so among duplicate headers
// the first one wins.
std::string HttpRequest::header (const std::string& name) const
{
    const auto wanted = lower (name);
    for (const auto& [key, value] : headers)
        if (lower (key) == wanted)
            return value;
    return {};
}

HttpReply HttpReply::json (std::string body, int status)
{
    HttpReply reply;
    reply.status = status;
    reply.headers = { { "Content-Type", "application/json" } };
    reply.body = std::move (body);
    return reply;
}

// A redirect has no body, so with the default complete ending it goes out with Content-Length 0.
HttpReply HttpReply::redirect (std::string location, int status)
{
    HttpReply reply;
    reply.status = status;
    reply.headers = { { "Location", std::move (location) } };
    return reply;
}

LocalHttpServer::LocalHttpServer (Script scriptToUse)
    : script (std::move (scriptToUse))
{
    // SOCK_CLOEXEC and O_CLOEXEC keep these descriptors out of child processes. On any failure the
    // constructor returns early, leaving listeningPort at 0 and no thread running; the destructor
    // then closes whatever did open.
    listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0 || ::pipe2 (stopPipe, O_CLOEXEC) != 0 || ::pipe2 (releasePipe, O_CLOEXEC) != 0)
        return;

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, and getsockname reads back which one it chose.
    address.sin_port = 0;
    socklen_t length = sizeof (address);
    if (::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 ||
        ::listen (listener, 16) != 0 || ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) != 0)
        return;
    listeningPort = ntohs (address.sin_port);

    // The thread starts last, once the listener and both pipes exist, because serve polls all of
    // them.
    thread = std::thread ([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer()
{
    // The stop byte wakes every poll in the serving thread. Nothing ever reads it, so the pipe
    // stays readable and ends each later wait as well, which lets join return even in the middle
    // of a stall.
    if (stopPipe[1] >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (stopPipe[1], &byte, 1);
    }
    if (thread.joinable())
        thread.join();
    for (const int fd : { listener, stopPipe[0], stopPipe[1], releasePipe[0], releasePipe[1] })
        if (fd >= 0)
            ::close (fd);
}

std::string LocalHttpServer::address (const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string (listeningPort) + path;
}

int LocalHttpServer::connectionCount() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return connections;
}

std::vector<HttpRequest> LocalHttpServer::requests() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return received;
}

bool LocalHttpServer::waitForRequests (int count) const
{
    std::unique_lock<std::mutex> lock (mutex);
    // wait_for with a predicate returns the predicate's value at the end, so this gives false only
    // when fewer than count requests arrived within safetyLimit.
    return changed.wait_for (lock, safetyLimit, [&] { return (int) received.size() >= count; });
}

bool LocalHttpServer::waitForStalls (int count) const
{
    std::unique_lock<std::mutex> lock (mutex);
    return changed.wait_for (lock, safetyLimit, [&] { return stalls >= count; });
}

bool LocalHttpServer::waitForClientsGone (int count) const
{
    std::unique_lock<std::mutex> lock (mutex);
    return changed.wait_for (lock, safetyLimit, [&] { return clientsGone >= count; });
}

void LocalHttpServer::releaseStalls()
{
    const char byte = 1;
    // The byte is never read, so the release pipe stays readable and ends every stall, current or
    // later, at once.
    [[maybe_unused]] const auto written = ::write (releasePipe[1], &byte, 1);
}

void LocalHttpServer::noteClientGone()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        ++clientsGone;
    }
    changed.notify_all();
}

// Serves one client at a time on this thread. A stop byte ends the loop before anything more is
// accepted, and a failing poll or accept simply loops again.
void LocalHttpServer::serve()
{
    for (;;)
    {
        pollfd fds[2] = { { listener, POLLIN, 0 }, { stopPipe[0], POLLIN, 0 } };
        if (::poll (fds, 2, -1) < 0)
            continue;
        if (fds[1].revents != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        const int client = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            ++connections;
        }
        changed.notify_all();
        // handle blocks until the reply is done or the client goes, so further clients wait in the
        // listen backlog of 16.
        handle (client);
        ::close (client);
    }
}

// poll returns 0 only on timeout, so this is true when the delay ran out, and false when the stop
// pipe became readable or poll failed.
bool LocalHttpServer::pause (int ms)
{
    pollfd stop { stopPipe[0], POLLIN, 0 };
    return ::poll (&stop, 1, ms) == 0;
}

// Reads up to 4096 bytes at a time until the blank line that ends the head. It gives false after
// more than 65536 bytes without that line, on a closed or failing socket, or on a stop byte. Bytes
// read past the head stay in head.
bool LocalHttpServer::readHead (int client, std::string& head)
{
    char buffer[4096];
    while (head.find ("\r\n\r\n") == std::string::npos)
    {
        if (head.size() > 65536)
            return false;
        pollfd fds[2] = { { client, POLLIN, 0 }, { stopPipe[0], POLLIN, 0 } };
        if (::poll (fds, 2, -1) < 0 || fds[1].revents != 0)
            return false;
        const auto got = ::recv (client, buffer, sizeof (buffer), 0);
        if (got <= 0)
            return false;
        head.append (buffer, (std::size_t) got);
    }
    return true;
}

bool LocalHttpServer::sendAll (int client, const char* data, std::size_t size)
{
    while (size > 0)
    {
        pollfd fds[2] = { { client, POLLOUT, 0 }, { stopPipe[0], POLLIN, 0 } };
        if (::poll (fds, 2, -1) < 0 || fds[1].revents != 0)
            return false;
        // An error or hang-up on the socket counts as the client gone without any attempt to send.
        // MSG_NOSIGNAL turns a send to a closed peer into an error instead of SIGPIPE.
        const auto sent = (fds[0].revents & (POLLERR | POLLHUP)) != 0 ? -1 : ::send (client, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
        {
            // Only a failed send counts a client as gone; a stop byte returns false without
            // counting.
            noteClientGone();
            return false;
        }
        data += sent;
        size -= (std::size_t) sent;
    }
    return true;
}

// Counts the stall first, so waitForStalls can return while this waits. It then reads and discards
// whatever the client sends until the client closes (counted as gone), a stop byte arrives or a
// release arrives.
void LocalHttpServer::waitForClientToGo (int client)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        ++stalls;
    }
    changed.notify_all();

    char buffer[256];
    for (;;)
    {
        pollfd fds[3] = { { client, POLLIN, 0 }, { stopPipe[0], POLLIN, 0 }, { releasePipe[0], POLLIN, 0 } };
        if (::poll (fds, 3, -1) < 0 || fds[1].revents != 0 || fds[2].revents != 0)
            return;
        if (::recv (client, buffer, sizeof (buffer), 0) <= 0)
        {
            noteClientGone();
            return;
        }
    }
}

void LocalHttpServer::handle (int client)
{
    std::string head;
    if (! readHead (client, head))
        return;
    // Cutting two bytes into the blank line keeps the last header's CRLF and drops the blank line
    // and any body bytes, so parseHead ends at the end of the text.
    const auto request = parseHead (head.substr (0, head.find ("\r\n\r\n") + 2));
    int index = 0;
    {
        // The request is recorded, with its index taken from the list's size, before the script
        // runs, so waitForRequests returns even when the reply then delays or stalls.
        const std::lock_guard<std::mutex> lock (mutex);
        index = (int) received.size();
        received.push_back (request);
    }
    changed.notify_all();

    const auto reply = script (request, index);
    // A stop during the delay ends the connection without any reply.
    if (reply.delayMs > 0 && ! pause (reply.delayMs))
        return;

    using Ending = HttpReply::Ending;
    if (reply.ending == Ending::stallBeforeHeaders)
    {
        waitForClientToGo (client);
        return;
    }

    std::string out = "HTTP/1.1 " + std::to_string (reply.status) + " " + reason (reply.status) + "\r\n";
    // An endless body carries no Content-Length, so the client can only tell where it ends by the
    // connection closing.
    if (reply.ending != Ending::endless)
        out += "Content-Length: " + std::to_string (reply.body.size()) + "\r\n";
    out += "Connection: close\r\n";
    for (const auto& [name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    out += "\r\n";
    if (! sendAll (client, out.data(), out.size()))
        return;

    switch (reply.ending)
    {
    case Ending::complete:
        sendAll (client, reply.body.data(), reply.body.size());
        return;
    case Ending::endless:
    {
        // An empty body is replaced by 1024 spaces so the loop always advances. Sending stops once
        // at least endlessLimitBytes have gone out, for example after 65536 chunks of 1024.
        const std::string chunk = reply.body.empty() ? std::string (1024, ' ') : reply.body;
        for (std::size_t total = 0; total < endlessLimitBytes; total += chunk.size())
            if (! sendAll (client, chunk.data(), chunk.size()))
                return;
        return;
    }
    case Ending::resetMidBody:
    {
        // With a 10-byte body the head declares 10 but only 5 are sent. Integer halving sends
        // nothing of a 1-byte body.
        sendAll (client, reply.body.data(), reply.body.size() / 2);
        // A zero linger time makes close send a reset instead of an orderly end.
        const linger abort { 1, 0 };
        ::setsockopt (client, SOL_SOCKET, SO_LINGER, &abort, sizeof (abort));
        return;
    }
    case Ending::stallMidBody:
        if (sendAll (client, reply.body.data(), reply.body.size() / 2))
            waitForClientToGo (client);
        return;
    // Already answered before the status line was built; this case is listed so the switch covers
    // every Ending.
    case Ending::stallBeforeHeaders:
        return;
    }
}
} // namespace tessel2::test
