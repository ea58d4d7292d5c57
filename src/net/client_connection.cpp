/*
 * Serves one client socket on an IoLoop. open() installs the reply sink and, on the loop,
 * registers the socket and a login timer. onIo reads and frames bytes into a queue that runNext
 * drains one request at a time, guarded by busy_. A request runs either on the loop thread
 * (runHere) or on the worker pool, whose reply bytes and completion return through a mutex-guarded
 * outbox that one posted task hands to the loop. write and flush keep unsent bytes in out_ and
 * watch EPOLLOUT only while some remain, and closeSocket ends everything and reports the loss at
 * most once through gone_.
 */
#include "net/client_connection.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <future>
#include "core/logs.h"
#include "core/text_codec.h"
#include "net/dispatcher.h"
#include "net/envelope.h"

namespace tcpsrv {

ClientConnection::ClientConnection(int slot, int fd, QString peerAddress, std::shared_ptr<IoLoop> loop,
                                   platform::JoiningThreadPool& workers, Runtime& runtime, DispatchTable table,
                                   std::shared_ptr<LoginThrottle> throttle, Gone gone)
    : fd_(fd), loop_(std::move(loop)), workers_(workers), runtime_(runtime), table_(table), throttle_(std::move(throttle)),
      gone_(std::move(gone)) {
    // The reply sink reaches the connection once open() has run; until then nothing is sent.
    sink_ = std::make_shared<ReplySink>([](QByteArray) {});
    // The state holds the no-op sink too; open() replaces both, keeping the slot and peer address.
    state_ = std::make_shared<ConnectionState>(slot, std::move(peerAddress), sink_);
}

ClientConnection::~ClientConnection() {
    sink_->disconnected();
    if (fd_ >= 0) ::close(fd_);
}

void ClientConnection::open() {
    // The sink and timer callbacks hold only a weak pointer, so they never keep a closed
    // connection alive.
    std::weak_ptr<ClientConnection> weak = weak_from_this();
    std::shared_ptr<IoLoop> loop = loop_;
    const std::chrono::seconds writeTimeout(runtime_.config()->writeTimeoutSeconds);
    sink_ = std::make_shared<ReplySink>(
        [weak, loop](QByteArray bytes) {
            const std::shared_ptr<ClientConnection> self = weak.lock();
            if (!self) return;
            // A reply from another thread goes through the outbox with no completion flag, so
            // busy_ stays set.
            if (loop->inLoopThread()) self->write(std::move(bytes));
            else self->fromWorker(std::move(bytes), std::nullopt);
        },
        writeTimeout,
        [weak, loop] {
            // The stall callback may fire off the loop thread, so it posts onStalled instead of
            // closing directly.
            loop->post([weak] {
                if (const auto self = weak.lock()) self->onStalled();
            });
        });
    // A worker waiting for this client to read does not count against the pool.
    QThreadPool* pool = &workers_;
    sink_->setWaitHooks([pool] { pool->releaseThread(); }, [pool] { pool->reserveThread(); });
    state_ = std::make_shared<ConnectionState>(state_->slot(), state_->peerAddress(), sink_);
    const int loginTimeout = runtime_.config()->loginTimeoutSeconds;
    // The task holds a strong pointer, so the connection lives until the loop has run it.
    const bool posted = loop_->post([self = shared_from_this(), loginTimeout] {
        if (self->closed_.load()) {  // shut down before it was served
            self->closeSocket(false);
            return;
        }
        // A socket the loop cannot watch ends at once and is reported, freeing its slot.
        if (!self->loop_->watch(self->fd_, EPOLLIN, self)) {
            self->closeSocket(true);
            return;
        }
        std::weak_ptr<ClientConnection> weak = self;
        self->loginTimer_ = self->loop_->addTimer(IoLoop::Clock::now() + std::chrono::seconds(loginTimeout), [weak] {
            if (const auto s = weak.lock()) {
                // The key is dropped first, so closeSocket does not cancel a timer that already
                // fired.
                s->loginTimer_.reset();
                s->onLoginTimeout();
            }
        });
    });
    // A loop that refuses the task never serves this socket; marking it closed makes isOpen false.
    if (!posted) closed_.store(true);
}

void ClientConnection::onIo(std::uint32_t events) {
    if (fd_ < 0) return;
    if (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) readAvailable();
    // readAvailable may have closed the socket and set fd_ to -1, so flush runs only if it is
    // still open.
    if (fd_ >= 0 && (events & EPOLLOUT)) flush();
}

void ClientConnection::readAvailable() {
    // One buffer per thread serves every connection on that loop.
    static thread_local char buffer[64 * 1024];
    qsizetype total = 0;
    bool ended = false;
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0) {
            framer_.append(buffer, n);
            total += n;
            // A read shorter than the buffer is taken as the socket being drained, saving a recv
            // that would end in EAGAIN.
            if (size_t(n) < sizeof buffer) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // recv returned 0 or failed; requests already framed still reach runNext before the socket
        // closes.
        ended = true;  // the peer closed, or the connection broke
        break;
    }
    if (total > 0) {
        if (runtime_.state().debugLogging())
            WriteFGLog(label(), QStringLiteral("RecvByteTotal(") + QString::number(total) + QLatin1Char(')'));
        while (auto request = framer_.next()) queue_.push_back(std::move(*request));
        // Requests framed from this same read are dropped too, so none of them runs.
        if (framer_.overflowed()) {
            queue_.clear();
            closeWithLog(QStringLiteral("request over 16 MiB without terminator, connection closed"));
            return;
        }
        runNext();
    }
    if (ended) closeSocket(true);
}

