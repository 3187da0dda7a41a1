#include "framework/resources.h"

namespace zeva {
namespace {
HINSTANCE g_resource_instance = nullptr;
}  // namespace

HINSTANCE ResourceInstance() {
  return g_resource_instance ? g_resource_instance : ::GetModuleHandleW(nullptr);
}

void SetResourceInstance(HINSTANCE instance) { g_resource_instance = instance; }

Text LoadStringResource(UINT id) {
  const wchar_t* text = nullptr;
  // With a buffer length of 0 LoadString hands out a pointer into the resource itself.
  int length = ::LoadStringW(ResourceInstance(), id, reinterpret_cast<wchar_t*>(&text), 0);
  if (length <= 0 || !text) return {};
  return Text(FromWin(std::wstring_view(text, static_cast<size_t>(length))));
}

}  // namespace zeva
