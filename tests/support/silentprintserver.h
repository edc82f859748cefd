#pragma once
// A print server that never answers: a socket on the loopback that takes every connection
// and says nothing, as a hung or overloaded CUPS server does. While one is alive, the CUPS
// programs this test process starts (lp, lpstat) talk to it instead of the machine's
// scheduler, which other tests go on using.
//
//     orvista::testsupport::SilentPrintServer server;
//     QVERIFY2(server.isListening(), qPrintable(server.error()));
//     ... print; the answer comes only when the program stops waiting ...
//     QTRY_COMPARE(server.openConnections(), 0); // and the client gave up too
//
// Only programs started after it takes over see it; libcups inside this process keeps the
// server it has already talked to.

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace orvista::testsupport {

class SilentPrintServer {
public:
    SilentPrintServer()
        : previous_(qgetenv("CUPS_SERVER")),
          hadPrevious_(qEnvironmentVariableIsSet("CUPS_SERVER")) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 ||
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, 64) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            error_ = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        port_ = ntohs(address.sin_port);
        qputenv("CUPS_SERVER", "127.0.0.1:" + QByteArray::number(port_));
    }
    ~SilentPrintServer() {
        if (hadPrevious_)
            qputenv("CUPS_SERVER", previous_);
        else
            qunsetenv("CUPS_SERVER");
        for (int connection : connections_)
            ::close(connection);
        if (listener_ >= 0)
            ::close(listener_);
    }
    SilentPrintServer(const SilentPrintServer&) = delete;
    SilentPrintServer& operator=(const SilentPrintServer&) = delete;

    bool isListening() const { return port_ != 0; }
    QString error() const { return error_; }

    // Connections made so far (taken in now) that the client has not closed yet.
    int openConnections() {
        for (int connection; (connection = ::accept4(listener_, nullptr, nullptr,
                                                     SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;)
            connections_.push_back(connection);
        int open = 0;
        for (int& connection : connections_) {
            if (connection < 0)
                continue;
            char buffer[4096];
            ssize_t got;
            while ((got = ::read(connection, buffer, sizeof buffer)) > 0) {
            }
            if (got == 0) {
                ::close(connection);
                connection = -1;
            } else {
                ++open;
            }
        }
        return open;
    }

    // Connections made so far, closed or not.
    int connectionsMade() {
        openConnections();
        return static_cast<int>(connections_.size());
    }

private:
    QByteArray previous_;
    bool hadPrevious_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::vector<int> connections_;
    QString error_;
};

} // namespace orvista::testsupport
