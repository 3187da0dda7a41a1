#include <windows.h>

#include "client/zeva_app.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  zeva::CZevaApp app;
  return app.Run();
}
