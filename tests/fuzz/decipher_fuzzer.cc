// Deciphering any digits never fails, and what it gives back enciphers and
// deciphers to itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/codepage.h"
#include "client/text_cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = zeva::SetAnsiCodePage("CP949");
  (void)ready;
  zeva::Text digits;
  for (size_t i = 0; i < size; ++i) digits.push_back(char16_t(data[i]));
  const zeva::Text plain = zeva::DecipherText(digits);
  // Only texts the code page represents exactly come back unchanged.
  if (zeva::AnsiToText(zeva::TextToAnsi(plain)) != plain) return 0;
  if (zeva::DecipherText(zeva::EncipherText(plain)) != plain) abort();
  return 0;
}
