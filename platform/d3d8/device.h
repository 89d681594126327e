// device.h: IDirect3DDevice8, the software device: validates, keeps state, hands draws to raster::.
// Needs: the rasterizer (raster::) and the window seam (window::Window) it presents
// through. Implemented in device.cpp (lifetime, resources, surfaces), device_state.cpp
// (transforms, viewport, states, bindings) and device_draw.cpp (scenes, Clear, DrawPrimitive,
// Present).
//
// creation and lifetime (device.cpp)
//   [X] the back buffer (X8R8G8B8, R5G6B5 or X1R5G5B5, as CreateDevice was given) and the D16
//       depth buffer are BackBufferWidth x Height; the back buffer starts black, the depth
//       buffer at 1.0 (65535)
//   [X] identity transforms, the whole back buffer as viewport (MinZ 0, MaxZ 1), the default
//       render and stage states (render_state.h)
//   [X] freeing the device draws its deferred frame, then unbinds its textures and stream
//       (freeing those no one else holds)
//   [X] locks of the back buffer, the depth buffer and the device's textures draw the
//       deferred frame first
//   [X] GetBackBuffer(0, MONO): a lockable surface of the back buffer in its format (Pitch of
//       4 or 2 bytes a pixel), usage RENDERTARGET
//   [X] GetDepthStencilSurface: the D16 surface (read-only locks), D3DERR_NOTFOUND without one
// states (device_state.cpp)
//   [X] transforms VIEW, PROJECTION, TEXTURE0..7 and WORLDMATRIX(0..255), identity at first
//   [X] a viewport must lie inside the back buffer, MinZ and MaxZ inside [0, 1]
//   [X] render and stage states: unknown numbers and out-of-range values refused; Get returns
//       what was Set
//   [X] SetTexture on stages 0..7 binds (holds a reference), replaces (drops the old one)
//       or, with null, unbinds; GetTexture AddRefs what it returns
//   [X] SetStreamSource on stream 0 only, likewise; GetStreamSource AddRefs
//   [X] a texture or buffer of another device, or not of this layer, is refused
//   [X] SetVertexShader takes the fixed-function formats XYZ [| DIFFUSE] [| TEX1]
//   [X] each Set marks what it feeds in the cached draw description; nothing else is rebuilt;
//       a Set that leaves the state as it was (the same value, matrix or texture) marks
//       nothing, so a program that sets its states again before every draw rebuilds nothing
// scenes, Clear, DrawPrimitive, Present (device_draw.cpp)
//   [X] BeginScene inside a scene and EndScene outside one: D3DERR_INVALIDCALL
//   [X] Clear: Count 0 clears the whole viewport; Count > 0 needs rectangles, each clipped
//       to the viewport; TARGET and ZBUFFER (z in [0, 1]); STENCIL, ZBUFFER without a depth
//       buffer, no flag or unknown flags refused
//   [X] DrawPrimitive: point, line and triangle lists, strips and fans inside a scene, with a
//       vertex format, a bound and unlocked stream whose stride holds a vertex and whose buffer
//       holds every vertex the primitives read (checked in 64 bits); PrimitiveCount 0 refused
//   [X] the cached raster::DrawCall is brought up to date only for what Set* calls marked, and
//       the state derived from it (raster::PreparedDraw) rebuilt only for those parts
//   [X] Clear and DrawPrimitive go into the deferred frame (raster/deferred_frame.h): the draws are
//       recorded with their vertices, set up and drawn at Present, at a lock of the back
//       buffer, the depth buffer or a texture, and when the device is freed
//   [X] Present at the back buffer's size: the frame's bands are drawn and copied onto the
//       window by the pool's threads, or, when what is left to draw begins with a Clear of
//       the whole back buffer (X8R8G8B8), drawn straight onto the window: the back buffer is
//       then left as it was (DISCARD: its contents after a Present are undefined); at another
//       size drawn, then stretched
//   [X] Present(null, null, null, null): the back buffer stretched onto the window's current
//       client area, then shown; rectangles and dirty regions refused (DISCARD swap effect)
//   [X] Present to a minimised window, an empty client area or a window with no frame to give:
//       D3D_OK and nothing drawn; to a destroyed window: D3DERR_INVALIDCALL; never a lost device
//
// WHAT IT DOES
//   One windowed device on one window: a back buffer in the desktop's format (X8R8G8B8 on a
//   24 or 32-bit desktop, R5G6B5 on a 16-bit one, X1R5G5B5 on a 15-bit one) and, with
//   EnableAutoDepthStencil, a D16 depth buffer of the same size. Every method checks its
//   arguments and the device's state, records a refusal (diagnostics.h) and returns its
//   D3DERR_*; a valid draw becomes one raster::DrawCall. Present stretches the back buffer
//   onto the window's current client area.
//
// THE DEFERRED FRAME
//   Clear and DrawPrimitive do not write pixels: a draw is recorded with its vertices and the
//   state it is drawn with, a clear with its rectangle (raster/deferred_frame.h). When pixels are
//   needed the frame is set up and drawn by a pool of threads (one per processor the process
//   may run on, or D3D8_RENDER_THREADS; frame_options.h), in bands of rows: at Present (each
//   band's thread then copies its rows onto the window while they are in cache, or draws
//   them there), at a lock of the back buffer, the depth buffer or one of the device's
//   textures, and when the device is freed. The frames are exactly those of drawing each call
//   at once. The vertices are read during DrawPrimitive, so a vertex buffer may be locked and
//   rewritten at once; a texture a pending draw reads is held by a binding reference until the
//   frame is drawn (its reference count shows it). The device's own API still takes no locks
//   (D3DCREATE_MULTITHREADED is refused): the pool is internal.
//
// IT DOES NOT
//   do full screen, more than one back buffer, swap chains, Reset, lost devices, index buffers,
//   shader programs, lights and materials, multitexturing below stage 0 (stages 1..7 keep their
//   states and textures but are not drawn), point sprites and point sizes.
//
// STATE AND DIRTY BITS
//   Set* calls only store the state and mark what it feeds (kDirty*). DrawPrimitive brings the
//   cached raster::DrawCall up to date for what is marked, rebuilds the derived state
//   (raster::PreparedDraw: World x View x Projection, the pixel state, the texture view, the
//   span choice, the vertex layout) only for the parts those marks feed, then clears the marks.
//
// REFERENCES
//   The device holds a reference on its IDirect3D8 while it lives. Textures set on stages and
//   the buffer on stream 0 are held by binding references (com_object.h): they count in the
//   object's reference count, are dropped on replacement or unbinding, and when the device is
//   freed. Resources and surfaces hold a reference on the device while the application holds
//   them, so the device outlives everything the application still has.
//
// SUPPORTED
//   drawing           raster/supported.h, one table for primitives, vertex formats, render
//                     and stage states: every state of d3d8.h is accepted with its documented
//                     values and read back (SetVertexShader refuses the formats the table
//                     marks refused); a --- row is kept and not drawn; the caps are built from
//                     the same table (caps.cpp)
//   texture formats   A8R8G8B8 X8R8G8B8 R5G6B5 X1R5G5B5 A1R5G5B5 A4R4G4B4 A8 L8 A8L8
//                     DXT1 DXT2 DXT3 DXT4 DXT5 YES; others ---
//   Clear             TARGET ZBUFFER YES  STENCIL --- (D16 has none)
//   back buffers      X8R8G8B8 R5G6B5 X1R5G5B5 YES (the display's format; 16-bit pixels are the
//                     top bits of what an X8R8G8B8 target gets, no dithering); P8 ---
//   Present           null rectangles YES  rectangles, dirty regions ---
//                     destination window override YES (a live window)
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/com_object.h"
#include "platform/d3d8/frame_options.h"
#include "platform/d3d8/huge_page_allocator.h"
#include "platform/d3d8/raster/deferred_frame.h"
#include "platform/d3d8/raster/pipeline.h"
#include "platform/d3d8/raster/raster.h"
#include "platform/d3d8/raster/thread_pool.h"
#include "platform/d3d8/render_state.h"
#include "platform/d3d8/surface.h"
#include "platform/d3d8/texture.h"
#include "platform/d3d8/vertex_buffer.h"

