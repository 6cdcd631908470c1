#include "test_stream.h"

namespace sim_test {

void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

Bytes Packet(uint8_t command, std::initializer_list<uint8_t> params) {
  Bytes p = {0x1B, 0x7B, static_cast<uint8_t>(params.size() + 3), command};
  uint8_t sum = command;
  for (uint8_t b : params) {
    p.push_back(b);
    sum = static_cast<uint8_t>(sum + b);
  }
  p.push_back(sum);
  p.push_back(0x7D);
  return p;
}

Bytes JobHeader(sim::Model model) {
  size_t size = model == sim::Model::kA ? 2190 : 2187;
  Bytes h(size, 0);
  h[0] = 0x1B;
  h[1] = 0x7B;
  h[2] = static_cast<uint8_t>(size - 3);
  h[3] = 0x7B;
  h[6] = 'S';
  h[7] = 'T';
  h[8] = 24;
  h[9] = model == sim::Model::kA ? 0x2C : 0x68;  // 300 or 360 dpi
  h[10] = 0x01;
  h[11] = 1;  // one copy
  uint8_t sum = 0x7B;
  for (size_t i = 4; i < size - 2; ++i) sum = static_cast<uint8_t>(sum + h[i]);
  h[size - 2] = sum;
  h[size - 1] = 0x7D;
  return h;
}

Bytes Settings(sim::Model model) {
  Bytes s = Packet('C', {2, 2, 1, 1});
  Append(s, Packet('X', {0}));
  if (model == sim::Model::kA) {
    Append(s, Packet('Y', {0}));
    Append(s, Packet('Z', {0}));
    Append(s, Packet('v', {0}));
  }
  Append(s, Packet('D', {7}));
  if (model == sim::Model::kA) {
    Append(s, Packet('l', {5, 5}));
    Append(s, Packet('s', {2}));
    Append(s, Packet('o', {0, 0}));
  } else {
    Append(s, Packet('s', {1}));
    Append(s, Packet('N', {0}));
  }
  Append(s, Packet('G', {}));
  return s;
}

Bytes Label(int lines, int dots) {
  Bytes l = Packet('L', {static_cast<uint8_t>(lines), 0, 0, 0});
  Append(l, Packet('T', {0, 0}));
  int bytes = (dots + 7) / 8;
  for (int i = 0; i < lines; ++i) {
    Bytes line = {0x1B, 0x2E, 0, 0, 0, 1, static_cast<uint8_t>(dots), static_cast<uint8_t>(dots >> 8)};
    line.resize(8 + bytes, 0);
    int k = i % dots;
    line[8 + k / 8] = static_cast<uint8_t>(0x80 >> (k % 8));
    Append(l, line);
  }
  l.push_back(0x0C);
  return l;
}

Bytes JobEnd() { return {0x1B, 0x7B, 0x03, 0x40, 0x40, 0x7D}; }

Bytes TwoLabelJob(sim::Model model) {
  Bytes job = JobHeader(model);
  Append(job, Settings(model));
  Append(job, Label(3, 64));
  Append(job, Label(2, 48));
  Append(job, JobEnd());
  return job;
}

}  // namespace sim_test
