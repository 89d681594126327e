// Project1.cpp: the program's entry: the application, its main form, and its message loop.
// Needs: the form framework (vcl) and its SDL2 backend. The framework's main (vcl_main) runs the
// unit initialisations before WinMain and the finalisations after it.
//
//  [X] Initialize, CreateForm(TForm1, &Form1), Run, in one protected block.
//  [X] An Exception leaving them is shown with ShowException; anything else is replaced by an
//      Exception with an empty message, thrown, caught and shown the same way.
//  [X] The arguments are ignored and the result is always 0.
#include <vcl.h>

#include "app/Unit1.h"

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
    return 0;
}
