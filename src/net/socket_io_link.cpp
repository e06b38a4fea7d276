/*
 * Keeps a Socket.IO session going over a WebSocket and reports what happens to the client's state
 * through Push. An attempt has three stages: the socket opens, the server's Engine.IO open packet
 * arrives, then its answer to CONNECT; flags for the last two decide which packets are let
 * through. Text enters at OnText and goes down to OnMessage and OnControlPacket. A broken
 * connection ends in Lost, which may set a timer for the next attempt, while a final packet from
 * the server ends in End. Start comes first, and after Stop or End the link does not connect
 * again.
 */
#include "net/socket_io_link.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <random>

#include "net/socket_io_state.h"
#include "net/websocket_transport.h"

namespace net {

namespace {

// There is no lock here, so calls, socket callbacks and timers must not overlap. Callbacks and
// timers hold a weak pointer: a pending one does not keep the link alive and does nothing once it
// is gone.
class Link final : public SocketIoLink, public std::enable_shared_from_this<Link> {
  public:
    // `state` must already be owned by a shared_ptr, or shared_from_this throws. The transport's
    // options are copied once here, while the reconnection settings are read from the state at
    // each use.
    Link(SocketIoClient::State& state, uint64_t run, SocketUrl url)
        : state_(state.shared_from_this()), run_(run), url_(std::move(url)) {
        wsOptions_.caFile = state.options.caFile;
        wsOptions_.connectTimeoutSeconds = state.options.connectTimeout;
        wsOptions_.maxMessageBytes = state.options.maxIncomingMessageBytes;
        wsOptions_.beforeNameLookup = state.options.beforeNameLookup;
        // A seed per link gives each its own back-off jitter, so that clients dropped together do
        // not all come back together.
        random_.seed(std::random_device{}());
    }

    // Destroyed either on the network thread after Stop(), End() or Drop(), or at teardown once
    // that thread has gone, when the transport must only be let go.
    ~Link() override = default;

    void Start(std::shared_ptr<engine::Engine::Exchange> exchange) override {
        attemptExchange_ = std::move(exchange);
        Attempt();
    }

    // Pushes no packet, so the caller has to report the end itself. DISCONNECT goes out before the
    // transport is closed, and only if a session exists.
    void Stop() override {
        stopped_ = true;
        CancelTimers();
        if (ws_ && sioConnected_) {
            ws_->Send(std::string(kSocketIoDisconnect));
        }
        CloseTransport();
        sioConnected_ = false;
        attemptExchange_.reset();
    }

    void SendFrame(std::string frame, uint64_t epoch) override {
        // A frame made for session 3 may get here when session 4 is already up; the epoch tells
        // them apart, and the old frame is dropped.
        if (!ws_ || !sioConnected_ || epoch != epoch_) {
            spdlog::debug("socket.io: packet of a closed connection not sent");
            return;
        }
        ws_->Send(std::move(frame));
    }

  private:
    NetLoop& Loop() { return *state_->loop; }

    void Attempt() {
        if (stopped_) {
            return;
        }
        // Start hands in the exchange of the first attempt. Later attempts find the pointer empty,
        // because the last outcome took it along, and begin their own.
        if (!attemptExchange_) {
            attemptExchange_ = state_->engine.BeginExchange();
        }
        eioOpen_ = false;
        std::weak_ptr<Link> weak = weak_from_this();
        WebSocket::Callbacks callbacks;
        callbacks.onOpen = [this, weak] {
            if (weak.lock()) {
                state_->transportAlive = true;
                ArmHandshakeTimeout();
            }
        };
        callbacks.onText = [this, weak](std::string_view text) {
            if (auto self = weak.lock()) {
                OnText(text);
            }
        };
        callbacks.onDropped = [](const std::string& what) {
            spdlog::warn("socket.io: dropped a {}", what);
        };
        callbacks.onClosed = [this, weak](const std::string& reason) {
            if (auto self = weak.lock()) {
                // The transport has already closed, so it is let go without Close() before Lost
                // plans the next attempt.
                ws_.reset();
                Lost(reason);
            }
        };
        ws_ = WebSocket::Connect(Loop(), url_, wsOptions_, std::move(callbacks));
    }

