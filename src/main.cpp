// Pemlyn reads its arguments before any application object exists: a run that shows nothing never
// loads the window system.
#include "platform/program.h"

#ifdef PEMLYN_WIDGETS_LINKED
extern "C" pemlyn::WindowSystem* pemlyn_open_window_system(int* argc, char** argv, const QString* programDir);
#endif

int main(int argc, char** argv) {
#ifdef PEMLYN_WIDGETS_LINKED
    return pemlyn::RunProgram(argc, argv, &pemlyn_open_window_system);
#else
    return pemlyn::RunProgram(argc, argv, nullptr);
#endif
}