ClientConnection::RequestKind ClientConnection::kindOf(const QString& request) {
    // The system code and the type are the first ten characters.
    const Envelope env = Envelope::split(request.left(12));
    if (env.type.toUpper() != QLatin1String("TCPCNT")) return RequestKind::Other;
    // Any TCPCNT request other than system code ECHO counts as a login attempt; the type compares
    // case-insensitively, the system code exactly.
    return env.systemCode == QLatin1String("ECHO") ? RequestKind::Echo : RequestKind::Login;
}

// Runs the queued requests one at a time; those answered here follow each other at once.
void ClientConnection::runNext() {
    // busy_ stays set from here until runHere ends or the worker's completion arrives, so requests
    // never overlap.
    while (!busy_ && !queue_.empty() && fd_ >= 0 && !closed_.load()) {
        busy_ = true;
        QString request = decodeBig5(queue_.front());
        queue_.pop_front();
        const RequestKind kind = kindOf(request);
        if (kind == RequestKind::Login) {
            const LoginThrottle::Admission admission =
                throttle_->admit(peerAddress(), std::chrono::steady_clock::now(), runtime_.platform().clock->now());
            // The throttle marks the first slowed attempt of a period, so the slow-down is logged
            // once.
            if (admission.firstOfPeriod) {
                const QString text = QStringLiteral("wrong connection passwords, further logins from this address are slowed");
                WriteFGLog(peerAddress(), text);
                WriteLog(peerAddress() + QLatin1Char(' ') + text);
            }
            if (admission.delay.count() > 0) {
                // The attempt waits on a timer; no worker is held meanwhile.
                std::weak_ptr<ClientConnection> weak = weak_from_this();
                // busy_ stays set while the timer waits, so later requests stay queued behind this
                // login.
                loop_->addTimer(IoLoop::Clock::now() + admission.delay, [weak, request = std::move(request), kind] {
                    if (const auto self = weak.lock()) self->dispatch(request, kind);
                });
                return;
            }
        }
        dispatch(std::move(request), kind);
    }
}

