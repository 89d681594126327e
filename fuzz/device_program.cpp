// device_program.cpp: the operations of device_fuzz's program, each reading its arguments from
// the input, making its device call and checking the result against device_checks.h.
// Needs: the software Direct3D 8 device and MemoryWindow.
// How: Program holds the device and what the harness knows of its objects (buffers, textures,
// bindings, locks, the viewport), and predicts each call's result from that before making it.
// Operations read their arguments in a fixed order (no two reads inside one call's argument
// list), so an input means the same program whatever the compiler. DEVICE_FUZZ_TRACE=1 in the
// environment prints each operation and what each draw changed.
#include "fuzz/device_program.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include <d3d8.h>
#include "fuzz/device_checks.h"
#include "platform/d3d8/frame_options.h"
#include "platform/window/memory_window.h"

namespace devicefuzz {
namespace {

// Read once, before any program runs; only a value starting with '1' turns tracing on, and an
// unset variable leaves it off.
const bool kTrace = [] {
    const char* v = std::getenv("DEVICE_FUZZ_TRACE");
    return v && *v == '1';
}();

// ---------------------------------------------------------------------------------------------
// Input

class Input {
public:
    // Borrows the bytes without copying them, so the caller's buffer must outlive this reader and
    // whatever holds it.
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    // Past the end this yields 0 and does not fail, so an operation cut off by the end of the
    // input still gets all its arguments. Every other reader is built on this one and inherits
    // that.
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint16_t u16() {
        // The low byte is read in a statement of its own because the operands of | have no fixed
        // evaluation order. Bytes 0x34, 0x12 give 0x1234.
        const uint16_t lo = byte();
        return static_cast<uint16_t>(lo | byte() << 8);
    }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
        return v;
    }
    // Mostly small values, often the awkward ones, sometimes any bit pattern.
    float f32() {
        // Signed zeros, NaN, infinities, the largest and smallest magnitudes, and values next to a
        // rounding edge, for the arithmetic behind transforms and vertices.
        static const float kSpecial[] = {
            0.0f,        -0.0f,     1.0f,          -1.0f,          NAN,
            INFINITY,    -INFINITY, 3.4028235e38f, -3.4028235e38f, 1.17549435e-38f,
            1.4e-45f,    1e-30f,    1e30f,         -1e30f,         0.5f,
            16777216.0f, 65536.0f,  -65536.0f,     1e-7f,          0.99999994f};
        // The first byte picks the class of value, and half of its range leads to the small
        // numbers. On an exhausted input both bytes are 0, which gives (0 - 128) / 32 = -4.
        const uint8_t kind = byte();
        if (kind < 128) return (static_cast<int>(byte()) - 128) / 32.0f;   // [-4, 4)
        if (kind < 160) return (static_cast<int>(byte()) - 128) / 256.0f;  // [-0.5, 0.5)
        if (kind < 210) return kSpecial[byte() % std::size(kSpecial)];
        const uint32_t bits = u32();
        float f;
        // Copies the bits, so any pattern can come out, NaN payloads and denormals included.
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    // A depth-range value: mostly in [0, 1], sometimes anything.
    float unit() {
        // 200 of 256 selector values give a fraction from 0 to 1 inclusive. The rest go through
        // f32 and may be NaN, negative or huge, which callers must expect to see refused.
        const uint8_t kind = byte();
        if (kind < 200) return byte() / 255.0f;
        return f32();
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// ---------------------------------------------------------------------------------------------
// What the harness knows of the device's objects

struct BufferState {
    // Shared by a slot of buffers_ and by stream_, so the record outlives the slot while the
    // buffer is still bound. It owns no reference itself: Program releases the slot's reference by
    // hand, after which only the device's binding keeps vb alive.
    IDirect3DVertexBuffer8* vb = nullptr;
    bool held = true;  // false once the harness has dropped its reference (a binding may live on)
    UINT size = 0;
    DWORD usage = 0;
    // Outstanding locks. They nest: lockBuffer expects a second Lock to succeed, and draw expects
    // a refusal until the count is back to 0.
    int locks = 0;
};

// The harness's record of one texture, shared by a slot, by stage0_ and by levelOwner_, so that
// sizes and lock flags stay readable after the slot is emptied.
struct TextureState {
    IDirect3DTexture8* texture = nullptr;
    bool held = true;  // false once the harness has dropped its reference (a binding may live on)
    bool dynamic = false;
    UINT texelBytes = 4;              // 2 or 1 for the 16-bit and 8-bit formats
    // These two and locked run in parallel, one entry per mip level, filled together in
    // createTexture. The size of locked serves as the level count in range checks.
    std::vector<UINT> width, height;  // per level
    // One flag per level, not a count: a second lock of a locked level is expected to be refused,
    // unlike a buffer's.
    std::vector<bool> locked;
    // draw uses this for the texture on stage 0: one locked level, even one that would not be
    // sampled, is enough to expect a refusal.
    bool anyLocked() const {
        for (bool l : locked)
            if (l) return true;
        return false;
    }
};

// Vertex formats the device draws (the ones vertices are generated for), and others: more
// coordinate sets, which it draws too, and some it refuses.
constexpr DWORD kDrawable[] = {D3DFVF_XYZ, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DFVF_XYZ | D3DFVF_TEX1,
                               D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1};
// Picked by the rarer selector values of createBuffer and setVertexShader, which ask drawable()
// about each instead of assuming that it is refused.
constexpr DWORD kOtherFvfs[] = {
    0,
    D3DFVF_XYZRHW,
    D3DFVF_XYZ | D3DFVF_NORMAL,
    D3DFVF_XYZ | D3DFVF_TEX2,
    D3DFVF_XYZ | D3DFVF_SPECULAR,
    0x1234,
    0xffffffff,
    D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX8,
    D3DFVF_XYZ | D3DFVF_TEX2 | (1u << 18)};  // a second set of three floats

// A value for a state of that range: mostly documented ones, sometimes anything.
DWORD valueFor(Input& in, const StateRange& r) {
    // One byte sets the mix: below 200 a value from the range, 200 to 229 one just past it, the
    // rest any 32 bits. The result is not promised to be valid, so callers ask rangeOk before
    // predicting.
    const uint8_t kind = in.byte();
    if (kind < 200) {
        // For kArg and kTexCoordIndex the lo field is a marker and not a lower bound, so both must
        // be handled before the arithmetic on lo and hi further down.
        if (r.lo == kArg) {
            const uint8_t b = in.byte();
            // Selector 0 to 5 with two independent modifier bits. For b = 0x47 (71) the selector
            // is 71 % 6 = 5 and bit 0x40 adds D3DTA_COMPLEMENT.
            return (b % 6) | ((b & 0x40) ? D3DTA_COMPLEMENT : 0) |
                   ((b & 0x80) ? D3DTA_ALPHAREPLICATE : 0);
        }
        if (r.lo == kTexCoordIndex) {
            const uint8_t b = in.byte();
            // The low three bits pick the coordinate set and the next two the generation mode in
            // the upper half of the word: b = 26 gives set 2 and mode 3, so 0x00030002.
            return (b % 8) | (DWORD{(b >> 3) % 4u} << 16);
        }
        // An unbounded state gets 0 or 1 half of the time, which suits switches, and otherwise any
        // word. This must precede the modulus below, because hi is then a marker and no bound.
        if (r.hi == kAny) return kind < 100 ? in.byte() % 2 : in.u32();
        // Both ends can come out: with lo = 1 and hi = 8, byte 10 gives 1 + 10 % 8 = 3.
        return r.lo + in.byte() % (r.hi - r.lo + 1);
    }
    if (kind < 230) {
        if (r.lo == kArg || r.lo == kTexCoordIndex)
            return 8 + in.byte() % 4;  // a selector or set too far
        // One to four past the upper bound, the place where an off-by-one in the device's range
        // check would show.
        return r.hi == kAny ? in.u32() : r.hi + 1 + in.byte() % 4;
    }
    return in.u32();
}

// A desktop of the depth the input chooses, installed for the program's life.
class Desktop final : public window::Display {
public:
    // Registers its own address with the window layer, so the object must stay where it was built.
    // Deleting the copy operations also leaves it without moves.
    explicit Desktop(int bits) : bits_(bits) { window::setDisplay(this); }
    // Unregisters the display. Program's destructor body has released the device by then, since
    // members are destroyed after that body.
    ~Desktop() override { window::setDisplay(nullptr); }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    window::DisplayMode mode() const override { return {1280, 1024, 60, bits_}; }

private:
    int bits_;
};

// ---------------------------------------------------------------------------------------------
// The program

class Program {
public:
    // Keeps a reference to the reader, which must outlive the Program.
    explicit Program(Input& in) : in_(in) {}
    ~Program();
    void run();

private:
    bool create();
    void step();

    // Operations
    void setRenderState();
    void setStageState();
    void setTransform();
    void setViewport();
    void createBuffer();
    void lockBuffer();
    void unlockBuffer();
    void setStream();
    void setVertexShader();
    void createTexture();
    void lockTexture();
    void unlockTexture();
    void setTexture();
    void lockTarget();
    void draw();
    void clear();
    void present();
    void changeWindow();
    void secondWindow();
    void queryInterface();
    void surfaceLevel();
    void refusedDevice(const D3DPRESENT_PARAMETERS& good);

    // Reading the back and depth buffers
    std::vector<uint32_t> readColor();
    uint32_t stored(D3DCOLOR c) const;  // what the back buffer holds for c, as readColor reads it
    std::vector<uint16_t> readDepth();
    // Asks the device instead of keeping a shadow copy; setRenderState compares this value with
    // what it wrote, and draw uses it to work out what may change.
    DWORD renderState(D3DRENDERSTATETYPE s);
    // While the harness holds a lock on either target, draws and clears are expected to be
    // refused, and the pixels cannot be read back, since readColor and readDepth need locks of
    // their own.
    bool targetsLocked() const { return colorLocked_ || depthLocked_; }

    void fillVertices(BYTE* p, UINT bytes);
    void fillTexels(uint32_t* p, int pitchTexels, UINT w, UINT h);
    void fillLocked(const D3DLOCKED_RECT& r, UINT w, UINT h, UINT texelBytes);

    Input& in_;
    std::optional<window::MemoryWindow> window_;
    std::optional<window::MemoryWindow> other_;  // a second window, for Present overrides
    // Kept because handles are never reused: once set, it goes on naming a window that does not
    // exist.
    HWND otherGone_ = nullptr;                   // the handle of a second window destroyed
    IDirect3D8* d3d_ = nullptr;
    IDirect3DDevice8* device_ = nullptr;
    // A reference held from create to the destructor, like depth_. The destructor must drop both
    // before the device's count can reach zero.
    IDirect3DSurface8* color_ = nullptr;  // the back buffer
    IDirect3DSurface8* depth_ = nullptr;  // the depth buffer, when there is one
    UINT width_ = 0, height_ = 0;         // the back buffer's size

    // Each filled slot stands for one reference owned by the harness. createBuffer and
    // createTexture release it before reusing the slot, and the destructor releases what remains.
    std::shared_ptr<BufferState> buffers_[2];
    std::shared_ptr<TextureState> textures_[2];
    // The same record as a slot's while both exist, and the last one once createBuffer has emptied
    // the slot. It stands for the device's reference, so the harness never releases it.
    std::shared_ptr<BufferState> stream_;        // bound to stream 0
    std::shared_ptr<TextureState> stage0_;       // set on stage 0
    IDirect3DSurface8* levelSurface_ = nullptr;  // a texture level's surface, held
    std::shared_ptr<TextureState> levelOwner_;   // its texture
    UINT levelIndex_ = 0;
    UINT stride_ = 0;
    // The last format SetVertexShader accepted; 0 means none so far, and draw then expects a
    // refusal.
    DWORD fvf_ = 0;
    bool inScene_ = false;
    bool colorLocked_ = false, depthLocked_ = false;
    // The last viewport the device accepted, refused ones leaving it alone. draw and clear take
    // from it which pixels may change, so it must match the device exactly.
    D3DVIEWPORT8 viewport_{};
    std::optional<Desktop> desktop_;
    D3DFORMAT backFormat_ = D3DFMT_X8R8G8B8;
};

// Builds window, desktop, Direct3D object and device in that order, and sets the starting values
// that later predictions rest on. A failed step is reported through expect or require, so the
// result is true whenever it returns.
bool Program::create() {
    const int w = 1 + in_.byte() % 32, h = 1 + in_.byte() % 32;
    window_.emplace(w, h);
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    require(d3d_ != nullptr, "no Direct3D object", "Direct3DCreate8");
    // Two threads whatever the machine: the hand-over between them on every input, and no
    // thread per processor started for each input's device.
    require(d3d8::setFrameOptions(d3d_, {2, 0}), "frame options refused", "setFrameOptions");

    // Bit 0 asks for a depth buffer, bit 1 for a back buffer of its own size, bit 2 for a refused
    // creation first. For example, 0x0A means own size on a 16-bit desktop, as (10 >> 3) & 3 is 1.
    const uint8_t options = in_.byte();
    // Bits 3 and 4 choose the desktop: 32 bits (X8R8G8B8), 16 (R5G6B5) or 15 (X1R5G5B5).
    static const int kDepths[4] = {32, 16, 15, 32};
    static const D3DFORMAT kFormats[4] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                                          D3DFMT_X8R8G8B8};
    // The desktop has to be installed before the adapter is asked for its mode, because the mode's
    // format becomes the back buffer's.
    desktop_.emplace(kDepths[(options >> 3) & 3]);
    D3DDISPLAYMODE mode{};
    expect(d3d_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK, "GetAdapterDisplayMode");
    require(mode.Format == kFormats[(options >> 3) & 3], "display format", "GetAdapterDisplayMode");
    backFormat_ = mode.Format;
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.BackBufferFormat = mode.Format;
    pp.BackBufferCount = 1;
    pp.EnableAutoDepthStencil = (options & 1) ? TRUE : FALSE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    if (options & 2) {  // a back buffer of its own size: Present stretches it
        pp.BackBufferWidth = 1 + in_.byte() % 48;
        pp.BackBufferHeight = 1 + in_.byte() % 48;
    }
    // Runs before the real creation, so the CreateDevice below also shows that a refused attempt
    // leaves the Direct3D object usable.
    if (options & 4) refusedDevice(pp);
    const HRESULT hr = d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_->handle(),
                                          D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device_);
    expect(hr, D3D_OK, "CreateDevice");
    require(device_ != nullptr, "no device", "CreateDevice");
    // Taken from the parameters after the call: a size left at 0 is filled in by CreateDevice from
    // the window's client area, which the check below confirms.
    width_ = pp.BackBufferWidth;
    height_ = pp.BackBufferHeight;
    if (!(options & 2))
        require(width_ == static_cast<UINT>(w) && height_ == static_cast<UINT>(h),
                "back buffer size not written back", "CreateDevice");

    expect(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &color_), D3D_OK, "GetBackBuffer");
    // Without an automatic depth buffer the call must fail and leave depth_ null. Every later use
    // reads a null depth_ as "no depth buffer".
    const HRESULT dhr = device_->GetDepthStencilSurface(&depth_);
    expect(dhr, pp.EnableAutoDepthStencil ? D3D_OK : D3DERR_NOTFOUND, "GetDepthStencilSurface");
    require(SUCCEEDED(dhr) == (depth_ != nullptr), "out pointer after GetDepthStencilSurface",
            "GetDepthStencilSurface");
    // Fills the viewport record from the device, and the check that follows requires it to cover
    // the whole back buffer with depth range 0 to 1.
    expect(device_->GetViewport(&viewport_), D3D_OK, "GetViewport");
    require(viewport_.X == 0 && viewport_.Y == 0 && viewport_.Width == width_ &&
                viewport_.Height == height_ && viewport_.MinZ == 0.0f && viewport_.MaxZ == 1.0f,
            "first viewport is not the back buffer", "GetViewport");
    return true;
}

// Drops every reference the harness owns before the device, and the device before the Direct3D
// object, so that both final counts can be required to be 0. A reference leaked by an operation,
// or by the device itself, shows up here. What is still bound to the device is the device's to let
// go.
Program::~Program() {
    if (levelSurface_) levelSurface_->Release();
    for (auto& b : buffers_)
        if (b) b->vb->Release();
    for (auto& t : textures_)
        if (t) t->texture->Release();
    if (color_) color_->Release();
    if (depth_) depth_->Release();
    if (device_) require(device_->Release() == 0, "device still referenced", "Release");
    if (d3d_) require(d3d_->Release() == 0, "Direct3D object still referenced", "Release");
}

void Program::run() {
    if (!create()) return;
    // Ends with the input or after 400 operations, which bounds the time one input can take. The
    // last operation may run past the end and read zeros.
    for (int steps = 0; !in_.empty() && steps < 400; ++steps) step();
}

void Program::step() {
    // One byte selects the operation. Renumbering the cases or changing the modulus gives every
    // stored input a different meaning.
    const int op = in_.byte() % 20;
    if (kTrace) std::fprintf(stderr, "op %d\n", op);
    switch (op) {
        case 0: setRenderState(); break;
        case 1: setStageState(); break;
        case 2: setTransform(); break;
        case 3: setViewport(); break;
        case 4: createBuffer(); break;
        case 5: lockBuffer(); break;
        case 6: unlockBuffer(); break;
        case 7: setStream(); break;
        case 8: setVertexShader(); break;
        case 9: createTexture(); break;
        case 10: lockTexture(); break;
        case 11: unlockTexture(); break;
        case 12: setTexture(); break;
        case 13: lockTarget(); break;
        case 14:
            // A second BeginScene is refused but leaves the scene open, so the flag becomes true
            // on either outcome. EndScene below mirrors this with false.
            expect(device_->BeginScene(), inScene_ ? D3DERR_INVALIDCALL : D3D_OK, "BeginScene");
            inScene_ = true;
            break;
        case 15:
            expect(device_->EndScene(), inScene_ ? D3D_OK : D3DERR_INVALIDCALL, "EndScene");
            inScene_ = false;
            break;
        case 16: draw(); break;
        case 17: clear(); break;
        case 18: present(); break;
        default:
            // Selector 19 is shared by four operations, so each of them runs about a quarter as
            // often as the others.
            switch (in_.byte() % 4) {
                case 0: secondWindow(); break;
                case 1: changeWindow(); break;
                case 2: queryInterface(); break;
                default: surfaceLevel(); break;
            }
            break;
    }
}

// Takes parameters that would be accepted, spoils one thing and expects CreateDevice to refuse
// with the code set for that case. The caller's parameters are left alone, since the work is done
// on a copy.
void Program::refusedDevice(const D3DPRESENT_PARAMETERS& good) {
    D3DPRESENT_PARAMETERS bad = good;
    UINT adapter = D3DADAPTER_DEFAULT;
    D3DDEVTYPE type = D3DDEVTYPE_HAL;
    DWORD flags = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    HWND focus = window_->handle();
    // The result expected unless a case below replaces it; the reference device, multithreading
    // and full screen are answered with D3DERR_NOTAVAILABLE instead.
    HRESULT wanted = D3DERR_INVALIDCALL;
    switch (in_.byte() % 12) {
        case 0: adapter = 1; break;
        case 1:
            type = D3DDEVTYPE_REF;
            wanted = D3DERR_NOTAVAILABLE;
            break;
        case 2: flags = 0; break;
        case 3: flags |= D3DCREATE_HARDWARE_VERTEXPROCESSING; break;
        case 4:
            flags |= D3DCREATE_MULTITHREADED;
            wanted = D3DERR_NOTAVAILABLE;
            break;
        case 5:
            bad.Windowed = FALSE;
            wanted = D3DERR_NOTAVAILABLE;
            break;
        case 6: bad.BackBufferCount = 2; break;
        case 7: bad.SwapEffect = D3DSWAPEFFECT_FLIP; break;
        case 8: bad.MultiSampleType = D3DMULTISAMPLE_2_SAMPLES; break;
        case 9:
            // Switched on here as well, because the good parameters may have it off and the format
            // would then not matter.
            bad.EnableAutoDepthStencil = TRUE;
            bad.AutoDepthStencilFormat = D3DFMT_D24S8;
            break;
        // The temporary window is destroyed at the end of this statement, so focus names a window
        // that no longer exists.
        case 10: focus = window::MemoryWindow(1, 1).handle(); break;  // a window gone
        default: bad.BackBufferWidth = 16385; break;
    }
    // Taken after the spoiling, so the comparison at the end shows whether the refused call wrote
    // to the parameters, such as filling in a back buffer size.
    const D3DPRESENT_PARAMETERS before = bad;
    // Starts as a non-null pointer, so finding null afterwards proves that the call itself cleared
    // it.
    IDirect3DDevice8* device = reinterpret_cast<IDirect3DDevice8*>(&bad);  // must be overwritten
    expect(d3d_->CreateDevice(adapter, type, focus, flags, &bad, &device), wanted, "CreateDevice");
    require(device == nullptr, "out pointer not null after a failure", "CreateDevice");
    require(std::memcmp(&bad, &before, sizeof bad) == 0, "a refusal changed the parameters",
            "CreateDevice");
}

// Asks one of the live objects for one of the listed interfaces. The answer must be yes exactly
// for the object's own inheritance chain, and reference counts must balance either way.
void Program::queryInterface() {
    const uint8_t which = in_.byte() % 6;
    const uint8_t pick = in_.byte();
    // An identifier that is in none of the chains, so every object must refuse it.
    static constexpr IID kOther = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
    static const IID* const kIids[] = {&IID_IUnknown,
                                       &IID_IDirect3D8,
                                       &IID_IDirect3DDevice8,
                                       &IID_IDirect3DResource8,
                                       &IID_IDirect3DBaseTexture8,
                                       &IID_IDirect3DTexture8,
                                       &IID_IDirect3DSurface8,
                                       &IID_IDirect3DVertexBuffer8,
                                       &kOther};
    const IID& iid = *kIids[pick % std::size(kIids)];
    IUnknown* object = nullptr;
    // The identifiers this object has to answer to: IUnknown and, added per case, each interface
    // on the way down to its own.
    std::vector<const IID*> chain = {&IID_IUnknown};
    switch (which) {
        case 0:
            object = d3d_;
            chain.push_back(&IID_IDirect3D8);
            break;
        case 1:
            object = device_;
            chain.push_back(&IID_IDirect3DDevice8);
            break;
        case 2:
            object = color_;
            chain.push_back(&IID_IDirect3DSurface8);
            break;
        case 3:
        case 4:
            // Values 3 and 4 of which map to slots 0 and 1. An empty slot leaves object null, and
            // the operation ends below.
            if (const auto& b = buffers_[which - 3]) object = b->vb;
            chain.insert(chain.end(), {&IID_IDirect3DResource8, &IID_IDirect3DVertexBuffer8});
            break;
        default:
            if (const auto& t = textures_[0]) object = t->texture;
            chain.insert(chain.end(), {&IID_IDirect3DResource8, &IID_IDirect3DBaseTexture8,
                                       &IID_IDirect3DTexture8});
            break;
    }
    if (!object) return;
    // AddRef returns the raised count, so count - 1 is the level at rest. With count = 3, Release
    // must return 2, and the final Release further down must return 2 again.
    const ULONG count = object->AddRef();
    require(object->Release() == count - 1, "Release after AddRef", "Release");
    // pick has a second use here: its six highest values pass a null out pointer, which must be
    // answered with E_POINTER whichever interface was chosen.
    if (pick >= 250) {
        expect(object->QueryInterface(iid, nullptr), E_POINTER, "QueryInterface");
        return;
    }
    bool answers = false;
    for (const IID* i : chain) answers = answers || std::memcmp(i, &iid, sizeof iid) == 0;
    void* out = &in_;  // must be overwritten
    const HRESULT hr = object->QueryInterface(iid, &out);
    if (!answers) {
        expect(hr, E_NOINTERFACE, "QueryInterface");
        require(out == nullptr, "out pointer not null after a failure", "QueryInterface");
        return;
    }
    expect(hr, S_OK, "QueryInterface");
    require(out != nullptr, "no interface", "QueryInterface");
    // Every interface here derives from IUnknown alone, first: the pointer is the IUnknown one.
    require(static_cast<IUnknown*>(out)->Release() == count - 1, "QueryInterface took no reference",
            "Release");
}

// Either works on the surface held from an earlier call (bit 8 of kind) or fetches a level's
// surface from a slot's texture. Surface and texture share the level's single lock, so both paths
// keep the texture's lock flags up to date.
void Program::surfaceLevel() {
    const uint8_t kind = in_.byte();
    const auto& t = textures_[in_.byte() % 2];
    const UINT level = in_.byte() % 10;
    // Checked before the slot is looked at, because the held surface stays usable when its texture
    // has left the slot.
    if ((kind & 8) && levelSurface_) {  // the held surface, perhaps of a texture released since
        D3DSURFACE_DESC d{};
        expect(levelSurface_->GetDesc(&d), D3D_OK, "GetDesc");
        require(d.Width == levelOwner_->width[levelIndex_] &&
                    d.Height == levelOwner_->height[levelIndex_],
                "held surface's size", "GetDesc");
        // A proxy into the vector, not a copy, so the assignment below changes the record. It must
        // not be used after levelOwner_ is reset.
        std::vector<bool>::reference locked = levelOwner_->locked[levelIndex_];
        D3DLOCKED_RECT r{};
        expect(levelSurface_->LockRect(&r, nullptr, 0), locked ? D3DERR_INVALIDCALL : D3D_OK,
               "LockRect");
        const uint32_t texel = 0x80402010u;
        // pBits is valid only if this lock succeeded, and copying texelBytes bytes keeps the write
        // within the first texel.
        if (!locked) std::memcpy(r.pBits, &texel, levelOwner_->texelBytes);
        // Expected to succeed in both cases: it undoes the lock just taken or, if that was
        // refused, the one that caused the refusal. Either way the level ends up unlocked.
        expect(levelSurface_->UnlockRect(), D3D_OK,
               "UnlockRect");  // the level's one lock, whoever took it
        locked = false;
        if (kind & 16) {
            // Bit 16 gives the held surface up. The record goes with it, so levelSurface_ and
            // levelOwner_ are always set and cleared together.
            levelSurface_->Release();
            levelSurface_ = nullptr;
            levelOwner_.reset();
        }
        return;
    }
    // Placed after the argument reads and the held path, so an empty slot still uses up the same
    // three bytes.
    if (!t) return;
    IDirect3DSurface8* surface = reinterpret_cast<IDirect3DSurface8*>(&in_);  // must be overwritten
    const bool ok = level < t->locked.size();
    expect(t->texture->GetSurfaceLevel(level, &surface), ok ? D3D_OK : D3DERR_INVALIDCALL,
           "GetSurfaceLevel");
    if (!ok) {
        require(surface == nullptr, "out pointer not null after a failure", "GetSurfaceLevel");
        return;
    }
    D3DSURFACE_DESC d{};
    expect(surface->GetDesc(&d), D3D_OK, "GetDesc");
    require(
        d.Width == t->width[level] && d.Height == t->height[level] && d.Type == D3DRTYPE_SURFACE,
        "surface description", "GetDesc");
    IDirect3DDevice8* device = nullptr;
    expect(surface->GetDevice(&device), D3D_OK, "GetDevice");
    require(device == device_, "surface of another device", "GetDevice");
    // GetDevice adds a reference. Without this Release the device's count would not reach 0 in the
    // destructor.
    device->Release();
    D3DLOCKED_RECT r{};
    // Predicted from the texture's own flag: a level locked through the texture must refuse a lock
    // through its surface.
    expect(surface->LockRect(&r, nullptr, D3DLOCK_READONLY),
           t->locked[level] ? D3DERR_INVALIDCALL : D3D_OK, "LockRect");
    if (!t->locked[level]) {
        if (kind & 1)
            t->locked[level] = true;  // left locked: the texture's UnlockRect must undo it
        else
            expect(surface->UnlockRect(), D3D_OK, "UnlockRect");
    }
    if (kind & 4) {  // held on; the texture may be released before it
        // The new surface carries its own reference, so dropping the old one first does no harm
        // even if both are the same level.
        if (levelSurface_) levelSurface_->Release();
        levelSurface_ = surface;
        // Copies the shared pointer, so size and lock flag stay available after createTexture
        // empties the slot.
        levelOwner_ = t;
        levelIndex_ = level;
    } else {
        surface->Release();
    }
}

DWORD Program::renderState(D3DRENDERSTATETYPE s) {
    DWORD v = 0;
    expect(device_->GetRenderState(s, &v), D3D_OK, "GetRenderState");
    return v;
}

// ---------------------------------------------------------------------------------------------
// States and transforms

void Program::setRenderState() {
    const uint8_t pick = in_.byte();
    if (pick >= 240) {  // any state number: unknown ones are refused, known ones read back
        // Within the enumeration's range (31 bits: its largest value is FORCE_DWORD).
        const auto s =
            static_cast<D3DRENDERSTATETYPE>(pick == 255 ? in_.u32() & 0x7fffffff : in_.byte());
        const DWORD value = in_.u32();
        DWORD before = 0;
        // No prediction is made for an arbitrary number. GetRenderState decides whether the state
        // counts as known, and a state that cannot be read must not be settable either.
        const HRESULT known = device_->GetRenderState(s, &before);
        documented(known, "GetRenderState");
        const HRESULT hr = device_->SetRenderState(s, value);
        documented(hr, "SetRenderState");
        if (FAILED(known)) require(FAILED(hr), "set a state it cannot get", "SetRenderState");
        if (SUCCEEDED(known))
            require(renderState(s) == (SUCCEEDED(hr) ? value : before), "state not read back",
                    "SetRenderState");
        return;
    }
    const StateRange& r = kRenderStates[pick % std::size(kRenderStates)];
    const auto s = static_cast<D3DRENDERSTATETYPE>(r.state);
    const DWORD value = valueFor(in_, r);
    // Read before the write, since after a refusal this is the value that must still be there.
    const DWORD before = renderState(s);
    expect(device_->SetRenderState(s, value), rangeOk(r, value) ? D3D_OK : D3DERR_INVALIDCALL,
           "SetRenderState");
    require(renderState(s) == (rangeOk(r, value) ? value : before), "state not read back",
            "SetRenderState");
}

void Program::setStageState() {
    const uint8_t stageByte = in_.byte();
    // Selectors from 200 up spread over stages 0 to 9; for example, 208 gives stage 8, one past
    // the last valid one.
    const DWORD stage = stageByte < 200 ? 0 : stageByte % 10;  // mostly 0; 8 and 9 are refused
    const StateRange& r = kStageStates[in_.byte() % std::size(kStageStates)];
    const auto t = static_cast<D3DTEXTURESTAGESTATETYPE>(r.state);
    const DWORD value = valueFor(in_, r);
    DWORD before = 0;
    expect(device_->GetTextureStageState(stage, t, &before),
           stage < 8 ? D3D_OK : D3DERR_INVALIDCALL, "GetTextureStageState");
    const bool ok = stage < 8 && rangeOk(r, value);
    expect(device_->SetTextureStageState(stage, t, value), ok ? D3D_OK : D3DERR_INVALIDCALL,
           "SetTextureStageState");
    // A refused stage has no value to compare, and its two refusals have been checked already.
    if (stage >= 8) return;
    DWORD after = 0;
    expect(device_->GetTextureStageState(stage, t, &after), D3D_OK, "GetTextureStageState");
    require(after == (ok ? value : before), "stage state not read back", "SetTextureStageState");
}

// Builds a matrix in one of three ways, sets it and reads it back. The device must accept any
// matrix for a known slot and refuse every other slot, whatever the matrix holds.
void Program::setTransform() {
    // The first three must stay world, view and projection, because the common path indexes only
    // those. Most of the others sit just outside a valid range, such as 15, 24, 255 and 512.
    static const DWORD kSlots[] = {D3DTS_WORLD,
                                   D3DTS_VIEW,
                                   D3DTS_PROJECTION,
                                   D3DTS_TEXTURE0,
                                   D3DTS_WORLDMATRIX(255),
                                   0,
                                   1,
                                   4,
                                   15,
                                   24,
                                   255,
                                   512,
                                   0x7fffffff};
    const uint8_t pick = in_.byte();
    const DWORD slot = pick < 200 ? kSlots[pick % 3] : kSlots[pick % std::size(kSlots)];
    // Texture matrices occupy 16 to 23 and world matrices 256 to 511; the gaps between these
    // groups are refused.
    const bool known = slot == D3DTS_VIEW || slot == D3DTS_PROJECTION ||
                       (slot >= 16 && slot <= 23) || (slot >= 256 && slot < 512);

    D3DMATRIX m{};
    const uint8_t kind = in_.byte();
    if (kind < 100) {  // identity with a few entries changed: mostly keeps things on screen
        m._11 = m._22 = m._33 = m._44 = 1.0f;
        // Zero to four entries are replaced, and the same one may be hit twice. An index of 6
        // addresses m[1][2].
        for (int n = in_.byte() % 5; n > 0; --n) {
            const int at = in_.byte() % 16;
            m.m[at / 4][at % 4] = in_.f32();
        }
    } else if (kind < 150) {  // a left-handed perspective projection from odd parameters
        // Declarators in one declaration are evaluated in order, so the four reads have a fixed
        // sequence. Nothing filters the values: zn equal to zf makes the divisions below yield
        // infinity or NaN, which goes to the device as it is.
        const float fov = in_.f32(), aspect = in_.f32(), zn = in_.f32(), zf = in_.f32();
        const float y = 1.0f / std::tan(fov / 2), x = y / aspect;
        m._11 = x;
        m._22 = y;
        m._33 = zf / (zf - zn);
        m._34 = 1.0f;
        m._43 = -zn * zf / (zf - zn);
    } else {
        for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = in_.f32();
    }
    const auto state = static_cast<D3DTRANSFORMSTATETYPE>(slot);
    expect(device_->SetTransform(state, &m), known ? D3D_OK : D3DERR_INVALIDCALL, "SetTransform");
    D3DMATRIX back{};
    expect(device_->GetTransform(state, &back), known ? D3D_OK : D3DERR_INVALIDCALL,
           "GetTransform");
    // Compares bits and not floats, because a NaN entry would never equal itself and a changed
    // sign of zero would go unnoticed.
    if (known)
        require(std::memcmp(&m, &back, sizeof m) == 0, "transform not read back", "SetTransform");
}

void Program::setViewport() {
    D3DVIEWPORT8 v{};
    const uint8_t kind = in_.byte();
    v.X = in_.byte() % 40;
    v.Y = in_.byte() % 40;
    v.Width = in_.byte() % 50;
    v.Height = in_.byte() % 50;
    // A selector of 250 or more replaces X as well, so both terms of the sum can be huge at once.
    if (kind >= 240) v.Width = in_.u32();  // wrap-around attempts
    if (kind >= 250) v.X = in_.u32();
    v.MinZ = in_.unit();
    v.MaxZ = (kind & 1) ? in_.unit() : 1.0f;
    // NaN fails both comparisons and so counts as out of range.
    const auto unit = [](float z) { return z >= 0.0f && z <= 1.0f; };
    // Added in 64 bits: X = 1 with Width = 0xffffffff would wrap to 0 in 32 bits and seem to fit.
    // An empty viewport passes, and so does MinZ above MaxZ.
    const bool ok = uint64_t{v.X} + v.Width <= width_ && uint64_t{v.Y} + v.Height <= height_ &&
                    unit(v.MinZ) && unit(v.MaxZ);
    expect(device_->SetViewport(&v), ok ? D3D_OK : D3DERR_INVALIDCALL, "SetViewport");
    // Recorded only on acceptance; the check below then covers both outcomes, the new viewport or
    // the unchanged old one.
    if (ok) viewport_ = v;
    D3DVIEWPORT8 back{};
    expect(device_->GetViewport(&back), D3D_OK, "GetViewport");
    require(std::memcmp(&back, &viewport_, sizeof back) == 0, "viewport not read back",
            "SetViewport");
}

// ---------------------------------------------------------------------------------------------
// Vertex buffers and the stream

void Program::createBuffer() {
    auto& slot = buffers_[in_.byte() % 2];
    if (slot) {
        // The slot owned one reference and gives it up here. If the buffer is bound, stream_ still
        // shares the record and the device still holds the buffer.
        slot->vb->Release();  // a bound buffer lives on through the binding
        slot->held = false;
        slot.reset();
    }
    const uint8_t kind = in_.byte();
    // Below 200 the length is 1 to 4096 bytes, below 230 up to 65536, otherwise 0, which must be
    // refused. From 250 on, the next line replaces it with more than 256 MB.
    UINT length = kind < 200 ? 1 + in_.u16() % 4096 : kind < 230 ? 1 + in_.u16() : 0;
    if (kind >= 250) length = (256u << 20) + 1 + in_.u32() % 1000;  // beyond the limit
    const uint8_t f = in_.byte();
    const DWORD fvf = f < 200 ? kDrawable[f % 4] : kOtherFvfs[f % std::size(kOtherFvfs)];
    static const DWORD kUsages[] = {0, D3DUSAGE_WRITEONLY, D3DUSAGE_DYNAMIC,
                                    D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DUSAGE_RENDERTARGET};
    const DWORD usage = kUsages[in_.byte() % std::size(kUsages)];
    const auto pool = static_cast<D3DPOOL>(in_.byte() % 4);
    IDirect3DVertexBuffer8* vb =
        reinterpret_cast<IDirect3DVertexBuffer8*>(&slot);  // must be overwritten
    const HRESULT hr = device_->CreateVertexBuffer(length, usage, fvf, pool, &vb);
    documented(hr, "CreateVertexBuffer");
    // The requests that must be refused. The last condition concerns size: a buffer of a drawable
    // format has to hold at least one vertex.
    const bool invalid = length == 0 || length > (256u << 20) || usage == D3DUSAGE_RENDERTARGET ||
                         pool == D3DPOOL_SCRATCH || fvf == 0xffffffff ||
                         ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) ||
                         (drawable(fvf) && length < vertexSize(fvf));
    // Leaves three outcomes: invalid requests must fail, valid ones must succeed, and a non-zero
    // format that is not drawable may do either, as long as the result matches itself.
    const bool valid = !invalid && (fvf == 0 || drawable(fvf));  // other formats: either way
    if (FAILED(hr)) {
        require(vb == nullptr, "out pointer not null after a failure", "CreateVertexBuffer");
        require(!valid, "refused a valid buffer", "CreateVertexBuffer");
        return;
    }
    require(vb != nullptr, "no buffer", "CreateVertexBuffer");
    require(!invalid, "accepted an invalid buffer", "CreateVertexBuffer");
    D3DVERTEXBUFFER_DESC desc{};
    expect(vb->GetDesc(&desc), D3D_OK, "GetDesc");
    require(desc.Size == length && desc.FVF == fvf && desc.Usage == usage && desc.Pool == pool &&
                desc.Type == D3DRTYPE_VERTEXBUFFER,
            "description differs from the request", "GetDesc");
    // The record is made only after the description has matched the request, so a filled slot
    // always stands for a live buffer of known size.
    slot = std::make_shared<BufferState>();
    slot->vb = vb;
    slot->size = length;
    slot->usage = usage;
}

