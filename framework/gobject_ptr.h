#pragma once
// Owns one reference to a GObject and drops it on destruction.
#include <glib-object.h>

#include <memory>
#include <string>
#include <utility>

namespace fw {

template <class T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller owns (a "transfer full" return value).
  explicit GObjectPtr(T* owned) : ptr_(owned) {}
  static GObjectPtr ref(T* borrowed) {
    if (borrowed) g_object_ref(borrowed);
    return GObjectPtr(borrowed);
  }
  GObjectPtr(const GObjectPtr& other) : ptr_(other.ptr_) {
    if (ptr_) g_object_ref(ptr_);
  }
  GObjectPtr(GObjectPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr other) noexcept {
    std::swap(ptr_, other.ptr_);
    return *this;
  }
  ~GObjectPtr() {
    if (ptr_) g_object_unref(ptr_);
  }
  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

 private:
  T* ptr_ = nullptr;
};

// Owns a value that its library frees with its own function: a boxed type
// (GBytes, GSource, WebKitUserScript, GtkPaperSize, ...) or a g_malloc'd
// string. GPtr<GSource, g_source_unref> source(g_idle_source_new());
template <auto Free>
struct FreeWith {
  template <class T>
  void operator()(T* value) const {
    Free(value);
  }
};
template <class T, auto Free>
using GPtr = std::unique_ptr<T, FreeWith<Free>>;

// Frees a GError on scope exit; pass &error.out to the C call.
struct GErrorHolder {
  GError* out = nullptr;
  ~GErrorHolder() {
    if (out) g_error_free(out);
  }
  std::string message() const { return out && out->message ? out->message : "unknown error"; }
};

}  // namespace fw
