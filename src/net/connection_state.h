#pragma once
#include <QString>
#include <memory>
#include <mutex>
#include "net/reply_sink.h"

namespace tcpsrv {

// What a request needs to know of its connection. Shared by the socket side (main thread)
// and the worker running the connection's current request.
class ConnectionState {
public:
    ConnectionState(int slot, QString peerAddress, std::shared_ptr<ReplySink> sink)
        : slot_(slot), peer_(std::move(peerAddress)), sink_(std::move(sink)) {}

    int slot() const { return slot_; }
    const QString& peerAddress() const { return peer_; }
    QString label() const { return peer_ + QLatin1Char('(') + QString::number(slot_) + QLatin1Char(')'); }
    ReplySink& sink() { return *sink_; }

    // The password this connection logged in with (upper-cased), and the password generation
    // it was last checked against. A new connection starts logged out.
    struct Login {
        bool loggedIn = false;
        QString tag;
        unsigned checkedGeneration = 0;
    };
    Login login() const {
        std::lock_guard lock(mutex_);
        return login_;
    }
    void setLogin(const Login& login) {
        std::lock_guard lock(mutex_);
        login_ = login;
    }

private:
    const int slot_;
    const QString peer_;
    std::shared_ptr<ReplySink> sink_;
    mutable std::mutex mutex_;
    Login login_;
};

}  // namespace tcpsrv
