#include "net/short_requests_first.h"

namespace tcpsrv {

ShortRequestsFirst::Running::Running(ShortRequestsFirst& owner) : owner_(owner) { ++owner_.running_; }

ShortRequestsFirst::Running::~Running() {
    if (short_) owner_.shortEnds();
}

void ShortRequestsFirst::Running::turnLong() {
    if (!short_) return;
    short_ = false;
    owner_.shortEnds();
}

void ShortRequestsFirst::Running::giveWay() {
    if (short_ || owner_.running_.load() == 0) return;
    std::unique_lock lock(owner_.mutex_);
    owner_.noneRunning_.wait_for(lock, kLongestWait, [this] { return owner_.running_.load() == 0; });
}

void ShortRequestsFirst::shortEnds() {
    if (--running_ != 0) return;
    // Taken and let go, so a long reply between its check and its wait still hears this.
    { std::lock_guard lock(mutex_); }
    noneRunning_.notify_all();
}

}  // namespace tcpsrv
