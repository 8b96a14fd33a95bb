#pragma once
// Verifies a download while it arrives, on a thread of its own, so that the
// hashing of the prehashed minisign form overlaps the receiving instead of
// following it. Pieces wait for the hashing thread in a bounded queue of
// copies; when the queue is full, the receiver waits. The legacy form signs
// the data itself: nothing runs early, and finish() checks the whole data.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "framework/result.h"
#include "framework/updater/minisign.h"

namespace fw {

class DownloadVerifier {
 public:
  DownloadVerifier(std::string_view pubkey_base64, std::string_view signature_base64);
  // Stops the hashing thread, whatever is still queued (a failed download).
  ~DownloadVerifier();
  DownloadVerifier(const DownloadVerifier&) = delete;
  DownloadVerifier& operator=(const DownloadVerifier&) = delete;

  // The next piece of the body, in order. Waits while the queue is full.
  void add(std::string piece);

  // Once every piece is in: the outcome of verifying `data` (all the pieces,
  // in order), with the texts of minisign::verify_base64.
  Status finish(std::span<const unsigned char> data);

 private:
  void hash_pieces();
  void stop();

  minisign::StreamVerifier verifier_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> queue_;
  std::size_t queued_bytes_ = 0;
  bool closing_ = false;
  bool hashing_ = false;  // whether the form hashes pieces at all
  std::thread thread_;
};

}  // namespace fw
