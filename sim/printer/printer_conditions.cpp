#include "printer/printer_conditions.h"

namespace sim {
namespace {

constexpr Condition Error(std::string_view name, uint8_t error, uint8_t flags = 0, uint8_t flags2 = 0) {
  return {.name = name, .error = error, .flags = flags, .flags2 = flags2};
}

constexpr Condition Phase(std::string_view name, uint8_t phase, BytePatch p = {}) {
  return {.name = name, .phase = phase, .patch = {p}};
}

constexpr Condition Cartridge(std::string_view name, BytePatch p1, BytePatch p2 = {}, BytePatch p3 = {}) {
  return {.name = name, .patch = {p1, p2, p3}, .cartridge = true};
}

constexpr Condition LongTape(std::string_view name, uint8_t extended, uint32_t total, uint32_t used,
                             BytePatch p = {}) {
  return {.name = name, .patch = {p}, .extended = extended, .total = total, .used = used, .cartridge = true};
}

constexpr BytePatch Set(uint8_t at, uint8_t value) { return {at, value, false}; }
constexpr BytePatch Bit(uint8_t at, uint8_t value) { return {at, value, true}; }

constexpr Condition kConditions[] = {
    Error("cover open", 69, 0x80),
    Error("tape end", 66, 0, 0x40),
    Error("label not found", 67, 0, 0x20),
    Error("cutter fault", 1, 0x02),
    Error("overheated", 21, 0x04),
    Error("motor fault", 48, 0x01),
    Error("low voltage", 34, 0x08),
    Error("switched off", 35, 0x20),
    Error("stopped at the printer", 32, 0x10),
    Error("tape left at the outlet", 36, 0, 0x04),
    Error("low temperature", 85),
    Error("label jam", 86),
    Error("label cut mid-way", 96),
    // The cutter units, the winder and the long-tape cartridge.
    Error("half-cut unit missing", 80),
    Error("tape-cut unit missing", 81),
    Error("half-cut unit came off", 82),
    Error("tape-cut unit came off", 83),
    Error("winder cover open", 84),
    Error("tape cut by the half cut", 87),
    Error("XL tape length unreadable", 88),
    Error("XL tape length unreadable 89", 89),
    Error("winder connected", 94),
    Error("winder fault", 95),
    Phase("busy", 16),
    Phase("busy 18", 18),
    Phase("feeding", 17),
    Phase("firmware update", 19),
    Phase("held by another connection", 1),
    Phase("held by another connection 3", 3),
    Phase("winder stopped", 32, Set(kWinderByte, 1)),
    {.name = "label winder attached", .patch = {Set(kWinderByte, 1)}},
    // What the cartridge tells about itself.
    Cartridge("unknown cartridge", Set(kWidthByte, 0xFF)),
    Cartridge("tape type unreadable", Set(kTapeTypeReadByte, 0)),
    Cartridge("cleaning tape", Set(kKindByte, 0x90)),
    Cartridge("transfer tape", Set(kKindByte, 1)),
    Cartridge("pre-cut 36 mm tape", Set(kWidthByte, 6), Bit(kPreCutByte, 0x80)),
    Cartridge("mirror inverted", Bit(kRestrictionByte, 0x02)),
    Cartridge("low speed only", Bit(kRestrictionByte, 0x04)),
    Cartridge("no half cut", Bit(kRestrictionByte, 0x10)),
    Cartridge("no tape cut", Bit(kRestrictionByte, 0x20)),
    Cartridge("medium speed only", Bit(kRestrictionByte, 0x40)),
    Cartridge("kind 16 tape", Set(kKindByte, 16)),
    Cartridge("kind 17 tape", Set(kKindByte, 17)),
    Cartridge("kind 112 tape", Set(kKindByte, 112)),
    Cartridge("kind 99 tape 8E", Set(kKindByte, 99), Set(kSubKindByte, 0x8E)),
    Cartridge("kind 99 tape 9E", Set(kKindByte, 99), Set(kSubKindByte, 0x9E)),
    Cartridge("kind 102 tape AE", Set(kKindByte, 102), Set(kSubKindByte, 0xAE)),
    Cartridge("kind 102 tape BE", Set(kKindByte, 102), Set(kSubKindByte, 0xBE)),
    // Kind 151 carries its identifier big-endian at 59..60: 700 = 02 BC, 701 = 02 BD.
    Cartridge("kind 151 tape 700", Set(kKindByte, 151), Set(kCartridgeIdByte, 0x02), Set(kCartridgeIdByte + 1, 0xBC)),
    Cartridge("kind 151 tape 701", Set(kKindByte, 151), Set(kCartridgeIdByte, 0x02), Set(kCartridgeIdByte + 1, 0xBD)),
    // A long tape of 10000 units, with what is used of it.
    LongTape("long tape", 1, 10000, 0),
    LongTape("long tape at 95", 1, 10000, 9500),
    LongTape("long tape at 100", 1, 10000, 10000),
    LongTape("long tape at 105", 1, 10000, 10500),
    LongTape("long tape invalid", 2, 0, 0),
    LongTape("long tape medium speed", 1, 10000, 0, Set(kLongSpeedByte, 1)),
    LongTape("long tape no half cut", 1, 10000, 0, Bit(kLongRestrictionByte, 0x02)),
    LongTape("long tape no tape cut", 1, 10000, 0, Bit(kLongRestrictionByte, 0x04)),
    LongTape("long tape mirror inverted", 1, 10000, 0, Bit(kLongRestrictionByte, 0x08)),
};

}  // namespace

const Condition* FindCondition(std::string_view name) {
  for (const Condition& c : kConditions)
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace sim
