// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "WebSocketDoor.h"

#include <spdlog/spdlog.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <optional>
#include <unordered_map>

#include "TokenBucket.h"

namespace salvo::server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// How long a close waits for the peer's answer before the socket just goes.
constexpr auto kCloseGrace = std::chrono::seconds(1);

}  // namespace

// The door's state, shared by two threads. The door's thread runs `io` and alone touches the
// sockets and the maps; the worker reaches them by posting a handler to `io`. The other way,
// connections push events into a list under `mutex` and wake the worker through wakeFd. A
// connection lives as long as the map or one of its pending handlers holds it, so taking it out of
// the map does not free it under a running handler.
struct WebSocketDoor::Impl {
    struct Connection;

    Impl(Limits limits, int wakeFd) : limits(std::move(limits)), wakeFd(wakeFd), acceptor(io) {}

    // The event is in the list before the wake is written, so a worker that wakes finds it. The
    // inner block lets go of the mutex before the system call.
    void Push(Event event) {
        {
            std::lock_guard lock(mutex);
            events.push_back(std::move(event));
        }
        // An eventfd adds up what is written, so several pushes before one read make a single
        // wake. The write can fail only without harm when the counter is full: the descriptor is
        // readable already.
        const std::uint64_t one = 1;
        (void)!::write(wakeFd, &one, sizeof one);
    }

    bool Trusted(const std::string& host) const {
        return std::find(limits.trustedAddresses.begin(), limits.trustedAddresses.end(), host) !=
               limits.trustedAddresses.end();
    }

    void Accept();

    // Whether an untrusted address may begin one more upgrade now; spends from its rate.
    bool MayUpgrade(const std::string& host) {
        const auto now = TokenBucket::Clock::now();
        auto held = connectionsByHost.find(host);
        auto handshaking = handshakes.find(host);
        // Both counts are checked before the rate, so an address that is at its limit spends no
        // token on the refusal.
        if ((held != connectionsByHost.end() && held->second >= limits.maxConnectionsPerAddress) ||
            (handshaking != handshakes.end() &&
             handshaking->second >= limits.maxHandshakesPerAddress))
            return false;
        // Rates that have refilled are dropped now and then: a crowd of addresses leaves nothing.
        constexpr std::size_t kSweepEvery = 4096;
        // Counts upgrades that reach the rate check, from all untrusted addresses together. Only
        // full buckets go: one made anew for that address would hold the same burst, so dropping
        // it gives nobody extra upgrades.
        if (++upgradesSinceSweep >= kSweepEvery) {
            upgradesSinceSweep = 0;
            for (auto it = upgradesByHost.begin(); it != upgradesByHost.end();)
                it = it->second.Full(now) ? upgradesByHost.erase(it) : std::next(it);
        }
        // An address seen before keeps its bucket, since try_emplace leaves an existing entry
        // alone; a new one starts full. With the default 10 a second and burst of 20, 20 upgrades
        // pass at once, the 21st is refused, and one more passes every 100 ms.
        return upgradesByHost
            .try_emplace(host, limits.upgradesPerSecondPerAddress, limits.upgradeBurstPerAddress,
                         now)
            .first->second.Take(now);
    }

    Limits limits;
    int wakeFd;
    asio::io_context io;
    tcp::acceptor acceptor;
    std::thread thread;
    // Of the door's thread only.
    std::unordered_map<ConnectionId, std::shared_ptr<Connection>> connections;
    std::unordered_map<std::string, std::size_t> handshakes;
    std::unordered_map<std::string, std::size_t> connectionsByHost;
    std::unordered_map<std::string, TokenBucket> upgradesByHost;
    std::size_t upgradesSinceSweep = 0;
    ConnectionId nextConnection = 1;
    // Counted on the door's thread and taken on the worker's, hence atomic.
    std::atomic<std::size_t> refusedHandshakes{0};

    std::mutex mutex;
    std::vector<Event> events;
};

