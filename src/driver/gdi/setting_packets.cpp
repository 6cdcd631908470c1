// The short setting packets behind the job header, in the order the printer applies them.
#include "driver/common/command_packet.h"
#include "driver/gdi/job_header.h"
#include "driver/gdi/model_fields.h"

namespace {

struct PacketSink {
  BYTE* out;
  int size = 0;
  void Put(BYTE command, std::initializer_list<BYTE> params) {
    size += FrameCommandPacket(out + size, command, params.size() ? params.begin() : nullptr,
                               static_cast<int>(params.size()));
  }
};

// Cut and half cut: which cutter passes run, as the printer's four cut parameters.
void PutCut(PacketSink& s, const JOB_CHOICES& c) {
  BYTE a = c.halfCutGranted ? 2 : 3;
  if (c.cutValue == 0) s.Put('C', {a, static_cast<BYTE>(c.halfCutGranted ? 2 : 1), 1, 1});
  else if (c.cutValue == 1) s.Put('C', {a, 0, 1, 1});
  else s.Put('C', {0, 0, 0, 0});
}

BYTE SpeedPacketValue(PrintSpeed s) { return s == PrintSpeed::kLow ? 1 : s == PrintSpeed::kMedium ? 2 : 0; }

// The printer keeps the application's per-page preferences when asked to.
bool WantsPriority(const PDEV* p) {
  return (p->dm->priorityFlags & 0x03) || (p->escapeOverrides.flagByte & 0x01);
}

}  // namespace

int BuildSettingPackets(const PDEV* p, const JOB_CHOICES& c, BYTE* out) {
  const PRIVATE_DEVMODE* dm = p->dm;
  PacketSink s{out};
  PutCut(s, c);
  s.Put('X', {static_cast<BYTE>(c.halfCutContinuous == 1)});
  if constexpr (kModelA) {
    s.Put('Y', {CatchPrintActive(*dm)});
    s.Put('Z', {0});
    s.Put('v', {DetectHalfCutError(*dm)});
  }
  s.Put('D', {static_cast<BYTE>(c.density + 5)});
  if constexpr (kModelA) {
    s.Put('l', {static_cast<BYTE>(dm->cutLabelShiftWidth + 5), static_cast<BYTE>(dm->cutLabelShiftLength + 5)});
  }
  s.Put('s', {SpeedPacketValue(c.speed)});
  if (WantsPriority(p)) s.Put('y', {});
  if constexpr (kModelA) {
    s.Put('o', {static_cast<BYTE>(c.marked ? dm->appFlags2 & 0x03 : 0), 0});
  } else {
    s.Put('N', {static_cast<BYTE>(c.marked && !(dm->appFlags & kAppFlagModelBPacket))});
  }
  s.Put('G', {});
  return s.size;
}
