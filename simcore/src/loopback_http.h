#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace sim {

// A tiny HTTP/1.0 responder on 127.0.0.1 for the pages the simulated providers show in the
// program's web-view windows. GET only; one connection at a time on its own thread; request
// heads are capped in size and in the time they may take; every connection is closed after
// one answer.
class LoopbackHttp {
public:
    struct Request {
        std::string path;
        std::map<std::string, std::string> query;
    };
    struct Response {
        int status = 200;
        std::string body;
        std::string location; // a redirect's target when set
        std::string title = "Simulated provider";
    };
    using Handler = std::function<Response(const Request&)>;

    explicit LoopbackHttp(Handler handler);
    ~LoopbackHttp();
    LoopbackHttp(const LoopbackHttp&) = delete;
    LoopbackHttp& operator=(const LoopbackHttp&) = delete;

    // The port chosen at start; 0 when the socket could not be opened.
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    std::string origin() const;

    static constexpr size_t kMaxRequestBytes = 8192;

    // Percent-decoding of a query piece ("+" read as a blank, as forms send it).
    static std::string decode(const std::string& text);
    static std::string encode(const std::string& text);
    // Text made safe to place inside HTML.
    static std::string html(const std::string& text);

private:
    void run();
    void serve(int client);

    Handler m_handler;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace sim
