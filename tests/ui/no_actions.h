#pragma once
#include "ui/console_actions.h"

// Console actions for tests that only look at the window.
class NoActions : public tcpsrv::ConsoleActions {
public:
    void startService() override {}
    void pauseService() override {}
    void exitProgram() override {}
    bool setConnectionPassword(const QString&, tcpsrv::Failure*) override { return true; }
};
