// dxMain.cpp: creating the Direct3D object and windowed devices from it.
// Needs: nothing beyond its header.
// How: Init sets the presentation parameters that never change (swap effect, no device window,
// one back buffer); CreateDevice resets the size to 0 x 0 and sets the rest on every call, then
// hands them to IDirect3D8::CreateDevice.
#include "dx/dxMain.h"

#include <new>

dxMain::dxMain() : direct3D_(nullptr), present_{}, displayMode_{} {}

dxMain::~dxMain() {
    if (direct3D_ != nullptr) direct3D_->Release();
}

HRESULT dxMain::Init() {
    IDirect3D8* created = Direct3DCreate8(D3D_SDK_VERSION);  // 220: Direct3D 8.1
    if (created == nullptr) return E_FAIL;
    // A second Init holds the new reference in place of the earlier one (even when the
    // runtime hands out the same object again).
    if (direct3D_ != nullptr) direct3D_->Release();
    direct3D_ = created;

    direct3D_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &displayMode_);
    present_.SwapEffect = D3DSWAPEFFECT_DISCARD;
    present_.hDeviceWindow = nullptr;  // present into the focus window
    present_.BackBufferCount = 1;
    return S_OK;
}

HRESULT dxMain::CreateDevice(HWND window, bool windowed, dxDevice8** device) {
    if (device == nullptr || direct3D_ == nullptr) return E_FAIL;

    *device = new (std::nothrow) dxDevice8();
    if (*device == nullptr) return E_FAIL;

    // The back buffer takes this window's client size on every call: Direct3D writes the size
    // it chose back into the fields, which would otherwise size the next device like this one.
    present_.BackBufferWidth = 0;
    present_.BackBufferHeight = 0;
    present_.Windowed = windowed ? TRUE : FALSE;
    present_.BackBufferFormat = displayMode_.Format;
    present_.EnableAutoDepthStencil = TRUE;
    present_.AutoDepthStencilFormat = D3DFMT_D16;

    IDirect3DDevice8* created = (*device)->GetDevice();  // null: the new object has none
    const HRESULT hr =
        direct3D_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                D3DCREATE_SOFTWARE_VERTEXPROCESSING, &present_, &created);
    if (FAILED(hr)) {
        if (created != nullptr) created->Release();  // a failure keeps nothing it handed out
        return E_FAIL;
    }
    if (created == nullptr) return E_FAIL;  // success without a device is no success
    (*device)->SetDevice(created);
    return S_OK;
}
