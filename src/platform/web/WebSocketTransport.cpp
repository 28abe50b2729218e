// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// NetClient's link in a browser, which cannot send UDP: the server's WebSocket door, each binary
// message one protocol message. The browser calls back between frames; what it said waits here
// for NetClient's next poll.
#include <emscripten/emscripten.h>
#include <emscripten/websocket.h>

#include <deque>

#include "platform/net/NetClient.h"
#include "platform/net/NetTransport.h"

namespace salvo::net {
namespace {

// The door closes with 4000 plus the cause; the client does the same.
constexpr unsigned short kCloseCodeBase = 4000;
// The WebSocket standard leaves 4000 to 4999 to applications, so a cause has to fit between 0 and
// 999.
constexpr unsigned short kLastCloseCode = 4999;

// The callbacks only set flags and append to events_; Pending hands the events out later. OnOpen
// sets open_, Close sets closing_, and closed_ comes from OnClose or Drop. The browser holds a raw
// pointer to this object from Open on, so the object must stay where it is until Release.
class WebSocketTransport : public NetTransport {
public:
    ~WebSocketTransport() override { Release(); }

    bool Open(const ConnectSettings& settings, std::string& error) override {
        if (!emscripten_websocket_is_supported()) {
            error = "NetClient::Connect: this browser has no WebSockets";
            return false;
        }
        // A page served over HTTPS may only open secure sockets.
        const bool secure = emscripten_run_script_int("location.protocol === 'https:'") != 0;
        const bool v6 = settings.host.find(':') != std::string::npos;
        const std::string url = std::string(secure ? "wss://" : "ws://") +
                                (v6 ? "[" + settings.host + "]" : settings.host) + ":" +
                                std::to_string(settings.port) + "/";
        EmscriptenWebSocketCreateAttributes attributes;
        emscripten_websocket_init_create_attributes(&attributes);
        // Only the pointer is stored, so url has to live until the socket has been created.
        attributes.url = url.c_str();
        attributes.createOnMainThread = EM_TRUE;
        socket_ = emscripten_websocket_new(&attributes);
        if (socket_ <= 0) {
            // A failed creation gives zero or a negative code; zero is what Release takes as
            // nothing to delete.
            socket_ = 0;
            error = "NetClient::Connect: cannot open " + url;
            return false;
        }
        emscripten_websocket_set_onopen_callback(socket_, this, OnOpen);
        emscripten_websocket_set_onmessage_callback(socket_, this, OnMessage);
        emscripten_websocket_set_onclose_callback(socket_, this, OnClose);
        // True means only that the attempt has begun. The link stands once OnOpen has queued its
        // Linked event.
        return true;
    }

    // The wait is ignored: the browser delivers its callbacks only when the game gives control
    // back, so blocking here could bring no event.
    bool Service(TransportEvent& event, std::chrono::milliseconds) override {
        return Pending(event);
    }

    // Events leave in the order they arrived; with none waiting, event is left untouched.
    bool Pending(TransportEvent& event) override {
        if (events_.empty()) return false;
        event = std::move(events_.front());
        events_.pop_front();
        return true;
    }

    // Refused until OnOpen has run and again once Close has begun. True means the browser took the
    // bytes, not that the server has them.
    bool Send(std::span<const std::uint8_t> bytes) override {
        if (!open_ || closing_) return false;
        return emscripten_websocket_send_binary(socket_, const_cast<std::uint8_t*>(bytes.data()),
                                                static_cast<std::uint32_t>(bytes.size())) ==
               EMSCRIPTEN_RESULT_SUCCESS;
    }

    bool IsLinked() const override { return open_ && !closing_; }
    bool IsClosed() const override { return closed_; }

    // Starts the closing handshake only. closed_ stays false until OnClose runs, so the caller
    // keeps polling to see the end; a second call does nothing.
    void Close(std::uint32_t cause) override {
        if (closed_ || closing_) return;
        closing_ = true;
        emscripten_websocket_close(socket_, CloseCode(cause), "");
    }

    // Ends the link without waiting for the server. Queued events are thrown away and no Closed
    // event follows, so the caller learns nothing more from Pending.
    void Drop(std::uint32_t cause) override {
        if (!closed_ && !closing_) emscripten_websocket_close(socket_, CloseCode(cause), "");
        // Comes after the close above, which still needs the handle that Release sets to zero.
        Release();
        closed_ = true;
        events_.clear();
    }

private:
    // Cause 3 becomes 4003, while cause 1500 would be 5500 and is held at 4999.
    static unsigned short CloseCode(std::uint32_t cause) {
        return static_cast<unsigned short>(
            std::min<std::uint32_t>(kCloseCodeBase + cause, kLastCloseCode));
    }

    static EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* self) {
        auto& transport = *static_cast<WebSocketTransport*>(self);
        transport.open_ = true;
        transport.events_.push_back({TransportEvent::Kind::Linked, {}, 0});
        return EM_TRUE;
    }

    static EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* message, void* self) {
        auto& transport = *static_cast<WebSocketTransport*>(self);
        // The protocol is binary; text is nothing the server sends.
        if (message->isText) return EM_TRUE;
        // The bytes are copied because the browser's buffer lasts only as long as this callback.
        transport.events_.push_back(
            {TransportEvent::Kind::Received,
             std::vector<std::uint8_t>(message->data, message->data + message->numBytes), 0});
        return EM_TRUE;
    }

    static EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent* close, void* self) {
        auto& transport = *static_cast<WebSocketTransport*>(self);
        transport.closed_ = true;
        // Code 4003 gives back cause 3. A code outside the range, such as 1006 for a connection
        // that broke, says nothing in the game's terms and is reported as 0.
        const bool given = close->code >= kCloseCodeBase && close->code <= kLastCloseCode;
        transport.events_.push_back(
            {TransportEvent::Kind::Closed,
             {},
             given ? static_cast<std::uint32_t>(close->code - kCloseCodeBase) : 0u});
        return EM_TRUE;
    }

    // Drop and the destructor both end here; the second call finds zero and deletes nothing.
    void Release() {
        if (socket_ > 0) emscripten_websocket_delete(socket_);
        socket_ = 0;
    }

    EMSCRIPTEN_WEBSOCKET_T socket_ = 0;
    bool open_ = false;
    bool closing_ = false;
    bool closed_ = false;
    std::deque<TransportEvent> events_;
};

}  // namespace

std::unique_ptr<NetTransport> MakeNetTransport() { return std::make_unique<WebSocketTransport>(); }

}  // namespace salvo::net
