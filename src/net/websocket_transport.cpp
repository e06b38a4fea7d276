/*
 * Runs one Asio event loop that its own thread and a waiting logic thread take turns driving, and
 * a WebSocket client, plain or over TLS, whose steps are handlers on that loop. The running thread
 * holds runMutex, while flags under modeMutex tell the loop's thread when to stand aside. A
 * connection passes through name look-up, TCP, optional TLS and the WebSocket upgrade; then a read
 * chain and a write chain run side by side until Close or Fail leads to Shutdown. Loop and
 * sessions share a LoopGate, through which the look-up thread posts its answer and Drain sees
 * closes under way.
 */
#include "net/websocket_transport.h"

#include <netdb.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

// Lets a thread outside the loop hand a result in for as long as the loop exists.
struct LoopGate {
    // Guards io. It is held from the null check to the end of the post, so the loop cannot be torn
    // down in between.
    std::mutex mutex;
    asio::io_context* io = nullptr;
    // Sessions whose close handshake (the queued frames, then the close frame) is under way.
    std::atomic<int> closing{0};
};

// Members are destroyed in reverse order, so the timers and the work guard go before the io they
// refer to.
struct NetLoop::Impl {
    asio::io_context io{1};
    std::shared_ptr<LoopGate> gate = std::make_shared<LoopGate>();
    // Keeps run_one blocking on an idle loop instead of returning 0, until Stop drops it.
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    // The map owns the timers: erasing an entry destroys the timer and so cancels its outstanding
    // wait.
    std::map<TimerId, std::unique_ptr<asio::steady_timer>> timers;
    TimerId nextTimer = 1;
    std::thread thread;
    std::atomic<bool> stopped{false};

    // Held by whichever thread runs the loop's handlers: its own or a waiting logic thread.
    std::mutex runMutex;
    // A waiting logic thread asks the loop's thread to hand the loop over; that thread marks
    // when it runs the loop, so that it is only woken for this when it does.
    std::atomic<bool> guestWants{false};
    std::atomic<bool> threadHasLoop{false};
    std::mutex modeMutex;
    std::condition_variable modeChanged;
    // Under modeMutex.
    bool guestInside = false;
    // Stays false until the first WaitHere, so a loop that no logic thread waits in never has its
    // own thread stand aside.
    bool guestSeen = false;
    bool guestAllowed = true;
    std::chrono::steady_clock::time_point guestLeft;
    // How long a waiting logic thread polls after its last handler before it sleeps in the loop.
    std::chrono::steady_clock::duration guestPoll{};

    void ThreadMain(std::chrono::steady_clock::duration busyPoll);
    void RunUntilWanted(std::chrono::steady_clock::duration busyPoll);
};

// Each turn stands aside while a logic thread is in the loop or has just left it, then takes
// runMutex and runs handlers until one wants in or the loop stops.
void NetLoop::Impl::ThreadMain(std::chrono::steady_clock::duration busyPoll) {
    const auto grace = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(kGuestGraceSeconds));
    while (!io.stopped()) {
        {
            std::unique_lock lock(modeMutex);
            // Checked again every grace period: a logic thread that leaves says nothing, so
            // that going back to its frame costs it no wake-up call.
            while (guestSeen && guestAllowed && !io.stopped() &&
                   (guestInside || std::chrono::steady_clock::now() - guestLeft < grace)) {
                // The wait is not cut short when a guest leaves, so the takeover comes one to two
                // grace periods later. With 5 ms: a guest leaving 1 ms into a wait has been gone 4
                // ms at its end, so a second wait follows and the takeover comes after about 9 ms.
                modeChanged.wait_for(lock, grace);
            }
        }
        // modeMutex is taken inside runMutex here, and WaitHere releases modeMutex before it locks
        // runMutex, so the two cannot deadlock.
        std::lock_guard run(runMutex);
        {
            std::lock_guard lock(modeMutex);
            if (guestSeen && guestAllowed &&
                (guestInside || std::chrono::steady_clock::now() - guestLeft < grace)) {
                continue;  // a logic thread came (and went) while this one waited for the loop
            }
        }
        // Set before RunUntilWanted reads guestWants, while WaitHere sets guestWants before it
        // reads this flag. Whatever the timing, either this thread sees the request or the guest
        // sees the flag and posts a no-op, so no request is slept through.
        threadHasLoop = true;
        RunUntilWanted(busyPoll);
        threadHasLoop = false;
    }
}

