#include "net/socket_io_client.h"

#include <spdlog/spdlog.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <unordered_map>
#include <vector>

#include "net/socket_io_json.h"
#include "net/socket_io_packet.h"
#include "net/websocket_transport.h"

namespace net {

namespace {

// What the network thread hands to the logic thread.
struct Inbound {
    enum class Kind { Connect, Disconnect, ConnectError, Event, Ack };
    Kind kind;
    uint64_t run = 0;
    uint64_t epoch = 0;
    // Connect: the session id; Disconnect: the reason.
    std::string text;
    // Event and Ack: where the whole message lies in the batch's bytes, and where its JSON
    // starts within it. The JSON is parsed on the logic thread, which then also frees it: a
    // value built on one thread and freed on another costs more than the parse.
    size_t rawBegin = 0;
    size_t rawSize = 0;
    size_t offset = 0;
    nlohmann::json args;
    std::optional<uint64_t> id;
    int64_t maxPayload = 0;
    // The run is over: no reconnection follows.
    bool final = false;
    // The connection attempt's exchange, handed over so that it ends on the logic thread when
    // the outcome is handled, not before it is queued (the virtual clock would jump) nor after.
    std::shared_ptr<engine::Engine::Exchange> exchange;
};

nlohmann::json ErrorArgs(const std::string& message) {
    return nlohmann::json::array({nlohmann::json{{"message", message}}});
}

class Link;

}  // namespace

struct SocketIoClient::State : std::enable_shared_from_this<SocketIoClient::State> {
    State(engine::Engine& e, SocketIoOptions o) : engine(e), options(std::move(o)) {}

    engine::Engine& engine;
    const SocketIoOptions options;
    std::unique_ptr<NetLoop> loop;
    std::atomic<bool> transportAlive{false};
    // Connection epochs are unique over the client's life, so nothing of an old link can be
    // taken for the current one.
    std::atomic<uint64_t> epochCounter{0};

    // Logic thread.
    struct Listener {
        ListenerId id;
        Handler plain;
        HandlerWithAck withAck;
    };
    std::unordered_map<std::string, std::vector<std::shared_ptr<const Listener>>> listeners;
    ListenerId nextListener = 1;
    struct PendingAck {
        AckCallback callback;
        uint64_t epoch;
        std::unique_ptr<engine::Engine::Exchange> exchange;
    };
    std::unordered_map<uint64_t, PendingAck> acks;
    uint64_t nextAckId = 0;
    struct Buffered {
        std::string event;
        nlohmann::ordered_json data;
        AckCallback ack;
        double at;
    };
    std::deque<Buffered> buffer;
    // Parse trees kept per event name (see Handle); bounded, so that a server inventing names
    // cannot grow it.
    static constexpr size_t kArgsCacheSize = 64;
    std::unordered_map<std::string, nlohmann::json> argsCache;
    std::string eventName;
    uint64_t run = 0;
    bool active = false;
    bool connected = false;
    bool destroyed = false;
    uint64_t epoch = 0;
    int64_t maxPayload = 1000000;
    std::string id;
    std::shared_ptr<Link> link;

    // Any thread.
    std::mutex inboxMutex;
    struct Batch {
        std::vector<Inbound> items;
        std::string bytes;
    };
    Batch inbox;
    // The last batch handled, kept so that its capacity serves again.
    Batch spare;
    bool drainPosted = false;