namespace d3d8 {

class Device final : public ComObject<IDirect3DDevice8, IUnknown, IDirect3DDevice8>,
                     private PendingDraws {
public:
    // params has been validated and completed (back buffer size and count filled in) by
    // IDirect3D8::CreateDevice; window is the live window the device presents into; options
    // (resolved, every field > 0) the threads and bands its frames are drawn with.
    static HRESULT create(IDirect3D8* d3d, Object& reporter, HWND window,
                          const D3DPRESENT_PARAMETERS& params, DWORD behaviorFlags,
                          const FrameOptions& options, IDirect3DDevice8** out);

    HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D8** ppD3D8) override;
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS8* pCaps) override;
    HRESULT STDMETHODCALLTYPE Present(const RECT* pSourceRect, const RECT* pDestRect,
                                      HWND hDestWindowOverride,
                                      const RGNDATA* pDirtyRegion) override;
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type,
                                            IDirect3DSurface8** ppBackBuffer) override;
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage,
                                            D3DFORMAT Format, D3DPOOL Pool,
                                            IDirect3DTexture8** ppTexture) override;
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                                 IDirect3DVertexBuffer8** ppVertexBuffer) override;
    HRESULT STDMETHODCALLTYPE
    GetDepthStencilSurface(IDirect3DSurface8** ppZStencilSurface) override;
    HRESULT STDMETHODCALLTYPE BeginScene() override;
    HRESULT STDMETHODCALLTYPE EndScene() override;
    HRESULT STDMETHODCALLTYPE Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color,
                                    float Z, DWORD Stencil) override;
    HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE State,
                                           const D3DMATRIX* pMatrix) override;
    HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE State,
                                           D3DMATRIX* pMatrix) override;
    HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT8* pViewport) override;
    HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT8* pViewport) override;
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    HRESULT STDMETHODCALLTYPE GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) override;
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) override;
    HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type,
                                                   DWORD* pValue) override;
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type,
                                                   DWORD Value) override;
    HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                                            UINT PrimitiveCount) override;
    HRESULT STDMETHODCALLTYPE SetVertexShader(DWORD Handle) override;
    HRESULT STDMETHODCALLTYPE GetVertexShader(DWORD* pHandle) override;
    HRESULT STDMETHODCALLTYPE SetStreamSource(UINT StreamNumber,
                                              IDirect3DVertexBuffer8* pStreamData,
                                              UINT Stride) override;
    HRESULT STDMETHODCALLTYPE GetStreamSource(UINT StreamNumber,
                                              IDirect3DVertexBuffer8** ppStreamData,
                                              UINT* pStride) override;

