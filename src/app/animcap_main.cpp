// quorvanth-animcap: the animation capture, a program of its own. It stages
// two heroes and a test foe in a small window, plays twelve seconds of
// scripted attacks through the battle view and prints the attack clips the
// view chose; the window stays open for watching or recording.
#include "app/desktop_run.h"

int main(int argc, char** argv) { return qv::app::run_animation_capture(argc, argv); }
