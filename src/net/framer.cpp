#include "net/framer.h"

namespace tcpsrv {

void RequestFramer::append(const QByteArray& bytes) { append(bytes.constData(), bytes.size()); }

void RequestFramer::append(const char* data, qsizetype size) {
    if (start_ > 0 && start_ == buffer_.size()) {
        buffer_.resize(0);  // keeps the allocation for the next request
        start_ = scanned_ = 0;
    }
    buffer_.append(data, size);
}

std::optional<QByteArray> RequestFramer::next() {
    if (tooLong_) return std::nullopt;
    const qsizetype from = std::max(start_, scanned_);
    const qsizetype end = buffer_.indexOf('\x03', from);
    if (end < 0) {
        scanned_ = buffer_.size();
        // Drop what was handed out once it dominates the buffer.
        if (start_ > 0 && start_ >= buffer_.size() / 2) {
            buffer_.remove(0, start_);
            scanned_ -= start_;
            start_ = 0;
        }
        return std::nullopt;
    }
    if (end - start_ > kMaxRequestBytes) {
        // The whole line may arrive in one read together with its terminator.
        tooLong_ = true;
        return std::nullopt;
    }
    QByteArray request = buffer_.mid(start_, end - start_);
    start_ = end + 1;
    scanned_ = start_;
    return request;
}

}  // namespace tcpsrv