// Vertices in the layout of one of the drawable formats: generated (a strip or fan of many
// primitives, small jitter for slivers) or taken word by word from the input.
void Program::fillVertices(BYTE* p, UINT bytes) {
    const uint8_t kind = in_.byte();
    if (kind < 90) {
        // Writes whole 32-bit words; a remainder of one to three bytes at the end is left
        // untouched.
        for (UINT i = 0; i + 4 <= bytes; i += 4) {
            // About six words in seven are the bits of an f32 value, so most of them make
            // plausible coordinates, and the rest are raw words.
            const uint32_t word = (in_.byte() < 220) ? [&] {
                const float f = in_.f32();
                uint32_t u;
                std::memcpy(&u, &f, 4);
                return u;
            }() : in_.u32();
            std::memcpy(p + i, &word, 4);
        }
        return;
    }
    // Chosen without regard to fvf_ or the buffer's own format, so a draw may well read these
    // vertices in a different layout.
    const DWORD fvf = kDrawable[kind % 4];
    // With bit 0x20 the spacing follows the stride bound to the stream, so the vertices line up
    // with what a draw would fetch.
    const UINT stride = (kind & 0x20) ? stride_ : vertexSize(fvf);
    // A bound stride may be anything, 0 included. Below the vertex size the last vertex would run
    // past the end, and with 0 the loop would not advance through the buffer at all.
    if (stride < vertexSize(fvf)) return;
    const float x0 = in_.f32(), y0 = in_.f32(), z0 = in_.byte() / 255.0f;
    const float dx = in_.f32() / 8, dy = in_.f32(), dz = in_.f32() / 256;
    const float jitter = in_.f32() / 64;
    const uint32_t color = in_.u32();
    const float du = in_.f32() / 4;
    const bool fan = in_.byte() & 1;
    // The shift-and-xor generator below stays at 0 forever once it is 0, so the lowest bit is
    // forced on.
    uint32_t h = color | 1;
    // Stops before a vertex that would not fit whole: 40 bytes at a stride of 12 hold three. The
    // product is taken in 64 bits because the stride may be huge.
    for (UINT i = 0; uint64_t{i + 1} * stride <= bytes; ++i) {
        h ^= h << 13;
        h ^= h >> 17;
        h ^= h << 5;
        // The low 16 bits give a fraction from 0 up to but not including 1, so j stays within half
        // of jitter on either side of zero.
        const float j = jitter * ((h & 0xffff) / 65536.0f - 0.5f);
        float v[3];
        if (fan && i > 0) {  // points round the first vertex
            // Steps of 0.7 radians go once round in about nine vertices, so a long fan overlaps
            // itself.
            const float a = i * 0.7f;
            v[0] = x0 + dy * std::cos(a) + j;
            v[1] = y0 + dy * std::sin(a) - j;
        } else {  // a zigzag: a strip of ever more triangles along x
            v[0] = x0 + i * dx + j;
            v[1] = y0 + ((i & 1) ? dy : 0.0f) - j;
        }
        v[2] = z0 + i * dz;
        BYTE* out = p + uint64_t{i} * stride;
        // Copied through memcpy because the lock offset and stride can leave out unaligned for a
        // float.
        std::memcpy(out, v, 12);
        UINT at = 12;
        if (fvf & D3DFVF_DIFFUSE) {
            // The generator varies red and blue, and the vertex index, repeated in each byte,
            // varies all four channels.
            const uint32_t c = color ^ (h & 0x00ff00ff) ^ (i * 0x01010101u);
            std::memcpy(out + at, &c, 4);
            at += 4;
        }
        if (fvf & D3DFVF_TEX1) {
            const float uv[2] = {i * du, (i & 1) ? 1.0f : 0.0f};
            // at is 12 or, after a diffuse colour, 16, so the fullest layout takes 12 + 4 + 8 = 24
            // bytes.
            std::memcpy(out + at, uv, 8);
        }
    }
}

