// A program written against the framework the way the demo's own is: a unit with its form,
// its published handlers and an initialisation/finalisation pair, and WinMain. It reports
// each step on standard output so the test can check the order.
#include <vcl.h>

#include <cstdio>

#include "platform/window/window.h"

class TForm1 : public TForm {
    __published : void __fastcall FormCreate(TObject* Sender);
    void __fastcall FormPaint(TObject* Sender);

public:
    __fastcall TForm1(TComponent* Owner);
};

TForm1* Form1;
PUBLISHED_METHOD(TForm1, FormCreate)
PUBLISHED_METHOD(TForm1, FormPaint)

__fastcall TForm1::TForm1(TComponent* Owner) : TForm(Owner) {}

void __fastcall TForm1::FormCreate(TObject*) {
    const HWND handle = Form1->Handle;
    std::printf("create %s %dx%d\n", handle ? "handle" : "no handle",
                static_cast<int>(Form1->Width), static_cast<int>(Form1->Height));
}

void __fastcall TForm1::FormPaint(TObject*) {
    window::Window* w = window::Window::fromHandle(Form1->Handle);
    window::Surface frame;
    if (w && w->beginFrame(frame)) {
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) frame.pixels[y * frame.pitch + x] = 0x00FFFFFF;
        w->endFrame();
    }
    std::printf("paint\n");
}

static void initUnit1() { std::printf("init\n"); }
static void finalUnit1() { std::printf("final\n"); }
VCL_UNIT(Unit1, initUnit1, finalUnit1)

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    try {
        Application->Initialize();
        Application->CreateForm(__classid(TForm1), &Form1);
        Application->Run();
    } catch (Exception& exception) {
        Application->ShowException(&exception);
    } catch (...) {
        try {
            throw Exception("");
        } catch (Exception& exception) {
            Application->ShowException(&exception);
        }
    }
    std::printf("end of WinMain\n");
    std::fflush(stdout);
    return 0;
}
