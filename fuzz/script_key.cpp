// The package's script key ("scripts.pub", hexadecimal text) and a script bundle's signature
// ("dll.bytes.sig", raw bytes), read and checked as the script host does.
#include <string>

#include "fuzz_support.h"
#include "platform/signing.h"

namespace signing = platform::signing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const signing::KeyPair pair = signing::MakeKeyPair();
  static const std::vector<uint8_t> assembly(300, 0x4D);
  static const std::vector<uint8_t> good = signing::Sign(assembly, pair.secretKey);
  const std::string text = fuzz::AsText(data, size);
  if (auto key = signing::FromHex(text, signing::kPublicKeyBytes)) {
    if (key->size() != signing::kPublicKeyBytes) __builtin_trap();
    // A key read from text is the key written as text.
    if (signing::FromHex(signing::ToHex(*key), signing::kPublicKeyBytes) != key) __builtin_trap();
    signing::Verify(assembly, good, *key);
  }
  const std::vector<uint8_t> signature(data, data + size);
  // Only the one right signature passes.
  if (signing::Verify(assembly, signature, pair.publicKey) && signature != good) __builtin_trap();
  signing::Verify(signature, good, pair.publicKey);
  return 0;
}
