// The sheet context: how it is built from the headers, checked and released.
#include <gtest/gtest.h>