// Locks a buffer, fills it unless the lock is read-only, and usually unlocks it. Locks left open
// are counted, so that draw and unlockBuffer can predict their results.
void Program::lockBuffer() {
    const auto& b = buffers_[in_.byte() % 2];
    const uint8_t kind = in_.byte();
    UINT offset = 0, size = 0;
    if (kind >= 160) {
        offset = in_.u16() % 5000;
        size = in_.u16() % 5000;
    }
    if (kind >= 250) offset = in_.u32();
    // The last entry is a flag value the device must refuse. 0 appears twice, which makes the
    // plain lock more frequent.
    static const DWORD kFlags[] = {
        0, 0, D3DLOCK_NOSYSLOCK, D3DLOCK_DISCARD, D3DLOCK_NOOVERWRITE, D3DLOCK_READONLY, 0x1};
    const DWORD flags = kFlags[in_.byte() % std::size(kFlags)];
    // Tested only after the lock's arguments are read, so an empty slot consumes the same bytes
    // for them as a full one.
    if (!b) return;
    const bool ok =
        !(flags & 1) &&
        !((flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE)) && !(b->usage & D3DUSAGE_DYNAMIC)) &&
        offset < b->size && uint64_t{offset} + size <= b->size;
    BYTE* p = reinterpret_cast<BYTE*>(&in_);  // must be overwritten
    const HRESULT hr = b->vb->Lock(offset, size, &p, flags);
    expect(hr, ok ? D3D_OK : D3DERR_INVALIDCALL, "Lock");
    if (FAILED(hr)) {
        require(p == nullptr, "pointer not null after a failed Lock", "Lock");
        return;
    }
    require(p != nullptr, "no pointer", "Lock");
    ++b->locks;
    if (!(flags & D3DLOCK_READONLY))
        fillVertices(p, size ? size : b->size - offset);  // 0: the rest
    // One value in eight keeps the lock. An exhausted input reads 0 here, so it leaves the buffer
    // locked.
    if (in_.byte() & 7) {                                 // sometimes left locked
        expect(b->vb->Unlock(), D3D_OK, "Unlock");
        --b->locks;
    }
}

