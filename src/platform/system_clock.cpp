#include "platform/system_clock.h"

namespace tcpsrv::platform {
namespace {

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

}  // namespace

std::shared_ptr<Clock> systemClock() { return std::make_shared<SystemClock>(); }

}  // namespace tcpsrv::platform
