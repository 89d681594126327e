// windows.h: the Win32 vocabulary the program and its layer use: the base types of windef.h
// and IUnknown, the base of every COM interface.
// Needs: nothing but the C++ standard library.
//
// IT DOES NOT
//   declare any Win32 function.
#pragma once

#include <windef.h>

// The base of every COM interface: reference counting and interface queries.
struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObj) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;

protected:
    ~IUnknown() = default;  // objects are destroyed through Release, never through delete
};
