/*
 * Bundles what a Runtime needs for in-process tests. Members are built in declaration order, so
 * dir, clock, console and settings exist before runtime receives them, and platformWithClock can
 * read clock in the initializer list. The settings store is opened inside the temporary folder
 * only after runtime is constructed, and the service snapshot is installed last.
 */
#pragma once
// A Runtime for in-process tests: its own console, settings store and configuration, and
// the system clock.
#include <QTemporaryDir>
#include <memory>
#include "core/console.h"
#include "core/server_config.h"
#include "core/settings_store.h"
#include "net/runtime.h"
#include "platform/platform.h"
#include "platform/system_services.h"

struct TestRuntime {
    explicit TestRuntime(std::shared_ptr<const tcpsrv::ServerConfig> config = std::make_shared<const tcpsrv::ServerConfig>(),
                         std::shared_ptr<const tcpsrv::ServiceSnapshot> service = std::make_shared<const tcpsrv::ServiceSnapshot>())
        : runtime(std::move(config), console, settings, platformWithClock()) {
        settings.open(dir.filePath(QStringLiteral("settings.ini")));
        runtime.setService(std::move(service));
    }

    tcpsrv::platform::Platform platformWithClock() {
        tcpsrv::platform::Platform p;
        // Platform members other than clock keep their default values.
        p.clock = clock;
        return p;
    }

    QTemporaryDir dir;
    std::shared_ptr<tcpsrv::platform::Clock> clock = tcpsrv::platform::systemClock();
    tcpsrv::Console console;
    tcpsrv::SettingsStore settings;
    tcpsrv::Runtime runtime;
};