// Returns with the loop still usable when a guest wants it, or for good once the loop has stopped.
// The caller holds runMutex throughout.
void NetLoop::Impl::RunUntilWanted(std::chrono::steady_clock::duration busyPoll) {
    if (busyPoll.count() <= 0) {
        while (!guestWants && io.run_one() > 0) {
        }
        return;
    }
    auto lastWork = std::chrono::steady_clock::now();
    while (!guestWants && !io.stopped()) {
        // poll runs what is ready without sleeping. Only after busyPoll without a handler does
        // run_one sleep for the next one, which then opens a new polling window.
        if (io.poll() > 0) {
            lastWork = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - lastWork > busyPoll) {
            io.run_one();
            lastWork = std::chrono::steady_clock::now();
        }
    }
}

NetLoop::NetLoop(double busyPollSeconds, double waitPollSeconds) : impl_(std::make_unique<Impl>()) {
    impl_->gate->io = &impl_->io;
    impl_->guestPoll = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(waitPollSeconds));
    auto window = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(busyPollSeconds));
    // The thread gets the bare Impl pointer, so Impl must outlive it: the destructor joins the
    // thread before freeing Impl, or leaves Impl allocated when it has to detach.
    impl_->thread = std::thread([impl = impl_.get(), window] { impl->ThreadMain(window); });
}

// Returns false when the loop cannot be run from here: on its own thread, while stopping or once
// stopped. After a real wait it returns true even if the deadline passed first, so the caller must
// check its condition itself. ready is looked at between handlers, not during one.
bool NetLoop::WaitHere(std::chrono::steady_clock::time_point deadline,
                       const std::function<bool()>& ready) {
    // Handlers already waiting when the first message is in are taken in the same turn, so
    // that one wait hands a batch over; bounded, so that a flood still returns to the frame.
    constexpr int kBatchHandlers = 512;
    Impl& s = *impl_;
    if (InLoopThread()) {
        return false;
    }
    {
        std::lock_guard lock(s.modeMutex);
        if (!s.guestAllowed || s.io.stopped()) {
            return false;
        }
        // Set before guestWants, so that the loop's thread, once it lets go, finds a guest inside
        // and stands aside rather than taking runMutex again.
        s.guestInside = true;
        s.guestSeen = true;
    }
    s.guestWants = true;
    // The loop's thread looks at guestWants before each wait in the loop; if it is in one now,
    // a no-op brings it out.
    if (s.threadHasLoop) {
        asio::post(s.io, [] {});
    }
    {
        std::lock_guard run(s.runMutex);
        // Cleared only with runMutex in hand; any earlier and the loop's thread could miss the
        // request and keep the loop.
        s.guestWants = false;
        auto lastWork = std::chrono::steady_clock::now();
        while (!ready()) {
            auto now = std::chrono::steady_clock::now();
            if (now >= deadline) {
                break;
            }
            // With guestPoll at 200 microseconds, a handler that ran 150 ago keeps this spinning,
            // while one that ran 250 ago lets it fall through to the sleeping wait below.
            if (s.guestPoll.count() > 0 && now - lastWork < s.guestPoll) {
                if (s.io.poll_one() > 0) {
                    lastWork = std::chrono::steady_clock::now();
                } else if (s.io.stopped()) {
                    break;
                }
                continue;
            }
            // Zero also comes back when the deadline passes, so only a stopped loop ends the wait
            // here; the check at the top of the loop deals with the deadline.
            if (s.io.run_one_until(deadline) == 0 && s.io.stopped()) {
                break;
            }
            lastWork = std::chrono::steady_clock::now();
        }
        for (int i = 0; i < kBatchHandlers && s.io.poll_one() > 0; ++i) {
        }
    }
    {
        std::lock_guard lock(s.modeMutex);
        s.guestInside = false;
        // The grace period starts here. A wait that begins before it ends finds the loop's thread
        // still standing aside and gets runMutex without a handover.
        s.guestLeft = std::chrono::steady_clock::now();
    }
    return true;
}

