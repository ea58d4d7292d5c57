#pragma once
#include <QString>
#include <atomic>
#include <mutex>

namespace tcpsrv {

// The console variables that live as long as the console. Fixed ones are written during
// start-up only; the mutable ones are guarded.
class ServerState {
public:
    QString mvAPID = QStringLiteral("VQ35");
    QString mvPortNo = QStringLiteral("3501");
    int mvMaxClients = 32;
    QString mvCntFmt = QStringLiteral("000000");
    QString mvReStartTime, mvRebootTime, mvCheckDDTime, mvCheckDDType;
    QString apName;
    std::atomic<int> mvConnections{0};

    QString shutDownTime() const;
    void setShutDownTime(const QString& value);
    QString loadKPType() const;
    void setLoadKPType(const QString& value);
    QString hostAddress() const;
    void setHostAddress(const QString& value);
    QString dbServerName() const;
    void setDbServerName(const QString& value);
    QString curOpDate() const;
    void setCurOpDate(const QString& value);
    QString printOrderNoAmt() const;
    void setPrintOrderNoAmt(const QString& value);
    QString orderNoBy() const;
    void setOrderNoBy(const QString& value);
    QString statusMsg() const;
    void setStatusMsg(const QString& value);

    // The connection password as stored (a salted hash). `generation` changes with it,
    // so slots know when to check their accepted password again.
    QString passwordHash() const;
    unsigned passwordGeneration() const;
    void setPasswordHash(const QString& hash);

private:
    mutable std::mutex mutex_;
    QString shutDownTime_, loadKPType_, hostAddress_, dbServerName_, curOpDate_;
    QString printOrderNoAmt_ = QStringLiteral("N");
    QString orderNoBy_, statusMsg_, passwordHash_;
    unsigned passwordGeneration_ = 0;
};

ServerState& serverState();

// mvCntFmt: a count as six digits with leading zeros; a count of a million or more keeps
// its digits. A negative count is its magnitude written the same way with the first
// character replaced by "-" ("-00001" for -1).
QString formatCount(qint64 n);

}  // namespace tcpsrv