    void Push(Inbound&& in, std::string_view raw = {});
    void Drain();
    void Handle(Inbound& in, std::string_view bytes);
    bool ParseRaw(const Inbound& in, std::string_view bytes, SocketIoType type,
                  nlohmann::json* data);
    void Raise(const std::string& event, const nlohmann::json& args, std::optional<uint64_t> ackId);
    void Send(const std::string& event, const nlohmann::ordered_json& data, AckCallback ack);
    void DiscardAcks();
    void EndLink();
};

namespace {

// One run of the connection (Connect() to Close(), or to a final drop): the Engine.IO and
// Socket.IO state machine and the reconnection loop. Lives on the network thread.
class Link : public std::enable_shared_from_this<Link> {
  public:
    Link(SocketIoClient::State& state, uint64_t run, SocketUrl url)
        : state_(state.shared_from_this()), run_(run), url_(std::move(url)) {
        wsOptions_.caFile = state.options.caFile;
        wsOptions_.connectTimeoutSeconds = state.options.connectTimeout;
        wsOptions_.maxMessageBytes = state.options.maxIncomingMessageBytes;
        random_.seed(std::random_device{}());
    }

    // Destroyed either on the network thread after Stop(), End() or Drop(), or at teardown once
    // that thread has gone, when the transport must only be let go.
    ~Link() = default;

    // The first attempt's exchange is taken by the caller, on the logic thread, so that the
    // virtual clock holds still from the very first frame.
    void Start(std::shared_ptr<engine::Engine::Exchange> exchange) {
        attemptExchange_ = std::move(exchange);
        Attempt();
    }

    void Stop() {
        stopped_ = true;
        CancelTimers();
        if (ws_ && sioConnected_) {
            ws_->Send(std::string(kSocketIoDisconnect));
        }
        CloseTransport();
        sioConnected_ = false;
        attemptExchange_.reset();
    }

    void SendFrame(std::string frame, uint64_t epoch) {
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
                ws_.reset();
                Lost(reason);
            }
        };
        ws_ = WebSocket::Connect(Loop(), url_, wsOptions_, std::move(callbacks));
    }

