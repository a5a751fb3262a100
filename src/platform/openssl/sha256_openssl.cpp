// SHA-256 with OpenSSL's libcrypto. Every downloaded bundle with a content-hashed name is hashed
// whole on a writer thread before it may be written, so the digest runs at the pace of a bulk
// download: libcrypto's uses the processor's SHA instructions where it has them, several times the
// speed of libsodium's portable code. Linking it adds nothing to the launch: the zip library
// brings libcrypto anyway.
#include <openssl/evp.h>

#include "platform/signing.h"

namespace platform::signing {

// Called from writer threads, where a throw would end the process: a digest that cannot be made
// (the library out of memory) is empty, which no name matches, so the body is refused.
std::vector<uint8_t> Sha256(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> digest(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) return {};
  digest.resize(length);
  return digest;
}

}  // namespace platform::signing
