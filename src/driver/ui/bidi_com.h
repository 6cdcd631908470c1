// COM ownership for the bidi component: an interface pointer released when its owner goes, and the
// thread's COM initialisation for one query.
#pragma once
#include <objbase.h>

#include <utility>

template <class I>
class ComRef {
 public:
  ComRef() = default;
  explicit ComRef(I* p) : p_(p) {}  // takes over the caller's reference
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ComRef(ComRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComRef& operator=(ComRef&& o) noexcept {
    if (this != &o) reset(std::exchange(o.p_, nullptr));
    return *this;
  }
  ~ComRef() { reset(); }

  I* get() const { return p_; }
  I* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  I** put() {
    reset();
    return &p_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }
  void reset(I* p = nullptr) {
    I* old = std::exchange(p_, p);
    if (old) old->Release();
  }

 private:
  I* p_ = nullptr;
};

// Joins the multithreaded apartment for the query. A thread already in another apartment keeps it:
// then only this call's own successful initialisation is undone.
class ScopedComApartment {
 public:
  ScopedComApartment() : hr_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ScopedComApartment(const ScopedComApartment&) = delete;
  ScopedComApartment& operator=(const ScopedComApartment&) = delete;
  ~ScopedComApartment() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }

 private:
  HRESULT hr_;
};
