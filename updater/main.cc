/*
 * Runs the application on its command line; a null line becomes empty.
 */
#include <windows.h>

#include "base/text.h"
#include "updater/patchkin_app.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR command_line, int) {
  zeva::CPatchkinApp app(zeva::FromWin(command_line ? command_line : L""));
  return app.Run();
}
