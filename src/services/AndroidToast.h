#pragma once
// Short messages for the operator, shown as Android toasts through the Java bridge and always
// written to the log, so that on other platforms the message is only logged.
//
// ShowToast logs the text, then on Android posts a task to the activity's UI thread that makes
// a long toast (Toast.LENGTH_LONG) of that text and shows it. It returns once the task is
// posted. Each request's task shows its own text, even after a later request has replaced
// javaString; the UI thread runs the tasks in posting order, so the toasts follow the calls.
//
// The Java handles are bound by the static set-up (at the first use) and again by Init for
// each one still missing; a handle that cannot be bound (no bridge, no activity) stays missing
// and a request then only logs "Toast 初始化失败，context == null" after its text.
//
// Threads: ShowToast and Init belong to the main loop; the handles are written there and only
// copied into the posted task, which alone runs on the UI thread.

#include <string>

#include "src/standins/AndroidJavaClass.h"
#include "src/standins/AndroidJavaObject.h"

namespace Assets::Scripts::Tools {

class AndroidToast {
  public:
    // The static fields, in declaration order.
    struct Fields {
        Standins::AndroidJavaClass playerClass;
        Standins::AndroidJavaClass Toast;
        Standins::AndroidJavaObject javaString;  // the latest request's text
        Standins::AndroidJavaObject activity;
        Standins::AndroidJavaObject context;  // the application context
    };

    AndroidToast() = delete;

    // The static fields, after the static set-up.
    [[nodiscard]] static Fields& fields();
    // Binds every handle that is still missing.
    static void Init();
    // Logs `text` and, on Android, shows it as a long toast.
    static void ShowToast(const std::string& text);

    // Tests only: forgets the static set-up and the handles, as a new process would.
    static void ResetForTesting();
};

}  // namespace Assets::Scripts::Tools
