// A plain Unix-socket round trip for comparison: a socket pair with a thread that reads each message
// and writes a reply of a given length back. Host sockets, no platform layer.
#pragma once
#include <cstddef>
#include <thread>
#include <vector>

class RawSocketEcho {
 public:
  // Each `request`-byte message is answered with `reply` bytes.
  RawSocketEcho(size_t request, size_t reply);
  ~RawSocketEcho();
  RawSocketEcho(const RawSocketEcho&) = delete;
  RawSocketEcho& operator=(const RawSocketEcho&) = delete;
  // One request out and its reply back; false when the pair failed.
  bool RoundTrip();

 private:
  int client_ = -1;
  int server_ = -1;
  std::vector<unsigned char> request_, reply_;
  std::thread echo_;
};