    void OnText(std::string_view text) {
        // Taken before decoding, so even a frame that is then dropped counts as a sign of life for
        // the ping check.
        lastReceived_ = std::chrono::steady_clock::now();
        std::string error;
        auto frame = DecodeEngineIo(text, &error);
        if (!frame) {
            spdlog::warn("socket.io: dropped a frame of {} bytes: {}", text.size(), error);
            return;
        }
        if (!eioOpen_ && frame->type != EngineIoType::Open) {
            spdlog::warn("socket.io: dropped a packet before the Engine.IO handshake");
            return;
        }
        switch (frame->type) {
            case EngineIoType::Open:
                return OnOpen(frame->payload);
            case EngineIoType::Close:
                return Drop("closed by the server");
            case EngineIoType::Ping:
                ws_->Send(std::string(kEngineIoPong));
                return;
            case EngineIoType::Message:
                // The whole frame is passed on, not the payload, because the offset given to the
                // logic side counts from the frame's start.
                return OnMessage(text);
            // These need no answer; their arrival has already been noted in lastReceived_.
            case EngineIoType::Pong:
            case EngineIoType::Upgrade:
            case EngineIoType::Noop:
                return;
        }
    }

    void OnOpen(std::string_view payload) {
        // Taking a second one would arm another ping timer and lose the id of the first, which
        // could then not be cancelled.
        if (eioOpen_) {
            spdlog::warn("socket.io: dropped a second Engine.IO open packet");
            return;
        }
        std::string error;
        auto open = DecodeEngineIoOpen(payload, &error);
        if (!open) {
            spdlog::warn("socket.io: bad Engine.IO handshake: {}", error);
            return Drop("bad handshake");
        }
        eioOpen_ = true;
        maxPayload_ = open->maxPayload;
        // An interval of 25000 ms and a timeout of 20000 ms give a window of 45 s.
        pingWindow_ = std::chrono::milliseconds(open->pingIntervalMs + open->pingTimeoutMs);
        ArmPingCheck(pingWindow_);
        // The session does not exist yet: sioConnected_ stays false until the server answers this.
        ws_->Send(std::string(kSocketIoConnect));
    }

    // `message` is the whole Engine.IO message, "4" included.
    void OnMessage(std::string_view message) {
        std::string_view payload = std::string_view(message).substr(1);
        std::string error;
        auto header = DecodeSocketIoHeader(payload, &error);
        if (!header) {
            spdlog::warn("socket.io: dropped a packet of {} bytes: {}", payload.size(), error);
            return;
        }
        if (header->nsp != "/") {
            spdlog::warn("socket.io: dropped a packet for another namespace");
            return;
        }
        // Before the session is up, only the two possible answers to CONNECT may pass.
        if (!sioConnected_ && header->type != SocketIoType::Connect &&
            header->type != SocketIoType::ConnectError) {
            spdlog::warn("socket.io: dropped a packet before CONNECT");
            return;
        }
        if (header->type == SocketIoType::Ack && !header->id) {
            spdlog::warn("socket.io: dropped an acknowledgement without an id");
            return;
        }
        if (header->type == SocketIoType::Event || header->type == SocketIoType::Ack) {
            SocketIoInbound in;
            in.kind = header->type == SocketIoType::Event ? SocketIoInbound::Kind::Event
                                                          : SocketIoInbound::Kind::Ack;
            in.run = run_;
            in.epoch = epoch_;
            in.id = header->id;
            // Events and acknowledgements go on as raw text, with their JSON not parsed here. In
            // `4213["hi"]` the payload is `213["hi"]` with its data at 3, so the offset in the
            // full message is 4.
            in.offset = 1 + header->dataOffset;
            in.rawSize = message.size();
            state_->Push(std::move(in), message);
            return;
        }
        SocketIoPacket parsed;
        parsed.type = header->type;
        if (!DecodeSocketIoData(*header, payload, &parsed.data, &error)) {
            spdlog::warn("socket.io: dropped a packet of {} bytes: {}", payload.size(), error);
            return;
        }
        OnControlPacket(parsed);
    }