    void OnText(std::string_view text) {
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
                return OnMessage(text);
            case EngineIoType::Pong:
            case EngineIoType::Upgrade:
            case EngineIoType::Noop:
                return;
        }
    }

    void OnOpen(std::string_view payload) {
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
        pingWindow_ = std::chrono::milliseconds(open->pingIntervalMs + open->pingTimeoutMs);
        ArmPingCheck(pingWindow_);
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
        if (!sioConnected_ && header->type != SocketIoType::Connect &&
            header->type != SocketIoType::ConnectError) {
            spdlog::warn("socket.io: dropped a packet before CONNECT");
            return;
        }
        if (header->type == SocketIoType::Event || header->type == SocketIoType::Ack) {
            Inbound in;
            in.kind =
                header->type == SocketIoType::Event ? Inbound::Kind::Event : Inbound::Kind::Ack;
            in.run = run_;
            in.epoch = epoch_;
            in.id = header->id;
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
        Inbound in;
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
                attempts_ = 0;
                if (handshakeTimer_) {
                    Loop().Cancel(handshakeTimer_);
                    handshakeTimer_ = 0;
                }
                epoch_ = ++state_->epochCounter;
                in.kind = Inbound::Kind::Connect;
                in.epoch = epoch_;
                in.text = sid->get<std::string>();
                in.maxPayload = maxPayload_;
                in.exchange = std::move(attemptExchange_);
                state_->Push(std::move(in));
                return;
            }
            case SocketIoType::Disconnect:
                // The server ended the session: stay closed, as the official client does.
                in.kind = Inbound::Kind::Disconnect;
                in.text = "io server disconnect";
                in.final = true;
                End(std::move(in));
                return;
            case SocketIoType::ConnectError:
                in.kind = Inbound::Kind::ConnectError;
                in.args = nlohmann::json::array({packet.data.is_object()
                                                     ? packet.data
                                                     : nlohmann::json{{"message", packet.data}}});
                in.final = true;
                End(std::move(in));
                return;
            case SocketIoType::Event:
            case SocketIoType::Ack:
            case SocketIoType::BinaryEvent:
            case SocketIoType::BinaryAck:
                return;
        }
    }

    // A final packet from the server: report it and stop.
    void End(Inbound&& in) {
        stopped_ = true;
        sioConnected_ = false;
        CancelTimers();
        CloseTransport();
        in.exchange = std::move(attemptExchange_);
        state_->Push(std::move(in));
    }

    // The link is dead (protocol fault, ping timeout, server closed it).
    void Drop(const std::string& reason) {
        CloseTransport();
        Lost(reason);
    }

    // The transport is gone: report it and, unless told otherwise, try again later.
    void Lost(const std::string& reason) {
        state_->transportAlive = false;
        CancelTimers();
        bool limited = state_->options.reconnectionAttempts > 0 &&
                       attempts_ >= state_->options.reconnectionAttempts;
        bool again = !stopped_ && state_->options.reconnection && !limited;
        Inbound in;
        in.run = run_;
        in.epoch = epoch_;
        in.final = !again;
        if (sioConnected_) {
            in.kind = Inbound::Kind::Disconnect;
            in.text = reason;
            spdlog::info("socket.io: disconnected ({})", reason);
        } else {
            in.kind = Inbound::Kind::ConnectError;
            in.args = ErrorArgs(reason);
            spdlog::info("socket.io: connection failed ({})", reason);
        }
        sioConnected_ = false;
        eioOpen_ = false;
        in.exchange = std::move(attemptExchange_);
        state_->Push(std::move(in));
        if (!again) {
            if (limited) {
                spdlog::warn("socket.io: gave up after {} attempts", attempts_);
            }
            return;
        }
        const auto& o = state_->options;
        double delay = ReconnectDelay(attempts_++, o.reconnectionDelay, o.reconnectionDelayMax,
                                      o.randomizationFactor,
                                      std::uniform_real_distribution<double>(0, 1)(random_));
        std::weak_ptr<Link> weak = weak_from_this();
        reconnectTimer_ = Loop().After(delay, [weak] {
            if (auto self = weak.lock()) {
                self->reconnectTimer_ = 0;
                self->Attempt();
            }
        });
    }

    // The Engine.IO open packet and the CONNECT answer are due within the connect timeout too.
    void ArmHandshakeTimeout() {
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
            auto idle = std::chrono::steady_clock::now() - self->lastReceived_;
            if (idle >= self->pingWindow_) {
                spdlog::warn("socket.io: no ping from the server in time");
                self->Drop("ping timeout");
            } else {
                self->ArmPingCheck(self->pingWindow_ - idle);
            }
        });
    }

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

    void CloseTransport() {
        if (ws_) {
            ws_->Close();
            ws_.reset();
        }
        state_->transportAlive = false;
    }

    std::shared_ptr<SocketIoClient::State> state_;
    uint64_t run_;
    SocketUrl url_;
    WebSocketOptions wsOptions_;
    std::shared_ptr<WebSocket> ws_;
    std::shared_ptr<engine::Engine::Exchange> attemptExchange_;
    std::mt19937 random_;
    NetLoop::TimerId pingTimer_ = 0;
    NetLoop::TimerId reconnectTimer_ = 0;
    NetLoop::TimerId handshakeTimer_ = 0;
    std::chrono::steady_clock::time_point lastReceived_;
    std::chrono::steady_clock::duration pingWindow_{};
    int64_t maxPayload_ = 1000000;
    uint64_t epoch_ = 0;
    int attempts_ = 0;
    bool eioOpen_ = false;
    bool sioConnected_ = false;
    bool stopped_ = false;
};

}  // namespace

void SocketIoClient::State::Push(Inbound&& in, std::string_view raw) {
    bool post = false;
    {
        std::lock_guard lock(inboxMutex);
        in.rawBegin = inbox.bytes.size();
        inbox.bytes.append(raw);
        inbox.items.push_back(std::move(in));
        post = !drainPosted;
        drainPosted = true;
    }
    if (post) {
        engine.Events().Post([self = shared_from_this()] { self->Drain(); });
    }
}

