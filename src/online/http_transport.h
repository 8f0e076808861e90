// The market client's one way to the network, as a seam: a request goes out,
// one answer (or a transport failure) comes back on the main loop. The Qt
// implementation follows no redirect (a 3xx is an answer like any other, so
// signed headers never travel to another host), ends every request at a
// deadline for the whole exchange, stops reading an answer past its size cap,
// and refuses header values with control characters.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QObject>
#include <QSslConfiguration>

class QNetworkAccessManager;
class QNetworkReply;

namespace qv::online {

struct HttpRequest {
    std::string method;  // GET, POST, PUT, PATCH, DELETE
    std::string url;     // the whole address
    std::vector<std::pair<std::string, std::string>> headers;  // sent in this order
    std::string body;
    int64_t max_answer_bytes = 2 * 1024 * 1024;
    // When set, the answer body goes here chunk by chunk as it arrives (and
    // HttpAnswer::body stays empty), so a large download never sits in memory;
    // a sink that returns false ends the request as a transport failure.
    std::function<bool(std::string_view chunk)> sink;
};

struct HttpAnswer {
    bool answered = false;  // an HTTP status arrived and the body was read whole
    int status = 0;
    std::string body;
    std::string problem;  // for a transport failure: what went wrong (no request data)
};

class HttpTransport {
public:
    using Done = std::function<void(HttpAnswer)>;
    virtual ~HttpTransport() = default;
    // Starts the request; `done` runs later on the main loop, exactly once.
    // False (and `done` never runs) when the request cannot be started.
    virtual bool start(const HttpRequest& request, Done done) = 0;
};

// A running deadline; destroying it cancels it.
class Deadline {
public:
    virtual ~Deadline() = default;
};
using StartDeadline = std::function<std::unique_ptr<Deadline>(std::chrono::milliseconds, std::function<void()>)>;
// The main loop's own single-shot timer.
StartDeadline qt_deadline();

class QtHttpTransport final : public QObject, public HttpTransport {
    Q_OBJECT

public:
    struct Options {
        std::chrono::milliseconds deadline{8000};
        StartDeadline start_deadline;  // empty: qt_deadline()
        std::string extra_ca_pem;      // test servers only: one more trusted certificate (PEM)
    };
    explicit QtHttpTransport(Options options, QObject* parent = nullptr);
    ~QtHttpTransport() override;

    bool start(const HttpRequest& request, Done done) override;
    // False when extra_ca_pem was given but holds no certificate.
    bool ready() const { return ready_; }

private:
    struct Flight;
    void finish(QNetworkReply* reply, HttpAnswer answer);

    Options options_;
    QNetworkAccessManager* manager_;
    QSslConfiguration tls_;
    bool ready_ = true;
    std::vector<std::unique_ptr<Flight>> flights_;
};

}  // namespace qv::online
