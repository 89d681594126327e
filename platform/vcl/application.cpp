// application.cpp: TApplication: the forms it owns, the message loop, and showing exceptions.
// Needs: an installed backend (backend.h; the memory backend until one is).
//
//  [X] The main form: the first TForm whose CreateForm finishes (formCreated, after OnCreate).
//  [X] Run: the main form shown, then one event at a time until terminated; a backend that can
//      wait for no more events ends it too.
//  [X] Paints: events only mark a form invalid; paintWaiting answers the marks, oldest form
//      first, whenever no event waits and before an event of any other kind is dispatched. A
//      hidden or minimised form's mark is dropped (showing or restoring marks it again).
//  [X] Each dispatch and each paint is wrapped: what a handler throws goes to HandleException.
//  [X] ShowException: the backend's box, else one fprintf line on standard error.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/startup/startup_timeline.h"
#include "platform/vcl/backend.h"
#include "platform/vcl/form_access.h"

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
        case Type::Shown: vcl::FormAccess::shown(*form); break;
        case Type::Hidden: break;
        case Type::Resized: vcl::FormAccess::resized(*form, e.x, e.y); break;
        case Type::Moved: vcl::FormAccess::moved(*form, e.x, e.y); break;
        case Type::Minimized: vcl::FormAccess::minimized(*form); break;
        case Type::Restored: vcl::FormAccess::restored(*form); break;
        case Type::Close: form->Close(); break;
        case Type::Quit: break;
    }
}

}  // namespace

void TApplication::paintWaiting() {
    // A copy: a handler may make or destroy forms.
    const std::vector<TForm*> forms = vcl::liveForms();
    for (TForm* form : forms) {
        if (!vcl::FormAccess::needsPaint(*form)) continue;
        const auto& list = vcl::liveForms();
        if (std::find(list.begin(), list.end(), form) == list.end()) continue;
        vcl::FormWindow* w = vcl::FormAccess::window(*form);
        if (!w || !form->Visible || w->window().minimized()) {
            vcl::FormAccess::cancelPaint(*form);  // showing or restoring the window asks again
            continue;
        }
        static startup::Once firstPaint, firstFrame;  // the process's first paint only
        if (form == mainForm_) firstPaint.step("first paint: begin");
        try {
            vcl::FormAccess::paint(*form);
        } catch (...) {
            HandleException(form);
        }
        if (form == mainForm_) firstFrame.step("first paint: end (frame presented)");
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
