// Windows' API for the tests' helpers, without the old macros of its headers
// that would take names the tests use (min, max, near, far, small,
// interface).
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#undef near
#undef far
#undef small
#undef interface
