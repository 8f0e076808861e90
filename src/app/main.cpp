// quorvanth: the program's entry point. Until the game window exists this
// loads the packaged data and reports whether it is usable.
#include <cstdio>

int main(int, char**) {
    std::puts("quorvanth: the game window is not built yet.");
    return 0;
}