struct WebSocketDoor::Impl::Connection : std::enable_shared_from_this<Connection> {
    Connection(Impl& door, ConnectionId id, tcp::socket socket, std::string host,
               std::string address)
        : door(door),
          id(id),
          ws(std::move(socket)),
          host(std::move(host)),
          address(std::move(address)) {}
    // The last of its handlers has run, on the door's thread: the address has one fewer.
    ~Connection() {
        // An entry goes when its count reaches zero, so the map holds only addresses that still
        // have a connection.
        if (auto it = door.connectionsByHost.find(host);
            it != door.connectionsByHost.end() && --it->second == 0)
            door.connectionsByHost.erase(it);
    }

    // Begins the upgrade. Each handler from here on captures shared_from_this(), which keeps the
    // connection alive until it has run; so this needs a shared_ptr to exist already and cannot be
    // called from the constructor.
    void Start() {
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = door.limits.handshakeTimeout;
        // Silence is the core's to judge (its idle and hello deadlines); pings find dead sockets.
        timeouts.idle_timeout = std::chrono::seconds(30);
        timeouts.keep_alive_pings = true;
        ws.set_option(timeouts);
        ws.read_message_max(door.limits.maxMessageBytes);
        ws.binary(true);
        // The upgrade's deadline holds for the TCP stream too: a peer that trickles its request
        // in is cut off with the rest.
        beast::get_lowest_layer(ws).expires_after(door.limits.handshakeTimeout);
        ws.async_accept(
            [self = shared_from_this()](beast::error_code error) { self->OnAccept(error); });
    }

    void OnAccept(beast::error_code error) {
        // The handshake is over whether it worked or not, so its count drops before the error is
        // looked at.
        if (auto it = door.handshakes.find(host); it != door.handshakes.end() && --it->second == 0)
            door.handshakes.erase(it);
        // No event here: the worker has not been told of this id, so it has nothing to end.
        if (error) {
            door.connections.erase(id);
            return;
        }
        // From here the WebSocket stream's own time-outs apply. Left set, the TCP stream's upgrade
        // deadline would cut off a healthy connection.
        beast::get_lowest_layer(ws).expires_never();
        open = true;
        // Pushed before the first read starts, so the worker learns of the connection before any
        // of its messages.
        door.Push(Event{Event::Kind::Connected, id, address, {}, 0});
        Read();
    }

    // One read at a time: OnRead starts the next only after it has handed over the message and
    // emptied the buffer.
    void Read() {
        ws.async_read(buffer, [self = shared_from_this()](beast::error_code error, std::size_t) {
            self->OnRead(error);
        });
    }

    void OnRead(beast::error_code error) {
        // The connection has been closed or reported gone already, so a read that ends late
        // reports nothing more.
        if (!open) return;
        if (error == websocket::error::message_too_big) {
            // The core ends the session over it; nothing more is read.
            door.Push(Event{Event::Kind::TooLarge, id, {}, {}, door.limits.maxMessageBytes + 1});
            return;
        }
        if (error == websocket::condition::protocol_violation) {
            // Beast has closed with WebSocket's own code; the core counts it as a violation.
            open = false;
            door.Push(Event{Event::Kind::Malformed, id, {}, {}, 0});
            door.connections.erase(id);
            return;
        }
        // A peer's ordinary close also arrives as an error, so this is the usual way for a player
        // to leave.
        if (error) return Gone();
        const auto data = buffer.cdata();
        // A flat_buffer keeps the message in one piece, so one range covers it. The bytes are
        // copied out because the buffer is used again for the next read.
        const auto* bytes = static_cast<const std::uint8_t*>(data.data());
        Event event{Event::Kind::Received, id, {}, net::Bytes(bytes, bytes + data.size()), 0};
        // A text message carries no protocol message: the empty one the core refuses.
        if (!ws.got_binary()) event.bytes.clear();
        // async_read appends to what the buffer holds: without this, the next message would arrive
        // with this one in front of it.
        buffer.consume(buffer.size());
        door.Push(std::move(event));
        Read();
    }

