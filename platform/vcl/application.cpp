// application.cpp: TApplication: the forms it owns, the message loop, and showing exceptions.
// Needs: vcl.h, backend.h.
//
//  [X] The first form created becomes the main form (after its OnCreate, as in the VCL).
//  [X] Run shows the main form and handles events until it closes, Quit, or Terminate.
//  [X] Paint requests are gathered and answered when no other event waits (like WM_PAINT),
//      before any other kind of event is handled, and never while minimised or hidden.
//  [X] An exception from a handler inside the loop goes to ShowException; the loop goes on.
//  [X] ShowException: a message box, else "<title>: <message>" on standard error.
//  [X] VCL_EXIT_AFTER_FIRST_PAINT=1: Run ends after the main form's first OnPaint.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "backend.h"
#include "startup_timeline.h"

TApplication* Application = new TApplication(nullptr);

__fastcall TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() { DestroyComponents(); }

void TApplication::formCreated(TComponent* instance) {
    if (mainForm_) return;
    if (TForm* form = dynamic_cast<TForm*>(instance)) mainForm_ = form;
}

void TApplication::forgetForm(TForm* form) {
    if (mainForm_ == form) mainForm_ = nullptr;
}

void TApplication::ShowException(Exception* E) {
    const AnsiString title = Title.IsEmpty() ? AnsiString("Error") : Title;
    const AnsiString text = E ? E->Message : AnsiString();
    if (vcl::backend().showMessageBox(title, text)) return;
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
}

void TApplication::HandleException(TObject*) {
    const std::exception_ptr current = std::current_exception();
    if (!current) return;
    try {
        std::rethrow_exception(current);
    } catch (Exception& e) {
        ShowException(&e);
    } catch (std::exception& e) {
        Exception shown(e.what());
        ShowException(&shown);
    } catch (...) {
        Exception shown("");
        ShowException(&shown);
    }
}

namespace {

void dispatch(const vcl::Event& e) {
    using Type = vcl::Event::Type;
    if (e.type == Type::Quit) {
        Application->Terminate();
        return;
    }
    TForm* form = vcl::formOfWindow(e.window);
    if (!form) return;  // a window already gone
    switch (e.type) {
        case Type::Paint: form->Invalidate(); break;
        case Type::Shown: form->windowShown(); break;
        case Type::Hidden: break;
        case Type::Resized: form->windowResized(e.x, e.y); break;
        case Type::Moved: form->windowMoved(e.x, e.y); break;
        case Type::Minimized: form->windowMinimized(); break;
        case Type::Restored: form->windowRestored(); break;
        case Type::Close: form->Close(); break;
        case Type::Quit: break;
    }
}

}  // namespace

void TApplication::paintWaiting() {
    // A copy: a handler may make or destroy forms.
    const std::vector<TForm*> forms = vcl::liveForms();
    for (TForm* form : forms) {
        if (!form->needsPaint()) continue;
        const auto& list = vcl::liveForms();
        if (std::find(list.begin(), list.end(), form) == list.end()) continue;
        vcl::FormWindow* w = form->formWindow();
        if (!w || !form->Visible || w->window().minimized()) {
            form->cancelPaint();  // showing or restoring the window asks again
            continue;
        }
        static bool firstPaint = false, firstFrame = false;
        if (form == mainForm_) vcl::startupStepOnce(firstPaint, "first paint: begin");
        try {
            form->paintNow();
        } catch (...) {
            HandleException(form);
        }
        if (form == mainForm_) vcl::startupStepOnce(firstFrame, "first paint: end (frame presented)");
        if (form == mainForm_ && exitAfterFirstPaint_) terminated_ = true;
    }
}

void TApplication::handleMessage(bool wait) {
    vcl::Event e;
    if (!vcl::backend().pollEvent(e)) {
        paintWaiting();
        if (!wait || terminated_) return;
        if (!vcl::backend().waitEvent(e)) {
            terminated_ = true;  // no event can come any more
            return;
        }
    }
    if (!vcl::asksForPaint(e.type)) paintWaiting();
    try {
        dispatch(e);
    } catch (...) {
        HandleException(this);
    }
}

void TApplication::ProcessMessages() {
    vcl::Event e;
    while (vcl::backend().pollEvent(e)) {
        if (!vcl::asksForPaint(e.type)) paintWaiting();
        try {
            dispatch(e);
        } catch (...) {
            HandleException(this);
        }
    }
    paintWaiting();
}

void TApplication::Run() {
    if (!mainForm_) return;
    const char* hook = std::getenv("VCL_EXIT_AFTER_FIRST_PAINT");
    exitAfterFirstPaint_ = hook && std::strcmp(hook, "1") == 0;
    mainForm_->Show();
    while (!terminated_) handleMessage(true);
}

namespace vcl {

void finalizeApplication() {
    if (Application) Application->DestroyComponents();
    backend().shutdown();
}

void resetApplication() {
    finalizeApplication();
    delete Application;
    Application = new TApplication(nullptr);
}

}  // namespace vcl
