/*
 * Keeps the logic-thread half of a Socket.IO client: listeners, pending acknowledgements and the
 * buffer of emits made while disconnected. Incoming packets go through Push() into a locked inbox,
 * and Drain(), posted to the engine's event queue, hands them to Handle(), which updates the
 * connection state and calls listeners through Raise(). Outgoing frames are encoded here and
 * posted to the network loop, where the link sends them. Two counters reject stale work: `run`
 * changes whenever a link is started or ended, `epoch` names the connection a packet, frame or
 * acknowledgement belongs to.
 */
#include "net/socket_io_client.h"

#include <spdlog/spdlog.h>

#include "net/socket_io_json.h"
#include "net/socket_io_link.h"
#include "net/socket_io_state.h"

namespace net {

// The packet's bytes are appended to one buffer shared by the whole batch, and the item remembers
// only its offset: packets of 10 and 5 bytes pushed into an empty inbox begin at 0 and 10.
void SocketIoClient::State::Push(SocketIoInbound&& in, std::string_view raw) {
    bool post = false;
    {
        std::lock_guard lock(inboxMutex);
        in.rawBegin = inbox.bytes.size();
        inbox.bytes.append(raw);
        inbox.items.push_back(std::move(in));
        // Only the first push since the last drain posts one; later packets join the batch that is
        // already due.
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
        // The two swaps give the inbox the emptied spare buffers and take the filled ones, so the
        // lock is held briefly and the packets are handled without it. Clearing drainPosted under
        // the same lock makes a packet that arrives later post a drain of its own.
        std::swap(batch, spare);
        std::swap(batch, inbox);
        drainPosted = false;
    }
    auto keep = shared_from_this();
    for (auto& in : batch.items) {
        if (destroyed) {
            return;
        }
        // Checked for each item, because a handler may close or reconnect halfway through the
        // batch; what the former link left behind is then skipped.
        if (in.run == run) {
            Handle(in, batch.bytes);
        }
    }
    // The batch must go back empty, since the next drain makes it the inbox.
    batch.items.clear();
    batch.bytes.clear();
    std::lock_guard lock(inboxMutex);
    spare = std::move(batch);
}

void SocketIoClient::State::Handle(SocketIoInbound& in, std::string_view bytes) {
    // Released first, so that every early return below has given the token up.
    in.exchange.reset();
    switch (in.kind) {
        case SocketIoInbound::Kind::Connect: {
            // The connection's state is set before the buffer is flushed, because Send() reads
            // epoch and maxPayload. The buffer is flushed before "connect" is raised, so older
            // emits are posted ahead of those the handlers make.
            connected = true;
            epoch = in.epoch;
            id = in.text;
            maxPayload = in.maxPayload;
            spdlog::info("socket.io: connected");
            std::deque<Buffered> pending;
            // Emptied into a local first: a failure callback may emit again while the loop runs.
            pending.swap(buffer);
            double now = engine.Now();
            for (auto& b : pending) {
                // With a limit of 30 seconds, an emit buffered at 100 is still sent at 130 and
                // fails at 131.
                if (now - b.at <= options.bufferMaxAgeSeconds) {
                    Send(b.event, b.data, std::move(b.ack));
                } else {
                    spdlog::info("socket.io: buffered emit '{}' too old, dropped", b.event);
                    b.ack.Fail("disconnected");
                }
            }
            Raise("connect", nlohmann::json::array(), std::nullopt);
            return;
        }
        case SocketIoInbound::Kind::Disconnect:
            // A final disconnect ends the link even when the check below finds no matching
            // connection to report.
            if (in.final) {
                EndLink();
            }
            if (!connected || in.epoch != epoch) {
                return;
            }
            // The state is cleared and the waiting acknowledgements fail before the event is
            // raised, so handlers already see a disconnected client.
            connected = false;
            id.clear();
            DiscardAcks("disconnected");
            Raise("disconnect", nlohmann::json::array({in.text}), std::nullopt);
            return;
        case SocketIoInbound::Kind::ConnectError:
            if (in.final) {
                EndLink();
            }
            Raise("connect_error", in.args, std::nullopt);
            return;
        case SocketIoInbound::Kind::Event: {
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
            // Emit() refuses the same names, so a reserved name passes as an ordinary event in
            // neither direction.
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
            // An own copy is needed: eventName is a member overwritten by the next event, while
            // this name is used after the handlers have run.
            std::string name = eventName;
            Raise(name, args, in.id);
            if (destroyed) {
                return;
            }
            // Looked up again: the handlers may have run anything.
            if (auto slot = argsCache.find(name); slot != argsCache.end()) {
                slot->second = std::move(args);
            } else if (argsCache.size() < kArgsCacheSize) {
                // Once the cache is full, arguments under further names are not kept; the names
                // already in it go on being reused.
                argsCache.emplace(std::move(name), std::move(args));
            } else {
                ReleaseJson(args);
            }
            return;
        }
        case SocketIoInbound::Kind::Ack: {
            // An Ack item must carry an id. The epoch has to match as well, so an answer from one
            // connection cannot complete an emit made on another.
            auto it = acks.find(*in.id);
            if (it == acks.end() || it->second.epoch != in.epoch) {
                spdlog::warn("socket.io: dropped an acknowledgement nobody waits for");
                return;
            }
            nlohmann::json data;
            if (!ParseRaw(in, bytes, SocketIoType::Ack, &data)) {
                return;
            }
            // The callback is moved out and its entry erased before the call, because it may emit
            // or close and so change the map. Erasing also drops the entry's exchange token.
            AckCallback callback = std::move(it->second.callback.callback);
            acks.erase(it);
            // Only the first argument is passed on: [5, 6] gives 5, and an empty array gives null.
            callback(data.empty() ? nlohmann::json() : data[0]);
            return;
        }
    }
}

// Rebuilds the header from what the inbox item kept, so that the decoder can work on the item's
// slice of the batch. False means the packet was logged and is to be dropped.
bool SocketIoClient::State::ParseRaw(const SocketIoInbound& in, std::string_view bytes,
                                     SocketIoType type, nlohmann::json* data) {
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

// Calls the event's listeners in the order they were added. `args` is shared by all of them, and
// `ackId` is set only when the server wants an answer.
void SocketIoClient::State::Raise(const std::string& event, const nlohmann::json& args,
                                  std::optional<uint64_t> ackId) {
    auto it = listeners.find(event);
    if (it == listeners.end() || it->second.empty()) {
        return;
    }
    // Handlers may add or remove handlers, or destroy the client, while this runs.
    if (it->second.size() == 1 && it->second[0]->plain && !ackId) {
        // The copied pointer keeps the listener alive if it unsubscribes itself during the call.
        auto only = it->second[0];
        only->plain(args);
        return;
    }
    auto keep = shared_from_this();
    // Looping over a copy means listeners added meanwhile wait for the next event, while removed
    // ones are skipped by their flag: if A removes B, B does not run.
    auto current = it->second;
    auto replied = std::make_shared<bool>(false);
    for (const auto& listener : current) {
        if (destroyed) {
            return;
        }
        if (listener->removed) {
            continue;
        }
        if (listener->plain) {
            listener->plain(args);
            continue;
        }
        // A handler may keep the reply and answer later, so it holds the state weakly and
        // remembers the run and epoch of its event. The `replied` flag is shared by all listeners
        // of this event: the first answer counts, others are ignored, and without an ackId nothing
        // is sent.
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
            if (!IsSendableJson(answer)) {
                spdlog::error("socket.io: answer with a value that is not JSON not sent");
                return;
            }
            std::string frame = EncodeSocketIoAck(*ackId, answer);
            if (static_cast<int64_t>(frame.size()) > self->maxPayload) {
                spdlog::warn("socket.io: answer of {} bytes is above the server's limit, not sent",
                             frame.size());
                return;
            }
            self->loop->Post([link = self->link, frame = std::move(frame), epoch]() mutable {
                if (link) {
                    link->SendFrame(std::move(frame), epoch);
                }
            });
        };
        listener->withAck(args, reply);
    }
}

// Expects a live connection: Emit() and the flush in Handle() call it only after `connected` is
// set. The limit applies to the encoded frame, not to the data alone.
void SocketIoClient::State::Send(const std::string& event, const nlohmann::ordered_json& data,
                                 Ack ack) {
    std::optional<uint64_t> ackId;
    if (ack) {
        ackId = nextAckId++;
    }
    std::string frame = EncodeSocketIoEventWithArg(event, data, ackId);
    if (static_cast<int64_t>(frame.size()) > maxPayload) {
        spdlog::warn("socket.io: emit '{}' of {} bytes is above the server's limit, not sent",
                     event, frame.size());
        ack.Fail("failed");
        return;
    }
    if (ackId) {
        // The entry holds an exchange token until the answer arrives or the acknowledgement is
        // discarded.
        acks.emplace(*ackId, PendingAck{std::move(ack), epoch, engine.BeginExchange()});
    }
    loop->Post([l = link, frame = std::move(frame), e = epoch]() mutable {
        if (l) {
            l->SendFrame(std::move(frame), e);
        }
    });
}

void SocketIoClient::State::DiscardAcks(const std::string& reason) {
    if (!acks.empty()) {
        spdlog::info("socket.io: {} acknowledgements discarded with the connection", acks.size());
    }
    // Moved out first, since a failure callback may emit again and add to the map being walked.
    auto discarded = std::move(acks);
    acks.clear();
    for (auto& [ackId, pending] : discarded) {
        pending.callback.Fail(reason);
    }
}

void SocketIoClient::State::EndLink() {
    active = false;
    // Makes Drain() skip whatever the old link has already queued: items tagged with run 1 no
    // longer match once it is 2.
    ++run;
    if (link) {
        // The link is released on the network thread, where it lives.
        loop->Post([l = std::move(link)] { l->Stop(); });
    }
}

SocketIoClient::SocketIoClient(engine::Engine& engine, SocketIoOptions options)
    : state_(std::make_shared<State>(engine, std::move(options))) {
    // The poll times are read from the state, as the parameter has been moved from.
    state_->loop =
        std::make_unique<NetLoop>(state_->options.busyPollSeconds, state_->options.waitPollSeconds);
    // The first client of an engine is where its idle logic thread waits (see NetLoop); the
    // others hand over across threads.
    state_->waiter =
        state_->options.waitInNetworkLoop && engine.Events().SetWaiter(state_->loop.get());
}

SocketIoClient::~SocketIoClient() {
    // A client dropped while active leaves the way Close() does: the server sees it go.
    if (state_->active) {
        state_->EndLink();
    }
    // A drain still queued keeps the state alive beyond the client; this flag makes it return
    // without calling anything.
    state_->destroyed = true;
    state_->DiscardAcks("cancelled");
    for (auto& buffered : std::exchange(state_->buffer, {})) {
        buffered.ack.Fail("cancelled");
    }
    state_->listeners.clear();
    // The event queue was given a plain pointer to the loop, so it must be taken back before the
    // loop goes.
    if (state_->waiter) {
        state_->engine.Events().RemoveWaiter(state_->loop.get());
    }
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
        SocketIoInbound in{SocketIoInbound::Kind::ConnectError};
        in.run = s.run;
        in.args = SocketIoErrorArgs("bad socket URL: " + error);
        // Reported through the inbox, so the handler runs from the event queue and not inside
        // Connect(). The current run is set above, or Drain() would skip the item.
        s.Push(std::move(in));
        return;
    }
    s.active = true;
    ++s.run;
    s.link = SocketIoLink::Create(s, s.run, std::move(*url));
    // Taken before posting, so an exchange is already open while the start waits for the network
    // thread.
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
    s.DiscardAcks("disconnected");
    for (auto& buffered : std::exchange(s.buffer, {})) {
        buffered.ack.Fail("disconnected");
    }
    // The link ends before the event is raised, so a "disconnect" handler can call Connect() again
    // at once.
    s.EndLink();
    if (wasConnected) {
        s.Raise("disconnect", nlohmann::json::array({"io client disconnect"}), std::nullopt);
    }
}