void ClientConnection::dispatch(QString request, RequestKind kind) {
    if (fd_ < 0) return;
    // A short answer is written here; one that could wait for a slow reader goes to a worker.
    if (sink_->pendingBytes() <= ReplySink::kMaxPending && answersAtOnce(request, *state_, runtime_, table_)) {
        runHere(request, kind);
        return;
    }
    std::weak_ptr<ClientConnection> weak = weak_from_this();
    std::shared_ptr<ConnectionState> state = state_;
    std::shared_ptr<LoginThrottle> throttle = throttle_;
    Runtime* runtime = &runtime_;
    const DispatchTable table = table_;
    // The worker captures copies and shared pointers, not the connection, so it can finish after
    // the connection is gone.
    workers_.start([weak, state, throttle, runtime, table, kind, request = std::move(request)] {
        if (runtime->state().debugLogging())
            WriteFGLog(state->label(), QStringLiteral("GetMSG(") + QString::number(request.size()) + QStringLiteral("):") +
                                                requestForLog(request));
        QString result, reason;
        if (!ExecMsg(request, result, *state, *runtime, table, &reason))
            WriteFGLog(state->label(), QStringLiteral("GetMsg Error(SendData):") + result, Severity::Error, reason);
        // Counted here, so an attempt counts even when its client has gone meanwhile.
        bool loggedIn = kind == RequestKind::Echo;
        // An Echo counts as logged in; an Other request never does, so it never stops the login
        // timer.
        if (kind == RequestKind::Login) {
            loggedIn = state->login().loggedIn;
            throttle->record(state->peerAddress(), loggedIn);
        }
        // Empty bytes with a flag: only the end of the request travels, after any reply bytes
        // already queued.
        if (const auto self = weak.lock()) self->fromWorker(QByteArray(), loggedIn);
    });
}

void ClientConnection::runHere(const QString& request, RequestKind kind) {
    if (runtime_.state().debugLogging())
        WriteFGLog(label(), QStringLiteral("GetMSG(") + QString::number(request.size()) + QStringLiteral("):") +
                                requestForLog(request));
    QString result, reason;
    if (!ExecMsg(request, result, *state_, runtime_, table_, &reason))
        WriteFGLog(label(), QStringLiteral("GetMsg Error(SendData):") + result, Severity::Error, reason);
    // Only the IP echo that updates nothing is answered here among the TCPCNT requests.
    busy_ = false;
    if (kind == RequestKind::Echo && !loggedInOnce_) {
        loggedInOnce_ = true;
        if (loginTimer_) loop_->cancelTimer(*loginTimer_);
        loginTimer_.reset();
    }
    // If the timer fired during a successful echo, loggedInOnce_ is already set and nothing
    // closes.
    if (loginTimeoutPassed_ && !loggedInOnce_) onLoginTimeout();
}

void ClientConnection::requestDone(bool loggedIn) {
    busy_ = false;
    if (loggedIn && !loggedInOnce_) {
        loggedInOnce_ = true;
        if (loginTimer_) loop_->cancelTimer(*loginTimer_);
        loginTimer_.reset();
    }
    // A time-out that came during the request closes the connection instead of starting the next
    // one.
    if (loginTimeoutPassed_ && !loggedInOnce_) {
        onLoginTimeout();
        return;
    }
    runNext();
}

// A worker's reply bytes and its end travel to the loop together when they come close
// together: one wake-up of the loop for a request that answers and ends.
void ClientConnection::fromWorker(QByteArray bytes, std::optional<bool> doneLoggedIn) {
    bool post = false;
    {
        std::lock_guard lock(outboxMutex_);
        outbox_.append(bytes);
        if (doneLoggedIn) outboxDone_ = doneLoggedIn;
        // Only the first handover since the last take posts: reply bytes then completion, both
        // before the loop runs, cost one post.
        post = !outboxPosted_;
        outboxPosted_ = true;
    }
    if (post) {
        std::weak_ptr<ClientConnection> weak = weak_from_this();
        loop_->post([weak] {
            if (const auto self = weak.lock()) self->takeFromWorker();
        });
    }
}

void ClientConnection::takeFromWorker() {
    QByteArray bytes;
    std::optional<bool> done;
    {
        std::lock_guard lock(outboxMutex_);
        // Clearing outboxPosted_ under the lock lets the next fromWorker post again, so no later
        // handover is left waiting.
        bytes.swap(outbox_);
        done.swap(outboxDone_);
        outboxPosted_ = false;
    }
    // Reply bytes go out before requestDone can start the next request, keeping replies in order.
    if (!bytes.isEmpty()) write(std::move(bytes));
    if (done && fd_ >= 0) requestDone(*done);
}

