#include "core/server_state.h"

namespace tcpsrv {

namespace {

QString guardedGet(std::mutex& mutex, const QString& value) {
    std::lock_guard lock(mutex);
    return value;
}

void guardedSet(std::mutex& mutex, QString& target, const QString& value) {
    std::lock_guard lock(mutex);
    target = value;
}

}  // namespace

QString ServerState::shutDownTime() const { return guardedGet(mutex_, shutDownTime_); }
void ServerState::setShutDownTime(const QString& value) { guardedSet(mutex_, shutDownTime_, value); }
QString ServerState::loadKPType() const { return guardedGet(mutex_, loadKPType_); }
void ServerState::setLoadKPType(const QString& value) { guardedSet(mutex_, loadKPType_, value); }
QString ServerState::hostAddress() const { return guardedGet(mutex_, hostAddress_); }
void ServerState::setHostAddress(const QString& value) { guardedSet(mutex_, hostAddress_, value); }
QString ServerState::dbServerName() const { return guardedGet(mutex_, dbServerName_); }
void ServerState::setDbServerName(const QString& value) { guardedSet(mutex_, dbServerName_, value); }
QString ServerState::curOpDate() const { return guardedGet(mutex_, curOpDate_); }
void ServerState::setCurOpDate(const QString& value) { guardedSet(mutex_, curOpDate_, value); }
QString ServerState::printOrderNoAmt() const { return guardedGet(mutex_, printOrderNoAmt_); }
void ServerState::setPrintOrderNoAmt(const QString& value) { guardedSet(mutex_, printOrderNoAmt_, value); }
QString ServerState::orderNoBy() const { return guardedGet(mutex_, orderNoBy_); }
void ServerState::setOrderNoBy(const QString& value) { guardedSet(mutex_, orderNoBy_, value); }
QString ServerState::statusMsg() const { return guardedGet(mutex_, statusMsg_); }
void ServerState::setStatusMsg(const QString& value) { guardedSet(mutex_, statusMsg_, value); }
QString ServerState::passwordHash() const { return guardedGet(mutex_, passwordHash_); }

unsigned ServerState::passwordGeneration() const {
    std::lock_guard lock(mutex_);
    return passwordGeneration_;
}

void ServerState::setPasswordHash(const QString& hash) {
    std::lock_guard lock(mutex_);
    passwordHash_ = hash;
    ++passwordGeneration_;
}

ServerState& serverState() {
    static ServerState instance;
    return instance;
}

QString formatCount(qint64 n) {
    constexpr int kWidth = 6;
    if (n >= 0) return QString::number(n).rightJustified(kWidth, QLatin1Char('0'));
    // The magnitude is written with six places and its first character becomes the sign:
    // -1 gives "-00001", -1234567 gives "-234567".
    const QString digits = QString::number(static_cast<quint64>(-(n + 1)) + 1).rightJustified(kWidth, QLatin1Char('0'));
    return QLatin1Char('-') + digits.mid(1);
}

}  // namespace tcpsrv
