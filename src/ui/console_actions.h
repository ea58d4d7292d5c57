#pragma once
#include <QString>
#include "core/failure.h"

namespace tcpsrv {

// What the console window asks of the server it shows; the app implements it over the
// service and the lifecycle, tests record it.
class ConsoleActions {
public:
    virtual ~ConsoleActions() = default;
    virtual void startService() = 0;
    virtual void pauseService() = 0;
    // The operator's exit: the one path through the lifecycle.
    virtual void exitProgram() = 0;
    // Stores a new connection password (hashed); false with the reason when it was not stored.
    virtual bool setConnectionPassword(const QString& clearText, Failure* failure) = 0;
};

}  // namespace tcpsrv