void SocketIoClient::State::Drain() {
    Batch batch;
    {
        std::lock_guard lock(inboxMutex);
        std::swap(batch, spare);
        std::swap(batch, inbox);
        drainPosted = false;
    }
    auto keep = shared_from_this();
    for (auto& in : batch.items) {
        if (destroyed) {
            return;
        }
        if (in.run == run) {
            Handle(in, batch.bytes);
        }
    }
    batch.items.clear();
    batch.bytes.clear();
    std::lock_guard lock(inboxMutex);
    spare = std::move(batch);
}

void SocketIoClient::State::Handle(Inbound& in, std::string_view bytes) {
    in.exchange.reset();
    switch (in.kind) {
        case Inbound::Kind::Connect: {
            connected = true;
            epoch = in.epoch;
            id = in.text;
            maxPayload = in.maxPayload;
            spdlog::info("socket.io: connected");
            std::deque<Buffered> pending;
            pending.swap(buffer);
            double now = engine.Now();
            for (auto& b : pending) {
                if (now - b.at <= options.bufferMaxAgeSeconds) {
                    Send(b.event, b.data, std::move(b.ack));
                } else {
                    spdlog::info("socket.io: buffered emit '{}' too old, dropped", b.event);
                }
            }
            Raise("connect", nlohmann::json::array(), std::nullopt);
            return;
        }
        case Inbound::Kind::Disconnect:
            if (in.final) {
                EndLink();
            }
            if (!connected || in.epoch != epoch) {
                return;
            }
            connected = false;
            id.clear();
            DiscardAcks();
            Raise("disconnect", nlohmann::json::array({in.text}), std::nullopt);
            return;
        case Inbound::Kind::ConnectError:
            if (in.final) {
                EndLink();
            }
            Raise("connect_error", in.args, std::nullopt);
            return;
        case Inbound::Kind::Event: {
            if (!connected || in.epoch != epoch) {
                return;
            }
            std::string_view raw = bytes.substr(in.rawBegin, in.rawSize);
            std::string_view text = raw.substr(in.offset);
            size_t rest = 0;
            if (!ParseEventName(text, &eventName, &rest)) {
                spdlog::warn(
                    "socket.io: dropped an event of {} bytes: not an array starting "
                    "with a name",
                    raw.size());
                return;
            }
            if (IsReservedSocketIoEvent(eventName)) {
                spdlog::warn("socket.io: dropped an event with a reserved name");
                return;
            }
            // The arguments of the last event of this name are reused as the tree to parse
            // into: a stream of same-shaped events then costs no allocation.
            auto cached = argsCache.find(eventName);
            nlohmann::json args;
            if (cached != argsCache.end()) {
                args = std::move(cached->second);
            }
            if (!ParseEventArgs(text, rest, &args)) {
                spdlog::warn("socket.io: dropped an event of {} bytes: invalid JSON", raw.size());
                return;
            }
            std::string name = eventName;
            Raise(name, args, in.id);
            if (destroyed) {
                return;
            }
            // Looked up again: the handlers may have run anything.
            if (auto slot = argsCache.find(name); slot != argsCache.end()) {
                slot->second = std::move(args);
            } else if (argsCache.size() < kArgsCacheSize) {
                argsCache.emplace(std::move(name), std::move(args));
            } else {
                ReleaseJson(args);
            }
            return;
        }
        case Inbound::Kind::Ack: {
            auto it = acks.find(*in.id);
            if (it == acks.end() || it->second.epoch != in.epoch) {
                spdlog::warn("socket.io: dropped an acknowledgement nobody waits for");
                return;
            }
            nlohmann::json data;
            if (!ParseRaw(in, bytes, SocketIoType::Ack, &data)) {
                return;
            }
            AckCallback callback = std::move(it->second.callback);
            acks.erase(it);
            callback(data.empty() ? nlohmann::json() : data[0]);
            return;
        }
    }
}

