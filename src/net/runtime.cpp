/*
 * Holds the current configuration and service snapshot behind one mutex; each getter returns a
 * shared pointer copy, so a reader keeps its snapshot alive while a setter swaps in another.
 */
#include "net/runtime.h"

namespace tcpsrv {

// Until setService runs, service() returns a default-built snapshot, never null.
Runtime::Runtime(std::shared_ptr<const ServerConfig> config, Console& console, SettingsStore& settings,
                 platform::Platform platform)
    : config_(std::move(config)),
      service_(std::make_shared<const ServiceSnapshot>()),
      console_(console),
      settings_(settings),
      platform_(std::move(platform)) {}

std::shared_ptr<const ServerConfig> Runtime::config() const {
    std::lock_guard lock(mutex_);
    return config_;
}

void Runtime::setConfig(std::shared_ptr<const ServerConfig> config) {
    std::lock_guard lock(mutex_);
    config_ = std::move(config);
}

std::shared_ptr<const ServiceSnapshot> Runtime::service() const {
    std::lock_guard lock(mutex_);
    return service_;
}

void Runtime::setService(std::shared_ptr<const ServiceSnapshot> service) {
    std::lock_guard lock(mutex_);
    service_ = std::move(service);
}

}  // namespace tcpsrv
