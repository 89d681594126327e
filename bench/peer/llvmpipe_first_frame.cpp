// llvmpipe_first_frame.cpp: the peer's start-up, for bench/startup.sh: create an OSMesa context
// (llvmpipe), render one demo frame (clear, textured square, read-back) and exit.
// Exit status 0 when the frame was drawn, 2 when this build or machine has no OSMesa.
#include <cstdio>

#include "bench/peer/llvmpipe_frame.h"

int main() {
    if (!peer::LlvmpipeFrame::available()) {
        std::fprintf(stderr, "llvmpipe_first_frame: OSMesa absent\n");
        return 2;
    }
    peer::LlvmpipeFrame frame;
    if (!frame.ok()) return 2;
    frame.renderFrame();
    return frame.image().empty() ? 1 : 0;
}
