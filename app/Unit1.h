// Unit1.h: the program's main unit: the form class TForm1 with its one instance Form1, and the
// unit's globals: the Direct3D context Main, the render device and the demo scene.
// Needs: the form framework (TForm, published methods) and the rendering library (dx/,
// batch/, shapes/).
//
//  [X] TForm1: a TForm with no data of its own and two published handlers, in this order:
//      FormCreate (OnCreate) and FormPaint (OnPaint), bound by name from Unit1.dfm.
//  [X] Globals, all null or zero at load: Form1, Main (a dxMain held by value, alive between
//      the unit's initialisation and its finalisation), Device, Buffer, Square.
//  [X] The unit's initialisation and finalisation, guarded by a counter, so repeated or
//      unbalanced calls construct and destroy Main at most once per balanced pair.
//
// LIFETIME
//   Main is constructed by the first Unit1Initialization and destroyed by the
//   Unit1Finalization that balances it; its storage is static. Device, Buffer and Square are
//   set once, by FormCreate, and never deleted: they live until the process ends. Without a
//   working device FormCreate leaves Buffer and Square null and tells the user once; every
//   FormPaint then draws nothing.
#pragma once

#include <vcl.h>

#include "batch/dxBufferTextura.h"
#include "dx/dxDevice8.h"
#include "dx/dxMain.h"
#include "shapes/dxCuadradoTex.h"

class TForm1 : public TForm {
    __published : void __fastcall FormCreate(TObject* Sender);
    void __fastcall FormPaint(TObject* Sender);

public:
    __fastcall TForm1(TComponent* Owner);
};

extern PACKAGE TForm1* Form1;

// The Direct3D context. Only valid between the unit's initialisation and its finalisation.
extern dxMain& Main;
extern dxDevice8* Device;        // the render device; null until FormCreate has it made
extern dxBufferTextura* Buffer;  // the scene's one vertex batch; null until built
extern dxCuadradoTex* Square;    // the scene's one shape; null until built

// The unit's initialisation and finalisation sections. The framework runs them around
// WinMain (VCL_UNIT); they are callable directly, and stay safe when called again:
// initialisation decrements a counter and constructs Main when it was 0, finalisation
// increments it and destroys Main when it was -1.
void Unit1Initialization();
void Unit1Finalization();