// Releases one level of lock, or checks that an unlock without a lock is refused.
void Program::unlockBuffer() {
    const auto& b = buffers_[in_.byte() % 2];
    if (!b) return;
    expect(b->vb->Unlock(), b->locks > 0 ? D3D_OK : D3DERR_INVALIDCALL, "Unlock");
    if (b->locks > 0) --b->locks;
}

void Program::setStream() {
    const uint8_t which = in_.byte() % 3;
    const UINT number = in_.byte() < 240 ? 0 : 1;
    const uint8_t s = in_.byte();
    // A copy of the shared pointer, null for choice 2, which unbinds the stream.
    const std::shared_ptr<BufferState> b = which < 2 ? buffers_[which] : nullptr;
    // Half of the values fit a drawable format, most others are below 48, and the last few are any
    // number. The device is expected to accept all of them here; a stride that does not fit is
    // refused only by draw.
    UINT stride = s < 128 ? vertexSize(kDrawable[s % 4]) : s < 250 ? s % 48 : in_.u32();
    expect(device_->SetStreamSource(number, b ? b->vb : nullptr, stride),
           number == 0 ? D3D_OK : D3DERR_INVALIDCALL, "SetStreamSource");
    if (number == 0) {
        // Replaces the old record, which may have been its last holder, just as the device drops
        // its binding to the old buffer.
        stream_ = b;
        stride_ = stride;
    }
    IDirect3DVertexBuffer8* got = nullptr;
    UINT gotStride = 0;
    expect(device_->GetStreamSource(0, &got, &gotStride), D3D_OK, "GetStreamSource");
    // stream_->vb may be a buffer whose slot reference is gone; the device's binding keeps it
    // alive, so the pointer still has to match.
    require(got == (stream_ ? stream_->vb : nullptr), "stream not read back", "GetStreamSource");
    require(gotStride == stride_, "stride not read back", "GetStreamSource");
    // GetStreamSource added a reference, which would otherwise keep the buffer, and with it the
    // device, from being freed.
    if (got) got->Release();
}

