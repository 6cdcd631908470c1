// The process's I/O thread: it polls the sockets of every pipe end that has an operation waiting
// (a pending connect, read or write, overlapped or not) and lets that end make progress, so
// completions arrive while the caller does something else. Ends are held weakly: closing the last
// handle of an end destroys it even while the thread sleeps.
#pragma once
#include <poll.h>

#include <memory>
#include <vector>

namespace winplat::pipes {

class Pollable {
 public:
  virtual ~Pollable() = default;
  // Appends the descriptors this object waits on now (none when nothing is pending).
  virtual void interest(std::vector<pollfd>& fds) = 0;
  // One of them is ready (or in error): move the pending operations on.
  virtual void progress() = 0;
};

// Polls `object` from now until it is destroyed; starts the thread on first use.
void watch(std::weak_ptr<Pollable> object);
// Makes the thread look at every object's interest again (after a new operation or a closed socket).
void wake_engine();

}  // namespace winplat::pipes
