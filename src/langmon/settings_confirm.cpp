// The print settings in effect: the job's choices, limited by what the loaded cartridge allows, the
// rewrites of the stream that follow from the user's preferences, and the question that shows them.
#include <cstdlib>

#include "driver/common/model.h"
#include "driver/common/string_helpers.h"
#include "langmon/data_path.h"
#include "langmon/lmui_commands.h"
#include "langmon/message_text.h"
#include "langmon/port_guard.h"
#include "langmon/port_record.h"
#include "langmon/status_block.h"

namespace {

// Header bytes.
constexpr int kConfirmSettings = 2178, kSpeed = 2179, kPreferences = 2180, kCut = 2181, kHalfCut = 2182,
              kDensity = 2183, kMirror = 2184;
// Preference flags.
constexpr BYTE kKeepCut = 0x01, kRewriteCut = 0x02, kKeepMirror = 0x04;
constexpr DWORD kSpeedHigh = 0, kSpeedLow = 1, kSpeedMedium = 2;

// The cartridge's restriction bits, from the long-tape block or from byte 22.
struct Restrictions {
  // The first two forbid a function; invertMirror instead flips the mirror setting, whichever way
  // the job chose it.
  bool noCut, noHalfCut, invertMirror;
};

// The same three restrictions sit at different bits in the two layouts: no cut is 0x04 in the
// long-tape byte but 0x20 in the ordinary one. Model B reads just the ordinary byte.
Restrictions ReadRestrictions(const LM_PORT_RECORD* port) {
  const BYTE* s = port->Status;
  if constexpr (kModelA) {
    if (IsExtendedStatus(port)) {
      BYTE r = s[status::kLongTapeRestrictions];
      return {(r & 0x04) != 0, (r & 0x02) != 0, (r & 0x08) != 0};
    }
  }
  BYTE r = s[status::kRestrictions];
  return {(r & 0x20) != 0, (r & 0x10) != 0, (r & 0x02) != 0};
}

// With an extended status the byte before the restrictions gives the limit: 0 is low, 1 is medium,
// and other values leave the speed alone. In the ordinary byte 0x04 is tested last, so low wins
// over medium when both bits are set.
void LimitSpeed(LM_PORT_RECORD* port) {
  const BYTE* s = port->Status;
  if constexpr (kModelA) {
    if (IsExtendedStatus(port)) {
      BYTE v = s[status::kLongTapeRestrictions - 1];
      if (v == 0) port->EffectiveSpeed = kSpeedLow;
      if (v == 1) port->EffectiveSpeed = kSpeedMedium;
      return;
    }
  }
  BYTE r = s[status::kRestrictions];
  if (kModelA && (r & 0x40)) port->EffectiveSpeed = kSpeedMedium;
  if (r & 0x04) port->EffectiveSpeed = kSpeedLow;
}

void ClearOverrides(LM_PORT_RECORD* port) {
  port->CutOverride = port->CutOverrideValue = 0;
  port->HalfCutOverride = port->HalfCutOverrideValue = 0;
  port->DensityOverride = port->DensityOverrideValue = 0;
  port->MirrorOverride = 0;
}

// Settles two sets of fields: the Effective values shown to the user, and the Override values that
// tell the sending step to rewrite the stream. With a no-cut cartridge, preferences 0 clear
// EffectiveCut alone, 0x02 also sets CutOverride to 1 with value 2, and 0x01 or 0x03 leave both
// the job's cut and the stream unchanged.
void ApplyRestrictions(LM_PORT_RECORD* port) {
  BYTE prefs = port->JobHeader[kPreferences];
  Restrictions r = ReadRestrictions(port);
  if (!(prefs & kKeepCut)) {
    if (r.noCut) port->EffectiveCut = 0;
    if (r.noHalfCut) port->EffectiveHalfCut = 0;
  }
  bool densityLimit = !kModelA && (port->Status[status::kRestrictions] & 0x08);
  // Model B's density limit applies while kRewriteCut is clear: the shown density becomes 3. If
  // kKeepCut is set as well, the override further down also puts 3 into the stream.
  if (!kModelA && !(prefs & kRewriteCut) && densityLimit) port->EffectiveDensity = 3;
  // On model A a job already at low speed skips the limit, since a medium limit would otherwise
  // raise it.
  if (kModelA ? port->EffectiveSpeed != kSpeedLow : true) LimitSpeed(port);
  // An exclusive or, so a mirrored job becomes unmirrored and the reverse. With kKeepMirror the
  // shown value stays and MirrorOverride is set instead.
  if (!(prefs & kKeepMirror) && r.invertMirror) port->EffectiveMirror ^= 1;
  // Clears what an earlier job left, and must come before the overrides are set below.
  ClearOverrides(port);
  if (!(prefs & kKeepCut) && (prefs & kRewriteCut)) {
    if (r.noCut) port->CutOverride = 1, port->CutOverrideValue = 2;
    if (r.noHalfCut) port->HalfCutOverride = 1, port->HalfCutOverrideValue = 1;
  }
  if (!kModelA && (prefs & kKeepCut) && !(prefs & kRewriteCut) && densityLimit)
    port->DensityOverride = 1, port->DensityOverrideValue = 3;
  if ((prefs & kKeepMirror) && r.invertMirror) port->MirrorOverride = 1;
}

void TakeHeaderSettings(LM_PORT_RECORD* port) {
  const BYTE* h = port->JobHeader;
  port->EffectiveCut = h[kCut] < 2 ? 1 : 0;
  port->EffectiveHalfCut = h[kHalfCut] == 0 ? 1 : 0;
  // The header stores density with an offset of 10: byte 7 means -3 and byte 13 means 3. The
  // negative value survives in the DWORD because the reader casts it back to int.
  port->EffectiveDensity = DWORD(int(h[kDensity]) - 10);
  if (kModelA)
    port->EffectiveSpeed = h[kSpeed] == 1 ? kSpeedHigh : h[kSpeed] == 3 ? kSpeedMedium : kSpeedLow;
  else
    port->EffectiveSpeed = h[kSpeed] == 1 ? kSpeedHigh : kSpeedLow;
  port->EffectiveMirror = h[kMirror] == 1 ? 1 : 0;
}

// Builds the question in one fixed buffer of 512 characters, terminator included, with used_ as
// the place for the next piece.
class Text {
 public:
  // One line: the format of `lineId` with the text of `valueId` (itself formatted with `value`).
  void Line(DWORD lineId, DWORD valueId, int value = 0) {
    WCHAR format[128], valueFormat[64], valueText[64];
    LoadMessageText(lineId, format, 128);
    LoadMessageText(valueId, valueFormat, 64);
    // The value is formatted first and then placed into the line's format, so each message can be
    // worded by itself; a value text without a placeholder ignores the number.
    FormatStringW(valueText, 64, valueFormat, value);
    Append(format, valueText);
  }
  void Plain(DWORD id) {
    WCHAR line[128];
    LoadMessageText(id, line, 128);
    // Passed as an argument and not as the format, so a percent sign in the message stays plain
    // text.
    Append(u"%s", line);
  }
  LPCWSTR get() const { return text_; }