    // Messages after a close was asked for are dropped. The queue's size includes the message
    // being written, so with the default limit 1024 may be held and the next is dropped. TooSlow
    // is reported once in a connection's life, however many messages are dropped after it.
    void Send(std::shared_ptr<const net::Bytes> bytes) {
        if (!open || closeCode) return;
        if (queue.size() >= door.limits.maxQueuedMessages) {
            if (!reportedSlow) door.Push(Event{Event::Kind::TooSlow, id, {}, {}, 0});
            reportedSlow = true;
            return;
        }
        queue.push_back(std::move(bytes));
        // Beast allows one write at a time on a stream; while one is under way, OnWrite picks up
        // what was queued here.
        if (!writing) Write();
    }

    void Write() {
        writing = true;
        // The message stays at the front of the queue until OnWrite pops it, since the write uses
        // its bytes without a copy.
        ws.async_write(asio::buffer(*queue.front()),
                       [self = shared_from_this()](beast::error_code error, std::size_t) {
                           self->OnWrite(error);
                       });
    }

    void OnWrite(beast::error_code error) {
        writing = false;
        if (error) return Gone();
        queue.pop_front();
        if (!queue.empty())
            Write();
        else if (closeCode)
            CloseNow();
    }

    // After what is queued has gone out.
    void Close(std::uint16_t code) {
        // The first close decides the code; later ones are ignored.
        if (!open || closeCode) return;
        closeCode = code;
        // With messages left, OnWrite calls CloseNow after the last one. Until then `open` stays
        // true, so reads go on and the worker may still get events for this connection.
        if (!writing && queue.empty()) CloseNow();
    }

    void CloseNow() {
        // Cleared first, so that the pending read, which the close ends, is not reported as
        // Disconnected: a close the worker asked for brings no such event once it gets here.
        open = false;
        beast::get_lowest_layer(ws).expires_after(kCloseGrace);
        ws.async_close(websocket::close_reason(*closeCode),
                       [self = shared_from_this()](beast::error_code) {
                           // The connection leaves the map only now, so a closing peer still
                           // counts against the door's and its address's limits.
                           self->door.connections.erase(self->id);
                       });
    }

    // The peer went, or broke WebSocket's own rules.
    void Gone() {
        // A read and a write can both fail when the peer goes. The first clears `open` and reports
        // it; the second lands here, so the worker gets one Disconnected.
        if (!open) {
            door.connections.erase(id);
            return;
        }
        open = false;
        door.Push(Event{Event::Kind::Disconnected, id, {}, {}, 0});
        door.connections.erase(id);
    }

    Impl& door;
    ConnectionId id;
    websocket::stream<beast::tcp_stream> ws;
    std::string host;
    std::string address;
    beast::flat_buffer buffer;
    std::deque<std::shared_ptr<const net::Bytes>> queue;
    bool open = false;
    bool writing = false;
    bool reportedSlow = false;
    std::optional<std::uint16_t> closeCode;
};

// Accepts one connection, then calls itself for the next; refusals and failed accepts do not end
// the loop. Only operation_aborted does, which comes when the destructor closes the acceptor.
void WebSocketDoor::Impl::Accept() {
    acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted) return;
        if (!error) {
            beast::error_code ignored;
            const auto remote = socket.remote_endpoint(ignored);
            const std::string host = remote.address().to_string();
            // The door's own limit comes first and holds for trusted addresses too; when the door
            // is full, no address spends a token.
            if (connections.size() >= limits.maxConnections ||
                (!Trusted(host) && !MayUpgrade(host))) {
                ++refusedHandshakes;
                socket.close(ignored);
            } else {
                // Counted for trusted addresses as well, and before the connection exists:
                // OnAccept and the destructor each take one off again.
                ++handshakes[host];
                ++connectionsByHost[host];
                const ConnectionId id = nextConnection++;
                const std::string address = remote.address().is_v6()
                                                ? "[" + host + "]:" + std::to_string(remote.port())
                                                : host + ":" + std::to_string(remote.port());
                auto connection =
                    std::make_shared<Connection>(*this, id, std::move(socket), host, address);
                connections.emplace(id, connection);
                connection->Start();
            }
        }
        Accept();
    });
}