void ClientConnection::write(QByteArray bytes) {
    if (fd_ < 0 || bytes.isEmpty()) return;
    // Bytes already waiting for EPOLLOUT go first; new ones queue behind them.
    if (!out_.isEmpty()) {
        out_.append(bytes);
        return;
    }
    out_ = std::move(bytes);
    flush();
}

void ClientConnection::flush() {
    qsizetype sent = 0;
    while (sent < out_.size()) {
        // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE.
        const ssize_t n = ::send(fd_, out_.constData() + sent, size_t(out_.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        closeSocket(true);  // the connection broke
        return;
    }
    if (sent > 0) {
        // Example: 100 KiB queued and 60 KiB sent leaves 40 KiB in out_, and the sink counts 60
        // KiB as taken.
        out_.remove(0, sent);
        sink_->bytesWritten(sent);
    }
    const bool wantWrites = !out_.isEmpty();
    // epoll changes only when the need does: EPOLLOUT is added while bytes remain and dropped once
    // out_ empties.
    if (wantWrites != watchingWrites_) {
        watchingWrites_ = wantWrites;
        loop_->rewatch(fd_, wantWrites ? EPOLLIN | EPOLLOUT : EPOLLIN);
    }
}

// A connection that never logged in gives its slot back after the login time-out. A request
// still running (a login that waits its turn) decides first.
void ClientConnection::onLoginTimeout() {
    if (fd_ < 0 || loggedInOnce_) return;
    // A running request may still log in, so runHere or requestDone checks loginTimeoutPassed_
    // when it ends.
    if (busy_) {
        loginTimeoutPassed_ = true;
        return;
    }
    closeWithLog(QStringLiteral("not logged in within %1 s, connection closed").arg(runtime_.config()->loginTimeoutSeconds));
}

// The client took none of its reply for the write time-out: its worker has given up, and
// the connection ends so the slot is free again.
void ClientConnection::onStalled() {
    if (fd_ < 0) return;
    closeWithLog(QStringLiteral("reply not taken for %1 s, connection closed").arg(runtime_.config()->writeTimeoutSeconds));
}

void ClientConnection::closeWithLog(const QString& text) {
    WriteFGLog(label(), text);
    WriteLog(label() + QLatin1Char(' ') + text);
    closeSocket(true);
}

void ClientConnection::closeSocket(bool report) {
    // closed_ is set first so isOpen on other threads sees the end at once.
    closed_.store(true);
    sink_->disconnected();
    if (fd_ >= 0) {
        // The socket leaves epoll before its descriptor closes.
        loop_->unwatch(fd_);
        ::close(fd_);
        fd_ = -1;
    }
    // A worker's later completion is ignored, because takeFromWorker and write check fd_.
    queue_.clear();
    out_.clear();
    if (loginTimer_) loop_->cancelTimer(*loginTimer_);
    loginTimer_.reset();
    // reported_ makes gone_ run at most once, whichever path closes the socket.
    if (report && !reported_) {
        reported_ = true;
        if (gone_) gone_(slot(), this);
    }
}

void ClientConnection::sendNotice(const QString& text) {
    QByteArray bytes = encodeBig5(text);
    // On the loop thread the bytes are written directly, since waiting for a posted task there
    // would block the loop that must run it.
    if (loop_->inLoopThread()) {
        write(std::move(bytes));
        return;
    }
    auto written = std::make_shared<std::promise<void>>();
    std::future<void> done = written->get_future();
    // Other threads wait at most one second for the write, and not at all if the loop refuses the
    // task.
    if (loop_->post([self = shared_from_this(), bytes = std::move(bytes), written] {
            self->write(bytes);
            written->set_value();
        }))
        done.wait_for(std::chrono::seconds(1));
}

void ClientConnection::shutdown() {
    // The socket closes later on the loop, without a report; closed_ already stops runNext
    // starting anything.
    closed_.store(true);
    sink_->disconnected();
    loop_->post([self = shared_from_this()] { self->closeSocket(false); });
}

}  // namespace tcpsrv
