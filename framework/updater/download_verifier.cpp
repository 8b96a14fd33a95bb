#include "framework/updater/download_verifier.h"

#include <pthread.h>

namespace fw {
namespace {

// Room for a few receive buffers' worth: enough to keep the hashing thread
// busy, small beside any installer.
constexpr std::size_t kMostQueuedBytes = std::size_t{2} << 20;

}  // namespace

DownloadVerifier::DownloadVerifier(std::string_view pubkey_base64,
                                   std::string_view signature_base64)
    : verifier_(pubkey_base64, signature_base64), hashing_(verifier_.hashes_pieces()) {
  if (!hashing_) return;
  thread_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "verify-download");
    hash_pieces();
  });
}

DownloadVerifier::~DownloadVerifier() { stop(); }

void DownloadVerifier::stop() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void DownloadVerifier::add(std::string piece) {
  if (!hashing_ || piece.empty()) return;
  std::unique_lock lock(mutex_);
  // One piece is always taken, so a piece larger than the bound still goes.
  changed_.wait(lock,
                [&] { return queue_.empty() || queued_bytes_ + piece.size() <= kMostQueuedBytes; });
  queued_bytes_ += piece.size();
  queue_.push_back(std::move(piece));
  changed_.notify_all();
}

void DownloadVerifier::hash_pieces() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return closing_ || !queue_.empty(); });
    if (queue_.empty()) return;  // closing, and every piece is hashed
    std::string piece = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    verifier_.update({reinterpret_cast<const unsigned char*>(piece.data()), piece.size()});
    lock.lock();
    queued_bytes_ -= piece.size();
    changed_.notify_all();
  }
}

Status DownloadVerifier::finish(std::span<const unsigned char> data) {
  stop();
  return verifier_.finish(data);
}

}  // namespace fw
