// A local market test server (test_server/server.py) for one test: started on
// a port the system picks, stopped by its pid, its control port asked over
// plain HTTP on 127.0.0.1. Each test starts its own, so tests run in parallel.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>
#include <sys/types.h>
#include <sys/wait.h>

namespace market_test {

namespace fs = std::filesystem;
using J = nlohmann::json;

// Runs the main loop until `done` holds or `ms` passed; whether it holds.
// The default is a ceiling for a loaded machine, not a wait: the loop ends
// as soon as `done` holds.
inline bool spin_until(const std::function<bool()>& done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

class MarketServer {
public:
    explicit MarketServer(fs::path state) : state_(std::move(state)) {}
    ~MarketServer() { kill(); }
    MarketServer(const MarketServer&) = delete;
    MarketServer& operator=(const MarketServer&) = delete;

    // Starts the server (on the ports of the last run after a kill); false
    // when no ready line came.
    bool start() {
        QStringList args{QStringLiteral(QV_TEST_SERVER), "--state", QString::fromStdString(state_.string())};
        if (port_ != 0) args << "--port" << QString::number(port_) << "--control-port" << QString::number(control_);
        process_.setProgram(QStringLiteral(QV_PYTHON3));
        process_.setArguments(args);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        if (!process_.waitForStarted(10000)) return false;
        QByteArray line;
        QElapsedTimer t;
        t.start();
        while (!line.contains('\n') && t.elapsed() < 20000) {
            process_.waitForReadyRead(200);
            line += process_.readAllStandardOutput();
        }
        const std::string text = line.toStdString();
        if (text.rfind("READY ", 0) != 0) return false;
        int market = 0, control = 0;
        char ca[1024] = {0};
        if (std::sscanf(text.c_str(), "READY market=%d control=%d ca=%1023s", &market, &control, ca) != 3) return false;
        port_ = market;
        control_ = control;
        ca_ = ca;
        return true;
    }

    // SIGKILL by pid, as a crash.
    void kill() {
        if (process_.state() == QProcess::NotRunning) return;
        const qint64 pid = process_.processId();
        if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGKILL);
        process_.waitForFinished(5000);
    }

    int port() const { return port_; }
    const std::string& ca() const { return ca_; }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_); }

    // One request to the control port; the parsed answer (null on failure).
    J control(const std::string& method, const std::string& path, const J& body = J::object()) const {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), quint16(control_));
        if (!s.waitForConnected(5000)) return J();
        const std::string data = method == "GET" ? std::string() : body.dump();
        const std::string req = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                                "Content-Length: " + std::to_string(data.size()) + "\r\n\r\n" + data;
        s.write(req.data(), qint64(req.size()));
        s.waitForBytesWritten(5000);
        QByteArray answer;
        while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(5000)) answer += s.readAll();
        answer += s.readAll();
        const int split = answer.indexOf("\r\n\r\n");
        if (split < 0) return J();
        return J::parse(answer.mid(split + 4).toStdString(), nullptr, false);
    }

    J records() const { return control("GET", "/records"); }
    J state() const { return control("GET", "/state"); }
    void set_clock(int64_t unix_seconds) const { control("POST", "/clock", {{"now", unix_seconds}}); }
    void misbehave(const J& rule) const { control("POST", "/misbehave", rule); }
    void configure(const J& config) const { control("POST", "/config", config); }

    // Records whose path starts with `prefix`.
    J records_of(const std::string& prefix) const {
        J out = J::array();
        for (const J& r : records())
            if (r["path"].get<std::string>().rfind(prefix, 0) == 0) out.push_back(r);
        return out;
    }

private:
    fs::path state_;
    QProcess process_;
    int port_ = 0;
    int control_ = 0;
    std::string ca_;
};

// The value of a header in a record ("" when absent).
inline std::string header(const J& record, const std::string& name) {
    for (const J& h : record["headers"])
        if (h[0].get<std::string>() == name) return h[1].get<std::string>();
    return {};
}

}  // namespace market_test