engine::Subscription SocketIoClient::State::AddListener(
    const std::string& event, Listener listener, const engine::SubscriptionLifetime& lifetime) {
    listener.id = nextListener++;
    auto kept = std::make_shared<const Listener>(std::move(listener));
    listeners[event].push_back(kept);
    return engine::Subscription(lifetime, [this, event, kept] {
        // The flag stops a Raise() already under way; the erase covers later ones. It compares
        // pointers, so the same function registered twice loses only this registration.
        kept->removed = true;
        auto it = listeners.find(event);
        if (it != listeners.end()) {
            std::erase(it->second, kept);
        }
    });
}

engine::Subscription SocketIoClient::On(const std::string& event, Handler handler) {
    // The id 0 is a placeholder that AddListener() replaces. Exactly one of the two handler slots
    // is filled, and Raise() chooses by that.
    return state_->AddListener(event, State::Listener{0, std::move(handler), {}}, lifetime_);
}

engine::Subscription SocketIoClient::OnWithAck(const std::string& event, HandlerWithAck handler) {
    return state_->AddListener(event, State::Listener{0, {}, std::move(handler)}, lifetime_);
}

void SocketIoClient::Off(const std::string& event) {
    auto it = state_->listeners.find(event);
    if (it == state_->listeners.end()) {
        return;
    }
    for (const auto& listener : it->second) {
        listener->removed = true;
    }
    state_->listeners.erase(it);
}

