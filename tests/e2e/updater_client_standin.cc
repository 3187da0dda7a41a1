// A stand-in for the running client in the updater's end-to-end scenarios: a
// program that carries the client's version resource, shows one hidden
// window and runs until it is closed or terminated, at most a minute.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = instance;
  window_class.lpszClassName = L"ZevaClientStandIn";
  RegisterClassW(&window_class);
  HWND window = CreateWindowW(L"ZevaClientStandIn", L"ZEVA stand-in", WS_OVERLAPPED, 0, 0, 10, 10,
                              nullptr, nullptr, instance, nullptr);
  SetTimer(window, 1, 60000, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER) break;
    DispatchMessageW(&msg);
  }
  return 0;
}
