// The table the program reads from this module (app/match3/WindowModule.h).
#include "app/match3/WindowModule.h"
#include "app/match3/windowed/WindowedProgram.h"

// C linkage keeps the exported name unmangled, so that dlsym finds it under the string in kEntry.
// The table is static: the pointer stays valid after the call.
extern "C" [[gnu::visibility("default")]] const WindowModule::Functions* Match3WindowFunctions() {
    static const WindowModule::Functions functions{&WindowedProgram::TakeOptions,
                                                   &WindowedProgram::CheckHeadless,
                                                   &WindowedProgram::Run, &WindowedProgram::Usage};
    return &functions;
}
