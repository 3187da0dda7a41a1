/*
 * Entry point: builds the application object and returns the result of its Run.
 */
#include <windows.h>

#include "adpopup/glimter_app.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  zeva::CGlimterApp app;
  return app.Run();
}
