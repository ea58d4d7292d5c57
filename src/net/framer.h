#pragma once
#include <QByteArray>
#include <optional>

namespace tcpsrv {

// Cuts a connection's byte stream into request lines ended by character 3. Every complete
// request is handed out in order; bytes after the last terminator wait for more data.
// Character 3 never occurs inside a Big5 double-byte character, so the cut is made on bytes.
class RequestFramer {
public:
    static constexpr qsizetype kMaxRequestBytes = 16 * 1024 * 1024;

    void append(const QByteArray& bytes);
    void append(const char* data, qsizetype size);
    // The next complete request without its terminator.
    std::optional<QByteArray> next();
    // True when a request, complete or still unterminated, has grown beyond kMaxRequestBytes.
    // Such a request is never handed out.
    bool overflowed() const { return tooLong_ || buffer_.size() - start_ > kMaxRequestBytes; }
    qsizetype pendingBytes() const { return buffer_.size() - start_; }

private:
    QByteArray buffer_;
    qsizetype start_ = 0;     // first byte not yet handed out
    qsizetype scanned_ = 0;   // bytes already searched for a terminator
    bool tooLong_ = false;    // a terminated request was over the limit
};

}  // namespace tcpsrv
