// Pieces of the server side shared by its files: the objects behind the server and message handles,
// their reference counts and the table of live handles that every entry point checks against.
#pragma once
#include <atomic>

#include "optionui/runtime/ou_server.h"

namespace ou::server {

// Behind every server handle. The server's memory lives until the handle is closed, every message it
// delivered is closed and every thread it started has ended, whichever is last.
struct ServerBlock {
  OU_SERVER_INFO info;  // the handle points here
  LONG refs;            // guarded by the handle table's lock
  bool closed;          // RtouCloseServer has run: only its open messages may still name it
  DWORD brokerProcess;  // the process that served the registration: the only peer requests may come from
};

// Behind every message handle. The message owns a copy of its payload and its own reply block, so a
// posted payload stays intact while its connection goes on and a late reply lands nowhere but here.
struct MessageBlock {
  OU_MESSAGE_INFO info;   // the handle points here
  LONG refs;              // guarded by the handle table's lock
  CRITICAL_SECTION lock;  // answered/ended/status against concurrent answers
  bool answered;          // a reply was given or the message was closed
  bool ended;             // its request ended (time-out, stop): a reply goes nowhere
  DWORD status;           // the request's reply status once answered (delivery failure: OU_ERR_CREATE)
  ServerBlock* owner;
  DWORD mode;  // delivery as set when the request arrived
  OU_MESSAGE_CALLBACK function;
  HWND window;
  UINT windowMessage;
  OU_PIPE_CLINENT_INFO client;
  OU_WINDOW_DELIVERY delivery;
  BYTE reply[OU_SERVER_REPLY_ROOM];
  BYTE payload[OU_MAX_PAYLOAD];
};

inline ServerBlock* BlockOf(POU_SERVER_INFO s) { return reinterpret_cast<ServerBlock*>(s); }
inline MessageBlock* BlockOf(POU_MESSAGE_INFO m) { return reinterpret_cast<MessageBlock*>(m); }

// The handle table. Acquire checks that the handle is live and intact and takes a reference (false:
// OU_ERR_INVALID_HANDLE / OU_ERR_INVALID_MESSAGE); every reference is given back with Release.
void AddServer(ServerBlock* s);
ServerBlock* AcquireServer(POU_SERVER_INFO server, bool allowClosed);
void HoldServer(ServerBlock* s);
void ReleaseServer(ServerBlock* s);
// Marks the server closed; false when it was closed already.
bool MarkClosed(ServerBlock* s);

void AddMessage(MessageBlock* m);
MessageBlock* AcquireMessage(ServerBlock* owner, POU_MESSAGE_INFO message);
void HoldMessage(MessageBlock* m);
void ReleaseMessage(MessageBlock* m);
// Takes the message out of the table: the application's handle is closed. False when it was not in.
bool WithdrawMessage(MessageBlock* m);

// RAII for an acquired reference.
template <typename Block, void (*ReleaseFn)(Block*)>
class Ref {
 public:
  explicit Ref(Block* b) : b_(b) {}
  ~Ref() {
    if (b_) ReleaseFn(b_);
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  Block* operator->() const { return b_; }
  Block* get() const { return b_; }
  explicit operator bool() const { return b_ != nullptr; }

 private:
  Block* b_;
};
using ServerRef = Ref<ServerBlock, ReleaseServer>;
using MessageRef = Ref<MessageBlock, ReleaseMessage>;

// Entry points of the server API start the library and preset OU_ERR_UNKNOWN; false when the library
// cannot start (then nothing is recorded).
bool Enter();

// A request header with the identity of this process and its calling thread's user (commands 1, 2);
// false with OU_ERR_GET_USER_NAME.
bool IdentityHeader(OU_MSG_HEADER& header, DWORD command, LPCWSTR serverName);
// One exchange with the broker on a connection of its own: the header out, the answer (up to 536
// bytes kept, the rest of the message drained) back. `got` is the length of the whole answer message.
// False with OU_ERR_CONNECT, OU_ERR_WRITE or OU_ERR_READ. `brokerProcess`, when given, receives the id
// of the process that served the exchange (OU_ERR_CONNECT when the pipe cannot tell).
bool BrokerExchange(const OU_MSG_HEADER& request, OU_SERVER_REGISTER_RESPONSE& answer, DWORD& got, bool rewriteOnNoData,
                    DWORD* brokerProcess = nullptr);
// The broker's answer to `command` is acceptable (else its code is set).
bool AnswerIntact(const OU_SERVER_REGISTER_RESPONSE& answer, DWORD got, DWORD command);

// Delivery threads (mode 1 and 2); each holds a reference on its message and on the server.
DWORD WINAPI MessageThread(LPVOID message);
DWORD WINAPI WindowThread(LPVOID message);
// Ends the message's request: the waiting request sees the reply event.
void Answer(MessageBlock* m, DWORD status);

}  // namespace ou::server
