#include "stream_decoder/stream_decoder.h"

namespace decoder {
namespace {

uint32_t U16(std::span<const uint8_t> d, size_t at) { return d[at] | (d[at + 1] << 8); }
uint32_t U32(std::span<const uint8_t> d, size_t at) { return U16(d, at) | (U16(d, at + 2) << 16); }

std::u16string Text(std::span<const uint8_t> d, size_t at, size_t units) {
  std::u16string s;
  for (size_t i = 0; i < units; ++i) {
    char16_t c = static_cast<char16_t>(U16(d, at + 2 * i));
    if (!c) break;
    s.push_back(c);
  }
  return s;
}

// Blocks behind the header, by escape flag: preview (bit 0), result log (bit 1 or 16), error log (bit 4).
std::vector<size_t> BlockSizes(uint32_t flags) {
  std::vector<size_t> sizes;
  if (flags & 0x1) sizes.push_back(524);
  if (flags & 0x10002) sizes.push_back(520);
  if (flags & 0x10) sizes.push_back(524);
  return sizes;
}

struct Reader {
  std::span<const uint8_t> d;
  size_t at = 0;
  DecodedStream out;
  bool Fail(const std::string& why) {
    out.error = why + " at byte " + std::to_string(at);
    return false;
  }
  bool More() const { return at < d.size(); }
};

bool ReadRaster(Reader& r, RasterLine* line) {
  if (r.at + 8 > r.d.size() || r.d[r.at] != 0x1B || r.d[r.at + 1] != 0x2E) return false;
  if (r.d[r.at + 2] != 0 || r.d[r.at + 5] != 1) return r.Fail("raster line with compression or count");
  line->vDensity = r.d[r.at + 3];
  line->hDensity = r.d[r.at + 4];
  line->dots = static_cast<int>(U16(r.d, r.at + 6));
  size_t bytes = static_cast<size_t>(line->dots) / 8;
  if (line->dots % 8 || r.at + 8 + bytes > r.d.size()) return r.Fail("raster line length");
  std::span<const uint8_t> bits = r.d.subspan(r.at + 8, bytes);
  line->bits.assign(bits.begin(), bits.end());
  r.at += 8 + bytes;
  return true;
}

bool ReadPacket(Reader& r, uint8_t command, CommandPacket* p) {
  size_t size = 0;
  if (!ReadCommandPacket(r.d, r.at, p, &size) || p->command != command) return false;
  if (!p->checksumOk) return r.Fail("bad checksum");
  r.at += size;
  return true;
}

bool ReadLabel(Reader& r) {
  DecodedLabel label;
  CommandPacket p;
  if (!ReadPacket(r, 0x4C, &p) || p.params.size() != 4) return r.Fail("expected label length");
  label.length = U32(p.params, 0);
  if (!ReadPacket(r, 0x54, &p) || p.params.size() != 2) return r.Fail("expected leading blank lines");
  label.lead = U16(p.params, 0);
  RasterLine line;
  while (ReadRaster(r, &line)) label.lines.push_back(std::move(line));
  if (!r.out.error.empty()) return false;
  if (r.More() && r.d[r.at] == 0x0C) {
    label.pageEnd = true;
    ++r.at;
  }
  r.out.labels.push_back(std::move(label));
  return true;
}

bool ReadHeaderAndSettings(Reader& r, PrinterModel model) {
  size_t size = JobHeaderSize(model);
  if (r.d.size() < size || r.d[0] != 0x1B || r.d[1] != 0x7B || r.d[3] != 0x7B) return r.Fail("no job header");
  r.out.header = DecodeJobHeader(r.d.subspan(0, size), model);
  r.at = size;
  for (size_t b : BlockSizes(r.out.header.escapeFlags)) {
    if (r.at + b > r.d.size()) return r.Fail("short escape block");
    std::span<const uint8_t> block = r.d.subspan(r.at, b);
    r.out.blocks.emplace_back(block.begin(), block.end());
    r.at += b;
  }
  for (;;) {
    CommandPacket p;
    size_t n = 0;
    if (!ReadCommandPacket(r.d, r.at, &p, &n)) return r.Fail("expected setting packet");
    r.at += n;
    r.out.settings.push_back(p);
    if (p.command == 0x47) return true;
  }
}

}  // namespace

size_t JobHeaderSize(PrinterModel model) { return model == PrinterModel::kA ? 2190 : 2187; }

bool ReadCommandPacket(std::span<const uint8_t> d, size_t at, CommandPacket* out, size_t* size) {
  if (at + 6 > d.size() || d[at] != 0x1B || d[at + 1] != 0x7B) return false;
  size_t n = d[at + 2];
  if (n < 3 || at + 3 + n > d.size() || d[at + 2 + n] != 0x7D) return false;
  out->command = d[at + 3];
  std::span<const uint8_t> params = d.subspan(at + 4, n - 3);
  out->params.assign(params.begin(), params.end());
  uint8_t sum = out->command;
  for (uint8_t b : out->params) sum = static_cast<uint8_t>(sum + b);
  out->checksumOk = sum == d[at + 1 + n];
  *size = 3 + n;
  return true;
}

JobHeaderFields DecodeJobHeader(std::span<const uint8_t> h, PrinterModel model) {
  JobHeaderFields f;
  f.bytes.assign(h.begin(), h.end());
  size_t last = h.size() - 2;  // checksum
  uint8_t sum = 0x7B;
  for (size_t i = 4; i < last; ++i) sum = static_cast<uint8_t>(sum + h[i]);
  f.checksumOk = sum == h[last] && h[last + 1] == 0x7D && h[2] == static_cast<uint8_t>(h.size() - 3);
  f.tapeWidthMm = h[8];
  f.dpi = static_cast<int>(U16(h, 9));
  f.copies = static_cast<int>(U16(h, 11));
  f.tapeConfirm = h[13];
  f.perUser = U32(h, 14);
  f.preview = h[18];
  f.orientation = h[19];
  f.lengthMm = static_cast<int>(U16(h, 20));
  f.paper = static_cast<int>(U16(h, 23));
  f.autoCut = h[25];
  f.escapeFlags = U32(h, 26);
  f.blockBytes = static_cast<int>(U16(h, 30));
  f.usageLog = h[32];
  f.appName = Text(h, 33, 32);
  f.appSubName = Text(h, 97, 16);
  f.appBlock.assign(h.begin() + 129, h.begin() + 129 + 2048);
  f.settingsConfirm = h[2178];
  f.speed = h[2179];
  f.flagByte = h[2180];
  f.cut = h[2181];
  f.halfCut = h[2182];
  f.density = static_cast<int>(h[2183]) - 10;
  f.mirror = h[2184];
  if (model == PrinterModel::kA) {
    f.catchPrint = h[2185];
    f.winder = h[2187];
  }
  return f;
}

DecodedStream DecodeStream(std::span<const uint8_t> data, PrinterModel model) {
  Reader r;
  r.d = data;
  if (!ReadHeaderAndSettings(r, model)) return r.out;
  while (r.More()) {
    CommandPacket p;
    size_t n = 0;
    if (ReadCommandPacket(r.d, r.at, &p, &n) && p.command == 0x40 && p.params.empty()) {
      r.out.jobEnd = p.checksumOk;
      r.at += n;
      if (r.More()) r.Fail("bytes after the job end");
      break;
    }
    if (!ReadLabel(r)) return r.out;
  }
  r.out.ok = r.out.error.empty();
  return r.out;
}

}  // namespace decoder
