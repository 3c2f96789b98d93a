#pragma once

// The grid point is part of the installed interface; the construction uses
// that very type.
#include "gridpoly/point.h"