WebSocketDoor::WebSocketDoor(Limits limits)
    : wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      impl_(std::make_unique<Impl>(std::move(limits), wakeFd_)) {}

WebSocketDoor::~WebSocketDoor() {
    // Without a successful Start() there is no thread, and nothing to stop.
    if (impl_->thread.joinable()) {
        // Posted, because the sockets and the map belong to the door's thread. The sockets are
        // closed without a WebSocket close frame, so no peer's answer is waited for.
        asio::post(impl_->io, [impl = impl_.get()] {
            beast::error_code ignored;
            impl->acceptor.close(ignored);
            for (auto& [id, connection] : impl->connections) {
                beast::get_lowest_layer(connection->ws).cancel();
                beast::get_lowest_layer(connection->ws).close();
            }
            impl->connections.clear();
            // The thread's work guard keeps run() from returning by itself, even with no
            // connections left.
            impl->io.stop();
        });
        impl_->thread.join();
    }
    impl_.reset();
    // Closed after the thread has ended, as Push writes to it from there.
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

bool WebSocketDoor::Start(const std::string& address, std::uint16_t port, std::string& error) {
    beast::error_code problem;
    const auto ip = asio::ip::make_address(address, problem);
    if (problem) {
        error = "WebSocket door: " + address + " is not an IP address";
        return false;
    }
    const tcp::endpoint endpoint(ip, port);
    auto& acceptor = impl_->acceptor;
    // Each step runs only if those before it worked, so `problem` keeps the first failure for the
    // message.
    acceptor.open(endpoint.protocol(), problem);
    if (!problem) acceptor.set_option(asio::socket_base::reuse_address(true), problem);
    if (!problem) acceptor.bind(endpoint, problem);
    if (!problem) acceptor.listen(asio::socket_base::max_listen_connections, problem);
    if (problem) {
        error = "WebSocket door: cannot listen on " + address + ":" + std::to_string(port) + ": " +
                problem.message();
        return false;
    }
    // Read back from the socket, since for port 0 the system has chosen one.
    port_ = acceptor.local_endpoint().port();
    // The first accept is set up before the thread starts, so the two never use the acceptor at
    // once.
    impl_->Accept();
    impl_->thread = std::thread([impl = impl_.get()] {
        // Runs until the destructor stops it, with or without connections.
        auto work = asio::make_work_guard(impl->io);
        impl->io.run();
    });
    return true;
}

// The wake is cleared before the list is taken. The other way round, an event pushed between the
// two would lose its wake and lie there until the next one. As it is, the worst case is a wake
// that finds an empty list.
std::vector<WebSocketDoor::Event> WebSocketDoor::TakeEvents() {
    std::uint64_t count = 0;
    (void)!::read(wakeFd_, &count, sizeof count);
    std::lock_guard lock(impl_->mutex);
    return std::exchange(impl_->events, {});
}

// Reads and zeroes in one step, so a refusal counted meanwhile goes into the next call's number.
std::size_t WebSocketDoor::TakeRefusedHandshakes() { return impl_->refusedHandshakes.exchange(0); }

// The id is looked up on the door's thread, when the handler runs. If the connection has gone by
// then, the message is dropped without a word; ids count up and are not given out again, so it
// cannot reach another player.
void WebSocketDoor::Send(ConnectionId connection, std::shared_ptr<const net::Bytes> bytes) {
    asio::post(impl_->io, [impl = impl_.get(), connection, bytes = std::move(bytes)]() mutable {
        if (auto it = impl->connections.find(connection); it != impl->connections.end())
            it->second->Send(std::move(bytes));
    });
}

// Posted to the same single thread as Send, so a close asked for after a message is handled after
// it.
void WebSocketDoor::Close(ConnectionId connection, std::uint16_t closeCode) {
    asio::post(impl_->io, [impl = impl_.get(), connection, closeCode] {
        if (auto it = impl->connections.find(connection); it != impl->connections.end())
            it->second->Close(closeCode);
    });
}

}  // namespace salvo::server