    // CONNECT, DISCONNECT and CONNECT_ERROR, decoded here on the network thread.
    void OnControlPacket(SocketIoPacket& packet) {
        // epoch_ is still that of the last session here, or 0 if there was none; a successful
        // CONNECT replaces it below.
        SocketIoInbound in;
        in.run = run_;
        in.epoch = epoch_;
        switch (packet.type) {
            case SocketIoType::Connect: {
                if (sioConnected_) {
                    spdlog::warn("socket.io: dropped a second CONNECT");
                    return;
                }
                auto sid = packet.data.is_object() ? packet.data.find("sid") : packet.data.end();
                if (!packet.data.is_object() || sid == packet.data.end() || !sid->is_string()) {
                    spdlog::warn("socket.io: CONNECT answer without a sid");
                    return Drop("bad CONNECT answer");
                }
                sioConnected_ = true;
                // Just an established session resets the count. A socket that opens but never gets
                // a CONNECT answer keeps using up attempts and lengthening the delay.
                attempts_ = 0;
                if (handshakeTimer_) {
                    Loop().Cancel(handshakeTimer_);
                    handshakeTimer_ = 0;
                }
                // The counter belongs to the state, not to this link, so a later link on the same
                // state goes on from it instead of reusing numbers.
                epoch_ = ++state_->epochCounter;
                in.kind = SocketIoInbound::Kind::Connect;
                in.epoch = epoch_;
                in.text = sid->get<std::string>();
                in.maxPayload = maxPayload_;
                // The move leaves attemptExchange_ empty, which makes the next Attempt begin a new
                // one.
                in.exchange = std::move(attemptExchange_);
                state_->Push(std::move(in));
                return;
            }
            case SocketIoType::Disconnect:
                // The server ended the session: stay closed, as the official client does.
                in.kind = SocketIoInbound::Kind::Disconnect;
                in.text = "io server disconnect";
                in.final = true;
                End(std::move(in));
                return;
            case SocketIoType::ConnectError:
                in.kind = SocketIoInbound::Kind::ConnectError;
                // Handlers get one object in either case: a bare "no" from the server becomes
                // `[{"message":"no"}]`.
                in.args = nlohmann::json::array({packet.data.is_object()
                                                     ? packet.data
                                                     : nlohmann::json{{"message", packet.data}}});
                in.final = true;
                End(std::move(in));
                return;
            // Plain events and acknowledgements have left through OnMessage before this; a binary
            // one that gets this far is ignored.
            case SocketIoType::Event:
            case SocketIoType::Ack:
            case SocketIoType::BinaryEvent:
            case SocketIoType::BinaryAck:
                return;
        }
    }

    // A final packet from the server: report it and stop.
    void End(SocketIoInbound&& in) {
        // Set before anything else, so that no later path through Lost or Attempt can start
        // another connection.
        stopped_ = true;
        sioConnected_ = false;
        CancelTimers();
        CloseTransport();
        in.exchange = std::move(attemptExchange_);
        state_->Push(std::move(in));
    }

    // The link is dead (protocol fault, ping timeout, server closed it).
    void Drop(const std::string& reason) {
        // Lost does not close anything itself, so the socket has to go first.
        CloseTransport();
        Lost(reason);
    }

    // The transport is gone: report it and, unless told otherwise, try again later.
    void Lost(const std::string& reason) {
        state_->transportAlive = false;
        CancelTimers();
        // attempts_ counts the retries planned since the last session. With a limit of 3, the
        // first failure and two more each plan a retry, and the fourth failure finds attempts_ at
        // 3 and is final.
        bool limited = state_->options.reconnectionAttempts > 0 &&
                       attempts_ >= state_->options.reconnectionAttempts;
        bool again = !stopped_ && state_->options.reconnection && !limited;
        SocketIoInbound in;
        in.run = run_;
        in.epoch = epoch_;
        in.final = !again;
        // Whether this was a drop or a failed attempt is read from sioConnected_, so the flag may
        // be cleared only after this.
        if (sioConnected_) {
            in.kind = SocketIoInbound::Kind::Disconnect;
            in.text = reason;
            spdlog::info("socket.io: disconnected ({})", reason);
        } else {
            in.kind = SocketIoInbound::Kind::ConnectError;
            in.args = SocketIoErrorArgs(reason);
            spdlog::info("socket.io: connection failed ({})", reason);
        }
        sioConnected_ = false;
        eioOpen_ = false;
        // Empty if the CONNECT of this session has already taken it; no exchange is held while
        // waiting to retry.
        in.exchange = std::move(attemptExchange_);
        state_->Push(std::move(in));
        if (!again) {
            if (limited) {
                spdlog::warn("socket.io: gave up after {} attempts", attempts_);
            }
            return;
        }
        const auto& o = state_->options;
        // The old count is passed on: the first retry after a session gets 0, the next one 1.
        double delay = ReconnectDelay(attempts_++, o.reconnectionDelay, o.reconnectionDelayMax,
                                      o.randomizationFactor,
                                      std::uniform_real_distribution<double>(0, 1)(random_));
        std::weak_ptr<Link> weak = weak_from_this();
        reconnectTimer_ = Loop().After(delay, [weak] {
            if (auto self = weak.lock()) {
                // The timer has fired, so its id is forgotten before Attempt; CancelTimers would
                // otherwise cancel a spent id.
                self->reconnectTimer_ = 0;
                self->Attempt();
            }
        });
    }

