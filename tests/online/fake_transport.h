// A transport that keeps every request until the test answers it: the
// release-server clients are driven step by step without a network.
#pragma once

#include <deque>
#include <string>
#include <utility>

#include "online/http_transport.h"

namespace release_test {

class FakeTransport final : public qv::online::HttpTransport {
public:
    struct Flight {
        qv::online::HttpRequest request;
        Done done;
    };

    bool start(const qv::online::HttpRequest& r, Done done) override {
        ++started;
        if (refuse) return false;
        flights.push_back({r, std::move(done)});
        return true;
    }

    // Answers the oldest request; a status of 0 is a transport failure. A
    // request with a sink gets the body through it, as the real transport does.
    void answer(int status, std::string body = {}) {
        Flight f = std::move(flights.front());
        flights.pop_front();
        qv::online::HttpAnswer a;
        a.answered = status != 0;
        a.status = status;
        if (status == 0) a.problem = "unreachable";
        if (f.request.sink && a.answered) {
            if (!f.request.sink(body)) {
                a.answered = false;
                a.problem = "answer not stored";
            }
        } else {
            a.body = std::move(body);
        }
        f.done(std::move(a));
    }

    const qv::online::HttpRequest& last() const { return flights.back().request; }

    std::deque<Flight> flights;
    int started = 0;
    bool refuse = false;
};

}  // namespace release_test
