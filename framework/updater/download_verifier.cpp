#include "framework/updater/download_verifier.h"

#include <pthread.h>

#include <algorithm>
#include <span>
#include <utility>

#include "framework/http/body_room.h"

namespace fw {
namespace {

// The most hashed at once, so that an abandoned download stops the hashing
// within a few milliseconds however far it lags.
constexpr std::size_t kLargestHashStep = std::size_t{4} << 20;

}  // namespace

DownloadVerifier::DownloadVerifier(std::string_view pubkey_base64,
                                   std::string_view signature_base64)
    : verifier_(pubkey_base64, signature_base64), hashing_(verifier_.hashes_pieces()) {
  if (!hashing_) return;
  thread_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "verify-download");
    hash_body();
  });
}

DownloadVerifier::~DownloadVerifier() { stop(Ending::kAbandon); }

void DownloadVerifier::stop(Ending ending) {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    abandoned_ = ending == Ending::kAbandon;
  }
  more_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void DownloadVerifier::add(std::string_view piece, std::optional<std::uint64_t> stated_length) {
  if (piece.empty()) return;
  if (body_.empty()) reserve_body_room(body_, stated_length);
  if (!hashing_) {
    body_.append(piece);
    return;
  }
  if (body_.capacity() - body_.size() < piece.size()) {
    // The body moves to grow: not while the hashing thread reads it.
    std::unique_lock lock(mutex_);
    caught_up_.wait(lock, [&] { return hashed_ == shown_; });
  }
  // Bytes past the shown ones are the receiver's: appending within the
  // room leaves those the hashing thread reads where they are.
  body_.append(piece);
  {
    std::lock_guard lock(mutex_);
    shown_data_ = body_.data();
    shown_ = body_.size();
  }
  more_.notify_one();
}

void DownloadVerifier::hash_body() {
  std::unique_lock lock(mutex_);
  for (;;) {
    more_.wait(lock, [&] { return closing_ || hashed_ < shown_; });
    if (abandoned_ || hashed_ == shown_) return;
    const char* data = shown_data_;
    const std::size_t from = hashed_;
    const std::size_t to = std::min(shown_, from + kLargestHashStep);
    lock.unlock();
    verifier_.update({reinterpret_cast<const unsigned char*>(data) + from, to - from});
    lock.lock();
    hashed_ = to;
    if (hashed_ == shown_) caught_up_.notify_one();
  }
}

Result<std::string> DownloadVerifier::finish() {
  stop(Ending::kHashTheRest);
  std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(body_.data()),
                                       body_.size());
  if (auto verified = verifier_.finish(bytes); !verified) return error(verified.error());
  return std::move(body_);
}

}  // namespace fw