    // The Engine.IO open packet and the CONNECT answer are due within the connect timeout too.
    void ArmHandshakeTimeout() {
        // Armed when the socket opens, so this time comes on top of the transport's own: with 20 s
        // set, an attempt may take up to about 40 s.
        std::weak_ptr<Link> weak = weak_from_this();
        handshakeTimer_ = Loop().After(state_->options.connectTimeout, [weak] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            self->handshakeTimer_ = 0;
            if (!self->sioConnected_) {
                self->Drop("Socket.IO handshake timed out");
            }
        });
    }

    // Dead when nothing came in for pingInterval + pingTimeout. The check runs at the end of
    // the window rather than being re-armed for every frame.
    void ArmPingCheck(std::chrono::steady_clock::duration after) {
        std::weak_ptr<Link> weak = weak_from_this();
        double seconds = std::chrono::duration<double>(after).count();
        pingTimer_ = Loop().After(seconds, [weak] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            self->pingTimer_ = 0;
            // With a window of 45 s and the last frame at 30 s, the check at 45 s finds 15 s of
            // silence and runs again 30 s later, at 75 s, which is exactly 45 s after that frame.
            auto idle = std::chrono::steady_clock::now() - self->lastReceived_;
            if (idle >= self->pingWindow_) {
                spdlog::warn("socket.io: no ping from the server in time");
                self->Drop("ping timeout");
            } else {
                self->ArmPingCheck(self->pingWindow_ - idle);
            }
        });
    }

    // An id of 0 means that no timer is pending, so this may be called at any time and more than
    // once.
    void CancelTimers() {
        if (pingTimer_) {
            Loop().Cancel(pingTimer_);
            pingTimer_ = 0;
        }
        if (reconnectTimer_) {
            Loop().Cancel(reconnectTimer_);
            reconnectTimer_ = 0;
        }
        if (handshakeTimer_) {
            Loop().Cancel(handshakeTimer_);
            handshakeTimer_ = 0;
        }
    }

    // Does nothing to a socket that is already gone, so Stop, End and Drop can call it in any
    // stage.
    void CloseTransport() {
        if (ws_) {
            ws_->Close();
            ws_.reset();
        }
        state_->transportAlive = false;
    }

    // Shared ownership: the state stays alive at least as long as the link.
    std::shared_ptr<SocketIoClient::State> state_;
    // Stamped on every packet pushed, next to the epoch, so that the receiver can tell which link
    // it came from.
    uint64_t run_;
    SocketUrl url_;
    WebSocketOptions wsOptions_;
    std::shared_ptr<WebSocket> ws_;
    // Held from the start of an attempt until the packet that reports its outcome takes it, or
    // until Stop lets it go.
    std::shared_ptr<engine::Engine::Exchange> attemptExchange_;
    std::mt19937 random_;
    NetLoop::TimerId pingTimer_ = 0;
    NetLoop::TimerId reconnectTimer_ = 0;
    NetLoop::TimerId handshakeTimer_ = 0;
    std::chrono::steady_clock::time_point lastReceived_;
    std::chrono::steady_clock::duration pingWindow_{};
    // The open packet's value replaces this before a CONNECT can carry it.
    int64_t maxPayload_ = 1000000;
    // The current or last session; it is not reset on a drop, so the report of the drop still
    // names the session that ended.
    uint64_t epoch_ = 0;
    int attempts_ = 0;
    bool eioOpen_ = false;
    bool sioConnected_ = false;
    // Set by Stop and End and never cleared: connecting again takes a new link.
    bool stopped_ = false;
};

}  // namespace

// The link has to live in a shared_ptr, since its callbacks and timers are built on
// weak_from_this. Nothing connects until Start is called.
std::shared_ptr<SocketIoLink> SocketIoLink::Create(SocketIoClient::State& state, uint64_t run,
                                                   SocketUrl url) {
    return std::make_shared<Link>(state, run, std::move(url));
}

}  // namespace net
