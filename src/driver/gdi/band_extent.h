// Drawn extents narrowed to their dots and turned into the coordinates of the band being sent.
#pragma once
#include <windows.h>

#include "driver/gdi/pdev.h"

// Dots left..right-1 of a line of `count` dots.
struct DOT_SPAN {
  INT32 count;
  INT32 left;
  INT32 right;
};
static_assert(sizeof(DOT_SPAN) == 12);

// Moves left up to the span's first dot that is not white (1 = white) and right down to one past its
// last; with none, left meets right. Direction 0 counts dots from the line's start, 1 from its end.
// A span of count 0 is left alone; one reaching past the line is first cut to it.
void NarrowSpan(DOT_SPAN* span, const BYTE* line, int direction);

// The record's drawn extent in the current band's coordinates: unchanged for bands stacked down the
// page (17), mirrored in both axes against the band (x becomes width - 1 - x) for the other odd
// orientation codes, turned a quarter (x becomes height - 1 - y, y becomes x) for the even ones; an
// empty extent turned gives the empty rectangle.
RECTL ExtentToBand(const PDEV* p);
// Item n (from 1) of the rectangle list, turned the same way against the current band, or against the
// page when there is one band. Item 0 answers the item count; otherwise TRUE, or FALSE for no such item.
INT32 ListItemToBand(const PDEV* p, int item, RECTL* out);
// Item n (from 1) with its value; item 0 answers the item count, a missing item FALSE.
INT32 GetListItem(const PDEV* p, int item, RECTL* rect, UINT16* value);
// Sorts the list (selection sort) by the edge that leads in the band direction: the left edge for
// bands side by side, the top edge for bands stacked down; code 34 by the right edge counted from
// the page width, code 33 by the bottom edge counted from the page height.
void SortRectList(PDEV* p);
