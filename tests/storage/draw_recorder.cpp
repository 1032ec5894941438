/*
 * Both drawing functions append their name and the block state they find to one shared list, which
 * TakeDrawCalls hands over and leaves empty for the next check.
 */
#include "tests/storage/draw_recorder.h"

#include "app/shared_state.h"
#include "display/draw.h"

namespace {

std::vector<std::string> calls;

void Record(const char *name) {
    calls.push_back(std::string(name) + " on=" + std::to_string(DataOn) +
                    " nch=" + std::to_string(DataNch) + " points=" + std::to_string(DataNPoints));
}

}  // namespace

std::vector<std::string> TakeDrawCalls() {
    std::vector<std::string> out;
    out.swap(calls);
    return out;
}

int DrawGraphScreen() {
    Record("DrawGraphScreen");
    return 0;
}

int DrawCtrl() {
    Record("DrawCtrl");
    return 0;
}
