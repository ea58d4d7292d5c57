#pragma once
#include <QThreadPool>
#include <chrono>
#include <functional>
#include <memory>

namespace tcpsrv::platform {

// A QThreadPool whose end returns only once its threads have ended for good. Qt lets a pool
// thread go as soon as its last task has returned, and the thread's own end runs after that:
// its thread-local objects (database sessions, converters) and the data the libraries keep
// for the thread, such as OpenSSL's (libpq's password exchange sets it up), which OpenSSL's
// exit handler frees too. Nothing that follows the pool's end, up to the process's exit, may
// overlap that: an exit meanwhile frees the library's data twice.
// Tasks go through start() of this class, which notes the threads that run them.
class JoiningThreadPool : public QThreadPool {
public:
    // The longest the end waits for the threads once their tasks are done.
    static constexpr std::chrono::seconds kLongestEnd{10};

    explicit JoiningThreadPool(QObject* parent = nullptr);
    ~JoiningThreadPool() override;

    void start(std::function<void()> task);

private:
    class Roster;
    std::unique_ptr<Roster> roster_;
};

}  // namespace tcpsrv::platform