void SocketIoClient::Emit(const std::string& event, const nlohmann::ordered_json& data) {
    Emit(event, data, AckCallback{});
}

void SocketIoClient::Emit(const std::string& event, const nlohmann::ordered_json& data,
                          AckCallback ack) {
    // Only the answer callback is given here; EmitWithAck() also supplies one for failures.
    state_->Emit(event, data, State::Ack{std::move(ack), {}});
}

// Checks the name and value first, so a bad emit fails at once even while disconnected; then it
// sends or buffers.
void SocketIoClient::State::Emit(const std::string& event, const nlohmann::ordered_json& data,
                                 Ack ack) {
    if (event.empty() || IsReservedSocketIoEvent(event)) {
        spdlog::error("socket.io: refused to emit the reserved event name '{}'", event);
        ack.Fail("failed");
        return;
    }
    if (!IsSendableJson(data)) {
        spdlog::error("socket.io: refused to emit '{}' with a value that is not JSON", event);
        ack.Fail("failed");
        return;
    }
    if (!connected) {
        if (options.bufferSize == 0) {
            spdlog::info("socket.io: emit '{}' dropped while disconnected", event);
            ack.Fail("disconnected");
            return;
        }
        if (buffer.size() >= options.bufferSize) {
            spdlog::info("socket.io: buffer full, oldest emit '{}' dropped", buffer.front().event);
            // Taken out before its callback runs, as that may emit into the same buffer. With room
            // for two, a third emit drops the first.
            Buffered oldest = std::move(buffer.front());
            buffer.pop_front();
            oldest.ack.Fail("disconnected");
        }
        buffer.push_back({event, data, std::move(ack), engine.Now()});
        return;
    }
    Send(event, data, std::move(ack));
}

engine::Future<nlohmann::json> SocketIoClient::EmitWithAck(const std::string& event,
                                                           const nlohmann::ordered_json& data) {
    auto [future, resolve] = engine::MakeFuture<nlohmann::json>();
    // Init-captures: clang 14 cannot capture a structured binding by name.
    state_->Emit(
        event, data,
        State::Ack{[resolve = resolve](const nlohmann::json& answer) { resolve(answer); },
                   [resolve = resolve](const std::string& reason) { resolve.Fail(reason); }});
    return future;
}

bool SocketIoClient::Connected() const {
    return state_->connected;
}

// Can be true without Connected(): while connecting, or after a disconnect that was not final.
bool SocketIoClient::Active() const {
    return state_->active;
}

// Refers to the live string, which is cleared on disconnect and replaced on the next connect; copy
// it to keep it.
const std::string& SocketIoClient::Id() const {
    return state_->id;
}

bool SocketIoClient::TransportAlive() const {
    return state_->transportAlive;
}

// Emits still in the buffer are not counted, as they get their entry only when sent.
size_t SocketIoClient::PendingAcks() const {
    return state_->acks.size();
}

const SocketIoOptions& SocketIoClient::Options() const {
    return state_->options;
}

}  // namespace net
