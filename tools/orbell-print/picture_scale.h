// A black-and-white picture resized by nearest pixel, so the driver gets it dot for dot at the size it
// prints: a blit instead of the engine's general stretching, with the same pixels chosen.
#pragma once
#include "source_picture.h"

namespace orbell_print {

// `p` is 1 bpp; the copy has the same colour table.
SourcePicture ScaleBlackAndWhite(const SourcePicture& p, int width, int height);

}  // namespace orbell_print