void Program::setVertexShader() {
    const uint8_t f = in_.byte();
    const DWORD fvf = f < 220 ? kDrawable[f % 4] : kOtherFvfs[f % std::size(kOtherFvfs)];
    expect(device_->SetVertexShader(fvf), drawable(fvf) ? D3D_OK : D3DERR_INVALIDCALL,
           "SetVertexShader");
    // A refused format must leave the earlier one in force, which the read-back below confirms.
    if (drawable(fvf)) fvf_ = fvf;
    DWORD back = 0;
    expect(device_->GetVertexShader(&back), D3D_OK, "GetVertexShader");
    require(back == fvf_, "vertex shader not read back", "SetVertexShader");
}

// ---------------------------------------------------------------------------------------------
// Textures

// Texels of a 16-bit or 8-bit format are filled byte by byte; 32-bit ones by fillTexels.
void Program::fillLocked(const D3DLOCKED_RECT& r, UINT w, UINT h, UINT texelBytes) {
    // The pitch is in bytes, while fillTexels steps in texels of four bytes, hence the division.
    // The 8-bit and 16-bit path below steps by the byte pitch and leaves any padding after a row
    // alone.
    if (texelBytes == 4) return fillTexels(static_cast<uint32_t*>(r.pBits), r.Pitch / 4, w, h);
    for (UINT y = 0; y < h; ++y)
        for (UINT i = 0; i < w * texelBytes; ++i)
            static_cast<uint8_t*>(r.pBits)[y * r.Pitch + i] = in_.byte();
}