// The empty handler makes a sleeping run_one_until return, after which WaitHere calls ready again.
// Posting is allowed from any thread.
void NetLoop::Wake() {
    asio::post(impl_->io, [] {});
}

NetLoop::~NetLoop() {
    if (InLoopThread()) {
        // Never expected; joining here would deadlock, so give the loop up instead.
        impl_->io.stop();
        impl_->thread.detach();
        // Released without deleting: the detached thread is still executing inside Impl, and the
        // gate still points at its io.
        impl_.release();
        return;
    }
    {
        // Comes before Stop: a look-up that finishes from now on finds null and drops its answer,
        // and one already posting is waited for.
        std::lock_guard lock(impl_->gate->mutex);
        impl_->gate->io = nullptr;
    }
    Stop();
    // The thread has been joined by now, so the map can be touched from this thread.
    impl_->timers.clear();
}

// fn runs in a later turn of the loop, never inside this call, even when posted from a handler.
void NetLoop::Post(std::function<void()> fn) {
    asio::post(impl_->io, std::move(fn));
}

// The entry is stored after the wait has started; that is sound because this runs in a handler, so
// the timer's own handler cannot run before this one returns.
NetLoop::TimerId NetLoop::After(double seconds, std::function<void()> fn) {
    TimerId id = impl_->nextTimer++;
    auto timer = std::make_unique<asio::steady_timer>(impl_->io);
    // Whole microseconds, with the rest cut off: 0.25 seconds becomes 250000.
    timer->expires_after(std::chrono::microseconds(static_cast<int64_t>(seconds * 1e6)));
    timer->async_wait([impl = impl_.get(), id, fn = std::move(fn)](beast::error_code ec) {
        if (ec) {
            return;
        }
        // Erased before fn runs, so that fn may call Cancel with its own id, which then finds
        // nothing. fn lives in the handler, not in the timer, and survives this.
        impl->timers.erase(id);
        fn();
    });
    impl_->timers.emplace(id, std::move(timer));
    return id;
}

void NetLoop::Cancel(TimerId id) {
    impl_->timers.erase(id);
}

bool NetLoop::InLoopThread() const {
    return impl_->thread.get_id() == std::this_thread::get_id();
}

// The order matters: guests are shut out, the loop's thread drains, and only then is the loop
// stopped and the thread joined. Stopping first would leave posted work and close frames unsent.
void NetLoop::Stop() {
    if (!impl_->stopped && !InLoopThread() && impl_->thread.joinable()) {
        {
            std::lock_guard lock(impl_->modeMutex);
            // Makes the loop's thread take over at once instead of sitting out a grace period,
            // since Drain needs it to run handlers. New WaitHere calls are refused from here on.
            impl_->guestAllowed = false;
        }
        impl_->modeChanged.notify_all();
        Drain();
    }
    impl_->stopped = true;
    impl_->work.reset();
    impl_->io.stop();
    // The loop's thread may be waiting on the condition rather than in the loop, where io.stop()
    // would not reach it.
    impl_->modeChanged.notify_all();
    if (!InLoopThread() && impl_->thread.joinable()) {
        impl_->thread.join();
    }
}

