// The reference frame for the benchmarks: the same picture our software Direct3D 8 device
// draws, rendered by Mesa's llvmpipe through OSMesa and legacy OpenGL, so a benchmark can print
// "ours / llvmpipe" for the same work in one run.
//
// The frame: clear a 32-bit BGRA colour buffer to white and a 16-bit depth buffer to 1.0, draw
// the square (-1,-1,0)..(1,1,0) as a 4-vertex triangle strip textured from a 256 x 256 texture
// (nearest, repeat, texture colour replaces the vertex colour, no lighting, no blending, no
// culling, depth test LEQUAL with writes), seen from (0,0,-4) through a pi/4 perspective, then
// glFinish, which returns once the frame is in the client-owned colour buffer: the analogue of
// our Present, which leaves the frame in the window's buffer. Reading the image back
// (glReadPixels(GL_BGRA, GL_UNSIGNED_BYTE)) is a separate call, for checks and pictures, never
// timed. At 870 x 640 the square covers about 386 x 386 pixels.
//
// llvmpipe runs its rasterizer on LP_NUM_THREADS threads (read when the context is created;
// unset means one per CPU), so `LP_NUM_THREADS=1 ./llvmpipe_bench` gives the single-threaded
// figures (one rasterizer thread; LP_NUM_THREADS=0 rasterizes on the calling thread itself).
//
// Without OSMesa at build time (DEMO_HAVE_OSMESA undefined) the class still exists with the same
// API: available() is false and the drawing calls do nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace peer {

class LlvmpipeFrame {
public:
    static constexpr int kDemoWidth = 870;
    static constexpr int kDemoHeight = 640;
    static constexpr int kTextureSize = 256;

    // True when this build has OSMesa and a context can be created (tried once per process).
    static bool available();

    // Creates a context rendering into a client-owned width x height BGRA buffer and uploads the
    // default texture (four coloured quadrants). Check ok() afterwards.
    explicit LlvmpipeFrame(int width = kDemoWidth, int height = kDemoHeight);
    ~LlvmpipeFrame();
    LlvmpipeFrame(const LlvmpipeFrame&) = delete;
    LlvmpipeFrame& operator=(const LlvmpipeFrame&) = delete;

    bool ok() const;
    int width() const { return width_; }
    int height() const { return height_; }

    // glGetString(GL_RENDERER), e.g. "llvmpipe (LLVM 15.0.6, 256 bits)"; empty when !ok().
    std::string renderer() const;
    // llvmpipe's rasterizer thread count as configured: LP_NUM_THREADS when set, else the CPU count.
    static int threads();
    // "llvmpipe (...), 16 threads" for benchmark labels.
    std::string label() const;

    // Replaces the texture: 256 x 256 texels, X8R8G8B8 as 32-bit words (B,G,R,X in memory), rows
    // top to bottom; row 0 is v = 0.
    void setTexture(const std::uint32_t* texels);

    // The render-only demo frame: clear, draw the textured square, glFinish (the frame is then in
    // the client buffer); no read-back.
    void render();

    // Clear, then `count` textured squares of `size` x `size` pixels, one glDrawArrays each, laid
    // out in a grid that wraps over the image, then glFinish; no read-back. The vertex buffer for
    // each (count, size) is built on its first call and kept, so later calls time only the drawing.
    void renderQuads(int count, int size);

    // glReadPixels of the whole image into image().
    void readBack();

    // render() or renderQuads(), then readBack().
    void renderFrame();
    void drawQuads(int count, int size);

    // The last read-back: width x height BGRA words, bottom row first (OpenGL order).
    const std::vector<std::uint32_t>& image() const { return readback_; }
    // Writes image() as a binary PPM, top row first. False on I/O failure or when nothing was read.
    bool writePpm(const std::string& path) const;

private:
    struct Gl;
    int width_;
    int height_;
    std::vector<std::uint32_t> colour_;    // the context's client-owned colour buffer
    std::vector<std::uint32_t> readback_;  // where "present" copies the image
    std::unique_ptr<Gl> gl_;
};

}  // namespace peer
