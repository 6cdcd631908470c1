// The stored layouts, pinned at compile time: a DEVMODE written by one build must read the same in
// every other build of its model.
#include "driver/common/model_tables.h"
#include "driver/common/private_devmode.h"
#include "driver/common/tape_status.h"

namespace {

constexpr bool A = kModelA;

static_assert(sizeof(DEVMODEW) == 220);
static_assert(sizeof(PRIVATE_DEVMODE) == (A ? 2692 : 2676));
static_assert(sizeof(DEVMODE_BUFFER) == (A ? 2696 : 2680));
static_assert(offsetof(DEVMODE_BUFFER, privateValue) == (A ? 2692 : 2676));
static_assert(kPrivateDevModeSize == (A ? 2472 : 2456) && kPrivateDevModeSize == (A ? 0x9A8 : 0x998));
static_assert(kDevModeSignature == 0x28116119 && kAppMarker == 0x03030303);
static_assert(kDevModeSpecVersion == 0x401 && kDevModeDriverVersion == 0x535);
static_assert(kDriverDevModeFields == 0x107);

// Offset and width of every field of the private part.
#define FIELD_AT(name, offset, width) \
  static_assert(offsetof(PRIVATE_DEVMODE, name) == (offset) && sizeof(PRIVATE_DEVMODE::name) == (width), #name)
FIELD_AT(identityText, 220, 32);
FIELD_AT(appMarker, 252, 4);
FIELD_AT(appReserved, 256, 4);
FIELD_AT(appLabelLength, 260, 4);
FIELD_AT(appRasterMode, 264, 4);
FIELD_AT(appHalfCutMode, 268, 4);
FIELD_AT(appFlags, 272, 4);
FIELD_AT(appName, 276, 64);
FIELD_AT(appSubName, 340, 32);
FIELD_AT(priorityFlagsCopy, 372, 4);
FIELD_AT(cutValue, 376, 4);
FIELD_AT(appOffset, 380, 4);
FIELD_AT(appFlags2, 384, 4);
FIELD_AT(appBlock, 388, 2048);
FIELD_AT(customLength, 2436, 128);
FIELD_AT(mirrorIndex, 2564, 4);
FIELD_AT(autoCutAtEnd, 2568, 4);
FIELD_AT(resolutionIndex, 2572, 4);
FIELD_AT(threshold, 2576, 4);
FIELD_AT(density, 2580, 4);
FIELD_AT(ditherId, 2584, 4);
FIELD_AT(colorAdjustment, 2588, 24);
FIELD_AT(tapeCutIndex, 2612, 4);
FIELD_AT(halfCutIndex, 2616, 4);
FIELD_AT(confirmTapeWidth, 2620, 4);
FIELD_AT(perUserValue, 2624, 4);
FIELD_AT(showPreview, 2628, 4);
FIELD_AT(installTime, 2632, 16);
FIELD_AT(usageLogFlag, 2648, 4);
FIELD_AT(confirmSettings, 2652, 4);
FIELD_AT(speedId, 2656, 4);
FIELD_AT(cutLabelShiftWidth, 2660, 2);
FIELD_AT(cutLabelShiftLength, 2662, 2);
FIELD_AT(halfCutContinuousIndex, 2664, 4);
#if defined(ORBELL_MODEL_A)
FIELD_AT(catchPrint, 2668, 4);
FIELD_AT(catchPrintActive, 2672, 4);
FIELD_AT(detectHalfCutError, 2676, 4);
FIELD_AT(priorityFlags, 2680, 1);
FIELD_AT(reserved, 2681, 3);
FIELD_AT(reverseForWinder, 2684, 4);
FIELD_AT(signature, 2688, 4);
#else
FIELD_AT(priorityFlags, 2668, 1);
FIELD_AT(reserved, 2669, 3);
FIELD_AT(signature, 2672, 4);
#endif
#undef FIELD_AT

// The identity text: 28 characters and a terminator in a 32-byte field.
static_assert(sizeof(kIdentityText) == 29);

// Model tables: rows of 40, 12 and 8 bytes; 15 or 8 tapes and one resolution, each with an end row.
static_assert(sizeof(TAPE_TABLE) == 40 && sizeof(RESOLUTION_TABLE) == 12 && sizeof(OPTION_TABLE) == 8);
static_assert(std::size(kTapeTable) == (A ? 16 : 9));
static_assert(kTapeTable[std::size(kTapeTable) - 1].stringId == 0 && kTapeTable[std::size(kTapeTable) - 1].paperCode == -1);
static_assert(std::size(kResolutionTable) == 2 && kResolutionTable[1].stringId == 0 && kResolutionTable[1].dpi == -1);
static_assert(std::size(kTapeCutTable) == 4 && std::size(kHalfCutTable) == 3);
static_assert(std::size(kHalfCutContinuousTable) == 3 && std::size(kMirrorTable) == 3);
static_assert(kMirrorTable[2].value == -1 && kTapeCutTable[3].value == 0);
static_assert(std::size(kPaperSourceTable) == 1 && std::size(kMediaTypeTable) == 1);
static_assert(kTapeStatusBlockSize == (A ? 78 : 24));
static_assert(sizeof(USER_DIALOG_SETTINGS) == 12);

}  // namespace