void NetLoop::Drain() {
    // What was handed over last (a goodbye frame, a close) runs first; then the closes under
    // way get a short while to reach the peer, so that an exit right after a close is seen
    // as a leaving client rather than a dropped link.
    constexpr auto kDrainLimit = std::chrono::milliseconds(500);
    auto deadline = std::chrono::steady_clock::now() + kDrainLimit;
    // Shared, because the posted handler may still be in the loop when the time limit ends this
    // function.
    auto reached = std::make_shared<std::atomic<bool>>(false);
    Post([reached] { *reached = true; });
    // The marker runs after what was posted earlier, so a Close posted before it has already
    // raised the counter when the counter starts to matter.
    while (std::chrono::steady_clock::now() < deadline &&
           (!*reached || impl_->gate->closing.load() > 0)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

namespace {

constexpr size_t kReadChunk = 64 * 1024;
constexpr double kCloseGraceSeconds = 2;

// True only if the whole text is an address literal; a name such as localhost gives false. It
// decides between matching a certificate's address and its host name.
bool IsIpAddress(const std::string& host) {
    beast::error_code ec;
    asio::ip::make_address(host, ec);
    return !ec;
}

// One connection, driven by flags: open_ after the upgrade, writing_ while a frame is going out,
// closing_ after Close, failed_ once the socket is shut. Pending stream operations hold a shared
// pointer to the session, so it lives until their handlers have run. All state belongs to the
// loop, hence no locks.
template <bool kTls>
class Session : public WebSocket, public std::enable_shared_from_this<Session<kTls>> {
    // The loop's own executor type rather than tcp_stream's type-erased one, which every step
    // of every read would copy and destroy.
    using Tcp = beast::basic_stream<tcp, asio::io_context::executor_type>;
    using Next = std::conditional_t<kTls, beast::ssl_stream<Tcp>, Tcp>;

  public:
    Session(asio::io_context& io, std::shared_ptr<LoopGate> gate, const SocketUrl& url,
            const WebSocketOptions& options, Callbacks callbacks)
        : io_(io),
          gate_(std::move(gate)),
          url_(url),
          options_(options),
          callbacks_(std::move(callbacks)),
          deadline_(io) {
        if constexpr (kTls) {
            // The context must be complete before the stream copies its settings.
            tlsProblem_ = SetUpTlsContext();
            ws_.emplace(io, tlsContext_);
            // The stream step is skipped after a context failure, so the first problem is the one
            // kept. It is reported from Start, since shared_from_this does not work in a
            // constructor.
            if (tlsProblem_.empty()) {
                tlsProblem_ = SetUpTlsStream();
            }
        } else {
            ws_.emplace(io);
        }
    }

    void Start() {
        if constexpr (kTls) {
            if (!tlsProblem_.empty()) {
                // Posted rather than called, so that onClosed does not run before the caller has
                // received the session.
                asio::post(io_,
                           [self = this->shared_from_this()] { self->Fail(self->tlsProblem_); });
                return;
            }
        }
        // One limit spans look-up, TCP, TLS and upgrade together; OnHandshake cancels it. Its
        // handler holds only a weak pointer and so does not keep an abandoned session alive.
        deadline_.expires_after(Seconds(options_.connectTimeoutSeconds));
        deadline_.async_wait([weak = this->weak_from_this()](beast::error_code ec) {
            auto self = weak.lock();
            if (!ec && self) {
                self->Fail("connect timed out");
            }
        });
        beast::error_code ec;
        auto address = asio::ip::make_address(url_.host, ec);
        if (!ec) {
            auto port = static_cast<uint16_t>(std::stoi(url_.port));
            return Connect({tcp::endpoint(address, port)});
        }
        Resolve();
    }

    // Text sent before the connection is open waits in the queue until OnHandshake. After Close or
    // a failure it is dropped without a word.
    void Send(std::string text) override {
        if (closing_ || failed_) {
            return;
        }
        // Appending to a deque leaves its elements where they are, so the front string that a
        // running write reads from stays valid.
        queue_.push_back(std::move(text));
        if (open_ && !writing_) {
            DoWrite();
        }
    }

    void Close() override {
        if (closing_) {
            return;
        }
        // The callbacks stay (Close() may be running inside one of them); the flags keep them
        // from being called again.
        closing_ = true;
        if (failed_) {
            return;
        }
        // No WebSocket exists yet to say goodbye on, so the socket is closed and queued text is
        // not sent.
        if (!open_) {
            Shutdown();
            return;
        }
        counted_ = true;
        ++gate_->closing;
        // The peer gets a little while to take what is queued and the close frame; then the
        // socket goes regardless.
        deadline_.expires_after(Seconds(kCloseGraceSeconds + 1));
        // Holds a strong pointer, unlike the connect timer: the caller may let go of the session
        // right after Close, and the close must still finish.
        deadline_.async_wait([self = this->shared_from_this()](beast::error_code ec) {
            if (!ec) {
                self->Shutdown();
            }
        });
        // With a write under way, OnWrite sends the rest of the queue and then starts the close.
        if (!writing_) {
            StartClose();
        }
    }

    ~Session() override { Uncount(); }

  private:
    // Shutdown and the destructor both call this; the flag makes the shared counter go down once
    // per session.
    void Uncount() {
        if (counted_) {
            counted_ = false;
            --gate_->closing;
        }
    }

    static std::chrono::steady_clock::duration Seconds(double s) {
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(s));
    }

    // Name look-up on a thread of its own rather than Asio's resolver, whose thread the event
    // loop joins when it is destroyed: a look-up stuck on a dead network would hold that up.
    // A late answer finds the loop or the session gone and is dropped.
    void Resolve() {
        // The thread takes copies and a weak pointer, never the session itself, because it may
        // outlast both session and loop.
        std::thread([gate = gate_, host = url_.host, port = url_.port,
                     weak = this->weak_from_this(), before = options_.beforeNameLookup] {
            if (before) {
                before();
            }
            addrinfo hints{};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* found = nullptr;
            int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
            std::vector<tcp::endpoint> endpoints;
            for (addrinfo* a = found; rc == 0 && a != nullptr; a = a->ai_next) {
                tcp::endpoint endpoint;
                // Addresses are copied in raw form, so one that would not fit the endpoint is
                // skipped.
                if (a->ai_addrlen <= endpoint.capacity()) {
                    std::memcpy(endpoint.data(), a->ai_addr, a->ai_addrlen);
                    endpoint.resize(a->ai_addrlen);
                    endpoints.push_back(endpoint);
                }
            }
            if (found != nullptr) {
                freeaddrinfo(found);
            }
            // The second text is used when the look-up succeeded but left no usable endpoint.
            std::string problem = rc != 0 ? gai_strerror(rc) : "no address";
            // Held across the post: the loop's destructor clears io under the same mutex and so
            // cannot get past that point while this thread uses it.
            std::lock_guard lock(gate->mutex);
            if (gate->io == nullptr) {
                return;
            }
            asio::post(*gate->io, [weak, endpoints = std::move(endpoints), problem] {
                if (auto self = weak.lock()) {
                    if (endpoints.empty()) {
                        self->Fail("resolve: " + problem);
                    } else {
                        self->Connect(endpoints);
                    }
                }
            });
        }).detach();
    }

    // The endpoints are tried in turn until one connects. The check is for an answer that arrives
    // after Close or after the connect timeout.
    void Connect(const std::vector<tcp::endpoint>& endpoints) {
        if (closing_ || failed_) {
            return;
        }
        beast::get_lowest_layer(*ws_).async_connect(
            endpoints,
            [self = this->shared_from_this()](beast::error_code ec, const tcp::endpoint&) {
                self->OnTcpConnected(ec);
            });
    }

    // Returns the problem as text, empty on success. A CA file takes the place of the system's
    // trust store; it is not added to it.
    std::string SetUpTlsContext() {
        SSL_CTX_set_min_proto_version(tlsContext_.native_handle(), TLS1_2_VERSION);
        tlsContext_.set_verify_mode(ssl::verify_peer);
        beast::error_code ec;
        if (!options_.caFile.empty()) {
            tlsContext_.load_verify_file(options_.caFile, ec);
            if (ec) {
                return "cannot read the CA file: " + ec.message();
            }
        } else {
            tlsContext_.set_default_verify_paths(ec);
            if (ec) {
                return "cannot load the system trust store: " + ec.message();
            }
        }
        return {};
    }

    // Ties the certificate to the host in the URL. Verifying the chain alone would accept a valid
    // certificate issued for some other host. It must be done before the handshake.
    std::string SetUpTlsStream() {
        beast::error_code ec;
        ws_->next_layer().set_verify_mode(ssl::verify_peer, ec);
        if (ec) {
            return "cannot require certificate verification";
        }
        SSL* handle = ws_->next_layer().native_handle();
        X509_VERIFY_PARAM* param = SSL_get0_param(handle);
        // A wildcard must stand for a whole label: *.example.com can match, w*.example.com cannot.
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        if (IsIpAddress(url_.host)) {
            if (X509_VERIFY_PARAM_set1_ip_asc(param, url_.host.c_str()) != 1) {
                return "cannot set the expected address";
            }
        } else {
            // The length 0 means a null-terminated name. The name is also sent to the server in
            // the TLS hello, which the address branch leaves out because that field carries only
            // DNS names.
            if (X509_VERIFY_PARAM_set1_host(param, url_.host.c_str(), 0) != 1 ||
                SSL_set_tlsext_host_name(handle, url_.host.c_str()) != 1) {
                return "cannot set the expected host name";
            }
        }
        return {};
    }

    void OnTcpConnected(beast::error_code ec) {
        if (ec) {
            return Fail("connect: " + ec.message());
        }
        beast::error_code ignored;
        // Sends small messages at once instead of holding them back to be merged. A failure costs
        // only latency, so it is ignored.
        beast::get_lowest_layer(*ws_).socket().set_option(tcp::no_delay(true), ignored);
        if constexpr (kTls) {
            ws_->next_layer().async_handshake(
                ssl::stream_base::client, [self = this->shared_from_this()](beast::error_code e) {
                    if (e) {
                        return self->Fail("TLS: " + e.message());
                    }
                    self->WebSocketHandshake();
                });
        } else {
            WebSocketHandshake();
        }
    }

    void WebSocketHandshake() {
        // Beast's own timer takes over from the tcp_stream's for the WebSocket phase.
        beast::get_lowest_layer(*ws_).expires_never();
        websocket::stream_base::timeout timeout{};
        // The deadline from Start is still running, so it comes first: with 20 seconds and 8 spent
        // on TCP and TLS, 12 remain for the upgrade.
        timeout.handshake_timeout = Seconds(options_.connectTimeoutSeconds);
        timeout.idle_timeout = websocket::stream_base::none();
        timeout.keep_alive_pings = false;
        ws_->set_option(timeout);
        ws_->set_option(websocket::stream_base::decorator([](websocket::request_type& req) {
            req.set(beast::http::field::user_agent, "ludo-socketio-client");
        }));
        // Zero lifts Beast's own limit, which would fail the connection; OnRead applies
        // maxMessageBytes by dropping the message instead.
        ws_->read_message_max(0);
        ws_->auto_fragment(false);
        ws_->text(true);
        // An IPv6 literal needs brackets to set its colons apart from the port's: host a:b with
        // port 8443 gives [a:b]:8443. A default port is left out, so example.com with 443 over TLS
        // stays example.com.
        std::string host =
            url_.host.find(':') != std::string::npos ? "[" + url_.host + "]" : url_.host;
        bool defaultPort = url_.port == (kTls ? "443" : "80");
        if (!defaultPort) {
            host += ":" + url_.port;
        }
        ws_->async_handshake(
            host, url_.target,
            [self = this->shared_from_this()](beast::error_code ec) { self->OnHandshake(ec); });
    }

    void OnHandshake(beast::error_code ec) {
        if (ec) {
            return Fail("WebSocket handshake: " + ec.message());
        }
        if (closing_) {
            return Shutdown();
        }
        deadline_.cancel();
        websocket::stream_base::timeout timeout{};
        // From here on this timeout governs the close handshake, so it drops from the connect
        // limit to 2 seconds.
        timeout.handshake_timeout = Seconds(kCloseGraceSeconds);
        timeout.idle_timeout = websocket::stream_base::none();
        timeout.keep_alive_pings = false;
        ws_->set_option(timeout);
        // Set before onOpen, so that a Send inside the callback starts writing at once.
        open_ = true;
        if (callbacks_.onOpen) {
            callbacks_.onOpen();
        }
        if (closing_ || failed_) {
            return;
        }
        DoRead();
        // A Send inside onOpen may already have started a write, and a stream takes only one at a
        // time.
        if (!queue_.empty() && !writing_) {
            DoWrite();
        }
    }

    // Reads up to 64 KiB of the current message; a longer one gathers in buffer_ over several
    // rounds.
    void DoRead() {
        ws_->async_read_some(
            buffer_, kReadChunk,
            [self = this->shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        if (closing_ || failed_) {
            return;
        }
        if (ec) {
            return Fail(ec == websocket::error::closed ? "closed by the server" : ec.message());
        }
        // Checked after each chunk, so the buffer exceeds the limit by at most one chunk: 16 MiB +
        // 64 KiB with the default. A message of exactly the limit is delivered. dropping_
        // remembers the overrun until the message ends, as the clear resets the size.
        if (buffer_.size() > options_.maxMessageBytes) {
            dropping_ = true;
            buffer_.clear();
        }
        if (ws_->is_message_done()) {
            if (ws_->got_binary()) {
                dropped_ = "binary message";
            } else if (dropping_) {
                dropped_ = "message above the size limit";
            } else if (callbacks_.onText) {
                // A flat_buffer keeps its content in one contiguous block, so a single view covers
                // the message. It ends with the clear below.
                auto data = buffer_.data();
                callbacks_.onText(
                    std::string_view(static_cast<const char*>(data.data()), data.size()));
            }
            buffer_.clear();
            dropping_ = false;
            if (!dropped_.empty() && callbacks_.onDropped) {
                callbacks_.onDropped(dropped_);
            }
            dropped_.clear();
            // Either callback may have called Close, after which no new read may start.
            if (closing_ || failed_) {
                return;
            }
        }
        DoRead();
    }

    // The string stays at the front of the queue until OnWrite removes it, because the write reads
    // from its memory.
    void DoWrite() {
        writing_ = true;
        ws_->async_write(
            asio::buffer(queue_.front()),
            [self = this->shared_from_this()](beast::error_code ec, size_t) { self->OnWrite(ec); });
    }

    void OnWrite(beast::error_code ec) {
        writing_ = false;
        if (failed_) {
            return;
        }
        if (ec) {
            // After Close no callback may run, so a failed write just ends the connection.
            return closing_ ? Shutdown() : Fail("write: " + ec.message());
        }
        queue_.pop_front();
        if (!queue_.empty()) {
            DoWrite();
        } else if (closing_) {
            StartClose();
        }
    }

    // The result does not matter: finished, failed or timed out, the socket is closed next.
    void StartClose() {
        ws_->async_close(
            websocket::close_code::normal,
            [self = this->shared_from_this()](beast::error_code) { self->Shutdown(); });
    }

    // Closing the socket makes pending operations complete with an error; their handlers then see
    // failed_, do nothing and release the session. Calling it twice is harmless.
    void Shutdown() {
        failed_ = true;
        Uncount();
        beast::error_code ignored;
        deadline_.cancel();
        beast::get_lowest_layer(*ws_).socket().close(ignored);
    }

    void Fail(const std::string& reason) {
        if (failed_ || closing_) {
            return;
        }
        // Moved out first and called last, so that it runs at most once and finds the session
        // already shut down.
        auto onClosed = std::move(callbacks_.onClosed);
        Shutdown();
        if (onClosed) {
            onClosed(reason);
        }
    }

    asio::io_context& io_;
    std::shared_ptr<LoopGate> gate_;
    SocketUrl url_;
    WebSocketOptions options_;
    Callbacks callbacks_;
    ssl::context tlsContext_{ssl::context::tls_client};
    std::string tlsProblem_;
    asio::steady_timer deadline_;
    std::optional<websocket::stream<Next>> ws_;
    beast::flat_buffer buffer_;
    std::deque<std::string> queue_;
    std::string dropped_;
    bool open_ = false;
    bool writing_ = false;
    bool closing_ = false;
    bool failed_ = false;
    // Counted in the gate's closing sessions.
    bool counted_ = false;
    bool dropping_ = false;
};

// Start is separate from construction because its handlers need shared_from_this, which works only
// once a shared_ptr owns the session.
template <bool kTls>
std::shared_ptr<WebSocket> StartSession(NetLoop& loop, const SocketUrl& url,
                                        const WebSocketOptions& options,
                                        WebSocket::Callbacks callbacks) {
    auto session = std::make_shared<Session<kTls>>(loop.GetImpl().io, loop.GetImpl().gate, url,
                                                   options, std::move(callbacks));
    session->Start();
    return session;
}

}  // namespace

// The caller must keep the returned pointer: during a name look-up the session is otherwise held
// only weakly and would vanish without calling onClosed.
std::shared_ptr<WebSocket> WebSocket::Connect(NetLoop& loop, const SocketUrl& url,
                                              const WebSocketOptions& options,
                                              Callbacks callbacks) {
    if (url.secure) {
        return StartSession<true>(loop, url, options, std::move(callbacks));
    }
    return StartSession<false>(loop, url, options, std::move(callbacks));
}

}  // namespace net