// Writes a w by h block that may be part of a larger level, so rows advance by the pitch and not
// by w. Only the first kind reads the input per texel; the other two derive the whole picture from
// seed.
void Program::fillTexels(uint32_t* p, int pitchTexels, UINT w, UINT h) {
    const uint8_t kind = in_.byte();
    const uint32_t seed = in_.u32();
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x) {
            uint32_t v;
            if (kind < 64)
                v = in_.u32();
            else if (kind < 128)
                v = ((x ^ y) & 1) ? seed : ~seed;  // a checker board
            else
                v = seed ^ (x * 0x9e3779b1u) ^ (y * 0x85ebca77u);
            // The row offset is computed as a signed, pointer-sized number, so it does not mix a
            // signed pitch with unsigned arithmetic.
            p[static_cast<ptrdiff_t>(y) * pitchTexels + x] = v;
        }
}

// Creates a texture in a slot, checks each level's description and fills every level, so later
// draws sample known contents. The old texture is released first, so a refusal leaves the slot
// empty.
void Program::createTexture() {
    auto& slot = textures_[in_.byte() % 2];
    if (slot) {
        slot->texture->Release();  // a texture set on a stage lives on through the binding
        slot->held = false;
        slot.reset();
    }
    const uint8_t kind = in_.byte();
    UINT w = 1 + in_.byte() % 64, h = 1 + in_.byte() % 64;
    // Replaces the width with 0 or with something above 4096, both of which must be refused.
    if (kind >= 240) w = in_.byte() < 128 ? 0 : 4097 + in_.u16();
    if (kind >= 250) h = 0;
    const UINT levels = in_.byte() % 9;
    const uint8_t f = in_.byte();
    const D3DFORMAT format = f < 120   ? D3DFMT_A8R8G8B8
                             : f < 240 ? D3DFMT_X8R8G8B8
                                       : static_cast<D3DFORMAT>(f % 60);
    const uint8_t u = in_.byte();
    const DWORD usage = u < 200 ? 0 : u < 250 ? D3DUSAGE_DYNAMIC : D3DUSAGE_RENDERTARGET;
    const auto pool = static_cast<D3DPOOL>(in_.byte() % 4);

    UINT chain = 1;
    // Counts the levels down to 1 by halving the larger side: 40, 20, 10, 5, 2, 1 makes 6.
    for (UINT m = w > h ? w : h; m > 1; m >>= 1) ++chain;
    // The texture formats the device makes that f can name (the DXT codes lie beyond 60).
    UINT texelBytes = 0;
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8: texelBytes = 4; break;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_A8L8: texelBytes = 2; break;
        case D3DFMT_A8:
        case D3DFMT_L8: texelBytes = 1; break;
        default: break;
    }
    // More levels than the chain allows is an error: a largest side of 64 has 7, so asking for 8
    // must fail, while 0 asks for the full chain. Dynamic textures must be in the default pool.
    const bool ok = w >= 1 && h >= 1 && w <= 4096 && h <= 4096 && levels <= chain &&
                    texelBytes != 0 && usage != D3DUSAGE_RENDERTARGET && pool != D3DPOOL_SCRATCH &&
                    !(usage == D3DUSAGE_DYNAMIC && pool != D3DPOOL_DEFAULT);
    IDirect3DTexture8* t = reinterpret_cast<IDirect3DTexture8*>(&slot);  // must be overwritten
    const HRESULT hr = device_->CreateTexture(w, h, levels, usage, format, pool, &t);
    expect(hr, ok ? D3D_OK : D3DERR_INVALIDCALL, "CreateTexture");
    if (FAILED(hr)) {
        require(t == nullptr, "out pointer not null after a failure", "CreateTexture");
        return;
    }
    const UINT count = levels ? levels : chain;
    require(t->GetLevelCount() == count, "level count", "CreateTexture");
    // Filled in separately and put into the slot at the very end, after all levels have passed
    // their checks.
    auto state = std::make_shared<TextureState>();
    state->texture = t;
    state->dynamic = usage == D3DUSAGE_DYNAMIC;
    state->texelBytes = texelBytes;
    for (UINT i = 0; i < count; ++i) {
        D3DSURFACE_DESC desc{};
        expect(t->GetLevelDesc(i, &desc), D3D_OK, "GetLevelDesc");
        // Each side halves on its own and stops at 1, so in a 16 by 2 texture level 3 is 2 by 1.
        const UINT lw = (w >> i) ? w >> i : 1, lh = (h >> i) ? h >> i : 1;
        require(desc.Width == lw && desc.Height == lh && desc.Format == format &&
                    desc.Pool == pool && desc.Usage == usage,
                "level description", "GetLevelDesc");
        state->width.push_back(lw);
        state->height.push_back(lh);
        state->locked.push_back(false);
        D3DLOCKED_RECT r{};
        expect(t->LockRect(i, &r, nullptr, 0), D3D_OK, "LockRect");
        require(r.pBits != nullptr && r.Pitch >= static_cast<INT>(lw * texelBytes), "locked pitch",
                "LockRect");
        fillLocked(r, lw, lh, texelBytes);
        expect(t->UnlockRect(i), D3D_OK, "UnlockRect");
    }
    D3DSURFACE_DESC past{};
    // The index just past the last level must be refused, which confirms the count from the other
    // side.
    expect(t->GetLevelDesc(count, &past), D3DERR_INVALIDCALL, "GetLevelDesc");
    slot = state;
}

void Program::lockTexture() {
    const auto& t = textures_[in_.byte() % 2];
    const UINT level = in_.byte() % 10;
    const uint8_t kind = in_.byte();
    // Reads inside a braced initializer run from left to right, unlike those in an argument list.
    // Each edge lands between -3 and 66, so empty, inverted and overhanging rectangles occur.
    RECT rect{static_cast<LONG>(in_.byte() % 70) - 3, static_cast<LONG>(in_.byte() % 70) - 3,
              static_cast<LONG>(in_.byte() % 70) - 3, static_cast<LONG>(in_.byte() % 70) - 3};
    static const DWORD kFlags[] = {0, D3DLOCK_READONLY, D3DLOCK_DISCARD, D3DLOCK_NOOVERWRITE,
                                   D3DLOCK_NOSYSLOCK};
    const DWORD flags = kFlags[in_.byte() % std::size(kFlags)];
    if (!t) return;
    const bool useRect = kind & 1;
    // The level is tested first because the next line indexes locked with it. Discard needs a
    // dynamic texture, and no-overwrite is refused for every texture.
    bool ok = level < t->locked.size() && !((flags & D3DLOCK_DISCARD) && !t->dynamic) &&
              flags != D3DLOCK_NOOVERWRITE;
    if (ok) ok = !t->locked[level];
    if (ok && useRect)
        ok = rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
             rect.right <= static_cast<LONG>(t->width[level]) &&
             rect.bottom <= static_cast<LONG>(t->height[level]);
    D3DLOCKED_RECT r{};
    const HRESULT hr = t->texture->LockRect(level, &r, useRect ? &rect : nullptr, flags);
    expect(hr, ok ? D3D_OK : D3DERR_INVALIDCALL, "LockRect");
    if (FAILED(hr)) {
        require(r.pBits == nullptr && r.Pitch == 0, "locked rectangle after a failure", "LockRect");
        return;
    }
    t->locked[level] = true;
    // With a rectangle the returned pointer addresses its top left corner, so only the rectangle's
    // own size may be written.
    const UINT w = useRect ? rect.right - rect.left : t->width[level];
    const UINT h = useRect ? rect.bottom - rect.top : t->height[level];
    if (!(flags & D3DLOCK_READONLY)) fillLocked(r, w, h, t->texelBytes);
    // One value in four leaves the level locked, which makes a draw with this texture on stage 0
    // fail until something unlocks it.
    if (in_.byte() & 3) {
        expect(t->texture->UnlockRect(level), D3D_OK, "UnlockRect");
        t->locked[level] = false;
    }
}

void Program::unlockTexture() {
    const auto& t = textures_[in_.byte() % 2];
    const UINT level = in_.byte() % 10;
    if (!t) return;
    // The range test comes first, so a level past the end never indexes the vector.
    const bool ok = level < t->locked.size() && t->locked[level];
    expect(t->texture->UnlockRect(level), ok ? D3D_OK : D3DERR_INVALIDCALL, "UnlockRect");
    if (ok) t->locked[level] = false;
}

void Program::setTexture() {
    const uint8_t which = in_.byte() % 3;
    const uint8_t s = in_.byte();
    const DWORD stage = s < 200 ? 0 : s % 10;
    const std::shared_ptr<TextureState> t = which < 2 ? textures_[which] : nullptr;
    expect(device_->SetTexture(stage, t ? t->texture : nullptr),
           stage < 8 ? D3D_OK : D3DERR_INVALIDCALL, "SetTexture");
    // Only stage 0 is tracked, since draw's prediction looks at no other stage's locks.
    if (stage == 0) stage0_ = t;
    if (stage >= 8) return;
    IDirect3DBaseTexture8* got = nullptr;
    expect(device_->GetTexture(stage, &got), D3D_OK, "GetTexture");
    require(got == (t ? static_cast<IDirect3DBaseTexture8*>(t->texture) : nullptr),
            "texture not read back", "GetTexture");
    // Gives back the reference that GetTexture added.
    if (got) got->Release();
}

// ---------------------------------------------------------------------------------------------
// The back and depth buffers

