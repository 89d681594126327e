// Unit1.cpp: the main unit: the form's two handlers, the unit's globals and their lifetime.
// Needs: the framework's backend seam (its message box, to tell the user why nothing is
// drawn).
//
//  [X] Form1, Device, Buffer, Square and the initialisation counter are zero at load.
//  [X] Main lives in static storage of its own size and alignment: the first initialisation
//      constructs it in place, the finalisation that balances it destroys it in place; the
//      storage itself is never freed.
//  [X] FormCreate: Main.Init, Main.CreateDevice on Form1's window (windowed), then the demo
//      scene, in this order: the batch, the square (flags 0), the texture "j.bmp", the whole
//      256 x 256 texture rectangle, the four corners in strip order, the square into the batch,
//      the upload, white clear colour, the eye at (0, 0, -4), and the projection (near 0.1, far
//      1000, Form1's outer Width / Height, a quarter of pi).
//  [X] FormPaint: Clear (target and depth), Draw(Buffer, 0), Present.
//  [X] "j.bmp" missing or unreadable: the set-up goes on; the square is drawn untextured; no
//      message.
//  [X] No Direct3D, or no device on the window: the scene is left unbuilt, every paint draws
//      nothing, and the user is told once, in a message box (where one can be shown) and on
//      standard error.
#include "app/Unit1.h"

#include <cstdint>
#include <cstdio>
#include <new>

#include "platform/vcl/backend.h"

TForm1* Form1;
dxDevice8* Device;
dxBufferTextura* Buffer;
dxCuadradoTex* Square;

namespace {

// Storage for Main: a union member is neither constructed nor destroyed with the union, so
// the unit's initialisation and finalisation decide both.
union MainStorage {
    constexpr MainStorage() : none() {}
    ~MainStorage() {}
    char none;  // the member alive at load
    dxMain object;
};
constinit MainStorage mainStorage;

// Initialisations minus finalisations, negated: 0 at load, -1 while Main is alive after one
// initialisation. Steps wrap instead of overflowing.
int32_t initCount = 0;

int32_t step(int32_t& counter, int32_t by) {
    const int32_t before = counter;
    counter = static_cast<int32_t>(static_cast<uint32_t>(before) + static_cast<uint32_t>(by));
    return before;
}

constexpr const char* kNoDirect3D = "Direct3D 8 is not available, so the scene cannot be drawn";
constexpr const char* kNoDevice =
    "cannot create the Direct3D device on the window, so the scene cannot be drawn";

// Tells the user once why nothing is drawn: on standard error in the framework's
// "<title>: <message>" form, and in an error box where one can be shown.
void tellUser(const char* message) {
    const AnsiString title =
        Application->Title.IsEmpty() ? AnsiString("Error") : Application->Title;
    std::fprintf(stderr, "%s: %s\n", title.c_str(), message);
    std::fflush(stderr);
    vcl::backend().showMessageBox(title, message);  // false without a display: stderr had it
}

}  // namespace

constinit dxMain& Main = mainStorage.object;

PUBLISHED_METHOD(TForm1, FormCreate)
PUBLISHED_METHOD(TForm1, FormPaint)

__fastcall TForm1::TForm1(TComponent* Owner) : TForm(Owner) {}

void __fastcall TForm1::FormCreate(TObject*) {
    Main.Init();
    Main.CreateDevice(Form1->Handle, true, &Device);
    if (Main.GetDirect3D() == nullptr) {
        tellUser(kNoDirect3D);
        return;
    }
    if (Device == nullptr || Device->GetDevice() == nullptr) {
        tellUser(kNoDevice);
        return;
    }

    Buffer = new dxBufferTextura();
    Square = new dxCuadradoTex(0);
    IDirect3DTexture8* texture = Device->LoadTexture("j.bmp");  // null when missing: untextured
    Square->SetTexture(texture, 0, 0, 256, 256);
    Square->SetVertex(-1.0f, -1.0f, 0.0f);  // lower left, as seen from the eye
    Square->SetVertex(-1.0f, 1.0f, 0.0f);   // upper left
    Square->SetVertex(1.0f, -1.0f, 0.0f);   // lower right
    Square->SetVertex(1.0f, 1.0f, 0.0f);    // upper right
    Buffer->Add(Square);
    Device->CreateBuffer(Buffer);
    Device->SetClearColor(255, 255, 255);
    Device->SetCamera(0.0f, 0.0f, -4.0f);
    Device->SetProjection(0.1f, 1000.0f, (float)Form1->Width / (float)Form1->Height,
                          0.785398185f);  // pi / 4 as a 32-bit float
}

void __fastcall TForm1::FormPaint(TObject*) {
    if (Buffer == nullptr) return;  // no device: the scene was never built
    Device->Clear(true);
    Device->Draw(Buffer, 0);
    Device->Present();
}

void Unit1Initialization() {
    if (step(initCount, -1) == 0) new (&mainStorage.object) dxMain();
}

void Unit1Finalization() {
    if (step(initCount, +1) == -1) Main.~dxMain();
}

VCL_UNIT(Unit1, Unit1Initialization, Unit1Finalization)
