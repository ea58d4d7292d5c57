/*
 * The password hash and its generation counter are read and changed under one mutex, so no reader
 * sees a new hash paired with an old generation.
 */
#include "core/server_state.h"

namespace tcpsrv {

QString ServerState::passwordHash() const {
    std::lock_guard lock(passwordMutex_);
    return passwordHash_;
}

unsigned ServerState::passwordGeneration() const {
    std::lock_guard lock(passwordMutex_);
    return passwordGeneration_;
}

void ServerState::setPasswordHash(const QString& hash) {
    std::lock_guard lock(passwordMutex_);
    passwordHash_ = hash;
    ++passwordGeneration_;
}

}  // namespace tcpsrv
