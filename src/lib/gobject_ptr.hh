// Move-only owners for GLib and GObject values, so feature code never unrefs by hand.
#pragma once

#include <utility>

#include <glib-object.h>
#include <glib.h>

namespace lib {

/// Owns one reference to a GObject.
template <typename T>
class GObjectPtr {
public:
  GObjectPtr() = default;
  ~GObjectPtr() { reset(); }
  GObjectPtr(const GObjectPtr&) = delete;
  GObjectPtr& operator=(const GObjectPtr&) = delete;
  GObjectPtr(GObjectPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    if (this != &other) {
      reset();
      ptr_ = std::exchange(other.ptr_, nullptr);
    }
    return *this;
  }

  /// Takes over a reference the caller already owns (a "transfer full" return).
  static GObjectPtr adopt(T* ptr) {
    GObjectPtr owner;
    owner.ptr_ = ptr;
    return owner;
  }
  /// Takes a new reference of its own; floating references are sunk.
  static GObjectPtr ref(T* ptr) {
    GObjectPtr owner;
    owner.ptr_ = ptr ? static_cast<T*>(g_object_ref_sink(ptr)) : nullptr;
    return owner;
  }

  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  void reset() {
    if (ptr_) g_object_unref(std::exchange(ptr_, nullptr));
  }
  T* release() { return std::exchange(ptr_, nullptr); }

private:
  T* ptr_ = nullptr;
};

/// Owns a GError.
class GErrorPtr {
public:
  GErrorPtr() = default;
  ~GErrorPtr() {
    if (error_) g_error_free(error_);
  }
  GErrorPtr(const GErrorPtr&) = delete;
  GErrorPtr& operator=(const GErrorPtr&) = delete;

  /// The out-parameter for a GLib call.
  GError** out() { return &error_; }
  GError* get() const { return error_; }
  explicit operator bool() const { return error_ != nullptr; }
  const char* message() const { return error_ ? error_->message : ""; }

private:
  GError* error_ = nullptr;
};

/// Owns a string allocated by GLib.
class GCharPtr {
public:
  GCharPtr() = default;
  explicit GCharPtr(gchar* text) : text_(text) {}
  ~GCharPtr() { g_free(text_); }
  GCharPtr(const GCharPtr&) = delete;
  GCharPtr& operator=(const GCharPtr&) = delete;
  GCharPtr(GCharPtr&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}

  const gchar* get() const { return text_; }
  explicit operator bool() const { return text_ != nullptr; }

private:
  gchar* text_ = nullptr;
};

/// Owns a GBytes.
class GBytesPtr {
public:
  GBytesPtr() = default;
  explicit GBytesPtr(GBytes* bytes) : bytes_(bytes) {}
  ~GBytesPtr() {
    if (bytes_) g_bytes_unref(bytes_);
  }
  GBytesPtr(const GBytesPtr&) = delete;
  GBytesPtr& operator=(const GBytesPtr&) = delete;
  GBytesPtr(GBytesPtr&& other) noexcept : bytes_(std::exchange(other.bytes_, nullptr)) {}
  GBytesPtr& operator=(GBytesPtr&& other) noexcept {
    if (this != &other) {
      if (bytes_) g_bytes_unref(bytes_);
      bytes_ = std::exchange(other.bytes_, nullptr);
    }
    return *this;
  }

  GBytes* get() const { return bytes_; }
  explicit operator bool() const { return bytes_ != nullptr; }
  GBytes* release() { return std::exchange(bytes_, nullptr); }

private:
  GBytes* bytes_ = nullptr;
};

}  // namespace lib
