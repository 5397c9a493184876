#pragma once
// A tiny HTTP server and a tiny forwarding proxy on 127.0.0.1 for the web
// import tests. Each listens on a free port in its own thread, answers one
// connection at a time, records the requests it got and stops with the
// object. Only loopback is ever touched.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace loopback {

inline bool SendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads until the end of the stream, or with `headOnly` until the end of the
// request head.
inline std::string Receive(int fd, bool headOnly) {
    std::string bytes;
    char buf[4096];
    while (!headOnly || bytes.find("\r\n\r\n") == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) break;
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    return bytes;
}

// Answers each request head with the bytes `respond` gives for it.
class Listener {
public:
    using Respond = std::function<std::string(const std::string& head)>;

    explicit Listener(Respond respond) : respond_(std::move(respond)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t len = sizeof a;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            listen(fd_, 8) != 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~Listener() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

    // The request heads received so far, oldest first.
    std::vector<std::string> heads() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return heads_;
    }
    // Their first lines ("GET /path HTTP/1.1").
    std::vector<std::string> requestLines() const {
        std::vector<std::string> lines;
        for (const std::string& h : heads()) lines.push_back(h.substr(0, h.find("\r\n")));
        return lines;
    }

private:
    void Serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string head = Receive(c, true);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                heads_.push_back(head);
            }
            SendAll(c, respond_(head));
            shutdown(c, SHUT_WR);
            close(c);
        }
    }

    Respond respond_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> heads_;
    std::thread thread_;
};

inline std::string Response(const std::string& status, const std::string& body) {
    return "HTTP/1.0 " + status +
           "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// The path of a request line "GET /path HTTP/1.1" (or of an absolute URL).
inline std::string RequestTarget(const std::string& head) {
    size_t a = head.find(' ');
    size_t b = head.find(' ', a + 1);
    if (a == std::string::npos || b == std::string::npos) return std::string();
    return head.substr(a + 1, b - a - 1);
}

// Made-up pages by path (with query); anything else is 404.
class Site : public Listener {
public:
    using Pages = std::map<std::string, std::string>;
    explicit Site(Pages pages)
        : Listener(Answer(std::make_shared<const Pages>(std::move(pages)))) {}

private:
    static Respond Answer(std::shared_ptr<const Pages> pages) {
        return [pages](const std::string& head) {
            auto it = pages->find(RequestTarget(head));
            return it == pages->end() ? Response("404 Not Found", "no such page")
                                      : Response("200 OK", it->second);
        };
    }
};

// Forwards "GET http://127.0.0.1:port/path" to that loopback port and relays
// the answer. Anything aimed elsewhere gets 403.
class Proxy : public Listener {
public:
    Proxy() : Listener([](const std::string& head) { return Forward(head); }) {}

private:
    static std::string Forward(const std::string& head) {
        const std::string target = RequestTarget(head);
        const std::string prefix = "http://127.0.0.1:";
        if (target.compare(0, prefix.size(), prefix) != 0) return Response("403 Forbidden", "");
        size_t slash = target.find('/', prefix.size());
        int port = std::atoi(target.substr(prefix.size(), slash - prefix.size()).c_str());
        std::string path = slash == std::string::npos ? "/" : target.substr(slash);
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        std::string answer = Response("502 Bad Gateway", "");
        if (s >= 0 && connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            SendAll(s, "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) +
                           "\r\nConnection: close\r\n\r\n"))
            answer = Receive(s, false);
        if (s >= 0) close(s);
        return answer;
    }
};

}  // namespace loopback
