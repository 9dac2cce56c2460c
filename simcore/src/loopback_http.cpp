/*
 * Runs a small HTTP server on the loopback interface, with one thread that accepts a connection,
 * answers a single GET and closes it. The constructor opens the socket and starts the thread,
 * run() waits for clients, and serve() parses the request, calls the handler and wraps its
 * response in an HTML page. The handler therefore runs on the server's thread, and a slow one
 * delays the next client. The destructor raises the stop flag and waits for the thread before
 * closing the socket.
 */
#include "loopback_http.h"

#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace sim {

namespace {

// The accept loop looks at the stop flag at least this often while idle, so it bounds how long an
// idle server takes to shut down.
constexpr int kPollMs = 200;
constexpr int kIoTimeoutSeconds = 2;
constexpr std::chrono::milliseconds kHeadTimeLimit{2000};

const char* reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    default: return "Error";
    }
}

// send() may take just part of the data, so the loop continues from what was accepted.
// MSG_NOSIGNAL turns a closed peer into an error return; without it SIGPIPE could end the process.
// An error or the send timeout abandons the rest.
void sendAll(int fd, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += size_t(n);
    }
}

} // namespace

LoopbackHttp::LoopbackHttp(Handler handler) : m_handler(std::move(handler))
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // never reachable from other machines
    address.sin_port = 0;                             // the system picks a free port
    socklen_t length = sizeof address;
    // getsockname() reports which port was picked. If any of the three calls fails, the listener
    // is closed and reset to -1 so that the destructor doesn't close it again, and no thread is
    // started.
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listener, 8) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_listener);
        m_listener = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    // Started last, once the listener and port are set, because the thread uses the listener at
    // once.
    m_thread = std::thread([this] { run(); });
}

LoopbackHttp::~LoopbackHttp()
{
    m_stop = true;
    // Joining comes before closing: the thread may still be polling the descriptor, whose number
    // the system could reuse once it is closed. A request in progress is finished or times out
    // first. The thread isn't joinable when the constructor failed.
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

std::string LoopbackHttp::origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }

void LoopbackHttp::run()
{
    while (!m_stop) {
        pollfd p{m_listener, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0)
            continue;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        serve(client);
        ::close(client);
    }
}

void LoopbackHttp::serve(int client)
{
    timeval timeout{kIoTimeoutSeconds, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);

    // Connections are served one at a time: the whole request head must come within one time
    // limit, so that a client that trickles it in holds the pages up for no longer than that.
    const auto deadline = std::chrono::steady_clock::now() + kHeadTimeLimit;
    std::string head;
    char buffer[1024];
    // The end of the head may be split across reads, so the whole text is searched each time. The
    // size limit is tested before a read, so the head can exceed it by up to 1023 bytes.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxRequestBytes && !m_stop) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{client, POLLIN, 0};
        // The wait shrinks with the time left, so the limit covers the head as a whole and not
        // each read. A client that runs out of time gets no answer, just a closed connection.
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0)
            return;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        head.append(buffer, size_t(n));
    }
    Response response;
    const size_t lineEnd = head.find("\r\n");
    // Reached without the blank line when the head hit the size limit or the server is stopping.
    if (head.find("\r\n\r\n") == std::string::npos || lineEnd == std::string::npos) {
        response = {400, "<p>Bad request</p>", {}};
    } else {
        const std::string line = head.substr(0, lineEnd);
        const size_t s1 = line.find(' ');
        // Both spaces are required. In "GET /ok?code=a%20b HTTP/1.1" they are at 3 and 18, so the
        // target is "/ok?code=a%20b", the path "/ok" and the query code = "a b". A line without
        // the second space gets 400.
        const size_t s2 = s1 == std::string::npos ? s1 : line.find(' ', s1 + 1);
        if (s2 == std::string::npos) {
            response = {400, "<p>Bad request</p>", {}};
        } else if (line.substr(0, s1) != "GET") {
            response = {405, "<p>Only GET is served here</p>", {}};
        } else {
            const std::string target = line.substr(s1 + 1, s2 - s1 - 1);
            Request request;
            const size_t q = target.find('?');
            // The path is handed over undecoded; just query names and values go through decode().
            request.path = target.substr(0, q);
            if (q != std::string::npos) {
                const std::string query = target.substr(q + 1);
                size_t pos = 0;
                while (pos <= query.size()) {
                    const size_t amp = query.find('&', pos);
                    const std::string item = query.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
                    const size_t eq = item.find('=');
                    // Empty items, as in "a=1&&b=2", and items without a name, as in "=x", are
                    // skipped. A name without "=" gets an empty value, and a repeated name keeps
                    // its last value. Splitting comes before decoding, so an encoded "&" or "="
                    // stays part of its value.
                    if (!item.empty() && eq != 0)
                        request.query[decode(item.substr(0, eq))] = eq == std::string::npos ? "" : decode(item.substr(eq + 1));
                    if (amp == std::string::npos)
                        break;
                    pos = amp + 1;
                }
            }
            response = m_handler ? m_handler(request) : Response{404, "<p>Not found</p>", {}};
        }
    }

    // The title is escaped here, but the body is inserted as markup, so a handler has to pass
    // plain text through html() itself.
    const std::string body = "<!doctype html><html><head><meta charset=\"utf-8\">"
                             "<meta name=\"viewport\" content=\"width=device-width\"><title>" + html(response.title) + "</title>"
                             "<style>body{font-family:sans-serif;max-width:28em;margin:3em auto;padding:0 1em}"
                             "button,.button{font-size:1em;padding:.6em 1.2em;margin:.3em 0;display:inline-block}"
                             "</style></head><body>"
                             + response.body + "</body></html>";
    std::string out = "HTTP/1.0 " + std::to_string(response.status) + " " + reasonOf(response.status) + "\r\n";
    out += "Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close\r\n";
    if (!response.location.empty())
        out += "Location: " + response.location + "\r\n";
    // The length counts bytes, not characters, and covers the complete page, so it can be written
    // only after the page is assembled.
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    sendAll(client, out);
}

// Reverses form encoding: "a+b%21" gives "a b!". A "%" without two hex digits after it is kept as
// it stands, so "100%" comes through unchanged. The digit check also keeps std::stoi from
// throwing.
std::string LoopbackHttp::decode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()
            && std::isxdigit((unsigned char)text[i + 1]) && std::isxdigit((unsigned char)text[i + 2])) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

// Works byte by byte, so a UTF-8 "é" (C3 A9) becomes "%C3%A9". A space becomes "%20" and a plus
// "%2B", which decode() turns back correctly.
std::string LoopbackHttp::encode(const std::string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

// A single pass over the input, so the "&" of an entity just written is not escaped again: "a<b&c"
// gives "a&lt;b&amp;c". Both quote characters are covered, so the result also fits inside a quoted
// attribute.
std::string LoopbackHttp::html(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace sim
