// The model this build is for, chosen by ORBELL_MODEL_A / ORBELL_MODEL_B, and the tables both models
// share.
#pragma once
#if defined(ORBELL_MODEL_A) && !defined(ORBELL_MODEL_B)
#include "driver/common/model_a/model_data.h"
#elif defined(ORBELL_MODEL_B) && !defined(ORBELL_MODEL_A)
#include "driver/common/model_b/model_data.h"
#else
#error "compile the driver common library with exactly one of ORBELL_MODEL_A, ORBELL_MODEL_B"
#endif

// Choices offered by the options page; the DEVMODE stores the row index, the job header the value.
inline constexpr OPTION_TABLE kTapeCutTable[] = {
    {331, 0},  // cut after every label
    {332, 1},  // cut after the job
    {333, 2},  // no cut
    {0, 0},
};
inline constexpr OPTION_TABLE kHalfCutTable[] = {
    {341, 0},  // half cut
    {342, 1},  // no half cut
    {0, 0},
};
inline constexpr OPTION_TABLE kHalfCutContinuousTable[] = {
    {343, 0},  // labels stay joined
    {344, 1},  // labels separated
    {0, 0},
};
inline constexpr OPTION_TABLE kMirrorTable[] = {
    {351, 0},  // off
    {352, 1},  // on
    {0, -1},
};
// Neither model has paper sources or media types to offer: both tables hold only their end row.
inline constexpr OPTION_TABLE kPaperSourceTable[] = {{0, -1}};
inline constexpr OPTION_TABLE kMediaTypeTable[] = {{0, -1}};

// Paper codes tried in order for the default tape: 262 (18 mm) is present in both models.
inline constexpr INT16 kPaperPreference[] = {262, 280, 309, -1};

// Lengths in 0.1 mm that a caller may give for a continuous tape.
inline constexpr INT32 kMinLabelLength = 100;
inline constexpr INT32 kMaxLabelLength = 30000;
// Custom length of a continuous row in fresh defaults.
inline constexpr INT32 kDefaultCustomLength = 10600;
// Entries of the DEVMODE's per-row custom length array.
inline constexpr int kCustomLengthEntries = 32;
