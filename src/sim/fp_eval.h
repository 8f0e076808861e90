// The simulation's results are pinned to IEEE binary64 with every operation
// rounded to its own type. A target that evaluates in wider registers (the
// x87 unit without SSE2: FLT_EVAL_METHOD 2) rounds differently from the first
// tick on, so its replays would not match; it is refused here, at compile time.
#pragma once

#include <float.h>  // the compiler's own header: needs no C++ library for the target

#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "quorvanth_sim: this target evaluates floating point wider than the type (FLT_EVAL_METHOD != 0, e.g. x87 without SSE2), so replays would not re-run to the same hash; build with SSE2 arithmetic (-msse2 -mfpmath=sse) or for a 64-bit target"
#endif
