// Turns the band bitmap into one label of the print stream: label length, leading blank lines and one
// raster line per line across the tape.
#pragma once
#include "driver/gdi/pdev.h"

void SendBandRaster(PDEV* p);
