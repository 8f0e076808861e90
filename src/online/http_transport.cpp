/*
 * Sends HTTP requests through Qt's network manager and turns each outcome into one HttpAnswer.
 * start checks the request, then keeps a Flight in flights_ that the reply's signal handlers and
 * the deadline share by raw pointer. A passed deadline, an oversized answer or a refusing sink
 * records a problem and aborts the reply, which leads to the same finished handler as a normal
 * end. That handler builds the answer and calls finish, which removes the Flight and then runs
 * done. Since the handlers arrive through the event loop, the transport needs one running in its
 * thread.
 */
#include "online/http_transport.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace qv::online {

namespace {

// The timer is also the context object of the handed-on call, so destroying the deadline cancels
// an expiry that has fired but not yet been delivered.
class QtDeadline final : public Deadline {
public:
    QtDeadline(std::chrono::milliseconds ms, std::function<void()> expired) {
        timer_.setSingleShot(true);
        // Handed on through the event loop: the handler may destroy this deadline.
        QObject::connect(&timer_, &QTimer::timeout, &timer_,
                         [this, expired = std::move(expired)] { QTimer::singleShot(0, &timer_, expired); });
        timer_.start(ms);
    }

private:
    QTimer timer_;
};

// A carriage return or line feed in a value would end the header line and begin another. The cast
// matters where char is signed: the UTF-8 byte 0xC3 would be -61 and count as a control character,
// while as 195 it passes.
bool header_safe(const std::string& s) {
    return std::none_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

// Narrower than HTTP itself allows: "Content-Type" passes, but a name with an underscore, a space
// or a colon is refused, as is an empty one.
bool name_safe(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

}  // namespace

StartDeadline qt_deadline() {
    return [](std::chrono::milliseconds ms, std::function<void()> expired) -> std::unique_ptr<Deadline> {
        return std::make_unique<QtDeadline>(ms, std::move(expired));
    };
}

// Lives from start until finish. It is held by unique_ptr so that its address stays the same when
// flights_ grows or shrinks, because the handlers keep a plain pointer to it.
struct QtHttpTransport::Flight {
    QNetworkReply* reply = nullptr;
    Done done;
    std::unique_ptr<Deadline> deadline;
    int64_t cap = 0;
    std::function<bool(std::string_view)> sink;
    std::string problem;  // set when the transport itself ends the request
};

QtHttpTransport::QtHttpTransport(Options options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      manager_(new QNetworkAccessManager(this)),
      tls_(QSslConfiguration::defaultConfiguration()) {
    if (!options_.start_deadline) options_.start_deadline = qt_deadline();
    // The market server is reached directly; a proxy would see the traffic
    // and is no part of this client's trust.
    manager_->setProxy(QNetworkProxy::NoProxy);
    if (!options_.extra_ca_pem.empty()) {
        const QList<QSslCertificate> certs = QSslCertificate::fromData(
            QByteArray::fromStdString(options_.extra_ca_pem), QSsl::Pem);
        // Text that yields no certificate leaves the transport not ready, and start then refuses
        // every request instead of going on without the extra certificate.
        ready_ = !certs.isEmpty();
        tls_.addCaCertificates(certs);
    }
}

QtHttpTransport::~QtHttpTransport() {
    // Pending answers are not delivered after the transport is gone.
    for (auto& f : flights_) {
        if (f->reply) {
            // Disconnect before abort: abort emits finished, whose handler would run done and
            // erase from flights_ in the middle of this loop.
            f->reply->disconnect(this);
            f->reply->abort();
            f->reply->deleteLater();
        }
    }
}

bool QtHttpTransport::start(const HttpRequest& request, Done done) {
    if (!ready_) return false;
    const QUrl url(QString::fromStdString(request.url), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return false;
    QNetworkRequest qreq(url);
    qreq.setSslConfiguration(tls_);
    qreq.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    qreq.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    qreq.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    qreq.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    qreq.setTransferTimeout(0);  // the deadline below covers the whole exchange
    for (const auto& [name, value] : request.headers) {
        // Headers are checked before the manager is given the request, so a refusal here means
        // that nothing was sent and done will not run.
        if (!name_safe(name) || !header_safe(value)) return false;
        qreq.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    }
    QNetworkReply* reply = request.method == "GET" && request.body.empty()
                               ? manager_->get(qreq)
                               : manager_->sendCustomRequest(qreq, QByteArray::fromStdString(request.method),
                                                             QByteArray::fromStdString(request.body));
    if (reply == nullptr) return false;

    auto flight = std::make_unique<Flight>();
    Flight* f = flight.get();
    f->reply = reply;
    f->done = std::move(done);
    f->cap = request.max_answer_bytes;
    f->sink = request.sink;
    flights_.push_back(std::move(flight));

    // The first reason wins; later calls return at once. abort emits finished, whose handler frees
    // the Flight, so a caller must not touch f after stop.
    auto stop = [reply, f](const char* why) {
        if (!f->problem.empty()) return;
        f->problem = why;
        reply->abort();
    };
    f->deadline = options_.start_deadline(options_.deadline, [stop] { stop("deadline passed"); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, f, stop] {
        bool ok = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        // Refuses by the announced length before the body has arrived. Without a usable
        // Content-Length, the downloadProgress check below counts the received bytes instead. An
        // answer of exactly cap bytes is accepted; one byte more ends it.
        if (ok && length > f->cap) stop("answer too large");
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [f, stop](qint64 received, qint64) {
        if (received > f->cap) stop("answer too large");
    });
    if (f->sink) {
        connect(reply, &QNetworkReply::readyRead, this, [reply, f, stop] {
            if (!f->problem.empty()) return;
            const QByteArray chunk = reply->readAll();
            if (!f->sink(std::string_view(chunk.constData(), size_t(chunk.size())))) stop("answer not stored");
        });
    }
    connect(reply, &QNetworkReply::finished, this, [this, reply, f] {
        HttpAnswer answer;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Order matters: a problem set by stop comes first, since the reply's own error would then
        // only say that it was cancelled. A reply without a status code never got an HTTP answer.
        if (!f->problem.empty()) {
            answer.problem = f->problem;
        } else if (!status.isValid()) {
            answer.problem = reply->errorString().toStdString();
        } else {
            QByteArray body = reply->readAll();
            // Bytes that readyRead has not taken yet still go to the sink. The reply has already
            // finished, so a refusal is noted directly instead of through stop.
            if (f->sink) {
                if (!body.isEmpty() && !f->sink(std::string_view(body.constData(), size_t(body.size()))))
                    f->problem = "answer not stored";
                body.clear();
            }
            // Qt also reports statuses such as 404 as errors, yet those are complete answers and
            // pass with answered true and status 404. Only these errors mark the body as possibly
            // cut short.
            const bool broken = reply->error() == QNetworkReply::RemoteHostClosedError ||
                                reply->error() == QNetworkReply::NetworkSessionFailedError ||
                                reply->error() == QNetworkReply::UnknownNetworkError;
            if (!f->problem.empty()) {
                answer.problem = f->problem;
            } else if (body.size() > f->cap) {
                answer.problem = "answer too large";
            } else if (broken) {
                answer.problem = reply->errorString().toStdString();
            } else {
                answer.answered = true;
                answer.status = status.toInt();
                answer.body = body.toStdString();
            }
        }
        finish(reply, std::move(answer));
    });
    return true;
}

void QtHttpTransport::finish(QNetworkReply* reply, HttpAnswer answer) {
    auto it = std::find_if(flights_.begin(), flights_.end(), [reply](const auto& f) { return f->reply == reply; });
    if (it == flights_.end()) return;
    // The Flight leaves flights_ before done runs, so done may start another request on this
    // transport. A second call for the same reply finds nothing and returns, which keeps done from
    // running twice.
    std::unique_ptr<Flight> f = std::move(*it);
    flights_.erase(it);
    reply->disconnect(this);
    reply->deleteLater();
    // Cancelled before done, so that a late expiry cannot reach a reply that is already handled.
    f->deadline.reset();
    if (f->done) f->done(std::move(answer));
}

}  // namespace qv::online