bool SocketIoClient::State::ParseRaw(const Inbound& in, std::string_view bytes, SocketIoType type,
                                     nlohmann::json* data) {
    SocketIoHeader header;
    header.type = type;
    header.id = in.id;
    header.dataOffset = in.offset;
    std::string_view raw = bytes.substr(in.rawBegin, in.rawSize);
    std::string error;
    if (!DecodeSocketIoData(header, raw, data, &error)) {
        spdlog::warn("socket.io: dropped a packet of {} bytes: {}", raw.size(), error);
        return false;
    }
    return true;
}

void SocketIoClient::State::Raise(const std::string& event, const nlohmann::json& args,
                                  std::optional<uint64_t> ackId) {
    auto it = listeners.find(event);
    if (it == listeners.end() || it->second.empty()) {
        return;
    }
    // Handlers may add or remove handlers, or destroy the client, while this runs.
    if (it->second.size() == 1 && it->second[0]->plain && !ackId) {
        auto only = it->second[0];
        only->plain(args);
        return;
    }
    auto keep = shared_from_this();
    auto current = it->second;
    auto replied = std::make_shared<bool>(false);
    for (const auto& listener : current) {
        if (destroyed) {
            return;
        }
        if (listener->plain) {
            listener->plain(args);
            continue;
        }
        Reply reply = [weak = weak_from_this(), run = run, epoch = epoch, ackId,
                       replied](const nlohmann::ordered_json& answer) {
            auto self = weak.lock();
            if (!self || !ackId || *replied) {
                return;
            }
            *replied = true;
            if (self->destroyed || self->run != run || !self->connected || self->epoch != epoch) {
                spdlog::debug("socket.io: answer to a closed connection not sent");
                return;
            }
            std::string frame = EncodeSocketIoAck(*ackId, answer);
            self->loop->Post([link = self->link, frame = std::move(frame), epoch]() mutable {
                if (link) {
                    link->SendFrame(std::move(frame), epoch);
                }
            });
        };
        listener->withAck(args, reply);
    }
}

void SocketIoClient::State::Send(const std::string& event, const nlohmann::ordered_json& data,
                                 AckCallback ack) {
    std::optional<uint64_t> ackId;
    if (ack) {
        ackId = nextAckId++;
    }
    std::string frame = EncodeSocketIoEventWithArg(event, data, ackId);
    if (static_cast<int64_t>(frame.size()) > maxPayload) {
        spdlog::warn("socket.io: emit '{}' of {} bytes is above the server's limit, not sent",
                     event, frame.size());
        return;
    }
    if (ackId) {
        acks.emplace(*ackId, PendingAck{std::move(ack), epoch, engine.BeginExchange()});
    }
    loop->Post([l = link, frame = std::move(frame), e = epoch]() mutable {
        if (l) {
            l->SendFrame(std::move(frame), e);
        }
    });
}

void SocketIoClient::State::DiscardAcks() {
    if (!acks.empty()) {
        spdlog::info("socket.io: {} acknowledgements discarded with the connection", acks.size());
    }
    acks.clear();
}

void SocketIoClient::State::EndLink() {
    active = false;
    ++run;
    if (link) {
        // The link is released on the network thread, where it lives.
        loop->Post([l = std::move(link)] { l->Stop(); });
    }
}

SocketIoClient::SocketIoClient(engine::Engine& engine, SocketIoOptions options)
    : state_(std::make_shared<State>(engine, std::move(options))) {
    state_->loop = std::make_unique<NetLoop>(state_->options.busyPollSeconds);
}

SocketIoClient::~SocketIoClient() {
    state_->destroyed = true;
    state_->acks.clear();
    state_->listeners.clear();
    state_->loop->Stop();
    // The network thread is gone: what it owned is released here, before its event loop.
    state_->link.reset();
    state_->loop.reset();
}

