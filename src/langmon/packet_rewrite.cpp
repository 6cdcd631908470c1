// Setting packets the monitor changes on their way to the printer: the cut packet for pre-cut labels and
// under the cartridge's restrictions, the density under its override, and the label winder's packets.
// Only packets of their command's own length are touched; the checksum is the low byte of the sum of
// the command and its parameters.
#include "driver/common/model.h"
#include "langmon/data_path.h"
#include "langmon/port_record.h"
#include "langmon/status_block.h"

namespace {

constexpr DWORD kCutPacketBytes = 10;  // ESC { 07 C a b c d sum }
constexpr DWORD kOneParamBytes = 7;    // ESC { 04 x p sum }
constexpr BYTE kWidth36 = 6;
constexpr BYTE kPreCutLoaded = 0x80;
constexpr DWORD kWinderAttached = 2;

void SumCut(BYTE* p) { p[8] = BYTE('C' + p[4] + p[5] + p[6] + p[7]); }

void SetOneParam(BYTE* p, BYTE command, BYTE value) {
  p[2] = 4;
  p[3] = command;
  p[4] = value;
  p[5] = BYTE(command + value);
  p[6] = '}';
}

bool IsPacket(const BYTE* p, DWORD length, BYTE command, DWORD want) {
  return p && length == want && p[2] == want - 3 && p[3] == command;
}

// Half cut 2 becomes 3, and then cut 2 becomes 1.
bool SplitHalfCut(BYTE* p) {
  if (p[4] != 2) return false;
  p[4] = 3;
  if (p[5] == 2) p[5] = 1;
  return true;
}

}  // namespace

bool RewriteCutPacket(LM_PORT_RECORD* port, BYTE* packet, DWORD length) {
  if (!IsPacket(packet, length, 'C', kCutPacketBytes)) return false;
  const BYTE* s = port->Status;
  if (s[status::kWidthCode] != kWidth36 || !(s[status::kPreCutFlags] & kPreCutLoaded)) return false;
  if (!SplitHalfCut(packet)) return false;
  SumCut(packet);
  return true;
}

bool RewriteWinderY(LM_PORT_RECORD* port, BYTE* packet, DWORD length) {
  if (!kModelA || port->WinderMode != kWinderAttached || !IsPacket(packet, length, 'Y', kOneParamBytes)) return false;
  SetOneParam(packet, 'Y', 0);
  return true;
}

bool RewriteWinderZ(LM_PORT_RECORD* port, BYTE* packet, DWORD length) {
  if (!kModelA || port->WinderMode != kWinderAttached || !IsPacket(packet, length, 'Z', kOneParamBytes)) return false;
  SetOneParam(packet, 'Z', 1);
  return true;
}

bool RewriteCutOverride(LM_PORT_RECORD* port, BYTE* packet, DWORD length) {
  if (!IsPacket(packet, length, 'C', kCutPacketBytes) || !OverridesActive(port, kOverrideCut)) return false;
  bool changed = false;
  if (port->CutOverride && port->CutOverrideValue == 2) {
    for (int i = 4; i < 8; ++i) packet[i] = 0;
    changed = true;
  }
  if (port->HalfCutOverride && port->HalfCutOverrideValue == 1) changed |= SplitHalfCut(packet);
  if (changed) SumCut(packet);
  return changed;
}

bool RewriteDensity(LM_PORT_RECORD* port, BYTE* packet, DWORD length) {
  if (!port->DensityOverride || !IsPacket(packet, length, 'D', kOneParamBytes)) return false;
  SetOneParam(packet, 'D', BYTE(port->DensityOverrideValue + 5));
  return true;
}

bool OverridesActive(const LM_PORT_RECORD* port, DWORD mask) {
  DWORD active = 0;
  if (port->CutOverride || port->HalfCutOverride) active |= kOverrideCut;
  if (port->DensityOverride) active |= kOverrideDensity;
  if (port->MirrorOverride) active |= kOverrideMirror;
  return (active & mask) != 0;
}
