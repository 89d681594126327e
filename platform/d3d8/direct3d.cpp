// direct3d.cpp: the IDirect3D8 object (Direct3DCreate8, the one adapter, device creation).
// Needs: the window seam (window::Window for client areas, window::display() for the
// desktop's mode).
//   [X] Direct3DCreate8 answers only D3D_SDK_VERSION (220); any other version: null
//   [X] one adapter; its display mode is the desktop's (window::display()), X8R8G8B8 on a 24
//       or 32 bits per pixel desktop, R5G6B5 on 16, X1R5G5B5 on 15, P8 on 8; without a display
//       (a mode of zeros) GetAdapterDisplayMode fails with D3DERR_NOTAVAILABLE and leaves the
//       caller's mode unwritten, rather than succeed with format 0
//   [X] CreateDevice checks, in this order: out pointer, adapter 0, device type HAL (REF and
//       SW: D3DERR_NOTAVAILABLE), parameters, behaviour flags (exactly one vertex processing
//       flag; PUREDEVICE only with HARDWARE; MULTITHREADED: D3DERR_NOTAVAILABLE), live windows, windowed (full screen:
//       D3DERR_NOTAVAILABLE), a desktop of 15 bits per pixel or more (8-bit palette ones:
//       D3DERR_NOTAVAILABLE), back buffer format = display format (X8R8G8B8, R5G6B5 or
//       X1R5G5B5), count 0 or 1, no multisampling, DISCARD, D16 depth, flags, refresh rate and
//       interval 0
//   [X] the device presents into hDeviceWindow, or the focus window when that is null
//   [X] BackBufferWidth / Height 0: the client area's; count 0 means 1; both written back into
//       the caller's parameters on success only
//   [X] every refusal leaves *ppReturnedDeviceInterface null and the parameters unchanged
//   [X] GetDeviceCaps and CheckDeviceFormat for HAL on adapter 0 (caps.h); REF and SW:
//       D3DERR_NOTAVAILABLE
//   [X] the frame options (frame_options.h) are kept per object: each device takes those its
//       Direct3D object holds when it is made, resolved then
//   [ ] COPY and FLIP swap effects, multisampling, more back buffers, full screen, a device
//       safe for several threads (D3DCREATE_MULTITHREADED)
#include <new>

#include "platform/d3d8/caps.h"
#include "platform/d3d8/device.h"
#include "platform/d3d8/frame_options.h"
#include "platform/startup/startup_timeline.h"
#include "platform/window/window.h"

namespace d3d8 {
namespace {

constexpr UINT kMaxBackBuffer = 16384;
constexpr DWORD kVertexProcessing = D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                    D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                    D3DCREATE_MIXED_VERTEXPROCESSING;
constexpr DWORD kBehaviorFlags =
    kVertexProcessing | D3DCREATE_FPU_PRESERVE | D3DCREATE_MULTITHREADED | D3DCREATE_PUREDEVICE;
// Counts and state are kept without locks: the device is for one thread, so a request to be
// safe on several is refused rather than accepted and not honoured.

D3DFORMAT desktopFormat(int bitsPerPixel) {
    switch (bitsPerPixel) {
        case 32:
        case 24: return D3DFMT_X8R8G8B8;
        case 16: return D3DFMT_R5G6B5;
        case 15: return D3DFMT_X1R5G5B5;
        case 8: return D3DFMT_P8;
        default: return D3DFMT_UNKNOWN;
    }
}

UINT clampToUint(int v) { return v > 0 ? static_cast<UINT>(v) : 0; }

class Direct3D final : public ComObject<IDirect3D8, IUnknown, IDirect3D8> {
public:
    Direct3D() : ComObject(nullptr) {}

    UINT STDMETHODCALLTYPE GetAdapterCount() override { return 1; }

    HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override {
        if (Adapter != D3DADAPTER_DEFAULT) return fail(Err::BadAdapter);
        if (!pMode) return fail(Err::NullPointer);
        const window::DisplayMode mode = window::display().mode();
        if (mode.width <= 0 || mode.height <= 0 || mode.bitsPerPixel <= 0)
            return fail(Err::NoDisplay);
        pMode->Width = clampToUint(mode.width);
        pMode->Height = clampToUint(mode.height);
        pMode->RefreshRate = clampToUint(mode.refreshRate);
        pMode->Format = desktopFormat(mode.bitsPerPixel);
        return D3D_OK;
    }

    HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType,
                                            D3DCAPS8* pCaps) override {
        if (Adapter != D3DADAPTER_DEFAULT) return fail(Err::BadAdapter);
        if (DeviceType == D3DDEVTYPE_REF || DeviceType == D3DDEVTYPE_SW)
            return fail(Err::DeviceTypeNotAvailable);
        if (DeviceType != D3DDEVTYPE_HAL) return fail(Err::BadDeviceType);
        if (!pCaps) return fail(Err::NullPointer);
        *pCaps = deviceCaps();
        return D3D_OK;
    }

    HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType,
                                                D3DFORMAT AdapterFormat, DWORD Usage,
                                                D3DRESOURCETYPE RType,
                                                D3DFORMAT CheckFormat) override {
        if (Adapter != D3DADAPTER_DEFAULT) return fail(Err::BadAdapter);
        if (DeviceType == D3DDEVTYPE_REF || DeviceType == D3DDEVTYPE_SW)
            return fail(Err::DeviceTypeNotAvailable);
        if (DeviceType != D3DDEVTYPE_HAL) return fail(Err::BadDeviceType);
        if (!formatSupported(AdapterFormat, Usage, RType, CheckFormat))
            return fail(Err::FormatNotAvailable);
        return D3D_OK;
    }

    HRESULT STDMETHODCALLTYPE CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                                           DWORD BehaviorFlags, D3DPRESENT_PARAMETERS* pp,
                                           IDirect3DDevice8** out) override {
        if (!out) return fail(Err::NullPointer);
        *out = nullptr;
        if (Adapter != D3DADAPTER_DEFAULT) return fail(Err::BadAdapter);
        if (DeviceType == D3DDEVTYPE_REF || DeviceType == D3DDEVTYPE_SW)
            return fail(Err::DeviceTypeNotAvailable);
        if (DeviceType != D3DDEVTYPE_HAL) return fail(Err::BadDeviceType);
        if (!pp) return fail(Err::NullPointer);

        if (BehaviorFlags & ~kBehaviorFlags) return fail(Err::BadBehaviorFlags);
        const DWORD vp = BehaviorFlags & kVertexProcessing;
        if (vp == 0 || (vp & (vp - 1)) != 0) return fail(Err::BadVertexProcessing);
        if ((BehaviorFlags & D3DCREATE_PUREDEVICE) && vp != D3DCREATE_HARDWARE_VERTEXPROCESSING)
            return fail(Err::PureDeviceNeedsHardware);
        if (BehaviorFlags & D3DCREATE_MULTITHREADED) return fail(Err::MultithreadedNotAvailable);

        if (hFocusWindow && !window::Window::fromHandle(hFocusWindow))
            return fail(Err::BadFocusWindow);
        const HWND windowHandle = pp->hDeviceWindow ? pp->hDeviceWindow : hFocusWindow;
        window::Window* window = window::Window::fromHandle(windowHandle);
        if (!window) return fail(Err::NoDeviceWindow);

        if (!pp->Windowed) return fail(Err::FullScreenNotAvailable);
        const D3DFORMAT display = desktopFormat(window::display().mode().bitsPerPixel);
        if (display != D3DFMT_X8R8G8B8 && display != D3DFMT_R5G6B5 && display != D3DFMT_X1R5G5B5)
            return fail(Err::DesktopNotTrueColour);
        if (pp->BackBufferFormat != display) return fail(Err::BackBufferFormatMismatch);
        if (pp->BackBufferCount > 1) return fail(Err::BadBackBufferCount);
        if (pp->MultiSampleType != D3DMULTISAMPLE_NONE) return fail(Err::BadMultiSample);
        if (pp->SwapEffect != D3DSWAPEFFECT_DISCARD) return fail(Err::BadSwapEffect);
        if (pp->EnableAutoDepthStencil && pp->AutoDepthStencilFormat != D3DFMT_D16)
            return fail(Err::BadDepthFormat);
        if (pp->Flags & ~DWORD{D3DPRESENTFLAG_LOCKABLE_BACKBUFFER})
            return fail(Err::BadPresentFlags);
        if (pp->FullScreen_RefreshRateInHz != 0) return fail(Err::BadWindowedRefreshRate);
        if (pp->FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT)
            return fail(Err::BadWindowedInterval);

        D3DPRESENT_PARAMETERS params = *pp;
        const window::Size client = window->clientSize();
        if (params.BackBufferWidth == 0) params.BackBufferWidth = clampToUint(client.width);
        if (params.BackBufferHeight == 0) params.BackBufferHeight = clampToUint(client.height);
        if (params.BackBufferWidth == 0 || params.BackBufferHeight == 0)
            return fail(Err::EmptyClientArea);
        if (params.BackBufferWidth > kMaxBackBuffer || params.BackBufferHeight > kMaxBackBuffer)
            return fail(Err::BackBufferTooLarge);
        params.BackBufferCount = 1;

        const HRESULT hr = Device::create(this, *this, windowHandle, params, BehaviorFlags,
                                          resolveFrameOptions(frameOptions_), out);
        if (FAILED(hr)) return hr;
        *pp = params;
        startup::step("device made");
        return D3D_OK;
    }

    void setFrameOptions(const FrameOptions& options) { frameOptions_ = options; }

private:
    ~Direct3D() override = default;

    FrameOptions frameOptions_;  // as asked: resolved for each device made
};

}  // namespace

bool setFrameOptions(IDirect3D8* d3d, const FrameOptions& options) {
    auto* object = dynamic_cast<Direct3D*>(d3d);
    if (!object) return false;
    object->setFrameOptions(options);
    return true;
}

}  // namespace d3d8

IDirect3D8* WINAPI Direct3DCreate8(UINT SDKVersion) {
    if (SDKVersion != D3D_SDK_VERSION) {
        d3d8::failGlobal(d3d8::Err::BadSdkVersion);
        return nullptr;
    }
    IDirect3D8* made = new (std::nothrow) d3d8::Direct3D();
    if (made) startup::step("Direct3D object made");
    return made;
}