void SocketIoClient::Connect() {
    State& s = *state_;
    if (s.active) {
        return;
    }
    std::string error;
    auto url = ParseSocketUrl(s.options.url, &error);
    if (!url) {
        spdlog::error("socket.io: bad socket URL: {}", error);
        Inbound in{Inbound::Kind::ConnectError};
        in.run = s.run;
        in.args = ErrorArgs("bad socket URL: " + error);
        s.Push(std::move(in));
        return;
    }
    s.active = true;
    ++s.run;
    s.link = std::make_shared<Link>(s, s.run, std::move(*url));
    std::shared_ptr<engine::Engine::Exchange> exchange = s.engine.BeginExchange();
    s.loop->Post([link = s.link, exchange]() mutable { link->Start(std::move(exchange)); });
}

void SocketIoClient::Close() {
    State& s = *state_;
    if (!s.active) {
        return;
    }
    bool wasConnected = s.connected;
    s.connected = false;
    s.id.clear();
    s.DiscardAcks();
    s.buffer.clear();
    s.EndLink();
    if (wasConnected) {
        s.Raise("disconnect", nlohmann::json::array({"io client disconnect"}), std::nullopt);
    }
}

SocketIoClient::ListenerId SocketIoClient::On(const std::string& event, Handler handler) {
    ListenerId id = state_->nextListener++;
    state_->listeners[event].push_back(
        std::make_shared<const State::Listener>(State::Listener{id, std::move(handler), {}}));
    return id;
}

SocketIoClient::ListenerId SocketIoClient::OnWithAck(const std::string& event,
                                                     HandlerWithAck handler) {
    ListenerId id = state_->nextListener++;
    state_->listeners[event].push_back(
        std::make_shared<const State::Listener>(State::Listener{id, {}, std::move(handler)}));
    return id;
}

void SocketIoClient::Off(const std::string& event) {
    state_->listeners.erase(event);
}

void SocketIoClient::Off(const std::string& event, ListenerId id) {
    auto it = state_->listeners.find(event);
    if (it == state_->listeners.end()) {
        return;
    }
    std::erase_if(it->second, [id](const auto& l) { return l->id == id; });
}

void SocketIoClient::Emit(const std::string& event, const nlohmann::ordered_json& data) {
    Emit(event, data, AckCallback{});
}

void SocketIoClient::Emit(const std::string& event, const nlohmann::ordered_json& data,
                          AckCallback ack) {
    State& s = *state_;
    if (event.empty() || IsReservedSocketIoEvent(event)) {
        spdlog::error("socket.io: refused to emit the reserved event name '{}'", event);
        return;
    }
    if (!s.connected) {
        if (s.options.bufferSize == 0) {
            spdlog::info("socket.io: emit '{}' dropped while disconnected", event);
            return;
        }
        if (s.buffer.size() >= s.options.bufferSize) {
            spdlog::info("socket.io: buffer full, oldest emit '{}' dropped",
                         s.buffer.front().event);
            s.buffer.pop_front();
        }
        s.buffer.push_back({event, data, std::move(ack), s.engine.Now()});
        return;
    }
    s.Send(event, data, std::move(ack));
}

engine::Future<nlohmann::json> SocketIoClient::EmitWithAck(const std::string& event,
                                                           const nlohmann::ordered_json& data) {
    auto [future, resolve] = engine::MakeFuture<nlohmann::json>();
    Emit(event, data, [resolve](const nlohmann::json& answer) { resolve(answer); });
    return future;
}

bool SocketIoClient::Connected() const {
    return state_->connected;
}

const std::string& SocketIoClient::Id() const {
    return state_->id;
}

bool SocketIoClient::TransportAlive() const {
    return state_->transportAlive;
}

size_t SocketIoClient::PendingAcks() const {
    return state_->acks.size();
}

const SocketIoOptions& SocketIoClient::Options() const {
    return state_->options;
}

}  // namespace net