private:
    // What a Set* call invalidates in the cached draw description.
    enum : uint32_t {
        kDirtyTransforms = 1u << 0,  // world 0, view, projection
        kDirtyViewport = 1u << 1,
        kDirtyRenderStates = 1u << 2,
        kDirtyStage0 = 1u << 3,   // stage 0 states
        kDirtyTexture = 1u << 4,  // the texture on stage 0
        kDirtyTargets = 1u << 5,  // the back and depth buffers (set once)
        kDirtyAll = 0xffffffffu,
    };

    static constexpr size_t kWorldMatrices = 256;  // D3DTS_WORLDMATRIX(0..255)

    Device(IDirect3D8* d3d, HWND window, const D3DPRESENT_PARAMETERS& params, DWORD behaviorFlags,
           const FrameOptions& options);
    ~Device() override;

    D3DMATRIX* transformSlot(D3DTRANSFORMSTATETYPE state);
    uint32_t updateDerived();     // brings call_ up to date with the marked state; the parts of
                                  // prepared_ that must be rebuilt
    void finishDraws() override;  // draws the deferred frame into the back and depth buffers
    bool targetsLocked() const { return color_.locked || depth_.locked; }
    raster::ColorBuffer colorBuffer();
    raster::DepthBuffer depthBuffer();

    IDirect3D8* d3d_;
    HWND window_;
    D3DPRESENT_PARAMETERS params_;

    std::vector<uint32_t, HugePageAllocator<uint32_t>> colorBits_;    // X8R8G8B8 back buffer
    std::vector<uint16_t, HugePageAllocator<uint16_t>> colorBits16_;  // R5G6B5, X1R5G5B5 ones
    std::vector<uint16_t, HugePageAllocator<uint16_t>>
        depthBits_;  // empty without an automatic depth buffer
    Image color_;
    Image depth_;
    Surface* colorSurface_ = nullptr;  // cached, not owned
    Surface* depthSurface_ = nullptr;

    bool inScene_ = false;
    D3DMATRIX view_;
    D3DMATRIX projection_;
    D3DMATRIX world_[kWorldMatrices];
    D3DMATRIX textureTransform_[kStageCount];
    D3DVIEWPORT8 viewport_;
    DWORD renderStates_[kRenderStateCount];
    DWORD stageStates_[kStageCount][kStageStateCount];
    Texture* textures_[kStageCount] = {};  // binding references
    VertexBuffer* stream_ = nullptr;       // binding reference
    UINT stride_ = 0;
    DWORD fvf_ = 0;
    UINT vertexSize_ = 0;  // fvfSize(fvf_), worked out when the format is set

    uint32_t dirty_ = kDirtyAll;
    raster::DrawCall call_;
    raster::PreparedDraw prepared_;  // derived from call_, rebuilt for what changed

    // The threads the frame is set up and drawn on. Declared before frame_, so made before it
    // and destroyed after it: the frame's destructor joins its drawer thread, which may still
    // be running the pool.
    raster::ThreadPool pool_;
    // The deferred frame: the draws and clears since it was last drawn (finishDraws).
    raster::DeferredFrame frame_;
    // The textures frame_'s draws read, each held once by a binding reference until the frame
    // is drawn, so that releasing one cannot free texels a recorded draw still reads; let go
    // only once frame_ is empty (finishDraws asserts it).
    std::vector<Texture*> pendingTextures_;
};

}  // namespace d3d8
