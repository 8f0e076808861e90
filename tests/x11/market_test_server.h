// The market test server (tests/online/test_server/server.py) for a test
// under Xvfb: started on ports it picks, its state in its own folder, its
// control port asked over plain HTTP on 127.0.0.1.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "x11_support.h"

namespace x11_test {

// The market test server on ports it picked, its state in `state`.
class TestServer {
public:
    using J = nlohmann::json;

    explicit TestServer(const fs::path& state) {
        const fs::path ready = state.string() + ".ready";
        const std::string cmd = std::string("exec '") + QV_PYTHON3 + "' '" + QV_TEST_SERVER + "' --state '" +
                                state.string() + "' > '" + ready.string() + "'";
        process_ = std::make_unique<Process>(std::vector<std::string>{"/bin/sh", "-c", cmd},
                                             std::map<std::string, std::optional<std::string>>{});
        std::string line;
        wait_for(
            [&] {
                line = read_text(ready);
                return line.find('\n') != std::string::npos;
            },
            20000);
        char ca[1024] = {0};
        if (std::sscanf(line.c_str(), "READY market=%d control=%d ca=%1023s", &market_, &control_, ca) == 3) ca_ = ca;
    }

    bool ok() const { return !ca_.empty(); }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(market_); }
    const std::string& ca() const { return ca_; }

    // One request to the control port; the parsed answer (null on failure).
    J control(const std::string& method, const std::string& path, const J& body = J::object()) const {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        if (s < 0) return J();
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(control_));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::string answer;
        if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            const std::string data = method == "GET" ? std::string() : body.dump();
            const std::string req = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                                    "Content-Length: " + std::to_string(data.size()) + "\r\n\r\n" + data;
            if (::send(s, req.data(), req.size(), 0) == ssize_t(req.size())) {
                char buf[65536];
                for (ssize_t n; (n = ::recv(s, buf, sizeof buf, 0)) > 0;) answer.append(buf, size_t(n));
            }
        }
        ::close(s);
        const size_t split = answer.find("\r\n\r\n");
        return split == std::string::npos ? J() : J::parse(answer.substr(split + 4), nullptr, false);
    }
    J state() const { return control("GET", "/state"); }
    J records() const { return control("GET", "/records"); }

private:
    std::unique_ptr<Process> process_;
    int market_ = 0, control_ = 0;
    std::string ca_;
};

// Whether the records hold a request of that method whose path starts with the prefix.
inline bool recorded(const nlohmann::json& records, const std::string& method, const std::string& path_prefix) {
    for (const nlohmann::json& r : records)
        if (r["method"] == method && r["path"].get<std::string>().rfind(path_prefix, 0) == 0) return true;
    return false;
}

// Clicks at a point of a window, given relative to its top left corner
// (negative values count from its right or bottom edge).
inline bool click_in(const Server& s, xcb_window_t w, int dx, int dy) {
    const Rect g = s.geometry(w);
    return s.click(g.x + (dx < 0 ? g.w + dx : dx), g.y + (dy < 0 ? g.h + dy : dy));
}

}  // namespace x11_test
