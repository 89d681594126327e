// form.cpp: TForm: the stored description, the create/destroy events, the window and its geometry.
// Needs: an installed backend (backend.h), the stored descriptions (vcl_embed_form).
//
//  [X] TForm(Owner) reads the stored description of the class CreateForm is making.
//  [X] OnCreate once: in AfterConstruction (OldCreateOrder false), or at the end of TForm's
//      constructor (OldCreateOrder true). OnDestroy in BeforeDestruction.
//  [X] Handle makes the window on first read, at the client size outer less the borders known
//      then (0 before the window exists).
//  [X] Left/Top/Width/Height are the outer frame; when the backend reports other borders the
//      window is moved and sized again so that the stored outer frame (or, when the client
//      size was set last, the client size) holds.
//  [X] Expose, show, resize and restore ask for a paint; OnResize on each new size.
//  [X] A paint: the background erased in ColorToRGB(Color), OnPaint, then the window told the
//      paint is over (thrown or not) unless the handler destroyed the form.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/startup/startup_timeline.h"
#include "platform/vcl/backend.h"
#include "platform/vcl/form_access.h"
#include "platform/vcl/form_reader.h"
#include "platform/vcl/registry.h"

namespace vcl {
namespace {

std::vector<TForm*>& forms() {
    static std::vector<TForm*> list;
    return list;
}

// position + border, held inside int: a stored Left or Top near the end of the range (a form
// description may say Left = 2147483647) puts the client area at that end, not past it.
int clientPosition(int position, int border) {
    return static_cast<int>(std::clamp<int64_t>(int64_t{position} + border,
                                                std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

}  // namespace

TForm* formOfWindow(HWND handle) {
    if (!handle) return nullptr;
    for (TForm* form : forms())
        if (FormAccess::window(*form) && FormAccess::window(*form)->handle() == handle) return form;
    return nullptr;
}

const std::vector<TForm*>& liveForms() { return forms(); }

}  // namespace vcl

__fastcall TForm::TForm(TComponent* AOwner) : TForm(AOwner, 0) {
    TMetaClass* meta = vcl::takeConstruction();
    if (!meta || !meta->InheritsFromForm())
        throw Exception(
            "a form with a stored description is made with Application->CreateForm "
            "(TForm(Owner, 0) makes one without)");
    if (!vcl::sameName(meta->ClassName().str(), "TForm")) {
        startup::step("form: reading its description");
        const vcl::FormDescription description = vcl::findFormDescription(meta->ClassName().str());
        vcl::readFormDescription(*this, *meta, *description.text, description.fileName);
        startup::step("form: description read");
    }
    if (OldCreateOrder) {
        created_ = true;
        DoCreate();
    }
}

// The delegating constructor above has a finished object once this one returns, so its
// destructor (and with it the window's removal) runs when the description cannot be read.
__fastcall TForm::TForm(TComponent* AOwner, int) : TComponent(AOwner), font_(new TFont) {
    vcl::forms().push_back(this);
}

TForm::~TForm() {
    if (Application) Application->forgetForm(this);
    auto& list = vcl::forms();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    delete window_;
    delete font_;
}

void TForm::AfterConstruction() {
    if (created_) return;
    created_ = true;
    startup::step("OnCreate: begin");
    DoCreate();
    startup::step("OnCreate: end");
}

void TForm::BeforeDestruction() { DoDestroy(); }

void TForm::DoCreate() { OnCreate(this); }
void TForm::DoDestroy() { OnDestroy(this); }
void TForm::Paint() { OnPaint(this); }
void TForm::Resize() { OnResize(this); }

// ---------------------------------------------------------------------------------------------
// The window

void TForm::createWindow() const {
    vcl::WindowRequest request;
    request.caption = caption_;
    request.clientX = vcl::clientPosition(left_, borders_.left);
    request.clientY = vcl::clientPosition(top_, borders_.top);
    request.clientWidth = std::max(1, width_ - borders_.left - borders_.right);
    request.clientHeight = std::max(1, height_ - borders_.top - borders_.bottom);
    startup::step("window: asked for");
    std::unique_ptr<vcl::FormWindow> made = vcl::backend().createWindow(request);
    startup::step("window: made");
    window_ = made.release();
    const_cast<TForm*>(this)->updateBorders();
}

HWND TForm::getHandle() const {
    if (!window_) createWindow();
    return window_->handle();
}

// Borders are learnt from the window system, often only after the window is on screen.
void TForm::updateBorders() {
    if (!window_) return;
    const vcl::Borders now = window_->borders();
    if (now == borders_) return;
    if (clientSizeStored_) {
        const int clientWidth = width_ - borders_.left - borders_.right;
        const int clientHeight = height_ - borders_.top - borders_.bottom;
        width_ = clientWidth + now.left + now.right;
        height_ = clientHeight + now.top + now.bottom;
    }
    borders_ = now;
    applyBounds();
}

void TForm::applyBounds() {
    if (!window_) return;
    window_->setClientPosition(vcl::clientPosition(left_, borders_.left),
                               vcl::clientPosition(top_, borders_.top));
    window_->setClientSize(std::max(1, width_ - borders_.left - borders_.right),
                           std::max(1, height_ - borders_.top - borders_.bottom));
}

int TForm::getClientWidth() const { return std::max(0, width_ - borders_.left - borders_.right); }
int TForm::getClientHeight() const { return std::max(0, height_ - borders_.top - borders_.bottom); }

void TForm::setLeft(int v) {
    left_ = v;
    applyBounds();
}
void TForm::setTop(int v) {
    top_ = v;
    applyBounds();
}
void TForm::setWidth(int v) {
    width_ = std::max(0, v);
    clientSizeStored_ = false;
    applyBounds();
}
void TForm::setHeight(int v) {
    height_ = std::max(0, v);
    clientSizeStored_ = false;
    applyBounds();
}
void TForm::setClientWidth(int v) {
    width_ = std::max(0, v) + borders_.left + borders_.right;
    clientSizeStored_ = true;
    applyBounds();
}
void TForm::setClientHeight(int v) {
    height_ = std::max(0, v) + borders_.top + borders_.bottom;
    clientSizeStored_ = true;
    applyBounds();
}

void TForm::setCaption(AnsiString v) {
    caption_ = v;
    if (window_) window_->setCaption(caption_);
}

void TForm::setVisible(bool v) {
    if (v)
        Show();
    else
        Hide();
}

void TForm::Show() {
    if (!window_) createWindow();
    visible_ = true;
    window_->show();
    startup::step("window: shown");
}

void TForm::Hide() {
    visible_ = false;
    if (window_) window_->hide();
}

void TForm::Close() {
    if (Application && Application->MainForm == this) Application->Terminate();
    Hide();
}

void TForm::Invalidate() { invalid_ = true; }

void TForm::paintNow() {
    invalid_ = false;
    vcl::FormWindow* const w = window_;
    if (w) {
        const uint32_t bgr = static_cast<uint32_t>(ColorToRGB(Color));
        w->eraseBackground((bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF));
    }
    // A handler may destroy its own form, and the window with it: only a window still there is
    // told that the paint is over.
    auto finish = [this, w] {
        const auto& live = vcl::liveForms();
        if (w && std::find(live.begin(), live.end(), this) != live.end() && window_ == w)
            w->endPaint();
    };
    try {
        Paint();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// ---------------------------------------------------------------------------------------------
// What the window system reports

void TForm::windowShown() {
    updateBorders();
    invalid_ = true;
}

void TForm::windowResized(int clientWidth, int clientHeight) {
    updateBorders();
    const int width = clientWidth + borders_.left + borders_.right;
    const int height = clientHeight + borders_.top + borders_.bottom;
    invalid_ = true;
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    Resize();
}

void TForm::windowMoved(int clientX, int clientY) {
    updateBorders();
    left_ = vcl::clientPosition(clientX, -borders_.left);
    top_ = vcl::clientPosition(clientY, -borders_.top);
}

void TForm::windowMinimized() {}

void TForm::windowRestored() {
    updateBorders();
    invalid_ = true;
}
