// scripted_backend.cpp: the memory backend's calls, with the test's hooks in between.
#include "tests/app/support/scripted_backend.h"

namespace app_support {

std::unique_ptr<vcl::FormWindow> ScriptedBackend::createWindow(const vcl::WindowRequest& request) {
    if (beforeWindow) beforeWindow();
    return memory_.createWindow(request);
}

bool ScriptedBackend::seen(bool got, const vcl::Event& e) {
    if (!got || e.type != vcl::Event::Type::Shown || shown_) return got;
    shown_ = true;
    if (whenFirstShown) whenFirstShown(e.window);
    return got;
}

}  // namespace app_support
