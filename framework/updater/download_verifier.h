#pragma once
// Keeps a download's body and verifies its signature while it arrives. The
// prehashed minisign form (the usual one) is hashed on a thread of its own,
// straight from the body as it grows: the hashing overlaps the receiving,
// nothing is copied for it, and the receiver never waits for the hash except
// when the body has to move to grow (a body without a stated length). The
// legacy form signs the data itself: finish() checks the whole body.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "framework/result.h"
#include "framework/updater/minisign.h"

namespace fw {

class DownloadVerifier {
 public:
  DownloadVerifier(std::string_view pubkey_base64, std::string_view signature_base64);
  // Stops the hashing thread, whatever is left unhashed (a failed download).
  ~DownloadVerifier();
  DownloadVerifier(const DownloadVerifier&) = delete;
  DownloadVerifier& operator=(const DownloadVerifier&) = delete;

  // The next piece of the body, in order. The first piece takes room for the
  // whole body when its length is stated.
  void add(std::string_view piece, std::optional<std::uint64_t> stated_length);

  // Once every piece is in: the body, or why its signature does not hold
  // (the texts of minisign::verify_base64).
  Result<std::string> finish();

 private:
  enum class Ending { kHashTheRest, kAbandon };
  void hash_body();
  void stop(Ending ending);

  minisign::StreamVerifier verifier_;
  const bool hashing_;  // whether the form hashes the body as it comes
  std::string body_;    // changed by the receiving thread alone
  std::mutex mutex_;
  std::condition_variable more_;       // wakes the hashing thread
  std::condition_variable caught_up_;  // wakes a receiver waiting to move the body
  // What the hashing thread may read: the body's first `shown_` bytes at
  // `shown_data_`, of which the first `hashed_` are hashed.
  const char* shown_data_ = nullptr;
  std::size_t shown_ = 0;
  std::size_t hashed_ = 0;
  bool closing_ = false;
  bool abandoned_ = false;
  std::thread thread_;
};

}  // namespace fw
