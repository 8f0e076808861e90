// Preprocessed by CTest for other floating-point units: the simulation's
// guard must refuse x87 arithmetic and let SSE2 arithmetic through.
#include "sim/fp_eval.h"

int main() { return 0; }