 private:
  void Append(LPCWSTR format, LPCWSTR value) {
    // Once the buffer is full, further lines are dropped.
    if (used_ >= kChars - 1) return;
    used_ += FormatStringW(text_ + used_, kChars - used_, format, value);
  }
  static constexpr int kChars = 512;
  WCHAR text_[kChars] = {};
  int used_ = 0;
};

DWORD YesNo(DWORD on) { return on ? 7201 : 7202; }

// Model A picks the sign by message and passes the amount, so -3 gives 7223 with 3. Model B passes
// the number as it is, and zero shares 7221 with negative values.
void DensityLine(Text& t, int density) {
  if (kModelA) {
    DWORD id = density > 0 ? 7222 : density < 0 ? 7223 : 7224;
    t.Line(7104, id, std::abs(density));
  } else {
    t.Line(7104, density > 0 ? 7222 : 7221, density);
  }
}

DWORD SpeedText(DWORD speed) {
  if (speed == kSpeedHigh) return 7211;
  return kModelA && speed == kSpeedMedium ? 7213 : 7212;
}

}  // namespace

// The settings are worked out before the question is considered, so the Effective and Override
// fields are set even when nothing is asked. Header settings come first because the restrictions
// adjust them. Without a request for the question the result is true; otherwise any answer but Yes
// gives false.
bool ConfirmPrintSettings(LM_PORT_RECORD* port) {
  TakeHeaderSettings(port);
  ApplyRestrictions(port);
  if (port->JobHeader[kConfirmSettings] != 1) return true;
  Text t;
  t.Plain(7101);
  t.Line(7102, YesNo(port->EffectiveCut));
  t.Line(7103, YesNo(port->EffectiveHalfCut));
  DensityLine(t, int(port->EffectiveDensity));
  t.Line(7105, SpeedText(port->EffectiveSpeed));
  t.Line(7106, YesNo(port->EffectiveMirror));
  t.Plain(7107);
  LmPortNames names = ReadPortNames(port);
  return SendMessageBoxForce(port, port->MonitorSession, t.get(), names.DriverName) == IDYES;
}
