// form_access.h: what the framework does to a form that the program does not: the message
// loop delivers the window system's events and paints, a backend finds a form's window.
// Needs: nothing beyond the framework; private to the framework (platform/vcl/ and its backends).
//
// TForm keeps these members private and names this class its friend, so a program written
// against vcl.h sees only the VCL's own members.
#pragma once

#include <vcl.h>

namespace vcl {

class FormAccess {
public:
    static FormWindow* window(const TForm& form) { return form.formWindow(); }
    static bool needsPaint(const TForm& form) { return form.needsPaint(); }
    static void paint(TForm& form) { form.paintNow(); }
    static void cancelPaint(TForm& form) { form.cancelPaint(); }
    static void shown(TForm& form) { form.windowShown(); }
    static void resized(TForm& form, int clientWidth, int clientHeight) {
        form.windowResized(clientWidth, clientHeight);
    }
    static void moved(TForm& form, int clientX, int clientY) { form.windowMoved(clientX, clientY); }
    static void minimized(TForm& form) { form.windowMinimized(); }
    static void restored(TForm& form) { form.windowRestored(); }
};

}  // namespace vcl
