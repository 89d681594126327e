// dxMain.h: the Direct3D context: the Direct3D object, the presentation parameters and the
// display mode of the default adapter, and the creation of render devices on a window.
// Needs: a Direct3D 8 implementation to link with (Direct3DCreate8).
//   [X] members in this order: Direct3D object, presentation parameters, display mode; all
//       null and zero after construction
//   [X] Init: Direct3DCreate8(220); null -> E_FAIL and nothing changes; display mode of adapter
//       0 (result not read); discard swap effect, no device window, one back buffer
//   [X] CreateDevice(window, windowed, &device): E_FAIL without a Direct3D object (device not
//       written); a new dxDevice8 in *device; windowed flag, the display mode's format, a D16
//       depth buffer; IDirect3D8::CreateDevice(0, HAL, window, SOFTWARE_VERTEXPROCESSING);
//       on failure E_FAIL with the device-less dxDevice8 left in *device for the caller
//   [X] only S_OK or E_FAIL, never Direct3D's own code
//   [X] the destructor releases the Direct3D object once; devices made are not affected
//   [X] Init again replaces the Direct3D object (the earlier one is released) only when the
//       new one could be made
//   [X] a null device out-pointer is refused with E_FAIL
//   [X] presentation: back buffer 0 x 0 (the window's client size), the display format, one
//       back buffer, no multisampling, discard, no device window, windowed as asked, D16 auto
//       depth buffer, zero flags, refresh rate and interval
#pragma once

#include <d3d8.h>
#include "dx/dxDevice8.h"

class dxMain {
public:
    dxMain();
    ~dxMain();
    dxMain(const dxMain&) = delete;
    dxMain& operator=(const dxMain&) = delete;

    HRESULT Init();
    // Makes a new dxDevice8 on window and stores it into *device; the caller owns it, whether
    // or not it got a device interface.
    HRESULT CreateDevice(HWND window, bool windowed, dxDevice8** device);

    // What the context holds, for inspection.
    IDirect3D8* GetDirect3D() const { return direct3D_; }
    const D3DPRESENT_PARAMETERS& GetPresentParameters() const { return present_; }
    const D3DDISPLAYMODE& GetDisplayMode() const { return displayMode_; }

private:
    IDirect3D8* direct3D_;  // one reference, released by the destructor
    D3DPRESENT_PARAMETERS present_;
    D3DDISPLAYMODE displayMode_;
};