void Program::lockTarget() {
    // Bit 0 picks the depth buffer over the colour buffer, bit 1 unlocks instead of locking, and
    // bit 2 makes the lock read-only.
    const uint8_t kind = in_.byte();
    const bool depth = kind & 1;
    IDirect3DSurface8* s = depth ? depth_ : color_;
    bool& locked = depth ? depthLocked_ : colorLocked_;
    if (!s) return;
    if (kind & 2) {
        expect(s->UnlockRect(), locked ? D3D_OK : D3DERR_INVALIDCALL, "UnlockRect");
        // True after either result: a successful unlock ends the lock, and a refused one means
        // there was none.
        locked = false;
        return;
    }
    const DWORD flags = (kind & 4) ? D3DLOCK_READONLY : 0;
    // The depth buffer may be locked only for reading, the back buffer either way, and neither
    // twice.
    const bool ok = !locked && (!depth || flags == D3DLOCK_READONLY);
    D3DLOCKED_RECT r{};
    expect(s->LockRect(&r, nullptr, flags), ok ? D3D_OK : D3DERR_INVALIDCALL, "LockRect");
    if (ok) locked = true;
}

// Returns the back buffer as tightly packed rows of 32-bit colours whatever its format, so that
// callers can compare pictures directly. The caller must make sure that it is not locked, because
// this takes a lock itself.
std::vector<uint32_t> Program::readColor() {
    std::vector<uint32_t> out(size_t{width_} * height_);
    D3DLOCKED_RECT r{};
    expect(color_->LockRect(&r, nullptr, D3DLOCK_READONLY), D3D_OK, "LockRect");
    const bool sixteen = backFormat_ != D3DFMT_X8R8G8B8;
    require(r.Pitch == static_cast<INT>(width_ * (sixteen ? 2 : 4)), "back buffer pitch",
            "LockRect");
    for (UINT y = 0; y < height_; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(r.pBits) + ptrdiff_t{y} * r.Pitch;
        if (!sixteen) {
            std::memcpy(&out[size_t{y} * width_], row, width_ * 4);
            continue;
        }
        for (UINT x = 0; x < width_; ++x) {
            uint16_t p;
            std::memcpy(&p, row + 2 * x, 2);
            // 16-bit pixels are widened in the same way as in stored(), so both sides of a
            // comparison lose the same precision.
            out[size_t{y} * width_ + x] = expand16(backFormat_, p);
        }
    }
    expect(color_->UnlockRect(), D3D_OK, "UnlockRect");
    return out;
}

// Cuts each channel to the format's bits without rounding, then widens it again. In R5G6B5,
// 0x00ff8040 packs to 0xf800 | 0x0400 | 0x0008 = 0xfc08.
uint32_t Program::stored(D3DCOLOR c) const {
    if (backFormat_ == D3DFMT_R5G6B5)
        return expand16(backFormat_, static_cast<uint16_t>((c >> 8 & 0xf800) | (c >> 5 & 0x07e0) |
                                                           (c >> 3 & 0x001f)));
    if (backFormat_ == D3DFMT_X1R5G5B5)
        return expand16(backFormat_, static_cast<uint16_t>((c >> 16 & 0x8000) | (c >> 9 & 0x7c00) |
                                                           (c >> 6 & 0x03e0) | (c >> 3 & 0x001f)));
    return c;
}

std::vector<uint16_t> Program::readDepth() {
    // Without a depth buffer the result is empty, so comparing before and after holds trivially.
    if (!depth_) return {};
    std::vector<uint16_t> out(size_t{width_} * height_);
    D3DLOCKED_RECT r{};
    expect(depth_->LockRect(&r, nullptr, D3DLOCK_READONLY), D3D_OK, "LockRect");
    for (UINT y = 0; y < height_; ++y)
        std::memcpy(&out[size_t{y} * width_],
                    static_cast<const uint8_t*>(r.pBits) + ptrdiff_t{y} * r.Pitch, width_ * 2);
    expect(depth_->UnlockRect(), D3D_OK, "UnlockRect");
    return out;
}

// ---------------------------------------------------------------------------------------------
// Draws, clears and presents

void Program::draw() {
    const uint8_t t = in_.byte();
    const auto type =
        static_cast<D3DPRIMITIVETYPE>(t < 240 ? 1 + t % 6 : t % 8);  // 0 and 7 are refused
    const uint8_t sk = in_.byte();
    const UINT start = sk < 200 ? sk % 8 : sk < 250 ? 0 : in_.u32();
    const uint8_t ck = in_.byte();
    const bool fill = ck >= 100 && ck < 250;  // as many primitives as the bound buffer holds
    UINT count = ck < 100 ? 1 + ck % 8 : ck == 250 ? 0 : fill ? 1 : in_.u32();

    const UINT size = stream_ ? stream_->size : 0;
    const UINT vsize = fvf_ ? vertexSize(fvf_) : 0;
    if (fill) {
        count = 1;
        // Needs a first vertex that fits. The tests on vsize and stride_ also rule out a zero
        // stride, so the division below is defined.
        if (stream_ && stride_ >= vsize && vsize > 0 && uint64_t{start} * stride_ + vsize <= size) {
            // With 100 bytes, start 1, stride 16 and 12-byte vertices this is (100 - 16 - 12) / 16
            // + 1 = 5, because the last vertex needs only its own 12 bytes and not a full stride.
            const uint64_t vertices = (size - uint64_t{start} * stride_ - vsize) / stride_ + 1;
            uint64_t n = 1;
            switch (type) {
                case D3DPT_POINTLIST: n = vertices; break;
                case D3DPT_LINELIST: n = vertices / 2; break;
                case D3DPT_LINESTRIP: n = vertices > 1 ? vertices - 1 : 0; break;
                case D3DPT_TRIANGLELIST: n = vertices / 3; break;
                default: n = vertices > 2 ? vertices - 2 : 0; break;
            }
            // Too few vertices for one primitive still gives a count of 1, a draw that must then
            // be refused for reading past the buffer.
            count = static_cast<UINT>(n > 0 ? n : 1);
        }
    }

    // The reverse of the step above: vertices needed for count primitives, kept in 64 bits because
    // three times a large count overflows 32.
    uint64_t needed = count;
    switch (type) {
        case D3DPT_LINELIST: needed = 2 * uint64_t{count}; break;
        case D3DPT_LINESTRIP: needed = uint64_t{count} + 1; break;
        case D3DPT_TRIANGLELIST: needed = 3 * uint64_t{count}; break;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN: needed = uint64_t{count} + 2; break;
        default: break;
    }
    // Index of the last vertex fetched. For a count of 0 it can wrap, but the prediction below
    // requires count > 0 before it looks at last.
    const uint64_t last = uint64_t{start} + needed - 1;
    // Testing last < size before the multiplication keeps last * stride_ within 64 bits, and it
    // loses nothing, since every vertex takes at least one byte.
    const bool ok = inScene_ && type >= D3DPT_POINTLIST && type <= D3DPT_TRIANGLEFAN && count > 0 &&
                    fvf_ != 0 && stream_ && stream_->locks == 0 && stride_ >= vsize &&
                    last < size && last * stride_ + vsize <= size &&
                    !(stage0_ && stage0_->anyLocked()) && !targetsLocked();

    // With a target locked by the harness only the result code can be checked.
    const bool readable = !targetsLocked();
    std::vector<uint32_t> colorBefore;
    std::vector<uint16_t> depthBefore;
    if (readable) {
        colorBefore = readColor();
        depthBefore = readDepth();
    }
    const HRESULT hr = device_->DrawPrimitive(type, start, count);
    expect(hr, ok ? D3D_OK : D3DERR_INVALIDCALL, "DrawPrimitive");
    if (kTrace && FAILED(hr))
        std::fprintf(stderr, "  draw type %d start %u count %u refused\n", type, start, count);
    if (!readable) return;
    const std::vector<uint32_t> colorAfter = readColor();
    const std::vector<uint16_t> depthAfter = readDepth();
    if (FAILED(hr)) {
        require(colorAfter == colorBefore && depthAfter == depthBefore,
                "a refused draw wrote pixels", "DrawPrimitive");
        return;
    }

    const bool zOn = depth_ && renderState(D3DRS_ZENABLE) != D3DZB_FALSE;
    // Under these settings no pixel can pass its test, so the whole back buffer and depth buffer
    // must stay as they were.
    const bool nothing =
        (zOn && renderState(D3DRS_ZFUNC) == D3DCMP_NEVER) ||
        (renderState(D3DRS_ALPHATESTENABLE) && renderState(D3DRS_ALPHAFUNC) == D3DCMP_NEVER);
    const bool depthWrites = zOn && renderState(D3DRS_ZWRITEENABLE);
    // The bytes of 0xAARRGGBB that COLORWRITEENABLE leaves out keep their value.
    const DWORD w = renderState(D3DRS_COLORWRITEENABLE);
    // With only red and blue enabled this is ~0x00ff00ff = 0xff00ff00, so a difference in alpha or
    // green is a fault.
    const uint32_t kept = ~((w & D3DCOLORWRITEENABLE_RED ? 0x00ff0000u : 0u) |
                            (w & D3DCOLORWRITEENABLE_GREEN ? 0x0000ff00u : 0u) |
                            (w & D3DCOLORWRITEENABLE_BLUE ? 0x000000ffu : 0u) |
                            (w & D3DCOLORWRITEENABLE_ALPHA ? 0xff000000u : 0u));
    if (kTrace) {
        size_t changed = 0;
        for (size_t i = 0; i < colorAfter.size(); ++i) changed += colorAfter[i] != colorBefore[i];
        std::fprintf(stderr, "  draw type %d start %u count %u: %zu pixels changed\n", type, start,
                     count, changed);
    }
    for (UINT y = 0; y < height_; ++y)
        for (UINT x = 0; x < width_; ++x) {
            const size_t i = size_t{y} * width_ + x;
            // The sums cannot wrap, because viewport_ holds only viewports that fitted the back
            // buffer.
            const bool inside = !nothing && x >= viewport_.X && x < viewport_.X + viewport_.Width &&
                                y >= viewport_.Y && y < viewport_.Y + viewport_.Height;
            if (!inside && colorAfter[i] != colorBefore[i]) {
                std::fprintf(stderr, "pixel (%u, %u) outside viewport %u,%u %ux%u changed\n", x, y,
                             viewport_.X, viewport_.Y, viewport_.Width, viewport_.Height);
                fault("wrote a pixel it must not", "DrawPrimitive");
            }
            if ((colorAfter[i] ^ colorBefore[i]) & kept) {
                std::fprintf(stderr,
                             "pixel (%u, %u) changed a channel COLORWRITEENABLE %#x leaves out\n",
                             x, y, static_cast<unsigned>(w));
                fault("wrote a channel it must not", "DrawPrimitive");
            }
            // Depth must hold still outside the viewport, and inside it too when depth testing or
            // depth writing is off.
            if (depth_ && (!inside || !depthWrites) && depthAfter[i] != depthBefore[i]) {
                std::fprintf(stderr, "depth (%u, %u) changed\n", x, y);
                fault("wrote a depth value it must not", "DrawPrimitive");
            }
        }
}

