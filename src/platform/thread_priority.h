#pragma once

namespace tcpsrv::platform {

// Lowers the calling thread's scheduling priority while it lives, so long work (a reply that
// runs to many pieces) leaves the processor to short requests first. It does so only where
// the thread can take its old priority back afterwards (a thread that raised its own nice
// value may lower it again only with the right to do so); elsewhere it changes nothing.
// Made and destroyed on the same thread.
class BackgroundPriority {
public:
    BackgroundPriority();
    ~BackgroundPriority();
    BackgroundPriority(const BackgroundPriority&) = delete;
    BackgroundPriority& operator=(const BackgroundPriority&) = delete;

    bool lowered() const { return lowered_; }

private:
    bool lowered_ = false;
    int before_ = 0;
};

}  // namespace tcpsrv::platform