// Unlike draw, this can predict the outcome exactly: every colour and depth value after the call
// is either the cleared one or the one from before.
void Program::clear() {
    const DWORD count = in_.byte() % 4;
    D3DRECT rects[3] = {};
    for (DWORD i = 0; i < count; ++i) {
        const uint8_t kind = in_.byte();
        if (kind < 230) {
            rects[i].x1 = static_cast<LONG>(in_.byte() % 64) - 16;
            rects[i].y1 = static_cast<LONG>(in_.byte() % 64) - 16;
            rects[i].x2 = static_cast<LONG>(in_.byte() % 64) - 16;
            rects[i].y2 = static_cast<LONG>(in_.byte() % 64) - 16;
        } else {  // anything, wrap-around attempts included
            rects[i].x1 = static_cast<LONG>(in_.u32());
            rects[i].y1 = static_cast<LONG>(in_.u32());
            rects[i].x2 = static_cast<LONG>(in_.u32());
            rects[i].y2 = static_cast<LONG>(in_.u32());
        }
    }
    // The selector byte is read only when there are rectangles. A non-zero count with a null
    // pointer must be refused, while a count of 0 clears the whole viewport.
    const bool nullRects = count > 0 && in_.byte() >= 240;
    static const DWORD kFlags[] = {D3DCLEAR_TARGET,
                                   D3DCLEAR_ZBUFFER,
                                   D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER,
                                   D3DCLEAR_STENCIL,
                                   0,
                                   D3DCLEAR_TARGET | 0x100};
    const uint8_t fk = in_.byte();
    // Most selectors use the first three entries, the valid combinations; the rest range over the
    // whole table.
    const DWORD flags = kFlags[fk < 200 ? fk % 3 : fk % std::size(kFlags)];
    const D3DCOLOR color = in_.u32();
    const float z = in_.unit();

    bool ok = !nullRects && (flags == D3DCLEAR_TARGET || flags == D3DCLEAR_ZBUFFER ||
                             flags == (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));
    // z matters only when depth is cleared, which also needs a depth buffer. NaN fails the
    // comparison and is refused.
    if (ok && (flags & D3DCLEAR_ZBUFFER)) ok = depth_ && z >= 0.0f && z <= 1.0f;
    if (ok) ok = !targetsLocked();

    const bool readable = !targetsLocked();
    std::vector<uint32_t> colorBefore;
    std::vector<uint16_t> depthBefore;
    if (readable) {
        colorBefore = readColor();
        depthBefore = readDepth();
    }
    const HRESULT hr = device_->Clear(count, nullRects ? nullptr : rects, flags, color, z, 0);
    expect(hr, ok ? D3D_OK : D3DERR_INVALIDCALL, "Clear");
    if (!readable) return;
    const std::vector<uint32_t> colorAfter = readColor();
    const std::vector<uint16_t> depthAfter = readDepth();
    // D16 stores round(z * 65535); z is only used when it lies in [0, 1].
    const uint16_t d16 =
        ok && (flags & D3DCLEAR_ZBUFFER)
            ? static_cast<uint16_t>(std::floor(static_cast<double>(z) * 65535.0 + 0.5))
            : 0;
    for (UINT y = 0; y < height_; ++y)
        for (UINT x = 0; x < width_; ++x) {
            // A refused clear makes this false everywhere, so the same loop then checks that
            // nothing changed.
            bool hit = ok && x >= viewport_.X && x < viewport_.X + viewport_.Width &&
                       y >= viewport_.Y && y < viewport_.Y + viewport_.Height;
            if (hit && count > 0) {
                bool any = false;
                // Overlapping rectangles count once, and an inverted one covers nothing. The
                // 64-bit casts matter: compared directly with an unsigned x, an edge of -16 would
                // turn into a huge number.
                for (DWORD i = 0; i < count; ++i)
                    any = any || (int64_t{x} >= rects[i].x1 && int64_t{x} < rects[i].x2 &&
                                  int64_t{y} >= rects[i].y1 && int64_t{y} < rects[i].y2);
                hit = any;
            }
            const size_t i = size_t{y} * width_ + x;
            // The colour is expected in full whatever COLORWRITEENABLE says, since that state does
            // not apply to Clear.
            const uint32_t c = hit && (flags & D3DCLEAR_TARGET) ? stored(color) : colorBefore[i];
            if (colorAfter[i] != c) {
                std::fprintf(stderr, "pixel (%u, %u): 0x%08x, expected 0x%08x\n", x, y,
                             colorAfter[i], c);
                fault("cleared the wrong pixels", "Clear");
            }
            if (depth_) {
                const uint16_t d = hit && (flags & D3DCLEAR_ZBUFFER) ? d16 : depthBefore[i];
                if (depthAfter[i] != d) {
                    std::fprintf(stderr, "depth (%u, %u): %u, expected %u\n", x, y, depthAfter[i],
                                 d);
                    fault("cleared the wrong depth values", "Clear");
                }
            }
        }
}

// Presents to the device's window or to an override, then checks the frame count and every window
// pixel against the back buffer as it was before the call.
void Program::present() {
    const uint8_t kind = in_.byte();
    RECT rect{0, 0, 1, 1};
    const RECT* source = kind >= 245 ? &rect : nullptr;
    const uint8_t target = in_.byte() % 8;
    HWND override = nullptr;
    // The window expected to show the frame. It is null when the device's own window has been
    // destroyed, and the Present must then be refused unless an override names a live one.
    window::MemoryWindow* shown = window_ ? &*window_ : nullptr;
    if (target == 5 && other_) {
        override = other_->handle();
        shown = &*other_;
    } else if (target == 6) {  // a handle no live window has: handles are never reused
        // Made once and kept: the temporary window dies at the end of the statement and only its
        // handle remains.
        if (!otherGone_) otherGone_ = window::MemoryWindow(1, 1).handle();
        override = otherGone_;
        shown = nullptr;
    } else if (target == 7 && window_) {
        override = window_->handle();
    }
    // A source rectangle is refused, and so is a locked back buffer; a locked depth buffer or an
    // open scene makes no difference.
    const bool ok = !source && shown && !colorLocked_;
    const int framesBefore = shown ? shown->framesShown() : 0;
    // Read before the call, because with the discard swap effect the back buffer's contents
    // afterwards are not to be relied on.
    const std::vector<uint32_t> back = colorLocked_ ? std::vector<uint32_t>() : readColor();
    expect(device_->Present(source, nullptr, override, nullptr), ok ? D3D_OK : D3DERR_INVALIDCALL,
           "Present");
    if (!ok) return;
    const window::Size size = shown->clientSize();
    // A minimized or empty window still makes Present succeed, but no frame is counted and there
    // are no pixels to compare.
    const bool visible = !shown->minimized() && size.width > 0 && size.height > 0;
    require(shown->framesShown() == framesBefore + (visible ? 1 : 0), "frames shown", "Present");
    if (!visible) return;
    // The nearest source pixel to each destination pixel's centre.
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            // Integer form of (x + 0.5) * width_ / size.width, rounded down. From 4 pixels to 2, x
            // = 0 takes source 4 / 4 = 1 and x = 1 takes 12 / 4 = 3. The result stays below
            // width_.
            const uint64_t sx = (uint64_t{2} * x + 1) * width_ / (uint64_t{2} * size.width);
            const uint64_t sy = (uint64_t{2} * y + 1) * height_ / (uint64_t{2} * size.height);
            // Alpha is masked off on both sides, as only the colour reaches the window.
            const uint32_t want = back[sy * width_ + sx] & 0xffffff;
            if ((shown->pixel(x, y) & 0xffffff) != want) {
                std::fprintf(stderr, "window pixel (%d, %d): 0x%06x, expected 0x%06x\n", x, y,
                             shown->pixel(x, y) & 0xffffff, want);
                fault("presented the wrong pixels", "Present");
            }
        }
}

void Program::changeWindow() {
    // Either side can be 0, the empty window that present() allows for. The back buffer keeps its
    // size, so Present has to stretch from now on.
    const int w = in_.byte() % 40, h = in_.byte() % 30;
    const uint8_t m = in_.byte();
    if (!window_) return;
    if (m == 255) {  // the device's window destroyed under it
        // The device lives on without its window; later presents need an override, and later calls
        // of this operation do nothing.
        window_.reset();
        return;
    }
    window_->setClientSize(w, h);
    window_->setMinimized(m % 5 == 0);
}

// Works as a switch: it creates the second window if there is none and otherwise destroys it.
void Program::secondWindow() {
    if (other_) {
        // The handle must be taken before the window goes; present() uses it later as an override
        // that has to be refused.
        otherGone_ = other_->handle();
        other_.reset();
        return;
    }
    const int w = in_.byte() % 20, h = in_.byte() % 20;
    other_.emplace(w, h);
}

}  // namespace

void runProgram(const uint8_t* data, size_t size) {
    // Declared before the Program, which refers to it, so it is destroyed after it. The Program's
    // destructor still makes the final reference checks when this function returns.
    Input in(data, size);
    Program program(in);
    program.run();
}

}  // namespace devicefuzz
